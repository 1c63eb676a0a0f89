#include "platform/updater/verified_build.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <sodium.h>

namespace kx::platform::updater {

namespace {

// Decodes standard, padded Base64 of exactly N bytes; surrounding blanks are allowed.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> decode_exact(std::string_view text) {
    std::array<unsigned char, N + 1> out{};  // one spare byte tells a longer value from an exact one
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    if (end != text.data() + text.size() || length != N) return std::nullopt;
    std::array<unsigned char, N> exact{};
    std::copy_n(out.begin(), N, exact.begin());
    return exact;
}

}  // namespace

Result<VerifiedBuild> verify_build(std::vector<unsigned char> bytes, std::string_view signature_base64,
                                   std::string_view public_key_base64, std::string version) {
    if (sodium_init() < 0) return fail("Update signature check is unavailable: the crypto library did not start");
    if (public_key_base64.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return fail("Update refused: this build carries no update public key");
    }
    auto key = decode_exact<crypto_sign_PUBLICKEYBYTES>(public_key_base64);
    if (!key) return fail("Update refused: the update public key is not 32 bytes of Base64");
    auto signature = decode_exact<crypto_sign_BYTES>(signature_base64);
    if (!signature) return fail("Update refused: the signature is not 64 bytes of Base64");
    if (bytes.empty()) return fail("Update refused: the downloaded file is empty");
    if (crypto_sign_verify_detached(signature->data(), bytes.data(), bytes.size(), key->data()) != 0) {
        return fail("Update refused: the downloaded file does not match its signature");
    }
    return VerifiedBuild(std::move(bytes), std::move(version));
}

}  // namespace kx::platform::updater
