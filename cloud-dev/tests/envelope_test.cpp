/*
 * Exercises over HTTP the conventions shared by the service's routes: a reply holds either data or
 * an error with code, message and details, and the checks read both through Answer. Other tests
 * cover the login rate limit, the pages and installer, and the desktop update feed. The order
 * inside a test matters, since the service keeps state between requests: ten failed logins lead to
 * the refusal, and the feed is asked before and after files are put in its folder. The clock is
 * moved through the settings rather than by waiting.
 */
#include "service_fixture.hpp"
#include "files.hpp"

namespace kx::cloud::testing {
namespace {

using EnvelopeTest = CloudTest;

TEST_F(EnvelopeTest, SuccessWrapsDataAndFailureCarriesCodeMessageAndDetails) {
    const Answer version = get("/api/v1/app/version");
    ASSERT_EQ(version.status, 200);
    // A single top-level key means nothing, an error included, stands beside data.
    EXPECT_EQ(version.json.size(), 1u);
    EXPECT_TRUE(version.data()["desktop"]["latest"].is_string());
    EXPECT_EQ(version.header("Cache-Control"), "no-store");

    // The rows fail for different reasons: an unknown path, a known path with the wrong method,
    // JSON cut short, valid JSON that is not an object, and no sign-in. The cut-off body is why
    // the requests go through send_raw as plain text.
    const struct {
        std::string method;
        std::string path;
        std::string body;
        int status;
        const char* code;
    } cases[] = {
        {"GET", "/api/v1/nothing-here", "", 404, "NOT_FOUND"},
        {"DELETE", "/api/v1/auth/me", "", 405, "METHOD_NOT_ALLOWED"},
        {"POST", "/api/v1/auth/login", "{\"email\":", 400, "VALIDATION_ERROR"},
        {"POST", "/api/v1/auth/login", "[1,2]", 400, "VALIDATION_ERROR"},
        {"GET", "/api/v1/auth/me", "", 401, "UNAUTHORIZED"},
    };
    for (const auto& c : cases) {
        const Answer a = send_raw(c.method, c.path, c.body, "application/json");
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path;
        ASSERT_TRUE(a.json.is_object()) << a.body;
        EXPECT_FALSE(a.json.contains("data"));
        EXPECT_EQ(a.error()["code"], c.code) << a.body;
        EXPECT_TRUE(a.error()["message"].is_string());
        EXPECT_TRUE(a.error().contains("details"));
    }
}

TEST_F(EnvelopeTest, ValidationDetailsNameEachFieldTheWayThePagesReadThem) {
    const Answer a = post("/api/v1/auth/register", {{"email", "not-an-email"}, {"password", "short"}, {"phone", "12345"}});
    ASSERT_EQ(a.status, 400) << a.body;
    EXPECT_EQ(a.error()["code"], "VALIDATION_ERROR");
    // Issues are keyed by the first element of their path, so the checks do not depend on their
    // order. The request leaves out name, which is reported as received undefined.
    std::map<std::string, nlohmann::json> by_field;
    for (const auto& issue : a.error()["details"]) by_field[issue["path"][0]] = issue;
    EXPECT_EQ(by_field["name"]["code"], "invalid_type");
    EXPECT_EQ(by_field["name"]["received"], "undefined");
    EXPECT_EQ(by_field["email"]["code"], "invalid_format");
    EXPECT_EQ(by_field["password"]["code"], "too_small");
    EXPECT_EQ(by_field["password"]["origin"], "string");
    EXPECT_EQ(by_field["phone"]["message"], "Enter a 10-digit mobile number");
}

TEST_F(EnvelopeTest, RepeatedWrongPasswordsAreRateLimitedWithRetryAfter) {
    const nlohmann::json wrong = {{"email", kOwnerEmail}, {"password", "Wrong@2025"}};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(post("/api/v1/auth/login", wrong).error()["code"], "INVALID_CREDENTIALS");
    // The eleventh attempt has the right password and is still refused, so a correct password does
    // not lift the limit.
    const Answer limited = post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}});
    ASSERT_EQ(limited.status, 429) << limited.body;
    EXPECT_EQ(limited.error()["code"], "RATE_LIMITED");
    const int retry = limited.error()["details"]["retryAfterSec"];
    EXPECT_GT(retry, 0);
    // The wait is at most 900 seconds, which is why moving the clock by 901 below is enough to
    // clear it.
    EXPECT_LE(retry, 900);
    EXPECT_EQ(limited.header("Retry-After"), std::to_string(retry));

    // The window slides: once it has passed the right password works again.
    put_settings({{"clockOffsetSec", 901}});
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}}).status, 200);
}

TEST_F(EnvelopeTest, TheBuiltPagesAndTheInstallerAreServedAtTheServiceOrigin) {
    const Answer login = get("/login");
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(login.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(get("/definitely/not/a/page").status, 404);
    EXPECT_EQ(get("/login/../../../etc/passwd").status, 404);

    const Answer installer = get("/downloads/kalvendrix-setup.exe?v=1.0.3");
    ASSERT_EQ(installer.status, 200);
    EXPECT_EQ(installer.header("Content-Disposition"), "attachment; filename=\"kalvendrix-setup.exe\"");
    EXPECT_NE(installer.body.find("1.0.3"), std::string::npos);
}

TEST_F(EnvelopeTest, TheDesktopUpdateFeedOffersThePublishedReleaseToOlderBuildsOnly) {
    EXPECT_EQ(get("/api/desktop-updates/linux/x86_64/1.0.2").status, 204) << "nothing published";

    const std::filesystem::path folder = cloud().data_dir() / "desktop-updates";
    std::filesystem::create_directories(folder);
    const nlohmann::json published = {{"version", "1.0.3"},
                                      {"url", "/downloads/desktop-updates/kalvendrix-1.0.3"},
                                      {"signature", "c2ln"},
                                      {"manifest", "{\"version\":\"1.0.3\"}"},
                                      {"manifestSignature", "bWFu"}};
    // The file name joins the platform and architecture that are separate segments of the feed's
    // address, linux/x86_64.
    ASSERT_TRUE(write_file_atomically(folder / "linux-x86_64.json", published.dump(), 0600));
    ASSERT_TRUE(write_file_atomically(folder / "kalvendrix-1.0.3", "new build", 0600));

    const Answer offered = get("/api/desktop-updates/linux/x86_64/1.0.2");
    ASSERT_EQ(offered.status, 200) << offered.body;
    const nlohmann::json offer = nlohmann::json::parse(offered.body)["data"];
    EXPECT_EQ(offer["manifest"], published["manifest"]);
    EXPECT_EQ(offer["manifestSignature"], "bWFu");
    // The published url is a bare path but the offer gives a full https one; it is cut back at
    // /downloads/ because get takes a path.
    const std::string url = offer["url"];
    ASSERT_TRUE(url.starts_with("https://")) << url;
    EXPECT_EQ(get(url.substr(url.find("/downloads/"))).body, "new build");

    // The same version, the same with a leading v, and a newer one get no offer.
    for (const char* current : {"1.0.3", "v1.0.3", "2.0.0"}) {
        EXPECT_EQ(get(std::string("/api/desktop-updates/linux/x86_64/") + current).status, 204) << current;
    }
    EXPECT_EQ(get("/api/desktop-updates/linux/aarch64/1.0.2").status, 204) << "published for x86_64 only";
    EXPECT_EQ(get("/downloads/desktop-updates/..%2Flinux-x86_64.json").status, 404);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kx::cloud::testing
