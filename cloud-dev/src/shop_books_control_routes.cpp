// The books' setup and controls over the general ledger: HSN/SAC suggestions from a small
// catalogue of the shop's categories, TDS and TCS from a dated table of sections, sandbox
// e-invoices and e-way bills, the internal audit rules, the books certification with its staged
// rollout, the maker-checker policy and the GST autopilot. Nothing here reaches a government
// portal: IRNs and e-way numbers are made up, and the catalogue and the section table are demo
// data, not tax advice.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <regex>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "purchase_posting.hpp"
#include "secrets.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

constexpr int64_t kHourMs = 3'600'000;
// Counted in irp_cancel from the e-invoice row's created_ms, which is set again if the invoice is
// reissued from PENDING.
constexpr int64_t kIrnCancelWindowMs = 24 * kHourMs;
// In whole rupees, unlike most amounts here. Comparisons with a bill multiply it by 100 first:
// 50,000 becomes 5,000,000 paise.
constexpr int64_t kDefaultEwayThresholdRupees = 50'000;
// Stands in when a request gives no positive distance, and is used for e-way bills issued along
// with a sale.
constexpr int64_t kDefaultDistanceKm = 50;

// The UNIQUE keys carry rules, not just speed: one e-invoice and one e-way bill per sale, and one
// finding per month, rule and subject. The upserts below name these keys in ON CONFLICT, so
// changing a key means changing its statement too. Tables keyed by org_id hold one settings row
// per organisation.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_hsn_decisions(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, entity_id TEXT NOT NULL, action TEXT NOT NULL,
  previous_code TEXT, new_code TEXT, suggested_code TEXT, confidence TEXT, reason TEXT, at_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_tds_settings(
  org_id TEXT PRIMARY KEY, tds_on_payments INTEGER NOT NULL, tcs_on_sales INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_tds_events(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, kind TEXT NOT NULL, section TEXT NOT NULL,
  status TEXT NOT NULL, source_type TEXT NOT NULL, party TEXT, base_paise INTEGER NOT NULL,
  amount_paise INTEGER NOT NULL, event_ms INTEGER NOT NULL, period_key TEXT NOT NULL, narration TEXT);
CREATE TABLE IF NOT EXISTS books_tds_certificates(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, form TEXT NOT NULL, number TEXT NOT NULL,
  section TEXT NOT NULL, amount_paise INTEGER NOT NULL, period_key TEXT NOT NULL, issued_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_irp_config(
  org_id TEXT PRIMARY KEY, provider TEXT NOT NULL, eway_threshold_rupees INTEGER NOT NULL, auto_issue INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_einvoices(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, sale_id TEXT NOT NULL, bill_number TEXT NOT NULL,
  status TEXT NOT NULL, irn TEXT, error TEXT, created_ms INTEGER NOT NULL, UNIQUE(org_id, sale_id));
CREATE TABLE IF NOT EXISTS books_eway_bills(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, sale_id TEXT NOT NULL, number TEXT NOT NULL,
  distance_km INTEGER NOT NULL, vehicle TEXT, created_ms INTEGER NOT NULL, UNIQUE(org_id, sale_id));
CREATE TABLE IF NOT EXISTS books_irp_attempts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, operation TEXT NOT NULL, provider TEXT NOT NULL,
  status TEXT NOT NULL, error TEXT, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_audit_runs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, scope TEXT NOT NULL, period_key TEXT NOT NULL,
  created_ms INTEGER NOT NULL, findings INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_audit_findings(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, rule_code TEXT NOT NULL,
  subject TEXT NOT NULL, severity TEXT NOT NULL, status TEXT NOT NULL, message TEXT NOT NULL,
  exposure_paise INTEGER NOT NULL, note TEXT, assignee TEXT, UNIQUE(org_id, period_key, rule_code, subject));
CREATE TABLE IF NOT EXISTS books_audit_comments(
  id INTEGER PRIMARY KEY AUTOINCREMENT, finding_id INTEGER NOT NULL, body TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_audit_schedule(
  org_id TEXT PRIMARY KEY, enabled INTEGER NOT NULL, cadence TEXT NOT NULL, next_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_certifications(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, status TEXT NOT NULL, created_ms INTEGER NOT NULL,
  checks TEXT NOT NULL, summary TEXT NOT NULL, slos TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS books_rollout(org_id TEXT PRIMARY KEY, stage TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS books_maker_checker(
  org_id TEXT PRIMARY KEY, enabled INTEGER NOT NULL, threshold_paise INTEGER NOT NULL, self_approve INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_gst_autopilot(org_id TEXT PRIMARY KEY, config TEXT NOT NULL, status TEXT NOT NULL);
)SQL";

// Safe to repeat because each statement says IF NOT EXISTS; handlers call it before their first
// query.
void ensure_schema(Database& db) { db.exec(kSchema); }

Json paise(int64_t v) { return std::to_string(v); }

// The characters are taken as unsigned because std::toupper is undefined for negative values,
// which bytes above 127 can be where char is signed.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Accepts a whole JSON number or up to 15 digits as text, which stoll can hold without overflow.
// Negative values pass, so callers that need a positive amount test for it.
int64_t body_paise(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string() && std::regex_match(v.get<std::string>(), std::regex("^-?\\d{1,15}$"))) return std::stoll(v.get<std::string>());
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be whole paise"};
}

// The request parameter is preferred and the body's field is the second choice; an empty key goes
// to the bounds check like any other.
std::string period_param(Call& call) {
    const std::string key = param(call, "periodKey").value_or(field_text(call.body(), "periodKey").value_or(""));
    books_month_bounds(key);  // refuses what is no month
    return key;
}

// ---- HSN/SAC ----

constexpr const char* kHsnCatalogVersion = "DEMO-HSN-2026.04";

// confidence runs from 0 to 1 and has an effect beyond display: hsn_row reports a differing code
// only for entries of 0.8 or more, so the broad categories suggest without contradicting.
struct HsnEntry {
    const char* category;  // the shop's category or sub-category key
    const char* code;
    const char* description;
    double confidence;
};

// A few codes for the categories a general store stocks; a sub-category is a closer match
// than its category.
const std::vector<HsnEntry> kHsnCatalog = {
    {"atta", "1101", "Wheat or meslin flour", 0.92},
    {"rice", "1006", "Rice", 0.9},
    {"dal", "0713", "Dried leguminous vegetables, shelled", 0.9},
    {"sugar", "1701", "Cane or beet sugar", 0.88},
    {"oil", "1512", "Sunflower-seed, safflower or cotton-seed oil", 0.8},
    {"milk", "0401", "Milk and cream, not concentrated", 0.85},
    {"curd", "0403", "Curd, yoghurt and buttermilk", 0.85},
    {"bread", "1905", "Bread, pastry, cakes and biscuits", 0.86},
    {"eggs", "0407", "Birds' eggs, in shell", 0.9},
    {"biscuits", "1905", "Bread, pastry, cakes and biscuits", 0.9},
    {"instant", "1902", "Pasta and noodles", 0.84},
    {"staples", "1101", "Wheat or meslin flour", 0.55},
    {"dairy", "0401", "Milk and cream, not concentrated", 0.55},
    {"snacks", "2106", "Food preparations not elsewhere specified", 0.6},
    {"beverages", "2202", "Waters and other non-alcoholic beverages", 0.75},
    {"personal-care", "3401", "Soap and organic surface-active products", 0.7},
    {"household", "3402", "Washing and cleaning preparations", 0.7},
    {"other", "7323", "Table, kitchen or household articles of iron or steel", 0.6},
};

// The sub-category is tried first. An item under "staples" with sub-category "rice" gets 1006 at
// 0.9, not 1101 at 0.55. A sub-category that is not in the catalogue falls through to the
// category, and with neither known there is no suggestion.
std::optional<HsnEntry> hsn_suggestion(const Json& item) {
    for (const char* key : {"subCategoryKey", "categoryKey"})
        if (auto k = field_text(item, key))
            for (const auto& e : kHsnCatalog)
                if (*k == e.category) return e;
    return std::nullopt;
}

// Rounds to two decimals, so a product such as 55.00000000000001 goes out as 0.55.
Json confidence_json(double c) { return std::round(c * 100) / 100; }

// Builds the verification row of one item. The suggestion is attached whether or not there is an
// issue, so an item with a valid code still shows what the catalogue would propose.
Json hsn_row(const Json& item) {
    const auto code = field_text(item, "hsnSac");
    const auto suggestion = hsn_suggestion(item);
    Json issues = Json::array();
    // The tests form one chain, so an item gets at most one issue: missing, malformed, or
    // different from the catalogue. The last compares the first four digits only, so 10063020
    // agrees with a suggestion of 1006.
    if (!code) issues.push_back({{"message", "Missing HSN/SAC code"}});
    else if (!std::regex_match(*code, std::regex("^\\d{4,8}$"))) issues.push_back({{"message", "HSN/SAC must be 4–8 digits"}});
    else if (suggestion && code->substr(0, 4) != std::string(suggestion->code).substr(0, 4) && suggestion->confidence >= 0.8)
        issues.push_back({{"message", "Differs from the catalogue's suggestion"}});
    Json row = {{"entityType", "inventory_item"}, {"entityId", id_of(member(item, "id"))},
                {"label", field_text(item, "name").value_or("Item")}, {"hsnSac", code ? Json(*code) : Json(nullptr)},
                {"issues", issues}, {"suggestion", nullptr}};
    if (suggestion)
        row["suggestion"] = {{"code", suggestion->code}, {"description", suggestion->description},
                             {"confidence", confidence_json(suggestion->confidence)}};
    return row;
}

Reply hsn_verify(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Json rows = Json::array();
    for (const auto& item : docs(call.db(), caller.org.org_id, "inventory")) {
        // A deleted item may be marked either by a deletion time or by a flag; both are skipped.
        if (member(item, "deletedAt").is_string() || member(item, "deleted") == true) continue;
        rows.push_back(hsn_row(item));
    }
    return Reply::data({{"packageVersion", kHsnCatalogVersion}, {"rows", rows}});
}

// A decision on one item: ACCEPT or CHANGE writes the code on the item (as a stock edit does,
// so devices pull it), REJECT leaves the item as it was; every decision is kept.
Reply hsn_decision(Call& call) {
    // Changing an item's code is the chart-of-accounts right (accounts.manage_coa), the owner's.
    const ShopCaller caller = books_caller(call, Need::OrgManage);
    const Json& body = call.body();
    // action merely names the kind of request; the choice itself comes in decisionAction, in upper
    // or lower case.
    if (field_text(body, "action") != std::optional<std::string>("decision"))
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown HSN/SAC action"};
    const std::string entity = field_text(body, "entityId").value_or("");
    const std::string action = upper(field_text(body, "decisionAction").value_or(""));
    if (action != "ACCEPT" && action != "REJECT" && action != "CHANGE")
        throw ApiFailure{400, "VALIDATION_ERROR", "decisionAction must be ACCEPT, REJECT or CHANGE"};
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    auto item = get_sync_doc(db, org, "inventory", entity);
    if (!item) throw ApiFailure{404, "NOT_FOUND", "Item not found"};
    // Stays empty for REJECT, which then writes a NULL new_code to the history and answers with a
    // null hsnSac.
    std::optional<std::string> code;
    if (action != "REJECT") {
        // Non-digits are stripped before the length is tested, so "1006 30" becomes 100630 and is
        // accepted with six digits, while "10a" leaves two and is refused.
        const std::string digits = std::regex_replace(field_text(body, "newCode").value_or(""), std::regex("\\D"), "");
        if (digits.size() < 4 || digits.size() > 8) throw ApiFailure{400, "VALIDATION_ERROR", "Enter 4–8 digits (numbers only)."};
        code = digits;
        const int64_t now = call.service.now_ms();
        // The whole document is copied and two members changed, because put_sync_doc is handed a
        // complete document; a fresh object would lose the item's other fields.
        Json data = item->data;
        data["hsnSac"] = *code;
        data["updatedAt"] = sync_iso_time(now);
        // The creation time is passed on unchanged, and a new stamp is taken for this write.
        put_sync_doc(db, org, "inventory", entity, data, item->created_ms, sync_stamp(db, now));
    }
    // Kept as text when the request sends a number, and as NULL otherwise.
    const Json& confidence = member(body, "confidence");
    // Written for the three decisions alike, after the item has been updated, so the history gains
    // no row for a code that was refused.
    db.run("INSERT INTO books_hsn_decisions(org_id, entity_id, action, previous_code, new_code, suggested_code, confidence, "
           "reason, at_ms) VALUES(?,?,?,?,?,?,?,?,?)",
           {org, entity, action, field_text(body, "previousCode"), code, field_text(body, "suggestedCode"),
            confidence.is_number() ? std::optional<std::string>(confidence.dump()) : std::nullopt, field_text(body, "reason"),
            call.service.now_ms()});
    return Reply::data({{"entityId", entity}, {"decisionAction", action}, {"hsnSac", code ? Json(*code) : Json(nullptr)}}, 201);
}

// ---- TDS / TCS ----

constexpr const char* kTdsPackageVersion = "DEMO-TDS-2026.04";

// bps is hundredths of a percent, so 10 is 0.1%. threshold_paise is reported with the section but
// takes no part in tds_amount. from is compared as text, which follows the calendar because the
// days are zero-padded.
struct TdsSection {
    const char* code;
    const char* kind;
    int64_t bps;
    const char* description;
    int64_t threshold_paise;
    const char* from;  // first day the rate applies (YYYY-MM-DD)
};

// The demo's section table, effective-dated: a section's rate is the one of its latest row that
// began on or before the event's day.
const std::vector<TdsSection> kTdsSections = {
    {"194C", "TDS", 100, "Payments to contractors (individual / HUF)", 3'000'000, "2020-04-01"},
    {"194H", "TDS", 500, "Commission or brokerage", 1'500'000, "2020-04-01"},
    {"194H", "TDS", 200, "Commission or brokerage", 2'000'000, "2024-10-01"},
    {"194I", "TDS", 1000, "Rent of land, building or furniture", 24'000'000, "2020-04-01"},
    {"194J", "TDS", 1000, "Fees for professional services", 3'000'000, "2020-04-01"},
    {"194J", "TDS", 1000, "Fees for professional services", 5'000'000, "2025-04-01"},
    {"194Q", "TDS", 10, "Purchase of goods above ₹50 lakh", 500'000'000, "2021-07-01"},
    {"206C(1)", "TCS", 100, "Sale of scrap", 0, "2020-04-01"},
    {"206C(1H)", "TCS", 10, "Sale of goods above ₹50 lakh", 500'000'000, "2020-10-01"},
};

// The loop does not stop at the first match: a later row replaces an earlier one, so the rows of
// one code must stay in rising date order. 194H gives 500 on 2024-09-30 and 200 from 2024-10-01. A
// day before a code's first row finds nothing.
std::optional<TdsSection> tds_section(const std::string& code, const std::string& day) {
    std::optional<TdsSection> found;
    for (const auto& s : kTdsSections)
        if (code == s.code && day >= s.from) found = s;
    return found;
}

// Adds 5 hours 30 minutes before cutting the day out of the time text. 20:00 UTC on 31 March is
// 01:30 on 1 April in India, which decides both the section's rate and the financial year.
std::string india_day(int64_t ms) { return sync_iso_time(ms + 19'800'000).substr(0, 10); }

// base × rate ÷ 10,000, half up.
int64_t tds_amount(int64_t base_paise, int64_t bps) { return divide_half_up(static_cast<wide_int>(base_paise) * bps, 10'000); }

// Lists each section once with the row in force today, although the table may hold several rows
// for it.
Json tds_sections_json(int64_t now_ms) {
    Json out = Json::array();
    const std::string today = india_day(now_ms);
    std::vector<std::string> seen;
    for (const auto& s : kTdsSections) {
        // A code already handled is skipped, since tds_section has searched its other rows too.
        if (std::find(seen.begin(), seen.end(), s.code) != seen.end()) continue;
        seen.push_back(s.code);
        const auto current = tds_section(s.code, today);
        // A section whose first row still lies in the future is left out of the list.
        if (!current) continue;
        out.push_back({{"sectionCode", current->code}, {"kind", current->kind}, {"rateBps", current->bps},
                       {"description", current->description}, {"thresholdPaise", paise(current->threshold_paise)},
                       {"effectiveFrom", current->from}});
    }
    return out;
}

// An empty party or narration stands for "not given" and is stored as NULL. at_ms is the day of
// the event, which may be earlier than the day of recording.
struct TdsRecord {
    std::string section, narration, party, source_type = "MANUAL";
    int64_t base = 0, at_ms = 0;
};

// Records one deduction or collection at the section's rate on the event's day and, when asked,
// posts it: a deduction lowers what the supplier is owed (AP / TDS_PAYABLE), a collection raises
// what the buyer owes (AR / TCS_PAYABLE).
Json record_tds(Database& db, const std::string& org, const TdsRecord& r, bool post, int64_t now_ms) {
    ensure_schema(db);
    // The rate is that of the event's day, so an old payment recorded today still takes the rate
    // that applied then.
    const auto section = tds_section(r.section, india_day(r.at_ms));
    if (!section) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown TDS/TCS section " + r.section};
    if (r.base <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid base amount in rupees"};
    // 5,000,000 paise at 1000 basis points gives 500,000. At 10 basis points a base of 500 paise
    // gives exactly half a paisa and rounds up to 1, while 499 rounds down to 0.
    const int64_t amount = tds_amount(r.base, section->bps);
    const std::string kind = section->kind;
    // The event's own month, so a late entry shows up in the summary of the month it belongs to.
    const std::string period = books_period_key(r.at_ms);
    db.run("INSERT INTO books_tds_events(org_id, kind, section, status, source_type, party, base_paise, amount_paise, event_ms, "
           "period_key, narration) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
           {org, kind, section->code, post ? "POSTED" : "RECORDED", r.source_type,
            r.party.empty() ? std::nullopt : std::optional<std::string>(r.party), r.base, amount, r.at_ms, period,
            r.narration.empty() ? std::nullopt : std::optional<std::string>(r.narration)});
    // Taken before the journal is posted, since the ledger's inserts would change it. It goes into
    // the source id "tds:" plus id, which links the journal to this event.
    const std::string id = db.row("SELECT last_insert_rowid()")->text(0);
    // An amount that rounds to 0 gets no journal, as there is nothing to move between accounts.
    if (post && amount > 0) {
        const bool tds = kind == "TDS";
        // Gives, for example, "TDS u/s 194C — site work"; the dash and the text after it are left
        // out when there is no narration.
        const std::string narration =
            kind + " u/s " + section->code + (r.narration.empty() ? std::string() : " — " + r.narration);
        post_books_journal(db, org, kind, "tds:" + id, r.at_ms, narration,
                           {{tds ? "AP" : "AR", tds ? amount : amount, 0, r.party},
                            {tds ? "TDS_PAYABLE" : "TCS_PAYABLE", 0, amount, ""}},
                           now_ms);
    }
    return {{"id", id}, {"kind", kind}, {"sectionCode", section->code}, {"rateBps", section->bps},
            {"basePaise", paise(r.base)}, {"amountPaise", paise(amount)}, {"periodKey", period}};
}

// No stored row means that both switches are off. promptBeforePost is a fixed answer and has no
// column.
Json tds_automation(Database& db, const std::string& org) {
    auto row = db.row("SELECT tds_on_payments, tcs_on_sales FROM books_tds_settings WHERE org_id = ?", {org});
    return {{"tdsOnPayments", row && row->flag(0)}, {"tcsOnSales", row && row->flag(1)}, {"promptBeforePost", true}};
}

// Serves the section table, the month's events, its certificates or, by default, its summary. The
// sections come before the month is read because they depend on today alone.
Reply tds_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string view = param(call, "view").value_or("summary");
    if (view == "sections") return Reply::data({{"packageVersion", kTdsPackageVersion}, {"sections", tds_sections_json(call.service.now_ms())}});
    const std::string period = period_param(call);
    // Latest event first, with the id settling events at the same instant.
    if (view == "events") {
        Json out = Json::array();
        for (const auto& r : db.rows("SELECT id, kind, section, status, source_type, party, base_paise, amount_paise, event_ms "
                                     "FROM books_tds_events WHERE org_id = ? AND period_key = ? ORDER BY event_ms DESC, id DESC",
                                     {org, period}))
            out.push_back({{"id", r.text(0)}, {"kind", r.text(1)}, {"sectionCode", r.text(2)}, {"status", r.text(3)},
                           {"sourceEntityType", r.text(4)},
                           {"party", r.is_null(5) ? Json(nullptr) : Json{{"displayName", r.text(5)}}},
                           {"basePaise", paise(r.integer(6))}, {"amountPaise", paise(r.integer(7))},
                           {"eventDate", sync_iso_time(r.integer(8))}});
        return Reply::data(out);
    }
    if (view == "certificates") {
        Json out = Json::array();
        for (const auto& r : db.rows("SELECT id, form, number, section, amount_paise FROM books_tds_certificates WHERE org_id = ? AND "
                                     "period_key = ? ORDER BY id DESC",
                                     {org, period}))
            out.push_back({{"id", r.text(0)}, {"formType", r.text(1)}, {"certificateNo", r.text(2)}, {"sectionCode", r.text(3)},
                           {"amountPaise", paise(r.integer(4))}});
        return Reply::data(out);
    }
    // Tested after the month has been read, so a request with both a bad view and a bad month is
    // told about the month.
    if (view != "summary") throw ApiFailure{400, "VALIDATION_ERROR", "Unknown TDS view"};
    int64_t count = 0;
    // Base and tax per kind. The query gives no row for a kind without events in the month, so
    // kind_json supplies zeros for it.
    std::map<std::string, std::pair<int64_t, int64_t>> by_kind;
    Json by_section = Json::array(), by_party = Json::array();
    for (const auto& r : db.rows("SELECT kind, COUNT(*), SUM(base_paise), SUM(amount_paise) FROM books_tds_events WHERE org_id = ? "
                                 "AND period_key = ? GROUP BY kind",
                                 {org, period})) {
        count += r.integer(1);
        by_kind[r.text(0)] = {r.integer(2), r.integer(3)};
    }
    // Grouped by kind as well as section, so deductions and collections are not added into one
    // figure.
    for (const auto& r : db.rows("SELECT section, kind, SUM(amount_paise) FROM books_tds_events WHERE org_id = ? AND period_key = ? "
                                 "GROUP BY section, kind ORDER BY section",
                                 {org, period}))
        by_section.push_back({{"sectionCode", r.text(0)}, {"kind", r.text(1)}, {"amountPaise", paise(r.integer(2))}});
    // SQL puts NULL parties into one group, which leaves here with an empty id and the name "No
    // party".
    for (const auto& r : db.rows("SELECT COALESCE(party, ''), section, kind, SUM(base_paise), SUM(amount_paise) FROM books_tds_events "
                                 "WHERE org_id = ? AND period_key = ? GROUP BY party, section, kind ORDER BY party, section",
                                 {org, period}))
        by_party.push_back({{"partyId", r.text(0)}, {"partyName", r.text(0).empty() ? "No party" : r.text(0)},
                            {"sectionCode", r.text(1)}, {"kind", r.text(2)}, {"basePaise", paise(r.integer(3))},
                            {"amountPaise", paise(r.integer(4))}});
    const auto kind_json = [&](const char* kind) {
        const auto it = by_kind.find(kind);
        const auto v = it == by_kind.end() ? std::pair<int64_t, int64_t>{0, 0} : it->second;
        return Json{{"basePaise", paise(v.first)}, {"amountPaise", paise(v.second)}};
    };
    return Reply::data({{"periodKey", period}, {"eventCount", count}, {"tds", kind_json("TDS")}, {"tcs", kind_json("TCS")},
                        {"bySection", by_section}, {"byParty", by_party}});
}

// Records an event or a certificate. A certificate is kept as a record only and posts nothing to
// the ledger.
Reply tds_write(Call& call) {
    // The holders of accounts.tds are those of accounts.journal.
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    const int64_t now = call.service.now_ms();
    // Reads a ten-character day or a full timestamp; an absent field means now, and an unreadable
    // one is refused rather than replaced.
    const auto time_of = [&](const char* key) {
        if (auto text = field_text(body, key)) {
            if (auto day = books_day_ms(*text); day && text->size() == 10) return *day;
            if (auto at = sync_parse_time(*text)) return *at;
            throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be a date"};
        }
        return now;
    };
    if (action == "record") {
        TdsRecord r;
        r.section = field_text(body, "sectionCode").value_or("");
        r.base = body_paise(body, "basePaise");
        r.at_ms = time_of("eventDate");
        r.narration = field_text(body, "narration").value_or("");
        r.party = field_text(body, "partyName").value_or("");
        // The journal is posted unless postJournal is explicitly false; a missing or null member
        // posts too.
        return Reply::data(record_tds(db, caller.org.org_id, r, member(body, "postJournal") != false, now), 201);
    }
    if (action == "certificate") {
        const std::string number = field_text(body, "certificateNo").value_or("");
        if (number.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Certificate number required"};
        const int64_t amount = body_paise(body, "amountPaise");
        if (amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter valid certificate amount"};
        const std::string section = field_text(body, "sectionCode").value_or("");
        // The section must exist with a rate in force today; its kind is not looked at.
        if (!tds_section(section, india_day(now))) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown TDS/TCS section " + section};
        const std::string period = period_param(call);
        // The month comes from the request, separately from the issue date, because a certificate
        // may be issued after the month it covers.
        db.run("INSERT INTO books_tds_certificates(org_id, form, number, section, amount_paise, period_key, issued_ms) "
               "VALUES(?,?,?,?,?,?,?)",
               {caller.org.org_id, field_text(body, "formType").value_or("16A"), number, section, amount, period, time_of("issuedAt")});
        return Reply::data({{"id", db.row("SELECT last_insert_rowid()")->text(0)}, {"certificateNo", number}}, 201);
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown TDS action"};
}

Reply tds_automation_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data(tds_automation(call.db(), caller.org.org_id));
}

Reply tds_automation_write(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    // Starts from what is stored, so a request that names one switch leaves the other as it was.
    Json current = tds_automation(db, org);
    for (const char* key : {"tdsOnPayments", "tcsOnSales"}) {
        const Json& v = member(call.body(), key);
        // null means "not named". Another type than a boolean is refused before the write, so no
        // part of such a request is saved.
        if (v.is_null()) continue;
        if (!v.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be true or false"};
        current[key] = v;
    }
    // Both columns are written each time, which is right because current already merges the old
    // and the new values.
    db.run("INSERT INTO books_tds_settings(org_id, tds_on_payments, tcs_on_sales) VALUES(?,?,?) ON CONFLICT(org_id) DO UPDATE "
           "SET tds_on_payments = excluded.tds_on_payments, tcs_on_sales = excluded.tcs_on_sales",
           {org, current["tdsOnPayments"].get<bool>(), current["tcsOnSales"].get<bool>()});
    return Reply::data(current);
}

// ---- e-invoice and e-way ----

struct IrpConfig {
    // These defaults are what an organisation without a stored row gets; irp_config overwrites
    // them when it finds one.
    std::string provider = "SANDBOX";
    int64_t threshold = kDefaultEwayThresholdRupees;
    bool auto_issue = false;
    Json json() const { return {{"provider", provider}, {"eWayThresholdRupees", threshold}, {"autoIssueOnSale", auto_issue}}; }
};

// Reading creates no row, so a later change to the defaults also reaches organisations that have
// saved nothing.
IrpConfig irp_config(Database& db, const std::string& org) {
    IrpConfig c;
    if (auto row = db.row("SELECT provider, eway_threshold_rupees, auto_issue FROM books_irp_config WHERE org_id = ?", {org})) {
        c.provider = row->text(0);
        c.threshold = row->integer(1);
        c.auto_issue = row->flag(2);
    }
    return c;
}

// The financial year (April to March) of an instant, as "2026-27".
std::string fiscal_year(int64_t ms) {
    // The Indian day decides the year, so an instant late on 31 March UTC may already belong to
    // the new one.
    const std::string day = india_day(ms);
    const int year = std::stoi(day.substr(0, 4)), month = std::stoi(day.substr(5, 2));
    // 2026-03-31 gives a start of 2025 and the text "2025-26"; the next day gives "2026-27". The
    // remainder by 100 keeps two digits at a century's turn, so 2099 gives "2099-00".
    const int start = month >= 4 ? year : year - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", start, (start + 1) % 100);
    return buf;
}

// Adds a row for each outcome, refusals included, and changes no earlier one; irp_attempts shows
// the latest 50.
void log_attempt(Database& db, const std::string& org, const std::string& operation, const std::string& provider,
                 const std::string& status, const std::optional<std::string>& error, int64_t now) {
    db.run("INSERT INTO books_irp_attempts(org_id, operation, provider, status, error, created_ms) VALUES(?,?,?,?,?,?)",
           {org, operation, provider, status, error, now});
}

Reply irp_config_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data(irp_config(call.db(), caller.org.org_id).json());
}

Reply irp_config_write(Call& call) {
    // The holders of accounts.einvoice are those of accounts.journal.
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const Json& body = call.body();
    // Loaded first so that fields missing from the request keep their stored values when the whole
    // row is written back.
    IrpConfig c = irp_config(db, caller.org.org_id);
    if (auto p = field_text(body, "provider")) {
        if (*p != "SANDBOX" && *p != "GSP_STUB") throw ApiFailure{400, "VALIDATION_ERROR", "provider must be SANDBOX or GSP_STUB"};
        c.provider = *p;
    }
    // Asks whether the member is present, because absent and null differ here: absent keeps the
    // stored threshold, while null puts back the default.
    if (body.is_object() && body.contains("eWayThresholdRupees")) {
        // No number, or 0, is the usual threshold.
        const auto scaled = scaled_half_up(member(body, "eWayThresholdRupees"), 0);
        c.threshold = scaled && *scaled > 0 ? *scaled : kDefaultEwayThresholdRupees;
    }
    const Json& auto_issue = member(body, "autoIssueOnSale");
    // A value that is no boolean is passed over and the stored switch stays, unlike the TDS
    // switches, where it is an error.
    if (auto_issue.is_boolean()) c.auto_issue = auto_issue.get<bool>();
    db.run("INSERT INTO books_irp_config(org_id, provider, eway_threshold_rupees, auto_issue) VALUES(?,?,?,?) ON CONFLICT(org_id) "
           "DO UPDATE SET provider = excluded.provider, eway_threshold_rupees = excluded.eway_threshold_rupees, "
           "auto_issue = excluded.auto_issue",
           {caller.org.org_id, c.provider, c.threshold, c.auto_issue});
    return Reply::data(c.json());
}

Reply irp_attempts(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    Json out = Json::array();
    for (const auto& r : call.db().rows("SELECT id, operation, provider, status, error, created_ms FROM books_irp_attempts WHERE "
                                        "org_id = ? ORDER BY id DESC LIMIT 50",
                                        {caller.org.org_id}))
        out.push_back({{"id", r.text(0)}, {"operation", r.text(1)}, {"provider", r.text(2)}, {"status", r.text(3)},
                       {"errorMessage", r.is_null(4) ? Json(nullptr) : Json(r.text(4))}, {"createdAt", sync_iso_time(r.integer(5))}});
    return Reply::data(out);
}

// The common gate for an IRN and an e-way bill. A sale without an invoiceKind counts as a tax
// invoice. Deleted bills look the same as missing ones, while cancelled and non-tax ones get their
// own message.
Json tax_sale(Database& db, const std::string& org, const std::string& id) {
    auto sale = doc(db, org, "sales", id);
    if (!sale || member(*sale, "deletedAt").is_string()) throw ApiFailure{404, "NOT_FOUND", "Bill not found"};
    if (field_text(*sale, "invoiceKind").value_or("TAX") != "TAX" || field_text(*sale, "status") == std::optional<std::string>("CANCELLED"))
        throw ApiFailure{400, "BUSINESS_RULE", "Only a live tax invoice takes an IRN or e-way bill"};
    return *sale;
}

// Finds a bill's id from its printed number, which the e-invoice and e-way requests then need as
// saleId.
Reply sale_lookup(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    const std::string bill = param(call, "bill").value_or("");
    if (bill.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a bill number"};
    // Walks the sales documents and takes the first one with exactly this number that is not
    // deleted. The customer's GSTIN comes along, so the caller can see whether an IRN is possible.
    for (const auto& s : docs(call.db(), caller.org.org_id, "sales"))
        if (field_text(s, "billNumber") == std::optional<std::string>(bill) && !member(s, "deletedAt").is_string())
            return Reply::data({{"id", id_of(member(s, "id"))}, {"billNumber", bill}, {"customerGstin", text_or_null(s, "customerGstin")}});
    throw ApiFailure{404, "NOT_FOUND", "Could not find that bill"};
}

// Reads by position from kEinvoiceColumns; the two must change together.
Json einvoice_json(const Row& r) {
    return {{"id", r.text(0)}, {"shopSaleId", r.text(1)}, {"shopSale", {{"billNumber", r.text(2)}}}, {"status", r.text(3)},
            {"irn", r.is_null(4) ? Json(nullptr) : Json(r.text(4))}, {"errorMessage", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
            {"createdAt", sync_iso_time(r.integer(6))}};
}

// Ends in a space so that a WHERE clause can be appended directly. Sharing it keeps the column
// order the same for the list, the create and the cancel.
constexpr const char* kEinvoiceColumns = "SELECT id, sale_id, bill_number, status, irn, error, created_ms FROM books_einvoices ";

Reply einvoice_list(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    Json out = Json::array();
    for (const auto& r : call.db().rows(std::string(kEinvoiceColumns) + "WHERE org_id = ? ORDER BY id DESC LIMIT 50", {caller.org.org_id}))
        out.push_back(einvoice_json(r));
    return Reply::data(out);
}

// The IRN of a B2B tax invoice: SHA-256 (hex) of the shop's GSTIN, the bill number and the
// financial year. The same bill always gets the same IRN; a cancelled one is never issued again.
// A refusal is kept among the attempts and returned.
std::optional<std::string> issue_irn(Database& db, const std::string& org, const std::string& sale_id, const Json& sale,
                                     const IrpConfig& config, int64_t now) {
    const std::string bill = field_text(sale, "billNumber").value_or("");
    const std::string gstin = purchases::shop_gstin(db, org);
    // The tests run in order and the first that fails is the reason given: no buyer GSTIN, no shop
    // GSTIN, no bill number. The last two matter because both values go into the hash.
    std::optional<std::string> error;
    if (!field_text(sale, "customerGstin")) error = "E-invoice is for B2B tax invoices: the bill has no buyer GSTIN";
    else if (gstin.empty()) error = "Add the shop's GSTIN in invoice settings first";
    else if (bill.empty()) error = "The bill has no number yet";
    // A refusal writes an attempt but no e-invoice row, so the same bill can be tried again once
    // the missing detail has been added.
    if (error) {
        log_attempt(db, org, "GENERATE_IRN", config.provider, "REJECTED", error, now);
        return error;
    }
    std::string status = "GENERATED";
    // The year comes from the bill's creation, with the current time as a substitute when that is
    // missing or unreadable. A retry after April therefore still gives the IRN of the bill's own
    // year.
    std::optional<std::string> irn = secrets::sha256_hex(gstin + bill + fiscal_year(member(sale, "createdAt").is_string()
                                                                                         ? time_ms(member(sale, "createdAt")).value_or(now)
                                                                                         : now));
    if (config.provider == "GSP_STUB") {
        // The stub stands for a GSP that is not connected: the request waits for a retry.
        status = "PENDING";
        error = "GSP stub is not connected to an IRP";
        irn.reset();
    }
    // A stub request is logged as FAILED although its e-invoice row says PENDING: the attempt is
    // over, but the invoice is still waiting.
    log_attempt(db, org, "GENERATE_IRN", config.provider, status == "GENERATED" ? "SUCCESS" : "FAILED", error, now);
    // A second attempt replaces the sale's row instead of adding one. created_ms is renewed with
    // it, so the cancel window runs from the issue that succeeded.
    db.run("INSERT INTO books_einvoices(org_id, sale_id, bill_number, status, irn, error, created_ms) VALUES(?,?,?,?,?,?,?) "
           "ON CONFLICT(org_id, sale_id) DO UPDATE SET status = excluded.status, irn = excluded.irn, error = excluded.error, "
           "created_ms = excluded.created_ms",
           {org, sale_id, bill, status, irn, error, now});
    // Returning nullopt means that a row was written, whether GENERATED or PENDING; only a refusal
    // returns text.
    return std::nullopt;
}

// Can be called again for the same bill. An issued IRN is returned with no new attempt, a
// cancelled one is refused, and a PENDING one goes on to a fresh attempt.
Reply einvoice_create(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string sale_id = field_text(call.body(), "saleId").value_or("");
    const Json sale = tax_sale(db, org, sale_id);
    // Checked here because issue_irn overwrites whatever row the sale has, a cancelled one
    // included.
    if (auto existing = db.row(std::string(kEinvoiceColumns) + "WHERE org_id = ? AND sale_id = ?", {org, sale_id})) {
        if (existing->text(3) == "GENERATED") return Reply::data(einvoice_json(*existing));
        if (existing->text(3) == "CANCELLED")
            throw ApiFailure{409, "IRN_CANCELLED", "This bill's IRN was cancelled; issue a new bill for a new IRN"};
    }
    if (auto refused = issue_irn(db, org, sale_id, sale, irp_config(db, org), call.service.now_ms()))
        throw ApiFailure{400, "BUSINESS_RULE", *refused};
    // Read back because issue_irn returns no row; this also gives a PENDING result with its
    // message.
    auto row = db.row(std::string(kEinvoiceColumns) + "WHERE org_id = ? AND sale_id = ?", {org, sale_id});
    return Reply::data(einvoice_json(*row), 201);
}

Reply irp_cancel(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    if (field_text(body, "kind") != std::optional<std::string>("einvoice"))
        throw ApiFailure{400, "VALIDATION_ERROR", "Only an e-invoice can be cancelled here"};
    const std::string sale_id = field_text(body, "saleId").value_or("");
    auto row = db.row(std::string(kEinvoiceColumns) + "WHERE org_id = ? AND sale_id = ?", {org, sale_id});
    // A PENDING or already cancelled e-invoice has no live IRN, so it gets the same 404 as a bill
    // without one.
    if (!row || row->text(3) != "GENERATED") throw ApiFailure{404, "NOT_FOUND", "No IRN to cancel for this bill"};
    const int64_t now = call.service.now_ms();
    const IrpConfig config = irp_config(db, org);
    // Exactly 24 hours is still in time; one millisecond more is not. The refusal is logged before
    // the throw, so it shows among the attempts.
    if (now - row->integer(6) > kIrnCancelWindowMs) {
        const std::string error = "An IRN can be cancelled only within 24 hours of its generation";
        log_attempt(db, org, "CANCEL_IRN", config.provider, "REJECTED", error, now);
        throw ApiFailure{400, "BUSINESS_RULE", error};
    }
    // The error column holds the reason for cancelling. The IRN stays on the row, and the
    // CANCELLED status is what makes einvoice_create refuse the bill later.
    db.run("UPDATE books_einvoices SET status = 'CANCELLED', error = ? WHERE id = ?",
           {field_text(body, "reason").value_or("Cancelled"), row->text(0)});
    log_attempt(db, org, "CANCEL_IRN", config.provider, "SUCCESS", std::nullopt, now);
    return Reply::data(einvoice_json(*db.row(std::string(kEinvoiceColumns) + "WHERE id = ?", {row->text(0)})));
}

// An e-way bill for a tax invoice worth the threshold or more: a 12-digit number (the bill's
// earlier one when it has one). A bill below the threshold is refused, the refusal kept among
// the attempts; the answer is the number or the refusal.
struct EwayOutcome {
    // Empty when refusal is set, so callers test refusal before using the number.
    std::string number;
    int64_t km = 0;
    std::optional<std::string> refusal;
};

// Shared by the eway endpoint and by the automatic issue on a sale. An earlier e-way bill is
// returned before the value is looked at, so raising the threshold later does not turn an issued
// number into a refusal.
EwayOutcome issue_eway(Database& db, const std::string& org, const std::string& sale_id, const Json& sale, const IrpConfig& config,
                       int64_t km, const std::optional<std::string>& vehicle, int64_t now) {
    if (auto existing = db.row("SELECT number, distance_km FROM books_eway_bills WHERE org_id = ? AND sale_id = ?", {org, sale_id}))
        return {existing->text(0), existing->integer(1), std::nullopt};
    const int64_t value = rupees_to_paise(member(sale, "totalRupees"));
    // The threshold is in rupees and the bill in paise, hence × 100. At 50,000 a bill of exactly
    // 5,000,000 paise is accepted and one of 4,999,999 is refused.
    if (value < config.threshold * 100) {
        const std::string error = "An e-way bill is needed from ₹" + books_money_text(config.threshold * 100) +
                                  "; this bill is ₹" + books_money_text(value);
        log_attempt(db, org, "GENERATE_EWAY", config.provider, "REJECTED", error, now);
        return {"", 0, error};
    }
    // Stored with an empty number at first, because the number is made from the row id that this
    // insert creates.
    db.run("INSERT INTO books_eway_bills(org_id, sale_id, number, distance_km, vehicle, created_ms) VALUES(?,?,'',?,?,?)",
           {org, sale_id, km, vehicle ? std::optional<std::string>(upper(*vehicle)) : std::nullopt, now});
    const int64_t id = db.row("SELECT last_insert_rowid()")->integer(0);
    // Row 7 gives 100000000007: twelve digits, and unique because the ids are.
    const std::string number = std::to_string(100'000'000'000LL + id);
    db.run("UPDATE books_eway_bills SET number = ? WHERE id = ?", {number, id});
    log_attempt(db, org, "GENERATE_EWAY", config.provider, "SUCCESS", std::nullopt, now);
    return {number, km, std::nullopt};
}

Reply eway_create(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string sale_id = field_text(body, "saleId").value_or("");
    const Json sale = tax_sale(db, org, sale_id);
    // Answers a repeated request with the earlier number under the default status instead of 201,
    // without reading a distance or the settings.
    if (auto existing = db.row("SELECT number FROM books_eway_bills WHERE org_id = ? AND sale_id = ?", {org, sale_id}))
        return Reply::data({{"ewbNo", existing->text(0)}, {"saleId", sale_id}});
    // Rounded to whole kilometres. A distance that is missing, unreadable or rounds to 0 or less
    // becomes 50.
    const auto distance = scaled_half_up(member(body, "distanceKm"), 0);
    const int64_t km = distance && *distance > 0 ? *distance : kDefaultDistanceKm;
    const EwayOutcome made = issue_eway(db, org, sale_id, sale, irp_config(db, org), km, field_text(body, "vehicleNo"),
                                        call.service.now_ms());
    if (made.refusal) throw ApiFailure{400, "BUSINESS_RULE", *made.refusal};
    return Reply::data({{"ewbNo", made.number}, {"saleId", sale_id}, {"distanceKm", made.km}}, 201);
}

// ---- audit ----

struct AuditRule {
    // The codes are repeated as literals in evaluate_rules and stored with each finding, so
    // renaming one here would cut old findings off from their rule.
    const char* code;
    const char* name;
    const char* description;
    const char* category;
    const char* severity;
};

const std::vector<AuditRule> kAuditRules = {
    {"CASH_NEGATIVE", "Cash below zero", "The cash ledger's running balance went below zero on a day", "integrity", "CRITICAL"},
    {"LOCKED_PERIOD_JOURNAL", "Journal in a locked month", "A manual journal is dated in a month that is now locked",
     "period-lock", "HIGH"},
    {"ROUND_OFF_ABOVE_1", "Round-off above ₹1", "A bill's round-off is more than one rupee either way", "tax", "MEDIUM"},
    {"SALE_BELOW_COST", "Sale below cost", "A bill's taxable value is below the cost of the goods it sold", "inventory", "MEDIUM"},
};

// rule and subject together identify a finding from one scan to the next. Changing details such as
// amounts therefore belong in message and exposure, not in subject.
struct Finding {
    std::string rule, subject, message;
    int64_t exposure = 0;
};

// Returns a reference into the table, which lives as long as the program. An unknown code falls
// back to the first rule so that the reference is always valid.
const AuditRule& rule_of(const std::string& code) {
    for (const auto& r : kAuditRules)
        if (code == r.code) return r;
    return kAuditRules.front();
}

// Only reads the books and returns what it finds; run_audit does the storing. The month runs from
// its first instant up to, but not including, the start of the next.
std::vector<Finding> evaluate_rules(Database& db, const std::string& org, const std::string& period) {
    const auto [from, to] = books_month_bounds(period);
    std::vector<Finding> out;
    // Cash: the running balance at the end of each day of the month.
    int64_t running = db.row("SELECT COALESCE(SUM(debit_paise - credit_paise), 0) FROM books_lines WHERE org_id = ? AND code = 'CASH' "
                             "AND entry_ms < ?",
                             {org, from})
                          ->integer(0);
    // Starting at 0 means that only a balance below zero is noted. From an opening 50,000, a day
    // of −70,000 gives −20,000 and a next day of +30,000 gives 10,000; the finding then names the
    // first day with an exposure of 20,000.
    int64_t lowest = 0;
    std::string lowest_day;
    // The SQL shifts the time by 5 hours 30 minutes and divides by a day's length, which numbers
    // days as India counts them. Movements within one day are netted, so a dip made good on the
    // same day does not count.
    for (const auto& r : db.rows("SELECT (entry_ms + 19800000) / 86400000, SUM(debit_paise - credit_paise) FROM books_lines WHERE "
                                 "org_id = ? AND code = 'CASH' AND entry_ms >= ? AND entry_ms < ? GROUP BY 1 ORDER BY 1",
                                 {org, from, to})) {
        running += r.integer(1);
        if (running < lowest) {
            lowest = running;
            // The day number times a day's length is midnight UTC of that date, so the text needs
            // no second shift.
            lowest_day = sync_iso_time(r.integer(0) * 86'400'000).substr(0, 10);
        }
    }
    // One finding for the month, for its lowest day. The fixed subject "cash" makes the next scan
    // update this finding instead of adding another.
    if (lowest < 0)
        out.push_back({"CASH_NEGATIVE", "cash", "Cash in hand fell to −₹" + books_money_text(-lowest) + " on " + lowest_day, -lowest});
    // Any status other than OPEN counts as locked. The exposure is the journal's debit total,
    // which the join and the grouping add up from its lines.
    if (books_period_status(db, org, period) != "OPEN")
        for (const auto& r : db.rows("SELECT j.id, j.narration, SUM(l.debit_paise) FROM books_journals j JOIN books_lines l ON "
                                     "l.journal_id = j.id WHERE j.org_id = ? AND j.source_type = 'MANUAL' AND j.entry_ms >= ? AND "
                                     "j.entry_ms < ? GROUP BY j.id",
                                     {org, from, to}))
            out.push_back({"LOCKED_PERIOD_JOURNAL", "journal:" + r.text(0),
                           "Manual journal \"" + r.text(1) + "\" is in locked month " + period, r.integer(2)});
    // The limit is 100 paise in either direction and is strict, so a round-off of exactly ₹1 is
    // not reported.
    for (const auto& r : db.rows("SELECT j.source_id, SUM(l.credit_paise - l.debit_paise) FROM books_journals j JOIN books_lines l ON "
                                 "l.journal_id = j.id WHERE j.org_id = ? AND l.code = 'ROUND_OFF' AND j.entry_ms >= ? AND "
                                 "j.entry_ms < ? GROUP BY j.id HAVING ABS(SUM(l.credit_paise - l.debit_paise)) > 100",
                                 {org, from, to})) {
        // The bill's number makes the message readable; when the sale document cannot be found,
        // its id stands in.
        auto sale = doc(db, org, "sales", r.text(0));
        const std::string bill = sale ? field_text(*sale, "billNumber").value_or(r.text(0)) : r.text(0);
        out.push_back({"ROUND_OFF_ABOVE_1", "sale:" + r.text(0),
                       "Bill " + bill + " rounds off by ₹" + books_money_text(std::llabs(r.integer(1))), std::llabs(r.integer(1))});
    }
    // Compares what the bill credited to SALES, less debits there, with its stored cost of goods.
    // The inner join leaves out a bill that has no cost row, so an unknown cost is not treated as
    // zero.
    for (const auto& r : db.rows("SELECT j.source_id, SUM(l.credit_paise - l.debit_paise), c.cost_paise FROM books_journals j "
                                 "JOIN books_lines l ON l.journal_id = j.id AND l.code = 'SALES' JOIN books_stock_cost c ON "
                                 "c.org_id = j.org_id AND c.source_id = j.source_id WHERE j.org_id = ? AND j.source_type = 'SALE' "
                                 "AND j.entry_ms >= ? AND j.entry_ms < ? GROUP BY j.id",
                                 {org, from, to})) {
        // Selling exactly at cost is not a finding.
        if (r.integer(1) >= r.integer(2)) continue;
        auto sale = doc(db, org, "sales", r.text(0));
        const std::string bill = sale ? field_text(*sale, "billNumber").value_or(r.text(0)) : r.text(0);
        // The exposure is the shortfall: goods costing 100,000 paise sold for 90,000 give 10,000.
        out.push_back({"SALE_BELOW_COST", "sale:" + r.text(0),
                       "Bill " + bill + " sold for ₹" + books_money_text(r.integer(1)) + " against a cost of ₹" +
                           books_money_text(r.integer(2)),
                       r.integer(2) - r.integer(1)});
    }
    return out;
}

// A scan keeps one finding per rule and subject: a finding seen again keeps its state (a
// dismissed one stays dismissed), one no longer seen that was open is resolved by the scan.
int64_t run_audit(Database& db, const std::string& org, const std::string& period, int64_t now) {
    // Evaluated once and used twice: to store what was found, and then to see which open findings
    // have gone.
    const auto found = evaluate_rules(db, org, period);
    // On conflict only the message and the exposure are refreshed. Status, note, assignee and the
    // severity first stored stay, so a scan does not undo somebody's decision.
    for (const auto& f : found)
        db.run("INSERT INTO books_audit_findings(org_id, period_key, rule_code, subject, severity, status, message, exposure_paise) "
               "VALUES(?,?,?,?,?,'OPEN',?,?) ON CONFLICT(org_id, period_key, rule_code, subject) DO UPDATE SET "
               "message = excluded.message, exposure_paise = excluded.exposure_paise",
               {org, period, f.rule, f.subject, rule_of(f.rule).severity, f.message, f.exposure});
    // Only OPEN and ASSIGNED findings can be closed by a scan. Findings in the other states are
    // left alone, whether they were found again or not.
    for (const auto& r : db.rows("SELECT id, rule_code, subject FROM books_audit_findings WHERE org_id = ? AND period_key = ? AND "
                                 "status IN ('OPEN', 'ASSIGNED')",
                                 {org, period})) {
        // Both parts must match, because two rules can report the same subject: "sale:" plus an id
        // serves for round-off and for a sale below cost.
        const bool still = std::any_of(found.begin(), found.end(),
                                       [&](const Finding& f) { return f.rule == r.text(1) && f.subject == r.text(2); });
        if (!still) db.run("UPDATE books_audit_findings SET status = 'RESOLVED', note = 'No longer found by the scan' WHERE id = ?", {r.text(0)});
    }
    // The run records how many findings this scan saw, including those dismissed earlier, so the
    // figure can be higher than the number still open.
    db.run("INSERT INTO books_audit_runs(org_id, scope, period_key, created_ms, findings) VALUES(?, 'ORG', ?, ?, ?)",
           {org, period, now, static_cast<int64_t>(found.size())});
    return static_cast<int64_t>(found.size());
}

// Expects a row in the order of kFindingColumns, and runs one more query per finding for its
// comments, oldest first.
Json finding_json(Database& db, const Row& r) {
    Json comments = Json::array();
    for (const auto& c : db.rows("SELECT id, body, created_ms FROM books_audit_comments WHERE finding_id = ? ORDER BY id", {r.text(0)}))
        comments.push_back({{"id", c.text(0)}, {"body", c.text(1)}, {"createdAt", sync_iso_time(c.integer(2))}});
    return {{"id", r.text(0)}, {"ruleCode", r.text(1)}, {"severity", r.text(2)}, {"status", r.text(3)}, {"message", r.text(4)},
            {"exposurePaise", paise(r.integer(5))}, {"resolutionNote", r.is_null(6) ? Json(nullptr) : Json(r.text(6))},
            {"comments", comments}};
}

// The trailing space lets callers append their WHERE clause; the order of the columns is what
// finding_json relies on.
constexpr const char* kFindingColumns =
    "SELECT id, rule_code, severity, status, message, exposure_paise, note FROM books_audit_findings ";

Reply audit_rules(Call& call) {
    // Called for its access check alone; the rules are the same for each organisation, so the
    // caller it returns is not needed.
    books_caller(call, Need::BooksView);
    Json out = Json::array();
    for (const auto& r : kAuditRules)
        out.push_back({{"id", r.code}, {"code", r.code}, {"name", r.name}, {"description", r.description}, {"category", r.category},
                       {"severity", r.severity}, {"active", true}});
    return Reply::data(out);
}

Reply audit_runs_read(Call& call) {
    // audit.view is held by the back office, as accounts.view is.
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    const std::string period = period_param(call);
    const int limit = limit_param(call, 10, 1, 50);
    Json out = Json::array();
    for (const auto& r : call.db().rows("SELECT id, scope, period_key, created_ms, findings FROM books_audit_runs WHERE org_id = ? AND "
                                        "period_key = ? ORDER BY id DESC LIMIT ?",
                                        {caller.org.org_id, period, limit}))
        out.push_back({{"id", r.text(0)}, {"scope", r.text(1)}, {"periodKey", r.text(2)}, {"createdAt", sync_iso_time(r.integer(3))},
                       {"_count", {{"findings", r.integer(4)}}}});
    return Reply::data(out);
}

Reply audit_run(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    const std::string period = period_param(call);
    // The scan runs within the request. Repeating it adds another run to the history but no
    // duplicate findings.
    const int64_t n = run_audit(call.db(), caller.org.org_id, period, call.service.now_ms());
    return Reply::data({{"periodKey", period}, {"findings", n}}, 201);
}

Reply audit_findings_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string period = period_param(call);
    if (param(call, "view") == std::optional<std::string>("dashboard")) {
        // The severities are set to 0 beforehand, so the dashboard gets each of them even when
        // nothing is open.
        Json by_severity = {{"CRITICAL", 0}, {"HIGH", 0}, {"MEDIUM", 0}, {"LOW", 0}};
        Json by_rule = Json::object();
        int64_t open = 0;
        for (const auto& r : db.rows("SELECT severity, rule_code, COUNT(*) FROM books_audit_findings WHERE org_id = ? AND period_key = ? "
                                     "AND status IN ('OPEN', 'ASSIGNED') GROUP BY severity, rule_code",
                                     {org, period})) {
            open += r.integer(2);
            // The rows are per severity and rule, so one severity may come up several times and
            // has to be added up rather than assigned.
            by_severity[r.text(0)] = by_severity.value(r.text(0), int64_t{0}) + r.integer(2);
            by_rule[r.text(1)] = by_rule.value(r.text(1), int64_t{0}) + r.integer(2);
        }
        // The latest scan of any month, not just the one shown.
        auto last = db.row("SELECT created_ms FROM books_audit_runs WHERE org_id = ? ORDER BY id DESC LIMIT 1", {org});
        return Reply::data({{"openCount", open}, {"bySeverity", by_severity}, {"byRule", by_rule},
                            {"lastRun", last ? Json{{"createdAt", sync_iso_time(last->integer(0))}} : Json(nullptr)}});
    }
    Json out = Json::array();
    for (const auto& r : db.rows(std::string(kFindingColumns) + "WHERE org_id = ? AND period_key = ? ORDER BY id", {org, period}))
        out.push_back(finding_json(db, r));
    return Reply::data(out);
}

// The finding's life: OPEN → ASSIGNED → RESOLVED → CLOSED; OPEN or ASSIGNED → DISMISSED; a
// RESOLVED, CLOSED or DISMISSED one reopens. Any other step is refused (409).
Reply audit_finding_action(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    const std::string id = field_text(body, "findingId").value_or("");
    // Looked up under the caller's organisation, so the later statements may use the id alone.
    auto row = db.row(std::string(kFindingColumns) + "WHERE org_id = ? AND id = ?", {caller.org.org_id, id});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Finding not found"};
    const std::string status = row->text(3);
    const auto in = [&](std::initializer_list<const char*> states) {
        return std::any_of(states.begin(), states.end(), [&](const char* s) { return status == s; });
    };
    // COALESCE keeps the earlier note when none is passed, so closing or reopening a finding does
    // not wipe out how it was resolved.
    const auto move = [&](const char* to, std::optional<std::string> note) {
        db.run("UPDATE books_audit_findings SET status = ?, note = COALESCE(?, note) WHERE id = ?", {to, note, id});
    };
    // Always throws, so code after a refuse() runs only when the step is allowed.
    const auto refuse = [&] { throw ApiFailure{409, "CONFLICT", "A finding that is " + status + " does not take \"" + action + "\""}; };
    if (action == "assign") {
        if (!in({"OPEN"})) refuse();
        // The finding goes to whoever makes the call; no other assignee can be named in the
        // request.
        db.run("UPDATE books_audit_findings SET status = 'ASSIGNED', assignee = ? WHERE id = ?", {caller.org.who.user_id, id});
    } else if (action == "resolve") {
        const std::string note = field_text(body, "resolutionNote").value_or("");
        // The note is tested before the state, so a short note gets a 400 even on a finding that
        // could not be resolved anyway.
        if (note.size() < 3) throw ApiFailure{400, "VALIDATION_ERROR", "A resolution note of 3 or more characters is needed"};
        if (!in({"OPEN", "ASSIGNED"})) refuse();
        move("RESOLVED", note);
    } else if (action == "dismiss") {
        if (!in({"OPEN", "ASSIGNED"})) refuse();
        move("DISMISSED", field_text(body, "resolutionNote").value_or("Dismissed without fix"));
    } else if (action == "close") {
        if (!in({"RESOLVED"})) refuse();
        move("CLOSED", std::nullopt);
    } else if (action == "reopen") {
        if (!in({"RESOLVED", "CLOSED", "DISMISSED"})) refuse();
        move("OPEN", std::nullopt);
    } else if (action == "comment") {
        // A comment is accepted in any state and leaves the state as it is.
        const std::string text = field_text(body, "body").value_or("");
        if (text.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "A comment needs text"};
        db.run("INSERT INTO books_audit_comments(finding_id, body, created_ms) VALUES(?,?,?)", {id, text, call.service.now_ms()});
    } else {
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown finding action"};
    }
    // Read again, so the answer shows the new status, the note that was kept and the added
    // comment.
    return Reply::data(finding_json(db, *db.row(std::string(kFindingColumns) + "WHERE id = ?", {id})));
}

// DAILY and WEEKLY are tested and the remaining value counts as a month of 30 days;
// audit_schedule_write has already limited what can be stored.
int64_t cadence_ms(const std::string& cadence) {
    if (cadence == "DAILY") return 24 * kHourMs;
    if (cadence == "WEEKLY") return 7 * 24 * kHourMs;
    return 30 * 24 * kHourMs;
}

Json schedule_json(Database& db, const std::string& org) {
    auto r = db.row("SELECT enabled, cadence, next_ms FROM books_audit_schedule WHERE org_id = ?", {org});
    if (!r) return {{"enabled", false}, {"cadence", "WEEKLY"}, {"nextRunAt", nullptr}};
    // next_ms is stored even for a disabled schedule, but it is shown as null because no run is
    // planned while it is off.
    return {{"enabled", r->flag(0)}, {"cadence", r->text(1)}, {"nextRunAt", r->flag(0) ? Json(sync_iso_time(r->integer(2))) : Json(nullptr)}};
}

Reply audit_schedule_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data(schedule_json(call.db(), caller.org.org_id));
}

Reply audit_schedule_write(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    const Json& body = call.body();
    const std::string cadence = field_text(body, "cadence").value_or("WEEKLY");
    if (cadence != "DAILY" && cadence != "WEEKLY" && cadence != "MONTHLY")
        throw ApiFailure{400, "VALIDATION_ERROR", "cadence must be DAILY, WEEKLY or MONTHLY"};
    // Only an explicit true turns the schedule on; leaving the member out turns it off.
    const bool enabled = member(body, "enabled") == true;
    // The next run is counted from this save, so saving the same settings again moves it forward.
    call.db().run("INSERT INTO books_audit_schedule(org_id, enabled, cadence, next_ms) VALUES(?,?,?,?) ON CONFLICT(org_id) DO UPDATE "
                  "SET enabled = excluded.enabled, cadence = excluded.cadence, next_ms = excluded.next_ms",
                  {caller.org.org_id, enabled, cadence, call.service.now_ms() + cadence_ms(cadence)});
    return Reply::data(schedule_json(call.db(), caller.org.org_id));
}

// ---- certification ----

const std::vector<std::string> kStages = {"SHADOW", "CANARY", "PRODUCTION"};

// An organisation without a stored stage is in SHADOW, the first of kStages.
std::string rollout_stage(Database& db, const std::string& org) {
    auto r = db.row("SELECT stage FROM books_rollout WHERE org_id = ?", {org});
    return r ? r->text(0) : "SHADOW";
}

// The GST the month's tax documents carry against what the GST ledgers hold: a journal typed
// by hand onto a GST account makes the two differ.
std::pair<int64_t, int64_t> gst_register_and_ledgers(Database& db, const std::string& org, const std::string& period) {
    const auto [from, to] = books_month_bounds(period);
    // Output and input tax together. With credit minus debit, output of 18,000 and input of 5,000
    // come to a net 13,000.
    const std::string gst = "l.code IN ('GST_OUT_CGST', 'GST_OUT_SGST', 'GST_OUT_IGST', 'GST_IN_CGST', 'GST_IN_SGST', 'GST_IN_IGST')";
    // The extra condition is appended after the last placeholder and holds none of its own, so the
    // three bound values keep their places.
    const auto sum = [&](const std::string& where) {
        return db.row("SELECT COALESCE(SUM(l.credit_paise - l.debit_paise), 0) FROM books_lines l JOIN books_journals j ON "
                      "j.id = l.journal_id WHERE l.org_id = ? AND " + gst + " AND l.entry_ms >= ? AND l.entry_ms < ?" + where,
                      {org, from, to})
            ->integer(0);
    };
    // First the part posted by sales, returns and purchases, then the whole. A hand-typed debit of
    // 1,000 on a GST account would leave 13,000 in the first and 12,000 in the second.
    return {sum(" AND j.source_type IN ('SALE', 'RETURN', 'PURCHASE')"), sum("")};
}

// Runs the checks and returns the result without storing it: certification_write keeps a copy,
// while autopilot_run uses the status alone.
Json run_certification(Database& db, const std::string& org, int64_t now) {
    const std::string period = books_period_key(now);
    const auto [from, to] = books_month_bounds(period);
    // Looks at the organisation's journals of all months, so one old unbalanced journal blocks the
    // certificate today.
    const int64_t unbalanced = db.row("SELECT COUNT(*) FROM (SELECT journal_id FROM books_lines WHERE org_id = ? GROUP BY journal_id "
                                      "HAVING SUM(debit_paise) <> SUM(credit_paise))",
                                      {org})
                                   ->integer(0);
    // Both statements run up to the end of the current month with no starting point given.
    const Json tb = books_statement(db, org, "trial-balance", std::nullopt, to);
    const Json bs = books_statement(db, org, "balance-sheet", std::nullopt, to);
    // A failed posting that somebody dismissed no longer counts.
    const int64_t failed = db.row("SELECT COUNT(*) FROM books_failed WHERE org_id = ? AND dismissed = 0", {org})->integer(0);
    const auto [register_tax, ledger_tax] = gst_register_and_ledgers(db, org, period);
    ensure_schema(db);
    // Counts open findings of any month, not just the current one.
    const int64_t open_audit = db.row("SELECT COUNT(*) FROM books_audit_findings WHERE org_id = ? AND status IN ('OPEN', 'ASSIGNED')",
                                      {org})
                                   ->integer(0);
    // Each check carries its own ok and severity, and the count below reads nothing else, so a new
    // check takes effect by being added to this list.
    Json checks = Json::array({
        {{"id", "integrity"}, {"ok", unbalanced == 0}, {"label", "Ledger integrity"}, {"severity", "BLOCKER"},
         {"detail", unbalanced == 0 ? "Every journal balances" : std::to_string(unbalanced) + " journal(s) out of balance"}},
        {{"id", "trial-balance"}, {"ok", tb.value("balanced", false)}, {"label", "Trial balance agrees"}, {"severity", "BLOCKER"},
         {"detail", "Debit " + books_money_text(std::stoll(tb.value("totalDebitPaise", std::string("0")))) + " · Credit " +
                        books_money_text(std::stoll(tb.value("totalCreditPaise", std::string("0"))))}},
        {{"id", "balance-sheet"}, {"ok", bs.value("balanced", false)}, {"label", "Balance sheet balances"}, {"severity", "BLOCKER"},
         {"detail", bs.value("balanced", false) ? "Assets = liabilities + equity" : "Assets and liabilities + equity differ"}},
        {{"id", "failed-postings"}, {"ok", failed == 0}, {"label", "No failed postings"}, {"severity", "BLOCKER"},
         {"detail", failed == 0 ? "None" : std::to_string(failed) + " document(s) could not be posted"}},
        {{"id", "gst-register"}, {"ok", register_tax == ledger_tax}, {"label", "GST register agrees with GST ledgers"},
         {"severity", "WARNING"},
         {"detail", "Register " + books_money_text(register_tax) + " · Ledgers " + books_money_text(ledger_tax) + " (" + period + ")"}},
        {{"id", "audit-open"}, {"ok", open_audit == 0}, {"label", "No open audit findings"}, {"severity", "WARNING"},
         {"detail", open_audit == 0 ? "None" : std::to_string(open_audit) + " open finding(s)"}},
    });
    int64_t blockers = 0, warnings = 0;
    // The conditional picks which of the two counters to raise: a failed check that is not a
    // BLOCKER counts as a warning.
    for (const auto& c : checks)
        if (!c["ok"].get<bool>()) (c["severity"] == "BLOCKER" ? blockers : warnings) += 1;
    // Blockers take precedence: one blocker and three warnings give FAIL, three warnings alone
    // give WARN.
    const std::string status = blockers ? "FAIL" : warnings ? "WARN" : "PASS";
    // The checksum covers the checks' JSON text, so a different result or detail gives a different
    // value.
    const Json summary = {{"blockerCount", blockers}, {"warningCount", warnings}, {"evidenceChecksum", secrets::sha256_hex(checks.dump())}};
    return {{"status", status}, {"checks", checks}, {"summary", summary}};
}

// Returns null when certification has never been run, which callers must test before reading the
// status.
Json latest_certification(Database& db, const std::string& org) {
    auto r = db.row("SELECT status, created_ms, checks, summary, slos FROM books_certifications WHERE org_id = ? ORDER BY id DESC LIMIT 1",
                    {org});
    if (!r) return nullptr;
    return {{"status", r->text(0)}, {"createdAt", sync_iso_time(r->integer(1))}, {"checksJson", Json::parse(r->text(2), nullptr, false)},
            {"summaryJson", stored_object(r->text(3))}, {"slosJson", stored_object(r->text(4))}};
}

Reply certification_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data({{"latest", latest_certification(call.db(), caller.org.org_id)},
                        {"rollout", {{"stage", rollout_stage(call.db(), caller.org.org_id)}}}});
}

// Promotion moves one stage at a time and only on the last run: CANARY needs a run without
// blockers, PRODUCTION a clean PASS.
Reply certification_write(Call& call) {
    const ShopCaller caller = books_caller(call, Need::OrgManage);  // settings.manage: the owner
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string action = field_text(call.body(), "action").value_or("");
    if (action == "run") {
        // The steady clock measures the length because it is not moved by changes to the system
        // time; the date of the run comes from the service's clock.
        const auto started = std::chrono::steady_clock::now();
        const Json result = run_certification(db, org, call.service.now_ms());
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // Going over 5000 ms is recorded with the run but does not change its status.
        const Json slos = {{"totalRunMs", ms}, {"withinBudget", ms <= 5000}};
        db.run("INSERT INTO books_certifications(org_id, status, created_ms, checks, summary, slos) VALUES(?,?,?,?,?,?)",
               {org, result["status"].get<std::string>(), call.service.now_ms(), result["checks"].dump(), result["summary"].dump(),
                slos.dump()});
        return Reply::data({{"latest", latest_certification(db, org)}, {"rollout", {{"stage", rollout_stage(db, org)}}}}, 201);
    }
    if (action != "promote") throw ApiFailure{400, "VALIDATION_ERROR", "Unknown certification action"};
    const std::string target = field_text(call.body(), "targetStage").value_or("");
    const std::string stage = rollout_stage(db, org);
    // The position of the current stage. From SHADOW only CANARY is next, so a direct request for
    // PRODUCTION is refused. PRODUCTION is last and has no next, and a stored stage missing from
    // the list ends up past the end and is refused too.
    const auto at = std::find(kStages.begin(), kStages.end(), stage) - kStages.begin();
    if (at + 1 >= static_cast<long>(kStages.size()) || kStages[at + 1] != target)
        throw ApiFailure{409, "CONFLICT", "The rollout moves one stage at a time, from " + stage};
    // The last stored run decides; promotion does not run the checks again. Books changed since
    // then need a new run before the promotion reflects them.
    const Json latest = latest_certification(db, org);
    if (latest.is_null()) throw ApiFailure{409, "CERTIFICATION_REQUIRED", "Run certification before promoting"};
    if (latest["status"] == "FAIL") throw ApiFailure{409, "CERTIFICATION_FAILED", "Resolve blockers before promoting. Re-run certification after fixes."};
    // WARN is enough for CANARY, as the test above stops only FAIL.
    if (target == "PRODUCTION" && latest["status"] != "PASS")
        throw ApiFailure{409, "CERTIFICATION_WARNINGS", "PRODUCTION requires PASS (no warnings). Clear warnings first."};
    db.run("INSERT INTO books_rollout(org_id, stage) VALUES(?,?) ON CONFLICT(org_id) DO UPDATE SET stage = excluded.stage", {org, target});
    return Reply::data({{"latest", latest}, {"rollout", {{"stage", target}}}});
}

// ---- maker-checker ----

Json maker_checker(Database& db, const std::string& org) {
    auto r = db.row("SELECT enabled, threshold_paise, self_approve FROM books_maker_checker WHERE org_id = ?", {org});
    // With no row, the policy is off, the threshold is 0 and self-approval is not allowed.
    return {{"enabled", r && r->flag(0)}, {"journalThresholdPaise", paise(r ? r->integer(1) : 0)}, {"allowSelfApprove", r && r->flag(2)}};
}

// Tells the pages what the caller's role may do. The list is worked out here from the role for
// display; the handlers make their own check through books_caller, so a change to one needs the
// same change in the other.
Reply permissions_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    Json caps = Json::array();
    const std::string role = caller.org.role;
    // An owner also counts as an accountant, so the owner's list contains the accountant's.
    const bool owner = role == "OWNER", accountant = owner || role == "ACCOUNTANT";
    caps.push_back("accounts.view");
    caps.push_back("audit.view");
    caps.push_back("report.export");
    if (accountant)
        for (const char* c : {"accounts.journal", "accounts.gst_export", "accounts.einvoice", "accounts.reconciliation", "accounts.assets",
                              "accounts.loans", "accounts.tds"})
            caps.push_back(c);
    if (owner)
        for (const char* c : {"accounts.period_lock", "accounts.manage_coa", "accounts.approve", "settings.manage"}) caps.push_back(c);
    return Reply::data({{"capabilities", caps}, {"makerChecker", maker_checker(call.db(), caller.org.org_id)}});
}

Reply permissions_write(Call& call) {
    const ShopCaller caller = books_caller(call, Need::OrgManage);  // settings.manage
    ensure_schema(call.db());
    const Json& body = call.body();
    // Required even when the policy is being switched off, since a missing amount is refused.
    const int64_t threshold = body_paise(body, "journalThresholdPaise");
    if (threshold < 0) throw ApiFailure{400, "VALIDATION_ERROR", "journalThresholdPaise must not be negative"};
    // Replaces the whole policy: a switch left out of the request is stored as off, not kept as it
    // was.
    call.db().run("INSERT INTO books_maker_checker(org_id, enabled, threshold_paise, self_approve) VALUES(?,?,?,?) ON CONFLICT(org_id) "
                  "DO UPDATE SET enabled = excluded.enabled, threshold_paise = excluded.threshold_paise, "
                  "self_approve = excluded.self_approve",
                  {caller.org.org_id, member(body, "enabled") == true, threshold, member(body, "allowSelfApprove") == true});
    return Reply::data({{"makerChecker", maker_checker(call.db(), caller.org.org_id)}});
}

}  // namespace

// The typed form of the policy for code outside this file, such as the approval routes. It creates
// the tables itself because such callers may be the first to need them, and returns a
// default-constructed policy when nothing is stored.
BooksMakerChecker books_maker_checker(Database& db, const std::string& org) {
    ensure_schema(db);
    auto r = db.row("SELECT enabled, threshold_paise, self_approve FROM books_maker_checker WHERE org_id = ?", {org});
    if (!r) return {};
    return {r->flag(0), r->integer(1), r->flag(2)};
}

namespace {

// ---- GST autopilot ----

const std::vector<std::string> kAutopilotSwitches = {"enabled", "autoDraft", "autoFreezeWhenClean", "autoExportJson",
                                                     "block3bOn2bIssues", "notifyOnExceptions", "autoFileSandbox"};

// Returns the switches and the state of the last run. Stored values are laid over the defaults, so
// a switch missing from an older stored row still has a value.
std::pair<Json, Json> autopilot(Database& db, const std::string& org) {
    Json config = Json::object(), status = {{"lastRunAt", nullptr}, {"periodKey", nullptr}, {"lastOutcome", nullptr},
                                            {"actions", Json::array()}};
    // Three switches start on and the others off. They have no effect until "enabled" is turned
    // on.
    for (const auto& k : kAutopilotSwitches) config[k] = k == "autoDraft" || k == "block3bOn2bIssues" || k == "notifyOnExceptions";
    config["enabled"] = false;
    if (auto r = db.row("SELECT config, status FROM books_gst_autopilot WHERE org_id = ?", {org})) {
        config.update(stored_object(r->text(0)));
        status.update(stored_object(r->text(1)));
    }
    return {config, status};
}

// Writes both parts, so a caller that changes one must pass the other as it was read.
void save_autopilot(Database& db, const std::string& org, const Json& config, const Json& status) {
    db.run("INSERT INTO books_gst_autopilot(org_id, config, status) VALUES(?,?,?) ON CONFLICT(org_id) DO UPDATE SET "
           "config = excluded.config, status = excluded.status",
           {org, config.dump(), status.dump()});
}

Reply autopilot_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    auto [config, status] = autopilot(call.db(), caller.org.org_id);
    return Reply::data({{"config", config}, {"status", status}});
}

Reply autopilot_write(Call& call) {
    const ShopCaller caller = books_caller(call, Need::OrgManage);  // settings.manage
    ensure_schema(call.db());
    auto [config, status] = autopilot(call.db(), caller.org.org_id);
    // Goes through the known names, not the request's, so an unknown member cannot get into the
    // stored settings. A null or missing one keeps its value.
    for (const auto& k : kAutopilotSwitches) {
        const Json& v = member(call.body(), k.c_str());
        if (v.is_null()) continue;
        if (!v.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", k + " must be true or false"};
        config[k] = v;
    }
    // The status goes back unchanged, since changing the switches is not a run.
    save_autopilot(call.db(), caller.org.org_id, config, status);
    return Reply::data({{"config", config}, {"status", status}});
}

// A run checks what a return needs before it may be drafted: a valid GSTIN, balanced books,
// nothing left unposted, the items' HSN/SAC codes, the period's open audit findings. It drafts
// nothing itself; the outcome says whether the period is clean for preparation.
Reply autopilot_run(Call& call) {
    const ShopCaller caller = books_caller(call, Need::OrgManage);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string period = period_param(call);
    auto [config, status] = autopilot(db, org);
    // A skipped run answers normally and saves nothing, so the status still describes the last run
    // that did its checks.
    if (config["enabled"] != true) return Reply::data({{"skipped", true}, {"reason", "autopilot disabled"}, {"periodKey", period}});
    // Fifteen characters: two digits, five letters, four digits, a letter, one of 1-9 or A-Z, the
    // letter Z and a final digit or letter. This tests the form only; the check character is not
    // calculated.
    static const std::regex gstin_form("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$");
    if (!std::regex_match(purchases::shop_gstin(db, org), gstin_form))
        return Reply::data({{"skipped", true}, {"reason", "no valid gstin"}, {"periodKey", period}});
    Json actions = Json::array();
    const int64_t now = call.service.now_ms();
    // Runs before the scan below, so its count of open audit findings comes from earlier scans.
    const Json cert = run_certification(db, org, now);
    actions.push_back(std::string("Books check ") + cert["status"].get<std::string>());
    int64_t missing = 0;
    for (const auto& item : docs(db, org, "inventory"))
        if (!field_text(item, "hsnSac")) ++missing;
    actions.push_back(missing ? std::to_string(missing) + " item(s) without HSN/SAC" : std::string("HSN/SAC complete"));
    // A full scan that stores its findings and a run, just as a scan started from the audit page
    // does.
    const int64_t findings = run_audit(db, org, period, now);
    actions.push_back(std::to_string(findings) + " audit finding(s)");
    if (config["autoDraft"] == true) actions.push_back("Drafting left to Return prep");
    // All three must hold, and a certification of WARN is not enough. The scan's count includes
    // findings dismissed earlier, so a dismissed finding still leads to NEEDS_REVIEW.
    const bool clean = cert["status"] == "PASS" && missing == 0 && findings == 0;
    const std::string outcome = clean ? "CLEAN" : "NEEDS_REVIEW";
    // Replaced as a whole, so the actions of the previous run do not pile up.
    status = {{"lastRunAt", sync_iso_time(now)}, {"periodKey", period}, {"lastOutcome", outcome}, {"actions", actions}};
    save_autopilot(db, org, config, status);
    return Reply::data({{"skipped", false}, {"periodKey", period}, {"outcome", outcome}, {"actions", actions}});
}

}  // namespace

// Gathers the state of the controls for one organisation by reading what earlier runs stored; it
// starts no check or scan itself.
Json books_control_status(Database& db, const std::string& org) {
    ensure_schema(db);
    Json out = Json::object();
    const Json latest = latest_certification(db, org);
    // A status that never ran has no `status` member (the pages read a missing one as "Not run").
    out["certification"] = {{"rolloutStage", rollout_stage(db, org)}};
    if (!latest.is_null()) out["certification"]["status"] = latest["status"];
    auto [config, status] = autopilot(db, org);
    // The saved status with the current switch added, so turning the autopilot off shows at once
    // although the last run's outcome remains.
    Json pilot = status;
    pilot["enabled"] = config["enabled"];
    out["gstAutopilot"] = pilot;
    Json compliance = Json::object();
    // Open findings of all months, counted per rule. A rule with none has no member here, while
    // auditOpen below gives 0.
    for (const auto& r : db.rows("SELECT rule_code, COUNT(*) FROM books_audit_findings WHERE org_id = ? AND status IN ('OPEN', "
                                 "'ASSIGNED') GROUP BY rule_code",
                                 {org}))
        compliance[r.text(0)] = r.integer(1);
    const int64_t open = db.row("SELECT COUNT(*) FROM books_audit_findings WHERE org_id = ? AND status IN ('OPEN', 'ASSIGNED')", {org})->integer(0);
    out["complianceTrust"] = {{"compliance", compliance}, {"auditOpen", open}};
    // The organisation's accounting switches, as its settings keep them (both off when unset).
    Json settings = Json::object();
    if (auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org}))
        settings = Json::parse(row->text(0), nullptr, false);
    const Json& flags = settings.is_object() ? member(settings, "accountingFlags") : settings;
    out["accountingFlags"] = {{"complianceGuardEnabled", member(flags, "complianceGuardEnabled") == true},
                              {"newPostingCoordinator", member(flags, "newPostingCoordinator") == true}};
    return out;
}

// Makes the file's own rounding available to other code, so amounts agree to the paisa: 1,234,567
// at 200 basis points is 24,691.34 and becomes 24,691.
int64_t books_tds_amount(int64_t base_paise, int64_t rate_bps) { return tds_amount(base_paise, rate_bps); }

// Issues the IRN, and where the value calls for it the e-way bill, for a sale just made. It
// returns without a word when the bill does not qualify, because a refusal here must not stop the
// sale.
void auto_issue_sale_documents(Database& db, const std::string& org, const Json& sale, int64_t now_ms) {
    const std::string kind = field_text(sale, "invoiceKind").value_or("TAX");
    // Tested first, so bills to consumers cost no query at all.
    if (kind != "TAX" || !field_text(sale, "customerGstin")) return;
    ensure_schema(db);
    const IrpConfig config = irp_config(db, org);
    if (!config.auto_issue) return;
    const std::string sale_id = id_of(member(sale, "id"));
    // Any earlier row stops the automatic path, whether GENERATED, PENDING or CANCELLED; a retry
    // is left to einvoice_create.
    if (sale_id.empty() || db.row("SELECT 1 FROM books_einvoices WHERE org_id = ? AND sale_id = ?", {org, sale_id})) return;
    // The bill is kept whatever the IRP answers: a refusal stays among the attempts for the books.
    if (issue_irn(db, org, sale_id, sale, config, now_ms)) return;
    // issue_eway tests the threshold too, but logs a refusal. Testing here first keeps ordinary
    // small bills out of the list of attempts.
    if (rupees_to_paise(member(sale, "totalRupees")) >= config.threshold * 100)
        issue_eway(db, org, sale_id, sale, config, kDefaultDistanceKm, std::nullopt, now_ms);
}

// Fills the demo's TDS events through record_tds, the same path as entered ones, so the events and
// their journals follow the same rules.
void seed_books_controls_demo(Database& db, const std::string& org, const Json& organization, int64_t now_ms) {
    const Json& seed = member(organization, "booksControls");
    if (!seed.is_object()) return;
    ensure_schema(db);
    for (const auto& e : member(seed, "tdsEvents").is_array() ? member(seed, "tdsEvents") : Json::array()) {
        TdsRecord r;
        r.section = field_text(e, "sectionCode").value_or("");
        r.base = body_paise(e, "basePaise");
        // A missing daysAgo means now. The date decides both the section's rate and the month in
        // which the event appears.
        r.at_ms = now_ms - static_cast<int64_t>(field_number(e, "daysAgo").value_or(0)) * 24 * kHourMs;
        r.narration = field_text(e, "narration").value_or("");
        r.party = field_text(e, "partyName").value_or("");
        // The professional's bill itself, owed to the party, before the tax withheld from it.
        if (auto bill = field_text(e, "billNarration"))
            post_books_journal(db, org, "MANUAL", "seed-tds-bill:" + r.section + ":" + r.party, r.at_ms, *bill,
                               {{"EXPENSE", r.base, 0, ""}, {"AP", 0, r.base, r.party}}, now_ms);
        // Posts after the bill above, to the same party. A bill of 5,000,000 paise credits AP, and
        // tax of 500,000 at 1000 basis points debits it, which leaves 4,500,000 owed.
        record_tds(db, org, r, true, now_ms);
    }
}

// On these paths the PATCH handlers merge the request into what is stored, while the PUT handlers
// replace the whole setting. The POST on irp/config also merges.
void add_shop_books_control_routes(Router& router) {
    router.add("GET", "/api/v1/gst/hsn-sac", hsn_verify);
    router.add("POST", "/api/v1/gst/hsn-sac", hsn_decision);
    router.add("GET", "/api/v1/tds", tds_read);
    router.add("POST", "/api/v1/tds", tds_write);
    router.add("GET", "/api/v1/tds/automation", tds_automation_read);
    router.add("PATCH", "/api/v1/tds/automation", tds_automation_write);
    router.add("GET", "/api/v1/gst/irp/config", irp_config_read);
    router.add("POST", "/api/v1/gst/irp/config", irp_config_write);
    router.add("GET", "/api/v1/gst/irp/attempts", irp_attempts);
    router.add("POST", "/api/v1/gst/irp/cancel", irp_cancel);
    router.add("GET", "/api/v1/books/sales/lookup", sale_lookup);
    router.add("GET", "/api/v1/books/einvoice", einvoice_list);
    router.add("POST", "/api/v1/books/einvoice", einvoice_create);
    router.add("POST", "/api/v1/books/eway", eway_create);
    router.add("GET", "/api/v1/audit/rules", audit_rules);
    router.add("GET", "/api/v1/audit/runs", audit_runs_read);
    router.add("POST", "/api/v1/audit/runs", audit_run);
    router.add("GET", "/api/v1/audit/findings", audit_findings_read);
    router.add("POST", "/api/v1/audit/findings", audit_finding_action);
    router.add("GET", "/api/v1/audit/schedule", audit_schedule_read);
    router.add("PUT", "/api/v1/audit/schedule", audit_schedule_write);
    router.add("GET", "/api/v1/books/certification", certification_read);
    router.add("POST", "/api/v1/books/certification", certification_write);
    router.add("GET", "/api/v1/accounting/permissions", permissions_read);
    router.add("PUT", "/api/v1/accounting/permissions", permissions_write);
    router.add("GET", "/api/v1/gst/automation", autopilot_read);
    router.add("PATCH", "/api/v1/gst/automation", autopilot_write);
    router.add("POST", "/api/v1/gst/automation/run", autopilot_run);
}

}  // namespace kx::cloud::shop
