#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::printing {

struct TcpTimeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds send{15000};  // per blocked write
};

// Writes the bytes unchanged over one connection to a literal address and closes it; nothing
// is read back. Fails with "Invalid host/port: …", "TCP connect failed: …", the socket layer's
// text (send time-out not settable) or "TCP write failed: …".
Status send_raw_tcp(const std::string& host, std::uint16_t port, std::string_view bytes,
                    const TcpTimeouts& timeouts = {});

}  // namespace kx::printing
