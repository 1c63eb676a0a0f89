#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"
#include "sessions.hpp"

namespace kx::cloud {

inline constexpr int kMaxOrganizations = 3;

// A user as the records they make name them: {"id", "name"}.
nlohmann::json user_creator(Database& db, const std::string& user_id);

// An organisation's settings as any answer carries them: the card machine's keys are kept by the
// service only, so each is the mask "********" with a flag saying one is stored.
nlohmann::json settings_without_secrets(nlohmann::json settings);

// The answer of "/api/v1/auth/me" for a user.
nlohmann::json session_user_json(Database& db, const std::string& user_id);
// One entry of the organisation list, as the user sees it (role, linked staff).
nlohmann::json organization_entry_json(Database& db, const std::string& org_id, const std::string& user_id);

std::optional<std::string> member_role(Database& db, const std::string& org_id, const std::string& user_id);
int membership_count(Database& db, const std::string& user_id);

// The organisation a request works in: "X-Organization-Id" when sent, else the session's
// choice. Refuses a caller who is not a member.
struct OrgContext {
    Principal who;
    std::string org_id;
    std::string role;
    std::optional<std::string> branch_id;  // "X-Branch-Id": a branch of the organisation or "all"
    // The one branch a member is held to (their records and changes stay in it); none: every branch.
    std::optional<std::string> held_branch;
};
// Most calls work in the branch "X-Branch-Id" names, and a member held to one branch works in
// that branch only (never in "all"). Reading the branch configuration is about the organisation
// as a whole, so it ignores the header: it is how the pages learn which branch to send.
enum class BranchHeader { Checked, Ignored };
OrgContext require_organization(Call& call, BranchHeader branch_header = BranchHeader::Checked);

// The first page a staff member's access allows, as the pages choose it after sign-in.
std::string staff_landing_path(const nlohmann::json& access);

}  // namespace kx::cloud
