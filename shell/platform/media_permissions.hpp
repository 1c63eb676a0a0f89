#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "bundle/grants.hpp"

namespace kx::platform {

// What a page asks WebKit for. A camera request that also wants the microphone is "Other":
// the photo punch records no sound.
enum class MediaPermission { Position, Camera, Other };

// Which requests the shell's own pages are granted; every other origin is granted nothing.
struct MediaGrant {
    MediaPermission kind;
    bool own_pages;
};
inline constexpr MediaGrant kMediaGrants[] = {
    {MediaPermission::Position, true},
    {MediaPermission::Camera, true},
    {MediaPermission::Other, false},
};

// The answer for a request of `kind` from the page at `page_url`.
bool media_permission_granted(MediaPermission kind, std::string_view page_url, const bundle::PermissionAuthority& authority);

// Answers every permission request of the view by the table above, for the address the view
// shows when the request arrives.
void answer_media_permission_requests(WebKitWebView* view, const bundle::PermissionAuthority& authority);

// A scripted position "latitude,longitude,accuracy" (the accuracy may be left out), or nothing
// when the text is not one.
struct ScriptedPosition {
    double latitude = 0, longitude = 0, accuracy = 0;
};
std::optional<ScriptedPosition> parse_scripted_position(std::string_view text);

// Test builds: the context's positions come from the scripted position (KX_TEST_POSITION), and
// without one every request fails at once, so a page never waits for a location service that
// is not there.
void supply_scripted_positions(WebKitWebContext* context, const char* scripted);

}  // namespace kx::platform
