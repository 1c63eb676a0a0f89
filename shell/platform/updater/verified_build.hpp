#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace kx::platform::updater {

// The bytes of a downloaded executable whose signature has been checked. Only
// `verify_build` makes one, so nothing unchecked can reach the installer.
class VerifiedBuild {
public:
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    const std::string& version() const { return m_version; }

private:
    friend Result<VerifiedBuild> verify_build(std::vector<unsigned char> bytes, std::string_view signature_base64,
                                              std::string_view public_key_base64, std::string version,
                                              std::string_view sha256_hex);
    VerifiedBuild(std::vector<unsigned char> bytes, std::string version)
        : m_bytes(std::move(bytes)), m_version(std::move(version)) {}

    std::vector<unsigned char> m_bytes;
    std::string m_version;
};

// Checks the Ed25519 detached signature (64 bytes, Base64) of `bytes` against the update public
// key (32 bytes, Base64), and that the bytes are the ones the signed release manifest names
// (`sha256_hex`). Without a configured key nothing can be trusted, so nothing passes.
Result<VerifiedBuild> verify_build(std::vector<unsigned char> bytes, std::string_view signature_base64,
                                   std::string_view public_key_base64, std::string version,
                                   std::string_view sha256_hex);

struct BuildIdentity;
struct UpdateOffer;

// Checks the offer's release manifest against its signature and the update public key, and that
// it names this build's system and processor and the version the offer claims; on success the
// offer carries the manifest's SHA-256 of the executable.
Status check_signed_release(UpdateOffer& offer, std::string_view public_key_base64, const BuildIdentity& build);

// Lower-case hex SHA-256 of `bytes`.
std::string sha256_hex(const std::vector<unsigned char>& bytes);

}  // namespace kx::platform::updater
