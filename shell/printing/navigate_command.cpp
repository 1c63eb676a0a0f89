#include "commands/commands.hpp"

namespace kx::commands {

CommandResult navigate_bundled_path(AppHandle& app, const std::string&) {
    if (app.main_window() == nullptr) return fail("Main window not found");
    return fail("navigate_bundled_path is not available");
}

}  // namespace kx::commands
