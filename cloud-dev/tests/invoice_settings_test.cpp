/*
 * These tests send PATCH requests to the tax and retail invoice settings routes and check which
 * parts of the stored shop settings change. The first test depends on its order, since the retail
 * request runs against what the tax request has saved. The second covers callers and bodies that
 * must be refused.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using InvoiceSettingsTest = CloudTest;

httplib::Headers in_shop(const std::string& access_token) {
    return {{"Authorization", "Bearer " + access_token}, {"X-Organization-Id", kShopId}};
}

TEST_F(InvoiceSettingsTest, TheOwnerChangesThePrintersSideBySideAndGetsTheWholeSettingsBack) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    // Only two receipt fields are sent, so the paper width, label language and brand name checked
    // below must come from what was stored.
    const nlohmann::json change = {{"printers", {{"receipt", {{"connection", "network"}, {"host", "192.168.1.50"}}}}}};
    const Answer answer = send("PATCH", "/api/v1/shop/tax-invoices/settings", change, in_shop(owner));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto& shop = answer.data()["settings"]["shop"];
    // The receipt side keeps its stored fields under the change; the label side is untouched.
    EXPECT_EQ(shop["printers"]["receipt"]["host"], "192.168.1.50");
    EXPECT_EQ(shop["printers"]["receipt"]["connection"], "network");
    EXPECT_EQ(shop["printers"]["receipt"]["receiptPaperWidth"], "80mm");
    EXPECT_EQ(shop["printers"]["label"]["language"], "TSPL");
    EXPECT_EQ(shop["brandName"], "Sharma Stores");
    EXPECT_TRUE(answer.data()["settings"]["multiStore"].is_object());

    const Answer retail = send("PATCH", "/api/v1/shop/retail-invoices/settings",
                               nlohmann::json::parse(R"({"printers": {"label": {"language": "ZPL"}}})"), in_shop(owner));
    ASSERT_EQ(retail.status, 200) << retail.body;
    EXPECT_EQ(retail.data()["settings"]["shop"]["printers"]["label"]["language"], "ZPL");
    // The host was saved through the tax route, so finding it here shows that both routes work on
    // the same stored printers.
    EXPECT_EQ(retail.data()["settings"]["shop"]["printers"]["receipt"]["host"], "192.168.1.50");
}

TEST_F(InvoiceSettingsTest, OthersAndBadBodiesAreRefused) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const nlohmann::json change = {{"printers", {{"receipt", {{"host", "10.0.0.9"}}}}}};
    const Answer refused = send("PATCH", "/api/v1/shop/tax-invoices/settings", change, in_shop(cashier));
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(refused.error()["code"], "FORBIDDEN");
    // The owner sends this one, so the 400 comes from the body, where a plain string stands in
    // place of the receipt object.
    const Answer bad = send("PATCH", "/api/v1/shop/tax-invoices/settings", {{"printers", {{"receipt", "x"}}}}, in_shop(owner));
    EXPECT_EQ(bad.status, 400) << bad.body;
    // The token and body are good here; only the organisation id is wrong, which gives 403.
    const Answer other = send("PATCH", "/api/v1/shop/tax-invoices/settings", change,
                              {{"Authorization", "Bearer " + owner}, {"X-Organization-Id", "not-a-member-org"}});
    EXPECT_EQ(other.status, 403) << other.body;
}

}  // namespace
}  // namespace kx::cloud::testing
