#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::store {

inline constexpr const char* kAppDataError = "Could not resolve AppData";
inline constexpr const char* kInvalidOrgId = "Invalid organisation id";

inline constexpr const char* kShopStoreFileName = "shop.sqlite";
inline constexpr const char* kLegacySnapshotFileName = "shop.db";
inline constexpr const char* kSessionFileName = "native-session.dat";
inline constexpr const char* kSessionTempFileName = "native-session.tmp";
// Held by the running shell so that a second start on the same data folder finds the first.
inline constexpr const char* kInstanceLockFileName = "kalvendrix.lock";

// The shell's data folder: "Tessaron" inside the user's XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share). Not created here.
Result<std::filesystem::path> data_folder();

// An organisation identifier names a folder, so it must be one plain path component: not
// empty, not "." or "..", free of "/", "\\", ":" and NUL, and none of the names the shell keeps
// in the data folder itself (a folder there would stand in the way of that file). Checked
// before anything is resolved or created.
Status check_org_id(std::string_view org_id);

// These resolve the file's path and create its folder (with every missing parent) on the way,
// so a caller that then finds nothing still leaves the folder behind. The data folder and the
// organisation folders are made private to the user.
Result<std::filesystem::path> legacy_snapshot_path(std::string_view org_id);
Result<std::filesystem::path> shop_store_path(std::string_view org_id);
Result<std::filesystem::path> session_file_path();

// A path as text for an answer; bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& p);

}  // namespace kx::store
