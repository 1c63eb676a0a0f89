#pragma once

#include <string>
#include <vector>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// The dashboard's people and counts: sales by staff (with the month's targets), who sold each
// recent bill, and the shop's products, customers, staff, live offers and held bills.
void add_dashboard_staff_fields(Call& call, const ShopCaller& caller, const std::vector<Json>& bills, Json& answer);

// Names who sold each of the invoice rows made from these bills (`staff` {name}, `salesBoyName`),
// as the dashboard's recent invoices carry them.
void add_invoice_sellers(Call& call, const std::string& org, const std::vector<Json>& bills, Json& rows);

// GET /api/v1/shop/dashboard/staff-items, the organisation's setup status and its
// "setup complete" mark, and the project summary of contractor and architect organisations.
void add_dashboard_routes(Router& router);

}  // namespace kx::cloud::shop
