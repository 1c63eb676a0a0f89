#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

#include <chrono>
#include <string>
#include <string_view>

#include "core/result.hpp"
#if !defined(_WIN32)
#include "core/unique_fd.hpp"
#include "platform/print/errno_text.hpp"
#endif

namespace kx::platform::print {

// A literal IPv4 or IPv6 socket address; never the result of a name lookup.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// "192.168.1.50:9100" or "[fe80::1]:9100". Host names, bare IPv6 and anything else fail with
// "invalid socket address syntax" before any traffic.
Result<SocketAddress> parse_socket_address(std::string_view text);

// One connected TCP stream; closed when it goes out of scope.
class TcpStream {
public:
    // Waits at most `timeout` for the connection; the failure is the socket layer's reason.
    static Result<TcpStream> connect(const SocketAddress& address, std::chrono::milliseconds timeout);

    // Bounds every blocked send; the failure is the socket layer's reason.
    Status set_send_timeout(std::chrono::milliseconds timeout);

    // Sends every byte, repeating short and interrupted writes; the failure is the reason
    // (a blocked send past the time-out reads as a time-out).
    Status write_all(std::string_view bytes);

#if defined(_WIN32)
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream();

private:
    explicit TcpStream(SOCKET socket) : m_socket(socket) {}
    SOCKET m_socket = INVALID_SOCKET;
#else
private:
    explicit TcpStream(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
#endif
};

}  // namespace kx::platform::print
