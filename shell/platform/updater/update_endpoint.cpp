/*
 * Turns an endpoint template into the address to ask for an update, using the system, processor
 * and version of this build. fill_endpoint escapes each value, puts it in place of its placeholder
 * and then accepts the finished text if it is an https address with a host.
 */
#include "platform/updater/update_endpoint.hpp"

#include <glib.h>

#include "platform/gobject.hpp"

namespace kx::platform::updater {

namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#elif defined(__i386__)
constexpr const char* kArch = "i686";
#elif defined(__arm__)
constexpr const char* kArch = "armv7";
#else
#error "no update architecture name for this processor"
#endif

std::string escaped_segment(const std::string& value) {
    // With no extra characters allowed, a slash becomes %2F, so a value stays inside one path
    // segment.
    GString_ escaped(g_uri_escape_string(value.c_str(), nullptr, FALSE));
    return escaped ? escaped.get() : std::string();
}

void replace_all(std::string& text, std::string_view placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so inserted text is not searched again and the
    // loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

BuildIdentity this_build(std::string current_version) {
    return BuildIdentity{"linux", kArch, std::move(current_version)};
}

bool is_https_address(std::string_view address) {
    // The view need not end in a zero byte, which the C parser requires.
    std::string text(address);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return false;
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    bool ok = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host;
    g_uri_unref(uri);
    return ok;
}

Result<std::string> fill_endpoint(std::string_view endpoint_template, const BuildIdentity& build) {
    std::string address(endpoint_template);
    replace_all(address, "{{target}}", escaped_segment(build.target));
    replace_all(address, "{{arch}}", escaped_segment(build.arch));
    replace_all(address, "{{current_version}}", escaped_segment(build.current_version));
    // Checked after filling, so the test covers the address that will really be used.
    if (!is_https_address(address)) return fail("Update endpoint is not an https address: " + address);
    return address;
}

}  // namespace kx::platform::updater
