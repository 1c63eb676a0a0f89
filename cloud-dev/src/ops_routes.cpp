// The operator console's calls. The page decides only whether the console is shown; here every
// call is refused to anyone without the platform-administrator right, and each operator write
// and each refused attempt is written to the audit trail (never a code or a token).
#include "ops_routes.hpp"

#include <map>
#include <set>

#include "accounts.hpp"
#include "org_deletion.hpp"
#include "org_user_code.hpp"
#include "report_figures.hpp"
#include "secrets.hpp"
#include "shop_bill_routes.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "team_routes.hpp"

namespace kx::cloud {

namespace {

using Json = nlohmann::json;
using shop::member;

// Serves the operator console: platform figures, searchable lists of organisations and users, one
// organisation's details, and the changes an operator may make to it. Every route is registered
// through add_ops, which checks the right, runs the handler and writes the trail, so handlers hold
// no access check of their own. A change to an organisation arrives as a PATCH naming one action,
// is applied inside one transaction, and is answered with the freshly read details. The console's
// own tables are created on demand, so a path that touches them must call ensure_ops_tables first.
constexpr int64_t kDaySec = 86'400;

// Repeating this is harmless because each statement skips a table that exists. Columns ending in
// _ms hold milliseconds, while suspended_at holds seconds like the other created_at and joined_at
// columns read here.
void ensure_ops_tables(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS org_service(org_id TEXT PRIMARY KEY, suspended_at INTEGER)");
    db.exec("CREATE TABLE IF NOT EXISTS ops_audit(id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, "
            "actor_id TEXT NOT NULL, actor_name TEXT NOT NULL, org_id TEXT, org_name TEXT, action TEXT NOT NULL, "
            "outcome TEXT NOT NULL)");
    db.exec("CREATE TABLE IF NOT EXISTS ops_whatsapp(org_id TEXT PRIMARY KEY, waba_id TEXT, phone_number_id TEXT, "
            "token_sealed TEXT, template_name TEXT NOT NULL, template_language TEXT NOT NULL, enabled INTEGER NOT NULL, "
            "auto_send INTEGER NOT NULL, display_label TEXT)");
}

// Who is making the call, as the trail records it. The name is copied into each entry, so later
// renaming or deleting the user does not change old entries.
struct Operator {
    std::string user_id;
    std::string name;
};

using OpsHandler = std::function<Reply(Call&, const Operator&)>;

std::optional<std::string> org_name_of(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT name FROM organizations WHERE id = ?", {org_id});
    return row ? std::optional<std::string>(row->text(0)) : std::nullopt;
}

// The organisation a call is about: the first part of its address after "organizations/".
std::optional<std::string> addressed_org(Call& call, const std::string& pattern) {
    // Looks for the opening bracket of the capture, not just the word: the plain list at
    // /organizations and the users list have no organisation in their address and give none.
    if (pattern.find("/organizations/(") == std::string::npos || call.params.empty()) return std::nullopt;
    return call.params.at(0);
}

// Stores the organisation's name as it is at this moment next to its id, so the feed can be read
// without looking the organisation up again.
void audit(Call& call, const Operator& actor, const std::optional<std::string>& org_id, const std::string& action,
           const std::string& outcome) {
    ensure_ops_tables(call.db());
    const auto name = org_id ? org_name_of(call.db(), *org_id) : std::nullopt;
    // An address naming no organisation of the service is kept as none: the trail holds facts only.
    const std::optional<std::string> known = name ? org_id : std::nullopt;
    call.db().run("INSERT INTO ops_audit(at_ms, actor_id, actor_name, org_id, org_name, action, outcome) VALUES(?,?,?,?,?,?,?)",
                  {call.service.now_ms(), actor.user_id, actor.name, known, name, action, outcome});
}

// The action a PATCH names (its one field), for the trail; the body's values are never kept.
std::string action_of(Call& call, const std::string& fallback) {
    // The custom code is skipped because it only accompanies generateOrganizationUserCode, which
    // is the name worth keeping. The key is taken before it is validated, so an unknown action
    // that gets refused later is still recorded under the name that was sent. Other methods, and
    // bodies that are not objects, use the route's own word.
    if (call.request.method != "PATCH" || !call.body().is_object()) return fallback;
    for (const auto& [key, value] : call.body().items())
        if (key != "organizationUserCodeCustom") return key;
    return fallback;
}

void add_ops(Router& router, const std::string& method, const std::string& pattern, const std::string& action,
             OpsHandler handler) {
    // The lambda copies what it captures because the router keeps it long after this function has
    // returned.
    router.add(method, pattern, [method, pattern, action, handler](Call& call) -> Reply {
        const Principal who = require_principal(call);
        // The right is read from the database on every call, so taking it away works from the
        // user's next call on, without ending the session.
        auto user = call.db().row("SELECT name, is_platform_admin FROM users WHERE id = ?", {who.user_id});
        const Operator actor{who.user_id, user ? user->text(0) : std::string()};
        const auto org = addressed_org(call, pattern);
        if (!user || !user->flag(1)) {
            // A refusal is recorded for reads as well, under the method and the route's word,
            // since the body has not been looked at. A refused change reads "PATCH organization"
            // in the trail.
            audit(call, actor, org, method + " " + action, "refused");
            throw ApiFailure{403, "FORBIDDEN", "Platform admin access required"};
        }
        // An operator's reads leave no entry; from here on the call is a write.
        if (method == "GET") return handler(call, actor);
        const std::string done = action_of(call, action);
        try {
            Reply reply = handler(call, actor);
            // Written only after the handler has returned, so a change that did not go through is
            // never recorded as "ok".
            audit(call, actor, org, done, "ok");
            return reply;
        } catch (const ApiFailure& failure) {
            // The handler's transaction object is already destroyed when this runs, so the entry
            // is not undone together with the failed change. Only the failure's code is kept, not
            // its message, and the client still gets the original failure.
            audit(call, actor, org, done, "failed: " + failure.code);
            throw;
        }
    });
}

// Makes a "contains" pattern in which the typed text has no wildcards of its own: " 50%_A "
// becomes %50\%\_a%. Each LIKE using it needs ESCAPE '\' and a lowered column to compare with. An
// empty search gives %%, which matches every non-null value, so the lists then show everything up
// to their limit.
std::string like_pattern(const std::string& q) {
    std::string out = "%";
    for (char c : lower(trim(q))) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// For the columns that hold seconds. Values in milliseconds, such as at_ms, go to sync_iso_time
// directly; passing them here would multiply them by 1000 again.
std::string iso_seconds(int64_t seconds) { return sync_iso_time(seconds * 1000); }
Json iso_or_null(const Row& row, size_t i) { return row.is_null(i) ? Json() : Json(iso_seconds(row.integer(i))); }

int64_t storage_bytes(Database& db, const std::string& org_id) {
    ensure_sync_schema(db);
    // SUM over no rows is NULL, hence the COALESCE. An aggregate without GROUP BY gives exactly
    // one row, so the result can be used without a check.
    return db.row("SELECT COALESCE(SUM(length(data)), 0) FROM sync_docs WHERE org_id = ?", {org_id})->integer(0);
}

Json settings_of(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    return stored_object(row ? row->text(0) : "{}");
}

// Replaces the whole settings document. Callers must load it, change it and save it in the same
// transaction, or keys written in between are lost.
void save_settings(Database& db, const std::string& org_id, const Json& settings) {
    db.run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org_id});
}

// An organisation is suspended when it has a row here with a time in it; no row, or a row with a
// null time, means it is active.
bool is_suspended(Database& db, const std::string& org_id) {
    ensure_ops_tables(db);
    auto row = db.row("SELECT suspended_at FROM org_service WHERE org_id = ?", {org_id});
    return row && !row->is_null(0);
}

// The business types that can have branches. It decides both whether the details carry a
// multiStore part and whether the two branch actions are accepted.
bool shop_type(const std::string& type) { return type == "SHOPKEEPER" || type == "SERVICE"; }

// Each run of other characters becomes one dash, with none at either end: "Sharma & Sons (Main)"
// gives sharma-sons-main. It is worked out from the name on each read and not stored, so it
// changes with the name, and two organisations may share one. A name without letters or digits
// gives an empty slug.
std::string slug_of(const std::string& name) {
    std::string slug;
    for (char c : lower(name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) slug += c;
        else if (!slug.empty() && slug.back() != '-') slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// Reads three neighbouring columns starting at first, so the SELECT must list name, email and
// phone in that order and side by side.
Json person(const Row& row, size_t first) {
    return {{"name", row.text(first)}, {"email", row.text(first + 1)},
            {"phone", row.is_null(first + 2) ? Json() : Json(row.text(first + 2))}};
}

// Members, the owners first, each with their user.
Json members_of(Database& db, const std::string& org_id) {
    Json list = Json::array();
    // The comparison with 'OWNER' is 0 for owners and 1 for the others, which is what puts the
    // owners on top. The id joins organisation and user, because one user may be a member of
    // several organisations.
    for (const auto& m : db.rows("SELECT m.user_id, m.role, m.joined_at, u.name, u.email, u.phone FROM members m "
                                 "JOIN users u ON u.id = m.user_id WHERE m.org_id = ? "
                                 "ORDER BY m.role <> 'OWNER', m.joined_at, u.name",
                                 {org_id}))
        list.push_back({{"id", org_id + ":" + m.text(0)},
                        {"role", m.text(1)},
                        {"status", "ACTIVE"},
                        {"joinedAt", iso_or_null(m, 2)},
                        {"user", person(m, 3)}});
    return list;
}

// Builds the full picture of one organisation, both for reading it and as the answer to each
// change except deletion. Throws 404 when the organisation does not exist.
Json organization_detail(Call& call, const std::string& org_id) {
    Database& db = call.db();
    ensure_ops_tables(db);
    auto o = db.row("SELECT id, name, business_type, shop_sector, enable_staff, created_at FROM organizations WHERE id = ?",
                    {org_id});
    if (!o) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    const Json settings = settings_of(db, org_id);
    const Json shop = member(settings, "shop");
    const Json members = members_of(db, org_id);
    // Owners are the only members counted as administrators.
    int admins = 0;
    for (const auto& m : members)
        if (m["role"] == "OWNER") ++admins;
    // Sessions belong to users, not organisations, so someone who is a member of two organisations
    // makes both look active. MAX gives a row even without sessions, with a null that becomes a
    // null lastActiveAt.
    auto last = db.row("SELECT MAX(s.created_at) FROM sessions s JOIN members m ON m.user_id = s.user_id WHERE m.org_id = ?",
                       {org_id});
    const auto code = user_code::state(db, org_id);
    // This table is not among those created above and may not exist yet. Selecting from a missing
    // table is an SQL error, so its presence is looked up first, and without it no deletion is
    // scheduled.
    auto due = db.row("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'org_deletions'", {})
                   ? db.row("SELECT due_at FROM org_deletions WHERE org_id = ?", {org_id})
                   : std::nullopt;
    const bool suspended = is_suspended(db, org_id);
    // The settings pass through settings_without_secrets before they leave the service. The two
    // shop switches are compared with true, so anything other than a JSON true is shown as off.
    Json org = {{"id", o->text(0)},
                {"name", o->text(1)},
                {"slug", slug_of(o->text(1))},
                {"businessType", o->text(2)},
                {"shopSector", o->is_null(3) ? Json() : Json(o->text(3))},
                {"settings", settings_without_secrets(settings)},
                {"enableStaff", o->flag(4)},
                {"createdAt", iso_seconds(o->integer(5))},
                {"lastActiveAt", last ? iso_or_null(*last, 0) : Json()},
                {"scheduledDeletionAt", due ? Json(iso_seconds(due->integer(0))) : Json()},
                {"onboardingCompleteAt", member(settings, "onboardingCompleteAt")},
                {"memberCount", members.size()},
                {"staffCount", db.row("SELECT COUNT(*) FROM staff WHERE org_id = ?", {org_id})->integer(0)},
                {"adminCount", admins},
                {"members", members},
                {"organizationUserCodeIsSet", code.is_set},
                {"organizationUserCodeOpsRevealed", code.revealed},
                {"retailDevModeOffered", member(shop, "retailDevModeOffered") == true},
                {"fargoCardPrintEnabled", member(shop, "fargoCardPrintEnabled") == true},
                {"serviceStatus", suspended ? "SUSPENDED" : "ACTIVE"}};
    Json answer = {{"org", org}};
    // For other business types the answer has no multiStore key at all, rather than an empty one.
    if (shop_type(o->text(2))) {
        const Json multi = multi_store_settings(db, org_id);
        Json branches = Json::array();
        for (const auto& b : db.rows("SELECT id, name, code, is_default FROM branches WHERE org_id = ? ORDER BY position, code",
                                     {org_id}))
            branches.push_back({{"id", b.text(0)}, {"name", b.text(1)}, {"code", b.text(2)}, {"isDefault", b.flag(3)}});
        answer["multiStore"] = {{"settings", {{"enabled", multi["enabled"]}, {"customerScope", multi["customers"]}}},
                                {"branches", branches}};
    }
    return answer;
}

// Summary -----------------------------------------------------------------------------------

// What each recorded action reads as in the platform feed.
const std::map<std::string, std::string> kActionWords = {
    {"onboardingComplete", "changed onboarding of"},
    {"generateOrganizationUserCode", "issued the user code of"},
    {"revealOrganizationUserCode", "revealed the user code of"},
    {"resetOrganizationUserCode", "reset the user code of"},
    {"changeOrganizationUserCode", "changed the user code of"},
    {"retailDevModeOffered", "switched DEV Mode of"},
    {"fargoCardPrintEnabled", "switched card printing of"},
    {"suspend", "suspended"},
    {"reactivate", "reactivated"},
    {"hardDelete", "deleted"},
    {"settings", "changed the modules of"},
    {"multiStore", "changed multi-store of"},
    {"createBranch", "added a branch to"},
    {"whatsapp", "changed the WhatsApp sender of"},
};

// Turns one trail row into a sentence. With actor Admin and organisation Shop, a successful
// suspend reads "Admin suspended Shop", a failed one "Admin suspended Shop (failed:
// VALIDATION_ERROR)", and a refused call "Refused: Admin tried PATCH organization on Shop". The
// column numbers follow the SELECT in summary.
std::string feed_label(const Row& row) {
    const std::string actor = row.text(1).empty() ? "Someone" : row.text(1);
    // The leading space is part of the value, so an entry without an organisation leaves no gap at
    // the end of the sentence.
    const std::string org = row.is_null(2) ? "" : " " + row.text(2);
    const std::string action = row.text(3);
    if (row.text(4) == "refused") return "Refused: " + actor + " tried " + action + (org.empty() ? "" : " on" + org);
    // An action without its own wording is shown under its raw name, so a new action still appears
    // in the feed before it is given words.
    const auto words = kActionWords.find(action);
    const std::string done = actor + " " + (words == kActionWords.end() ? action : words->second) + org;
    return row.text(4) == "ok" ? done : done + " (" + row.text(4) + ")";
}

Reply summary(Call& call, const Operator&) {
    Database& db = call.db();
    ensure_ops_tables(db);
    ensure_sync_schema(db);
    // Seconds, to match created_at; the WhatsApp figures below take milliseconds instead.
    const int64_t now = call.now();
    // Fit only for queries that surely give a row, such as COUNT or a COALESCE around SUM, since
    // the result is used unchecked.
    const auto count = [&](const std::string& sql, std::vector<Arg> args = {}) { return db.row(sql, args)->integer(0); };
    Json recent = Json::array();
    // Both subqueries pick the owner who joined first and must keep the same order and limit, or
    // the name and the e-mail could come from different people.
    for (const auto& o : db.rows("SELECT o.id, o.name, o.created_at, (SELECT u.name FROM members m JOIN users u ON u.id = m.user_id "
                                 "WHERE m.org_id = o.id AND m.role = 'OWNER' ORDER BY m.joined_at LIMIT 1), "
                                 "(SELECT u.email FROM members m JOIN users u ON u.id = m.user_id "
                                 "WHERE m.org_id = o.id AND m.role = 'OWNER' ORDER BY m.joined_at LIMIT 1) "
                                 "FROM organizations o ORDER BY o.created_at DESC, o.name LIMIT 5",
                                 {})) {
        Json owner = o.is_null(3) ? Json() : Json{{"name", o.text(3)}, {"email", o.text(4)}};
        recent.push_back({{"id", o.text(0)}, {"name", o.text(1)}, {"owner", owner}, {"createdAt", iso_seconds(o.integer(2))}});
    }
    Json feed = Json::array();
    // Newest means last written: the order follows the id and not at_ms, so seeded entries with
    // past times appear in the order they were inserted.
    for (const auto& a : db.rows("SELECT id, actor_name, org_name, action, outcome, at_ms, org_id FROM ops_audit "
                                 "ORDER BY id DESC LIMIT 20",
                                 {})) {
        Json entry = {{"id", a.text(0)}, {"label", feed_label(a)}, {"at", sync_iso_time(a.integer(5))}};
        // The link is left out when the entry names no known organisation, as there would be no
        // page to open.
        if (!a.is_null(6)) entry["href"] = "/ops/customers/" + a.text(6);
        feed.push_back(std::move(entry));
    }
    // The periods are rolling, not calendar ones: "this week" is the last 7 × 86,400 = 604,800
    // seconds. An organisation is inactive when no member started a session in 30 days, which
    // includes a brand-new one nobody has signed in to.
    Json answer = {
        {"orgCount", count("SELECT COUNT(*) FROM organizations")},
        {"activity",
         {{"newOrgsThisWeek", count("SELECT COUNT(*) FROM organizations WHERE created_at >= ?", {now - 7 * kDaySec})},
          {"newOrgsThisMonth", count("SELECT COUNT(*) FROM organizations WHERE created_at >= ?", {now - 30 * kDaySec})}}},
        {"storageUsedBytes", count("SELECT COALESCE(SUM(length(data)), 0) FROM sync_docs")},
        {"whatsapp", shop::whatsapp_platform_figures(db, call.service.now_ms())},
        {"totalUsers", count("SELECT COUNT(*) FROM users")},
        {"activeUsers30d", count("SELECT COUNT(DISTINCT user_id) FROM sessions WHERE created_at >= ?", {now - 30 * kDaySec})},
        {"totalStaff", count("SELECT COUNT(*) FROM staff")},
        {"inactiveOrgs30d", count("SELECT COUNT(*) FROM organizations o WHERE NOT EXISTS (SELECT 1 FROM sessions s "
                                  "JOIN members m ON m.user_id = s.user_id WHERE m.org_id = o.id AND s.created_at >= ?)",
                                  {now - 30 * kDaySec})},
        {"recentOrganizations", recent},
        {"platformFeed", feed}};
    return Reply::data(answer);
}

// Lists --------------------------------------------------------------------------------------

Reply organizations(Call& call, const Operator&) {
    Database& db = call.db();
    const std::string like = like_pattern(call.query("q"));
    Json items = Json::array();
    // Members are searched with EXISTS and not a join, so an organisation with several matching
    // members is listed once. The phone falls back to '' because LIKE on a null is never true. The
    // pattern is bound five times, once per placeholder.
    for (const auto& o : db.rows(
             "SELECT o.id, o.name, o.business_type, o.shop_sector FROM organizations o WHERE lower(o.name) LIKE ? ESCAPE '\\' "
             "OR lower(o.business_type) LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM members m JOIN users u ON u.id = m.user_id "
             "WHERE m.org_id = o.id AND (lower(u.email) LIKE ? ESCAPE '\\' OR lower(u.name) LIKE ? ESCAPE '\\' "
             "OR COALESCE(u.phone, '') LIKE ? ESCAPE '\\')) ORDER BY o.created_at DESC, o.name LIMIT 200",
             {like, like, like, like, like})) {
        // Takes the member list of the details but passes on only role and user, keeping the list
        // answer small.
        Json members = Json::array();
        for (const auto& m : members_of(db, o.text(0))) members.push_back({{"role", m["role"]}, {"user", m["user"]}});
        items.push_back({{"id", o.text(0)},
                         {"name", o.text(1)},
                         {"businessType", o.text(2)},
                         {"shopSector", o.is_null(3) ? Json() : Json(o.text(3))},
                         {"members", members},
                         {"storageUsedBytes", storage_bytes(db, o.text(0))}});
    }
    return Reply::data({{"items", items}});
}

// Gives one line per membership, not per user: a user in two organisations appears twice. The left
// joins keep users who belong nowhere.
Reply users(Call& call, const Operator&) {
    Database& db = call.db();
    ensure_ops_tables(db);
    const std::string like = like_pattern(call.query("q"));
    Json items = Json::array();
    for (const auto& r : db.rows(
             "SELECT u.id, u.name, u.email, (SELECT MAX(created_at) FROM sessions s WHERE s.user_id = u.id), m.role, o.id, "
             "o.name, m.joined_at, (SELECT suspended_at FROM org_service v WHERE v.org_id = o.id) FROM users u "
             "LEFT JOIN members m ON m.user_id = u.id LEFT JOIN organizations o ON o.id = m.org_id "
             "WHERE lower(u.name) LIKE ? ESCAPE '\\' OR lower(u.email) LIKE ? ESCAPE '\\' OR COALESCE(u.phone, '') LIKE ? "
             "ESCAPE '\\' OR lower(COALESCE(o.name, '')) LIKE ? ESCAPE '\\' ORDER BY u.name, o.name LIMIT 300",
             {like, like, like, like})) {
        // The organisation's id is null exactly when the left joins found nothing, so this one
        // test decides the role, the organisation and the NO_ORGANIZATION status.
        const bool member_row = !r.is_null(5);
        // The user's id alone would repeat for someone in several organisations, so the
        // organisation's id is added to tell the lines apart.
        items.push_back({{"id", r.text(0) + ":" + r.text(5)},
                         {"user", {{"name", r.text(1)}, {"email", r.text(2)}, {"lastLoginAt", iso_or_null(r, 3)}}},
                         {"role", member_row ? Json(r.text(4)) : Json()},
                         {"organization", member_row ? Json{{"id", r.text(5)}, {"name", r.text(6)}} : Json()},
                         {"status", !member_row ? "NO_ORGANIZATION" : r.is_null(8) ? "ACTIVE" : "SUSPENDED"},
                         {"joinedAt", iso_or_null(r, 7)}});
    }
    return Reply::data({{"items", items}});
}

Reply organization(Call& call, const Operator&) { return Reply::data(organization_detail(call, call.params.at(0))); }

// Actions ------------------------------------------------------------------------------------

const std::set<std::string> kActions = {"onboardingComplete",   "generateOrganizationUserCode", "revealOrganizationUserCode",
                                        "resetOrganizationUserCode", "changeOrganizationUserCode", "retailDevModeOffered",
                                        "fargoCardPrintEnabled", "suspend",  "reactivate", "hardDelete", "settings",
                                        "multiStore", "createBranch"};

// Finds the one action in the body. {"suspend": true, "reactivate": true} counts two and {} counts
// none, and both are refused, as is a custom code sent alone. The returned name is certain to be a
// key of the body, which later reads such as body[action] depend on: on a constant JSON object, []
// must not be given a missing key.
std::string the_action(const Json& body) {
    if (!body.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send exactly one action"};
    std::string found;
    int actions = 0;
    for (const auto& [key, value] : body.items()) {
        // The custom code is an addition to an action and not one itself, so it is left out of the
        // count; the check further down ties it to its action.
        if (key == "organizationUserCodeCustom") continue;
        if (!kActions.count(key)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown action " + key};
        found = key;
        ++actions;
    }
    if (actions != 1) throw ApiFailure{400, "VALIDATION_ERROR", "Send exactly one action"};
    if (body.contains("organizationUserCodeCustom") && found != "generateOrganizationUserCode")
        throw ApiFailure{400, "VALIDATION_ERROR", "organizationUserCodeCustom goes with generateOrganizationUserCode"};
    return found;
}

// The key must be present, which callers make sure of first. Only a JSON boolean is accepted: 1 or
// "true" is an error and is not converted.
bool boolean(const Json& body, const std::string& key) {
    if (!body[key].is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", key + " must be true or false"};
    return body[key].get<bool>();
}

// For actions that have no opposite. A false is refused rather than ignored, so a caller cannot
// take an "ok" for something that was not done.
void require_true(const Json& body, const std::string& key) {
    if (body[key] != true) throw ApiFailure{400, "VALIDATION_ERROR", key + " must be true"};
}

// Checks the code after normalising it, so length and characters are judged on the form that gets
// stored or compared. A value that is not a string becomes an empty code and fails the length
// check. The limit of 32 is written out in the message and has to follow kMaxLength if that
// changes.
std::string checked_code(const Json& value, const std::string& field) {
    const std::string code = value.is_string() ? user_code::normalise(value.get<std::string>()) : "";
    if (code.empty() || code.size() > user_code::kMaxLength)
        throw ApiFailure{400, "VALIDATION_ERROR", field + " must be 1 to 32 characters"};
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            throw ApiFailure{400, "VALIDATION_ERROR", field + " may hold letters, digits and dashes only"};
    return code;
}

// The users of the organisation who belong nowhere else go with it; everyone else stays.
void erase_lone_users(Database& db, const std::vector<std::string>& users) {
    for (const auto& user : users) {
        // Counts on the organisation's own memberships being gone already. Run before the
        // organisation is erased, this would find a membership for each user and delete nobody.
        if (db.row("SELECT 1 FROM members WHERE user_id = ?", {user})) continue;
        // A platform administrator keeps the account even without any organisation, so deleting
        // one cannot lock operators out of the console.
        if (db.row("SELECT 1 FROM users WHERE id = ? AND is_platform_admin = 1", {user})) continue;
        // SQL has no placeholder for a table name, so it is joined into the text; the names come
        // from this fixed list and never from a request.
        for (const char* table : {"mfa_challenges", "link_tokens", "google_codes", "project_partners"})
            db.run(std::string("DELETE FROM ") + table + " WHERE user_id = ?", {user});
        // Tokens are found through their session, so they have to go before the sessions do;
        // afterwards the subquery would find nothing and the tokens would stay behind.
        db.run("DELETE FROM access_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)", {user});
        db.run("DELETE FROM refresh_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)", {user});
        db.run("DELETE FROM sessions WHERE user_id = ?", {user});
        // Staff records are kept and only lose their link to the account.
        db.run("UPDATE staff SET user_id = NULL WHERE user_id = ?", {user});
        // The user row goes last, once the rows that point to it are removed or unlinked.
        db.run("DELETE FROM users WHERE id = ?", {user});
    }
}

// Applies one action to one organisation. The body is checked as a whole before the transaction
// opens; each branch then checks its own value and throws to give up. A code that the operator
// must see is put in shown, which alone decides whether the answer carries one.
Reply patch_organization(Call& call, const Operator&) {
    Database& db = call.db();
    ensure_ops_tables(db);
    const std::string org_id = call.params.at(0);
    auto org = db.row("SELECT name, business_type FROM organizations WHERE id = ?", {org_id});
    if (!org) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    const Json& body = call.body();
    const std::string action = the_action(body);
    const std::string key = user_code::sealing_key(call.service.config().data_dir);
    std::optional<std::string> shown;
    // Opened before the settings are read, so reading, changing and saving them form one unit.
    // Each throw below leaves without reaching commit.
    Transaction tx(db);
    Json settings = settings_of(db, org_id);
    if (action == "onboardingComplete") {
        // True stamps the present time, also over an earlier one; false puts a null there, which
        // marks onboarding as open again.
        settings["onboardingCompleteAt"] = boolean(body, action) ? Json(sync_iso_time(call.service.now_ms())) : Json();
        save_settings(db, org_id, settings);
    } else if (action == "generateOrganizationUserCode") {
        require_true(body, action);
        // Generating never replaces a code in use, as that would silently lock out whoever knows
        // the old one. Reset and change are the ways to replace it.
        if (user_code::state(db, org_id).is_set)
            throw ApiFailure{409, "CODE_EXISTS", "This organization already has a code. Reset or change it instead."};
        shown = body.contains("organizationUserCodeCustom") ? checked_code(body["organizationUserCodeCustom"], "New code")
                                                            : user_code::random_code();
        user_code::store(db, std::nullopt, org_id, *shown);
    } else if (action == "revealOrganizationUserCode") {
        require_true(body, action);
        // Nothing comes back when there is no code left to reveal, and that is answered with 409
        // instead of an empty code.
        shown = user_code::reveal(db, key, org_id);
        if (!shown) throw ApiFailure{409, "CODE_ALREADY_REVEALED", "The code was already revealed. Reset it to issue a new one."};
    } else if (action == "resetOrganizationUserCode") {
        require_true(body, action);
        // Unlike a change, a reset does not ask for the current code, so it also helps when nobody
        // knows it any more.
        shown = user_code::random_code();
        user_code::store(db, std::nullopt, org_id, *shown);
    } else if (action == "changeOrganizationUserCode") {
        const Json& change = body[action];
        if (!change.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send currentCode and newCode"};
        // Both codes go through the same check, so a malformed current code is a validation error,
        // while a well-formed but wrong one gives CODE_MISMATCH.
        const std::string current = checked_code(member(change, "currentCode"), "Current code");
        const std::string next = checked_code(member(change, "newCode"), "New code");
        if (!user_code::matches(db, org_id, current)) throw ApiFailure{400, "CODE_MISMATCH", "Current code does not match"};
        user_code::store(db, std::nullopt, org_id, next);
        shown = next;
    } else if (action == "retailDevModeOffered" || action == "fargoCardPrintEnabled") {
        // On a changeable JSON object, [] adds a missing key as null, so this covers an absent
        // "shop" as well as one of the wrong type.
        if (!settings["shop"].is_object()) settings["shop"] = Json::object();
        // The action's name is also the settings key, so renaming the action would move where the
        // switch is stored and read.
        settings["shop"][action] = boolean(body, action);
        save_settings(db, org_id, settings);
    } else if (action == "suspend") {
        require_true(body, action);
        // Suspending twice keeps the first time: suspended at 100 and again at 200, the row still
        // says 100. The COALESCE fills in the new time only if the stored one is null.
        db.run("INSERT INTO org_service(org_id, suspended_at) VALUES(?, ?) ON CONFLICT(org_id) DO UPDATE SET "
               "suspended_at = COALESCE(org_service.suspended_at, excluded.suspended_at)",
               {org_id, call.now()});
    } else if (action == "reactivate") {
        require_true(body, action);
        // Removing the row forgets when the suspension began, so a later one starts with a new
        // time. Reactivating an active organisation deletes nothing and still succeeds.
        db.run("DELETE FROM org_service WHERE org_id = ?", {org_id});
    } else if (action == "hardDelete") {
        const Json& confirm = member(body[action], "confirmName");
        // Spaces around either name do not count, but upper and lower case do.
        if (!confirm.is_string() || trim(confirm.get<std::string>()) != trim(org->text(0)))
            throw ApiFailure{400, "VALIDATION_ERROR", "Type the organization's exact name to confirm"};
        std::vector<std::string> people;
        // The members must be listed before the organisation is erased, because afterwards nothing
        // would tell who belonged to it.
        for (const auto& m : db.rows("SELECT user_id FROM members WHERE org_id = ?", {org_id})) people.push_back(m.text(0));
        erase_organization(db, org_id);
        erase_lone_users(db, people);
        // This branch commits and answers by itself: the common ending reads the organisation's
        // details, which would now be a 404.
        tx.commit();
        return Reply::data({{"deleted", true}, {"id", org_id}});
    } else if (action == "settings") {
        const Json& modules = member(body[action], "modules");
        if (!modules.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send settings.modules as an object"};
        // All values are checked before anything is stored, so one wrong module leaves the others
        // unchanged too.
        for (const auto& [name, value] : modules.items())
            if (!value.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "Module " + name + " must be true or false"};
        // Replaces the whole set and does not merge: a module left out of the request is gone from
        // the settings afterwards.
        settings["modules"] = modules;
        save_settings(db, org_id, settings);
        // The same set is also kept in a column of its own, and staff has yet another one. They
        // are written together here so that they agree; staff is left as it is when the request
        // does not mention it.
        db.run("UPDATE organizations SET enabled_modules = ? WHERE id = ?", {modules.dump(), org_id});
        if (modules.contains("staff"))
            db.run("UPDATE organizations SET enable_staff = ? WHERE id = ?", {modules["staff"].get<bool>(), org_id});
    } else if (action == "multiStore" || action == "createBranch") {
        if (!shop_type(org->text(1))) throw ApiFailure{400, "VALIDATION_ERROR", "Branches belong to shops only"};
        const Json& change = body[action];
        if (!change.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send " + action + " as an object"};
        // Starts from the values now in force, so the first change to one multi-store setting does
        // not lose the others.
        if (!settings["multiStore"].is_object()) settings["multiStore"] = multi_store_settings(db, org_id);
        if (action == "multiStore") {
            if (change.contains("enabled")) settings["multiStore"]["enabled"] = boolean(change, "enabled");
            else if (change["customerScope"] == "SHARED" || change["customerScope"] == "ISOLATED") {
                // The customer scope governs the udhaar scope too; the console offers one choice,
                // and both keys are set together.
                settings["multiStore"]["customers"] = change["customerScope"];
                settings["multiStore"]["udhaar"] = change["customerScope"];
            } else {
                throw ApiFailure{400, "VALIDATION_ERROR", "Send enabled, or customerScope SHARED or ISOLATED"};
            }
            save_settings(db, org_id, settings);
        } else {
            const std::string name = member(change, "name").is_string() ? trim(change["name"].get<std::string>()) : "";
            if (name.empty() || text_length(name) > 60) throw ApiFailure{400, "VALIDATION_ERROR", "Branch name must be 1 to 60 characters"};
            std::string code = member(change, "code").is_string() ? lower(trim(change["code"].get<std::string>())) : "";
            // The length test sits inside the loop, so an empty code passes both tests and gets a
            // default below.
            for (char c : code)
                if (!std::isalnum(static_cast<unsigned char>(c)) || code.size() > 6)
                    throw ApiFailure{400, "VALIDATION_ERROR", "Code must be up to 6 letters or digits"};
            // Positions count from 0 and default codes from 1: with two branches already there,
            // the new one gets position 2 and code b3.
            const int64_t position = db.row("SELECT COUNT(*) FROM branches WHERE org_id = ?", {org_id})->integer(0);
            if (code.empty()) code = "b" + std::to_string(position + 1);
            // A default code is checked as well, since an earlier branch may have been given that
            // very code by hand.
            if (db.row("SELECT 1 FROM branches WHERE org_id = ? AND code = ?", {org_id, code}))
                throw ApiFailure{409, "BRANCH_CODE_TAKEN", "A branch with this code already exists"};
            // The first branch of an organisation becomes its default one; later ones never do.
            db.run("INSERT INTO branches(id, org_id, code, name, is_default, position) VALUES(?,?,?,?,?,?)",
                   {secrets::random_uuid(), org_id, code, name, position == 0, position});
        }
    }
    tx.commit();
    // Read again after the commit, so the operator sees what was stored and not what was asked
    // for.
    Json answer = organization_detail(call, org_id);
    Reply reply = Reply::data(answer);
    // The code travels in this one answer, outside the organisation's details, so reading them
    // later does not show it. The reply is built again with the code in it and marked as holding a
    // secret.
    if (shown) {
        answer["organizationUserCodeOnce"] = *shown;
        reply = Reply::data(answer);
        reply.holds_secret = true;
    }
    return reply;
}

// WhatsApp sender --------------------------------------------------------------------------

constexpr const char* kDefaultTemplate = "dravelle_shop_invoice";
// Both defaults serve twice: for an organisation without a stored sender, and when a write leaves
// the template name or language blank.
constexpr const char* kDefaultLanguage = "en";

// Answers for an organisation without a sender too, with nulls, defaults and switches that are
// off. The access token is never returned, only whether there is one.
Json whatsapp_json(Database& db, const std::string& org_id) {
    ensure_ops_tables(db);
    auto row = db.row("SELECT waba_id, phone_number_id, token_sealed, template_name, template_language, enabled, auto_send, "
                      "display_label FROM ops_whatsapp WHERE org_id = ?",
                      {org_id});
    // Gives null both when there is no row and when the column is empty. The numbers follow the
    // order of the SELECT above.
    const auto text = [&](size_t i) { return row && !row->is_null(i) ? Json(row->text(i)) : Json(); };
    return {{"wabaId", text(0)},
            {"phoneNumberId", text(1)},
            {"hasStoredToken", row && !row->is_null(2)},
            {"templateName", row ? row->text(3) : kDefaultTemplate},
            {"templateLanguage", row ? row->text(4) : kDefaultLanguage},
            {"enabled", row && row->flag(5)},
            {"autoSendInvoices", row && row->flag(6)},
            {"displaySenderLabel", text(7)}};
}

void require_org(Database& db, const std::string& org_id) {
    if (!org_name_of(db, org_id)) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
}

Reply get_whatsapp(Call& call, const Operator&) {
    require_org(call.db(), call.params.at(0));
    return Reply::data(whatsapp_json(call.db(), call.params.at(0)));
}

// Replaces the whole sender: a field left out is cleared or goes back to its default. The access
// token is the exception, because the client is never shown it and so cannot send it back.
Reply put_whatsapp(Call& call, const Operator&) {
    Database& db = call.db();
    const std::string org_id = call.params.at(0);
    require_org(db, org_id);
    ensure_ops_tables(db);
    BodyReader reader(call.body());
    const auto waba = reader.optional_text("wabaId", {.max = 64});
    const auto phone = reader.optional_text("phoneNumberId", {.max = 64});
    const auto token = reader.optional_text("accessToken", {.max = 4096});
    const auto name = reader.optional_text("templateName", {.max = 120});
    const auto language = reader.optional_text("templateLanguage", {.max = 20});
    const auto label = reader.optional_text("displaySenderLabel", {.max = 80});
    const bool enabled = reader.flag("enabled");
    const bool auto_send = reader.flag("autoSendInvoices");
    reader.finish();
    // A blank text counts as not given, so a cleared form field is stored as null and not as an
    // empty string.
    const auto blank_null = [](const std::optional<std::string>& v) {
        return v && !v->empty() ? v : std::optional<std::string>();
    };
    auto stored = db.row("SELECT token_sealed FROM ops_whatsapp WHERE org_id = ?", {org_id});
    // Begins with the stored token, and only a new, non-blank one replaces it. It is sealed before
    // it reaches the table.
    std::optional<std::string> sealed = stored ? stored->optional_text(0) : std::nullopt;
    if (token && !token->empty()) sealed = user_code::seal(user_code::sealing_key(call.service.config().data_dir), *token);
    // A token stored earlier is enough: the first save with enabled on needs one, later saves can
    // leave it out.
    if (enabled && !sealed) throw ApiFailure{400, "VALIDATION_ERROR", "An access token is required to enable sends"};
    db.run("INSERT INTO ops_whatsapp(org_id, waba_id, phone_number_id, token_sealed, template_name, template_language, enabled, "
           "auto_send, display_label) VALUES(?,?,?,?,?,?,?,?,?) ON CONFLICT(org_id) DO UPDATE SET waba_id = excluded.waba_id, "
           "phone_number_id = excluded.phone_number_id, token_sealed = excluded.token_sealed, template_name = "
           "excluded.template_name, template_language = excluded.template_language, enabled = excluded.enabled, auto_send = "
           "excluded.auto_send, display_label = excluded.display_label",
           {org_id, blank_null(waba), blank_null(phone), sealed, blank_null(name).value_or(kDefaultTemplate),
            blank_null(language).value_or(kDefaultLanguage), enabled, auto_send, blank_null(label)});
    // Hands the two switches on to the shop's side once the row is stored, so every save has to
    // pass through here.
    shop::provision_whatsapp(db, org_id, enabled, auto_send);
    return Reply::data(whatsapp_json(db, org_id));
}

}  // namespace

// No value means that no sender was ever saved for the organisation. The display label may be
// missing even when there is one.
std::optional<WhatsAppSenderNames> whatsapp_sender_names(Database& db, const std::string& org_id) {
    ensure_ops_tables(db);
    auto row = db.row("SELECT template_name, display_label FROM ops_whatsapp WHERE org_id = ?", {org_id});
    if (!row) return std::nullopt;
    return WhatsAppSenderNames{row->text(0), row->optional_text(1)};
}

// Returns quietly for an active organisation and throws 403 for a suspended one, so a caller only
// has to place it before its own work.
void refuse_if_suspended(Database& db, const std::string& org_id) {
    if (is_suspended(db, org_id)) throw ApiFailure{403, "ORG_SUSPENDED", "This organization is suspended."};
}

// Fills the trail from a list in the seed. An entry whose actor's e-mail matches no user is
// skipped, and an unknown organisation is stored as none, as audit does.
void seed_ops_audit(Database& db, const Json& entries, int64_t now_ms) {
    if (!entries.is_array() || entries.empty()) return;
    ensure_ops_tables(db);
    for (const auto& e : entries) {
        auto actor = db.row("SELECT id, name FROM users WHERE email = ?", {e.value("actorEmail", std::string())});
        if (!actor) continue;
        const std::string org_id = e.value("orgId", std::string());
        const auto name = org_name_of(db, org_id);
        // Times are given as minutes before now: minutesAgo 90 puts the entry 90 × 60,000 =
        // 5,400,000 milliseconds back. The outcome is "ok" unless the entry says otherwise.
        db.run("INSERT INTO ops_audit(at_ms, actor_id, actor_name, org_id, org_name, action, outcome) VALUES(?,?,?,?,?,?,?)",
               {now_ms - e.value("minutesAgo", int64_t{0}) * 60'000, actor->text(0), actor->text(1),
                name ? std::optional<std::string>(org_id) : std::nullopt, name, e.value("action", std::string()),
                e.value("outcome", std::string("ok"))});
    }
}

// The capture takes one address part without a slash, so the pattern for an organisation cannot
// swallow the longer WhatsApp address. The word after each pattern is what the trail records: for
// reads only when refused, for a PATCH only when its body names no action. Routes about one
// organisation must keep the form "/organizations/(", by which addressed_org recognises them.
void add_ops_routes(Router& router) {
    add_ops(router, "GET", "/api/v1/ops/summary", "summary", summary);
    add_ops(router, "GET", "/api/v1/ops/organizations", "organizations", organizations);
    add_ops(router, "GET", "/api/v1/ops/organizations/([^/]+)/whatsapp", "whatsapp", get_whatsapp);
    add_ops(router, "PUT", "/api/v1/ops/organizations/([^/]+)/whatsapp", "whatsapp", put_whatsapp);
    add_ops(router, "GET", "/api/v1/ops/organizations/([^/]+)", "organization", organization);
    add_ops(router, "PATCH", "/api/v1/ops/organizations/([^/]+)", "organization", patch_organization);
    add_ops(router, "GET", "/api/v1/ops/users", "users", users);
}

}  // namespace kx::cloud
