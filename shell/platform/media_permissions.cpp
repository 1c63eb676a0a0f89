// Position and camera for the photo punch, and nothing else, for nobody else.
#include "platform/media_permissions.hpp"

#include <cmath>
#include <cstdlib>

namespace kx::platform {

// A page that is not local is refused before the table is read, and a kind missing from the table
// is refused too.
bool media_permission_granted(MediaPermission kind, std::string_view page_url, const bundle::PermissionAuthority& authority) {
    if (!authority.is_local(page_url)) return false;
    for (const MediaGrant& grant : kMediaGrants)
        if (grant.kind == kind) return grant.own_pages;
    return false;
}

namespace {

MediaPermission kind_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return MediaPermission::Position;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // A request for both devices must not pass as Camera, since allowing it would open the
        // microphone as well.
        if (webkit_user_media_permission_is_for_video_device(media) && !webkit_user_media_permission_is_for_audio_device(media))
            return MediaPermission::Camera;
    }
    return MediaPermission::Other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const auto* authority = static_cast<const bundle::PermissionAuthority*>(data);
    // The address is read at the time of the request, so a view that has moved to another page is
    // judged by that page. A view without an address is denied.
    const gchar* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr && media_permission_granted(kind_of(request), uri, *authority))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    // TRUE ends the signal's handling here; the request has already been allowed or denied.
    return TRUE;
}

}  // namespace

std::optional<ScriptedPosition> parse_scripted_position(std::string_view text) {
    // strtod() needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    const char* at = copy.c_str();
    double parts[3] = {0, 0, 0};
    int count = 0;
    for (;;) {
        char* end = nullptr;
        parts[count] = std::strtod(at, &end);
        // strtod() also accepts "nan" and "inf"; a NaN would slip through the range tests below,
        // as its comparisons are false.
        if (end == at || !std::isfinite(parts[count])) return std::nullopt;
        ++count;
        if (*end == '\0') break;
        // Refusing a comma after the third number also keeps parts[count] within its three
        // elements. For "52,4" the loop stops with count 2 and the accuracy stays 0, while
        // "52,4,10,1" is refused here.
        if (*end != ',' || count == 3) return std::nullopt;
        at = end + 1;
    }
    if (count < 2 || std::fabs(parts[0]) > 90 || std::fabs(parts[1]) > 180 || parts[2] < 0) return std::nullopt;
    return ScriptedPosition{parts[0], parts[1], parts[2]};
}

namespace {

gboolean on_geolocation_start(WebKitGeolocationManager* manager, gpointer data) {
    const auto* position = static_cast<const ScriptedPosition*>(data);
    // A null position means that no script was given or that it did not parse; both fail the
    // request at once.
    if (position == nullptr) {
        webkit_geolocation_manager_failed(manager, "No position in this test run");
        return TRUE;
    }
    WebKitGeolocationPosition* fix = webkit_geolocation_position_new(position->latitude, position->longitude, position->accuracy);
    webkit_geolocation_manager_update_position(manager, fix);
    // The manager does not take ownership of the position it is given, so it is freed here.
    webkit_geolocation_position_free(fix);
    return TRUE;
}

}  // namespace

void supply_scripted_positions(WebKitWebContext* context, const char* scripted) {
    WebKitGeolocationManager* manager = webkit_web_context_get_geolocation_manager(context);
    const auto parsed = scripted ? parse_scripted_position(scripted) : std::nullopt;
    // Kept for the life of the context, which lasts as long as the program.
    auto* position = parsed ? new ScriptedPosition(*parsed) : nullptr;
    // The closure's destroy callback frees the position when the handler goes away; with no
    // position it deletes null, which does nothing.
    g_signal_connect_data(manager, "start", G_CALLBACK(on_geolocation_start), position,
                          [](gpointer data, GClosure*) { delete static_cast<ScriptedPosition*>(data); }, GConnectFlags(0));
}

void answer_media_permission_requests(WebKitWebView* view, const bundle::PermissionAuthority& authority) {
    // The cast only fits the const pointer into gpointer; the handler casts it back to const. The
    // authority is not copied and must outlive the view's requests.
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request),
                     const_cast<bundle::PermissionAuthority*>(&authority));
}

}  // namespace kx::platform
