// Shared reading of the shop's records, the caller checks of the shop calls, and the test
// control that fills a shop with records.
#include "shop_credit.hpp"
#include "report_figures.hpp"
#include "shop_attendance.hpp"
#include "shop_records.hpp"
#include "books_ledger.hpp"
#include "shop_project_routes.hpp"

#include "dashboard_staff_fields.hpp"
#include "shop_bill_routes.hpp"
#include "checkout_benefits.hpp"

#include <algorithm>
#include <cmath>

#include "rate_limit.hpp"
#include "secrets.hpp"
#include "sync_docs.hpp"
#include "validation.hpp"
#include "shop_floor_routes.hpp"

namespace kx::cloud::shop {

namespace {

// Reads the shop's stored JSON records and request values for the shop calls, treating a missing
// or wrongly typed value as nothing rather than as an error. Callers take a field with member and
// turn it into text, a number or a time, then filter, sort and page the rows that docs returns. An
// online change goes through apply_change into the sync push, while seed_records writes documents
// directly inside one transaction. The retail code is stored as a hash in the table below, which
// seed_records fills and both unlock checks read, so ensure_shop_tables has to run before any of
// them.
constexpr const char* kShopSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_retail_codes(org_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL);
)SQL";

}  // namespace

void ensure_shop_tables(Database& db) {
    ensure_sync_schema(db);
    db.exec(kShopSchema);
}

std::vector<Json> docs(Database& db, const std::string& org_id, const std::string& store) {
    std::vector<Json> out;
    for (const auto& row : db.rows("SELECT data FROM sync_docs WHERE org_id = ? AND store = ? ORDER BY id",
                                   {org_id, store})) {
        // With exceptions off, unreadable text parses to a discarded value, which is not an
        // object. One broken row is therefore left out instead of failing the whole list.
        auto value = Json::parse(row.text(0), nullptr, false);
        if (value.is_object()) out.push_back(std::move(value));
    }
    return out;
}

std::optional<Json> doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id) {
    auto found = get_sync_doc(db, org_id, store, id);
    if (!found) return std::nullopt;
    return found->data;
}

// Numbers count as text, so an id stored as 12 and one stored as " 12 " both read "12". Booleans,
// null, lists and objects give nothing.
std::optional<std::string> text_of(const Json& value) {
    if (value.is_string()) {
        std::string text = trim(value.get<std::string>());
        if (text.empty()) return std::nullopt;
        return text;
    }
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) {
        const double number = value.get<double>();
        // The JSON writer turns a non-finite number into null, which would otherwise come back as
        // the text "null".
        if (!std::isfinite(number)) return std::nullopt;
        // dump writes a short form that reads back to the same number: 45.5 gives "45.5", where
        // std::to_string would give "45.500000".
        Json copy = number;
        return copy.dump();
    }
    return std::nullopt;
}

const Json& member(const Json& record, const char* key) {
    // Static, so the returned reference stays valid when the key is missing. A found member is a
    // reference into record and lasts only as long as record does, so don't keep the result of a
    // call on a temporary.
    static const Json null_value;
    if (!record.is_object()) return null_value;
    auto it = record.find(key);
    return it == record.end() ? null_value : *it;
}

std::optional<std::string> field_text(const Json& record, const char* key) { return text_of(member(record, key)); }

// An empty result means there is no usable id; seed_records refuses such a record.
std::string id_of(const Json& value) { return text_of(value).value_or(""); }

// Every character but a digit is dropped first, so "+91 90000 00001" becomes 919000000001, twelve
// digits, and then 9000000001.
std::optional<std::string> mobile_digits(const Json& value) {
    std::string digits;
    for (char c : text_of(value).value_or(""))
        if (c >= '0' && c <= '9') digits += c;
    // The prefix is cut only at the exact longer length, so a ten-digit number that itself begins
    // with 91 stays whole.
    if (digits.size() == 12 && digits.rfind("91", 0) == 0) digits = digits.substr(2);
    else if (digits.size() == 11 && digits[0] == '0') digits = digits.substr(1);
    if (digits.size() != 10) return std::nullopt;
    return digits;
}

Json text_or_null(const Json& record, const char* key) {
    auto text = field_text(record, key);
    return text ? Json(*text) : Json();
}

// Text counts only when all of it is a number: "45.5" gives 45.5, while "45 kg" gives nothing.
std::optional<double> number_of(const Json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (text.empty()) return std::nullopt;
        // std::stod throws when the text starts with no number or the number is out of range; both
        // end as nothing.
        try {
            size_t used = 0;
            const double number = std::stod(text, &used);
            // used is how many characters were read, 2 of 5 for "12abc", which shows trailing
            // text. The finite check is still needed because std::stod accepts "inf" and "nan".
            if (used == text.size() && std::isfinite(number)) return number;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::optional<double> field_number(const Json& record, const char* key) { return number_of(member(record, key)); }

// Halves round away from zero: 1250.5 gives "1251" and -1250.5 gives "-1251".
Json paise_text(const Json& value) {
    auto number = number_of(value);
    if (!number) return nullptr;
    return std::to_string(static_cast<int64_t>(std::llround(*number)));
}

// Only text is read as a time; a plain number gives nothing, even if it would be a count of
// milliseconds.
std::optional<int64_t> time_ms(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return sync_parse_time(value.get<std::string>());
}

std::string lower_text(const std::string& text) { return lower(text); }

// Only the value is lowered here, so a query with capitals never matches. An empty query matches
// every value that has text.
bool contains_text(const Json& value, const std::string& lowered_query) {
    auto text = text_of(value);
    return text && lower(*text).find(lowered_query) != std::string::npos;
}

std::optional<std::string> param(Call& call, const char* name) {
    std::string value = trim(call.query(name));
    if (value.empty()) return std::nullopt;
    return value;
}

// A fraction is cut, so "25.9" gives 25; text that is not wholly a number leaves the fallback.
int limit_param(Call& call, int fallback, int lo, int hi, const char* name) {
    int value = fallback;
    if (auto text = param(call, name)) {
        try {
            size_t used = 0;
            const double parsed = std::stod(*text, &used);
            // The clamp to a thousand million either way comes before the cast, because casting a
            // double outside the range of int is undefined.
            if (used == text->size() && std::isfinite(parsed))
                value = static_cast<int>(std::clamp(std::trunc(parsed), -1e9, 1e9));
        } catch (const std::exception&) {
        }
    }
    // The fallback is held to the range as well. With hi at 100, "500" gives 100. lo must not
    // exceed hi.
    return std::clamp(value, lo, hi);
}

// With five rows, a limit of 2 and a cursor naming the second row, start is 2, the page holds the
// third and fourth rows, and 5 > 2 + 2 makes hasMore true with the fourth row's id as nextCursor.
// The limit must not be negative, since it is cast to an unsigned size.
Json cursor_page(const std::vector<Json>& rows, const std::optional<std::string>& cursor, int limit) {
    size_t start = 0;
    if (cursor) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (id_of(member(rows[i], "id")) == *cursor) {
                // Starts after the named row, so the last row of one page is not repeated on the
                // next.
                start = i + 1;
                break;
            }
    }
    Json items = Json::array();
    for (size_t i = start; i < rows.size() && items.size() < static_cast<size_t>(limit); ++i) items.push_back(rows[i]);
    // Counted from the rows rather than the page, so a page that ends exactly on the last row
    // reports no more. A limit of 0 can leave more true with no items, hence the empty test before
    // back() below.
    const bool more = rows.size() > start + static_cast<size_t>(limit);
    return {{"items", items},
            {"nextCursor", more && !items.empty() ? Json(id_of(items.back()["id"])) : Json()},
            {"hasMore", more}};
}

Json cursor_page(Call& call, const std::vector<Json>& rows, int limit) {
    return cursor_page(rows, param(call, "cursor"), limit);
}

// A row's time for ordering; a day alone ("2026-12-16", as expenses and purchases are dated)
// counts as that day's first moment in UTC, as the pages and the device read it.
static std::optional<int64_t> ordering_time(const Json& value) {
    if (auto at = time_ms(value)) return at;
    if (value.is_string() && value.get<std::string>().size() == 10) return time_ms(Json(value.get<std::string>() + "T00:00:00.000Z"));
    return std::nullopt;
}

// The sort is stable: rows with equal times, and all those without a readable time, keep the order
// they came in.
void sort_newest_first(std::vector<Json>& rows, const char* time_key) {
    std::stable_sort(rows.begin(), rows.end(), [time_key](const Json& a, const Json& b) {
        const auto x = ordering_time(member(a, time_key));
        const auto y = ordering_time(member(b, time_key));
        // a is tested first so that two unreadable times compare as equal. Answering true for both
        // orders would break the strict ordering std::stable_sort relies on.
        if (!x) return false;
        if (!y) return true;
        return *x > *y;
    });
}

// Checked anew from the header on each call. No header, or an organisation with no stored code,
// counts as locked.
bool retail_unlocked(Call& call, const ShopCaller& caller) {
    const std::string code = trim(call.header("X-Retail-Unlock-Code"));
    if (code.empty()) return false;
    auto row = call.db().row("SELECT code_hash FROM shop_retail_codes WHERE org_id = ?", {caller.org.org_id});
    return row && secrets::equal_constant_time(row->text(0), secrets::sha256_hex(code));
}

namespace {
// The branch alone is the key, so a branch has at most one head, while one staff member may head
// several.
void ensure_branch_head_schema(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS shop_branch_heads(branch_id TEXT PRIMARY KEY, org_id TEXT NOT NULL, "
            "staff_id TEXT NOT NULL)");
}
}  // namespace

std::optional<std::string> branch_head(Database& db, const std::string& branch_id) {
    ensure_branch_head_schema(db);
    auto row = db.row("SELECT staff_id FROM shop_branch_heads WHERE branch_id = ?", {branch_id});
    if (!row) return std::nullopt;
    return row->text(0);
}

// Passing no staff member removes the row, so a branch without a head is simply one that has no
// row.
void set_branch_head(Database& db, const std::string& org_id, const std::string& branch_id,
                     const std::optional<std::string>& staff_id) {
    ensure_branch_head_schema(db);
    if (!staff_id) {
        db.run("DELETE FROM shop_branch_heads WHERE branch_id = ?", {branch_id});
        return;
    }
    // Naming a new head replaces the old one in place; on a conflict only staff_id changes.
    db.run("INSERT INTO shop_branch_heads(branch_id, org_id, staff_id) VALUES(?,?,?) "
           "ON CONFLICT(branch_id) DO UPDATE SET staff_id = excluded.staff_id",
           {branch_id, org_id, *staff_id});
}

bool heads_caller_branch(Call& call, const ShopCaller& caller) {
    if (!caller.branch) return false;
    // Goes from the login to its staff record through members. A login with no staff record gets
    // no row and heads nothing.
    auto own = call.db().row("SELECT staff_id FROM members WHERE org_id = ? AND user_id = ? AND staff_id IS NOT NULL",
                             {caller.org.org_id, caller.org.who.user_id});
    if (!own) return false;
    const auto head = branch_head(call.db(), *caller.branch);
    return head && *head == own->text(0);
}

// A sale without an invoiceKind compares null with the text and so is not retail.
bool is_retail(const Json& sale) { return member(sale, "invoiceKind") == "RETAIL"; }

// An identifier over 100 bytes is replaced, not refused. A generated one differs on each call, so
// a repeated request is recognised as the same change only if its body carries its own clientId.
std::string client_id_of(const Json& body) {
    auto given = field_text(body, "clientId");
    if (given && given->size() <= 100) return *given;
    return secrets::random_uuid();
}

// Wraps the change as a push of one item, then turns an error in that item's result into an
// ApiFailure with an HTTP status.
Json apply_change(Call& call, const ShopCaller& caller, const std::string& kind, const std::string& client_id,
                  const Json& payload, bool allow_bill_sequence) {
    SyncContext ctx{call.db(), caller.org.org_id, caller.org.branch_id, call.service.now_ms(), allow_bill_sequence,
                    user_creator(call.db(), caller.org.who.user_id)};
    // The same checks as a device's push of this change: one path for both.
    ctx.held_branch = caller.org.held_branch;
    // The gate and the held branch must be set before sync_push, which receives them with the
    // context.
    ctx.admit = change_gate(call.db(), caller.org);
    const Json pushed = sync_push(ctx, {{"items", Json::array({{{"id", client_id}, {"kind", kind}, {"payload", payload}}})}});
    const Json& result = pushed["results"].at(0);
    if (result.value("status", "") == "error") {
        const std::string code = result.value("code", "ERROR");
        // STOCK_CONFLICT, for example, answers 409. A code not listed here, including the default
        // "ERROR", answers 400.
        const int status = code == "NOT_FOUND"                                      ? 404
                           : code == "FORBIDDEN" || code == "BRANCH_NOT_ALLOWED"    ? 403
                           : code == "STOCK_CONFLICT" || code == "CONFLICT" || code == "CLIENT_ID_IN_USE" ? 409
                                                                                    : 400;
        throw ApiFailure{status, code, result.value("error", "Please check your input and try again.")};
    }
    return result;
}

namespace {

// The commit comes after all records, settings and the unlock code, so a record refused midway
// throws before anything is committed.
Reply seed_records(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    const Json& records = member(body, "records");
    // Leaving records out is allowed, so a call can set only the shop settings or the unlock code.
    if (!records.is_null() && !records.is_object())
        throw ApiFailure{400, "VALIDATION_ERROR", "records must map store names to lists"};
    ensure_shop_tables(call.db());
    Transaction tx(call.db());
    int written = 0;
    const int64_t now = call.service.now_ms();
    if (records.is_object()) {
        for (const auto& [store, list] : records.items()) {
            if (!list.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", store + " must be a list"};
            for (const auto& record : list) {
                // Reading the id before the object check does no harm: member gives null for a
                // non-object, so the id is empty and the record is refused below.
                const std::string id = id_of(member(record, "id"));
                if (!record.is_object() || id.empty())
                    throw ApiFailure{400, "VALIDATION_ERROR", "Every record needs an id"};
                Json data = record;
                // Overwrites any orgId in the record, so the document agrees with the organisation
                // it is stored under.
                data["orgId"] = org;
                // A missing or unreadable createdAt falls back to the time of this call.
                const int64_t created = time_ms(member(record, "createdAt")).value_or(now);
                put_sync_doc(call.db(), org, store, id, std::move(data), created, sync_stamp(call.db(), now));
                ++written;
            }
        }
    }
    // Shop settings (such as the membership programme) merged over the organisation's own.
    if (const Json& shop = member(body, "shopSettings"); shop.is_object()) {
        auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org});
        // Missing or unreadable settings start again as an empty object, because the merge below
        // needs one.
        auto settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
        if (!settings.is_object()) settings = Json::object();
        // Indexing a missing "shop" creates it as null, which this line then turns into an object.
        if (!settings["shop"].is_object()) settings["shop"] = Json::object();
        // A merge patch removes keys given as null and replaces lists whole: {"a":1,"b":2} patched
        // with {"b":null,"c":3} becomes {"a":1,"c":3}.
        settings["shop"].merge_patch(shop);
        call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org});
    }
    // field_text trims the code just as retail_unlocked trims its header, so both sides hash the
    // same text. A code given as the number 1234 is hashed as "1234".
    if (auto code = field_text(body, "retailUnlockCode"))
        call.db().run("INSERT INTO shop_retail_codes(org_id, code_hash) VALUES(?, ?) "
                      "ON CONFLICT(org_id) DO UPDATE SET code_hash = excluded.code_hash",
                      {org, secrets::sha256_hex(*code)});
    tx.commit();
    return Reply::data({{"written", written}}, 201);
}

// The unlock code the counter's "Developer Mode" dialog checks.
Reply retail_unlock(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    BodyReader reader(call.body());
    const std::string password = reader.text("password", {.min = 1, .max = 32});
    reader.finish();
    // The code is short and typed by hand: ten wrong tries per quarter hour and organisation.
    const RateLimit limit{"retail-unlock:" + caller.org.org_id, 10, 15 * 60};
    // Comes before the comparison, so once the limit is reached even the right code is refused
    // until the window passes.
    check_rate_limit(call, limit, "Too many wrong codes. Try again in a few minutes.");
    auto row = call.db().row("SELECT code_hash FROM shop_retail_codes WHERE org_id = ?", {caller.org.org_id});
    const bool ok = row && secrets::equal_constant_time(row->text(0), secrets::sha256_hex(password));
    // A right code clears the count, so only wrong tries since the last success add up. An
    // organisation with no stored code always counts as a wrong try.
    if (ok) clear_attempts(call, limit);
    else record_attempt(call, limit);
    // A wrong code is an ordinary answer with ok false, not an error. Nothing is remembered as
    // unlocked; retail_unlocked wants the code in the header of each later call.
    return Reply::data({{"ok", ok}});
}

}  // namespace

void add_shop_routes(Router& router) {
    router.add("POST", "/api/v1/shop/retail-unlock", retail_unlock);
    add_shop_checkout_routes(router);
    add_shop_settings_routes(router);
    add_shop_payment_setup_routes(router);
    add_shop_bill_routes(router);
    add_shop_sales_routes(router);
    add_shop_return_routes(router);
    add_shop_inventory_tool_routes(router);
    add_shop_product_routes(router);
    add_inventory_insights_route(router);
    // A new read under /api/v1/shop/inventory belongs above this line, or these routes would take
    // it first.
    add_shop_stock_routes(router);
    add_shop_credit_routes(router);
    add_shop_customer_routes(router);
    add_shop_engagement_routes(router);
    add_shop_purchase_routes(router);
    add_shop_expense_routes(router);
    add_shop_project_routes(router);
    add_shop_attendance_routes(router);
    add_shop_staff_routes(router);
    add_shop_org_profile_routes(router);
    add_shop_team_routes(router);
    add_dashboard_routes(router);
    add_shop_cashier_routes(router);
    add_shop_analytics_routes(router);
    add_shop_channel_routes(router);
    add_shop_books_routes(router);
    add_books_export_routes(router);
    add_books_year_routes(router);
    add_shop_books_subledger_routes(router);
    add_shop_books_asset_routes(router);
    add_shop_gst_routes(router);
    add_shop_books_control_routes(router);
    add_shop_books_approval_routes(router);
    add_shop_gst_return_routes(router);
    add_shop_floor_routes(router);
}

// Kept apart from add_shop_routes, so registering the shop's calls does not bring in the test
// controls.
void add_shop_test_routes(Router& router) {
    router.add("POST", "/_test/shop/records", seed_records);
    add_demo_history_test_route(router);
    add_shop_checkout_test_routes(router);
    add_shop_bill_test_routes(router);
    add_shop_floor_test_routes(router);
}

}  // namespace kx::cloud::shop
