/*
 * Starts a child with its standard streams on pipes and gathers what it writes. `run_hidden` makes
 * the pipes, builds the command line with `quote_command_line`, and after the start closes its
 * copies of the child's ends so that reading can finish. One output is drained on a helper thread
 * and the other on the calling thread; the exit code is read after both have ended and the process
 * is gone.
 */
#include "platform/win32/process.hpp"

#include <windows.h>

#include <thread>

#include "platform/win32/handle.hpp"
#include "platform/win32/wide_text.hpp"

namespace kx::platform::win32 {

namespace {

void append_quoted(std::wstring& line, const std::wstring& arg) {
    // An empty argument needs its quotes, or it would vanish from the child's list.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            // The run is held back until the next character shows how to write it: one backslash
            // before a quote becomes three and the quote, while one before a letter stays one.
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand.
        if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

// Reads a pipe to its end.
void drain(HANDLE pipe, std::string& out) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
}

}  // namespace

std::wstring quote_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring line;
    append_quoted(line, program);
    for (const auto& arg : arguments) {
        line.push_back(L' ');
        append_quoted(line, arg);
    }
    return line;
}

Result<ProcessOutput> run_hidden(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle out_read, out_write, err_read, err_write, in_read, in_write;
    if (!CreatePipe(out_read.out(), out_write.out(), &inherit, 0) ||
        !CreatePipe(err_read.out(), err_write.out(), &inherit, 0) ||
        !CreatePipe(in_read.out(), in_write.out(), &inherit, 0))
        return fail(system_error_text(GetLastError()));
    // Only the child's ends are inherited.
    SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_write.get(), HANDLE_FLAG_INHERIT, 0);
    in_write.reset();  // empty standard input: the child reads its end at once

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    PROCESS_INFORMATION info{};
    std::wstring line = quote_command_line(program, arguments);
    // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
    // application name given, the program is taken from the first quoted word.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                        nullptr, nullptr, &startup, &info))
        return fail(system_error_text(GetLastError()));
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    // A pipe ends only when every write handle to it is closed; with these copies open, `drain`
    // would never return.
    out_write.reset();
    err_write.reset();
    in_read.reset();

    ProcessOutput result;
    // Both pipes at once, so a child that fills one while we wait on the other never stalls.
    std::thread errors([&] { drain(err_read.get(), result.standard_error); });
    drain(out_read.get(), result.standard_output);
    errors.join();
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    // A non-zero code is still a successful result here, left for the caller to judge.
    result.exit_code = code;
    return result;
}

}  // namespace kx::platform::win32
