// The silent print's file in the user's temporary folder.
#include <windows.h>

#include <string>

#include "platform/win32/handle.hpp"
#include "platform/win32/wide_text.hpp"
#include "printing/temp_pdf.hpp"

namespace kx::printing {

using platform::win32::Handle;

std::filesystem::path temp_pdf_path() {
    // GetTempPathW reads TMP, then TEMP, then USERPROFILE, as the environment says now.
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    const std::filesystem::path dir = n > 0 && n <= MAX_PATH ? std::filesystem::path(std::wstring(folder, n))
                                                             : std::filesystem::path(L".");
    return dir / ("kalvendrix-print-" + std::to_string(GetCurrentProcessId()) + ".pdf");
}

Status write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    // A file another program still has open (the printing application of the last print)
    // cannot be deleted, and the write then fails with the system's text instead of
    // changing what that program reads.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return fail(platform::win32::system_error_text(GetLastError()));
    // CREATE_NEW never opens what lies at the path, a link included.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return fail(platform::win32::system_error_text(GetLastError()));
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            return fail(platform::win32::system_error_text(GetLastError()));
        bytes.remove_prefix(written);
    }
    if (!file.close_checked()) return fail(platform::win32::system_error_text(GetLastError()));
    return ok_status();
}

}  // namespace kx::printing
