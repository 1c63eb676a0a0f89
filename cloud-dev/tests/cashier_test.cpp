/*
 * Drives the counter pages through their HTTP endpoints: cash counts, barcode scans, staff
 * figures, invoice settings and bill number series. Tests put known records in with seed, often
 * built by sale, then call the endpoints as owner or cashier and compare the answers. Rupees go in
 * and paise come back as strings, so ₹700 is read as "70000". The same request is often sent under
 * both accounts, which shows that a refusal comes from the role and not from the body. Steps
 * inside a test build on the state left by earlier ones, so their order matters.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kCashCounts = "/api/v1/shop/cash-counts";

// Each call of owner() or cashier() builds a new set of headers and returns it by value. A test
// can therefore add a header to its own copy, and the next call starts without it.
class CashierPagesTest : public CloudTest {
protected:
    httplib::Headers as(const std::string& email, const std::string& password) { return shop_headers(email, password); }
    httplib::Headers owner() { return as(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return as(kCashierEmail, kCashierPassword); }
    // Returns nothing because ASSERT_EQ can only be used in a void function. A failed assertion
    // leaves seed alone; the calling test goes on, already marked as failed.
    void seed(const nlohmann::json& records) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", records}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
};

// The bill number ends in the last four characters of the ID, so "scan-sale-0042" becomes
// "SS/25-26/0042". An ID shorter than four characters would make substr throw. The single line is
// priced at the total, which keeps items and bill in agreement.
nlohmann::json sale(const std::string& id, const std::string& at, double total, const std::string& method,
                    nlohmann::json split = nullptr) {
    nlohmann::json s = {{"id", id},          {"branchId", kMainBranchId}, {"createdAt", at},
                        {"totalRupees", total}, {"paymentMethod", method}, {"invoiceKind", "TAX"},
                        {"billNumber", "SS/25-26/" + id.substr(id.size() - 4)},
                        {"items", nlohmann::json::array({{{"name", "Rice"}, {"qty", 1}, {"priceRupees", total}}})}};
    // Without a split the field is left out, not stored as null, and the whole total counts under
    // paymentMethod.
    if (!split.is_null()) s["splitPayments"] = split;
    return s;
}

TEST_F(CashierPagesTest, TheCountOfAnIndiaDayComparesTheDrawerWithThatDaysCash) {
    // 00:30 and 23:30 in India on 15 March 2025; the bill at 23:30 the day before does not count.
    seed({{"sales",
           {sale("cc-sale-0001", "2025-03-14T19:00:00.000Z", 500, "CASH"),
            sale("cc-sale-0002", "2025-03-15T18:00:00.000Z", 300, "UPI",
                 nlohmann::json::array({{{"method", "CASH"}, {"amountRupees", 200}}, {{"method", "UPI"}, {"amountRupees", 100}}})),
            sale("cc-sale-0003", "2025-03-15T10:00:00.000Z", 900, "CARD"),
            sale("cc-sale-0004", "2025-03-14T18:00:00.000Z", 4000, "CASH")}},
          {"expenses", {{{"id", "cc-exp-1"}, {"branchId", kMainBranchId}, {"expenseDate", "2025-03-15"}, {"amountRupees", 0}}}}});
    const auto as_owner = owner();
    const Answer day = get(std::string(kCashCounts) + "?date=2025-03-15&countType=CLOSING", as_owner);
    ASSERT_EQ(day.status, 200) << day.body;
    // No count has been saved for this day yet, but the movement is still worked out from the
    // sales.
    EXPECT_TRUE(day.data()["record"].is_null());
    // ₹500 from the first sale and the ₹200 cash part of the split one make ₹700. The ₹100 paid by
    // UPI, the ₹900 card sale and the ₹4,000 of the day before stay out, and the expense of ₹0
    // leaves the net figure equal to the cash sales.
    EXPECT_EQ(day.data()["movement"]["cashSalesPaise"], "70000");
    EXPECT_EQ(day.data()["movement"]["netCashMovementPaise"], "70000");

    // Notes are given as a number of pieces, coins as an amount in rupees: 3 × 500 + 2 × 100 + 37
    // = ₹1,737. The drawer should hold the ₹1,000 float plus ₹700 of cash sales, so the variance
    // is ₹37 over, or 3700 paise.
    const nlohmann::json count = {{"date", "2025-03-15"},
                                  {"countType", "CLOSING"},
                                  {"denominations", {{"500", 3}, {"100", 2}, {"coins", 37}}},
                                  {"openingFloatRupees", 1000},
                                  {"notes", nullptr}};
    const Answer saved = post(kCashCounts, count, as_owner);
    ASSERT_EQ(saved.status, 201) << saved.body;
    EXPECT_EQ(saved.data()["totalPaise"], "173700");
    EXPECT_EQ(saved.data()["variancePaise"], "3700");
    // One count per branch, day and type: saving again replaces it.
    ASSERT_EQ(post(kCashCounts, count, as_owner).status, 201);
    const Answer list = get(std::string(kCashCounts) + "?list=1", as_owner);
    ASSERT_EQ(list.status, 200) << list.body;
    // The list also holds the demo's own counts, so the rows of this date are counted instead of
    // the whole list.
    int found = 0;
    for (const auto& row : list.data())
        if (row["countDate"] == "2025-03-15") ++found;
    EXPECT_EQ(found, 1);
    // The demo's week of counts is newest first.
    ASSERT_GE(list.data().size(), 2u);
    // Dates written as YYYY-MM-DD sort as text in calendar order, so comparing the strings is
    // enough.
    EXPECT_GE(list.data()[0]["countDate"].get<std::string>(), list.data()[1]["countDate"].get<std::string>());

    // The next morning's float is suggested from the counted closing total of ₹1,737, not from the
    // ₹1,000 the day opened with.
    const Answer next = get(std::string(kCashCounts) + "?date=2025-03-16&countType=OPENING", as_owner);
    EXPECT_EQ(next.data()["suggestedOpeningFloatPaise"], "173700");
    const Answer again = get(std::string(kCashCounts) + "?date=2025-03-15&countType=CLOSING", as_owner);
    EXPECT_EQ(again.data()["record"]["denominations"]["500"], 3);
    EXPECT_EQ(again.data()["record"]["openingFloatPaise"], "100000");
}

TEST_F(CashierPagesTest, ACountIsRefusedToStaffAndForBadInput) {
    // A valid body, so the cashier's 403 can only come from the role. The cases below each spoil
    // one field of it.
    const nlohmann::json good = {{"date", "2025-03-15"}, {"countType", "CLOSING"}, {"denominations", {{"500", 1}}}};
    EXPECT_EQ(post(kCashCounts, good, cashier()).status, 403);
    const auto as_owner = owner();
    // Negative and fractional pieces are both refused. 2025-02-30 has the right shape but is no
    // calendar day, so a check of the pattern alone would let it through.
    for (const auto& [change, text] : std::vector<std::pair<nlohmann::json, std::string>>{
             {{{"denominations", {{"500", -2}}}}, "whole number"},
             {{{"denominations", {{"100", 1.5}}}}, "whole number"},
             {{{"date", "2025-02-30"}}, "YYYY-MM-DD"},
             {{{"countType", "MIDDAY"}}, "OPENING or CLOSING"}}) {
        nlohmann::json body = good;
        // update replaces whole top-level keys: a changed denominations object takes the place of
        // the good one instead of merging with it.
        body.update(change);
        const Answer refused = post(kCashCounts, body, as_owner);
        EXPECT_EQ(refused.status, 400) << change.dump();
        EXPECT_NE(refused.body.find(text), std::string::npos) << refused.body;
    }
}

TEST_F(CashierPagesTest, AScanOpensABillByItsPrintedBarcodeOrShowsTheStockRow) {
    // sale takes the bill number from the end of this ID, which is what ties the record to the
    // barcode scanned below.
    seed({{"sales", {sale("scan-sale-0042", "2025-03-15T10:00:00.000Z", 120, "CASH")}}});
    const auto as_cashier = cashier();
    // "SS/25-26/0042": the digits 25260042, padded to ten, behind the tax series "10".
    const Answer bill = get("/api/v1/shop/scan?code=100025260042", as_cashier);
    ASSERT_EQ(bill.status, 200) << bill.body;
    EXPECT_EQ(bill.data()["type"], "invoice");
    EXPECT_EQ(bill.data()["sale"]["id"], "scan-sale-0042");
    EXPECT_EQ(bill.data()["sale"]["invoiceKind"], "TAX");
    EXPECT_FALSE(bill.data().contains("item"));

    // A retail bill names its kind, so the page opens it in the retail view; locked, it is not found.
    nlohmann::json retail_sale = sale("scan-rtl-0007", "2025-03-15T11:00:00.000Z", 80, "CASH");
    // sale makes a tax bill numbered in the SS series, so both the kind and the number have to be
    // replaced for a retail one.
    retail_sale["invoiceKind"] = "RETAIL";
    retail_sale["billNumber"] = "RTL/25-26/0007";
    seed({{"sales", {retail_sale}}});
    httplib::Headers unlocked = owner();
    unlocked.emplace("X-Retail-Unlock-Code", "SHARMADEV24");
    // Built like the tax barcode but behind "01": RTL/25-26/0007 gives 25260007, padded to
    // 0025260007.
    const Answer retail = get("/api/v1/shop/scan?code=010025260007", unlocked);
    ASSERT_EQ(retail.status, 200) << retail.body;
    EXPECT_EQ(retail.data()["sale"]["invoiceKind"], "RETAIL");
    // These owner headers are new and carry no unlock code. The answer is 404, the same as for a
    // bill that does not exist, although the bill was found a moment ago.
    EXPECT_EQ(get("/api/v1/shop/scan?code=010025260007", owner()).status, 404);

    const Answer item = get("/api/v1/shop/scan?code=8906104500014", as_cashier);
    ASSERT_EQ(item.status, 200) << item.body;
    EXPECT_EQ(item.data()["item"]["sku"], "SS-001");
    EXPECT_EQ(item.data()["item"]["sellPaise"], "6200");

    // The first code is well formed behind "10" but matches no bill, the second has only zeros
    // where the year and number belong, and the third is no bill barcode at all, so it is looked
    // up as a product. The message tells the three apart.
    for (const auto& [code, status, text] : std::vector<std::tuple<std::string, int, std::string>>{
             {"109999999999", 404, "No invoice found for this bill barcode"},
             {"100000000000", 400, "Invalid bill barcode"},
             {"NO-SUCH-CODE", 404, "No product for this barcode"}}) {
        const Answer a = get("/api/v1/shop/scan?code=" + code, as_cashier);
        EXPECT_EQ(a.status, status) << code;
        EXPECT_EQ(a.error()["message"], text) << a.body;
    }
}

TEST_F(CashierPagesTest, AStaffMemberSeesOnlyTheirOwnSalesAndCommission) {
    const auto as_cashier = cashier();
    // Asking for someone else's staffId is not refused; the parameter is overruled and the figures
    // are those of the signed-in member.
    const Answer own = get("/api/v1/shop/dashboard/staff-invoices?period=month&staffId=someone-else", as_cashier);
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.data()["staffId"], "d67799ca-a88c-4009-983e-03f529f7c4df");
    const Answer plan = get("/api/v1/staff/commission?year=2025&month=3", as_cashier);
    ASSERT_EQ(plan.status, 200) << plan.body;
    EXPECT_EQ(plan.data()["config"]["commissionType"], "PERCENT");
    EXPECT_EQ(get("/api/v1/staff/commission?year=2025&month=13", as_cashier).status, 400);
    EXPECT_EQ(get("/api/v1/shop/dashboard/staff-invoices?period=range&from=x&to=y", as_cashier).status, 400);
}

TEST_F(CashierPagesTest, InvoiceSettingsKeepTheCardKeyBehindTheMaskAndNumbersOnlyMoveForward) {
    const auto as_owner = owner();
    // The scheme fields are sent without a prefix and stored under names with "tax" in front,
    // because this path serves the tax series.
    nlohmann::json change = {{"invoice", {{"paymentTerminal", {{"provider", "bridge"}, {"merchantKey", "mk-secret"}}}}},
                             {"billNumberScheme", "continuous"},
                             {"continuousReset", "never"}};
    Answer saved = send("PATCH", "/api/v1/shop/tax-invoices/settings", change, as_owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The key went out in clear in this request, so its absence from the answer shows that the
    // settings are masked before they are returned.
    EXPECT_EQ(saved.body.find("mk-secret"), std::string::npos);
    const auto& shop = saved.data()["settings"]["shop"];
    EXPECT_EQ(shop["taxBillNumberScheme"], "continuous");
    EXPECT_EQ(shop["taxContinuousReset"], "never");
    EXPECT_EQ(shop["taxInvoice"]["paymentTerminal"]["merchantKey"], "********");

    // The mask keeps the stored key; a retyped key replaces it.
    change["invoice"]["paymentTerminal"]["merchantKey"] = "********";
    // This is what a page does when it saves the settings as it read them: the mask comes back in
    // place of the key.
    ASSERT_EQ(send("PATCH", "/api/v1/shop/tax-invoices/settings", change, as_owner).status, 200);
    // The service logs requests for tests, and the first PATCH carried the key, so the log must
    // have it removed as well.
    const Answer log = get("/_test/requests");
    EXPECT_EQ(log.body.find("mk-secret"), std::string::npos);

    const Answer first = post("/api/v1/shop/tax-invoices/counter", {{"nextNumber", 500}}, as_owner);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.data()["next"], 500);
    // This bill uses up number 500 of the continuous series. It has to be stored before the next
    // call, since a counter may be set again to a number no bill has taken.
    nlohmann::json bill = {{"clientId", "counter-bill-1"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 10},
                           {"gstRupees", 0}, {"items", nlohmann::json::array({{{"name", "Soap"}, {"qty", 1}, {"priceRupees", 10}}})}};
    ASSERT_EQ(post("/api/v1/shop/tax-invoices", bill, as_owner).status, 201);
    const Answer below = post("/api/v1/shop/tax-invoices/counter", {{"nextNumber", 500}}, as_owner);
    EXPECT_EQ(below.status, 400);
    EXPECT_NE(below.body.find("below one already used"), std::string::npos) << below.body;
    // 600 lies ahead of the series and would be acceptable as a number, so the refusal is about
    // who asks.
    EXPECT_EQ(post("/api/v1/shop/tax-invoices/counter", {{"nextNumber", 600}}, cashier()).status, 403);
}

// The same counter request is sent before, during and after the cashier's time as head of the
// branch. Only the stored headStaffId changes between the calls, and the same headers are reused,
// so the right must be looked up on each request and not fixed at sign-in.
TEST_F(CashierPagesTest, TheHeadOfTheActiveBranchMovesTheRetailSeriesOnlyAndTheOwnerNamesTheHead) {
    constexpr const char* kPriyaStaffId = "d67799ca-a88c-4009-983e-03f529f7c4df";
    const std::string branch = std::string("/api/v1/shop/branches/") + kMainBranchId;
    auto as_priya = cashier();
    // The unlock code is present from the start. The first 403 therefore comes from not being the
    // head, not from a locked retail series.
    as_priya.emplace("X-Retail-Unlock-Code", "SHARMADEV24");
    const nlohmann::json next = {{"nextNumber", 700}};
    EXPECT_EQ(post("/api/v1/shop/retail-invoices/counter", next, as_priya).status, 403);

    // Only the owner names a head, and only a staff member of the shop.
    EXPECT_EQ(send("PATCH", branch, nlohmann::json{{"headStaffId", kPriyaStaffId}}, cashier()).status, 403);
    EXPECT_EQ(send("PATCH", branch, nlohmann::json{{"headStaffId", "no-such-staff"}}, owner()).status, 404);
    const Answer named = send("PATCH", branch, nlohmann::json{{"headStaffId", kPriyaStaffId}}, owner());
    ASSERT_EQ(named.status, 200) << named.body;
    EXPECT_EQ(named.data()["headStaffId"], kPriyaStaffId);
    const Answer config = get("/api/v1/shop/branches", as_priya);
    ASSERT_EQ(config.status, 200) << config.body;
    EXPECT_EQ(config.data()["branches"][0]["headStaffId"], kPriyaStaffId);
    // Naming a head for one branch leaves the other without one.
    EXPECT_TRUE(config.data()["branches"][1]["headStaffId"].is_null());

    const Answer moved = post("/api/v1/shop/retail-invoices/counter", next, as_priya);
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.data()["next"], 700);
    // Reading the series answers the coming sequence beside the number it makes.
    const Answer coming = get("/api/v1/shop/retail-invoices/counter", as_priya);
    ASSERT_EQ(coming.status, 200) << coming.body;
    EXPECT_EQ(coming.data()["next"], 700);
    // The read must make the same bill number from 700 as the write did, or the page would show a
    // number other than the one coming.
    EXPECT_EQ(coming.data()["previewNumber"], moved.data()["previewNumber"]);
    // The tax series stays the owner's; so does a branch the head does not work in.
    EXPECT_EQ(post("/api/v1/shop/tax-invoices/counter", next, as_priya).status, 403);
    auto everywhere = as_priya;
    // The headers are a multimap, so adding "all" without erasing first would send two branch
    // values.
    everywhere.erase("X-Branch-Id");
    everywhere.emplace("X-Branch-Id", "all");
    // Only the lack of success is checked, so the test does not depend on which rule refuses the
    // request.
    EXPECT_NE(post("/api/v1/shop/retail-invoices/counter", nlohmann::json{{"nextNumber", 800}}, everywhere).status, 200);

    // Sending null removes the head. The next number, 900, is still ahead of 700, so the last
    // refusal comes from the lost role.
    ASSERT_EQ(send("PATCH", branch, nlohmann::json{{"headStaffId", nullptr}}, owner()).status, 200);
    EXPECT_EQ(post("/api/v1/shop/retail-invoices/counter", nlohmann::json{{"nextNumber", 900}}, as_priya).status, 403);
}

TEST_F(CashierPagesTest, ACardMachineChangeKeepsWhatItLeavesOutAndClearsWhatItSendsAsNull) {
    const auto as_owner = owner();
    const std::string path = "/api/v1/shop/tax-invoices/settings";
    // The lambda returns a copy of the terminal settings, which stays valid after the answer it
    // was read from is gone.
    const auto terminal_of = [](const Answer& a) { return a.data()["settings"]["shop"]["taxInvoice"]["paymentTerminal"]; };
    ASSERT_EQ(send("PATCH", path,
                   nlohmann::json{{"invoice", {{"paymentTerminal", {{"provider", "pine_labs"}, {"autoCollect", false}, {"mid", "M-1"},
                                                      {"terminalId", "T-1"}, {"merchantKey", "mk-keep"}}}}}},
                   as_owner)
                  .status,
              200);
    // Fields left out, such as autoCollect and mid, keep their stored values, while terminalId is
    // sent as null to clear it.
    const Answer changed = send("PATCH", path,
                                nlohmann::json{{"invoice", {{"paymentTerminal", {{"provider", "pine_labs"}, {"terminalId", nullptr}, {"merchantKey", ""}}}}}},
                                as_owner);
    ASSERT_EQ(changed.status, 200) << changed.body;
    const auto terminal = terminal_of(changed);
    EXPECT_EQ(terminal["autoCollect"], false);
    EXPECT_EQ(terminal["mid"], "M-1");
    // A cleared field disappears from the settings; it does not stay behind as null.
    EXPECT_FALSE(terminal.contains("terminalId")) << terminal.dump();
    EXPECT_EQ(terminal["merchantKey"], "********");
}

}  // namespace
}  // namespace kx::cloud::testing
