// The data folder and file names as Windows keeps them: the roaming application-data folder,
// UTF-16 paths.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.hpp"
#include "store/paths.hpp"

namespace kx::store {

namespace {

// Frees what the known-folder service hands out, on every path.
struct CoTaskText {
    PWSTR text = nullptr;
    ~CoTaskText() { CoTaskMemFree(text); }
};

}  // namespace

Result<std::filesystem::path> data_folder() {
    CoTaskText folder;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder.text)) || folder.text == nullptr)
        return fail(kAppDataError);
    return std::filesystem::path(folder.text) / kDataFolderName;
}

Status make_private_folder(const std::filesystem::path& dir) {
    // The user's profile folder already keeps other users out; the new folder inherits that.
    if (CreateDirectoryW(dir.c_str(), nullptr)) return ok_status();
    const DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(dir.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return ok_status();
        return fail(platform::win32::system_error_text(ERROR_DIRECTORY));
    }
    return fail(platform::win32::system_error_text(err));
}

std::string path_text(const std::filesystem::path& p) { return platform::win32::narrow(p.native()); }

std::optional<std::string> path_utf8(const std::filesystem::path& p) {
    std::string out;
    if (!platform::win32::narrow_exactly(p.native(), out)) return std::nullopt;
    return out;
}

std::string sqlite_file_name(const std::filesystem::path& p) { return path_text(p); }

}  // namespace kx::store
