#pragma once

// The build step that turns the built page folder into the shell's compiled-in asset table.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace kx::packer {

// The text of every script element without a source address, in document order, as the
// web view's HTML parser hands it to the policy check (line ends already normalised to LF).
std::vector<std::string> inline_scripts(std::string_view html);

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string script_hash_source(std::string_view bytes);

// Names content types from the bytes' signature, falling back to the file extension.
class ContentTyper {
public:
    ContentTyper();
    ~ContentTyper();
    ContentTyper(const ContentTyper&) = delete;
    ContentTyper& operator=(const ContentTyper&) = delete;

    bool ready() const { return m_cookie != nullptr; }
    // ".svg" by extension; otherwise a binary signature wins, and text (which a signature
    // cannot tell apart: scripts, styles, route payloads) is named by the extension.
    std::string content_type(std::string_view key, std::string_view bytes) const;

private:
    void* m_cookie = nullptr;  // the signature database handle
};

// The type that the file name alone gives, or empty when the extension is not known.
std::string_view type_by_extension(std::string_view key);

// The window size that a Brotli stream header announces (WBITS), or 0 for a malformed header.
int brotli_window_bits(std::string_view stream);

// A minimal perfect hash over the keys: bucket_seeds as the table stores them, and for each
// key (in input order) the slot it lands in. The slots are a permutation of 0..keys.size()-1.
struct PerfectHash {
    std::vector<std::uint32_t> bucket_seeds;
    std::vector<std::size_t> slot_of_key;
};
Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

struct PackedFile {
    std::string key;  // "/" + path under the page folder
    std::string bytes;
    std::string stream;
    std::string content_type;
    std::vector<std::string> page_script_hashes;  // pages only
    std::filesystem::path source;
};

struct PackedSite {
    std::vector<PackedFile> files;  // sorted by key
    std::vector<std::string> global_script_hashes;
    std::vector<std::filesystem::path> directories;  // every folder walked, for the rebuild rule
};

// Reads, compresses and hashes every regular file under `root`. Fails when the folder is not a
// web build (no "index.html") or a file cannot be read.
Result<PackedSite> pack_folder(const std::filesystem::path& root, unsigned threads);

// The C++ source that defines `const AssetTable& kx::bundle::FUNCTION()`.
std::string table_source(const PackedSite& site, const PerfectHash& hash, std::string_view function);

// A Makefile-style dependency list: the output depends on every file and folder of the site.
std::string depfile_text(const std::filesystem::path& output, const PackedSite& site);

}  // namespace kx::packer
