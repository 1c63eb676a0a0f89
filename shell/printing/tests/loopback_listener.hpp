/*
 * Plays the printer in socket tests: the constructor binds a loopback port picked by the kernel,
 * then one background thread accepts clients in turn and, unless told to hang up, reads each until
 * recv yields no more and appends the bytes to a shared list. The test thread connects to port()
 * and takes the streams out with next_stream(), which sleeps on a condition variable until one is
 * there. One mutex guards the list and both counters. Check listening() first, because the port
 * stays 0 when the set-up failed.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/unique_fd.hpp"

namespace kx::testing {

// A TCP listener on a loopback address owned by the test. Every accepted connection is read
// to its end and kept as one received stream, so tests compare exactly what a printer got.
class LoopbackListener {
public:
    struct Options {
        int family = AF_INET;
        int backlog = 16;
        int receive_buffer = 0;                       // 0: the system's default
        std::chrono::microseconds pause_per_read{0};  // a slow printer
        bool accept = true;                           // false: never accept, never read
        bool hang_up_at_once = false;                 // accept, then close without reading
    };

    // Delegates instead of using a default argument, since a nested type's member initialisers
    // can't be used there before the enclosing class is complete.
    LoopbackListener() : LoopbackListener(Options{}) {}
    explicit LoopbackListener(Options options) : m_options(options) {
        m_fd = kx::UniqueFd(::socket(options.family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!m_fd) return;
        // Set before listen() so that accepted sockets inherit the size.
        if (options.receive_buffer > 0)
            ::setsockopt(m_fd.get(), SOL_SOCKET, SO_RCVBUF, &options.receive_buffer, sizeof options.receive_buffer);
        // Zeroed storage leaves the port at 0 for both families, which asks the kernel for a free
        // one; getsockname below reads back which it chose.
        sockaddr_storage ss{};
        socklen_t len = 0;
        if (options.family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            len = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof *a;
        }
        if (::bind(m_fd.get(), reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(m_fd.get(), options.backlog) != 0) {
            m_fd.reset();
            return;
        }
        ::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&ss), &len);
        m_port = ntohs(options.family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
        // Started last, because serve() uses the descriptor and options at once.
        if (options.accept) m_thread = std::thread([this] { serve(); });
    }

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    ~LoopbackListener() {
        // The flag goes up first, then shutdown wakes a blocked accept4, which fails and ends
        // serve(). The join must finish before the members that the thread uses are destroyed.
        m_stop = true;
        if (m_fd) ::shutdown(m_fd.get(), SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
    }

    bool listening() const { return static_cast<bool>(m_fd); }
    std::uint16_t port() const { return m_port; }

    // The next stream that arrived whole, or nothing after the wait.
    std::optional<std::string> next_stream(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        // The predicate covers streams that arrived before the call as well as spurious wake-ups.
        if (!m_changed.wait_for(lock, wait, [&] { return m_taken < m_streams.size(); })) return std::nullopt;
        return m_streams[m_taken++];
    }

    // How many connections were accepted so far.
    std::size_t connections() {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }

private:
    void serve() {
        while (!m_stop) {
            const int raw = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (raw < 0) {
                if (errno == EINTR) continue;
                return;  // shut down
            }
            kx::UniqueFd client(raw);
            {
                std::lock_guard lock(m_mutex);
                // Counted before any read, so a client that sends nothing still shows up in
                // connections().
                ++m_connections;
            }
            // Leaving the iteration closes the client; the connection is counted but adds no
            // stream.
            if (m_options.hang_up_at_once) continue;
            std::string got;
            char buf[64 * 1024];
            for (;;) {
                const ssize_t n = ::recv(client.get(), buf, sizeof buf, 0);
                if (n < 0 && errno == EINTR) continue;
                // A client that closes without sending yields an empty string in the list, not a
                // missing entry.
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
                if (m_options.pause_per_read.count() > 0) std::this_thread::sleep_for(m_options.pause_per_read);
            }
            std::lock_guard lock(m_mutex);
            m_streams.push_back(std::move(got));
            m_changed.notify_all();
        }
    }

    Options m_options;
    kx::UniqueFd m_fd;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_streams;
    std::size_t m_taken = 0;
    std::size_t m_connections = 0;
};

// Bytes of every value 0..255, so no byte can be changed unnoticed.
inline std::string all_byte_values(std::size_t repeat = 1) {
    std::string s;
    // A repeat of 2 gives 512 bytes, zero bytes included, so code that treats the payload as a C
    // string would cut it short.
    for (std::size_t r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

}  // namespace kx::testing
