/*
 * Provides the temporary file that a silent PDF print goes through: its path, and a write that
 * creates it afresh.
 */
#include "printing/temp_pdf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/print/errno_text.hpp"
#include "core/unique_fd.hpp"

namespace kx::printing {

using platform::print::errno_text;
using kx::UniqueFd;

std::filesystem::path temp_pdf_path() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the file would land in the working directory.
    const std::filesystem::path folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    return folder / ("kalvendrix-print-" + std::to_string(::getpid()) + ".pdf");
}

Status write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    // A missing file is the normal case and no failure.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno_text(errno));
    // O_EXCL makes the open fail if something appears at the path after the unlink.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return fail(errno_text(errno));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno_text(errno));
        // write may take only part of the data, so the loop goes on from where it stopped.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A full disk may only show at close.
    if (fd.close_checked() != 0) return fail(errno_text(errno));
    return ok_status();
}

}  // namespace kx::printing
