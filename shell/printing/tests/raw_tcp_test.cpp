/*
 * Tests raw printing over TCP against real loopback sockets. Most tests start a LoopbackListener,
 * send through send_raw_tcp or the print_raw_tcp command, which also decodes base64, and compare
 * the received stream or the error text. The failure tests shape the listener so that a given
 * stage fails: address parsing, connecting or writing. Those that expect a timeout pass short
 * limits to stay quick.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "loopback_listener.hpp"
#include "printing/raw_tcp.hpp"

namespace {

using kx::testing::all_byte_values;
using kx::testing::LoopbackListener;
using namespace std::chrono_literals;

constexpr const char* kBadAddress = "Invalid host/port: invalid socket address syntax";

TEST(RawTcpPrint, CommandDeliversDecodedBytesUnchanged) {
    LoopbackListener printer;
    ASSERT_TRUE(printer.listening());
    // Mixes control bytes with 1024 bytes that run through all values four times, so truncation at
    // a zero byte or a newline conversion would show.
    const std::string receipt = "\x1b@Total 120.00\n" + all_byte_values(4) + "\x1dV\x41\x03";
    auto answer = kx::commands::print_raw_tcp("127.0.0.1", printer.port(), kx::encode_base64(receipt));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
    // A wait that runs out gives an empty optional, which is unequal to the receipt and fails here
    // as well.
    EXPECT_EQ(printer.next_stream(), receipt);
}

TEST(RawTcpPrint, SeveralMegabytesArriveWholeAtASlowPrinter) {
    // The small buffer and the pause make the reader lag, so the sender has to cope with full
    // buffers and partial writes.
    LoopbackListener printer({.receive_buffer = 16 * 1024, .pause_per_read = 1ms});
    ASSERT_TRUE(printer.listening());
    std::string label_stream = all_byte_values(4 * 4096);  // 4 MiB
    label_stream += "^XZ";
    auto sent = kx::printing::send_raw_tcp("127.0.0.1", printer.port(), label_stream);
    ASSERT_TRUE(sent.ok()) << sent.error();
    auto got = printer.next_stream(30s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), label_stream.size());
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of binary data.
    EXPECT_TRUE(*got == label_stream);
}

TEST(RawTcpPrint, EmptyPayloadConnectsAndCloses) {
    LoopbackListener printer;
    ASSERT_TRUE(printer.listening());
    ASSERT_TRUE(kx::printing::send_raw_tcp("127.0.0.1", printer.port(), "").ok());
    // An empty stream proves that a connection was made and closed; without one the result would
    // be an empty optional.
    EXPECT_EQ(printer.next_stream(), "");
}

TEST(RawTcpPrint, BracketedIpv6LoopbackWorks) {
    LoopbackListener printer({.family = AF_INET6});
    if (!printer.listening()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    auto sent = kx::printing::send_raw_tcp("[::1]", printer.port(), "ipv6 bytes\n");
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(printer.next_stream(), "ipv6 bytes\n");
}

// Anything but a literal address is refused before a connection is tried, so a listener on
// the port that a name lookup would have reached sees nothing.
TEST(RawTcpPrint, NonLiteralHostsAreRefusedWithoutTraffic) {
    LoopbackListener v4;
    LoopbackListener v6({.family = AF_INET6});
    ASSERT_TRUE(v4.listening());
    // Each entry breaks the literal form in one way: a name to look up, IPv6 without brackets, a
    // shortened or zero-padded IPv4 address, stray spaces, an embedded port, brackets that are
    // misplaced or unbalanced, nothing at all, or a URL.
    const std::vector<std::string> hosts = {
        "localhost", "printer.local", "::1", "127.1", "127.0.0.01", " 127.0.0.1", "127.0.0.1 ",
        "127.0.0.1:9100", "[127.0.0.1]", "[::1", "[::1]x", "", "http://127.0.0.1",
    };
    for (const auto& host : hosts) {
        auto sent = kx::printing::send_raw_tcp(host, v4.port(), "x");
        ASSERT_FALSE(sent.ok()) << "host " << host;
        EXPECT_EQ(sent.error(), kBadAddress) << "host " << host;
    }
    // Gives the accepting thread time to count a connection, so that zero doesn't merely mean it
    // was read too early.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(v4.connections(), 0u);
    if (v6.listening()) {
        EXPECT_EQ(v6.connections(), 0u);
    }
}

TEST(RawTcpPrint, RefusedConnectionNamesTheReason) {
    std::uint16_t closed_port = 0;
    {
        LoopbackListener gone;
        // The listener is destroyed at the end of this block, leaving a port number on which
        // nobody listens.
        closed_port = gone.port();
    }
    auto sent = kx::printing::send_raw_tcp("127.0.0.1", closed_port, "x");
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error(), "TCP connect failed: Connection refused");
}

// A printer whose queue of waiting connections is full drops new ones without an answer.
TEST(RawTcpPrint, UnansweredConnectGivesUpAfterTheTimeout) {
    LoopbackListener busy({.backlog = 0, .accept = false});
    ASSERT_TRUE(busy.listening());
    // Fill the accept queue with connections that are never taken.
    std::vector<kx::UniqueFd> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because connects beyond the queue's capacity would otherwise hang the test
        // itself.
        kx::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(busy.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Moved into the vector to stay open until the test ends.
        fillers.push_back(std::move(fd));
    }
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    auto sent = kx::printing::send_raw_tcp("127.0.0.1", busy.port(), "x", {.connect = 300ms, .send = 300ms});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error(), "TCP connect failed: Connection timed out");
    // The lower bound shows that the call really waited, with 50 ms of slack under the 300 ms
    // limit; the upper one shows that it didn't fall back on the system's much longer retries.
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 3s);
}

TEST(RawTcpPrint, PrinterThatStopsReadingEndsInWriteTimeout) {
    // The kernel completes the handshake without an accept, so connecting succeeds and the writes
    // stall once the buffers are full.
    LoopbackListener stuck({.receive_buffer = 4096, .accept = false});
    ASSERT_TRUE(stuck.listening());
    const std::string big(64u << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    auto sent = kx::printing::send_raw_tcp("127.0.0.1", stuck.port(), big, {.connect = 1s, .send = 300ms});
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error(), "TCP write failed: Connection timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The process must survive a printer that hangs up mid-stream (no broken-pipe signal).
TEST(RawTcpPrint, PrinterThatHangsUpGivesWriteFailure) {
    LoopbackListener rude({.hang_up_at_once = true});
    ASSERT_TRUE(rude.listening());
    // 64 MiB is far more than the socket buffers take, so the sender is still writing when the
    // close reaches it.
    const std::string big(64u << 20, 'x');
    auto sent = kx::printing::send_raw_tcp("127.0.0.1", rude.port(), big, {.connect = 1s, .send = 2s});
    ASSERT_FALSE(sent.ok());
    // Only the prefix is checked, as the reason can be a reset or a broken pipe depending on
    // timing.
    EXPECT_EQ(sent.error().rfind("TCP write failed: ", 0), 0u) << sent.error();
}

TEST(RawTcpPrint, StrictBase64RefusalComesBeforeAnyConnection) {
    LoopbackListener printer;
    ASSERT_TRUE(printer.listening());
    // In order: a line break inside, missing padding, a foreign character, and data after the
    // padding.
    for (const std::string payload : {"QUJD\nREVG", "QUJ", "QUJD!", "QQ==QQ=="}) {
        auto answer = kx::commands::print_raw_tcp("127.0.0.1", printer.port(), payload);
        ASSERT_FALSE(answer.ok()) << payload;
        EXPECT_EQ(answer.error().rfind("Invalid base64: ", 0), 0u) << answer.error();
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(printer.connections(), 0u);
}

}  // namespace
