/*
 * Checks which origins the service answers with cross-origin headers, by sending requests through
 * the CloudTest helpers and reading status and headers from the Answer. The page's origin must get
 * them on preflights, on plain requests and on a failure forced by a rule. Requests with no Origin
 * or with the service's own pass without them, and foreign origins are refused, at sign-in too.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using CorsTest = CloudTest;

TEST_F(CorsTest, ThePageOriginsPreflightAllowsEveryCustomHeader) {
    for (const char* header : {"Authorization", "X-Organization-Id", "X-Branch-Id", "X-Kalvendrix-Client",
                               "Idempotency-Key", "X-Retail-Unlock-Code", "Content-Type"}) {
        const Answer a = send("OPTIONS", "/api/v1/auth/me", {},
                              {{"Origin", kPageOrigin},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", header}});
        EXPECT_EQ(a.status, 204) << header;
        EXPECT_EQ(a.header("Access-Control-Allow-Origin"), kPageOrigin);
        EXPECT_EQ(a.header("Access-Control-Allow-Credentials"), "true");
        EXPECT_NE(a.header("Access-Control-Allow-Headers").find(header), std::string::npos) << header;
        // A browser refuses an answer that carries this header twice, which reading the value
        // alone would not show.
        EXPECT_EQ(a.headers.count("Access-Control-Allow-Origin"), 1u);
    }
}

TEST_F(CorsTest, AnswersCarryCredentialsHeadersOnlyForThePageOrigin) {
    const struct {
        std::string origin;
        int status;
        bool cors_headers;
    } cases[] = {
        {kPageOrigin, 200, true},
        {"", 200, false},
        {cloud().origin(), 200, false},
        {"https://evil.example", 403, false},
        {"http://app.localhost", 403, false},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        // An empty string in the table means that no Origin header is sent at all, not an empty
        // one.
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        const Answer a = get("/api/v1/app/version", headers);
        EXPECT_EQ(a.status, c.status) << c.origin;
        EXPECT_EQ(!a.header("Access-Control-Allow-Origin").empty(), c.cors_headers) << c.origin;
        if (c.status == 403) {
            EXPECT_EQ(a.error()["code"], "CORS_FORBIDDEN");
        }
    }
    const Answer preflight = send("OPTIONS", "/api/v1/auth/login", {},
                                  {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 403);
    EXPECT_TRUE(preflight.header("Access-Control-Allow-Origin").empty());
}

TEST_F(CorsTest, AForeignPageCannotSignInEvenWithRightCredentials) {
    const Answer a = post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}},
                          {{"Origin", "https://evil.example"}});
    EXPECT_EQ(a.status, 403);
    // The status alone would not show whether the refused answer still sets a session cookie.
    EXPECT_TRUE(a.header("Set-Cookie").empty());
}

TEST_F(CorsTest, ForcedFailuresStayReadableToThePage) {
    add_rule({{"path", "/api/v1/auth/me"}, {"status", 503}});
    const Answer a = get("/api/v1/auth/me", {{"Origin", kPageOrigin}});
    EXPECT_EQ(a.status, 503);
    // Without this header the browser would hide the 503 from the page's script and report only a
    // failed request.
    EXPECT_EQ(a.header("Access-Control-Allow-Origin"), kPageOrigin);
}

}  // namespace
}  // namespace kx::cloud::testing
