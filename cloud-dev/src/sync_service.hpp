#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service.hpp"
#include "sqlite.hpp"

namespace kx::cloud {

// The shop's synchronisation: devices push their queued changes (each applied once per client
// identifier), ask the server to post what it received, and pull what changed. The tables are
// made on first use, so a database restored by a test reset simply gets them again.

// Where one synchronisation call works: the organisation, its branch and the service's clock.
struct SyncContext {
    Database& db;
    std::string org_id;
    std::optional<std::string> branch_id;
    int64_t now_ms = 0;
    // A bill may carry the owner's own `billSequence` (checked by the caller against the
    // organisation's policy); device pushes never may.
    bool allow_bill_sequence = false;
    // Who sends the change ({"id", "name"}); a new bill records it as its creator.
    nlohmann::json creator = nullptr;
    // Who asks, when a caller does (unset: the service's own work, which sees everything).
    // The one branch the caller is held to: a change of another branch's record is refused.
    std::optional<std::string> held_branch;
    // Checks one change before it is applied, as its online route checks the caller (permission,
    // branch), and may complete it (the working branch); throws ApiFailure to refuse it alone.
    std::function<void(const std::string& kind, nlohmann::json& payload)> admit;
    // A record of a store as the caller may read it online, or nothing when it may not.
    std::function<std::optional<nlohmann::json>(const std::string& store, nlohmann::json record)> view;
};

void ensure_sync_schema(Database& db);

// Milliseconds since the epoch as "YYYY-MM-DDTHH:MM:SS.mmmZ", and back (a time without
// milliseconds or with an offset of "Z" only).
std::string sync_iso_time(int64_t ms);
std::optional<int64_t> sync_parse_time(const std::string& text);
// The fiscal-year label ("25-26") of a moment in Indian Standard Time.
std::string sync_fiscal_year(int64_t ms);
// A strictly increasing write time: a record written after a pull is always newer than the
// cursor that pull handed out.
int64_t sync_stamp(Database& db, int64_t now_ms);

// The store code of local bill numbers: the shop settings' code or bill prefix, else initials.
std::string sync_store_code(Database& db, const std::string& org_id);

// The number the next bill of a series would take this fiscal year, without taking it.
std::string sync_peek_bill_number(Database& db, const std::string& org_id, bool retail, int64_t now_ms);

// Applies the items of a push body; answers {results, affected}. A body that is not a push is
// refused with VALIDATION_ERROR.
nlohmann::json sync_push(SyncContext& ctx, const nlohmann::json& body);
// Marks every received change as posted to the books; answers {drained}.
nlohmann::json sync_drain(SyncContext& ctx);

struct SyncPullQuery {
    std::optional<int64_t> since_ms;
    int window_days = 3650;
    bool full_catalog = false;
    int inventory_limit = 1000;
    std::optional<std::string> inventory_cursor;
    std::vector<std::string> inventory_ids;
};
nlohmann::json sync_changes(SyncContext& ctx, const SyncPullQuery& query);
nlohmann::json sync_pull(SyncContext& ctx, const SyncPullQuery& query);
nlohmann::json books_status(SyncContext& ctx);

// Test controls: refusals a push gives instead of applying ({outcome, clientId?, kind?, code?,
// message?, times?}); stock rows for the catalogue; counts of what was received.
int64_t add_sync_fault(Database& db, const nlohmann::json& spec);
void clear_sync_faults(Database& db);
int seed_sync_inventory(Database& db, const std::string& org_id, const nlohmann::json& spec, int64_t now_ms);
nlohmann::json sync_summary(Database& db, const std::string& org_id);
// The organisation a test control names, or the demo shop (the first one made) when it names
// none; an unknown one is refused with NOT_FOUND.
std::string control_org_or_demo(Database& db, std::string org_id);

void add_sync_routes(Router& router);
void add_sync_test_routes(Router& router);

}  // namespace kx::cloud
