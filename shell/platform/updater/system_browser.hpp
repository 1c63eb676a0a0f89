#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "bundle/grants.hpp"
#include "core/result.hpp"

namespace kx::platform {

// Only web addresses leave the shell for the desktop's browser; any other scheme could start
// an arbitrary program through the desktop's handlers.
bool is_system_browser_address(std::string_view address);

// Opens a web address with the desktop's default handler.
Status open_in_system_browser(const std::string& address);

// A page asking for a new window (a link with a target, or a script opening one) gets the
// desktop's browser instead, since the shell has one window; and a link on one of the shell's
// pages to an address outside the shell's pages and the vendor's granted pages opens there too.
// Both only for the shell's own pages and only after a click or key press of the user: no page
// can send the desktop anywhere on its own.
void send_new_windows_to_system_browser(WebKitWebView* view, const bundle::PermissionAuthority& authority);

}  // namespace kx::platform
