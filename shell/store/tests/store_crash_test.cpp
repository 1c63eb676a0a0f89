// Crash safety of the shop store under a real process kill.
//
//   store_crash_test [ROUNDS]      the check (ROUNDS kills, 60 by default)
//   store_crash_test child START   the saver it starts and kills (internal)
//
// A child process saves numbered snapshots of varying size one after the other and reports
// on a pipe when each save starts and when it has answered. The parent kills it with SIGKILL
// at a random moment, then loads the snapshot the way the page would. The answer must be,
// byte for byte, either the last snapshot whose save answered or the one being saved when the
// kill came (null only before any save answered), and the legacy copy must open to one of
// those too: never the corrupted-data text, never a torn or empty file. Set XDG_DATA_HOME and
// XDG_CONFIG_HOME to a scratch place before running it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "store/file_io.hpp"
#include "store/paths.hpp"
#include "store/protected_blob.hpp"

namespace {

constexpr const char* kOrg = "crash-org";
// Most kills land while saves run: after the saver's first report, within a few saves' time.
// Some land earlier, while it is still starting, before or during its first save.
constexpr int kMaxKillDelayUs = 150'000;
constexpr int kEarlyKillPercent = 15;

// Snapshot number k: its number first, then filler whose size (1 KB to 1 MB) and content
// depend on k, so any two snapshots differ and a torn mix of two would be noticed.
std::string snapshot(long k) {
    std::mt19937_64 gen(static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ULL);
    const std::size_t size = 1024 + gen() % (1 << 20);
    std::string s = "{\"seq\":" + std::to_string(k) + ",\"fill\":\"";
    const char filler = static_cast<char>('a' + gen() % 26);
    s.append(size, filler);
    s += "\"}";
    return s;
}

std::optional<long> seq_of(const std::string& text) {
    const std::string prefix = "{\"seq\":";
    if (!text.starts_with(prefix)) return std::nullopt;
    return std::strtol(text.c_str() + prefix.size(), nullptr, 10);
}

void report(char what, long k) {
    const std::string line = std::string(1, what) + " " + std::to_string(k) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(3);
}

int run_child(long start) {
    for (long k = start;; ++k) {
        const std::string data = kx::encode_base64(snapshot(k));
        report('S', k);
        auto r = kx::commands::save_shop_db(kOrg, data);
        if (!r) {
            std::fprintf(stderr, "save %ld failed: %s\n", k, r.error().c_str());
            return 2;
        }
        report('D', k);
    }
}

struct ChildReport {
    std::optional<long> last_started;
    std::optional<long> last_done;
    bool failed = false;
};

enum class KillMoment { WhileStarting, WhileSaving };

ChildReport run_and_kill(const char* self, long start, KillMoment moment, int delay_us) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string start_text = std::to_string(start);
        ::execl(self, self, "child", start_text.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string lines;
    char buf[4096];
    if (moment == KillMoment::WhileSaving) {
        // Wait for the first report; the kill then falls somewhere in the saves that follow.
        while (lines.find('\n') == std::string::npos) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            lines.append(buf, static_cast<std::size_t>(n));
        }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    ChildReport out;
    out.failed = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) lines.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    std::size_t pos = 0;
    while (pos < lines.size()) {
        const std::size_t end = lines.find('\n', pos);
        if (end == std::string::npos) break;  // a line cut by the kill
        const char what = lines[pos];
        const long k = std::strtol(lines.c_str() + pos + 2, nullptr, 10);
        (what == 'S' ? out.last_started : out.last_done) = k;
        pos = end + 1;
    }
    return out;
}

// Checks one copy against what may be in it; answers what it held.
bool check_copy(const char* which, const std::optional<std::string>& text, std::optional<long> settled,
                std::optional<long> in_flight, int round, std::optional<long>& held) {
    if (!text) {
        if (settled) {
            std::fprintf(stderr, "round %d: %s copy is empty after snapshot %ld was saved\n", round, which, *settled);
            return false;
        }
        held.reset();
        return true;
    }
    const auto k = seq_of(*text);
    const bool allowed = k && ((settled && *k == *settled) || (in_flight && *k == *in_flight));
    if (!allowed || *text != snapshot(*k)) {
        std::fprintf(stderr, "round %d: %s copy holds %s (allowed: %ld or %ld)\n", round, which,
                     k ? ("a damaged snapshot " + std::to_string(*k)).c_str() : "no snapshot",
                     settled.value_or(-1), in_flight.value_or(-1));
        return false;
    }
    held = k;
    return true;
}

int run_check(const char* self, int rounds) {
    // Start from nothing: what an earlier run left would not be one of this run's snapshots.
    if (auto data = kx::store::data_folder()) {
        std::error_code ec;
        std::filesystem::remove_all(*data / kOrg, ec);
    }
    std::mt19937 gen(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, kMaxKillDelayUs);
    std::uniform_int_distribution<int> percent(0, 99);
    std::optional<long> store_held;   // what load_shop_db answered after the last round
    std::optional<long> legacy_held;  // what the legacy copy held
    long next = 0;
    int kills_mid_save = 0;

    for (int round = 1; round <= rounds; ++round) {
        const KillMoment moment = percent(gen) < kEarlyKillPercent ? KillMoment::WhileStarting : KillMoment::WhileSaving;
        const ChildReport child = run_and_kill(self, next, moment, delay(gen));
        if (child.failed) {
            std::fprintf(stderr, "round %d: the saver stopped by itself\n", round);
            return 1;
        }
        if (child.last_started) next = *child.last_started + 1;
        if (child.last_started && child.last_started != child.last_done) ++kills_mid_save;

        // A save that answered is settled; the one that started after it may or may not be in.
        std::optional<long> in_flight;
        if (child.last_started != child.last_done) in_flight = child.last_started;

        auto loaded = kx::commands::load_shop_db(kOrg);
        if (!loaded) {
            std::fprintf(stderr, "round %d: load_shop_db failed: %s\n", round, loaded.error().c_str());
            return 1;
        }
        std::optional<std::string> text;
        if (!loaded->is_null()) text = *kx::decode_base64_strict(loaded->get<std::string>());
        const std::optional<long> store_settled = child.last_done ? child.last_done : store_held;
        if (!check_copy("stored", text, store_settled, in_flight, round, store_held)) return 1;

        auto path = kx::store::legacy_snapshot_path(kOrg);
        auto bytes = kx::store::read_whole_file(*path);
        std::optional<std::string> legacy_text;
        if (bytes && bytes->has_value()) {
            auto plain = kx::store::unprotect_snapshot(**bytes);
            if (!plain) {
                std::fprintf(stderr, "round %d: legacy copy does not open: %s\n", round, plain.error().c_str());
                return 1;
            }
            legacy_text = std::move(*plain);
        }
        const std::optional<long> legacy_settled = child.last_done ? child.last_done : legacy_held;
        if (!check_copy("legacy", legacy_text, legacy_settled, in_flight, round, legacy_held)) return 1;
    }
    std::printf("%d kills, %d of them during a save, %ld snapshots started; every load answered a whole snapshot\n",
                rounds, kills_mid_save, next);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "child") return run_child(std::strtol(argv[2], nullptr, 10));
    const int rounds = argc >= 2 ? std::atoi(argv[1]) : 60;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: store_crash_test [ROUNDS]\n");
        return 2;
    }
    return run_check("/proc/self/exe", rounds);
}
