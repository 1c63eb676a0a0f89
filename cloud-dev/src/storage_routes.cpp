// How much of its cloud storage an organisation uses. A measurement is kept, as the real service
// keeps one, so reading the figures is cheap; "recompute" measures again at once.
#include "storage_routes.hpp"

#include "accounts.hpp"
#include "sync_service.hpp"

namespace kx::cloud {

namespace {

constexpr const char* kStorageSchema = R"SQL(
CREATE TABLE IF NOT EXISTS storage_usage(
  org_id TEXT PRIMARY KEY, data_bytes INTEGER NOT NULL, file_bytes INTEGER NOT NULL,
  by_category TEXT NOT NULL, measured_ms INTEGER NOT NULL);
)SQL";

constexpr const char* kShopDataCategory = "shop-data";

struct Measurement {
    int64_t data_bytes = 0;
    int64_t file_bytes = 0;
    nlohmann::json by_category = nlohmann::json::array();
    int64_t measured_ms = 0;
};

// The shop's records as the stand-in stores them (bills, stock, customers, credit, purchases,
// expenses, attendance) are its shop data; their stored size is what they take up.
Measurement measure(Database& db, const std::string& org_id, int64_t now_ms) {
    ensure_sync_schema(db);
    auto row = db.row("SELECT COUNT(*), COALESCE(SUM(LENGTH(data)), 0) FROM sync_docs WHERE org_id = ?", {org_id});
    Measurement m;
    m.data_bytes = row ? row->integer(1) : 0;
    const int64_t count = row ? row->integer(0) : 0;
    if (count > 0) m.by_category.push_back({{"category", kShopDataCategory}, {"count", count}, {"bytes", m.data_bytes}});
    m.measured_ms = now_ms;
    return m;
}

void store(Database& db, const std::string& org_id, const Measurement& m) {
    db.run("INSERT INTO storage_usage(org_id, data_bytes, file_bytes, by_category, measured_ms) VALUES(?,?,?,?,?) "
           "ON CONFLICT(org_id) DO UPDATE SET data_bytes = excluded.data_bytes, file_bytes = excluded.file_bytes, "
           "by_category = excluded.by_category, measured_ms = excluded.measured_ms",
           {org_id, m.data_bytes, m.file_bytes, m.by_category.dump(), m.measured_ms});
}

std::optional<Measurement> stored(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT data_bytes, file_bytes, by_category, measured_ms FROM storage_usage WHERE org_id = ?",
                      {org_id});
    if (!row) return std::nullopt;
    Measurement m{row->integer(0), row->integer(1), nlohmann::json::parse(row->text(2), nullptr, false),
                  row->integer(3)};
    if (!m.by_category.is_array()) m.by_category = nlohmann::json::array();
    return m;
}

nlohmann::json usage_json(const Measurement& m) {
    return {{"usedBytes", m.data_bytes + m.file_bytes},
            {"dataBytes", m.data_bytes},
            {"fileBytes", m.file_bytes},
            {"quotaBytes", kStorageQuotaBytes},
            {"byCategory", m.by_category},
            {"lastMeasuredAt", sync_iso_time(m.measured_ms)},
            // The stand-in makes no cloud backups.
            {"lastCloudBackupAt", nullptr}};
}

Measurement remeasure(Call& call, const std::string& org_id) {
    Transaction tx(call.db());
    call.db().exec(kStorageSchema);
    Measurement m = measure(call.db(), org_id, call.service.now_ms());
    store(call.db(), org_id, m);
    tx.commit();
    return m;
}

// Storage belongs to the organisation as a whole, whichever branch the page works in.
Reply usage(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    call.db().exec(kStorageSchema);
    if (auto m = stored(call.db(), ctx.org_id)) return Reply::data(usage_json(*m));
    return Reply::data(usage_json(remeasure(call, ctx.org_id)));
}

Reply recompute(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    return Reply::data(usage_json(remeasure(call, ctx.org_id)));
}

}  // namespace

void add_storage_routes(Router& router) {
    router.add("GET", "/api/v1/storage/usage", usage);
    router.add("POST", "/api/v1/storage/recompute", recompute);
}

}  // namespace kx::cloud
