// Raw TCP streams over Windows sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <utility>

#include "platform/print/tcp_socket.hpp"
#include "platform/win32/wide_text.hpp"

namespace kx::platform::print {
namespace {

Error socket_failure(int code) { return fail(win32::system_error_text(static_cast<unsigned long>(code))); }

// The socket library is started once for the process and left running.
bool sockets_ready() {
    static std::once_flag once;
    static bool ready = false;
    // A failed start is remembered too: `ready` stays false and later calls do not try again.
    std::call_once(once, [] {
        WSADATA data;
        ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return ready;
}

}  // namespace

TcpStream::TcpStream(TcpStream&& other) noexcept : m_socket(std::exchange(other.m_socket, INVALID_SOCKET)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    // Without this check, a self-move would close the very socket it is meant to keep.
    if (this != &other) {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = std::exchange(other.m_socket, INVALID_SOCKET);
    }
    return *this;
}

TcpStream::~TcpStream() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
}

// Connects in non-blocking mode so that `select` can bound the wait, then returns the socket to
// blocking mode. `stream` owns the socket from the start, so each early return closes it.
Result<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
    if (!sockets_ready()) return socket_failure(WSASYSNOTREADY);
    TcpStream stream(::socket(address.storage.ss_family, SOCK_STREAM, IPPROTO_TCP));
    if (stream.m_socket == INVALID_SOCKET) return socket_failure(WSAGetLastError());

    u_long non_blocking = 1;
    if (ioctlsocket(stream.m_socket, FIONBIO, &non_blocking) != 0) return socket_failure(WSAGetLastError());
    if (::connect(stream.m_socket, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        const int err = WSAGetLastError();
        // WSAEWOULDBLOCK is the normal answer here and means the connection is under way.
        if (err != WSAEWOULDBLOCK) return socket_failure(err);
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(stream.m_socket, &writable);
        // Windows reports a failed connection in the exception set, not the writable one; without
        // it a refusal would look like a time-out.
        FD_SET(stream.m_socket, &failed);
        timeval tv{};
        tv.tv_sec = static_cast<long>(timeout.count() / 1000);
        // The remainder goes in as microseconds: 2500 ms becomes 2 s and 500,000 us.
        tv.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
        const int n = ::select(0, nullptr, &writable, &failed, &tv);
        if (n == SOCKET_ERROR) return socket_failure(WSAGetLastError());
        if (n == 0) return socket_failure(WSAETIMEDOUT);
        // `select` tells only that the attempt ended; SO_ERROR holds the reason, with zero for
        // none.
        int error = 0;
        int len = sizeof error;
        if (getsockopt(stream.m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
            return socket_failure(WSAGetLastError());
        if (error != 0) return socket_failure(error);
        if (!FD_ISSET(stream.m_socket, &writable)) return socket_failure(WSAECONNREFUSED);
    }

    // Writes block from here on, bounded by the send time-out.
    non_blocking = 0;
    if (ioctlsocket(stream.m_socket, FIONBIO, &non_blocking) != 0) return socket_failure(WSAGetLastError());
    return stream;
}

Status TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
    // Windows takes this option as a DWORD of milliseconds, not a timeval, and zero means no
    // limit.
    const DWORD ms = static_cast<DWORD>(timeout.count());
    if (setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) != 0)
        return socket_failure(WSAGetLastError());
    return ok_status();
}

// Sends until nothing is left, advancing by what each `send` accepted. The send time-out applies
// to each `send`, not to the whole buffer, and after a failure part of the bytes may already have
// gone out.
Status TcpStream::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // `send` takes an int length, so a piece is at most 1 GiB.
        const int chunk = left > 0x40000000 ? 0x40000000 : static_cast<int>(left);
        const int n = ::send(m_socket, p, chunk, 0);
        if (n == SOCKET_ERROR) {
            const int err = WSAGetLastError();
            // An interrupted call is repeated with the same pointer and length.
            if (err == WSAEINTR) continue;
            return socket_failure(err);
        }
        if (n == 0) return fail("failed to write whole buffer");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ok_status();
}

}  // namespace kx::platform::print
