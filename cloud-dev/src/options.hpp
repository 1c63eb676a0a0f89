#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace kx::cloud {

struct Options {
    std::string host;
    int port = 0;  // 0: any free port
    std::filesystem::path data_dir;
    std::filesystem::path web_dir;
    std::filesystem::path seed_file;
    bool test_controls = false;
    // The demo shop's bills of the past week (its "weekBills"), dated back from the start.
    bool demo_week = false;
    // The demo shop's past (its "historyDays" before the database was made), made once with it.
    bool demo_history = false;
};

inline constexpr const char* kUsage =
    "usage: cloud-dev --listen HOST:PORT --data DIR [--test-controls] [--demo-week] [--demo-history] [--web DIR] [--seed FILE]\n";

// Reads the command line; defaults for --web and --seed come from the build.
Result<Options> parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_web,
                              const std::filesystem::path& default_seed);

}  // namespace kx::cloud
