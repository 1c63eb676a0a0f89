/*
 * Runs the navigate command against a fake application and window, with no real view behind them.
 * The command gets the window from the app, reads its address and loads a target built from it;
 * the fakes record those calls and can fail at either step. The tests pin the answer, the loaded
 * address and which failure is reported first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"

namespace {

// A window that reports a fixed address and records what it was told to load.
class FakeWindow final : public kx::MainWindow {
public:
    // Holds a Result, so a test can assign either an address or a failure.
    kx::Result<std::string> address = std::string("kalvendrix://app.localhost/login/index.html");
    std::optional<std::string> load_failure;
    std::vector<std::string> loads;
    int address_reads = 0;

    kx::Result<std::string> current_url() override {
        ++address_reads;
        return address;
    }
    kx::Status load_url(const std::string& url) override {
        // Returns before recording, so loads holds accepted addresses only.
        if (load_failure) return kx::fail(*load_failure);
        loads.push_back(url);
        return kx::ok_status();
    }
};

class FakeApp final : public kx::AppHandle {
public:
    // Null stands for an application without a main window.
    FakeWindow* window = nullptr;
    kx::MainWindow* main_window() override { return window; }
};

TEST(NavigateCommand, LoadsTheTargetAndAnswersNull) {
    FakeWindow window;
    FakeApp app;
    app.window = &window;
    auto answer = kx::commands::navigate_bundled_path(app, "/shop\\index.html?tab=1");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
    EXPECT_EQ(window.loads, std::vector<std::string>{"kalvendrix://app.localhost/shop/index.html?tab=1"});
}

TEST(NavigateCommand, FailuresComeInOrderAndLoadNothing) {
    FakeApp no_window;
    // Window and path are both wrong here, and the missing window wins.
    auto missing = kx::commands::navigate_bundled_path(no_window, "");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Main window not found");

    FakeWindow window;
    FakeApp app;
    app.window = &window;
    window.address = kx::fail("the view has gone");
    // The address would fail too, but the path is refused before it is read, as the zero read
    // count confirms.
    auto empty = kx::commands::navigate_bundled_path(app, "///");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Empty path");
    EXPECT_EQ(window.address_reads, 0);

    auto unreadable = kx::commands::navigate_bundled_path(app, "shop/index.html");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "the view has gone");

    window.address = std::string("https://example.com/");
    window.load_failure = "load refused";
    auto refused = kx::commands::navigate_bundled_path(app, "shop/index.html");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "load refused");
    EXPECT_TRUE(window.loads.empty());
}

}  // namespace
