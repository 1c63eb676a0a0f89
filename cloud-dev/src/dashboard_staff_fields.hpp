#pragma once

#include <string>
#include <vector>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// The dashboard's people and counts: sales by staff (with the month's targets), who sold each
// recent bill, and the shop's products, customers, staff, live offers and held bills.
void add_dashboard_staff_fields(Call& call, const ShopCaller& caller, const std::vector<Json>& bills, Json& answer);

// GET /api/v1/shop/dashboard/staff-items, the organisation's setup status and its
// "setup complete" mark, and the project summary of contractor and architect organisations.
void add_dashboard_routes(Router& router);

}  // namespace kx::cloud::shop
