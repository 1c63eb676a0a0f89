// Files written so that a crash or a power cut leaves either the old or the new content.
#include <windows.h>

#include "platform/win32/handle.hpp"
#include "platform/win32/wide_text.hpp"
#include "store/file_io.hpp"

namespace kx::store {

namespace {

using platform::win32::Handle;

// Call this straight after the failing function. A local Handle closes only after the return value
// is built, so its CloseHandle cannot replace the error code first.
Error last_failure() { return fail(platform::win32::system_error_text(GetLastError())); }

Status write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so large content goes in pieces of at most 256 MiB: 600
        // MiB is asked for as 256, 256 and 88. The view advances by what was written, so a short
        // write is simply continued.
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_failure();
        // A write that succeeds with no progress would loop forever, and it sets no error of its
        // own to report.
        if (written == 0) return fail(platform::win32::system_error_text(ERROR_WRITE_FAULT));
        bytes.remove_prefix(written);
    }
    return ok_status();
}

}  // namespace

Status write_temp_sibling(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temp = temp_sibling(target);
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return last_failure();
    if (auto written = write_all(file.get(), bytes); !written) return written;
    // Without this flush a power cut soon after the rename can leave the new name
    // pointing at an empty file.
    if (!FlushFileBuffers(file.get())) return last_failure();
    // The file was opened without sharing, so it must be closed before `rename_temp_sibling` can
    // move it.
    if (!file.close_checked()) return last_failure();
    return ok_status();
}

Status rename_temp_sibling(const std::filesystem::path& target) {
    const std::filesystem::path temp = temp_sibling(target);
    // Write-through: the rename is on the disk when the call returns.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_failure();
    return ok_status();
}

// The target is untouched until the rename. A failure before that leaves the temporary file
// behind, and CREATE_ALWAYS empties one found at the same path.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    if (auto written = write_temp_sibling(target, bytes); !written) return written;
    return rename_temp_sibling(target);
}

bool file_exists(const std::filesystem::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path) {
    // A missing file is an empty optional, not a failure; an existing file of no bytes gives an
    // empty string.
    if (!file_exists(path)) return std::optional<std::string>{};
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file) return last_failure();
    std::string out;
    LARGE_INTEGER size{};
    // The size only reserves memory. The loop reads until ReadFile returns no bytes, so a failed
    // size query does no harm.
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) out.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[64 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return last_failure();
        if (n == 0) break;
        out.append(buffer, n);
    }
    return std::optional<std::string>(std::move(out));
}

}  // namespace kx::store
