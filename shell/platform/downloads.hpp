#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "bundle/grants.hpp"

namespace kx::platform {

// The name a download is saved under: the last path component of what the page suggested,
// without control characters and without leading or trailing dots and blanks (so never hidden
// and never a folder), at most 200 bytes; "download" when nothing is left.
std::string clean_download_name(std::string_view suggested);

// `name` in `folder`, or "stem (1).ext", "stem (2).ext", ... when that file exists: a download
// never replaces a file.
std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name);

// Downloads are taken only from the shell's own pages, of the shell's own data (its origin,
// or blob: and data: addresses those pages make), into the desktop's download folder; every
// other download is cancelled before anything is written.
void accept_downloads_from_local_pages(WebKitWebContext* context, const bundle::PermissionAuthority& authority);

}  // namespace kx::platform
