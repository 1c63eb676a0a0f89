/*
 * Builds the JSON that describes users, their organisations and memberships, and settles which
 * organisation and branch a request works in. The organisation builders select one shared column
 * list and pass it to a helper that reads by position and masks stored keys on the way out.
 * require_organization works in a fixed order, caller, organisation, membership, suspension, then
 * branch, and each step relies on what the earlier ones put into the context. The rest are small
 * lookups on users and members.
 */
#include "ops_routes.hpp"
#include "accounts.hpp"

#include "sync_docs.hpp"

namespace kx::cloud {

// Works on its own copy. On a non-const object operator[] adds a null for a missing name, so an
// absent "shop" or invoice block can show up as null in the answer while the caller's value stays
// unchanged.
nlohmann::json settings_without_secrets(nlohmann::json settings) {
    if (!settings.is_object() || !settings["shop"].is_object()) return settings;
    nlohmann::json& shop = settings["shop"];
    for (const char* block : {"invoice", "taxInvoice", "retailInvoice"}) {
        if (!shop[block].is_object() || !shop[block]["paymentTerminal"].is_object()) continue;
        nlohmann::json& terminal = shop[block]["paymentTerminal"];
        for (const auto& [key, flag] : {std::pair{"merchantKey", "hasMerchantKey"}, std::pair{"bridgeApiKey", "hasBridgeApiKey"}}) {
            // A key that is not stored gets neither mask nor flag, so the absence of the flag
            // tells the pages that none is set.
            if (!terminal.contains(key)) continue;
            terminal[key] = "********";
            terminal[flag] = true;
        }
    }
    return settings;
}

namespace {

// Reads positions 0 to 7 in the order of kOrgColumns. A new column there must be added here and in
// the two loops that copy these cells.
nlohmann::json organization_fields(const Row& o) {
    return {{"id", o.text(0)},
            {"name", o.text(1)},
            {"businessType", o.text(2)},
            {"shopSector", o.is_null(3) ? nlohmann::json() : nlohmann::json(o.text(3))},
            {"enableStaff", o.flag(4)},
            {"enabledModules", stored_object(o.text(5))},
            {"orgSettings", settings_without_secrets(stored_object(o.text(6)))},
            {"timezone", o.text(7)}};
}

// The names carry the alias "o", so a query using this list must select from organizations under
// that alias.
constexpr const char* kOrgColumns =
    "o.id, o.name, o.business_type, o.shop_sector, o.enable_staff, o.enabled_modules, o.settings, o.timezone";

}  // namespace

nlohmann::json user_creator(Database& db, const std::string& user_id) {
    auto user = db.row("SELECT name FROM users WHERE id = ?", {user_id});
    return {{"id", user_id}, {"name", user ? user->text(0) : std::string()}};
}

nlohmann::json session_user_json(Database& db, const std::string& user_id) {
    auto user = db.row("SELECT id, name, email, phone, is_platform_admin FROM users WHERE id = ?", {user_id});
    // A session can outlive its user row; the caller then gets a 401 rather than an empty profile.
    if (!user) throw ApiFailure{401, "SESSION_STALE", "User not found"};
    nlohmann::json members = nlohmann::json::array();
    for (const auto& row : db.rows(std::string("SELECT m.role, ") + kOrgColumns +
                                       " FROM members m JOIN organizations o ON o.id = m.org_id WHERE m.user_id = ? "
                                       "ORDER BY m.joined_at, o.id",
                                   {user_id})) {
        // The role takes column 0 in this query, so the organisation's columns sit at 1 to 8. They
        // are copied into a fresh row to start at 0 again, and a NULL stays NULL.
        std::vector<Cell> cells;
        for (size_t i = 1; i <= 8; ++i) cells.push_back(row.optional_text(i));
        const nlohmann::json org = organization_fields(Row(std::move(cells)));
        members.push_back({{"organizationId", org["id"]}, {"role", row.text(0)}, {"organization", org}});
    }
    return {{"id", user->text(0)},
            {"name", user->text(1)},
            {"email", user->text(2)},
            {"phone", user->is_null(3) ? nlohmann::json() : nlohmann::json(user->text(3))},
            {"isPlatformAdmin", user->flag(4)},
            {"organizationMembers", members}};
}

nlohmann::json organization_entry_json(Database& db, const std::string& org_id, const std::string& user_id) {
    auto row = db.row(std::string("SELECT ") + kOrgColumns +
                          ", m.role, s.id, s.name, s.access FROM organizations o JOIN members m ON m.org_id = o.id "
                          "LEFT JOIN staff s ON s.id = m.staff_id WHERE o.id = ? AND m.user_id = ?",
                      {org_id, user_id});
    // The query joins on the membership, so an organisation that does not exist and one the user
    // is not in give the same 404.
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    std::vector<Cell> cells;
    for (size_t i = 0; i < 8; ++i) cells.push_back(row->optional_text(i));
    nlohmann::json entry = organization_fields(Row(std::move(cells)));
    entry["role"] = row->text(8);
    // The LEFT JOIN keeps members without a staff record; their staff columns are NULL and
    // linkedStaff becomes null.
    entry["linkedStaff"] = row->is_null(9) ? nlohmann::json()
                                           : nlohmann::json{{"id", row->text(9)},
                                                            {"name", row->text(10)},
                                                            {"access", stored_object(row->text(11))}};
    return entry;
}

std::optional<std::string> member_role(Database& db, const std::string& org_id, const std::string& user_id) {
    auto row = db.row("SELECT role FROM members WHERE org_id = ? AND user_id = ?", {org_id, user_id});
    if (!row) return std::nullopt;
    return row->text(0);
}

int membership_count(Database& db, const std::string& user_id) {
    // COUNT(*) yields a row even when nothing matches, so the result can be dereferenced without a
    // test.
    return static_cast<int>(db.row("SELECT COUNT(*) FROM members WHERE user_id = ?", {user_id})->integer(0));
}

OrgContext require_organization(Call& call, BranchHeader branch_header) {
    OrgContext ctx{require_principal(call), {}, {}, std::nullopt, std::nullopt};
    const std::string sent = call.header("X-Organization-Id");
    if (!sent.empty()) {
        ctx.org_id = sent;
    } else if (auto chosen = session_organization(call, ctx.who)) {
        ctx.org_id = *chosen;
    } else {
        throw ApiFailure{400, "ORG_REQUIRED", "Organization required"};
    }
    // Membership is read again for each request, also when the organisation comes from the
    // session, so a removed member loses access at once.
    auto role = member_role(call.db(), ctx.org_id, ctx.who.user_id);
    if (!role) throw ApiFailure{403, "FORBIDDEN", "Not a member of this organization"};
    ctx.role = *role;
    refuse_if_suspended(call.db(), ctx.org_id);
    // The held branch is read before the early return below, so callers that ignore the header
    // still learn it; for them branch_id stays empty.
    auto assigned = call.db().row("SELECT branch_id FROM members WHERE org_id = ? AND user_id = ?",
                                  {ctx.org_id, ctx.who.user_id});
    if (assigned && !assigned->is_null(0)) ctx.held_branch = assigned->text(0);
    if (branch_header == BranchHeader::Ignored) return ctx;
    const std::string branch = call.header("X-Branch-Id");
    // The branch must belong to this organisation; an id from another one is answered like an
    // unknown id.
    if (!branch.empty() && branch != "all" &&
        !call.db().row("SELECT 1 FROM branches WHERE id = ? AND org_id = ?", {branch, ctx.org_id}))
        throw ApiFailure{400, "INVALID_BRANCH", "Branch not found"};
    // A member held to branch A may send A or nothing and gets A in both cases; "all" or branch B
    // is refused.
    if (ctx.held_branch) {
        const std::string own = *ctx.held_branch;
        if (branch == "all") throw ApiFailure{403, "BRANCH_NOT_ALLOWED", "All branches view is not allowed."};
        if (!branch.empty() && branch != own)
            throw ApiFailure{403, "BRANCH_NOT_ALLOWED", "You are assigned to a different branch."};
        ctx.branch_id = own;  // also when the caller named no branch
        return ctx;
    }
    // Without a held branch, branch_id can be the word "all" or stay unset when no header came, so
    // code reading it must handle both.
    if (!branch.empty()) ctx.branch_id = branch;
    return ctx;
}

// The order is the priority: someone who can both bill and process returns lands on the new
// invoice page. A missing key counts as false, and an access value that is not an object leads to
// the last line.
std::string staff_landing_path(const nlohmann::json& access) {
    const auto on = [&](const char* key) { return access.is_object() && access.value(key, false); };
    if (on("canBill")) return "/shop/invoices/new";
    if (on("canViewOwnSales")) return "/shop/invoices";
    if (on("canProcessReturns")) return "/shop/returns";
    if (on("canViewOwnAttendance")) return "/staff/me";
    return "/cashier";
}

}  // namespace kx::cloud
