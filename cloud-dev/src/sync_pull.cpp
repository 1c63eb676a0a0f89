// What devices read back: the change manifest, pull pages (with the catalogue in pages of stock
// rows), and the books status.
#include <regex>

#include "sync_docs.hpp"
#include "sync_service.hpp"
#include "purchase_posting.hpp"
#include "books_ledger.hpp"
#include "shop_records.hpp"

namespace kx::cloud {

namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kQuotaBytes = 512LL * 1024 * 1024;
// History lists honour the pull's window; the catalogue, customers and accounts are current state.
const std::vector<std::pair<const char*, bool>> kLists = {
    {"sales", true},      {"returns", true},   {"customers", false}, {"credits", false},
    {"creditEntries", true}, {"purchases", true}, {"expenses", true},  {"attendance", true},
};

// The record as the caller may read it, or nothing.
std::optional<nlohmann::json> seen_by_caller(SyncContext& ctx, const std::string& store, nlohmann::json record) {
    if (!ctx.view) return record;
    return ctx.view(store, std::move(record));
}

nlohmann::json docs_since(SyncContext& ctx, const std::string& store, const SyncPullQuery& query, bool windowed) {
    const int64_t window_start = ctx.now_ms - static_cast<int64_t>(query.window_days) * kDayMs;
    nlohmann::json out = nlohmann::json::array();
    for (const auto& row : ctx.db.rows("SELECT data FROM sync_docs WHERE org_id = ? AND store = ? AND updated_ms > ? "
                                       "AND created_ms >= ? ORDER BY updated_ms, id",
                                       {ctx.org_id, store, query.since_ms.value_or(-1), windowed ? window_start : INT64_MIN}))
        if (auto record = seen_by_caller(ctx, store, stored_object(row.text(0)))) out.push_back(std::move(*record));
    return out;
}

nlohmann::json staff_list(SyncContext& ctx) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& row : ctx.db.rows(
             "SELECT id, name, email, phone, designation, branch_id FROM staff WHERE org_id = ? ORDER BY name, id",
             {ctx.org_id}))
        out.push_back({{"id", row.text(0)},
                       {"name", row.text(1)},
                       {"email", row.optional_text(2) ? nlohmann::json(row.text(2)) : nlohmann::json()},
                       {"phone", row.optional_text(3) ? nlohmann::json(row.text(3)) : nlohmann::json()},
                       {"designation", row.optional_text(4) ? nlohmann::json(row.text(4)) : nlohmann::json()},
                       {"branchId", row.optional_text(5) ? nlohmann::json(row.text(5)) : nlohmann::json()}});
    // What the shop keeps beside a staff record (attendance code, wages, status) travels with it.
    for (auto& member : out)
        if (auto extra = get_sync_doc(ctx.db, ctx.org_id, "staff", member["id"].get<std::string>()))
            for (auto& [key, value] : extra->data.items())
                if (key != "id" && key != "orgId") member[key] = value;
    nlohmann::json seen = nlohmann::json::array();
    for (auto& member : out)
        if (auto record = seen_by_caller(ctx, "staff", std::move(member))) seen.push_back(std::move(*record));
    return seen;
}

nlohmann::json shop_settings(SyncContext& ctx) {
    auto row = ctx.db.row("SELECT settings FROM organizations WHERE id = ?", {ctx.org_id});
    const auto settings = stored_object(row ? row->text(0) : "{}");
    return settings.contains("shop") && settings["shop"].is_object() ? settings["shop"] : nlohmann::json::object();
}

// Rows of a store removed after the pull's cursor, as marks the caller may read (none without a
// cursor: a device that never pulled holds nothing to drop).
std::vector<nlohmann::json> removed_since(SyncContext& ctx, const char* store, const std::optional<int64_t>& since_ms) {
    std::vector<nlohmann::json> out;
    if (!since_ms) return out;
    for (auto& mark : removed_sync_docs_since(ctx.db, ctx.org_id, store, *since_ms))
        if (auto record = seen_by_caller(ctx, store, std::move(mark))) out.push_back(std::move(*record));
    return out;
}

std::vector<nlohmann::json> removed_stock_since(SyncContext& ctx, const std::optional<int64_t>& since_ms) {
    return removed_since(ctx, "inventory", since_ms);
}

int64_t tax_bill_seq(SyncContext& ctx) {
    auto row = ctx.db.row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = 'TAX' AND "
                          "fiscal_year = ?",
                          {ctx.org_id, sync_fiscal_year(ctx.now_ms)});
    return row ? row->integer(0) : 0;
}

}  // namespace

nlohmann::json sync_changes(SyncContext& ctx, const SyncPullQuery& query) {
    ensure_sync_schema(ctx.db);
    const int64_t since = query.since_ms.value_or(-1);
    bool any = false;
    if (!ctx.view) {
        any = ctx.db.row("SELECT 1 FROM sync_docs WHERE org_id = ? AND updated_ms > ? LIMIT 1", {ctx.org_id, since})
                  .has_value();
    } else {
        // Only what the caller could read counts as a change for it.
        for (const auto& row : ctx.db.rows("SELECT store, data FROM sync_docs WHERE org_id = ? AND updated_ms > ?",
                                           {ctx.org_id, since}))
            if (seen_by_caller(ctx, row.text(0), stored_object(row.text(1)))) {
                any = true;
                break;
            }
    }
    nlohmann::json inventory = nlohmann::json::array();
    for (const auto& row : ctx.db.rows("SELECT id, data FROM sync_docs WHERE org_id = ? AND store = 'inventory' AND "
                                       "updated_ms > ? ORDER BY id",
                                       {ctx.org_id, since}))
        if (!ctx.view || seen_by_caller(ctx, "inventory", stored_object(row.text(1)))) inventory.push_back(row.text(0));
    for (const auto& mark : removed_stock_since(ctx, query.since_ms)) {
        inventory.push_back(mark.value("id", ""));
        any = true;
    }
    if (!removed_since(ctx, "customers", query.since_ms).empty()) any = true;
    return {{"hasChanges", any}, {"inventoryIds", inventory}, {"cursor", sync_iso_time(sync_stamp(ctx.db, ctx.now_ms))}};
}

nlohmann::json sync_pull(SyncContext& ctx, const SyncPullQuery& query) {
    ensure_sync_schema(ctx.db);
    // The cursor is taken first: anything written after it is newer and comes with the next pull.
    const std::string cursor = sync_iso_time(sync_stamp(ctx.db, ctx.now_ms));
    nlohmann::json page = {{"cursor", cursor}, {"windowDays", query.window_days}};
    // Later catalogue pages carry stock rows only: the device keeps the other lists of the first.
    const bool later_catalogue_page = query.full_catalog && query.inventory_cursor.has_value();
    for (const auto& [store, windowed] : kLists)
        page[store] = later_catalogue_page ? nlohmann::json::array() : docs_since(ctx, store, query, windowed);
    page["staff"] = later_catalogue_page ? nlohmann::json::array() : staff_list(ctx);
    // A customer removed at the cloud comes as its last version marked deleted, so a device
    // that pulls only changes drops them too (it replaces records, never deletes them).
    if (!later_catalogue_page)
        for (auto& mark : removed_since(ctx, "customers", query.since_ms)) page["customers"].push_back(std::move(mark));

    nlohmann::json inventory = nlohmann::json::array();
    if (query.full_catalog) {
        const int limit = std::clamp(query.inventory_limit, 1, 5000);
        auto rows = ctx.db.rows("SELECT id, data FROM sync_docs WHERE org_id = ? AND store = 'inventory' AND id > ? "
                                "ORDER BY id LIMIT ?",
                                {ctx.org_id, query.inventory_cursor.value_or(""), limit + 1});
        const bool more = static_cast<int>(rows.size()) > limit;
        if (more) rows.pop_back();
        for (const auto& row : rows)
            if (auto record = seen_by_caller(ctx, "inventory", stored_object(row.text(1))))
                inventory.push_back(std::move(*record));
        if (!later_catalogue_page)
            for (auto& mark : removed_stock_since(ctx, query.since_ms)) inventory.push_back(std::move(mark));
        page["inventoryHasMore"] = more;
        page["inventoryNextCursor"] = more && !rows.empty() ? nlohmann::json(rows.back().text(0)) : nlohmann::json();
    } else {
        // The rows asked for, and every row that changed since the cursor: a delta pull that
        // named only some rows must not skip the others that moved.
        std::set<std::string> seen;
        for (const auto& id : query.inventory_ids) {
            if (!seen.insert(id).second) continue;
            auto data = get_sync_doc(ctx.db, ctx.org_id, "inventory", id);
            // A row asked for that is gone comes as its removal mark.
            auto record = data ? std::optional<nlohmann::json>(std::move(data->data))
                               : removed_sync_doc(ctx.db, ctx.org_id, "inventory", id);
            if (record)
                if (auto seen_record = seen_by_caller(ctx, "inventory", std::move(*record)))
                    inventory.push_back(std::move(*seen_record));
        }
        if (query.since_ms)
            for (const auto& doc : docs_since(ctx, "inventory", query, false))
                if (seen.insert(doc.value("id", "")).second) inventory.push_back(doc);
        for (auto& mark : removed_stock_since(ctx, query.since_ms))
            if (seen.insert(mark.value("id", "")).second) inventory.push_back(std::move(mark));
    }
    page["inventory"] = inventory;

    const int64_t used = ctx.db.row("SELECT COALESCE(SUM(LENGTH(data)), 0) FROM sync_docs WHERE org_id = ?",
                                    {ctx.org_id})
                             ->integer(0);
    page["storage"] = {{"usedBytes", used}, {"quotaBytes", kQuotaBytes}, {"dataBytes", used}, {"fileBytes", 0}};
    page["billSeq"] = tax_bill_seq(ctx);
    page["storeCode"] = sync_store_code(ctx.db, ctx.org_id);
    page["invoiceSettings"] = shop_settings(ctx);
    // The shop's own categories, which no stock row may use yet, for the category list offline.
    page["categories"] = shop::shop_custom_categories(ctx.db, ctx.org_id);
    return page;
}

nlohmann::json books_status(SyncContext& ctx) {
    ensure_sync_schema(ctx.db);
    // A member held to one branch counts its branch's changes (and those of the whole shop).
    const std::string in_branch = ctx.held_branch ? " AND (branch_id IS NULL OR branch_id = ?)" : "";
    const auto count = [&](const std::string& where, std::vector<Arg> args) {
        if (ctx.held_branch) args.emplace_back(*ctx.held_branch);
        return ctx.db.row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0" + where + in_branch, args)
            ->integer(0);
    };
    const auto unposted = [&](const char* kind) { return count(" AND kind = ?", {ctx.org_id, kind}); };
    const int64_t sales = unposted("sale.create");
    const int64_t purchases = unposted("purchase.create");
    const int64_t expenses = unposted("expense.create");
    const int64_t queued = count("", {ctx.org_id});

    // The shop's GSTIN as its settings keep it, else as its tax invoice prints it.
    const std::string gstin = purchases::shop_gstin(ctx.db, ctx.org_id);
    static const std::regex gstin_form("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$");
    const std::string month = sync_iso_time(ctx.now_ms + 19'800'000);
    nlohmann::json backfill;
    if (auto last = ctx.db.row("SELECT sales, purchases, expenses, at_ms FROM sync_books_backfill WHERE org_id = ?", {ctx.org_id}))
        backfill = {{"salesPosted", last->integer(0)}, {"purchasesPosted", last->integer(1)},
                    {"expensesPosted", last->integer(2)}, {"at", sync_iso_time(last->integer(3))}};
    nlohmann::json status = {{"currentPeriod", month.substr(5, 2) + month.substr(0, 4)},
            {"gstin", gstin},
            {"gstinConfigured", std::regex_match(gstin, gstin_form)},
            {"unpostedBooks", {{"unpostedSales", sales}, {"unpostedPurchases", purchases}, {"unpostedExpenses", expenses}}},
            {"postingQueue",
             {{"pendingServerOutbox", queued},
              {"failedServerOutbox", 0},
              {"pendingApprovals", shop::books_pending_approvals(ctx.db, ctx.org_id)},
              {"unpostedTotal", sales + purchases + expenses}}},
            {"booksHealth", {{"unpostedTotal", sales + purchases + expenses}}},
            {"fixQueueCount", 0}};
    if (!backfill.is_null()) status["booksBackfill"] = std::move(backfill);
    status.update(shop::books_control_status(ctx.db, ctx.org_id));
    return status;
}

}  // namespace kx::cloud
