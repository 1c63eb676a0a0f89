// kx-asset-packer --input WEB_OUT --output TABLE.cpp [--depfile TABLE.d [--depfile-target NAME]]
//                 [--function NAME]
//
// Packs the built page folder into the C++ source of the shell's asset table: every file as a
// Brotli stream under its URL path, a perfect-hash slot order, the script-file hashes and the
// pages' inline-script hashes. Leaves the output untouched when nothing changed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "packing.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kx-asset-packer --input WEB_OUT --output TABLE.cpp [--depfile TABLE.d "
                 "[--depfile-target NAME]] [--function NAME]\n");
    return 2;
}

bool write_if_changed(const std::filesystem::path& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == text) return true;
        }
    }
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, depfile, depfile_target, function = "embedded_asset_table";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--input") input = value;
        else if (arg == "--output") output = value;
        else if (arg == "--depfile") depfile = value;
        else if (arg == "--depfile-target") depfile_target = value;
        else if (arg == "--function") function = value;
        else return usage();
    }
    if (input.empty() || output.empty()) return usage();

    auto site = kx::packer::pack_folder(input, std::max(1u, std::thread::hardware_concurrency()));
    if (!site) {
        std::fprintf(stderr, "kx-asset-packer: %s\n", site.error().c_str());
        return 1;
    }
    std::vector<std::string> keys;
    for (const auto& f : site->files) keys.push_back(f.key);
    auto hash = kx::packer::build_perfect_hash(keys);
    if (!hash) {
        std::fprintf(stderr, "kx-asset-packer: %s\n", hash.error().c_str());
        return 1;
    }
    std::filesystem::create_directories(std::filesystem::path(output).parent_path());
    if (!write_if_changed(output, kx::packer::table_source(*site, *hash, function))) {
        std::fprintf(stderr, "kx-asset-packer: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!depfile.empty() && !write_if_changed(depfile, kx::packer::depfile_text(depfile_target.empty() ? output : depfile_target, *site))) {
        std::fprintf(stderr, "kx-asset-packer: cannot write %s\n", depfile.c_str());
        return 1;
    }
    return 0;
}
