// The pages beside the counter: the drawer's cash count, the barcode look-up that opens a bill or
// shows a stock row, and a staff member's own sales with their commission.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "dashboard_staff_fields.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Serves the drawer count, barcode scan, staff sales, commission, bill counter and checkout
// settings requests. Handlers first resolve the caller and their rights, then read whole document
// sets (sales, expenses, inventory) and filter them in memory, so the small predicates for status,
// branch and credited person decide what each figure contains. Sums are taken in whole paise and
// sent out as text. Cash counts and the older commission plans live in tables made on first use,
// so ensure_cashier_schema has to run before either is touched. The commission route and
// staff_month_performance share the same month totals and plan arithmetic, which keeps their
// figures alike.
constexpr const char* kCashierSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_cash_counts(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, branch_id TEXT NOT NULL, count_date TEXT NOT NULL,
  count_type TEXT NOT NULL, data TEXT NOT NULL, total_paise INTEGER NOT NULL,
  variance_paise INTEGER NOT NULL, updated_ms INTEGER NOT NULL,
  UNIQUE(org_id, branch_id, count_date, count_type));
CREATE TABLE IF NOT EXISTS shop_cashier_seeded(org_id TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS shop_staff_commission(org_id TEXT NOT NULL, staff_id TEXT NOT NULL,
  commission_type TEXT NOT NULL, percent REAL NOT NULL, PRIMARY KEY(org_id, staff_id));
)SQL";

// Five and a half hours: 5.5 × 3,600,000 = 19,800,000. India keeps one offset all year, which is
// why a day can be stepped by a flat 86,400,000 ms without a clock change shifting midnight.
constexpr int64_t kIstOffsetMs = 19'800'000;
constexpr int64_t kDayMs = 86'400'000;
// The text is the field name inside a count's denominations, the number its worth in rupees.
// Counting and validation both loop over this list, so a note added here is accepted and summed at
// once, and older counts without it read as 0. Coins are handled apart because they are an amount,
// not a number of pieces.
const std::vector<std::pair<std::string, int64_t>> kNotes = {{"500", 500}, {"200", 200}, {"100", 100},
                                                             {"50", 50},   {"20", 20},   {"10", 10}};

// The India day ("YYYY-MM-DD") holding a moment.
std::string ist_day_key(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }

// Gives the instant an India day begins, or nothing for a malformed date. The key is read as
// midnight UTC and then moved back by the offset: "2025-04-01" becomes 18:30 UTC on 31 March.
std::optional<int64_t> day_start_of_key(const std::string& key) {
    static const std::regex shape("^\\d{4}-\\d{2}-\\d{2}$");
    if (!std::regex_match(key, shape)) return std::nullopt;
    const auto at = sync_parse_time(key + "T00:00:00.000Z");
    if (!at || sync_iso_time(*at).substr(0, 10) != key) return std::nullopt;  // 2025-02-30 and the like
    return *at - kIstOffsetMs;
}

// The shared test for whether a sale enters drawer totals, scans, staff lists and commission. A
// sale with no status is taken as completed, and a status other than the three named here still
// counts unless deletedAt is set.
bool sale_counts(const Json& sale) {
    const std::string status = field_text(sale, "status").value_or("COMPLETED");
    return status != "DRAFT" && status != "VOID" && status != "DELETED" && !field_text(sale, "deletedAt");
}

// Picks one branch in order of preference: the one the call names, the one the caller holds, then
// the shop's default or, without a default, the lowest position. A drawer belongs to a single
// branch, so a shop with no branch at all is refused rather than counted as a whole.
std::string branch_of(Call& call, const ShopCaller& caller) {
    if (caller.branch) return *caller.branch;
    if (caller.org.held_branch) return *caller.org.held_branch;
    auto row = call.db().row("SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position LIMIT 1",
                             {caller.org.org_id});
    if (!row) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a branch to count its cash drawer"};
    return row->text(0);
}

// A record without a branch matches every branch. An unassigned cash sale therefore enters the
// expected cash of whichever branch is being counted.
bool in_branch(const Json& record, const std::string& branch) {
    const std::string own = id_of(member(record, "branchId"));
    return own.empty() || own == branch;
}

// The cash a bill brought into the drawer: the cash part of a split bill, else the whole bill
// when paid in cash.
int64_t cash_of_sale(const Json& sale) {
    // Once a split exists, the bill's own paymentMethod is ignored, and parts that name no method
    // are not taken as cash.
    const Json& split = member(sale, "splitPayments");
    if (split.is_array() && !split.empty()) {
        double rupees = 0;
        for (const auto& part : split)
            if (field_text(part, "method").value_or("") == "CASH") rupees += field_number(part, "amountRupees").value_or(0);
        // The rupee parts are added as doubles and rounded once at the end, so binary fractions do
        // not cost a paisa: cash parts of 10.10 and 20.20 give 3030.
        return std::llround(rupees * 100);
    }
    // An unsplit bill that names no method counts as cash in full. The staff invoice totals group
    // the same bill under OTHER.
    return field_text(sale, "paymentMethod").value_or("CASH") == "CASH" ? std::stoll(sale_total_paise(sale)) : 0;
}

// The paise field wins when both are present; otherwise rupees are converted, so 12.5 gives 1250.
// An expense with neither amount counts as 0.
int64_t expense_paise(const Json& expense) {
    if (auto paise = field_number(expense, "amountPaise")) return std::llround(*paise);
    return std::llround(field_number(expense, "amountRupees").value_or(0) * 100);
}

// A ten-character date is already a day and is used as written. A longer value is a moment and is
// moved to its India day: 20:00 UTC on 1 April falls on 2 April. createdAt stands in only when
// expenseDate is missing; an unreadable date gives "", which equals no requested day, so the
// expense is left out.
std::string expense_day(const Json& expense) {
    const std::string date = field_text(expense, "expenseDate").value_or("");
    if (date.size() == 10) return date;
    if (auto at = time_ms(member(expense, date.empty() ? "createdAt" : "expenseDate"))) return ist_day_key(*at);
    return "";
}

// Both sums are positive paise. The net goes below zero on a day when more cash was spent than
// taken.
struct Movement {
    int64_t cash_sales = 0;
    int64_t cash_expenses = 0;
    int64_t net() const { return cash_sales - cash_expenses; }
};

// Works out one branch's cash in and out for one India day from the sale and expense documents as
// they are now. Nothing is cached, so a bill entered or voided later changes the next answer for
// that day. Each call walks all of the shop's sales and expenses.
Movement movement_of(Call& call, const std::string& org, const std::string& branch, const std::string& day) {
    Movement m;
    for (const auto& sale : docs(call.db(), org, "sales")) {
        if (!sale_counts(sale) || !in_branch(sale, branch)) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || ist_day_key(*at) != day) continue;
        m.cash_sales += cash_of_sale(sale);
    }
    // Expenses name their method in either of two fields, paymentMethod first; with neither, the
    // expense is taken as paid from the drawer.
    for (const auto& expense : docs(call.db(), org, "expenses")) {
        if (member(expense, "deleted") == true || !in_branch(expense, branch) || expense_day(expense) != day) continue;
        const std::string method = field_text(expense, "paymentMethod").value_or(field_text(expense, "paymentMode").value_or("CASH"));
        if (method == "CASH") m.cash_expenses += expense_paise(expense);
    }
    return m;
}

// Turns a count into paise; missing fields add nothing. Three 500s, two 100s and 12.5 in coins
// give 150,000 + 20,000 + 1,250 = 171,250.
int64_t counted_paise(const Json& denominations) {
    int64_t total = 0;
    for (const auto& [key, value] : kNotes) total += std::llround(field_number(denominations, key.c_str()).value_or(0)) * value * 100;
    return total + std::llround(field_number(denominations, "coins").value_or(0) * 100);
}

// Saves a count with its variance, the counted cash less the opening float and the day's net
// movement. With a float of ₹1,000, cash sales of ₹5,000 and expenses of ₹500, ₹5,500 is expected,
// so counting ₹5,490 stores -1000 paise. The variance is fixed at this moment: later bills for the
// day do not alter it until the count is saved again.
void store_count(Call& call, const std::string& org, const std::string& branch, const std::string& day,
                 const std::string& type, const Json& denominations, int64_t float_paise, const Json& notes) {
    const Movement m = movement_of(call, org, branch, day);
    const int64_t total = counted_paise(denominations);
    const int64_t variance = total - (float_paise + m.net());
    const Json data = {{"denominations", denominations}, {"openingFloatPaise", std::to_string(float_paise)}, {"notes", notes}};
    // One row exists per branch, day and type, so saving again overwrites it. The conflict branch
    // leaves id out, so the row keeps its first id and the fresh uuid goes unused.
    call.db().run(
        "INSERT INTO shop_cash_counts(id, org_id, branch_id, count_date, count_type, data, total_paise, variance_paise, "
        "updated_ms) VALUES(?,?,?,?,?,?,?,?,?) ON CONFLICT(org_id, branch_id, count_date, count_type) DO UPDATE SET "
        "data = excluded.data, total_paise = excluded.total_paise, variance_paise = excluded.variance_paise, "
        "updated_ms = excluded.updated_ms",
        {secrets::random_uuid(), org, branch, day, type, data.dump(), total, variance, call.service.now_ms()});
}

// The demo shop's drawer has a week of closing counts at its main branch.
void seed_demo_counts(Call& call, const std::string& org) {
    auto org_row = call.db().row("SELECT name FROM organizations WHERE id = ?", {org});
    if (!org_row || org_row->text(0) != "Sharma Stores") return;
    auto branch = call.db().row("SELECT id FROM branches WHERE org_id = ? AND code = 'main'", {org});
    if (!branch) return;
    const int64_t now = call.service.now_ms();
    // Runs from seven days ago to yesterday and leaves today uncounted. The remainders of back
    // only vary the figures from day to day.
    for (int back = 7; back >= 1; --back) {
        const std::string day = ist_day_key(now - back * kDayMs);
        const Json denominations = {{"500", 2 + back % 3}, {"200", 3}, {"100", 4 + back % 2}, {"50", 2},
                                    {"20", 5},             {"10", 6},  {"coins", 40 + back}};
        // The float is what was left in the drawer; the day ends within a few rupees of it.
        const int64_t float_paise = counted_paise(denominations) - movement_of(call, org, branch->text(0), day).net() - (back % 3) * 100;
        // The float is worked backwards so that store_count arrives at a variance of back % 3
        // rupees. At back = 7 the count is ₹2,907; with a net of ₹1,000 the float is ₹1,906 and
        // the variance ₹1. If the day's net exceeds the count, the float stops at 0 and the
        // variance turns negative instead.
        store_count(call, org, branch->text(0), day, "CLOSING", denominations, std::max<int64_t>(0, float_paise), "Demo closing count");
    }
    // Priya earns 1 % of the sales credited to her.
    call.db().run("INSERT OR IGNORE INTO shop_staff_commission(org_id, staff_id, commission_type, percent) "
                  "SELECT org_id, id, 'PERCENT_OF_SALES', 1 FROM staff WHERE org_id = ? AND name = 'Priya Verma'",
                  {org});
}

// Can be called on every request, reads included: the tables are created only if absent, and the
// marker row lets seeding be tried once per shop. The marker is written before seeding and also
// for shops with nothing to seed, so later calls return early.
void ensure_cashier_schema(Call& call, const std::string& org) {
    call.db().exec(kCashierSchema);
    auto seeded = call.db().row("SELECT 1 FROM shop_cashier_seeded WHERE org_id = ?", {org});
    if (seeded) return;
    call.db().run("INSERT INTO shop_cashier_seeded(org_id) VALUES(?)", {org});
    seed_demo_counts(call, org);
}

// Accepts the two types in capitals only. A read that names no type asks for CLOSING, while a save
// that names none passes "" and is refused.
std::string count_type_of(const std::string& text) {
    if (text == "OPENING" || text == "CLOSING") return text;
    throw ApiFailure{400, "VALIDATION_ERROR", "Count type must be OPENING or CLOSING"};
}

Reply get_cash_counts(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseView);
    const std::string& org = caller.org.org_id;
    ensure_cashier_schema(call, org);
    const std::string branch = branch_of(call, caller);
    // The mere presence of the parameter selects the history, whatever its value. Types sort in
    // descending text order, so a day's OPENING count comes before its CLOSING one.
    if (param(call, "list")) {
        Json list = Json::array();
        for (const auto& row : call.db().rows("SELECT id, count_date, count_type, total_paise, variance_paise FROM "
                                              "shop_cash_counts WHERE org_id = ? AND branch_id = ? "
                                              "ORDER BY count_date DESC, count_type DESC LIMIT 30",
                                              {org, branch}))
            list.push_back({{"id", row.text(0)},
                            {"countDate", row.text(1)},
                            {"countType", row.text(2)},
                            {"totalPaise", std::to_string(row.integer(3))},
                            {"variancePaise", std::to_string(row.integer(4))}});
        return Reply::data(list);
    }
    const std::string day = param(call, "date").value_or(ist_day_key(call.service.now_ms()));
    if (!day_start_of_key(day)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the date as YYYY-MM-DD"};
    const std::string type = count_type_of(param(call, "countType").value_or("CLOSING"));
    // Stays null when nothing has been saved for that day and type, which the page can tell apart
    // from a saved count of zero.
    Json record = nullptr;
    if (auto row = call.db().row("SELECT data FROM shop_cash_counts WHERE org_id = ? AND branch_id = ? AND count_date = ? "
                                 "AND count_type = ?",
                                 {org, branch, day, type}))
        record = Json::parse(row->text(0), nullptr, false);
    // Suggests the latest closing total before the requested day, however many days back it lies,
    // or 0 when there is none. Comparing the dates as text works because YYYY-MM-DD sorts in
    // calendar order.
    int64_t suggested = 0;
    if (auto row = call.db().row("SELECT total_paise FROM shop_cash_counts WHERE org_id = ? AND branch_id = ? AND "
                                 "count_type = 'CLOSING' AND count_date < ? ORDER BY count_date DESC LIMIT 1",
                                 {org, branch, day}))
        suggested = row->integer(0);
    const Movement m = movement_of(call, org, branch, day);
    return Reply::data({{"record", record},
                        {"suggestedOpeningFloatPaise", std::to_string(suggested)},
                        {"movement",
                         {{"cashSalesPaise", std::to_string(m.cash_sales)},
                          {"cashExpensesPaise", std::to_string(m.cash_expenses)},
                          {"netCashMovementPaise", std::to_string(m.net())}}}});
}

Reply save_cash_count(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseView);
    // Counting the drawer is the owner's "shop.expense.manage" right.
    if (caller.org.role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    const std::string& org = caller.org.org_id;
    ensure_cashier_schema(call, org);
    const std::string branch = branch_of(call, caller);
    const Json& body = call.body();
    const std::string day = field_text(body, "date").value_or("");
    if (!day_start_of_key(day)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the date as YYYY-MM-DD"};
    const std::string type = count_type_of(field_text(body, "countType").value_or(""));
    const Json& given = member(body, "denominations");
    if (!given.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the counts of notes and coins"};
    // The object is rebuilt from the known notes and coins, so other fields sent by the page are
    // not stored, and a note left out is stored as 0.
    Json denominations = Json::object();
    for (const auto& [key, value] : kNotes) {
        // The whole-number test comes before the cast, which would otherwise drop a fraction
        // silently. The upper limit keeps the sum far inside 64 bits: a million 500s is
        // 50,000,000,000 paise.
        const auto count = field_number(given, key.c_str()).value_or(0);
        if (count < 0 || count != std::floor(count) || count > 1'000'000)
            throw ApiFailure{400, "VALIDATION_ERROR", "The count of ₹" + key + " notes must be a whole number of 0 or more"};
        denominations[key] = static_cast<int64_t>(count);
    }
    // This is a value in rupees, not a number of coins, so fractions such as 12.5 are allowed here
    // though not for notes.
    const double coins = field_number(given, "coins").value_or(0);
    if (coins < 0 || coins > 10'000'000) throw ApiFailure{400, "VALIDATION_ERROR", "Coins must be 0 or more rupees"};
    denominations["coins"] = coins;
    const double float_rupees = field_number(body, "openingFloatRupees").value_or(0);
    if (!std::isfinite(float_rupees) || float_rupees < 0 || float_rupees > 100'000'000)
        throw ApiFailure{400, "VALIDATION_ERROR", "Opening float must be 0 or more rupees"};
    Json notes = nullptr;
    if (auto text = field_text(body, "notes")) {
        if (text->size() > 500) throw ApiFailure{400, "VALIDATION_ERROR", "Notes can be at most 500 characters"};
        notes = *text;
    }
    store_count(call, org, branch, day, type, denominations, std::llround(float_rupees * 100), notes);
    // Read back because store_count returns nothing: the total and variance were worked out there,
    // and after an overwrite the id is that of the first save.
    auto row = call.db().row("SELECT id, total_paise, variance_paise FROM shop_cash_counts WHERE org_id = ? AND "
                             "branch_id = ? AND count_date = ? AND count_type = ?",
                             {org, branch, day, type});
    return Reply::data({{"id", row->text(0)},
                        {"countDate", day},
                        {"countType", type},
                        {"totalPaise", std::to_string(row->integer(1))},
                        {"variancePaise", std::to_string(row->integer(2))}},
                       201);
}

// ---- Scan ------------------------------------------------------------------------------------

std::string digits_of(const std::string& text) {
    std::string out;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The printed bill barcode: two series digits ("d0" tax, "0d" retail) and the bill number's last
// ten digits.
std::string bill_barcode_of(const Json& sale) {
    // Only digits survive, and the result is cut or padded to ten. "A-42" becomes 0000000042, so
    // its barcode is 100000000042 as a tax bill and 010000000042 as a retail one. An eleven-digit
    // number loses its first digit, so bills that differ only there share a barcode.
    std::string digits = digits_of(field_text(sale, "billNumber").value_or(""));
    if (digits.size() > 10) digits = digits.substr(digits.size() - 10);
    digits.insert(0, 10 - digits.size(), '0');
    return is_retail(sale) ? "01" + digits : "10" + digits;
}

// The pattern is wider than what bill_barcode_of prints, which starts with "10" or "01" only. A
// code starting with "20" also passes; it matches no bill, and scan then tries it as a product
// code.
bool looks_like_bill_barcode(const std::string& code) {
    static const std::regex shape("^([1-9]0|0[0-9])\\d{10}$");
    return std::regex_match(code, shape);
}

// Builds the answer field by field, so a new stock field does not reach the page until it is added
// here. When the row carries no embedded product, the product id comes from the row's own
// productId and its name and brand stay empty.
Json scan_item(const Json& row) {
    const Json& product = member(row, "product");
    Json item = {{"id", member(row, "id")},
                 {"name", text_or_null(row, "name")},
                 {"displayName", text_or_null(row, "displayName")},
                 {"product",
                  {{"id", product.is_object() ? member(product, "id") : member(row, "productId")},
                   {"name", text_or_null(product, "name")},
                   {"brand", text_or_null(product, "brand")}}},
                 {"size", text_or_null(row, "size")},
                 {"color", text_or_null(row, "color")},
                 {"variantLabel", text_or_null(row, "variantLabel")},
                 {"sku", text_or_null(row, "sku")},
                 {"barcode", text_or_null(row, "barcode")},
                 {"unit", text_or_null(row, "unit")},
                 {"attributes", member(row, "attributes")},
                 {"sectorMeta", member(row, "sectorMeta")},
                 {"categoryKey", text_or_null(row, "categoryKey")},
                 {"subCategoryKey", text_or_null(row, "subCategoryKey")},
                 {"quantity", field_number(row, "quantity").value_or(0)},
                 {"sellPaise", paise_text(member(row, "sellPaise"))}};
    return item;
}

// Returns the first stock row that answers to the code, within the branches the caller may use
// and, when the call names a branch, within that one. Barcodes and aliases must match exactly,
// SKUs in either case. Document order decides between several hits, so an early SKU match wins
// over a later barcode match.
std::optional<Json> stock_row_of(Call& call, const ShopCaller& caller, const std::string& code) {
    const std::string lowered = lower_text(code);
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        if (!in_caller_branches(caller.org, row)) continue;
        if (caller.branch && !in_branch(row, *caller.branch)) continue;
        bool hit = field_text(row, "barcode").value_or("") == code || lower_text(field_text(row, "sku").value_or("")) == lowered;
        const Json& aliases = member(row, "barcodeAliases");
        if (!hit && aliases.is_array())
            hit = std::any_of(aliases.begin(), aliases.end(), [&](const Json& a) { return text_of(a).value_or("") == code; });
        if (hit) return row;
    }
    return std::nullopt;
}

Reply scan(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string code = param(call, "code").value_or("");
    if (code.empty() || code.size() > 64) throw ApiFailure{400, "VALIDATION_ERROR", "Scan or type a barcode"};
    if (looks_like_bill_barcode(code)) {
        // Ten zeros is what a bill number without digits turns into, so such a code could point to
        // many bills and is refused before any search.
        if (code.substr(2) == std::string(10, '0')) throw ApiFailure{400, "VALIDATION_ERROR", "Invalid bill barcode"};
        for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
            // A bill the caller may not see is passed over like one that does not exist, so the
            // reply does not reveal it. The barcode is compared before visibility is asked, which
            // limits that check to matching bills.
            if (!sale_counts(sale) || bill_barcode_of(sale) != code || !sale_visible(call, caller, sale)) continue;
            // The kind tells the page which bill view opens it (a retail bill is seen only once unlocked).
            return Reply::data({{"type", "invoice"}, {"sale", {{"id", member(sale, "id")}, {"invoiceKind", is_retail(sale) ? "RETAIL" : "TAX"}}}});
        }
        // Twelve digits may also be a product's own code.
        if (auto row = stock_row_of(call, caller, code)) return Reply::data({{"item", scan_item(*row)}});
        throw ApiFailure{404, "NOT_FOUND", "No invoice found for this bill barcode"};
    }
    if (auto row = stock_row_of(call, caller, code)) return Reply::data({{"item", scan_item(*row)}});
    throw ApiFailure{404, "NOT_FOUND", "No product for this barcode"};
}

// ---- Own sales and commission ------------------------------------------------------------------

struct StaffLink {
    // Empty for a person known only by name; credited_to then compares sales_name and nothing
    // else.
    std::string staff_id;
    std::string user_id;  // the login linked to the staff record, or ""
    // The rights stored on the staff record. They are loaded only for a staff caller; owners and
    // partners looking someone up get an empty object.
    Json access;
    // A sales person known only by the name on the bills (no staff record): lower case.
    std::string sales_name;
};

// Finds the staff record behind a login. The join needs both a member row and an existing staff
// row, so a link to a removed record counts as no link.
std::optional<StaffLink> linked_staff(Call& call, const std::string& org, const std::string& user_id) {
    auto row = call.db().row("SELECT s.id, s.access FROM members m JOIN staff s ON s.id = m.staff_id "
                             "WHERE m.org_id = ? AND m.user_id = ?",
                             {org, user_id});
    if (!row) return std::nullopt;
    return StaffLink{row->text(0), user_id, Json::parse(row->text(1), nullptr, false)};
}

// Returns "" for staff without a login, which credited_to takes as having no login to match.
std::string user_of_staff(Call& call, const std::string& org, const std::string& staff_id) {
    auto row = call.db().row("SELECT user_id FROM members WHERE org_id = ? AND staff_id = ?", {org, staff_id});
    return row ? row->text(0) : std::string();
}

// Looks for the setting under "staff", then at the top level, and uses 31 when neither holds a
// number. The value is rounded down and kept between 1 and 60: 7.9 gives 7, 0 gives 1 and 500
// gives 60.
int lookback_days(Call& call, const std::string& org) {
    const Json settings = organization_settings(call, org);
    auto days = field_number(member(settings, "staff"), "staffOwnSalesLookbackDays");
    if (!days) days = field_number(settings, "staffOwnSalesLookbackDays");
    if (!days || !std::isfinite(*days)) return 31;
    return static_cast<int>(std::clamp<double>(std::floor(*days), 1, 60));
}

// With a staff id, a sale matches by its staffId or by the login that created it, even if its
// staffId names someone else. The empty checks matter: without them a blank name or login would
// match the sales that have none.
bool credited_to(const Json& sale, const std::string& staff_id, const std::string& user_id, const std::string& sales_name) {
    if (staff_id.empty()) return !sales_name.empty() && lower(field_text(sale, "salesBoyName").value_or("")) == sales_name;
    if (id_of(member(sale, "staffId")) == staff_id) return true;
    return !user_id.empty() && id_of(member(member(sale, "createdBy"), "id")) == user_id;
}

// The first and last India day of the asked period: [start, end).
std::pair<int64_t, int64_t> period_bounds(Call& call) {
    const int64_t now = call.service.now_ms();
    const int64_t today = *day_start_of_key(ist_day_key(now));
    const std::string period = param(call, "period").value_or("month");
    // Reads a date parameter as the start of its India day. A missing one becomes "", fails the
    // shape check and gets the same 400 as a malformed one.
    auto day = [&](const char* name) {
        auto start = day_start_of_key(param(call, name).value_or(""));
        if (!start) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the dates as YYYY-MM-DD"};
        return *start;
    };
    if (period == "today") return {today, today + kDayMs};
    if (period == "date") {
        const int64_t start = day("date");
        return {start, start + kDayMs};
    }
    if (period == "range") {
        // Both dates are included, so the end moves to the midnight after "to". The same day given
        // twice covers that one day.
        const int64_t from = day("from"), to = day("to");
        if (to < from) throw ApiFailure{400, "VALIDATION_ERROR", "The end date is before the start date"};
        return {from, to + kDayMs};
    }
    // Adding the offset back before dividing gives the India day's number since 1970. Day 0 was a
    // Thursday, and (0 + 3) % 7 = 3 is Thursday when Monday is 0. The week runs up to the end of
    // today, not to Sunday.
    if (period == "week") {
        // Monday begins the week.
        const int weekday = static_cast<int>(((today + kIstOffsetMs) / kDayMs + 3) % 7);  // 0 = Monday
        return {today - weekday * kDayMs, today + kDayMs};
    }
    // Any other period value, a misspelt one included, ends here as the current month to date. The
    // first eight characters, such as "2025-04-", are completed with "01".
    const std::string key = ist_day_key(now);
    return {*day_start_of_key(key.substr(0, 8) + "01"), today + kDayMs};
}

// Whose sales the caller may see: a staff caller only their own, owners and partners anyone's.
StaffLink sales_subject(Call& call, const ShopCaller& caller) {
    const bool manager = caller.org.role == "OWNER" || caller.org.role == "PARTNER";
    if (!manager) {
        // The staffId and staffName parameters are not read on this path, so a staff member cannot
        // ask for a colleague's figures by naming them.
        auto own = linked_staff(call, caller.org.org_id, caller.org.who.user_id);
        if (!own) throw ApiFailure{403, "FORBIDDEN", "Your login is not linked to a staff profile. Ask the owner to link your account."};
        // The right must be stored as exactly true; a missing value refuses.
        if (member(own->access, "canViewOwnSales") != true)
            throw ApiFailure{403, "FORBIDDEN", "Your owner has not enabled sales viewing on your staff profile."};
        return *own;
    }
    // An id takes precedence over a name. The name is lowered here because credited_to compares it
    // with the lowered name on the bill.
    const std::string staff_id = param(call, "staffId").value_or("");
    if (staff_id.empty()) {
        const std::string name = lower(param(call, "staffName").value_or(""));
        if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a staff member"};
        return StaffLink{"", "", Json::object(), name};
    }
    return StaffLink{staff_id, user_of_staff(call, caller.org.org_id, staff_id), Json::object(), ""};
}

Reply staff_invoices(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const StaffLink subject = sales_subject(call, caller);
    auto [start, end] = period_bounds(call);
    const bool manager = caller.org.role == "OWNER" || caller.org.role == "PARTNER";
    if (!manager) {
        // Older sales are the owner's to see.
        const int64_t today = *day_start_of_key(ist_day_key(call.service.now_ms()));
        // Today is one of the days, hence the minus one: 31 reaches back 30 days and 1 means today
        // alone. A period wholly before the limit leaves start past end, so no sale matches and
        // the totals are zero.
        start = std::max(start, today - (lookback_days(call, caller.org.org_id) - 1) * kDayMs);
    }
    int64_t total = 0, count = 0;
    Json by_method = Json::object();
    std::vector<Json> rows, sold;
    const int64_t now = call.service.now_ms();
    for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        if (!sale_counts(sale) || !credited_to(sale, subject.staff_id, subject.user_id, subject.sales_name) || !sale_visible(call, caller, sale)) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || *at < start || *at >= end) continue;
        const int64_t paise = std::stoll(sale_total_paise(sale));
        total += paise;
        ++count;
        const std::string method = field_text(sale, "paymentMethod").value_or("OTHER");
        // Sums are held as text in the answer, so each step reads the old figure, adds and writes
        // it back. A split bill goes in whole under its own paymentMethod.
        by_method[method] = std::to_string(std::stoll(by_method.value(method, std::string("0"))) + paise);
        rows.push_back(sale_list_row(sale, now));
        sold.push_back(sale);
    }
    sort_newest_first(rows, "createdAt");
    // Cutting after the sort keeps the newest hundred. The total, count and method sums were taken
    // in the loop and still cover every matching sale.
    if (rows.size() > 100) rows.resize(100);
    Json invoices = std::move(rows);
    // The sold list is neither sorted nor cut, so it does not line up with the invoices by
    // position.
    add_invoice_sellers(call, caller.org.org_id, sold, invoices);
    // The end is the first instant after the period, so one millisecond is taken off to name the
    // last day covered.
    return Reply::data({{"staffId", subject.staff_id},
                        {"from", ist_day_key(start)},
                        {"to", ist_day_key(end - 1)},
                        {"salesPaise", std::to_string(total)},
                        {"invoiceCount", count},
                        {"byPaymentMethod", by_method},
                        {"invoices", invoices}});
}

// The plan on the staff record; the older per-shop table still holds a plan set before records
// carried one (the demo's cashier earns 1 % that way).
struct CommissionPlan {
    // PERCENT uses percent, where 1 means 1 %. The FIXED types use amount_paise: per bill, per
    // item or per month, as the type says.
    std::string type = "NONE";
    double percent = 0;
    int64_t amount_paise = 0;
};

// Reads the plan from the staff record, where the fixed amount may be stored as a number or as
// text. The table is asked only when the record's type is NONE or missing, so a plan on the record
// outranks it.
CommissionPlan commission_plan(Call& call, const std::string& org, const Json& staff) {
    CommissionPlan plan;
    plan.type = field_text(staff, "commissionType").value_or("NONE");
    plan.percent = field_number(staff, "commissionPercent").value_or(0);
    if (auto amount = field_number(staff, "commissionAmountPaise")) plan.amount_paise = std::llround(*amount);
    else if (auto text = field_text(staff, "commissionAmountPaise")) plan.amount_paise = number_of(*text).value_or(0);
    if (plan.type != "NONE") return plan;
    ensure_cashier_schema(call, org);
    // The table's PERCENT_OF_SALES is renamed because performance_answer knows that plan as
    // PERCENT. Other types found in the table are ignored and the plan stays NONE.
    if (auto row = call.db().row("SELECT commission_type, percent FROM shop_staff_commission WHERE org_id = ? AND staff_id = ?",
                                 {org, id_of(member(staff, "id"))}))
        if (row->text(0) == "PERCENT_OF_SALES") return CommissionPlan{"PERCENT", std::stod(row->text(1)), 0};
    return plan;
}

// Items are fractional because a line's quantity can be, as with goods sold by weight.
struct MonthSales {
    int64_t eligible_paise = 0;
    int64_t count = 0;
    double items = 0;
};

// Adds up one person's sales in an India calendar month. The month must be 1 to 12 and the year
// four digits: the keys built here are used without checking that they parsed. December 2025 runs
// from 2025-12-01 to 2026-01-01, the end excluded.
MonthSales month_sales(Call& call, const std::string& org, const StaffLink& subject, int year, int month) {
    char key[16];
    std::snprintf(key, sizeof key, "%04d-%02d-01", year, month);
    const int64_t start = *day_start_of_key(key);
    std::snprintf(key, sizeof key, "%04d-%02d-01", month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1);
    const int64_t end = *day_start_of_key(key);
    MonthSales out;
    for (const auto& sale : docs(call.db(), org, "sales")) {
        // No visibility test is applied, unlike in the invoice list, so the bill count here can be
        // higher than that list shows for the same month.
        if (!sale_counts(sale) || !credited_to(sale, subject.staff_id, subject.user_id, subject.sales_name)) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || *at < start || *at >= end) continue;
        out.eligible_paise += std::stoll(sale_total_paise(sale));
        ++out.count;
        for (const auto& line : sale_items(sale)) out.items += field_number(line, "qty").value_or(0);
    }
    return out;
}

// Applies one rule by plan type; a type not listed earns 0. At 1.5 %, sales of 1,234,550 paise
// give 18,518.25, rounded to 18,518. At 250 paise an item, 3.5 items earn 875. A monthly amount is
// paid in full even with no sales.
Json performance_answer(const MonthSales& sales, const CommissionPlan& plan) {
    int64_t earned = 0;
    if (plan.type == "PERCENT")
        earned = std::llround(static_cast<double>(sales.eligible_paise) * plan.percent / 100);
    else if (plan.type == "FIXED_PER_SALE")
        earned = plan.amount_paise * sales.count;
    else if (plan.type == "FIXED_PER_ITEM")
        earned = std::llround(static_cast<double>(plan.amount_paise) * sales.items);
    else if (plan.type == "FIXED_MONTHLY")
        earned = plan.amount_paise;
    return {{"invoiceCount", sales.count},
            {"eligibleSalesPaise", std::to_string(sales.eligible_paise)},
            {"commissionPaise", std::to_string(earned)},
            {"config", {{"commissionType", plan.type}, {"commissionPercent", plan.percent}}}};
}

// Whole numbers are required before the casts, which would otherwise turn 4.5 into April. These
// limits are also what lets month_sales use its date keys unchecked.
std::pair<int, int> year_month_params(Call& call) {
    const auto year = number_of(param(call, "year").value_or(""));
    const auto month = number_of(param(call, "month").value_or(""));
    if (!year || !month || *month < 1 || *month > 12 || *year < 2000 || *year > 2100 || *month != std::floor(*month) ||
        *year != std::floor(*year))
        throw ApiFailure{400, "VALIDATION_ERROR", "Choose a year and month"};
    return {static_cast<int>(*year), static_cast<int>(*month)};
}

Reply commission(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const StaffLink subject = sales_subject(call, caller);
    const auto [year, month] = year_month_params(call);
    // A person known by name alone has no record, so an empty object stands in: their sales are
    // still counted, but the plan stays NONE and the commission is 0.
    Json staff = subject.staff_id.empty() ? Json::object()
                                          : doc(call.db(), caller.org.org_id, "staff", subject.staff_id).value_or(Json::object());
    // Set even when no document was found, since commission_plan looks in the older table by this
    // id.
    staff["id"] = subject.staff_id;
    return Reply::data(performance_answer(month_sales(call, caller.org.org_id, subject, year, month),
                                          commission_plan(call, caller.org.org_id, staff)));
}

// ---- The next bill number ---------------------------------------------------------------------

// The owner moves a series forward; a number at or below one already issued would bill twice.
Reply set_next_bill_number(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    // The route's bracketed part arrives as the first parameter and selects the series, and with
    // it the permission rule below.
    const bool retail = call.params.at(0) == "retail-invoices";
    // The retail series may also be moved by the head of the branch the call works in.
    if (caller.org.role != "OWNER" && !(retail && heads_caller_branch(call, caller)))
        throw ApiFailure{403, "FORBIDDEN", "Only the owner can set the next bill number"};
    // A locked retail series answers as not found, so the caller is not told that it exists.
    if (retail && !retail_unlocked(call, caller)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    const auto next = number_of(member(call.body(), "nextNumber"));
    if (!next || *next < 1 || *next != std::floor(*next) || *next > 99'999'999)
        throw ApiFailure{400, "VALIDATION_ERROR", "Enter a whole number of 1 or more"};
    const int64_t wanted = static_cast<int64_t>(*next);
    const std::string series = retail ? "RETAIL" : "TAX";
    const std::string fy = sync_fiscal_year(call.service.now_ms());
    // The last number is read and replaced within one transaction, so the comparison below and the
    // write belong together.
    Transaction tx(call.db());
    sync_peek_bill_number(call.db(), caller.org.org_id, retail, call.service.now_ms());  // makes the counters on first use
    auto row = call.db().row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = ? AND fiscal_year = ?",
                             {caller.org.org_id, series, fy});
    const int64_t used = row ? row->integer(0) : 0;
    // The counter holds the last number used. With 120 stored, 120 is refused, while 121 is
    // accepted and changes nothing.
    if (wanted <= used)
        throw ApiFailure{400, "VALIDATION_ERROR",
                         "You cannot set the next number below one already used — that would create duplicate bills."};
    // One less than the wanted number is stored, because the next bill takes last_seq + 1.
    call.db().run("INSERT INTO sync_bill_counters(org_id, series, fiscal_year, last_seq) VALUES(?,?,?,?) "
                  "ON CONFLICT(org_id, series, fiscal_year) DO UPDATE SET last_seq = excluded.last_seq",
                  {caller.org.org_id, series, fy, wanted - 1});
    tx.commit();
    return Reply::data({{"next", wanted},
                        {"previewNumber", sync_peek_bill_number(call.db(), caller.org.org_id, retail, call.service.now_ms())}});
}

// ---- Checkout rules ----------------------------------------------------------------------------

const char* const kCheckoutFlags[] = {"invoiceReviewBeforeSubmit", "counterInvoiceReviewBeforeSubmit",
                                      "requireCustomerPhone",      "requireCustomerNameWhenPhone",
                                      "collectCustomerAddress",    "requireCustomerAddress",
                                      "allowPerLineBillDiscount",  "allowBlankManualItemName",
                                      "allowNegativeStock",        "allowGoodwillExchange",
                                      "allowGoodwillExchangeOnTaxInvoices"};

// Returns only the switches that have been stored. One that was never set is absent rather than
// false, and a shop with none gets an empty object.
Reply get_checkout_settings(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const Json settings = organization_settings(call, caller.org.org_id);
    const Json& stored = member(member(settings, "shop"), "checkout");
    return Reply::data(stored.is_object() ? stored : Json::object());
}

// The owner's checkout rules: each switch a boolean, the hold time whole minutes within a day.
Reply patch_checkout_settings(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    if (caller.org.role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    const Json& body = call.body();
    Json checkout = Json::object();
    // Only the listed switches are copied, so unknown fields are dropped. An absent or null switch
    // is skipped and keeps its stored value; passing the null on would make merge_patch delete the
    // key.
    for (const char* flag : kCheckoutFlags) {
        const Json& value = member(body, flag);
        if (value.is_null()) continue;
        if (!value.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", std::string(flag) + " must be true or false"};
        checkout[flag] = value;
    }
    if (const auto minutes = field_number(body, "holdBillMaxMinutes")) {
        if (*minutes < 1 || *minutes > 1440 || *minutes != std::floor(*minutes))
            throw ApiFailure{400, "VALIDATION_ERROR", "Hold bill duration must be 1 to 1440 minutes"};
        checkout["holdBillMaxMinutes"] = static_cast<int64_t>(*minutes);
    }
    // The settings are read inside the transaction because the whole document is written back.
    // Working from an earlier copy could undo a change made to another setting meanwhile.
    Transaction tx(call.db());
    Json settings = organization_settings(call, caller.org.org_id);
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    if (!settings["shop"]["checkout"].is_object()) settings["shop"]["checkout"] = Json::object();
    // Merging changes only what was sent: with allowNegativeStock true and a hold time of 30
    // stored, sending a hold time of 60 leaves allowNegativeStock as it was.
    settings["shop"]["checkout"].merge_patch(checkout);
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    return Reply::data(settings["shop"]["checkout"]);
}

}  // namespace

// Gives other code the same answer as the commission route for a staff record it already holds. It
// checks no rights and no date limits, so the caller must have done both, with the month from 1 to
// 12. The login comes from the record's userId or, without one, from the members table.
Json staff_month_performance(Call& call, const std::string& org, const Json& staff, int year, int month) {
    const std::string id = id_of(member(staff, "id"));
    const StaffLink subject{id, field_text(staff, "userId").value_or(user_of_staff(call, org, id)), Json::object(), ""};
    return performance_answer(month_sales(call, org, subject, year, month), commission_plan(call, org, staff));
}

// The bracketed alternatives in the counter path are what set_next_bill_number reads as its first
// parameter, so changing them also changes how it picks the series.
void add_shop_cashier_routes(Router& router) {
    router.add("GET", "/api/v1/shop/checkout-settings", get_checkout_settings);
    router.add("PATCH", "/api/v1/shop/checkout-settings", patch_checkout_settings);
    router.add("POST", "/api/v1/shop/(tax-invoices|retail-invoices)/counter", set_next_bill_number);
    router.add("GET", "/api/v1/shop/cash-counts", get_cash_counts);
    router.add("POST", "/api/v1/shop/cash-counts", save_cash_count);
    router.add("GET", "/api/v1/shop/scan", scan);
    router.add("GET", "/api/v1/shop/dashboard/staff-invoices", staff_invoices);
    router.add("GET", "/api/v1/staff/commission", commission);
}

}  // namespace kx::cloud::shop
