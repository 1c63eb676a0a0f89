/*
 * Tests what happens to a shop's bills after the sale, over HTTP: listing, details, returns and
 * exchanges, deletion, WhatsApp sends, staff corrections and barcode lookup. A test first seeds
 * two items with a stock of ten each, sells from them as the owner or the cashier, acts on the
 * bill, and then reads back both the answer and the shelf. The shelf quantity is the main witness
 * that a repeated or refused request changed nothing. Seeding also sets the shop's retail unlock
 * code, so it has to come before any request that relies on that code.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kTaxInvoices = "/api/v1/shop/tax-invoices";
constexpr const char* kRetailInvoices = "/api/v1/shop/retail-invoices";
constexpr const char* kReturns = "/api/v1/shop/returns";

class BillRoutesTest : public CloudTest {
protected:
    httplib::Headers as(const std::string& email, const std::string& password) { return shop_headers(email, password); }
    httplib::Headers owner() { return as(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return as(kCashierEmail, kCashierPassword); }
    // The code in this header has to equal the one seed() stores for the shop. Without it, retail
    // bills look as if they did not exist, even to the owner.
    httplib::Headers retail_owner() {
        httplib::Headers headers = owner();
        headers.emplace("X-Retail-Unlock-Code", "4242");
        return headers;
    }

    // Sends the unlock code along with whatever records are given, so a test needs no separate
    // step to set it.
    void seed(const nlohmann::json& records) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", records}, {"retailUnlockCode", "4242"}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
    // The ids are "inv-" plus the item name that sell() is given, which is how a sale finds its
    // shelf. Only the kurta has a barcode, and the lookup test depends on it.
    void stock_rows() {
        seed({{"inventory",
               {{{"id", "inv-kurta"}, {"name", "Kurta"}, {"barcode", "890111"}, {"quantity", 10}, {"branchId", kMainBranchId}},
                {{"id", "inv-saree"}, {"name", "Saree"}, {"quantity", 10}, {"branchId", kMainBranchId}}}}});
    }
    // Reads the shelf afresh through the API each time. An unknown id records a failure and
    // returns -1, which no expected quantity equals; ADD_FAILURE is used because the fatal macros
    // cannot be used in a function that returns a value.
    double stock(const std::string& id) {
        const Answer a = get("/api/v1/shop/inventory", owner());
        for (const auto& row : a.data())
            if (row.value("id", "") == id) return row.value("quantity", -1.0);
        ADD_FAILURE() << a.body;
        return -1;
    }
    // Sells one line and returns the stored bill. The base path decides between a tax and a retail
    // bill, the id given becomes the bill's own id, and item must be a name that stock_rows()
    // seeded, since the stock id is built from it.
    nlohmann::json sell(const std::string& base, const std::string& id, const std::string& item, double qty, double price,
                        const httplib::Headers& who) {
        const nlohmann::json body = {{"clientId", id},
                                     {"paymentMethod", "CASH"},
                                     {"customerName", "Asha Rao"},
                                     {"customerPhone", "9812345678"},
                                     {"totalRupees", qty * price},
                                     {"items", {{{"name", item}, {"qty", qty}, {"priceRupees", price}, {"inventoryItemId", "inv-" + item}}}}};
        const Answer a = post(base, body, who);
        EXPECT_EQ(a.status, 201) << a.body;
        return a.data();
    }
    std::vector<std::string> listed(const std::string& path, const httplib::Headers& who) {
        const Answer a = get(path, who);
        EXPECT_EQ(a.status, 200) << a.body;
        std::vector<std::string> ids;
        for (const auto& row : a.data()["items"]) ids.push_back(row["id"]);
        return ids;
    }
};

TEST_F(BillRoutesTest, ACashierListsOnlyTheBillsTheyMadeAndTheirOwnCounterTotals) {
    stock_rows();
    sell(kTaxInvoices, "by-owner", "kurta", 1, 500, owner());
    sell(kTaxInvoices, "by-cashier", "kurta", 2, 300, cashier());
    // The cashier's bill was made second and so comes first.
    EXPECT_EQ(listed(kTaxInvoices, owner()), (std::vector<std::string>{"by-cashier", "by-owner"}));
    // The customerId matches nobody, yet the cashier's list must stay exactly their own bill,
    // neither emptied nor widened by the query.
    EXPECT_EQ(listed(std::string(kTaxInvoices) + "?customerId=someone-else", cashier()), std::vector<std::string>{"by-cashier"});

    const Answer summary = get("/api/v1/shop/dashboard/cashier-summary?period=today", cashier());
    ASSERT_EQ(summary.status, 200) << summary.body;
    EXPECT_EQ(summary.data()["periodLabel"], "Today");
    // Only the cashier's sale counts: one bill, two pieces, 2 x 300 = 600 rupees or 60000 paise.
    // With the owner's bill added it would be 110000.
    EXPECT_EQ(summary.data()["billCount"], 1);
    EXPECT_DOUBLE_EQ(summary.data()["itemQty"].get<double>(), 2);
    EXPECT_EQ(summary.data()["totalPaise"], "60000");
    EXPECT_EQ(summary.data()["cashPaise"], "60000");
}

TEST_F(BillRoutesTest, TheDetailTellsWhatTheCallerMayDoAndAReturnEndsEditing) {
    stock_rows();
    const auto sale = sell(kTaxInvoices, "detail-1", "kurta", 3, 100, cashier());
    const std::string path = std::string(kTaxInvoices) + "/detail-1";
    const Answer mine = get(path, owner());
    ASSERT_EQ(mine.status, 200) << mine.body;
    EXPECT_EQ(mine.data()["paymentStatus"], "PAID");
    EXPECT_EQ(mine.data()["canEditInvoice"], true);
    EXPECT_EQ(mine.data()["canDeletePermanently"], true);
    EXPECT_EQ(mine.data()["canReassignStaff"], true);
    EXPECT_EQ(mine.data()["staffReassignWindowHours"], 72);
    // The same bill read by the cashier who made it: making a bill gives no right to edit or
    // delete it, and the window for changing its staff is 24 hours instead of the owner's 72.
    const Answer theirs = get(path, cashier());
    EXPECT_EQ(theirs.data()["canEditInvoice"], false);
    EXPECT_EQ(theirs.data()["editBlockedReason"], "Only the owner or a partner can edit a saved bill");
    EXPECT_EQ(theirs.data()["canDeletePermanently"], false);
    EXPECT_EQ(theirs.data()["staffReassignWindowHours"], 24);

    // The lineKey is made up of the stock id and the unit price, so its last part has to match the
    // 100 the kurta was sold at.
    const nlohmann::json back = {{"clientId", "ret-detail-1"}, {"shopSaleId", "detail-1"}, {"type", "RETURN"},
                                 {"refundMethod", "CASH"}, {"lines", {{{"lineKey", "inv:inv-kurta:100"}, {"returnQty", 2}}}}};
    ASSERT_EQ(post(kReturns, back, owner()).status, 201);
    ASSERT_EQ(post(kReturns, back, owner()).status, 201);  // the same return again changes nothing
    // 10 - 3 sold + 2 returned = 9. If the repeated post had counted, the shelf would stand at 11.
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 9);
    const Answer after = get(path, owner());
    EXPECT_EQ(after.data()["canEditInvoice"], false);
    EXPECT_EQ(after.data()["editBlockedReason"], "This bill has returns and can no longer be edited");
    EXPECT_EQ(after.data()["canDeletePermanently"], false);
    // The refusal comes back as an entry for that bill in the errors list, and the shelf read
    // after it shows that no stock moved.
    const Answer refused = post(std::string(kTaxInvoices) + "/bulk-delete", {{"ids", {"detail-1"}}}, owner());
    EXPECT_EQ(refused.data()["errors"][0]["error"], "This bill has returns and cannot be deleted");
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 9);
    const Answer receipts = get(std::string(kReturns) + "?shopSaleId=detail-1", owner());
    // The repeated post must not have left a second receipt either.
    ASSERT_EQ(receipts.data()["items"].size(), 1u);
    // The stock row spells it "Kurta" while the bill line says "kurta", so this tells the two
    // sources apart.
    EXPECT_EQ(receipts.data()["items"][0]["lines"][0]["productName"], "kurta");  // named as on the bill
    EXPECT_EQ(receipts.data()["items"][0]["createdBy"]["name"], "Rajesh Sharma");
    const Answer lines = get(std::string(kReturns) + "/returnable/detail-1", owner());
    // Three sold less two returned leaves one.
    EXPECT_DOUBLE_EQ(lines.data()[0]["remainingQty"].get<double>(), 1);
    (void)sale;
}

TEST_F(BillRoutesTest, OnlyTheOwnerDeletesRetailBillsForGoodWithTheirStockBack) {
    stock_rows();
    sell(kRetailInvoices, "retail-1", "kurta", 2, 100, retail_owner());
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 8);
    const std::string path = std::string(kRetailInvoices) + "/bulk-delete";
    // The cashier is turned away as a whole with 403, while the owner without the code below gets
    // a 200 with the bill reported as not found.
    EXPECT_EQ(post(path, {{"ids", {"retail-1"}}}, cashier()).status, 403);
    const Answer hidden = post(path, {{"ids", {"retail-1"}}}, owner());  // without the unlock the bill is not there
    ASSERT_EQ(hidden.status, 200) << hidden.body;
    EXPECT_TRUE(hidden.data()["deleted"].empty());
    EXPECT_EQ(hidden.data()["errors"][0]["error"], "Invoice not found");

    // One id is given twice and one is unknown. The repeated id must give a single deletion and no
    // error, so the one error left belongs to the unknown bill.
    const Answer done = post(path, {{"ids", {"retail-1", "retail-1", "no-such-bill"}}}, retail_owner());
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.data()["deleted"], nlohmann::json::array({"retail-1"}));
    EXPECT_EQ(done.data()["errors"].size(), 1u);
    // 8 + 2 = 10. Restoring the stock once for each mention of the id would give 12.
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 10);
    EXPECT_TRUE(listed(kRetailInvoices, retail_owner()).empty());
    EXPECT_EQ(get(std::string(kRetailInvoices) + "/retail-1", retail_owner()).status, 404);
    // Deleting it again finds nothing and puts nothing back twice.
    EXPECT_TRUE(post(path, {{"ids", {"retail-1"}}}, retail_owner()).data()["deleted"].empty());
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 10);
}

TEST_F(BillRoutesTest, WhatsAppIsOffForTheDemoAndResendsWaitForTheirCooldown) {
    stock_rows();
    sell(kTaxInvoices, "wa-1", "kurta", 1, 100, owner());
    const std::string path = std::string(kTaxInvoices) + "/wa-1/whatsapp";
    EXPECT_EQ(get("/api/v1/shop/whatsapp/config", owner()).data()["enabled"], false);
    // While sending is switched off, the request is refused as a conflict.
    EXPECT_EQ(post(path, nlohmann::json::object(), owner()).status, 409);

    // The test route switches sending on for this shop, so the same path can now be tried with
    // success.
    ASSERT_EQ(post("/_test/shop/whatsapp", {{"orgId", kShopId}, {"enabled", true}}).status, 200);
    EXPECT_EQ(get("/api/v1/shop/whatsapp/config", owner()).data()["enabled"], true);
    const Answer sent = post(path, nlohmann::json::object(), owner());
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.data()["log"]["status"], "SENT");
    EXPECT_EQ(sent.data()["resend"]["allowed"], false);
    EXPECT_EQ(sent.data()["resend"]["sentCount"], 1);
    // Asking for a retry does not get round the cooldown that the first send started.
    EXPECT_EQ(post(path, {{"retry", true}}, owner()).status, 429);
    const Answer read = get(path, owner());
    // The refused retry must not have pushed the waiting time further out.
    EXPECT_EQ(read.data()["resend"]["nextResendAt"], sent.data()["resend"]["nextResendAt"]);
}

TEST_F(BillRoutesTest, StaffIsCorrectedInsideTheWindowAndKeptInTheHistory) {
    stock_rows();
    sell(kTaxInvoices, "staff-1", "kurta", 1, 100, cashier());
    const std::string path = "/api/v1/shop/sales/staff-1/staff";
    const Answer staff = get("/api/v1/staff?status=ACTIVE", owner());
    // Guards the read of the first member below; the test needs an active staff member to exist
    // but does not care which one.
    ASSERT_FALSE(staff.data().empty()) << staff.body;
    const std::string member_id = staff.data()[0]["id"];
    const Answer changed = send("PATCH", path, nlohmann::json{{"staffId", member_id}, {"reason", "Wrong staff selected at counter"}}, owner());
    ASSERT_EQ(changed.status, 200) << changed.body;
    // The sale's creation is itself an entry, so one correction makes two, with the oldest first.
    EXPECT_EQ(changed.data()["history"].size(), 2u);
    EXPECT_EQ(changed.data()["history"][0]["action"], "shop.sale.created");
    EXPECT_EQ(changed.data()["history"][1]["reason"], "Wrong staff selected at counter");
    EXPECT_EQ(changed.data()["salesBoyName"], staff.data()[0]["name"]);
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"staffId", "nobody"}}, owner()).status, 404);
    const Answer detail = get(std::string(kTaxInvoices) + "/staff-1", owner());
    EXPECT_FALSE(detail.data()["staffCorrection"]["correctedAt"].is_null());
    const Answer row = get(kTaxInvoices, owner());
    // This is the only bill in the shop, so row 0 is the corrected one. The list has to show the
    // correction as well as the detail.
    EXPECT_FALSE(row.data()["items"][0]["staffCorrection"].is_null());
}

TEST_F(BillRoutesTest, AnExchangeOnANewBillTakesTheReplacementOffStockOnceAndGoodwillIsRecordedOnce) {
    stock_rows();
    sell(kTaxInvoices, "orig-1", "kurta", 2, 500, owner());
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 8);
    sell(kTaxInvoices, "new-1", "saree", 1, 700, owner());  // the replacement's bill
    EXPECT_DOUBLE_EQ(stock("inv-saree"), 9);
    // The link names the bill that already sold the saree. The exchange therefore brings back the
    // kurta but must not take a second saree, which leaves both shelves at 9.
    const nlohmann::json exchange = {{"clientId", "new-1-exchange"}, {"shopSaleId", "orig-1"}, {"type", "EXCHANGE"},
                                     {"reason", "CUSTOMER_CHANGED_MIND"}, {"refundMethod", "CASH"},
                                     {"lines", {{{"lineKey", "inv:inv-kurta:500"}, {"returnQty", 1}}}},
                                     {"exchangeItems", {{{"inventoryItemId", "inv-saree"}, {"name", "saree"}, {"qty", 1}, {"priceRupees", 700}}}},
                                     {"linkedExchangeSaleId", "new-1"}};
    const Answer linked = post(kReturns, exchange, owner());
    ASSERT_EQ(linked.status, 201) << linked.body;
    EXPECT_EQ(linked.data()["exchangeSale"]["id"], "new-1");
    EXPECT_DOUBLE_EQ(stock("inv-saree"), 9);
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 9);

    // A wizard exchange (no new bill) still takes its replacement.
    nlohmann::json wizard = exchange;
    wizard["clientId"] = "wizard-exchange";
    wizard.erase("linkedExchangeSaleId");
    ASSERT_EQ(post(kReturns, wizard, owner()).status, 201);
    EXPECT_DOUBLE_EQ(stock("inv-saree"), 8);
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 10);

    // A goodwill line has no original bill behind it: it names the stock item and the credit
    // directly, where an ordinary return gives a shopSaleId and a lineKey.
    const nlohmann::json goodwill = {{"clientId", "new-1-goodwill"}, {"linkedExchangeSaleId", "new-1"}, {"refundMethod", "CASH"},
                                     {"lines", {{{"inventoryItemId", "inv-kurta"}, {"name", "Kurta"}, {"returnQty", 1}, {"creditRupees", 450}}}}};
    const Answer first = post("/api/v1/shop/returns/goodwill-exchange", goodwill, owner());
    ASSERT_EQ(first.status, 201) << first.body;
    // The credit of 450 against the new bill's 700 leaves 250 for the customer to pay.
    EXPECT_EQ(first.data()["returnValuePaise"], "45000");
    EXPECT_EQ(first.data()["exchangeValuePaise"], "70000");
    EXPECT_EQ(first.data()["additionalPaidPaise"], "25000");
    // A new clientId alone would look like a fresh request. Here the linked bill decides, so the
    // first record comes back and no second one is made.
    nlohmann::json again = goodwill;
    again["clientId"] = "another-key";
    const Answer repeat = post("/api/v1/shop/returns/goodwill-exchange", again, owner());
    EXPECT_EQ(repeat.data()["id"], first.data()["id"]);
    // One more than the seeded ten, because the goodwill piece was never sold in this test.
    // Recording it twice would give 12.
    EXPECT_DOUBLE_EQ(stock("inv-kurta"), 11);
    // With the lines alone, and no bill to link them to, the request is rejected.
    EXPECT_EQ(post("/api/v1/shop/returns/goodwill-exchange", {{"lines", goodwill["lines"]}}, owner()).status, 400);
}

TEST_F(BillRoutesTest, ARetailBillIsFoundByTheBarcodeOfAnItemItCanStillTakeBack) {
    stock_rows();
    // Neither bill carries a barcode. The lookup has to go from the barcode to the seeded stock
    // row and from there to the bills that sold it.
    sell(kRetailInvoices, "retail-old", "kurta", 1, 100, retail_owner());
    sell(kRetailInvoices, "retail-new", "kurta", 1, 100, retail_owner());
    const std::string path = "/api/v1/shop/sales/lookup?barcode=890111";
    EXPECT_EQ(get(path, owner()).status, 404);  // retail stays hidden without the unlock
    // Both bills could still take the kurta back, so the newer one is chosen.
    EXPECT_EQ(get(path, retail_owner()).data()["id"], "retail-new");
    // Takes back the only piece on the newer bill, so the same lookup must now pass over it and
    // fall back to the older one.
    ASSERT_EQ(post(kReturns, {{"clientId", "r-all"}, {"shopSaleId", "retail-new"}, {"lines", {{{"lineKey", "inv:inv-kurta:100"}, {"returnQty", 1}}}}},
                   retail_owner())
                  .status,
              201);
    EXPECT_EQ(get(path, retail_owner()).data()["id"], "retail-old");
    // An unknown barcode is answered with a message of its own, even when the retail bills are
    // unlocked.
    EXPECT_EQ(get("/api/v1/shop/sales/lookup?barcode=000", retail_owner()).error()["message"], "Could not find a retail bill for this item");
}

}  // namespace
}  // namespace kx::cloud::testing
