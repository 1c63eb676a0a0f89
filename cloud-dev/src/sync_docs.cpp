#include "sync_docs.hpp"

namespace kx::cloud {

nlohmann::json stored_object(const std::string& text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    return value.is_object() ? value : nlohmann::json::object();
}

std::optional<SyncDoc> get_sync_doc(Database& db, const std::string& org_id, const std::string& store,
                                    const std::string& id) {
    auto row = db.row("SELECT data, created_ms, updated_ms FROM sync_docs WHERE org_id = ? AND store = ? AND id = ?",
                      {org_id, store, id});
    if (!row) return std::nullopt;
    return SyncDoc{stored_object(row->text(0)), row->integer(1), row->integer(2)};
}

void put_sync_doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id,
                  nlohmann::json data, int64_t created_ms, int64_t stamp) {
    data["id"] = id;
    db.run("INSERT INTO sync_docs(org_id, store, id, data, created_ms, updated_ms) VALUES(?,?,?,?,?,?) "
           "ON CONFLICT(org_id, store, id) DO UPDATE SET data = excluded.data, updated_ms = excluded.updated_ms",
           {org_id, store, id, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), created_ms, stamp});
}

}  // namespace kx::cloud
