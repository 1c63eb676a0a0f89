#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace kx::printing {

// "kalvendrix-print-<pid>.pdf" in $TMPDIR, else /tmp. Read on every call, so a changed
// environment takes effect at the next print.
std::filesystem::path temp_pdf_path();

// Writes the bytes as a new file readable only by this user. Whatever lay at the path before
// is removed first and a link placed there is never followed, so another user of a shared
// temporary folder cannot redirect the write. The failure is the file system's text.
Status write_private_file(const std::filesystem::path& path, std::string_view bytes);

// Removes a file when it goes out of scope; a failed removal is ignored.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::filesystem::path path) : m_path(std::move(path)) {}
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    ~RemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace kx::printing
