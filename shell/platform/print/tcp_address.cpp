// Literal socket addresses, the same on every system: the address functions are the socket
// layer's own (inet_pton never looks a name up).
#include "platform/print/tcp_socket.hpp"

#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

namespace kx::platform::print {
namespace {

constexpr const char* kBadAddress = "invalid socket address syntax";

// The port after the host: decimal digits only, at most 65535.
bool parse_port(std::string_view text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

Result<SocketAddress> parse_socket_address(std::string_view text) {
    SocketAddress out;
    std::string host;
    std::uint16_t port = 0;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return fail(kBadAddress);
        host = std::string(text.substr(1, close - 1));
        if (!parse_port(text.substr(close + 2), port)) return fail(kBadAddress);
        auto* a = reinterpret_cast<sockaddr_in6*>(&out.storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        if (inet_pton(AF_INET6, host.c_str(), &a->sin6_addr) != 1) return fail(kBadAddress);
        out.length = sizeof(sockaddr_in6);
        return out;
    }
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return fail(kBadAddress);
    host = std::string(text.substr(0, colon));
    if (!parse_port(text.substr(colon + 1), port)) return fail(kBadAddress);
    auto* a = reinterpret_cast<sockaddr_in*>(&out.storage);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    // inet_pton takes only the four-part dotted form, so "10.1" or "localhost" never pass.
    if (inet_pton(AF_INET, host.c_str(), &a->sin_addr) != 1) return fail(kBadAddress);
    out.length = sizeof(sockaddr_in);
    return out;
}

}  // namespace kx::platform::print
