/*
 * Checks how a path sent by a page becomes an address to load. Each case goes through two steps:
 * split_requested_path takes the raw path and refuses an empty one, then bundled_target_url joins
 * the result to an origin derived from the window's current address. A table covers the accepted
 * forms; separate tests cover empty paths, paths that would leave the origin and text that can't
 * be parsed.
 */
#include <gtest/gtest.h>

#include <string>

#include "printing/navigation_target.hpp"

namespace {

using kx::navigation::bundled_target_url;
using kx::navigation::split_requested_path;

// Serves as the current address in most cases and as the expected target in a few.
constexpr const char* kLogin = "kalvendrix://app.localhost/login/index.html";

struct TargetCase {
    const char* label;
    // Decides the origin of the target. Local hosts and the page scheme keep their scheme and
    // host, without the port: localhost on port 3000 gives plain localhost. A remote, blank or
    // data page falls back to the application's own origin.
    const char* current;  // the window's address
    // Resolved from the root, never from the folder of the current page.
    const char* path;     // as the page sent it
    const char* target;   // the address loaded
};

// A lone index.html becomes the root, while shop/index.html keeps its file name. Extra dot
// segments stop at the root, so shop/../../../staff/index.html ends as staff/index.html. The first
// question mark starts the query: a later # is escaped to %23, but one before it is a fragment and
// moves to the end, so a/index.html#top?x=1 becomes a/index.html?x=1#top. A question mark with
// nothing after it is dropped.
const TargetCase kTargets[] = {
    {"root page", kLogin, "index.html", "kalvendrix://app.localhost/"},
    {"root page with a slash", kLogin, "/index.html", "kalvendrix://app.localhost/"},
    {"root page with many slashes", kLogin, "////index.html", "kalvendrix://app.localhost/"},
    {"route page", kLogin, "shop/index.html", "kalvendrix://app.localhost/shop/index.html"},
    {"relative to the root, not the current page", "kalvendrix://app.localhost/shop/b/_/counter/index.html",
     "login/index.html", kLogin},
    {"leading slashes", kLogin, "///shop/index.html", "kalvendrix://app.localhost/shop/index.html"},
    {"backslash separators", kLogin, "shop\\b\\_\\counter\\index.html",
     "kalvendrix://app.localhost/shop/b/_/counter/index.html"},
    {"leading backslash is an absolute path", kLogin, "\\shop\\index.html",
     "kalvendrix://app.localhost/shop/index.html"},
    {"dot segments stay inside the origin", kLogin, "shop/../../../staff/index.html",
     "kalvendrix://app.localhost/staff/index.html"},
    {"query", kLogin, "shop/index.html?tab=stock&page=2", "kalvendrix://app.localhost/shop/index.html?tab=stock&page=2"},
    {"query on the root page", kLogin, "index.html?next=%2Fshop", "kalvendrix://app.localhost/?next=%2Fshop"},
    {"only a query", kLogin, "?welcome=1", "kalvendrix://app.localhost/?welcome=1"},
    {"only a question mark", kLogin, "?", "kalvendrix://app.localhost/"},
    {"split at the first question mark", kLogin, "a/index.html?x=1?y=2", "kalvendrix://app.localhost/a/index.html?x=1?y=2"},
    {"query characters that need escaping", kLogin, "a/index.html?q=rice bag#2&r=\xe2\x82\xb9",
     "kalvendrix://app.localhost/a/index.html?q=rice%20bag%232&r=%E2%82%B9"},
    {"fragment before the query", kLogin, "a/index.html#top?x=1", "kalvendrix://app.localhost/a/index.html?x=1#top"},
    {"space in the path", kLogin, "my page/index.html", "kalvendrix://app.localhost/my%20page/index.html"},
    {"remote page goes back to the local origin", "https://example.com/some/page", "shop/index.html",
     "kalvendrix://app.localhost/shop/index.html"},
    {"blank page goes back to the local origin", "about:blank", "login/index.html", kLogin},
    {"data address goes back to the local origin", "data:text/html,hi", "login/index.html", kLogin},
    {"localhost keeps its scheme and drops the port", "http://localhost:3000/x/y", "shop/index.html",
     "http://localhost/shop/index.html"},
    {"local host name is compared without case", "KALVENDRIX://App.LocalHost/x", "shop/index.html",
     "kalvendrix://app.localhost/shop/index.html"},
    {"local host under another scheme keeps that scheme", "https://app.localhost/x", "shop/index.html",
     "https://app.localhost/shop/index.html"},
    {"asset host", "http://asset.localhost/a.png", "shop/index.html", "http://asset.localhost/shop/index.html"},
    {"asset scheme without a host", "asset:///a.png", "shop/index.html", "asset://localhost/shop/index.html"},
    {"page scheme on another host keeps that host", "kalvendrix://other.localhost/x", "shop/index.html",
     "kalvendrix://other.localhost/shop/index.html"},
};

TEST(NavigationTarget, BuildsTheAddressOnTheApplicationsOrigin) {
    for (const auto& c : kTargets) {
        auto requested = split_requested_path(c.path);
        // A failed ASSERT ends the whole table run, whereas the EXPECT below lets later rows go
        // on; the label tells which row it was.
        ASSERT_TRUE(requested.ok()) << c.label << ": " << requested.error();
        auto target = bundled_target_url(c.current, *requested);
        ASSERT_TRUE(target.ok()) << c.label << ": " << target.error();
        EXPECT_EQ(*target, c.target) << c.label;
    }
}

TEST(NavigationTarget, EmptyPathIsRefusedBeforeAnythingElse) {
    // Nothing is left of these once the leading slashes are removed.
    for (const char* path : {"", "/", "////"}) {
        auto requested = split_requested_path(path);
        ASSERT_FALSE(requested.ok()) << '"' << path << '"';
        EXPECT_EQ(requested.error(), "Empty path");
    }
    // Backslashes are not removed as leading slashes are, so this is a path.
    EXPECT_TRUE(split_requested_path("\\").ok());
}

// A page path that names another scheme or host is not one of the application's pages: the
// window would otherwise be sent anywhere.
TEST(NavigationTarget, PathsThatLeaveTheOriginAreRefused) {
    // Two of these begin with a backslash, which survives the removal of leading slashes. Read as
    // a slash, it forms a double slash with the next character, and that introduces a host name.
    // The others name a scheme outright.
    for (const char* path : {"\\\\evil.example\\x", "https://evil.example/", "javascript:alert(1)",
                             "data:text/html,x", "\\/evil.example/"}) {
        auto requested = split_requested_path(path);
        // Splitting accepts these paths; the refusal has to come from the second step.
        ASSERT_TRUE(requested.ok()) << path;
        auto target = bundled_target_url(kLogin, *requested);
        ASSERT_FALSE(target.ok()) << path << " gave " << target.value();
        // Finding the prefix at position 0 is a starts-with test, leaving the rest of the message
        // open.
        EXPECT_EQ(target.error().rfind("Not a page of the application: ", 0), 0u) << target.error();
    }
}

TEST(NavigationTarget, UnparsableAddressesAnswerTheParsersText) {
    auto requested = split_requested_path("shop/index.html");
    ASSERT_TRUE(requested.ok());
    // An empty current address has no scheme to parse. The test asks for some error text without
    // fixing its wording.
    auto no_address = bundled_target_url("", *requested);
    ASSERT_FALSE(no_address.ok());
    EXPECT_FALSE(no_address.error().empty());

    // The letters zz are not hex digits, yet splitting lets them pass, so the error surfaces when
    // the target is built.
    auto bad_escape = split_requested_path("shop/%zz/index.html");
    ASSERT_TRUE(bad_escape.ok());
    auto target = bundled_target_url(kLogin, *bad_escape);
    ASSERT_FALSE(target.ok());
    EXPECT_EQ(target.error(), "Invalid %-encoding in URI");
}

}  // namespace
