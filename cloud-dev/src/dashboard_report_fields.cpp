// The dashboard's report figures beside its takings: what the period spent and bought, what came
// back lately, what customers owe and who buys most.
#include <cmath>
#include <map>

#include "report_figures.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

constexpr int64_t kDayMs = 86'400'000;

// The paise field wins when both are present, and a record with neither counts as 0. Rounding
// matters for the rupee form: 19.99 × 100 comes out just under 1999 in floating point, and
// truncation would lose a paisa.
int64_t paise_of(const Json& record, const char* paise_key, const char* rupee_key) {
    if (auto paise = field_number(record, paise_key)) return std::llround(*paise);
    return std::llround(field_number(record, rupee_key).value_or(0) * 100);
}

// A record's day or moment: a bare "YYYY-MM-DD" is that Indian day's midnight.
std::optional<int64_t> record_time(const Json& record, const char* day_key) {
    // Indian midnight is 5 h 30 min (19,800,000 ms) before UTC midnight, so "2024-05-10" becomes
    // 2024-05-09 18:30 UTC. The size check keeps full timestamps out of this branch; they are read
    // below, with createdAt as the last resort.
    if (auto day = field_text(record, day_key); day && day->size() == 10) {
        if (auto at = sync_parse_time(*day + "T00:00:00Z")) return *at - 19'800'000;
    }
    if (auto at = time_ms(member(record, day_key))) return at;
    return time_ms(member(record, "createdAt"));
}

bool in_branch(const ShopCaller& caller, const Json& record) {
    // A record without a branch counts for whichever branch is asked about, and a caller without a
    // branch gets the records of all branches.
    const std::string branch = id_of(member(record, "branchId"));
    return !caller.branch || branch.empty() || branch == *caller.branch;
}

}  // namespace

void add_dashboard_report_fields(Call& call, const ShopCaller& caller, int64_t start, int64_t end, Json& answer) {
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    int64_t expenses = 0, purchases = 0, outstanding = 0;
    for (const auto& expense : docs(db, org, "expenses")) {
        const auto at = record_time(expense, "expenseDate");
        // Both ends of the period are inclusive here, and a record with no readable time is left
        // out.
        if (!at || *at < start || *at > end || !in_branch(caller, expense)) continue;
        if (member(expense, "deleted") == true || field_text(expense, "status") == std::optional<std::string>("DELETED")) continue;
        expenses += paise_of(expense, "amountPaise", "amountRupees");
    }
    for (const auto& purchase : docs(db, org, "purchases")) {
        const auto at = record_time(purchase, "purchaseDate");
        if (!at || *at < start || *at > end || !in_branch(caller, purchase)) continue;
        if (field_text(purchase, "status") == std::optional<std::string>("CANCELLED")) continue;
        purchases += paise_of(purchase, "totalPaise", "totalRupees");
    }
    const int64_t now = call.service.now_ms();
    int returns = 0;
    for (const auto& receipt : docs(db, org, "returns")) {
        const auto at = time_ms(member(receipt, "createdAt"));
        if (at && *at >= now - 7 * kDayMs && *at <= now) ++returns;
    }
    for (const auto& credit : docs(db, org, "credits")) {
        const int64_t balance = paise_of(credit, "balancePaise", "balanceRupees");
        // Negative balances are not set off against what others owe: balances of 300 and -100 give
        // 300 outstanding.
        if (balance > 0) outstanding += balance;
    }
    // The customer who bought most over every bill the caller may count, walk-ins aside.
    struct Buyer {
        std::string name;
        int64_t total = 0;
        int orders = 0;
    };
    std::map<std::string, Buyer> buyers;
    // The open-ended range is deliberate: the top customer is chosen over all counted bills, not
    // just those between start and end.
    for (const auto& sale : counted_bills(call, caller, INT64_MIN, INT64_MAX)) {
        std::string key = id_of(member(sale, "customerId"));
        const auto name = field_text(sale, "customerName");
        if (key.empty() && !name) continue;
        // The prefix keeps a typed name from colliding with a customer identifier. Lower-casing
        // joins "Asha" and "ASHA", but bills carrying an identifier stay apart from bills carrying
        // only the same name.
        if (key.empty()) key = "name:" + lower_text(*name);
        Buyer& buyer = buyers[key];
        if (buyer.name.empty() && name) buyer.name = *name;
        buyer.total += std::stoll(sale_total_paise(sale));
        ++buyer.orders;
    }
    // The pointer refers into buyers, which must not change until the answer is built. On equal
    // totals the first key in map order stays on top.
    const Buyer* top = nullptr;
    for (const auto& [key, buyer] : buyers)
        if (!top || buyer.total > top->total) top = &buyer;
    // The caller must have put profitPaise into the answer as a decimal string before this call;
    // when it is absent, profit counts as 0. Purchases are reported but not subtracted: a profit
    // of 50000 with expenses of 12000 gives a net of 38000.
    const int64_t profit = std::stoll(answer.value("profitPaise", std::string("0")));
    answer["expenseTotalPaise"] = std::to_string(expenses);
    answer["purchaseTotalPaise"] = std::to_string(purchases);
    answer["netProfitPaise"] = std::to_string(profit - expenses);
    answer["recentReturnsCount"] = returns;
    answer["outstandingCreditPaise"] = std::to_string(outstanding);
    answer["topCustomer"] = top ? Json{{"name", top->name.empty() ? "Customer" : top->name},
                                       {"totalPaise", std::to_string(top->total)},
                                       {"orderCount", top->orders}}
                                : Json();
}

}  // namespace kx::cloud::shop
