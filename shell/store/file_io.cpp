/*
 * Reads whole files and replaces files by way of a temporary sibling. Writing runs in a fixed
 * order: fill the sibling, flush it, close it, rename it onto the target, flush the folder; the
 * first failure stops the sequence. The sibling's name is derived from the target alone, so the
 * rename half needs nothing handed over from the write half.
 */
#include "store/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/large_buffer.hpp"
#include "core/unique_fd.hpp"

namespace kx::store {

namespace {

// Takes the error number by value, so it is read before a descriptor's clean-up can change errno.
Error os_failure(int err) { return fail(std::strerror(err)); }

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may accept fewer bytes than offered, so the loop goes on with what is left. An
        // interrupted call wrote nothing and is simply repeated.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_failure(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok_status();
}

Status fsync_folder(const std::filesystem::path& dir) {
    // A bare file name has an empty parent path, which stands for the current folder.
    UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return os_failure(errno);
    if (::fsync(fd.get()) != 0) return os_failure(errno);
    return ok_status();
}

}  // namespace

Status write_temp_sibling(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temp = temp_sibling(target);
    // Truncation clears what an earlier failed attempt left behind. The 0600 mode applies only
    // when the file is created.
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd) return os_failure(errno);
    if (auto written = write_all(fd.get(), bytes); !written) return written;
    // Without this flush a power cut soon after the rename can leave the new name
    // pointing at an empty file.
    if (::fsync(fd.get()) != 0) return os_failure(errno);
    // Some file systems report a write error only on close, so it is checked before any rename.
    if (fd.close_checked() != 0) return os_failure(errno);
    return ok_status();
}

Status rename_temp_sibling(const std::filesystem::path& target) {
    const std::filesystem::path temp = temp_sibling(target);
    if (::rename(temp.c_str(), target.c_str()) != 0) return os_failure(errno);
    // The rename itself lives in the folder; flush it so it survives a power cut too.
    return fsync_folder(target.parent_path());
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    if (auto written = write_temp_sibling(target, bytes); !written) return written;
    return rename_temp_sibling(target);
}

bool file_exists(const std::filesystem::path& path) {
    struct stat st {};
    // Links are followed, so a dangling one counts as absent.
    return ::stat(path.c_str(), &st) == 0;
}

Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path) {
    if (!file_exists(path)) return std::optional<std::string>{};
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return os_failure(errno);
    std::string out;
    struct stat st {};
    // The size is only a hint for the reservation; the loop below reads until end of file.
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) reserve_large(out, static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_failure(errno);
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(out));
}

}  // namespace kx::store
