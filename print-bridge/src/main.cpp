// The Print Bridge: a loopback HTTP service that lets the web application, opened in an
// ordinary browser on this PC, send raw print bytes to the PC's printers.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include <httplib.h>

#include "bridge_server.hpp"
#include "bridge_settings.hpp"
#include "kx_build_settings.hpp"
#include "kx_shell_constants.hpp"

namespace {

// Stays null until the port is bound; the handler below has no other way to reach the server,
// which is a local of main.
httplib::Server* g_server = nullptr;

void stop_on_signal(int) {
    if (g_server) g_server->stop();
}

}  // namespace

int main() {
    using namespace kx::bridge;
    auto settings = settings_from_environment([](const char* name) { return std::getenv(name); }, kx::build_settings::kCloudOrigin);
    if (!settings) {
        std::cerr << "print-bridge: " << settings.error() << "\n";
        return 2;
    }
    const OriginPolicy origins{settings->web_domain, settings->hosting_origin,
                               std::string(kx::shell_constants::kPageScheme) + "://" + kx::shell_constants::kPageHost};
    auto spooler = system_spooler();
    httplib::Server server;
    install_bridge(server, *settings, origins, *spooler);
    // Binding to the number keeps "localhost" from resolving to another address family.
    const std::string bind_host = settings->host == "localhost" ? "127.0.0.1" : settings->host;
    if (!server.bind_to_port(bind_host, settings->port)) {
        std::cerr << "print-bridge: cannot listen on " << settings->host << ":" << settings->port
                  << " (is another print bridge running?)\n";
        return 1;
    }
    // Set before the handlers are installed, so they find the server from their first call.
    g_server = &server;
    std::signal(SIGINT, stop_on_signal);
    std::signal(SIGTERM, stop_on_signal);
    // A peer that closes early would otherwise end the whole process on the next write; ignored,
    // the write just returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    std::cout << "Dravelle print bridge listening on http://" << settings->host << ":" << settings->port << std::endl;
    // Blocks until the server stops. Exit codes: 0 after a normal stop, 1 when binding or
    // listening fails, 2 for bad settings.
    return server.listen_after_bind() ? 0 : 1;
}
