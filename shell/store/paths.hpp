#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace kx::store {

// The shell's data folder: "Tessaron" inside the user's XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share). Not created here.
Result<std::filesystem::path> data_folder();

// A path as text for an answer; bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& p);

}  // namespace kx::store
