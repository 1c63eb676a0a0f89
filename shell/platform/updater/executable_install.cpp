/*
 * Puts a new build in the installed program's place by writing it to a sibling file and renaming
 * that over the old one; restart_into then swaps this process for the program at a given path. The
 * order in install_executable matters: write, set the mode, flush, close, and only then rename.
 * From its creation until keep(), StagingFile deletes the sibling on every return. Reasons come
 * from errno, so system_text() is read right after the call that failed.
 */
#include "platform/updater/executable_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/unique_fd.hpp"

namespace kx::platform::updater {

namespace fs = std::filesystem;
using kx::UniqueFd;

namespace {

std::string system_text() { return std::strerror(errno); }

// A write may take fewer bytes than offered, so the loop goes on from where it stopped: if 60 of
// 100 bytes are taken, the next call offers the 40 from offset 60. A call interrupted by a signal
// is repeated.
Status write_all(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(system_text());
        done += static_cast<std::size_t>(n);
    }
    return ok_status();
}

// Removes the staging file unless the rename took it.
class StagingFile {
public:
    explicit StagingFile(fs::path path) : m_path(std::move(path)) {}
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;
    ~StagingFile() {
        if (!m_kept) ::unlink(m_path.c_str());
    }
    void keep() { m_kept = true; }

private:
    fs::path m_path;
    bool m_kept = false;
};

}  // namespace

fs::path staging_sibling(const fs::path& installed) {
    fs::path staging = installed;
    staging.replace_extension("tmp");
    // An installed file that already ends in ".tmp" must not be its own staging file.
    if (staging == installed) staging += ".tmp";
    return staging;
}

Status install_executable(const VerifiedBuild& build, const fs::path& installed_path) {
    std::error_code ec;
    // Links are resolved first because rename would otherwise replace the link itself and leave
    // the real program old.
    fs::path installed = fs::canonical(installed_path, ec);
    if (ec) return fail("Update not installed: the installed program " + installed_path.string() + " cannot be found: " + ec.message());

    struct stat info{};
    if (::stat(installed.c_str(), &info) != 0) return fail("Update not installed: " + installed.string() + ": " + system_text());
    if (!S_ISREG(info.st_mode)) return fail("Update not installed: " + installed.string() + " is not a regular file");
    const mode_t mode = info.st_mode & 07777;

    const fs::path staging = staging_sibling(installed);
    const std::string where = "Update not installed: " + staging.string() + ": ";
    // A left-over staging file from an interrupted update is replaced; a link there is never followed.
    ::unlink(staging.c_str());
    UniqueFd fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!fd) return fail(where + system_text());
    // Created only after the exclusive open succeeded, so it removes nothing but a file made by
    // this call.
    StagingFile cleanup(staging);

    if (auto written = write_all(fd.get(), build.bytes()); !written) return fail(where + written.error());
    // The mode is set after the writing: the umask trims the mode given to open, and writing can
    // clear set-user-ID bits.
    if (::fchmod(fd.get(), mode) != 0) return fail(where + system_text());
    // Flushed before the rename, or a power cut could leave the installed name pointing at
    // incomplete contents.
    if (::fsync(fd.get()) != 0) return fail(where + system_text());
    if (fd.close_checked() != 0) return fail(where + system_text());

    if (::rename(staging.c_str(), installed.c_str()) != 0) return fail(where + system_text());
    cleanup.keep();

    // The rename itself must survive a power cut, or the old build could come back.
    UniqueFd folder(::open(installed.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return ok_status();
}

int restart_into(const fs::path& executable) {
    ::execl(executable.c_str(), "kalvendrix", static_cast<char*>(nullptr));
    // Copied before fprintf, which may change errno.
    const std::string reason = system_text();
    std::fprintf(stderr, "Restart failed: %s could not be started: %s\n", executable.c_str(), reason.c_str());
    std::fflush(stderr);
    return kRestartFailed;
}

}  // namespace kx::platform::updater
