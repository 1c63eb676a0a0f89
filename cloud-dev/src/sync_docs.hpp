#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sqlite.hpp"

namespace kx::cloud {

// A JSON object kept as text in a column; unreadable text, or JSON that is not an object, reads
// as an empty object, so a damaged row never stops an answer.
nlohmann::json stored_object(const std::string& text);

// One business record of an organisation as the pulls hand it out: the record's JSON under its
// store ("sales", "inventory", …) and identifier, with the times it was created and last written.
struct SyncDoc {
    nlohmann::json data;
    int64_t created_ms = 0;
    int64_t updated_ms = 0;
};

std::optional<SyncDoc> get_sync_doc(Database& db, const std::string& org_id, const std::string& store,
                                    const std::string& id);
// Writes the record (its "id" set to `id`) with a fresh write time; a new record keeps
// `created_ms`, an existing one its own creation time.
void put_sync_doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id,
                  nlohmann::json data, int64_t created_ms, int64_t stamp);

}  // namespace kx::cloud
