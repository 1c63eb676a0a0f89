#include "platform/protect/sealed_box.hpp"

namespace kx::platform::protect {

namespace {
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kPrefixSize = 1 + kNonceSize;

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
}  // namespace

bool crypto_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string seal(const MasterKey& key, std::string_view plaintext) {
    std::string out(kPrefixSize + plaintext.size() + kTagSize, '\0');
    out[0] = static_cast<char>(kSealedFormatVersion);
    unsigned char* nonce = bytes(out) + 1;
    randombytes_buf(nonce, kNonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytes(out) + kPrefixSize, &written, bytes(plaintext),
                                               plaintext.size(), bytes(out), 1, nullptr, nonce, key.data());
    out.resize(kPrefixSize + written);
    return out;
}

std::optional<std::string> open(const MasterKey& key, std::string_view sealed) {
    if (sealed.size() < kPrefixSize + kTagSize) return std::nullopt;
    if (static_cast<unsigned char>(sealed[0]) != kSealedFormatVersion) return std::nullopt;
    const std::string_view body = sealed.substr(kPrefixSize);
    std::string plain(body.size() - kTagSize, '\0');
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
