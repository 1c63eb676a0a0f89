/*
 * Opens a TCP connection within a time limit and sends whole buffers over it. connect works on a
 * non-blocking socket so that it can bound the wait, then makes the socket blocking for write_all.
 * Call set_send_timeout between the two to limit how long a send may block. Failures carry the
 * system's error text.
 */
#include "platform/print/tcp_socket.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>

#include <cerrno>

namespace kx::platform::print {
namespace {

timeval to_timeval(std::chrono::milliseconds t) {
    timeval tv{};
    // 2500 ms becomes 2 s and 500000 µs. A zero value means no time limit to the socket layer.
    tv.tv_sec = static_cast<time_t>(t.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
    return tv;
}

}  // namespace

Result<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
    UniqueFd fd(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return fail(errno_text(errno));

    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        // After EINTR the attempt goes on in the background, just as with EINPROGRESS, so both
        // wait below instead of calling connect again.
        if (errno != EINPROGRESS && errno != EINTR) return fail(errno_text(errno));
        // Fixed once, so interrupted polls wait only for the time left and cannot stretch the
        // limit.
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
        // The socket turns writable when the attempt fails too, so SO_ERROR has to tell a
        // connection from a refusal.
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

// send may take only part: of 10000 bytes with 4096 taken, 5904 remain for the next round. The
// time-out applies to each send, not to the whole buffer, and a failure may come after earlier
// bytes have gone out. Empty input succeeds without a send.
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
