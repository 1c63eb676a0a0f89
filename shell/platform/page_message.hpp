#pragma once

#include <cstddef>
#include <string_view>

#include "commands/commands.hpp"
#include "core/result.hpp"

namespace kx::platform {

// Page calls are small, flat objects; nothing the pages send comes close to this.
inline constexpr std::size_t kMaxMessageDepth = 64;

inline constexpr const char* kMessageTooDeep =
    "Command call refused: the message is nested deeper than 64 levels";
inline constexpr const char* kMessageNotText = "Command call refused: not sent by the shell bridge";

// Parses the text a page posted to the command channel. The nesting is measured on the raw
// text first, without recursion, so a hostile page cannot exhaust the stack while the message
// is read, copied or answered.
Result<Json> parse_page_message(std::string_view text);

}  // namespace kx::platform
