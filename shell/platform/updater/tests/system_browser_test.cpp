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
    auto refused = open_in_system_browser("file:///etc/passwd");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Only web addresses open in the browser: file:///etc/passwd");
}

}  // namespace
}  // namespace kx::platform
