#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"

namespace kx::platform::win32 {

struct ProcessOutput {
    unsigned long exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

// The command line that hands each argument over unchanged to a program that splits its
// command line the usual way (CommandLineToArgvW and the C runtime's rules).
std::wstring quote_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments);

// Runs the program with these arguments and no console window, empty standard input, both
// outputs captured whole, and waits for its end. The failure is the reason it could not start.
Result<ProcessOutput> run_hidden(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace kx::platform::win32
