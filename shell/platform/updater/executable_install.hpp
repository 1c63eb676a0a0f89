#pragma once

#include <filesystem>

#include "core/result.hpp"
#include "platform/updater/verified_build.hpp"

namespace kx::platform::updater {

// The sibling the new executable is written to before it takes the installed one's place: the
// installed path with its extension replaced by "tmp" ("kalvendrix" -> "kalvendrix.tmp").
std::filesystem::path staging_sibling(const std::filesystem::path& installed);

// Puts a verified build in place of the installed executable (symbolic links followed to the
// real file): the bytes go to the staging sibling with the installed file's permissions, are
// flushed to the disk, and the sibling is renamed onto the installed file, whose folder is then
// flushed too. A running shell keeps its old image; the next start runs the new build. On any
// failure the staging sibling is removed and the installed executable is as it was.
Status install_executable(const VerifiedBuild& build, const std::filesystem::path& installed);

// The exit code of a restart that could not start the program.
inline constexpr int kRestartFailed = 1;

// Replaces this process with `executable` (started without options, as "kalvendrix"). Returns
// only when that fails: the reason is written to the standard error stream and the process
// should end with the returned code, never as a clean exit.
int restart_into(const std::filesystem::path& executable);

}  // namespace kx::platform::updater
