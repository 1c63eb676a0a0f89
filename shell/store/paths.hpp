#pragma once

#include <filesystem>
#include <optional>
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

inline constexpr const char* kDataFolderName = "Tessaron";

// The shell's data folder: "Tessaron" inside the user's own data folder (on Linux the XDG one,
// $XDG_DATA_HOME, else ~/.local/share; on Windows the roaming application-data folder). Not
// created here.
Result<std::filesystem::path> data_folder();

// Makes one folder that only the user can open; an existing folder is kept as it is.
Status make_private_folder(const std::filesystem::path& dir);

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

// A path as text for an answer; what is not valid in the system's encoding of names
// (UTF-8 bytes on Linux, UTF-16 on Windows) becomes U+FFFD.
std::string path_text(const std::filesystem::path& p);

// The path as UTF-8 only when it converts without loss (a folder name the pages can send back).
std::optional<std::string> path_utf8(const std::filesystem::path& p);

// The name SQLite opens the file by (SQLite takes UTF-8 names on Windows, bytes on Linux).
std::string sqlite_file_name(const std::filesystem::path& p);

}  // namespace kx::store
