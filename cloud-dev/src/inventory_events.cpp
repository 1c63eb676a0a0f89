/*
 * Keeps a per-organisation log of stock changes and reads it back as JSON. Both entry points first
 * make sure the table exists, so neither depends on the other having run. Recording gives each
 * event the organisation's next sequence number, and reading sorts one item's events by it. The
 * change in quantity is not stored but worked out from the before and after values on each read.
 */
#include "inventory_events.hpp"

#include <cmath>

#include "secrets.hpp"
#include "sync_service.hpp"

namespace kx::cloud {

namespace {

// Harmless to repeat, as both statements do nothing when the object exists. The index matches the
// history query's filter and order.
void ensure_events_table(Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS inventory_events(id TEXT PRIMARY KEY, org_id TEXT NOT NULL, "
        "item_id TEXT NOT NULL, kind TEXT NOT NULL, occurred_ms INTEGER NOT NULL, actor_user_id TEXT, "
        "qty_before INTEGER, qty_after INTEGER, notes TEXT, seq INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS inventory_events_item ON inventory_events(org_id, item_id, seq);");
}

// Bound as its shortest text, which the column's integer affinity keeps as a number.
Arg number_arg(const std::optional<double>& value) { return value ? Arg(nlohmann::json(*value).dump()) : Arg(std::nullopt); }

// A stored quantity as the history answers it: a whole number where it is one.
nlohmann::json quantity_json(const Row& row, size_t i) {
    if (row.is_null(i)) return nullptr;
    const double value = std::stod(row.text(i));
    // Below 9e15 a double holds whole numbers exactly, so the cast loses nothing: 3.0 is answered
    // as 3, while 0.25 stays a fraction.
    if (value == std::floor(value) && std::fabs(value) < 9e15) return static_cast<int64_t>(value);
    return value;
}

}  // namespace

void record_inventory_event(Database& db, const std::string& org_id, const InventoryEvent& event) {
    ensure_events_table(db);
    // An organisation without events starts at 1. The number is shared by all its items, so one
    // item's history may show gaps in it, but events recorded in the same millisecond still keep
    // their order.
    auto last = db.row("SELECT COALESCE(MAX(seq), 0) FROM inventory_events WHERE org_id = ?", {org_id});
    const int64_t seq = (last ? last->integer(0) : 0) + 1;
    // Empty actor and notes are stored as NULL, which the reader answers as null and not as empty
    // text.
    db.run("INSERT INTO inventory_events(id, org_id, item_id, kind, occurred_ms, actor_user_id, qty_before, "
           "qty_after, notes, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {secrets::random_uuid(), org_id, event.item_id, event.kind, event.occurred_ms,
            event.actor_user_id.empty() ? Arg(std::nullopt) : Arg(event.actor_user_id), number_arg(event.qty_before),
            number_arg(event.qty_after), event.notes.empty() ? Arg(std::nullopt) : Arg(event.notes), seq});
}

nlohmann::json inventory_events(Database& db, const std::string& org_id, const std::string& item_id) {
    ensure_events_table(db);
    nlohmann::json out = nlohmann::json::array();
    // The LEFT JOIN keeps events that have no actor, or whose user row is gone; an inner join
    // would drop them from the history.
    for (const auto& row : db.rows(
             "SELECT e.id, e.kind, e.occurred_ms, u.name, u.email, e.qty_before, e.qty_after, e.notes "
             "FROM inventory_events e LEFT JOIN users u ON u.id = e.actor_user_id "
             "WHERE e.org_id = ? AND e.item_id = ? ORDER BY e.seq",
             {org_id, item_id})) {
        nlohmann::json actor = nullptr;
        if (!row.is_null(3)) actor = {{"name", row.text(3)}, {"email", row.text(4)}};
        const nlohmann::json before = quantity_json(row, 5);
        const nlohmann::json after = quantity_json(row, 6);
        // Stays null when either quantity is missing, so an event without a before value shows no
        // change instead of its full quantity. Two whole numbers are subtracted exactly; a mixed
        // pair such as 1 and 1.5 takes the rounded path and gives 0.5.
        nlohmann::json delta = nullptr;
        if (before.is_number_integer() && after.is_number_integer())
            delta = after.get<int64_t>() - before.get<int64_t>();
        else if (before.is_number() && after.is_number())
            // Counted in millionths, so 0.1 kg on 0.2 kg reads 0.1 and not 0.09999999999999998.
            delta = static_cast<double>(std::llround(after.get<double>() * 1e6) - std::llround(before.get<double>() * 1e6)) / 1e6;
        out.push_back({{"id", row.text(0)},
                       {"kind", row.text(1)},
                       {"occurredAt", sync_iso_time(row.integer(2))},
                       {"actorUser", actor},
                       {"qtyBefore", before},
                       {"qtyAfter", after},
                       {"qtyDelta", delta},
                       {"notes", row.is_null(7) ? nlohmann::json() : nlohmann::json(row.text(7))}});
    }
    return out;
}

}  // namespace kx::cloud
