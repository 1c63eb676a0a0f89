#pragma once

#include <string>
#include <string_view>

#include "commands/commands.hpp"

namespace kx::platform {

class Application;

// A plugin answers the page calls named "plugin:NAME|COMMAND".
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // The answer for one command; nullopt-like refusal through the text when the plugin
    // has no such command.
    virtual CommandResult invoke(std::string_view command, const Json& args, Application* app) = 0;
};

}  // namespace kx::platform
