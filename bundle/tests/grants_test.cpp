// The permission check over the compiled-in grants.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bundle/app_config.hpp"
#include "bundle/grants.hpp"

namespace {

using kx::bundle::CallOrigin;
using kx::bundle::PermissionAuthority;

// Default-constructed on first use and shared by the tests below, which only read from it.
const PermissionAuthority& authority() {
    static const PermissionAuthority a;
    return a;
}

// Takes the host from the configuration, so the table of places stays right when the website host
// changes. The prefix supplies the scheme and any sub-domain, the rest supplies port and path.
std::string site(const std::string& prefix, const std::string& rest) {
    return prefix + kx::bundle::app_config().website_host + rest;
}

// The cast matters: toupper is undefined for negative values, which a plain char may hold.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The tests compare the complete text, so a change in the wording of the error has to be made here
// too.
std::string refusal(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

// Places a page may call from, and whether the grants let it.
struct Place {
    // Used only in failure messages; the check itself sees just the address.
    std::string label;
    std::string url;
    bool allowed;
};

// Each refused row differs from an allowed one in a single respect, such as scheme, port or host.
// Port 443 is allowed because the parser drops it as the https default, whereas 8443 stays and
// matches no grant. In the row with the user part, everything up to '@' is discarded, so the host
// is the name behind it. The last two rows don't parse as addresses at all.
std::vector<Place> places() {
    const std::string local = kx::bundle::app_config().local_origin();
    return {
        {"sign-in page", local + "/login/index.html", true},
        {"bare local origin", local, true},
        {"local page with query and fragment", local + "/shop/b/_/counter/?x=1#pay", true},
        {"website with www, deep path and query", site("https://www.", "/account/orders/42?tab=all&x=%2F#top"), true},
        {"website without www", site("https://", "/"), true},
        {"website without path", site("https://", ""), true},
        {"website host in capitals", upper(site("https://www.", "")) + "/Orders", true},
        {"website on its default port written out", site("https://www.", ":443/x"), true},
        {"website over plain http", site("http://www.", "/"), false},
        {"website on another port", site("https://www.", ":8443/"), false},
        {"another sub-domain of the website", site("https://shop.", "/"), false},
        {"website host as a prefix of another host", site("https://www.", ".attacker.test/"), false},
        {"host ending in the website host", site("https://evil", "/"), false},
        {"website host inside the user part", site("https://www.", "@attacker.test/"), false},
        {"loopback server", "http://127.0.0.1:3000/login/index.html", false},
        {"another host on the page scheme", kx::bundle::app_config().page_scheme + "://asset.localhost/login/", false},
        {"page host on another scheme", "http://" + kx::bundle::app_config().page_host + "/login/", false},
        {"page host with a port", local + ":8080/login/", false},
        {"page host as a prefix", local + ".attacker.test/", false},
        {"blank page", "about:blank", false},
        {"no page address", "", false},
    };
}

// Tries every command from every place, always with the main window's label, so the address alone
// decides the outcome.
TEST(PermissionCheck, EveryGrantedCommandFromEveryPlace) {
    const std::string window = kx::bundle::app_config().main_window.label;
    // Without this, an empty grant list would skip the loops and the test would pass without
    // checking anything.
    ASSERT_FALSE(authority().grants().empty());
    for (const auto& [command, entries] : authority().grants()) {
        for (const Place& p : places()) {
            const auto r = authority().check(command, CallOrigin{p.url, window});
            EXPECT_EQ(r.ok(), p.allowed) << command << " from " << p.label << " (" << p.url << ")";
            if (!r.ok()) {
                EXPECT_EQ(r.error(), refusal(command));
            }
        }
    }
}

// may_call gets neither a command nor a window, so it has to agree with the table on the address
// alone.
TEST(PermissionCheck, OnlyThePlacesSomeGrantNamesMayCallAtAll) {
    for (const Place& p : places()) EXPECT_EQ(authority().may_call(p.url), p.allowed) << p.label << " (" << p.url << ")";
}

// The page and the command are ones that are granted, so only the label can cause a refusal.
// "Main" and "main2" show that case and length both count.
TEST(PermissionCheck, OnlyTheMainWindowHoldsTheGrants) {
    const std::string page = kx::bundle::app_config().start_url();
    for (const char* label : {"main", "Main", "main2", "", "settings"}) {
        const auto r = authority().check("print_pdf_silent", CallOrigin{page, label});
        EXPECT_EQ(r.ok(), std::string(label) == "main") << label;
    }
}

// Many of these are near misses of granted names: another case, a trailing space, a prefix such as
// "navigate", a plugin without a command, or one '|' too many. The refusal repeats the command
// exactly as it was given, even when it is empty.
TEST(PermissionCheck, RefusesWhatNoGrantNames) {
    const std::string page = kx::bundle::app_config().start_url();
    for (const char* command : {"Print_pdf_silent", "print_pdf_silent ", "navigate", "plugin:webview|create_webview_window",
                                "plugin:window|set_title", "plugin:process|exit_now", "plugin:process", "plugin:app|version|x",
                                "plugin:shell|open", "plugin:fs|read_file", ""}) {
        const auto r = authority().check(command, CallOrigin{page, "main"});
        ASSERT_FALSE(r.ok()) << command;
        EXPECT_EQ(r.error(), refusal(command));
    }
}

TEST(Grants, AreTheApplicationsCommandsAndWhatTheWindowLayerAnswers) {
    std::set<std::string> names;
    for (const auto& [command, entries] : authority().grants()) {
        names.insert(command);
        // Each command carries one entry per allowed origin, so a new origin in the configuration
        // changes this number for all of them.
        EXPECT_EQ(entries.size(), 3u) << command << ": local, the www origin and the bare origin";
    }
    for (const char* c : {"print_pdf_silent", "navigate_bundled_path", "save_native_tokens", "plugin:process|exit",
                          "plugin:process|restart", "plugin:app|version", "plugin:app|name", "plugin:updater|check",
                          "plugin:notification|notify"})
        EXPECT_TRUE(names.count(c)) << c;
    std::size_t bare = 0;
    // Counts the names that don't begin with "plugin:", which are the application's own commands.
    for (const std::string& n : names) bare += n.rfind("plugin:", 0) == 0 ? 0 : 1;
    EXPECT_EQ(bare, 13u);
}

// A part left out of the pattern becomes "*", and a lone "/" counts as left out. Any longer path
// is taken literally, so "/admin" covers that one path and needs a star to cover what lies below
// it.
TEST(OriginPattern, ScopeAndHostOnlyMeansEveryPage) {
    struct Case {
        const char* text;
        const char* path;
        const char* query;
        const char* fragment;
    };
    const Case cases[] = {
        {"https://example.test", "*", "*", "*"},
        {"https://example.test/", "*", "*", "*"},
        {"https://example.test/admin", "/admin", "*", "*"},
        {"https://example.test/a/*?x=1#f", "/a/*", "x=1", "f"},
    };
    for (const Case& c : cases) {
        auto p = kx::bundle::compile_origin_pattern(c.text);
        ASSERT_TRUE(p.ok()) << c.text;
        EXPECT_EQ(p->path, c.path) << c.text;
        EXPECT_EQ(p->query, c.query) << c.text;
        EXPECT_EQ(p->fragment, c.fragment) << c.text;
    }
    auto admin = kx::bundle::compile_origin_pattern("https://example.test/admin/*");
    ASSERT_TRUE(admin.ok());
    EXPECT_TRUE(admin->matches(*kx::bundle::parse_page_url("https://example.test/admin/users?x#y")));
    EXPECT_FALSE(admin->matches(*kx::bundle::parse_page_url("https://example.test/shop/")));
    // Without a scheme there is no origin to compare with, so compiling fails instead of giving a
    // pattern that matches nothing.
    EXPECT_FALSE(kx::bundle::compile_origin_pattern("example.test").ok());
}

// A capability of its own, to see the resolution rules apart from the shipped data.
constexpr std::string_view kRead[] = {"read"};
// Defined as a permission but left out of the default set, so that the test can see it stay
// ungranted.
constexpr std::string_view kWrite[] = {"write"};
constexpr kx::bundle::PermissionSpec kToolPermissions[] = {{"allow-read", kRead}, {"allow-write", kWrite}};
constexpr std::string_view kToolDefault[] = {"allow-read"};
// A default set may refer to another one: "bundle:default" leads to "tool:default", then to
// "allow-read", and ends at the command "read".
constexpr std::string_view kBundleDefault[] = {"tool:default"};
constexpr std::string_view kApp[] = {"app_cmd"};
constexpr kx::bundle::PermissionSpec kAppPermissions[] = {{"own", kApp}};
// The second field decides how commands are named. With "tool" the command "read" becomes
// "plugin:tool|read", and with an empty name "app_cmd" stays bare.
constexpr kx::bundle::ManifestSpec kManifests[] = {
    {kx::bundle::kAppManifestKey, "", kAppPermissions, {}},
    {"tool", "tool", kToolPermissions, kToolDefault},
    {"bundle", "", {}, kBundleDefault},
};

TEST(Grants, ResolveDefaultSetsPluginNamesAndWindowGlobs) {
    constexpr std::string_view windows[] = {"main-*"};
    constexpr std::string_view origins[] = {"https://{website}"};
    constexpr std::string_view granted[] = {"own", "bundle:default"};
    auto grants = kx::bundle::resolve_grants(kManifests, {windows, false, origins, granted}, "example.test");
    ASSERT_TRUE(grants.ok()) << grants.error();
    EXPECT_EQ(grants->size(), 2u);
    EXPECT_TRUE(grants->count("app_cmd"));
    EXPECT_TRUE(grants->count("plugin:tool|read"));
    EXPECT_FALSE(grants->count("plugin:tool|write")) << "not in the default set";

    // Moves the grants out of the result, so the checks on their names have to come before this
    // line.
    const PermissionAuthority a(std::move(grants.value()));
    EXPECT_TRUE(a.check("plugin:tool|read", {"https://example.test/x", "main-2"}).ok());
    // The pattern "main-*" requires the dash, so the plain label "main" doesn't match.
    EXPECT_FALSE(a.check("plugin:tool|read", {"https://example.test/x", "main"}).ok());
    EXPECT_FALSE(a.check("plugin:tool|read", {kx::bundle::app_config().start_url(), "main-2"}).ok())
        << "this capability is not valid for local pages";
}

// Covers the three ways a reference can fail: an unknown manifest, an unknown permission in a
// known manifest, and a bare name that the application's manifest doesn't have. Each must be an
// error, since a reference skipped in silence would leave a command without its grant.
TEST(Grants, ReportAReferenceThatNamesNothing) {
    constexpr std::string_view windows[] = {"main"};
    for (std::string_view bad : {"nosuch:default", "tool:allow-delete", "missing"}) {
        const std::string_view granted[] = {bad};
        auto grants = kx::bundle::resolve_grants(kManifests, {windows, true, {}, granted}, "example.test");
        EXPECT_FALSE(grants.ok()) << bad;
    }
}

}  // namespace
