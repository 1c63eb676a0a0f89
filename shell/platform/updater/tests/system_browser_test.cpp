/*
 * Checks, by tables of cases and without a web view, which addresses may go to the desktop's
 * browser and how long a user's input counts.
 */
#include <gtest/gtest.h>

#include "platform/updater/system_browser.hpp"

namespace kx::platform {
namespace {

TEST(SystemBrowser, OnlyWebAddressesLeaveTheShell) {
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://127.0.0.2:8443/downloads/kalvendrix-setup.exe?v=1.0.3", true},
        {"http://kalvendrix.example/help", true},
        {"HTTPS://wa.me/919800000000?text=Bill", true},
        {"file:///etc/passwd", false},
        {"kalvendrix://app.localhost/dashboard/index.html", false},
        {"javascript:alert(1)", false},
        {"ssh://host", false},
        {"https://", false},
        {"not an address", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_system_browser_address(c.address), c.opens) << c.address;
    // The refusal comes before the desktop is asked, so the test launches nothing.
    auto refused = open_in_system_browser("file:///etc/passwd");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Only web addresses open in the browser: file:///etc/passwd");
}

TEST(SystemBrowser, AClickCountsForAFewSecondsOnly) {
    const int64_t click = 40'000'000;
    struct Case {
        int64_t input;
        int64_t now;
        bool counts;
    };
    // The limit is inclusive: a click at 40000000 counts up to 45000000 but not at 45000001. In
    // the last case 5000 lies within the span after 0, so only the rule that 0 means no input
    // refuses it.
    const Case cases[] = {
        {click, click, true},
        {click, click + 1'200'000, true},  // the cloud answered the page's call
        {click, click + kUserActivationMicros, true},
        {click, click + kUserActivationMicros + 1, false},
        {click, click - 1, false},  // a clock that went back is no click
        {0, 5'000, false},          // nothing pressed since the window opened
    };
    for (const Case& c : cases) EXPECT_EQ(within_user_activation(c.input, c.now), c.counts) << c.input << " " << c.now;
}

}  // namespace
}  // namespace kx::platform
