// Navigation belongs to the window layer, which the Windows build does not hold yet: without a
// window the command answers as the diagnostic tool does on Linux.
#include "commands/commands.hpp"

namespace kx::commands {

CommandResult navigate_bundled_path(AppHandle& app, const std::string& /*path*/) {
    if (app.main_window() == nullptr) return fail("Main window not found");
    return fail("Navigation needs the window layer, which this build does not hold");
}

}  // namespace kx::commands
