#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::store {

// The sibling an atomic write goes through: the target with its extension replaced by "tmp"
// ("shop.db" -> "shop.tmp", "native-session.dat" -> "native-session.tmp").
inline std::filesystem::path temp_sibling(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp.replace_extension("tmp");
    return temp;
}

// Writes the bytes to the temporary sibling, flushes them to the disk, renames the sibling onto
// the target and flushes the folder, so that after a crash or a power cut the target holds
// either its old or its new content, never a torn one. A failure answers the system's text and
// leaves the target as it was (a failed rename leaves the sibling behind).
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// The two halves of an atomic write, for a caller that decides between them whether the new
// content takes the target's name: the bytes written to the temporary sibling and flushed, then
// the sibling renamed onto the target and the folder flushed.
Status write_temp_sibling(const std::filesystem::path& target, std::string_view bytes);
Status rename_temp_sibling(const std::filesystem::path& target);

// True when the file's metadata can be read.
bool file_exists(const std::filesystem::path& path);

// The whole file, or nothing when it does not exist; a read failure answers the system's text.
Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path);

}  // namespace kx::store
