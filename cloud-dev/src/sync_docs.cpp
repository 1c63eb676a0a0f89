/*
 * Keeps each live record as a JSON text row in sync_docs, and each removed one as a marked copy in
 * sync_removed, both keyed by organisation, store and id. Removal moves a row from the first table
 * to the second. Writing the record again leaves the old mark in place, so both mark readers check
 * sync_docs before they hand one out.
 */
#include "sync_docs.hpp"

#include "sync_service.hpp"

namespace kx::cloud {

nlohmann::json stored_object(const std::string& text) {
    // With exceptions off, a failed parse gives a discarded value, which is not an object and so
    // takes the same fallback.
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
    // The update leaves out created_ms: a row created at 100 and put again with created_ms and
    // stamp 300 reads 100 and 300. Invalid UTF-8 is replaced in the dump, where the default
    // handler would throw.
    db.run("INSERT INTO sync_docs(org_id, store, id, data, created_ms, updated_ms) VALUES(?,?,?,?,?,?) "
           "ON CONFLICT(org_id, store, id) DO UPDATE SET data = excluded.data, updated_ms = excluded.updated_ms",
           {org_id, store, id, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), created_ms, stamp});
}

void remove_sync_doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id,
                     int64_t now_ms) {
    ensure_sync_schema(db);
    auto doc = get_sync_doc(db, org_id, store, id);
    // Removing an absent record writes nothing, so a second removal keeps the first mark and its
    // time.
    if (!doc) return;
    const int64_t stamp = sync_stamp(db, now_ms);
    nlohmann::json mark = std::move(doc->data);
    mark["id"] = id;
    mark["deleted"] = true;
    mark["deletedAt"] = sync_iso_time(stamp);
    db.run("DELETE FROM sync_docs WHERE org_id = ? AND store = ? AND id = ?", {org_id, store, id});
    db.run("INSERT INTO sync_removed(org_id, store, id, data, removed_ms) VALUES(?,?,?,?,?) "
           "ON CONFLICT(org_id, store, id) DO UPDATE SET data = excluded.data, removed_ms = excluded.removed_ms",
           {org_id, store, id, mark.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), stamp});
}

namespace {

// Appended after a WHERE clause, hence the leading AND; the outer query must alias sync_removed as
// r.
constexpr const char* kStillRemoved =
    " AND NOT EXISTS (SELECT 1 FROM sync_docs d WHERE d.org_id = r.org_id AND d.store = r.store AND d.id = r.id)";

}  // namespace

std::vector<nlohmann::json> removed_sync_docs_since(Database& db, const std::string& org_id, const std::string& store,
                                                    int64_t since_ms) {
    ensure_sync_schema(db);
    std::vector<nlohmann::json> out;
    // The bound is strict: a mark stamped 500 is left out for since_ms 500 and returned for 499.
    // The id settles equal times.
    for (const auto& row : db.rows(std::string("SELECT r.data FROM sync_removed r WHERE r.org_id = ? AND r.store = ? "
                                               "AND r.removed_ms > ?") +
                                       kStillRemoved + " ORDER BY r.removed_ms, r.id",
                                   {org_id, store, since_ms}))
        out.push_back(stored_object(row.text(0)));
    return out;
}

std::optional<nlohmann::json> removed_sync_doc(Database& db, const std::string& org_id, const std::string& store,
                                               const std::string& id) {
    ensure_sync_schema(db);
    auto row = db.row(std::string("SELECT r.data FROM sync_removed r WHERE r.org_id = ? AND r.store = ? AND r.id = ?") +
                          kStillRemoved,
                      {org_id, store, id});
    if (!row) return std::nullopt;
    return stored_object(row->text(0));
}

}  // namespace kx::cloud
