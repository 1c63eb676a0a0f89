// The data folder and file names as this desktop keeps them: XDG folders, byte-string paths.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <glib.h>

#include "store/paths.hpp"
#include "store/utf8_check.hpp"

namespace kx::store {

Result<std::filesystem::path> data_folder() {
    // Only absolute values count, as the XDG rules say; a relative one is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kDataFolderName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / kDataFolderName;
    return fail(kAppDataError);
}

Status make_private_folder(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) return ok_status();
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return ok_status();
        return fail(std::strerror(ENOTDIR));
    }
    return fail(std::strerror(err));
}

std::string path_text(const std::filesystem::path& p) {
    const std::string& raw = p.native();
    gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::optional<std::string> path_utf8(const std::filesystem::path& p) {
    if (!check_utf8(p.native())) return std::nullopt;
    return p.native();
}

std::string sqlite_file_name(const std::filesystem::path& p) { return p.native(); }

}  // namespace kx::store
