#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "store/paths.hpp"

namespace kx::platform {

namespace {

constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShownReply = "shown\n";
// How long a second start keeps trying to reach the first, which may be a moment into its own
// start between taking the lock and listening.
constexpr auto kReachLimit = std::chrono::seconds(5);

// The socket lives in the abstract namespace: it needs no file and vanishes with its process.
// Its name is derived from the data folder, so two users (or two test homes) never meet.
sockaddr_un socket_address(const std::string& data_folder, socklen_t& length) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : data_folder) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[64];
    const int n = std::snprintf(name, sizeof name, "kalvendrix-%016llx", static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(n));  // leading NUL: abstract
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(n));
    return address;
}

bool wait_for(int fd, short events, int timeout_ms) {
    pollfd p{fd, events, 0};
    int rc;
    do rc = ::poll(&p, 1, timeout_ms);
    while (rc < 0 && errno == EINTR);
    return rc == 1;
}

bool ask_to_show(const std::string& data_folder) {
    socklen_t length = 0;
    const sockaddr_un address = socket_address(data_folder, length);
    const auto deadline = std::chrono::steady_clock::now() + kReachLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd) return false;
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            if (::send(fd.get(), kShowRequest.data(), kShowRequest.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(kShowRequest.size())) {
                return false;
            }
            char reply[16] = {};
            if (!wait_for(fd.get(), POLLIN, 5000)) return false;
            const ssize_t n = ::recv(fd.get(), reply, sizeof reply - 1, 0);
            return n > 0 && std::string_view(reply, static_cast<std::size_t>(n)) == kShownReply;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Makes the data folder (private) and its parents, as the commands would.
bool ensure_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && std::filesystem::is_directory(folder, ec);
}

}  // namespace

SingleInstance SingleInstance::claim() {
    SingleInstance instance;
    auto folder = store::data_folder();
    if (!folder || !ensure_folder(*folder)) return instance;

    const std::filesystem::path lock_path = *folder / store::kInstanceLockFileName;
    // Close-on-exec: a restart replaces this image and must be able to take the lock afresh.
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return instance;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return instance;
        if (!ask_to_show(folder->string())) {
            std::fprintf(stderr, "Kalvendrix is already running for this user, but its window did not answer\n");
        }
        instance.m_outcome = Outcome::AlreadyShown;
        return instance;
    }
    instance.m_lock = std::move(lock);
    instance.m_outcome = Outcome::First;

    socklen_t length = 0;
    const sockaddr_un address = socket_address(folder->string(), length);
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener && ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(listener.get(), 8) == 0) {
        instance.m_listener = std::move(listener);
    }
    return instance;
}

bool answer_show_request(int listener) {
    UniqueFd peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer) return false;
    // The socket's name is visible to every user of the machine: only our own user is answered.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid()) {
        return false;
    }
    // A request is one short line; a peer that sends nothing soon is dropped.
    char request[16] = {};
    if (!wait_for(peer.get(), POLLIN, 1000)) return false;
    const ssize_t n = ::recv(peer.get(), request, sizeof request - 1, 0);
    if (n <= 0 || std::string_view(request, static_cast<std::size_t>(n)) != kShowRequest) return false;
    ::send(peer.get(), kShownReply.data(), kShownReply.size(), MSG_NOSIGNAL);
    return true;
}

}  // namespace kx::platform
