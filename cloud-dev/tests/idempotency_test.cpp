#include "service_fixture.hpp"

#include <thread>

namespace kx::cloud::testing {
namespace {

using IdempotencyTest = CloudTest;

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
    EXPECT_EQ(mail_to("asha@example.com").size(), 1u);

    // Without the key the same request is a new one, and the address is taken.
    EXPECT_EQ(post("/api/v1/auth/register", new_account("asha@example.com")).error()["code"], "EMAIL_EXISTS");
}

TEST_F(IdempotencyTest, ALostAnswerIsRecoveredByRetryingWithTheSameKey) {
    add_rule({{"path", "/api/v1/auth/register"}, {"drop", "after"}, {"times", 1}});
    const httplib::Headers key = {{"Idempotency-Key", "lost-answer-1"}};
    EXPECT_EQ(post("/api/v1/auth/register", new_account("lost@example.com"), key).status, 0);
    EXPECT_EQ(mail_to("lost@example.com").size(), 1u);  // the work was done

    const Answer retry = post("/api/v1/auth/register", new_account("lost@example.com"), key);
    EXPECT_EQ(retry.status, 201) << retry.body;
    EXPECT_EQ(retry.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(mail_to("lost@example.com").size(), 1u);
}

TEST_F(IdempotencyTest, ConcurrentRequestsWithOneKeyProduceOneRecord) {
    const httplib::Headers key = {{"Idempotency-Key", "concurrent-1"}};
    std::vector<Answer> answers(4);
    std::vector<std::thread> threads;
    for (auto& slot : answers)
        threads.emplace_back([&, slot = &slot] { *slot = post("/api/v1/auth/register", new_account("many@example.com"), key); });
    for (auto& t : threads) t.join();
    for (const auto& a : answers) {
        EXPECT_EQ(a.status, 201) << a.body;
        EXPECT_EQ(a.body, answers[0].body);
    }
    EXPECT_EQ(mail_to("many@example.com").size(), 1u);
}

TEST_F(IdempotencyTest, ARefusedRequestIsNotRememberedAndAKeyBelongsToOneRequest) {
    const httplib::Headers key = {{"Idempotency-Key", "refused-first"}};
    EXPECT_EQ(post("/api/v1/auth/register", {{"email", "fix@example.com"}}, key).status, 400);
    EXPECT_EQ(post("/api/v1/auth/register", new_account("fix@example.com"), key).status, 201);

    const Answer other = post("/api/v1/auth/forgot-password", {{"email", "fix@example.com"}}, key);
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(other.error()["code"], "VALIDATION_ERROR");
}

TEST_F(IdempotencyTest, KeysOfDifferentUsersDoNotMeet) {
    const auto owner = sign_in_native(kOwnerEmail, kOwnerPassword);
    const auto cashier = sign_in_native(kCashierEmail, kCashierPassword);
    const nlohmann::json body = {{"organizationId", kShopId}, {"returnTo", "/dashboard"}};
    for (const auto& tokens : {owner, cashier}) {
        httplib::Headers headers = bearer(tokens["accessToken"]);
        headers.emplace("Idempotency-Key", "shared-key");
        const Answer a = post("/api/v1/organizations/switch", body, headers);
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_TRUE(a.header("Idempotent-Replayed").empty());
    }
}

}  // namespace
}  // namespace kx::cloud::testing
