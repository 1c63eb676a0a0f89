#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Who the bridge answers. Any web page the user opens can send requests to a loopback port, so
// each request must name the bridge itself as its host (a rebound DNS name does not) and come
// from one of the shop's own origins; raw TCP goes to printer ports only, so no page can use
// the PC as a relay into the shop's network.
namespace kx::bridge {

std::string to_lower(std::string_view text);

bool is_loopback_host(std::string_view host);

// The Host header is the bridge's own address: 127.0.0.1, localhost or [::1] with its port.
bool host_header_allowed(std::string_view host_header, std::uint16_t port);

struct OriginPolicy {
    std::string web_domain;      // the product's domain; its subdomains too
    std::string hosting_origin;  // where the web application is served
    std::string shell_origin;    // the desktop shell's own page origin
};

enum class OriginVerdict { NoOrigin, Allowed, Refused };

OriginVerdict check_origin(const std::optional<std::string>& origin, const OriginPolicy& policy);

// The path without its query and trailing slashes; "/" when nothing is left.
std::string normalize_path(std::string_view path);

bool printer_port_allowed(std::uint16_t port, const std::set<std::uint16_t>& extra_ports);

}  // namespace kx::bridge
