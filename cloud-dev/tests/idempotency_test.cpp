/*
 * Checks what the service does when a POST carries an Idempotency-Key it has already seen: the
 * first answer comes back with the same status and body, marked by an Idempotent-Replayed header,
 * and the work is not done again. Registration tests confirm this by counting the mail sent to the
 * new address, as a matching answer alone would not show a second run. Later tests set the limits
 * of a key, which depends on the user, organisation, path and body. Requests go to the fixture's
 * service through post, except in the two-shop test, which starts a process of its own and uses
 * send_to.
 */
#include "service_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <thread>

namespace kx::cloud::testing {
namespace {

using IdempotencyTest = CloudTest;

// Only the email varies, so two calls with the same address give equal bodies; the replay tests
// need that, since a changed body is not treated as a repeat.
nlohmann::json new_account(const std::string& email) {
    return {{"name", "Asha Rao"}, {"email", email}, {"password", "Asha@2025x"}};
}

TEST_F(IdempotencyTest, ARepeatedKeyAnswersTheFirstResultAndCreatesNothingMore) {
    const httplib::Headers key = {{"Idempotency-Key", "0b4f6a2e-7d1c-4e55-9a8b-1c2d3e4f5a6b"}};
    const Answer first = post("/api/v1/auth/register", new_account("asha@example.com"), key);
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_TRUE(first.header("Idempotent-Replayed").empty());

    const Answer again = post("/api/v1/auth/register", new_account("asha@example.com"), key);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.header("Idempotent-Replayed"), "true");
    // One mail after two posts shows that the second answer was replayed and the registration did
    // not run again.
    EXPECT_EQ(mail_to("asha@example.com").size(), 1u);

    // Without the key the same request is a new one, and the address is taken.
    EXPECT_EQ(post("/api/v1/auth/register", new_account("asha@example.com")).error()["code"], "EMAIL_EXISTS");
}

TEST_F(IdempotencyTest, ALostAnswerIsRecoveredByRetryingWithTheSameKey) {
    // The answer is dropped after the work is done, and only once; without the limit of one, the
    // retry below would lose its answer too.
    add_rule({{"path", "/api/v1/auth/register"}, {"drop", "after"}, {"times", 1}});
    const httplib::Headers key = {{"Idempotency-Key", "lost-answer-1"}};
    // Status 0 means that no HTTP answer arrived, so the client cannot tell whether the account
    // was made.
    EXPECT_EQ(post("/api/v1/auth/register", new_account("lost@example.com"), key).status, 0);
    EXPECT_EQ(mail_to("lost@example.com").size(), 1u);  // the work was done

    const Answer retry = post("/api/v1/auth/register", new_account("lost@example.com"), key);
    EXPECT_EQ(retry.status, 201) << retry.body;
    // The client sees this answer for the first time, yet it is marked as a replay, because the
    // result was kept although its delivery failed.
    EXPECT_EQ(retry.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(mail_to("lost@example.com").size(), 1u);
}

TEST_F(IdempotencyTest, ConcurrentRequestsWithOneKeyProduceOneRecord) {
    const httplib::Headers key = {{"Idempotency-Key", "concurrent-1"}};
    // The vector gets its full size before any thread starts and never grows, so the pointers
    // taken below stay valid.
    std::vector<Answer> answers(4);
    std::vector<std::thread> threads;
    // Each lambda holds a pointer to its own element, so no two threads write the same Answer; the
    // shared key is only read.
    for (auto& slot : answers)
        threads.emplace_back([&, slot = &slot] { *slot = post("/api/v1/auth/register", new_account("many@example.com"), key); });
    // Every thread is joined before the answers are read; reading earlier would race with the
    // writes, and destroying an unjoined thread ends the program.
    for (auto& t : threads) t.join();
    for (const auto& a : answers) {
        EXPECT_EQ(a.status, 201) << a.body;
        // Which request does the work depends on scheduling, so the loop compares bodies and does
        // not expect the replay header on a particular answer.
        EXPECT_EQ(a.body, answers[0].body);
    }
    EXPECT_EQ(mail_to("many@example.com").size(), 1u);
}

TEST_F(IdempotencyTest, ARefusedRequestIsNotRememberedAndAKeyBelongsToOneRequest) {
    const httplib::Headers key = {{"Idempotency-Key", "refused-first"}};
    // The name and password are missing. Had this 400 been kept under the key, the corrected
    // request on the next line could not get its 201.
    EXPECT_EQ(post("/api/v1/auth/register", {{"email", "fix@example.com"}}, key).status, 400);
    EXPECT_EQ(post("/api/v1/auth/register", new_account("fix@example.com"), key).status, 201);

    // The body and key equal those of the 201 just above, so the path is the only difference and
    // must be what causes the 422.
    const Answer other = post("/api/v1/auth/forgot-password", new_account("fix@example.com"), key);
    EXPECT_EQ(other.status, 422) << other.body;
    EXPECT_EQ(other.error()["code"], "VALIDATION_ERROR");
}

TEST_F(IdempotencyTest, KeysOfDifferentUsersDoNotMeet) {
    const auto owner = sign_in_native(kOwnerEmail, kOwnerPassword);
    const auto cashier = sign_in_native(kCashierEmail, kCashierPassword);
    // Both users send this same body under the same key, which leaves the token as the only
    // difference between the two requests.
    const nlohmann::json body = {{"organizationId", kShopId}, {"returnTo", "/dashboard"}};
    for (const auto& tokens : {owner, cashier}) {
        httplib::Headers headers = bearer(tokens["accessToken"]);
        headers.emplace("Idempotency-Key", "shared-key");
        const Answer a = post("/api/v1/organizations/switch", body, headers);
        EXPECT_EQ(a.status, 200) << a.body;
        // If keys were kept without regard to the user, the cashier's request would come back
        // marked as a replay of the owner's.
        EXPECT_TRUE(a.header("Idempotent-Replayed").empty());
    }
}

TEST_F(IdempotencyTest, TwoCallersWithoutASessionNeverShareOneKey) {
    const httplib::Headers key = {{"Idempotency-Key", "anonymous-shared-key"}};
    const Answer asha = post("/api/v1/auth/register", new_account("asha@example.com"), key);
    // There is no user here to tell the callers apart, so a different body has to count as a
    // different request and gets its own 201. For a signed-in user the same situation is refused
    // with 422, as the next test shows.
    const Answer ravi = post("/api/v1/auth/register", new_account("ravi@example.com"), key);
    ASSERT_EQ(asha.status, 201) << asha.body;
    ASSERT_EQ(ravi.status, 201) << ravi.body;
    EXPECT_TRUE(ravi.header("Idempotent-Replayed").empty());
    EXPECT_EQ(ravi.data()["email"], "ravi@example.com");
    EXPECT_NE(ravi.data()["userId"], asha.data()["userId"]);
    EXPECT_EQ(mail_to("ravi@example.com").size(), 1u);
}

TEST_F(IdempotencyTest, OneUserSendingAnotherBodyUnderTheSameKeyIsRefused) {
    httplib::Headers headers = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    headers.emplace("X-Organization-Id", kShopId);
    headers.emplace("Idempotency-Key", "customer-key-1");
    const Answer first = post("/api/v1/shop/customers", {{"name", "Kavita Singh"}, {"phone", "9811122233"}}, headers);
    ASSERT_EQ(first.status, 201) << first.body;
    const Answer same = post("/api/v1/shop/customers", {{"name", "Kavita Singh"}, {"phone", "9811122233"}}, headers);
    EXPECT_EQ(same.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(same.body, first.body);
    // The key is already tied to Kavita's body, so the changed one is refused instead of being
    // answered with her record.
    const Answer other = post("/api/v1/shop/customers", {{"name", "Someone Else"}, {"phone", "9811122244"}}, headers);
    EXPECT_EQ(other.status, 422) << other.body;
    EXPECT_EQ(other.error()["code"], "VALIDATION_ERROR");
}

// A user who belongs to two shops, from a seed file of this test's own.
TEST_F(IdempotencyTest, OneUserInTwoOrganisationsHasAKeyPerOrganisation) {
    const std::filesystem::path seed = std::filesystem::temp_directory_path() / "kx-two-shops-seed.json";
    const auto shop = [](const char* id, const char* name, const char* branch) {
        // Both shops name the same user as owner, so a single login and token serve for both.
        return nlohmann::json{{"id", id},
                              {"name", name},
                              {"businessType", "SHOPKEEPER"},
                              {"shopSector", "GROCERY"},
                              {"branches", {{{"id", branch}, {"code", "main"}, {"name", "Main"}, {"isDefault", true}}}},
                              {"members", {{{"userId", "two-shops-user"}, {"role", "OWNER"}}}}};
    };
    {
        // The enclosing block closes the stream, and so flushes the file, before the process below
        // is started with its path.
        std::ofstream out(seed);
        out << nlohmann::json{{"users", {{{"id", "two-shops-user"}, {"email", "anil@example.com"}, {"name", "Anil Mehta"},
                                          {"password", "Anil@2025x"}}}},
                              {"organizations", {shop("shop-one", "Mehta Kirana", "branch-one"),
                                                 shop("shop-two", "Mehta Medicals", "branch-two")}}}
                   .dump();
    }
    CloudProcess two_shops(false, {"--seed", seed.string()});
    // With this client header the tokens are read from the body, under "native", and can then be
    // sent as a bearer header.
    const Answer login = send_to(two_shops, "POST", "/api/v1/auth/login",
                                 nlohmann::json{{"email", "anil@example.com"}, {"password", "Anil@2025x"}},
                                 {{"X-Kalvendrix-Client", "native"}});
    ASSERT_EQ(login.status, 200) << login.body;
    const std::string token = login.data()["native"]["accessToken"];
    const nlohmann::json body = {{"name", "Kavita Singh"}, {"phone", "9811122233"}};
    // Token, key and body stay the same on both turns; only X-Organization-Id changes.
    for (const char* org : {"shop-one", "shop-two"}) {
        const httplib::Headers headers = {
            {"Authorization", "Bearer " + token}, {"X-Organization-Id", org}, {"Idempotency-Key", "same-key-both-shops"}};
        const Answer made = send_to(two_shops, "POST", "/api/v1/shop/customers", body, headers);
        EXPECT_EQ(made.status, 201) << org << ": " << made.body;
        EXPECT_TRUE(made.header("Idempotent-Replayed").empty()) << org;
        // Looking the phone number up in each shop proves that the customer was stored there,
        // beyond what the 201 says.
        const Answer found = send_to(two_shops, "GET", "/api/v1/shop/customers/lookup?phone=9811122233", std::nullopt,
                                     {{"Authorization", "Bearer " + token}, {"X-Organization-Id", org}});
        EXPECT_EQ(found.data()["name"], "Kavita Singh") << org << ": " << found.body;
    }
    std::filesystem::remove(seed);
}

}  // namespace
}  // namespace kx::cloud::testing
