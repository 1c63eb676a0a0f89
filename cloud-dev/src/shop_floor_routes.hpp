#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// A restaurant's tables and kitchen tickets, and its net sales by floor area.
void add_shop_floor_routes(Router& router);
// Home deliveries and courier shipments, their presets and export.
void add_shop_delivery_routes(Router& router);
// Test controls: fire a kitchen ticket, add shipment rows, cancel a row, pick the lists' shape.
void add_shop_floor_test_routes(Router& router);
void add_shop_delivery_test_routes(Router& router);

// What a bill stored at the cloud starts here, whether it was saved online or pushed by a device
// that billed offline: a restaurant's new kitchen ticket with the bill's lines, and a courier
// bill's shipment rows, one per line. Each happens once per bill; no-ops for other shops.
void fire_bill_ticket(Database& db, const std::string& org_id, const Json& sale, int64_t now_ms);
// A bill for a restaurant table: the table is marked billed, as a tap on an occupied table marks
// it. A `tableId` naming no table of the organisation's (or of another branch) is taken off the bill.
void settle_bill_table(Database& db, const std::string& org_id, Json& sale);
// Whether `table_id` is one of the organisation's tables that a bill of `branch` may be for.
bool bill_table_known(Database& db, const std::string& org_id, const std::string& table_id, const std::optional<std::string>& branch);
void add_bill_shipments(Database& db, const std::string& org_id, const Json& sale, const Json& courier, int64_t now_ms);

// The demo restaurant's tables, tickets and deliveries (the seed's "floorDemo").
void seed_floor_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms);

// Shared by both route files: whether a module is on (the organisation's modules or the owner's
// switch), and lists answered in the shape a test asked for (bare, or wrapped under `key`).
bool module_on(Database& db, const std::string& org_id, const std::string& key);
Json list_answer(Database& db, Json list, const char* key);
// The caller's own staff record and its access flags (none for members without one).
struct StaffSelf {
    std::optional<std::string> staff_id;
    Json access = Json::object();
    bool flag(const char* name) const { return access.is_object() && access.value(name, false) == true; }
};
StaffSelf staff_self(Database& db, const OrgContext& org);
void ensure_floor_tables(Database& db);
// A shop of the restaurant sector, or one naming RESTAURANT among its business types.
bool is_restaurant_shop(Database& db, const std::string& org_id);

}  // namespace kx::cloud::shop
