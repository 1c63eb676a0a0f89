/*
 * Exercises credit accounts, customers, offers and gift cards through the shop API, using owner
 * headers prepared in SetUp and cashier headers where a refusal is expected. Requests give amounts
 * in rupees while account balances come back as strings of paise, so many checks convert between
 * the two. State builds up within a test: bills raise an account, payments lower it and settle
 * bills, and later checks count on the earlier calls. Sync push and pull are used as well, to see
 * that devices and direct calls share the same records.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kRamesh = "demo-credit-ramesh-kumar";

class CreditCalls : public CloudTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because headers_of sends a sign-in request.
        CloudTest::SetUp();
        m_owner = headers_of(kOwnerEmail, kOwnerPassword);
    }
    // Signs in anew on each call and sends the access token as a bearer header, next to the shop
    // and its main branch. The conversion to std::string throws if the sign-in gave no text for
    // the token.
    httplib::Headers headers_of(const std::string& email, const std::string& password) {
        const std::string token = sign_in_native(email, password)["accessToken"];
        return {{"Authorization", "Bearer " + token}, {"X-Organization-Id", kShopId}, {"X-Branch-Id", kMainBranchId}};
    }
    Answer owner(const std::string& method, const std::string& path) { return send(method, path, {}, m_owner); }
    Answer owner(const std::string& method, const std::string& path, const nlohmann::json& body) {
        return send(method, path, body, m_owner);
    }
    // Reads the account afresh on each call, so a test checks the stored state and not just the
    // answer to its last write.
    nlohmann::json ledger(const std::string& id) { return owner("GET", "/api/v1/shop/udhaar/" + id + "/ledger").data(); }
    // Filled once in SetUp and sent by both owner overloads, so a test does not sign the owner in
    // again for each request.
    httplib::Headers m_owner;
};

TEST_F(CreditCalls, APaymentLowersTheAccountOncePerClientIdentifierInWholePaise) {
    EXPECT_EQ(ledger(kRamesh)["credit"]["balancePaise"], "125000");
    // The account starts at 1,250 rupees, and 250.50 rupees are 25050 paise: 125000 - 25050 =
    // 99950, the balance expected below. Taking the payment twice would leave 74900.
    const nlohmann::json payment = {{"clientId", "pay-1"}, {"creditId", kRamesh}, {"amountRupees", 250.5}};
    EXPECT_EQ(owner("POST", "/api/v1/shop/udhaar/payments", payment).status, 201);
    // The same payment pushed again by a device changes nothing.
    const Answer pushed = owner("POST", "/api/v1/sync/push",
                                nlohmann::json{{"deviceId", nullptr},
                                               {"items", {{{"id", "pay-1"}, {"kind", "udhaar.payment"}, {"payload", payment}}}}});
    EXPECT_EQ(pushed.status, 200) << pushed.body;
    const nlohmann::json after = ledger(kRamesh);
    EXPECT_EQ(after["credit"]["balancePaise"], "99950");
    EXPECT_EQ(after["entries"][0]["type"], "PAYMENT");
    EXPECT_EQ(after["entries"][0]["amountPaise"], "25050");
    EXPECT_EQ(after["entries"][0]["balanceAfterPaise"], "99950");

    // 0.004 rupees is less than half a paisa, so no whole paisa is left of it and it must be
    // refused like a plain 0. The text covers a value that is no number at all.
    for (const nlohmann::json& amount : {nlohmann::json(0), nlohmann::json(0.004), nlohmann::json("abc")})
        EXPECT_EQ(owner("POST", "/api/v1/shop/udhaar/payments", {{"creditId", kRamesh}, {"amountRupees", amount}}).status, 400)
            << amount;
}

TEST_F(CreditCalls, ACreditBillRaisesTheAccountAndPaymentsSettleTheOldestBillFirst) {
    // Each bill has the same customer name and phone, which brings the unpaid parts together on
    // one account.
    const auto bill = [&](const std::string& id, double total, double paid, const char* method) {
        const Answer saved = owner("POST", "/api/v1/shop/tax-invoices",
                                   {{"clientId", id}, {"customerName", "Meena Iyer"}, {"customerPhone", "9700000001"},
                                    {"items", {{{"name", "Rice"}, {"qty", 1}, {"priceRupees", total}}}},
                                    {"paymentMethod", method}, {"paidRupees", paid}, {"totalRupees", total}, {"gstRupees", 0}});
        ASSERT_EQ(saved.status, 201) << saved.body;
    };
    // The unpaid parts are 300 - 0 = 300, 200 - 50 = 150 and 100 - 100 = 0. The last bill must
    // neither raise the balance nor be listed as outstanding.
    bill("credit-bill-1", 300, 0, "CREDIT");
    bill("credit-bill-2", 200, 50, "CASH");
    bill("paid-bill", 100, 100, "CASH");
    // The account's id comes from the bill that opened it: the client id credit-bill-1 with
    // credit- in front.
    const std::string id = "credit-credit-bill-1";
    nlohmann::json account = ledger(id);
    EXPECT_EQ(account["credit"]["balancePaise"], "45000");  // 300 + 150
    EXPECT_EQ(account["credit"]["totalPurchasesPaise"], "45000");
    ASSERT_EQ(account["outstandingSales"].size(), 2u);
    // 320 rupees clear the older bill of 300 and leave 20 for the second one. Its paid amount goes
    // from 50 to 70 rupees, which is 7000 paise, and 130 rupees stay open, hence PARTIAL.
    EXPECT_EQ(owner("POST", "/api/v1/shop/udhaar/payments", {{"creditId", id}, {"amountRupees", 320}}).status, 201);
    account = ledger(id);
    ASSERT_EQ(account["outstandingSales"].size(), 1u);
    EXPECT_EQ(account["outstandingSales"][0]["paidAmountPaise"], "7000");
    EXPECT_EQ(account["outstandingSales"][0]["paymentStatus"], "PARTIAL");
}

TEST_F(CreditCalls, AccountsAdjustmentsRemindersAndSettings) {
    // The hyphen and the blank in the phone are there to be stripped, which leaves ten digits.
    const Answer made = owner("POST", "/api/v1/shop/udhaar", {{"customerName", "Meena"}, {"phone", "98-765 43210"}});
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.data()["phone"], "9876543210");
    EXPECT_EQ(made.data()["balancePaise"], "0");
    // A name of a single letter is refused with the message for a missing one.
    EXPECT_EQ(owner("POST", "/api/v1/shop/udhaar", {{"customerName", "R"}}).error()["message"], "Customer name is required");

    const std::string id = made.data()["id"];
    // The change is signed and adds up over calls: 0 is refused, 100 makes 10000 paise, and -50
    // brings that down to 5000. Swapping the calls would change the expected balances.
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/udhaar", {{"creditId", id}, {"deltaRupees", 0}}).status, 400);
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/udhaar", {{"creditId", id}, {"deltaRupees", 100}}).data()["balancePaise"], "10000");
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/udhaar", {{"creditId", id}, {"deltaRupees", -50}}).data()["balancePaise"], "5000");
    const auto cashier = headers_of(kCashierEmail, kCashierPassword);
    EXPECT_EQ(send("PATCH", "/api/v1/shop/udhaar", nlohmann::json{{"creditId", id}, {"deltaRupees", 5}}, cashier).status, 403);

    // This reminder must go out before the settings are read at the end, because it takes the
    // account out of the due count there.
    const Answer remind = owner("POST", std::string("/api/v1/shop/udhaar/") + kRamesh + "/remind", nlohmann::json::object());
    ASSERT_EQ(remind.status, 200) << remind.body;
    EXPECT_EQ(remind.data()["phone"], "9898012345");
    // Searching backwards from position 0 tests whether the message starts with this text and
    // leaves its ending open. The 125000 paise appear as rupees, with a thousands comma and no
    // decimals.
    EXPECT_EQ(remind.data()["message"].get<std::string>().rfind("Namaste Ramesh Kumar, ₹1,250 is due at Sharma Stores", 0), 0u)
        << remind.data()["message"];
    EXPECT_EQ(owner("POST", "/api/v1/shop/udhaar/demo-credit-mohan-lal/remind", nlohmann::json::object()).status, 400);

    // Both values are out of range, and the 400 shows that such a setting is refused and not cut
    // down to the nearest limit.
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/payment-reminders/settings", {{"daysBetweenReminders", 91}}).status, 400);
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/payment-reminders/settings", {{"idleDaysBeforeReminder", -1}}).status, 400);
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/payment-reminders/settings", {{"minBalanceRupees", 1000}}).status, 200);
    const nlohmann::json settings = owner("GET", "/api/v1/shop/payment-reminders/settings").data();
    EXPECT_EQ(settings["settings"]["minBalanceRupees"], 1000);
    // Ramesh was just reminded; Gupta Kirana (₹3,100) is due; Sunita is under the minimum.
    EXPECT_EQ(settings["dueCount"], 1);
    EXPECT_EQ(settings["dueTotalPaise"], "310000");
}

TEST_F(CreditCalls, TopCustomersExportAndTheDeleteRefusal) {
    // Same name and phone on both bills, so they must fold into one row: two orders, 2 + 1 = 3
    // items, and 200 + 100 rupees, which is 30000 paise.
    for (const auto& [id, qty] : {std::pair{"top-1", 2}, {"top-2", 1}}) {
        const Answer saved = owner("POST", "/api/v1/shop/tax-invoices",
                                   {{"clientId", id}, {"customerName", "Ramesh Kumar"}, {"customerPhone", "9898012345"},
                                    {"items", {{{"name", "Rice"}, {"qty", qty}, {"priceRupees", 100}}}},
                                    {"paymentMethod", "CASH"}, {"totalRupees", qty * 100}, {"gstRupees", 0}});
        ASSERT_EQ(saved.status, 201) << saved.body;
    }
    const Answer top = owner("GET", "/api/v1/shop/customers/top?period=7d&sort=amount&limit=25");
    ASSERT_EQ(top.status, 200) << top.body;
    ASSERT_EQ(top.data()["customers"].size(), 1u) << top.body;
    const nlohmann::json& row = top.data()["customers"][0];
    EXPECT_EQ(row["orderCount"], 2);
    EXPECT_EQ(row["itemCount"], 3);
    EXPECT_EQ(row["totalPaise"], "30000");
    // The two cash bills give no paidRupees and must count as paid in full, so the debt stays at
    // the demo account's 125000 paise.
    EXPECT_EQ(row["outstandingPaise"], "125000");
    // An unknown period is refused and does not fall back to a default one.
    EXPECT_EQ(owner("GET", "/api/v1/shop/customers/top?period=year").status, 400);

    const Answer csv = owner("GET", "/api/v1/shop/customers/export");
    ASSERT_EQ(csv.status, 200);
    // The heading row must stand at the very start of the body, so even a byte order mark before
    // it would fail this check.
    EXPECT_EQ(csv.body.rfind("Name,Phone,GSTIN,Invoices,Amount (Rs)\r\n", 0), 0u);
    EXPECT_NE(csv.body.find("Ramesh Kumar,9898012345"), std::string::npos);
    const auto cashier = headers_of(kCashierEmail, kCashierPassword);
    EXPECT_EQ(send("GET", "/api/v1/shop/customers/export", {}, cashier).status, 403);

    const Answer refused = owner("DELETE", "/api/v1/shop/customers/demo-cust-ramesh-kumar");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.error()["message"],
              "Only customers with no invoices, udhaar, membership, wallet, or loyalty balance can be removed. This cannot be "
              "undone.");
    const Answer made = owner("POST", "/api/v1/shop/customers", {{"clientId", "lonely"}, {"name", "Nobody Yet"}});
    ASSERT_EQ(made.status, 201) << made.body;
    // Taken after the customer is made and before the removal, so that a pull from this cursor has
    // the removal still ahead of it.
    const std::string cursor = owner("GET", "/api/v1/sync/pull").data()["cursor"];
    EXPECT_EQ(owner("DELETE", "/api/v1/shop/customers/lonely").status, 200);
    EXPECT_EQ(owner("GET", "/api/v1/shop/customers/lonely").status, 404);

    // A device pulling only changes learns of the removal once, as the record marked deleted.
    const auto marks_in = [](const Answer& page) {
        std::vector<nlohmann::json> marks;
        for (const auto& row : page.data()["customers"])
            if (row.value("deleted", false)) marks.push_back(row);
        return marks;
    };
    EXPECT_TRUE(owner("GET", "/api/v1/sync/changes?since=" + cursor).data()["hasChanges"].get<bool>());
    const Answer delta = owner("GET", "/api/v1/sync/pull?since=" + cursor);
    const auto marks = marks_in(delta);
    ASSERT_EQ(marks.size(), 1u) << delta.body;
    EXPECT_EQ(marks[0]["id"], "lonely");
    // The mark must still carry the name and the time of deletion, not just the bare id.
    EXPECT_EQ(marks[0]["name"], "Nobody Yet");
    EXPECT_TRUE(marks[0]["deletedAt"].is_string());
    const std::string next = delta.data()["cursor"];
    // The next cursor lies past the removal, so the mark is not sent again. A pull without a
    // cursor leaves it out too, as a device starting from nothing has no copy to remove.
    EXPECT_TRUE(marks_in(owner("GET", "/api/v1/sync/pull?since=" + next)).empty());
    EXPECT_TRUE(marks_in(owner("GET", "/api/v1/sync/pull")).empty());
}

TEST_F(CreditCalls, OffersAreCheckedListedBySwitchAndTimeAndPreviewedPerKind) {
    // Puts in a name when the body has none, so that a case is refused for the reason it tests. An
    // empty name that is given stays empty, because value falls back only when the key is missing.
    const auto create = [&](nlohmann::json body) {
        body["name"] = body.value("name", "Offer");
        return owner("POST", "/api/v1/shop/offers", body);
    };
    EXPECT_EQ(create({{"name", ""}, {"discountType", "PERCENT"}, {"discountValue", 10}}).error()["message"], "Enter an offer name");
    // Just over the limit; the offer of exactly 100 further down must be accepted.
    EXPECT_EQ(create({{"discountType", "PERCENT"}, {"discountValue", 100.01}}).error()["message"],
              "Percentage discount cannot be more than 100%");
    EXPECT_EQ(create({{"discountType", "BUY_X_GET_X"}, {"productIds", {"p"}}, {"buyQuantity", 0}, {"getQuantity", 1}})
                  .error()["message"],
              "Buy quantity and free quantity must both be at least 1");
    EXPECT_EQ(create({{"discountType", "BILL_EXCLUDE_FIXED"}, {"discountValue", 50}, {"categoryKeys", {"tea"}}}).status, 201);
    const Answer hundred = create({{"discountType", "PERCENT"}, {"discountValue", 100}, {"isActive", true}});
    ASSERT_EQ(hundred.status, 201);
    const std::string id = hundred.data()["id"];
    // The offer was created active and is switched off here, which is why its id must be missing
    // from the active list below.
    EXPECT_EQ(owner("PATCH", "/api/v1/shop/offers/" + id, {{"isActive", false}}).data()["isActive"], false);

    // Returns the ids of the offers listed under a filter, not their names; the checks below
    // search for ids.
    const auto names = [&](const char* filter) {
        std::vector<std::string> out;
        const Answer listed = owner("GET", std::string("/api/v1/shop/offers?filter=") + filter);
        for (const auto& offer : listed.data()) out.push_back(offer["id"]);
        return out;
    };
    const auto expired = names("expired");
    EXPECT_NE(std::find(expired.begin(), expired.end(), "demo-offer-holi-5"), expired.end());
    const auto active = names("active");
    EXPECT_EQ(std::find(active.begin(), active.end(), id), active.end());
    EXPECT_NE(std::find(active.begin(), active.end(), "demo-offer-soap-buy2-get1"), active.end());

    // Three soaps of the buy-2-get-1 offer: one unit free.
    const Answer preview = owner("POST", "/api/v1/shop/offers/preview",
                                 {{"items", {{{"name", "Neem Bath Soap"}, {"qty", 3}, {"priceRupees", 40}, {"productId", "demo-prod-neem-bath-soap"},
                                              {"inventoryItemId", "demo-item-39-neem-bath-soap"}}}},
                                  {"selectedOfferId", "demo-offer-soap-buy2-get1"}, {"skipOffer", false}});
    ASSERT_EQ(preview.status, 200) << preview.body;
    // One free soap at 40 rupees is the whole discount, and with a single line in the bill all of
    // it falls on that line. These amounts are in rupees, unlike the ledger's paise.
    EXPECT_EQ(preview.data()["offerDiscountRupees"], 40);
    EXPECT_EQ(preview.data()["lineDiscountRupees"][0], 40);
}

TEST_F(CreditCalls, AGiftCardCodeIsAnsweredOnceAndFoundByItsCodeOnly) {
    const Answer issued = owner("POST", "/api/v1/shop/engagement/gift-cards/issue", {{"amountRupees", 500}, {"recipientName", "Meena"}});
    ASSERT_EQ(issued.status, 201) << issued.body;
    const std::string code = issued.data()["code"];
    EXPECT_EQ(code.size(), 12u);
    // The code has 12 characters, so cutting from position 8 leaves the last four.
    EXPECT_EQ(issued.data()["codeLast4"], code.substr(8));
    const Answer found = owner("GET", "/api/v1/shop/engagement/gift-cards/lookup?code=" + code);
    EXPECT_EQ(found.status, 200) << found.body;
    EXPECT_NE(found.body.find(code.substr(8)), std::string::npos);
    EXPECT_EQ(owner("POST", "/api/v1/shop/engagement/gift-cards/issue", {{"amountRupees", 0}}).status, 400);
    const auto cashier = headers_of(kCashierEmail, kCashierPassword);
    // An amount of 5 is above zero, unlike the one refused just before, so the 403 here is about
    // the role and not the value.
    EXPECT_EQ(send("POST", "/api/v1/shop/engagement/gift-cards/issue", nlohmann::json{{"amountRupees", 5}}, cashier).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
