#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::cloud::secrets {

// Must run once before any other function here.
bool initialise();

// 32 random bytes in URL-safe Base64 without padding: bearer tokens, codes, link tokens.
std::string random_token();
// A random version-4 UUID in lower case.
std::string random_uuid();
// The SHA-256 of a text in lower-case hex. Tokens are stored only in this form.
std::string sha256_hex(std::string_view text);

// Argon2id through libsodium's password-hashing string form.
std::optional<std::string> hash_password(std::string_view password);
bool verify_password(const std::string& stored_hash, std::string_view password);
// Burns the same time as a real check, so a missing account answers as slowly as a wrong password.
void verify_against_dummy(std::string_view password);

// RFC 4648 Base32 without padding (authenticator secrets).
std::string base32_encode(std::string_view bytes);
std::optional<std::string> base32_decode(std::string_view text);
// A new 20-byte authenticator secret in Base32.
std::string random_totp_secret();
// RFC 6238 code (HMAC-SHA1, 30-second steps, 6 digits) for a Unix time.
std::optional<std::string> totp_code(const std::string& secret_base32, int64_t unix_seconds);
// True when the code matches the step of the given time or one step either side.
bool totp_matches(const std::string& secret_base32, const std::string& code, int64_t unix_seconds);

// True when both texts are equal, in time that depends only on their lengths.
bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace kx::cloud::secrets
