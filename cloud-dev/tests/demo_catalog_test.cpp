#include <set>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using DemoCatalogTest = CloudTest;

httplib::Headers in_shop(const std::string& access_token) {
    return {{"Authorization", "Bearer " + access_token}, {"X-Organization-Id", kShopId}};
}

// The demo shop is billable as soon as the service starts: every code a newcomer is told to try
// finds its item at Main Bazaar, by its own code, an older code or with the cost code in front.
TEST_F(DemoCatalogTest, TheDemoCodesFindTheirItems) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const struct {
        const char* scanned;
        const char* item;
    } cases[] = {
        {"8906104500014", "demo-item-01-kesar-gold-chakki-atta-1kg"},
        {"8906104500038", "demo-item-03-kesar-gold-chakki-atta-10kg"},
        {"8906104590053", "demo-item-05-toor-dal"},          // an older code of the same item
        {"KT8906104500328", "demo-item-32-cashew-kernels"},  // as printed with the cost code
        {"8906104500328", "demo-item-32-cashew-kernels"},    // the bare barcode
        {"8906104500427", "demo-item-42-home-delivery"},
    };
    for (const auto& c : cases) {
        const Answer a = get(std::string("/api/v1/shop/inventory/lookup?barcode=") + c.scanned, in_shop(cashier));
        ASSERT_EQ(a.status, 200) << c.scanned << ": " << a.body;
        EXPECT_EQ(a.data()["id"], c.item) << c.scanned;
        EXPECT_EQ(a.data()["branchId"], kMainBranchId) << c.scanned;
    }
    EXPECT_EQ(get("/api/v1/shop/inventory/lookup?barcode=8906104500999", in_shop(cashier)).status, 404);

    const Answer billing = get("/api/v1/shop/inventory?for=billing", in_shop(cashier));
    ASSERT_EQ(billing.status, 200) << billing.body;
    EXPECT_EQ(billing.data()["data"].size(), 45u);
    const Answer atta = get("/api/v1/shop/picker/products?q=atta", in_shop(cashier));
    ASSERT_EQ(atta.data()["items"].size(), 1u) << atta.body;
    EXPECT_EQ(atta.data()["items"][0]["variantCount"], 3);
}

// A branch too large to hold on a counter answers a first page in search mode; its products are
// still found page by page through the picker, as the scan box follows the cursor.
TEST_F(DemoCatalogTest, ALargeBranchBillsInSearchMode) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    ASSERT_EQ(post("/_test/sync/inventory", {{"orgId", kShopId}, {"count", 620}, {"branchId", kMainBranchId}}).status, 201);
    const Answer whole = get("/api/v1/shop/inventory?for=billing", in_shop(cashier));
    ASSERT_EQ(whole.status, 200) << whole.body;
    EXPECT_EQ(whole.data()["meta"]["searchMode"], false);
    EXPECT_EQ(whole.data()["data"].size(), 665u);

    ASSERT_EQ(send("PUT", "/_test/settings", nlohmann::json{{"billingCatalogueMax", 600}}).status, 200);
    const Answer first = get("/api/v1/shop/inventory?for=billing", in_shop(cashier));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.data()["meta"]["searchMode"], true);
    EXPECT_EQ(first.data()["meta"]["totalCount"], 665);
    EXPECT_EQ(first.data()["data"].size(), 500u);

    std::set<std::string> seen;
    std::string cursor;
    int pages = 0;
    for (;;) {
        ++pages;
        const Answer page = get("/api/v1/shop/picker/products?q=item&limit=100" + (cursor.empty() ? "" : "&cursor=" + cursor),
                                in_shop(cashier));
        ASSERT_EQ(page.status, 200) << page.body;
        for (const auto& p : page.data()["items"]) seen.insert(p["id"].get<std::string>());
        if (!page.data()["hasMore"].get<bool>()) break;
        cursor = page.data()["nextCursor"].get<std::string>();
    }
    // A search names its first 500 products: five pages of 100, as far as the scan box follows.
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(seen.size(), 500u);
    // A code beyond the first page is still found by its look-up.
    const Answer late = get("/api/v1/shop/inventory/lookup?barcode=890000619", in_shop(cashier));
    ASSERT_EQ(late.status, 200) << late.body;
    EXPECT_EQ(late.data()["sellPaise"], "1000");
}

TEST_F(DemoCatalogTest, ProductsCarryTheirPricingDefaultsForThoseWhoBill) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const Answer a = get("/api/v1/shop/products", in_shop(cashier));
    ASSERT_EQ(a.status, 200) << a.body;
    const nlohmann::json* almonds = nullptr;
    for (const auto& p : a.data())
        if (p["id"] == "demo-prod-california-almonds") almonds = &p;
    ASSERT_NE(almonds, nullptr) << a.body;
    EXPECT_EQ((*almonds)["discountKind"], "PERCENT");
    EXPECT_EQ((*almonds)["discountValue"], 10.0);
    EXPECT_EQ((*almonds)["gstRatePercent"], 12.0);
    EXPECT_EQ((*almonds)["categoryKey"], "staples");
    // Names in order, each product once although three stock rows carry the atta.
    std::vector<std::string> names;
    for (const auto& p : a.data()) names.push_back(p["name"]);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Kesar Gold Chakki Atta"), 1);

    // Rows written by the catalogue control carry a price and a product too.
    ASSERT_EQ(post("/_test/sync/inventory", {{"orgId", kShopId}, {"count", 2}, {"branchId", kMainBranchId}}).status, 201);
    const Answer again = get("/api/v1/shop/products", in_shop(cashier));
    bool seeded = false;
    for (const auto& p : again.data()) seeded = seeded || p["id"] == "inv-prod-000001";
    EXPECT_TRUE(seeded) << again.body;
    const Answer row = get("/api/v1/shop/inventory/lookup?barcode=890000001", in_shop(cashier));
    ASSERT_EQ(row.status, 200) << row.body;
    EXPECT_EQ(row.data()["sellPaise"], "1000");
    EXPECT_EQ(row.data()["product"]["id"], "inv-prod-000001");
}

// The stock list reads the products: a cashier who may only look at stock reads them too, one
// with no stock or billing right does not.
TEST_F(DemoCatalogTest, ProductsAreReadByThoseWhoMayViewStock) {
    const auto as_owner = shop_headers(kOwnerEmail, kOwnerPassword);
    const auto cashier = shop_headers(kCashierEmail, kCashierPassword);
    const struct {
        nlohmann::json access;
        int status;
    } cases[] = {
        {{{"canViewInventoryReadOnly", true}}, 200},
        {{{"canManageInventory", true}}, 200},
        {{{"canBill", true}}, 200},
        {{{"canViewOwnAttendance", true}}, 403},
    };
    for (const auto& c : cases) {
        const Answer saved = send("PATCH", "/api/v1/staff/login-access-roles", nlohmann::json{{"roles", {{"CASHIER", c.access}}}}, as_owner);
        ASSERT_EQ(saved.status, 200) << saved.body;
        EXPECT_EQ(get("/api/v1/shop/products", cashier).status, c.status) << c.access.dump();
    }
}

TEST_F(DemoCatalogTest, TheDemoCustomersAreFoundByTheirMobiles) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const struct {
        const char* phone;
        const char* id;
        const char* name;
    } cases[] = {
        {"9876543210", "demo-cust-ravi-kumar", "Ravi Kumar"},
        {"9812345678", "demo-cust-asha-rao", "Asha Rao"},
        {"9829012345", "demo-cust-ravi-traders", "Ravi Traders"},
        {"9900011122", "demo-cust-walkin", "Walk-in"},
    };
    for (const auto& c : cases) {
        const Answer a = get(std::string("/api/v1/shop/customers/lookup?phone=") + c.phone, in_shop(cashier));
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.data()["id"], c.id);
        EXPECT_EQ(a.data()["name"], c.name);
        EXPECT_TRUE(a.data().contains("lastBillingAddress"));
    }
    const Answer traders = get("/api/v1/shop/customers/lookup?phone=9829012345", in_shop(cashier));
    EXPECT_EQ(traders.data()["gstin"], "08AABCR1234M1ZD");
}

}  // namespace
}  // namespace kx::cloud::testing
