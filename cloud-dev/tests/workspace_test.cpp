/*
 * Checks two features of a shop's workspace over the API: notifications with a read mark for each
 * member, and the PIN that guards leaving cashier mode. Each test signs in to get an access token
 * and sends it together with the shop's id, so the answer depends on who asks and for which
 * organization. Notifications are planted through a /_test endpoint, then listed, counted and
 * marked as different members. The PIN tests follow one state through its changes, so their calls
 * cannot be reordered.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using NotificationTest = CloudTest;
using ExitPinTest = CloudTest;

constexpr const char* kPinPath = "/api/v1/shop/cashier-mode/exit-pin";

// The token says who is calling and the second header which organization is meant. Both are needed
// for the shop's endpoints.
httplib::Headers in_shop(const std::string& access_token) {
    return {{"Authorization", "Bearer " + access_token}, {"X-Organization-Id", kShopId}};
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> titles(const Answer& list) {
    std::vector<std::string> out;
    for (const auto& n : list.data()) out.push_back(n["title"]);
    return out;
}

TEST_F(NotificationTest, EachMemberReadsTheShopsNotificationsAndMarksThemForThemselves) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const std::string cashier_id = get("/api/v1/auth/me", bearer(cashier)).data()["id"];

    // The demo shop starts with three unread alerts and one read one.
    Answer list = get("/api/v1/notifications", in_shop(owner));
    ASSERT_EQ(list.status, 200) << list.body;
    // Stops here on a wrong size, since the checks below index up to entry 3.
    ASSERT_EQ(list.data().size(), 4u);
    EXPECT_EQ(list.data()[0]["type"], "shop.inventory.low_stock");
    EXPECT_EQ(list.data()[0]["metadata"]["href"], "/shop/inventory?filter=low");
    EXPECT_TRUE(list.data()[0]["readAt"].is_null());
    EXPECT_EQ(list.data()[1]["type"], "gst.gstr1.due");
    EXPECT_TRUE(list.data()[1]["metadata"].empty());
    EXPECT_TRUE(list.data()[3]["readAt"].is_string());
    EXPECT_EQ(get("/api/v1/notifications/unread-count", in_shop(owner)).data()["count"], 3);

    // Without a userId the notification goes to every member of the shop. The next one names the
    // cashier and must reach nobody else.
    const Answer added = post("/_test/notifications", {{"organizationId", kShopId},
                                                       {"type", "gst.return_due"},
                                                       {"title", "GSTR-1 due in 3 days"},
                                                       {"body", "File by the 11th."}});
    ASSERT_EQ(added.status, 201) << added.body;
    ASSERT_EQ(post("/_test/notifications", {{"organizationId", kShopId},
                                            {"userId", cashier_id},
                                            {"type", "shop.expense.recurring_due"},
                                            {"title", "Only for the cashier"}})
                  .status,
              201);

    list = get("/api/v1/notifications", in_shop(owner));
    // The newest comes first, and the cashier's private entry is absent: four seeded ones plus the
    // shared one make five.
    EXPECT_EQ(titles(list), (std::vector<std::string>{"GSTR-1 due in 3 days", "Low stock: Toor Dal 1 kg", "GSTR-1 due on the 11th",
                                                      "Udhaar payment due", "2 items have no barcode"}));
    // Three seeded unread alerts, the shared one and the private one make 5 for the cashier.
    EXPECT_EQ(get("/api/v1/notifications/unread-count", in_shop(cashier)).data()["count"], 5);

    const Answer marked = send("PATCH", "/api/v1/notifications", nlohmann::json{{"id", added.data()["id"]}}, in_shop(owner));
    ASSERT_EQ(marked.status, 200) << marked.body;
    // The owner had 3 + 1 = 4 unread, and marking one leaves 3. The cashier's count further down
    // stays at 5, because the read mark belongs to the member and not to the notification.
    EXPECT_EQ(get("/api/v1/notifications/unread-count", in_shop(owner)).data()["count"], 3);
    EXPECT_TRUE(get("/api/v1/notifications", in_shop(owner)).data()[0]["readAt"].is_string());
    // Reading it again changes nothing; the cashier's copy is still unread.
    EXPECT_EQ(send("PATCH", "/api/v1/notifications", nlohmann::json{{"id", added.data()["id"]}}, in_shop(owner)).status, 200);
    EXPECT_EQ(get("/api/v1/notifications/unread-count", in_shop(cashier)).data()["count"], 5);
}

TEST_F(NotificationTest, RefusesWhatTheCallerMayNotSeeOrDidNotSend) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const std::string cashier_id = get("/api/v1/auth/me", bearer(cashier)).data()["id"];
    // Addressed to the cashier alone, so the owner's attempt to mark it can serve as a case below.
    const std::string private_id =
        post("/_test/notifications",
             {{"organizationId", kShopId}, {"userId", cashier_id}, {"type", "x"}, {"title", "Only for the cashier"}})
            .data()["id"];
    // Each row is one refused request; an absent body is std::nullopt. A notification of another
    // member gets the same 404 as an unknown id, so the answer does not reveal that it exists.
    const struct {
        const char* name;
        std::string method, path;
        std::optional<nlohmann::json> body;
        httplib::Headers headers;
        int status;
        const char* code;
    } cases[] = {
        {"another member's notification", "PATCH", "/api/v1/notifications", nlohmann::json{{"id", private_id}}, in_shop(owner), 404, "NOT_FOUND"},
        {"an unknown notification", "PATCH", "/api/v1/notifications", nlohmann::json{{"id", "nope"}}, in_shop(owner), 404, "NOT_FOUND"},
        {"no identifier", "PATCH", "/api/v1/notifications", nlohmann::json::object(), in_shop(owner), 400, "VALIDATION_ERROR"},
        {"no sign-in", "GET", "/api/v1/notifications", std::nullopt, {{"X-Organization-Id", kShopId}}, 401, nullptr},
        {"another organisation", "GET", "/api/v1/notifications/unread-count", std::nullopt,
         {{"Authorization", "Bearer " + owner}, {"X-Organization-Id", "00000000-0000-4000-8000-000000000000"}}, 403, "FORBIDDEN"},
    };
    for (const auto& c : cases) {
        const Answer a = send(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.body;
        // A row without a code checks the status only.
        if (c.code) {
            EXPECT_EQ(a.error()["code"], c.code) << c.name;
        }
    }
    EXPECT_EQ(get("/api/v1/notifications", in_shop(owner)).data().size(), 2u);
}

TEST_F(ExitPinTest, APinIsCreatedOnceCheckedAndReplacedOnlyWithTheLoginPassword) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    // Fixes the path and the owner's headers. PUT sets or replaces the PIN, and POST checks a
    // guess against it.
    const auto pin_call = [&](const std::string& method, const nlohmann::json& body) {
        return send(method, kPinPath, body, in_shop(owner));
    };
    EXPECT_EQ(get(kPinPath, in_shop(owner)).data()["configured"], false);
    EXPECT_EQ(pin_call("POST", {{"pin", "2468"}}).error()["code"], "PIN_NOT_SET");

    // Too short with 3 digits, too long with 9, one with a letter, and an empty one.
    for (const char* bad : {"123", "123456789", "12a4", ""}) {
        const Answer a = pin_call("PUT", {{"pin", bad}});
        EXPECT_EQ(a.status, 400) << bad;
        EXPECT_EQ(a.error()["code"], "VALIDATION_ERROR") << bad;
    }
    ASSERT_EQ(pin_call("PUT", {{"pin", "2468"}}).status, 200);
    EXPECT_EQ(get(kPinPath, in_shop(owner)).data()["configured"], true);

    // Another create while one exists is refused: the PIN stays as it was.
    const Answer again = pin_call("PUT", {{"pin", "1357"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.error()["code"], "PIN_ALREADY_SET");
    // Replacing needs the right login password. The two guesses that follow show that neither
    // refused attempt changed anything: 1357 still fails and 2468 still works.
    EXPECT_EQ(pin_call("PUT", {{"pin", "1357"}, {"loginPassword", "not-it"}}).error()["code"], "INVALID_PASSWORD");
    EXPECT_EQ(pin_call("POST", {{"pin", "1357"}}).error()["code"], "INVALID_PIN");
    EXPECT_EQ(pin_call("POST", {{"pin", "2468"}}).data()["ok"], true);

    // Spaces around the login password do not prevent the change. Afterwards the old PIN is
    // refused and the new five-digit one passes.
    ASSERT_EQ(pin_call("PUT", {{"pin", "97531"}, {"loginPassword", std::string(" ") + kOwnerPassword + " "}}).status, 200);
    EXPECT_EQ(pin_call("POST", {{"pin", "2468"}}).status, 403);
    EXPECT_EQ(pin_call("POST", {{"pin", "97531"}}).status, 200);
}

TEST_F(ExitPinTest, WrongGuessesAreLimitedAndCashiersHaveNoPin) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    // The guesses below need a PIN to be wrong against; without one they would meet the "not set"
    // case.
    ASSERT_EQ(send("PUT", kPinPath, nlohmann::json{{"pin", "4321"}}, in_shop(owner)).status, 200);
    // The first five wrong guesses are still answered as wrong, with 403. The limit shows from the
    // sixth call on.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(send("POST", kPinPath, nlohmann::json{{"pin", "0000"}}, in_shop(owner)).status, 403) << i;
    // Even the right PIN waits now.
    const Answer limited = send("POST", kPinPath, nlohmann::json{{"pin", "4321"}}, in_shop(owner));
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.error()["code"], "RATE_LIMITED");

    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    // A cashier may not even ask whether a PIN is configured. The answer is FORBIDDEN and not
    // RATE_LIMITED, so it comes from the role and not from the guesses above.
    const Answer refused = get(kPinPath, in_shop(cashier));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error()["code"], "FORBIDDEN");
}

}  // namespace
}  // namespace kx::cloud::testing
