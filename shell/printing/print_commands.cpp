/*
 * Answers the four printing commands with a fixed failure that names the command. It defines the
 * same functions as the working commands, so a program can link only one of the two sets.
 */
#include "commands/commands.hpp"

namespace kx::commands {

CommandResult list_printers() { return fail("list_printers is not available"); }
CommandResult print_pdf_silent(const std::optional<std::string>&, const std::string&) {
    return fail("print_pdf_silent is not available");
}
CommandResult print_raw_spooler(const std::string&, const std::string&) {
    return fail("print_raw_spooler is not available");
}
CommandResult print_raw_tcp(const std::string&, std::uint16_t, const std::string&) {
    return fail("print_raw_tcp is not available");
}

}  // namespace kx::commands
