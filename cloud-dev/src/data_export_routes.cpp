// The owner's copy of the business: one ZIP of the active organisation's records, a JSON file
// per kind of record, as the devices and the pages know them.
#include <zip.h>

#include <memory>
#include <stdexcept>

#include "data_export.hpp"
#include "shop_records.hpp"

namespace kx::cloud::shop {

namespace {

// The files of the export and the synchronised stores each gathers.
struct ExportFile {
    const char* name;
    std::vector<const char*> stores;
};

const std::vector<ExportFile> kShopFiles = {
    {"inventory.json", {"products", "inventory"}},
    {"sales.json", {"sales", "returns"}},
    {"purchases.json", {"purchases", "purchaseOrders", "goodsReceipts", "supplierNotes", "suppliers"}},
    {"customers.json", {"customers", "credits", "creditEntries"}},
    {"expenses.json", {"expenses"}},
    {"staff.json", {"staff", "attendance"}},
};

// A ZIP built in memory. libzip keeps the added texts by reference until the archive is closed,
// so they live in `texts_` until then.
class ZipWriter {
public:
    ZipWriter() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source_) throw std::runtime_error("zip buffer");
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        if (!archive_) {
            zip_source_free(source_);
            throw std::runtime_error("zip open");
        }
        zip_source_keep(source_);  // read back after the archive is closed
    }
    ~ZipWriter() {
        if (archive_) zip_discard(archive_);
        if (source_) zip_source_free(source_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(const std::string& name, std::string text) {
        texts_.push_back(std::make_unique<std::string>(std::move(text)));
        const std::string& kept = *texts_.back();
        zip_source_t* file = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        if (!file) throw std::runtime_error("zip file source");
        if (zip_file_add(archive_, name.c_str(), file, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(file);
            throw std::runtime_error("zip add");
        }
    }

    std::string finish() {
        if (zip_close(archive_) < 0) throw std::runtime_error("zip close");
        archive_ = nullptr;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source_, &stat) < 0 || zip_source_open(source_) < 0) throw std::runtime_error("zip read");
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        const zip_int64_t read = zip_source_read(source_, bytes.data(), stat.size);
        zip_source_close(source_);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) throw std::runtime_error("zip read");
        return bytes;
    }

private:
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::vector<std::unique_ptr<std::string>> texts_;
};

Json books_json(Database& db, const std::string& org_id) {
    Json journals = Json::array();
    for (const auto& j : db.rows("SELECT id, entry_ms, source_type, source_id, narration FROM books_journals "
                                 "WHERE org_id = ? ORDER BY entry_ms, id",
                                 {org_id})) {
        Json lines = Json::array();
        for (const auto& l : db.rows("SELECT code, party, debit_paise, credit_paise FROM books_lines "
                                     "WHERE org_id = ? AND journal_id = ? ORDER BY rowid",
                                     {org_id, j.integer(0)}))
            lines.push_back({{"account", l.text(0)},
                             {"party", l.is_null(1) ? Json() : Json(l.text(1))},
                             {"debitPaise", std::to_string(l.integer(2))},
                             {"creditPaise", std::to_string(l.integer(3))}});
        journals.push_back({{"id", j.integer(0)},
                            {"entryAt", j.integer(1)},
                            {"sourceType", j.text(2)},
                            {"sourceId", j.text(3)},
                            {"narration", j.text(4)},
                            {"lines", std::move(lines)}});
    }
    return {{"journals", std::move(journals)}};
}

bool books_enabled(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT enabled_modules FROM organizations WHERE id = ?", {org_id});
    if (!row) return false;
    const Json modules = Json::parse(row->text(0), nullptr, false);
    return modules.is_object() && modules.value("accounts", false) == true;
}

Reply data_export(Call& call) {
    const OrgContext org = require_organization(call, BranchHeader::Ignored);
    if (org.role != "OWNER")
        throw ApiFailure{403, "FORBIDDEN", "Only the organization owner can download the full business export."};
    Database& db = call.db();
    ensure_shop_tables(db);

    ZipWriter zip;
    Json files = Json::array();
    for (const auto& file : kShopFiles) {
        Json content = Json::object();
        for (const char* store : file.stores) content[store] = docs(db, org.org_id, store);
        zip.add(file.name, content.dump(2));
        files.push_back(file.name);
    }
    if (books_enabled(db, org.org_id)) {
        post_books_documents(db, org.org_id, call.service.now_ms());
        zip.add("books.json", books_json(db, org.org_id).dump(2));
        files.push_back("books.json");
    }
    auto name = db.row("SELECT name FROM organizations WHERE id = ?", {org.org_id});
    zip.add("manifest.json", Json{{"organizationId", org.org_id},
                                  {"organizationName", name ? name->text(0) : std::string()},
                                  {"exportedAt", sync_iso_time(call.service.now_ms())},
                                  {"files", files}}
                                 .dump(2));

    Reply reply;
    reply.body = zip.finish();
    reply.content_type = "application/zip";
    reply.header("Content-Disposition", "attachment; filename=\"data-export.zip\"");
    reply.header("Cache-Control", "no-store");
    return reply;
}

}  // namespace

void add_data_export_routes(Router& router) { router.add("POST", "/api/v1/user/data-export", data_export); }

}  // namespace kx::cloud::shop
