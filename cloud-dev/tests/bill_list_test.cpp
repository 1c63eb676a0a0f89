/*
 * Tests the shop's tax bill list over HTTP: which bills a caller gets for their role, working
 * branch and day, what a list row carries, and what the prepared demo week contains. Bills come in
 * three ways: posted by a signed-in user, pushed through sync, or written as records through a
 * test route when a test has to choose the time, branch or maker. They are then read back through
 * the list, whose row order is part of several checks. The demo-week tests reuse the same helpers
 * against a process of their own, and compare its data with fixed counts, numbers and shelf
 * quantities.
 */
#include "service_fixture.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kTaxInvoices = "/api/v1/shop/tax-invoices";
constexpr const char* kStationBranchId = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";
// The user ids behind the two accounts that the sign-in helpers use. They have to agree, because a
// stored bill counts as the caller's own by the id in its createdBy, whatever name stands beside
// it.
constexpr const char* kOwnerId = "8b95cc71-89ab-4786-84d2-24089676154b";
constexpr const char* kCashierId = "222873ab-741b-4a3a-a7ab-b8ab2ca990f7";
constexpr int64_t kDayMs = 86'400'000;

// A cash bill with a single line of quantity 1 priced at the whole total and no tax, so line and
// total agree. The one id is both clientId and idempotencyKey, and the tests later find the bill
// under it.
nlohmann::json bill(const std::string& client_id, double total) {
    return {{"clientId", client_id},
            {"idempotencyKey", client_id},
            {"invoiceKind", "TAX"},
            {"paymentMethod", "CASH"},
            {"totalRupees", total},
            {"gstRupees", 0},
            {"items", nlohmann::json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", total}}})}};
}

class BillListTest : public CloudTest {
protected:
    // Signs in anew on each call and sends the token together with the shop and the branch to work
    // in. An empty branch leaves the branch header out altogether, which is a different request
    // from naming one; "all" is sent like any other value.
    httplib::Headers as(const std::string& email, const std::string& password, const std::string& branch) {
        httplib::Headers headers = bearer(sign_in_native(email, password)["accessToken"]);
        headers.emplace("X-Organization-Id", kShopId);
        if (!branch.empty()) headers.emplace("X-Branch-Id", branch);
        return headers;
    }
    httplib::Headers owner(const std::string& branch = kMainBranchId) { return as(kOwnerEmail, kOwnerPassword, branch); }
    httplib::Headers cashier(const std::string& branch = kMainBranchId) {
        return as(kCashierEmail, kCashierPassword, branch);
    }
    // Returns the ids in the order the service listed them, so comparing with a vector also checks
    // the sort. The status check is an EXPECT because the fatal ASSERT macros need a function that
    // returns void. A row without an id becomes an empty string and so shows up as a mismatch.
    std::vector<std::string> ids(const std::string& query, const httplib::Headers& who) {
        const Answer a = get(std::string(kTaxInvoices) + query, who);
        EXPECT_EQ(a.status, 200) << a.body;
        std::vector<std::string> out;
        for (const auto& row : a.data()["items"]) out.push_back(row.value("id", ""));
        return out;
    }
    // A bill stored as a device pushed it earlier: at a branch, by a user, at a moment.
    void stored_bill(const std::string& id, const std::string& branch, const std::string& user, int64_t at_ms) {
        // Turns the ordinary bill into a finished record: the two keys of a client's request go,
        // and the id, number, branch, maker and time that posted bills here leave to the service
        // are set by hand.
        nlohmann::json sale = bill(id, 100);
        sale.erase("clientId");
        sale.erase("idempotencyKey");
        sale["id"] = id;
        sale["billNumber"] = "SS/OLD/" + id;
        sale["branchId"] = branch;
        sale["createdBy"] = {{"id", user}, {"name", "someone"}};
        sale["createdAt"] = sync_iso_time(at_ms);
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", {{"sales", {sale}}}}});
        // A failed ASSERT returns from this helper only. The calling test is marked as failed but
        // still runs on.
        ASSERT_EQ(a.status, 201) << a.body;
    }
};

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(BillListTest, CashierTodayKeepsOnlyTheCallersOwnBillsOfTheIndianDay) {
    ASSERT_EQ(post(kTaxInvoices, bill("own-today", 120), owner()).status, 201);
    ASSERT_EQ(post(kTaxInvoices, bill("cashier-today", 80), cashier()).status, 201);
    // The day starts 19,800,000 ms (5 h 30 min) ahead of UTC. For example, 20:00 UTC is 72,000,000
    // ms into its day; adding the offset gives 91,800,000, which divides down to one whole day,
    // and 86,400,000 less the offset is 66,600,000, or 18:30 UTC, the Indian midnight just passed.
    // Dividing without the offset would give the UTC midnight instead.
    const int64_t now = now_ms();
    // Midnight of today in India, as the counter's day begins.
    const int64_t ist_midnight = ((now + 19'800'000) / kDayMs) * kDayMs - 19'800'000;
    // These two lie one minute outside either end of the Indian day, so a filter that used UTC
    // days or forgot the upper bound would let one of them in.
    stored_bill("own-yesterday", kMainBranchId, kOwnerId, ist_midnight - 60'000);
    stored_bill("own-tomorrow", kMainBranchId, kOwnerId, ist_midnight + kDayMs + 60'000);

    // The cashier's bill has to drop out by its maker and the owner's two stored bills by their
    // day, so both conditions of the filter are exercised by one call.
    EXPECT_EQ(ids("?limit=15&cashierToday=1", owner()), std::vector<std::string>{"own-today"});
    EXPECT_EQ(ids("?limit=15&cashierToday=1", cashier()), std::vector<std::string>{"cashier-today"});
    // Without the flag the branch's whole list, newest first.
    const auto all = ids("?limit=15", owner());
    // Compared as a set, because the two bills posted a moment ago may lie too close together for
    // their order to be worth fixing. The bill dated tomorrow is the newest by far and is checked
    // on its own.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()),
              (std::set<std::string>{"own-today", "cashier-today", "own-yesterday", "own-tomorrow"}));
    EXPECT_EQ(all.front(), "own-tomorrow");

    // Each bill names the signed-in user who sent it, whatever the sender wrote.
    nlohmann::json pushed = bill("pushed-by-cashier", 50);
    // The payload claims the owner while the push is signed in as the cashier, so the stored bill
    // shows which of the two was believed.
    pushed["createdBy"] = {{"id", kOwnerId}, {"name", "Rajesh Sharma"}};
    const Answer push = post("/api/v1/sync/push",
                             {{"items", {{{"id", "pushed-by-cashier"}, {"kind", "sale.create"}, {"payload", pushed}}}}},
                             cashier());
    ASSERT_EQ(push.status, 200) << push.body;
    const Answer stored = get(std::string(kTaxInvoices) + "/pushed-by-cashier", owner());
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.data()["createdBy"], (nlohmann::json{{"id", kCashierId}, {"name", "Priya Verma"}}));
    EXPECT_EQ(get(std::string(kTaxInvoices) + "/own-today", owner()).data()["createdBy"]["name"], "Rajesh Sharma");
    // The pushed bill carried no createdAt, yet it has to count as made today, and by the cashier.
    const auto cashiers = ids("?limit=15&cashierToday=1", cashier());
    EXPECT_EQ(std::set<std::string>(cashiers.begin(), cashiers.end()),
              (std::set<std::string>{"cashier-today", "pushed-by-cashier"}));
}

TEST_F(BillListTest, ListRowsNameEachLinesGoodsWithoutItsPrices) {
    // The total is the sum of the lines set below: 2 x 250 + 1.5 x 40 + 1 x 80 = 640.
    nlohmann::json sale = bill("three-lines", 640);
    sale["items"] = nlohmann::json::array({
        {{"name", "Cotton Kurta"}, {"qty", 2}, {"priceRupees", 250}, {"size", "M"}, {"hsnSac", "6109"}},
        {{"name", "Loose Sugar"}, {"qty", 1.5}, {"priceRupees", 40}, {"unit", "kg"}},
        {{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 80}, {"variantLabel", "1 kg pack"}},
    });
    ASSERT_EQ(post(kTaxInvoices, sale, owner()).status, 201);
    const Answer list = get(std::string(kTaxInvoices) + "?limit=15", owner());
    ASSERT_EQ(list.status, 200) << list.body;
    const auto& rows = list.data()["items"];
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.value("id", "") == "three-lines"; });
    // Dereferencing the end iterator is undefined, so a missing row must stop the test here.
    ASSERT_NE(row, rows.end()) << list.body;
    // Comparing the whole array is strict both ways: a priceRupees or hsnSac left in a line fails,
    // and so does a missing size, unit or variantLabel.
    EXPECT_EQ((*row)["items"], nlohmann::json::parse(R"([
        {"name": "Cotton Kurta", "qty": 2, "size": "M"},
        {"name": "Loose Sugar", "qty": 1.5, "unit": "kg"},
        {"name": "Toor Dal", "qty": 1, "variantLabel": "1 kg pack"}
    ])"));
    // The row's own fields stay as they were.
    EXPECT_EQ((*row)["totalPaise"], "64000");
    EXPECT_EQ((*row)["billNumber"].get<std::string>().empty(), false);
    // The bill itself still answers with its whole lines.
    const Answer detail = get(std::string(kTaxInvoices) + "/three-lines", owner());
    ASSERT_EQ(detail.status, 200) << detail.body;
    EXPECT_EQ(detail.data()["items"][0]["priceRupees"], 250);
}

TEST_F(BillListTest, TheListShowsTheBranchWorkedInAndEveryBranchOnlyForAll) {
    const int64_t now = now_ms();
    // The two bills are a minute apart, so the list over all branches has a definite order, with
    // at-main first as the newer one.
    stored_bill("at-main", kMainBranchId, kOwnerId, now - 60'000);
    stored_bill("at-station", kStationBranchId, kOwnerId, now - 120'000);
    // Each case is a caller with the branch sent in the header. The last one sends no branch
    // header at all, which for a cashier must not open up the owner's bills.
    const struct {
        const char* label;
        httplib::Headers who;
        std::vector<std::string> expected;
    } cases[] = {
        {"owner at Main Bazaar", owner(), {"at-main"}},
        {"owner at Station Road", owner(kStationBranchId), {"at-station"}},
        {"owner on all branches", owner("all"), {"at-main", "at-station"}},
        // A cashier's list holds only the bills they made: the owner's bill at their branch is not one.
        {"cashier held to Main Bazaar", cashier(""), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids("?limit=15", c.who), c.expected) << c.label;
    EXPECT_EQ(ids("?limit=15&cashierToday=1", owner("all")), (std::vector<std::string>{"at-main", "at-station"}));
    // A cashier who names another branch is refused with 403 rather than given an empty list, so
    // this cannot go through ids(), which expects 200.
    EXPECT_EQ(get(std::string(kTaxInvoices) + "?limit=15", cashier(kStationBranchId)).status, 403);
}

TEST_F(BillListTest, ABillStoredWithoutItsTotalIsWorthItsLinesAndALineBelowNothingIsWorthNothing) {
    nlohmann::json sale = bill("no-total", 0);
    // The total has to be absent, not zero, for the list to work out the bill's worth from its
    // lines.
    for (const char* key : {"clientId", "idempotencyKey", "totalRupees", "gstRupees"}) sale.erase(key);
    sale["id"] = "no-total";
    sale["billNumber"] = "SS/OLD/no-total";
    sale["branchId"] = kMainBranchId;
    sale["createdAt"] = sync_iso_time(now_ms() - 30'000);
    // 2 x 50.25 = 100.50, and the line at -30 counts as 0, so the list must show 10050 paise.
    // Subtracting that line would give 7050.
    sale["items"] = {{{"name", "Toor Dal"}, {"qty", 2}, {"priceRupees", 50.25}}, {{"name", "Sugar"}, {"qty", 1}, {"priceRupees", -30}}};
    const Answer written = post("/_test/shop/records", {{"orgId", kShopId}, {"records", {{"sales", {sale}}}}});
    ASSERT_EQ(written.status, 201) << written.body;
    const Answer list = get(std::string(kTaxInvoices) + "?limit=15", owner());
    ASSERT_EQ(list.status, 200) << list.body;
    // Without this flag a list that lacks the bill would pass, since the check inside the loop
    // would never run.
    bool found = false;
    for (const auto& row : list.data()["items"])
        if (row.value("id", "") == "no-total") {
            found = true;
            EXPECT_EQ(row["totalPaise"], "10050");
        }
    EXPECT_TRUE(found);
}

// The demo shop as `scripts/run` starts it: this week's bills and Station Road's own shelves.
class DemoWeekTest : public BillListTest {
protected:
    // The static local is built on the first call and kept until the test program ends, so the
    // tests of this fixture share one process instead of starting one each.
    CloudProcess& cloud() override {
        static CloudProcess process(true, {"--demo-week"});
        return process;
    }
};

TEST_F(DemoWeekTest, ThisWeeksBillsAreNumberedInTheSeriesAndCountAgainstTheirStock) {
    // The limit is well above the ten bills expected, so an extra bill shows in the count instead
    // of being cut off.
    const Answer list = get(std::string(kTaxInvoices) + "?limit=100", owner("all"));
    ASSERT_EQ(list.status, 200) << list.body;
    const auto& rows = list.data()["items"];
    ASSERT_EQ(rows.size(), 10u) << list.body;
    const std::string fy = sync_fiscal_year(now_ms());
    // Being a set, it reaches ten entries only if no two bills carry the same number.
    std::set<std::string> numbers;
    std::map<std::string, int> by_maker;
    const int64_t now = now_ms();
    for (const auto& row : rows) {
        const std::string id = row["id"];
        numbers.insert(row.value("billNumber", ""));
        const Answer detail = get(std::string(kTaxInvoices) + "/" + id, owner("all"));
        ASSERT_EQ(detail.status, 200) << detail.body;
        const auto& sale = detail.data();
        EXPECT_EQ(sale["branchId"], kMainBranchId) << id;
        by_maker[sale["createdBy"].value("name", "")] += 1;
        const auto at = sync_parse_time(sale.value("createdAt", ""));
        // An empty parse result must stop the test here, because it is dereferenced just below.
        ASSERT_TRUE(at) << id;
        EXPECT_LT(*at, now) << id;
        EXPECT_GT(*at, now - 7 * kDayMs) << id;
        // The stored total is the pricing record's, in paise.
        const auto& pricing = sale["pricingJson"];
        // Rounding matters here because rupees are doubles: 1.15 * 100 comes to
        // 114.99999999999999, which a plain cast would cut to 114, while llround gives 115. Paise
        // travel as strings, hence the conversion.
        EXPECT_EQ(row["totalPaise"], std::to_string(std::llround(pricing.value("totalRupees", 0.0) * 100))) << id;
    }
    EXPECT_EQ(numbers.size(), 10u);
    EXPECT_EQ(by_maker, (std::map<std::string, int>{{"Priya Verma", 5}, {"Rajesh Sharma", 5}}));
    // Newest first; the oldest bill took the first number (unless the week crossed 1 April).
    const bool one_year = sync_fiscal_year(now - 7 * kDayMs) == fy;
    // The rows run from newest to oldest, so the last one holds the first number. When the week
    // spans two fiscal years, the oldest bill belongs to the earlier one and its number is not
    // checked.
    if (one_year) {
        EXPECT_EQ(rows.back()["billNumber"], "SS/" + fy + "/0001");
    }

    // The next bill goes on after them.
    const Answer next = post(kTaxInvoices, bill("after-the-week", 60), owner());
    ASSERT_EQ(next.status, 201) << next.body;
    if (one_year) {
        // The ten bills above took 0001 to 0010.
        EXPECT_EQ(next.data()["billNumber"], "SS/" + fy + "/0011");
    }

    // Toor Dal: 30 on the shelf, one sold on the cashier's last bill.
    const Answer stock = get("/api/v1/shop/inventory?for=billing", cashier());
    ASSERT_EQ(stock.status, 200) << stock.body;
    EXPECT_EQ(stock.data()["data"].size(), 45u);
    // The bill just posted also sells one Toor Dal, but its line has no inventoryItemId. The
    // expected 29 therefore counts only the demo week's sale and not this one.
    for (const auto& row : stock.data()["data"]) {
        if (row.value("id", "") == "demo-item-05-toor-dal") {
            EXPECT_EQ(row.value("quantity", 0.0), 29.0);
        }
    }

    // The same request with the other branch in its header must answer with that branch's 14 rows
    // and none from elsewhere.
    const Answer station = get("/api/v1/shop/inventory?for=billing", owner(kStationBranchId));
    ASSERT_EQ(station.status, 200) << station.body;
    ASSERT_EQ(station.data()["data"].size(), 14u) << station.body;
    for (const auto& row : station.data()["data"]) EXPECT_EQ(row["branchId"], kStationBranchId);
    const Answer atta = get("/api/v1/shop/inventory/lookup?barcode=8906104500014", owner(kStationBranchId));
    ASSERT_EQ(atta.status, 200) << atta.body;
    EXPECT_EQ(atta.data()["id"], "demo-item-sr-01-kesar-gold-chakki-atta-1kg");
}

TEST_F(DemoWeekTest, TheWeekHasARetailBillAndABillPaidPartlyFromTheWallet) {
    // The retail bill keeps its own series, so the tax bills' numbering above is untouched.
    httplib::Headers retail = owner("all");
    retail.emplace("X-Retail-Unlock-Code", "SHARMADEV24");
    const Answer list = get("/api/v1/shop/retail-invoices?limit=100", retail);
    ASSERT_EQ(list.status, 200) << list.body;
    const auto& rows = list.data()["items"];
    ASSERT_EQ(rows.size(), 1u) << list.body;
    EXPECT_EQ(rows[0]["id"], "demo-sale-w11");
    EXPECT_EQ(rows[0]["totalPaise"], "26800");
    // rfind with position 0 can match only at the very start, so a result of 0 means the number
    // begins with the prefix; otherwise it is npos.
    EXPECT_EQ(rows[0].value("billNumber", "").rfind("RTL/", 0), 0u) << rows[0].dump();

    // Asha Rao, a member: ₹218 after her 5 % off, ₹50 of it from her wallet, the rest by UPI.
    const Answer detail = get(std::string(kTaxInvoices) + "/demo-sale-w03", owner("all"));
    ASSERT_EQ(detail.status, 200) << detail.body;
    const auto& sale = detail.data();
    EXPECT_EQ(sale["customerName"], "Asha Rao");
    EXPECT_EQ(sale["paymentMethod"], "UPI");
    // The total stays whole although the wallet covers part of it: 218 less 50 leaves 168 for the
    // method named on the bill.
    EXPECT_EQ(sale["totalPaise"], "21800");
    EXPECT_EQ(sale["pricingJson"]["walletPaymentRupees"], 50);
    EXPECT_EQ(sale["pricingJson"]["membershipDiscountRupees"], 9.75);
}

TEST_F(DemoWeekTest, TheWeekHasAReturnAnExchangeAFullyReturnedBillAndAStaffCorrection) {
    const Answer receipts = get("/api/v1/shop/returns?limit=100", owner("all"));
    ASSERT_EQ(receipts.status, 200) << receipts.body;
    std::map<std::string, nlohmann::json> by_id;
    // Keyed by id, so the count of three means three different receipts. Looking up an id that is
    // not there yields a null value, which then fails its comparison.
    for (const auto& receipt : receipts.data()["items"]) by_id[receipt.value("id", "")] = receipt;
    ASSERT_EQ(by_id.size(), 3u) << receipts.body;
    EXPECT_EQ(by_id["demo-return-w01"]["type"], "RETURN");
    EXPECT_EQ(by_id["demo-return-w01"]["refundAmountPaise"], "13500");
    EXPECT_EQ(by_id["demo-return-w02"]["refundAmountPaise"], "20400");
    // The almonds come back at what was paid for them (₹269.10 after their 10 % off), the cashews
    // go out at ₹320: ₹50.90 more from the customer.
    const nlohmann::json& exchange = by_id["demo-exchange-w05"];
    EXPECT_EQ(exchange["type"], "EXCHANGE");
    EXPECT_EQ(exchange["additionalPaidPaise"], "5090");
    EXPECT_EQ(exchange["refundAmountPaise"], "0");

    // Maps each product of a bill to the quantity that can still be returned. A line without the
    // field reads as -1, so it cannot be mistaken for one that is fully returned.
    const auto remaining = [&](const std::string& sale) {
        const Answer lines = get("/api/v1/shop/returns/returnable/" + sale, owner("all"));
        EXPECT_EQ(lines.status, 200) << lines.body;
        std::map<std::string, double> left;
        for (const auto& line : lines.data()) left[line.value("productName", "")] = line.value("remainingQty", -1.0);
        return left;
    };
    // Both lines at 0 make this the fully returned bill; the next one has given back its honey but
    // still has two cumin seeds to return.
    EXPECT_EQ(remaining("demo-sale-w02"), (std::map<std::string, double>{{"Masala Noodles", 0}, {"Tomato Ketchup", 0}}));
    EXPECT_EQ(remaining("demo-sale-w01"), (std::map<std::string, double>{{"Cumin Seeds", 2}, {"Wild Honey", 0}}));

    // Each shelf is where the week's bills and receipts leave it.
    const Answer stock = get("/api/v1/shop/inventory?for=billing", owner());
    ASSERT_EQ(stock.status, 200) << stock.body;
    std::map<std::string, double> shelf;
    // An item missing from the answer later reads as 0 from the map, which none of the quantities
    // below is, so it fails as well.
    for (const auto& row : stock.data()["data"]) shelf[row.value("id", "")] = row.value("quantity", 0.0);
    EXPECT_EQ(shelf["demo-item-22-masala-noodles"], 96.0);
    EXPECT_EQ(shelf["demo-item-33-tomato-ketchup"], 20.0);
    EXPECT_EQ(shelf["demo-item-35-wild-honey"], 15.0);
    EXPECT_EQ(shelf["demo-item-29-cumin-seeds"], 23.0);
    EXPECT_EQ(shelf["demo-item-31-california-almonds"], 20.0);
    EXPECT_EQ(shelf["demo-item-32-cashew-kernels"], 18.0);

    // The owner put the first bill on Arjun Singh fifty minutes after it was made.
    const Answer staff = get("/api/v1/shop/sales/demo-sale-w01/staff", owner("all"));
    ASSERT_EQ(staff.status, 200) << staff.body;
    EXPECT_EQ(staff.data()["salesBoyName"], "Arjun Singh");
    const auto& history = staff.data()["history"];
    // Settles the size before entry 1 is read. The entries run from oldest to newest: the sale's
    // creation first, the owner's correction second.
    ASSERT_EQ(history.size(), 2u) << staff.body;
    EXPECT_EQ(history[1]["action"], "shop.sale.staff_reassigned");
    EXPECT_EQ(history[1]["changedByName"], "Rajesh Sharma");
    EXPECT_EQ(history[1]["reason"], "Wrong staff selected at counter");
    const Answer detail = get(std::string(kTaxInvoices) + "/demo-sale-w01", owner("all"));
    ASSERT_EQ(detail.status, 200) << detail.body;
    EXPECT_TRUE(detail.data()["staffCorrection"].is_object()) << detail.body;
}

}  // namespace
}  // namespace kx::cloud::testing
