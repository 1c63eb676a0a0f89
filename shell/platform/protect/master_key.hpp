/*
 * Holds the raw key bytes in a fixed array that can be moved but not copied, and zeroes the source
 * of each move, so handing a key on leaves no second copy in the old object.
 */
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include <sodium.h>

namespace kx::platform::protect {

inline constexpr std::size_t kMasterKeySize = 32;

// The per-user key that protected blobs are sealed under. Wiped from memory when dropped.
class MasterKey {
public:
    // Starts as all zero bytes, a placeholder to be filled through data() before use as a key.
    MasterKey() = default;
    explicit MasterKey(std::span<const unsigned char, kMasterKeySize> bytes) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
    }
    MasterKey(const MasterKey&) = delete;
    MasterKey& operator=(const MasterKey&) = delete;
    MasterKey(MasterKey&& o) noexcept : m_bytes(o.m_bytes) { sodium_memzero(o.m_bytes.data(), o.m_bytes.size()); }
    MasterKey& operator=(MasterKey&& o) noexcept {
        // Without this test a self-move would copy the bytes onto themselves and then wipe the
        // only copy.
        if (this != &o) {
            m_bytes = o.m_bytes;
            sodium_memzero(o.m_bytes.data(), o.m_bytes.size());
        }
        return *this;
    }
    ~MasterKey() { sodium_memzero(m_bytes.data(), m_bytes.size()); }

    static MasterKey random() {
        MasterKey key;
        randombytes_buf(key.m_bytes.data(), key.m_bytes.size());
        return key;
    }

    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }
    static constexpr std::size_t size() { return kMasterKeySize; }

private:
    std::array<unsigned char, kMasterKeySize> m_bytes{};
};

}  // namespace kx::platform::protect
