#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/app_context.hpp"
#include "command_worker.hpp"
#include "core/result.hpp"
#include "platform/channel.hpp"
#include "platform/plugin.hpp"

namespace kx::platform {

class Application;

// Collects the plugins and the command handler before the context exists.
class AppBuilder {
public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& invoke_handler(InvokeHandler handler);
    // Creates the toolkit, the main window and its web view from the context.
    Result<std::unique_ptr<Application>> build(bundle::AppContext context);

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    InvokeHandler m_handler;
};

enum class ExitAction { Exit, Restart };

class Application final : public AppHandle {
public:
    ~Application() override;

    // Runs the event loop on the calling thread until the last window closes or an exit is
    // requested; returns the exit code (0 when none was given).
    int run();

    // Shows and raises the window whenever a later start of the shell asks through `listener`.
    void answer_show_requests(int listener);

    void request_exit(int code);
    void request_restart();

    MainWindow* main_window() override;
    CommandWorker* command_worker() override { return &m_worker; }
    const bundle::AppContext& context() const { return m_context; }

    struct Impl;

private:
    friend class AppBuilder;
    Application(bundle::AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler);
    Status create_main_window();

    bundle::AppContext m_context;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    CommandChannel m_channel;
    std::unique_ptr<Impl> m_impl;
    int m_exit_code = 0;
    ExitAction m_exit_action = ExitAction::Exit;
    // Last, so it stops (finishing every command already called) before the rest goes.
    CommandWorker m_worker;
};

// The plugins the shell registers.
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_notification_plugin();
std::unique_ptr<Plugin> make_app_plugin();

}  // namespace kx::platform
