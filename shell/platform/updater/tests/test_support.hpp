/*
 * Gives the updater tests their raw material: key pairs, signatures, digests, manifests, temporary
 * folders and whole-file reads and writes. Signatures and public keys leave as Base64 text and
 * digests as hex, which is the form the feed answers and the settings carry. SigningKey
 * initialises libsodium itself, so a test can start by making a key.
 */
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sodium.h>

namespace kx::platform::updater::testing {

using Bytes = std::vector<unsigned char>;

inline std::string base64(const unsigned char* data, std::size_t size) {
    // The length macro counts the closing zero byte that sodium writes, so the last character is
    // cut off afterwards. For a 32-byte key that is 45 characters, shortened to 44.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// A signing key pair as the release tooling makes one.
struct SigningKey {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};

    SigningKey() {
        // sodium_init returns 1 when the library is already set up, so making several keys is fine
        // and a negative result alone means failure.
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(public_key.data(), secret_key.data());
    }
    std::string public_base64() const { return base64(public_key.data(), public_key.size()); }
    std::string sign(const std::string& text) const { return sign(Bytes(text.begin(), text.end())); }
    std::string sign(const Bytes& bytes) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, bytes.data(), bytes.size(), secret_key.data());
        return base64(signature, sizeof signature);
    }
};

inline std::string sha256_of(const Bytes& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    // Two hex digits for each of the 32 bytes plus the closing zero: 65 characters.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// The release manifest as the signing tool writes it.
inline std::string release_manifest(const std::string& version, const std::string& target, const std::string& arch,
                                    const Bytes& build) {
    // The values are inserted without JSON escaping, so they must not hold quotes or backslashes.
    // The signature covers this exact text, so even a changed space or key order would need a new
    // one.
    return "{\"arch\":\"" + arch + "\",\"sha256\":\"" + sha256_of(build) + "\",\"target\":\"" + target +
           "\",\"version\":\"" + version + "\"}";
}

// A fresh folder removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the X's in place, so it needs a writable string rather than a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-update-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code forms keep the destructor from throwing. Owner rights come back first, so
        // a folder that a test made read-only can still be emptied.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace kx::platform::updater::testing
