/*
 * Sends raw bytes to a network printer over a single TCP connection. The command decodes its
 * base64 first, so malformed data fails before any connection is opened. The sender then parses
 * the address, connects and writes, and prefixes most errors with the step that failed.
 */
#include "printing/raw_tcp.hpp"

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "platform/print/tcp_socket.hpp"

namespace kx::printing {

using platform::print::parse_socket_address;
using platform::print::TcpStream;

Status send_raw_tcp(const std::string& host, std::uint16_t port, std::string_view bytes,
                    const TcpTimeouts& timeouts) {
    auto address = parse_socket_address(host + ":" + std::to_string(port));
    if (!address) return fail("Invalid host/port: " + address.error());

    auto stream = TcpStream::connect(*address, timeouts.connect);
    if (!stream) return fail("TCP connect failed: " + stream.error());

    // The limit has to be set before writing, or a printer that stops reading could hold the
    // command. This error is passed on without a prefix.
    if (auto set = stream->set_send_timeout(timeouts.send); !set) return set;
    if (auto sent = stream->write_all(bytes); !sent) return fail("TCP write failed: " + sent.error());
    return ok_status();
}

}  // namespace kx::printing

namespace kx::commands {

CommandResult print_raw_tcp(const std::string& host, std::uint16_t port, const std::string& data_base64) {
    auto bytes = decode_base64_strict(data_base64);
    if (!bytes) return std::move(bytes).take_error();
    if (auto sent = printing::send_raw_tcp(host, port, *bytes); !sent) return std::move(sent).take_error();
    return Json(nullptr);
}

}  // namespace kx::commands
