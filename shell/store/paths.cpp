#include "store/paths.hpp"

#include <cstdlib>

#include <glib.h>

namespace kx::store {

namespace {
constexpr const char* kAppDataError = "Could not resolve AppData";
constexpr const char* kDataFolderName = "Tessaron";
}  // namespace

Result<std::filesystem::path> data_folder() {
    // Only absolute values count, as the XDG rules say; a relative one is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kDataFolderName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / kDataFolderName;
    return fail(kAppDataError);
}

std::string path_text(const std::filesystem::path& p) {
    const std::string& raw = p.native();
    gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

}  // namespace kx::store
