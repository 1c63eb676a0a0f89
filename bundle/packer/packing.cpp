/*
 * Packs a page folder into generated C++ source. pack_folder walks the folder, then reads, types
 * and hashes the files one after another, and finally compresses and checks them in a thread pool.
 * build_perfect_hash gives each key a slot, and table_source writes the streams and entries in
 * that arrangement. The position in site.files ties the steps together: slot_of_key[k] belongs to
 * files[k], so the keys must be passed in that order and the files not reordered afterwards.
 * Bucket and slot functions come from bundle/asset_table.hpp, and the stored seeds are valid only
 * for those functions.
 */
#include "packing.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include "bundle/asset_table.hpp"

namespace kx::packer {

namespace fs = std::filesystem;

namespace {

// Base-two logarithm of the Brotli window, about 4 MiB. verify_stream insists that the stream
// header announces this same value.
constexpr int kWindowBits = 22;
constexpr int kQuality = BROTLI_MAX_QUALITY;

bool is_script_key(std::string_view key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

// The mode only tunes the encoder; a decoder needs no knowledge of it. Matching on the suffix lets
// "application/manifest+json" count as text too.
BrotliEncoderMode mode_for(std::string_view content_type) {
    if (content_type.starts_with("text/") || content_type.ends_with("json") || content_type.ends_with("xml") ||
        content_type == "image/svg+xml")
        return BROTLI_MODE_TEXT;
    if (content_type.starts_with("font/")) return BROTLI_MODE_FONT;
    return BROTLI_MODE_GENERIC;
}

Result<std::string> compress(const std::string& bytes, BrotliEncoderMode mode) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    // Goes in as the capacity of the buffer and comes back as the number of bytes written, to
    // which the string is then cut.
    std::size_t out_size = out.size();
    if (!BrotliEncoderCompress(kQuality, kWindowBits, mode, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               &out_size, reinterpret_cast<uint8_t*>(out.data())))
        return fail("Brotli compression failed");
    out.resize(out_size);
    return out;
}

// Every stream is decoded once here, so the shell never meets one that does not decode.
Status verify_stream(const PackedFile& f) {
    if (brotli_window_bits(f.stream) != kWindowBits) return fail(f.key + ": the stream does not announce a 22-bit window");
    std::string back(f.bytes.size(), '\0');
    // The buffer is exactly as large as the file, so a stream that decodes to more does not end in
    // success, and one that decodes to less shows in back_size.
    std::size_t back_size = back.size();
    const auto r = BrotliDecoderDecompress(f.stream.size(), reinterpret_cast<const uint8_t*>(f.stream.data()), &back_size,
                                           reinterpret_cast<uint8_t*>(back.data()));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || back_size != f.bytes.size() || back != f.bytes)
        return fail(f.key + ": the stream does not decode to the file");
    return ok_status();
}

Result<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path.string());
    std::ostringstream body;
    body << in.rdbuf();
    // Only the input stream is tested: copying an empty file sets the fail bit on body, not on in,
    // and so yields an empty string instead of an error.
    if (in.bad()) return fail("cannot read " + path.string());
    return body.str();
}

// A C++ string literal for any bytes: printable ASCII as is, everything else as a three-digit
// octal escape (which no following digit can extend), split into lines the compiler reads fast.
void append_literal(std::string& out, std::string_view bytes) {
    out.push_back('"');
    std::size_t line = 0;
    for (unsigned char c : bytes) {
        // Closing and reopening the quotes adds no bytes, since the compiler joins adjacent
        // literals. The count is of source characters, and an escape that starts at 119 takes a
        // line to 123.
        if (line >= 120) {
            out += "\"\n\"";
            line = 0;
        }
        // The question mark is escaped as well, so that no two of them can begin a trigraph.
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"' && c != '?') {
            out.push_back(static_cast<char>(c));
            ++line;
        } else {
            // Three octal digits, highest bits first: a line feed (10) becomes \012 and byte 255
            // becomes \377. The closing zero ends the array for the append below.
            const char esc[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                 static_cast<char>('0' + (c & 7)), 0};
            out += esc;
            line += 4;
        }
    }
    out.push_back('"');
}

std::string literal(std::string_view bytes) {
    std::string out;
    append_literal(out, bytes);
    return out;
}

// Make syntax for one path in a dependency list.
std::string depfile_escape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

}  // namespace

std::string script_hash_source(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &digest_len, EVP_sha256(), nullptr);
    // Room for the Base64 of the largest digest plus the zero that EVP_EncodeBlock appends. The 32
    // bytes of SHA-256 give 44 characters, and n does not count the zero.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(digest_len));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n)) + "'";
}

int brotli_window_bits(std::string_view stream) {
    if (stream.empty()) return 0;
    const auto b = static_cast<unsigned char>(stream[0]);
    // The header is read from the lowest bit up. A first byte of 0x0B has its low bit set and 5 in
    // the next three bits, which gives 17 + 5 = 22.
    if ((b & 1) == 0) return 16;
    const int n = (b >> 1) & 7;
    if (n != 0) return 17 + n;
    const int m = (b >> 4) & 7;
    if (m == 1) return 0;  // the large-window extension, which standard decoders refuse
    // With 1 already ruled out, m from 2 to 7 stands for windows of 10 to 15 bits.
    return m == 0 ? 17 : 8 + m;
}

// Keys are first spread over buckets, then each bucket searches for a seed that sends all its keys
// to free slots. There are exactly as many slots as keys, so the finished table has no gaps.
Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
    PerfectHash out;
    const std::size_t n = keys.size();
    if (n == 0) return fail("no keys to place");
    {
        // Equal keys would share a bucket and collide under every seed, so they are refused before
        // the long search begins.
        std::vector<std::string> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        if (const auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end())
            return fail("duplicate key " + *dup);
    }
    // About four keys share a bucket: 10 keys give 13 / 4 = 3 buckets.
    const std::size_t bucket_count = std::max<std::size_t>(1, (n + 3) / 4);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t k = 0; k < n; ++k) buckets[kx::bundle::asset_bucket_of(keys[k], bucket_count)].push_back(k);

    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    // The fullest buckets are placed first, while most slots are still free, and single keys fill
    // what remains. The stable sort keeps ties in index order, so the same keys always give the
    // same seeds.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    // A bucket without keys is skipped below and keeps seed 1.
    out.bucket_seeds.assign(bucket_count, 1);
    out.slot_of_key.assign(n, 0);
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> slots;
    // Bounds the search, so a set of keys that cannot be placed ends in an error instead of an
    // endless loop.
    constexpr std::uint32_t kMaxSeed = 1u << 24;
    for (std::size_t b : order) {
        if (buckets[b].empty()) continue;
        bool placed = false;
        for (std::uint32_t seed = 1; seed < kMaxSeed && !placed; ++seed) {
            slots.clear();
            for (std::size_t k : buckets[b]) {
                const std::size_t s = kx::bundle::asset_slot_of(keys[k], seed, n);
                // A slot may be held by an earlier bucket or by another key of this one. Breaking
                // off leaves slots shorter than the bucket, which the size test below takes as the
                // sign to try the next seed; taken is not touched until the whole bucket fits, so
                // nothing needs undoing.
                if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) break;
                slots.push_back(s);
            }
            if (slots.size() != buckets[b].size()) continue;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                taken[slots[i]] = true;
                out.slot_of_key[buckets[b][i]] = slots[i];
            }
            out.bucket_seeds[b] = seed;
            placed = true;
        }
        if (!placed) return fail("no perfect hash found for the keys");
    }
    return out;
}

Result<PackedSite> pack_folder(const fs::path& root, unsigned threads) {
    std::error_code ec;
    if (!fs::is_regular_file(root / "index.html", ec))
        return fail("no web build at " + root.string() +
                    " (index.html is missing): build the web application first (npm run build in web/)");

    PackedSite site;
    // The iterator yields only what lies below the root, so the root is added by hand.
    site.directories.push_back(root);
    // Advancing through increment(ec) turns a failed step into an error code that ends the loop
    // and is reported after it, where ++ would throw.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec)) {
            site.directories.push_back(it->path());
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        PackedFile f;
        f.source = it->path();
        // generic_string writes forward slashes on every platform, so css/site.css becomes
        // "/css/site.css".
        f.key = "/" + fs::relative(it->path(), root, ec).generic_string();
        site.files.push_back(std::move(f));
    }
    if (ec) return fail("cannot walk " + root.string() + ": " + ec.message());
    // Directory order is unspecified. Sorting makes the array numbers and the list of script
    // hashes repeatable, so an unchanged folder gives unchanged source.
    std::sort(site.files.begin(), site.files.end(), [](const PackedFile& a, const PackedFile& b) { return a.key < b.key; });

    ContentTyper typer;
    // Without this test a missing database would go unnoticed and types would rest on file names
    // alone.
    if (!typer.ready()) return fail("the file signature database could not be loaded");
    for (PackedFile& f : site.files) {
        auto bytes = read_file(f.source);
        if (!bytes) return std::move(bytes).take_error();
        f.bytes = std::move(bytes.value());
        f.content_type = typer.content_type(f.key, f.bytes);
        if (f.key.ends_with(".html"))
            for (const std::string& script : inline_scripts(f.bytes)) f.page_script_hashes.push_back(script_hash_source(script));
        // A script file is hashed over its bytes as they are, whereas inline scripts are hashed
        // after inline_scripts has normalised their line ends.
        if (is_script_key(f.key)) site.global_script_hashes.push_back(script_hash_source(f.bytes));
    }

    // Compression at the highest quality dominates the build step, so it runs on every core.
    std::atomic<std::size_t> next{0};
    std::mutex failure_lock;
    std::string failure;
    // The atomic counter hands out each index once, so a worker writes only to its own file and
    // needs no lock for it. The vector must not grow or be reordered while the pool runs.
    auto worker = [&] {
        for (std::size_t i = next++; i < site.files.size(); i = next++) {
            PackedFile& f = site.files[i];
            auto stream = compress(f.bytes, mode_for(f.content_type));
            Status checked = ok_status();
            if (stream) {
                f.stream = std::move(stream.value());
                checked = verify_stream(f);
            } else {
                checked = std::move(stream).take_error();
            }
            if (!checked) {
                std::lock_guard lock(failure_lock);
                // The first failure recorded is kept and the other files are still processed; with
                // several failures, timing decides which one is reported.
                if (failure.empty()) failure = checked.error();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    // All workers must have ended before failure is read without the lock and before the locals
    // they refer to go away.
    for (auto& t : pool) t.join();
    if (!failure.empty()) return fail(failure);
    return site;
}

std::string table_source(const PackedSite& site, const PerfectHash& hash, std::string_view function) {
    std::string out;
    out += "// Generated by the asset packer from the web build. Rebuilt with it; not edited by hand.\n";
    out += "#include \"bundle/asset_table.hpp\"\n\nnamespace kx::bundle {\n\nnamespace {\n\n";
    out += "using namespace std::string_view_literals;\n\n";

    for (std::size_t i = 0; i < site.files.size(); ++i) {
        const PackedFile& f = site.files[i];
        out += "constexpr char kStream" + std::to_string(i) + "[] =\n";
        append_literal(out, f.stream);
        out += ";\n";
        // C++ has no arrays of length zero, so a file without hashes gets no array here and "{}"
        // in its entry below.
        if (!f.page_script_hashes.empty()) {
            out += "constexpr std::string_view kPageHashes" + std::to_string(i) + "[] = {\n";
            for (const std::string& h : f.page_script_hashes) out += "    " + literal(h) + "sv,\n";
            out += "};\n";
        }
    }

    // Turns key-to-slot into slot-to-key, so that entry s of the table is the file placed in slot
    // s: slot_of_key {2, 0, 1} becomes by_slot {1, 2, 0}.
    std::vector<std::size_t> by_slot(site.files.size());
    for (std::size_t k = 0; k < site.files.size(); ++k) by_slot[hash.slot_of_key[k]] = k;
    out += "\nconstexpr AssetEntry kEntries[] = {\n";
    for (std::size_t k : by_slot) {
        const PackedFile& f = site.files[k];
        const std::string id = std::to_string(k);
        // The stream's length is written out because it may contain zero bytes and its array ends
        // in an extra one from the literal. The id is the file's index, not its slot, to match the
        // array names above.
        out += "    {" + literal(f.key) + "sv, std::string_view(kStream" + id + ", " + std::to_string(f.stream.size()) +
               "), " + std::to_string(f.bytes.size()) + ", " + literal(f.content_type) + "sv, ";
        out += f.page_script_hashes.empty() ? std::string("{}") : "kPageHashes" + id;
        out += "},\n";
    }
    out += "};\n\nconstexpr std::uint32_t kBucketSeeds[] = {";
    for (std::size_t b = 0; b < hash.bucket_seeds.size(); ++b)
        out += (b % 16 == 0 ? "\n    " : " ") + std::to_string(hash.bucket_seeds[b]) + "u,";
    out += "\n};\n\n";
    if (site.global_script_hashes.empty()) {
        out += "constexpr std::span<const std::string_view> kGlobalScriptHashes{};\n";
    } else {
        out += "constexpr std::string_view kGlobalScriptHashes[] = {\n";
        for (const std::string& h : site.global_script_hashes) out += "    " + literal(h) + "sv,\n";
        out += "};\n";
    }
    // The arrays it refers to must already be defined, so this comes last in the unnamed
    // namespace; only the function below it is visible outside.
    out += "\nconstexpr AssetTable kTable{kEntries, kBucketSeeds, kGlobalScriptHashes};\n\n}  // namespace\n\n";
    out += "const AssetTable& " + std::string(function) + "() { return kTable; }\n\n}  // namespace kx::bundle\n";
    return out;
}

std::string depfile_text(const fs::path& output, const PackedSite& site) {
    std::string out = depfile_escape(output.string()) + ":";
    // Adding or removing a file changes its folder's modification time, so listing the folders
    // makes the build notice files that no earlier list could name.
    for (const fs::path& d : site.directories) out += " \\\n  " + depfile_escape(d.string());
    for (const PackedFile& f : site.files) out += " \\\n  " + depfile_escape(f.source.string());
    out += "\n";
    return out;
}

}  // namespace kx::packer
