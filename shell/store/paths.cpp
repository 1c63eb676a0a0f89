/*
 * Resolves where the shell's files live and creates their folders on the way. Organisation files
 * go through org_file_path, which checks the identifier before joining it to the data folder,
 * while the session file sits directly in that folder. The first failure is passed up unchanged
 * and no path is returned.
 */
#include "store/paths.hpp"

namespace kx::store {

namespace {

Result<std::filesystem::path> ensure_data_folder() {
    auto dir = data_folder();
    if (!dir) return dir;
    std::error_code ec;
    // make_private_folder creates a single level, so the parents must exist first. They get
    // ordinary permissions; only the last folder is made private.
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

Status check_org_id(std::string_view org_id) {
    if (org_id.empty() || org_id == "." || org_id == "..") return fail(kInvalidOrgId);
    // The explicit length of 4 keeps the NUL in the set; without it the view would end before that
    // character.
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

}  // namespace kx::store
