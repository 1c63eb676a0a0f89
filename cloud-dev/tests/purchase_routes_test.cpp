#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kPurchases = "/api/v1/shop/purchases";
constexpr const char* kSugar = "demo-item-04-loose-sugar";

class PurchaseRoutesTest : public CloudTest {
protected:
    httplib::Headers as(const std::string& email, const std::string& password) { return shop_headers(email, password); }
    httplib::Headers owner() { return as(kOwnerEmail, kOwnerPassword); }
    nlohmann::json sugar(const httplib::Headers& who) {
        const Answer a = get("/api/v1/shop/inventory", who);
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& row : a.data())
            if (row.value("id", "") == kSugar) return row;
        ADD_FAILURE() << a.body.substr(0, 300);
        return nullptr;
    }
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
    ASSERT_EQ(list.data().size(), 3u);
    EXPECT_EQ(list.data()[0]["name"], "Gupta Traders");
    EXPECT_EQ(list.data()[0]["_count"]["purchases"], 2);
    EXPECT_EQ(send("DELETE", "/api/v1/shop/suppliers/demo-sup-gupta-traders", {}, who).status, 409);
    EXPECT_EQ(post("/api/v1/shop/suppliers", {{"name", " "}}, who).error()["message"], "Supplier name is required");
    const Answer made = post("/api/v1/shop/suppliers", {{"name", "Arora Dairy"}, {"email", nullptr}, {"phone", "9811100000"}}, who);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(send("DELETE", "/api/v1/shop/suppliers/" + made.data()["id"].get<std::string>(), {}, who).status, 200);
    const Answer summary = get("/api/v1/shop/suppliers/demo-sup-gupta-traders/summary", who);
    EXPECT_EQ(summary.data()["stats"]["activePurchaseCount"], 1);
    EXPECT_EQ(summary.data()["stats"]["draftCount"], 1);
    // The bill, its payment and the debit note, with the balance payable after each.
    EXPECT_EQ(summary.data()["ledger"]["lines"].size(), 3u);
    EXPECT_EQ(summary.data()["stats"]["outstandingPaise"], "131000");
    EXPECT_EQ(get("/api/v1/books/status", who).data()["gstin"], "08AAKFS4321M1ZV");
}

TEST_F(PurchaseRoutesTest, OneKeyIsOnePurchaseAndACancelGivesStockAndCostBack) {
    const auto who = owner();
    const nlohmann::json before = sugar(who);
    const Answer first = post(kPurchases, bill("purchase-1-aaaaaaaa", 0.3), who);
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.data()["items"][0]["lineTotalPaise"], "1080");
    EXPECT_EQ(first.data()["supplyType"], "INTER");
    const Answer again = post(kPurchases, bill("purchase-1-aaaaaaaa", 0.3), who);
    EXPECT_EQ(again.data()["id"], first.data()["id"]);
    EXPECT_EQ(post(kPurchases, bill("purchase-1-aaaaaaaa", 0.4), who).status, 409);
    EXPECT_EQ(sugar(who)["quantity"], 50.3);
    const std::string id = first.data()["id"];
    const Answer cancelled = send("DELETE", std::string(kPurchases) + "/" + id, {}, who);
    ASSERT_EQ(cancelled.status, 200) << cancelled.body;
    EXPECT_EQ(cancelled.data()["status"], "CANCELLED");
    EXPECT_EQ(sugar(who)["quantity"], before["quantity"]);
    EXPECT_EQ(sugar(who)["costPaise"], before["costPaise"]);
    EXPECT_EQ(send("DELETE", std::string(kPurchases) + "/" + id, {}, who).error()["message"], "Purchase already cancelled");
}

TEST_F(PurchaseRoutesTest, WritesNeedTheManageRight) {
    const auto cashier = as(kCashierEmail, kCashierPassword);
    EXPECT_EQ(post(kPurchases, bill("purchase-2-bbbbbbbb", 1), cashier).status, 403);
    EXPECT_EQ(post("/api/v1/shop/suppliers", {{"name", "Arora Dairy"}}, cashier).status, 403);
    EXPECT_EQ(post("/api/v1/procurement/notes", {{"kind", "credit"}}, cashier).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
