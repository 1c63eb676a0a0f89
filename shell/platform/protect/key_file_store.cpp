/*
 * Keeps one master key as raw bytes in a file inside a private folder. Reading checks the folder,
 * then opens the file and checks it before taking its bytes; a missing folder or file means no key
 * yet, while a wrong owner, mode, type or size is an error. Sealing makes the folder if needed,
 * reuses a stored key and creates one only when none exists. The store remembers just the folder
 * path, so each call goes back to the disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "platform/protect/key_store.hpp"

namespace kx::platform::protect {

namespace {

constexpr const char* kKeyFolderName = "tessaron-keys";
constexpr const char* kKeyFileName = "master.key";
// Any group or other bit counts as open: 0640 leaves 0040 under this mask and is refused, 0600
// leaves 0 and passes.
constexpr mode_t kOpenToOthers = S_IRWXG | S_IRWXO;

std::string os_text(int err) { return std::strerror(err); }

// Owns one descriptor. The negative result of a failed open is held too, tests false and is not
// closed.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

Status check_private(const struct stat& st, const char* what) {
    if (st.st_uid != ::geteuid()) return fail(std::string(what) + " belongs to another user");
    if ((st.st_mode & kOpenToOthers) != 0) return fail(std::string(what) + " is open to other users");
    return ok_status();
}

class KeyFileStore final : public KeyStore {
public:
    explicit KeyFileStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    Result<std::vector<MasterKey>> keys() override {
        std::vector<MasterKey> found;
        struct stat st {};
        // lstat does not follow a symbolic link, so a link in place of the folder fails the
        // directory check whatever its target is.
        if (::lstat(m_folder.c_str(), &st) != 0) {
            if (errno == ENOENT) return found;
            return fail(os_text(errno));
        }
        if (auto ok = check_folder(st); !ok) return std::move(ok).take_error();
        auto key = read_key();
        if (!key) return std::move(key).take_error();
        if (key->has_value()) found.push_back(std::move(**key));
        return found;
    }

    Result<MasterKey> key_for_sealing() override {
        if (auto made = make_folder(); !made) return std::move(made).take_error();
        auto existing = read_key();
        if (!existing) return std::move(existing).take_error();
        if (existing->has_value()) return std::move(**existing);
        return create_key();
    }

private:
    std::filesystem::path key_path() const { return m_folder / kKeyFileName; }

    Status check_folder(const struct stat& st) const {
        if (!S_ISDIR(st.st_mode)) return fail("Key folder is not a plain folder");
        return check_private(st, "Key folder");
    }

    Status make_folder() const {
        std::error_code ec;
        std::filesystem::create_directories(m_folder.parent_path(), ec);
        if (ec) return fail(ec.message());
        // An existing folder is let through because check_folder below judges it; the 0700 applies
        // only to a folder made by this call.
        if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_text(errno));
        struct stat st {};
        if (::lstat(m_folder.c_str(), &st) != 0) return fail(os_text(errno));
        return check_folder(st);
    }

    // Nothing when there is no key file yet.
    Result<std::optional<MasterKey>> read_key() const {
        // The checks below use the open descriptor, not the path, so the file that was checked is
        // the one that is read even if the name is replaced meanwhile. O_NOFOLLOW refuses a
        // symbolic link as the file itself.
        Fd fd(::open(key_path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            if (errno == ENOENT) return std::optional<MasterKey>{};
            return fail(os_text(errno));
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return fail(os_text(errno));
        if (!S_ISREG(st.st_mode)) return fail("Key file is not a plain file");
        if (auto ok = check_private(st, "Key file"); !ok) return std::move(ok).take_error();
        if (st.st_size != static_cast<off_t>(kMasterKeySize)) return fail("Key file has the wrong size");
        MasterKey key;
        std::size_t got = 0;
        // A read may return less than asked: after 20 bytes the next round asks for 12 more at
        // offset 20. End of file here means the file shrank after fstat.
        while (got < kMasterKeySize) {
            const ssize_t n = ::read(fd.get(), key.data() + got, kMasterKeySize - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(os_text(errno));
            if (n == 0) return fail("Key file has the wrong size");
            got += static_cast<std::size_t>(n);
        }
        return std::optional<MasterKey>(std::move(key));
    }

    // Written whole under a private name, then linked into place: a crash never leaves a short
    // key file, and when two processes race, the first link wins and the other adopts its key.
    Result<MasterKey> create_key() const {
        std::string temp = (m_folder / (std::string(kKeyFileName) + ".XXXXXX")).string();
        // mkstemp writes the chosen name into temp in place, and drop_temp holds temp by
        // reference, so it unlinks the real file.
        Fd fd(::mkstemp(temp.data()));
        if (!fd) return fail(os_text(errno));
        const auto drop_temp = [&temp] { ::unlink(temp.c_str()); };
        MasterKey key = MasterKey::random();
        std::size_t put = 0;
        while (put < kMasterKeySize) {
            const ssize_t n = ::write(fd.get(), key.data() + put, kMasterKeySize - put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Saved first because the unlink in drop_temp may overwrite errno.
                const int err = errno;
                drop_temp();
                return fail(os_text(err));
            }
            put += static_cast<std::size_t>(n);
        }
        // The bytes are flushed before the final name exists, otherwise a crash could leave that
        // name on an incomplete file.
        if (::fchmod(fd.get(), 0600) != 0 || ::fsync(fd.get()) != 0) {
            const int err = errno;
            drop_temp();
            return fail(os_text(err));
        }
        // link reports EEXIST where rename would replace a key already in use. Dropping the
        // temporary name afterwards leaves the linked file intact.
        const int linked = ::link(temp.c_str(), key_path().c_str());
        const int link_err = errno;
        drop_temp();
        if (linked != 0 && link_err != EEXIST) return fail(os_text(link_err));
        Fd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder) ::fsync(folder.get());
        if (linked != 0) {
            auto theirs = read_key();
            if (!theirs) return std::move(theirs).take_error();
            if (!theirs->has_value()) return fail("Key file vanished while it was made");
            return std::move(**theirs);
        }
        return key;
    }

    std::filesystem::path m_folder;
};

}  // namespace

std::unique_ptr<KeyStore> make_key_file_store(std::filesystem::path folder) {
    return std::make_unique<KeyFileStore>(std::move(folder));
}

// Only builds the path and creates nothing; a relative XDG_CONFIG_HOME is passed over and HOME is
// tried next.
Result<std::filesystem::path> default_key_folder() {
    // Only absolute values count, as for the data folder.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / kKeyFolderName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config" / kKeyFolderName;
    return fail("Could not resolve the configuration folder");
}

}  // namespace kx::platform::protect
