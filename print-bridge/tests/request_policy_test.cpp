/*
 * Pins down the rules the print bridge applies to a request and to its own start-up settings. The
 * request checks are called directly with literal origins, Host headers, paths and ports, so no
 * socket is opened. The settings tests go through the helper `with`, which replaces the process
 * environment with a map, so the machine's real variables can't affect a result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "bridge_settings.hpp"
#include "request_policy.hpp"

namespace kx::bridge {
namespace {

// The tables below show how the three values differ: the first covers the domain and its
// subdomains, while the second and third match as complete origins, port included.
const OriginPolicy kPolicy{"kalvendrix.example", "https://127.0.0.2:8443", "kalvendrix://app.localhost"};

TEST(BridgeOrigins, AllowsTheShopsOwnOriginsOnly) {
    const std::pair<const char*, OriginVerdict> cases[] = {
        {"http://localhost:3000", OriginVerdict::Allowed},
        {"http://127.0.0.1:9101", OriginVerdict::Allowed},
        {"HTTPS://Shop.Kalvendrix.Example", OriginVerdict::Allowed},
        {"https://kalvendrix.example", OriginVerdict::Allowed},
        {"https://a.b.kalvendrix.example:8443", OriginVerdict::Allowed},
        {"https://127.0.0.2:8443", OriginVerdict::Allowed},
        {"kalvendrix://app.localhost", OriginVerdict::Allowed},
        // Not on a dot boundary, another port of the hosting origin, other sites.
        {"https://evilkalvendrix.example", OriginVerdict::Refused},
        {"https://kalvendrix.example.evil.test", OriginVerdict::Refused},
        {"https://127.0.0.2:9443", OriginVerdict::Refused},
        {"https://attacker.test", OriginVerdict::Refused},
        {"null", OriginVerdict::Refused},
        {"", OriginVerdict::Refused},
        {"https://", OriginVerdict::Refused},
        {"https://kalvendrix.example/path", OriginVerdict::Refused},
        {"https://user@kalvendrix.example", OriginVerdict::Refused},
        {"https://kalvendrix.example:", OriginVerdict::Refused},
        {"ftp://kalvendrix.example", OriginVerdict::Refused},
    };
    // The explicit std::string matters for the "" row: an empty header is a present value and is
    // Refused, while only an absent one gives NoOrigin.
    for (const auto& [origin, verdict] : cases) EXPECT_EQ(check_origin(std::string(origin), kPolicy), verdict) << origin;
    EXPECT_EQ(check_origin(std::nullopt, kPolicy), OriginVerdict::NoOrigin);
}

TEST(BridgeHosts, AcceptsOnlyTheBridgesOwnAddress) {
    for (const char* host : {"127.0.0.1:9101", "localhost:9101", "LOCALHOST:9101", "[::1]:9101"})
        EXPECT_TRUE(host_header_allowed(host, 9101)) << host;
    for (const char* host : {"", "127.0.0.1", "127.0.0.1:9102", "attacker.test:9101", "localhost.attacker.test:9101", "0.0.0.0:9101"})
        EXPECT_FALSE(host_header_allowed(host, 9101)) << host;
}

// For "/health//?a=/" the query goes, then both slashes, leaving "/health"; the root keeps its
// slash, and an empty path becomes "/".
TEST(BridgePaths, IgnoreQueriesAndTrailingSlashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/health", "/health"}, {"/health/", "/health"}, {"/health?x=1", "/health"}, {"/health//?a=/", "/health"},
        {"/", "/"}, {"", "/"}, {"/?q", "/"}, {"/print/raw/", "/print/raw"},
    };
    for (const auto& [path, normal] : cases) EXPECT_EQ(normalize_path(path), normal) << path;
}

// The built-in range includes 9109 and ends before 9110. Port 515 passes here because the caller
// lists it as an extra.
TEST(BridgePorts, RawTcpOnlyToPrinterPorts) {
    EXPECT_TRUE(printer_port_allowed(9100, {}));
    EXPECT_TRUE(printer_port_allowed(9109, {}));
    EXPECT_FALSE(printer_port_allowed(9110, {}));
    EXPECT_FALSE(printer_port_allowed(22, {}));
    EXPECT_TRUE(printer_port_allowed(515, {515}));
}

// `env` is taken by value and outlives the call, so the pointers the lookup returns stay valid
// while settings are read. An unset name gives nullptr, as getenv does.
Result<BridgeSettings> with(std::map<std::string, std::string> env) {
    return settings_from_environment(
        [&env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        },
        "https://api.kalvendrix.example");
}

TEST(BridgeSettingsFromEnvironment, DefaultsAndOverrides) {
    auto plain = with({});
    // ASSERT, not EXPECT: the lines after it read the value, which a failed result does not hold.
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->host, "127.0.0.1");
    EXPECT_EQ(plain->port, 9101);
    EXPECT_EQ(plain->web_domain, "kalvendrix.example");
    EXPECT_EQ(plain->hosting_origin, "https://api.kalvendrix.example");
    // The spaces and the trailing comma are deliberate: items are trimmed and the empty last one
    // is ignored, leaving 515 and 631.
    auto set = with({{"PRINT_BRIDGE_HOST", "::1"}, {"PRINT_BRIDGE_PORT", "9201"}, {"PRINT_BRIDGE_PRINTER_PORTS", " 515, 631 ,"}});
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set->port, 9201);
    EXPECT_EQ(set->extra_printer_ports, (std::set<std::uint16_t>{515, 631}));
}

TEST(BridgeSettingsFromEnvironment, RefusesANetworkHostAndBadPorts) {
    for (const char* host : {"0.0.0.0", "192.168.1.5", "::", "example.test"}) {
        auto refused = with({{"PRINT_BRIDGE_HOST", host}});
        ASSERT_FALSE(refused) << host;
        // Checking the text proves the host was refused for not being loopback, not for some
        // unrelated reason.
        EXPECT_NE(refused.error().find("loopback"), std::string::npos) << refused.error();
    }
    // 70000 is above 65535, "91x" has a trailing letter, and one bad item fails the whole printer
    // list even though 9100 is valid.
    EXPECT_FALSE(with({{"PRINT_BRIDGE_PORT", "70000"}}));
    EXPECT_FALSE(with({{"PRINT_BRIDGE_PORT", "91x"}}));
    EXPECT_FALSE(with({{"PRINT_BRIDGE_PRINTER_PORTS", "9100,abc"}}));
}

}  // namespace
}  // namespace kx::bridge
