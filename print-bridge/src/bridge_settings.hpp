#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "core/result.hpp"

namespace kx::bridge {

// How the bridge is set up, from its environment. Every value has a default, so a plain start
// serves the shop's pages on the loopback port the page side expects.
struct BridgeSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9101;
    std::string web_domain = "kalvendrix.example";
    std::string hosting_origin;
    // Raw TCP goes only to printer ports: 9100-9109 and these.
    std::set<std::uint16_t> extra_printer_ports;
};

using Environment = std::function<const char*(const char*)>;

// Reads PRINT_BRIDGE_HOST, PRINT_BRIDGE_PORT, PRINT_BRIDGE_WEB_DOMAIN,
// PRINT_BRIDGE_HOSTING_ORIGIN and PRINT_BRIDGE_PRINTER_PORTS. A host that is not a loopback
// address fails: the bridge prints for this PC's own browser and never for the network.
Result<BridgeSettings> settings_from_environment(const Environment& env, const std::string& default_hosting_origin);

}  // namespace kx::bridge
