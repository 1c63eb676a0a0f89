/*
 * Seeds four bills in March 2025 and checks how the shop dashboard groups, totals and limits them,
 * then checks the setup status and the project summary. The figures asserted in the first two
 * tests come straight from those bills, so a change in seed_march_bills() means working the sums
 * again. Requests go through the shared fixture with headers for one role, and the last test signs
 * in to a second organisation instead. Money comes back as text in paise, while targets, counts
 * and percentages are plain numbers.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// The bills carry only this id, yet the answers give it a name and a target of 1000, so it must
// match a staff record the service already holds.
constexpr const char* kPriya = "d67799ca-a88c-4009-983e-03f529f7c4df";
constexpr const char* kKapoorId = "104acab4-b801-48dd-bb50-f6c6934fc747";
// A query fragment with no leading mark: the caller's text must end in ? or & before it is joined
// on. The range holds all four seeded bills, which fall on 10 to 13 March.
constexpr const char* kMarch = "period=range&from=2025-03-01&to=2025-03-31";

// Nothing is seeded during set-up. A test that reads March figures must call seed_march_bills()
// first, while the setup-status test relies on the shop having no bill at all.
class DashboardTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    // Covers three ways a bill can name its seller: d-1 and d-2 by staff id, d-3 by a typed name
    // alone, and d-4 by neither. It returns void because the ASSERT macro inside needs that.
    void seed_march_bills() {
        auto bill = [](const std::string& id, const std::string& at, double total, nlohmann::json staff, nlohmann::json name,
                       const std::string& item) {
            // Each bill has one line of quantity 2 priced at half the total, so the item amount
            // equals the bill total: d-1 is 2 x 200 = 400 rupees.
            return nlohmann::json{{"id", id}, {"branchId", kMainBranchId}, {"createdAt", at}, {"totalRupees", total},
                                  {"paymentMethod", "CASH"}, {"invoiceKind", "TAX"}, {"billNumber", "SS/" + id},
                                  {"staffId", staff}, {"salesBoyName", name},
                                  {"items", nlohmann::json::array({{{"name", item}, {"qty", 2}, {"priceRupees", total / 2}}})}};
        };
        const Answer a = post("/_test/shop/records",
                              {{"orgId", kShopId},
                               {"records",
                                {{"sales",
                                  {bill("d-1", "2025-03-10T06:00:00.000Z", 400, kPriya, nullptr, "Toor Dal"),
                                   bill("d-2", "2025-03-11T06:00:00.000Z", 200, kPriya, nullptr, "Sooji"),
                                   bill("d-3", "2025-03-12T06:00:00.000Z", 900, nullptr, "Raju", "Toor Dal"),
                                   bill("d-4", "2025-03-13T06:00:00.000Z", 50, nullptr, nullptr, "Sooji")}}}}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
};

TEST_F(DashboardTest, SalesByStaffCountEachPersonOrSalesNameWithTheirMonthlyTarget) {
    seed_march_bills();
    // kMarch is a plain character pointer, so the path has to become a std::string before the two
    // can be joined with +.
    const Answer a = get(std::string("/api/v1/shop/dashboard?invoiceKind=TAX&") + kMarch, owner());
    ASSERT_EQ(a.status, 200) << a.body;
    const auto& rows = a.data()["salesByStaff"];
    // Four bills give two rows: d-1 and d-2 share one staff id, d-3 has its own name, and d-4
    // names nobody and so gets no row. The size is asserted first because the checks below index
    // both rows.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // Biggest seller first; a sales person known only by name has no staff record and no target.
    EXPECT_EQ(rows[0]["name"], "Raju");
    EXPECT_TRUE(rows[0]["staffId"].is_null());
    EXPECT_EQ(rows[0]["salesPaise"], "90000");
    EXPECT_EQ(rows[0]["targetRupees"], 0);
    EXPECT_EQ(rows[1]["name"], "Priya Verma");
    // 400 + 200 = 600 rupees over two bills, against a target of 1000, is 60 percent.
    EXPECT_EQ(rows[1]["invoiceCount"], 2);
    EXPECT_EQ(rows[1]["targetRupees"], 1000);
    EXPECT_EQ(rows[1]["progressPercent"], 60);

    // Keyed by bill id so that the checks don't depend on the order of recent invoices. An id
    // missing from the answer would read as null, so it is the salesBoyName check that proves d-3
    // was listed.
    std::map<std::string, nlohmann::json> sold_by;
    for (const auto& row : a.data()["recentInvoices"]) sold_by[row["id"]] = row;
    EXPECT_EQ(sold_by["d-1"]["staff"]["name"], "Priya Verma");
    EXPECT_TRUE(sold_by["d-3"]["staff"].is_null());
    EXPECT_EQ(sold_by["d-3"]["salesBoyName"], "Raju");
    // Seven of the eight work in the main branch or in every branch.
    EXPECT_EQ(a.data()["totalStaff"], 7);
    EXPECT_GT(a.data()["totalProducts"].get<int>(), 0);
    for (const char* count : {"totalCustomers", "activeOffersCount", "heldBillsCount"})
        EXPECT_TRUE(a.data()[count].is_number_integer()) << count;
}

TEST_F(DashboardTest, APersonsBillsAndItemsByStaffOrByName) {
    seed_march_bills();
    const auto as_owner = owner();
    // The name is sent in lower case and still finds the bill seeded with a capital, so the match
    // must ignore case.
    const Answer bills = get(std::string("/api/v1/shop/dashboard/staff-invoices?staffName=raju&") + kMarch, as_owner);
    ASSERT_EQ(bills.status, 200) << bills.body;
    EXPECT_EQ(bills.data()["invoiceCount"], 1);
    EXPECT_EQ(bills.data()["salesPaise"], "90000");
    // A person's bills name who sold them as the dashboard's recent bills do.
    EXPECT_TRUE(bills.data()["invoices"][0]["staff"].is_null());
    EXPECT_EQ(bills.data()["invoices"][0]["salesBoyName"], "Raju");
    const Answer priya = get(std::string("/api/v1/shop/dashboard/staff-invoices?staffId=") + kPriya + "&" + kMarch, as_owner);
    ASSERT_EQ(priya.status, 200) << priya.body;
    // Asserting the size first keeps the loop below from passing on an empty list.
    ASSERT_EQ(priya.data()["invoices"].size(), 2u) << priya.body;
    for (const auto& row : priya.data()["invoices"]) EXPECT_EQ(row["staff"]["name"], "Priya Verma") << row.dump();

    const Answer items = get(std::string("/api/v1/shop/dashboard/staff-items?staffId=") + kPriya + "&" + kMarch, as_owner);
    ASSERT_EQ(items.status, 200) << items.body;
    ASSERT_EQ(items.data()["items"].size(), 2u) << items.body;
    // The larger amount comes first: 400 rupees of Toor Dal before 200 of Sooji. Bill d-3 also
    // sold Toor Dal, but under another seller, so the quantity stays 2 and the bill count 1.
    EXPECT_EQ(items.data()["items"][0]["label"], "Toor Dal");
    EXPECT_EQ(items.data()["items"][0]["qty"], 2);
    EXPECT_EQ(items.data()["items"][0]["billCount"], 1);
    EXPECT_EQ(items.data()["items"][0]["amountPaise"], "40000");
    // Totals run over both items: 2 + 2 units, and 40000 + 20000 paise.
    EXPECT_EQ(items.data()["totalQty"], 4);
    EXPECT_EQ(items.data()["totalAmountPaise"], "60000");

    const Answer filtered =
        get(std::string("/api/v1/shop/dashboard/staff-items?staffName=Raju&productQ=dal&") + kMarch, as_owner);
    ASSERT_EQ(filtered.status, 200) << filtered.body;
    EXPECT_EQ(filtered.data()["items"].size(), 1u);

    // The first query names a person but gives dates that can't be read; the second has a period
    // but neither staffId nor staffName.
    for (const std::string& bad : {std::string("period=range&from=x&to=y&staffId=") + kPriya, std::string("period=month")}) {
        EXPECT_EQ(get("/api/v1/shop/dashboard/staff-items?" + bad, as_owner).status, 400) << bad;
    }
    // A cashier only ever gets their own items, whoever they ask for.
    const Answer own = get(std::string("/api/v1/shop/dashboard/staff-items?staffName=Raju&") + kMarch, cashier());
    ASSERT_EQ(own.status, 200) << own.body;
    // The request names the seller of d-3, whose total would be 90000. The answer is the 60000 of
    // d-1 and d-2, so the cashier login belongs to the staff record in kPriya.
    EXPECT_EQ(own.data()["totalAmountPaise"], "60000");
}

TEST_F(DashboardTest, SetupIsMarkedCompleteOnceByTheOwner) {
    const auto as_owner = owner();
    Answer status = get("/api/v1/organizations/setup-status", as_owner);
    ASSERT_EQ(status.status, 200) << status.body;
    EXPECT_TRUE(status.data()["onboardingCompleteAt"].is_null());
    // No bill yet in this shop: the required steps are not all done.
    EXPECT_EQ(status.data()["requiredComplete"], false);
    ASSERT_EQ(status.data()["items"].size(), 5u);
    for (const auto& item : status.data()["items"]) EXPECT_EQ(item["href"].get<std::string>().front(), '/');

    // Both refusals come before the accepted call: a cashier may not mark setup complete, and even
    // the owner can't send false.
    EXPECT_EQ(send("PATCH", "/api/v1/organizations", nlohmann::json{{"onboardingComplete", true}}, cashier()).status, 403);
    EXPECT_EQ(send("PATCH", "/api/v1/organizations", nlohmann::json{{"onboardingComplete", false}}, as_owner).status, 400);
    const Answer marked = send("PATCH", "/api/v1/organizations", nlohmann::json{{"onboardingComplete", true}}, as_owner);
    ASSERT_EQ(marked.status, 200) << marked.body;
    const auto at = marked.data()["onboardingCompleteAt"];
    EXPECT_TRUE(at.is_string());
    // A separate read must return the very stamp the PATCH answered with, which shows it was
    // stored and not made afresh for each reply.
    EXPECT_EQ(get("/api/v1/organizations/setup-status", as_owner).data()["onboardingCompleteAt"], at);
    EXPECT_EQ(get("/api/v1/organizations/setup-status").status, 401);
}

TEST_F(DashboardTest, TheProjectSummaryListsTheOrganisationsWorkOrders) {
    httplib::Headers kapoor = bearer(sign_in_native("vikram@kapoorconstructions.example", "Kapoor@2025")["accessToken"]);
    // The headers are a multimap, so this adds the organisation beside the bearer token. The id
    // must be that of the organisation this login belongs to.
    kapoor.emplace("X-Organization-Id", kKapoorId);
    const Answer a = get("/api/v1/dashboard", kapoor);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.data()["activeProjects"], 1);
    // Text keeps large sums exact: 4850000000 paise, or 48500000 rupees, is already too big for a
    // 32-bit integer.
    EXPECT_EQ(a.data()["totalContract"], "4850000000");
    EXPECT_EQ(a.data()["projects"][0]["name"], "Sector 21 Community Hall");
    // The hall's invoices P-1 and P-2 less what was spent on it.
    EXPECT_EQ(a.data()["totalExpenses"], "11150001");
    // Invoices of 100300000 paise less expenses of 11150001 leave 89149999. The odd single paisa
    // would expose any rounding to whole rupees.
    EXPECT_EQ(a.data()["summary"]["actualProfitPaise"], "89149999");
    EXPECT_EQ(get("/api/v1/dashboard", cashier()).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
