// The local stand-in of the vendor's cloud service, for tests and the demo.
#include <csignal>
#include <iostream>
#include <thread>
#include <sys/socket.h>

#include <httplib.h>

#include "document_previews.hpp"
#include "brand_assets.hpp"
#include "files.hpp"
#include "http_front.hpp"
#include "options.hpp"
#include "secrets.hpp"
#include "service.hpp"
#include "tls_certificate.hpp"

#include "kx_shell_constants.hpp"

namespace {

httplib::Server* g_server = nullptr;

void stop_on_signal(int) {
    if (g_server) g_server->stop();
}

std::string origin_of(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return std::string("https://") + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

int run(const kx::cloud::Options& options) {
    using namespace kx::cloud;
    if (!secrets::initialise()) {
        std::cerr << "cloud-dev: libsodium could not start\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.data_dir, ec);
    if (ec) {
        std::cerr << "cloud-dev: cannot create " << options.data_dir << ": " << ec.message() << "\n";
        return 1;
    }
    auto certificate = ensure_certificate(options.data_dir, options.host);
    if (!certificate) {
        std::cerr << "cloud-dev: " << certificate.error() << "\n";
        return 1;
    }
    auto seed_text = read_file(options.seed_file);
    if (!seed_text) {
        std::cerr << "cloud-dev: " << seed_text.error() << "\n";
        return 1;
    }
    auto seed = nlohmann::json::parse(*seed_text, nullptr, false);
    if (!seed.is_object()) {
        std::cerr << "cloud-dev: " << options.seed_file << " is not a JSON object\n";
        return 1;
    }
    if (seed.contains("organizations") && seed["organizations"].is_array())
        for (auto& org : seed["organizations"])
            if (org.is_object()) {
                if (!options.demo_week) org.erase("weekBills");
                if (!options.demo_history) org.erase("historyDays");
            }
    httplib::SSLServer server(certificate->certificate.c_str(), certificate->private_key.c_str());
    if (!server.is_valid()) {
        std::cerr << "cloud-dev: the TLS certificate in " << certificate->certificate.parent_path() << " is unusable\n";
        return 1;
    }
    // Delayed requests hold a worker each; enough workers keep the rest of a test answering.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_payload_max_length(32 * 1024 * 1024);
    // A second stand-in on a port already in use must fail to start rather than share the port
    // and answer half of another test's calls; reusing the address only skips TIME_WAIT.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    if (options.test_controls) {
        // One request per connection: a dropped connection then always looks like a fresh
        // failure to the client, never like a stale kept-alive socket that it silently retries.
        server.set_keep_alive_max_count(1);
    }

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port <= 0) {
            std::cerr << "cloud-dev: cannot listen on " << options.host << "\n";
            return 1;
        }
    } else if (!server.bind_to_port(options.host, port)) {
        std::cerr << "cloud-dev: cannot listen on " << options.host << ":" << port << "\n";
        return 1;
    }

    // The seed is written once the port is known: its logo addresses name this service.
    place_seed_asset_urls(seed, origin_of(options.host, port));
    attach_seed_document_files(seed, options.seed_file.parent_path());
    auto store = Store::open(options.data_dir, seed, options.test_controls);
    if (!store) {
        std::cerr << "cloud-dev: " << store.error() << "\n";
        return 1;
    }

    ServiceConfig config;
    config.data_dir = options.data_dir;
    config.web_dir = options.web_dir;
    config.own_origin = origin_of(options.host, port);
    config.page_origin = std::string(kx::shell_constants::kPageScheme) + "://" + kx::shell_constants::kPageHost;
    config.test_controls = options.test_controls;
    Service service(config, std::move(store.value()));
    HttpFront front(service);
    const auto handler = [&front](const httplib::Request& req, httplib::Response& res) { front.handle(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    g_server = &server;
    std::signal(SIGINT, stop_on_signal);
    std::signal(SIGTERM, stop_on_signal);
    std::signal(SIGPIPE, SIG_IGN);

    std::cout << "listening on " << config.own_origin << " (certificate " << certificate->certificate.string()
              << (options.test_controls ? ", test controls on" : "") << ")" << std::endl;
    const bool ok = server.listen_after_bind();
    g_server = nullptr;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = kx::cloud::parse_options(args, KX_CLOUD_WEB_DIR, KX_CLOUD_SEED_FILE);
    if (!options) {
        std::cerr << "cloud-dev: " << options.error() << "\n" << kx::cloud::kUsage;
        return 2;
    }
    return run(*options);
}
