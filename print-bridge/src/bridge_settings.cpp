/*
 * Builds the bridge's settings from a lookup function the caller passes in, so the values need not
 * come from the real environment. Each one starts from its default, and an unset or empty variable
 * leaves that default in place. The first value that fails its check ends the reading, and the
 * caller gets an error with the variable's name and the rejected text instead of half-filled
 * settings.
 */
#include "bridge_settings.hpp"

#include <charconv>
#include <string_view>

#include "request_policy.hpp"

namespace kx::bridge {
namespace {

std::string value_or(const Environment& env, const char* name, std::string fallback) {
    const char* value = env(name);
    return value && *value ? std::string(value) : std::move(fallback);
}

// The whole text must be digits: from_chars takes no sign or leading blank for an unsigned value,
// and ptr != end catches "9100x". The range is checked before the cast, which would turn 65536
// into 0.
Result<std::uint16_t> parse_port(std::string_view text, const char* what) {
    unsigned value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value == 0 || value > 65535)
        return fail(std::string(what) + " must be a port number (1-65535), not \"" + std::string(text) + "\"");
    return static_cast<std::uint16_t>(value);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

Result<BridgeSettings> settings_from_environment(const Environment& env, const std::string& default_hosting_origin) {
    BridgeSettings settings;
    settings.host = value_or(env, "PRINT_BRIDGE_HOST", settings.host);
    if (!is_loopback_host(settings.host))
        return fail("PRINT_BRIDGE_HOST must be a loopback address (127.0.0.1, localhost or ::1), not \"" +
                    settings.host + "\": the bridge serves this PC only");
    if (const char* port = env("PRINT_BRIDGE_PORT"); port && *port) {
        auto parsed = parse_port(port, "PRINT_BRIDGE_PORT");
        if (!parsed) return std::move(parsed).take_error();
        settings.port = *parsed;
    }
    settings.web_domain = to_lower(value_or(env, "PRINT_BRIDGE_WEB_DOMAIN", settings.web_domain));
    settings.hosting_origin = to_lower(value_or(env, "PRINT_BRIDGE_HOSTING_ORIGIN", default_hosting_origin));
    std::string_view ports = value_or(env, "PRINT_BRIDGE_PRINTER_PORTS", "");
    while (!ports.empty()) {
        const auto comma = ports.find(',');
        const auto item = trim(ports.substr(0, comma));
        if (!item.empty()) {
            auto parsed = parse_port(item, "PRINT_BRIDGE_PRINTER_PORTS");
            if (!parsed) return std::move(parsed).take_error();
            settings.extra_printer_ports.insert(*parsed);
        }
        if (comma == std::string_view::npos) break;
        ports.remove_prefix(comma + 1);
    }
    return settings;
}

}  // namespace kx::bridge
