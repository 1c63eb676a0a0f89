// A shop's past, made up the same way every time: for each of the days before its organisation
// was made, 20 to 60 bills between 09:00 and 21:30 Indian time from its own catalogue, paid in
// every tender (some split), billed by its owner or its first cashier, some of them retail
// bills; now and then a return of one unit from a bill and an expense, about once a week a
// supplier's bill paid in full, and a WhatsApp invoice message of each status. Bills and returns
// are stored as the records a device would have pushed (the shelves are today's, so they do not
// move); supplier bills are posted as the shop posts them. Beside the past, two shelf rows both
// named "Rice" (2 and 5 in stock, for the inventory page's merge) and one stock transfer to the
// shop's second branch a week back. A test control runs it, for the reports' benchmarks and
// proofs, and `--demo-history` runs it when the database is made.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "accounts.hpp"
#include "purchase_posting.hpp"
#include "report_figures.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kIstOffsetMs = 19'800'000;
constexpr int kMaxDays = 400;

// A small generator of its own, so a seed gives the same history on every machine.
struct Dice {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
};

struct Seller {
    std::string id;
    std::string name;
};

struct Stocked {
    std::string id;
    std::string name;
    int64_t sell_paise;
    int64_t cost_paise;
};

int64_t paise_of(const Json& value) {
    if (value.is_number()) return std::llround(value.get<double>());
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 16) return std::stoll(text);
    }
    return 0;
}

const char* const kTenders[] = {"CASH", "UPI", "CARD", "BANK"};
const char* const kWhatsAppStatuses[] = {"QUEUED", "SUBMITTED", "SENT", "DELIVERED", "READ", "FAILED"};

// Two rows of the same rice under one name, as a shop that typed it in twice has them.
void add_duplicate_rice(Database& db, const std::string& org, const std::string& branch, int64_t at, int64_t stamp) {
    const struct {
        const char* id;
        const char* barcode;
        int quantity;
    } rows[] = {{"hist-item-rice-1", "8906104500984", 2}, {"hist-item-rice-2", "8906104500991", 5}};
    for (const auto& row : rows) {
        if (doc(db, org, "inventory", row.id)) continue;
        put_sync_doc(db, org, "inventory", row.id,
                     {{"id", row.id}, {"branchId", branch}, {"productId", nullptr}, {"name", "Rice"}, {"size", "1 kg"},
                      {"barcode", row.barcode}, {"barcodeAliases", Json::array()}, {"unit", "pcs"}, {"quantity", row.quantity},
                      {"reorderLevel", 0}, {"sellPaise", "6000"}, {"mrpPaise", "6000"}, {"costPaise", "5000"},
                      {"gstRatePercent", 5}, {"hsnSac", "1006"}, {"categoryKey", "staples"}, {"stockVersion", 1},
                      {"createdAt", sync_iso_time(at)}},
                     at, stamp);
    }
}

// One transfer from the branch to the organisation's next one, of goods both branches shelve
// (today's shelves already hold its effect). Answers whether one was recorded.
bool add_past_transfer(Database& db, const std::string& org, const std::string& from_id, const std::vector<Stocked>& catalogue,
                       const std::string& by, int64_t at) {
    auto to = db.row("SELECT id FROM branches WHERE org_id = ? AND id <> ? ORDER BY position, code", {org, from_id});
    const auto from = branch_named(db, org, from_id);
    if (!to || !from) return false;
    const auto target = branch_named(db, org, to->text(0));
    std::map<std::string, std::string> there;  // barcode → the destination's row
    for (const auto& row : docs(db, org, "inventory"))
        if (id_of(member(row, "branchId")) == target->at("id") && !id_of(member(row, "barcode")).empty())
            there.emplace(id_of(member(row, "barcode")), id_of(member(row, "id")));
    for (const auto& item : catalogue) {
        const auto row = doc(db, org, "inventory", item.id);
        const auto match = row ? there.find(id_of(member(*row, "barcode"))) : there.end();
        if (match == there.end()) continue;
        record_stock_transfer(db, org,
                              {{"id", "hist-trf-1"}, {"fromBranch", *from}, {"toBranch", *target}, {"notes", "Weekend stock for " + target->at("name").get<std::string>()},
                               {"lines", Json::array({{{"inventoryItemId", item.id}, {"toInventoryItemId", match->second}, {"productName", item.name}, {"quantity", 5}}})},
                               {"createdAt", sync_iso_time(at)}, {"createdBy", user_creator(db, by)}},
                              at);
        return true;
    }
    return false;
}

}  // namespace

Json generate_demo_history(Database& db, const std::string& org, int days, uint64_t seed, int bills_per_day) {
    auto made = db.row("SELECT created_at FROM organizations WHERE id = ?", {org});
    if (!made) throw ApiFailure{404, "NOT_FOUND", "No such organisation"};
    // Midnight in India of the day the organisation was made: the history ends the day before.
    const int64_t made_ms = made->integer(0) * 1000;
    const int64_t first_today = (made_ms + kIstOffsetMs) / kDayMs * kDayMs - kIstOffsetMs;

    std::vector<Stocked> catalogue;
    std::optional<std::string> branch;
    for (const auto& row : docs(db, org, "inventory")) {
        const int64_t sell = paise_of(member(row, "sellPaise"));
        const double quantity = field_number(row, "quantity").value_or(0);
        // Services are not sold by the unit; the rows made below are shelves, not what was sold.
        if (sell <= 0 || quantity >= 9999 || id_of(member(row, "id")).rfind("hist-", 0) == 0) continue;
        if (!branch) branch = field_text(row, "branchId");
        catalogue.push_back({id_of(member(row, "id")), field_text(row, "name").value_or("Item"), sell, paise_of(member(row, "costPaise"))});
    }
    if (catalogue.empty()) throw ApiFailure{409, "INVALID_STATE", "The shop has no priced stock to sell"};
    std::vector<Seller> sellers;
    for (const auto& row : db.rows("SELECT m.user_id, u.name FROM members m JOIN users u ON u.id = m.user_id "
                                   "WHERE m.org_id = ? AND m.role IN ('OWNER', 'CASHIER') ORDER BY m.role DESC, m.joined_at",
                                   {org}))
        if (sellers.size() < 2) sellers.push_back({row.text(0), row.text(1)});
    if (sellers.empty()) throw ApiFailure{409, "INVALID_STATE", "The shop has no owner or cashier to bill"};
    std::vector<Json> customers;
    for (const auto& row : docs(db, org, "customers"))
        if (field_text(row, "name")) customers.push_back(row);
    // Goods suppliers: those the shop has bought stock from (a transporter bills freight).
    std::vector<std::string> suppliers;
    for (const auto& row : docs(db, org, "suppliers"))
        if (!contains_text(member(row, "name"), "transport")) suppliers.push_back(id_of(member(row, "id")));

    Dice dice{seed * 2654435761ULL + 1};
    int bills = 0, expenses = 0, messages = 0, returns = 0, supplier_bills = 0;
    Transaction tx(db);
    const int64_t stamp_now = first_today;
    for (int back = days; back >= 1; --back) {
        const int64_t day = first_today - back * kDayMs;
        const int rolled = dice.between(20, 60);
        const int count = bills_per_day > 0 ? bills_per_day : rolled;
        std::vector<int> minutes;
        for (int i = 0; i < count; ++i) minutes.push_back(dice.between(9 * 60, 21 * 60 + 30));
        std::sort(minutes.begin(), minutes.end());
        const std::string day_text = sync_iso_time(day + kIstOffsetMs).substr(0, 10);
        for (int i = 0; i < count; ++i) {
            const int64_t at = day + minutes[i] * 60'000LL + dice.between(0, 59) * 1000LL;
            const Seller& seller = sellers[dice.between(0, static_cast<int>(sellers.size()) - 1)];
            const bool retail = dice.chance(8);
            Json items = Json::array();
            int64_t total = 0, cost = 0;
            const int lines = dice.between(1, 4);
            for (int l = 0; l < lines; ++l) {
                const Stocked& item = catalogue[dice.between(0, static_cast<int>(catalogue.size()) - 1)];
                const int qty = dice.between(1, 3);
                total += item.sell_paise * qty;
                cost += item.cost_paise * qty;
                items.push_back({{"name", item.name}, {"qty", qty}, {"priceRupees", static_cast<double>(item.sell_paise) / 100}, {"inventoryItemId", item.id}});
            }
            const std::string id = "hist-" + day_text + "-" + std::to_string(i + 1);
            Json sale = {{"id", id},
                         {"orgId", org},
                         {"branchId", branch ? Json(*branch) : Json()},
                         {"createdAt", sync_iso_time(at)},
                         {"billNumber", (retail ? "R/" : "SS/H/") + day_text + "/" + std::to_string(i + 1)},
                         {"status", "COMPLETED"},
                         {"invoiceKind", retail ? "RETAIL" : "TAX"},
                         {"createdBy", {{"id", seller.id}, {"name", seller.name}}},
                         {"totalRupees", static_cast<double>(total) / 100},
                         {"totalPaise", std::to_string(total)},
                         {"paidRupees", static_cast<double>(total) / 100},
                         {"totalCostPaise", cost},
                         {"items", items}};
            if (dice.chance(12) && total >= 20000) {
                const int64_t cash = total / 2 / 100 * 100;
                sale["paymentMethod"] = "UPI";
                sale["splitPayments"] = Json::array({{{"method", "CASH"}, {"amountRupees", static_cast<double>(cash) / 100}},
                                                     {{"method", "UPI"}, {"amountRupees", static_cast<double>(total - cash) / 100}}});
            } else {
                const int roll = dice.between(1, 100);
                sale["paymentMethod"] = kTenders[roll <= 45 ? 0 : roll <= 85 ? 1 : roll <= 95 ? 2 : 3];
            }
            if (!customers.empty() && dice.chance(30)) {
                const Json& customer = customers[dice.between(0, static_cast<int>(customers.size()) - 1)];
                sale["customerId"] = member(customer, "id");
                sale["customerName"] = member(customer, "name");
                sale["customerPhone"] = member(customer, "phone");
                if (!retail && dice.chance(25) && field_text(customer, "phone")) {
                    const char* status = kWhatsAppStatuses[messages % 6];
                    record_whatsapp_message(db, org, id + "-wa", sale["billNumber"], member(customer, "phone"), status,
                                            std::string(status) == "FAILED" ? Json("Message undeliverable") : Json(), at + 60'000);
                    ++messages;
                }
            }
            put_sync_doc(db, org, "sales", id, sale, at, sync_stamp(db, stamp_now));
            ++bills;
            // Now and then one unit of the bill's first line comes back within the hour.
            if (!retail && dice.chance(3)) {
                const Json& line = items[0];
                const std::string return_id = id + "-ret";
                const int64_t back_at = at + dice.between(10, 59) * 60'000LL;
                Json asked = {{"shopSaleId", id},
                              {"type", "RETURN"},
                              {"returnNumber", "RET/H/" + day_text + "/" + std::to_string(i + 1)},
                              {"reason", dice.chance(50) ? "DAMAGED" : "CUSTOMER_CHANGED_MIND"},
                              {"refundMethod", sale["paymentMethod"] == "CASH" ? "CASH" : "UPI"},
                              {"staffName", seller.name},
                              {"clientCreatedAt", sync_iso_time(back_at)},
                              {"lines", Json::array({{{"lineKey", sale_line_key(line)},
                                                      {"returnQty", 1}}})}};
                // Made once: the bill has nothing left to take back the second time.
                if (!doc(db, org, "returns", return_id))
                    put_sync_doc(db, org, "returns", return_id, work_out_return(db, org, std::nullopt, return_id, asked, back_at),
                                 back_at, sync_stamp(db, stamp_now));
                ++returns;
            }
        }
        // About once a week a supplier's bill for two of the shelves' items, paid in full.
        if (!suppliers.empty() && dice.chance(15)) {
            const std::string id = "hist-pur-" + day_text;
            Json lines = Json::array();
            for (int l = 0; l < 2; ++l) {
                const Stocked& item = catalogue[dice.between(0, static_cast<int>(catalogue.size()) - 1)];
                if (item.cost_paise <= 0) continue;
                lines.push_back({{"inventoryItemId", item.id}, {"productName", item.name}, {"quantity", dice.between(6, 24)},
                                 {"rateRupees", static_cast<double>(item.cost_paise) / 100}, {"gstRatePercent", nullptr},
                                 {"taxInclusive", false}, {"resolveAction", "link_existing"}});
            }
            const std::string supplier = suppliers[dice.between(0, static_cast<int>(suppliers.size()) - 1)];
            // Made once: posting the same bill again would stock it twice.
            if (!lines.empty()) ++supplier_bills;
            if (!lines.empty() && !doc(db, org, "purchases", id)) {
                SyncContext ctx{db, org, branch, day + 12 * 3'600'000LL};
                purchases::seed_posted(ctx, id,
                                       {{"branchId", branch ? Json(*branch) : Json()}, {"intent", "post"}, {"supplierId", supplier},
                                        {"purchaseDate", day_text}, {"billNumber", "H-" + day_text}, {"paymentTerms", "COD"},
                                        {"dueDate", day_text}, {"paymentIntent", "full"}, {"paymentMethod", "BANK"},
                                        {"taxRupees", 0}, {"discountRupees", 0}, {"extraChargesRupees", 0}, {"lines", lines}},
                                       sync_stamp(db, stamp_now));
            }
        }
        if (dice.chance(35)) {
            const std::string id = "hist-exp-" + day_text;
            const int64_t amount = dice.between(2, 40) * 5000;
            put_sync_doc(db, org, "expenses", id,
                         {{"id", id}, {"orgId", org}, {"branchId", branch ? Json(*branch) : Json()}, {"expenseDate", day_text},
                          {"category", dice.chance(50) ? "Electricity" : "Tea & snacks"}, {"description", "Shop running cost"},
                          {"amountRupees", static_cast<double>(amount) / 100}, {"amountPaise", std::to_string(amount)},
                          {"createdAt", sync_iso_time(day + 12 * 3'600'000LL)}},
                         day, sync_stamp(db, stamp_now));
            ++expenses;
        }
    }
    int transfers = 0;
    if (branch) {
        add_duplicate_rice(db, org, *branch, first_today - 30 * kDayMs, sync_stamp(db, stamp_now));
        transfers = add_past_transfer(db, org, *branch, catalogue, sellers.front().id, first_today - 7 * kDayMs + 11 * 3'600'000LL) ? 1 : 0;
    }
    tx.commit();
    return {{"days", days}, {"bills", bills}, {"transfers", transfers}, {"returns", returns}, {"purchases", supplier_bills}, {"expenses", expenses}, {"whatsappMessages", messages},
            {"from", sync_iso_time(first_today - days * kDayMs)}, {"to", sync_iso_time(first_today - 1)}};
}

namespace {

// POST /_test/shop/demo-history {orgId?, days (default 75), seed (default 1), billsPerDay (default
// 20 to 60 by the dice; a fixed count for the benchmarks' stores of a given size)}.
Reply demo_history_control(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    const Json& days = member(body, "days");
    const Json& seed = member(body, "seed");
    if (!days.is_null() && (!days.is_number_integer() || days.get<int>() < 1 || days.get<int>() > kMaxDays))
        throw ApiFailure{400, "VALIDATION_ERROR", "days must be a whole number from 1 to 400"};
    if (!seed.is_null() && (!seed.is_number_integer() || seed.get<int64_t>() < 0))
        throw ApiFailure{400, "VALIDATION_ERROR", "seed must be a whole number, not below 0"};
    const Json& per_day = member(body, "billsPerDay");
    if (!per_day.is_null() && (!per_day.is_number_integer() || per_day.get<int>() < 1 || per_day.get<int>() > 1000))
        throw ApiFailure{400, "VALIDATION_ERROR", "billsPerDay must be a whole number from 1 to 1000"};
    ensure_shop_tables(call.db());
    return Reply::data(generate_demo_history(call.db(), org, days.is_null() ? 75 : days.get<int>(), seed.is_null() ? 1 : seed.get<uint64_t>(),
                                           per_day.is_null() ? 0 : per_day.get<int>()),
                      201);
}

}  // namespace

void add_demo_history_test_route(Router& router) { router.add("POST", "/_test/shop/demo-history", demo_history_control); }

}  // namespace kx::cloud::shop
