// The user's organisations, switching between them, and a shop's branch configuration.
#include "accounts.hpp"
#include "checkout_benefits.hpp"
#include "org_deletion.hpp"
#include "sessions.hpp"
#include "shop_records.hpp"
#include "team_routes.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// Builds one entry per membership, oldest first, with org_id settling equal join times so that the
// order is stable between calls.
Reply list_organizations(Call& call) {
    const Principal who = require_principal(call);
    // Runs before the query so that organisations past their deadline are gone from the list and
    // from the active choice below.
    sweep_due_org_deletions(call);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row :
         call.db().rows("SELECT org_id FROM members WHERE user_id = ? ORDER BY joined_at, org_id", {who.user_id})) {
        nlohmann::json entry = organization_entry_json(call.db(), row.text(0), who.user_id);
        add_deletion_fields(call, entry, who.user_id);
        list.push_back(std::move(entry));
    }
    // Looked up after the sweep; with no active organisation the field is sent as null rather than
    // left out.
    auto active = session_organization(call, who);
    return Reply::data({{"activeOrganizationId", active ? nlohmann::json(*active) : nlohmann::json()},
                        {"organizations", list}});
}

Reply switch_organization(Call& call) {
    const Principal who = require_principal(call);
    BodyReader reader(call.body());
    const std::string org = reader.text("organizationId", {.min = 1, .max = 100});
    // Accepted in the request, but its value has no effect on where the answer redirects.
    reader.optional_text("returnTo", {.max = 2000});
    reader.finish();
    // The membership check must come before the session is changed, otherwise a user could make an
    // organisation active just by naming its id.
    if (!member_role(call.db(), org, who.user_id))
        throw ApiFailure{403, "FORBIDDEN", "Not a member of this organization"};
    set_session_organization(call, who, org);
    // Records of one organisation mean nothing in another, so the switch always lands on the
    // new organisation's dashboard.
    return Reply::data({{"redirectTo", "/dashboard"}, {"organization", organization_entry_json(call.db(), org, who.user_id)}});
}

// Answers with all branches of the organisation, even for a member tied to one of them; the lock
// is reported beside the list and does not filter it.
Reply branch_config(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    nlohmann::json branches = nlohmann::json::array();
    for (const auto& b : call.db().rows(
             "SELECT id, code, name, is_default FROM branches WHERE org_id = ? ORDER BY position, code", {ctx.org_id}))
    {
        nlohmann::json branch = {{"id", b.text(0)}, {"code", b.text(1)}, {"name", b.text(2)}, {"isDefault", b.flag(3)}};
        // A branch without a UPI record lacks both keys, while a record with an empty address
        // gives a null defaultUpiVpa and still carries the QR setting.
        if (auto upi = shop::branch_upi(call.db(), b.text(0))) {
            branch["defaultUpiVpa"] = upi->vpa.empty() ? nlohmann::json() : nlohmann::json(upi->vpa);
            branch["defaultShowUpiQrOnInvoice"] = upi->show_qr;
        }
        const auto head = shop::branch_head(call.db(), b.text(0));
        branch["headStaffId"] = head ? nlohmann::json(*head) : nlohmann::json();
        branches.push_back(std::move(branch));
    }
    auto locked = call.db().row("SELECT branch_id FROM members WHERE org_id = ? AND user_id = ?",
                                {ctx.org_id, ctx.who.user_id});
    // A NULL branch_id means the member is not tied to a branch. Such a member gets a null
    // lockedBranchId and canViewAllBranches true; one tied to "b2" gets "b2", and true only if
    // may_view_all_branch_reports allows it.
    const bool restricted = locked && !locked->is_null(0);
    nlohmann::json answer = {{"branches", branches},
                             {"lockedBranchId", restricted ? nlohmann::json(locked->text(0)) : nlohmann::json()},
                             {"canViewAllBranches",
                              !restricted || may_view_all_branch_reports(call.db(), ctx.org_id, ctx.who.user_id)}};
    // The multi-store settings come with the full configuration only ("?config=1").
    if (call.query("config") == "1") answer["settings"] = multi_store_settings(call.db(), ctx.org_id);
    return Reply::data(answer);
}

}  // namespace

// The handlers do their own access checks: the first two need a signed-in user, the last an
// organisation as well.
void add_organization_routes(Router& router) {
    router.add("GET", "/api/v1/organizations/list", list_organizations);
    router.add("POST", "/api/v1/organizations/switch", switch_organization);
    router.add("GET", "/api/v1/shop/branches", branch_config);
}

}  // namespace kx::cloud
