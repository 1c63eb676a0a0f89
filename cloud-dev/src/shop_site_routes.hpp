#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"
#include "sqlite.hpp"

namespace kx::cloud::shop {

// The contractor's bill of quantities, measurement book and material issue log, and the
// architect's design stages with their numbered revisions, each kept per project.
void add_shop_site_routes(Router& router);
// Everything the site books and design stages hold of one project, when the project itself goes.
void delete_site_records(Database& db, const std::string& org_id, const std::string& project_id);
// A demo project's site records: its "boq", "measurements", "material" and "stages" lists.
void seed_site_records(Database& db, const std::string& org_id, const std::string& project_id,
                       const nlohmann::json& project_seed, int64_t now_ms);

}  // namespace kx::cloud::shop
