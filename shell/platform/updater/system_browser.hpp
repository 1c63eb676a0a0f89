#pragma once

#include <cstdint>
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
// How long a click or key press of the user counts as asking for what the page then opens: a
// page that first asks the cloud (a reminder's text, say) opens the chat once the answer is
// there, after WebKit's own sense of the click has ended. Browsers give a page the same few
// seconds of "transient activation".
inline constexpr int64_t kUserActivationMicros = 5'000'000;

// Whether an input the user gave at `input_us` (monotonic microseconds; 0: none yet) still
// counts at `now_us`.
bool within_user_activation(int64_t input_us, int64_t now_us);

// Both only for the shell's own pages and only during or shortly after a click or key press of
// the user in the window: no page can send the desktop anywhere on its own.
void send_new_windows_to_system_browser(WebKitWebView* view, const bundle::PermissionAuthority& authority);

}  // namespace kx::platform
