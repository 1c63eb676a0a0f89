#pragma once
// Scheduled removal of an organisation: owners ask for it, it waits a day, and it can be
// cancelled until then. The user's earliest organisation of their own is never removed.
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"

namespace kx::cloud {

inline constexpr int64_t kOrgDeletionDelaySec = 24 * 3600;

// Removes every organisation whose deadline has passed, with all its records.
void sweep_due_org_deletions(Call& call);
// Removes one organisation and every row that names it, now (the caller holds a transaction).
void erase_organization(Database& db, const std::string& org_id);
// Adds `canDelete`, `canCancelScheduledDeletion` and `scheduledDeletionAt` to a list entry.
void add_deletion_fields(Call& call, nlohmann::json& entry, const std::string& user_id);

}  // namespace kx::cloud
