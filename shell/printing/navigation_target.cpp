/*
 * Turns a path asked for by a page into a full address on the application's own origin. The path
 * is first split into page and query. The window's current address then only selects the origin;
 * its own path, query and port are dropped. The page is resolved against that origin as a relative
 * reference, checked for having stayed there, and joined with the escaped query.
 */
#include "printing/navigation_target.hpp"

#include <glib.h>

#include <memory>

#include "kx_shell_constants.hpp"
#include "platform/gobject.hpp"

namespace kx::navigation {
namespace {

using platform::GErrorPtr;
using platform::GString_;

struct UriUnref {
    void operator()(GUri* u) const { g_uri_unref(u); }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

// Components stay as written: the web view decodes them, and the host is compared as text.
constexpr auto kUriFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS);

// g_ascii_tolower ignores the locale, so schemes and hosts compare the same under any language
// setting.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
}

// The high four bits pick the first digit and the low four the second: a blank, 0x20, becomes
// "%20".
std::string hex_escape(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {'%', kHex[c >> 4], kHex[c & 0xF]};
}

// Bytes an address cannot carry raw in a path ("%" and "#" keep their meaning).
std::string escape_path(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // As "%" passes, "a%20b" is not escaped a second time. Bytes from 0x7F up are escaped
        // singly, so a two-byte UTF-8 character becomes two escapes.
        const bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' ||
                            c == '}';
        out += escape ? hex_escape(c) : std::string(1, static_cast<char>(c));
    }
    return out;
}

// Bytes an address cannot carry raw in a query; "#" would start a fragment.
std::string escape_query(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        const bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>';
        out += escape ? hex_escape(c) : std::string(1, static_cast<char>(c));
    }
    return out;
}

Result<UriPtr> parse(std::string_view text) {
    GErrorPtr error;
    // g_uri_parse needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    GUri* uri = g_uri_parse(copy.c_str(), kUriFlags, error.out());
    if (uri == nullptr) return fail(error.message());
    return UriPtr(uri);
}

// The origin to resolve against, chosen from the window's current address.
std::string base_text(GUri* current, const OriginRules& rules) {
    const std::string scheme = lower(g_uri_get_scheme(current));
    // An address without an authority has no host, and GLib then returns null.
    const char* raw_host = g_uri_get_host(current);
    const std::string host = lower(raw_host ? raw_host : "");
    auto origin = [](const std::string& s, const std::string& h) {
        // An IPv6 literal needs its brackets back.
        const bool v6 = h.find(':') != std::string::npos;
        // GLib hands out the host without brackets, and a bare "::1" would be misread as host and
        // port.
        return s + "://" + (v6 ? "[" + h + "]" : h) + "/";
    };
    if (host == "localhost" || host == rules.local_host || host == rules.asset_host) return origin(scheme, host);
    if (scheme == rules.asset_scheme || scheme == rules.local_scheme)
        return origin(scheme, host.empty() ? "localhost" : host);
    return origin(rules.local_scheme, rules.local_host);
}

// A missing host on either side counts as a different origin, and so does user information in a.
// Ports are compared as well, so a reference naming a port is refused against a base that has
// none.
bool same_origin(GUri* a, GUri* b) {
    const char* ha = g_uri_get_host(a);
    const char* hb = g_uri_get_host(b);
    return lower(g_uri_get_scheme(a)) == lower(g_uri_get_scheme(b)) && ha && hb && lower(ha) == lower(hb) &&
           g_uri_get_port(a) == g_uri_get_port(b) && g_uri_get_userinfo(a) == nullptr;
}

}  // namespace

// Only "/" is stripped from the front, before backslashes are turned. A path starting with two
// backslashes therefore becomes "//host/…", which the origin check in bundled_target_url has to
// refuse.
Result<RequestedPath> split_requested_path(std::string_view path) {
    const auto start = path.find_first_not_of('/');
    if (start == std::string_view::npos) return fail("Empty path");
    std::string rest(path.substr(start));
    // This runs before the split, so backslashes in the query are turned too.
    for (char& c : rest)
        if (c == '\\') c = '/';
    RequestedPath out;
    const auto q = rest.find('?');
    if (q == std::string::npos) {
        out.page_path = std::move(rest);
    } else {
        out.page_path = rest.substr(0, q);
        out.query = rest.substr(q + 1);
    }
    return out;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const OriginRules& shell_origin_rules() {
    namespace c = kx::shell_constants;
    static const OriginRules rules{c::kPageScheme, c::kPageHost, c::kAssetHost, "asset"};
    return rules;
}

Result<std::string> bundled_target_url(std::string_view current_url, const RequestedPath& requested,
                                       const OriginRules& rules) {
    auto current = parse(current_url);
    if (!current) return std::move(current).take_error();
    auto base = parse(base_text(current->get(), rules));
    if (!base) return std::move(base).take_error();

    UriPtr target;
    // The start page is addressed as the root "/" and not by its file name. Both pointers release
    // a reference when they go, so target takes one of its own.
    if (requested.page_path == "index.html") {
        target.reset(g_uri_ref(base->get()));
    } else {
        GErrorPtr error;
        const std::string reference = escape_path(requested.page_path);
        // Dot segments are resolved here, so "a/../b.html" ends as "/b.html". A full address or
        // "//host/…" replaces the base's host, which is why the result is checked below.
        GUri* resolved = g_uri_parse_relative(base->get(), reference.c_str(), kUriFlags, error.out());
        if (resolved == nullptr) return fail(error.message());
        target.reset(resolved);
    }
    // The command opens the application's own pages; "//host/…" or "scheme:…" would not be one.
    if (!same_origin(target.get(), base->get()))
        return fail("Not a page of the application: " + requested.page_path);

    const std::string query = escape_query(requested.query);
    // "p.html#s?a=1" arrives as page "p.html#s" and query "a=1", and leaves as "/p.html?a=1#s". An
    // empty query is passed as null so that no bare "?" is left at the end.
    UriPtr built(g_uri_build(kUriFlags, g_uri_get_scheme(target.get()), nullptr, g_uri_get_host(target.get()), -1,
                             g_uri_get_path(target.get()), query.empty() ? nullptr : query.c_str(),
                             g_uri_get_fragment(target.get())));
    GString_ text(g_uri_to_string(built.get()));
    return std::string(text.get());
}

}  // namespace kx::navigation
