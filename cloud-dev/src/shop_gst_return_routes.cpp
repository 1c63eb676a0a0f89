// Preparing and filing the month's GST returns over the registers the ledger holds: the pre-flight
// compliance check, return files for the accountant (JSON, PDF, a spreadsheet), preparations that
// move DRAFT → REVIEWED → FROZEN → FILED_RECORD and never skip a step, filing on a sandbox portal
// adapter that reaches no government system, the import of the portal's GSTR-2B and IMS lists and
// their verification against the purchase register, and the bill ↔ order ↔ receipt match.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "gstin.hpp"
#include "purchase_posting.hpp"
#include "sync_service.hpp"
#include "zip_writer.hpp"

namespace kx::cloud::shop {

namespace {

// Serves the month's GST return work as request handlers over one Database. A request is resolved
// to a caller's organisation and a "YYYY-MM" period key; figures come from the ledger's register,
// while the gst_ tables keep preparations, filings, exports, imports, verification runs and
// acknowledgements. A draft stores the pre-flight issues, freezing reads them back, and both
// filing and a guarded export depend on the frozen status. A GSTR-2B import must come before a
// verification, whose newest stored run then feeds the issues view, the findings and the GSTR3B
// warning.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS gst_preparations(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, artifact TEXT NOT NULL,
  status TEXT NOT NULL, parent_id INTEGER, issues TEXT NOT NULL, ack TEXT, filed_ms INTEGER, updated_ms INTEGER NOT NULL,
  UNIQUE(org_id, period_key, artifact));
CREATE TABLE IF NOT EXISTS gst_filings(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, artifact TEXT NOT NULL,
  operation TEXT NOT NULL, status TEXT NOT NULL, arn TEXT, error TEXT, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gst_exports(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, return_type TEXT NOT NULL,
  format TEXT NOT NULL, gstin TEXT, payload TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gst_2b_imports(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, kind TEXT NOT NULL,
  file_name TEXT NOT NULL, records TEXT NOT NULL, imported_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gst_2b_runs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, period_key TEXT NOT NULL, summary TEXT NOT NULL,
  issues TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gst_finding_acks(
  org_id TEXT NOT NULL, finding_id TEXT NOT NULL, reason TEXT NOT NULL, at_ms INTEGER NOT NULL,
  PRIMARY KEY(org_id, finding_id));
CREATE TABLE IF NOT EXISTS gst_match_approvals(
  org_id TEXT NOT NULL, purchase_id TEXT NOT NULL, at_ms INTEGER NOT NULL, PRIMARY KEY(org_id, purchase_id));
)SQL";

// Every CREATE is IF NOT EXISTS, so this can run on each request and costs little once the tables
// are there. For the same reason an edit to the text above does not change a table that already
// exists: a new column would need its own ALTER TABLE.
void ensure_schema(Database& db) { db.exec(kSchema); }

// Money goes out as a decimal string, 12345 paise as "12345", because many JSON readers hold
// numbers as doubles and lose exactness above 2^53. Code that reads such a field back goes through
// paise_value.
Json paise(int64_t v) { return std::to_string(v); }

// "2026-12" from "122026" (the returns' own period form), and back.
std::string key_of_period(const std::string& mmyyyy) {
    // The month must be 01 to 12 and exactly four year digits must follow, so "132026" and "12026"
    // are both refused with a 400. The two substr calls below rely on that fixed length of six.
    if (!std::regex_match(mmyyyy, std::regex("^(0[1-9]|1[0-2])[0-9]{4}$")))
        throw ApiFailure{400, "VALIDATION_ERROR", "period must be MMYYYY"};
    // For "122026", substr(2, 4) is "2026" and substr(0, 2) is "12", giving "2026-12". Keys in
    // this form sort by time as plain text.
    return mmyyyy.substr(2, 4) + "-" + mmyyyy.substr(0, 2);
}
// Does no checking of its own: the key must already be "YYYY-MM". "2026-12" gives "12" from
// position 5 and "2026" from position 0, so "122026"; a key shorter than five characters would
// make substr throw.
std::string period_of_key(const std::string& key) { return key.substr(5, 2) + key.substr(0, 4); }

// Looks for the month in a fixed order: periodKey in the query, periodKey in the body, then period
// in the query and period in the body, the last two turned from MMYYYY. An empty periodKey counts
// as not sent. With no month sent anywhere, the empty key goes on to the bounds check like any
// other bad key.
std::string period_key_param(Call& call) {
    std::string key = param(call, "periodKey").value_or(field_text(call.body(), "periodKey").value_or(""));
    if (key.empty()) {
        if (auto p = param(call, "period")) key = key_of_period(*p);
        else if (auto b = field_text(call.body(), "period")) key = key_of_period(*b);
    }
    books_month_bounds(key);  // refuses what is no month
    return key;
}

// Settings that are absent, are not valid JSON or hold something other than an object all come
// back as an empty object. The third argument of parse turns exceptions off, so broken text yields
// a discarded value that fails is_object rather than failing the request.
Json org_settings(Database& db, const std::string& org) {
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org});
    Json settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

// Only the JSON value true switches the guard on; a missing flag, the text "true" or the number 1
// leaves it off. The settings object is a temporary, so the nested lookups have to finish inside
// this one expression.
bool guard_on(Database& db, const std::string& org) {
    return member(member(org_settings(db, org), "accountingFlags"), "complianceGuardEnabled") == true;
}

// ---- the month's documents ----

struct InwardDoc {
    // The fields describe one posted purchase. The number is the supplier's bill number, or the
    // shop's own purchase number when the bill has none, and the date is cut to its first ten
    // characters, such as "2026-12-05".
    std::string purchase_id, number, gstin, supplier, date;
    int64_t tax = 0;
};

// The registered suppliers' bills the ledger holds for the month, with their tax as posted.
std::vector<InwardDoc> inward_b2b(Database& db, const std::string& org, const std::string& key) {
    // The month is a half-open range: a journal entered at exactly `from` belongs to it and one at
    // exactly `to` belongs to the next, so no entry falls in two months.
    const auto [from, to] = books_month_bounds(key);
    std::vector<InwardDoc> out;
    // Sums debit minus credit over the three input tax codes for each journal, so a credit on such
    // a line reduces the credit claimed. Debits of 900 and 900 paise give 1800. The filter on
    // codes also means that a purchase journal without any input tax line forms no group and is
    // not listed at all.
    for (const auto& row : db.rows("SELECT j.source_id, SUM(l.debit_paise - l.credit_paise) FROM books_journals j JOIN books_lines l "
                                   "ON l.journal_id = j.id WHERE j.org_id = ? AND j.source_type = 'PURCHASE' AND j.entry_ms >= ? "
                                   "AND j.entry_ms < ? AND l.code IN ('GST_IN_CGST', 'GST_IN_SGST', 'GST_IN_IGST') GROUP BY j.id "
                                   "ORDER BY j.entry_ms, j.id",
                                   {org, from, to})) {
        // A journal can outlive its purchase document; without the document there is no bill
        // number or GSTIN to match on, so the row is passed over.
        auto purchase = doc(db, org, "purchases", row.text(0));
        if (!purchase) continue;
        const Json& supplier = member(*purchase, "supplier");
        std::string gstin = field_text(supplier, "gstNumber").value_or("");
        // The GSTIN kept on the purchase itself comes first, and the supplier's own record is read
        // only when the purchase carries none. If both are empty the supplier counts as
        // unregistered and the bill stays out of the list, since GSTR-2B is matched by GSTIN.
        if (gstin.empty())
            if (auto s = doc(db, org, "suppliers", id_of(member(*purchase, "supplierId")))) gstin = field_text(*s, "gstNumber").value_or("");
        if (gstin.empty()) continue;
        out.push_back({row.text(0), field_text(*purchase, "billNumber").value_or(field_text(*purchase, "purchaseNumber").value_or("")),
                       gstin, field_text(supplier, "name").value_or(""), field_text(*purchase, "purchaseDate").value_or("").substr(0, 10),
                       row.integer(1)});
    }
    return out;
}

// Tax bills of the month that no journal carries, so the register (and any return) would miss them.
int64_t tax_bills_outside_register(Database& db, const std::string& org, const std::string& key) {
    // Walks all of the organisation's sales and keeps those created in the half-open month range.
    // A sale whose creation time can't be read is not counted.
    const auto [from, to] = books_month_bounds(key);
    int64_t n = 0;
    for (const auto& sale : docs(db, org, "sales")) {
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || *at < from || *at >= to) continue;
        // A sale without an invoiceKind counts as a tax bill, so older or incomplete documents are
        // reported as missing from the register and not silently left out. Cancelled bills are
        // skipped because they owe no journal.
        if (field_text(sale, "invoiceKind").value_or("TAX") != "TAX") continue;
        if (field_text(sale, "status").value_or("") == "CANCELLED") continue;
        if (!books_journal_of(db, org, "SALE", id_of(member(sale, "id")))) ++n;
    }
    return n;
}

// Looks at the whole inventory, not at what was sold in the month, so the same count appears for
// whichever period is asked. An item passes when either it or its product carries the code.
int64_t items_without_hsn(Database& db, const std::string& org) {
    int64_t n = 0;
    for (const auto& item : docs(db, org, "inventory"))
        if (!field_text(item, "hsnSac") && !field_text(member(item, "product"), "hsnSac")) ++n;
    return n;
}

// The highest id is the newest run, since ids only grow under AUTOINCREMENT. Earlier runs stay in
// the table but have no say in the findings, the issues view or the GSTR3B warning. The id is
// turned into text here, and findings_read builds its finding ids from it.
std::optional<Json> latest_run(Database& db, const std::string& org, const std::string& key) {
    auto row = db.row("SELECT id, summary, issues, created_ms FROM gst_2b_runs WHERE org_id = ? AND period_key = ? ORDER BY id DESC LIMIT 1",
                      {org, key});
    if (!row) return std::nullopt;
    return Json{{"id", std::to_string(row->integer(0))}, {"summaryJson", Json::parse(row->text(1))},
                {"issues", Json::parse(row->text(2))}, {"createdAt", sync_iso_time(row->integer(3))}};
}

// The stored issues leave matched invoices out, so their number is the number of open ones. A
// month that was never verified gives 0 and hence no warning. Acknowledged findings still count,
// because gst_finding_acks is not consulted here.
int64_t open_2b_issues(Database& db, const std::string& org, const std::string& key) {
    auto run = latest_run(db, org, key);
    return run ? static_cast<int64_t>((*run)["issues"].size()) : 0;
}

// An empty result means that no draft was ever made, which is different from any stored status.
// Callers compare the optional directly with a text, and an empty optional is unequal to every
// text, so "not drafted" fails those checks along with the wrong states.
std::optional<std::string> preparation_status(Database& db, const std::string& org, const std::string& key, const std::string& artifact) {
    auto row = db.row("SELECT status FROM gst_preparations WHERE org_id = ? AND period_key = ? AND artifact = ?", {org, key, artifact});
    if (!row) return std::nullopt;
    return row->text(0);
}

// A filed return still counts as frozen, so its file can be exported again after filing while the
// guard is on.
bool frozen(const std::optional<std::string>& status) { return status && (*status == "FROZEN" || *status == "FILED_RECORD"); }

// Whether the return's own preparation is frozen (or filed); a return type without a preparation
// of its own counts as frozen once any preparation of the month is.
bool return_frozen(Database& db, const std::string& org, const std::string& key, const std::string& type) {
    // These four are the types that kArtifacts can prepare, and the two lists have to stay in
    // step. For the others, such as GSTR2B, any frozen or filed preparation of the month is
    // enough.
    static const std::set<std::string> prepared = {"GSTR1", "GSTR3B", "GSTR1A", "GSTR9"};
    if (prepared.count(type)) return frozen(preparation_status(db, org, key, type));
    return db.row("SELECT 1 FROM gst_preparations WHERE org_id = ? AND period_key = ? AND status IN ('FROZEN', 'FILED_RECORD')", {org, key})
        .has_value();
}

// The page's link carries the month as MMYYYY, so the stored key is turned round: "2026-12"
// becomes period=122026.
std::string books_link(const std::string& area, const std::string& section, const std::string& key) {
    return "/books?area=" + area + "&section=" + section + "&period=" + period_of_key(key);
}

// Gathers the results of one check. Each add puts the full entry, with severity and link, on the
// checklist, and a short one with only code and message on either blockers or warnings. The
// checklist therefore has as many entries as the other two together, in the order the checks ran.
struct Preflight {
    Json checklist = Json::array(), blockers = Json::array(), warnings = Json::array();
    void add(const std::string& code, bool blocker, const std::string& message, const std::string& link) {
        checklist.push_back({{"code", code}, {"severity", blocker ? "BLOCKER" : "WARNING"}, {"message", message}, {"deepLinkRoute", link}});
        (blocker ? blockers : warnings).push_back({{"code", code}, {"message", message}});
    }
    Json json() const { return {{"checklist", checklist}, {"blockers", blockers}, {"warnings", warnings}}; }
};

// What stands between the month's books and a return file. With `with_guard`, the compliance
// guard's own demand (a frozen preparation) is among the blockers; a draft's validation leaves it
// out, since freezing is how the draft meets it.
Preflight preflight_of(Database& db, const std::string& org, const std::string& key, const std::string& type, bool with_guard) {
    Preflight p;
    // A missing GSTIN and a malformed one have separate codes, and the else keeps an empty value
    // from being reported under both.
    const std::string gstin = purchases::shop_gstin(db, org);
    if (gstin.empty())
        p.add("GSTIN_MISSING", true, "Shop GSTIN is missing — add it under Invoice settings → Tax invoice.", "/invoices/settings");
    else if (!valid_gstin(gstin))
        p.add("GSTIN_INVALID", true, "Shop GSTIN " + gstin + " fails its format or check character.", "/invoices/settings");
    // Only the two returns built on outward tax need every tax bill in the register. A count of
    // zero makes the inner condition false, so nothing is added; the same pattern is used for the
    // two warnings below.
    if (type == "GSTR1" || type == "GSTR3B")
        if (const int64_t n = tax_bills_outside_register(db, org, key))
            p.add("TAX_BILLS_OUTSIDE_REGISTER", true,
                  std::to_string(n) + " tax bill(s) of " + key + " are not in the tax register — post them to the books.",
                  books_link("accounts", "posting-queue", key));
    // The cheap flag is tested first, so a draft's validation neither reads the settings nor asks
    // for the frozen state. If this blocker were stored on a draft, freeze would refuse it for not
    // being frozen yet and no preparation could ever get past that step.
    if (with_guard && guard_on(db, org) && !return_frozen(db, org, key, type))
        p.add("PREPARATION_NOT_FROZEN", true, "Compliance guard is on and no frozen " + type + " preparation exists for " + key + ".",
              books_link("gst", "return-prep", key));
    if (type == "GSTR1")
        if (const int64_t n = items_without_hsn(db, org))
            p.add("HSN_SAC_MISSING", false, std::to_string(n) + " item(s) have no HSN/SAC code.", books_link("gst", "hsn", key));
    // Taken from the latest verification run, so the number moves only when the month is verified
    // again, not when a purchase is corrected.
    if (type == "GSTR3B")
        if (const int64_t n = open_2b_issues(db, org, key))
            p.add("GSTR2B_OPEN_ISSUES", false, std::to_string(n) + " GSTR-2B reconciliation issue(s) are open for " + key + ".",
                  books_link("accounts", "input-reconciliation", key));
    return p;
}

// Asks with the guard included, so the page sees the same blockers that export_return would raise
// for this type. Without a returnType it checks GSTR1.
Reply preflight(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    const std::string key = period_key_param(call);
    const std::string type = param(call, "returnType").value_or("GSTR1");
    return Reply::data(preflight_of(call.db(), caller.org.org_id, key, type, true).json());
}

// ---- preparations and filing ----

struct Artifact {
    const char* type;
    bool optional;
};
// The list fixes both what artifact_param accepts and the order in which applicability answers.
// The optional flag is only passed on to the page and blocks nothing here.
const std::vector<Artifact> kArtifacts = {{"GSTR1", false}, {"GSTR3B", false}, {"GSTR1A", true}, {"GSTR9", true}};

// Gives whether a type can be prepared for the month, and the sentence shown for it. Three types
// apply to every month; what is left is GSTR9, which applies only when the key ends in "03", so
// "2027-03" is accepted and "2027-02" is refused with the reason.
std::pair<bool, std::string> applicable(const std::string& type, const std::string& key) {
    if (type == "GSTR1") return {true, "Outward supplies of a regular monthly filer."};
    if (type == "GSTR3B") return {true, "Monthly summary return and payment of tax."};
    if (type == "GSTR1A") return {true, "Amends the month's GSTR-1 after it is filed, before GSTR-3B."};
    const bool march = key.substr(5, 2) == "03";
    return {march, march ? "Annual return for the financial year ending this March."
                         : "Annual return; prepared for the period ending in March."};
}

// Reads its columns by position: id, artifact, status, issues, ack, filed_ms, parent_id. Both
// SELECT statements that feed it list them in that order, and a change to one must be made to all
// three. The acknowledgement and filing time start as null so the keys are present before anything
// is filed.
Json preparation_json(const Row& r) {
    Json p = {{"id", std::to_string(r.integer(0))}, {"artifactType", r.text(1)}, {"status", r.text(2)},
              {"validationIssuesJson", Json::parse(r.text(3))}, {"filedAt", nullptr}, {"filedAckJson", nullptr},
              {"parentPreparationId", r.is_null(6) ? Json(nullptr) : Json(std::to_string(r.integer(6)))}};
    if (!r.is_null(4)) p["filedAckJson"] = Json::parse(r.text(4));
    if (!r.is_null(5)) p["filedAt"] = sync_iso_time(r.integer(5));
    return p;
}

Json preparations(Database& db, const std::string& org, const std::string& key) {
    Json out = Json::array();
    for (const auto& r : db.rows("SELECT id, artifact, status, issues, ack, filed_ms, parent_id FROM gst_preparations WHERE org_id = ? "
                                 "AND period_key = ? ORDER BY id",
                                 {org, key}))
        out.push_back(preparation_json(r));
    return out;
}

Reply applicability(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string key = period_key_param(call);
    Json rows = Json::array();
    for (const auto& a : kArtifacts) {
        const auto [yes, reason] = applicable(a.type, key);
        rows.push_back({{"artifact", a.type}, {"optional", a.optional}, {"applicable", yes}, {"reason", reason}});
    }
    return Reply::data({{"periodKey", key},
                        {"profile", {{"filingFrequency", "MONTHLY"}, {"registrationType", "REGULAR"}}},
                        {"applicability", rows},
                        {"preparations", preparations(db, caller.org.org_id, key)}});
}

Reply preparation_list(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data(preparations(call.db(), caller.org.org_id, period_key_param(call)));
}

// The comparison is exact and case-sensitive, so "gstr1" is refused. The value returned goes into
// the table as it is, which keeps the artifact column to the four known names.
std::string artifact_param(Call& call) {
    const std::string type = field_text(call.body(), "artifactType").value_or("");
    for (const auto& a : kArtifacts)
        if (type == a.type) return type;
    throw ApiFailure{400, "VALIDATION_ERROR", "artifactType must be GSTR1, GSTR3B, GSTR1A or GSTR9"};
}

// Ends each refused step with the same 409 and never returns, so callers need no return after it.
// An empty status reads as "not drafted" in the message.
[[noreturn]] void out_of_order(const std::string& type, const std::optional<std::string>& status, const std::string& action) {
    throw ApiFailure{409, "PREPARATION_STATE",
                     type + " preparation is " + status.value_or("not drafted") + "; cannot " + action + " it now."};
}

// Entries without a severity count as no blocker. Warnings are therefore stored on the draft and
// shown, but do not hold up freezing.
int64_t blocker_count(const Json& issues) {
    return std::count_if(issues.begin(), issues.end(), [](const Json& i) { return i.value("severity", "") == "BLOCKER"; });
}

// Each step only from the state before it: draft (again) while DRAFT or REVIEWED, review from
// DRAFT, freeze from DRAFT or REVIEWED without blockers, record-filed from FROZEN.
Reply preparation_action(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);  // accounts.gst_export: owner and accountant
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    const std::string key = period_key_param(call);
    const std::string type = artifact_param(call);
    // This comes before any step is looked at, so GSTR9 for a month other than March is refused
    // for every action, not only for a draft.
    if (!applicable(type, key).first) throw ApiFailure{409, "NOT_APPLICABLE", type + " does not apply to " + key};
    const auto status = preparation_status(db, org, key, type);
    const int64_t now = call.service.now_ms();
    if (action == "draft") {
        // Building again is allowed until the freeze. Once the status is FROZEN or FILED_RECORD
        // the preparation can't go back, because no other action here returns it to DRAFT.
        if (status && *status != "DRAFT" && *status != "REVIEWED") out_of_order(type, status, action);
        const std::string gstin = purchases::shop_gstin(db, org);
        // Pre-flight would list the same problem as a blocker, but here the draft is refused
        // outright, so no preparation row is made for a shop without a valid GSTIN.
        if (!valid_gstin(gstin))
            throw ApiFailure{409, "GSTIN_REQUIRED", "Add a valid 15-character GSTIN under Invoice settings → Tax invoice before building return drafts."};
        std::optional<int64_t> parent;
        if (type == "GSTR1A") {
            auto p = db.row("SELECT id FROM gst_preparations WHERE org_id = ? AND period_key = ? AND artifact = 'GSTR1'", {org, key});
            const std::string sent = field_text(body, "parentPreparationId").value_or("");
            // The caller has to send the id of the same month's GSTR1 preparation. The ids are
            // compared as text, so any other text is just a mismatch and never needs parsing. A
            // month without a GSTR1 preparation is refused the same way.
            if (!p || std::to_string(p->integer(0)) != sent)
                throw ApiFailure{409, "PARENT_REQUIRED", "GSTR-1A amends the month's GSTR-1 preparation; send its identifier."};
            parent = p->integer(0);
        }
        Json issues = Json::array();
        // The guard is left out and only severity, code and message are kept. Looping over the
        // data member directly keeps the whole temporary Preflight alive for the loop; a reference
        // returned from one of its methods would not.
        for (const auto& item : preflight_of(db, org, key, type, false).checklist)
            issues.push_back({{"severity", item["severity"]}, {"code", item["code"]}, {"message", item["message"]}});
        // The UNIQUE key lets one statement serve the first draft and every later one. A repeat
        // draft updates the row in place, so its id stays the same and a GSTR1A that names it as
        // parent still points at it. It also sets a REVIEWED preparation back to DRAFT, since its
        // issues are new.
        db.run("INSERT INTO gst_preparations(org_id, period_key, artifact, status, parent_id, issues, updated_ms) VALUES(?, ?, ?, 'DRAFT', ?, ?, ?) "
               "ON CONFLICT(org_id, period_key, artifact) DO UPDATE SET status = 'DRAFT', issues = excluded.issues, updated_ms = excluded.updated_ms",
               {org, key, type, parent ? Arg(*parent) : Arg(std::nullopt), issues.dump(), now});
    } else if (action == "review") {
        // An empty status is unequal to "DRAFT", so a return that was never drafted is refused
        // here too.
        if (status != "DRAFT") out_of_order(type, status, action);
        db.run("UPDATE gst_preparations SET status = 'REVIEWED', updated_ms = ? WHERE org_id = ? AND period_key = ? AND artifact = ?",
               {now, org, key, type});
    } else if (action == "freeze") {
        // Review is not required before the freeze: DRAFT to FROZEN is accepted directly. The
        // check also guarantees that the row exists, which the dereference of `row` below depends
        // on.
        if (status != "DRAFT" && status != "REVIEWED") out_of_order(type, status, action);
        auto row = db.row("SELECT issues FROM gst_preparations WHERE org_id = ? AND period_key = ? AND artifact = ?", {org, key, type});
        // The blockers counted are the ones stored by the last draft, not a new check. A blocker
        // fixed since then still stops the freeze until the draft is built again, and a problem
        // that arose since then is not noticed.
        if (const int64_t n = blocker_count(Json::parse(row->text(0))))
            throw ApiFailure{409, "PREPARATION_BLOCKED", std::to_string(n) + " compliance blocker(s) on the draft; fix them and build it again."};
        db.run("UPDATE gst_preparations SET status = 'FROZEN', updated_ms = ? WHERE org_id = ? AND period_key = ? AND artifact = ?",
               {now, org, key, type});
    } else if (action == "record-filed") {
        // Meant for a return filed elsewhere: the caller supplies the acknowledgement number, and
        // it is stored with sandbox false, whereas filing_submit stores true. No row goes into
        // gst_filings, so such a return does not appear in the filing list.
        if (status != "FROZEN") out_of_order(type, status, action);
        const std::string arn = field_text(member(body, "ack"), "arn").value_or("");
        if (arn.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "ack.arn is required to record a filed return"};
        db.run("UPDATE gst_preparations SET status = 'FILED_RECORD', ack = ?, filed_ms = ?, updated_ms = ? WHERE org_id = ? AND "
               "period_key = ? AND artifact = ?",
               {Json{{"arn", arn}, {"sandbox", false}}.dump(), now, now, org, key, type});
    } else {
        throw ApiFailure{400, "VALIDATION_ERROR", "action must be draft, review, freeze or record-filed"};
    }
    // Every branch that gets here has just written or changed this row, so it exists and can be
    // dereferenced. Reading it back gives the page the stored id and status, not a copy built from
    // the request.
    auto row = db.row("SELECT id, artifact, status, issues, ack, filed_ms, parent_id FROM gst_preparations WHERE org_id = ? AND "
                      "period_key = ? AND artifact = ?",
                      {org, key, type});
    return Reply::data({{"preparation", preparation_json(*row)}});
}

// Newest attempts come first, the refused ones included. A row holds either an acknowledgement
// number or an error, and the other side is answered as null. The sandbox mark can be fixed at
// true because filing_submit is what writes these rows.
Reply filing_list(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    Json out = Json::array();
    for (const auto& r : call.db().rows("SELECT id, artifact, operation, status, arn, error, created_ms FROM gst_filings WHERE org_id = ? "
                                        "AND period_key = ? ORDER BY id DESC",
                                        {caller.org.org_id, period_key_param(call)}))
        out.push_back({{"id", std::to_string(r.integer(0))}, {"operation", r.text(2)}, {"status", r.text(3)},
                       {"requestJson", {{"artifactType", r.text(1)}}},
                       {"responseJson", r.is_null(4) ? Json(nullptr) : Json{{"arn", r.text(4)}, {"sandbox", true}}},
                       {"errorMessage", r.is_null(5) ? Json(nullptr) : Json(r.text(5))}, {"createdAt", sync_iso_time(r.integer(6))}});
    return Reply::data(out);
}

// Files a frozen GSTR-1 or GSTR-3B on the sandbox adapter: nothing leaves this service, and the
// acknowledgement number says so ("SANDBOX-…").
Reply filing_submit(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    if (field_text(call.body(), "action").value_or("") != "submit") throw ApiFailure{400, "VALIDATION_ERROR", "action must be submit"};
    const std::string key = period_key_param(call);
    const std::string type = artifact_param(call);
    if (type != "GSTR1" && type != "GSTR3B") throw ApiFailure{400, "VALIDATION_ERROR", "Only GSTR-1 and GSTR-3B are filed here"};
    const int64_t now = call.service.now_ms();
    const auto status = preparation_status(db, org, key, type);
    if (status != "FROZEN") {
        const std::string error = type + " must be frozen before filing (now " + status.value_or("not drafted") + ").";
        // The refused attempt is recorded before the throw and ahead of the transaction below, so
        // it stays in the filing list with its reason and is not undone by a rollback there.
        db.run("INSERT INTO gst_filings(org_id, period_key, artifact, operation, status, error, created_ms) VALUES(?, ?, ?, 'SUBMIT', 'FAILED', ?, ?)",
               {org, key, type, error, now});
        throw ApiFailure{409, "PREPARATION_STATE", error};
    }
    // The number, the filing row and the preparation's new status belong together. Without the
    // transaction, a failure between the two writes could leave a filing marked FILED whose
    // preparation is still FROZEN and could be filed again.
    Transaction tx(db);
    // Counts all of the organisation's filing rows, failed ones and other months included, so
    // numbers can have gaps. After two failed attempts the next filing is number 3, and for
    // December 2026 it reads "SANDBOX-GSTR1-122026-000003". Rows must not be deleted from the
    // table, or a number could come up twice.
    const int64_t seq = db.row("SELECT COUNT(*) FROM gst_filings WHERE org_id = ?", {org})->integer(0) + 1;
    char serial[16];
    std::snprintf(serial, sizeof serial, "%06lld", static_cast<long long>(seq));
    const std::string arn = "SANDBOX-" + type + "-" + period_of_key(key) + "-" + serial;
    db.run("INSERT INTO gst_filings(org_id, period_key, artifact, operation, status, arn, created_ms) VALUES(?, ?, ?, 'SUBMIT', 'FILED', ?, ?)",
           {org, key, type, arn, now});
    db.run("UPDATE gst_preparations SET status = 'FILED_RECORD', ack = ?, filed_ms = ?, updated_ms = ? WHERE org_id = ? AND "
           "period_key = ? AND artifact = ?",
           {Json{{"arn", arn}, {"sandbox", true}}.dump(), now, now, org, key, type});
    tx.commit();
    return Reply::data({{"filing", {{"arn", arn}, {"sandbox", true}, {"artifactType", type}, {"periodKey", key}}}});
}

// ---- return files ----

std::string base64(const std::string& bytes) {
    // The libsodium length macro includes room for the closing NUL, so the string is one character
    // too long at first. Three bytes need 5 places: four characters and the NUL.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Cuts the string at the NUL that the encoder wrote; left in, it would travel as part of the
    // JSON text. Base64 itself contains no NUL, so strlen finds the true end.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Goes through the input once and writes to a separate string, so the ampersand of an entity it
// has just written is not escaped again. "A & B" becomes "A &amp; B". Bytes of UTF-8 characters
// such as "·" pass through unchanged.
std::string xml_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// A one-sheet workbook of text cells, the smallest package a spreadsheet opens as .xlsx.
std::string xlsx_of(const std::vector<std::vector<std::string>>& rows) {
    // The sheet is built as one string from trusted markup with escaped cell text between.
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (size_t r = 0; r < rows.size(); ++r) {
        // Spreadsheet rows are numbered from 1 while the vector counts from 0.
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        // Cells carry no reference such as "B2", so a cell's column follows from its place in the
        // row. Empty texts must therefore still be written, or the later values would move left.
        // Inline strings keep the text in the sheet itself, with no shared string part to add to
        // the package. Numbers are written as text too.
        for (const auto& cell : rows[r]) sheet += "<c t=\"inlineStr\"><is><t>" + xml_escaped(cell) + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    ZipWriter zip;
    // The parts find each other by name: the content types list the workbook and the sheet, the
    // root relationship points to xl/workbook.xml, and the workbook's rId1 points to
    // worksheets/sheet1.xml. Renaming a part or an id in one place only gives a file that
    // spreadsheets refuse to open.
    zip.add("[Content_Types].xml",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)"
            R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
            R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)");
    zip.add("_rels/.rels",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    zip.add("xl/workbook.xml",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Return" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    zip.add("xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
    zip.add("xl/worksheets/sheet1.xml", std::move(sheet));
    return zip.finish();
}

// The return's figures in this service's own layout (not the portal's schema): the register rows
// for GSTR-1 and GSTR-2, the liability, credit and cash for GSTR-3B.
Json return_payload(Call& call, const std::string& org, const std::string& key, const std::string& type, const std::string& gstin) {
    // These header fields are the same for each return type. The gstin may be empty, and
    // payload_table then prints a dash for it.
    Json payload = {{"layout", "kalvendrix-gst-return/1"}, {"sandbox", true}, {"returnType", type}, {"gstin", gstin},
                    {"period", period_of_key(key)}, {"periodKey", key}, {"generatedAt", sync_iso_time(call.service.now_ms())}};
    // The two branches leave different keys behind: summary and settlement here, rows in the
    // other. payload_table chooses its layout by whether rows is present, so a new branch must
    // produce one of these two shapes.
    if (type == "GSTR3B") {
        const Json full = gst_register_json(call.db(), org, key, "full");
        payload["summary"] = full["summary"];
        payload["settlement"] = gst_register_json(call.db(), org, key, "settlement");
    } else {
        const bool inward = type == "GSTR2" || type == "GSTR2A" || type == "GSTR2B";
        payload["rows"] = gst_register_json(call.db(), org, key, inward ? "gstr2-summary" : "gstr1-summary")["rows"];
    }
    return payload;
}

std::vector<std::vector<std::string>> payload_table(const Json& payload) {
    // Starts with a one-cell title row and then the seven column headings. Each row added below
    // has seven cells as well, with empty text where a figure does not apply, to keep the amounts
    // under their headings.
    std::vector<std::vector<std::string>> rows = {
        {payload["returnType"].get<std::string>() + " · " + payload["periodKey"].get<std::string>() + " · GSTIN " +
         (payload["gstin"].get<std::string>().empty() ? "—" : payload["gstin"].get<std::string>())},
        {"Description", "Count", "Taxable", "CGST", "SGST", "IGST", "Invoice value"}};
    const auto rupees = [](const Json& v) { return books_money_text(paise_value(v)); };
    if (payload.contains("rows")) {
        for (const auto& r : payload["rows"])
            rows.push_back({r.value("label", ""), std::to_string(r.value("count", 0)), rupees(r["taxablePaise"]), rupees(r["cgstPaise"]),
                            rupees(r["sgstPaise"]), rupees(r["igstPaise"]), rupees(r["invoiceValuePaise"])});
    } else {
        // For GSTR3B the table is three rows: output tax, input credit, and the cash left to pay.
        // The heads are listed as CGST, SGST, IGST to follow the headings above. Cash has no
        // taxable value, so that cell stays empty.
        const Json& s = payload["summary"];
        const Json& cash = payload["settlement"]["cashRequiredPaise"];
        rows.push_back({"Output tax", "", rupees(s["outwardTaxablePaise"]), rupees(s["liability"]["CGST"]), rupees(s["liability"]["SGST"]),
                        rupees(s["liability"]["IGST"]), ""});
        rows.push_back({"Input credit", "", rupees(s["inwardTaxablePaise"]), rupees(s["itcAvailable"]["CGST"]),
                        rupees(s["itcAvailable"]["SGST"]), rupees(s["itcAvailable"]["IGST"]), ""});
        rows.push_back({"Cash required", "", "", rupees(cash["CGST"]), rupees(cash["SGST"]), rupees(cash["IGST"]), ""});
    }
    return rows;
}

// Reads columns by position, so both queries that use it begin with id, return_type, period_key,
// format, gstin and created_ms in that order. export_one adds the payload behind them as column 6.
Json export_row(const Row& r) {
    return {{"id", std::to_string(r.integer(0))}, {"returnType", r.text(1)}, {"period", period_of_key(r.text(2))},
            {"periodKey", r.text(2)}, {"format", r.text(3)}, {"gstin", r.is_null(4) ? Json(nullptr) : Json(r.text(4))},
            {"exportedAt", sync_iso_time(r.integer(5))}, {"createdAt", sync_iso_time(r.integer(5))}};
}

const std::set<std::string> kReturnTypes = {"GSTR1", "GSTR2", "GSTR3B", "GSTR1A", "GSTR2A", "GSTR2B", "GSTR9"};

// A return file. Pre-flight blockers and warnings refuse an unacknowledged export (each with its
// own code, so the page can ask once and send again); acknowledged, the file is made — except
// while the compliance guard is on and the return is not frozen, which no acknowledgement lifts.
Reply export_return(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);  // accounts.gst_export
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    // Only the MMYYYY form in the body is read here, not periodKey. A missing period becomes an
    // empty text, which the pattern in key_of_period refuses.
    const std::string key = key_of_period(field_text(body, "period").value_or(""));
    books_month_bounds(key);
    const std::string type = field_text(body, "returnType").value_or("");
    if (!kReturnTypes.count(type)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown returnType"};
    const std::string format = field_text(body, "format").value_or("JSON");
    if (format != "JSON" && format != "PDF" && format != "XLSX") throw ApiFailure{400, "VALIDATION_ERROR", "format must be JSON, PDF or XLSX"};
    const bool acknowledged = member(body, "acknowledgeComplianceWarnings") == true;
    // One result serves both refusals and the acknowledged count, so the number answered agrees
    // with what was checked in this request.
    const Preflight p = preflight_of(db, org, key, type, true);
    const auto joined = [](const Json& list) {
        std::string out;
        for (const auto& m : list) out += (out.empty() ? "" : "; ") + m["message"].get<std::string>();
        return out;
    };
    // Blockers are tested before warnings, so a return with both answers GST_COMPLIANCE_BLOCKED
    // and its warnings are not mentioned. One acknowledgement covers both kinds.
    if (!acknowledged && !p.blockers.empty())
        throw ApiFailure{422, "GST_COMPLIANCE_BLOCKED", "Compliance blockers for " + type + ": " + joined(p.blockers)};
    if (!acknowledged && !p.warnings.empty())
        throw ApiFailure{422, "GST_COMPLIANCE_WARNINGS", "Compliance warning for " + type + ": " + joined(p.warnings)};
    // Reached when the export was acknowledged or had nothing to report. With the guard on and no
    // frozen GSTR1, the first request gets a 422 that lists the missing freeze among the blockers,
    // and the acknowledged repeat gets this 409.
    if (guard_on(db, org) && !return_frozen(db, org, key, type))
        throw ApiFailure{409, "GST_PREPARATION_NOT_FROZEN",
                         "Compliance guard is on: freeze the " + type + " preparation in Return prep before exporting it."};
    const std::string gstin = purchases::shop_gstin(db, org);
    const Json payload = return_payload(call, org, key, type, gstin);
    const int64_t now = call.service.now_ms();
    // The figures are stored as JSON whatever the format, and the PDF or workbook is built for
    // this answer and not kept. export_one can later give the figures as they stood, even if the
    // books have changed since.
    db.run("INSERT INTO gst_exports(org_id, period_key, return_type, format, gstin, payload, created_ms) VALUES(?, ?, ?, ?, ?, ?, ?)",
           {org, key, type, format, gstin.empty() ? Arg(std::nullopt) : Arg(gstin), payload.dump(), now});
    // Must follow the INSERT directly on the same connection: another insert in between would make
    // SQLite return that row's id instead.
    const int64_t id = db.row("SELECT last_insert_rowid()")->integer(0);
    Json answer = {{"id", std::to_string(id)}, {"returnType", type}, {"period", period_of_key(key)}, {"periodKey", key},
                   {"format", format}, {"gstin", gstin.empty() ? Json(nullptr) : Json(gstin)},
                   {"acknowledgedCount", acknowledged ? p.blockers.size() + p.warnings.size() : 0}};
    if (format == "JSON") {
        answer["payload"] = payload;
    } else if (format == "PDF") {
        answer["fileBase64"] = base64(books_table_pdf(payload_table(payload), type + " return · " + key + " (sandbox file)"));
        answer["contentType"] = "application/pdf";
    } else {
        answer["fileBase64"] = base64(xlsx_of(payload_table(payload)));
        answer["contentType"] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    }
    return Reply::data(answer, 201);
}

Reply export_list(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    std::string sql = "SELECT id, return_type, period_key, format, gstin, created_ms FROM gst_exports WHERE org_id = ?";
    std::vector<Arg> args = {caller.org.org_id};
    // The month is read only if the query names one, because period_key_param does not accept a
    // missing month. Without it the list covers all months, and in both cases it stops at the 20
    // newest exports.
    if (param(call, "period") || param(call, "periodKey")) {
        sql += " AND period_key = ?";
        args.emplace_back(period_key_param(call));
    }
    Json out = Json::array();
    for (const auto& r : call.db().rows(sql + " ORDER BY id DESC LIMIT 20", args)) out.push_back(export_row(r));
    return Reply::data(out);
}

Reply export_one(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    // The route pattern admits 1 to 15 digits, so stoll always finds a number and 15 digits fit
    // well inside 64 bits. The organisation is part of the condition, so an id belonging to
    // another one gives the same 404 as an id that does not exist.
    auto r = call.db().row("SELECT id, return_type, period_key, format, gstin, created_ms, payload FROM gst_exports WHERE org_id = ? AND id = ?",
                           {caller.org.org_id, static_cast<int64_t>(std::stoll(call.params.at(0)))});
    if (!r) throw ApiFailure{404, "NOT_FOUND", "No such GST export"};
    Json answer = export_row(*r);
    answer["payload"] = Json::parse(r->text(6));
    return Reply::data(answer);
}

// ---- on-screen previews ----

Json preview_section(const std::string& id, const std::string& title, const std::vector<std::pair<std::string, std::string>>& columns,
                     Json rows) {
    // The columns are an array of key and label pairs, not an object, to keep their order. Each
    // row's cells are looked up by the same keys.
    Json cols = Json::array();
    for (const auto& [key, label] : columns) cols.push_back({{"key", key}, {"label", label}});
    return {{"id", id}, {"title", title}, {"columns", cols}, {"rows", std::move(rows)}};
}

Json preview_row(const std::string& id, Json cells, int indent = 0) { return {{"id", id}, {"cells", std::move(cells)}, {"indent", indent}}; }

// "₹1,23,456.50": rupees grouped the Indian way (thousands, then pairs), as the pages show them.
std::string rupee_text(const Json& v) {
    const int64_t value = paise_value(v);
    // The sign is taken off first so that it is not counted as a digit when grouping, and it is
    // put back in front of the rupee sign: -50000 paise gives "−₹500.00".
    const std::string plain = books_money_text(value < 0 ? -value : value);
    const size_t dot = plain.find('.');
    std::string whole = plain.substr(0, dot), grouped;
    const std::string fraction = dot == std::string::npos ? "" : plain.substr(dot);
    // With "123456.50" the last three digits give ",456" and leave "123"; the loop then takes "23"
    // to make ",23,456" and leaves "1", so the result is "₹1,23,456.50". Three digits or fewer are
    // left ungrouped.
    if (whole.size() > 3) {
        grouped = "," + whole.substr(whole.size() - 3);
        whole.resize(whole.size() - 3);
        while (whole.size() > 2) {
            grouped = "," + whole.substr(whole.size() - 2) + grouped;
            whole.resize(whole.size() - 2);
        }
    }
    return std::string(value < 0 ? "−" : "") + "₹" + whole + grouped + fraction;
}

const std::vector<std::pair<std::string, std::string>> kTaxColumns = {
    {"description", "Description"}, {"taxable", "Taxable"}, {"igst", "IGST"}, {"cgst", "CGST"}, {"sgst", "SGST"}};

Json gstr3b_view(Database& db, const std::string& org, const std::string& key) {
    // Held in a local because `s` refers into it; taking the summary straight from the call's
    // result would leave that reference dangling.
    const Json full = gst_register_json(db, org, key, "full");
    const Json& s = full["summary"];
    const Json settlement = gst_register_json(db, org, key, "settlement");
    // Makes one row out of an object with the three tax heads. The taxable value arrives as
    // finished text because the cash row has none and passes an empty string.
    const auto heads = [](const Json& h, const std::string& description, const std::string& taxable) {
        return Json{{"description", description}, {"taxable", taxable}, {"igst", rupee_text(h["IGST"])}, {"cgst", rupee_text(h["CGST"])},
                    {"sgst", rupee_text(h["SGST"])}};
    };
    Json sections = Json::array();
    sections.push_back(preview_section("3.1", "3.1 Outward supplies and tax liability", kTaxColumns,
                                       {preview_row("outward", heads(s["liability"], "Outward taxable supplies", rupee_text(s["outwardTaxablePaise"])))}));
    sections.push_back(preview_section("4", "4 Eligible input tax credit", kTaxColumns,
                                       {preview_row("itc", heads(s["itcAvailable"], "ITC available (inward supplies)", rupee_text(s["inwardTaxablePaise"])))}));
    sections.push_back(preview_section("6.1", "6.1 Payment of tax", kTaxColumns,
                                       {preview_row("cash", heads(settlement["cashRequiredPaise"], "Cash required after ITC offset", ""))}));
    return {{"title", "GSTR-3B · " + key}, {"subtitle", "Computed from your books"}, {"sections", sections}};
}

// The latest GSTR-2B file of the month, invoice by invoice.
Json portal_inward_view(Database& db, const std::string& org, const std::string& key, const std::string& label) {
    // Without an import for the month the rows stay empty and the page still gets its section with
    // headings. IMS files are kept in the same table, so the query must name the kind. Only the
    // latest file is shown; files are not merged.
    Json rows = Json::array();
    if (auto latest = db.row("SELECT records FROM gst_2b_imports WHERE org_id = ? AND period_key = ? AND kind = 'GSTR2B' ORDER BY id DESC LIMIT 1",
                             {org, key}))
        for (const auto& r : Json::parse(latest->text(0)))
            rows.push_back(preview_row(r.value("gstin", "") + "/" + r.value("documentNumber", ""),
                                       {{"supplier", r.value("supplierName", "").empty() ? r.value("gstin", "") : r.value("supplierName", "")},
                                        {"gstin", r.value("gstin", "")}, {"invoice", r.value("documentNumber", "")},
                                        {"date", r.value("documentDate", "")}, {"taxable", rupee_text(r["taxablePaise"])},
                                        {"tax", rupee_text(r["taxPaise"])}}));
    return {{"title", label + " · " + key}, {"subtitle", "B2B invoices your suppliers filed, from the imported GSTR-2B file"},
            {"sections", {preview_section("b2b", "B2B invoices", {{"supplier", "Supplier"}, {"gstin", "GSTIN"}, {"invoice", "Invoice"},
                                                                  {"date", "Date"}, {"taxable", "Taxable"}, {"tax", "Tax"}},
                                          rows)}}};
}

// The financial year to the month, one row a month.
Json gstr9_view(Database& db, const std::string& org, const std::string& key) {
    const int year = std::stoi(key.substr(0, 4)), month = std::stoi(key.substr(5, 2));
    // The financial year begins in April, so January to March belong to the year before: "2027-02"
    // starts at 2026 and "2026-12" also starts at 2026.
    const int start = month >= 4 ? year : year - 1;
    Json rows = Json::array();
    int64_t outward = 0, inward = 0, output = 0, credit = 0;
    // Adds the three heads into one figure, which is how both output tax and input credit are
    // shown in this view.
    const auto sum = [](const Json& h) { return paise_value(h["IGST"]) + paise_value(h["CGST"]) + paise_value(h["SGST"]); };
    // For "2027-02" this gives April to December 2026, then January and February 2027, eleven
    // rows. For "2026-12" the month reaches 13 while the years are equal, the condition fails and
    // the loop ends after December.
    for (int y = start, m = 4; y < year || (y == year && m <= month); ++m) {
        // Month 13 gets into the body only while y is still below the asked year, so the step into
        // January never passes the end.
        if (m == 13) {
            m = 1;
            ++y;
        }
        // The key is seven characters and a closing NUL, which fills the array exactly.
        char k[8];
        std::snprintf(k, sizeof k, "%04d-%02d", y, m);
        // The register is worked out anew for each month, up to twelve times for a key in March.
        const Json s = gst_register_json(db, org, k, "full")["summary"];
        outward += paise_value(s["outwardTaxablePaise"]);
        inward += paise_value(s["inwardTaxablePaise"]);
        output += sum(s["liability"]);
        credit += sum(s["itcAvailable"]);
        rows.push_back(preview_row(k, {{"month", k}, {"outward", rupee_text(s["outwardTaxablePaise"])}, {"output", rupee_text(paise(sum(s["liability"])))},
                                       {"inward", rupee_text(s["inwardTaxablePaise"])}, {"credit", rupee_text(paise(sum(s["itcAvailable"])))}}));
    }
    rows.push_back(preview_row("total", {{"month", "Total"}, {"outward", rupee_text(paise(outward))}, {"output", rupee_text(paise(output))},
                                         {"inward", rupee_text(paise(inward))}, {"credit", rupee_text(paise(credit))}}));
    return {{"title", "GSTR-9 · " + books_fiscal_year_label(key)},
            {"subtitle", "The financial year to " + key},
            {"sections", {preview_section("months", "Supplies and tax by month",
                                          {{"month", "Month"}, {"outward", "Outward taxable"}, {"output", "Output tax"},
                                           {"inward", "Inward taxable"}, {"credit", "Input credit"}},
                                          rows)}}};
}

// What a return would hold, for the page to show before any file is made: the register summary
// for GSTR-1 and GSTR-2, a document of sections for the others.
Reply preview(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string key = period_key_param(call);
    const std::string type = param(call, "returnType").value_or("");
    if (!kReturnTypes.count(type)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown returnType"};
    const std::string gstin = purchases::shop_gstin(db, org);
    // The summary, view and note are set to null first so every answer has the same keys. Exactly
    // one of summary and view is then filled, and kind tells the page which.
    Json answer = {{"kind", "view"}, {"returnType", type}, {"periodKey", key}, {"gstin", gstin.empty() ? Json(nullptr) : Json(gstin)},
                   {"summary", nullptr}, {"view", nullptr}, {"note", nullptr}};
    if (type == "GSTR1" || type == "GSTR2") {
        answer["kind"] = "summary";
        answer["summary"] = gst_register_json(db, org, key, type == "GSTR1" ? "gstr1-summary" : "gstr2-summary");
    } else if (type == "GSTR3B") {
        answer["view"] = gstr3b_view(db, org, key);
    } else if (type == "GSTR2A" || type == "GSTR2B") {
        // Both types read the same imported GSTR-2B file; only the title differs. The note tells
        // the page that the figures are as old as that file.
        answer["view"] = portal_inward_view(db, org, key, type == "GSTR2A" ? "GSTR-2A" : "GSTR-2B");
        answer["note"] = "Supplier data comes from the GSTR-2B file imported for " + key + "; import a newer file to refresh it.";
    } else if (type == "GSTR1A") {
        answer["view"] = {{"title", "GSTR-1A · " + key}, {"subtitle", "Amendments to this month's GSTR-1"},
                          {"sections", {preview_section("amendments", "Amended invoices", {{"invoice", "Invoice"}, {"change", "Change"}},
                                                        Json::array())}}};
    } else {
        answer["view"] = gstr9_view(db, org, key);
    }
    return Reply::data(answer);
}

// ---- the tax register's link to the shop's documents ----

Json integration_report(Database& db, const std::string& org) {
    const auto count = [&](const std::string& sql) { return db.row(sql, {org})->integer(0); };
    const int64_t journals = count("SELECT COUNT(*) FROM books_journals WHERE org_id = ?");
    const int64_t tax_docs = count("SELECT COUNT(*) FROM books_journals WHERE org_id = ? AND source_type IN ('SALE', 'RETURN', 'PURCHASE')");
    // Unlike the pre-flight count, this covers all months. The sales rule is the same, tax bills
    // that are not cancelled and have no journal, while a purchase counts when it is active or has
    // no status at all.
    int64_t sales_missing = 0, purchases_missing = 0;
    for (const auto& sale : docs(db, org, "sales"))
        if (field_text(sale, "invoiceKind").value_or("TAX") == "TAX" && field_text(sale, "status").value_or("") != "CANCELLED" &&
            !books_journal_of(db, org, "SALE", id_of(member(sale, "id"))))
            ++sales_missing;
    for (const auto& purchase : docs(db, org, "purchases"))
        if (field_text(purchase, "status").value_or("ACTIVE") == "ACTIVE" && !books_journal_of(db, org, "PURCHASE", id_of(member(purchase, "id"))))
            ++purchases_missing;
    // Counts parties, not lines: a customer with five AR lines adds one. Lines without a party are
    // left out because they can't be tied to anybody.
    const int64_t open_items = count("SELECT COUNT(DISTINCT l.party) FROM books_lines l JOIN books_journals j ON j.id = l.journal_id "
                                     "WHERE j.org_id = ? AND l.code IN ('AR', 'AP') AND l.party IS NOT NULL AND l.party != ''");
    return {{"journalCount", journals}, {"taxDocumentCount", tax_docs}, {"openItemCount", open_items},
            {"salesWithoutTaxDoc", sales_missing}, {"purchasesWithoutTaxDoc", purchases_missing},
            {"unpostedSources", {{"unpostedSales", sales_missing}, {"unpostedPurchases", purchases_missing}, {"unpostedExpenses", 0}}}};
}

Reply integration_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    return Reply::data(integration_report(call.db(), caller.org.org_id));
}

// Syncing links the shop's posted tax bills and purchases to the register; the books caller has
// already posted what could be posted, so this answers what the register now carries.
Reply integration_sync(Call& call) {
    // Needs the posting right although the handler itself only runs three counts. The counts are
    // totals for the whole ledger, so calling it twice without new bills gives the same numbers.
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const int64_t sales = db.row("SELECT COUNT(*) FROM books_journals WHERE org_id = ? AND source_type = 'SALE'", {org})->integer(0);
    const int64_t purchases = db.row("SELECT COUNT(*) FROM books_journals WHERE org_id = ? AND source_type = 'PURCHASE'", {org})->integer(0);
    const int64_t parties = db.row("SELECT COUNT(DISTINCT l.party) FROM books_lines l JOIN books_journals j ON j.id = l.journal_id "
                                   "WHERE j.org_id = ? AND l.party IS NOT NULL AND l.party != ''",
                                   {org})->integer(0);
    return Reply::data({{"salesSynced", sales}, {"purchasesSynced", purchases}, {"partiesBridged", parties}, {"errors", Json::array()}});
}

// ---- GSTR-2B and IMS ----

// The supplier invoices of a GSTR-2B file in the layout the README states:
// {"b2b": [{"ctin", "trdnm", "inv": [{"inum", "dt", "txval", "igst", "cgst", "sgst"}]}]}, rupees.
// ₹1,000 crore: far above any one invoice, low enough that the sums of a file stay exact.
constexpr int64_t kMaxInvoicePaise = 1'000'000'000'000;

std::vector<Json> records_of_2b(const Json& file) {
    // Accepts the list at the top level or one level down, inside a data object. file["data"] is
    // evaluated only after data has proved to be an object, which matters because reading a
    // missing key from a const JSON object is undefined.
    const Json& b2b = member(member(file, "data").is_object() ? file["data"] : file, "b2b");
    if (!b2b.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", "The GSTR-2B file has no b2b list"};
    std::vector<Json> out;
    for (const auto& supplier : b2b) {
        // One bad entry refuses the whole file. Nothing is stored before the full list has been
        // read, so a refused import leaves the month's earlier file as the latest.
        const std::string ctin = field_text(supplier, "ctin").value_or("");
        if (ctin.empty() || !member(supplier, "inv").is_array()) throw ApiFailure{400, "VALIDATION_ERROR", "Each b2b entry needs ctin and inv"};
        for (const auto& inv : supplier["inv"]) {
            const std::string number = field_text(inv, "inum").value_or("");
            if (number.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "An invoice of " + ctin + " has no inum"};
            // An amount that cannot be read would count as nothing and show as a mismatch the
            // supplier never made, so the file is refused instead, naming the invoice.
            const auto amount = [&](const char* field) -> int64_t {
                // A missing or null amount is a real zero: an invoice within one state has no
                // igst. Text that is no number, a negative amount or one above the limit is
                // refused. A value of 1180.50 rupees becomes 118050 paise.
                const Json& value = member(inv, field);
                if (value.is_null()) return 0;
                const auto paise = scaled_half_up(value, 2);
                if (!paise || *paise < 0 || *paise > kMaxInvoicePaise)
                    throw ApiFailure{400, "VALIDATION_ERROR", "Invoice " + number + " of " + ctin + " has an unreadable " + field};
                return *paise;
            };
            const int64_t taxable = amount("txval");
            // The limit applies to each field alone, so the tax of one invoice is at most three
            // times kMaxInvoicePaise, far inside 64 bits. The heads are added because the
            // verification compares total tax, not head by head.
            const int64_t tax = amount("igst") + amount("cgst") + amount("sgst");
            out.push_back({{"documentNumber", number}, {"gstin", ctin}, {"supplierName", field_text(supplier, "trdnm").value_or("")},
                           {"documentDate", field_text(inv, "dt").value_or("")}, {"taxablePaise", paise(taxable)},
                           {"taxPaise", paise(tax)}});
        }
    }
    return out;
}

// IMS: {"invoices": [{"ctin", "inum", "action"}]}, the buyer's accept / reject / pending marks.
std::vector<Json> records_of_ims(const Json& file) {
    // The rows are taken as they are: a missing GSTIN or number becomes an empty text, and a
    // missing action becomes PENDING. These records are stored and counted, but verify reads
    // GSTR2B imports only.
    const Json& list = member(file, "invoices");
    if (!list.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", "The IMS file has no invoices list"};
    std::vector<Json> out;
    for (const auto& inv : list)
        out.push_back({{"gstin", field_text(inv, "ctin").value_or("")}, {"documentNumber", field_text(inv, "inum").value_or("")},
                       {"action", field_text(inv, "action").value_or("PENDING")}});
    return out;
}

// Keeps letters and digits and raises the letters, so "kx/26-27/0042" and "KX26270042" compare
// equal. Zeros stay, so "0042" and "42" are still different. The casts to unsigned char are needed
// because isalnum and toupper are undefined for negative values, which the bytes of non-ASCII text
// can be.
std::string bare_number(const std::string& number) {
    std::string out;
    for (char c : number)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Uses the same key names as records_of_2b, so that verify_gstr2b can read either side with the
// same code. The taxable value is not carried and takes no part in the comparison.
Json books_record(const InwardDoc& d) {
    return {{"documentNumber", d.number}, {"gstin", d.gstin}, {"documentDate", d.date}, {"taxPaise", paise(d.tax)}, {"supplierName", d.supplier}};
}

}  // namespace

// Pairs the month's registered purchase bills with the latest GSTR-2B list by supplier GSTIN and
// invoice number: the same number with tax within ₹1 is MATCHED, a number equal once its
// formatting is ignored PARTIAL, tax off by more MISMATCH, one side only MISSING_IN_BOOKS or
// MISSING_EXTERNAL.
Json verify_gstr2b(const std::vector<Json>& books, const std::vector<Json>& portal) {
    // Marks bills that are already paired, so each one answers for a single portal invoice. If the
    // portal lists the same invoice twice and the books hold it once, the second one becomes
    // MISSING_IN_BOOKS.
    std::vector<bool> used(books.size(), false);
    Json issues = Json::array();
    int64_t matched = 0, partial = 0, mismatch = 0, missing_books = 0, missing_external = 0;
    const auto tax = [](const Json& r) { return paise_value(r["taxPaise"]); };
    const auto issue = [&](const std::string& status, const Json* left, const Json* right) {
        // The books record is always on the left and the portal's on the right, and every call
        // passes at least one of them. findings_read depends on this when it takes the first
        // member. The id is the issue's place in this run, beginning at "1".
        Json members = Json::array();
        if (left) members.push_back({{"side", "left"}, {"recordKey", "books:" + (*left)["gstin"].get<std::string>() + "/" + (*left)["documentNumber"].get<std::string>()}, {"recordJson", *left}});
        if (right) members.push_back({{"side", "right"}, {"recordKey", "2b:" + (*right)["gstin"].get<std::string>() + "/" + (*right)["documentNumber"].get<std::string>()}, {"recordJson", *right}});
        issues.push_back({{"id", std::to_string(issues.size() + 1)}, {"status", status}, {"members", members}});
    };
    for (const auto& p : portal) {
        std::optional<size_t> exact, loose;
        for (size_t i = 0; i < books.size(); ++i) {
            // The GSTIN must be equal character for character; only the invoice number gets the
            // looser comparison.
            if (used[i] || books[i]["gstin"] != p["gstin"]) continue;
            // An equal number ends the search at once, while a loose match is only remembered and
            // the search goes on. An exact bill further down the list is thus preferred over a
            // loose one met earlier, and among loose ones the first is kept.
            if (books[i]["documentNumber"] == p["documentNumber"]) {
                exact = i;
                break;
            }
            if (!loose && bare_number(books[i]["documentNumber"]) == bare_number(p["documentNumber"])) loose = i;
        }
        const auto at = exact ? exact : loose;
        if (!at) {
            ++missing_books;
            issue("MISSING_IN_BOOKS", nullptr, &p);
            continue;
        }
        used[*at] = true;
        // The limit is 100 paise and includes it: tax of 18000 against 18100 is close, 18101 is
        // not. It is tested before the kind of match, so a loosely matched number with a larger
        // difference is a MISMATCH and not a PARTIAL.
        const bool close = std::llabs(tax(books[*at]) - tax(p)) <= 100;
        if (!close) {
            ++mismatch;
            issue("MISMATCH", &books[*at], &p);
        } else if (!exact) {
            ++partial;
            issue("PARTIAL", &books[*at], &p);
        } else {
            ++matched;
        }
    }
    // Runs after all portal invoices have had their turn, since only then is it certain that a
    // bill was not claimed.
    for (size_t i = 0; i < books.size(); ++i)
        if (!used[i]) {
            ++missing_external;
            issue("MISSING_EXTERNAL", &books[i], nullptr);
        }
    // Counts pairs and single sides, not records. With 8 matched, 1 mismatch and 1 missing in the
    // books, the total is 10 and the issues are 2, though both lists together held 19 records.
    const int64_t total = matched + partial + mismatch + missing_books + missing_external;
    return {{"summary", {{"matched", matched}, {"partial", partial}, {"mismatch", mismatch}, {"missingInBooks", missing_books},
                         {"missingExternal", missing_external}, {"total", total}, {"issues", total - matched}}},
            {"issues", issues}};
}

namespace {

Reply gstr2b_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string key = period_key_param(call);
    const std::string view = param(call, "view").value_or("");
    if (view == "verification-runs") {
        Json out = Json::array();
        for (const auto& r : db.rows("SELECT id, summary, created_ms FROM gst_2b_runs WHERE org_id = ? AND period_key = ? ORDER BY id DESC", {org, key}))
            out.push_back({{"id", std::to_string(r.integer(0))}, {"summaryJson", Json::parse(r.text(1))}, {"createdAt", sync_iso_time(r.integer(2))}});
        return Reply::data(out);
    }
    if (view == "issues") {
        // A month that was never verified answers with a null run, so the page can tell it from a
        // run without any issues, which has a run and an empty list.
        auto run = latest_run(db, org, key);
        if (!run) return Reply::data({{"run", nullptr}, {"issues", Json::array()}});
        // The issues are copied out before they are erased from the run; they then stand beside it
        // in the answer and are not sent twice.
        Json issues = (*run)["issues"];
        run->erase("issues");
        return Reply::data({{"run", *run}, {"issues", issues}});
    }
    // Any other view, or none, lists the month's imports of both kinds, newest first. The records
    // are parsed just to count them and are not sent.
    Json out = Json::array();
    for (const auto& r : db.rows("SELECT id, kind, file_name, records, imported_ms FROM gst_2b_imports WHERE org_id = ? AND period_key = ? ORDER BY id DESC",
                                 {org, key}))
        out.push_back({{"id", std::to_string(r.integer(0))}, {"sourceKind", r.text(1)}, {"fileName", r.text(2)},
                       {"recordCount", Json::parse(r.text(3)).size()}, {"importedAt", sync_iso_time(r.integer(4))}});
    return Reply::data(out);
}

Reply gstr2b_post(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);  // accounts.reconciliation: owner and accountant
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    const std::string key = period_key_param(call);
    const int64_t now = call.service.now_ms();
    if (action == "import-gstr2b" || action == "import-ims") {
        Json file = member(body, "json");
        // The file may arrive as an object or as text that holds JSON. Broken text becomes a
        // discarded value, which the object check below turns into a 400.
        if (file.is_string()) file = Json::parse(file.get<std::string>(), nullptr, false);
        if (!file.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "json must be the portal file's object"};
        const bool ims = action == "import-ims";
        const std::vector<Json> records = ims ? records_of_ims(file) : records_of_2b(file);
        const std::string name = field_text(body, "fileName").value_or(ims ? "ims-upload.json" : "gstr2b-upload.json");
        // Stores the extracted records, not the uploaded file, so fields that were not extracted
        // are gone. Each import adds a row; a corrected file takes effect because the readers pick
        // the highest id.
        db.run("INSERT INTO gst_2b_imports(org_id, period_key, kind, file_name, records, imported_ms) VALUES(?, ?, ?, ?, ?, ?)",
               {org, key, ims ? "IMS" : "GSTR2B", name, Json(records).dump(), now});
        return Reply::data({{"recordCount", records.size()}, {"periodKey", key}}, 201);
    }
    if (action == "verify") {
        auto latest = db.row("SELECT records FROM gst_2b_imports WHERE org_id = ? AND period_key = ? AND kind = 'GSTR2B' ORDER BY id DESC LIMIT 1",
                             {org, key});
        if (!latest) throw ApiFailure{409, "NO_GSTR2B_IMPORT", "Import the GSTR-2B file of " + key + " before verifying."};
        // The books side is read from the ledger at this moment, while the portal side is the last
        // imported file. After a purchase is corrected or a newer file is imported, verify must
        // run again before the issues change.
        std::vector<Json> books;
        for (const auto& d : inward_b2b(db, org, key)) books.push_back(books_record(d));
        const Json result = verify_gstr2b(books, Json::parse(latest->text(0)).get<std::vector<Json>>());
        // The run is kept with its issues, and this answer gives only the summary. The issues are
        // fetched through the issues view or the findings, which read this row.
        db.run("INSERT INTO gst_2b_runs(org_id, period_key, summary, issues, created_ms) VALUES(?, ?, ?, ?, ?)",
               {org, key, result["summary"].dump(), result["issues"].dump(), now});
        return Reply::data({{"verification", {{"summary", result["summary"]}}}});
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "action must be import-gstr2b, import-ims or verify"};
}

// ---- compliance findings: the open 2B issues of the month, by the reconciliation table ----

const std::map<std::string, std::pair<const char*, const char*>> kIssueText = {
    {"PARTIAL", {"WARNING", "Invoice partially matched — document number or tax amounts differ slightly."}},
    {"MISMATCH", {"BLOCKER", "Taxable value or tax amount differs between books and GSTR-2B."}},
    {"MISSING_IN_BOOKS", {"BLOCKER", "Supplier invoice appears in GSTR-2B but is missing from books."}},
    {"MISSING_EXTERNAL", {"WARNING", "Purchase is booked but not yet visible in imported GSTR-2B."}},
};

// Turns the issues of the latest run into findings and leaves out those acknowledged. A finding's
// id joins run and issue, such as "gstr2b-7-3", so an acknowledgement holds for that run only:
// after a new verification the same invoice has a new id and is shown again.
Reply findings_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string key = period_key_param(call);
    Json out = Json::array();
    if (auto run = latest_run(db, org, key)) {
        for (const auto& issue : (*run)["issues"]) {
            const std::string id = "gstr2b-" + (*run)["id"].get<std::string>() + "-" + issue["id"].get<std::string>();
            if (db.row("SELECT 1 FROM gst_finding_acks WHERE org_id = ? AND finding_id = ?", {org, id})) continue;
            // at throws for an unknown status. The map has an entry for each of the four statuses
            // that verify_gstr2b gives an issue, and a new status there needs a new entry here.
            const auto text = kIssueText.at(issue["status"].get<std::string>());
            // The first member is the books record, except for MISSING_IN_BOOKS, where the
            // portal's is the only one. The message thus shows the shop's own number for the bill
            // whenever there is one.
            const Json& first = issue["members"][0]["recordJson"];
            out.push_back({{"id", id}, {"kind", "GSTR2B_" + issue["status"].get<std::string>()}, {"severity", text.first},
                           {"message", std::string(text.second) + " (" + first.value("documentNumber", "") + ")"},
                           {"remediation", issue["status"] == "MISMATCH" ? "Correct the purchase register or obtain a revised supplier invoice before export."
                                                                          : "Review the invoice in the input tax reconciliation."},
                           {"deepLinkRoute", books_link("accounts", "input-reconciliation", key)}});
        }
    }
    return Reply::data(out);
}

Reply findings_post(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);  // accounts.gst_export
    Database& db = call.db();
    ensure_schema(db);
    const Json& body = call.body();
    if (field_text(body, "action").value_or("") != "acknowledge") throw ApiFailure{400, "VALIDATION_ERROR", "action must be acknowledge"};
    const std::string id = field_text(body, "findingId").value_or("");
    const std::string reason = field_text(body, "reason").value_or("");
    if (id.empty() || reason.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "findingId and a reason are required"};
    // Acknowledging the same finding again replaces its reason and time. The issue itself stays in
    // the run, so the count that the GSTR3B warning shows does not fall.
    db.run("INSERT OR REPLACE INTO gst_finding_acks(org_id, finding_id, reason, at_ms) VALUES(?, ?, ?, ?)",
           {caller.org.org_id, id, reason, call.service.now_ms()});
    return Reply::data({{"acknowledged", true}});
}

// ---- bills against orders and receipts ----

Reply purchase_reconciliation(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    std::vector<Json> bills;
    bool orders = false, receipts = false;
    // A first pass over all active bills is needed because the mode depends on the whole set: one
    // bill with a goods receipt makes it THREE_WAY for the shop, and otherwise one with an order
    // makes it TWO_WAY.
    for (auto& p : docs(db, org, "purchases")) {
        if (field_text(p, "status").value_or("ACTIVE") != "ACTIVE") continue;
        orders = orders || field_text(p, "purchaseOrderId").has_value();
        receipts = receipts || field_text(p, "goodsReceiptId").has_value();
        bills.push_back(std::move(p));
    }
    const std::string mode = receipts ? "THREE_WAY" : orders ? "TWO_WAY" : "INVOICE_ONLY";
    Json counts = {{"MISMATCH", 0}, {"PENDING", 0}, {"MATCHED", 0}, {"APPROVED", 0}};
    std::string filter = param(call, "matchStatus").value_or("");
    // The page's ATTENTION filter means the open mismatches; approved ones are left out because
    // their status has changed by the time the filter is applied.
    if (filter == "ATTENTION") filter = "MISMATCH";
    Json items = Json::array();
    const int limit = limit_param(call, 100, 1, 500);
    for (const auto& p : bills) {
        const std::string id = id_of(member(p, "id"));
        // Without orders a bill stands alone and is matched by itself; a linked bill carries the
        // match its order or receipt gave it.
        std::string status = "MATCHED";
        // A bill linked to neither an order nor a receipt stays MATCHED even when other bills have
        // links. A linked bill without a stored result is PENDING.
        if (mode != "INVOICE_ONLY" && (field_text(p, "purchaseOrderId") || field_text(p, "goodsReceiptId")))
            status = field_text(p, "matchStatus").value_or("PENDING");
        // The approval is laid over the stored status and not written into the purchase. It has an
        // effect only while the purchase itself says MISMATCH, so if the match later changes, the
        // new status shows.
        if (status == "MISMATCH" && db.row("SELECT 1 FROM gst_match_approvals WHERE org_id = ? AND purchase_id = ?", {org, id})) status = "APPROVED";
        // Counting comes before the filter and the limit, so the summary covers all active bills
        // even if the list shows a few. A status outside the four known ones is listed but not
        // counted.
        if (counts.contains(status)) counts[status] = counts[status].get<int>() + 1;
        if (!filter.empty() && status != filter) continue;
        if (static_cast<int>(items.size()) >= limit) continue;
        items.push_back({{"id", id}, {"billNumber", text_or_null(p, "billNumber")}, {"purchaseNumber", text_or_null(p, "purchaseNumber")},
                         {"supplier", {{"name", field_text(member(p, "supplier"), "name").value_or("")}}},
                         {"purchaseOrderId", text_or_null(p, "purchaseOrderId")}, {"goodsReceiptId", text_or_null(p, "goodsReceiptId")},
                         {"totalPaise", paise(paise_value(member(p, "totalPaise")))}, {"matchStatus", status}});
    }
    return Reply::data({{"summary", {{"procurementMode", mode}, {"counts", counts}}}, {"items", items}});
}

Reply purchase_match(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);  // accounts.journal or accounts.reconciliation
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string id = field_text(call.body(), "purchaseId").value_or("");
    const std::string action = field_text(call.body(), "action").value_or("");
    auto p = doc(db, org, "purchases", id);
    if (!p) throw ApiFailure{404, "NOT_FOUND", "No such purchase"};
    if (action == "approve") {
        // Reads the stored status, which approving does not change, so a second approval passes
        // this check as well; INSERT OR IGNORE below then keeps the first one with its time.
        if (field_text(*p, "matchStatus").value_or("") != "MISMATCH") throw ApiFailure{409, "BUSINESS_RULE", "Only a mismatched bill is approved"};
        db.run("INSERT OR IGNORE INTO gst_match_approvals(org_id, purchase_id, at_ms) VALUES(?, ?, ?)", {org, id, call.service.now_ms()});
        return Reply::data({{"purchaseId", id}, {"matchStatus", "APPROVED"}});
    }
    if (action != "match") throw ApiFailure{400, "VALIDATION_ERROR", "action must be match or approve"};
    // The match action writes nothing: it answers with the status the purchase carries, or MATCHED
    // if it has none.
    return Reply::data({{"purchaseId", id}, {"matchStatus", field_text(*p, "matchStatus").value_or("MATCHED")}});
}

}  // namespace

// The only link between the handlers and the server. They sit in unnamed namespaces and can't be
// reached from elsewhere; of the functions defined here, just this one and verify_gstr2b have
// external linkage. Paths that take both GET and POST need one line for each. The digits pattern
// of the single export is also what lets export_one convert the id without a check.
void add_shop_gst_return_routes(Router& router) {
    router.add("GET", "/api/v1/accounting/compliance/preflight", preflight);
    router.add("GET", "/api/v1/compliance/applicability", applicability);
    router.add("GET", "/api/v1/compliance/preparation", preparation_list);
    router.add("POST", "/api/v1/compliance/preparation", preparation_action);
    router.add("GET", "/api/v1/gst/filing", filing_list);
    router.add("POST", "/api/v1/gst/filing", filing_submit);
    router.add("POST", "/api/v1/books/gst-returns", export_return);
    router.add("GET", "/api/v1/books/gst-returns", export_list);
    router.add("GET", "/api/v1/books/gst-returns/([0-9]{1,15})", export_one);
    router.add("GET", "/api/v1/gst/previews", preview);
    router.add("GET", "/api/v1/accounting/integration", integration_read);
    router.add("POST", "/api/v1/accounting/integration", integration_sync);
    router.add("GET", "/api/v1/reconciliation/gstr2b", gstr2b_read);
    router.add("POST", "/api/v1/reconciliation/gstr2b", gstr2b_post);
    router.add("GET", "/api/v1/accounting/compliance/findings", findings_read);
    router.add("POST", "/api/v1/accounting/compliance/findings", findings_post);
    router.add("GET", "/api/v1/procurement/reconciliation", purchase_reconciliation);
    router.add("POST", "/api/v1/procurement/match", purchase_match);
}

}  // namespace kx::cloud::shop
