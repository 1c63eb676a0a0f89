// The books kept on site and at the drawing board. A contractor's bill of quantities (lines of
// quantity × rate), its measurement book and its log of material issued to sites; an architect's
// design stages, each with an optional fee, a status and drawing revisions numbered by the
// service. Every call names one project and is answered only on a project the caller sees.
// Quantities are kept in millionths and money in whole paise, both read from the decimal text the
// page sent, so no binary fraction ever reaches a stored figure.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "exact_numbers.hpp"
#include "secrets.hpp"
#include "shop_project_routes.hpp"
#include "shop_records.hpp"
#include "shop_site_routes.hpp"

namespace kx::cloud::shop {

namespace {

// The 64-bit type matters in seed_site_records, where an int number of days is multiplied by it:
// 25 days is already 2,160,000,000 ms, more than a 32-bit int can hold.
constexpr int64_t kDayMs = 86'400'000;

// IF NOT EXISTS lets this run again on a database that has the tables, but it will not alter them:
// a column added here never reaches a table that already exists. issued_to and fee_paise may be
// NULL, meaning "not given". design_revisions carries neither organisation nor project, so its
// rows are reached through design_stages, and its UNIQUE pair refuses a second revision with the
// same number in one stage.
const char* const kSiteSchema = R"SQL(
CREATE TABLE IF NOT EXISTS site_boq_lines(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, project_id TEXT NOT NULL, description TEXT NOT NULL,
  quantity_units INTEGER NOT NULL, unit TEXT NOT NULL, rate_paise INTEGER NOT NULL, created_by TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS site_boq_by_project ON site_boq_lines(org_id, project_id);
CREATE TABLE IF NOT EXISTS site_measurements(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, project_id TEXT NOT NULL, description TEXT NOT NULL,
  quantity_units INTEGER NOT NULL, unit TEXT NOT NULL, date TEXT NOT NULL, created_by TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS site_measurements_by_project ON site_measurements(org_id, project_id);
CREATE TABLE IF NOT EXISTS site_material_issues(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, project_id TEXT NOT NULL, item_name TEXT NOT NULL,
  quantity_units INTEGER NOT NULL, unit TEXT NOT NULL, issued_to TEXT, date TEXT NOT NULL, created_by TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS site_material_by_project ON site_material_issues(org_id, project_id);
CREATE TABLE IF NOT EXISTS design_stages(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, project_id TEXT NOT NULL, name TEXT NOT NULL, fee_paise INTEGER,
  status TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS design_stages_by_project ON design_stages(org_id, project_id);
CREATE TABLE IF NOT EXISTS design_revisions(
  id TEXT PRIMARY KEY, stage_id TEXT NOT NULL, revision_no INTEGER NOT NULL, title TEXT NOT NULL,
  created_by TEXT NOT NULL, created_ms INTEGER NOT NULL, UNIQUE(stage_id, revision_no));
)SQL";

// Runs at the end of require_site_tool and at the start of the delete and seed functions, so the
// tables exist before any query in these routes touches them.
void ensure_site_tables(Database& db) { db.exec(kSiteSchema); }

// ---- Who may do what -------------------------------------------------------------------------

// Each tool belongs to one business type and sits behind one module switch.
struct SiteTool {
    // The key looked up both in the organisation's enabled_modules and under "modules" in its
    // settings.
    const char* module;
    // Must equal organizations.business_type exactly, including case.
    const char* business_type;
    // Opens the refusal messages, so it is text a user reads.
    const char* label;
};
// Also guards the measurement book: the bill of quantities and the measurements share one switch
// and are turned on or off together.
constexpr SiteTool kBoqTool{"contractor_boq", "CONTRACTOR", "BOQ & Measurements"};
constexpr SiteTool kMaterialTool{"contractor_material", "CONTRACTOR", "Material Issue"};
constexpr SiteTool kStagesTool{"architect_stages", "ARCHITECT", "Design Stages"};

// The GET handlers ask for Read; the POST and PATCH handlers ask for Change.
enum class Access { Read, Change };

// The roles as the pages' role table has them: whoever reads projects (project.view_all or
// project.view_assigned) reads a project's lines; whoever records expenses (expense.create) adds
// lines and moves stages. Cashiers and unknown roles do neither.
struct RoleRule {
    // Compared exactly with the caller's role in the organisation. A role with no row in the table
    // below is refused both kinds of access.
    const char* role;
    bool reads;
    bool changes;
};
// Adding a role here opens all three tools to it at once, since the table does not distinguish
// between tools.
constexpr RoleRule kRoleRules[] = {
    {"OWNER", true, true},
    {"ACCOUNTANT", true, true},
    {"PARTNER", true, true},
    {"VIEWER", true, false},
};

// A module switch as the pages read one: true, 1, "1" and "true" are on.
bool switch_on(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Any number other than zero counts as on, so 2 and -1 are on as well as 1.
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // The two "off" words are matched exactly, so other non-empty text, such as "yes" or
        // "False", is on.
        return !s.empty() && s != "0" && s != "false";
    }
    // Null, arrays and objects are off, so a module that is not mentioned stays off.
    return false;
}

// Every site call starts here, before its body is read: the organisation, its business type,
// the module (on in the organisation's modules or in the owner's own switches) and the role.
OrgContext require_site_tool(Call& call, const SiteTool& tool, Access access) {
    // The checks run from the organisation down to the role, and the first that fails decides the
    // answer: a wrong business type is reported before a disabled module, and a disabled module
    // before a missing permission.
    OrgContext org = require_organization(call);
    auto row = call.db().row("SELECT business_type, enabled_modules, settings FROM organizations WHERE id = ?", {org.org_id});
    if (!row || row->text(0) != tool.business_type)
        throw ApiFailure{403, "FORBIDDEN", std::string(tool.label) + " is not part of this organization"};
    // With exceptions turned off, malformed stored text gives a discarded value instead of a
    // parse_error thrown out of the request.
    const Json modules = Json::parse(row->text(1), nullptr, false);
    const Json settings = Json::parse(row->text(2), nullptr, false);
    // One switch that is on is enough. A false in the owner's settings does not turn off a module
    // that enabled_modules has on; the call is refused when both are off.
    if (!switch_on(member(modules, tool.module)) && !switch_on(member(member(settings, "modules"), tool.module)))
        throw ApiFailure{403, "MODULE_DISABLED", std::string(tool.label) + " is turned off for this organization"};
    const auto rule = std::find_if(std::begin(kRoleRules), std::end(kRoleRules),
                                   [&](const RoleRule& r) { return org.role == r.role; });
    // The end check must come first, because an unknown role leaves rule pointing past the table
    // and reading it would be undefined.
    const bool allowed = rule != std::end(kRoleRules) && (access == Access::Read ? rule->reads : rule->changes);
    if (!allowed) throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    // Placed after the checks, so a refused call creates no tables, and before the return, because
    // handlers query them straight away.
    ensure_site_tables(call.db());
    return org;
}

// ---- Reading the body ------------------------------------------------------------------------

[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// A value of another type reads as empty text, so a number sent as a description is treated as
// missing and not converted.
std::string trimmed(const Json& value) {
    if (!value.is_string()) return "";
    return trim(value.get_ref<const std::string&>());
}

// Text of spaces alone is refused with the caller's message. What comes back is trimmed and not
// empty.
std::string required_text(const Json& body, const char* key, const char* message) {
    std::string text = trimmed(member(body, key));
    if (text.empty()) invalid(message);
    return text;
}

// A quantity of zero or more, in millionths.
int64_t quantity_of(const Json& body) {
    const Json& value = member(body, "quantity");
    // Missing and blank quantities are caught before parsing so that they get "required" and not
    // "enter a valid quantity". A number 0 or the text "0" passes this test.
    if (value.is_null() || (value.is_string() && trim(value.get_ref<const std::string&>()).empty())) invalid("Quantity is required");
    // Scales straight to the stored integer: 2.5 becomes 2500000. An empty result means the value
    // could not be read as such a figure.
    const auto units = scaled_half_up(value, kQuantityPlaces);
    if (!units) invalid("Please enter a valid quantity");
    // Checked on the scaled value, so "-1" is read correctly first and then refused with its own
    // message, while zero is accepted.
    if (*units < 0) invalid("Quantity cannot be negative");
    return *units;
}

// Rupees of zero or more to whole paise, half up from the decimal text (₹180.005 → 18001).
std::optional<int64_t> rupees_of(const Json& value, const char* message) {
    // An absent amount is not an error here; the caller decides. add_boq_line refuses a line
    // without a rate, while add_stage stores a stage without a fee.
    if (value.is_null() || (value.is_string() && trim(value.get_ref<const std::string&>()).empty())) return std::nullopt;
    // Two decimal places turn rupees into paise: "450.5" becomes 45050.
    const auto paise = scaled_half_up(value, 2);
    if (!paise || *paise < 0) invalid(message);
    return paise;
}

// A calendar date "YYYY-MM-DD" that exists.
std::string date_of(const Json& body) {
    const std::string date = trimmed(member(body, "date"));
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The final %c must find nothing: a character after the day would make sscanf return 4 instead
    // of 3. The length test refuses short forms such as "2024-2-29", which has 9 characters. The
    // month range has to be settled here, since m - 1 is used as an array index below.
    if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1)
        invalid("Please select a date");
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // By this rule 2024 and 2000 are leap years, 2023 and 1900 are not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // For February of a leap year the limit is 28 + 1, so 2024-02-29 passes and 2023-02-29 is
    // refused.
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) invalid("Please select a date");
    // The date stays text. Year, month, day order makes text order the same as calendar order,
    // which the ORDER BY date in list_dated_log relies on.
    return date;
}

// The project a list asks for, once the caller may see it.
std::string project_query(Call& call, const OrgContext& org) {
    // The id comes from the request's parameters, unlike body_project, which takes it from the
    // body. The caller gets it back after the visibility check and can put it straight into its
    // query.
    auto id = param(call, "projectId");
    if (!id) invalid("projectId is required");
    require_visible_project(call.db(), org, *id);
    return *id;
}

// The project a new entry names, once the caller may see it.
std::string body_project(Call& call, const OrgContext& org) {
    // Called before the other fields are read in the add handlers, so a project the caller may not
    // see is refused before any complaint about the entry itself.
    const std::string project = trimmed(member(call.body(), "projectId"));
    if (project.empty()) invalid("Select a project");
    require_visible_project(call.db(), org, project);
    return project;
}

// Milliseconds since 1970 to UTC text: 1500 becomes "1970-01-01T00:00:01.500Z". The first ten
// characters are the date, which seed_site_records cuts off for its log entries. It expects a
// value of zero or more, because % keeps the sign of a negative one.
std::string iso_time(int64_t ms) {
    const std::time_t seconds = ms / 1000;
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would use a buffer shared between threads.
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// Looks the name up at reading time, so a renamed user shows the new name on old entries. If the
// user row is gone the id is still given, with an empty name. It costs one query per entry listed.
Json author(Database& db, const std::string& user_id) {
    auto row = db.row("SELECT name FROM users WHERE id = ?", {user_id});
    return {{"id", user_id}, {"name", row ? row->text(0) : ""}};
}

// ---- Bill of quantities and measurement book -------------------------------------------------

Json boq_json(const Row& r) {
    // Columns are read by position, 0 to 5, in the order of kBoqColumns. The rate goes out as
    // text, so a page that reads JSON numbers as doubles cannot round a large one.
    return {{"id", r.text(0)},
            {"description", r.text(1)},
            {"quantity", quantity_number(r.integer(2))},
            {"unit", r.text(3)},
            {"ratePaise", std::to_string(r.integer(4))},
            {"createdAt", iso_time(r.integer(5))}};
}

// Shared by the list and by the read-back after an insert. Its order is a contract with boq_json:
// a column put in the middle shifts the positions read there.
constexpr const char* kBoqColumns = "id, description, quantity_units, unit, rate_paise, created_ms";

Reply list_boq(Call& call) {
    const OrgContext org = require_site_tool(call, kBoqTool, Access::Read);
    const std::string project = project_query(call, org);
    // Starts as an array so that a project without lines answers [] and not null.
    Json items = Json::array();
    // A bill of quantities reads in the order its lines were written.
    for (const auto& r : call.db().rows(std::string("SELECT ") + kBoqColumns +
                                            " FROM site_boq_lines WHERE org_id = ? AND project_id = ? ORDER BY created_ms, rowid",
                                        {org.org_id, project}))
        items.push_back(boq_json(r));
    return Reply::data(items);
}

// Nothing is written until every field has been checked, so a refused body leaves no partial line.
Reply add_boq_line(Call& call) {
    const OrgContext org = require_site_tool(call, kBoqTool, Access::Change);
    const Json& body = call.body();
    const std::string project = body_project(call, org);
    const std::string description = required_text(body, "description", "Description is required");
    const std::string unit = required_text(body, "unit", "Unit is required");
    const int64_t quantity = quantity_of(body);
    const auto rate = rupees_of(member(body, "rateRupees"), "Please enter a valid rate");
    // Only a missing rate stops here; a rate of zero is a valid figure and is stored.
    if (!rate) invalid("Rate is required");
    const std::string id = secrets::random_uuid();
    // The stored time is whole seconds times 1000, so lines added within the same second tie on
    // created_ms. The rowid in the list query then keeps them in the order they were inserted.
    call.db().run("INSERT INTO site_boq_lines(id, org_id, project_id, description, quantity_units, unit, rate_paise, created_by, "
                  "created_ms) VALUES(?,?,?,?,?,?,?,?,?)",
                  {id, org.org_id, project, description, quantity, unit, *rate, org.who.user_id, call.now() * 1000});
    // Read back through the same columns and converter as the list, so the new line looks the same
    // in both answers. The row is dereferenced unchecked because it was inserted just above under
    // this id.
    auto row = call.db().row(std::string("SELECT ") + kBoqColumns + " FROM site_boq_lines WHERE id = ?", {id});
    return Reply::data(boq_json(*row), 201);
}

Json measurement_json(Database& db, const Row& r) {
    // Positions 0 to 6 follow kMeasurementColumns. The database handle is needed for the author's
    // name.
    return {{"id", r.text(0)},         {"description", r.text(1)}, {"quantity", quantity_number(r.integer(2))},
            {"unit", r.text(3)},       {"date", r.text(4)},        {"createdBy", author(db, r.text(5))},
            {"createdAt", iso_time(r.integer(6))}};
}

// Keep in step with measurement_json, which reads these by position.
constexpr const char* kMeasurementColumns = "id, description, quantity_units, unit, date, created_by, created_ms";

// A dated log of one project (the measurement book, the material issues), newest first.
Reply list_dated_log(Call& call, const SiteTool& tool, const char* table, const char* columns,
                     Json (*to_json)(Database&, const Row&)) {
    // The shared body of both dated lists. The caller supplies the tool to check, the table, its
    // columns and a converter that must expect those columns in that order.
    const OrgContext org = require_site_tool(call, tool, Access::Read);
    const std::string project = project_query(call, org);
    Json items = Json::array();
    // The table and column names are joined into the SQL, so they must stay constants from this
    // code; the organisation and project are bound. The entry's own date ranks first, so work
    // logged late for an earlier day appears under that day. Creation time and then rowid settle
    // entries of one date.
    for (const auto& r : call.db().rows(std::string("SELECT ") + columns + " FROM " + table +
                                            " WHERE org_id = ? AND project_id = ? ORDER BY date DESC, created_ms DESC, rowid DESC",
                                        {org.org_id, project}))
        items.push_back(to_json(call.db(), r));
    return Reply::data(items);
}

Reply list_measurements(Call& call) {
    return list_dated_log(call, kBoqTool, "site_measurements", kMeasurementColumns, measurement_json);
}

// Follows add_boq_line, with a date in place of the rate. The date is the day the page names, kept
// apart from created_ms, so an entry can be written after the day it describes.
Reply add_measurement(Call& call) {
    const OrgContext org = require_site_tool(call, kBoqTool, Access::Change);
    const Json& body = call.body();
    const std::string project = body_project(call, org);
    const std::string description = required_text(body, "description", "Description is required");
    const std::string unit = required_text(body, "unit", "Unit is required");
    const int64_t quantity = quantity_of(body);
    const std::string date = date_of(body);
    const std::string id = secrets::random_uuid();
    call.db().run("INSERT INTO site_measurements(id, org_id, project_id, description, quantity_units, unit, date, created_by, "
                  "created_ms) VALUES(?,?,?,?,?,?,?,?,?)",
                  {id, org.org_id, project, description, quantity, unit, date, org.who.user_id, call.now() * 1000});
    auto row = call.db().row(std::string("SELECT ") + kMeasurementColumns + " FROM site_measurements WHERE id = ?", {id});
    return Reply::data(measurement_json(call.db(), *row), 201);
}

// ---- Material issue log ------------------------------------------------------------------------

Json material_json(Database& db, const Row& r) {
    // Positions 0 to 7 follow kMaterialColumns. issuedTo is null when nobody was named, so a page
    // can tell that from a name.
    return {{"id", r.text(0)},
            {"itemName", r.text(1)},
            {"quantity", quantity_number(r.integer(2))},
            {"unit", r.text(3)},
            {"issuedTo", r.is_null(4) ? Json(nullptr) : Json(r.text(4))},
            {"date", r.text(5)},
            {"createdBy", author(db, r.text(6))},
            {"createdAt", iso_time(r.integer(7))}};
}

// Keep in step with material_json, which reads these by position.
constexpr const char* kMaterialColumns = "id, item_name, quantity_units, unit, issued_to, date, created_by, created_ms";

Reply list_material(Call& call) {
    return list_dated_log(call, kMaterialTool, "site_material_issues", kMaterialColumns, material_json);
}

// Writes one log row and nothing else: no stock figure is changed by recording an issue here.
Reply add_material(Call& call) {
    const OrgContext org = require_site_tool(call, kMaterialTool, Access::Change);
    const Json& body = call.body();
    const std::string project = body_project(call, org);
    const std::string item = required_text(body, "itemName", "Item name is required");
    const int64_t quantity = quantity_of(body);
    const std::string unit = required_text(body, "unit", "Unit is required");
    // Optional, so blank or non-text input is no error. It is stored as NULL below, which
    // material_json answers as null.
    const std::string issued_to = trimmed(member(body, "issuedTo"));
    const std::string date = date_of(body);
    const std::string id = secrets::random_uuid();
    call.db().run("INSERT INTO site_material_issues(id, org_id, project_id, item_name, quantity_units, unit, issued_to, date, "
                  "created_by, created_ms) VALUES(?,?,?,?,?,?,?,?,?,?)",
                  {id, org.org_id, project, item, quantity, unit,
                   issued_to.empty() ? Arg(std::nullopt) : Arg(issued_to), date, org.who.user_id, call.now() * 1000});
    auto row = call.db().row(std::string("SELECT ") + kMaterialColumns + " FROM site_material_issues WHERE id = ?", {id});
    return Reply::data(material_json(call.db(), *row), 201);
}

// ---- Design stages -----------------------------------------------------------------------------

constexpr const char* kStageStatuses[] = {"PENDING", "IN_PROGRESS", "SUBMITTED", "APPROVED"};

// An exact match against the four statuses, so "approved" in small letters is refused.
bool known_status(const std::string& status) {
    return std::any_of(std::begin(kStageStatuses), std::end(kStageStatuses), [&](const char* s) { return status == s; });
}

Json stage_json(Database& db, const Row& s) {
    Json revisions = Json::array();
    // One query per stage, by stage id alone, as revisions hold no organisation. The stage row
    // passed in must therefore already belong to the caller's organisation.
    for (const auto& r : db.rows("SELECT id, revision_no, title, created_by, created_ms FROM design_revisions WHERE stage_id = ? "
                                 "ORDER BY revision_no",
                                 {s.text(0)}))
        revisions.push_back({{"id", r.text(0)},
                             {"revisionNo", r.integer(1)},
                             {"title", r.text(2)},
                             {"createdBy", author(db, r.text(3))},
                             {"createdAt", iso_time(r.integer(4))}});
    // A fee of zero is sent as "0" and a missing one as null, so the two stay distinct. Positions
    // follow kStageColumns.
    return {{"id", s.text(0)},
            {"name", s.text(1)},
            {"feePaise", s.is_null(2) ? Json(nullptr) : Json(std::to_string(s.integer(2)))},
            {"status", s.text(3)},
            {"revisions", revisions},
            {"createdAt", iso_time(s.integer(4))}};
}

// Keep in step with stage_json, which reads these by position.
constexpr const char* kStageColumns = "id, name, fee_paise, status, created_ms";

// Has no organisation filter and dereferences the row unchecked. Call it for an id that
// require_stage accepted or that was just inserted.
Json stage_by_id(Database& db, const std::string& id) {
    auto row = db.row(std::string("SELECT ") + kStageColumns + " FROM design_stages WHERE id = ?", {id});
    return stage_json(db, *row);
}

Reply list_stages(Call& call) {
    const OrgContext org = require_site_tool(call, kStagesTool, Access::Read);
    const std::string project = project_query(call, org);
    Json items = Json::array();
    // Stages appear in the order they were created, and rowid separates those created in the same
    // second.
    for (const auto& s : call.db().rows(std::string("SELECT ") + kStageColumns +
                                            " FROM design_stages WHERE org_id = ? AND project_id = ? ORDER BY created_ms, rowid",
                                        {org.org_id, project}))
        items.push_back(stage_json(call.db(), s));
    return Reply::data(items);
}

// The stage a change names, when it is on a project the caller sees; else 404.
std::string require_stage(Call& call, const OrgContext& org, const std::string& stage_id) {
    // The organisation is part of the lookup, so another organisation's stage id finds nothing.
    auto row = call.db().row("SELECT project_id FROM design_stages WHERE id = ? AND org_id = ?", {stage_id, org.org_id});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Stage not found"};
    // A refusal for the project is turned into the same 404 as an unknown id, so the answer does
    // not reveal that the stage exists on a project the caller cannot see.
    try {
        require_visible_project(call.db(), org, row->text(0));
    } catch (const ApiFailure&) {
        throw ApiFailure{404, "NOT_FOUND", "Stage not found"};
    }
    return stage_id;
}

// The next revision of a stage: its highest number + 1, read and written in one write
// transaction, so two adds sent together get two numbers.
Reply add_revision(Call& call, const OrgContext& org, const std::string& stage_id) {
    const Json& body = call.body();
    // Before the title check, so a stage out of the caller's reach answers 404 whatever else the
    // body holds.
    require_stage(call, org, stage_id);
    const std::string title = required_text(body, "title", "Revision title is required");
    Database& db = call.db();
    Transaction tx(db);
    // With no revisions MAX is NULL, so COALESCE gives 0 and the first number is 1; after 1, 2 and
    // 3 it gives 4. An aggregate without GROUP BY returns one row even for an empty set, so next
    // can be dereferenced.
    const auto next = db.row("SELECT COALESCE(MAX(revision_no), 0) + 1 FROM design_revisions WHERE stage_id = ?", {stage_id});
    db.run("INSERT INTO design_revisions(id, stage_id, revision_no, title, created_by, created_ms) VALUES(?,?,?,?,?,?)",
           {secrets::random_uuid(), stage_id, next->integer(0), title, org.who.user_id, call.now() * 1000});
    tx.commit();
    // Answers with the whole stage and its revisions, not just the new one, so the page can
    // replace what it shows.
    return Reply::data(stage_by_id(db, stage_id), 201);
}

// A new stage starts as PENDING whatever status the body sends; set_stage_status moves it on. A
// missing fee is stored as NULL, and "0" as 0.
Reply add_stage(Call& call, const OrgContext& org) {
    const Json& body = call.body();
    const std::string project = body_project(call, org);
    const std::string name = required_text(body, "name", "Stage name is required");
    const auto fee = rupees_of(member(body, "feeRupees"), "Please enter a valid fee");
    const std::string id = secrets::random_uuid();
    call.db().run("INSERT INTO design_stages(id, org_id, project_id, name, fee_paise, status, created_ms) VALUES(?,?,?,?,?,?,?)",
                  {id, org.org_id, project, name, fee ? Arg(*fee) : Arg(std::nullopt), "PENDING", call.now() * 1000});
    return Reply::data(stage_by_id(call.db(), id), 201);
}

// One address for both: a body naming a stage adds that stage's next revision, any other adds a
// stage to the project it names.
Reply post_stages(Call& call) {
    const OrgContext org = require_site_tool(call, kStagesTool, Access::Change);
    const Json& stage = member(call.body(), "stageId");
    if (!stage.is_null()) {
        const std::string stage_id = trimmed(stage);
        // A stageId that is present but blank or not text is refused here. Falling through would
        // create a new stage when the caller meant to revise one.
        if (stage_id.empty()) throw ApiFailure{404, "NOT_FOUND", "Stage not found"};
        return add_revision(call, org, stage_id);
    }
    return add_stage(call, org);
}

Reply set_stage_status(Call& call) {
    const OrgContext org = require_site_tool(call, kStagesTool, Access::Change);
    const Json& body = call.body();
    // A missing stageId becomes empty text, finds no stage and ends as 404.
    const std::string stage_id = require_stage(call, org, trimmed(member(body, "stageId")));
    const std::string status = trimmed(member(body, "status"));
    if (!known_status(status)) invalid("Unknown stage status");
    // The id alone is enough here because require_stage has confirmed the organisation and the
    // project. The earlier status is not consulted, so a stage may move backwards, for example
    // from APPROVED to PENDING.
    call.db().run("UPDATE design_stages SET status = ? WHERE id = ?", {status, stage_id});
    return Reply::data(stage_by_id(call.db(), stage_id));
}

}  // namespace

// Reading and writing share an address and differ by method. The role and module checks are inside
// the handlers, so a route added here needs its own call to require_site_tool.
void add_shop_site_routes(Router& router) {
    router.add("GET", "/api/v1/contractor/boq", list_boq);
    router.add("POST", "/api/v1/contractor/boq", add_boq_line);
    router.add("GET", "/api/v1/contractor/measurements", list_measurements);
    router.add("POST", "/api/v1/contractor/measurements", add_measurement);
    router.add("GET", "/api/v1/contractor/material", list_material);
    router.add("POST", "/api/v1/contractor/material", add_material);
    router.add("GET", "/api/v1/architect/stages", list_stages);
    router.add("POST", "/api/v1/architect/stages", post_stages);
    router.add("PATCH", "/api/v1/architect/stages", set_stage_status);
}

void delete_site_records(Database& db, const std::string& org_id, const std::string& project_id) {
    ensure_site_tables(db);
    // Must run before the stages are deleted: revisions are found through their stage, and with
    // the stages gone this subquery would be empty and the revisions would stay behind.
    db.run("DELETE FROM design_revisions WHERE stage_id IN (SELECT id FROM design_stages WHERE org_id = ? AND project_id = ?)",
           {org_id, project_id});
    // These four tables carry both the organisation and the project, so one statement serves them
    // all. A new per-project table has to be added to this list.
    for (const char* table : {"design_stages", "site_boq_lines", "site_measurements", "site_material_issues"})
        db.run(std::string("DELETE FROM ") + table + " WHERE org_id = ? AND project_id = ?", {org_id, project_id});
}

// Demo lines are dated back from the day of seeding ("daysAgo"), in the order they are listed.
void seed_site_records(Database& db, const std::string& org_id, const std::string& project_id, const Json& project_seed,
                       int64_t now_ms) {
    // Returns a reference to avoid copying the list. The fallback is static because a local array
    // would be gone by the time the caller loops over it. A value that is not an array counts as
    // empty.
    const auto list = [&](const char* key) -> const Json& {
        static const Json empty = Json::array();
        const Json& value = member(project_seed, key);
        return value.is_array() ? value : empty;
    };
    // A seed with none of the four lists returns before the tables are created.
    if (list("boq").empty() && list("measurements").empty() && list("material").empty() && list("stages").empty()) return;
    ensure_site_tables(db);
    // One counter runs through all the lists, so each record gets a later second than one listed
    // before it for the same day.
    int64_t step = 0;
    // Each call moves the counter on. With daysAgo 2 on the first two lines, they get now -
    // 172,800,000 and one second more, which keeps their listed order when sorted by created_ms.
    const auto at = [&](const Json& r) { return now_ms - r.value("daysAgo", 0) * kDayMs + (step++) * 1000; };
    const auto date_at = [](int64_t ms) { return iso_time(ms).substr(0, 10); };
    // OR IGNORE leaves a row with the same id as it is, so seeding twice adds no duplicates. The
    // seed gives its rate in paise already, unlike the rupees a page sends.
    for (const auto& l : list("boq"))
        db.run("INSERT OR IGNORE INTO site_boq_lines(id, org_id, project_id, description, quantity_units, unit, rate_paise, "
               "created_by, created_ms) VALUES(?,?,?,?,?,?,?,?,?)",
               {l.value("id", ""), org_id, project_id, l.value("description", ""), quantity_units(member(l, "quantity")),
                l.value("unit", ""), paise_value(member(l, "ratePaise")), l.value("createdById", ""), at(l)});
    for (const auto& m : list("measurements")) {
        // Taken once and used for both the date and created_ms. A second call of at would advance
        // the counter and could give the two different times.
        const int64_t when = at(m);
        db.run("INSERT OR IGNORE INTO site_measurements(id, org_id, project_id, description, quantity_units, unit, date, "
               "created_by, created_ms) VALUES(?,?,?,?,?,?,?,?,?)",
               {m.value("id", ""), org_id, project_id, m.value("description", ""), quantity_units(member(m, "quantity")),
                m.value("unit", ""), date_at(when), m.value("createdById", ""), when});
    }
    for (const auto& m : list("material")) {
        const int64_t when = at(m);
        db.run("INSERT OR IGNORE INTO site_material_issues(id, org_id, project_id, item_name, quantity_units, unit, issued_to, "
               "date, created_by, created_ms) VALUES(?,?,?,?,?,?,?,?,?,?)",
               {m.value("id", ""), org_id, project_id, m.value("itemName", ""), quantity_units(member(m, "quantity")),
                m.value("unit", ""), text_of(member(m, "issuedTo")), date_at(when), m.value("createdById", ""), when});
    }
    for (const auto& s : list("stages")) {
        const std::string stage = s.value("id", "");
        const Json& fee = member(s, "feePaise");
        db.run("INSERT OR IGNORE INTO design_stages(id, org_id, project_id, name, fee_paise, status, created_ms) "
               "VALUES(?,?,?,?,?,?,?)",
               {stage, org_id, project_id, s.value("name", ""), fee.is_null() ? Arg(std::nullopt) : Arg(paise_value(fee)),
                s.value("status", "PENDING"), at(s)});
        // Revisions are numbered from 1 by their place in the list and start again for each stage,
        // matching what add_revision would have given. A later revision added by a user continues
        // from the highest.
        int64_t number = 0;
        for (const auto& r : member(s, "revisions").is_array() ? s["revisions"] : Json::array())
            db.run("INSERT OR IGNORE INTO design_revisions(id, stage_id, revision_no, title, created_by, created_ms) "
                   "VALUES(?,?,?,?,?,?)",
                   {r.value("id", ""), stage, ++number, r.value("title", ""), r.value("createdById", ""), at(r)});
    }
}

}  // namespace kx::cloud::shop
