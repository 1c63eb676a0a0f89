// The dashboard's people and counts, and the calls around the first page after sign-in: a
// person's items sold, the organisation's setup steps and the project summary.
#include "dashboard_staff_fields.hpp"

#include <cmath>
#include <map>

#include "sync_docs.hpp"
#include "shop_project_routes.hpp"

namespace kx::cloud::shop {

namespace {

// Staff names by identifier, loaded once per request so that finding the seller of a bill is a map
// lookup and not a query for each bill.
struct StaffNames {
    std::map<std::string, std::string> by_id;
};

StaffNames staff_names(Call& call, const std::string& org) {
    StaffNames names;
    for (const auto& row : call.db().rows("SELECT id, name FROM staff WHERE org_id = ?", {org})) names.by_id[row.text(0)] = row.text(1);
    return names;
}

// A person's monthly target: their own in the staff settings, else the shop's default.
double target_rupees(const Json& settings, const std::string& staff_id) {
    // An own target of zero or less is treated as not set. A seller without an identifier goes
    // straight to the default, and a negative default is raised to 0, which the caller reads as
    // "no target".
    const Json& staff = member(settings, "staff");
    if (!staff_id.empty())
        if (auto own = field_number(member(staff, "monthlyTargetRupees"), staff_id.c_str()); own && *own > 0) return *own;
    return std::max(0.0, field_number(staff, "defaultMonthlyTargetRupees").value_or(0));
}

// Who sold a bill. An empty staff_id means the name came from the bill's text, so there is no
// staff row to link to.
struct Seller {
    std::string staff_id;  // "" for a sales person named only on the bill
    std::string name;
};

// A known staffId decides first. An identifier missing from the staff table does not end the
// search: the name written on the bill is tried next, and a bill with neither has no seller.
std::optional<Seller> seller_of(const Json& bill, const StaffNames& names) {
    const std::string staff_id = id_of(member(bill, "staffId"));
    if (!staff_id.empty()) {
        auto known = names.by_id.find(staff_id);
        if (known != names.by_id.end()) return Seller{staff_id, known->second};
    }
    if (auto name = field_text(bill, "salesBoyName")) return Seller{"", *name};
    return std::nullopt;
}

// Each invoice row names who sold it: `staff` {name} for a staff member, and the sales person's
// name as the bill carries it.
void name_invoice_sellers(const std::map<std::string, Seller>& seller_by_bill, Json& rows) {
    if (!rows.is_array()) return;
    for (auto& row : rows) {
        auto found = seller_by_bill.find(id_of(member(row, "id")));
        // A seller known only by name gives null here, because `staff` stands for a real staff
        // record. This field is overwritten on each call, while an existing salesBoyName is left
        // as it is.
        row["staff"] = found != seller_by_bill.end() && !found->second.staff_id.empty() ? Json{{"name", found->second.name}} : Json(nullptr);
        if (!row.contains("salesBoyName")) row["salesBoyName"] = nullptr;
    }
}

// SQLite refuses to prepare a query on a table that does not exist, so a table that may not have
// been created yet is looked up here first.
bool table_exists(Database& db, const char* name) {
    return db.row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)}).has_value();
}

// Counts records that are not deleted, lie in the caller's branches and pass the `keep` test. The
// filtering happens in memory over the whole store, so the cost grows with the number of records.
int64_t live_docs(Call& call, const ShopCaller& caller, const char* store, bool (*keep)(const Json&)) {
    int64_t count = 0;
    for (const auto& record : docs(call.db(), caller.org.org_id, store))
        if (member(record, "deletedAt").is_null() && in_caller_branches(caller.org, record) && keep(record)) ++count;
    return count;
}

bool any(const Json&) { return true; }
// An offer is switched off only by an explicit false in either field; one that has neither field
// counts as active.
bool active_offer(const Json& offer) { return member(offer, "isActive") != false && member(offer, "active") != false; }

// A missing or unknown period falls back to "month" instead of being refused, so the window code
// can treat month as its last case.
std::string period_of(Call& call) {
    const std::string asked = param(call, "period").value_or("month");
    return asked == "today" || asked == "week" || asked == "date" || asked == "range" ? asked : "month";
}

}  // namespace

// The rows are matched to the bills by identifier, so their order does not matter. A row whose
// bill is not in the list, or has no seller, gets a null `staff`.
void add_invoice_sellers(Call& call, const std::string& org, const std::vector<Json>& bills, Json& rows) {
    const StaffNames names = staff_names(call, org);
    std::map<std::string, Seller> seller_by_bill;
    for (const auto& bill : bills)
        if (auto seller = seller_of(bill, names)) seller_by_bill[id_of(member(bill, "id"))] = *seller;
    name_invoice_sellers(seller_by_bill, rows);
}

// Groups the bills by seller, ranks the sellers, then adds the counts. The bills given decide the
// period of the sales figures, whereas the product, customer, offer, staff and held-bill counts
// describe the present state. The answer's recentInvoices should be filled in beforehand, since
// sellers are written into its rows.
void add_dashboard_staff_fields(Call& call, const ShopCaller& caller, const std::vector<Json>& bills, Json& answer) {
    const StaffNames names = staff_names(call, caller.org.org_id);
    const Json settings = organization_settings(call, caller.org.org_id);
    // One seller's running sum. The seller is kept beside the figures because the map key is
    // lower-cased and prefixed, and so unfit for display.
    struct Total {
        Seller seller;
        int64_t paise = 0;
        int64_t count = 0;
    };
    std::map<std::string, Total> totals;  // by staff id, else by the name on the bill
    std::map<std::string, Seller> seller_by_bill;
    for (const auto& bill : bills) {
        auto seller = seller_of(bill, names);
        if (!seller) continue;
        seller_by_bill[id_of(member(bill, "id"))] = *seller;
        // The prefixes keep the two kinds of key apart, so a staff identifier can never merge with
        // a typed name. "Ravi" and "ravi" typed on two bills share one row, shown with the
        // spelling of the later bill in the list.
        const std::string key = seller->staff_id.empty() ? "name:" + lower(seller->name) : "id:" + seller->staff_id;
        Total& total = totals[key];
        total.seller = *seller;
        total.paise += std::stoll(sale_total_paise(bill));
        ++total.count;
    }
    std::vector<Total> ordered;
    for (auto& [key, total] : totals) ordered.push_back(total);
    // A stable sort leaves sellers with equal sales in the map's key order, so the same bills give
    // the same ranking each time.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Total& a, const Total& b) { return a.paise > b.paise; });
    Json rows = Json::array();
    for (const auto& total : ordered) {
        // With no target the percent is 0, which also avoids a division by zero. Sales of
        // 2,500,000 paise against 30,000 rupees give 83.33…, kept as 83.3. The figure is not
        // capped, so a seller past the target shows more than 100.
        const double target = target_rupees(settings, total.seller.staff_id);
        // Paise over rupees is already a percent (paise / (rupees × 100) × 100); one decimal kept.
        const double percent = target > 0 ? std::round(static_cast<double>(total.paise) / target * 10) / 10 : 0;
        rows.push_back({{"staffId", total.seller.staff_id.empty() ? Json(nullptr) : Json(total.seller.staff_id)},
                        {"name", total.seller.name},
                        {"salesPaise", std::to_string(total.paise)},
                        {"invoiceCount", total.count},
                        {"targetRupees", target},
                        {"progressPercent", percent}});
    }
    answer["salesByStaff"] = rows;

    // If recentInvoices is absent, indexing creates it as null, and the array check in
    // name_invoice_sellers then leaves it alone.
    name_invoice_sellers(seller_by_bill, answer["recentInvoices"]);

    answer["totalProducts"] = live_docs(call, caller, "products", any);
    answer["totalCustomers"] = live_docs(call, caller, "customers", any);
    answer["activeOffersCount"] = live_docs(call, caller, "offers", active_offer);
    // Staff without a branch are counted for whichever branch the caller has chosen, so the branch
    // counts can add up to more than the organisation's total.
    const auto staff = caller.branch
                           ? call.db().row("SELECT COUNT(*) FROM staff WHERE org_id = ? AND (branch_id IS NULL OR branch_id = ?)",
                                           {caller.org.org_id, *caller.branch})
                           : call.db().row("SELECT COUNT(*) FROM staff WHERE org_id = ?", {caller.org.org_id});
    answer["totalStaff"] = staff ? staff->integer(0) : 0;
    int64_t held = 0;
    // Without the table there are no held bills, and the count stays 0 instead of the whole
    // dashboard failing.
    if (table_exists(call.db(), "shop_held_bills")) {
        const auto row = caller.branch ? call.db().row("SELECT COUNT(*) FROM shop_held_bills WHERE org_id = ? AND status = 'OPEN' "
                                                       "AND (branch_id IS NULL OR branch_id = ?)",
                                                       {caller.org.org_id, *caller.branch})
                                       : call.db().row("SELECT COUNT(*) FROM shop_held_bills WHERE org_id = ? AND status = 'OPEN'",
                                                       {caller.org.org_id});
        held = row ? row->integer(0) : 0;
    }
    answer["heldBillsCount"] = held;
}

}  // namespace kx::cloud::shop

namespace kx::cloud::shop {

namespace {

// ---- A person's items sold ---------------------------------------------------------------------

struct Window {
    // Both ends are UTC milliseconds, and a sale exactly at start belongs to the window. Since end
    // is exclusive, neighbouring windows share no sale.
    int64_t start;
    int64_t end;  // exclusive
};

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kIstOffsetMs = 19'800'000;

// Gives the UTC moment at which an Indian calendar day begins, or nothing when the key is missing
// or malformed. The length check comes before the time is appended, so a full timestamp is not
// accepted as a day.
std::optional<int64_t> day_start(const std::optional<std::string>& key) {
    if (!key || key->size() != 10) return std::nullopt;
    auto at = sync_parse_time(*key + "T00:00:00Z");
    if (!at) return std::nullopt;
    return *at - kIstOffsetMs;
}

Window window_of(Call& call) {
    const int64_t now = call.service.now_ms();
    // Shifting into Indian time before dividing makes the cut fall at Indian midnight, and the
    // shift is then undone. At 20:00 UTC on 9 May it is already 01:30 on 10 May in India, so today
    // starts at 18:30 UTC on 9 May.
    const int64_t today = ((now + kIstOffsetMs) / kDayMs) * kDayMs - kIstOffsetMs;
    const std::string period = period_of(call);
    // Called just for the periods that need dates, so a stray or malformed date does no harm when
    // the period is today, week or month.
    auto day = [&](const char* name) {
        auto start = day_start(param(call, name));
        if (!start) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the dates as YYYY-MM-DD"};
        return *start;
    };
    if (period == "today") return {today, today + kDayMs};
    if (period == "date") {
        const int64_t start = day("date");
        return {start, start + kDayMs};
    }
    if (period == "range") {
        const int64_t from = day("from"), to = day("to");
        if (to < from) throw ApiFailure{400, "VALIDATION_ERROR", "The end date is before the start date"};
        // The last day is included whole, which is why a day is added to its start. Equal from and
        // to dates therefore give a window of one day.
        return {from, to + kDayMs};
    }
    if (period == "week") {
        // Day 0 of the epoch, 1 January 1970, was a Thursday, and (0 + 3) % 7 = 3 is Thursday when
        // Monday is 0. The Indian offset is added back first so that whole Indian days are
        // counted.
        const int64_t weekday = ((today + kIstOffsetMs) / kDayMs + 3) % 7;  // 0 = Monday
        return {today - weekday * kDayMs, today + kDayMs};
    }
    // The shifted time is formatted so that its date part is the Indian date; its first eight
    // characters, such as "2024-05-", plus "01" name the first of the month. The dereference below
    // relies on that key being well formed.
    const std::string key = sync_iso_time(now + kIstOffsetMs).substr(0, 8) + "01";
    return {*day_start(key), today + kDayMs};
}

// A sale without a status is taken as COMPLETED, so older or sparse records still count; drafts,
// voided and deleted sales do not.
bool counts(const Json& sale) {
    if (!member(sale, "deletedAt").is_null()) return false;
    const std::string status = field_text(sale, "status").value_or("COMPLETED");
    return status != "DRAFT" && status != "VOID" && status != "DELETED";
}

// Bill lines may be stored as an array or as JSON text. Parsing runs with exceptions off: broken
// text yields a discarded value, which is not an array, so the next key is tried. An empty
// itemsJson array is still an array and wins over items.
Json lines_of(const Json& sale) {
    for (const char* key : {"itemsJson", "items"}) {
        Json value = member(sale, key);
        if (value.is_string()) value = Json::parse(value.get<std::string>(), nullptr, false);
        if (value.is_array()) return value;
    }
    return Json::array();
}

// Whose items: a staff member by identifier, else a sales person by the name on the bill. A
// staff caller is held to their own, as for their bills.
Reply staff_items(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const bool manager = caller.org.role == "OWNER" || caller.org.role == "PARTNER";
    std::string staff_id = param(call, "staffId").value_or("");
    std::string staff_name = lower(param(call, "staffName").value_or(""));
    // For anyone but an owner or partner, the staff member asked for is replaced by the one linked
    // to the login, so changing the query cannot show a colleague's items. This must come before
    // the check for an empty choice, since such a caller need not name anyone.
    if (!manager) {
        auto own = call.db().row("SELECT staff_id FROM members WHERE org_id = ? AND user_id = ? AND staff_id IS NOT NULL",
                                 {caller.org.org_id, caller.org.who.user_id});
        if (!own) throw ApiFailure{403, "FORBIDDEN", "Your login is not linked to a staff profile. Ask the owner to link your account."};
        staff_id = own->text(0);
        staff_name.clear();
    }
    if (staff_id.empty() && staff_name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a staff member"};
    const Window window = window_of(call);
    const std::string product_q = lower(param(call, "productQ").value_or(""));
    struct Item {
        std::string label;
        double qty = 0;
        int64_t bills = 0;
        double rupees = 0;
    };
    // The map gathers the figures by key, while `order` remembers when each key was first met,
    // which the map's own sorting would lose.
    std::map<std::string, Item> items;
    std::vector<std::string> order;
    for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        if (!counts(sale) || !sale_visible(call, caller, sale)) continue;
        // An identifier takes precedence over a name when both are given. Names must match in
        // full, ignoring case, and bills that carry only a name are not found by identifier.
        const bool mine = staff_id.empty() ? lower(field_text(sale, "salesBoyName").value_or("")) == staff_name
                                           : id_of(member(sale, "staffId")) == staff_id;
        if (!mine) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || *at < window.start || *at >= window.end) continue;
        // Starts afresh for each sale so that billCount counts bills and not lines: one bill with
        // the same item on two lines, 2 and 3 pieces, adds 5 to qty but 1 to the bill count.
        std::map<std::string, bool> on_this_bill;
        for (const auto& line : lines_of(sale)) {
            const std::string label = field_text(line, "name").value_or("Item");
            if (!product_q.empty() && lower(label).find(product_q) == std::string::npos) continue;
            std::string key = id_of(member(line, "inventoryItemId"));
            // Items without an inventory identifier are grouped by name, ignoring case. The prefix
            // keeps them apart from items that have an identifier.
            if (key.empty()) key = "name:" + lower(label);
            const double qty = field_number(line, "qty").value_or(0);
            const double price = field_number(line, "priceRupees").value_or(0);
            // An existing entry is left untouched, so an item renamed between bills keeps the
            // label met first.
            auto [it, fresh] = items.try_emplace(key, Item{label});
            if (fresh) order.push_back(key);
            it->second.qty += qty;
            it->second.rupees += qty * price;
            if (!on_this_bill[key]) {
                on_this_bill[key] = true;
                ++it->second.bills;
            }
        }
    }
    Json rows = Json::array();
    double total_qty = 0;
    int64_t total_paise = 0;
    std::vector<std::pair<std::string, Item>> sorted;
    for (const auto& key : order) sorted.emplace_back(key, items[key]);
    // Highest amount first; the stable sort leaves items with equal amounts in the order they were
    // first met.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.rupees > b.second.rupees; });
    for (const auto& [key, item] : sorted) {
        // Each item is rounded before it is added, so the total equals the sum of the rows shown.
        // Two items of 10.004 rupees give 1000 + 1000 = 2000 paise, where rounding their sum would
        // give 2001.
        const int64_t paise = std::llround(item.rupees * 100);
        total_qty += item.qty;
        total_paise += paise;
        rows.push_back({{"key", key}, {"label", item.label}, {"qty", item.qty}, {"billCount", item.bills}, {"amountPaise", std::to_string(paise)}});
    }
    return Reply::data({{"items", rows}, {"totalQty", total_qty}, {"totalAmountPaise", std::to_string(total_paise)}});
}

// ---- Setup steps -------------------------------------------------------------------------------

bool has_text(const Json& record, const char* key) { return field_text(record, key).has_value(); }

// Works out each step from the stored data on every call, so no progress flags have to be kept in
// step with the records.
Reply setup_status(Call& call) {
    const OrgContext org = require_organization(call);
    const Json settings = organization_settings(call, org.org_id);
    const Json& invoice = member(member(settings, "shop"), "taxInvoice");
    // The business profile needs both a name and an address; one alone leaves the step open.
    const bool profile = has_text(invoice, "displayName") && has_text(invoice, "address");
    const bool products = !docs(call.db(), org.org_id, "products").empty();
    const bool bill = !docs(call.db(), org.org_id, "sales").empty();
    const bool printer = member(member(settings, "shop"), "printers").is_object();
    const auto team = call.db().row("SELECT COUNT(*) FROM members WHERE org_id = ?", {org.org_id});
    // A single member is not yet a team, so the step completes from the second member on.
    const bool has_team = team && team->integer(0) > 1;
    Json items = Json::array({
        {{"id", "business_profile"}, {"label", "Business profile"}, {"complete", profile}, {"optional", false}, {"href", "/settings/organization"}},
        {{"id", "first_products"}, {"label", "Add your first products"}, {"complete", products}, {"optional", false}, {"href", "/shop/inventory"}},
        {{"id", "first_bill"}, {"label", "Make your first bill"}, {"complete", bill}, {"optional", false}, {"href", "/shop/invoices/new"}},
        {{"id", "printer"}, {"label", "Set up a printer"}, {"complete", printer}, {"optional", true}, {"href", "/settings/printing"}},
        {{"id", "team"}, {"label", "Invite your team"}, {"complete", has_team}, {"optional", true}, {"href", "/settings/members"}},
    });
    // The optional steps, printer and team, do not hold back requiredComplete. The stored
    // completion mark is passed on separately and does not affect the flags.
    return Reply::data({{"onboardingCompleteAt", member(settings, "onboardingCompleteAt")},
                        {"requiredComplete", profile && products && bill},
                        {"items", items}});
}

// ---- Project summary ---------------------------------------------------------------------------

// Owners and accountants see every project; partners and viewers the ones they joined.
Reply project_dashboard(Call& call) {
    const OrgContext org = require_organization(call);
    const bool all = org.role == "OWNER" || org.role == "ACCOUNTANT";
    if (!all && org.role != "PARTNER" && org.role != "VIEWER") throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    // Both queries return the same three columns in the same order, because the loop below reads
    // them by position. The join limits partners and viewers to projects where their own
    // membership is ACTIVE.
    const auto rows = all ? call.db().rows("SELECT id, name, contract_amount_paise FROM projects WHERE org_id = ? ORDER BY rowid DESC", {org.org_id})
                          : call.db().rows("SELECT p.id, p.name, p.contract_amount_paise FROM projects p JOIN project_partners m "
                                           "ON m.project_id = p.id WHERE p.org_id = ? AND m.user_id = ? AND m.status = 'ACTIVE' "
                                           "ORDER BY p.rowid DESC",
                                           {org.org_id, org.who.user_id});
    Json projects = Json::array();
    int64_t contract = 0, spent = 0, invoiced = 0;
    // Work in hand: completed, cancelled and merged projects are left out.
    for (const auto& row : rows) {
        // The figures are computed project by project, and inactive projects are dropped before
        // anything is added, so the totals and the list cover the same projects.
        const ProjectFigures figures = project_figures(call.db(), org.org_id, row.text(0));
        if (!figures.active) continue;
        contract += row.integer(2);
        spent += figures.spent_paise;
        invoiced += figures.invoiced_paise;
        projects.push_back({{"id", row.text(0)}, {"name", row.text(1)}, {"contractAmountPaise", std::to_string(row.integer(2))}});
    }
    // Profit is what was invoiced less what was spent; the contract amount plays no part. Invoices
    // of 800000 paise against 500000 spent give 300000, and the result is negative when spending
    // runs ahead of invoicing.
    return Reply::data({{"activeProjects", projects.size()},
                        {"totalContract", std::to_string(contract)},
                        {"totalExpenses", std::to_string(spent)},
                        {"summary", {{"actualProfitPaise", std::to_string(invoiced - spent)}}},
                        {"projects", projects}});
}

}  // namespace

void add_dashboard_routes(Router& router) {
    router.add("GET", "/api/v1/shop/dashboard/staff-items", staff_items);
    router.add("GET", "/api/v1/organizations/setup-status", setup_status);
    router.add("GET", "/api/v1/dashboard", project_dashboard);
}

}  // namespace kx::cloud::shop
