/*
 * Wraps the SQLite C API so that failed calls become std::runtime_error and destructors release
 * what was opened. A query helper prepares a Statement, binds its arguments and steps it to the
 * end or to the first row, so a statement lives for one call. Transaction brackets such calls on
 * one connection and rolls back unless commit succeeded. Statement and Transaction borrow the
 * Database's connection, so they must be gone before it closes.
 */
#include "sqlite.hpp"

#include <stdexcept>

namespace kx::cloud {

namespace {
// sqlite3_errmsg describes the latest call on the connection, so raise before making another one.
[[noreturn]] void raise(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Statement::Statement(sqlite3* db, const std::string& sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        raise(db, "prepare failed");
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(const std::vector<Arg>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        // SQLite numbers parameters from 1: args[0] fills the first placeholder.
        const int index = static_cast<int>(i) + 1;
        const Arg& a = args[i];
        int rc;
        if (a.number) {
            rc = sqlite3_bind_int64(m_stmt, index, *a.number);
        } else if (a.value) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so args need not outlive this call.
            rc = sqlite3_bind_text(m_stmt, index, a.value->data(), static_cast<int>(a.value->size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(m_stmt, index);
        }
        if (rc != SQLITE_OK) raise(m_db, "bind failed");
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raise(m_db, "statement failed");
}

Row Statement::row() const {
    std::vector<Cell> cells;
    const int n = sqlite3_column_count(m_stmt);
    cells.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(m_stmt, i) == SQLITE_NULL) {
            cells.emplace_back(std::nullopt);
        } else {
            // The text is fetched before its byte count because the fetch may convert the value:
            // integer 42 becomes "42", 2 bytes.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            cells.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))));
        }
    }
    return Row(std::move(cells));
}

Database::Database(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // A failed open can still leave a handle to close, and the destructor does not run when a
        // constructor throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // Enforcement is a per-connection setting, so it is switched on at each open.
    exec("PRAGMA foreign_keys = ON");
}

Database::~Database() { sqlite3_close(m_db); }

void Database::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQL failed: " + text);
    }
}

int Database::run(const std::string& sql, const std::vector<Arg>& args) {
    Statement st(m_db, sql);
    st.bind(args);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

std::vector<Row> Database::rows(const std::string& sql, const std::vector<Arg>& args) {
    Statement st(m_db, sql);
    st.bind(args);
    std::vector<Row> out;
    while (st.step()) out.push_back(st.row());
    return out;
}

std::optional<Row> Database::row(const std::string& sql, const std::vector<Arg>& args) {
    Statement st(m_db, sql);
    st.bind(args);
    if (!st.step()) return std::nullopt;
    return st.row();
}

void Database::copy_from(Database& source) {
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!backup) raise(m_db, "backup failed");
    const int rc = sqlite3_backup_step(backup, -1);
    // Finishing releases the backup on success and failure alike, and leaves its error on m_db for
    // raise to read.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) raise(m_db, "backup failed");
}

// IMMEDIATE takes the write lock here, not at the first write. SQLite refuses a BEGIN inside an
// open transaction.
Transaction::Transaction(Database& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
            // Nothing more can be done for a connection whose rollback failed.
        }
    }
}

void Transaction::commit() {
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeded, so a throwing COMMIT still leads to the rollback.
    m_done = true;
}

}  // namespace kx::cloud
