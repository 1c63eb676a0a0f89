// Serving the local origin from a packed table: lookup order, content types and headers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bundle/app_config.hpp"
#include "bundle/asset_store.hpp"
#include "bundle/packer/packing.hpp"

namespace kx::bundle {
const AssetTable& fixture_asset_table();
}

namespace {

using kx::bundle::AssetAnswer;

// Built on the first call and kept until the process ends, so the reference stays valid in every
// test. It uses the application's own policy, which is why the tests below can compare served
// headers with app_config().
const kx::bundle::AssetStore& fixture_store() {
    static const auto store =
        kx::bundle::make_asset_store(kx::bundle::fixture_asset_table(), kx::bundle::app_config().content_security_policy);
    return *store;
}

// Opened in binary mode so that line ends reach the comparison unchanged. A file that can't be
// opened gives an empty string, not an error, so a wrong key shows up as a body mismatch. The key
// brings its own leading slash.
std::string fixture_file(const std::string& key) {
    std::ifstream in(std::string(KX_FIXTURE_SITE) + key, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the first header with exactly this name, case included, or null when there is none. The
// pointer leads into the answer's own list, so the answer has to outlive it.
const std::string* header(const AssetAnswer& a, const std::string& name) {
    for (const auto& [n, v] : a.headers)
        if (n == name) return &v;
    return nullptr;
}

struct ServeCase {
    const char* uri;
    const char* key;
    const char* content_type;
};

// GoogleTest finds this through argument-dependent lookup and prints the address for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << '"' << c.uri << '"'; }

class Serving : public testing::TestWithParam<ServeCase> {};

// Runs once for each row of the table below. The key in the answer tells which stored file was
// chosen, and the body is then compared with that file on disk, so a right key with wrong content
// fails as well.
TEST_P(Serving, AnswersFromTheExpectedKey) {
    const ServeCase& c = GetParam();
    const AssetAnswer a = fixture_store().answer(c.uri);
    EXPECT_EQ(a.key, c.key);
    EXPECT_EQ(a.content_type, c.content_type);
    EXPECT_EQ(a.body, fixture_file(c.key)) << "the body is the stored file, decompressed";

    // The suffix is taken from the key, not from the requested address: "/login" has no suffix,
    // yet it is answered from "/login/index.html" and must carry the policy.
    const bool page = std::string(c.key).ends_with(".html");
    EXPECT_EQ(header(a, "Content-Security-Policy") != nullptr, page) << "the policy goes with pages only";
    const std::string* allow = header(a, "Access-Control-Allow-Origin");
    // Stops the test here when the header is missing, since the next line dereferences the
    // pointer.
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(*allow, kx::bundle::app_config().local_origin()) << "never a wildcard";
}

// The rows cover an empty path, the trailing slash, cutting of query and fragment, and
// percent-decoding, where "%62rand" reads as "brand". The two brand and logo images expect a type
// that contradicts their extension, because the type follows the content. Keys are case-sensitive,
// so "/LOGIN/" doesn't reach the login page.
INSTANTIATE_TEST_SUITE_P(
    Table, Serving,
    testing::Values(
        ServeCase{"kalvendrix://app.localhost", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/", "/index.html", "text/html"},
        ServeCase{"/", "/index.html", "text/html"},
        ServeCase{"", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/login", "/login/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/login/", "/login/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/login/index.html", "/login/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/settings/?tab=printers#top", "/settings/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/settings?next=/login/#/about", "/settings/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/about", "/about.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/brand/Kalvendrix%20logo.jpeg", "/brand/Kalvendrix logo.jpeg", "image/png"},
        ServeCase{"kalvendrix://app.localhost/%62rand/Kalvendrix%20logo.jpeg", "/brand/Kalvendrix logo.jpeg",
                  "image/png"},
        ServeCase{"kalvendrix://app.localhost/logo.png", "/logo.png", "image/jpeg"},
        ServeCase{"kalvendrix://app.localhost/icon.svg", "/icon.svg", "image/svg+xml"},
        ServeCase{"kalvendrix://app.localhost/_next/static/chunks/app.js?v=2", "/_next/static/chunks/app.js",
                  "text/javascript"},
        ServeCase{"kalvendrix://app.localhost/_next/static/chunks/bridge.mjs", "/_next/static/chunks/bridge.mjs",
                  "text/javascript"},
        ServeCase{"kalvendrix://app.localhost/_next/static/css/app.css", "/_next/static/css/app.css", "text/css"},
        ServeCase{"kalvendrix://app.localhost/robots.txt", "/robots.txt", "text/plain"},
        ServeCase{"kalvendrix://app.localhost/payload.txt", "/payload.txt", "text/plain"},
        ServeCase{"kalvendrix://app.localhost/data.json", "/data.json", "application/json"},
        ServeCase{"kalvendrix://app.localhost/downloads/.gitkeep", "/downloads/.gitkeep", "text/plain"},
        // Nothing under these names: the root page answers.
        ServeCase{"kalvendrix://app.localhost/no/such/page", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/LOGIN/", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/login//", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/brand/Kalvendrix logo", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/%zz%", "/index.html", "text/html"},
        ServeCase{"kalvendrix://app.localhost/login%00", "/index.html", "text/html"}));

// The query, the fragment and the trailing slash are gone before the keys are formed. The path is
// tried as it stands, then as a page file, then as a folder with an index, and last comes the root
// page.
TEST(Serving, CandidateKeysFollowTheFallbackOrder) {
    EXPECT_EQ(kx::bundle::asset_candidate_keys("kalvendrix://app.localhost/a/b/?q#f"),
              (std::vector<std::string>{"/a/b", "/a/b.html", "/a/b/index.html", "/index.html"}));
    // An empty path turns into "/index.html" before the suffixes are added, so that key stands
    // both first and last in the list.
    EXPECT_EQ(kx::bundle::asset_candidate_keys("kalvendrix://app.localhost"),
              (std::vector<std::string>{"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}));
}

// Removes every occurrence of the part. The part must not be empty: an empty one is found at
// position 0 each time, erases nothing and would keep the loop running forever. The callers pass a
// space followed by a hash.
std::string without(std::string text, const std::string& part) {
    for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
    return text;
}

// Takes each served policy and strips the expected hashes from it again. If the configured policy
// is what remains, nothing else was added or changed.
TEST(PagePolicy, AddsTheScriptFileAndOwnInlineHashesToScriptSrcOnly) {
    const std::string base = kx::bundle::app_config().content_security_policy;
    const std::string app_js = kx::packer::script_hash_source(fixture_file("/_next/static/chunks/app.js"));
    const std::string bridge_mjs = kx::packer::script_hash_source(fixture_file("/_next/static/chunks/bridge.mjs"));
    // The texts exactly as they lie between the tags of the fixture pages.
    const std::string root_inline[] = {kx::packer::script_hash_source("self.__root=1"),
                                       kx::packer::script_hash_source("(self.__boot=self.__boot||[]).push(\"index\")")};
    const std::string login_inline = kx::packer::script_hash_source("self.__login=\"sign in\"");

    struct Page {
        const char* uri;
        std::vector<std::string> own;
        std::vector<std::string> foreign;
    };
    // The settings page has no inline script, so it gets only the two script file hashes. The
    // foreign lists check that one page's inline hash doesn't leak into the policy of another.
    const Page pages[] = {
        {"/", {root_inline[0], root_inline[1]}, {login_inline}},
        {"/login/", {login_inline}, {root_inline[0], root_inline[1]}},
        {"/settings/", {}, {root_inline[0], login_inline}},
    };
    for (const Page& page : pages) {
        const AssetAnswer a = fixture_store().answer(page.uri);
        const std::string* policy = header(a, "Content-Security-Policy");
        ASSERT_NE(policy, nullptr) << page.uri;
        // Keeps the policy up to the end of the script-src directive. If no ';' follows, find
        // returns npos and substr keeps the whole text.
        const std::string script_src = policy->substr(0, policy->find(";", policy->find("script-src")));
        std::string stripped = *policy;
        for (const std::string& h : {app_js, bridge_mjs}) {
            EXPECT_NE(script_src.find(h), std::string::npos) << page.uri << " lacks the script file hash " << h;
            // The separating space goes with the hash. Left behind, it would make the final
            // comparison with the base policy fail.
            stripped = without(stripped, " " + h);
        }
        for (const std::string& h : page.own) {
            EXPECT_NE(script_src.find(h), std::string::npos) << page.uri << " lacks its inline hash " << h;
            stripped = without(stripped, " " + h);
        }
        // Searched in the whole policy, not just script-src, so a foreign hash in any directive
        // fails the test.
        for (const std::string& h : page.foreign) EXPECT_EQ(policy->find(h), std::string::npos) << page.uri;
        EXPECT_EQ(stripped, base) << "nothing but the hashes is added";
    }
}

TEST(PagePolicy, FramesOnlyThePagesOwnOriginAndPowerBiOverHttps) {
    const AssetAnswer a = fixture_store().answer("/");
    const std::string* policy = header(a, "Content-Security-Policy");
    ASSERT_NE(policy, nullptr);
    const std::size_t at = policy->find("frame-src ");
    ASSERT_NE(at, std::string::npos) << "without frame-src a frame falls back to default-src and the dashboard never loads";
    // When frame-src is the last directive, the subtraction gives a length far beyond the end and
    // substr cuts it to what is there.
    const std::string frame_src = policy->substr(at, policy->find(';', at) - at);
    EXPECT_EQ(frame_src, "frame-src 'self' https://app.powerbi.com");
    // frame-src limits what the page may embed, while frame-ancestors limits who may embed the
    // page. Opening the first must not loosen the second.
    EXPECT_NE(policy->find("frame-ancestors 'none'"), std::string::npos) << "the app itself is still never framed";
}

// Global hashes come before page hashes, directly after the last source, so spaces in front of a
// ';' stay behind them. The last row has only script-src-elem, a different directive that merely
// starts with the same name, and its policy comes back unchanged.
TEST(PagePolicy, ExtendsScriptSrcWhereverItStands) {
    const std::string_view global[] = {"'sha256-G'"};
    const std::string_view page[] = {"'sha256-P'"};
    struct Case {
        const char* policy;
        const char* expected;
    };
    const Case cases[] = {
        {"default-src 'self'; script-src 'self'; img-src 'self'",
         "default-src 'self'; script-src 'self' 'sha256-G' 'sha256-P'; img-src 'self'"},
        {"script-src 'self'  ;object-src 'none'", "script-src 'self' 'sha256-G' 'sha256-P'  ;object-src 'none'"},
        {"default-src 'self'; script-src 'self'", "default-src 'self'; script-src 'self' 'sha256-G' 'sha256-P'"},
        {"default-src 'self'; script-src-elem 'self'", "default-src 'self'; script-src-elem 'self'"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::bundle::policy_with_script_hashes(c.policy, global, page), c.expected);
}

}  // namespace
