/*
 * Checks the payment settings of a shop over HTTP: branch UPI IDs, staff UPI accounts, the card
 * terminal bridge, WhatsApp sending and the wholesale invoice columns. The tests follow one
 * pattern: save as a permitted user, read the value back, often by another route, then send
 * requests that must be refused. Steps within a test build on each other, since later requests
 * rely on what earlier ones stored. Owner and cashier headers come from the fixture class, so a
 * role check is the same request sent with the other headers.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kPriya = "d67799ca-a88c-4009-983e-03f529f7c4df";
constexpr const char* kStaffUpi = "/api/v1/shop/staff-upi";

// Supplies headers for the two roles and one shortcut that lists Priya's accounts as whichever
// user is passed in, so the same query can be compared between roles.
class PaymentSetupTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    Answer priya_accounts(const httplib::Headers& who) { return get(std::string(kStaffUpi) + "?staffId=" + kPriya, who); }
};

TEST_F(PaymentSetupTest, TheOwnerSetsABranchUpiIdAndItsQrSwitch) {
    const auto as_owner = owner();
    const std::string path = std::string("/api/v1/shop/branches/") + kMainBranchId;
    const Answer bad = send("PATCH", path, nlohmann::json{{"defaultUpiVpa", "not a vpa"}}, as_owner);
    EXPECT_EQ(bad.status, 400) << bad.body;
    EXPECT_EQ(bad.error()["message"], "Enter a valid UPI ID like name@bank");

    // The spaces around the ID are part of the case: they must be trimmed before the format check
    // and the save, or this would be refused like the ID above.
    const Answer saved = send("PATCH", path, nlohmann::json{{"defaultUpiVpa", " mainbazaar@oksbi "}}, as_owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.data()["defaultUpiVpa"], "mainbazaar@oksbi");
    // Only the QR switch is sent. The UPI ID must survive, because a field left out of the PATCH
    // is unchanged, while an explicit null, sent further down, clears it.
    const Answer off = send("PATCH", path, nlohmann::json{{"defaultShowUpiQrOnInvoice", false}}, as_owner);
    ASSERT_EQ(off.status, 200) << off.body;
    EXPECT_EQ(off.data()["defaultUpiVpa"], "mainbazaar@oksbi");
    EXPECT_EQ(off.data()["defaultShowUpiQrOnInvoice"], false);
    // Reading the branch list proves the value was stored and not merely echoed by the PATCH.
    const Answer config = get("/api/v1/shop/branches", as_owner);
    EXPECT_EQ(config.data()["branches"][0]["defaultUpiVpa"], "mainbazaar@oksbi");

    // A cleared UPI ID is no UPI ID: the counter gets no branch account to print.
    ASSERT_EQ(send("PATCH", path, nlohmann::json{{"defaultUpiVpa", nullptr}}, as_owner).status, 200);
    const Answer resolved = get(std::string(kStaffUpi) + "?resolve=1&branchId=" + kMainBranchId, as_owner);
    EXPECT_TRUE(resolved.data().is_null()) << resolved.body;

    // The UPI ID in these three requests is well formed, so the refusals come from the role, the
    // unknown branch and the organisation, not from validation.
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"defaultUpiVpa", "x@oksbi"}}, cashier()).status, 403);
    EXPECT_EQ(send("PATCH", "/api/v1/shop/branches/not-a-branch", nlohmann::json{{"defaultUpiVpa", "x@oksbi"}}, as_owner).status, 404);
    // Keeps the owner's valid token and swaps only the organisation header, which shows that a
    // good sign-in alone does not open another organisation.
    const Answer other = send("PATCH", path, nlohmann::json{{"defaultUpiVpa", "x@oksbi"}},
                              {{"Authorization", as_owner.find("Authorization")->second}, {"X-Organization-Id", "not-a-member-org"}});
    EXPECT_EQ(other.status, 403) << other.body;
}

TEST_F(PaymentSetupTest, StaffUpiAccountsAreEachMembersOwn) {
    const auto as_owner = owner();
    const Answer listed = priya_accounts(as_owner);
    ASSERT_EQ(listed.status, 200) << listed.body;
    // An assertion, not an expectation: it ends the test before missing elements are indexed.
    ASSERT_EQ(listed.data().size(), 2u);
    EXPECT_EQ(listed.data()[0]["upiVpa"], "priyaverma@okaxis");
    EXPECT_EQ(listed.data()[0]["isDefault"], true);
    EXPECT_TRUE(listed.data()[0]["branchId"].is_null());
    // Priya sees her own; without a staff id nobody sees a list of everyone's.
    EXPECT_EQ(priya_accounts(cashier()).status, 200);
    EXPECT_EQ(get(kStaffUpi, as_owner).status, 400);

    const Answer added = post(kStaffUpi, nlohmann::json{{"staffId", kPriya}, {"branchId", kMainBranchId}, {"upiVpa", "priya.mb@okhdfc"}, {"label", "Main"}, {"isDefault", false}}, as_owner);
    ASSERT_EQ(added.status, 201) << added.body;
    ASSERT_EQ(added.data().size(), 3u);
    // Adding an account answers with the whole list, so the new account's id has to be found by
    // its VPA.
    std::string id;
    for (const auto& a : added.data())
        if (a["upiVpa"] == "priya.mb@okhdfc") id = a["id"];
    ASSERT_FALSE(id.empty());

    // The same POST route updates when the body carries an id, answering 200 where the addition
    // answered 201.
    const Answer made_default = post(kStaffUpi, nlohmann::json{{"id", id}, {"staffId", kPriya}, {"branchId", kMainBranchId}, {"upiVpa", "priya.mb@okhdfc"}, {"label", "Main"}, {"isDefault", true}}, as_owner);
    ASSERT_EQ(made_default.status, 200) << made_default.body;
    EXPECT_EQ(made_default.data()[0]["id"], id);
    // Three accounts are listed and the flags are summed as 0 or 1. A total of 1 means that
    // priyaverma@okaxis, the default until now, lost its flag when the new one gained it.
    int defaults = 0;
    for (const auto& a : made_default.data()) defaults += a["isDefault"] == true;
    EXPECT_EQ(defaults, 1);
    // The counter in that branch now offers the new default first.
    const Answer resolved = get(std::string(kStaffUpi) + "?resolve=1&staffId=" + kPriya + "&branchId=" + kMainBranchId, as_owner);
    EXPECT_EQ(resolved.data()["vpa"], "priya.mb@okhdfc") << resolved.body;

    // Refusals: a cashier may not add, a bad VPA, a long label, another staff member's account id.
    EXPECT_EQ(post(kStaffUpi, nlohmann::json{{"staffId", kPriya}, {"upiVpa", "p@okaxis"}}, cashier()).status, 403);
    // From here the owner sends the request, so the role is no longer the reason for refusal: the
    // VPA has no @, then a label of 41 characters is too long, then the staff id is unknown.
    EXPECT_EQ(post(kStaffUpi, nlohmann::json{{"staffId", kPriya}, {"upiVpa", "p at okaxis"}}, as_owner).status, 400);
    EXPECT_EQ(post(kStaffUpi, nlohmann::json{{"staffId", kPriya}, {"upiVpa", "p@okaxis"}, {"label", std::string(41, 'x')}}, as_owner).status, 400);
    EXPECT_EQ(post(kStaffUpi, nlohmann::json{{"staffId", "no-such-staff"}, {"upiVpa", "p@okaxis"}}, as_owner).status, 404);
    // The account exists but is paired with the wrong staff id. It must survive this request,
    // because the next step deletes it with the right one.
    EXPECT_EQ(send("DELETE", kStaffUpi, nlohmann::json{{"id", id}, {"staffId", "someone-else"}}, as_owner).status, 404);

    const Answer removed = send("DELETE", kStaffUpi, nlohmann::json{{"id", id}, {"staffId", kPriya}}, as_owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    ASSERT_EQ(removed.data().size(), 2u);
    // The deleted account was the default. The flag must pass to one that remains, and that one is
    // listed first.
    EXPECT_EQ(removed.data()[0]["isDefault"], true);
}

TEST_F(PaymentSetupTest, TheBridgeKeyIsKeptButNeverAnsweredOrLogged) {
    // The cashier may save this setting, unlike the branch and staff UPI IDs above.
    const Answer saved = send("PATCH", "/api/v1/shop/payment-terminal/bridge",
                              nlohmann::json{{"kind", "bridge"}, {"provider", "generic_bridge"}, {"enabled", true}, {"bridgeUrl", "http://127.0.0.1:9000/"},
                               {"terminalId", "T1"}, {"bridgeApiKey", "bridge-secret-1"}},
                              cashier());
    ASSERT_EQ(saved.status, 200) << saved.body;
    // Searches the whole answer and not one field, so the key cannot slip out under another name.
    // The flag below is how a client learns that a key is stored.
    EXPECT_EQ(saved.body.find("bridge-secret-1"), std::string::npos);
    EXPECT_EQ(saved.data()["hasBridgeApiKey"], true);
    // The trailing slash sent with the URL is dropped before it is stored.
    EXPECT_EQ(saved.data()["bridgeUrl"], "http://127.0.0.1:9000");

    // The mask keeps the key; the settings answer masks it too.
    ASSERT_EQ(send("PATCH", "/api/v1/shop/payment-terminal/bridge",
                   nlohmann::json{{"provider", "generic_bridge"}, {"enabled", true}, {"bridgeUrl", "http://127.0.0.1:9000"}, {"bridgeApiKey", "********"}}, cashier())
                  .status,
              200);
    // This changes an unrelated label, yet the answer carries the full settings, terminal
    // included, so the mask has to be applied here as well.
    const Answer settings = send("PATCH", "/api/v1/shop/tax-invoices/settings", nlohmann::json{{"defaultUpiQrLabel", "Pay here"}}, owner());
    ASSERT_EQ(settings.status, 200) << settings.body;
    EXPECT_EQ(settings.data()["settings"]["shop"]["taxInvoice"]["paymentTerminal"]["bridgeApiKey"], "********");
    // Checked after the key has travelled in a request body, so there was something for the
    // request log to leave out.
    EXPECT_EQ(get("/_test/requests").body.find("bridge-secret-1"), std::string::npos);

    // Nor does a session carry a key: a fresh sign-in's organisation settings hold the mask and the flag.
    ASSERT_EQ(send("PATCH", "/api/v1/shop/tax-invoices/settings",
                   nlohmann::json{{"invoice", {{"paymentTerminal", {{"provider", "pine_labs"}, {"enabled", true}, {"bridgeUrl", "http://127.0.0.1:9000"},
                                                                    {"merchantKey", "mk-session-secret"}}}}}},
                   owner())
                  .status,
              200);
    // The new key was saved through the invoice settings route, not the bridge route, so hiding it
    // here cannot depend on how it was stored.
    const Answer me = get("/api/v1/auth/me", owner());
    ASSERT_EQ(me.status, 200) << me.body;
    EXPECT_EQ(me.body.find("mk-session-secret"), std::string::npos);
    EXPECT_NE(me.body.find("hasMerchantKey"), std::string::npos) << me.body.substr(0, 400);

    const Answer test = post("/api/v1/shop/payment-terminal/test", nlohmann::json::object(), cashier());
    ASSERT_EQ(test.status, 200) << test.body;
    EXPECT_EQ(test.data()["ok"], true);

    // The cashier was allowed to save above, so these refusals concern the values: a provider this
    // route does not take, and a URL with a file scheme.
    EXPECT_EQ(send("PATCH", "/api/v1/shop/payment-terminal/bridge", nlohmann::json{{"provider", "paytm"}}, cashier()).status, 400);
    EXPECT_EQ(send("PATCH", "/api/v1/shop/payment-terminal/bridge", nlohmann::json{{"provider", "generic_bridge"}, {"bridgeUrl", "file:///etc/passwd"}}, cashier()).status, 400);
}

TEST_F(PaymentSetupTest, WhatsAppAutoSendIsTheOwnersAndWholesaleColumnsAreChecked) {
    const Answer before = get("/api/v1/shop/whatsapp/config", owner());
    ASSERT_EQ(before.status, 200) << before.body;
    EXPECT_EQ(before.body.find("accessToken"), std::string::npos);
    // Only one branch runs, depending on the shop's data. With WhatsApp provisioned the switch can
    // be saved; without it, turning the switch on conflicts with the shop's state and answers 409.
    if (before.data()["provisioned"] == true) {
        const Answer saved = send("PATCH", "/api/v1/shop/whatsapp/config", nlohmann::json{{"autoSendInvoices", false}}, owner());
        ASSERT_EQ(saved.status, 200) << saved.body;
        EXPECT_EQ(saved.data()["autoSendInvoices"], false);
    } else {
        EXPECT_EQ(send("PATCH", "/api/v1/shop/whatsapp/config", nlohmann::json{{"autoSendInvoices", true}}, owner()).status, 409);
    }
    // A string is not accepted as a boolean, and the 400 is expected whether or not WhatsApp is
    // provisioned.
    EXPECT_EQ(send("PATCH", "/api/v1/shop/whatsapp/config", nlohmann::json{{"autoSendInvoices", "yes"}}, owner()).status, 400);
    EXPECT_EQ(send("PATCH", "/api/v1/shop/whatsapp/config", nlohmann::json{{"autoSendInvoices", true}}, cashier()).status, 403);

    // The nested braces build an array of two objects. The second column carries an explicit
    // false, which must come back as false and not be dropped or defaulted to shown.
    const nlohmann::json columns = {{"columns", {{{"id", "c1"}, {"label", "Part No."}, {"source", "partNumber"}}, {{"id", "c2"}, {"label", "Qty"}, {"source", "qty"}, {"enabled", false}}}}};
    const Answer saved = send("PATCH", "/api/v1/wholesale/settings/invoice", columns, owner());
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.data()["columns"][1]["enabled"], false);
    // The source of a column is checked against what the service accepts, so free text is refused.
    // The cashier's request below repeats the body that worked for the owner, leaving the role as
    // the only reason for its 403.
    EXPECT_EQ(send("PATCH", "/api/v1/wholesale/settings/invoice", nlohmann::json{{"columns", {{{"id", "c1"}, {"source", "rm -rf"}}}}}, owner()).status, 400);
    EXPECT_EQ(send("PATCH", "/api/v1/wholesale/settings/invoice", columns, cashier()).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
