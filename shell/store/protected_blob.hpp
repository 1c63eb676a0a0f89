#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::store {

// A protected blob: these seven bytes, then the user-bound sealed form of the plaintext.
inline constexpr std::string_view kBlobHeader{"TSENC1\n", 7};

inline constexpr const char* kEncryptFailed = "Windows DPAPI could not encrypt the shop database";
inline constexpr const char* kDecryptFailed = "Windows DPAPI could not decrypt the shop database";
inline constexpr const char* kNotASnapshot = "Shop database is not a Kalvendrix encrypted snapshot";
inline constexpr const char* kModifiedOrCorruptedPrefix =
    "Shop data on this PC was modified or corrupted. Sign in online and use Repair full catalog from cloud. (";

Result<std::string> protect_snapshot(std::string_view plaintext);

// Accepts a protected blob, or a legacy plaintext JSON document that begins with "{".
Result<std::string> unprotect_snapshot(std::string_view blob);

// For blobs read from the SQLite store: an empty blob is an empty plaintext, and every failure
// is wrapped in the modified-or-corrupted sentence.
Result<std::string> open_stored_snapshot(std::string_view blob);

// The blob reader's rules with the unsealing step handed in, so that the rules can be
// exercised without a user's key. `unseal` gets the bytes after the header.
using Unsealer = std::function<Result<std::string>(std::string_view sealed)>;
Result<std::string> read_blob(std::string_view blob, const Unsealer& unseal);

}  // namespace kx::store
