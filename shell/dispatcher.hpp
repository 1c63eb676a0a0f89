#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/commands.hpp"

namespace kx {

// The arguments of a page call: normally a JSON object with camelCase keys, but the
// channel can also deliver a raw byte payload, which no argument can be decoded from.
struct RawBytes {
    std::string bytes;
};
using CallPayload = std::variant<Json, RawBytes>;

// One-shot: every handled call is answered exactly once.
using Responder = std::function<void(CommandResult)>;

struct CommandCall {
    std::string name;
    CallPayload payload;
    Responder answer;
};

// Routes one of the thirteen commands: decodes its arguments, runs it to completion,
// answers the call and returns true. Any other name is left unanswered (false), so the
// channel can refuse it.
bool handle_invoke(CommandCall& call, AppHandle& app);

// The names the dispatcher takes, in table order.
const std::vector<std::string_view>& command_names();

}  // namespace kx
