/*
 * Sends the main window to one of the application's bundled pages. The path is split, resolved
 * against the window's current address and then loaded; the first step that fails ends the command
 * with its own error, so no load is requested for a refused path.
 */
#include "commands/commands.hpp"
#include "printing/navigation_target.hpp"

namespace kx::commands {

CommandResult navigate_bundled_path(AppHandle& app, const std::string& path) {
    MainWindow* window = app.main_window();
    if (window == nullptr) return fail("Main window not found");
    auto requested = navigation::split_requested_path(path);
    if (!requested) return std::move(requested).take_error();
    auto current = window->current_url();
    if (!current) return std::move(current).take_error();
    auto target = navigation::bundled_target_url(*current, *requested);
    if (!target) return std::move(target).take_error();
    if (auto loaded = window->load_url(*target); !loaded) return std::move(loaded).take_error();
    // Answered once the load is requested; the new document replaces the caller later.
    return Json(nullptr);
}

}  // namespace kx::commands
