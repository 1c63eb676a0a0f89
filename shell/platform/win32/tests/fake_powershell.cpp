// Stands in for Windows PowerShell in the wine tests: records how it was called (its arguments
// as the system splits them, the print variables, whether the file to print is there) in
// call.json of the folder named by KX_FAKE_POWERSHELL_DIR, then prints stdout.txt and
// stderr.txt of that folder and ends with the code in exit.txt.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/win32/wide_text.hpp"

namespace {

using kx::platform::win32::narrow;

std::string slurp(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

nlohmann::json variable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    if (n == 0 || n >= 32768) return nullptr;
    return narrow(std::wstring_view(buffer, n));
}

}  // namespace

int main() {
    wchar_t dir_buffer[4096];
    const DWORD n = GetEnvironmentVariableW(L"KX_FAKE_POWERSHELL_DIR", dir_buffer, 4096);
    if (n == 0 || n >= 4096) return 90;
    const std::wstring dir(dir_buffer, n);

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    nlohmann::json call;
    call["args"] = nlohmann::json::array();
    for (int i = 1; i < argc; ++i) call["args"].push_back(narrow(argv[i]));
    LocalFree(argv);
    call["file"] = variable(L"KALVENDRIX_PRINT_FILE");
    call["printer"] = variable(L"KALVENDRIX_PRINT_PRINTER");
    if (call["file"].is_string()) {
        const std::wstring file = kx::platform::win32::widen(call["file"].get<std::string>());
        call["fileBytes"] = GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES ? nlohmann::json(nullptr)
                                                                                     : nlohmann::json(slurp(file));
    }
    char first = 0;
    call["stdinEmpty"] = std::fread(&first, 1, 1, stdin) == 0;
    std::ofstream(std::filesystem::path(dir + L"\\call.json"), std::ios::binary) << call.dump();

    const std::string out = slurp(dir + L"\\stdout.txt");
    const std::string err = slurp(dir + L"\\stderr.txt");
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    const std::string code = slurp(dir + L"\\exit.txt");
    return code.empty() ? 0 : std::stoi(code);
}
