/*
 * Asks one shared constant policy, built from the service's own origin and one page origin, to
 * judge origins and answer preflights, with no server running. The replies are plain values, so
 * status, body text and headers are checked directly, headers through one lookup helper.
 */
#include <gtest/gtest.h>

#include "origin_policy.hpp"

namespace kx::cloud {
namespace {

const OriginPolicy kPolicy("https://127.0.0.2:8443", "kalvendrix://app.localhost");

// An absent header reads as an empty string, which is how the tests below assert that no CORS
// header was sent. Names must match exactly, case included.
std::string header(const Reply& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return {};
}

TEST(OriginPolicyTest, OnlyThePageOriginCallsAcrossOrigins) {
    using V = OriginPolicy::Verdict;
    // The refused rows are near misses in scheme, host suffix or port (8444 against 8443), so a
    // prefix or host-only comparison would fail here.
    const struct {
        const char* origin;
        V verdict;
    } cases[] = {
        {"", V::NoOrigin},
        {"https://127.0.0.2:8443", V::SameOrigin},
        {"kalvendrix://app.localhost", V::CrossOriginAllowed},
        {"http://app.localhost", V::Refused},
        {"kalvendrix://app.localhost.evil.example", V::Refused},
        {"https://127.0.0.2:8444", V::Refused},
        {"null", V::Refused},
    };
    for (const auto& c : cases) EXPECT_EQ(kPolicy.judge(c.origin), c.verdict) << c.origin;
}

TEST(OriginPolicyTest, ThePreflightAllowsEveryCustomHeaderWithCredentials) {
    const Reply r = kPolicy.preflight("kalvendrix://app.localhost", "POST");
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "kalvendrix://app.localhost");
    EXPECT_EQ(header(r, "Access-Control-Allow-Credentials"), "true");
    const std::string allowed = header(r, "Access-Control-Allow-Headers");
    for (const char* h : {"Content-Type", "Authorization", "X-Organization-Id", "X-Branch-Id", "X-Kalvendrix-Client",
                          "Idempotency-Key", "X-Retail-Unlock-Code"})
        EXPECT_NE(allowed.find(h), std::string::npos) << h;
    for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        EXPECT_NE(header(r, "Access-Control-Allow-Methods").find(m), std::string::npos) << m;
}

TEST(OriginPolicyTest, AForeignPreflightIsRefusedWithoutCorsHeaders) {
    const Reply r = kPolicy.preflight("https://evil.example", "POST");
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(r.body.find("CORS_FORBIDDEN"), std::string::npos);
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "");

    // The service's own origin passes with 204 but needs no allow-origin header. TRACE comes from
    // the allowed page origin, so its 405 is due to the method alone.
    Reply same = kPolicy.preflight("https://127.0.0.2:8443", "POST");
    EXPECT_EQ(same.status, 204);
    EXPECT_EQ(header(same, "Access-Control-Allow-Origin"), "");
    EXPECT_EQ(kPolicy.preflight("kalvendrix://app.localhost", "TRACE").status, 405);
}

}  // namespace
}  // namespace kx::cloud
