/*
 * Drives the shop's supplier, purchase and procurement routes over HTTPS and checks what they do
 * to stock, cost and item history. A stock test signs in, notes the seeded sugar row, posts bills,
 * orders or receipts for that item, and reads the row or its history again to see what moved. The
 * helpers fetch the row and build a valid bill, so a test changes just the fields it is about.
 * Exact counts and totals rest on the seeded data, which the fixture restores before each test.
 */
#include <set>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kPurchases = "/api/v1/shop/purchases";
constexpr const char* kSugar = "demo-item-04-loose-sugar";

class PurchaseRoutesTest : public CloudTest {
protected:
    httplib::Headers as(const std::string& email, const std::string& password) { return shop_headers(email, password); }
    httplib::Headers owner() { return as(kOwnerEmail, kOwnerPassword); }
    // Looks the row up by id in the whole inventory list and returns a copy, as the answer it came
    // from ends with the call. ASSERT_EQ cannot be used in a function that returns a value, so a
    // missing row is recorded as a failure and comes back as JSON null.
    nlohmann::json sugar(const httplib::Headers& who) {
        const Answer a = get("/api/v1/shop/inventory", who);
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& row : a.data())
            if (row.value("id", "") == kSugar) return row;
        ADD_FAILURE() << a.body.substr(0, 300);
        return nullptr;
    }
    // Builds a posted credit bill with one sugar line. In "lines" the inner braces make an object
    // out of key and value pairs, and the outer ones make an array holding that object. A separate
    // purchase needs its own key, because a key already used brings back the earlier purchase or a
    // 409.
    static nlohmann::json bill(const std::string& key, double quantity) {
        return {{"intent", "post"},
                {"supplierId", "demo-sup-mehta-foods"},
                {"idempotencyKey", key},
                {"paymentIntent", "credit"},
                {"lines", {{{"inventoryItemId", kSugar}, {"productName", "Loose Sugar"}, {"quantity", quantity},
                            {"rateRupees", 36.01}, {"resolveAction", "link_existing"}}}}};
    }
};

TEST_F(PurchaseRoutesTest, SuppliersAreListedByNameAndOneWithBillsCannotBeDeleted) {
    const auto who = owner();
    const Answer list = get("/api/v1/shop/suppliers?withPurchaseCount=1", who);
    ASSERT_EQ(list.status, 200) << list.body;
    // This is the seed's own supplier count, so it has to be read before the test adds a supplier.
    ASSERT_EQ(list.data().size(), 3u);
    EXPECT_EQ(list.data()[0]["name"], "Gupta Traders");
    // Drafts are counted here too: the summary below splits these two into one active bill and one
    // draft.
    EXPECT_EQ(list.data()[0]["_count"]["purchases"], 2);
    EXPECT_EQ(send("DELETE", "/api/v1/shop/suppliers/demo-sup-gupta-traders", {}, who).status, 409);
    EXPECT_EQ(post("/api/v1/shop/suppliers", {{"name", " "}}, who).error()["message"], "Supplier name is required");
    // A null email is accepted, and a supplier without bills can be deleted, unlike the one
    // refused above.
    const Answer made = post("/api/v1/shop/suppliers", {{"name", "Arora Dairy"}, {"email", nullptr}, {"phone", "9811100000"}}, who);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(send("DELETE", "/api/v1/shop/suppliers/" + made.data()["id"].get<std::string>(), {}, who).status, 200);
    const Answer summary = get("/api/v1/shop/suppliers/demo-sup-gupta-traders/summary", who);
    EXPECT_EQ(summary.data()["stats"]["activePurchaseCount"], 1);
    EXPECT_EQ(summary.data()["stats"]["draftCount"], 1);
    // The bill, its payment and the debit note, with the balance payable after each.
    EXPECT_EQ(summary.data()["ledger"]["lines"].size(), 3u);
    // Money travels as a string of whole paise, so this is 1,310.00 rupees.
    EXPECT_EQ(summary.data()["stats"]["outstandingPaise"], "131000");
    EXPECT_EQ(get("/api/v1/books/status", who).data()["gstin"], "08AAKFS4321M1ZV");
}

TEST_F(PurchaseRoutesTest, OneKeyIsOnePurchaseAndACancelGivesStockAndCostBack) {
    const auto who = owner();
    // Taken before the first bill, since the cancel must bring back both this quantity and this
    // cost.
    const nlohmann::json before = sugar(who);
    const Answer first = post(kPurchases, bill("purchase-1-aaaaaaaa", 0.3), who);
    ASSERT_EQ(first.status, 201) << first.body;
    // 0.3 × 36.01 rupees is 10.803 rupees, or 1080.3 paise, which is kept as 1080 whole paise.
    EXPECT_EQ(first.data()["items"][0]["lineTotalPaise"], "1080");
    EXPECT_EQ(first.data()["supplyType"], "INTER");
    const Answer again = post(kPurchases, bill("purchase-1-aaaaaaaa", 0.3), who);
    EXPECT_EQ(again.data()["id"], first.data()["id"]);
    // The key is tied to its contents: with another quantity it is a conflict, neither a new
    // purchase nor a silent repeat of the first.
    EXPECT_EQ(post(kPurchases, bill("purchase-1-aaaaaaaa", 0.4), who).status, 409);
    // Starting from 50, one bill gives 50.3. Had the repeat counted as well it would be 50.6, and
    // with the changed one 50.7 or more.
    EXPECT_EQ(sugar(who)["quantity"], 50.3);
    const std::string id = first.data()["id"];
    const Answer cancelled = send("DELETE", std::string(kPurchases) + "/" + id, {}, who);
    ASSERT_EQ(cancelled.status, 200) << cancelled.body;
    EXPECT_EQ(cancelled.data()["status"], "CANCELLED");
    EXPECT_EQ(sugar(who)["quantity"], before["quantity"]);
    EXPECT_EQ(sugar(who)["costPaise"], before["costPaise"]);
    // A second cancel is refused, so the stock cannot be taken back twice.
    EXPECT_EQ(send("DELETE", std::string(kPurchases) + "/" + id, {}, who).error()["message"], "Purchase already cancelled");
}

TEST_F(PurchaseRoutesTest, AReceiptMovesNoStockAndItsBillRaisesStockOnce) {
    const auto who = owner();
    const nlohmann::json before = sugar(who);
    // The order's amounts agree with each other: 5 × 3601 paise is 18005 paise, with no tax.
    const Answer order = post("/api/v1/procurement/po",
                              {{"supplierId", "demo-sup-mehta-foods"},
                               {"lines", {{{"productName", "Loose Sugar"}, {"inventoryItemId", kSugar}, {"qtyOrdered", 5},
                                           {"ratePaise", "3601"}, {"taxablePaise", "18005"}, {"taxPaise", "0"}}}}},
                              who);
    ASSERT_EQ(order.status, 201) << order.body;
    const std::string order_id = order.data()["id"];
    // Each call makes a new receipt against the same order, so the received quantities add up: 2
    // of 5 leaves the order partly received, and 2 + 3 completes it.
    const auto receive = [&](double quantity) {
        return post("/api/v1/procurement/grn",
                    {{"supplierId", "demo-sup-mehta-foods"},
                     {"purchaseOrderId", order_id},
                     {"lines", {{{"productName", "Loose Sugar"}, {"inventoryItemId", kSugar}, {"qtyReceived", quantity}, {"ratePaise", "3601"}}}}},
                    who);
    };
    const Answer part = receive(2);
    ASSERT_EQ(part.status, 201) << part.body;
    EXPECT_EQ(get("/api/v1/procurement/po/" + order_id, who).data()["status"], "PARTIALLY_RECEIVED");
    const Answer rest = receive(3);
    EXPECT_EQ(get("/api/v1/procurement/po/" + order_id, who).data()["status"], "RECEIVED");
    EXPECT_EQ(get("/api/v1/procurement/po/" + order_id, who).data()["goodsReceipts"].size(), 2u);
    // New numbers never repeat the demo's documents, which came with numbers of their own.
    for (const auto& [path, field] : {std::pair{"/api/v1/procurement/po", "orderNumber"}, std::pair{"/api/v1/procurement/grn", "receiptNumber"}}) {
        const Answer all = get(path, who);
        // A set drops duplicates, so it is as large as the list only if no two documents share a
        // number.
        std::set<std::string> numbers;
        for (const auto& document : all.data()) numbers.insert(document[field].get<std::string>());
        EXPECT_EQ(numbers.size(), all.data().size()) << all.body;
    }
    // Receipts record what came; only the bill moves stock.
    EXPECT_EQ(sugar(who)["quantity"], before["quantity"]);

    const std::string receipt_id = rest.data()["id"];
    // The quantity equals that of the second receipt, 3, which is what makes the match below come
    // out as MATCHED.
    nlohmann::json linked = bill("purchase-3-cccccccc", 3);
    linked["goodsReceiptId"] = receipt_id;
    const Answer billed = post(kPurchases, linked, who);
    ASSERT_EQ(billed.status, 201) << billed.body;
    EXPECT_EQ(billed.data()["goodsReceipt"]["id"], receipt_id);
    EXPECT_EQ(billed.data()["purchaseOrder"]["id"], order_id);  // the receipt's order comes along
    EXPECT_EQ(billed.data()["matchStatus"], "MATCHED");
    EXPECT_EQ(get("/api/v1/procurement/grn/" + receipt_id, who).data()["status"], "BILLED");
    EXPECT_EQ(sugar(who)["quantity"], before["quantity"].get<double>() + 3);

    // The same receipt on a second bill would count its goods twice: refused, stock as it was.
    nlohmann::json again = bill("purchase-4-dddddddd", 3);
    // The bill has a fresh key, so the 409 comes from the receipt being billed already and not
    // from a repeated key.
    again["goodsReceiptId"] = receipt_id;
    const Answer twice = post(kPurchases, again, who);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.error()["message"], "Goods receipt " + rest.data()["receiptNumber"].get<std::string>() + " is already billed on purchase " +
                                            billed.data()["purchaseNumber"].get<std::string>());
    EXPECT_EQ(sugar(who)["quantity"], before["quantity"].get<double>() + 3);
    // Another supplier's receipt, or a short bill against one: refused, or marked as not matching.
    nlohmann::json other = bill("purchase-5-eeeeeeee", 1);
    other["supplierId"] = "demo-sup-gupta-traders";
    // The first receipt is still unbilled, so the supplier is the only thing wrong here, and the
    // answer is 404 rather than the 409 of a billed receipt.
    other["goodsReceiptId"] = part.data()["id"];
    EXPECT_EQ(post(kPurchases, other, who).status, 404);
    nlohmann::json short_bill = bill("purchase-6-ffffffff", 1);
    // The refusal above left this receipt free. It holds 2 and the bill says 1, so the bill
    // carries MISMATCH.
    short_bill["goodsReceiptId"] = part.data()["id"];
    const Answer mismatch = post(kPurchases, short_bill, who);
    EXPECT_EQ(mismatch.data()["matchStatus"], "MISMATCH");

    // Cancelled, the bill lets go of its receipt, which can then be billed again.
    ASSERT_EQ(send("DELETE", std::string(kPurchases) + "/" + billed.data()["id"].get<std::string>(), {}, who).status, 200);
    EXPECT_EQ(get("/api/v1/procurement/grn/" + receipt_id, who).data()["status"], "RECEIVED");
    // This is the very body refused earlier, key included, so a refused bill must not use up its
    // key.
    EXPECT_EQ(post(kPurchases, again, who).status, 201);
}

// Stock a bill brings in is told in the row's history as "Stock added", by whom and from which
// bill (and receipt); a draft and a receipt not yet billed tell nothing, since they move nothing.
TEST_F(PurchaseRoutesTest, StockABillBringsInIsInTheItemHistory) {
    const auto who = owner();
    // Returns the events by value: the lambda's deduced return type drops the reference, which
    // would otherwise point into an answer that is gone.
    const auto events = [&](const std::string& item) {
        const Answer a = get("/api/v1/shop/inventory/" + item + "/history", who);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data()["events"];
    };
    // Keeps the order of the history, oldest first, so a later bill's event is found at the end.
    const auto received = [&](const std::string& item) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : events(item))
            if (e["kind"] == "STOCK_RECEIVED") out.push_back(e);
        return out;
    };
    const double start = sugar(who)["quantity"].get<double>();
    nlohmann::json draft = bill("purchase-7-gggggggg", 2);
    draft["intent"] = "draft";
    ASSERT_EQ(post(kPurchases, draft, who).status, 201);
    const Answer posted = post(kPurchases, bill("purchase-8-hhhhhhhh", 0.3), who);
    ASSERT_EQ(posted.status, 201) << posted.body;
    ASSERT_EQ(post(kPurchases, bill("purchase-8-hhhhhhhh", 0.3), who).status, 201);  // sent again: one purchase
    nlohmann::json steps = received(kSugar);
    // Three posts went out, a draft, a bill and its repeat, and just the bill may leave an event.
    ASSERT_EQ(steps.size(), 1u) << steps.dump();
    EXPECT_EQ(steps[0]["qtyBefore"], start);
    EXPECT_DOUBLE_EQ(steps[0]["qtyAfter"].get<double>(), start + 0.3);
    // The delta is compared exactly. In doubles 50.3 - 50 is slightly less than 0.3, so a plain
    // difference of the two totals would fail here; the sum above gets a tolerance instead.
    EXPECT_EQ(steps[0]["qtyDelta"], 0.3);
    EXPECT_EQ(steps[0]["notes"], "Purchase " + posted.data()["purchaseNumber"].get<std::string>());
    EXPECT_TRUE(steps[0]["actorUser"].is_object()) << steps[0].dump();

    const Answer receipt = post("/api/v1/procurement/grn",
                                {{"supplierId", "demo-sup-mehta-foods"},
                                 {"lines", {{{"productName", "Loose Sugar"}, {"inventoryItemId", kSugar}, {"qtyReceived", 4}, {"ratePaise", "3601"}}}}},
                                who);
    ASSERT_EQ(receipt.status, 201) << receipt.body;
    // Still the one event from the earlier bill: the receipt alone has added none.
    EXPECT_EQ(received(kSugar).size(), 1u);
    nlohmann::json on_receipt = bill("purchase-9-iiiiiiii", 4);
    on_receipt["goodsReceiptId"] = receipt.data()["id"];
    const Answer billed = post(kPurchases, on_receipt, who);
    ASSERT_EQ(billed.status, 201) << billed.body;
    steps = received(kSugar);
    ASSERT_EQ(steps.size(), 2u) << steps.dump();
    EXPECT_EQ(steps[1]["qtyDelta"], 4);
    // A bill made on a receipt names both documents, while the plain bill above named only the
    // purchase.
    EXPECT_EQ(steps[1]["notes"], "Purchase " + billed.data()["purchaseNumber"].get<std::string>() + " · Goods receipt " +
                                     receipt.data()["receiptNumber"].get<std::string>());

    // A line that makes a new product starts that row's history with the bill.
    nlohmann::json fresh = bill("purchase-10-jjjjjjjj", 6);
    // Only the lines are replaced, so supplier, key and payment stay valid. The line has no item
    // id because the row does not exist until the bill is posted.
    fresh["lines"] = {{{"productName", "Jaggery Cubes 500g"}, {"quantity", 6}, {"rateRupees", 40}, {"resolveAction", "create_product"}}};
    const Answer made = post(kPurchases, fresh, who);
    ASSERT_EQ(made.status, 201) << made.body;
    const nlohmann::json history = events(made.data()["items"][0]["inventoryItemId"]);
    // The opening 6 are part of the CREATED event, with no separate STOCK_RECEIVED beside it that
    // would tell the same goods twice.
    ASSERT_EQ(history.size(), 1u) << history.dump();
    EXPECT_EQ(history[0]["kind"], "CREATED");
    EXPECT_EQ(history[0]["qtyAfter"], 6);
    EXPECT_EQ(history[0]["notes"], "Purchase " + made.data()["purchaseNumber"].get<std::string>());
}

TEST_F(PurchaseRoutesTest, WritesNeedTheManageRight) {
    // The cashier is properly signed in, so the refusals are 403, a missing right, and not 401.
    const auto cashier = as(kCashierEmail, kCashierPassword);
    EXPECT_EQ(post(kPurchases, bill("purchase-2-bbbbbbbb", 1), cashier).status, 403);
    EXPECT_EQ(post("/api/v1/shop/suppliers", {{"name", "Arora Dairy"}}, cashier).status, 403);
    EXPECT_EQ(post("/api/v1/procurement/notes", {{"kind", "credit"}}, cashier).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
