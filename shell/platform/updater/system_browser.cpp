#include "platform/updater/system_browser.hpp"

#include <gio/gio.h>

#include "platform/gobject.hpp"

namespace kx::platform {

namespace {

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri != nullptr && is_system_browser_address(uri)) {
        if (auto opened = open_in_system_browser(uri); !opened) g_warning("%s", opened.error().c_str());
    }
    return nullptr;  // no second web view
}

}  // namespace

bool is_system_browser_address(std::string_view address) {
    std::string text(address);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return false;
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    bool web = scheme && (g_ascii_strcasecmp(scheme, "https") == 0 || g_ascii_strcasecmp(scheme, "http") == 0) &&
               host && *host;
    g_uri_unref(uri);
    return web;
}

Status open_in_system_browser(const std::string& address) {
    if (!is_system_browser_address(address)) return fail("Only web addresses open in the browser: " + address);
    GErrorPtr error;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, error.out())) {
        return fail("Could not open " + address + " in the browser: " + error.message());
    }
    return ok_status();
}

void send_new_windows_to_system_browser(WebKitWebView* view) {
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace kx::platform
