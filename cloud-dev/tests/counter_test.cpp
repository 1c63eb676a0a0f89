/*
 * Drives the shop counter over HTTP: storing and editing tax invoices, previewing bill numbers and
 * parking carts as held bills. The CounterTest fixture calls as owner or cashier, seeds records
 * through a test route, and reads stock and sales back through the API, so a test can compare an
 * answer with the state left behind. The order of calls inside a test matters, because bill,
 * ticket and hold numbers move on as records are stored and a repeated idempotency key replays the
 * earlier answer.
 */
#include "service_fixture.hpp"

#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kTaxInvoices = "/api/v1/shop/tax-invoices";
constexpr const char* kHeldBills = "/api/v1/shop/held-bills";
constexpr const char* kRaviTraders = "demo-cust-ravi-traders";

class CounterTest : public CloudTest {
protected:
    // An empty key leaves the Idempotency-Key header out, so plain reads can use the same helper
    // as writes.
    httplib::Headers as(const std::string& email, const std::string& password, const std::string& key = "") {
        httplib::Headers headers = shop_headers(email, password);
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return headers;
    }
    httplib::Headers owner(const std::string& key = "") { return as(kOwnerEmail, kOwnerPassword, key); }
    httplib::Headers cashier(const std::string& key = "") { return as(kCashierEmail, kCashierPassword, key); }

    void seed(const nlohmann::json& records) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", records}});
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test carries on and its later checks may fail as well.
        ASSERT_EQ(a.status, 201) << a.body;
    }
    // Looks the item up in the owner's inventory list. A row without a quantity gives -1.0; an id
    // that is not listed adds a failure with the whole body and gives -1, so a comparison with a
    // real stock figure fails too.
    double stock(const std::string& id) {
        const Answer a = get("/api/v1/shop/inventory", owner());
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& row : a.data())
            if (row.value("id", "") == id) return row.value("quantity", -1.0);
        ADD_FAILURE() << a.body;
        return -1;
    }
    // Counts the sales the API lists for a customer, which shows whether a bill was stored
    // independently of the answer to the post. The id is joined to the query string as it stands,
    // so it must hold only characters that are valid in a URL.
    int sales_of(const std::string& customer) {
        const Answer a = get(std::string("/api/v1/shop/sales?customerId=") + customer, owner());
        EXPECT_EQ(a.status, 200) << a.body;
        return static_cast<int>(a.data()["items"].size());
    }
};

// Uses the client id as the idempotency key in the body too. With no items given, one line of
// quantity 1 priced at the total keeps lines and total in agreement; a caller that passes items
// has to make them add up itself, as 2 dishes at 90 rupees do for 180.
nlohmann::json bill(const std::string& client_id, double total, nlohmann::json items = nullptr) {
    if (items.is_null()) items = nlohmann::json::array({{{"name", "Steel sheet"}, {"qty", 1}, {"priceRupees", total}}});
    return {{"clientId", client_id}, {"idempotencyKey", client_id}, {"invoiceKind", "TAX"}, {"paymentMethod", "BANK"},
            {"totalRupees", total}, {"gstRupees", 0}, {"items", items}};
}

TEST_F(CounterTest, ABigBillToATraderPastTheYearlyThresholdAsksAboutTcsAndStoresOnlyOnYes) {
    seed({{"customers", {{{"id", kRaviTraders}, {"name", "Ravi Traders"}, {"phone", "9829012345"}}}}});
    nlohmann::json body = bill("tcs-bill-1", 150000);
    body["customerId"] = kRaviTraders;
    body["customerName"] = "Ravi Traders";

    const httplib::Headers as_owner = owner("tcs-bill-1");
    const Answer question = post(kTaxInvoices, body, as_owner);
    ASSERT_EQ(question.status, 200) << question.body;
    EXPECT_EQ(question.data()["requiresTcsConfirm"], true);
    // The bill of 150000 rupees is 15000000 paise, but only 10000000 of them count towards the
    // tax. At 10 basis points, or 0.1%, that gives 10000 paise, which is 100 rupees.
    const nlohmann::json expected = {{"sectionCode", "206C(1H)"}, {"description", "Sale of goods"}, {"partyName", "Ravi Traders"},
                                     {"basePaise", 10000000},     {"amountPaise", 10000},          {"rateBps", 10}};
    EXPECT_EQ(question.data()["preview"], expected);
    EXPECT_EQ(sales_of(kRaviTraders), 0);

    // The question is not kept under the key: the confirmed resend stores the bill.
    body["confirmTcs"] = true;
    const Answer stored = post(kTaxInvoices, body, as_owner);
    ASSERT_EQ(stored.status, 201) << stored.body;
    EXPECT_TRUE(stored.header("Idempotent-Replayed").empty());
    EXPECT_FALSE(stored.data()["billNumber"].get<std::string>().empty());
    EXPECT_EQ(stored.data()["tcs"]["amountPaise"], 10000);
    EXPECT_EQ(sales_of(kRaviTraders), 1);

    // The same key and body once more: the replay header and the unchanged sales count together
    // show that no second bill was stored.
    const Answer replayed = post(kTaxInvoices, body, as_owner);
    EXPECT_EQ(replayed.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(sales_of(kRaviTraders), 1);

    // A small bill to a customer far from the threshold is simply stored.
    nlohmann::json small = bill("small-bill", 500);
    small["customerId"] = "demo-cust-ravi-kumar";
    EXPECT_EQ(post(kTaxInvoices, small, owner("small-bill")).status, 201);
}

TEST_F(CounterTest, MenuLinesGetTheNextKitchenTicketOfTheDayAndACourierShipmentIsKept) {
    // The itemKind is what earns a kitchen ticket: the last bill of this test has a line without
    // it and gets none.
    const nlohmann::json dish = {{"name", "Masala dosa"}, {"qty", 2}, {"priceRupees", 90}, {"itemKind", "MENU_ITEM"}};
    nlohmann::json first = bill("kot-1", 180, nlohmann::json::array({dish}));
    first["courierShipment"] = {{"enabled", true}, {"address", "MG Road"}, {"pinCode", "302001"}, {"deliveryService", "Road"},
                                {"orderSource", "Phone"}, {"courierService", nullptr}, {"expectedDeliveryAt", nullptr}};
    const Answer a = post(kTaxInvoices, first, owner("kot-1"));
    ASSERT_EQ(a.status, 201) << a.body;
    EXPECT_EQ(a.data()["kotJson"]["ticketNo"], 1);
    EXPECT_EQ(a.data()["kotJson"]["billNumber"], a.data()["billNumber"]);
    EXPECT_EQ(a.data()["kotJson"]["lines"][0]["name"], "Masala dosa");
    EXPECT_EQ(a.data()["courierShipment"]["pinCode"], "302001");

    const Answer b = post(kTaxInvoices, bill("kot-2", 90, nlohmann::json::array({dish})), owner("kot-2"));
    EXPECT_EQ(b.data()["kotJson"]["ticketNo"], 2);
    const Answer plain = post(kTaxInvoices, bill("kot-3", 90), owner("kot-3"));
    // The field must be absent altogether; a kotJson that is present but null would fail here.
    EXPECT_FALSE(plain.data().contains("kotJson"));
}

TEST_F(CounterTest, ThePreviewNamesTheNextNumberWithoutTakingItAndTheOwnerMayChooseOne) {
    const Answer preview = get(std::string(kTaxInvoices) + "/counter?staffId=someone", cashier());
    ASSERT_EQ(preview.status, 200) << preview.body;
    const std::string next = preview.data()["previewNumber"];
    // Asking twice must give the same number, since a preview does not use it up. This request
    // also leaves out the staffId, which shows that the number does not depend on it.
    EXPECT_EQ(get(std::string(kTaxInvoices) + "/counter", cashier()).data()["previewNumber"], next);
    const Answer saved = post(kTaxInvoices, bill("preview-1", 100), cashier("preview-1"));
    ASSERT_EQ(saved.status, 201) << saved.body;
    EXPECT_EQ(saved.data()["billNumber"], next);

    nlohmann::json chosen = bill("owner-seq", 100);
    chosen["billSequence"] = 500;
    chosen["billIssuedAt"] = "2026-04-02T05:30:00.000Z";
    // The refused attempt has its own key header, so the owner's request with the same body is not
    // taken for a repeat of it.
    EXPECT_EQ(post(kTaxInvoices, chosen, cashier("owner-seq-cashier")).status, 403);
    const Answer owned = post(kTaxInvoices, chosen, owner("owner-seq"));
    ASSERT_EQ(owned.status, 201) << owned.body;
    const std::string number = owned.data()["billNumber"];
    // The sequence forms the last four digits of the bill number, padded with zeros, so 500 reads
    // 0500.
    EXPECT_EQ(number.substr(number.size() - 4), "0500");
    EXPECT_EQ(owned.data()["createdAt"], "2026-04-02T05:30:00.000Z");

    // The client id and the key header are new while sequence 500 is already taken. The bill must
    // be refused with 409 and not stored under another number.
    chosen["clientId"] = "owner-seq-again";
    const Answer used = post(kTaxInvoices, chosen, owner("owner-seq-again"));
    EXPECT_EQ(used.status, 409) << used.body;
    const std::string after = get(std::string(kTaxInvoices) + "/counter", owner()).data()["previewNumber"];
    EXPECT_EQ(after.substr(after.size() - 4), "0501");
}

TEST_F(CounterTest, AnOwnerEditKeepsTheNumberAndMovesStockByTheDifferenceOnce) {
    seed({{"inventory", {{{"id", "inv-soap"}, {"name", "Soap"}, {"quantity", 20}, {"branchId", kMainBranchId}}}}});
    const nlohmann::json two = {{{"name", "Soap"}, {"qty", 2}, {"priceRupees", 40}, {"inventoryItemId", "inv-soap"}}};
    const Answer saved = post(kTaxInvoices, bill("edit-me", 80, two), cashier("edit-me"));
    ASSERT_EQ(saved.status, 201) << saved.body;
    EXPECT_DOUBLE_EQ(stock("inv-soap"), 18);

    nlohmann::json edit = bill("ignored", 200, {{{"name", "Soap"}, {"qty", 5}, {"priceRupees", 40}, {"inventoryItemId", "inv-soap"}}});
    // The path names the bill by its client id, so the edit carries no identity of its own.
    edit.erase("clientId");
    edit.erase("idempotencyKey");
    const std::string path = std::string(kTaxInvoices) + "/edit-me";
    // The cashier stored this bill and still may not edit it.
    EXPECT_EQ(send("PATCH", path, edit, cashier()).status, 403);
    EXPECT_EQ(send("PATCH", std::string(kTaxInvoices) + "/no-such-bill", edit, owner()).error()["message"], "Invoice not found");
    // The same edit goes out twice. The first moves stock by the difference, 18 - (5 - 2) = 15;
    // the second finds no difference, so 15 must hold. Taking the full new quantity would leave 13
    // after the first round.
    for (int i = 0; i < 2; ++i) {
        const Answer edited = send("PATCH", path, edit, owner());
        ASSERT_EQ(edited.status, 200) << edited.body;
        EXPECT_EQ(edited.data()["billNumber"], saved.data()["billNumber"]);
        EXPECT_EQ(edited.data()["createdAt"], saved.data()["createdAt"]);
        EXPECT_EQ(edited.data()["totalPaise"], "20000");
        EXPECT_DOUBLE_EQ(stock("inv-soap"), 15);
    }
}

TEST_F(CounterTest, HoldsAreNumberedPerOrganisationAndResumedOnlyOnce) {
    const Answer listed = get(kHeldBills, cashier());
    ASSERT_EQ(listed.status, 200) << listed.body;
    ASSERT_EQ(listed.data().size(), 1u);  // the demo shop's parked bill
    EXPECT_EQ(listed.data()[0]["holdNumber"], 1);

    const nlohmann::json cart = {{{"id", "l1"}, {"name", "Soap"}, {"qty", 2}, {"priceRupees", 40}}};
    // The blanks around both fields and the lower-case GSTIN are deliberate: the answer must have
    // them trimmed and the GSTIN in capitals.
    const Answer held = post(kHeldBills, {{"customerName", " Asha Rao "}, {"customerGstin", " 08aabcr1234m1z5 "}, {"cartJson", cart},
                                          {"pricingJson", {{"discountMode", "percent"}, {"discountPercent", "5"}}}},
                             cashier());
    ASSERT_EQ(held.status, 201) << held.body;
    EXPECT_EQ(held.data()["holdNumber"], 2);
    EXPECT_EQ(held.data()["customerName"], "Asha Rao");
    EXPECT_EQ(held.data()["customerGstin"], "08AABCR1234M1Z5");
    // Both stamps come from the same answer, so the test's own clock plays no part. The difference
    // is in milliseconds: 30 minutes are 1800000. Dereferencing the results relies on both stamps
    // being readable.
    const int64_t created = *sync_parse_time(held.data()["createdAt"].get<std::string>());
    EXPECT_EQ(*sync_parse_time(held.data()["expiresAt"].get<std::string>()) - created, 30 * 60'000);

    // The refused empty cart must not use up a number either: the next hold stored below is 3.
    EXPECT_EQ(post(kHeldBills, {{"cartJson", nlohmann::json::array()}}, cashier()).status, 400);
    const std::string id = held.data()["id"];
    const Answer resumed = send("PATCH", kHeldBills, nlohmann::json{{"action", "resume"}, {"heldBillId", id}}, cashier());
    ASSERT_EQ(resumed.status, 200) << resumed.body;
    EXPECT_EQ(resumed.data()["cartJson"], cart);
    // The first resume took the hold away, so a second one finds nothing, even from the owner, and
    // neither does a cancel.
    const Answer again = send("PATCH", kHeldBills, nlohmann::json{{"action", "resume"}, {"heldBillId", id}}, owner());
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.error()["message"], "Held bill not found");
    EXPECT_EQ(send("PATCH", kHeldBills, nlohmann::json{{"action", "cancel"}, {"heldBillId", id}}, owner()).status, 404);

    // Numbers are never given twice, even after a hold is gone.
    EXPECT_EQ(post(kHeldBills, {{"cartJson", cart}}, cashier()).data()["holdNumber"], 3);
    // What remains is the demo shop's hold 1 and the new hold 3.
    EXPECT_EQ(get(kHeldBills, cashier()).data().size(), 2u);
}

}  // namespace
}  // namespace kx::cloud::testing
