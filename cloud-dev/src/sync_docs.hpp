#pragma once

#include <optional>
#include <string>
#include <vector>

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

// Removes a record and keeps its last version marked `deleted` = true with `deletedAt`, which
// pulls after that moment hand out once, so a device holding the record drops it without a full
// pull. A device that does not know the mark keeps the record as it was, as before.
void remove_sync_doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id,
                     int64_t now_ms);
// The marks of a store's records removed after `since_ms` (oldest first), and the mark of one
// record; a record written again since its removal has none.
std::vector<nlohmann::json> removed_sync_docs_since(Database& db, const std::string& org_id, const std::string& store,
                                                    int64_t since_ms);
std::optional<nlohmann::json> removed_sync_doc(Database& db, const std::string& org_id, const std::string& store,
                                               const std::string& id);

}  // namespace kx::cloud
