/*
 * Exercises the /_test controls of a running service from the outside: rules that delay, drop or
 * replace answers, the request log, and the reset. Most tests install a rule, call an ordinary API
 * path and judge the effect by status, error code, delivered mail or log entry. Rules, log and
 * settings live in the service and are shared by the calls of a test, so the order of steps
 * matters: a rule has to exist before the call it should affect, and the log is cleared before
 * entries are counted. The last test starts its own process without the controls and expects their
 * paths to answer 404.
 */
#include "service_fixture.hpp"

#include <chrono>

namespace kx::cloud::testing {
namespace {

using TestControlsTest = CloudTest;

TEST_F(TestControlsTest, ADelayHoldsOnlyTheMatchingPath) {
    add_rule({{"path", "/api/v1/app/version"}, {"delayMs", 700}});
    // Times the whole request. The steady clock does not follow wall-clock changes, and the cast
    // to milliseconds rounds down, so 700.9 ms counts as 700 and still meets the lower bound.
    const auto timed = [&](const std::string& path) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(get(path).status, 200);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    EXPECT_GE(timed("/api/v1/app/version"), 700);
    EXPECT_LT(timed("/login"), 700);
}

TEST_F(TestControlsTest, ADroppedConnectionGivesNoAnswerBeforeOrAfterTheWork) {
    const nlohmann::json account = {{"name", "Drop Test"}, {"email", "drop@example.com"}, {"password", "Drop@2025x"}};
    // Dropping "before" cuts the connection ahead of the handler, so no mail goes out. The helper
    // reports a missing answer as status 0. The count of 1 uses this rule up here, so it cannot
    // also catch the next registration.
    add_rule({{"path", "/api/v1/auth/register"}, {"drop", "before"}, {"times", 1}});
    EXPECT_EQ(post("/api/v1/auth/register", account).status, 0);
    EXPECT_TRUE(mail_to("drop@example.com").empty());

    // Dropping "after" lets the registration finish and loses only its answer. The single mail
    // shows the work was done, and the third post, which no rule catches, meets the existing
    // account.
    add_rule({{"path", "/api/v1/auth/register"}, {"method", "POST"}, {"drop", "after"}, {"times", 1}});
    EXPECT_EQ(post("/api/v1/auth/register", account).status, 0);
    EXPECT_EQ(mail_to("drop@example.com").size(), 1u);
    EXPECT_EQ(post("/api/v1/auth/register", account).error()["code"], "EMAIL_EXISTS");

    const auto log = request_log();
    int dropped = 0;
    // Dropped requests are logged too. Of the three registrations two were cut, so the sum is 2.
    for (const auto& entry : log) dropped += entry["dropped"].get<bool>() ? 1 : 0;
    EXPECT_EQ(dropped, 2);
}

TEST_F(TestControlsTest, ForcedAnswersReplaceTheRealOneForTheirCount) {
    add_rule({{"path", "/api/v1/auth/me"}, {"status", 401}, {"code", "SESSION_STALE"}, {"message", "Stale"}, {"times", 1}});
    // No status is given here: the code RATE_LIMITED alone leads to 429. Without "times" the rule
    // stays in force until it is deleted.
    add_rule({{"path", "/api/v1/organizations/"}, {"match", "prefix"}, {"code", "RATE_LIMITED"},
              {"details", {{"retryAfterSec", 61}}}});
    add_rule({{"path", "/api/v1/app/version"}, {"status", 502}, {"body", "<html>upstream down</html>"}});

    const Answer stale = get("/api/v1/auth/me");
    EXPECT_EQ(stale.status, 401);
    // The whole object is compared, so "details" must be present as null when the rule names none.
    EXPECT_EQ(stale.json, nlohmann::json({{"error", {{"code", "SESSION_STALE"}, {"message", "Stale"}, {"details", nullptr}}}}));
    EXPECT_EQ(get("/api/v1/auth/me").error()["code"], "UNAUTHORIZED");  // the rule ran out

    const Answer limited = get("/api/v1/organizations/list");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.error()["details"]["retryAfterSec"], 61);

    const Answer html = get("/api/v1/app/version");
    EXPECT_EQ(html.status, 502);
    EXPECT_EQ(html.body, "<html>upstream down</html>");
    EXPECT_TRUE(html.json.is_null());
    EXPECT_EQ(html.header("Content-Type"), "text/html; charset=utf-8");

    // The 502 rule has no count and would go on answering. Deleting the rules brings the real
    // version answer back.
    ASSERT_EQ(send("DELETE", "/_test/rules").status, 200);
    EXPECT_EQ(get("/api/v1/app/version").status, 200);
}

TEST_F(TestControlsTest, TheRequestLogShowsWhatWasSentButNoSecret) {
    // Clears the log so that it holds exactly the three calls below: sign-in, form post,
    // organization switch. The fixed indexes 0 to 2 depend on this.
    ASSERT_EQ(send("DELETE", "/_test/requests").status, 200);
    const auto tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    const std::string access = tokens["accessToken"];
    // A form-encoded body must not leak through the query either.
    send_raw("POST", "/api/v1/auth/login", "email=owner%40sharmastores.example&password=Sharma%402025",
             "application/x-www-form-urlencoded");
    httplib::Headers headers = bearer(access);
    headers.emplace("X-Organization-Id", kShopId);
    headers.emplace("X-Branch-Id", "all");
    headers.emplace("Idempotency-Key", "log-key-1");
    post("/api/v1/organizations/switch", {{"organizationId", kShopId}}, headers);

    const auto log = request_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["path"], "/api/v1/auth/login");
    EXPECT_EQ(log[0]["headers"]["x-kalvendrix-client"], "native");
    EXPECT_EQ(log[0]["status"], 200);
    const auto& last = log[2];
    EXPECT_EQ(last["headers"]["x-organization-id"], kShopId);
    EXPECT_EQ(last["headers"]["x-branch-id"], "all");
    EXPECT_EQ(last["headers"]["idempotency-key"], "log-key-1");
    // rfind with position 0 can match only at the start, so a result of 0 means the value begins
    // with this prefix.
    EXPECT_EQ(last["headers"]["authorization"].get<std::string>().rfind("Bearer [redacted:", 0), 0u);
    EXPECT_EQ(nlohmann::json::parse(last["body"].get<std::string>())["organizationId"], kShopId);

    // Searching the dump of the whole log finds a secret in whichever field it turns up. The
    // form-encoded spelling of the password is listed separately because it differs from the plain
    // text.
    const std::string all = log.dump();
    for (const std::string& secret : {std::string(kOwnerPassword), std::string("Sharma%402025"), access,
                                      tokens["refreshToken"].get<std::string>()})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // "since" excludes the given number: asking from the second entry's seq leaves just the third.
    EXPECT_EQ(get("/_test/requests?since=" + std::to_string(log[1]["seq"].get<int>())).data().size(), 1u);
}

TEST_F(TestControlsTest, ResetPutsTheSeededStateBack) {
    // From here to the version check the test changes accounts, mail, rules, settings and the app
    // version, so that the reset has something to undo in each of them.
    ASSERT_EQ(post("/api/v1/auth/register", {{"name", "Temp"}, {"email", "temp@example.com"}, {"password", "Temp@2025"}}).status,
              201);
    add_rule({{"path", "/login"}, {"status", 500}});
    put_settings({{"accessTokenTtlSec", 5}, {"rotateRefreshTokens", false}});
    ASSERT_EQ(send("PUT", "/_test/app-version", nlohmann::json{{"desktop", {{"latest", "1.1.0"}, {"minRequired", "1.0.5"},
                                                                           {"notes", "Faster billing"}}}})
                  .status,
              200);
    const auto desktop = get("/api/v1/app/version").data()["desktop"];
    EXPECT_EQ(desktop, nlohmann::json({{"latest", "1.1.0"}, {"minRequired", "1.0.5"}, {"notes", "Faster billing"}}));

    ASSERT_EQ(post("/_test/reset", nlohmann::json::object()).status, 200);
    EXPECT_EQ(get("/login").status, 200);
    // The log may be empty or may already hold the /login call made after the reset. An older
    // entry in first place would mean the log was kept.
    EXPECT_TRUE(request_log().empty() || request_log()[0]["path"] == "/login");
    EXPECT_TRUE(mail_to("temp@example.com").empty());
    // A second 201 for the same address shows that the account is gone, since a kept one would be
    // refused as existing.
    EXPECT_EQ(post("/api/v1/auth/register", {{"name", "Temp"}, {"email", "temp@example.com"}, {"password", "Temp@2025"}}).status,
              201);
    const auto settings = get("/_test/settings").data();
    EXPECT_EQ(settings["accessTokenTtlSec"], 900);
    EXPECT_EQ(settings["rotateRefreshTokens"], true);
    EXPECT_EQ(get("/api/v1/app/version").data()["desktop"]["minRequired"], "1.0.0");
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}}).status, 200);
}

TEST(TestControlsOffTest, AServiceStartedNormallyHasNoControls) {
    CloudProcess plain(false);
    httplib::SSLClient client(plain.host(), plain.port());
    client.set_ca_cert_path(plain.certificate().c_str());
    client.enable_server_certificate_verification(true);
    for (const char* path : {"/_test/reset", "/_test/rules"}) {
        auto answer = client.Post(path, "{\"path\":\"/login\",\"status\":500}", "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << path;
    }
    // The bodies posted above would be a valid rule turning /login into a 500. The 200 shows that
    // it was not taken up.
    auto login = client.Get("/login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_EQ(client.Get("/_test/requests")->status, 404);
}

}  // namespace
}  // namespace kx::cloud::testing
