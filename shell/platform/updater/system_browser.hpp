#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "core/result.hpp"

namespace kx::platform {

// Only web addresses leave the shell for the desktop's browser; any other scheme could start
// an arbitrary program through the desktop's handlers.
bool is_system_browser_address(std::string_view address);

// Opens a web address with the desktop's default handler.
Status open_in_system_browser(const std::string& address);

// A page asking for a new window (a link with a target, or a script opening one, such as the
// installer download after a failed update) gets the desktop's browser instead: the shell has
// one window. Scripts may ask without a click, since the update gate opens the download once a
// failed update has come back.
void send_new_windows_to_system_browser(WebKitWebView* view);

}  // namespace kx::platform
