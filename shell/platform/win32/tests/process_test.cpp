// The command line must hand every argument over unchanged; the system's own splitter is the
// judge.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/process.hpp"

namespace {

// CommandLineToArgvW returns one allocation that holds both the pointers and the strings, so the
// arguments are copied into out before the single LocalFree.
std::vector<std::wstring> split(const std::wstring& line) {
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
    std::vector<std::wstring> out(argv, argv + n);
    LocalFree(argv);
    return out;
}

TEST(HiddenProcess, ArgumentsSurviveQuotingUnchanged) {
    // The value a, two backslashes, quote, b must be written with five backslashes before the
    // quote, because the splitter halves them there.
    const std::vector<std::wstring> args = {
        L"-NoProfile", L"", L"two words", L"say \"hi\"", L"C:\\dir with space\\", L"a\\\\\"b", L"$x `y` 'z'",
        L"\\\\server\\share", L"tab\there",
    };
    const auto parsed = split(kx::platform::win32::quote_command_line(L"powershell", args));
    // The program name takes index 0, so nine arguments come back as ten, and the loop below reads
    // parsed one place further on.
    ASSERT_EQ(parsed.size(), args.size() + 1);
    EXPECT_EQ(parsed[0], L"powershell");
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(parsed[i + 1], args[i]) << i;
}

TEST(HiddenProcess, AMissingProgramFailsWithTheSystemsReason) {
    auto run = kx::platform::win32::run_hidden(L"kalvendrix-no-such-program", {L"-x"});
    ASSERT_FALSE(run.ok());
    EXPECT_NE(run.error().find("(os error 2)"), std::string::npos) << run.error();
}

}  // namespace
