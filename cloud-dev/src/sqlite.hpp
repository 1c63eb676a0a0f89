#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace kx::cloud {

// One value of a result row; SQL NULL is an empty optional.
using Cell = std::optional<std::string>;

class Row {
public:
    explicit Row(std::vector<Cell> cells) : m_cells(std::move(cells)) {}
    bool is_null(size_t i) const { return !m_cells.at(i).has_value(); }
    std::string text(size_t i) const { return m_cells.at(i).value_or(""); }
    std::optional<std::string> optional_text(size_t i) const { return m_cells.at(i); }
    int64_t integer(size_t i) const { return is_null(i) ? 0 : std::stoll(*m_cells.at(i)); }
    bool flag(size_t i) const { return integer(i) != 0; }

private:
    std::vector<Cell> m_cells;
};

// A bound argument. Every value reaches SQLite through a bound parameter, never through the
// statement text.
struct Arg {
    Arg(std::string v) : value(std::move(v)) {}
    Arg(const char* v) : value(std::string(v)) {}
    Arg(std::optional<std::string> v) : value(std::move(v)) {}
    Arg(std::nullopt_t) {}
    Arg(int64_t v) : number(v) {}
    Arg(int v) : number(v) {}
    Arg(bool v) : number(v ? 1 : 0) {}

    std::optional<std::string> value;
    std::optional<int64_t> number;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bind(const std::vector<Arg>& args);
    // Advances one row; false when the statement is done.
    bool step();
    Row row() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// One SQLite connection. Not thread-safe by itself: the owner serialises access.
class Database {
public:
    // Opens (creating when missing) the file, or an in-memory database for ":memory:".
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    void exec(const std::string& sql);
    // Runs a statement that yields no rows; returns the number of changed rows.
    int run(const std::string& sql, const std::vector<Arg>& args = {});
    std::vector<Row> rows(const std::string& sql, const std::vector<Arg>& args = {});
    std::optional<Row> row(const std::string& sql, const std::vector<Arg>& args = {});

    // Replaces this database's whole content with another's (SQLite's online backup).
    void copy_from(Database& source);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A write transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

}  // namespace kx::cloud
