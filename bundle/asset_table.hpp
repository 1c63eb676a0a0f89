#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kx::bundle {

// One file of the built page folder as the packer stored it.
struct AssetEntry {
    std::string_view key;           // the URL path, such as "/login/index.html"
    std::string_view stream;        // one Brotli stream with a 22-bit window
    std::size_t size = 0;           // the length of the decompressed bytes
    std::string_view content_type;  // named when the table was packed
    // For a page document: one "'sha256-…'" per inline script element, in document order.
    std::span<const std::string_view> page_script_hashes;
};

// The table the packer writes. Entries sit at their perfect-hash slots: the key's bucket picks
// a seed, and that seed's hash names the one slot the key can occupy.
struct AssetTable {
    std::span<const AssetEntry> entries;
    std::span<const std::uint32_t> bucket_seeds;
    // One "'sha256-…'" per script file (".js", ".mjs"), of its decompressed bytes.
    std::span<const std::string_view> global_script_hashes;
};

// 64-bit FNV-1a over the key, started from the seed and finished with a strong mix so that
// different seeds give unrelated slots. The packer and the store must agree on it bit for bit.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

inline std::size_t asset_bucket_of(std::string_view key, std::size_t bucket_count) {
    return static_cast<std::size_t>(asset_key_hash(key, 0) % bucket_count);
}

inline std::size_t asset_slot_of(std::string_view key, std::uint32_t seed, std::size_t slot_count) {
    return static_cast<std::size_t>(asset_key_hash(key, seed) % slot_count);
}

// The entry stored under exactly this key, or nullptr.
inline const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
    if (table.entries.empty() || table.bucket_seeds.empty()) return nullptr;
    const std::uint32_t seed = table.bucket_seeds[asset_bucket_of(key, table.bucket_seeds.size())];
    const AssetEntry& candidate = table.entries[asset_slot_of(key, seed, table.entries.size())];
    return candidate.key == key ? &candidate : nullptr;
}

// The table compiled into the shell from the web build.
const AssetTable& embedded_asset_table();

}  // namespace kx::bundle
