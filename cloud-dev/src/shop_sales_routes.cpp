// Bills online: the lists, one bill, the bill-number lookup for returns, the dashboard, and a
// new bill (numbered and stored as a device push would store it).
#include <cmath>
#include <map>

#include "bill_pricing.hpp"
#include "report_figures.hpp"
#include "dashboard_staff_fields.hpp"
#include "shop_bill_routes.hpp"
#include "shop_floor_routes.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "validation.hpp"

namespace kx::cloud::shop {

namespace {

// The brackets capture, so handlers read the path word as params 0 and the bill id as params 1.
// Making the group non-capturing would shift both.
constexpr const char* kSalesPaths = "(sales|tax-invoices|retail-invoices)";
constexpr int64_t kDayMs = 86'400'000;
// Five and a half hours. It is added before a time is cut into days and taken off afterwards, so
// days begin at midnight in India.
constexpr int64_t kIstOffsetMs = 19'800'000;
// The methods a list row shows as they are; sale_list_row turns any other into CASH.
const std::vector<std::string> kPaymentMethods = {"CASH", "UPI", "CARD", "BANK", "CREDIT"};

// The plain "sales" path names no kind: lists then apply no kind filter, and create_sale reads the
// kind from the body.
std::optional<std::string> kind_of_path(const std::string& segment) {
    if (segment == "retail-invoices") return "RETAIL";
    if (segment == "tax-invoices") return "TAX";
    return std::nullopt;
}

std::string kind_of(const Json& sale) { return is_retail(sale) ? "RETAIL" : "TAX"; }

// Lines may be stored as an array or as JSON text. Parsing runs without exceptions, so broken text
// gives null. Null means "no lines here" and lets stored_lines try the next field, while an empty
// array counts as an answer.
Json lines_of(const Json& value) {
    if (value.is_array()) return value;
    if (value.is_string()) {
        auto parsed = Json::parse(value.get<std::string>(), nullptr, false);
        if (parsed.is_array()) return parsed;
    }
    return nullptr;
}

// itemsJson is preferred over items, and the result is an array in every case, so callers can loop
// over it without a check.
Json stored_lines(const Json& sale) {
    Json lines = lines_of(member(sale, "itemsJson"));
    if (lines.is_null()) lines = lines_of(member(sale, "items"));
    return lines.is_null() ? Json::array() : lines;
}

// pricingJson may also be an object or text. A credit of 0.004 rupees or less, under half a paisa,
// is treated as none, and the sign does not matter.
bool exchange_bill(const Json& sale) {
    Json pricing = member(sale, "pricingJson");
    if (pricing.is_string()) pricing = Json::parse(pricing.get<std::string>(), nullptr, false);
    const auto credit = field_number(pricing, "exchangeCreditRupees");
    return credit && std::abs(*credit) > 0.004;
}

// An optional left empty sets no limit, while hide_retail starts as true, so a filter that does
// not mention retail bills leaves them out. sales_list fills the first four fields by position, so
// their order must not change.
struct SaleFilter {
    std::optional<std::string> kind;
    bool hide_retail = true;
    std::optional<std::string> customer_id;
    std::optional<std::string> query;
    // A cashier's list: only the bills this member made.
    std::optional<std::string> created_by;
    // Only the bills this user made today (the India day): the cashier's own counter.
    std::optional<std::string> made_today_by;
};

// A bill counts only if this user made it and its time lies from the start of the India day up to,
// but not including, the start of the next. A bill without a readable time does not count.
bool made_today(const Json& sale, const std::string& user_id, int64_t now_ms) {
    if (id_of(member(member(sale, "createdBy"), "id")) != user_id) return false;
    const auto at = time_ms(member(sale, "createdAt"));
    const int64_t start = ist_day_start(now_ms);
    return at && *at >= start && *at < start + kDayMs;
}

// Deleted bills are left out whatever the filter says. The other tests run on the stored record,
// and the list row is built only for bills that pass them.
std::vector<Json> listed_sales(Call& call, const ShopCaller& caller, const SaleFilter& filter) {
    std::vector<Json> rows;
    const int64_t now = call.service.now_ms();
    for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        const std::string kind = kind_of(sale);
        if (sale_deleted(sale)) continue;
        if (filter.created_by && id_of(member(member(sale, "createdBy"), "id")) != *filter.created_by) continue;
        if (filter.kind && kind != *filter.kind) continue;
        // This holds even when retail bills were asked for by path, so without the unlock that
        // list comes back empty and not as an error.
        if (filter.hide_retail && kind == "RETAIL") continue;
        const std::string branch = id_of(member(sale, "branchId"));
        // A bill with no branch of its own is listed for every branch.
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        if (filter.customer_id && id_of(member(sale, "customerId")) != *filter.customer_id) continue;
        if (filter.made_today_by && !made_today(sale, *filter.made_today_by, now)) continue;
        Json row = sale_list_row(sale, now);
        row["items"] = sale_list_items(sale);
        if (filter.query) {
            // A match in the bill number, the name or the phone is enough. The search reads the
            // finished row, so it finds just what the list shows.
            const std::string q = lower(*filter.query);
            if (!contains_text(row["billNumber"], q) && !contains_text(row["customerName"], q) &&
                !contains_text(row["customerPhone"], q))
                continue;
        }
        rows.push_back(std::move(row));
    }
    sort_newest_first(rows, "createdAt");
    return rows;
}

Reply sales_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    // Retail bills are hidden unless the caller has unlocked them.
    SaleFilter filter{kind_of_path(call.params.at(0)), !retail_unlocked(call, caller), param(call, "customerId"),
                      param(call, "q")};
    // A cashier is held to their own bills whatever the request asks for. The customer filter is
    // dropped, so asking for a customer gives the cashier's own list and not that customer's
    // bills.
    if (caller.org.role == "CASHIER") {
        filter.created_by = caller.org.who.user_id;
        filter.customer_id.reset();
    }
    // Only the value "1" turns this on. It works for every role and narrows a cashier's list
    // further.
    if (param(call, "cashierToday") == std::optional<std::string>("1")) filter.made_today_by = caller.org.who.user_id;
    return Reply::data(cursor_page(call, listed_sales(call, caller, filter), limit_param(call, 25, 1, 100)));
}

// A bill the path may show: retail ones only with the unlock, and never through the tax path.
bool visible(Call& call, const ShopCaller& caller, const Json& sale, const std::string& path_segment) {
    // A tax bill passes on each of the paths, retail-invoices included; edit_sale adds its own
    // check that the kind fits the path.
    if (!is_retail(sale)) return true;
    return retail_unlocked(call, caller) && kind_of_path(path_segment) != std::optional<std::string>("TAX");
}

// Works on its own copy and puts the same array under both names, so a page may read either, even
// where the bill was stored with text or with one name only.
Json normalized(Json sale) {
    const Json lines = stored_lines(sale);
    sale["itemsJson"] = lines;
    sale["items"] = lines;
    return sale;
}

// A missing, deleted, other-branch or locked bill gets one and the same 404. The total is set
// after the extra fields are merged in, so a merged value cannot replace it.
Reply sale_detail(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    auto sale = doc(call.db(), caller.org.org_id, "sales", call.params.at(1));
    if (!sale || sale_deleted(*sale) || !in_caller_branches(caller.org, *sale) || !visible(call, caller, *sale, call.params.at(0)))
        throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    Json answer = normalized(*sale);
    answer.update(bill_detail_extras(call, caller, *sale));
    // What the bill charged, as every list reads it: a bill stored with its total before the
    // points' value answers after them.
    answer["totalPaise"] = sale_total_paise(*sale);
    return Reply::data(answer);
}

Reply sale_lookup(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const auto bill = param(call, "bill");
    if (!bill) {
        // The barcode is looked at only when no bill number was given, and that search ends here,
        // with a bill or with its own 404.
        if (const auto barcode = param(call, "barcode")) {
            if (auto by_item = sale_lookup_by_barcode(call, caller, *barcode)) return Reply::data(*by_item);
            throw ApiFailure{404, "NOT_FOUND", "Could not find a retail bill for this item"};
        }
    }
    std::optional<Json> found;
    // Only the caller's own branches are searched: another branch's bill is not found here.
    if (bill)
        for (auto& sale : docs(call.db(), caller.org.org_id, "sales"))
            if (!sale_deleted(sale) && lower(field_text(sale, "billNumber").value_or("")) == lower(*bill) && in_caller_branches(caller.org, sale)) {
                // Bill numbers are compared without regard to case and the first match ends the
                // search. Moving the bill out of the loop is fine because the list is not read
                // again.
                found = std::move(sale);
                break;
            }
    // Without the unlock a retail bill is answered as if it were not there. A request with neither
    // bill nor barcode ends here too.
    if (!found || (is_retail(*found) && !retail_unlocked(call, caller)))
        throw ApiFailure{404, "NOT_FOUND", "No invoice found for this bill number"};
    // A bill without a status counts as COMPLETED. Any other status answers 409 and not 404, since
    // the bill was found but cannot be returned.
    const std::string status = field_text(*found, "status").value_or("COMPLETED");
    if (status != "COMPLETED") throw ApiFailure{409, "INVALID_STATE", "This invoice cannot be returned"};
    return Reply::data({{"id", id_of(member(*found, "id"))},
                        {"billNumber", text_or_null(*found, "billNumber")},
                        {"customerName", text_or_null(*found, "customerName")},
                        {"customerPhone", text_or_null(*found, "customerPhone")},
                        {"customerGstin", text_or_null(*found, "customerGstin")},
                        {"customerId", text_or_null(*found, "customerId")},
                        {"staffId", text_or_null(*found, "staffId")},
                        {"status", status}});
}

Reply unknown_sale_path(Call& call) {
    require_shop(call, Need::ShopRead);
    throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
}

// Civil day "YYYY-MM-DD" as midnight in Indian Standard Time, or nothing.
std::optional<int64_t> ist_day(const std::optional<std::string>& text) {
    // Only the first ten characters are read, so a full timestamp gives its day. "2024-03-05"
    // becomes 2024-03-04T18:30Z, which is midnight in India; shorter text gives nothing.
    if (!text || text->size() < 10) return std::nullopt;
    auto at = sync_parse_time(text->substr(0, 10) + "T00:00:00Z");
    if (!at) return std::nullopt;
    return *at - kIstOffsetMs;
}

struct Bounds {
    int64_t start;
    int64_t end;  // inclusive
};

// Turns a period word into its first and last millisecond. A "range" or "date" whose days are
// missing or unreadable falls through to today.
Bounds dashboard_bounds(Call& call, const std::string& period, int64_t now) {
    const int64_t today = ist_day_start(now);
    if (period == "range") {
        auto from = ist_day(param(call, "from"));
        auto to = ist_day(param(call, "to"));
        // The last day is counted whole: its midnight plus one day less a millisecond.
        if (from && to) return {*from, *to + kDayMs - 1};
    }
    if (period == "date")
        if (auto day = ist_day(param(call, "date"))) return {*day, *day + kDayMs - 1};
    if (period == "week") {
        // Monday begins the week: 1970-01-01 was a Thursday.
        const int64_t day_number = (today + kIstOffsetMs) / kDayMs;
        // Days since Monday. Day 0, a Thursday, gives 3; day 4, a Monday, gives 0; day 6, a
        // Wednesday, gives 2. The second modulo keeps the result from going negative for days
        // before 1970.
        const int64_t back = ((day_number + 3) % 7 + 7) % 7;
        return {today - back * kDayMs, today + kDayMs - 1};
    }
    if (period == "month") {
        // The time is shifted first so that the UTC text shows the India date: 31 January 20:00
        // UTC is already 1 February there, and the month must begin on 1 February.
        const std::string iso = sync_iso_time(now + kIstOffsetMs);
        return {*ist_day(iso.substr(0, 8) + "01"), today + kDayMs - 1};
    }
    return {today, today + kDayMs - 1};
}

// The bills the dashboard counts between two times (inclusive): completed ones of the caller's
// branch, retail ones only with the unlock code, by the invoiceKind filter.
std::vector<Json> dashboard_scope(Call& call, const ShopCaller& caller, int64_t start, int64_t end) {
    const bool unlocked = retail_unlocked(call, caller);
    const auto kind_param = param(call, "invoiceKind");
    std::vector<Json> in_scope;
    for (auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        // createdAt is preferred and soldAt fills in for it. A bill with no readable time fits no
        // period and is left out.
        Json when = member(sale, "createdAt").is_null() ? member(sale, "soldAt") : member(sale, "createdAt");
        const auto at = time_ms(when);
        if (!at || *at < start || *at > end) continue;
        const bool retail = is_retail(sale);
        // Locked retail bills are skipped silently, so the same period can show lower figures
        // without the unlock. Asking for RETAIL while locked gives an empty set.
        if (retail && (!unlocked || kind_param == std::optional<std::string>("TAX"))) continue;
        if (kind_param == std::optional<std::string>("RETAIL") && !retail) continue;
        const std::string branch = id_of(member(sale, "branchId"));
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        // Only these three statuses are dropped. A bill without a status, or with any other word
        // in it, is counted.
        const std::string status = field_text(sale, "status").value_or("COMPLETED");
        if (status == "DRAFT" || status == "VOID" || status == "DELETED") continue;
        in_scope.push_back(std::move(sale));
    }
    return in_scope;
}

// Adds up the bills in scope, then the stock, and hands the answer to two helpers that take it
// further.
Reply dashboard(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    const int64_t now = call.service.now_ms();
    // A range without a period word is still the range it names.
    const std::string requested = param(call, "period").value_or(param(call, "from") && param(call, "to") ? "range" : "today");
    // An unknown period word becomes "today", and the answer names the period used and not the one
    // asked for.
    const std::string period =
        requested == "week" || requested == "month" || requested == "date" || requested == "range" ? requested : "today";
    const Bounds bounds = dashboard_bounds(call, period, now);
    const std::vector<Json> in_scope = dashboard_scope(call, caller, bounds.start, bounds.end);
    int64_t total = 0, cost = 0;
    Json split = Json::object();
    std::vector<Json> recent;
    for (const auto& sale : in_scope) {
        // sale_total_paise returns a whole number as text on each of its ways out, so stoll can
        // read it.
        total += std::stoll(sale_total_paise(sale));
        cost += std::llround(field_number(sale, "totalCostPaise").value_or(0));
        const std::string method = field_text(sale, "paymentMethod").value_or("OTHER");
        // The split counts bills, not money: three cash bills and one by UPI give CASH 3 and UPI
        // 1. A bill without a method is counted under OTHER.
        split[method] = split.value(method, 0) + 1;
        Json row = sale_list_row(sale, now);
        row["items"] = sale_list_items(sale);
        recent.push_back(std::move(row));
    }
    sort_newest_first(recent, "createdAt");
    // Cut after sorting, so these are the ten newest bills of the period.
    if (recent.size() > 10) recent.resize(10);
    double stock_value = 0;
    int low_stock = 0;
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        const std::string branch = id_of(member(row, "branchId"));
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        const double quantity = field_number(row, "quantity").value_or(0);
        const double reorder = field_number(row, "reorderLevel").value_or(0);
        // A reorder level of 0 or none means no low-stock count for the row. A quantity equal to
        // the level already counts as low.
        if (reorder > 0 && quantity <= reorder) ++low_stock;
        // Services and menu items carry a stand-in "unlimited" quantity: they are not stock on hand.
        if (quantity < 9999) stock_value += field_number(row, "sellPaise").value_or(0) / 100 * quantity;
    }
    Json answer = {{"period", period},
                        {"salesPaise", std::to_string(total)},
                        {"invoiceCount", in_scope.size()},
                        {"paymentSplit", split},
                        {"recentInvoices", recent},
                        {"profitPaise", std::to_string(total - cost)},
                        {"netProfitPaise", std::to_string(total - cost)},
                        {"lowStockCount", low_stock},
                        {"stockValueRupees", std::llround(stock_value)},
                        {"salesByStaff", Json::array()},
                        {"outstandingCreditPaise", "0"},
                        {"recentReturnsCount", 0},
                        {"expenseTotalPaise", "0"},
                        {"totalCustomers", 0}};
    // Both helpers receive the answer built above, so its zero and empty entries are already in
    // place when they run. The second also gets the counted bills.
    add_dashboard_report_fields(call, caller, bounds.start, bounds.end, answer);
    add_dashboard_staff_fields(call, caller, in_scope, answer);
    return Reply::data(answer);
}

// A caller tied to a branch bills there. Otherwise the default branch is taken, or with no default
// the first by position and code; a shop without branches cannot bill.
std::string billing_branch(Call& call, const ShopCaller& caller) {
    if (caller.branch) return *caller.branch;
    auto row = call.db().row("SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position, code LIMIT 1",
                             {caller.org.org_id});
    if (!row) throw ApiFailure{400, "INVALID_BRANCH", "Select a branch before billing."};
    return row->text(0);
}

// The bill's customer as the records know it: the one named, else the one with its mobile number.
std::optional<std::string> known_customer(Call& call, const ShopCaller& caller, const Json& body) {
    // A customer id sent with the bill is taken as it is, without looking up the record;
    // settle_bill_customer is where a missing record is noticed.
    if (auto named = field_text(body, "customerId")) return named;
    // Both numbers go through mobile_digits before they are compared. Without a usable number
    // there is no search, so customers who lack one are not matched to each other.
    const auto digits = mobile_digits(member(body, "customerPhone"));
    if (!digits) return std::nullopt;
    for (const auto& customer : docs(call.db(), caller.org.org_id, "customers"))
        if (mobile_digits(member(customer, "phone")) == digits) return id_of(member(customer, "id"));
    return std::nullopt;
}

// The checks and the TCS question come before anything is stored. After that the body is
// completed, applied as a change under the client identifier, read back, and sent on to the
// kitchen.
Reply create_sale(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    Json body = call.body();
    const auto path_kind = kind_of_path(call.params.at(0));
    // The path decides the kind and the body is asked only on the plain "sales" path. Anything but
    // RETAIL there is TAX.
    const std::string kind = path_kind.value_or(member(body, "invoiceKind") == "RETAIL" ? "RETAIL" : "TAX");
    const Json items = stored_lines(body);
    if (items.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add at least one item to the bill"};
    const std::string client_id = client_id_of(body);
    // A bill sent again (a lost answer) is answered as stored, to a caller who may open it.
    if (auto earlier = earlier_change(call, caller, "sale.create", "sales", client_id)) {
        // Built in the same way as the answer to a new bill. The payment method is set again
        // because sale_list_row shows unlisted methods as CASH.
        Json answer = normalized(*earlier);
        answer.update(sale_list_row(*earlier, call.service.now_ms()));
        answer["paymentMethod"] = field_text(*earlier, "paymentMethod").value_or("CASH");
        return Reply::data(answer, 201);
    }
    const auto known = known_customer(call, caller, body);
    const CounterBillPlan plan = plan_counter_bill(call, caller, body, kind, known);
    // At this point nothing has been stored, so the counter can put the question and send the bill
    // again.
    if (plan.tcs_question) {
        Reply question = Reply::data(*plan.tcs_question);
        question.replayable = false;
        return question;
    }
    body["invoiceKind"] = kind;
    // A retail bill is stored without tax, whatever rate the counter sent.
    if (kind == "RETAIL") {
        body["taxRatePercent"] = 0;
        body["taxIncluded"] = false;
    }
    body["clientId"] = client_id;
    // Both names get the same lines, so readers of either field agree. Lines that came as JSON
    // text are stored as an array.
    body["items"] = items;
    body["itemsJson"] = items;
    // The branch is worked out here and replaces one sent in the body. It must be set before the
    // table check below, which reads it.
    body["branchId"] = billing_branch(call, caller);
    // A table gone from the floor since the counter listed it: the cashier picks again.
    if (body.contains("tableId") && !body["tableId"].is_null() &&
        !bill_table_known(call.db(), caller.org.org_id, id_of(member(body, "tableId")), field_text(body, "branchId")))
        throw ApiFailure{400, "VALIDATION_ERROR", "Table not found"};
    if (known) body["customerId"] = *known;
    // Paise are worked out only when the counter sent none: 45.5 rupees become "4550", and a
    // negative amount becomes "0".
    for (const char* key : {"total", "gst"}) {
        const auto rupees = field_number(body, (std::string(key) + "Rupees").c_str());
        if (rupees && !body.contains(std::string(key) + "Paise"))
            body[std::string(key) + "Paise"] = std::to_string(std::llround(std::max(0.0, *rupees) * 100));
    }
    // An older counter sends its total before the points' value: stored as what the bill charged.
    if (body.contains("totalPaise")) body["totalPaise"] = sale_total_paise(body);
    apply_change(call, caller, "sale.create", client_id, body, plan.allow_bill_sequence);
    // Read back because the stored record, not the body sent, is what the answer must show.
    auto stored = doc(call.db(), caller.org.org_id, "sales", client_id);
    if (!stored) throw ApiFailure{500, "INTERNAL_ERROR", "The bill was not stored"};
    Json answer = normalized(*stored);
    answer.update(sale_list_row(*stored, call.service.now_ms()));
    answer["paymentMethod"] = field_text(body, "paymentMethod").value_or("CASH");
    // The ticket is made only once the bill is stored. A repeated request returns earlier, so it
    // does not add a second one here.
    add_kitchen_ticket(call, caller, client_id, answer);
    return Reply::data(answer, 201);
}

Reply bill_number_preview(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const bool retail = kind_of_path(call.params.at(0)) == std::optional<std::string>("RETAIL");
    // Without the unlock even the coming retail number is withheld, with the same 404 as for an
    // unknown bill.
    if (retail && !retail_unlocked(call, caller)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    const std::string preview = sync_peek_bill_number(call.db(), caller.org.org_id, retail, call.service.now_ms());
    // The coming sequence number too, so a page can format it with a scheme not yet saved.
    auto row = call.db().row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = ? AND fiscal_year = ?",
                             {caller.org.org_id, retail ? "RETAIL" : "TAX", sync_fiscal_year(call.service.now_ms())});
    // A series with no counter row for this fiscal year starts at 1; a last number of 41 gives 42.
    return Reply::data({{"next", (row ? row->integer(0) : 0) + 1}, {"previewNumber", preview}});
}

constexpr int64_t kDayMsForEdits = 86'400'000;

// Units of each stock row a bill's lines take.
std::map<std::string, double> units_by_item(const Json& lines) {
    // Lines of the same stock row are added together: 2 and 3 units make 5. Lines that name no
    // stock row move no stock and are left out.
    std::map<std::string, double> units;
    for (const auto& line : lines) {
        if (!line.is_object()) continue;
        const std::string item = id_of(member(line, "inventoryItemId"));
        const double qty = field_number(line, "qty").value_or(0);
        if (!item.empty() && qty != 0) units[item] += qty;
    }
    return units;
}

// An owner's or partner's change to a saved bill: its number and creation stay, the stock moves
// by the difference between the old and the new lines (so sending the same edit twice moves
// nothing the second time), and the record is written anew for the devices' next pull.
Reply edit_sale(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    if (caller.org.role != "OWNER" && caller.org.role != "PARTNER")
        throw ApiFailure{403, "FORBIDDEN", "Only the owner or a partner can edit a saved bill"};
    // The whole sync record is needed and not just the bill, because its created_ms is handed back
    // when the bill is written again.
    auto found = get_sync_doc(call.db(), caller.org.org_id, "sales", call.params.at(1));
    // A bill of the other kind than the path names is not found: a tax bill cannot be edited under
    // retail-invoices. The plain "sales" path accepts both kinds.
    if (!found || !visible(call, caller, found->data, call.params.at(0)) ||
        (kind_of_path(call.params.at(0)) && kind_of(found->data) != *kind_of_path(call.params.at(0))))
        throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    const std::string branch = id_of(member(found->data, "branchId"));
    if (caller.branch && !branch.empty() && branch != *caller.branch)
        throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    // Editing must be switched on; a policy without allowEdit counts as off.
    const Json policy = invoice_admin_policy(call, caller.org.org_id);
    if (policy.value("allowEdit", false) != true)
        throw ApiFailure{403, "FORBIDDEN", "Editing saved bills is turned off in the invoice settings"};
    const int64_t now = call.service.now_ms();
    // A window that is no number sets no limit. With 7 days, a bill may be edited up to and
    // including 604,800,000 ms after its creation. The bill's own createdAt is used, or the sync
    // record's when that cannot be read.
    if (policy["editWindow"].is_number()) {
        const int64_t days = policy["editWindow"].get<int64_t>();
        const int64_t created = time_ms(member(found->data, "createdAt")).value_or(found->created_ms);
        if (now - created > days * kDayMsForEdits)
            throw ApiFailure{403, "FORBIDDEN", "This bill is older than " + std::to_string(days) + " days and can no longer be edited"};
    }
    if (field_text(found->data, "status").value_or("COMPLETED") != "COMPLETED")
        throw ApiFailure{409, "INVALID_STATE", "This invoice cannot be edited"};
    Json body = call.body();
    const Json items = stored_lines(body);
    if (items.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add at least one item to the bill"};

    const auto before = units_by_item(stored_lines(found->data));
    const auto after = units_by_item(items);
    // Old units less new ones: 5 before and 3 after give back 2. An item that is only on the new
    // bill starts from 0, so 4 units of it make -4 and leave the shelf.
    std::map<std::string, double> returned = before;  // units given back to the shelf
    for (const auto& [item, qty] : after) returned[item] -= qty;
    // One stamp marks the changed stock rows and the bill, as they are parts of the same edit.
    const int64_t stamp = sync_stamp(call.db(), now);
    // Stock and bill are written in one transaction, so the shelf does not move without the bill
    // that explains it.
    Transaction tx(call.db());
    for (const auto& [item, units] : returned) {
        // Rows whose quantity did not change are not written again. The small bound absorbs the
        // rounding of fractional quantities.
        if (std::abs(units) < 1e-9) continue;
        auto row = get_sync_doc(call.db(), caller.org.org_id, "inventory", item);
        // A stock row that no longer exists is passed over, and the edit of the bill still goes
        // through.
        if (!row) continue;
        row->data["quantity"] = field_number(row->data, "quantity").value_or(0) + units;
        row->data["stockVersion"] = static_cast<int64_t>(field_number(row->data, "stockVersion").value_or(0)) + 1;
        put_sync_doc(call.db(), caller.org.org_id, "inventory", item, row->data, row->created_ms, stamp);
    }
    Json sale = found->data;
    // The update below copies every key left in the body over the saved bill, so whatever an edit
    // must not touch is removed first. A new protected field has to be added to this list.
    for (const char* key : {"clientId", "idempotencyKey", "courierShipment", "tableId", "billSequence", "billIssuedAt", "id",
                            "billNumber", "createdAt", "organizationId", "branchId", "status", "invoiceKind",
                            "confirmTcs", "kotJson", "tcs"})
        body.erase(key);
    // Fields the request does not send keep their saved values.
    sale.update(body);
    // Set after the merge, since the body may carry its lines under one name only and the other
    // would keep the old ones.
    sale["items"] = items;
    sale["itemsJson"] = items;
    // Unlike in create_sale, rupees replace the paise here: the saved bill already has a paise
    // amount, which would otherwise stay at the old total.
    for (const char* key : {"total", "gst"}) {
        const auto rupees = field_number(body, (std::string(key) + "Rupees").c_str());
        if (rupees) sale[std::string(key) + "Paise"] = std::to_string(std::llround(std::max(0.0, *rupees) * 100));
    }
    if (sale.contains("totalPaise")) sale["totalPaise"] = sale_total_paise(sale);
    sale["updatedAt"] = sync_iso_time(now);
    // The record keeps its first creation time; only the stamp and updatedAt show the edit.
    put_sync_doc(call.db(), caller.org.org_id, "sales", call.params.at(1), sale, found->created_ms, stamp);
    tx.commit();
    Json answer = normalized(sale);
    answer.update(sale_list_row(sale, now));
    return Reply::data(answer);
}

}  // namespace

// Uses the same dashboard_scope as the dashboard, so for equal times both count the same bills.
// The caller's unlock and the invoiceKind parameter therefore apply here as well.
DashboardBills dashboard_bills(Call& call, const ShopCaller& caller, int64_t start, int64_t end) {
    DashboardBills out;
    for (const auto& sale : dashboard_scope(call, caller, start, end)) {
        out.revenue_paise += std::stoll(sale_total_paise(sale));
        out.cost_paise += std::llround(field_number(sale, "totalCostPaise").value_or(0));
        ++out.count;
    }
    return out;
}

// Sets customerId on the bill passed in. It keeps a customer that exists, else finds one by mobile
// number, else creates one; a bill with no usable number and no known customer is left as it was.
void settle_bill_customer(Database& db, const std::string& org_id, Json& bill, int64_t now_ms, int64_t stamp) {
    const auto named = field_text(bill, "customerId");
    if (named && get_sync_doc(db, org_id, "customers", *named)) return;
    const auto digits = mobile_digits(member(bill, "customerPhone"));
    if (!digits) return;
    for (const auto& customer : docs(db, org_id, "customers"))
        if (mobile_digits(member(customer, "phone")) == digits) {
            // A match by number replaces an id that has no record, so one number does not get a
            // second customer.
            bill["customerId"] = id_of(member(customer, "id"));
            return;
        }
    // An id the bill already names is kept for the new record, so the reference holds. Without
    // one, client_id_of supplies it from an empty object.
    const std::string id = named.value_or(client_id_of(Json::object()));
    put_sync_doc(db, org_id, "customers", id,
                 {{"name", field_text(bill, "customerName").value_or("Walk-in")},
                  {"phone", *digits},
                  {"gstin", text_or_null(bill, "customerGstin")},
                  {"clientId", id},
                  {"updatedAt", sync_iso_time(now_ms)}},
                 now_ms, stamp);
    bill["customerId"] = id;
}

// Shifts to India time, cuts to a whole day and shifts back. 2024-03-05 20:00 UTC is 01:30 on the
// 6th in India, so the day starts at 2024-03-05 18:30 UTC.
int64_t ist_day_start(int64_t ms) { return ((ms + kIstOffsetMs) / kDayMs) * kDayMs - kIstOffsetMs; }

// Only lines with a name and a quantity above 0 count as goods. The totals, the lists and
// returnable_lines all go through here, so a looser test would change all of them.
std::vector<Json> sale_items(const Json& sale) {
    std::vector<Json> out;
    for (const auto& line : stored_lines(sale)) {
        if (!line.is_object() || !field_text(line, "name")) continue;
        const auto qty = field_number(line, "qty");
        if (!qty || *qty <= 0) continue;
        out.push_back(line);
    }
    return out;
}

// Bills used to arrive with their total before the points' value; such a total equals its
// pricing record's own, and the points' value comes off so every reader sees what it charged.
int64_t after_points_paise(const Json& sale, int64_t total) {
    // With a pricing total of 500 and points worth 50, a stored total of 50000 paise becomes
    // 45000. A bill already at 45000 no longer equals the pricing total and stays, so applying
    // this on saving and again on reading takes the points off once.
    Json pricing = member(sale, "pricingJson");
    if (pricing.is_string()) pricing = Json::parse(pricing.get<std::string>(), nullptr, false);
    const auto value = field_number(pricing, "loyaltyRedeemValueRupees");
    const auto priced = field_number(pricing, "totalRupees");
    if (!value || !priced || *value <= 0.004 || std::llround(*priced * 100) != total) return total;
    return std::max<int64_t>(0, total - std::llround(*value * 100));
}

// A stored paise total comes first, then a rupee total times 100, each less the points' value
// where that is still due. With neither, the gross of the lines is added up, with no discount or
// tax.
std::string sale_total_paise(const Json& sale) {
    if (auto stored = field_number(sale, "totalPaise")) return std::to_string(after_points_paise(sale, std::llround(*stored)));
    if (auto rupees = field_number(sale, "totalRupees")) return std::to_string(after_points_paise(sale, std::llround(*rupees * 100)));
    int64_t gross = 0;
    for (const auto& line : sale_items(sale))
        gross += pricing::line_gross_paise(field_number(line, "qty").value_or(0), field_number(line, "priceRupees").value_or(0));
    return std::to_string(gross);
}

Json sale_list_items(const Json& sale) {
    // Enough of each line for a list to name the bill's goods, without prices or pricing.
    static constexpr const char* kListedFields[] = {"name", "qty", "size", "color", "variantLabel", "unit", "lineRole"};
    // A field that is missing or null is left out of the item and not sent as null.
    Json items = Json::array();
    for (const auto& line : sale_items(sale)) {
        Json item = Json::object();
        for (const char* key : kListedFields)
            if (line.contains(key) && !line[key].is_null()) item[key] = line[key];
        items.push_back(std::move(item));
    }
    return items;
}

// create_sale and edit_sale merge this row over the full bill, so a key added here replaces the
// bill's own field of that name in their answers.
Json sale_list_row(const Json& sale, int64_t now_ms) {
    const std::string method = field_text(sale, "paymentMethod").value_or("");
    // Absent and unlisted methods are shown as CASH. Callers that need the stored word set
    // paymentMethod again afterwards.
    const bool known = std::find(kPaymentMethods.begin(), kPaymentMethods.end(), method) != kPaymentMethods.end();
    return {{"id", id_of(member(sale, "id"))},
            {"billNumber", field_text(sale, "billNumber").value_or("")},
            {"invoiceKind", kind_of(sale)},
            {"customerName", text_or_null(sale, "customerName")},
            {"customerPhone", text_or_null(sale, "customerPhone")},
            {"customerId", text_or_null(sale, "customerId")},
            {"totalPaise", sale_total_paise(sale)},
            {"paymentMethod", known ? method : "CASH"},
            {"createdAt", field_text(sale, "createdAt").value_or(sync_iso_time(now_ms))},
            {"salesBoyName", text_or_null(sale, "salesBoyName")},
            {"_pendingSync", false},
            {"isExchangeBill", exchange_bill(sale)},
            {"staffCorrection", member(sale, "staffCorrection")}};
}

// Fixed words such as "lookup" are added before the pattern that takes any single segment, which
// would read them as bill ids. Deeper unknown paths end in the catch-all.
void add_shop_sales_routes(Router& router) {
    const std::string base = std::string("/api/v1/shop/") + kSalesPaths;
    // Before the detail path: "counter" is no bill identifier.
    add_shop_counter_routes(router);
    router.add("GET", "/api/v1/shop/dashboard", dashboard);
    router.add("GET", "/api/v1/shop/sales/lookup", sale_lookup);
    router.add("GET", base + "/counter", bill_number_preview);
    router.add("GET", base + "/([^/]+)", sale_detail);
    router.add("PATCH", base + "/([^/]+)", edit_sale);
    router.add("GET", base, sales_list);
    router.add("GET", base + "/.*", unknown_sale_path);
    router.add("POST", base, create_sale);
}

}  // namespace kx::cloud::shop
