/*
 * Makes and checks credentials on top of libsodium and OpenSSL: random tokens, password hashes and
 * authenticator codes. The startup step readies libsodium, then prepares one shared dummy hash for
 * the password checks that have no account behind them. An authenticator code flows from Base32
 * secret to key bytes, through HMAC to six digits, and is then compared in constant time.
 */
#include "secrets.hpp"

#include <array>
#include <cstring>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

namespace kx::cloud::secrets {

namespace {
constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
std::string g_dummy_hash;
}  // namespace

bool initialise() {
    if (sodium_init() < 0) return false;
    // Hashing a random token that is then discarded leaves a valid hash whose password nobody
    // holds.
    auto dummy = hash_password(random_token());
    if (!dummy) return false;
    g_dummy_hash = *dummy;
    return true;
}

std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, 64> out{};
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out.data();
}

std::string random_uuid() {
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // The version nibble becomes 4 and the variant bits 10, so the 17th hex digit is 8, 9, a or b;
    // the other 122 bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0x0f];
    }
    return out;
}

std::string sha256_hex(std::string_view text) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

std::optional<std::string> hash_password(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // The resulting string includes its own salt and cost settings, so verification needs nothing
    // else stored, and one password hashes differently each time.
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out.data());
}

bool verify_password(const std::string& stored_hash, std::string_view password) {
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

void verify_against_dummy(std::string_view password) { (void)verify_password(g_dummy_hash, password); }

std::string base32_encode(std::string_view bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out += kBase32Alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // Left-over bits are padded with zeros on the right: the byte 0x66 gives 01100 (M), then 110
    // becomes 11000 (Y), so the text is MY.
    if (bits > 0) out += kBase32Alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

std::optional<std::string> base32_decode(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char raw : text) {
        if (raw == '=' || raw == ' ') continue;
        const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 32) : raw;
        const char* pos = std::strchr(kBase32Alphabet, c);
        // strchr also finds the terminating zero, so a NUL in the input needs its own test.
        if (!pos || c == '\0') return std::nullopt;
        buffer = (buffer << 5) | static_cast<uint32_t>(pos - kBase32Alphabet);
        bits += 5;
        // Bits short of a full byte at the end are dropped: MY holds 10 bits and yields one byte.
        if (bits >= 8) {
            out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

std::string random_totp_secret() {
    std::array<unsigned char, 20> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return base32_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> totp_code(const std::string& secret_base32, int64_t unix_seconds) {
    auto key = base32_decode(secret_base32);
    if (!key || key->empty()) return std::nullopt;
    uint64_t counter = static_cast<uint64_t>(unix_seconds / 30);
    std::array<unsigned char, 8> message{};
    // The counter is written big-endian, as the standard requires; second 59 gives counter 1.
    for (int i = 7; i >= 0; --i) {
        message[static_cast<size_t>(i)] = static_cast<unsigned char>(counter & 0xff);
        counter >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int mac_len = 0;
    if (!HMAC(EVP_sha1(), key->data(), static_cast<int>(key->size()), message.data(), message.size(), mac.data(),
              &mac_len) ||
        mac_len < 20)
        return std::nullopt;
    // The last byte's low four bits choose an offset of 0 to 15, so four bytes fit inside the
    // 20-byte digest; masking the top bit below leaves a 31-bit number.
    const size_t offset = mac[mac_len - 1] & 0x0f;
    const uint32_t binary = (static_cast<uint32_t>(mac[offset] & 0x7f) << 24) |
                            (static_cast<uint32_t>(mac[offset + 1]) << 16) |
                            (static_cast<uint32_t>(mac[offset + 2]) << 8) | static_cast<uint32_t>(mac[offset + 3]);
    std::string code = std::to_string(binary % 1000000);
    // Leading zeros count: 4217 becomes 004217.
    return std::string(6 - code.size(), '0') + code;
}

bool totp_matches(const std::string& secret_base32, const std::string& code, int64_t unix_seconds) {
    if (code.size() != 6) return false;
    bool matched = false;
    // At second 59 this tries counters 0, 1 and 2. The loop goes on after a match, so timing
    // doesn't show which step fitted.
    for (int step = -1; step <= 1; ++step) {
        auto expected = totp_code(secret_base32, unix_seconds + step * 30);
        if (expected && equal_constant_time(*expected, code)) matched = true;
    }
    return matched;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
    // sodium_memcmp reads the same number of bytes from both, so the lengths have to agree first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kx::cloud::secrets
