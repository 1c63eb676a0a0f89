// The counter's rules around a bill: tax collected at source on large yearly sales, the owner's
// own bill date and sequence, kitchen tickets, and held (parked) bills.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// The hold counter sits in its own table, so a hold number is not given again once its bill is
// resumed or cancelled. Kitchen numbers are keyed by shop and day, opening sales by shop, customer
// and fiscal year, so a new year starts without the old figure. The hold id is the primary key
// across shops, not per shop.
constexpr const char* kCounterSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_held_bills(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, branch_id TEXT, hold_number INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'OPEN', data TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS shop_held_bills_org ON shop_held_bills(org_id, status);
CREATE TABLE IF NOT EXISTS shop_hold_counters(org_id TEXT PRIMARY KEY, last_number INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS shop_kitchen_tickets(org_id TEXT NOT NULL, day_ms INTEGER NOT NULL,
  last_number INTEGER NOT NULL, PRIMARY KEY(org_id, day_ms));
CREATE TABLE IF NOT EXISTS shop_opening_sales(org_id TEXT NOT NULL, customer_id TEXT NOT NULL,
  fiscal_year TEXT NOT NULL, paise INTEGER NOT NULL, PRIMARY KEY(org_id, customer_id, fiscal_year));
)SQL";

// 19,800,000 ms is 5 hours 30 minutes. It is added to a UTC time to read the Indian calendar date
// from it, and subtracted to turn an Indian midnight back into UTC.
constexpr int64_t kIstOffsetMs = 19'800'000;
// Sales to one buyer above ₹50,00,000 in a fiscal year carry tax collected at source at 0.1 %.
constexpr int64_t kTcsThresholdPaise = 500'000'000;
// In basis points, so the tax formula divides by 10,000: a base of ₹1,00,000 gives ₹100.
constexpr int64_t kTcsRateBps = 10;
// The whole cart is stored as JSON in one row, and this bounds its line count.
constexpr size_t kMaxHeldLines = 200;
// Used when the shop's setting is missing or is not a finite number.
constexpr int kDefaultHoldMinutes = 30;
// One day in minutes, the upper clamp for the shop's own setting.
constexpr int kMaxHoldMinutes = 1440;

// The demo shop's counter, ready to try: its trading customer close to the TCS threshold and
// one bill parked at the main branch.
constexpr const char* kDemoTradingCustomer = "demo-cust-ravi-traders";
// ₹49,50,000, which is ₹50,000 short of the threshold: a tax bill above ₹50,000 to this customer
// raises the TCS question, if nothing else was sold to them this year.
constexpr int64_t kDemoTradingSalesPaise = 495'000'000;

// Gives the UTC instant of 1 April, 00:00 Indian time, for the fiscal year holding now_ms. The
// date is read after shifting to Indian time: 31 March 2025 20:00 UTC is already 1 April 01:30 in
// India, so the result is 31 March 2025 18:30 UTC, not a year earlier.
int64_t fiscal_year_start_ms(int64_t now_ms) {
    const std::string day = sync_iso_time(now_ms + kIstOffsetMs);
    int year = std::stoi(day.substr(0, 4));
    const int month = std::stoi(day.substr(5, 2));
    // January to March belong to the fiscal year that began the previous April: February 2025
    // gives 2024.
    if (month < 4) --year;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-04-01T00:00:00Z", year);
    // The text is parsed as UTC, so the offset comes off to land on Indian midnight.
    return *sync_parse_time(text) - kIstOffsetMs;
}

// Minutes a hold lasts, from shop.checkout.holdBillMaxMinutes in the organization's settings. It
// sets the expiresAt written into a hold when it is created, so a later change of the setting
// leaves earlier holds as they are.
int hold_minutes(Call& call, const std::string& org_id) {
    const Json settings = organization_settings(call, org_id);
    const Json& shop = member(settings, "shop");
    const auto minutes = field_number(member(shop, "checkout"), "holdBillMaxMinutes");
    if (!minutes || !std::isfinite(*minutes)) return kDefaultHoldMinutes;
    // Clamped before the cast, so a huge setting cannot overflow the int: 12.6 becomes 13, 0
    // becomes 1 and 5000 becomes 1440.
    return static_cast<int>(std::clamp<double>(std::round(*minutes), 1, kMaxHoldMinutes));
}

// Drops whitespace and uppercases, so "29 abcde" becomes "29ABCDE". A missing value gives an empty
// string; the length check is left to the caller. The casts to unsigned char matter because
// isspace and toupper are undefined for negative char values.
std::string normalized_gstin(const Json& value) {
    std::string out;
    for (char c : text_of(value).value_or(""))
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The hold number lives in its own column, not in the stored JSON, so it is merged in here for the
// list, create and resume answers alike.
Json held_bill_answer(const Json& data, int64_t hold_number) {
    Json answer = data;
    answer["holdNumber"] = hold_number;
    return answer;
}

// Run by ensure_counter_schema for each shop when the tables are first created. Its inserts use
// fixed keys with OR IGNORE, so a row already present under the same key is kept.
void seed_demo_counter(Call& call, const std::string& org) {
    Database& db = call.db();
    const int64_t now = call.service.now_ms();
    db.run("INSERT OR IGNORE INTO shop_opening_sales(org_id, customer_id, fiscal_year, paise) VALUES(?,?,?,?)",
           {org, kDemoTradingCustomer, sync_fiscal_year(now), kDemoTradingSalesPaise});
    // The default branch comes first, then the lowest position. A shop without branches gets the
    // opening sales figure but no parked bill.
    auto branch = db.row("SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position LIMIT 1", {org});
    if (!branch) return;
    // Parked ten minutes ago; the expiry below counts from this moment, not from now.
    const int64_t created = now - 10 * 60'000;
    const Json cart = Json::array(
        {{{"id", "demo-hold-line-1"}, {"name", "Toor Dal 1 kg"}, {"qty", 2}, {"priceRupees", 145}},
         {{"id", "demo-hold-line-2"}, {"name", "Basmati Rice 5 kg"}, {"qty", 1}, {"priceRupees", 520}}});
    // The shop's id is part of the hold id because ids must be unique across shops.
    const Json data = {{"id", "demo-hold-1-" + org},
                       {"customerId", "demo-cust-asha-rao"},
                       {"customerName", "Asha Rao"},
                       {"customerPhone", "9812345678"},
                       {"customerGstin", nullptr},
                       {"salesBoyName", nullptr},
                       {"cartJson", cart},
                       {"pricingJson", Json::object()},
                       {"createdAt", sync_iso_time(created)},
                       {"expiresAt", sync_iso_time(created + int64_t{hold_minutes(call, org)} * 60'000)}};
    db.run("INSERT OR IGNORE INTO shop_held_bills(id, org_id, branch_id, hold_number, status, data, created_ms) "
           "VALUES(?,?,?,1,'OPEN',?,?)",
           {"demo-hold-1-" + org, org, branch->text(0), data.dump(), created});
    // The demo bill took number 1, so the counter starts there and the next hold gets 2.
    db.run("INSERT OR IGNORE INTO shop_hold_counters(org_id, last_number) VALUES(?, 1)", {org});
}

bool is_owner_or_partner(const ShopCaller& caller) { return caller.org.role == "OWNER" || caller.org.role == "PARTNER"; }

// The owner's own bill date and sequence: only owners and partners, only with the policy on.
bool plan_owner_metadata(Call& call, const ShopCaller& caller, Json& body) {
    // An explicit null counts as not sent, for the date and the sequence alike.
    const bool dated = body.contains("billIssuedAt") && !body["billIssuedAt"].is_null();
    const bool sequenced = body.contains("billSequence") && !body["billSequence"].is_null();
    // A bill that asks for neither passes before the role and policy check, so other staff can
    // still bill normally.
    if (!dated && !sequenced) return false;
    // The role is tested first, so the policy is read from the database only for an owner or
    // partner.
    if (!is_owner_or_partner(caller) || invoice_admin_policy(call, caller.org.org_id).value("allowCustomDateAndSequence", false) != true)
        throw ApiFailure{403, "FORBIDDEN", "Only the owner can set the bill date and number, when the invoice settings allow it"};
    if (dated) {
        const auto at = time_ms(body["billIssuedAt"]);
        if (!at) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid bill date"};
        // Accepts a bill date up to a minute ahead of the server's clock.
        if (*at > call.service.now_ms() + 60'000) throw ApiFailure{400, "VALIDATION_ERROR", "Bill date cannot be in the future"};
        // Replaces any clientCreatedAt the client sent with the checked date in the server's own
        // format.
        body["clientCreatedAt"] = sync_iso_time(*at);
    }
    if (sequenced) {
        const auto sequence = number_of(body["billSequence"]);
        // The range is checked before the fraction is dropped: 0.9 is refused, while 1.9 passes
        // and becomes 1.
        if (!sequence || *sequence < 1 || *sequence > 99'999'999)
            throw ApiFailure{400, "VALIDATION_ERROR", "Sequence number must be a whole number from 1"};
        body["billSequence"] = static_cast<int64_t>(std::floor(*sequence));
    }
    // A custom date alone returns false: it changes the body but does not allow a custom sequence.
    return sequenced;
}

// The buyer's sales this fiscal year: the opening figure plus the stored sales, from every branch
// of the organization. The bill being made must not be stored yet, because plan_counter_bill adds
// it on top.
int64_t customer_fiscal_year_paise(Call& call, const std::string& org_id, const std::string& customer_id) {
    const int64_t now = call.service.now_ms();
    int64_t total = 0;
    if (auto row = call.db().row("SELECT paise FROM shop_opening_sales WHERE org_id = ? AND customer_id = ? AND fiscal_year = ?",
                                 {org_id, customer_id, sync_fiscal_year(now)}))
        total += row->integer(0);
    const int64_t start = fiscal_year_start_ms(now);
    for (const auto& sale : docs(call.db(), org_id, "sales")) {
        if (id_of(member(sale, "customerId")) != customer_id) continue;
        // A sale without a status counts as completed.
        const std::string status = field_text(sale, "status").value_or("COMPLETED");
        if (status == "VOID" || status == "DRAFT") continue;
        const auto at = time_ms(member(sale, "createdAt"));
        // A sale without a readable date cannot be placed in a year and is left out.
        if (!at || *at < start) continue;
        // The total arrives as decimal text in paise.
        total += std::stoll(sale_total_paise(sale));
    }
    return total;
}

// A caller tied to a branch gets that branch's open holds; a caller without one gets the whole
// organization's, newest number first in both cases.
Reply list_held_bills(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    ensure_counter_schema(call);
    Json list = Json::array();
    const auto rows = caller.branch
                          ? call.db().rows("SELECT data, hold_number FROM shop_held_bills WHERE org_id = ? AND status = 'OPEN' "
                                           "AND branch_id = ? ORDER BY hold_number DESC",
                                           {caller.org.org_id, *caller.branch})
                          : call.db().rows("SELECT data, hold_number FROM shop_held_bills WHERE org_id = ? AND status = 'OPEN' "
                                           "ORDER BY hold_number DESC",
                                           {caller.org.org_id});
    for (const auto& row : rows) {
        // Parsing with exceptions off turns damaged text into a non-object, so one bad row is
        // skipped instead of failing the list.
        auto data = Json::parse(row.text(0), nullptr, false);
        if (data.is_object()) list.push_back(held_bill_answer(data, row.integer(1)));
    }
    return Reply::data(list);
}

// Gives null when field_text finds no text. The limit counts bytes, not letters: a Devanagari
// letter takes three bytes in UTF-8, so a limit of 200 holds about 66 of them.
Json trimmed_or_null(const Json& body, const char* key, size_t max) {
    auto text = field_text(body, key);
    if (!text) return nullptr;
    if (text->size() > max) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " is too long"};
    return *text;
}

// Parks a cart under the shop's next hold number. The cart, pricing and GSTIN checks come before
// the transaction; the counter step and the new row are then committed together.
Reply create_held_bill(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_counter_schema(call);
    // A hold belongs to one branch, and change_held_bill later compares the caller's branch with
    // it.
    if (!caller.branch) throw ApiFailure{400, "INVALID_BRANCH", "Select a single branch to hold a bill"};
    const Json& body = call.body();
    const Json& cart = member(body, "cartJson");
    if (!cart.is_array() || cart.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Nothing on the bill to hold"};
    if (cart.size() > kMaxHeldLines)
        throw ApiFailure{400, "VALIDATION_ERROR", "A held bill can keep at most " + std::to_string(kMaxHeldLines) + " lines"};
    for (const auto& line : cart)
        if (!line.is_object() || !field_text(line, "name") || !field_number(line, "qty") || !field_number(line, "priceRupees"))
            throw ApiFailure{400, "VALIDATION_ERROR", "Every held line needs a name, a quantity and a price"};
    const Json& choices = member(body, "pricingJson");
    if (!choices.is_null() && !choices.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "pricingJson must be an object"};
    const std::string gstin = normalized_gstin(member(body, "customerGstin"));
    if (gstin.size() > 15) throw ApiFailure{400, "VALIDATION_ERROR", "GSTIN must be exactly 15 characters"};

    Database& db = call.db();
    Transaction tx(db);
    // The first hold creates the counter at 1 and later ones add one to it.
    db.run("INSERT INTO shop_hold_counters(org_id, last_number) VALUES(?, 1) "
           "ON CONFLICT(org_id) DO UPDATE SET last_number = last_number + 1",
           {caller.org.org_id});
    // Read back inside the same transaction as the increment, so the number belongs to this
    // request.
    const int64_t number = db.row("SELECT last_number FROM shop_hold_counters WHERE org_id = ?", {caller.org.org_id})->integer(0);
    const int64_t now = call.service.now_ms();
    const std::string id = secrets::random_uuid();
    // trimmed_or_null can still throw here on a field that is too long; the commit is then not
    // reached, so the new number is not committed without its bill.
    const Json data = {{"id", id},
                       {"customerId", trimmed_or_null(body, "customerId", 100)},
                       {"customerName", trimmed_or_null(body, "customerName", 200)},
                       {"customerPhone", trimmed_or_null(body, "customerPhone", 20)},
                       {"customerGstin", gstin.empty() ? Json(nullptr) : Json(gstin)},
                       {"salesBoyName", trimmed_or_null(body, "salesBoyName", 200)},
                       {"cartJson", cart},
                       {"pricingJson", choices.is_object() ? choices : Json::object()},
                       {"createdAt", sync_iso_time(now)},
                       {"expiresAt", sync_iso_time(now + int64_t{hold_minutes(call, caller.org.org_id)} * 60'000)}};
    // The number and creation time are kept in columns as well, because the list sorts on the
    // number and resume reads it from there.
    db.run("INSERT INTO shop_held_bills(id, org_id, branch_id, hold_number, status, data, created_ms) VALUES(?,?,?,?,'OPEN',?,?)",
           {id, caller.org.org_id, *caller.branch, number, data.dump(), now});
    tx.commit();
    return Reply::data(held_bill_answer(data, number), 201);
}

// Resume or cancel: only a hold still open changes, so a second counter resuming the same hold
// is told it is gone and never bills it twice.
Reply change_held_bill(Call& call) {
    // The row is read first because its cart is needed for the answer, and only then is its status
    // changed. The row stays in the table as RESUMED or CANCELLED.
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_counter_schema(call);
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    if (action != "resume" && action != "cancel") throw ApiFailure{400, "VALIDATION_ERROR", "action must be resume or cancel"};
    const std::string id = field_text(body, "heldBillId").value_or("");
    Database& db = call.db();
    auto row = db.row("SELECT data, hold_number, branch_id FROM shop_held_bills WHERE org_id = ? AND id = ? AND status = 'OPEN'",
                      {caller.org.org_id, id});
    // A hold of another branch gets the same answer as one that does not exist.
    if (!row || (caller.branch && row->text(2) != *caller.branch))
        throw ApiFailure{404, "NOT_FOUND", "Held bill not found"};
    // The status is tested again in the update itself. If two counters both read the hold as OPEN,
    // the first update changes one row and the second changes none, which ends in the 404.
    if (db.run("UPDATE shop_held_bills SET status = ? WHERE org_id = ? AND id = ? AND status = 'OPEN'",
               {action == "resume" ? "RESUMED" : "CANCELLED", caller.org.org_id, id}) != 1)
        throw ApiFailure{404, "NOT_FOUND", "Held bill not found"};
    auto data = Json::parse(row->text(0), nullptr, false);
    if (action == "cancel") return Reply::data({{"id", id}, {"status", "CANCELLED"}});
    // The hold is already marked by now, so damaged data still gives an answer, with just the hold
    // number in it.
    return Reply::data(held_bill_answer(data.is_object() ? data : Json::object(), row->integer(1)));
}

}  // namespace

// A missing organization, damaged JSON and a non-object all give an empty object, so callers can
// look up nested members without checking first.
Json organization_settings(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    if (!row) return Json::object();
    auto settings = Json::parse(row->text(0), nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

// Turns the stored policy into fixed values. The two permissions need a literal true, so a missing
// value or the text "true" leaves them off.
Json invoice_admin_policy(Call& call, const std::string& org_id) {
    const Json settings = organization_settings(call, org_id);
    const Json& stored = member(member(settings, "shop"), "invoiceAdminPolicy");
    // The edit window can be 30, 45 or "all"; another stored value, such as 60, falls back to 30.
    Json window = 30;
    const Json& edit_window = member(stored, "editWindow");
    if (edit_window == 45) window = 45;
    if (edit_window == "all" || edit_window == "ALL") window = "all";
    return {{"allowEdit", member(stored, "allowEdit") == true},
            {"editWindow", window},
            {"allowCustomDateAndSequence", member(stored, "allowCustomDateAndSequence") == true}};
}

// Called at the start of each path here that uses these tables. The held-bills table stands for
// the whole schema: once it exists, neither the schema nor the seeding runs again, so a table
// added to the schema later needs its own check, and shops created later get no demo rows.
void ensure_counter_schema(Call& call) {
    Database& db = call.db();
    if (db.row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'shop_held_bills'")) return;
    db.exec(kCounterSchema);
    for (const auto& org : db.rows("SELECT id FROM organizations WHERE business_type = 'SHOPKEEPER'"))
        seed_demo_counter(call, org.text(0));
}

// Works out what a new bill needs before it is stored. The owner's date and sequence are checked
// first, for every kind of bill; the TCS part applies to TAX bills with a known customer. The body
// may be changed on the way, and the plan carries either nothing more or a question for the
// client.
CounterBillPlan plan_counter_bill(Call& call, const ShopCaller& caller, Json& body, const std::string& kind,
                                  const std::optional<std::string>& customer_id) {
    ensure_counter_schema(call);
    CounterBillPlan plan;
    plan.allow_bill_sequence = plan_owner_metadata(call, caller, body);
    if (kind != "TAX" || !customer_id) return plan;
    const auto total = field_number(body, "totalRupees");
    // Rupees to whole paise; a missing or negative total becomes 0 and leaves through the early
    // return below.
    const int64_t bill = total ? std::llround(std::max(0.0, *total) * 100) : 0;
    const int64_t year = customer_fiscal_year_paise(call, caller.org.org_id, *customer_id) + bill;
    if (bill <= 0 || year <= kTcsThresholdPaise) return plan;
    // Only the part above the threshold is taxed. With ₹49,50,000 sold before and a bill of
    // ₹80,000, the year reaches ₹50,30,000 and the base is ₹30,000. Once the buyer is past the
    // threshold, the base is the whole bill.
    const int64_t base = std::min(bill, year - kTcsThresholdPaise);
    // Adding 5,000 before dividing by 10,000 rounds half up: a base of 30,00,000 paise gives 3,000
    // paise, and 1,500 paise gives 1.5, rounded to 2.
    const int64_t amount = (base * kTcsRateBps + 5'000) / 10'000;
    std::string party = field_text(body, "customerName").value_or("");
    // The name on the customer's record wins over the one sent with the bill.
    if (auto customer = doc(call.db(), caller.org.org_id, "customers", *customer_id))
        party = field_text(*customer, "name").value_or(party);
    const Json preview = {{"sectionCode", "206C(1H)"}, {"description", "Sale of goods"}, {"partyName", party},
                          {"basePaise", base},         {"amountPaise", amount},          {"rateBps", kTcsRateBps}};
    // Without the confirmation the plan returns the question and the body gets no tcs entry. The
    // same bill sent with confirmTcs true is worked out afresh and then carries it.
    if (member(body, "confirmTcs") == true) {
        // Books accrual only: the bill's total stays as it is.
        body["tcs"] = preview;
        body["tcs"]["recordedInBooks"] = true;
        return plan;
    }
    plan.tcs_question = Json{{"requiresTcsConfirm", true}, {"preview", preview}};
    return plan;
}

// Gives a stored sale with menu items its kitchen ticket and copies the ticket into the answer.
// The sale must already be stored; otherwise nothing happens.
void add_kitchen_ticket(Call& call, const ShopCaller& caller, const std::string& sale_id, Json& answer) {
    auto stored = get_sync_doc(call.db(), caller.org.org_id, "sales", sale_id);
    if (!stored) return;
    // A sale that already has a ticket gets the same one back, so a repeated request does not draw
    // a second number.
    if (stored->data.contains("kotJson") && stored->data["kotJson"].is_object()) {
        answer["kotJson"] = stored->data["kotJson"];
        return;
    }
    Json lines = Json::array();
    for (const auto& line : sale_items(stored->data)) {
        if (field_text(line, "itemKind").value_or("") != "MENU_ITEM") continue;
        lines.push_back({{"name", text_or_null(line, "name")},
                         {"qty", field_number(line, "qty").value_or(0)},
                         {"size", text_or_null(line, "size")},
                         {"variantLabel", text_or_null(line, "variantLabel")},
                         {"unit", text_or_null(line, "unit")}});
    }
    // Leaves before the counter is touched, so a bill without menu items uses up no ticket number.
    if (lines.empty()) return;
    ensure_counter_schema(call);
    const int64_t day = ist_day_start(call.service.now_ms());
    // The counter row is keyed by day, so the first ticket of a new day gets number 1 again.
    call.db().run("INSERT INTO shop_kitchen_tickets(org_id, day_ms, last_number) VALUES(?,?,1) "
                  "ON CONFLICT(org_id, day_ms) DO UPDATE SET last_number = last_number + 1",
                  {caller.org.org_id, day});
    const int64_t number =
        call.db().row("SELECT last_number FROM shop_kitchen_tickets WHERE org_id = ? AND day_ms = ?", {caller.org.org_id, day})->integer(0);
    const Json ticket = {{"ticketNo", number},
                         {"billNumber", text_or_null(stored->data, "billNumber")},
                         {"customerName", text_or_null(stored->data, "customerName")},
                         {"createdAt", text_or_null(stored->data, "createdAt")},
                         {"lines", lines}};
    // Kept on the sale itself, which is what the check at the top finds next time.
    stored->data["kotJson"] = ticket;
    put_sync_doc(call.db(), caller.org.org_id, "sales", sale_id, stored->data, stored->created_ms,
                 sync_stamp(call.db(), call.service.now_ms()));
    answer["kotJson"] = ticket;
}

void add_shop_counter_routes(Router& router) {
    // One path serves the three actions; for PATCH, the action in the body chooses between resume
    // and cancel.
    router.add("GET", "/api/v1/shop/held-bills", list_held_bills);
    router.add("POST", "/api/v1/shop/held-bills", create_held_bill);
    router.add("PATCH", "/api/v1/shop/held-bills", change_held_bill);
}

}  // namespace kx::cloud::shop
