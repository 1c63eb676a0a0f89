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

#include "dispatcher.hpp"
#if !defined(_WIN32)
#include "bundle/app_context.hpp"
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
#if defined(_WIN32)
    // The Windows build holds the commands without the window's permission authority: every
    // call goes straight to the dispatcher, and --origin is accepted and not checked.
    std::string origin;
#else
    const auto& cfg = kx::bundle::app_config();
    std::string origin = cfg.start_url();
#endif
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
#if defined(_WIN32)
    (void)origin;
    kx::CommandCall call{name, args, print_answer};
    if (!kx::handle_invoke(call, app)) print_answer(kx::fail("Unknown command " + name));
    return exit_code;
#else
    kx::bundle::PermissionAuthority authority;
    std::vector<std::unique_ptr<kx::platform::Plugin>> plugins;
    plugins.push_back(kx::platform::make_updater_plugin());
    plugins.push_back(kx::platform::make_process_plugin());
    plugins.push_back(kx::platform::make_notification_plugin());
    plugins.push_back(kx::platform::make_app_plugin());
    kx::platform::CommandChannel channel(
        authority, [](kx::CommandCall& call, kx::AppHandle& app) { return kx::handle_invoke(call, app); }, plugins);

    channel.route(kx::platform::IncomingCall{name, args, {origin, cfg.main_window.label}}, app, nullptr, print_answer);
    return exit_code;
#endif
}
