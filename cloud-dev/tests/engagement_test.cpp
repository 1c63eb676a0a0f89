/*
 * Drives the loyalty, wallet, gift card and membership calls over HTTP as owner and as cashier,
 * mostly by changing something and then reading it back through a different request. Programme
 * settings go in as rupees and come back as text in paise, whereas the reports give rupees as
 * numbers. Several expected figures combine the demo customers' existing balances with what the
 * test adds, so they depend on both the seed data and the order of calls within a test.
 */
#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// Whole days from now to an ISO time ("2027-06-15T10:00:00.000Z").
double days_from_now(const nlohmann::json& iso) {
    // Returns a fraction of days, negative for a time already past, so callers should compare with
    // a tolerance.
    std::tm tm{};
    // Reading stops after the seconds; the milliseconds and the Z are left in the stream unused.
    std::istringstream in(iso.get<std::string>());
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    // timegm takes the fields as UTC, as the Z means. mktime would shift the result by the
    // machine's own time zone.
    const auto then = std::chrono::system_clock::from_time_t(timegm(&tm));
    return std::chrono::duration<double>(then - std::chrono::system_clock::now()).count() / 86'400;
}

// This customer starts with a membership that can be renewed and, as the top-up test shows, with
// nothing in the wallet.
constexpr const char* kKavita = "demo-cust-kavita-joshi";

class EngagementCalls : public CloudTest {
protected:
    void SetUp() override {
        // Has to run first, because the two sign-ins below already call the service.
        CloudTest::SetUp();
        m_owner = headers_of(kOwnerEmail, kOwnerPassword);
        m_cashier = headers_of(kCashierEmail, kCashierPassword);
    }
    httplib::Headers headers_of(const std::string& email, const std::string& password) {
        const std::string token = sign_in_native(email, password)["accessToken"];
        return {{"Authorization", "Bearer " + token}, {"X-Organization-Id", kShopId}, {"X-Branch-Id", kMainBranchId}};
    }
    // Without a body for reads, and with one for writes. Calls as a cashier, or with no such
    // shortcut, use send() and pass the headers themselves.
    Answer owner(const std::string& method, const std::string& path) { return send(method, path, std::nullopt, m_owner); }
    Answer owner(const std::string& method, const std::string& path, const nlohmann::json& body) {
        return send(method, path, body, m_owner);
    }
    // A complete, valid programme, built anew on each call so a test can spoil one field without
    // affecting the next. The amounts 50.5 and 199.99 are deliberately not whole rupees, and
    // redeemValueRupees is null so that its default is used.
    static nlohmann::json loyalty_body() {
        return {{"enabled", true},       {"earnAmountRupees", 50.5},  {"earnPoints", 2},
                {"redeemPoints", 100},   {"redeemValueRupees", nullptr}, {"minRedeemPoints", 100},
                {"maxRedeemPointsPerInvoice", nullptr}, {"maxRedeemBillPercent", 25}, {"pointExpiryDays", nullptr},
                {"minBillAmountRupees", 199.99}, {"earnOnDiscountedItems", false}, {"earnOnMembershipFee", false},
                {"earnOnGiftCardPurchase", false}, {"earnOnWalletTopUp", true}, {"redeemOnDiscountedItems", true}};
    }
    httplib::Headers m_owner;
    httplib::Headers m_cashier;
};

TEST_F(EngagementCalls, LoyaltyWalletAndGiftCardProgrammesAreSavedInPaiseAndReadBack) {
    const Answer saved = owner("PUT", "/api/v1/shop/engagement/loyalty/program", loyalty_body());
    ASSERT_EQ(saved.status, 200) << saved.body;
    // Read back with a separate GET, so these checks cover what was stored and not just what the
    // PUT echoed.
    const nlohmann::json loyalty = owner("GET", "/api/v1/shop/engagement/loyalty/program").data();
    EXPECT_EQ(loyalty["earnAmountPaise"], "5050");
    EXPECT_EQ(loyalty["redeemValuePaise"], "1000");  // worth left blank: ₹10
    // 199.99 has no exact binary form, yet it must come out as exactly 19999 paise.
    EXPECT_EQ(loyalty["minBillAmountPaise"], "19999");
    EXPECT_EQ(loyalty["maxRedeemBillPercent"], 25);
    EXPECT_TRUE(loyalty["maxRedeemPointsPerInvoice"].is_null());
    EXPECT_EQ(loyalty["earnOnWalletTopUp"], true);
    EXPECT_EQ(loyalty["earnOnDiscountedItems"], false);

    // One row for each rule. 0.004 rupees is above zero but is only 0.4 of a paisa, so it counts
    // as nothing spent. A null redeemPoints is refused, unlike a null redeemValueRupees, which
    // takes a default.
    const struct {
        const char* field;
        nlohmann::json value;
        const char* message;
    } refused[] = {
        {"earnAmountRupees", 0, "Spend amount must be greater than 0"},
        {"earnAmountRupees", 0.004, "Spend amount must be greater than 0"},
        {"earnPoints", 0, "Earn points must be greater than 0"},
        {"redeemPoints", nullptr, "Redeem points must be greater than 0"},
        {"minRedeemPoints", 0, "Minimum redeem points must be greater than 0"},
        {"maxRedeemBillPercent", 101, "Max % of bill must be between 0 and 100"},
    };
    for (const auto& c : refused) {
        // Starts from the valid body each time, so the message can only be about the one field
        // that was changed.
        nlohmann::json body = loyalty_body();
        body[c.field] = c.value;
        const Answer answer = owner("PUT", "/api/v1/shop/engagement/loyalty/program", body);
        EXPECT_EQ(answer.status, 400) << c.field;
        EXPECT_EQ(answer.error()["message"], c.message) << c.field;
    }
    // A blank spend is the default ₹100.
    nlohmann::json blank = loyalty_body();
    // Null and zero differ here: null takes the default, while 0 was refused above.
    blank["earnAmountRupees"] = nullptr;
    EXPECT_EQ(owner("PUT", "/api/v1/shop/engagement/loyalty/program", blank).data()["earnAmountPaise"], "10000");

    EXPECT_EQ(owner("PUT", "/api/v1/shop/engagement/wallet/program", {{"enabled", true}, {"maxBalanceRupees", 2500.5}})
                  .data()["maxBalancePaise"],
              "250050");
    // The fixed amounts are turned into paise one by one, 500 to "50000" and 1000.5 to "100050". A
    // null maximum stays null on reading and is not replaced by a default.
    const nlohmann::json cards = owner("PUT", "/api/v1/shop/engagement/gift-cards/program",
                                       {{"enabled", true}, {"minAmountRupees", 100}, {"maxAmountRupees", nullptr},
                                        {"defaultExpiryDays", 365}, {"allowCustomAmount", false},
                                        {"fixedDenominationsJson", {500, 1000.5}}, {"combineWithDiscounts", false},
                                        {"refundPolicy", "CASH"}})
                                     .data();
    EXPECT_EQ(cards["fixedDenominationsJson"], nlohmann::json({"50000", "100050"}));
    EXPECT_EQ(cards["minAmountPaise"], "10000");
    EXPECT_TRUE(cards["maxAmountPaise"].is_null());
    EXPECT_EQ(cards["refundPolicy"], "CASH");
    // A minimum of 900 above a maximum of 100 is refused, although either value alone would be a
    // valid amount.
    EXPECT_EQ(owner("PUT", "/api/v1/shop/engagement/gift-cards/program", {{"minAmountRupees", 900}, {"maxAmountRupees", 100}}).status,
              400);

    // Cashiers read the programmes; only owners and partners change them.
    EXPECT_EQ(send("GET", "/api/v1/shop/engagement/loyalty/program", std::nullopt, m_cashier).status, 200);
    EXPECT_EQ(send("PUT", "/api/v1/shop/engagement/loyalty/program", loyalty_body(), m_cashier).status, 403);
    EXPECT_EQ(send("PUT", "/api/v1/shop/engagement/wallet/program", nlohmann::json{{"enabled", false}}, m_cashier).status, 403);
}

TEST_F(EngagementCalls, TheMembershipProgrammeIsStoredUnderItsReadNamesInTheSettingsDevicesPull) {
    // A fixed discount uses the rupee value, so the percentage is null. The yearly tier in the
    // body below is the reverse, with a percentage and no rupee value.
    const nlohmann::json tier = {{"enabled", true},          {"name", "Festive"},
                                 {"durationDays", 90},       {"feeRupees", 149.5},
                                 {"discountKind", "FIXED_DISCOUNT"}, {"discountValueRupees", 20},
                                 {"discountPercentBasisPoints", nullptr}, {"discountStackMode", "FLAT"},
                                 {"benefitScope", "ENTIRE_BILL"},        {"benefitScopeJson", nlohmann::json::object()}};
    // Sent under request names, with fees in rupees and the card and custom tier fields at the top
    // level; the checks further down show where each one is stored. The yearly tier and the first
    // custom tier are on, the other two are off.
    nlohmann::json body = {{"enabled", true},
                           {"yearlyEnabled", true},
                           {"yearlyName", "Yearly"},
                           {"yearlyFeeRupees", 499},
                           {"yearlyDiscountKind", "PERCENT_DISCOUNT"},
                           {"yearlyDiscountValueRupees", nullptr},
                           {"yearlyDiscountPercentBasisPoints", 725},
                           {"yearlyDiscountStackMode", "ADD_ON"},
                           {"yearlyBenefitScope", "ENTIRE_BILL"},
                           {"yearlyBenefitScopeJson", nlohmann::json::object()},
                           {"lifetimeEnabled", false},
                           {"lifetimeName", "Exclusive"},
                           {"lifetimeFeeRupees", 1999},
                           {"lifetimeDiscountKind", nullptr},
                           {"lifetimeDiscountValueRupees", nullptr},
                           {"lifetimeDiscountPercentBasisPoints", nullptr},
                           {"lifetimeBenefitScope", "ENTIRE_BILL"},
                           {"lifetimeBenefitScopeJson", nlohmann::json::object()},
                           {"allowRenewBeforeExpiry", true},
                           {"allowRenewAfterExpiry", false},
                           {"expiringSoonDays", 45},
                           {"physicalCardEnabled", true},
                           {"physicalCardRequired", true},
                           {"customTier1", tier},
                           {"customTier2", {{"enabled", false}, {"name", nullptr}, {"durationDays", 365}}}};
    const Answer saved = owner("PUT", "/api/v1/shop/engagement/membership/program", body);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const nlohmann::json program = owner("GET", "/api/v1/shop/engagement/membership/program").data();
    EXPECT_EQ(program["yearlyFeePaise"], "49900");
    // Basis points are hundredths of a percent, so 725 is 7.25% and passes through without
    // conversion.
    EXPECT_EQ(program["yearlyDiscountPercentBasisPoints"], 725);
    EXPECT_EQ(program["lifetimeFeePaise"], "199900");  // tier off: name and fee kept
    EXPECT_EQ(program["lifetimeName"], "Exclusive");
    EXPECT_TRUE(program["lifetimeDiscountKind"].is_null());
    EXPECT_FALSE(program.contains("lifetimeDiscountStackMode"));
    EXPECT_EQ(program["expiringSoonDays"], 45);
    EXPECT_EQ(program["allowRenewAfterExpiry"], false);
    // The two physicalCard fields are gathered into one object inside settingsJson.
    EXPECT_EQ(program["settingsJson"]["physicalCard"], nlohmann::json({{"enabled", true}, {"required", true}}));
    // customTier1 is filed under CUSTOM_1, the same key the sell call takes as its type. Its fee
    // stays in rupees here, unlike yearlyFeePaise and lifetimeFeePaise.
    EXPECT_EQ(program["settingsJson"]["customTiers"]["CUSTOM_1"]["feeRupees"], 149.5);
    EXPECT_EQ(program["settingsJson"]["customTiers"]["CUSTOM_1"]["durationDays"], 90);

    // Devices get the programme through this pull, so it must carry the same names and values as
    // the programme's own read call.
    const Answer pulled = owner("GET", "/api/v1/sync/pull?fullCatalog=1");
    ASSERT_EQ(pulled.status, 200) << pulled.body;
    const nlohmann::json& pulled_membership = pulled.data()["invoiceSettings"]["engagement"]["membership"];
    EXPECT_EQ(pulled_membership["yearlyDiscountPercentBasisPoints"], 725);
    EXPECT_EQ(pulled_membership["settingsJson"]["customTiers"]["CUSTOM_1"]["name"], "Festive");

    // Values just past each limit: 29 days against a minimum of 30, and 10001 basis points against
    // 10000, which is 100%.
    const struct {
        const char* field;
        nlohmann::json value;
        const char* message;
    } refused[] = {
        {"expiringSoonDays", 29, "Expiry reminder must be at least 30 days before end date"},
        {"yearlyDiscountPercentBasisPoints", 10001, "Yearly membership: discount must be between 0 and 100%"},
    };
    for (const auto& c : refused) {
        nlohmann::json bad = body;
        bad[c.field] = c.value;
        EXPECT_EQ(owner("PUT", "/api/v1/shop/engagement/membership/program", bad).error()["message"], c.message) << c.field;
    }
    nlohmann::json none = body;
    // The lifetime tier and the second custom tier are already off in the body, so these two lines
    // leave no tier on while the programme itself stays enabled.
    none["yearlyEnabled"] = false;
    none["customTier1"]["enabled"] = false;
    EXPECT_EQ(owner("PUT", "/api/v1/shop/engagement/membership/program", none).error()["message"],
              "Turn on at least one membership tier");
    EXPECT_EQ(send("PUT", "/api/v1/shop/engagement/membership/program", body, m_cashier).status, 403);
}

TEST_F(EngagementCalls, ACustomPlanIsSoldAndRenewedAsItselfAndCountsInTheMembershipReport) {
    // Taken before the sale so that revenue can be checked as a difference, whatever the demo data
    // already holds.
    const nlohmann::json before = owner("GET", "/api/v1/shop/engagement/reports/membership").data();
    // A renewal names the membership it extends and how many days to add. The customer is already
    // a member, so the same sale sent as "enroll" would be refused, as the end of this test shows.
    const Answer renewed = owner("POST", "/api/v1/shop/engagement/membership/sell",
                                 {{"customerId", kKavita},
                                  {"type", "CUSTOM_1"},
                                  {"action", "renew"},
                                  {"membershipId", "demo-membership-kavita-joshi"},
                                  {"feeRupees", 299},
                                  {"extendDays", 180},
                                  {"paymentMethod", "CASH"}});
    ASSERT_EQ(renewed.status, 201) << renewed.body;
    EXPECT_EQ(renewed.data()["membership"]["type"], "CUSTOM_1");
    const nlohmann::json membership =
        owner("GET", std::string("/api/v1/shop/customers/") + kKavita + "/engagement").data()["membership"];
    EXPECT_EQ(membership["type"], "CUSTOM_1");
    EXPECT_EQ(membership["name"], "Half-yearly");
    // The days are added to the old expiry and not to today. 18:29:59.999Z is the last millisecond
    // of the day in India, at UTC+05:30.
    EXPECT_EQ(membership["expiresAt"], "2027-09-27T18:29:59.999Z");  // 31 March + 180 days

    // Read before the second sale below, so the difference is the 299 of the renewal alone.
    const nlohmann::json after = owner("GET", "/api/v1/shop/engagement/reports/membership").data();
    EXPECT_EQ(after["revenueRupees"].get<double>() - before["revenueRupees"].get<double>(), 299);
    EXPECT_GE(after["activeMembers"].get<int>(), 2);  // Asha's yearly, Kavita's half-yearly

    // Someone not yet a customer, sold the half-yearly plan by name and mobile: the customer is
    // made, and the plan ends 180 days on, not a year.
    const Answer sold = owner("POST", "/api/v1/shop/engagement/membership/sell",
                              {{"customerName", "Farah Khan"}, {"customerPhone", "98111 00001"}, {"type", "CUSTOM_1"},
                               {"action", "enroll"}, {"feeRupees", 299}});
    ASSERT_EQ(sold.status, 201) << sold.body;
    EXPECT_EQ(sold.data()["membership"]["type"], "CUSTOM_1");
    const std::string farah = sold.data()["membership"]["customerId"];
    // The mobile was sent with a space and is stored as ten digits, which lets the next sale find
    // the same customer.
    EXPECT_EQ(owner("GET", "/api/v1/shop/customers/" + farah).data()["phone"], "9811100001");
    const nlohmann::json farah_membership = owner("GET", "/api/v1/shop/customers/" + farah + "/engagement").data()["membership"];
    // A day either way allows for the time of day at which the test runs and at which the plan
    // ends.
    EXPECT_NEAR(days_from_now(farah_membership["expiresAt"]), 180, 1);
    // The same mobile again is that customer, already a member.
    EXPECT_EQ(owner("POST", "/api/v1/shop/engagement/membership/sell",
                    {{"customerName", "Farah"}, {"customerPhone", "9811100001"}, {"type", "YEARLY"}, {"action", "enroll"}})
                  .status,
              409);
    EXPECT_EQ(owner("POST", "/api/v1/shop/engagement/membership/sell",
                    {{"customerId", kKavita}, {"type", "CUSTOM_2"}, {"action", "enroll"}})
                  .status,
              409);  // already a member
}

TEST_F(EngagementCalls, AWalletTopUpRaisesTheBalanceAndTheReportsAddUp) {
    const Answer topped = owner("POST", "/api/v1/shop/engagement/wallet/top-up",
                                {{"customerId", kKavita}, {"amountRupees", 250.5}, {"paymentMethod", "CASH"}});
    ASSERT_EQ(topped.status, 201) << topped.body;
    // 250.5 rupees is 25050 paise. The balance equals the top-up, so the wallet was empty before
    // it.
    EXPECT_EQ(topped.data()["balancePaise"], "25050");
    const nlohmann::json wallet = owner("GET", std::string("/api/v1/shop/customers/") + kKavita + "/engagement").data()["wallet"];
    EXPECT_EQ(wallet["balancePaise"], "25050");
    // Half a rupee is refused although it is above zero, and so is text in place of a number.
    for (const nlohmann::json& amount : {nlohmann::json(0), nlohmann::json(0.5), nlohmann::json("abc")})
        EXPECT_EQ(owner("POST", "/api/v1/shop/engagement/wallet/top-up", {{"customerId", kKavita}, {"amountRupees", amount}}).status,
                  400)
            << amount;
    EXPECT_EQ(send("POST", "/api/v1/shop/engagement/wallet/top-up",
                   nlohmann::json{{"customerId", kKavita}, {"amountRupees", 10}}, m_cashier)
                  .status,
              403);

    // Asha's ₹500 and Kavita's ₹250.50.
    const nlohmann::json report = owner("GET", "/api/v1/shop/engagement/reports/wallet").data();
    EXPECT_EQ(report["activeWallets"], 2);
    // 500 + 250.5 = 750.5. The total also shows that none of the refused top-ups above, nor the
    // cashier's 10 rupees, reached a wallet.
    EXPECT_EQ(report["totalLiabilityRupees"], 750.5);
    const nlohmann::json loyalty = owner("GET", "/api/v1/shop/engagement/reports/loyalty").data();
    EXPECT_EQ(loyalty["outstandingPoints"], 250);
    const nlohmann::json cards = owner("GET", "/api/v1/shop/engagement/reports/gift-cards").data();
    EXPECT_EQ(cards["outstandingLiabilityRupees"], 1000);
    ASSERT_EQ(cards["byStatus"].size(), 1u);
    // One active card of 1000 rupees accounts for the whole liability, so there is no row for a
    // status that has no cards.
    EXPECT_EQ(cards["byStatus"][0], nlohmann::json({{"status", "ACTIVE"}, {"count", 1}, {"balanceRupees", 1000}}));
    // An unknown report name is answered as not found, not as an empty report.
    EXPECT_EQ(owner("GET", "/api/v1/shop/engagement/reports/nonsense").status, 404);
}

}  // namespace
}  // namespace kx::cloud::testing
