/*
 * Follows a session from sign-in to its end: passwords, the second factor, token refresh, expiry,
 * sign-out, organisation choice and Google sign-in. The shell's client header gets tokens in the
 * body, while a sign-in without it gets a cookie, and the tests cover both. Time is moved with the
 * clockOffsetSec setting instead of waiting, and the fixture's reset before each test puts the
 * settings and accounts back. Most refusals are checked by their error code, since several of them
 * share a status.
 */
#include "service_fixture.hpp"

#include <regex>

namespace kx::cloud::testing {
namespace {

using SessionTest = CloudTest;

// Marks a request as coming from the shell; without it a sign-in is answered as for a browser.
const httplib::Headers kNative = {{"X-Kalvendrix-Client", "native"}};

TEST_F(SessionTest, SignInRefusalsNameTheirReason) {
    // Leaves an account whose address is not yet verified, which the EMAIL_NOT_VERIFIED case below
    // needs.
    ASSERT_EQ(post("/api/v1/auth/register", {{"name", "New Person"}, {"email", "new@example.com"}, {"password", "New@2025x"}})
                  .status,
              201);
    const struct {
        nlohmann::json body;
        int status;
        const char* code;
    } cases[] = {
        {{{"email", kOwnerEmail}, {"password", "Wrong@2025"}}, 401, "INVALID_CREDENTIALS"},
        {{{"email", "nobody@example.com"}, {"password", "Wrong@2025"}}, 401, "INVALID_CREDENTIALS"},
        {{{"email", kOwnerEmail}}, 400, "VALIDATION_ERROR"},
        {{{"email", "new@example.com"}, {"password", "New@2025x"}}, 403, "EMAIL_NOT_VERIFIED"},
        {{{"mfaToken", "made-up"}, {"totpCode", "123456"}}, 401, "MFA_TOKEN_EXPIRED"},
    };
    // A wrong password and an unknown address must give the same status and code, so the answer
    // does not tell which addresses have accounts. The unverified account is refused even though
    // its password is right.
    for (const auto& c : cases) {
        const Answer a = post("/api/v1/auth/login", c.body, kNative);
        EXPECT_EQ(a.status, c.status) << c.body;
        EXPECT_EQ(a.error()["code"], c.code) << a.body;
    }
}

TEST_F(SessionTest, TheShellGetsTokensAndABrowserGetsAnHttpOnlyCookie) {
    const Answer native = post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}}, kNative);
    ASSERT_EQ(native.status, 200) << native.body;
    const auto& tokens = native.data()["native"];
    EXPECT_EQ(tokens["accessExpiresIn"], 900);
    // The shell gets its tokens in the body only, so no cookie may come with them.
    EXPECT_TRUE(native.header("Set-Cookie").empty());
    EXPECT_EQ(native.data()["user"]["organizationMembers"][0]["organizationId"], kShopId);
    const Answer me = get("/api/v1/auth/me", bearer(tokens["accessToken"]));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.data()["email"], kOwnerEmail);
    EXPECT_EQ(me.data()["organizationMembers"][0]["role"], "OWNER");

    const Answer browser = post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}});
    ASSERT_EQ(browser.status, 200);
    EXPECT_FALSE(browser.data().contains("native"));
    const std::string cookie = browser.header("Set-Cookie");
    for (const char* attribute : {"HttpOnly", "Secure", "SameSite=Lax", "Path=/"})
        EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute;
    // Keeps the name=value part before the first semicolon, which is all a browser sends back; the
    // attributes are meant for the browser itself.
    const std::string pair = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(get("/api/v1/auth/me", {{"Cookie", pair}}).data()["name"], "Rajesh Sharma");
    EXPECT_EQ(get("/api/auth/session", {{"Cookie", pair}}).data()["activeOrganizationId"], kShopId);

    const Answer probe = post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}, {"probe", true}});
    // Compares the whole object, so a probe may answer whether a code is needed and nothing more:
    // no user, no tokens and, as checked next, no cookie.
    EXPECT_EQ(probe.data(), nlohmann::json({{"requiresTotp", false}}));
    EXPECT_TRUE(probe.header("Set-Cookie").empty());
}

TEST_F(SessionTest, ASecondFactorNeedsTheAuthenticatorCodeOnce) {
    const Answer enabled = post("/_test/totp", {{"email", kCashierEmail}});
    ASSERT_EQ(enabled.status, 200);
    const Answer step = post("/api/v1/auth/login", {{"email", kCashierEmail}, {"password", kCashierPassword}}, kNative);
    ASSERT_EQ(step.data()["requiresTotp"], true);
    const std::string mfa = step.data()["mfaToken"];
    // The right password alone earns only the token for the next step.
    EXPECT_FALSE(step.data().contains("native"));

    // A wrong code does not end the step: the same mfaToken succeeds below with the right one.
    const Answer wrong = post("/api/v1/auth/login", {{"mfaToken", mfa}, {"totpCode", "000000"}}, kNative);
    EXPECT_EQ(wrong.error()["code"], "INVALID_TOTP");
    const std::string code = get("/_test/totp?email=" + std::string(kCashierEmail)).data()["code"];
    // Turns a code such as 123456 into "123 456", which must be accepted as well.
    const std::string spaced = code.substr(0, 3) + " " + code.substr(3);
    const Answer done = post("/api/v1/auth/login", {{"mfaToken", mfa}, {"totpCode", spaced}}, kNative);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_TRUE(done.data()["native"]["accessToken"].is_string());
    // The code may still be current, but the finished step has used up its token, so the error is
    // about the token and not the code.
    EXPECT_EQ(post("/api/v1/auth/login", {{"mfaToken", mfa}, {"totpCode", code}}, kNative).error()["code"],
              "MFA_TOKEN_EXPIRED");

    // A step left open too long, or guessed at too often, has to start again.
    const std::string late = post("/api/v1/auth/login", {{"email", kCashierEmail}, {"password", kCashierPassword}})
                                 .data()["mfaToken"];
    // 301 seconds is just over five minutes. The code sent is wrong as well, yet the answer must
    // be the expired step, so age is judged before the code.
    put_settings({{"clockOffsetSec", 301}});
    EXPECT_EQ(post("/api/v1/auth/login", {{"mfaToken", late}, {"totpCode", "000000"}}).error()["code"],
              "MFA_TOKEN_EXPIRED");
    // Put back before the next step starts, so that neither it nor the code fetched for it is
    // affected by the shifted clock.
    put_settings({{"clockOffsetSec", 0}});
    const std::string guessed = post("/api/v1/auth/login", {{"email", kCashierEmail}, {"password", kCashierPassword}})
                                    .data()["mfaToken"];
    // Five wrong codes close the step. The right code is fetched afterwards and still refused,
    // which shows that it is the token that has ended.
    for (int i = 0; i < 5; ++i) post("/api/v1/auth/login", {{"mfaToken", guessed}, {"totpCode", "000000"}});
    const std::string now = get("/_test/totp?email=" + std::string(kCashierEmail)).data()["code"];
    EXPECT_EQ(post("/api/v1/auth/login", {{"mfaToken", guessed}, {"totpCode", now}}).error()["code"], "MFA_TOKEN_EXPIRED");
}

TEST_F(SessionTest, RefreshRotatesOrKeepsTheRefreshTokenAsConfigured) {
    auto tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    const std::string first = tokens["refreshToken"];
    // After the reset rotation is on, so a refresh hands out a new refresh token along with a new
    // access token.
    const Answer rotated = post("/api/v1/auth/refresh", {{"refreshToken", first}}, kNative);
    ASSERT_EQ(rotated.status, 200) << rotated.body;
    const std::string second = rotated.data()["refreshToken"];
    EXPECT_NE(second, first);
    EXPECT_NE(rotated.data()["accessToken"], tokens["accessToken"]);
    EXPECT_EQ(get("/api/v1/auth/me", bearer(rotated.data()["accessToken"])).status, 200);

    // Two requests refreshing at once both succeed; the replaced token stops working shortly after.
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", first}}).status, 200);
    // The replaced token worked a moment ago and is refused 31 seconds later, while its successor
    // goes on working.
    put_settings({{"clockOffsetSec", 31}});
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", first}}).error()["code"], "INVALID_REFRESH");
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", second}}).status, 200);

    // Turns rotation off and sets the clock back together, so the new sign-in happens at normal
    // time.
    put_settings({{"rotateRefreshTokens", false}, {"clockOffsetSec", 0}});
    tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    const Answer kept = post("/api/v1/auth/refresh", {{"refreshToken", tokens["refreshToken"]}});
    EXPECT_EQ(kept.data()["refreshToken"], tokens["refreshToken"]);
    // Without rotation the same token comes back and can be used again.
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", tokens["refreshToken"]}}).status, 200);

    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", "made-up"}}).error()["code"], "INVALID_REFRESH");
}

TEST_F(SessionTest, AccessTokensExpire) {
    // Set before signing in, because the lifetime is reported with the tokens at that point.
    put_settings({{"accessTokenTtlSec", 60}});
    const auto tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    EXPECT_EQ(tokens["accessExpiresIn"], 60);
    EXPECT_EQ(get("/api/v1/auth/me", bearer(tokens["accessToken"])).status, 200);
    // One second past the 60-second lifetime. The access token is refused, but the refresh token
    // outlives it, so the shell can carry on without a new sign-in.
    put_settings({{"clockOffsetSec", 61}});
    const Answer expired = get("/api/v1/auth/me", bearer(tokens["accessToken"]));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.error()["code"], "UNAUTHORIZED");
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", tokens["refreshToken"]}}).status, 200);
}

TEST_F(SessionTest, SigningOutEndsTheTokensAndTheCookie) {
    const auto tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    // The access token goes in the header and the refresh token in the body, and the checks below
    // want both ended.
    EXPECT_EQ(post("/api/v1/auth/logout", {{"refreshToken", tokens["refreshToken"]}}, bearer(tokens["accessToken"])).status,
              200);
    EXPECT_EQ(get("/api/v1/auth/me", bearer(tokens["accessToken"])).status, 401);
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", tokens["refreshToken"]}}).error()["code"], "INVALID_REFRESH");

    const Answer browser = post("/api/auth/callback/credentials", {{"email", kOwnerEmail}, {"password", kOwnerPassword}});
    const std::string cookie = browser.header("Set-Cookie").substr(0, browser.header("Set-Cookie").find(';'));
    const Answer out = post("/api/auth/signout", nlohmann::json::object(), {{"Cookie", cookie}});
    // Max-Age=0 tells the browser to drop the cookie.
    EXPECT_NE(out.header("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // Sends the old cookie all the same, so the session must have ended in the service and not
    // just in the browser. The code is SESSION_STALE, unlike the UNAUTHORIZED of an expired access
    // token.
    const Answer stale = get("/api/v1/auth/me", {{"Cookie", cookie}});
    EXPECT_EQ(stale.status, 401);
    EXPECT_EQ(stale.error()["code"], "SESSION_STALE");
    // The session route reports the signed-out state as a null user.
    EXPECT_EQ(get("/api/auth/session", {{"Cookie", cookie}}).data()["user"], nullptr);
}

TEST_F(SessionTest, OrganisationsListSwitchAndBranchesFollowTheMembership) {
    const auto cashier = bearer(sign_in_native(kCashierEmail, kCashierPassword)["accessToken"]);
    const Answer list = get("/api/v1/organizations/list", cashier);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.data()["activeOrganizationId"], kShopId);
    const auto& shop = list.data()["organizations"][0];
    EXPECT_EQ(shop["name"], "Sharma Stores");
    EXPECT_EQ(shop["role"], "CASHIER");
    EXPECT_EQ(shop["businessType"], "SHOPKEEPER");
    EXPECT_EQ(shop["linkedStaff"]["access"]["canBill"], true);

    // An organisation the user is not a member of is refused, even for a signed-in user.
    EXPECT_EQ(post("/api/v1/organizations/switch", {{"organizationId", "not-mine"}}, cashier).status, 403);
    const Answer switched = post("/api/v1/organizations/switch", {{"organizationId", kShopId}, {"returnTo", "/shop"}}, cashier);
    // The requested "/shop" is not simply echoed: for this cashier the answer leads to the
    // dashboard.
    EXPECT_EQ(switched.data()["redirectTo"], "/dashboard");
    EXPECT_EQ(switched.data()["organization"]["id"], kShopId);

    const Answer branches = get("/api/v1/shop/branches?config=1", cashier);
    EXPECT_EQ(branches.data()["branches"].size(), 2u);
    // The cashier still sees both branches listed but is locked to the main one; only the owner
    // may view them all together.
    EXPECT_EQ(branches.data()["lockedBranchId"], kMainBranchId);
    EXPECT_EQ(branches.data()["canViewAllBranches"], false);
    const auto owner = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", owner).data()["canViewAllBranches"], true);
    // Copied from plain bearer headers on purpose. Headers is a multimap, so adding to a set that
    // already names an organisation would send two values.
    auto other_org = owner;
    other_org.emplace("X-Organization-Id", "someone-elses");
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", other_org).error()["code"], "FORBIDDEN");
    // The configuration is how a page learns its branches, so a branch it still holds from
    // before never locks it out (calls that work in a branch refuse one: branch_test.cpp).
    auto bad_branch = owner;
    bad_branch.emplace("X-Branch-Id", "nowhere");
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", bad_branch).data()["branches"].size(), 2u);
}

TEST_F(SessionTest, GoogleSignInEndsInASingleUseCode) {
    // The callback is percent-encoded because it is a path inside a query; it decodes to
    // /shop/invoices.
    const Answer start = get("/api/v1/auth/google/native/start?callbackUrl=%2Fshop%2Finvoices&platform=desktop");
    ASSERT_EQ(start.status, 302);
    const std::string consent_page = start.header("Location");
    // Skips the six characters of "state=" and takes the rest, so this relies on state being the
    // last parameter of the address.
    const std::string state = consent_page.substr(consent_page.find("state=") + 6);
    EXPECT_EQ(get(consent_page).status, 200);

    // The consent page posts a form, hence send_raw with a form content type in place of the JSON
    // helpers. The values are joined without escaping.
    const auto decide = [&](const std::string& s, const std::string& decision, const std::string& email) {
        return send_raw("POST", "/api/v1/auth/google/consent",
                        "state=" + s + "&decision=" + decision + "&email=" + email,
                        "application/x-www-form-urlencoded");
    };
    const Answer allowed = decide(state, "allow", kOwnerEmail);
    ASSERT_EQ(allowed.status, 303);
    // The client library hands Location over percent-decoded.
    const std::string done = allowed.header("Location");
    // The match results point into done, which therefore has to be a named string that outlives
    // them.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(done, m, std::regex(R"(/auth/google/native/done\?code=([^&]+)&callbackUrl=/shop/invoices)")))
        << done;
    const std::string code = m[1];

    const Answer exchanged = post("/api/v1/auth/google/native/exchange", {{"code", code}}, kNative);
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    EXPECT_EQ(get("/api/v1/auth/me", bearer(exchanged.data()["native"]["accessToken"])).data()["email"], kOwnerEmail);
    // A used code gets 409 and its own error, while a made-up one gets INVALID_TOKEN, so the
    // service has to remember codes it has already exchanged.
    const Answer reused = post("/api/v1/auth/google/native/exchange", {{"code", code}}, kNative);
    EXPECT_EQ(reused.status, 409);
    EXPECT_EQ(reused.error()["code"], "EXCHANGE_ALREADY_USED");
    EXPECT_EQ(post("/api/v1/auth/google/native/exchange", {{"code", "made-up"}}).error()["code"], "INVALID_TOKEN");

    // The state is single-use too, and the outcomes reach the done page as error names.
    EXPECT_NE(decide(state, "allow", kOwnerEmail).header("Location").find("error=invalid_state"), std::string::npos);
    // A decision uses up its state, so each further case below starts a sign-in of its own.
    const auto fresh_state = [&](const std::string& callback) {
        const std::string loc = get("/api/v1/auth/google/native/start?platform=desktop&callbackUrl=" + callback).header("Location");
        return loc.substr(loc.find("state=") + 6);
    };
    EXPECT_NE(decide(fresh_state("%2Fdashboard"), "deny", "").header("Location").find("error=access_denied"),
              std::string::npos);
    // The callback decodes to //evil.example, which a browser reads as another host, so /dashboard
    // takes its place. Allowing this unknown address also creates the account that the last check
    // signs in to.
    const std::string unsafe = decide(fresh_state("%2F%2Fevil.example"), "allow", "new.google@example.com").header("Location");
    EXPECT_NE(unsafe.find("callbackUrl=/dashboard"), std::string::npos) << unsafe;
    // An unknown platform is refused at the start, before any state is given out.
    EXPECT_EQ(get("/api/v1/auth/google/native/start?platform=toaster").status, 400);

    // A new Google account has no password: the password sign-in says so.
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", "new.google@example.com"}, {"password", "Any@2025x"}}).error()["code"],
              "OAUTH_NO_PASSWORD");
}

}  // namespace
}  // namespace kx::cloud::testing
