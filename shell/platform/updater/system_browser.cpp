#include "platform/updater/system_browser.hpp"

#include <cstring>

#include <gio/gio.h>

#include "platform/gobject.hpp"

namespace kx::platform {

namespace {

struct BrowserGuard {
    const bundle::PermissionAuthority* authority;
    // When the user last pressed a mouse button or a key in the window (monotonic microseconds).
    int64_t last_input_us = 0;
};

// The page on show is one of the shell's own and the user asked for this: WebKit still counts
// the click or key, or the user gave one a moment ago (a page answering a click after a call).
bool asked_by_user_on_local_page(WebKitWebView* view, WebKitNavigationAction* action, const BrowserGuard& guard) {
    const gchar* page = webkit_web_view_get_uri(view);
    if (page == nullptr || !guard.authority->is_local(page)) return false;
    return webkit_navigation_action_is_user_gesture(action) ||
           within_user_activation(guard.last_input_us, g_get_monotonic_time());
}

// Only the window's own input events reach here: a page's script cannot make them.
gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<BrowserGuard*>(data)->last_input_us = g_get_monotonic_time();
    return FALSE;  // the page gets the event as before
}

// A link followed, or a script or form sending the window elsewhere because of the user's click
// or key: either would take the shell's only window away from the application.
bool followed_on_purpose(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return true;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_OTHER:
            return webkit_navigation_action_is_user_gesture(action) && !webkit_navigation_action_is_redirect(action);
        default:
            return false;
    }
}

void open_if_web_address(const gchar* uri) {
    if (uri == nullptr || !is_system_browser_address(uri)) return;
    if (auto opened = open_in_system_browser(uri); !opened) g_warning("%s", opened.error().c_str());
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (asked_by_user_on_local_page(view, action, *static_cast<const BrowserGuard*>(data))) open_if_web_address(uri);
    return nullptr;  // no second web view
}

// Addresses a shell page may open in its own window besides its own pages and the web: the
// pages' own bytes (blob:, data:, their downloads) and empty frames.
bool own_content_address(const gchar* target) {
    for (const char* scheme : {"blob:", "data:", "about:"}) {
        if (g_ascii_strncasecmp(target, scheme, std::strlen(scheme)) == 0) return true;
    }
    return false;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    const auto& guard = *static_cast<const BrowserGuard*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* page = webkit_web_view_get_uri(view);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* target = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (page == nullptr || target == nullptr || !guard.authority->is_local(page)) return FALSE;
    // Any other kind of address (mail, telephone, files, other programs' schemes) is refused: the
    // web view would put its error page in place of the application.
    if (!guard.authority->is_local(target) && !is_system_browser_address(target) && !own_content_address(target)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (!followed_on_purpose(action)) return FALSE;
    // Only web addresses go out; the shell's pages, the vendor's and the pages' own blob: and
    // data: addresses (their downloads) stay here.
    if (!is_system_browser_address(target) || guard.authority->may_call(target)) return FALSE;
    if (asked_by_user_on_local_page(view, action, guard)) open_if_web_address(target);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

bool within_user_activation(int64_t input_us, int64_t now_us) {
    return input_us > 0 && now_us >= input_us && now_us - input_us <= kUserActivationMicros;
}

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

void send_new_windows_to_system_browser(WebKitWebView* view, const bundle::PermissionAuthority& authority) {
    static BrowserGuard guard;
    guard.authority = &authority;
    // Scripts may ask for a window; whether anything opens is decided above.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &guard);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &guard);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_user_input), &guard);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_user_input), &guard);
    g_signal_connect(view, "touch-event", G_CALLBACK(on_user_input), &guard);
}

}  // namespace kx::platform
