#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "core/result.hpp"

namespace kx::cloud {

// Owns one file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& o) noexcept : m_fd(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release();

private:
    int m_fd;
};

// Writes the bytes to a sibling temporary file created with `mode`, flushes it and moves it onto
// the target, so a reader never sees half a file.
Status write_file_atomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode);

Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace kx::cloud
