/*
 * Exercises checkout end to end: the card machine, offers, price quotes, gift cards, UPI accounts
 * and the storing of bills. CheckoutCalls signs in the cashier once per test and sends later calls
 * with the same shop and branch headers; its helpers poll payments and change the shop's setup
 * through test endpoints. Quotes are worked out from the customer's benefits without spending
 * them, while a stored sale takes them off exactly once. Many tests keep one request body and
 * change a few fields between calls, so a later figure depends on the fields set before it.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using CheckoutTest = CloudTest;

constexpr const char* kAsha = "demo-cust-asha-rao";
constexpr const char* kPriyaStaffId = "d67799ca-a88c-4009-983e-03f529f7c4df";

// Takes the script by value and adds the shop to it, because the test endpoint is called without
// the headers that would name one.
nlohmann::json in_demo_shop(nlohmann::json control) {
    control["orgId"] = kShopId;
    return control;
}

// Holds the cashier's headers so that a test can name just a path and a body. Calls made as the
// owner, or to the test endpoints, go through get, post and send directly.
class CheckoutCalls : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        const std::string token = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
        m_headers = {{"Authorization", "Bearer " + token}, {"X-Organization-Id", kShopId}, {"X-Branch-Id", kMainBranchId}};
        // Gives kAsha a customer record with a name and phone. The points, wallet and gift card
        // that the tests read are not part of this write.
        const Answer written = post("/_test/shop/records",
                                    {{"orgId", kShopId}, {"records", {{"customers", {{{"id", kAsha}, {"name", "Asha Rao"}, {"phone", "9812345678"}}}}}}});
        ASSERT_EQ(written.status, 201) << written.body;
    }
    Answer shop_get(const std::string& path) { return get(path, m_headers); }
    Answer shop_post(const std::string& path, const nlohmann::json& body) { return post(path, body, m_headers); }
    // Called by the test itself and not by SetUp, because the refusal for a shop without a machine
    // has to be seen first. The shop ID is spelled out inside the raw string and must be the shop
    // that m_headers names, or the request would still find no machine.
    void configure_machine() {
        const Answer written = post("/_test/shop/records", nlohmann::json::parse(R"({"orgId": "fdc8fff4-f859-45dd-bf12-7c5d810a9820", "shopSettings": {"taxInvoice": {"paymentTerminal": {
            "enabled": true, "provider": "generic_bridge", "bridgeUrl": "https://127.0.0.1:9/bridge",
            "bridgeApiKey": "terminal-secret-key"}}}})"));
        ASSERT_EQ(written.status, 201) << written.body;
    }
    // A status call is identified by these three values. They are copied from the answer to the
    // payment request, so a poll asks about that payment and no other.
    nlohmann::json collect(const nlohmann::json& request) {
        return {{"externalId", request["externalId"]}, {"txnDate", request["txnDate"]}, {"merchantTxnId", request["merchantTxnId"]}};
    }
    // Polls count times and turns each answer into one line, such as "IN_QUEUE" or "COMPLETED CARD
    // ref". Method and reference are added only when they are strings, so a queued payment that
    // already claimed a method would show up as a different line. Each poll moves the scripted
    // payment on, so the number of calls is part of the test. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value.
    std::vector<std::string> statuses(const nlohmann::json& request, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            const Answer status = shop_post("/api/v1/shop/payment-terminal/status", collect(request));
            EXPECT_EQ(status.status, 200) << status.body;
            std::string line = status.data()["status"].get<std::string>();
            if (status.data()["paymentMethod"].is_string()) line += " " + status.data()["paymentMethod"].get<std::string>();
            if (status.data()["reference"].is_string()) line += " ref";
            out.push_back(line);
        }
        return out;
    }
    httplib::Headers m_headers;
};

TEST_F(CheckoutCalls, TheCardMachineAnswersOnlyWhenConfiguredAndFollowsTheTestScript) {
    Answer refused = shop_post("/api/v1/shop/payment-terminal/request", {{"amountPaise", "49950"}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.error()["message"], "Configure a card machine in Invoice Settings first");
    configure_machine();
    // The amount must be a string of whole, positive paise. Zero, a JSON number, a decimal and a
    // negative are refused even though a machine is now configured; "49950" stands for ₹499.50.
    for (const nlohmann::json& amount : {nlohmann::json("0"), nlohmann::json(49950), nlohmann::json("499.50"), nlohmann::json("-5")})
        EXPECT_EQ(shop_post("/api/v1/shop/payment-terminal/request", {{"amountPaise", amount}}).status, 400) << amount;

    const Answer request = shop_post("/api/v1/shop/payment-terminal/request", {{"amountPaise", "49950"}});
    ASSERT_EQ(request.status, 200) << request.body;
    // The bridge key belongs to the shop's settings and must not reach the page along with the
    // payment's IDs.
    EXPECT_EQ(request.body.find("terminal-secret-key"), std::string::npos);
    for (const char* key : {"displayHint", "externalId", "txnDate", "merchantTxnId", "provider"})
        EXPECT_TRUE(request.data()[key].is_string()) << key;
    // With no script set, a payment waits for one poll and is then paid by card.
    EXPECT_EQ(statuses(request.data(), 2), (std::vector<std::string>{"IN_QUEUE", "COMPLETED CARD ref"}));

    // Each script is paired with what successive polls answer, and the length of that list decides
    // how often the payment is polled. With afterPolls at 2, two polls find it queued and the
    // third finds it paid.
    const std::vector<std::pair<nlohmann::json, std::vector<std::string>>> scripts = {
        {{{"next", "in_queue"}}, {"IN_QUEUE", "IN_QUEUE", "IN_QUEUE"}},
        {{{"next", "failed"}}, {"FAILED"}},
        {{{"next", "upi"}}, {"IN_QUEUE", "COMPLETED UPI ref"}},
        {{{"next", "late"}, {"afterPolls", 2}}, {"IN_QUEUE", "IN_QUEUE", "COMPLETED CARD ref"}},
    };
    for (const auto& [script, expected] : scripts) {
        // The script applies to the next payment request, so it has to be posted before that
        // request is made.
        ASSERT_EQ(post("/_test/shop/payment-terminal", in_demo_shop(script)).status, 201);
        const Answer next = shop_post("/api/v1/shop/payment-terminal/request", {{"amountPaise", "100"}});
        ASSERT_EQ(next.status, 200) << next.body;
        EXPECT_EQ(statuses(next.data(), static_cast<int>(expected.size())), expected) << script;
    }
    // Runs at once and yields the first poll of a failed payment. A failure is still a normal 200
    // answer, and its message may be null, so a page cannot rely on having a text to show.
    const Answer failed = [&] {
        post("/_test/shop/payment-terminal", in_demo_shop({{"next", "failed"}}));
        return shop_post("/api/v1/shop/payment-terminal/status",
                         collect(shop_post("/api/v1/shop/payment-terminal/request", {{"amountPaise", "100"}}).data()));
    }();
    EXPECT_TRUE(failed.data()["message"].is_null());
    // An unknown payment is 404, unlike a failed one.
    EXPECT_EQ(shop_post("/api/v1/shop/payment-terminal/status", {{"externalId", "nobody"}}).status, 404);
}

TEST_F(CheckoutCalls, OffersAreListedLargestFirstAndTheFirstThatLeavesSomethingToPayIsTaken) {
    // Ten packs at ₹120 come to ₹1,200, so the 10 % tea offer is worth ₹120 and stands before the
    // one worth ₹100. One offer is taken, not their sum of ₹220.
    const Answer demo = shop_post("/api/v1/shop/offers/preview",
                                  {{"items", {{{"name", "Assam Tea 250 g"}, {"qty", 10}, {"priceRupees", 120}}}},
                                   {"selectedOfferId", nullptr},
                                   {"skipOffer", false}});
    ASSERT_EQ(demo.status, 200) << demo.body;
    ASSERT_EQ(demo.data()["applicableOffers"].size(), 2u);
    EXPECT_EQ(demo.data()["applicableOffers"][0]["offerId"], "demo-offer-tea-10");
    EXPECT_EQ(demo.data()["applicableOffers"][0]["discountRupees"], 120);
    EXPECT_EQ(demo.data()["applicableOffers"][1]["discountRupees"], 100);
    EXPECT_EQ(demo.data()["offerDiscountRupees"], 120);

    ASSERT_EQ(post("/_test/shop/records",
                   {{"orgId", kShopId},
                    {"records",
                     {{"offers",
                       {{{"id", "o-100"}, {"name", "Flat 100"}, {"discountType", "FIXED_AMOUNT"}, {"discountValue", 100}, {"isActive", true}},
                        {{"id", "o-40"}, {"name", "Flat 40"}, {"discountType", "FIXED_AMOUNT"}, {"discountValue", 40}, {"isActive", true}}}}}}})
                  .status,
              201);
    // 1 × 60 + 2 × 20 makes a bill of exactly ₹100. The flat ₹100 offer is listed first but would
    // leave nothing to pay, so the automatic choice passes over it and takes ₹40.
    const nlohmann::json items = {{{"name", "Sugar 1 kg"}, {"qty", 1}, {"priceRupees", 60}}, {{"name", "Salt"}, {"qty", 2}, {"priceRupees", 20}}};
    const Answer automatic = shop_post("/api/v1/shop/offers/preview", {{"items", items}, {"selectedOfferId", nullptr}, {"skipOffer", false}});
    ASSERT_EQ(automatic.status, 200) << automatic.body;
    EXPECT_EQ(automatic.data()["applicableOffers"][0]["offerId"], "o-100");
    EXPECT_EQ(automatic.data()["offerDetails"][0]["offerId"], "o-40");
    EXPECT_EQ(automatic.data()["offerDiscountRupees"], 40);
    // The ₹40 is shared by line value: 40 × 60 / 100 = 24 and 40 × 40 / 100 = 16. The shares
    // follow the order of the items and add up to the discount.
    EXPECT_EQ(automatic.data()["lineDiscountRupees"], (nlohmann::json{24, 16}));
    // An offer the cashier picks is applied even when it brings the bill to zero; the rule above
    // limits the automatic choice only.
    const Answer chosen = shop_post("/api/v1/shop/offers/preview", {{"items", items}, {"selectedOfferId", "o-100"}, {"skipOffer", false}});
    EXPECT_EQ(chosen.data()["offerDiscountRupees"], 100);
    // Skipping offers leaves both the discount and the details empty, although offers would apply
    // to these items.
    const Answer none = shop_post("/api/v1/shop/offers/preview", {{"items", items}, {"selectedOfferId", nullptr}, {"skipOffer", true}});
    EXPECT_EQ(none.data()["offerDiscountRupees"], 0);
    EXPECT_EQ(none.data()["offerDetails"].size(), 0u);
}

TEST_F(CheckoutCalls, TheQuoteTakesMembershipPointsWalletAndGiftCardWithinTheirBalances) {
    const Answer engagement = shop_get(std::string("/api/v1/shop/customers/") + kAsha + "/engagement");
    ASSERT_EQ(engagement.status, 200) << engagement.body;
    EXPECT_EQ(engagement.data()["membership"]["status"], "ACTIVE");
    EXPECT_EQ(engagement.data()["loyalty"]["balancePoints"], 250);
    EXPECT_EQ(engagement.data()["loyalty"]["redeemValueRupees"], 0.5);
    EXPECT_EQ(engagement.data()["wallet"]["balanceRupees"], 500);
    ASSERT_EQ(engagement.data()["giftCards"].size(), 1u);
    EXPECT_EQ(engagement.data()["giftCards"][0]["codeLast4"], "4321");
    // The listing names the card by its last four digits, so the leading part of the code must not
    // appear anywhere in the body.
    EXPECT_EQ(engagement.body.find("SSGC-2025"), std::string::npos);

    // Every quote below changes this one body, so a field keeps its value until it is set again.
    // The offer is skipped to keep the figures to the customer's own benefits.
    nlohmann::json body = {{"customerId", kAsha},
                           {"invoiceKind", "TAX"},
                           {"discountRupees", 0},
                           {"taxIncluded", true},
                           {"paymentMethod", "CASH"},
                           {"selectedOfferId", nullptr},
                           {"skipOffer", true},
                           {"loyaltyRedeemPoints", 1},
                           {"walletPaymentRupees", 0},
                           {"giftCardCode", nullptr},
                           {"items", {{{"name", "Basmati Rice 5 kg"}, {"qty", 1}, {"priceRupees", 500}}}}};
    auto quote = [&](const nlohmann::json& sent) {
        const Answer answer = shop_post("/api/v1/shop/invoices/quote", sent);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.data()["quote"];
    };
    // 5 % off for the yearly member, then one point of ₹0.50.
    EXPECT_EQ(quote(body), (nlohmann::json{{"billTotalRupees", 474.5}, {"tenderDueRupees", 474.5}, {"loyaltyRedeemValueRupees", 0.5}}));
    // More is asked than there is. Of the 300 points only the 250 held count, worth ₹125, so 475 −
    // 125 = 350. The wallet holds ₹500, which covers that, and nothing is left to pay.
    body["loyaltyRedeemPoints"] = 300;
    body["walletPaymentRupees"] = 900;
    EXPECT_EQ(quote(body), (nlohmann::json{{"billTotalRupees", 350}, {"tenderDueRupees", 0}, {"loyaltyRedeemValueRupees", 125}}));
    // Without points the bill is ₹475. The wallet gives the ₹100 asked for and the gift card
    // covers the remaining ₹375. The code is sent in lower case and still finds the card.
    body["loyaltyRedeemPoints"] = 0;
    body["walletPaymentRupees"] = 100;
    body["giftCardCode"] = "ssgc-2025-4321";
    EXPECT_EQ(quote(body)["tenderDueRupees"], 0);
    // 4 × 500 less 5 % is ₹1,900. The wallet's ₹100 and the card's full ₹1,000 leave ₹800. Wallet
    // and gift card are ways of paying, so they lower the tender due and not the bill total.
    body["items"] = {{{"name", "Basmati Rice 5 kg"}, {"qty", 4}, {"priceRupees", 500}}};
    EXPECT_EQ(quote(body), (nlohmann::json{{"billTotalRupees", 1900}, {"tenderDueRupees", 800}, {"loyaltyRedeemValueRupees", 0}}));
    // Nothing was stored: the balances are as they were.
    EXPECT_EQ(shop_get(std::string("/api/v1/shop/customers/") + kAsha + "/engagement").data()["wallet"]["balanceRupees"], 500);
}

TEST_F(CheckoutCalls, TheQuoteTakesARupeeDiscountOffBeforeTaxOnTopAndTheWalletWithinTheBill) {
    // taxIncluded is false here, so the 18 % is added to the price and the order of discount and
    // tax changes the result.
    nlohmann::json body = {{"customerId", kAsha},
                           {"invoiceKind", "TAX"},
                           {"discountRupees", 118},
                           {"taxRatePercent", 18},
                           {"taxIncluded", false},
                           {"paymentMethod", "CASH"},
                           {"selectedOfferId", nullptr},
                           {"skipOffer", true},
                           {"loyaltyRedeemPoints", 0},
                           {"walletPaymentRupees", 900},
                           {"giftCardCode", nullptr},
                           {"items", {{{"name", "Pressure Cooker 5 L"}, {"qty", 1}, {"priceRupees", 1000}}}}};
    auto quote = [&](const nlohmann::json& sent) {
        const Answer answer = shop_post("/api/v1/shop/invoices/quote", sent);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.data()["quote"];
    };
    // 1,000 less 5 % for the member and ₹118 before 18 % tax: 832 + 149.76, down to 981; the
    // wallet gives what it holds.
    EXPECT_EQ(quote(body), (nlohmann::json{{"billTotalRupees", 981}, {"tenderDueRupees", 481}, {"loyaltyRedeemValueRupees", 0}}));
    // A wallet larger than the bill pays the bill and no more.
    body["discountRupees"] = 18;
    // walletPaymentRupees is still 900. The wallet holds ₹500, so this time the bill of ₹315 sets
    // the limit and not the balance.
    body["items"] = {{{"name", "Pressure Cooker 5 L"}, {"qty", 1}, {"priceRupees", 300}}};
    // 300 less 15 and 18: 267 + 48.06, down to 315.
    EXPECT_EQ(quote(body), (nlohmann::json{{"billTotalRupees", 315}, {"tenderDueRupees", 0}, {"loyaltyRedeemValueRupees", 0}}));
}

TEST_F(CheckoutCalls, TheQuoteTaxesEachLineAtItsStockRowsRateAsTheCounterDoes) {
    // Assam Tea (₹145, 5 % GST on its stock row), the tea offer and the member's 5 %, as the
    // counter sends it: 145 − 14.50 − 6.53 = 123.97 + 6.20 tax, down to ₹130.
    nlohmann::json body = {{"customerId", kAsha},
                           {"invoiceKind", "TAX"},
                           {"discountRupees", 0},
                           {"taxIncluded", false},
                           {"paymentMethod", "CASH"},
                           {"selectedOfferId", "demo-offer-tea-10"},
                           {"skipOffer", false},
                           {"loyaltyRedeemPoints", 10},
                           {"walletPaymentRupees", 20},
                           {"giftCardCode", nullptr},
                           {"items",
                            {{{"name", "Assam Tea"},
                              {"qty", 1},
                              {"priceRupees", 145},
                              {"inventoryItemId", "demo-item-24-assam-tea"},
                              {"productId", "demo-prod-assam-tea"},
                              {"barcode", "8906104500243"}}}}};
    // The body sends no tax rate; the 5 % has to come from the stock row behind inventoryItemId.
    const Answer answer = shop_post("/api/v1/shop/invoices/quote", body);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Ten points at ₹0.50 take the ₹130 down to ₹125, and ₹20 from the wallet leaves ₹105.
    EXPECT_EQ(answer.data()["quote"], (nlohmann::json{{"billTotalRupees", 125}, {"tenderDueRupees", 105}, {"loyaltyRedeemValueRupees", 5}}));
    // Without the customer: 130.50 + 6.53 tax, down to ₹137.
    body["customerId"] = nullptr;
    // Points and wallet belong to a customer, so both are set to zero once customerId is null. The
    // tea offer needs no customer and still takes ₹14.50 off.
    body["loyaltyRedeemPoints"] = 0;
    body["walletPaymentRupees"] = 0;
    EXPECT_EQ(shop_post("/api/v1/shop/invoices/quote", body).data()["quote"]["billTotalRupees"], 137);
}

TEST_F(CheckoutCalls, GiftCardsAreFoundByCodeWithoutRevealingIt) {
    // The code arrives in lower case with a space on either side and must still match.
    const Answer found = shop_get("/api/v1/shop/engagement/gift-cards/lookup?code=%20ssgc-2025-4321%20");
    ASSERT_EQ(found.status, 200) << found.body;
    // The whole object is compared, so an answer that also carried the full code would fail.
    EXPECT_EQ(found.data(), (nlohmann::json{{"codeLast4", "4321"}, {"balanceRupees", 1000}}));
    // A wrong code and no code at all get the same status and message.
    for (const char* path : {"/api/v1/shop/engagement/gift-cards/lookup?code=SSGC-2025-4322", "/api/v1/shop/engagement/gift-cards/lookup"}) {
        const Answer missing = shop_get(path);
        EXPECT_EQ(missing.status, 404) << path;
        EXPECT_EQ(missing.error()["message"], "Gift card not found");
    }
}

TEST_F(CheckoutCalls, ThePaymentQrIsTheStaffMembersAccountElseTheBranchs) {
    // An empty staffId falls back to the branch's own account. Its ID is "branch:" followed by the
    // branch ID, the same form a bill may send as checkoutStaffUpiId.
    const Answer branch = shop_get(std::string("/api/v1/shop/staff-upi?resolve=1&staffId=&branchId=") + kMainBranchId);
    ASSERT_EQ(branch.status, 200) << branch.body;
    EXPECT_EQ(branch.data()["vpa"], "sharmastores@okaxis");
    EXPECT_EQ(branch.data()["id"], std::string("branch:") + kMainBranchId);
    EXPECT_EQ(branch.data()["payeeName"], "Main Bazaar");
    EXPECT_EQ(branch.data()["source"], "branch");

    const Answer staff = shop_get(std::string("/api/v1/shop/staff-upi?resolve=1&staffId=") + kPriyaStaffId);
    // Without a chosen account the member's default is used. The options list both accounts, so
    // the page can offer the other one.
    ASSERT_EQ(staff.status, 200) << staff.body;
    EXPECT_EQ(staff.data()["source"], "staff");
    EXPECT_EQ(staff.data()["vpa"], "priyaverma@okaxis");
    EXPECT_EQ(staff.data()["options"].size(), 2u);
    // Naming an account overrides the default.
    const Answer chosen = shop_get(std::string("/api/v1/shop/staff-upi?resolve=1&staffUpiId=upi-priya-current&staffId=") + kPriyaStaffId);
    EXPECT_EQ(chosen.data()["vpa"], "priya.verma@okicici");

    const Answer config = get("/api/v1/shop/branches", m_headers);
    ASSERT_EQ(config.status, 200) << config.body;
    // The branch list and the resolved QR must name the same account, or two screens would show
    // different payees.
    EXPECT_EQ(config.data()["branches"][0]["defaultUpiVpa"], "sharmastores@okaxis");
}

TEST_F(CheckoutCalls, TheOwnerKeepsEachMembersUpiIdsWithOneDefaultAndOnlyTheirOwnBranchs) {
    constexpr const char* kMeena = "acc741d8-7316-4257-ba77-2bc9e8fb2ddd";
    constexpr const char* kStation = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const httplib::Headers as_owner = {{"Authorization", "Bearer " + owner}, {"X-Organization-Id", kShopId}};
    // Reads the accounts again on each call, so a check sees what is stored and not what an
    // earlier write answered.
    const auto list = [&](const char* staff) {
        const Answer answer = get(std::string("/api/v1/shop/staff-upi?staffId=") + staff, as_owner);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.data();
    };
    const nlohmann::json seeded = list(kPriyaStaffId);
    ASSERT_EQ(seeded.size(), 2u) << seeded;
    // Compares the full record. A null branchId means the account serves every branch, as the
    // resolved answers further down show for kMeena.
    EXPECT_EQ(seeded[0], (nlohmann::json{{"id", "upi-priya-savings"}, {"staffId", kPriyaStaffId}, {"branchId", nullptr},
                                         {"upiVpa", "priyaverma@okaxis"}, {"label", "Priya savings"}, {"isDefault", true}}));
    EXPECT_EQ(seeded[1]["isDefault"], false);

    // Refused before anything is kept: the cashier, bad IDs, another organisation's member or branch.
    const nlohmann::json good = {{"staffId", kMeena}, {"branchId", nullptr}, {"upiVpa", "meena@okhdfc"}, {"label", "Shop"}, {"isDefault", true}};
    EXPECT_EQ(shop_post("/api/v1/shop/staff-upi", good).status, 403);
    // Malformed values are 400, while well-formed references to a member or branch the shop does
    // not have are 404.
    const std::vector<std::pair<nlohmann::json, int>> refused = {
        {{{"upiVpa", "meena"}}, 400},
        {{{"upiVpa", "m@x"}}, 400},
        {{{"label", std::string(41, 'x')}}, 400},
        {{{"staffId", "not-a-member"}}, 404},
        {{{"branchId", "00000000-0000-4000-8000-000000000000"}}, 404},
    };
    for (const auto& [change, status] : refused) {
        nlohmann::json body = good;
        body.update(change);
        EXPECT_EQ(post("/api/v1/shop/staff-upi", body, as_owner).status, status) << change;
    }
    // kMeena starts without accounts, so an empty list shows that none of the refused writes left
    // anything behind.
    EXPECT_TRUE(list(kMeena).empty());

    // The first account is the default; one kept for Station Road only is not offered at Main Bazaar.
    nlohmann::json first = good;
    // Asks not to be the default, yet becomes it, since a member with accounts must have one
    // default.
    first["isDefault"] = false;
    const Answer added = post("/api/v1/shop/staff-upi", first, as_owner);
    ASSERT_EQ(added.status, 201) << added.body;
    // Each write answers the member's accounts.
    const auto by_vpa = [](const nlohmann::json& accounts, const char* vpa) {
        for (const auto& account : accounts)
            if (account["upiVpa"] == vpa) return account;
        return nlohmann::json();
    };
    EXPECT_EQ(by_vpa(added.data(), "meena@okhdfc")["isDefault"], true);
    // The same UPI ID cannot be kept twice for one member.
    EXPECT_EQ(post("/api/v1/shop/staff-upi", first, as_owner).status, 409);
    const Answer station = post("/api/v1/shop/staff-upi",
                                {{"staffId", kMeena}, {"branchId", kStation}, {"upiVpa", "meena.station@okicici"}, {"label", nullptr}, {"isDefault", false}},
                                as_owner);
    ASSERT_EQ(station.status, 201) << station.body;
    EXPECT_EQ(by_vpa(station.data(), "meena.station@okicici")["isDefault"], false);
    // Asks which account a bill of kMeena would use in the given branch. It is called again after
    // each change, because the answer depends on the stored default.
    const auto resolved = [&](const char* branch) {
        return get(std::string("/api/v1/shop/staff-upi?resolve=1&staffId=") + kMeena + "&branchId=" + branch, as_owner).data();
    };
    // Main Bazaar sees only the account without a branch. Station Road can use both, but the
    // default still wins there over the account made for that branch.
    EXPECT_EQ(resolved(kMainBranchId)["options"].size(), 1u);
    EXPECT_EQ(resolved(kStation)["vpa"], "meena@okhdfc");

    // Made default, the Station Road account is the bill's there; removed, the other takes its place.
    const std::string id = by_vpa(station.data(), "meena.station@okicici")["id"];
    // The id makes this a change to the existing account, answered with 200 where a new one gets
    // 201.
    const Answer made = post("/api/v1/shop/staff-upi", {{"id", id}, {"staffId", kMeena}, {"branchId", kStation}, {"upiVpa", "meena.station@okicici"}, {"label", nullptr}, {"isDefault", true}}, as_owner);
    ASSERT_EQ(made.status, 200) << made.body;
    EXPECT_EQ(resolved(kStation)["vpa"], "meena.station@okicici");
    // The account exists but belongs to another member, so the pair of id and staffId does not
    // match and nothing is removed. The same id with the right member succeeds next.
    EXPECT_EQ(send("DELETE", "/api/v1/shop/staff-upi", nlohmann::json{{"id", id}, {"staffId", kPriyaStaffId}}, as_owner).status, 404);
    const Answer removed = send("DELETE", "/api/v1/shop/staff-upi", nlohmann::json{{"id", id}, {"staffId", kMeena}}, as_owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    const nlohmann::json left = list(kMeena);
    ASSERT_EQ(left.size(), 1u) << left;
    EXPECT_EQ(left[0]["upiVpa"], "meena@okhdfc");
    // No write made this account the default again; removing the old default did.
    EXPECT_EQ(left[0]["isDefault"], true);
}

TEST_F(CheckoutCalls, ABillKeepsTheUpiAccountItsPaymentQrPays) {
    // vpa and payee are JSON values so that a case can expect null as well as text.
    struct Case {
        const char* id;
        nlohmann::json fields;
        nlohmann::json vpa;
        nlohmann::json payee;
    };
    // The flag decides whether a bill keeps an account at all. With it on, a UPI ID sent with the
    // bill comes first and has no payee name, then the chosen account, then the branch's, which
    // also stands in for an account that does not exist.
    const std::vector<Case> cases = {
        {"qr-branch", {{"showUpiQrOnInvoice", true}}, "sharmastores@okaxis", "Main Bazaar"},
        {"qr-branch-named", {{"showUpiQrOnInvoice", true}, {"checkoutStaffUpiId", std::string("branch:") + kMainBranchId}}, "sharmastores@okaxis", "Main Bazaar"},
        {"qr-staff", {{"showUpiQrOnInvoice", true}, {"checkoutStaffUpiId", "upi-priya-current"}}, "priya.verma@okicici", "Priya Verma"},
        {"qr-unknown-account", {{"showUpiQrOnInvoice", true}, {"checkoutStaffUpiId", "no-such-account"}}, "sharmastores@okaxis", "Main Bazaar"},
        {"qr-off", {{"showUpiQrOnInvoice", false}}, nullptr, nullptr},
        {"qr-unsaid", nlohmann::json::object(), nullptr, nullptr},
        {"qr-own", {{"showUpiQrOnInvoice", true}, {"upiVpa", "counter@okhdfc"}}, "counter@okhdfc", nullptr},
    };
    for (const auto& c : cases) {
        nlohmann::json sale = {{"clientId", c.id}, {"invoiceKind", "TAX"}, {"paymentMethod", "UPI"}, {"totalRupees", 120},
                               {"items", {{{"name", "Toor Dal 1 kg"}, {"qty", 1}, {"priceRupees", 120}}}}};
        // Lays the case's fields over a common sale; keys the case does not name stay as they are.
        sale.update(c.fields);
        const Answer created = shop_post("/api/v1/shop/tax-invoices", sale);
        ASSERT_EQ(created.status, 201) << c.id << created.body;
        // Reads the bill back by its ID, so the check covers what was stored and not just the
        // answer to the write.
        const Answer stored = shop_get(std::string("/api/v1/shop/tax-invoices/") + created.data()["id"].get<std::string>());
        ASSERT_EQ(stored.status, 200) << c.id << stored.body;
        // value gives null for a missing key, so a bill without the field and a bill holding null
        // both count as having no account.
        EXPECT_EQ(stored.data().value("upiVpa", nlohmann::json()), c.vpa) << c.id;
        EXPECT_EQ(stored.data().value("upiPayeeName", nlohmann::json()), c.payee) << c.id;
    }
    // A bill that reached the cloud by a device's push keeps its account as well.
    const nlohmann::json offline = {{"clientId", "qr-pushed"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 60},
                                    {"showUpiQrOnInvoice", true}, {"items", {{{"name", "Sooji"}, {"qty", 1}, {"priceRupees", 60}}}}};
    // The push wraps the sale in an item with its own id and kind. This sale is paid in cash, so
    // the account is kept because of the QR flag and not because of the payment method.
    const Answer pushed = shop_post("/api/v1/sync/push", {{"items", {{{"id", "qr-pushed"}, {"kind", "sale.create"}, {"payload", offline}}}}});
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    const Answer stored = shop_get("/api/v1/shop/tax-invoices/qr-pushed");
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.data()["upiVpa"], "sharmastores@okaxis");
}

TEST_F(CheckoutCalls, ASaleTakesItsBenefitsOffOnceHoweverOftenItArrives) {
    // ₹400 of rice, 100 points worth ₹50, ₹50 from the wallet. The bill total comes after the
    // points (₹350); a bill of an older device sends ₹400, its pricing record's own total.
    struct Case {
        const char* client_id;
        double total_rupees;
    };
    // The two totals describe the same purchase and must lead to the same charge. Each pass reads
    // the balances afresh, so the second is measured from where the first left them.
    for (const Case& c : {Case{"benefit-sale-1", 350}, Case{"benefit-sale-older", 400}}) {
        SCOPED_TRACE(c.client_id);
        const nlohmann::json before = shop_get(std::string("/api/v1/shop/customers/") + kAsha + "/engagement").data();
        const nlohmann::json sale = {{"clientId", c.client_id},
                                     {"customerId", kAsha},
                                     {"invoiceKind", "TAX"},
                                     {"paymentMethod", "CASH"},
                                     {"loyaltyRedeemPoints", 100},
                                     {"walletPaymentRupees", 50},
                                     {"giftCardCode", "SSGC-2025-4321"},
                                     {"totalRupees", c.total_rupees},
                                     {"pricingJson", {{"totalRupees", 400}, {"loyaltyRedeemedPoints", 100}, {"loyaltyRedeemValueRupees", 50}}},
                                     {"items", {{{"name", "Basmati Rice 5 kg"}, {"qty", 1}, {"priceRupees", 400}}}}};
        ASSERT_EQ(shop_post("/api/v1/shop/tax-invoices", sale).status, 201);
        // A repeat with the same clientId is answered like the first, so a device that lost the
        // reply can send again. The push below is the third arrival of the same sale.
        EXPECT_EQ(shop_post("/api/v1/shop/tax-invoices", sale).status, 201);
        const Answer pushed = shop_post("/api/v1/sync/push", {{"items", {{{"id", c.client_id}, {"kind", "sale.create"}, {"payload", sale}}}}});
        EXPECT_EQ(pushed.status, 200) << pushed.body;
        const nlohmann::json after = shop_get(std::string("/api/v1/shop/customers/") + kAsha + "/engagement").data();
        // Had each arrival been charged, the difference would be 300 points and not 100.
        EXPECT_EQ(before["loyalty"]["balancePoints"].get<double>() - after["loyalty"]["balancePoints"].get<double>(), 100);
        EXPECT_EQ(before["wallet"]["balanceRupees"].get<double>() - after["wallet"]["balanceRupees"].get<double>(), 50);
        // ₹350 after the points less ₹50 from the wallet: ₹300 came off the card.
        EXPECT_EQ(before["giftCards"][0]["balanceRupees"].get<double>() - after["giftCards"][0]["balanceRupees"].get<double>(), 300);
    }
    // ₹600 of the card's ₹1,000 spent: the report counts it as partly used, not as untouched.
    EXPECT_EQ(shop_get(std::string("/api/v1/shop/customers/") + kAsha + "/engagement").data()["giftCards"][0]["status"],
              "PARTIALLY_USED");
    // Two sales at ₹300 each leave ₹400 on the card. The report holds one group with one card, so
    // the card is not also counted under its earlier status.
    const nlohmann::json cards = shop_get("/api/v1/shop/engagement/reports/gift-cards").data();
    EXPECT_EQ(cards["byStatus"], nlohmann::json::array({{{"status", "PARTIALLY_USED"}, {"count", 1}, {"balanceRupees", 400}}}));
    // Both bills are stored and answered with what they charged, the older one too.
    for (const char* id : {"benefit-sale-1", "benefit-sale-older"}) {
        const Answer stored = shop_get(std::string("/api/v1/shop/tax-invoices/") + id);
        ASSERT_EQ(stored.status, 200) << id << stored.body;
        // The older bill sent ₹400, but its points were worth ₹50, so it too is stored as ₹350, or
        // 35000 paise.
        EXPECT_EQ(stored.data()["totalPaise"], "35000") << id;
    }
}

}  // namespace
}  // namespace kx::cloud::testing
