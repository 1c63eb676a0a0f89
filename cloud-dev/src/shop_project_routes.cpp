// Projects of contractor and architect organisations: the work order, its expenses paid from the
// partners' pockets, the vendors paid, the client's invoices, documents and the activity trail.
// Owners and accountants see every project; partners and viewers only the projects they were
// approved for (any other answers 404, as if it did not exist). Money is whole paise throughout.
#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <magic.h>
#include <sodium.h>
#include <zlib.h>

#include "document_previews.hpp"
#include "exact_numbers.hpp"
#include "secrets.hpp"
#include "shop_project_routes.hpp"
#include "shop_records.hpp"
#include "shop_site_routes.hpp"

namespace kx::cloud::shop {

namespace {

// Shared by the edit window below and by the demo seed, which turns its day counts into
// milliseconds with it.
constexpr int64_t kDayMs = 86'400'000;
// Compared with a strict "greater than" in update_expense, so an expense exactly 24 hours old can
// still be edited.
constexpr int64_t kEditWindowMs = kDayMs;
// In seconds, unlike the two values above, because it is added to call.now(), which counts
// seconds; elsewhere in the handlers call.now() is multiplied by 1000 before it is stored as
// created_ms.
constexpr int64_t kInviteSeconds = 86'400;

// One table holds several kinds of record, told apart by the kind column: project, expense,
// vendor, vendor_bill, settlement, invoice, document, activity and extraction. The fields of a
// kind live as JSON text in data, so a new field needs no change of schema. The id is the primary
// key across all kinds and organisations, so two kinds must not share an id within this table.
// project_id is null for vendors and extractions, which belong to the organisation.
const char* const kProjectSchema = R"SQL(
CREATE TABLE IF NOT EXISTS project_records(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, kind TEXT NOT NULL, project_id TEXT, data TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS project_records_by_project ON project_records(org_id, kind, project_id);
CREATE TABLE IF NOT EXISTS project_bill_numbers(project_id TEXT PRIMARY KEY, last INTEGER NOT NULL);
)SQL";

// IF NOT EXISTS makes this repeatable. It has to run before the first read or write of
// project_records, which is why require_projects, project_figures, require_visible_project and the
// seed each call it.
void ensure_project_tables(Database& db) { db.exec(kProjectSchema); }

// ---- Records -------------------------------------------------------------------------------

struct Record {
    std::string id;
    // Empty for a vendor or an extraction. Code that needs a project must test it before use, as
    // update_expense and document_preview do.
    std::optional<std::string> project_id;
    // Parsed without exceptions: text that is not JSON becomes a discarded value, for which
    // is_object() is false.
    Json data;
    // The time of the first write. A later put_record does not move it, so sorting and the 24-hour
    // edit window rest on it.
    int64_t created_ms = 0;
};

// Returns the records of one kind, newest first; without a project it returns those of the whole
// organisation. The handlers stamp created_ms from whole seconds, so two saves within one second
// carry the same time. The rowid then decides, and the later insert comes first.
std::vector<Record> records(Database& db, const std::string& org, const std::string& kind,
                            const std::optional<std::string>& project = std::nullopt) {
    const auto rows = project ? db.rows("SELECT id, project_id, data, created_ms FROM project_records "
                                        "WHERE org_id = ? AND kind = ? AND project_id = ? ORDER BY created_ms DESC, rowid DESC",
                                        {org, kind, *project})
                              : db.rows("SELECT id, project_id, data, created_ms FROM project_records "
                                        "WHERE org_id = ? AND kind = ? ORDER BY created_ms DESC, rowid DESC",
                                        {org, kind});
    std::vector<Record> out;
    // The third argument of parse is the "allow exceptions" flag. With false, one unreadable row
    // does not stop the reading of the list at this point.
    for (const auto& row : rows)
        out.push_back({row.text(0), row.optional_text(1), Json::parse(row.text(2), nullptr, false), row.integer(3)});
    return out;
}

// The organisation and the kind are part of the condition, so an id of another organisation, or
// the id of a vendor passed where an expense is meant, finds nothing. It does not look at the
// project; the caller has to check that the user may see it.
std::optional<Record> record(Database& db, const std::string& org, const std::string& kind, const std::string& id) {
    auto row = db.row("SELECT id, project_id, data, created_ms FROM project_records WHERE org_id = ? AND kind = ? AND id = ?",
                      {org, kind, id});
    if (!row) return std::nullopt;
    return Record{row->text(0), row->optional_text(1), Json::parse(row->text(2), nullptr, false), row->integer(3)};
}

// Inserts a record or rewrites the one with the same id. On a rewrite just data and project_id
// change: org_id, kind and created_ms keep their first values, so update_project can pass the
// present time without making the project look newer. The whole JSON is replaced, so a caller
// changing one field must start from a copy of the stored data.
void put_record(Database& db, const std::string& org, const std::string& kind, const std::string& id,
                const std::optional<std::string>& project, const Json& data, int64_t created_ms) {
    db.run("INSERT INTO project_records(id, org_id, kind, project_id, data, created_ms) VALUES(?,?,?,?,?,?) "
           "ON CONFLICT(id) DO UPDATE SET data = excluded.data, project_id = excluded.project_id",
           {id, org, kind, project, data.dump(), created_ms});
}

// Formats UTC time with milliseconds; 1500 gives 1970-01-01T00:00:01.500Z. gmtime_r fills the
// caller's own tm, where gmtime would use one shared by all threads.
std::string iso_time(int64_t ms) {
    const std::time_t seconds = ms / 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// An unknown user gives an empty name and no error, so old records still list when their user row
// is gone.
std::string user_name(Database& db, const std::string& user_id) {
    auto row = db.row("SELECT name FROM users WHERE id = ?", {user_id});
    return row ? row->text(0) : "";
}

Json user_ref(Database& db, const std::string& user_id) {
    return {{"id", user_id}, {"name", user_name(db, user_id)}};
}

// Anything that is not a string, such as a number or null, counts as blank, so callers need a
// single test for "not filled in".
std::string trimmed(const Json& value) {
    if (!value.is_string()) return "";
    const std::string& s = value.get_ref<const std::string&>();
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    // The length is last minus first plus one: in "  ab " the text runs from 2 to 3, which gives
    // substr(2, 2).
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Stores a blank optional field as null, so that an empty text and a field of the wrong type look
// the same in the record.
Json trimmed_or_null(const Json& value) {
    const std::string t = trimmed(value);
    return t.empty() ? Json(nullptr) : Json(t);
}

// A rupee amount from the page, rounded half up from its decimal text (₹4.35 → 435 paise).
std::optional<int64_t> rupee_paise(const Json& value) { return scaled_half_up(value, 2); }

// ---- Who sees what ----------------------------------------------------------------------------

struct ProjectCaller {
    // Kept whole, because handlers need the organisation id, the role and the user id after the
    // check.
    OrgContext org;
    // True for OWNER and ACCOUNTANT. When false, may_see asks project_partners about each project.
    bool sees_all = false;
};

// The gate every handler here passes first. It finds the organisation, refuses business types
// without projects, refuses unknown roles, and then creates the tables. A handler that skipped it
// could query project_records before the table exists.
ProjectCaller require_projects(Call& call) {
    OrgContext org = require_organization(call);
    auto row = call.db().row("SELECT business_type FROM organizations WHERE id = ?", {org.org_id});
    // An organisation row that is not found leaves the type empty, which the next line refuses
    // with 403.
    const std::string type = row ? row->text(0) : "";
    if (type != "CONTRACTOR" && type != "ARCHITECT") throw ApiFailure{403, "FORBIDDEN", "Projects are not enabled for this organization"};
    // Worked out before the return statement moves org away; afterwards org.role could no longer
    // be relied on.
    const bool all = org.role == "OWNER" || org.role == "ACCOUNTANT";
    if (!all && org.role != "PARTNER" && org.role != "VIEWER") throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    ensure_project_tables(call.db());
    return {std::move(org), all};
}

// Just a partner row with status ACTIVE opens a project; a pending or rejected request does not.
// The query does not check the organisation, so it must go together with a check on org_id, as in
// require_project.
bool may_see(Database& db, const ProjectCaller& caller, const std::string& project_id) {
    if (caller.sees_all) return true;
    return db.row("SELECT 1 FROM project_partners WHERE project_id = ? AND user_id = ? AND status = 'ACTIVE'",
                  {project_id, caller.org.who.user_id})
        .has_value();
}

// A second check for handlers that change something: require_projects lets viewers through, and
// this list narrows the roles. Reaching the end of the list means no role matched.
void require_role(const ProjectCaller& caller, std::initializer_list<const char*> roles) {
    for (const char* role : roles)
        if (caller.org.role == role) return;
    throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
}

// One project joined from two places: the columns of the projects table, and the "project" record
// of the same id, which holds the rest as JSON.
struct ProjectRow {
    std::string id, name;
    // When present it overrides the number inside details, see project_json.
    std::optional<std::string> work_order_number;
    // In paise; zero is a valid contract, and summary_json then reports a budget use of 0.
    int64_t contract = 0;
    // An empty object when the project has a row in projects but no details record, so readers
    // fall back to their defaults.
    Json details;
};

// The project, when it belongs to the organisation and the caller may see it; else 404.
ProjectRow require_project(Call& call, const ProjectCaller& caller, const std::string& id) {
    // The organisation is part of the condition, so a foreign id behaves exactly like an unknown
    // one.
    auto row = call.db().row("SELECT id, name, work_order_number, contract_amount_paise FROM projects WHERE id = ? AND org_id = ?",
                             {id, caller.org.org_id});
    // One answer for unknown, foreign and hidden projects; different answers would tell a partner
    // which ids exist. The row is tested first, so may_see runs just for a project of this
    // organisation.
    if (!row || !may_see(call.db(), caller, id)) throw ApiFailure{404, "NOT_FOUND", "Project not found"};
    auto details = record(call.db(), caller.org.org_id, "project", id);
    return {row->text(0), row->text(1), row->optional_text(2), row->integer(3), details ? details->data : Json::object()};
}

// Builds the project as the API shows it. The details record may lack fields, so status falls back
// to ACTIVE and completion to 0.
Json project_json(const ProjectRow& p) {
    const Json& d = p.details;
    Json wo = d.contains("workOrder") && d["workOrder"].is_object() ? d["workOrder"] : Json(nullptr);
    // A project with a number in its row but no work order in its details still gets a work order
    // object, holding that number.
    if (wo.is_null() && p.work_order_number) wo = Json{{"workOrderNumber", *p.work_order_number}};
    if (wo.is_object()) {
        // Fills in absent keys with null, so the object has the same six keys whether it came from
        // the form, a document or the fallback above.
        for (const char* key : {"workOrderNumber", "workOrderDate", "clientName", "headOfAccount", "timeOfCompletion", "paymentTerms"})
            if (!wo.contains(key)) wo[key] = nullptr;
        // The column wins over the copy in the JSON, so the two cannot show different numbers.
        if (p.work_order_number) wo["workOrderNumber"] = *p.work_order_number;
    }
    // The contract amount goes out as decimal text. A reader that keeps JSON numbers as doubles
    // would lose exactness above 2^53.
    return {{"id", p.id},
            {"name", p.name},
            {"nickname", member(d, "nickname")},
            {"status", d.value("status", "ACTIVE")},
            {"contractAmountPaise", std::to_string(p.contract)},
            {"location", member(d, "location")},
            {"completionPercent", d.value("completionPercent", 0)},
            {"expectedCompletionDate", member(d, "expectedCompletionDate")},
            {"workOrder", wo},
            {"createdAt", member(d, "createdAt")}};
}

// Adds one entry to the activity trail. It opens no transaction of its own: callers run it inside
// theirs, before commit, so that a change and its entry are stored together or not at all. For
// something newly created, before is null.
void log_activity(Database& db, const std::string& org, const std::string& project, const std::string& user,
                  const std::string& action, const std::string& entity, const Json& before, const Json& after, int64_t now_ms) {
    const std::string id = secrets::random_uuid();
    put_record(db, org, "activity", id, project,
               {{"id", id}, {"action", action}, {"userId", user}, {"entityType", entity}, {"before", before}, {"after", after},
                {"createdAt", iso_time(now_ms)}},
               now_ms);
}

// ---- Figures --------------------------------------------------------------------------------

int64_t expense_paise(const Json& e) { return paise_value(member(e, "amountPaise")); }

// Each expense's shares by payer: its allocations, else the whole amount to its creator.
std::vector<std::pair<std::string, int64_t>> shares_of(const Json& e) {
    std::vector<std::pair<std::string, int64_t>> out;
    // Amounts in the allocations are decimal text too, and paise_value turns them into numbers.
    if (e.contains("allocations") && e["allocations"].is_array())
        for (const auto& a : e["allocations"]) out.emplace_back(a.value("userId", ""), paise_value(member(a, "amountPaise")));
    // Covers both a record without allocations and one with an empty list. The result therefore
    // has at least one share, which update_expense relies on when splitting and expense_report
    // when it reads the first payer.
    if (out.empty()) out.emplace_back(e.value("createdById", ""), expense_paise(e));
    return out;
}

// A shared amount split exactly: equal shares in whole paise, the last taking the remainder.
std::vector<int64_t> split_exactly(int64_t total, size_t parts) {
    // Integer division rounds down: 1000 paise among 3 gives 333 each. With zero parts the vector
    // is empty, and the test keeps the division by zero from happening.
    std::vector<int64_t> out(parts, parts ? total / static_cast<int64_t>(parts) : 0);
    // The last share takes what is left, here 1000 − 2 × 333 = 334, so the shares add up to the
    // total again. Without the test, back() on an empty vector would be undefined.
    if (parts) out.back() = total - out.front() * static_cast<int64_t>(parts - 1);
    return out;
}

// Adds up expenses by payer and invoices by total. Settlements between partners are not read, so
// partnerSpending shows what went to the project. The percentage is worked out in tenths: 33333
// paise spent of 100000 gives 33333 × 1000 / 100000, rounded to 333, shown as 33.3. The product is
// formed in wide_int, which leaves room for large amounts.
Json summary_json(Database& db, const std::string& org, const ProjectRow& p) {
    int64_t spent = 0;
    std::map<std::string, int64_t> by_payer;
    // A std::map sorts by user id, so this list remembers the order in which payers were first
    // met, starting from the newest expense.
    std::vector<std::string> order;
    for (const auto& e : records(db, org, "expense", p.id)) {
        spent += expense_paise(e.data);
        for (const auto& [user, amount] : shares_of(e.data)) {
            // Must come before the addition, because by_payer[user] creates the entry that count
            // looks for.
            if (!by_payer.count(user)) order.push_back(user);
            by_payer[user] += amount;
        }
    }
    int64_t invoiced = 0;
    for (const auto& i : records(db, org, "invoice", p.id)) invoiced += paise_value(member(i.data, "totalPaise"));
    Json partners = Json::array();
    for (const auto& user : order)
        partners.push_back({{"userId", user}, {"userName", user_name(db, user)}, {"totalPaidPaise", std::to_string(by_payer[user])}});
    // Budget used to one decimal, halves up.
    const double used = p.contract > 0 ? static_cast<double>(divide_half_up(static_cast<wide_int>(spent) * 1000, p.contract)) / 10.0 : 0.0;
    // Remaining budget is contract minus expenses, and profit is invoices minus expenses; either
    // may be negative, for example −500 when 1500 was spent against 1000.
    return {{"project", project_json(p)},
            {"summary",
             {{"contractAmountPaise", std::to_string(p.contract)},
              {"totalExpensesPaise", std::to_string(spent)},
              {"remainingBudgetPaise", std::to_string(p.contract - spent)},
              {"invoicedPaise", std::to_string(invoiced)},
              {"actualProfitPaise", std::to_string(invoiced - spent)},
              {"budgetUtilizationPercent", used}}},
            {"partnerSpending", partners}};
}

// ---- Projects -------------------------------------------------------------------------------

Reply list_projects(Call& call) {
    const ProjectCaller caller = require_projects(call);
    Json items = Json::array();
    // The projects table has no creation time in this query, so the rowid stands in for it: the
    // last inserted project comes first.
    for (const auto& row : call.db().rows("SELECT id FROM projects WHERE org_id = ? ORDER BY rowid DESC", {caller.org.org_id})) {
        // Hidden projects are skipped before require_project, which would throw 404 and so fail
        // the whole list.
        if (!may_see(call.db(), caller, row.text(0))) continue;
        items.push_back(project_json(require_project(call, caller, row.text(0))));
    }
    return Reply::data(items);
}

// Needs no role check of its own: whoever may see the project may see its figures.
Reply project_summary(Call& call) {
    const ProjectCaller caller = require_projects(call);
    return Reply::data(summary_json(call.db(), caller.org.org_id, require_project(call, caller, call.params.at(0))));
}

// Checks the input first, then writes the projects row, the details record and the activity entry
// in one transaction. The answer carries just the new id.
Reply create_project(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    const Json& body = call.body();
    const std::string name = trimmed(member(body, "name"));
    if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Project name is required"};
    // An amount that cannot be read gives an empty optional and is refused like a negative one.
    // Zero is accepted.
    const auto contract = rupee_paise(member(body, "contractAmount"));
    if (!contract || *contract < 0) throw ApiFailure{400, "VALIDATION_ERROR", "Please enter a valid amount"};
    const Json& wo = member(body, "workOrder");
    // All six fields are optional on this path, unlike act_on_extraction, which insists on a
    // number and a client.
    Json work_order = {{"workOrderNumber", trimmed_or_null(member(wo, "workOrderNumber"))},
                       {"workOrderDate", trimmed_or_null(member(wo, "workOrderDate"))},
                       {"clientName", trimmed_or_null(member(wo, "clientName"))},
                       {"headOfAccount", trimmed_or_null(member(wo, "headOfAccount"))},
                       {"timeOfCompletion", trimmed_or_null(member(wo, "timeOfCompletion"))},
                       {"paymentTerms", trimmed_or_null(member(wo, "paymentTerms"))}};
    const std::string id = secrets::random_uuid();
    const int64_t now_ms = call.now() * 1000;
    // Opened after the last check, so a refused form has written nothing, and the three writes
    // below become visible together.
    Transaction tx(call.db());
    call.db().run("INSERT INTO projects(id, org_id, name, work_order_number, contract_amount_paise) VALUES(?,?,?,?,?)",
                  {id, caller.org.org_id, name, text_of(work_order["workOrderNumber"]), *contract});
    // The details record takes the project's own id, both as id and as project_id. The first lets
    // require_project find it, the second lets delete_project remove it along with the other
    // records of the project.
    put_record(call.db(), caller.org.org_id, "project", id, id,
               {{"status", "ACTIVE"}, {"nickname", nullptr}, {"location", trimmed_or_null(member(body, "location"))},
                {"expectedCompletionDate", trimmed_or_null(member(body, "expectedCompletionDate"))},
                {"completionPercent", 0}, {"workOrder", work_order}, {"createdAt", iso_time(now_ms)}},
               now_ms);
    log_activity(call.db(), caller.org.org_id, id, caller.org.who.user_id, "project.created", "PROJECT", nullptr, {{"name", name}}, now_ms);
    tx.commit();
    return Reply::data({{"id", id}}, 201);
}

// Compared exactly, in capitals. ARCHIVED is also what merge_projects sets on the project it
// empties.
const std::set<std::string> kStatuses = {"ACTIVE", "COMPLETED", "CANCELLED", "ARCHIVED"};

// Changes just the fields that are present in the body; an absent nickname or status stays as it
// is.
Reply update_project(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    ProjectRow p = require_project(call, caller, call.params.at(0));
    const Json& body = call.body();
    // Works on a copy, and starts from an empty object if the stored details are not an object,
    // since assigning a key to a discarded value would throw.
    Json details = p.details.is_object() ? p.details : Json::object();
    // Copied before the edits, so the activity entry can show the old values beside the new ones.
    const Json before = details;
    // Presence is what counts: a nickname sent as null or blank clears the stored one.
    if (body.contains("nickname")) {
        const Json nickname = trimmed_or_null(body["nickname"]);
        if (nickname.is_string() && text_length(nickname.get<std::string>()) > 40) {
            // Counted in characters, not bytes.
            size_t chars = 0;
            // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, and those
            // are not counted. "₹" is three bytes, E2 82 B9, and adds one.
            for (unsigned char c : nickname.get<std::string>()) chars += (c & 0xC0) != 0x80;
            if (chars > 40) throw ApiFailure{400, "VALIDATION_ERROR", "Nickname must be 40 characters or less"};
        }
        details["nickname"] = nickname;
    }
    // A blank or non-string status becomes an empty text, which is not in the set and is refused.
    if (body.contains("status")) {
        const std::string status = trimmed(body["status"]);
        if (!kStatuses.count(status)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown project status"};
        details["status"] = status;
    }
    Transaction tx(call.db());
    // The time passed here is used just when no details record exists yet; put_record leaves
    // created_ms alone on an existing one.
    put_record(call.db(), caller.org.org_id, "project", p.id, p.id, details, call.now() * 1000);
    log_activity(call.db(), caller.org.org_id, p.id, caller.org.who.user_id, "project.updated", "PROJECT",
                 {{"nickname", member(before, "nickname")}, {"status", before.value("status", "ACTIVE")}},
                 {{"nickname", member(details, "nickname")}, {"status", details.value("status", "ACTIVE")}}, call.now() * 1000);
    tx.commit();
    // The reply is built from the row read earlier, so the new details must be put into it first.
    p.details = details;
    return Reply::data(project_json(p));
}

// Moves the records of one project into another and archives the emptied one. Both projects go
// through require_project, and the writes share one transaction, so expenses cannot end up moved
// while the source still looks active.
Reply merge_projects(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    const ProjectRow target = require_project(call, caller, call.params.at(0));
    const std::string source_id = trimmed(member(call.body(), "sourceProjectId"));
    if (source_id.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Please select a work order to merge"};
    if (source_id == target.id) throw ApiFailure{400, "VALIDATION_ERROR", "A work order cannot be merged into itself"};
    // Only a project of the same organisation: another's is not found.
    ProjectRow source = require_project(call, caller, source_id);
    Transaction tx(call.db());
    // Moves by the project_id column, so the records keep their ids and creation times and sort in
    // among those of the target. Invoices are not in the list: their numbers run per project, so a
    // moved P-1 could meet the target's own P-1.
    call.db().run("UPDATE project_records SET project_id = ? WHERE org_id = ? AND project_id = ? AND kind IN "
                  "('expense','payment','document','vendor_bill')",
                  {target.id, caller.org.org_id, source.id});
    // Partners of the source gain the target with the status they had, so a pending request stays
    // pending. OR IGNORE passes over a row that a uniqueness rule of the table refuses, instead of
    // failing the merge.
    call.db().run("INSERT OR IGNORE INTO project_partners(project_id, user_id, status, requested_at) "
                  "SELECT ?, user_id, status, requested_at FROM project_partners WHERE project_id = ?",
                  {target.id, source.id});
    // The source is kept, archived, with the id of its target noted in mergedInto.
    Json details = source.details.is_object() ? source.details : Json::object();
    details["status"] = "ARCHIVED";
    details["mergedInto"] = target.id;
    put_record(call.db(), caller.org.org_id, "project", source.id, source.id, details, call.now() * 1000);
    tx.commit();
    return Reply::data({{"id", target.id}});
}

// Removes a project with its records, partners, invitations, bill counter, site records and stored
// files. Two things in the body guard it: hard must be true, and the name has to be typed.
Reply delete_project(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    const Json& body = call.body();
    if (member(body, "hard") != true) throw ApiFailure{400, "VALIDATION_ERROR", "Only a permanent delete is supported"};
    // Spaces around either name are ignored; capitals and inner spaces have to match.
    if (trimmed(member(body, "confirmName")) != trimmed(Json(p.name)))
        throw ApiFailure{400, "VALIDATION_ERROR", "Work order name does not match. Type the exact name shown above."};
    Transaction tx(call.db());
    // Runs before the records are deleted, because the file ids are read from the document
    // records.
    for (const auto& d : records(call.db(), caller.org.org_id, "document", p.id))
        if (auto file = text_of(member(d.data, "fileId"))) delete_document_file(call.db(), caller.org.org_id, *file);
    // Takes the details record and the activity trail too, as both carry this project_id. Vendors
    // stay, since their project_id is null.
    call.db().run("DELETE FROM project_records WHERE org_id = ? AND project_id = ?", {caller.org.org_id, p.id});
    call.db().run("DELETE FROM project_partners WHERE project_id = ?", {p.id});
    call.db().run("DELETE FROM project_invitations WHERE project_id = ?", {p.id});
    call.db().run("DELETE FROM project_bill_numbers WHERE project_id = ?", {p.id});
    delete_site_records(call.db(), caller.org.org_id, p.id);
    call.db().run("DELETE FROM projects WHERE id = ?", {p.id});
    // Nothing is committed before this point, so a failure halfway does not leave a project with
    // some of its records gone.
    tx.commit();
    return Reply::data({{"deleted", true}});
}

// ---- Expenses and payments -----------------------------------------------------------------

Json vendor_ref(Database& db, const std::string& org, const Json& vendor_id) {
    if (!vendor_id.is_string()) return nullptr;
    auto v = record(db, org, "vendor", vendor_id.get<std::string>());
    if (!v) return nullptr;
    return {{"id", v->id}, {"name", v->data.value("name", "")}};
}

// The form in which list, create and update all return an expense. Payers come from shares_of, so
// a record without allocations still shows its creator as the one who paid.
Json expense_json(Database& db, const std::string& org, const Record& e) {
    const Json& d = e.data;
    Json allocations = Json::array();
    // Each share is wrapped as payment.paidBy; expense_report reads the payer's name through the
    // same path.
    for (const auto& [user, amount] : shares_of(d))
        allocations.push_back({{"amountPaise", std::to_string(amount)}, {"payment", {{"paidBy", user_ref(db, user)}}}});
    return {{"id", e.id},
            {"projectId", e.project_id ? Json(*e.project_id) : Json(nullptr)},
            {"description", member(d, "description")},
            {"amountPaise", std::to_string(expense_paise(d))},
            {"expenseDate", member(d, "expenseDate")},
            {"paymentMethod", d.value("paymentMethod", "CASH")},
            {"createdAt", iso_time(e.created_ms)},
            {"createdBy", user_ref(db, d.value("createdById", ""))},
            {"vendor", vendor_ref(db, org, member(d, "vendorId"))},
            {"allocations", allocations},
            {"isEdited", d.value("isEdited", false)}};
}

// For routes that take the project from the query string instead of the path. It checks presence
// only; require_project then decides whether the caller may see it.
std::string require_project_query(Call& call) {
    auto id = param(call, "projectId");
    if (!id) throw ApiFailure{400, "VALIDATION_ERROR", "projectId is required"};
    return *id;
}

// Newest entry first, by the time of saving and not by the date of the expense.
Reply list_expenses(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, require_project_query(call));
    Json items = Json::array();
    for (const auto& e : records(call.db(), caller.org.org_id, "expense", p.id)) items.push_back(expense_json(call.db(), caller.org.org_id, e));
    return Reply::data(items);
}

// Shared by expenses and client invoices. A method sent with other capitals is refused.
const std::set<std::string> kPaymentMethods = {"CASH", "UPI", "BANK", "CARD", "CHEQUE", "OTHER"};

// The checked values of an expense form, ready to store: the amount in paise and above zero, the
// description trimmed and not empty.
struct ExpenseFields {
    int64_t amount = 0;
    std::string description, date;
};

// Used by both create and update, so an edit meets the same rules as a new expense. The checks run
// in a fixed order, and the first that fails decides the message shown.
ExpenseFields read_expense_fields(const Json& body) {
    ExpenseFields f;
    f.description = trimmed(member(body, "description"));
    if (f.description.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Please fill in reason for payment"};
    const auto amount = rupee_paise(member(body, "amount"));
    if (!amount) throw ApiFailure{400, "VALIDATION_ERROR", "Please enter a valid amount"};
    // Tested after rounding to paise: 0.004 rupees becomes 0 and is refused here.
    if (*amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Amount must be greater than zero"};
    f.amount = *amount;
    f.date = trimmed(member(body, "expenseDate"));
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c must find nothing, so exactly three conversions are wanted. "2026-01-1x" has
    // ten characters but yields a fourth, and "2026-1-5" fails on its length. The fixed width
    // matters later, because vendor_ledger sorts these dates as text.
    if (f.date.size() != 10 || std::sscanf(f.date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        throw ApiFailure{400, "VALIDATION_ERROR", "Please select a date"};
    return f;
}

// Records money paid by the caller. After the role, project and field checks it looks for a
// similar expense, and saves unless one is found or the check is waived.
Reply create_expense(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER", "PARTNER", "ACCOUNTANT"});
    const Json& body = call.body();
    // A body without a projectId gives an empty id, which matches no project and so answers 404.
    const ProjectRow p = require_project(call, caller, trimmed(member(body, "projectId")));
    const ExpenseFields f = read_expense_fields(body);
    Json vendor_id = nullptr;
    if (const std::string v = trimmed(member(body, "vendorId")); !v.empty()) {
        // The vendor must exist in this organisation; otherwise the expense would point at a
        // record that vendor_ref shows as null.
        if (!record(call.db(), caller.org.org_id, "vendor", v)) throw ApiFailure{404, "NOT_FOUND", "Vendor not found"};
        vendor_id = v;
    }
    // A blank or absent method means CASH; anything else must be in the set.
    const std::string method = trimmed(member(body, "paymentMethod")).empty() ? "CASH" : trimmed(member(body, "paymentMethod"));
    if (!kPaymentMethods.count(method)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown payment method"};
    // Sending skipDuplicateCheck as true is how the user answers "Save anyway?"; other values
    // leave the check on.
    if (member(body, "skipDuplicateCheck") != true) {
        for (const auto& e : records(call.db(), caller.org.org_id, "expense", p.id)) {
            // Similar means the same project, amount, date and description, the last without
            // regard to capitals. "Cement" and "cement" for 50000 paise on one day count as the
            // same; a different vendor or method does not set them apart.
            if (expense_paise(e.data) == f.amount && e.data.value("expenseDate", "") == f.date &&
                lower_text(e.data.value("description", "")) == lower_text(f.description)) {
                // Returned and not thrown, so the reply can carry the id of the expense found and
                // be marked as not replayable before it goes out.
                Reply reply = Reply::error(409, "DUPLICATE_EXPENSE", "Similar expense found. Save anyway?", {{"expenseId", e.id}});
                reply.replayable = false;
                return reply;
            }
        }
    }
    const std::string id = secrets::random_uuid();
    const int64_t now_ms = call.now() * 1000;
    const std::string& me = caller.org.who.user_id;
    // The caller is the single payer, with one allocation over the full amount. Shared payers
    // reach the records through the seed.
    Json data = {{"description", f.description}, {"amountPaise", std::to_string(f.amount)}, {"expenseDate", f.date},
                 {"paymentMethod", method}, {"vendorId", vendor_id}, {"createdById", me}, {"isEdited", false},
                 {"allocations", Json::array({{{"userId", me}, {"amountPaise", std::to_string(f.amount)}}})}};
    Transaction tx(call.db());
    put_record(call.db(), caller.org.org_id, "expense", id, p.id, data, now_ms);
    log_activity(call.db(), caller.org.org_id, p.id, me, "expense.created", "EXPENSE", nullptr,
                 {{"amountPaise", std::to_string(f.amount)}, {"description", f.description}}, now_ms);
    tx.commit();
    // Read back from the table, so the answer shows what was stored, including its created_ms.
    auto stored = record(call.db(), caller.org.org_id, "expense", id);
    return Reply::data(expense_json(call.db(), caller.org.org_id, *stored), 201);
}

// Only one's own newest expense, within a day of making it.
Reply update_expense(Call& call) {
    const ProjectCaller caller = require_projects(call);
    auto e = record(call.db(), caller.org.org_id, "expense", call.params.at(0));
    // A hidden expense answers exactly like one that does not exist. The test of project_id has to
    // stand before it is dereferenced.
    if (!e || !e->project_id || !may_see(call.db(), caller, *e->project_id)) throw ApiFailure{404, "NOT_FOUND", "Expense not found"};
    const std::string& me = caller.org.who.user_id;
    std::optional<Record> newest;
    // Looks through the caller's expenses in the whole organisation, not just in this project. The
    // list is newest first, and the strict comparison keeps the first of several with equal times,
    // which is the one inserted last.
    for (const auto& other : records(call.db(), caller.org.org_id, "expense"))
        if (other.data.value("createdById", "") == me && (!newest || other.created_ms > newest->created_ms)) newest = other;
    if (e->data.value("createdById", "") != me || !newest || newest->id != e->id)
        throw ApiFailure{403, "FORBIDDEN", "You can edit only your latest expense"};
    // Counted from created_ms, which an edit does not change, so editing does not buy another day.
    if (call.now() * 1000 - e->created_ms > kEditWindowMs) throw ApiFailure{403, "FORBIDDEN", "You can edit your latest expense within 24 hours"};
    const ExpenseFields f = read_expense_fields(call.body());
    // Taken from the old data, for the activity entry.
    const std::string before = std::to_string(expense_paise(e->data));
    // Starts from the stored data, so the vendor, payment method and creator stay as they were.
    Json data = e->data;
    data["description"] = f.description;
    data["amountPaise"] = std::to_string(f.amount);
    data["expenseDate"] = f.date;
    data["isEdited"] = true;
    // The payer's share follows the new amount; a shared expense splits again.
    const auto shares = shares_of(e->data);
    // The old amounts are dropped and the new one is split equally: with three payers, 1000 paise
    // becomes 333, 333 and 334. There is at least one share, see shares_of, so the new amount
    // always has a payer.
    const auto split = split_exactly(f.amount, shares.size());
    Json allocations = Json::array();
    for (size_t i = 0; i < shares.size(); ++i) allocations.push_back({{"userId", shares[i].first}, {"amountPaise", std::to_string(split[i])}});
    data["allocations"] = allocations;
    Transaction tx(call.db());
    // Keeps the project and the original creation time, so the expense also keeps its place in the
    // lists.
    put_record(call.db(), caller.org.org_id, "expense", e->id, e->project_id, data, e->created_ms);
    log_activity(call.db(), caller.org.org_id, *e->project_id, me, "expense.updated", "EXPENSE", {{"amountPaise", before}},
                 {{"amountPaise", std::to_string(f.amount)}}, call.now() * 1000);
    tx.commit();
    // The record in hand is brought up to date, so the reply needs no second read.
    e->data = data;
    return Reply::data(expense_json(call.db(), caller.org.org_id, *e));
}

// What each partner paid: every share of an expense, and the settlements between partners.
Reply list_payments(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, require_project_query(call));
    const std::string& org = caller.org.org_id;
    // Each row is paired with its creation time, which serves just for sorting and does not go
    // into the reply.
    std::vector<std::pair<int64_t, Json>> rows;
    for (const auto& e : records(call.db(), org, "expense", p.id)) {
        // Numbers the shares of one expense, so that two payers give two different ids: the
        // expense id followed by ":0" and ":1".
        int n = 0;
        for (const auto& [user, amount] : shares_of(e.data))
            rows.push_back({e.created_ms, {{"id", e.id + ":" + std::to_string(n++)}, {"paidBy", user_ref(call.db(), user)},
                                           {"paymentDate", member(e.data, "expenseDate")},
                                           {"vendor", vendor_ref(call.db(), org, member(e.data, "vendorId"))},
                                           {"amountPaise", std::to_string(amount)}}});
    }
    // A settlement is money passed between partners, so it has no vendor. Its own id needs no
    // suffix.
    for (const auto& s : records(call.db(), org, "settlement", p.id))
        rows.push_back({s.created_ms, {{"id", s.id}, {"paidBy", user_ref(call.db(), s.data.value("paidById", ""))},
                                       {"paymentDate", member(s.data, "paymentDate")}, {"vendor", nullptr},
                                       {"amountPaise", std::to_string(paise_value(member(s.data, "amountPaise")))}}});
    // The two sources are each newest first, but joined they are not, so they are sorted again.
    // Being stable, the sort keeps the shares of one expense in their order, and puts expenses
    // before settlements of the same time.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Json items = Json::array();
    for (auto& [_, row] : rows) items.push_back(std::move(row));
    return Reply::data(items);
}

// Tab-separated with a byte-order mark and CR LF ends, as the other downloads.
Reply expense_report(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, require_project_query(call));
    // Tabs and line breaks inside a text would start a new column or row, so they become spaces.
    const auto cell = [](std::string text) {
        for (char& c : text)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        return text;
    };
    // The text is in two pieces on purpose. A hex escape takes in as many hex digits as follow,
    // and the "Da" of "Date" are hex digits, so joined to \xBF they would form one oversized
    // escape.
    std::string out = "\xEF\xBB\xBF" "Date\tDescription\tVendor\tPaid by\tAmount (Rs)\r\n";
    for (const auto& e : records(call.db(), caller.org.org_id, "expense", p.id)) {
        const Json j = expense_json(call.db(), caller.org.org_id, e);
        const int64_t paise = expense_paise(e.data);
        char amount[40];
        // Splits paise into rupees and two digits with whole numbers, without a double: 43505
        // gives 435.05. The %02 keeps the leading zero of the paise.
        std::snprintf(amount, sizeof amount, "%lld.%02lld", static_cast<long long>(paise / 100), static_cast<long long>(paise % 100));
        // One row per expense with its full amount. For a shared expense "Paid by" names the first
        // payer; list_payments shows the single shares. The index 0 exists because shares_of
        // returns at least one share.
        out += cell(j.value("expenseDate", "")) + "\t" + cell(j.value("description", "")) + "\t" +
               cell(j["vendor"].is_object() ? j["vendor"].value("name", "") : "") + "\t" +
               cell(j["allocations"][0]["payment"]["paidBy"].value("name", "")) + "\t" + amount + "\r\n";
    }
    Reply reply;
    reply.body = out;
    reply.content_type = "text/csv; charset=utf-8";
    return reply;
}

// ---- Vendors --------------------------------------------------------------------------------

Json vendor_json(const Record& v) {
    Json out = {{"id", v.id}};
    for (const char* key : {"name", "phone", "email", "address", "gstNumber"}) out[key] = member(v.data, key);
    return out;
}

// Vendors belong to the organisation and not to a project, so every role that passes
// require_projects sees the full list.
Reply list_vendors(Call& call) {
    const ProjectCaller caller = require_projects(call);
    Json items = Json::array();
    for (const auto& v : records(call.db(), caller.org.org_id, "vendor")) items.push_back(vendor_json(v));
    // Compared byte by byte, so capitals come before small letters: "Zed" stands ahead of "apple".
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) { return a.value("name", "") < b.value("name", ""); });
    return Reply::data(items);
}

Reply create_vendor(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER", "PARTNER", "ACCOUNTANT"});
    const Json& body = call.body();
    const std::string name = trimmed(member(body, "name"));
    if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Vendor name is required"};
    // The project is optional and is used just for the activity entry and the reply. The vendor
    // record itself is stored without one.
    std::optional<std::string> project;
    // An unknown or hidden project stops the request with 404 before anything is written.
    if (const std::string pid = trimmed(member(body, "projectId")); !pid.empty()) project = require_project(call, caller, pid).id;
    Json data = {{"name", name}};
    for (const char* key : {"phone", "email", "address", "gstNumber"}) data[key] = trimmed_or_null(member(body, key));
    const std::string id = secrets::random_uuid();
    Transaction tx(call.db());
    put_record(call.db(), caller.org.org_id, "vendor", id, std::nullopt, data, call.now() * 1000);
    if (project)
        log_activity(call.db(), caller.org.org_id, *project, caller.org.who.user_id, "vendor.linked", "VENDOR", nullptr, {{"name", name}},
                     call.now() * 1000);
    tx.commit();
    // A record made up for the reply. The zero time does no harm, as vendor_json reads just the id
    // and the data.
    Json out = vendor_json({id, std::nullopt, data, 0});
    if (project) out["projectId"] = *project;
    return Reply::data(out, 201);
}

struct VendorLedger {
    // Paise from expenses to this vendor. Bills do not add to it.
    int64_t paid = 0;
    // Payments and bills mixed, newest date first.
    Json entries = Json::array();
};

// Gathers what one project paid to a vendor and what the vendor billed. It checks no permissions;
// both callers have passed require_project before.
VendorLedger vendor_ledger(Database& db, const std::string& org, const std::string& project, const std::string& vendor) {
    VendorLedger out;
    std::vector<std::pair<std::string, Json>> rows;
    for (const auto& e : records(db, org, "expense", project)) {
        // The vendorId of an expense is null when no vendor was chosen, and asking for it with a
        // text default would throw on that null. It is therefore fetched as Json and tested first.
        if (e.data.value("vendorId", Json()).is_string() && e.data["vendorId"] == vendor) {
            out.paid += expense_paise(e.data);
            rows.push_back({e.data.value("expenseDate", ""), {{"date", member(e.data, "expenseDate")}, {"description", member(e.data, "description")},
                                                             {"paymentPaise", std::to_string(expense_paise(e.data))}}});
        }
    }
    for (const auto& b : records(db, org, "vendor_bill", project)) {
        if (b.data.value("vendorId", "") != vendor) continue;
        // A bill carries billPaise and a paymentPaise of "0", while a payment has no billPaise;
        // that key tells the two apart.
        rows.push_back({b.data.value("date", ""), {{"date", member(b.data, "date")}, {"description", member(b.data, "description")},
                                                  {"billPaise", std::to_string(paise_value(member(b.data, "amountPaise")))},
                                                  {"paymentPaise", "0"}}});
    }
    // The dates are YYYY-MM-DD, so comparing them as text puts them in order of time. On equal
    // dates payments stay ahead of bills, since they were added first.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [_, row] : rows) out.entries.push_back(std::move(row));
    return out;
}

// Lists the vendors that appear in this project's expenses or bills, not those of the whole
// organisation.
Reply project_vendors(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    const std::string& org = caller.org.org_id;
    std::vector<std::string> ids;
    // Skips null ids and those already in the list, which keeps the order of first appearance.
    const auto add = [&](const Json& id) {
        if (id.is_string() && std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end()) ids.push_back(id);
    };
    for (const auto& e : records(call.db(), org, "expense", p.id)) add(member(e.data, "vendorId"));
    for (const auto& b : records(call.db(), org, "vendor_bill", p.id)) add(member(b.data, "vendorId"));
    Json items = Json::array();
    for (const auto& id : ids) {
        auto v = record(call.db(), org, "vendor", id);
        // An id whose vendor record cannot be found is left out, because there would be no name to
        // show.
        if (!v) continue;
        Json row = vendor_json(*v);
        // Reads the project's expenses and bills again for each vendor, so that this total and the
        // ledger page come from the same sum.
        row["totalPaid"] = std::to_string(vendor_ledger(call.db(), org, p.id, id).paid);
        items.push_back(row);
    }
    return Reply::data(items);
}

Reply vendor_ledger_route(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, require_project_query(call));
    // Looked up after the project check, so a caller without access to the project learns nothing
    // about the vendor from the answer.
    auto v = record(call.db(), caller.org.org_id, "vendor", call.params.at(0));
    if (!v) throw ApiFailure{404, "NOT_FOUND", "Vendor not found"};
    VendorLedger ledger = vendor_ledger(call.db(), caller.org.org_id, p.id, v->id);
    return Reply::data({{"vendor", vendor_json(*v)}, {"project", {{"id", p.id}, {"name", p.name}}},
                        {"totalPaid", std::to_string(ledger.paid)}, {"entries", ledger.entries}});
}

// ---- Documents and activity ------------------------------------------------------------------

Reply list_documents(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    Json items = Json::array();
    for (const auto& d : records(call.db(), caller.org.org_id, "document", p.id))
        items.push_back({{"id", d.id}, {"fileName", member(d.data, "fileName")}, {"documentType", member(d.data, "documentType")},
                         {"mimeType", member(d.data, "mimeType")},
                         {"uploadedBy", user_ref(call.db(), d.data.value("uploadedById", ""))}, {"createdAt", iso_time(d.created_ms)}});
    return Reply::data(items);
}

// The preview of a stored document: a short-lived address of its file.
Reply document_preview(Call& call) {
    const ProjectCaller caller = require_projects(call);
    auto d = record(call.db(), caller.org.org_id, "document", call.params.at(0));
    // An id from the path says nothing about its project, so the record has to be read before
    // access can be checked.
    if (!d || !d->project_id) throw ApiFailure{404, "NOT_FOUND", "Document not found"};
    // Called for its 404 alone; the project it returns is not needed.
    require_project(call, caller, *d->project_id);
    const auto file = text_of(member(d->data, "fileId"));
    // A document may have a record but no stored content, for example a demo document seeded
    // without a file.
    if (!file || !has_document_file(call.db(), caller.org.org_id, *file))
        throw ApiFailure{404, "NOT_FOUND", "The file of this document is not stored"};
    return Reply::data({{"url", preview_link(call.service.config().own_origin, *file, call.now())},
                        {"mimeType", preview_mime(d->data.value("mimeType", ""))},
                        {"fileName", member(d->data, "fileName")}});
}

// The trail of one project, newest first, with the values before and after each change as
// log_activity stored them.
Reply list_activity(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, require_project_query(call));
    Json items = Json::array();
    for (const auto& a : records(call.db(), caller.org.org_id, "activity", p.id))
        items.push_back({{"id", a.id}, {"action", member(a.data, "action")}, {"user", user_ref(call.db(), a.data.value("userId", ""))},
                         {"entityType", member(a.data, "entityType")}, {"createdAt", member(a.data, "createdAt")},
                         {"before", member(a.data, "before")}, {"after", member(a.data, "after")}});
    return Reply::data(items);
}

// ---- Client invoices ---------------------------------------------------------------------------

struct InvoiceLine {
    std::string name;
    Json qty, price;
    Json unit;
    int64_t gross = 0;
};

// One rate over the whole bill: the discount off the subtotal, tax added on top or taken out
// of tax-inclusive rates, each step rounded to the paisa, the total taken down to the rupee.
Json price_single_rate(int64_t subtotal, int64_t discount, const Json& rate_value, bool included, int64_t& total, int64_t& gst) {
    // The rate is held in hundredths of a percent: 18 becomes 1800 and 2.5 becomes 250. A blank,
    // unreadable or negative rate counts as 0.
    const int64_t rate_bp = std::max<int64_t>(0, scaled_half_up(rate_value, 2).value_or(0));  // rate × 100
    // Keeps the discount between nothing and the whole subtotal, so net cannot be negative.
    // std::clamp needs its lower bound not to exceed the upper one, which holds because
    // create_invoice refuses negative lines.
    discount = std::clamp<int64_t>(discount, 0, subtotal);
    const int64_t net = subtotal - discount;
    int64_t taxable = net;
    if (included) {
        // Takes the tax out of a price that contains it. With net 11800 and a rate of 1800, 11800
        // × 10000 / 11800 gives 10000 taxable.
        taxable = divide_half_up(static_cast<wide_int>(net) * 10000, 10000 + rate_bp);
        // Taken as the difference, 1800 in that example, and not worked out from the rate, so
        // taxable and tax add up to net exactly.
        gst = net - taxable;
    } else {
        // Tax on top: 10000 × 1800 / 10000 adds 1800 to a net of 10000.
        gst = divide_half_up(static_cast<wide_int>(net) * rate_bp, 10000);
    }
    // The bill is taken down to the whole rupee, as the counter's bills are.
    const int64_t amount = taxable + gst;
    // Drops the paise: 11850 becomes 11800.
    total = amount - amount % 100;
    // Zero or negative, −50 in that example, since the total is just ever lowered.
    const int64_t round_off = total - amount;
    // Half the tax, rounded up when it is odd; the other half below is the rest. A tax of 1801
    // gives 901 and 900, which add up again.
    const int64_t cgst = divide_half_up(gst, 2);
    // Doubles for showing on the invoice. Sums are not taken from them: the exact total and tax
    // leave through the reference parameters in paise.
    const auto rupees = [](int64_t paise) { return static_cast<double>(paise) / 100.0; };
    return {{"subtotalRupees", rupees(subtotal)}, {"discountRupees", rupees(discount)}, {"discountPercent", 0},
            {"discountBasis", "subtotal"}, {"taxableRupees", rupees(taxable)}, {"gstRupees", rupees(gst)},
            {"cgstRupees", rupees(cgst)}, {"sgstRupees", rupees(gst - cgst)}, {"igstRupees", 0},
            {"taxIncluded", included}, {"taxRatePercent", static_cast<double>(rate_bp) / 100.0}, {"roundOffRupees", rupees(round_off)},
            {"totalRupees", rupees(total)}};
}

// Starts from the stored data and adds what is kept elsewhere. The names of the project, the
// organisation and the creator are looked up at reading time, so a later change of name shows on
// old invoices too.
Json invoice_json(Database& db, const std::string& org, const ProjectRow& p, const Record& i) {
    Json out = i.data;
    out["id"] = i.id;
    out["createdAt"] = iso_time(i.created_ms);
    out["createdBy"] = user_ref(db, i.data.value("createdById", ""));
    // The bare id is replaced by createdBy, which holds the id together with the name.
    out.erase("createdById");
    out["project"] = {{"id", p.id}, {"name", p.name}};
    auto o = db.row("SELECT name FROM organizations WHERE id = ?", {org});
    out["organization"] = {{"name", o ? o->text(0) : ""}};
    return out;
}

Reply list_invoices(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    Json items = Json::array();
    for (const auto& i : records(call.db(), caller.org.org_id, "invoice", p.id)) items.push_back(invoice_json(call.db(), caller.org.org_id, p, i));
    return Reply::data({{"items", items}});
}

Reply read_invoice(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    auto i = record(call.db(), caller.org.org_id, "invoice", call.params.at(1));
    // record() checks the organisation but not the project. Without this comparison a partner
    // could read an invoice of a hidden project by asking for it under one they may see. An empty
    // project_id compares as different too.
    if (!i || i->project_id != p.id) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    return Reply::data(invoice_json(call.db(), caller.org.org_id, p, *i));
}

// Checks the lines, prices the bill, takes the next number of the project and stores the invoice.
// The server works out the subtotal and the tax itself, from quantities and rates in the body.
Reply create_invoice(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER", "PARTNER", "ACCOUNTANT"});
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    const Json& body = call.body();
    Json items = Json::array();
    int64_t subtotal = 0;
    // A value that is not a list is treated as an empty one, which leads to the message for an
    // invoice without items below.
    for (const auto& line : member(body, "items").is_array() ? member(body, "items") : Json::array()) {
        const std::string name = trimmed(member(line, "name"));
        // Lines without a name are passed over, so empty rows at the end of the form do no harm.
        if (name.empty()) continue;
        const auto qty = scaled_half_up(member(line, "qty"), kQuantityPlaces);
        const auto price = rupee_paise(member(line, "priceRupees"));
        if (!qty || !price || *qty < 0 || *price < 0) throw ApiFailure{400, "VALIDATION_ERROR", "Each line needs a quantity and a rate"};
        // The quantity is held as a whole number scaled by kQuantityScale, so quantity times paise
        // is divided by that scale. Each line is rounded to the paisa before it is added, so the
        // subtotal equals the sum of the rounded lines.
        subtotal += divide_half_up(static_cast<wide_int>(*qty) * *price, kQuantityScale);
        // Quantity and rate are stored as they were sent, so the invoice shows what the user
        // typed.
        Json item = {{"name", name}, {"qty", member(line, "qty")}, {"priceRupees", member(line, "priceRupees")}};
        if (const std::string unit = trimmed(member(line, "unit")); !unit.empty()) item["unit"] = unit;
        items.push_back(item);
    }
    if (items.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter at least one item with a description and amount."};
    const std::string method = trimmed(member(body, "paymentMethod")).empty() ? "CASH" : trimmed(member(body, "paymentMethod"));
    if (!kPaymentMethods.count(method)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown payment method"};
    // Filled by price_single_rate through its last two parameters.
    int64_t total = 0, gst = 0;
    // An absent or unreadable discount counts as none. Tax is taken as included when the body
    // holds exactly true.
    const Json pricing = price_single_rate(subtotal, rupee_paise(member(body, "discountRupees")).value_or(0), member(body, "taxRatePercent"),
                                           member(body, "taxIncluded") == true, total, gst);
    const std::string id = secrets::random_uuid();
    const int64_t now_ms = call.now() * 1000;
    // The number and the invoice are written together: two saves never share a number.
    Transaction tx(call.db());
    call.db().run("INSERT INTO project_bill_numbers(project_id, last) VALUES(?, 1) "
                  "ON CONFLICT(project_id) DO UPDATE SET last = last + 1",
                  {p.id});
    // Read after the upsert and inside the same transaction: the first invoice of a project finds
    // 1, the next one 2.
    const int64_t number = call.db().row("SELECT last FROM project_bill_numbers WHERE project_id = ?", {p.id})->integer(0);
    // The total and the tax are also kept as exact paise beside the rupee figures of pricingJson;
    // summary_json and project_figures add up totalPaise.
    Json data = {{"billNumber", "P-" + std::to_string(number)},
                 {"clientName", trimmed_or_null(member(body, "clientName"))},
                 {"clientPhone", trimmed_or_null(member(body, "clientPhone"))},
                 {"clientGstin", trimmed_or_null(member(body, "clientGstin"))},
                 {"paymentMethod", method},
                 {"notes", trimmed_or_null(member(body, "notes"))},
                 {"itemsJson", items},
                 {"pricingJson", pricing},
                 {"totalPaise", std::to_string(total)},
                 {"gstPaise", std::to_string(gst)},
                 {"createdById", caller.org.who.user_id}};
    put_record(call.db(), caller.org.org_id, "invoice", id, p.id, data, now_ms);
    tx.commit();
    return Reply::data(invoice_json(call.db(), caller.org.org_id, p, *record(call.db(), caller.org.org_id, "invoice", id)), 201);
}

// ---- Partners --------------------------------------------------------------------------------

Reply list_partners(Call& call) {
    // Shows who works on a project. Rejected requests are in neither list, and pending ones are
    // sent to owners alone.
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    Json members = Json::array(), pending = Json::array();
    for (const auto& row : call.db().rows("SELECT m.user_id, u.name, u.email, m.status FROM project_partners m JOIN users u ON u.id = m.user_id "
                                          "WHERE m.project_id = ? ORDER BY m.requested_at, u.name",
                                          {p.id})) {
        // The id is the user's, the same one decide_partner expects in its path.
        Json entry = {{"id", row.text(0)}, {"user", {{"name", row.text(1)}, {"email", row.text(2)}}}};
        if (row.text(3) == "ACTIVE") members.push_back(entry);
        else if (row.text(3) == "PENDING") pending.push_back(entry);
    }
    const bool owner = caller.org.role == "OWNER";
    // Others get an empty list of requests and two false flags, so the reply keeps the same shape
    // for everyone.
    return Reply::data({{"members", members}, {"pendingRequests", owner ? pending : Json::array()}, {"canApprove", owner}, {"canInvite", owner}});
}

// Makes an invitation that lasts 24 hours, and either returns its link or queues a mail with it.
// The project is checked before the role, so someone who cannot see it gets 404, not 403.
Reply invite_partner(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    require_role(caller, {"OWNER"});
    const Json& body = call.body();
    const std::string token = secrets::random_token();
    const std::string path = "/project-invite/" + token;
    const std::string url = call.service.config().own_origin + path;
    Transaction tx(call.db());
    // The invitation row keeps a hash of the token, and the token itself is in the link. A token
    // that comes back has to be hashed the same way to find its row. The 1 marks the invitation as
    // needing approval, and the expiry is in seconds.
    call.db().run("INSERT INTO project_invitations(token_hash, project_id, needs_approval, expires_at) VALUES(?,?,1,?)",
                  {secrets::sha256_hex(token), p.id, call.now() + kInviteSeconds});
    // The owner passes the link on, so no address is needed and nothing is queued.
    if (member(body, "action") == "link") {
        tx.commit();
        return Reply::data({{"url", url}}, 201);
    }
    const std::string email = lower_text(trimmed(member(body, "email")));
    // Thrown before commit, with the invitation already inserted in the open transaction. The
    // commit below is what makes the invitation and its mail last, together.
    if (!looks_like_email(email)) throw ApiFailure{400, "VALIDATION_ERROR", "Please enter a valid email address"};
    call.db().run("INSERT INTO mail(to_addr, kind, subject, body, link, created_at) VALUES(?,?,?,?,?,?)",
                  {email, "project_invite", "Join " + p.name + " on Kalvendrix",
                   "You are invited to the work order " + p.name + ". The link expires in 24 hours.", url, call.now()});
    tx.commit();
    return Reply::data({{"sent", true}}, 201);
}

// Approves or rejects a request to join a project.
Reply decide_partner(Call& call) {
    const ProjectCaller caller = require_projects(call);
    const ProjectRow p = require_project(call, caller, call.params.at(0));
    require_role(caller, {"OWNER"});
    const std::string action = trimmed(member(call.body(), "action"));
    if (action != "approve" && action != "reject") throw ApiFailure{400, "VALIDATION_ERROR", "Unknown action"};
    Transaction tx(call.db());
    // Matching PENDING makes a decision final at this route: a second approve or reject changes no
    // row and answers 404, as does an unknown user.
    const int changed = call.db().run("UPDATE project_partners SET status = ? WHERE project_id = ? AND user_id = ? AND status = 'PENDING'",
                                      {action == "approve" ? "ACTIVE" : "REJECTED", p.id, call.params.at(1)});
    if (changed == 0) throw ApiFailure{404, "NOT_FOUND", "Request not found"};
    // An approved partner joins the organisation as a partner when they are not a member yet.
    if (action == "approve")
        call.db().run("INSERT OR IGNORE INTO members(org_id, user_id, role, joined_at) VALUES(?,?,'PARTNER',?)",
                      {caller.org.org_id, call.params.at(1), call.now()});
    tx.commit();
    return Reply::data({{"status", action == "approve" ? "ACTIVE" : "REJECTED"}});
}

// ---- Work orders read from the client's document ---------------------------------------------

constexpr size_t kMaxUploadBytes = 20u * 1024 * 1024;
// How long extraction_json reports PENDING after an upload or a rerun. The fields are already
// stored by then; this governs just when they are shown.
constexpr int64_t kExtractionMs = 3000;

// The kind of an uploaded file by its content, not its name.
std::string sniff_mime(const std::string& bytes) {
    // libmagic looks at the bytes, so a program renamed to end in .pdf is not taken for a PDF.
    magic_t cookie = magic_open(MAGIC_MIME_TYPE);
    if (!cookie) return "";
    std::string out;
    // A null path loads the default database of the system. If that fails the result stays empty,
    // which upload_work_order refuses as an unsupported type.
    if (magic_load(cookie, nullptr) == 0) {
        const char* type = magic_buffer(cookie, bytes.data(), bytes.size());
        // The text belongs to the cookie, so it is copied before magic_close frees it.
        if (type) out = type;
    }
    magic_close(cookie);
    return out;
}

// Also decides what happens next: a PDF is searched for fields, and the image types go on to
// manual entry.
const std::set<std::string> kUploadTypes = {"application/pdf", "image/jpeg", "image/png", "image/webp", "image/heic", "image/heif"};

// Unpacks one zlib stream of a PDF and returns an empty text if it is damaged or cannot be
// started.
std::string inflate_stream(const std::string& data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "";
    // The cast suits zlib's non-const input pointer; inflate does not write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    // A few kilobytes can unpack to gigabytes, so unpacking stops at about 8 MB. The size is
    // tested before each step of 16 KB, so the result may pass the limit by less than one buffer.
    while (rc == Z_OK && out.size() < 8u * 1024 * 1024) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // The buffer is rarely full on the last step, so just the part that was written is added.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    // Besides a complete stream, two partial results are kept: Z_OK when the size limit ended the
    // loop, and Z_BUF_ERROR when the input ran out early. Bytes after the end of the stream, such
    // as the line break before "endstream", are not an error.
    return rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR ? out : "";
}

// The shown text of a content stream: each string drawn with Tj, or the pieces of a TJ array,
// one line per text operator.
std::vector<std::string> content_lines(const std::string& content) {
    std::vector<std::string> lines;
    // Collects strings until a text operator ends the line. The pieces [(Wo) -20 (rk)] TJ
    // therefore come out as "Work", and the spacing number between them is ignored.
    std::string line;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '(') {
            int depth = 1;
            // Reads to the matching closing bracket. PDF strings may hold balanced brackets, so
            // "(a (b) c)" gives "a (b) c".
            for (++i; i < content.size() && depth > 0; ++i) {
                char d = content[i];
                if (d == '\\' && i + 1 < content.size()) {
                    const char e = content[++i];
                    // After a backslash n and t become a line break and a tab, and another
                    // character, such as an escaped bracket, is added as it stands. The continue
                    // keeps that bracket from being counted in depth.
                    line += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    continue;
                }
                if (d == '(') ++depth;
                // Leaves i on the closing bracket, and the outer loop then steps past it.
                if (d == ')' && --depth == 0) break;
                line += d;
            }
        } else if ((c == 'T' && i + 1 < content.size() && (content[i + 1] == 'j' || content[i + 1] == 'J' || content[i + 1] == '*')) ||
                   (c == '\'' )) {
            // Operators with nothing collected before them add no empty line.
            if (!line.empty()) lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Finds the streams by searching for the words "stream" and "endstream", without reading the PDF's
// object table, and returns their text lines in file order.
std::vector<std::string> pdf_text_lines(const std::string& pdf) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = pdf.find("stream", at)) != std::string::npos) {
        // The search for "stream" also hits the end of "endstream". Such a hit opens nothing, so
        // it is stepped over by the six letters of the word.
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
            at += 6;
            continue;
        }
        // The nearest "<<" before the stream begins its dictionary, where the filter is named.
        const size_t dict = pdf.rfind("<<", at);
        size_t begin = at + 6;
        // The word is followed by CR LF or LF, which is not part of the data; left in, it would
        // spoil the zlib header.
        if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
        if (begin < pdf.size() && pdf[begin] == '\n') ++begin;
        const size_t end = pdf.find("endstream", begin);
        // A file cut off in the middle of a stream ends the search, and the lines found so far are
        // returned.
        if (end == std::string::npos) break;
        std::string data = pdf.substr(begin, end - begin);
        // Streams with FlateDecode are unpacked first; others are read as they are. A stream that
        // fails to unpack is empty and adds no lines.
        if (dict != std::string::npos && pdf.substr(dict, at - dict).find("/FlateDecode") != std::string::npos) data = inflate_stream(data);
        for (auto& l : content_lines(data)) lines.push_back(std::move(l));
        // Nine is the length of "endstream", so the search goes on behind it.
        at = end + 9;
    }
    return lines;
}

struct LabelRule {
    // The name under which the page and act_on_extraction know the value.
    const char* field;
    // In small letters and without dots or brackets, because extract_fields brings the printed
    // label into that form before comparing.
    std::vector<const char*> labels;
    // Passed on to the page with the value; it plays no part in choosing between rules.
    double confidence;
};

// Labels a work order prints its fields under, with how sure a match is.
const std::vector<LabelRule> kLabelRules = {
    {"workOrderNumber", {"work order no", "work order number", "wo no"}, 0.95},
    {"workOrderDate", {"work order date", "date of issue", "dated"}, 0.93},
    {"timeOfCompletion", {"time of completion", "completion period"}, 0.9},
    {"expectedCompletionDate", {"expected completion date", "date of completion"}, 0.85},
    {"clientName", {"client", "issued by", "employer"}, 0.876},
    {"headOfAccount", {"head of account"}, 0.82},
    {"projectName", {"name of work", "project name", "project"}, 0.91},
    {"projectLocation", {"location", "site"}, 0.8},
    {"description", {"description", "scope of work"}, 0.7},
    {"tenderAmount", {"tender amount", "contract amount", "accepted amount"}, 0.94},
    {"paymentTerms", {"payment terms"}, 0.78},
};

// Differs from trimmed in that it also strips colons at the front, so "Client:: Rao" still gives
// "Rao". A colon at the end stays.
std::string trim_text(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n:");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A date written 10/01/2026 or 10-01-2026 (day first), or already 2026-01-10.
std::string iso_date_of(const std::string& text) {
    // The three numbers mean year, month, day in the first attempt and day, month, year in the
    // second.
    int a = 0, b = 0, c = 0;
    char s1 = 0, s2 = 0;
    // "10-01-2026" also fills this pattern, as 10, 1 and 20. The test for a year above 1900 turns
    // it away, so it reaches the day-first pattern below.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &a, &b, &c) == 3 && a > 1900) {
        char out[48];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", a, b, c);
        return out;
    }
    // Here the same text gives 10, 1 and 2026, which is written out as 2026-01-10. The separator
    // may be a slash, a hyphen or a dot.
    if (std::sscanf(text.c_str(), "%2d%c%2d%c%4d", &a, &s1, &b, &s2, &c) == 5 && (s1 == '/' || s1 == '-' || s1 == '.') && c > 1900) {
        char out[48];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", c, b, a);
        return out;
    }
    // A date in another form, such as "10 January 2026", is returned unchanged, so the user sees
    // what the document says and can correct it.
    return text;
}

// The fields found in a document's lines: "Label: value", each label once, the first match kept.
Json extract_fields(const std::vector<std::string>& lines) {
    Json fields = Json::array();
    // Fields already filled. A later line with the same label does not replace the first value.
    std::set<std::string> found;
    for (const auto& raw : lines) {
        // Splits at the first colon, so a value may contain further colons. Lines without one are
        // not looked at.
        const size_t colon = raw.find(':');
        if (colon == std::string::npos) continue;
        std::string label = lower_text(trim_text(raw.substr(0, colon)));
        // Dots and brackets are dropped from the label, so "W.O. No." becomes "wo no" and matches
        // its rule.
        label.erase(std::remove_if(label.begin(), label.end(), [](char c) { return c == '.' || c == '(' || c == ')'; }), label.end());
        const std::string value = trim_text(raw.substr(colon + 1));
        if (value.empty()) continue;
        for (const auto& rule : kLabelRules) {
            // Goes on to the next rule and not to the next line, so a label can still serve a
            // later field that is open.
            if (found.count(rule.field)) continue;
            const bool hit = std::any_of(rule.labels.begin(), rule.labels.end(), [&](const char* l) {
                // A label may go on after the known words, as in "work order no and date". Words
                // of four letters or fewer must match in full, so "site" does not catch "site
                // engineer".
                return label == l || (label.rfind(l, 0) == 0 && std::string(l).size() > 4);
            });
            if (!hit) continue;
            std::string v = value;
            // These two are turned into YYYY-MM-DD where the form is recognised; timeOfCompletion
            // is a period and stays as text.
            if (std::string(rule.field) == "workOrderDate" || std::string(rule.field) == "expectedCompletionDate") v = iso_date_of(v);
            if (std::string(rule.field) == "tenderAmount") {
                // Drops currency signs and grouping commas: "₹4,50,000.00" becomes "450000.00".
                // The cast is needed because isdigit is undefined for the negative char values
                // that bytes of "₹" can have.
                v.erase(std::remove_if(v.begin(), v.end(), [](char c) { return !(std::isdigit(static_cast<unsigned char>(c)) || c == '.'); }), v.end());
                // Without digits the field is not marked as found, so a later line can still
                // supply the amount.
                if (v.empty()) continue;
            }
            fields.push_back({{"field", rule.field}, {"value", v}, {"confidence", rule.confidence}, {"status", "EXTRACTED"}});
            found.insert(rule.field);
            // One line fills at most one field, and the order of kLabelRules decides which when
            // several would match.
            break;
        }
    }
    return fields;
}

// Shows the state of an extraction. While it is pending, the fields and any error message are held
// back, even though upload_work_order has stored them already.
Json extraction_json(const Record& x, int64_t now_ms) {
    Json out = {{"id", x.id}, {"fileName", member(x.data, "fileName")}, {"mimeType", member(x.data, "mimeType")},
                {"manual", x.data.value("manual", false)}, {"projectId", member(x.data, "projectId")}};
    const std::string settled = x.data.value("status", "PENDING");
    // The stored status of an upload stays PENDING and the clock decides: with startedMs at 10000
    // it is ready from 13000 on. A manual draft is stored as COMPLETED and is ready at once.
    const bool ready = settled != "PENDING" || now_ms - x.data.value("startedMs", int64_t{0}) >= kExtractionMs;
    if (!ready) {
        out["status"] = "PENDING";
        out["extractedFields"] = Json::array();
        out["errorMessage"] = nullptr;
        return out;
    }
    // The outcome is a separate key, so that "still waiting" and "how it ended" can be stored side
    // by side.
    out["status"] = x.data.value("outcome", "COMPLETED");
    out["extractedFields"] = x.data.value("fields", Json::array());
    out["errorMessage"] = member(x.data, "errorMessage");
    return out;
}

// Takes the client's work order as a file, reads what fields it can and stores both as an
// extraction. No project exists yet; act_on_extraction makes it once the user has confirmed the
// fields.
Reply upload_work_order(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    if (!call.request.has_file("file")) throw ApiFailure{400, "VALIDATION_ERROR", "Please select a file to upload"};
    const auto file = call.request.get_file_value("file");
    // A file of exactly 20 × 1024 × 1024 bytes is still accepted. The size is tested before the
    // content is examined.
    if (file.content.size() > kMaxUploadBytes) throw ApiFailure{413, "PAYLOAD_TOO_LARGE", "File is too large (max 20 MB)"};
    const std::string mime = sniff_mime(file.content);
    // Decided by the content. The file name sent by the browser is kept for display and has no say
    // here.
    if (!kUploadTypes.count(mime)) throw ApiFailure{415, "UNSUPPORTED_MEDIA_TYPE", "Only PDF or image files can be uploaded"};
    Json data = {{"fileName", file.filename}, {"mimeType", mime}, {"sizeBytes", file.content.size()}, {"startedMs", call.now() * 1000},
                 {"status", "PENDING"}, {"manual", false}, {"createdById", caller.org.who.user_id}, {"projectId", nullptr}};
    if (mime == "application/pdf") {
        data["outcome"] = "COMPLETED";
        // Read during the upload and before the transaction, so the database is not held while a
        // large PDF is unpacked.
        data["fields"] = extract_fields(pdf_text_lines(file.content));
        // Finding nothing is not a failure: the outcome stays COMPLETED, with a message and no
        // fields.
        data["errorMessage"] = data["fields"].empty() ? Json("No work order fields were found in this document.") : Json(nullptr);
    } else {
        // Images are not read for text. The upload still succeeds, and the user types the fields
        // beside the preview.
        data["outcome"] = "FAILED";
        data["fields"] = Json::array();
        data["errorMessage"] = "Could not read text from this photo. Fill in the fields manually.";
    }
    const std::string id = secrets::random_uuid();
    // The file is stored under the extraction's own id, which links the two without another id.
    data["fileId"] = id;
    Transaction tx(call.db());
    // In one transaction with the record, so there is no stored file without an extraction
    // pointing to it.
    store_document_file(call.db(), caller.org.org_id, id, mime, file.content);
    put_record(call.db(), caller.org.org_id, "extraction", id, std::nullopt, data, call.now() * 1000);
    tx.commit();
    return Reply::data({{"extraction", {{"id", id}}}}, 201);
}

Reply manual_draft(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    const std::string id = secrets::random_uuid();
    // An extraction without a file, so that typing a work order by hand goes through
    // act_on_extraction as well. Status COMPLETED skips the waiting time, and manual keeps it from
    // being run again or made into a document. One write needs no transaction.
    put_record(call.db(), caller.org.org_id, "extraction", id, std::nullopt,
               {{"fileName", nullptr}, {"mimeType", nullptr}, {"startedMs", call.now() * 1000}, {"status", "COMPLETED"},
                {"outcome", "COMPLETED"}, {"fields", Json::array()}, {"errorMessage", nullptr}, {"manual", true},
                {"createdById", caller.org.who.user_id}, {"projectId", nullptr}},
               call.now() * 1000);
    return Reply::data({{"extraction", {{"id", id}}}}, 201);
}

// Checks the organisation but not the role; its three callers require OWNER before they call it.
Record require_extraction(Call& call, const ProjectCaller& caller) {
    auto x = record(call.db(), caller.org.org_id, "extraction", call.params.at(0));
    if (!x) throw ApiFailure{404, "NOT_FOUND", "Extraction not found"};
    return *x;
}

// The uploaded document of an extraction, for "Work Order Preview".
Reply work_order_preview(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    const Record x = require_extraction(call, caller);
    const auto file = text_of(member(x.data, "fileId"));
    // A manual draft and an upload whose content is gone get the same answer.
    if (x.data.value("manual", false) || !file || !has_document_file(call.db(), caller.org.org_id, *file))
        throw ApiFailure{404, "NOT_FOUND", "No document was uploaded for this work order"};
    return Reply::data({{"url", preview_link(call.service.config().own_origin, *file, call.now())},
                        {"mimeType", preview_mime(x.data.value("mimeType", ""))}});
}

// The page can ask here again until the status is no longer PENDING, see extraction_json.
Reply read_extraction(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    return Reply::data(extraction_json(require_extraction(call, caller), call.now() * 1000));
}

// The reviewed fields become the project; a used extraction answers the project it made.
Reply act_on_extraction(Call& call) {
    const ProjectCaller caller = require_projects(call);
    require_role(caller, {"OWNER"});
    Record x = require_extraction(call, caller);
    const Json& body = call.body();
    // Handled before the corrections are looked at, so a rerun needs no other fields in the body.
    if (member(body, "action") == "rerun") {
        if (x.data.value("manual", false)) throw ApiFailure{400, "VALIDATION_ERROR", "A manual entry has nothing to read again"};
        // Starts the waiting time of extraction_json anew. The stored outcome and fields are kept
        // and show again when it is over.
        x.data["startedMs"] = call.now() * 1000;
        x.data["status"] = "PENDING";
        put_record(call.db(), caller.org.org_id, "extraction", x.id, std::nullopt, x.data, x.created_ms);
        return Reply::data(extraction_json(x, call.now() * 1000));
    }
    const Json& corrections = member(body, "corrections");
    if (!corrections.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "corrections or action is required"};
    // Sending the form twice makes one project: the second request gets the id of the first, with
    // the usual success status in place of 201. This stands before the field checks, so a repeat
    // is not refused for its content.
    if (auto used = text_of(member(x.data, "projectId"))) return Reply::data({{"id", *used}});
    // A field is the correction when typed, else what was read from the document.
    const auto field = [&](const char* key) -> std::string {
        // Presence decides, so a correction sent as blank clears the value read from the document
        // and does not fall back to it.
        if (corrections.contains(key)) return trimmed(corrections[key]);
        for (const auto& f : x.data.value("fields", Json::array()))
            if (f.value("field", "") == key) return trimmed(f["value"]);
        return "";
    };
    const std::string name = field("projectName"), number = field("workOrderNumber"), client = field("clientName");
    if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Please fill in project name"};
    if (number.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Please fill in work order number"};
    if (client.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Please fill in client name"};
    // The amount may come as tenderAmount or contractAmount; the first one that is filled is used.
    const std::string amount_text = field("tenderAmount").empty() ? field("contractAmount") : field("tenderAmount");
    // No amount at all means a contract of 0. Unreadable text becomes −1, so the next line refuses
    // it together with negative amounts.
    const int64_t contract = amount_text.empty() ? 0 : rupee_paise(Json(amount_text)).value_or(-1);
    if (contract < 0) throw ApiFailure{400, "VALIDATION_ERROR", "Please enter a valid tender amount"};
    const auto or_null = [](const std::string& v) { return v.empty() ? Json(nullptr) : Json(v); };
    const std::string id = secrets::random_uuid();
    const int64_t now_ms = call.now() * 1000;
    Transaction tx(call.db());
    call.db().run("INSERT INTO projects(id, org_id, name, work_order_number, contract_amount_paise) VALUES(?,?,?,?,?)",
                  {id, caller.org.org_id, name, number, contract});
    // The same kind of details record as in create_project, under the project's own id, with a
    // description added.
    put_record(call.db(), caller.org.org_id, "project", id, id,
               {{"status", "ACTIVE"}, {"nickname", nullptr}, {"location", or_null(field("projectLocation"))},
                {"description", or_null(field("description"))}, {"expectedCompletionDate", or_null(field("expectedCompletionDate"))},
                {"completionPercent", 0}, {"createdAt", iso_time(now_ms)},
                {"workOrder", {{"workOrderNumber", number}, {"workOrderDate", or_null(field("workOrderDate"))}, {"clientName", client},
                               {"headOfAccount", or_null(field("headOfAccount"))}, {"timeOfCompletion", or_null(field("timeOfCompletion"))},
                               {"paymentTerms", or_null(field("paymentTerms"))}}}},
               now_ms);
    // The uploaded work order becomes the first document of the project. It shares the fileId of
    // the extraction, so nothing is copied, and delete_project removes the file through this
    // record.
    if (!x.data.value("manual", false)) {
        const std::string doc = secrets::random_uuid();
        put_record(call.db(), caller.org.org_id, "document", doc, id,
                   {{"fileName", member(x.data, "fileName")}, {"documentType", "WORK_ORDER"}, {"mimeType", member(x.data, "mimeType")},
                    {"fileId", member(x.data, "fileId")}, {"uploadedById", caller.org.who.user_id}},
                   now_ms);
    }
    log_activity(call.db(), caller.org.org_id, id, caller.org.who.user_id, "project.created", "PROJECT", nullptr, {{"name", name}}, now_ms);
    x.data["projectId"] = id;
    // Noted inside the JSON while the project_id column stays null. It is saved in the same
    // transaction as the project, so an extraction cannot be marked as used without its project.
    put_record(call.db(), caller.org.org_id, "extraction", x.id, std::nullopt, x.data, x.created_ms);
    tx.commit();
    return Reply::data({{"id", id}}, 201);
}

}  // namespace

// Gives other code the totals without a request, so it checks no permissions. It adds up expenses
// and invoices from the same fields as summary_json.
ProjectFigures project_figures(Database& db, const std::string& org_id, const std::string& project_id) {
    ensure_project_tables(db);
    ProjectFigures out;
    // Without a details record the active flag keeps the default of ProjectFigures.
    if (auto details = record(db, org_id, "project", project_id)) {
        const std::string status = details->data.value("status", "ACTIVE");
        // Three statuses count as closed; anything else, including an absent status, is active.
        out.active = status != "COMPLETED" && status != "CANCELLED" && status != "ARCHIVED";
    }
    for (const auto& e : records(db, org_id, "expense", project_id)) out.spent_paise += expense_paise(e.data);
    for (const auto& i : records(db, org_id, "invoice", project_id)) out.invoiced_paise += paise_value(member(i.data, "totalPaise"));
    return out;
}

// The visibility rule of require_project for code that already holds an OrgContext. It reads no
// details and returns nothing: either it throws 404 or the project may be used. It does not look
// at the business type.
void require_visible_project(Database& db, const OrgContext& org, const std::string& project_id) {
    ensure_project_tables(db);
    // The same two roles that require_projects lets see everything; the two places must agree.
    const ProjectCaller caller{org, org.role == "OWNER" || org.role == "ACCOUNTANT"};
    if (project_id.empty() || !db.row("SELECT 1 FROM projects WHERE id = ? AND org_id = ?", {project_id, org.org_id}) ||
        !may_see(db, caller, project_id))
        throw ApiFailure{404, "NOT_FOUND", "Project not found"};
}

// The groups in a path reach the handler as call.params in order: in the invoice route at(0) is
// the project and at(1) the invoice. Changing a pattern therefore means checking the handler's
// indexes.
void add_shop_project_routes(Router& router) {
    router.add("GET", "/api/v1/projects", list_projects);
    router.add("POST", "/api/v1/projects", create_project);
    router.add("GET", "/api/v1/projects/([^/]+)/summary", project_summary);
    router.add("PATCH", "/api/v1/projects/([^/]+)", update_project);
    router.add("DELETE", "/api/v1/projects/([^/]+)", delete_project);
    router.add("POST", "/api/v1/projects/([^/]+)/merge", merge_projects);
    router.add("GET", "/api/v1/projects/([^/]+)/vendors", project_vendors);
    router.add("GET", "/api/v1/projects/([^/]+)/documents", list_documents);
    router.add("GET", "/api/v1/projects/([^/]+)/invoices", list_invoices);
    router.add("POST", "/api/v1/projects/([^/]+)/invoices", create_invoice);
    router.add("GET", "/api/v1/projects/([^/]+)/invoices/([^/]+)", read_invoice);
    router.add("GET", "/api/v1/projects/([^/]+)/partners", list_partners);
    router.add("POST", "/api/v1/projects/([^/]+)/partners", invite_partner);
    router.add("POST", "/api/v1/projects/([^/]+)/partners/requests/([^/]+)", decide_partner);
    router.add("GET", "/api/v1/expenses", list_expenses);
    router.add("POST", "/api/v1/expenses", create_expense);
    router.add("PATCH", "/api/v1/expenses/([^/]+)", update_expense);
    router.add("GET", "/api/v1/payments", list_payments);
    router.add("GET", "/api/v1/vendors", list_vendors);
    router.add("POST", "/api/v1/vendors", create_vendor);
    router.add("GET", "/api/v1/vendors/([^/]+)/ledger", vendor_ledger_route);
    router.add("GET", "/api/v1/documents/([^/]+)/preview", document_preview);
    router.add("GET", "/api/v1/activity", list_activity);
    router.add("GET", "/api/v1/reports/expenses", expense_report);
    router.add("POST", "/api/v1/work-orders/upload", upload_work_order);
    router.add("POST", "/api/v1/work-orders/manual-draft", manual_draft);
    router.add("GET", "/api/v1/work-orders/([^/]+)/extraction", read_extraction);
    router.add("POST", "/api/v1/work-orders/([^/]+)/extraction", act_on_extraction);
    router.add("GET", "/api/v1/work-orders/([^/]+)/preview", work_order_preview);
    add_shop_site_routes(router);
}

// The demo projects: their details, vendors, expenses (a shared one split exactly), bills,
// a settlement, invoices, documents and activity, dated from the day the shop was seeded.
void seed_project_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms) {
    const Json& list = member(org_seed, "projectDemo");
    // A seed without projectDemo leaves the database untouched, down to not creating the tables.
    if (!list.is_object()) return;
    ensure_project_tables(db);
    for (const auto& v : member(list, "vendors").is_array() ? list["vendors"] : Json::array()) {
        Json data = v;
        // The id has its own column, so it is not stored a second time in the JSON.
        data.erase("id");
        put_record(db, org_id, "vendor", v.value("id", ""), std::nullopt, data, now_ms);
    }
    for (const auto& p : member(list, "projects").is_array() ? list["projects"] : Json::array()) {
        const std::string project = p.value("id", "");
        Json details = p.value("details", Json::object());
        // Counts back from the seeding time: createdDaysAgo of 2 gives now_ms − 172,800,000.
        const int64_t created = now_ms - p.value("createdDaysAgo", 0) * kDayMs;
        details["createdAt"] = iso_time(created);
        put_record(db, org_id, "project", project, project, details, created);
        // An entry without a name writes just its details record here, and no row in projects. OR
        // IGNORE leaves a row that already exists as it is.
        if (p.contains("name"))
            db.run("INSERT OR IGNORE INTO projects(id, org_id, name, work_order_number, contract_amount_paise) VALUES(?,?,?,?,?)",
                   {project, org_id, p.value("name", ""), text_of(member(member(details, "workOrder"), "workOrderNumber")),
                    paise_value(member(p, "contractAmountPaise"))});
        // requested_at is in seconds, so the milliseconds are divided by 1000.
        for (const auto& partner : member(p, "partners").is_array() ? p["partners"] : Json::array())
            db.run("INSERT OR IGNORE INTO project_partners(project_id, user_id, status, requested_at) VALUES(?,?,?,?)",
                   {project, partner.value("userId", ""), partner.value("status", "ACTIVE"), now_ms / 1000});
        // Goes up with each call of at(), so records of the same day are one second apart and keep
        // the order of the seed file. It starts again for each project.
        int64_t step = 0;
        const auto at = [&](const Json& r) { return now_ms - r.value("daysAgo", 0) * kDayMs + (step++) * 1000; };
        for (const auto& e : member(p, "expenses").is_array() ? p["expenses"] : Json::array()) {
            const int64_t amount = paise_value(member(e, "amountPaise"));
            Json data = {{"description", member(e, "description")}, {"amountPaise", std::to_string(amount)},
                         {"expenseDate", member(e, "expenseDate")}, {"paymentMethod", e.value("paymentMethod", "CASH")},
                         {"vendorId", member(e, "vendorId")}, {"createdById", member(e, "createdById")}, {"isEdited", false}};
            std::vector<std::string> payers;
            // Without a paidBy list the creator is the one payer, as in create_expense.
            for (const auto& u : member(e, "paidBy").is_array() ? e["paidBy"] : Json::array({member(e, "createdById")})) payers.push_back(u);
            // Shared demo expenses are split by the same function as edited ones, so the shares
            // add up to the amount.
            const auto split = split_exactly(amount, payers.size());
            Json allocations = Json::array();
            for (size_t i = 0; i < payers.size(); ++i) allocations.push_back({{"userId", payers[i]}, {"amountPaise", std::to_string(split[i])}});
            data["allocations"] = allocations;
            // Kept in a variable because each call of at() moves the clock on; the expense and its
            // activity entry must carry the same time.
            const int64_t when = at(e);
            put_record(db, org_id, "expense", e.value("id", ""), project, data, when);
            log_activity(db, org_id, project, e.value("createdById", ""), "expense.created", "EXPENSE", nullptr,
                         {{"amountPaise", std::to_string(amount)}}, when);
        }
        // The seed holds these under the plural of the kind, such as "vendor_bills". Apart from
        // the ids, the day count and file bytes, their fields are stored as given.
        for (const char* kind : {"vendor_bill", "settlement", "document", "invoice"}) {
            const std::string key = std::string(kind) + "s";
            for (const auto& r : member(p, key.c_str()).is_array() ? p[key] : Json::array()) {
                Json data = r;
                data.erase("id");
                data.erase("daysAgo");
                // A demo document's file, read from the seed folder before the seed was loaded.
                if (auto bytes = text_of(member(r, "fileBytesBase64")); bytes && std::string(kind) == "document") {
                    // Base64 text is longer than the bytes it stands for, so a buffer of the
                    // text's length is large enough. It is cut to the decoded length afterwards.
                    std::string raw(bytes->size(), '\0');
                    size_t length = 0;
                    // Zero means success. On failure the document gets no fileId from here, and
                    // its preview answers that the file is not stored.
                    if (sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), bytes->data(), bytes->size(), nullptr,
                                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0) {
                        raw.resize(length);
                        store_document_file(db, org_id, r.value("id", ""), r.value("mimeType", ""), raw);
                        data["fileId"] = r.value("id", "");
                    }
                    // Removed whether or not decoding worked, so the record does not carry the
                    // whole file as text.
                    data.erase("fileBytesBase64");
                    data.erase("file");
                }
                put_record(db, org_id, kind, r.value("id", ""), project, data, at(r));
            }
        }
        // Counted after the loop above has stored the invoices.
        const auto numbered = db.row("SELECT COUNT(*) FROM project_records WHERE org_id = ? AND kind = 'invoice' AND project_id = ?", {org_id, project});
        // Sets the counter to the number of seeded invoices: after three of them, create_invoice
        // gives out P-4. Without invoices no row is written, and the first one starts at P-1.
        if (numbered && numbered->integer(0) > 0)
            db.run("INSERT OR REPLACE INTO project_bill_numbers(project_id, last) VALUES(?,?)", {project, numbered->integer(0)});
        seed_site_records(db, org_id, project, p, now_ms);
    }
}

}  // namespace kx::cloud::shop
