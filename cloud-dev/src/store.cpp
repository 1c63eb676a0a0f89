/*
 * Opens the service's database file, creating and filling it from a JSON seed when there is none
 * of the current layout. The seed is first built in an in-memory database and then copied to disk
 * whole; that same database can be kept as the template that reset copies back. Seeding writes the
 * plain rows in one transaction, then replays the week's bills and generates history after the
 * commit. Bad seed data comes back as a failed Status, while SQLite errors are thrown and turned
 * into one by open and reset.
 */
#include "store.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>

#include "accounts.hpp"
#include "books_ledger.hpp"
#include "checkout_benefits.hpp"
#include "kx_shell_constants.hpp"
#include "ops_routes.hpp"
#include "org_user_code.hpp"
#include "secrets.hpp"
#include "shop_bill_routes.hpp"
#include "shop_records.hpp"
#include "shop_project_routes.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"
#include "purchase_posting.hpp"
#include "report_figures.hpp"
#include "shop_floor_routes.hpp"

namespace kx::cloud {

namespace {

// The tables are created without IF NOT EXISTS, so this runs once, on an empty database. Times
// written here by the seed are Unix seconds, unlike the milliseconds handed to the sync and shop
// functions. A change of layout needs a new Store::kSchemaVersion, because open compares that
// number alone and never looks at the tables themselves.
constexpr const char* kSchema = R"SQL(
CREATE TABLE users(
  id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL, phone TEXT,
  password_hash TEXT, email_verified INTEGER NOT NULL DEFAULT 0, totp_secret TEXT,
  google_linked INTEGER NOT NULL DEFAULT 0, is_platform_admin INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE TABLE organizations(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, business_type TEXT NOT NULL, shop_sector TEXT,
  enable_staff INTEGER NOT NULL DEFAULT 0, enabled_modules TEXT NOT NULL DEFAULT '{}',
  settings TEXT NOT NULL DEFAULT '{}', timezone TEXT NOT NULL DEFAULT 'Asia/Kolkata',
  created_at INTEGER NOT NULL);
CREATE TABLE branches(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL REFERENCES organizations(id), code TEXT NOT NULL,
  name TEXT NOT NULL, is_default INTEGER NOT NULL DEFAULT 0, position INTEGER NOT NULL DEFAULT 0,
  UNIQUE(org_id, code));
CREATE TABLE staff(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL REFERENCES organizations(id), name TEXT NOT NULL,
  email TEXT, phone TEXT, designation TEXT, branch_id TEXT REFERENCES branches(id),
  access TEXT NOT NULL DEFAULT '{}', join_code TEXT UNIQUE, user_id TEXT REFERENCES users(id));
CREATE TABLE members(
  org_id TEXT NOT NULL REFERENCES organizations(id), user_id TEXT NOT NULL REFERENCES users(id),
  role TEXT NOT NULL, staff_id TEXT REFERENCES staff(id), branch_id TEXT REFERENCES branches(id),
  joined_at INTEGER NOT NULL, PRIMARY KEY(org_id, user_id));
CREATE TABLE invitations(
  token_hash TEXT PRIMARY KEY, org_id TEXT NOT NULL REFERENCES organizations(id), email TEXT NOT NULL,
  role TEXT NOT NULL, purpose TEXT NOT NULL, staff_id TEXT REFERENCES staff(id),
  expires_at INTEGER NOT NULL, accepted_at INTEGER);
CREATE TABLE sessions(
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), kind TEXT NOT NULL,
  active_org_id TEXT, cookie_hash TEXT UNIQUE, expires_at INTEGER NOT NULL, revoked_at INTEGER,
  created_at INTEGER NOT NULL);
CREATE TABLE access_tokens(
  token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL REFERENCES sessions(id), expires_at INTEGER NOT NULL);
CREATE TABLE refresh_tokens(
  token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL REFERENCES sessions(id), expires_at INTEGER NOT NULL,
  replaced_at INTEGER);
CREATE TABLE mfa_challenges(
  token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0, used_at INTEGER);
CREATE TABLE link_tokens(
  token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, user_id TEXT NOT NULL REFERENCES users(id),
  expires_at INTEGER NOT NULL, used_at INTEGER);
CREATE TABLE google_states(
  token_hash TEXT PRIMARY KEY, flow TEXT NOT NULL, callback_url TEXT NOT NULL, expires_at INTEGER NOT NULL,
  used_at INTEGER);
CREATE TABLE google_codes(
  token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), callback_url TEXT NOT NULL,
  expires_at INTEGER NOT NULL, used_at INTEGER);
CREATE TABLE idempotency(
  caller TEXT NOT NULL, org_id TEXT NOT NULL, key TEXT NOT NULL, method TEXT NOT NULL, path TEXT NOT NULL,
  body_hash TEXT NOT NULL, status INTEGER NOT NULL, content_type TEXT NOT NULL, body TEXT NOT NULL,
  created_at INTEGER NOT NULL, PRIMARY KEY(caller, org_id, key));
CREATE TABLE attempts(bucket TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX attempts_by_bucket ON attempts(bucket, at);
CREATE TABLE mail(
  id INTEGER PRIMARY KEY AUTOINCREMENT, to_addr TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,
  body TEXT NOT NULL, link TEXT, created_at INTEGER NOT NULL);
CREATE TABLE projects(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL REFERENCES organizations(id), name TEXT NOT NULL,
  work_order_number TEXT, contract_amount_paise INTEGER NOT NULL DEFAULT 0);
CREATE TABLE project_invitations(
  token_hash TEXT PRIMARY KEY, project_id TEXT NOT NULL REFERENCES projects(id),
  needs_approval INTEGER NOT NULL DEFAULT 1, expires_at INTEGER NOT NULL);
CREATE TABLE project_partners(
  project_id TEXT NOT NULL REFERENCES projects(id), user_id TEXT NOT NULL REFERENCES users(id),
  status TEXT NOT NULL, requested_at INTEGER NOT NULL, PRIMARY KEY(project_id, user_id));
CREATE TABLE app_versions(
  platform TEXT PRIMARY KEY, latest TEXT NOT NULL, min_required TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '');
)SQL";

// Whole seconds; callers multiply by 1000 where milliseconds are wanted.
int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing key and a value of another type both give the fallback. A required column therefore
// receives an empty string rather than NULL, and its NOT NULL constraint does not notice the gap.
std::string str(const nlohmann::json& j, const char* key, const std::string& fallback = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The counterpart of str for nullable columns: an absent or non-string value is bound as NULL,
// while an empty string stays an empty string.
std::optional<std::string> opt_str(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Only a JSON true counts; 1 and "true" both read as false.
bool flag(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Gives the JSON text for columns that hold an object. Anything but an object becomes "{}", the
// same value as those columns' default.
std::string object_text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? it->dump() : "{}";
}

// Bills of the days before the start, each `minutesAgo` back, made by the user `createdBy`: they
// go through the same push a device's bill takes, so they are numbered in the series, take their
// stock and come down to devices like any other bill.
// The demo week as the shop lived it, oldest first: bills pushed as a device pushes them
// ("sale.create"), returns and exchanges against them ("return.create", the stock coming back
// with them), and the owner's corrections of a bill's sales staff ("sale.staff").
Status seed_week_bills(Database& db, const std::string& org, const nlohmann::json& bills, int64_t now_ms) {
    // An organisation without week bills is no error, and returns before the sync tables are
    // created on its account.
    if (!bills.is_array() || bills.empty()) return ok_status();
    ensure_sync_schema(db);
    // Pointers spare copying each bill; they stay valid because bills is not changed while they
    // are in use.
    std::vector<const nlohmann::json*> oldest_first;
    for (const auto& bill : bills) oldest_first.push_back(&bill);
    // A larger minutesAgo is further back and goes first, so a sale exists before the return that
    // names it. The sort is stable: for equal ages the order of the seed decides, and a sale
    // listed before its return stays before it.
    std::stable_sort(oldest_first.begin(), oldest_first.end(), [](const auto* a, const auto* b) {
        return a->value("minutesAgo", 0) > b->value("minutesAgo", 0);
    });
    for (const nlohmann::json* bill : oldest_first) {
        const std::string id = str(*bill, "id");
        const std::string user = str(*bill, "createdBy");
        const std::string kind = str(*bill, "kind", "sale.create");
        if (id.empty() || user.empty()) return fail("a seeded bill needs an id and its maker (createdBy)");
        nlohmann::json payload = *bill;
        // These keys steer the seeding and are not part of the record. branchId is not removed, so
        // it stays in the payload as well as going into the sync context.
        for (const char* key : {"id", "minutesAgo", "createdBy", "kind"}) payload.erase(key);
        // Minutes to milliseconds: a minutesAgo of 90 puts the record 5,400,000 ms before now_ms.
        const int64_t at = now_ms - bill->value("minutesAgo", int64_t{0}) * 60'000;
        const nlohmann::json creator = user_creator(db, user);
        if (kind == "sale.staff") {
            try {
                // A correction is recorded directly rather than pushed. It reports refusal by
                // throwing ApiFailure, which is caught here so that the message can name the
                // seeded record; other exceptions travel on to the caller.
                shop::record_staff_correction(db, org, str(payload, "saleId"), opt_str(payload, "staffId"),
                                              opt_str(payload, "reason"), str(creator, "name"), at);
            } catch (const ApiFailure& failure) {
                return fail("seeded staff correction " + id + ": " + failure.message);
            }
            continue;
        }
        if (kind == "whatsapp.message") {
            // A bill sent to its customer on WhatsApp, as the shop's log lists it.
            const auto sale = shop::doc(db, org, "sales", str(payload, "saleId"));
            // The sale is looked up among the stored documents, so it must come earlier in the
            // sorted order than the message about it.
            if (!sale) return fail("seeded WhatsApp message " + id + " names no seeded bill");
            shop::record_whatsapp_message(db, org, id, sale->value("billNumber", nlohmann::json()),
                                          sale->value("customerPhone", nlohmann::json()), str(payload, "status", "QUEUED"),
                                          payload.value("errorMessage", nlohmann::json()), at);
            continue;
        }
        // Both kinds handled above have already continued, so what is left must be one that
        // sync_push is given.
        if (kind != "sale.create" && kind != "return.create") return fail("seeded record " + id + " has an unknown kind");
        payload["clientCreatedAt"] = sync_iso_time(at);
        if (kind == "return.create") payload["createdBy"] = creator;
        // The context carries the record's own past time instead of now_ms, matching the
        // clientCreatedAt set in the payload.
        SyncContext ctx{db, org, opt_str(*bill, "branchId"), at, false, creator};
        const nlohmann::json pushed =
            sync_push(ctx, {{"items", nlohmann::json::array({{{"id", id}, {"kind", kind}, {"payload", payload}}})}});
        // One item was pushed, so the first result is the answer to it.
        const nlohmann::json& result = pushed["results"].at(0);
        // A refused item is reported inside the result, so without this test a faulty seed record
        // would go missing unnoticed.
        if (result.value("status", "") == "error") return fail("seeded record " + id + ": " + result.value("error", ""));
    }
    return ok_status();
}

}  // namespace

void create_schema(Database& db) {
    db.exec(kSchema);
    db.exec("PRAGMA user_version = " + std::to_string(Store::kSchemaVersion));
}

// Parents are inserted before the rows that refer to them (users, then organisations, branches,
// staff and members), since foreign keys are enforced at each statement. A return before the
// commit rolls everything back through tx. A failure after it leaves the committed rows in place,
// so the caller has to discard the database, as open does with its in-memory one.
Status seed_database(Database& db, const nlohmann::json& seed, const std::optional<std::string>& sealing_key) {
    const int64_t now = unix_now();
    Transaction tx(db);
    for (const auto& u : seed.value("users", nlohmann::json::array())) {
        // Stays empty for a user without a password, which stores NULL in password_hash.
        std::optional<std::string> hash;
        if (auto password = opt_str(u, "password")) {
            hash = secrets::hash_password(*password);
            if (!hash) return fail("cannot hash a demo password");
        }
        // A user counts as verified unless the seed says otherwise, the reverse of the column's
        // own default of 0.
        db.run("INSERT INTO users(id, email, name, phone, password_hash, email_verified, totp_secret, "
               "is_platform_admin, created_at) VALUES(?,?,?,?,?,?,?,?,?)",
               {str(u, "id"), str(u, "email"), str(u, "name"), opt_str(u, "phone"), hash,
                u.value("emailVerified", true), opt_str(u, "totpSecret"), flag(u, "isPlatformAdmin"), now});
    }
    for (const auto& o : seed.value("organizations", nlohmann::json::array())) {
        const std::string org = str(o, "id");
        db.run("INSERT INTO organizations(id, name, business_type, shop_sector, enable_staff, enabled_modules, "
               "settings, timezone, created_at) VALUES(?,?,?,?,?,?,?,?,?)",
               {org, str(o, "name"), str(o, "businessType", "CONTRACTOR"), opt_str(o, "shopSector"),
                flag(o, "enableStaff"), object_text(o, "enabledModules"), object_text(o, "settings"),
                str(o, "timezone", "Asia/Kolkata"), now});
        // Branches are numbered from 0 in the order the seed lists them.
        int position = 0;
        for (const auto& b : o.value("branches", nlohmann::json::array())) {
            db.run("INSERT INTO branches(id, org_id, code, name, is_default, position) VALUES(?,?,?,?,?,?)",
                   {str(b, "id"), org, str(b, "code"), str(b, "name"), flag(b, "isDefault"), position++});
            // The organisation's staff rows do not exist yet at this point, so the head is passed
            // on as a bare id.
            if (auto head = opt_str(b, "headStaffId")) shop::set_branch_head(db, org, str(b, "id"), head);
        }
        for (const auto& s : o.value("staff", nlohmann::json::array())) {
            db.run("INSERT INTO staff(id, org_id, name, email, phone, designation, branch_id, access, join_code) "
                   "VALUES(?,?,?,?,?,?,?,?,?)",
                   {str(s, "id"), org, str(s, "name"), opt_str(s, "email"), opt_str(s, "phone"),
                    opt_str(s, "designation"), opt_str(s, "branchId"), object_text(s, "access"),
                    opt_str(s, "joinCode")});
        }
        for (const auto& m : o.value("members", nlohmann::json::array())) {
            db.run("INSERT INTO members(org_id, user_id, role, staff_id, branch_id, joined_at) VALUES(?,?,?,?,?,?)",
                   {org, str(m, "userId"), str(m, "role"), opt_str(m, "staffId"), opt_str(m, "branchId"), now});
            // The staff row was inserted without a user. The membership supplies the link, so that
            // members.staff_id and staff.user_id point at each other.
            if (auto staff = opt_str(m, "staffId"))
                db.run("UPDATE staff SET user_id = ? WHERE id = ?", {str(m, "userId"), *staff});
        }
        for (const auto& i : o.value("invitations", nlohmann::json::array())) {
            // Without expiresInDays an invitation lasts 30 days, which adds 30 * 86400 = 2,592,000
            // seconds to now.
            const int64_t days = i.value("expiresInDays", 30);
            // The table keeps the SHA-256 of the token, so the token itself can be read only in
            // the seed.
            db.run("INSERT INTO invitations(token_hash, org_id, email, role, purpose, staff_id, expires_at) "
                   "VALUES(?,?,?,?,?,?,?)",
                   {secrets::sha256_hex(str(i, "token")), org, str(i, "email"), str(i, "role", "CASHIER"),
                    str(i, "purpose", "member"), opt_str(i, "staffId"), now + days * 86400});
        }
        // The shop's synchronised records (stock, products, customers) as a device would pull
        // them: the demo shop is one a newcomer can bill in straight away.
        const nlohmann::json records = o.value("records", nlohmann::json::object());
        if (!records.empty()) ensure_sync_schema(db);
        // Each key of records names a document store and holds the list of its records, as in
        // {"products": [...]}.
        for (const auto& [store, list] : records.items()) {
            for (const auto& record : list) {
                const std::string id = str(record, "id");
                // The id is part of what the document is stored under. This return also rolls back
                // every row written so far.
                if (id.empty()) return fail("a seeded " + store + " record has no id");
                nlohmann::json data = record;
                // Overwrites an orgId given in the seed, so a record always belongs to the
                // organisation it is listed under.
                data["orgId"] = org;
                // A createdAt that is absent, not a string or not parseable falls back to the time
                // of seeding, in milliseconds.
                const auto created = record.contains("createdAt") && record["createdAt"].is_string()
                                         ? sync_parse_time(record["createdAt"].get<std::string>())
                                         : std::nullopt;
                put_sync_doc(db, org, store, id, std::move(data), created.value_or(now * 1000),
                             sync_stamp(db, now * 1000));
            }
        }
        // The functions called from here to the commit run inside tx. They must not begin a
        // transaction of their own on this connection, and an exception from one of them undoes
        // the whole seed.
        shop::seed_checkout_demo(db, org, o);
        shop::seed_expense_demo(db, org, o, now * 1000);
        shop::seed_payroll_demo(db, org, o, now * 1000);
        // The retail bills' unlock code of the demo shop, kept as its hash like any other.
        if (auto code = opt_str(o, "retailUnlockCode")) {
            // The tables are made sure of first, because the code is stored in the next step and
            // an organisation may be the first to need them.
            shop::ensure_shop_tables(db);
            user_code::store(db, sealing_key, org, *code);
        }
        // The demo shop's supplier bills, on the stock above.
        for (const auto& p : o.value("purchases", nlohmann::json::array())) {
            // Purchases come after the records loop, so the stock they refer to has already been
            // written.
            SyncContext ctx{db, org, opt_str(p, "branchId"), now * 1000};
            purchases::seed_posted(ctx, str(p, "id"), p, sync_stamp(db, now * 1000));
        }
        for (const auto& p : o.value("projects", nlohmann::json::array())) {
            const std::string project = str(p, "id");
            db.run("INSERT INTO projects(id, org_id, name, work_order_number, contract_amount_paise) VALUES(?,?,?,?,?)",
                   {project, org, str(p, "name"), opt_str(p, "workOrderNumber"), p.value("contractAmountPaise", int64_t{0})});
            // Nested under the project insert because project_invitations refers to the project
            // row. An invitation needs approval unless the seed turns that off.
            for (const auto& i : p.value("invitations", nlohmann::json::array())) {
                const int64_t days = i.value("expiresInDays", 30);
                db.run("INSERT INTO project_invitations(token_hash, project_id, needs_approval, expires_at) "
                       "VALUES(?,?,?,?)",
                       {secrets::sha256_hex(str(i, "token")), project, i.value("needsApproval", true),
                        now + days * 86400});
            }
        }
        shop::seed_project_demo(db, org, o, now * 1000);
        shop::seed_floor_demo(db, org, o, now * 1000);
        shop::seed_books_controls_demo(db, org, o, now * 1000);
        shop::seed_books_asset_demo(db, org, o, now * 1000);
        shop::seed_books_bank_demo(db, org, o, now * 1000);
    }
    // Seeded once for the whole service, not for each organisation.
    seed_ops_audit(db, seed.value("opsAudit", nlohmann::json::array()), now * 1000);
    const nlohmann::json versions = seed.value("appVersion", nlohmann::json::object());
    // Both platforms get a row even when the seed has no appVersion: latest then becomes kVersion,
    // min_required "1.0.0" and the notes an empty string.
    for (const char* platform : {"desktop", "android"}) {
        const nlohmann::json v = versions.value(platform, nlohmann::json::object());
        db.run("INSERT INTO app_versions(platform, latest, min_required, notes) VALUES(?,?,?,?)",
               {platform, str(v, "latest", shell_constants::kVersion), str(v, "minRequired", "1.0.0"),
                str(v, "notes")});
    }
    // Has to happen before the bills are pushed, because SQLite would refuse their BEGIN while
    // this transaction is open.
    tx.commit();
    // After the shop is in place: each bill is pushed in its own transaction, as a device's is.
    for (const auto& o : seed.value("organizations", nlohmann::json::array()))
        if (auto s = seed_week_bills(db, str(o, "id"), o.value("weekBills", nlohmann::json::array()), now * 1000); !s)
            return s;
    // The past before the shop opened here, the same every time (seed 1).
    for (const auto& o : seed.value("organizations", nlohmann::json::array()))
        if (const int days = o.value("historyDays", 0); days > 0) {
            // Reached only for a positive historyDays; the tables may not exist yet if nothing
            // earlier in this organisation's seed needed them.
            shop::ensure_shop_tables(db);
            shop::generate_demo_history(db, str(o, "id"), days, 1);
            shop::seed_books_demo_parties(db, str(o, "id"), now * 1000);
        }
    return ok_status();
}

// Takes ownership of both databases. seeded may be null, and reset then has nothing to restore.
Store::Store(std::unique_ptr<Database> db, std::unique_ptr<Database> seeded)
    : m_db(std::move(db)), m_seeded(std::move(seeded)) {}

// Returns a ready store, or a failure holding the message of whatever was thrown. An existing file
// of the right version keeps its data, and the seed is then used only to build the template, if
// one is asked for.
Result<std::unique_ptr<Store>> Store::open(const std::filesystem::path& data_dir, const nlohmann::json& seed,
                                           bool keep_template) {
    try {
        const auto path = data_dir / "cloud.sqlite";
        if (std::filesystem::exists(path)) {
            int version = 0;
            {
                // The block closes this connection before the rename below, so the file is not
                // moved while SQLite has it open.
                Database existing(path.string());
                version = static_cast<int>(existing.row("PRAGMA user_version")->integer(0));
            }
            // Any difference counts, a newer version as well as an older one. A file stamped 3
            // under another current version is renamed to cloud.sqlite.v3.bak, which replaces an
            // earlier file of that name.
            if (version != kSchemaVersion) {
                auto aside = path;
                aside += ".v" + std::to_string(version) + ".bak";
                std::filesystem::rename(path, aside);
                std::cerr << "cloud-dev: " << path.string() << " had another layout; kept it as " << aside.string()
                          << " and seeded a new one\n";
            }
        }
        // Must be read before the next line, which creates the file. It is also true when an old
        // file has just been moved aside.
        const bool fresh = !std::filesystem::exists(path);
        auto db = std::make_unique<Database>(path.string());
        // Password hashes and session records are nobody else's business.
        ::chmod(path.c_str(), 0600);
        // This setting belongs to the connection and is not stored in the file, so it is repeated
        // at each open.
        db->exec("PRAGMA synchronous = NORMAL");
        std::unique_ptr<Database> seeded;
        // Seeding happens in memory, so a seed that fails halfway leaves no partly filled tables
        // on disk. With an existing file and keep_template, the template is built but the file is
        // left alone.
        if (fresh || keep_template) {
            seeded = std::make_unique<Database>(":memory:");
            create_schema(*seeded);
            if (auto s = seed_database(*seeded, seed, user_code::sealing_key(data_dir)); !s) return std::move(s).take_error();
            // The copy takes the whole database, including the user_version that create_schema
            // stamped, so the next open recognises the file.
            if (fresh) db->copy_from(*seeded);
        }
        if (!keep_template) seeded.reset();
        return std::unique_ptr<Store>(new Store(std::move(db), std::move(seeded)));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// Overwrites the live data with the template and leaves the template unchanged, so it can be
// repeated. Restored times date from the seeding in open, not from the moment of the reset.
Status Store::reset() {
    if (!m_seeded) return fail("no seeded state to restore");
    try {
        m_db->copy_from(*m_seeded);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return ok_status();
}

}  // namespace kx::cloud
