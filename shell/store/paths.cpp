#include "store/paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <glib.h>

namespace kx::store {

namespace {

constexpr const char* kDataFolderName = "Tessaron";

// Makes one private folder; an existing folder is kept as it is.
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

Result<std::filesystem::path> ensure_data_folder() {
    auto dir = data_folder();
    if (!dir) return dir;
    std::error_code ec;
    std::filesystem::create_directories(dir->parent_path(), ec);
    if (ec) return fail(ec.message());
    if (auto made = make_private_folder(*dir); !made) return std::move(made).take_error();
    return dir;
}

Result<std::filesystem::path> org_file_path(std::string_view org_id, const char* file_name) {
    if (auto ok = check_org_id(org_id); !ok) return std::move(ok).take_error();
    auto dir = ensure_data_folder();
    if (!dir) return dir;
    const std::filesystem::path org_dir = *dir / std::string(org_id);
    if (auto made = make_private_folder(org_dir); !made) return std::move(made).take_error();
    return org_dir / file_name;
}

}  // namespace

Result<std::filesystem::path> data_folder() {
    // Only absolute values count, as the XDG rules say; a relative one is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kDataFolderName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / kDataFolderName;
    return fail(kAppDataError);
}

Status check_org_id(std::string_view org_id) {
    if (org_id.empty() || org_id == "." || org_id == "..") return fail(kInvalidOrgId);
    if (org_id.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return fail(kInvalidOrgId);
    for (std::string_view reserved : {kSessionFileName, kSessionTempFileName, kInstanceLockFileName}) {
        if (org_id == reserved) return fail(kInvalidOrgId);
    }
    return ok_status();
}

Result<std::filesystem::path> legacy_snapshot_path(std::string_view org_id) {
    return org_file_path(org_id, kLegacySnapshotFileName);
}

Result<std::filesystem::path> shop_store_path(std::string_view org_id) {
    return org_file_path(org_id, kShopStoreFileName);
}

Result<std::filesystem::path> session_file_path() {
    auto dir = ensure_data_folder();
    if (!dir) return dir;
    return *dir / kSessionFileName;
}

std::string path_text(const std::filesystem::path& p) {
    const std::string& raw = p.native();
    gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

}  // namespace kx::store
