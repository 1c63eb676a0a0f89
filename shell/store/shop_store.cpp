/*
 * Keeps an organisation's protected blob in row 1 of an SQLite table and reads it back. A caller
 * opens a connection, runs prepare_schema before save_snapshot, and may call read_snapshot without
 * it, since a database with no tables counts as one that holds nothing. The steps share one
 * connection, and its last error text is what failures report, so that text has to be taken before
 * another call on the connection replaces it.
 */
#include "store/shop_store.hpp"

#include "core/large_buffer.hpp"
#include "store/paths.hpp"

namespace kx::store {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// BLOB is the only storage class left for the default.
const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_NULL: return "NULL";
        default: return "BLOB";
    }
}

}  // namespace

Result<ShopDb> ShopDb::open(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(sqlite_file_name(path).c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when the open fails. Owning it before rc is checked
    // closes it on every path and lets db_failure read its message; a null handle has no message,
    // so the code's general text is used.
    ShopDb db(raw);
    if (rc != SQLITE_OK) {
        if (raw == nullptr) return fail(sqlite3_errstr(rc));
        return db.db_failure();
    }
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return db;
}

Error ShopDb::db_failure() const { return fail(sqlite3_errmsg(m_db.get())); }

Status ShopDb::exec(const char* sql) {
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) return db_failure();
    return ok_status();
}

Status ShopDb::prepare_schema() {
    if (auto ok = exec(kJournalSettingsSql); !ok) return ok;
    if (auto ok = exec(kCreateSnapshotTableSql); !ok) return ok;
    return exec(kCreateSaleQueueTableSql);
}

Status ShopDb::upsert_org_snapshot(std::string_view protected_blob) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), kUpsertSnapshotSql, -1, &raw, nullptr) != SQLITE_OK) return db_failure();
    Statement stmt(raw);
    // SQLITE_STATIC means SQLite makes no copy, so the caller's bytes must outlive the statement,
    // which ends with this method.
    if (sqlite3_bind_blob64(raw, 1, protected_blob.data(), protected_blob.size(), SQLITE_STATIC) != SQLITE_OK) {
        return db_failure();
    }
    if (sqlite3_step(raw) != SQLITE_DONE) return db_failure();
    return ok_status();
}

Status ShopDb::save_snapshot(std::string_view protected_blob) {
    if (auto ok = exec("BEGIN DEFERRED"); !ok) return ok;
    // A deferred transaction takes its write lock here, not at BEGIN, so waiting for another
    // writer happens in this call. Its statement is finalized on return, before the COMMIT.
    Status written = upsert_org_snapshot(protected_blob);
    if (written) written = exec("COMMIT");
    // The failure text is taken before the rollback, which would overwrite it.
    if (!written) sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return written;
}

bool ShopDb::holds_no_schema() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), "SELECT count(*) FROM sqlite_schema", -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    Statement stmt(raw);
    return sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_int64(raw, 0) == 0;
}

Result<std::optional<std::string>> ShopDb::read_snapshot() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), kReadSnapshotSql, -1, &raw, nullptr) != SQLITE_OK) {
        // Taken now because holds_no_schema runs a statement of its own, which replaces the
        // connection's message.
        Error missing = db_failure();
        // A first save cut off (a crash, a power cut) after the file was made but before its
        // tables were: nothing was ever stored here. Any other missing table is reported.
        if (holds_no_schema()) return std::optional<std::string>{};
        return missing;
    }
    Statement stmt(raw);
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return std::optional<std::string>{};
    if (rc != SQLITE_ROW) return db_failure();
    const int type = sqlite3_column_type(raw, 0);
    // SQLite columns accept other types than the declared one, so a text value in this row ends as
    // "Invalid column type TEXT for column data".
    if (type != SQLITE_BLOB) {
        return fail(std::string("Invalid column type ") + type_name(type) + " for column data");
    }
    const auto* data = static_cast<const char*>(sqlite3_column_blob(raw, 0));
    const int size = sqlite3_column_bytes(raw, 0);
    // SQLite gives a null pointer for a zero-length blob. The row exists, so the answer is an
    // empty string and not the empty optional.
    if (data == nullptr || size <= 0) return std::optional<std::string>(std::string());
    std::string blob;
    reserve_large(blob, static_cast<std::size_t>(size));
    // The column's memory goes away with the statement, so the bytes are copied out first.
    blob.assign(data, static_cast<std::size_t>(size));
    return std::optional<std::string>(std::move(blob));
}

}  // namespace kx::store
