/*
 * Checks the shop's reporting calls over HTTP, from dashboard and analytics to exports, the
 * activity trail and sales channels, and the generated demo history. Most tests post sale records
 * to a test control, ask for a report as a signed-in person and compare it with sums worked out by
 * hand. Sales are seeded in rupees, while their totals come back as strings of paise. Report days
 * are Indian days, 5 hours 30 minutes ahead of the stored UTC times. The demo shop has data of its
 * own, so some checks use differences or lower bounds.
 */
#include <chrono>
#include <ctime>
#include <map>
#include <set>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

// Supplies headers for two roles, because the analytics calls tested here answer the owner and
// refuse the cashier.
class ReportsTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and its later checks fail as well. The helper returns void because ASSERT needs that.
    void seed(const json& records) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", records}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
};

// Builds one sale whose parts agree. The cost is 60 % of the price: 100 rupees are 10000 paise,
// and 100 * 60 gives a cost of 6000. The single item line is 2 pieces at half the total, which
// adds up to the total again.
json bill(const std::string& id, const std::string& at, double total, const std::string& method, const json& extra = json::object()) {
    json s = {{"id", id},
              {"branchId", kMainBranchId},
              {"createdAt", at},
              {"totalRupees", total},
              {"totalCostPaise", total * 60},
              {"paymentMethod", method},
              {"invoiceKind", "TAX"},
              {"billNumber", "RP/" + id},
              {"items", json::array({{{"name", "Toor Dal 1 kg"}, {"qty", 2}, {"priceRupees", total / 2}}})}};
    // Members of `extra` replace the defaults of the same name, which is how `order` below moves a
    // bill to another branch.
    s.update(extra);
    return s;
}

// Two days of May 2026 in India: 1 May (one bill at 23:45 IST, stored as UTC 18:15) and 2 May.
json may_bills() {
    // In Indian time rp-1 is 1 May 23:45, rp-2 is 2 May 09:30, rp-3 is 2 May 11:00 and rp-4 is 1
    // May 00:30. That makes 1,100 rupees on 1 May and 350 on 2 May. Grouped by UTC date, rp-4
    // would fall into April and the sums below would not hold.
    return json::array({bill("rp-1", "2026-05-01T18:15:00.000Z", 100, "CASH", {{"customerId", "rp-cust-1"}, {"customerName", "Asha Rao"}}),
                        bill("rp-2", "2026-05-02T04:00:00.000Z", 300, "UPI",
                             {{"splitPayments", json::array({{{"method", "CASH"}, {"amountRupees", 200}}, {{"method", "UPI"}, {"amountRupees", 100}}})},
                              {"customerId", "rp-cust-1"}, {"customerName", "Asha Rao"}, {"salesBoyName", "Ramakrishnan Iyer"}}),
                        bill("rp-3", "2026-05-02T05:30:00.000Z", 50, "CARD", {{"customerName", "Walk, \"in\""}}),
                        bill("rp-4", "2026-04-30T19:00:00.000Z", 1000, "CASH")});  // 1 May 00:30 IST
}

TEST_F(ReportsTest, TheDashboardCountsTheRangeItNamesWithItsReportFigures) {
    // The demo shop's own purchases may fall in the range: only the added one is compared.
    const auto purchases_before = std::stoll(get("/api/v1/shop/dashboard?from=2026-05-01&to=2026-05-31", owner()).data()["purchaseTotalPaise"].get<std::string>());
    // The June expense lies outside the range asked for, so its 999 rupees must not appear in the
    // total.
    seed({{"sales", may_bills()},
          {"expenses", json::array({{{"id", "rp-exp-1"}, {"branchId", kMainBranchId}, {"expenseDate", "2026-05-02"}, {"amountRupees", 40}},
                                    {{"id", "rp-exp-2"}, {"branchId", kMainBranchId}, {"expenseDate", "2026-06-02"}, {"amountRupees", 999}}})},
          {"purchases", json::array({{{"id", "rp-pur-1"}, {"branchId", kMainBranchId}, {"purchaseDate", "2026-05-01"}, {"totalPaise", "25000"}}})}});
    // `from` and `to` alone ask for the range, not for today.
    const Answer a = get("/api/v1/shop/dashboard?from=2026-05-01&to=2026-05-31", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    const json& d = a.data();
    // 100 + 300 + 50 + 1000 = 1450 rupees, or 145000 paise.
    EXPECT_EQ(d["salesPaise"], "145000");
    EXPECT_EQ(d["invoiceCount"], 4);
    EXPECT_EQ(d["expenseTotalPaise"], "4000");
    EXPECT_EQ(std::stoll(d["purchaseTotalPaise"].get<std::string>()) - purchases_before, 25000);
    // The cost is 1450 * 60 = 87000 paise, which leaves 58000. Taking off the expense of 4000
    // gives the net profit of 54000; the purchase of 25000 lowers neither figure.
    EXPECT_EQ(d["profitPaise"], "58000");
    EXPECT_EQ(d["netProfitPaise"], "54000");
    // All time: the demo shop's own year of sales counts too.
    EXPECT_EQ(d["topCustomer"]["name"], "Asha Rao");
    // Her two seeded bills make 100 + 300 = 400 rupees. These are lower bounds because she may
    // have other sales in the shop's full history.
    EXPECT_GE(std::stoll(d["topCustomer"]["totalPaise"].get<std::string>()), 40000);
    EXPECT_GE(d["topCustomer"]["orderCount"].get<int>(), 2);
    // One Indian day holds the bill made at 23:45 IST and the one at 00:30 IST.
    const Answer day = get("/api/v1/shop/dashboard?period=date&date=2026-05-01", owner());
    ASSERT_EQ(day.status, 200) << day.body;
    // rp-1 and rp-4 together: 100 + 1000 rupees.
    EXPECT_EQ(day.data()["salesPaise"], "110000");
}

TEST_F(ReportsTest, AnalyticsOfOneDaySplitsTheTenderAndComparesWithTheDayBefore) {
    seed({{"sales", may_bills()}});
    const Answer a = get("/api/v1/shop/analytics/overview?from=2026-05-02&to=2026-05-02", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    const json& d = a.data();
    // rp-2 and rp-3 make 300 + 50 = 350 rupees, and over two bills the average is 175.
    EXPECT_EQ(d["summary"]["salesPaise"], "35000");
    EXPECT_EQ(d["summary"]["billCount"], 2);
    EXPECT_EQ(d["summary"]["avgBillPaise"], "17500");
    EXPECT_EQ(d["timing"]["mode"], "single_day");
    EXPECT_EQ(d["periodLabel"], "2 May – 2 May 2026");
    // 1 May sold ₹1,100: this day is 68.18 % below it.
    EXPECT_EQ(d["comparison"]["salesPaise"], "110000");
    // (35000 - 110000) / 110000 is -0.681818, so the service has to round the percentage to two
    // decimals for this comparison to hold.
    EXPECT_DOUBLE_EQ(d["comparison"]["deltaPercent"].get<double>(), -68.18);
    std::map<std::string, std::string> mix;
    // Collected by method so that the order of the slices does not matter. rp-2 is stored as "UPI"
    // over 300 rupees, but its split counts: 200 go to cash and 100 to UPI.
    for (const auto& slice : d["paymentMix"]) mix[slice["method"]] = slice["salesPaise"];
    EXPECT_EQ(mix, (std::map<std::string, std::string>{{"CASH", "20000"}, {"UPI", "10000"}, {"CARD", "5000"}}));
    // Only rp-2 names a seller; the bill without one still gets a row of its own. The named seller
    // leads with 300 rupees against 50.
    ASSERT_EQ(d["staffLeaderboard"].size(), 2u);
    EXPECT_EQ(d["staffLeaderboard"][0]["name"], "Ramakrishnan Iyer");
    EXPECT_EQ(d["topItems"][0]["name"], "Toor Dal 1 kg");
    // Both bills sell 2 pieces under the same item name.
    EXPECT_EQ(d["topItems"][0]["qtySold"], 4);
    ASSERT_EQ(d["saleRegister"].size(), 2u);
    // The register starts with the latest bill: 11:00 comes before 09:30. The split bill is listed
    // as "SPLIT", although its record says "UPI".
    EXPECT_EQ(d["saleRegister"][0]["id"], "rp-3");
    EXPECT_EQ(d["saleRegister"][1]["paymentMethod"], "SPLIT");
    // Stays false when the hour is missing from the list as well as when its amount is wrong, so
    // either case fails the test.
    bool nine_thirty = false;
    for (const auto& hour : d["timing"]["hourly"])
        if (hour["hour"] == 9) nine_thirty = hour["salesPaise"] == "30000";
    EXPECT_TRUE(nine_thirty);

    // Nothing the day before: no comparison. Several days: the daily trend.
    const Answer before = get("/api/v1/shop/analytics/overview?period=date&date=2026-04-29", owner());
    ASSERT_EQ(before.status, 200) << before.body;
    EXPECT_TRUE(before.data()["comparison"].is_null());
    const Answer month = get("/api/v1/shop/analytics/overview?from=2026-05-01&to=2026-05-31&invoiceKind=TAX", owner());
    ASSERT_EQ(month.status, 200) << month.body;
    EXPECT_EQ(month.data()["timing"]["mode"], "multi_day");
    // The trend has a row for each calendar day of May, including days without a seeded bill, so
    // the first row is 1 May with its 1,100 rupees.
    EXPECT_EQ(month.data()["timing"]["daily"].size(), 31u);
    EXPECT_EQ(month.data()["timing"]["daily"][0]["salesPaise"], "110000");
}

TEST_F(ReportsTest, TimingNamesThePeakAndIsTheOwnersOnly) {
    seed({{"sales", may_bills()}});
    const Answer a = get("/api/v1/shop/analytics/timing?period=range&from=2026-05-01&to=2026-05-02", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.data()["mode"], "multi_day");
    EXPECT_EQ(a.data()["summary"]["totalSalesPaise"], "145000");
    // 1 May leads with 1,100 rupees against 350. Its bill of 1000 at 00:30 also makes the hour
    // after midnight the strongest, and both results depend on the Indian clock.
    EXPECT_EQ(a.data()["summary"]["peakDay"]["date"], "2026-05-01");
    EXPECT_EQ(a.data()["summary"]["peakHour"]["label"], "12 AM – 1 AM");
    // A signed-in cashier gets 403, while a call without any login gets 401.
    EXPECT_EQ(get("/api/v1/shop/analytics/timing?period=today", cashier()).status, 403);
    EXPECT_EQ(get("/api/v1/shop/analytics/overview?period=today", cashier()).status, 403);
    EXPECT_EQ(get("/api/v1/shop/analytics/overview?period=today").status, 401);
}

TEST_F(ReportsTest, ExportsAreSpreadsheetFilesThatKeepEveryCellIntact) {
    // The names are chosen for the two things a CSV cell can break on: one holds a comma and
    // quotes, the other starts with an equals sign, which a spreadsheet would run as a formula.
    seed({{"sales", json::array({bill("rp-x", "2026-05-02T05:30:00.000Z", 50, "CARD", {{"customerName", "Walk, \"in\""}}),
                                 bill("rp-y", "2026-05-02T06:30:00.000Z", 70, "CASH", {{"customerName", "=HYPERLINK(1)"}})})}});
    const Answer a = get("/api/v1/shop/analytics/export?from=2026-05-02&to=2026-05-02&dataset=sales", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.header("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_EQ(a.header("Content-Disposition"), "attachment; filename=\"shop-sales.csv\"");
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    EXPECT_EQ(a.body.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(a.body.find("Bill,Date,Customer,Payment,Staff,Total (paise)\r\n"), std::string::npos) << a.body;
    // The cell is put in quotes because of its comma, and each quote inside it is doubled. The
    // formula cell below gets a leading apostrophe instead, which makes it plain text.
    EXPECT_NE(a.body.find(",\"Walk, \"\"in\"\"\",CARD,"), std::string::npos) << a.body;
    EXPECT_NE(a.body.find(",'=HYPERLINK(1),CASH,"), std::string::npos) << a.body;
    for (const char* dataset : {"items", "staff", "payments", "daily"}) {
        const Answer file = get(std::string("/api/v1/shop/analytics/export?period=today&dataset=") + dataset, owner());
        EXPECT_EQ(file.status, 200) << dataset;
        EXPECT_EQ(file.header("Content-Disposition"), std::string("attachment; filename=\"shop-") + dataset + ".csv\"");
    }
    // The dataset name becomes part of the download's file name, so a name outside the known ones
    // is refused and not passed on.
    EXPECT_EQ(get("/api/v1/shop/analytics/export?period=today&dataset=../x", owner()).status, 400);
}

TEST_F(ReportsTest, TheWhatsAppLogListsSentInvoicesWithTheirPhoneMasked) {
    seed({{"sales", json::array({bill("rp-wa", "2026-05-02T05:30:00.000Z", 50, "CASH", {{"customerPhone", "9876543210"}})})}});
    EXPECT_EQ(get("/api/v1/shop/whatsapp/messages?limit=30", owner()).data()["items"].size(), 0u);
    // Sending is switched on for this shop before the invoice is sent. The log was read just
    // before and was empty, so its one entry must come from this send.
    ASSERT_EQ(post("/_test/shop/whatsapp", {{"orgId", kShopId}, {"enabled", true}}).status, 200);
    ASSERT_EQ(post("/api/v1/shop/tax-invoices/rp-wa/whatsapp", json::object(), owner()).status, 200);
    const Answer log = get("/api/v1/shop/whatsapp/messages?limit=30", owner());
    ASSERT_EQ(log.status, 200) << log.body;
    ASSERT_EQ(log.data()["items"].size(), 1u);
    const json& message = log.data()["items"][0];
    EXPECT_EQ(message["billNumber"], "RP/rp-wa");
    EXPECT_EQ(message["status"], "QUEUED");
    // The first two and the last two digits stay, and the six between them become dots.
    EXPECT_EQ(message["customerPhoneMasked"], "98••••••10");
    EXPECT_EQ(get("/api/v1/shop/whatsapp/messages").status, 401);
}


// The organisation and branch that the channel tests work in. It is a second shop, because the
// first one is refused the channel settings with 403.
constexpr const char* kRasoiId = "9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63";
constexpr const char* kRasoiBranch = "b3e81f07-2c4a-4d9e-9f1b-6a5c3e7d8b24";

// Adds a login for the second shop and seeds into it. The inherited `owner` still belongs to the
// first shop and serves here as the caller without channels.
class ChannelsTest : public ReportsTest {
protected:
    httplib::Headers kiran() {
        httplib::Headers h = bearer(sign_in_native("kiran@sharmarasoi.example", "Rasoi@2025")["accessToken"]);
        h.emplace("X-Organization-Id", kRasoiId);
        h.emplace("X-Branch-Id", kRasoiBranch);
        return h;
    }
    void seed_rasoi(const json& sales) {
        const Answer a = post("/_test/shop/records", {{"orgId", kRasoiId}, {"records", {{"sales", sales}}}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
};

// Placed at 13:30 Indian time on 2 May, well inside the day the reports ask for. The branch given
// here replaces the main branch that `bill` sets.
json order(const std::string& id, double total, const char* channel) {
    return bill(id, "2026-05-02T08:00:00.000Z", total, "UPI", {{"branchId", kRasoiBranch}, {"channel", channel}});
}

TEST_F(ChannelsTest, SalesByChannelCountOnlyTheAggregatorsOrdersLessTheirCommission) {
    seed_rasoi(json::array({order("ch-1", 1000, "SWIGGY"), order("ch-2", 400, "SWIGGY"), order("ch-3", 500, "ZOMATO"),
                            order("ch-4", 300, "DIRECT"), order("ch-5", 250, "OTHER_AGGREGATOR")}));
    const std::string asked = "/api/v1/shop/channels?from=2026-05-02&to=2026-05-02&report=sales";
    const Answer a = get(asked, kiran());
    ASSERT_EQ(a.status, 200) << a.body;
    // The two Swiggy orders make 140000 paise; 22 % of that is 30800, which leaves 109200. Zomato
    // pays 22 % of 50000, which is 11000. The other aggregator has no rate and keeps its full
    // amount, and the direct order is absent.
    EXPECT_EQ(a.data()["channels"], json::parse(R"([
        {"channel":"SWIGGY","orderCount":2,"grossPaise":"140000","commissionPaise":"30800","netPaise":"109200"},
        {"channel":"ZOMATO","orderCount":1,"grossPaise":"50000","commissionPaise":"11000","netPaise":"39000"},
        {"channel":"OTHER_AGGREGATOR","orderCount":1,"grossPaise":"25000","commissionPaise":"0","netPaise":"25000"}])"));
    // A day without orders gives an empty array, not rows of zeros.
    EXPECT_EQ(get("/api/v1/shop/channels?from=2026-05-03&to=2026-05-03&report=sales", kiran()).data()["channels"], json::array());

    // New rates apply to the next report; the settings read back as saved.
    const Answer saved = send("PUT", "/api/v1/shop/channels", json{{"swiggyCommissionPercent", 20}, {"zomatoCommissionPercent", 18.5}, {"packagingChargePaise", 1050}}, kiran());
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The packaging charge is sent as the number 1050 but reads back as a string, like other
    // amounts in paise.
    EXPECT_EQ(get("/api/v1/shop/channels", kiran()).data(), json::parse(R"({"swiggyCommissionPercent":20,"zomatoCommissionPercent":18.5,"packagingChargePaise":"1050"})"));
    // The orders are the same as before and only the rate has changed: 20 % of 140000 is 28000.
    // Commission is therefore worked out when the report is asked for, not stored with the sale.
    EXPECT_EQ(get(asked, kiran()).data()["channels"][0]["commissionPaise"], "28000");
    // Each body has one value out of bounds and two that are accepted, so a 400 points to that
    // value: a rate above 100, a negative rate, and a fraction of a paisa.
    for (const json& bad : {json{{"swiggyCommissionPercent", 101}, {"zomatoCommissionPercent", 22}, {"packagingChargePaise", 0}},
                            json{{"swiggyCommissionPercent", 22}, {"zomatoCommissionPercent", -1}, {"packagingChargePaise", 0}},
                            json{{"swiggyCommissionPercent", 22}, {"zomatoCommissionPercent", 22}, {"packagingChargePaise", 10.5}}})
        EXPECT_EQ(send("PUT", "/api/v1/shop/channels", bad, kiran()).status, 400) << bad.dump();

    // Only restaurants have channels, and only the back office sees them.
    EXPECT_EQ(get("/api/v1/shop/channels", owner()).status, 403);
    EXPECT_EQ(get("/api/v1/shop/channels").status, 401);
}

TEST_F(ChannelsTest, APayoutIsRecordedInWholePaiseOverAPeriodThatRunsForward) {
    const Answer made = post("/api/v1/shop/payouts", {{"channel", "SWIGGY"}, {"periodStart", "2026-05-01"}, {"periodEnd", "2026-05-15"}, {"grossPaise", 100000}, {"netPayoutPaise", 78000}}, kiran());
    ASSERT_EQ(made.status, 201) << made.body;
    // The commission was left out of the request. It is stored as 0 and not derived from the gap
    // of 22000 between gross and net.
    EXPECT_EQ(made.data()["commissionPaise"], "0");
    EXPECT_EQ(made.data()["grossPaise"], "100000");
    EXPECT_EQ(made.data()["netPayoutPaise"], "78000");
    // A consistent payout, 200 + 800 = 1000. The loop changes one member at a time, so each
    // refusal comes from that change alone: for example a start of 16 May after the end of 15 May,
    // or a net of 2000 above the gross of 1000.
    const json base = {{"channel", "ZOMATO"}, {"periodStart", "2026-05-01"}, {"periodEnd", "2026-05-15"}, {"grossPaise", 1000}, {"commissionPaise", 200}, {"netPayoutPaise", 800}};
    for (const auto& [key, value] : std::vector<std::pair<const char*, json>>{{"channel", "UBER"}, {"periodStart", "2026-05-16"}, {"periodEnd", "2026-02-30"},
                                                                             {"grossPaise", -1}, {"commissionPaise", 1.5}, {"netPayoutPaise", 2000}}) {
        json body = base;
        body[key] = value;
        EXPECT_EQ(post("/api/v1/shop/payouts", body, kiran()).status, 400) << key;
    }
    const Answer list = get("/api/v1/shop/payouts", kiran());
    ASSERT_EQ(list.status, 200) << list.body;
    // Only the first payout is listed, so the refused ones left nothing behind.
    ASSERT_EQ(list.data()["payouts"].size(), 1u);
    EXPECT_EQ(list.data()["payouts"][0]["channel"], "SWIGGY");
}

TEST_F(ReportsTest, InventoryInsightsRankWhatSoldFromStockAndWhatSitsInIt) {
    const Answer before = get("/api/v1/shop/inventory/analytics?days=30", owner());
    ASSERT_EQ(before.status, 200) << before.body;
    EXPECT_GT(before.data()["snapshot"]["skuCount"].get<int>(), 0);
    // The demo's services carry the unlimited quantity: neither answer counts them as stock held.
    const Answer dashboard = get("/api/v1/shop/dashboard?period=today", owner());
    EXPECT_EQ(dashboard.data()["stockValueRupees"], before.data()["snapshot"]["stockValueRupees"]);
    EXPECT_LT(dashboard.data()["stockValueRupees"].get<double>(), 200000);
    // The sale is dated an hour ago because this report counts back from today and a fixed date
    // would drop out of its window.
    const auto now = std::chrono::system_clock::now() - std::chrono::hours(1);
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    char at[32];
    std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&t));
    json sale = bill("ins-1", at, 6500, "CASH");
    // The item link is what ties the sale to a stock row; the default line of `bill` has only a
    // name. 40 * 162.5 = 6500 matches the bill's total.
    sale["items"] = json::array({{{"name", "Toor Dal"}, {"qty", 40}, {"priceRupees", 162.5}, {"inventoryItemId", "demo-item-05-toor-dal"}}});
    seed({{"sales", json::array({sale})}});
    const Answer a = get("/api/v1/shop/inventory/analytics?days=7", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    ASSERT_FALSE(a.data()["topSellers"].empty());
    EXPECT_EQ(a.data()["topSellers"][0]["itemId"], "demo-item-05-toor-dal");
    // A lower bound, since the demo shop may have sold the same item in these seven days.
    EXPECT_GE(a.data()["topSellers"][0]["qtySold"].get<double>(), 40);
    // An item with nothing on the shelf is not a slow seller, so the list must leave it out.
    for (const auto& slow : a.data()["bottomSellers"]) EXPECT_GT(slow["stockQty"].get<double>(), 0);
    // The window is one of a set of lengths: 7 and 30 are accepted, 45 is not.
    EXPECT_EQ(get("/api/v1/shop/inventory/analytics?days=45", owner()).status, 400);
    EXPECT_EQ(get("/api/v1/shop/inventory/analytics?days=30").status, 401);
}

TEST_F(ReportsTest, TheTrailShowsEachPersonsRoleAndKeepsToOnePersonWhenAsked) {
    // The ids have to be those of real logins of the shop, because the role shown is looked up and
    // not taken from the sale.
    const json owner_maker = {{"id", "8b95cc71-89ab-4786-84d2-24089676154b"}, {"name", "Rajesh Sharma"}};
    const json cashier_maker = {{"id", "222873ab-741b-4a3a-a7ab-b8ab2ca990f7"}, {"name", "Priya Verma"}};
    seed({{"sales", json::array({bill("tr-1", "2026-05-02T04:00:00.000Z", 100, "CASH", {{"createdBy", owner_maker}}),
                                 bill("tr-2", "2026-05-02T04:10:00.000Z", 100, "CASH", {{"createdBy", cashier_maker}}),
                                 // Billed by the cashier for a seller: the seller is shown, with the seller's title.
                                 bill("tr-3", "2026-05-02T04:20:00.000Z", 100, "UPI", {{"createdBy", cashier_maker}, {"salesBoyName", "Arjun Singh"}}),
                                 // A maker whose name is not the one shown does not lend it a role.
                                 bill("tr-4", "2026-05-02T04:30:00.000Z", 100, "UPI", {{"createdBy", owner_maker}, {"salesBoyName", "Nobody Known"}}),
                                 bill("tr-5", "2026-05-02T04:40:00.000Z", 100, "CARD")})}});
    // The search text keeps only the bills seeded here, so the shop's own entries cannot fill the
    // page of 100.
    const Answer a = get("/api/v1/shop/activity?q=RP/tr-&limit=100", owner());
    ASSERT_EQ(a.status, 200) << a.body;
    std::map<std::string, std::pair<std::string, std::string>> shown;
    for (const auto& entry : a.data()["items"])
        shown[entry["description"].get<std::string>()] = {entry["userName"].get<std::string>(), entry["userRole"].get<std::string>()};
    using Shown = std::pair<std::string, std::string>;
    EXPECT_EQ(shown["Invoice RP/tr-1"], Shown("Rajesh Sharma", "Owner"));
    EXPECT_EQ(shown["Invoice RP/tr-2"], Shown("Priya Verma", "Cashier"));
    // Arjun Singh signs in at another business; here he is a staff member with the title "Sales".
    EXPECT_EQ(shown["Invoice RP/tr-3"], Shown("Arjun Singh", "Sales"));
    EXPECT_EQ(shown["Invoice RP/tr-4"], Shown("Nobody Known", "Shop"));
    // Without maker or seller the entry falls back to "POS" with the general role "Shop".
    EXPECT_EQ(shown["Invoice RP/tr-5"], Shown("POS", "Shop"));
    // The entry's id is the sale's id behind a fixed prefix, so the detail can be asked for
    // without reading the list first.
    const Answer detail = get("/api/v1/shop/activity/local-sale-tr-3", owner());
    ASSERT_EQ(detail.status, 200) << detail.body;
    // A seller's name also serves as the id, which is why the filter below can be given a name as
    // `userId`.
    EXPECT_EQ(detail.data()["actor"], json({{"id", "Arjun Singh"}, {"name", "Arjun Singh"}, {"role", "Sales"}}));

    // "Person": the actor list's identifier keeps the trail to that person's entries.
    const Answer one = get("/api/v1/shop/activity?userId=Priya%20Verma&limit=100", owner());
    ASSERT_EQ(one.status, 200) << one.body;
    // The loop alone would pass on an empty list, so the flag makes sure that the expected entry
    // was really there.
    bool seen = false;
    for (const auto& entry : one.data()["items"]) {
        EXPECT_EQ(entry["userName"], "Priya Verma");
        seen = seen || entry["description"] == "Invoice RP/tr-2";
    }
    EXPECT_TRUE(seen) << one.body;
    // An unknown person gives an empty list; the filter is not dropped.
    EXPECT_TRUE(get("/api/v1/shop/activity?userId=Nobody%20Else", owner()).data()["items"].empty());
}

TEST_F(ReportsTest, TheDemoHistoryIsTheSameForTheSameSeedAndKeepsToShopHours) {
    const json asked = {{"orgId", kShopId}, {"days", 3}, {"seed", 7}};
    const Answer made = post("/_test/shop/demo-history", asked);
    ASSERT_EQ(made.status, 201) << made.body;
    const int bills = made.data()["bills"].get<int>();
    // Over three days this allows 20 to 60 bills a day.
    EXPECT_GE(bills, 60);
    EXPECT_LE(bills, 180);
    // The same seed writes the same records again: nothing is added.
    EXPECT_EQ(post("/_test/shop/demo-history", asked).data(), made.data());
    // The first ten characters of each timestamp are its date, which is the form the range
    // parameters take.
    const std::string range = "from=" + made.data()["from"].get<std::string>().substr(0, 10) + "&to=" + made.data()["to"].get<std::string>().substr(0, 10);
    const Answer timing = get("/api/v1/shop/analytics/timing?period=range&" + range, owner());
    ASSERT_EQ(timing.status, 200) << timing.body;
    int counted = 0;
    for (const auto& hour : timing.data()["hourly"]) {
        const int h = hour["hour"].get<int>();
        // Hour 21 still counts as open, so bills up to 21:59 are accepted.
        if (h < 9 || h > 21) {
            EXPECT_EQ(hour["billCount"], 0) << "a bill at " << h << ":00";
        }
        counted += hour["billCount"].get<int>();
    }
    // Retail bills are not counted without the unlock; the rest are.
    EXPECT_GT(counted, bills * 3 / 4);
    // The sum can be smaller than the number made but never larger; a larger one would mean that
    // bills from elsewhere fell into the range.
    EXPECT_LE(counted, bills);
    std::set<std::string> tenders;
    const Answer overview = get("/api/v1/shop/analytics/overview?" + range, owner());
    for (const auto& slice : overview.data()["paymentMix"]) tenders.insert(slice["method"].get<std::string>());
    EXPECT_TRUE(tenders.count("CASH") && tenders.count("UPI")) << overview.body;
    // 401 days is past the longest history that may be asked for.
    EXPECT_EQ(post("/_test/shop/demo-history", {{"days", 401}}).status, 400);
}

TEST_F(ReportsTest, TheDemoHistoryHoldsReturnsAndPaidSupplierBillsMadeOnce) {
    const json asked = {{"orgId", kShopId}, {"days", 30}, {"seed", 3}};
    const Answer made = post("/_test/shop/demo-history", asked);
    ASSERT_EQ(made.status, 201) << made.body;
    const int returns = made.data()["returns"].get<int>();
    const int bought = made.data()["purchases"].get<int>();
    EXPECT_GT(returns, 0);
    EXPECT_GT(bought, 0);
    const std::string range = "from=" + made.data()["from"].get<std::string>().substr(0, 10) + "&to=" + made.data()["to"].get<std::string>().substr(0, 10);
    // Each return takes one unit of its bill back, priced as the bill sold it.
    const Answer list = get("/api/v1/shop/returns?limit=100", owner());
    ASSERT_EQ(list.status, 200) << list.body;
    int listed = 0;
    for (const auto& row : list.data()["items"]) {
        // The shop may hold returns of its own. Only numbers with this prefix come from the
        // generated history, so the others are not counted.
        if (row["returnNumber"].get<std::string>().rfind("RET/H/", 0) != 0) continue;
        ++listed;
        EXPECT_GT(std::stoll(row["refundAmountPaise"].get<std::string>()), 0) << row.dump();
    }
    // The list was asked for at most 100 rows, so a longer history can show only that many.
    EXPECT_EQ(listed, std::min(returns, 100));
    // Asks the dashboard anew at each call, so that the total can be compared before and after the
    // second run.
    const auto purchase_total = [&] { return std::stoll(get("/api/v1/shop/dashboard?" + range, owner()).data()["purchaseTotalPaise"].get<std::string>()); };
    const int64_t before = purchase_total();
    EXPECT_GT(before, 0);
    // Made again with the same seed: no bill is stocked or refunded twice.
    const Answer again = post("/_test/shop/demo-history", asked);
    ASSERT_EQ(again.status, 201) << again.body;
    EXPECT_EQ(again.data(), made.data());
    EXPECT_EQ(purchase_total(), before);
    const Answer paid = get("/api/v1/shop/purchases?paymentStatus=PAID&limit=100", owner());
    int history_paid = 0;
    for (const auto& row : paid.data()["items"])
        if (row["id"].get<std::string>().rfind("hist-pur-", 0) == 0) ++history_paid;
    // The number of paid bills must equal the number reported as made, so a generated purchase
    // left unpaid or added twice would fail here. The page of 100 rows has to be large enough to
    // hold them.
    EXPECT_EQ(history_paid, bought);
}

// Beside the bills, the history gives the inventory page two shelf rows of "Rice" (2 and 5 in
// stock) that merge into one of 7, and one past transfer to the second branch; made again, it
// adds neither twice. A fixed count of bills a day makes a store of a known size.
TEST_F(ReportsTest, TheDemoHistoryShelvesRiceTwiceAndHoldsOneTransfer) {
    const json asked = {{"orgId", kShopId}, {"days", 30}, {"seed", 1}, {"billsPerDay", 7}};
    const Answer made = post("/_test/shop/demo-history", asked);
    ASSERT_EQ(made.status, 201) << made.body;
    // 30 days of 7 bills each. The fixed number takes the place of the varying count of the
    // earlier tests.
    EXPECT_EQ(made.data()["bills"], 210);
    EXPECT_EQ(made.data()["transfers"], 1);
    EXPECT_EQ(post("/_test/shop/demo-history", asked).data(), made.data());
    const auto rice = [&] {
        // Keyed by quantity, so two rows with the same stock would fall together. The size check
        // below therefore shows two different quantities, not just two rows.
        std::map<int, std::string> by_quantity;
        const json list = get("/api/v1/shop/inventory", owner()).data();
        // The inventory answer may be a plain array or an object with the rows under `items`; both
        // are read.
        for (const auto& row : list.is_array() ? list : list["items"])
            if (row["name"] == "Rice") by_quantity[row["quantity"].get<int>()] = row["id"].get<std::string>();
        return by_quantity;
    };
    const auto shelved = rice();
    ASSERT_EQ(shelved.size(), 2u);
    ASSERT_TRUE(shelved.count(2) && shelved.count(5));

    const Answer moved = get("/api/v1/shop/inventory/transfer?limit=20", owner());
    ASSERT_EQ(moved.status, 200) << moved.body;
    ASSERT_EQ(moved.data().size(), 1u) << moved.body;
    const json& transfer = moved.data()[0];
    EXPECT_EQ(transfer["fromBranch"]["name"], "Main Bazaar");
    EXPECT_EQ(transfer["toBranch"]["name"], "Station Road");
    EXPECT_EQ(transfer["createdBy"]["name"], "Rajesh Sharma");
    ASSERT_EQ(transfer["lines"].size(), 1u);
    EXPECT_EQ(transfer["lines"][0]["quantity"], 5);
    // Each branch keeps its own stock row for an item, so the transfer ends in another row than
    // the one it came from.
    EXPECT_NE(transfer["lines"][0]["toInventoryItemId"], transfer["lines"][0]["inventoryItemId"]);

    const Answer merged = post("/api/v1/shop/inventory/tools",
                               {{"action", "merge"}, {"keepItemId", shelved.at(2)}, {"mergeItemIds", {shelved.at(5)}}, {"combineStock", true}}, owner());
    ASSERT_EQ(merged.status, 200) << merged.body;
    EXPECT_EQ(merged.data()["stockAdded"], 5);
    // The stock of 5 was added to the kept row of 2. One row of 7 remains, still under the kept
    // row's id, and the merged row is no longer listed.
    EXPECT_EQ(rice(), (std::map<int, std::string>{{7, shelved.at(2)}}));
    // Values on both sides of the allowed range are refused, and so is a number sent as text.
    for (const json& wrong : {json(0), json(1001), json("7")})
        EXPECT_EQ(post("/_test/shop/demo-history", {{"days", 1}, {"billsPerDay", wrong}}).status, 400) << wrong;
}

}  // namespace
}  // namespace kx::cloud::testing
