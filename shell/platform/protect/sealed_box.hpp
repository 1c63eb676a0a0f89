#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/protect/master_key.hpp"

namespace kx::platform::protect {

// Our sealed format, versioned so the layer can change without breaking stored blobs:
//   byte 0        format version (1)
//   bytes 1..24   random XChaCha20 nonce
//   bytes 25..    ciphertext followed by the 16-byte Poly1305 tag
// The version byte is authenticated too, so it cannot be swapped unnoticed.
inline constexpr unsigned char kSealedFormatVersion = 1;

// False only when libsodium cannot start (no usable random source).
bool crypto_ready();

// The sealed form of the plaintext, after the bytes of `before`.
std::string seal(const MasterKey& key, std::string_view plaintext, std::string_view before = {});

// Nothing when the blob is not ours, was altered, or was sealed under another key.
std::optional<std::string> open(const MasterKey& key, std::string_view sealed);

}  // namespace kx::platform::protect
