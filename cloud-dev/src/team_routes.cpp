// The owner's team page and the branch-sharing settings: who belongs to the organisation,
// invitations by e-mail or link, a member's branch lock and reports scope, and what the
// branches of a shop share.
#include <set>

#include "kx_shell_constants.hpp"
#include "mailbox.hpp"
#include "ops_routes.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "team_routes.hpp"

namespace kx::cloud {

namespace {

using Json = nlohmann::json;
using shop::member;

// Everyone but another owner can be invited; ownership is never handed out by a link.
const std::set<std::string> kInvitableRoles = {"PARTNER", "ACCOUNTANT", "VIEWER", "CASHIER"};
// Used for both the stored expiry (30 * 86400 = 2592000 seconds) and the text of the invitation
// mail, so the two agree.
constexpr int64_t kInviteDays = 30;

// Holds a row only for members whose reports scope was set at some time; readers take a missing
// row as false. Queries that join this table call this first, since they would fail without it.
// The two-column key is what the upsert in patch_member relies on.
void ensure_team_schema(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS member_report_scope(org_id TEXT NOT NULL, user_id TEXT NOT NULL, "
            "all_branches INTEGER NOT NULL, PRIMARY KEY(org_id, user_id))");
}

// Decides whether patch_member may change branch access at all.
bool is_shop_type(const std::string& business_type) {
    return business_type == "SHOPKEEPER" || business_type == "SERVICE";
}

// What require_owner_of has established about the call, handed on so that the handlers need not
// read the organisation again.
struct OwnerCall {
    Principal who;
    std::string org_id;
    std::string org_name;
    std::string business_type;
};

// The member calls name the organisation in their address; only its owners may use them.
OwnerCall require_owner_of(Call& call, const std::string& org_id) {
    const Principal who = require_principal(call);
    auto org = call.db().row("SELECT name, business_type FROM organizations WHERE id = ?", {org_id});
    const auto role = member_role(call.db(), org_id, who.user_id);
    // An unknown organisation and one the caller does not belong to get the same answer, so the
    // reply does not tell which identifiers exist. Membership comes before the suspension check,
    // so an outsider learns nothing of that either.
    if (!org || !role) throw ApiFailure{403, "FORBIDDEN", "Not a member of this organization"};
    refuse_if_suspended(call.db(), org_id);
    if (*role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "Only the owner can manage team members"};
    return {who, org_id, org->text(0), org->text(1)};
}

// Records a bad role in the reader instead of throwing, so it is reported together with the other
// fields. The caller must run reader.finish() before using the result. A missing role or one that
// is not a text becomes "", which is not in the set and is refused the same way.
std::string invitable_role(BodyReader& reader, const Json& body) {
    const Json& role = member(body, "role");
    const std::string text = role.is_string() ? role.get<std::string>() : "";
    if (!kInvitableRoles.count(text))
        reader.issue("role", "invalid_value", "Role must be one of PARTNER, ACCOUNTANT, VIEWER or CASHIER");
    return text;
}

// Builds the list for the team page, and also the answer of patch_member, so both have the same
// shape. The sort expression is 0 for owners and 1 for others, which puts owners first, then
// members by joining time and name.
Json member_list(Call& call, const OwnerCall& owner) {
    ensure_team_schema(call.db());
    Json list = Json::array();
    for (const auto& m : call.db().rows(
             "SELECT m.user_id, u.name, u.email, m.role, m.branch_id, COALESCE(r.all_branches, 0) FROM members m "
             "JOIN users u ON u.id = m.user_id LEFT JOIN member_report_scope r ON r.org_id = m.org_id AND r.user_id = m.user_id "
             "WHERE m.org_id = ? ORDER BY m.role <> 'OWNER', m.joined_at, u.name",
             {owner.org_id})) {
        // One more query for each member: the projects of this organisation in which the member is
        // an active partner. The count in the entry is the size of this list.
        Json projects = Json::array();
        for (const auto& p : call.db().rows("SELECT p.name FROM project_partners pp JOIN projects p ON p.id = pp.project_id "
                                            "WHERE p.org_id = ? AND pp.user_id = ? AND pp.status = 'ACTIVE' ORDER BY p.name",
                                            {owner.org_id, m.text(0)}))
            projects.push_back({{"name", p.text(0)}});
        // The branch lock has no column of its own: a NULL branch means all branches, a set one
        // means the member is held to it.
        const bool single = !m.is_null(4);
        Json entry = {{"id", owner.org_id + ":" + m.text(0)},
                      {"userId", m.text(0)},
                      {"user", {{"name", m.text(1)}, {"email", m.text(2)}}},
                      {"role", m.text(3)},
                      {"partnerProjectCount", projects.size()},
                      {"partnerProjects", projects},
                      {"inventoryBranchScope", single ? "SINGLE" : "ALL"},
                      {"inventoryBranchId", single ? Json(m.text(4)) : Json()},
                      {"canViewAllBranches", m.text(3) == "ACCOUNTANT" && m.flag(5)}};
        list.push_back(std::move(entry));
    }
    return list;
}

Reply list_members(Call& call) {
    const OwnerCall owner = require_owner_of(call, call.params.at(0));
    return Reply::data(member_list(call, owner));
}

// An invitation row; an empty e-mail is a link that anyone signed in may accept once.
std::string new_invitation(Call& call, const OwnerCall& owner, const std::string& email, const std::string& role) {
    // Only the hash is stored. The token itself leaves in the returned link and cannot be read
    // back from the table, so a lost link has to be replaced by a new invitation.
    const std::string token = secrets::random_token();
    call.db().run("INSERT INTO invitations(token_hash, org_id, email, role, purpose, staff_id, expires_at) VALUES(?,?,?,?,?,?,?)",
                  {secrets::sha256_hex(token), owner.org_id, email, role, std::string("member"), std::nullopt,
                   call.now() + kInviteDays * 86400});
    return call.service.config().own_origin + "/invite/" + token;
}

// Sends the link by mail and answers without it, unlike invite_link, which hands the address to
// the owner.
Reply invite_member(Call& call) {
    const OwnerCall owner = require_owner_of(call, call.params.at(0));
    BodyReader reader(call.body());
    const std::string email = reader.email("email");
    const std::string role = invitable_role(reader, call.body());
    reader.finish();
    // Checked before the invitation is written, so a refused call leaves no row behind. The
    // member's address is lowered in the query for the comparison.
    if (auto existing = call.db().row("SELECT 1 FROM members m JOIN users u ON u.id = m.user_id "
                                      "WHERE m.org_id = ? AND lower(u.email) = ?",
                                      {owner.org_id, email}))
        throw ApiFailure{409, "ALREADY_MEMBER", "This person is already a member"};
    // The row is stored before the mail goes out, so the link in the mail already has its
    // invitation.
    const std::string link = new_invitation(call, owner, email, role);
    send_mail(call, email, "member-invite", "Join " + owner.org_name + " on " + std::string(shell_constants::kProductName),
              "You have been invited to join " + owner.org_name + ".\nOpen this link to accept:\n" + link +
                  "\n\nThe link works for " + std::to_string(kInviteDays) + " days.",
              link);
    return Reply::data({{"status", "SENT"}, {"email", email}, {"role", role}}, 201);
}

// Stores the invitation with an empty e-mail. As no person is named, there is no check for an
// existing member here and no mail is sent.
Reply invite_link(Call& call) {
    const OwnerCall owner = require_owner_of(call, call.params.at(0));
    BodyReader reader(call.body());
    const std::string role = invitable_role(reader, call.body());
    reader.finish();
    return Reply::data({{"url", new_invitation(call, owner, "", role)}, {"role", role}}, 201);
}

// One change per call: the reports scope of an accountant, or the branch a member is held to.
Reply patch_member(Call& call) {
    const OwnerCall owner = require_owner_of(call, call.params.at(0));
    const Json& body = call.body();
    BodyReader reader(body);
    const std::string user_id = reader.text("userId", {.min = 1, .max = 100});
    reader.finish();
    // The role is fetched along with the existence check because the reports branch below needs
    // it.
    auto target = call.db().row("SELECT role FROM members WHERE org_id = ? AND user_id = ?", {owner.org_id, user_id});
    if (!target) throw ApiFailure{404, "NOT_FOUND", "Member not found"};
    const bool reports = body.contains("canViewAllBranches");
    const bool scope = body.contains("inventoryBranchScope");
    // Equal flags mean that both fields were sent or neither was; either way there is no single
    // change to make.
    if (reports == scope)
        throw ApiFailure{400, "VALIDATION_ERROR", "Send either canViewAllBranches or inventoryBranchScope"};
    if (!is_shop_type(owner.business_type))
        throw ApiFailure{400, "VALIDATION_ERROR", "Branch access applies to shops only"};
    ensure_team_schema(call.db());
    if (reports) {
        const Json& value = body["canViewAllBranches"];
        if (!value.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "canViewAllBranches must be true or false"};
        // The flag has an effect only for accountants, in member_list as well as in
        // may_view_all_branch_reports, so it is refused for other roles rather than stored without
        // effect.
        if (target->text(0) != "ACCOUNTANT")
            throw ApiFailure{400, "VALIDATION_ERROR", "Only accountants can be given all-branches reports"};
        // The first change inserts the row and later ones overwrite it, so repeating a call is
        // harmless and false is stored as a row of its own.
        call.db().run("INSERT INTO member_report_scope(org_id, user_id, all_branches) VALUES(?,?,?) "
                      "ON CONFLICT(org_id, user_id) DO UPDATE SET all_branches = excluded.all_branches",
                      {owner.org_id, user_id, value.get<bool>()});
    } else {
        const Json& value = body["inventoryBranchScope"];
        // Comparing the JSON value with a text is false for numbers, null and objects, so those
        // end in the last branch as a validation error.
        if (value == "ALL") {
            // Clearing the branch lifts the lock; the reports scope lives in its own table and
            // stays as it was.
            call.db().run("UPDATE members SET branch_id = NULL WHERE org_id = ? AND user_id = ?", {owner.org_id, user_id});
        } else if (value == "SINGLE") {
            const Json& branch = member(body, "inventoryBranchId");
            const std::string branch_id = branch.is_string() ? trim(branch.get<std::string>()) : "";
            // The branch must belong to this organisation. Looking it up by identifier alone would
            // let a member be tied to another shop's branch.
            if (branch_id.empty() ||
                !call.db().row("SELECT 1 FROM branches WHERE id = ? AND org_id = ?", {branch_id, owner.org_id}))
                throw ApiFailure{400, "INVALID_BRANCH", "Branch not found"};
            call.db().run("UPDATE members SET branch_id = ? WHERE org_id = ? AND user_id = ?",
                          {branch_id, owner.org_id, user_id});
        } else {
            throw ApiFailure{400, "VALIDATION_ERROR", "inventoryBranchScope must be ALL or SINGLE"};
        }
    }
    // Read back from the database after the update, so the answer shows what was stored. The empty
    // object below covers a member who is no longer in the list by then.
    for (const auto& entry : member_list(call, owner))
        if (entry["userId"] == user_id) return Reply::data(entry);
    return Reply::data(Json::object());
}

// Branch sharing ---------------------------------------------------------------------------

const std::set<std::string> kPresets = {"independent", "one_shop", "hq_warehouse", "custom"};

// What each store holds that ties it to the way the branches share it: once a shop has
// customers, stock or credit entries, changing who sees them would split or merge live records.
bool holds_branch_scoped_records(Database& db, const std::string& org_id) {
    // The table is made on first use, so without this call the query would fail for a database
    // that has not synchronised yet.
    ensure_sync_schema(db);
    return db.row("SELECT 1 FROM sync_docs WHERE org_id = ? AND store IN ('customers', 'inventory', 'creditEntries', 'credits') "
                  "LIMIT 1",
                  {org_id})
        .has_value();
}

Reply patch_branch_settings(Call& call) {
    const shop::ShopCaller caller = shop::require_shop(call, shop::Need::OrgManage);
    const Json& body = call.body();
    BodyReader reader(body);
    const std::string preset = reader.text("preset", {.min = 1, .max = 40});
    // An empty preset is left to the length rule above, so one mistake is not reported twice. The
    // scopes below follow the same pattern.
    if (!preset.empty() && !kPresets.count(preset))
        reader.issue("preset", "invalid_value", "Preset must be independent, one_shop, hq_warehouse or custom");
    Json scopes = Json::object();
    for (const char* key : {"customers", "inventory", "udhaar"}) {
        const std::string value = reader.text(key, {.min = 1, .max = 20});
        if (!value.empty() && value != "SHARED" && value != "ISOLATED")
            reader.issue(key, "invalid_value", std::string(key) + " must be SHARED or ISOLATED");
        scopes[key] = value;
    }
    reader.finish();
    // The lock covers the whole request: once such a record exists, even sending the current
    // values again is refused. It comes after validation, so a malformed body gets its field
    // errors first.
    if (holds_branch_scoped_records(call.db(), caller.org.org_id))
        throw ApiFailure{409, "SCOPE_LOCKED", "Scope changes are locked once customers, inventory, or udhaar data exists."};
    // The settings are one JSON text that is read, changed and written back whole, so the steps
    // share a transaction.
    Transaction tx(call.db());
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {caller.org.org_id});
    Json settings = stored_object(row ? row->text(0) : "{}");
    // Indexing a missing key adds a null, which is then replaced by an object, as is a stored
    // value of another type. Other settings, and other keys within multiStore, are kept.
    if (!settings["multiStore"].is_object()) settings["multiStore"] = Json::object();
    settings["multiStore"]["preset"] = preset;
    for (const auto& [key, value] : scopes.items()) settings["multiStore"][key] = value;
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    // Answers with the merged view, which also carries "enabled", a field this call does not set.
    return Reply::data(multi_store_settings(call.db(), caller.org.org_id));
}

}  // namespace

// Lays the stored values over the defaults key by key. With {"customers": "ISOLATED", "other": 1}
// stored, customers becomes ISOLATED, the other four fields keep their defaults and "other" is
// left out. An organisation that is not found gets the plain defaults.
Json multi_store_settings(Database& db, const std::string& org_id) {
    Json settings = {{"enabled", false},
                     {"preset", "one_shop"},
                     {"customers", "SHARED"},
                     {"inventory", "ISOLATED"},
                     {"udhaar", "SHARED"}};
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    const Json stored = stored_object(row ? row->text(0) : "{}");
    if (stored.contains("multiStore") && stored["multiStore"].is_object())
        for (const auto& [key, value] : stored["multiStore"].items())
            if (settings.contains(key)) settings[key] = value;
    return settings;
}

// The role is checked again on each call, so a flag left from a time as accountant grants nothing
// after a change of role. Someone who is not a member has no row and gets false.
bool may_view_all_branch_reports(Database& db, const std::string& org_id, const std::string& user_id) {
    ensure_team_schema(db);
    auto row = db.row("SELECT m.role, COALESCE(r.all_branches, 0) FROM members m LEFT JOIN member_report_scope r "
                      "ON r.org_id = m.org_id AND r.user_id = m.user_id WHERE m.org_id = ? AND m.user_id = ?",
                      {org_id, user_id});
    return row && row->text(0) == "ACCOUNTANT" && row->flag(1);
}

// The group in the member addresses takes one path segment, which the handlers read as
// params.at(0), the organisation's identifier.
void add_team_routes(Router& router) {
    router.add("GET", "/api/v1/organizations/([^/]+)/members", list_members);
    router.add("POST", "/api/v1/organizations/([^/]+)/members", invite_member);
    router.add("PATCH", "/api/v1/organizations/([^/]+)/members", patch_member);
    router.add("POST", "/api/v1/organizations/([^/]+)/members/link", invite_link);
    // Before the branch route, which would take "settings" for a branch identifier.
    router.add("PATCH", "/api/v1/shop/branches/settings", patch_branch_settings);
}

}  // namespace kx::cloud
