#pragma once

#include <string_view>
#include <vector>

#include "commands/commands.hpp"
#include "platform/print/spooler.hpp"

namespace kx::printing {

// White space trimmed at both ends (blank, tab, line breaks, form feed, vertical tab).
std::string_view trim_blanks(std::string_view text);

// The answer of list_printers: [{"name", "is_default"}] in the scheduler's order, names
// trimmed, entries whose name is blank left out.
Json printer_list_answer(const std::vector<platform::print::SpoolerQueue>& queues);

}  // namespace kx::printing
