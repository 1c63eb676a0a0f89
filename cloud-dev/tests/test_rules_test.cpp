/*
 * Checks rule parsing, rule matching and log redaction by direct calls, without a running service.
 * A JSON spec passes through TestRule::from_json, which returns a rule or throws ApiFailure, and
 * TestControls then hands rules out through take_rule until their count is used up. The redaction
 * functions are tested in both directions: secret values must be gone, while ordinary ones must
 * survive so that the log stays useful.
 */
#include <gtest/gtest.h>

#include "test_controls.hpp"

namespace kx::cloud {
namespace {

TEST(TestRuleTest, ForcedAnswersTakeTheirShapeFromTheRule) {
    // Each row gives a spec and the answer it should force. Missing parts are filled in: a status
    // of 503 alone gets the code INTERNAL_ERROR, RATE_LIMITED alone gets status 429, a raw body is
    // sent as HTML, and "data" is wrapped in an envelope with status 200. For bodies only a
    // fragment is compared.
    const struct {
        nlohmann::json spec;
        int status;
        std::string body_has;
        std::string content_type;
    } cases[] = {
        {{{"path", "/a"}, {"status", 503}}, 503, R"("code":"INTERNAL_ERROR")", "application/json"},
        {{{"path", "/a"}, {"code", "RATE_LIMITED"}, {"details", {{"retryAfterSec", 7}}}},
         429,
         R"("details":{"retryAfterSec":7})",
         "application/json"},
        {{{"path", "/a"}, {"status", 401}, {"code", "SESSION_STALE"}, {"message", "Stale"}},
         401,
         R"("message":"Stale")",
         "application/json"},
        {{{"path", "/a"}, {"status", 502}, {"body", "<html>Bad gateway</html>"}},
         502,
         "<html>Bad gateway</html>",
         "text/html; charset=utf-8"},
        {{{"path", "/a"}, {"data", {{"ok", 1}}}}, 200, R"({"data":{"ok":1}})", "application/json"},
    };
    for (const auto& c : cases) {
        const TestRule rule = TestRule::from_json(c.spec);
        // Stops the test here when nothing is forced, because the next lines dereference the
        // optional.
        ASSERT_TRUE(rule.forced.has_value()) << c.spec;
        EXPECT_EQ(rule.forced->status, c.status) << c.spec;
        EXPECT_NE(rule.forced->body.find(c.body_has), std::string::npos) << rule.forced->body;
        EXPECT_EQ(rule.forced->content_type, c.content_type);
    }
    // A rule that only delays has no forced answer, so the real one can still go out.
    EXPECT_FALSE(TestRule::from_json({{"path", "/a"}, {"delayMs", 10}}).forced.has_value());
}

TEST(TestRuleTest, MalformedRulesAreRefused) {
    // The specs break one rule each: no path, a path without its leading slash, an unknown drop
    // mode, a negative delay, a status below the valid range, and a body that is not a string.
    for (const nlohmann::json& spec : {nlohmann::json::object(), nlohmann::json{{"path", "a"}},
                                       nlohmann::json{{"path", "/a"}, {"drop", "sideways"}},
                                       nlohmann::json{{"path", "/a"}, {"delayMs", -1}},
                                       nlohmann::json{{"path", "/a"}, {"status", 99}},
                                       nlohmann::json{{"path", "/a"}, {"body", 5}}}) {
        try {
            TestRule::from_json(spec);
            // Reached only when parsing did not throw.
            ADD_FAILURE() << spec;
        } catch (const ApiFailure& f) {
            EXPECT_EQ(f.code, "VALIDATION_ERROR");
        }
    }
}

TEST(TestControlsTest, RulesMatchByMethodAndPathAndRunOutAfterTheirCount) {
    TestControls controls;
    // The method is written in lower case on purpose: it must still match "POST".
    controls.add_rule(TestRule::from_json({{"path", "/api/v1/shop/"}, {"match", "prefix"}, {"method", "post"},
                                           {"times", 2}, {"status", 500}}));
    // Calls that do not match use up nothing, so both uses remain after these two. The prefix ends
    // in a slash, which keeps "/api/v1/shopping" out.
    EXPECT_FALSE(controls.take_rule("GET", "/api/v1/shop/sales"));
    EXPECT_FALSE(controls.take_rule("POST", "/api/v1/shopping"));
    EXPECT_TRUE(controls.take_rule("POST", "/api/v1/shop/sales"));
    EXPECT_TRUE(controls.take_rule("POST", "/api/v1/shop/returns"));
    EXPECT_FALSE(controls.take_rule("POST", "/api/v1/shop/sales"));
    // A used-up rule is removed from the list, not merely skipped.
    EXPECT_TRUE(controls.rules().empty());
}

TEST(RedactionTest, TheRequestLogNeverHoldsASecret) {
    httplib::Headers headers = {{"Authorization", "Bearer tok-123"},
                                {"Cookie", "kx_session=cookie-456; theme=dark"},
                                {"X-Retail-Unlock-Code", "UNLOCK-42"},
                                {"X-Organization-Id", "org-1"}};
    const auto shown = redacted_headers(headers).dump();
    EXPECT_EQ(shown.find("tok-123"), std::string::npos);
    EXPECT_EQ(shown.find("cookie-456"), std::string::npos);
    EXPECT_EQ(shown.find("UNLOCK-42"), std::string::npos);
    // The scheme and the cookie names stay readable. The value is replaced even for a harmless
    // cookie such as "theme".
    EXPECT_NE(shown.find("Bearer [redacted:"), std::string::npos);
    EXPECT_NE(shown.find("theme=[redacted:"), std::string::npos);
    EXPECT_NE(shown.find("org-1"), std::string::npos);

    // Redaction goes by key and reaches into nested objects: the refresh token sits one level
    // down, while the email address is kept.
    const std::string body = redacted_body(
        "/api/v1/auth/login", "application/json",
        R"({"email":"a@b.co","password":"pw-789","nested":{"refreshToken":"rt-1"},"totpCode":"123456"})");
    for (const char* secret : {"pw-789", "rt-1", "123456"}) EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    EXPECT_NE(body.find("a@b.co"), std::string::npos);
    // A field called "code" is hidden on this path, whereas the joinCode below stays visible.
    EXPECT_EQ(redacted_body("/api/v1/auth/google/native/exchange", "application/json", R"({"code":"c-1"})").find("c-1"),
              std::string::npos);
    EXPECT_NE(redacted_body("/api/v1/join/redeem", "application/json", R"({"joinCode":"AB12"})").find("AB12"),
              std::string::npos);
    // A form-encoded body is replaced as a whole, not field by field.
    EXPECT_EQ(redacted_body("/api/v1/auth/google/consent", "application/x-www-form-urlencoded", "state=s-1"),
              "[redacted]");
    // The two literals join into one JSON document. Its merchant and bridge keys lie two levels
    // down, next to a terminalId that must survive.
    const std::string keys = redacted_body(
        "/api/v1/shop/settings", "application/json",
        R"({"invoice":{"paymentTerminal":{"merchantKey":"mk-1","bridgeApiKey":"bk-2","terminalId":"T-9"}},)"
        R"("retailUnlockCode":"RC-3"})");
    for (const char* secret : {"mk-1", "bk-2", "RC-3"}) EXPECT_EQ(keys.find(secret), std::string::npos) << secret;
    EXPECT_NE(keys.find("T-9"), std::string::npos);
    // Takes the full request target and returns the parameters as an object of strings, so page
    // stays "2" while the token value disappears.
    const auto query = redacted_query("/reset-password?token=t-1&page=2");
    EXPECT_EQ(query.dump().find("t-1"), std::string::npos);
    EXPECT_EQ(query["page"], "2");
}

}  // namespace
}  // namespace kx::cloud
