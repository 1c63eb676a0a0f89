#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sqlite.hpp"

namespace kx::cloud {

// The activity of one stock row: its creation, receipts, counts and edits, each with who did it
// (a user id; none for the service's own work). Kept in a table of its own, made on first use.
struct InventoryEvent {
    std::string item_id;
    std::string kind;  // "CREATED", "STOCK_RECEIVED", "STOCK_ADJUSTED", "FIELDS_UPDATED", …
    int64_t occurred_ms = 0;
    std::string actor_user_id;  // empty: not recorded
    // Quantities as the row keeps them (a weighed row's 0.25 kg too).
    std::optional<double> qty_before;
    std::optional<double> qty_after;
    std::string notes;
};

void record_inventory_event(Database& db, const std::string& org_id, const InventoryEvent& event);
// The row's events oldest first, as the history answer lists them ({id, kind, occurredAt,
// actorUser {name, email} or null, qtyBefore, qtyAfter, qtyDelta, notes}).
nlohmann::json inventory_events(Database& db, const std::string& org_id, const std::string& item_id);

}  // namespace kx::cloud
