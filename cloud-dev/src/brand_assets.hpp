#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"

namespace kx::cloud {

// Where the demo shop's logo is served: a public image that pages on any origin may draw into a
// canvas (thermal receipts, the bill's PDF), so it answers with `Access-Control-Allow-Origin: *`.
inline constexpr const char* kDemoLogoPath = "/brand/sharma-stores-logo.png";

void add_brand_routes(Router& router);

// A seed names its shops' logos by path on this service ("/brand/…"); the pages need the whole
// address, which is known only once the service has its port. Rewrites those paths in place.
void place_seed_asset_urls(nlohmann::json& seed, const std::string& own_origin);

}  // namespace kx::cloud
