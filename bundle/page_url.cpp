/*
 * Splits an absolute address into lower-cased scheme and host, a normalised port, and the raw
 * path, query and fragment. The parser peels the text from the outside in: scheme first, then
 * fragment, query and path, so that only the authority is left to divide into host and port. Any
 * malformed part ends the parse with nullopt, so a caller never sees a half-filled result.
 */
#include "page_url.hpp"

#include <cctype>

namespace kx::bundle {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool valid_scheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// The -1 can't equal a parsed port, which lies between 0 and 65535.
long default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return -1;  // no default: every written port stays
}

}  // namespace

std::optional<PageUrl> parse_page_url(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon))) return std::nullopt;
    if (text.substr(colon + 1, 2) != "//") return std::nullopt;
    PageUrl url;
    url.scheme = lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);

    // The fragment goes first because it may contain '?' and '/': in "/a#b?c" the query is empty
    // and the fragment is "b?c".
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) url.path = std::string(rest.substr(slash));

    // The last '@' counts, so in "a@b@host" the host is "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal has colons of its own, so the port is looked for only after the bracket. The
    // brackets stay in the host.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty()) return std::nullopt;
    url.host = lower(host);
    if (!port.empty()) {
        // Written as a number without leading zeros, and dropped when it is the scheme's default.
        unsigned long value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Checked after each digit, so a long run of digits can't overflow the value.
            if (value > 65535) return std::nullopt;
        }
        // With https, "0443" becomes 443 and is dropped, while "08443" is stored as "8443".
        if (static_cast<long>(value) != default_port(url.scheme)) url.port = std::to_string(value);
    }
    return url;
}

}  // namespace kx::bundle
