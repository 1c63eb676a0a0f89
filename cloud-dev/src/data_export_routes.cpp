// The owner's copy of the business: one ZIP of the active organisation's records, a JSON file
// per kind of record, as the devices and the pages know them.
#include "data_export.hpp"
#include "shop_records.hpp"
#include "zip_writer.hpp"

namespace kx::cloud::shop {

namespace {

// The files of the export and the synchronised stores each gathers.
struct ExportFile {
    // Used twice, as the entry's name in the ZIP and as its line in the manifest.
    const char* name;
    // Each store name is both the key passed to docs and the key its records get in the JSON, so
    // sales.json holds "sales" and "returns" side by side.
    std::vector<const char*> stores;
};

// The order here is the order in the ZIP and in the manifest's list. A store added here is
// exported with no other change.
const std::vector<ExportFile> kShopFiles = {
    {"inventory.json", {"products", "inventory"}},
    {"sales.json", {"sales", "returns"}},
    {"purchases.json", {"purchases", "purchaseOrders", "goodsReceipts", "supplierNotes", "suppliers"}},
    {"customers.json", {"customers", "credits", "creditEntries"}},
    {"expenses.json", {"expenses"}},
    {"staff.json", {"staff", "attendance"}},
};

// Each journal is read with a query of its own for its lines. Journals of the same entry_ms fall
// back to id order, so they do not change places between exports. Amounts leave as strings of
// whole paise, and a line with no party keeps a JSON null rather than an empty text.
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

// False when the organisation is not found, its modules text does not parse (parsing is told not
// to throw, and the discarded value is no object), or "accounts" is absent.
bool books_enabled(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT enabled_modules FROM organizations WHERE id = ?", {org_id});
    if (!row) return false;
    const Json modules = Json::parse(row->text(0), nullptr, false);
    return modules.is_object() && modules.value("accounts", false) == true;
}

Reply data_export(Call& call) {
    const OrgContext org = require_organization(call, BranchHeader::Ignored);
    // Checked before the tables are ensured or a record is read, so a refused call does none of
    // the export's work.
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
        // Must come before books_json, which reads only the journal tables: whatever is posted
        // here is then in the file.
        post_books_documents(db, org.org_id, call.service.now_ms());
        zip.add("books.json", books_json(db, org.org_id).dump(2));
        files.push_back("books.json");
    }
    auto name = db.row("SELECT name FROM organizations WHERE id = ?", {org.org_id});
    // Added last, once the list of files is complete; the manifest does not list itself.
    zip.add("manifest.json", Json{{"organizationId", org.org_id},
                                  {"organizationName", name ? name->text(0) : std::string()},
                                  {"exportedAt", sync_iso_time(call.service.now_ms())},
                                  {"files", files}}
                                 .dump(2));

    Reply reply;
    reply.body = zip.finish();
    reply.content_type = "application/zip";
    reply.header("Content-Disposition", "attachment; filename=\"data-export.zip\"");
    // The body is the business's own records, so no cache on the way may keep a copy.
    reply.header("Cache-Control", "no-store");
    return reply;
}

}  // namespace

void add_data_export_routes(Router& router) { router.add("POST", "/api/v1/user/data-export", data_export); }

}  // namespace kx::cloud::shop
