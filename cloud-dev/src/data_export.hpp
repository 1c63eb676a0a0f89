#pragma once

#include "service.hpp"

namespace kx::cloud::shop {

// POST /api/v1/user/data-export: the owner's ZIP of the active organisation's records.
void add_data_export_routes(Router& router);

}  // namespace kx::cloud::shop
