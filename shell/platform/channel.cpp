/*
 * Takes one page call to the code that answers it. route() asks the permission authority first,
 * then gives names with the plugin prefix to the matching plugin and other names to the invoke
 * handler; a refusal or an unknown name becomes an error answer. The authority and the plugin list
 * are held by reference, so both must outlive the channel.
 */
#include "platform/channel.hpp"

#include <memory>

namespace kx::platform {

CommandChannel::CommandChannel(const bundle::PermissionAuthority& authority, InvokeHandler handler,
                               std::vector<std::unique_ptr<Plugin>>& plugins)
    : m_authority(authority), m_handler(std::move(handler)), m_plugins(plugins) {}

void CommandChannel::route(IncomingCall call, AppHandle& app, Application* application, Responder answer) {
    if (auto allowed = m_authority.check(call.name, call.origin); !allowed) {
        answer(std::move(allowed).take_error());
        return;
    }

    constexpr std::string_view kPluginPrefix = "plugin:";
    if (call.name.rfind(kPluginPrefix, 0) == 0) {
        std::string rest = call.name.substr(kPluginPrefix.size());
        // Without a bar the whole rest names the plugin and the command is empty;
        // "plugin:app|version" gives plugin "app" and command "version".
        auto bar = rest.find('|');
        std::string plugin_name = rest.substr(0, bar);
        std::string command = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        for (auto& plugin : m_plugins) {
            if (plugin->name() == plugin_name) {
                const Json* args = std::get_if<Json>(&call.payload);
                static const Json kEmpty = Json::object();
                answer(plugin->invoke(command, args ? *args : kEmpty, application));
                return;
            }
        }
        answer(fail("plugin " + plugin_name + " not found"));
        return;
    }

    // The handler answers the calls it takes; the shared flag lets us answer the rest.
    auto answered = std::make_shared<bool>(false);
    // Only the payload is moved out, so call.name can still be used in the not-found message
    // below.
    CommandCall command{call.name, std::move(call.payload), [answer, answered](CommandResult r) {
                            if (*answered) return;
                            *answered = true;
                            answer(std::move(r));
                        }};
    // A handler that returns false has not taken the call, but it may have answered anyway; the
    // flag then holds this error back.
    if (!m_handler(command, app) && !*answered) {
        *answered = true;
        answer(fail("Command " + call.name + " not found"));
    }
}

}  // namespace kx::platform
