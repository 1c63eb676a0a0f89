#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "sqlite.hpp"

namespace kx::cloud {

// The service's state: one SQLite file in the data folder, used through one connection that a
// single lock serialises (the service is small; correctness beats parallel writes here).
class Store {
public:
    // Raised whenever the schema changes; a data folder written with another version is set aside
    // (renamed with a ".v<N>.bak" suffix) and seeded afresh.
    static constexpr int kSchemaVersion = 6;

    // Opens DIR/cloud.sqlite, creating the schema and seeding the demo data when the file is new.
    // With `keep_template`, a freshly seeded in-memory copy is kept so `reset` can restore it.
    static Result<std::unique_ptr<Store>> open(const std::filesystem::path& data_dir, const nlohmann::json& seed,
                                               bool keep_template);

    // Holds the lock for as long as the returned guard lives.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Only with the lock held.
    Database& db() { return *m_db; }

    // Puts the seeded state back (the caller holds the lock). Needs the kept template.
    Status reset();

private:
    Store(std::unique_ptr<Database> db, std::unique_ptr<Database> seeded);

    std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Database> m_seeded;
};

void create_schema(Database& db);
// Writes the demo organisations, people and invitations of a seed document.
// With a sealing key, each seeded user code also keeps its sealed copy for one reveal.
Status seed_database(Database& db, const nlohmann::json& seed, const std::optional<std::string>& sealing_key = {});

}  // namespace kx::cloud
