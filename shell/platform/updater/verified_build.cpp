/*
 * Guards an update with two Ed25519 signatures made under one key. The manifest is checked first:
 * its signature, then its system, processor and version, after which its digest is stored in the
 * offer. The downloaded bytes come later and must match both their own signature and that digest
 * before a VerifiedBuild is made. A failure at any step returns an error, and the offer is changed
 * only at the very end of the manifest check.
 */
#include "platform/updater/verified_build.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "platform/updater/update_endpoint.hpp"
#include "platform/updater/update_feed.hpp"

namespace kx::platform::updater {

namespace {

// Decodes standard, padded Base64 of exactly N bytes; surrounding blanks are allowed.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> decode_exact(std::string_view text) {
    std::array<unsigned char, N + 1> out{};  // one spare byte tells a longer value from an exact one
    std::size_t length = 0;
    const char* end = nullptr;
    // For N = 32 the buffer has 33 bytes: a 33-byte value decodes but has the wrong length, and a
    // longer one does not fit and fails here.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    // Because an end pointer is passed, the decoder stops at a foreign character without reporting
    // an error; comparing the end with the text's end refuses such leftovers.
    if (end != text.data() + text.size() || length != N) return std::nullopt;
    std::array<unsigned char, N> exact{};
    std::copy_n(out.begin(), N, exact.begin());
    return exact;
}

Result<std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>> update_key(std::string_view public_key_base64) {
    // Both signature checks get their key here, so the library is started before they use it.
    // Repeated calls are fine: sodium_init returns 1 when it has already run.
    if (sodium_init() < 0) return fail("Update signature check is unavailable: the crypto library did not start");
    // A blank key would fail the length test below anyway; testing it first gives a message that
    // tells a missing key from a damaged one.
    if (public_key_base64.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return fail("Update refused: this build carries no update public key");
    }
    auto key = decode_exact<crypto_sign_PUBLICKEYBYTES>(public_key_base64);
    if (!key) return fail("Update refused: the update public key is not 32 bytes of Base64");
    return *key;
}

Result<std::string> manifest_text_member(const nlohmann::json& manifest, const char* name) {
    auto it = manifest.find(name);
    if (it == manifest.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return fail(std::string("Update refused: the release manifest has no \"") + name + "\"");
    }
    return it->get<std::string>();
}

}  // namespace

std::string sha256_hex(const std::vector<unsigned char>& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    // The encoder also writes a terminating zero, so 32 bytes need 65 characters; dropping the
    // last leaves 64.
    std::string hex(crypto_hash_sha256_BYTES * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    return hex;
}

Status check_signed_release(UpdateOffer& offer, std::string_view public_key_base64, const BuildIdentity& build) {
    auto key = update_key(public_key_base64);
    if (!key) return std::move(key).take_error();
    auto signature = decode_exact<crypto_sign_BYTES>(offer.manifest_signature);
    if (!signature) return fail("Update refused: the manifest signature is not 64 bytes of Base64");
    const auto* text = reinterpret_cast<const unsigned char*>(offer.manifest.data());
    // The signature covers the manifest's exact bytes, so the text must be checked as received:
    // writing the JSON out again could change spacing or key order. Nothing is read from it before
    // this passes.
    if (crypto_sign_verify_detached(signature->data(), text, offer.manifest.size(), key->data()) != 0) {
        return fail("Update refused: the release manifest does not match its signature");
    }
    const nlohmann::json manifest = nlohmann::json::parse(offer.manifest, nullptr, false);
    // Also catches text that is not JSON, since a discarded parse result is not an object.
    if (!manifest.is_object()) return fail("Update refused: the release manifest is not a JSON object");
    auto version = manifest_text_member(manifest, "version");
    auto target = manifest_text_member(manifest, "target");
    auto arch = manifest_text_member(manifest, "arch");
    auto digest = manifest_text_member(manifest, "sha256");
    for (auto* member : {&version, &target, &arch, &digest}) {
        if (!*member) return std::move(*member).take_error();
    }
    // A genuine signature is not enough: a release signed for another processor is refused here.
    if (*target != build.target || *arch != build.arch) {
        return fail("Update refused: the signed release is for " + *target + "/" + *arch + ", not for this build's " +
                    build.target + "/" + build.arch);
    }
    // Compared as text, not as release numbers: "v1.0.3" and "1.0.3" rank as the same release but
    // do not match here.
    if (*version != offer.version) {
        return fail("Update refused: the offered version " + offer.version + " is not the signed version " + *version);
    }
    // verify_build compares digests as lower-case text, so an upper-case one could never match;
    // refusing it here saves the download.
    if (digest->size() != crypto_hash_sha256_BYTES * 2 ||
        digest->find_first_not_of("0123456789abcdef") != std::string::npos) {
        return fail("Update refused: the release manifest's \"sha256\" is not a SHA-256 in lower-case hex");
    }
    offer.sha256 = *digest;
    return ok_status();
}

Result<VerifiedBuild> verify_build(std::vector<unsigned char> bytes, std::string_view signature_base64,
                                   std::string_view public_key_base64, std::string version,
                                   std::string_view sha256) {
    auto key = update_key(public_key_base64);
    if (!key) return std::move(key).take_error();
    auto signature = decode_exact<crypto_sign_BYTES>(signature_base64);
    if (!signature) return fail("Update refused: the signature is not 64 bytes of Base64");
    // Ed25519 can sign an empty message, so an empty file needs a refusal of its own.
    if (bytes.empty()) return fail("Update refused: the downloaded file is empty");
    if (crypto_sign_verify_detached(signature->data(), bytes.data(), bytes.size(), key->data()) != 0) {
        return fail("Update refused: the downloaded file does not match its signature");
    }
    // The signature shows only that the key signed these bytes, which holds for an older build
    // too; the digest ties them to the release in the manifest. An offer whose sha256 was never
    // filled in fails here, as empty text cannot equal 64 hex digits.
    if (sha256_hex(bytes) != sha256) return fail("Update refused: the downloaded file is not the signed release");
    return VerifiedBuild(std::move(bytes), std::move(version));
}

}  // namespace kx::platform::updater
