#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "core/result.hpp"

namespace kx::store {

inline constexpr int kBusyTimeoutMs = 5000;

inline constexpr const char* kJournalSettingsSql = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
inline constexpr const char* kCreateSnapshotTableSql =
    "CREATE TABLE IF NOT EXISTS org_snapshot (\n"
    "            id INTEGER PRIMARY KEY CHECK (id = 1),\n"
    "            data BLOB NOT NULL,\n"
    "            updated_at TEXT NOT NULL DEFAULT (datetime('now'))\n"
    "        )";
inline constexpr const char* kCreateSaleQueueTableSql =
    "CREATE TABLE IF NOT EXISTS offline_sale_queue (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            idempotency_key TEXT UNIQUE,\n"
    "            payload_json TEXT NOT NULL,\n"
    "            created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
    "            replayed_at TEXT\n"
    "        )";
inline constexpr const char* kUpsertSnapshotSql =
    "INSERT INTO org_snapshot (id, data, updated_at) VALUES (1, ?1, datetime('now'))\n"
    "         ON CONFLICT(id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at";
inline constexpr const char* kReadSnapshotSql = "SELECT data FROM org_snapshot WHERE id = 1";

// One short-lived connection to an organisation's shop.sqlite; closed when dropped. Every
// failure answers the database engine's own text.
class ShopDb {
public:
    // Read-write, created when absent, URI file names, no internal mutex, 5,000 ms busy wait.
    static Result<ShopDb> open(const std::filesystem::path& path);

    // The journal settings, then both tables, each statement on its own.
    Status prepare_schema();

    // Replaces the snapshot row inside a deferred transaction; on failure the transaction is
    // rolled back and the previous row stays.
    Status save_snapshot(std::string_view protected_blob);

    // The stored blob, or nothing when there is no row or the database holds no tables at all.
    Result<std::optional<std::string>> read_snapshot();

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    explicit ShopDb(sqlite3* db) : m_db(db) {}

    Status exec(const char* sql);
    Status upsert_org_snapshot(std::string_view protected_blob);
    Error db_failure() const;
    bool holds_no_schema();

    std::unique_ptr<sqlite3, Closer> m_db;
};

}  // namespace kx::store
