// The synchronisation calls over HTTP, and the test controls that shape their answers.
#include <utility>

#include "accounts.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// Caps how many ids one call may name through repeated inventoryId parameters, so the list handed
// on in the query stays bounded.
constexpr size_t kMaxInventoryIds = 5000;

// A synchronisation call of a member: its changes checked one by one as their online routes
// check them, and only what it could read online handed back.
SyncContext context_for(Call& call, const OrgContext& org) {
    // The first members are filled by position, so their order here has to follow the order in
    // which SyncContext declares them. The clock is read once, and that one time goes with the
    // context through the whole call.
    SyncContext ctx{call.db(), org.org_id, org.branch_id, call.service.now_ms(), false,
                    user_creator(call.db(), org.who.user_id)};
    ctx.held_branch = org.held_branch;
    ctx.admit = shop::change_gate(call.db(), org);
    ctx.view = shop::record_view(call.db(), org);
    return ctx;
}

// A missing or empty parameter gives the fallback, which is not itself checked against lo and hi.
// Both bounds are inclusive. Text that is no number, or too large for an int, makes stoi throw;
// the catch swallows that so it ends in the same 400 as a value out of range.
int int_param(Call& call, const char* name, int fallback, int lo, int hi) {
    const std::string text = call.query(name);
    if (text.empty()) return fallback;
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        // stoi stops at the first character it can't use, so "12abc" would pass as 12; comparing
        // used (2) with the length (5) turns it away.
        if (used == text.size() && value >= lo && value <= hi) return value;
    } catch (const std::exception&) {
    }
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(name) + " is out of range"};
}

SyncPullQuery pull_query(Call& call) {
    SyncPullQuery query;
    const std::string since = call.query("since");
    // Without a since parameter since_ms stays unset. A text that is present but unreadable is
    // refused, so that a mistyped time is not taken for a missing one.
    if (!since.empty()) {
        query.since_ms = sync_parse_time(since);
        if (!query.since_ms) throw ApiFailure{400, "VALIDATION_ERROR", "since must be an ISO time"};
    }
    query.window_days = int_param(call, "windowDays", 3650, 1, 36500);
    const std::string full = call.query("fullCatalog");
    // Only these two exact spellings switch it on; other text, "TRUE" included, counts as false
    // and raises no error.
    query.full_catalog = full == "1" || full == "true";
    query.inventory_limit = int_param(call, "inventoryLimit", 1000, 1, 5000);
    if (const std::string cursor = call.query("inventoryCursor"); !cursor.empty()) query.inventory_cursor = cursor;
    // The parameter may be repeated, once for each id, so the whole range of entries under that
    // name is walked.
    const auto [first, last] = call.request.params.equal_range("inventoryId");
    for (auto it = first; it != last; ++it) {
        // The limit is tested before the entry is looked at: once 5000 ids are held, one more
        // parameter fails the call even if it is empty. Before that, empty entries are skipped and
        // don't count.
        if (query.inventory_ids.size() >= kMaxInventoryIds)
            throw ApiFailure{400, "VALIDATION_ERROR", "Too many inventoryId parameters"};
        if (!it->second.empty()) query.inventory_ids.push_back(it->second);
    }
    return query;
}

// The organisation is resolved first because the context is built from it; the other member calls
// below keep the same order.
Reply push(Call& call) {
    const OrgContext org = require_organization(call);
    SyncContext ctx = context_for(call, org);
    return Reply::data(sync_push(ctx, call.body()));
}

Reply drain(Call& call) {
    const OrgContext org = require_organization(call);
    SyncContext ctx = context_for(call, org);
    return Reply::data(sync_drain(ctx));
}

Reply changes(Call& call) {
    const OrgContext org = require_organization(call);
    SyncContext ctx = context_for(call, org);
    // The parameters are read after the organisation is resolved, so a malformed query is reported
    // only to a caller who got past that step.
    return Reply::data(sync_changes(ctx, pull_query(call)));
}

Reply pull(Call& call) {
    const OrgContext org = require_organization(call);
    SyncContext ctx = context_for(call, org);
    return Reply::data(sync_pull(ctx, pull_query(call)));
}

Reply status(Call& call) {
    const OrgContext org = require_organization(call);
    SyncContext ctx = context_for(call, org);
    return Reply::data(books_status(ctx));
}

// Test controls name an organisation by its identifier, in the body or the query; without one,
// the demo shop.
std::string control_org(Call& call, const nlohmann::json& body) {
    // An identifier in the body wins over one in the query. The is_object test is needed because
    // value() throws on JSON that is not an object; such a body counts as naming no organisation.
    std::string org = body.is_object() ? body.value("orgId", std::string()) : std::string();
    if (org.empty()) org = call.query("orgId");
    return control_org_or_demo(call.db(), std::move(org));
}

Reply add_fault(Call& call) { return Reply::data({{"id", add_sync_fault(call.db(), call.body())}}, 201); }

Reply clear_faults(Call& call) {
    clear_sync_faults(call.db());
    return Reply::data({{"ok", true}});
}

Reply seed_inventory(Call& call) {
    const nlohmann::json& body = call.body();
    // Resolving the organisation first means an unknown identifier ends in a 404 before anything
    // is seeded.
    const std::string org = control_org(call, body);
    return Reply::data({{"created", seed_sync_inventory(call.db(), org, body, call.service.now_ms())}}, 201);
}

// The empty object stands in for a body, so here only the query can name the organisation.
Reply summary(Call& call) { return Reply::data(sync_summary(call.db(), control_org(call, nlohmann::json::object()))); }

// The outcomes add_sync_fault accepts. Its error message spells out the same list, so a new
// outcome has to be added in both places.
const std::vector<std::string> kFaultOutcomes = {"STOCK_CONFLICT", "NOT_ENOUGH_STOCK", "DB_LOCKED", "ERROR", "MISSING"};

}  // namespace

// Returns the identifier of an organisation that exists, or throws a 404. An empty one is replaced
// by the organisation created earliest, with the id deciding between equal times so that the
// choice is repeatable.
std::string control_org_or_demo(Database& db, std::string org_id) {
    if (org_id.empty()) {
        auto first = db.row("SELECT id FROM organizations ORDER BY created_at, id LIMIT 1");
        if (!first) throw ApiFailure{404, "NOT_FOUND", "No organisation"};
        org_id = first->text(0);
    }
    if (!db.row("SELECT 1 FROM organizations WHERE id = ?", {org_id}))
        throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    return org_id;
}

void add_sync_routes(Router& router) {
    router.add("POST", "/api/v1/sync/push", push);
    router.add("POST", "/api/v1/sync/outbox/drain", drain);
    router.add("GET", "/api/v1/sync/changes", changes);
    router.add("GET", "/api/v1/sync/pull", pull);
    router.add("GET", "/api/v1/books/status", status);
}

// Registered apart from add_sync_routes: calling that function alone leaves the router without
// these controls.
void add_sync_test_routes(Router& router) {
    router.add("POST", "/_test/sync/faults", add_fault);
    router.add("DELETE", "/_test/sync/faults", clear_faults);
    router.add("POST", "/_test/sync/inventory", seed_inventory);
    router.add("GET", "/_test/sync/summary", summary);
}

// Stores one rule for a fault and returns its row id. Problems are noted on the reader as they are
// found, and finish() comes before the insert so that they are settled before a row is written.
int64_t add_sync_fault(Database& db, const nlohmann::json& spec) {
    ensure_sync_schema(db);
    BodyReader reader(spec);
    const std::string outcome = reader.text("outcome", {.min = 1, .max = 40});
    const auto client_id = reader.optional_text("clientId", {.max = 100});
    const auto kind = reader.optional_text("kind", {.max = 60});
    const auto code = reader.optional_text("code", {.max = 60});
    const auto message = reader.optional_text("message", {.max = 500, .trim = false});
    const bool applied = reader.flag("applied", true);
    // Stored as the rule's remaining count. Left out, it is 1; a negative number means the rule
    // has no end, and 0 is refused.
    int64_t times = 1;
    if (spec.contains("times")) {
        // The type is tested before the value is read, since get() throws on a string or other
        // non-number.
        if (!spec["times"].is_number_integer() || spec["times"].get<int64_t>() == 0)
            reader.issue("times", "custom", "times must be a whole number other than 0 (negative: always)");
        else
            times = spec["times"].get<int64_t>();
    }
    if (std::find(kFaultOutcomes.begin(), kFaultOutcomes.end(), outcome) == kFaultOutcomes.end())
        reader.issue("outcome", "custom", "outcome must be STOCK_CONFLICT, NOT_ENOUGH_STOCK, DB_LOCKED, ERROR or MISSING");
    reader.finish();
    db.run("INSERT INTO sync_faults(client_id, kind, outcome, code, message, applied, remaining) VALUES(?,?,?,?,?,?,?)",
           {client_id, kind, outcome, code, message, applied, times});
    // Has to follow the insert directly on the same connection, because another insert in between
    // would change the answer.
    return db.row("SELECT last_insert_rowid()")->integer(0);
}

// The tables are created first so that clearing also works on a database where no synchronisation
// call has run yet; a DELETE on a missing table would fail.
void clear_sync_faults(Database& db) {
    ensure_sync_schema(db);
    db.run("DELETE FROM sync_faults");
}

namespace {

// The generated catalogue's product words and pack sizes, for a list a search can narrow.
const char* const kSeedWords[] = {"Basmati", "Toor", "Masoor", "Sugar", "Jaggery", "Ghee", "Soap", "Shampoo",
                                  "Biscuit", "Tea", "Coffee", "Poha", "Besan", "Salt", "Oil", "Rava"};
// Ten sizes, matching the limit of 10 on variantsPerProduct: the index i % per_product then stays
// within the array. Raising that limit needs more entries here.
const char* const kSeedSizes[] = {"250 g", "500 g", "1 kg", "2 kg", "5 kg", "10 kg", "100 g", "200 g", "50 g", "20 kg"};

// Pads with zeros on the left, so 42 becomes "000042". Seeding stops at row 99999, so every number
// has the same width and ids sort as text in numeric order.
std::string six_digits(int n) {
    std::string number = std::to_string(n);
    while (number.size() < 6) number.insert(number.begin(), '0');
    return number;
}

}  // namespace

// Writes count inventory rows and the products they belong to, in one transaction. Ids depend only
// on the prefix and the running number, so a second run with the same prefix names the same
// records again.
int seed_sync_inventory(Database& db, const std::string& org_id, const nlohmann::json& spec, int64_t now_ms) {
    ensure_sync_schema(db);
    BodyReader reader(spec);
    const std::string prefix = reader.optional_text("prefix", {.max = 40}).value_or("inv-");
    const auto branch = reader.optional_text("branchId", {.max = 100});
    int count = 0;
    int per_product = 0;  // 0: one bare row per product, named "Item n", every price ₹10
    double quantity = 100;
    // The order of the tests matters: reading a missing key of a const JSON object is undefined,
    // and get() throws on the wrong type. Unlike the other settings, count has no default, so
    // leaving it out is an error.
    if (!spec.contains("count") || !spec["count"].is_number_integer() || spec["count"].get<int>() < 1 ||
        spec["count"].get<int>() > 100000)
        reader.issue("count", "custom", "count must be 1 to 100000");
    else
        count = spec["count"].get<int>();
    if (spec.contains("variantsPerProduct")) {
        if (!spec["variantsPerProduct"].is_number_integer() || spec["variantsPerProduct"].get<int>() < 1 ||
            spec["variantsPerProduct"].get<int>() > 10)
            reader.issue("variantsPerProduct", "custom", "variantsPerProduct must be 1 to 10");
        else
            per_product = spec["variantsPerProduct"].get<int>();
    }
    if (spec.contains("quantity")) {
        if (!spec["quantity"].is_number()) reader.issue("quantity", "custom", "quantity must be a number");
        else quantity = spec["quantity"].get<double>();
    }
    reader.finish();
    Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        const std::string number = six_digits(i);
        const std::string id = prefix + number;
        // With 3 variants per product, row 7 belongs to product 2 and takes size 1: "Masoor
        // 000002" in "500 g". Without variants each row is its own product, named "Item 000007".
        const int product_n = per_product > 0 ? i / per_product : i;
        const std::string product_number = six_digits(product_n);
        const std::string product_id = prefix + "prod-" + product_number;
        const std::string name = per_product > 0
                                     ? std::string(kSeedWords[product_n % 16]) + " " + product_number
                                     : "Item " + number;
        // The product record is written once, with its first variant: rows 0, 3, 6 and so on for 3
        // variants. Testing for 0 first keeps the remainder from dividing by zero.
        const bool first_of_product = per_product == 0 || i % per_product == 0;
        nlohmann::json product = {{"id", product_id}, {"name", name}, {"itemKind", "PRODUCT"}};
        if (first_of_product) {
            nlohmann::json record = {{"orgId", org_id}, {"name", name}, {"itemKind", "PRODUCT"}};
            if (per_product > 0) {
                record["hasVariants"] = per_product > 1;
                record["unit"] = "pcs";
                record["createdAt"] = "2026-01-01T00:00:00.000Z";
            }
            // Each record takes its own stamp, so a product is stamped before the inventory rows
            // that refer to it.
            put_sync_doc(db, org_id, "products", product_id, record, now_ms, sync_stamp(db, now_ms));
        }
        nlohmann::json row = {{"orgId", org_id},
                              {"branchId", branch ? nlohmann::json(*branch) : nlohmann::json()},
                              {"productId", product_id},
                              {"product", product},
                              {"name", name},
                              {"sku", "SKU-" + number},
                              {"barcode", "890" + number},
                              {"quantity", quantity},
                              {"stockVersion", 1},
                              {"sellPaise", "1000"},
                              {"sellingPricePaise", "1000"}};
        if (per_product > 0) {
            // A fixed pseudo-random price of ₹10 to ₹2,009 in whole rupees, the same on every run.
            const uint32_t mixed = static_cast<uint32_t>(i) * 2654435761u;
            const std::string paise = std::to_string((10 + (mixed >> 8) % 2000) * 100);
            row["sellPaise"] = paise;
            row["sellingPricePaise"] = paise;
            row["size"] = kSeedSizes[i % per_product];
        }
        put_sync_doc(db, org_id, "inventory", id, row, now_ms, sync_stamp(db, now_ms));
    }
    tx.commit();
    // Counts inventory rows, not products.
    return count;
}

// Records are rows, one per client id; applications add up their applied_count. Three sales with
// counts 1, 1 and 2 give 3 records and 4 applications, which shows that one was applied twice.
nlohmann::json sync_summary(Database& db, const std::string& org_id) {
    ensure_sync_schema(db);
    nlohmann::json by_kind = nlohmann::json::object();
    for (const auto& row : db.rows("SELECT kind, COUNT(*), SUM(applied_count) FROM sync_pushed WHERE org_id = ? "
                                   "GROUP BY kind ORDER BY kind",
                                   {org_id}))
        by_kind[row.text(0)] = {{"records", row.integer(1)}, {"applications", row.integer(2)}};
    // Every query passed in must have exactly one placeholder, for the organisation. COUNT returns
    // a row even when nothing matches, so the result can be read without a test.
    const auto count = [&](const std::string& sql) { return db.row(sql, {org_id})->integer(0); };
    // COUNT(DISTINCT) leaves out nulls, so fewer bill numbers than sale client ids means that
    // sales share a number or lack one.
    return {{"kinds", by_kind},
            {"sales", count("SELECT COUNT(*) FROM sync_docs WHERE org_id = ? AND store = 'sales'")},
            {"distinctSaleClientIds",
             count("SELECT COUNT(DISTINCT client_id) FROM sync_pushed WHERE org_id = ? AND kind = 'sale.create'")},
            {"distinctBillNumbers",
             count("SELECT COUNT(DISTINCT bill_number) FROM sync_pushed WHERE org_id = ? AND kind = 'sale.create'")},
            {"unposted", count("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0")},
            {"inventory", count("SELECT COUNT(*) FROM sync_docs WHERE org_id = ? AND store = 'inventory'")}};
}

}  // namespace kx::cloud
