#include "platform/print/tcp_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>

#include <cerrno>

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

timeval to_timeval(std::chrono::milliseconds t) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(t.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
    return tv;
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

Result<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
    UniqueFd fd(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return fail(errno_text(errno));

    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) return fail(errno_text(errno));
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return fail(errno_text(ETIMEDOUT));
            pollfd p{fd.get(), POLLOUT, 0};
            const int n = ::poll(&p, 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(errno_text(errno));
            if (n == 0) return fail(errno_text(ETIMEDOUT));
            break;
        }
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0) return fail(errno_text(errno));
        if (error != 0) return fail(errno_text(error));
    }

    // Writes block from here on, bounded by the send time-out.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno_text(errno));
    return TcpStream(std::move(fd));
}

Status TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
    const timeval tv = to_timeval(timeout);
    if (::setsockopt(m_fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return fail(errno_text(errno));
    return ok_status();
}

Status TcpStream::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a printer that hangs up must give a failure text, not end the process.
        const ssize_t n = ::send(m_fd.get(), p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The send time-out shows as EAGAIN; say what it means.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return fail(errno_text(ETIMEDOUT));
            return fail(errno_text(errno));
        }
        if (n == 0) return fail("failed to write whole buffer");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ok_status();
}

}  // namespace kx::platform::print
