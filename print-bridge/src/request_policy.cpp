/*
 * Answers the yes-or-no questions behind each request: is the Host header ours, is the Origin one
 * of the shop's, may raw bytes go to this port. The functions keep no state and do no I/O, so they
 * can be called in any order and from any thread. Origins are first split and lower-cased by
 * parse_origin, and check_origin then compares the pieces with the policy; text that does not
 * parse is refused.
 */
#include "request_policy.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kx::bridge {
namespace {

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;  // as written, may be empty
};

// The cast matters: the <cctype> functions are undefined for negative char values. Empty text
// gives true, so callers check the length themselves.
bool all_of(std::string_view text, int (*pred)(int)) {
    return std::all_of(text.begin(), text.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

// scheme "://" host [":" port], nothing else: an origin has no path, user or query.
std::optional<Origin> parse_origin(std::string_view text) {
    const auto sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    Origin origin{to_lower(text.substr(0, sep)), {}, {}};
    if (!std::all_of(origin.scheme.begin(), origin.scheme.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    std::string_view rest = text.substr(sep + 3);
    std::string_view host;
    // An IPv6 host contains colons, so it is cut at its bracket and keeps both brackets:
    // "[::1]:9101" gives host "[::1]" and rest ":9101".
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = rest.substr(0, close + 1);
        rest.remove_prefix(close + 1);
    } else {
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
        // This also turns away paths, users and queries, since '/', '@' and '?' are not name
        // characters.
        const bool name_chars = std::all_of(host.begin(), host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        });
        if (!name_chars) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    origin.host = to_lower(host);
    if (!rest.empty()) {
        // One to five digits after the colon. The number's range is not checked, as the port is
        // only ever compared as text.
        if (rest.front() != ':' || rest.size() == 1 || rest.size() > 6 || !all_of(rest.substr(1), std::isdigit)) return std::nullopt;
        origin.port = std::string(rest.substr(1));
    }
    return origin;
}

// Both arguments must be lower case already. With the 18-character domain "kalvendrix.example",
// the 23-character "shop.kalvendrix.example" has its dot at index 4 (23 - 18 - 1). The size test
// comes first so that the subtraction cannot wrap.
bool on_domain(std::string_view host, std::string_view domain) {
    if (domain.empty()) return false;
    if (host == domain) return true;
    // A subdomain ends in "." + domain: "shop.kalvendrix.example", never "evilkalvendrix.example".
    return host.size() > domain.size() + 1 && host.substr(host.size() - domain.size()) == domain &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

std::string to_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_loopback_host(std::string_view host) {
    const auto lower = to_lower(host);
    return lower == "127.0.0.1" || lower == "localhost" || lower == "::1";
}

// The port is required: with 9101, "localhost:9101" passes and a bare "localhost" does not.
bool host_header_allowed(std::string_view host_header, std::uint16_t port) {
    const auto lower = to_lower(host_header);
    const auto suffix = ":" + std::to_string(port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
        if (lower == name + suffix) return true;
    return false;
}

OriginVerdict check_origin(const std::optional<std::string>& origin, const OriginPolicy& policy) {
    if (!origin) return OriginVerdict::NoOrigin;
    // "null" is what sandboxed frames, files and redirects send: no shop page.
    const auto parsed = parse_origin(*origin);
    if (!parsed) return OriginVerdict::Refused;
    const std::string normal = parsed->scheme + "://" + parsed->host + (parsed->port.empty() ? "" : ":" + parsed->port);
    // Pages served from this PC pass with any scheme and any port.
    if (parsed->host == "localhost" || parsed->host == "127.0.0.1") return OriginVerdict::Allowed;
    if (!policy.shell_origin.empty() && normal == to_lower(policy.shell_origin)) return OriginVerdict::Allowed;
    if (!policy.hosting_origin.empty() && normal == to_lower(policy.hosting_origin)) return OriginVerdict::Allowed;
    if ((parsed->scheme == "https" || parsed->scheme == "http") && on_domain(parsed->host, to_lower(policy.web_domain)))
        return OriginVerdict::Allowed;
    return OriginVerdict::Refused;
}

std::string normalize_path(std::string_view path) {
    // The query goes first, or the slash in "/health/?x=1" would not be at the end and would stay.
    path = path.substr(0, path.find('?'));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path.empty() ? "/" : std::string(path);
}

bool printer_port_allowed(std::uint16_t port, const std::set<std::uint16_t>& extra_ports) {
    return (port >= 9100 && port <= 9109) || extra_ports.count(port) > 0;
}

}  // namespace kx::bridge
