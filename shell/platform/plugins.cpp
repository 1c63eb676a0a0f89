/*
 * Answers the page commands of the process and app plugins, and builds these along with the
 * updater and notification plugins. The factories hand ownership to the caller and take names and
 * settings from the bundled app configuration. Within a plugin, invoke compares the command text
 * in turn and ends in one shared refusal.
 */
#include "platform/application.hpp"
#include "platform/notifications/notification_plugin.hpp"
#include "platform/updater/update_settings.hpp"
#include "platform/updater/updater_plugin.hpp"

namespace kx::platform {

namespace {

CommandResult unknown(std::string_view plugin, std::string_view command) {
    return fail("Command " + std::string(command) + " not found in plugin " + std::string(plugin));
}

class ProcessPlugin final : public Plugin {
public:
    std::string_view name() const override { return "process"; }
    CommandResult invoke(std::string_view command, const Json& args, Application* app) override {
        if (command == "exit") {
            int code = 0;
            // A missing code, or one that is not a whole number, leaves 0: {"code": 3} asks for
            // exit code 3, {"code": "3"} for 0.
            if (auto it = args.find("code"); it != args.end() && it->is_number_integer()) code = it->get<int>();
            // Without an application the request is skipped, yet the page still gets the null
            // answer of a success.
            if (app) app->request_exit(code);
            return Json(nullptr);
        }
        if (command == "restart") {
            if (app) app->request_restart();
            return Json(nullptr);
        }
        return unknown(name(), command);
    }
};

class AppInfoPlugin final : public Plugin {
public:
    std::string_view name() const override { return "app"; }
    CommandResult invoke(std::string_view command, const Json&, Application* app) override {
        const auto& cfg = bundle::app_config();
        (void)app;
        if (command == "version") return Json(cfg.version);
        if (command == "name") return Json(cfg.product_name);
        return unknown(name(), command);
    }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() {
    // Fixed now, before an update can replace the file the process was started from.
    (void)updater::restart_executable();
    return updater::make_updater_plugin(updater::update_settings_from(bundle::app_config()));
}
std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }
std::unique_ptr<Plugin> make_notification_plugin() {
    return notifications::make_notification_plugin(bundle::app_config().product_name);
}
std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppInfoPlugin>(); }

}  // namespace kx::platform
