#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"

namespace kx::cloud {

// A shop's multi-store settings: the stored ones over the defaults (one shop with several
// counters: customers and udhaar shared, stock per branch, no branch switcher).
nlohmann::json multi_store_settings(Database& db, const std::string& org_id);
// An accountant the owner lets see every branch in reports.
bool may_view_all_branch_reports(Database& db, const std::string& org_id, const std::string& user_id);

void add_team_routes(Router& router);

}  // namespace kx::cloud
