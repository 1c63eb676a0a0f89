// The grants against the dispatcher: every command it takes is granted to the shell's pages.
#include <gtest/gtest.h>

#include <string>

#include "bundle/app_config.hpp"
#include "bundle/grants.hpp"
#include "dispatcher.hpp"

namespace {

// Checks both directions: every command name is granted, and the equal counts leave no room for a
// further grant without the "plugin:" prefix.
TEST(DispatchGrants, EveryDispatcherCommandIsGrantedToTheMainWindowsPages) {
    const kx::bundle::PermissionAuthority authority;
    const kx::bundle::CallOrigin page{kx::bundle::app_config().start_url(), kx::bundle::app_config().main_window.label};
    // A fixed number, so adding or removing a command means updating this test too.
    ASSERT_EQ(kx::command_names().size(), 13u);
    std::size_t bare_grants = 0;
    // rfind with position 0 matches only at the start, which makes it a prefix test.
    for (const auto& [command, entries] : authority.grants()) bare_grants += command.rfind("plugin:", 0) == 0 ? 0 : 1;
    EXPECT_EQ(bare_grants, kx::command_names().size()) << "no application command is granted that nothing takes";
    for (std::string_view name : kx::command_names()) {
        EXPECT_TRUE(authority.check(name, page).ok()) << name;
    }
}

}  // namespace
