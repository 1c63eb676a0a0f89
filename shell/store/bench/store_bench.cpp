// Save and load of shop snapshots through the commands, beside a plain SQLite insert of the
// same bytes (one connection per call, WAL, one transaction), to show what protection, the
// second (legacy) copy and the flushes cost.
//
// KX_BENCH_DIR picks the folder the stores live in (default: a fresh one under the system's
// temporary folder); use a real disk, as flushes on a memory file system cost nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "store/shop_store.hpp"

namespace {

// Removed again when the run ends.
struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& bench_root() {
    static const BenchFolder root{[] {
        const char* chosen = std::getenv("KX_BENCH_DIR");
        std::filesystem::path base = chosen ? chosen : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "kx-store-bench-XXXXXX").string();
        std::filesystem::path dir = ::mkdtemp(pattern.data());
        // The key file keeps the master key; nothing of the real user is touched.
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        return dir;
    }()};
    return root.path;
}

// A snapshot-like JSON text of the wanted size.
std::string snapshot_of(std::size_t size) {
    std::string s = R"({"version":1,"orgId":"bench","kv":{"items":[)";
    std::size_t i = 0;
    while (s.size() + 64 < size) s += R"({"id":")" + std::to_string(i++) + R"(","name":"Item","qty":12},)";
    s += R"({}]}})";
    s.resize(size, ' ');
    return s;
}

void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SaveShopDb(benchmark::State& state) {
    bench_root();
    const std::string b64 = kx::encode_base64(snapshot_of(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto r = kx::commands::save_shop_db("bench-save", b64);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    set_bytes(state);
}

void BM_LoadShopDb(benchmark::State& state) {
    bench_root();
    const std::string b64 = kx::encode_base64(snapshot_of(static_cast<std::size_t>(state.range(0))));
    const std::string org = "bench-load-" + std::to_string(state.range(0));
    if (auto r = kx::commands::save_shop_db(org, b64); !r) state.SkipWithError(r.error().c_str());
    for (auto _ : state) {
        auto r = kx::commands::load_shop_db(org);
        if (!r) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    set_bytes(state);
}

void BM_PlainSqliteInsert(benchmark::State& state) {
    const std::string bytes = snapshot_of(static_cast<std::size_t>(state.range(0)));
    const std::filesystem::path path = bench_root() / ("plain-" + std::to_string(state.range(0)) + ".sqlite");
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, kx::store::kJournalSettingsSql, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, data BLOB NOT NULL)", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t (id, data) VALUES (1, ?1)", -1, &st, nullptr);
        sqlite3_bind_blob64(st, 1, bytes.data(), bytes.size(), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    set_bytes(state);
}

// 1 KB is the smoke size the normal test run uses; the others are the figures worth reading,
// 34 MB being a shop of 50,000 items and a year of bills.
#define KX_SIZES \
    Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Arg(34 << 20)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SaveShopDb)->KX_SIZES;
BENCHMARK(BM_LoadShopDb)->KX_SIZES;
BENCHMARK(BM_PlainSqliteInsert)->KX_SIZES;

}  // namespace

BENCHMARK_MAIN();
