// shell-invoke [--origin URL] NAME [JSON-ARGS | -]
//
// Runs one page call through the shell's permission check and dispatcher without a window,
// as a call from the page at URL (the local sign-in page by default). Prints the JSON answer
// or the failure text on one line; exits 0 for an answer and 1 for a failure. With "-" the
// arguments are read from standard input: a shop snapshot is longer than one command-line
// argument may be.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "bundle/app_config.hpp"
#include "bundle/grants.hpp"
#include "dispatcher.hpp"
#include "platform/channel.hpp"
#if !defined(_WIN32)
#include "platform/application.hpp"
#endif

namespace {

class NoWindowApp final : public kx::AppHandle {
public:
    kx::MainWindow* main_window() override { return nullptr; }
};

int usage() {
    std::fprintf(stderr, "usage: shell-invoke [--origin URL] NAME [JSON-ARGS | -]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto& cfg = kx::bundle::app_config();
    std::string origin = cfg.start_url();
    int i = 1;
    if (i < argc && std::string(argv[i]) == "--origin") {
        if (i + 1 >= argc) return usage();
        origin = argv[i + 1];
        i += 2;
    }
    if (i >= argc) return usage();
    std::string name = argv[i++];
    kx::Json args = kx::Json::object();
    if (i < argc) {
        const std::string text = std::string(argv[i]) == "-"
                                     ? std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>())
                                     : std::string(argv[i]);
        args = kx::Json::parse(text, nullptr, false);
        if (args.is_discarded()) {
            std::fprintf(stderr, "shell-invoke: JSON-ARGS is not valid JSON\n");
            return 2;
        }
        ++i;
    }
    if (i != argc) return usage();

    NoWindowApp app;
    int exit_code = 1;
    const auto print_answer = [&](kx::CommandResult r) {
        if (r.ok()) {
            std::cout << r.value().dump(-1, ' ', false, kx::Json::error_handler_t::replace) << "\n";
            exit_code = 0;
        } else {
            std::cout << r.error() << "\n";
            exit_code = 1;
        }
    };
    kx::bundle::PermissionAuthority authority;
    std::vector<std::unique_ptr<kx::platform::Plugin>> plugins;
#if !defined(_WIN32)
    // The window layer's plugins; the Windows build has no window layer yet, so a granted
    // plugin call is checked the same and then answered "plugin NAME not found".
    plugins.push_back(kx::platform::make_updater_plugin());
    plugins.push_back(kx::platform::make_process_plugin());
    plugins.push_back(kx::platform::make_notification_plugin());
    plugins.push_back(kx::platform::make_app_plugin());
#endif
    kx::platform::CommandChannel channel(
        authority, [](kx::CommandCall& call, kx::AppHandle& app) { return kx::handle_invoke(call, app); }, plugins);

    channel.route(kx::platform::IncomingCall{name, args, {origin, cfg.main_window.label}}, app, nullptr, print_answer);
    return exit_code;
}
