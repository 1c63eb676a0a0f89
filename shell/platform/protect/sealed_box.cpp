/*
 * Turns plaintext into a self-contained sealed blob and back with libsodium's XChaCha20-Poly1305.
 * Sealing lays out the caller's header, version byte, nonce and ciphertext in one string; opening
 * checks length and version before it decrypts. The blob given to open must start at the version
 * byte, without the header.
 */
#include "platform/protect/sealed_box.hpp"

#include "core/large_buffer.hpp"

namespace kx::platform::protect {

namespace {
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kPrefixSize = 1 + kNonceSize;

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
}  // namespace

bool crypto_ready() {
    // sodium_init gives 1 when already initialised, so only a negative value is failure. The
    // static runs it once and keeps that answer for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string seal(const MasterKey& key, std::string_view plaintext, std::string_view before) {
    std::string out;
    // With a 10-byte header and 100 bytes of plaintext this is 10 + 25 + 100 + 16 = 151.
    reserve_large(out, before.size() + kPrefixSize + plaintext.size() + kTagSize);
    out.resize(before.size() + kPrefixSize + plaintext.size() + kTagSize);
    before.copy(out.data(), before.size());
    unsigned char* sealed = bytes(out) + before.size();
    sealed[0] = kSealedFormatVersion;
    unsigned char* nonce = sealed + 1;
    randombytes_buf(nonce, kNonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed + kPrefixSize, &written, bytes(plaintext), plaintext.size(),
                                               sealed, 1, nullptr, nonce, key.data());
    out.resize(before.size() + kPrefixSize + written);
    return out;
}

std::optional<std::string> open(const MasterKey& key, std::string_view sealed) {
    // The shortest valid blob, sealed from empty plaintext, is 25 + 16 = 41 bytes; this check also
    // keeps the subtraction of kTagSize below from wrapping.
    if (sealed.size() < kPrefixSize + kTagSize) return std::nullopt;
    if (static_cast<unsigned char>(sealed[0]) != kSealedFormatVersion) return std::nullopt;
    const std::string_view body = sealed.substr(kPrefixSize);
    std::string plain;
    reserve_large(plain, body.size() - kTagSize);
    plain.resize(body.size() - kTagSize);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes(plain), &length, nullptr, bytes(body), body.size(),
                                                   bytes(sealed), 1, bytes(sealed) + 1, key.data()) != 0) {
        sodium_memzero(plain.data(), plain.size());
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

}  // namespace kx::platform::protect
