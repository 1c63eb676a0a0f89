/*
 * Gives a POSIX descriptor a single owner and moves whole files between memory and disk. Writing
 * uses that owner for a temporary file, which replaces the target only once every byte is flushed;
 * failures come back as a failed status or result naming the path.
 */
#include "files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kx::cloud {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        // The descriptor already held is closed before the new one replaces it, or it would leak.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = o.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
}

int UniqueFd::release() {
    const int fd = m_fd;
    // With -1 left behind, the destructor closes nothing and the caller owns the descriptor.
    m_fd = -1;
    return fd;
}

Status write_file_atomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
    auto tmp = path;
    tmp += ".tmp";
    {
        UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
        if (!fd) return fail("cannot write " + tmp.string() + ": " + std::strerror(errno));
        size_t done = 0;
        // write may take only part of the bytes or be interrupted by a signal, so the loop
        // continues from what is done.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail("cannot write " + tmp.string() + ": " + std::strerror(errno));
            done += static_cast<size_t>(n);
        }
        // Flushing comes before the rename, so the target's name is not moved onto data still
        // waiting to reach the disk.
        if (::fsync(fd.get()) != 0) return fail("cannot write " + tmp.string() + ": " + std::strerror(errno));
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) return fail("cannot write " + path.string() + ": " + ec.message());
    return ok_status();
}

Result<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace kx::cloud
