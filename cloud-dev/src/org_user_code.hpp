#pragma once
// An organisation's user code: the secret that unlocks its retail bills, issued when the
// organisation is made. The service keeps its hash (what the unlock check compares) and, only
// until an operator has seen it once, a copy sealed with a key kept in the data folder.
#include <filesystem>
#include <optional>
#include <string>

#include "sqlite.hpp"

namespace kx::cloud::user_code {

inline constexpr size_t kMaxLength = 32;

// The 32-byte sealing key in DATA/user-code.key (mode 0600), made on first use.
std::string sealing_key(const std::filesystem::path& data_dir);
// XSalsa20-Poly1305 (libsodium's secretbox) with a random nonce, as URL-safe Base64.
std::string seal(const std::string& key, const std::string& text);
std::optional<std::string> unseal(const std::string& key, const std::string& sealed);

// Ten characters without look-alikes (no 0/O, 1/I).
std::string random_code();
// Upper case, blanks removed: how the code is typed and compared.
std::string normalise(const std::string& text);

struct State {
    bool is_set = false;
    bool revealed = false;  // no sealed copy is left
};
State state(Database& db, const std::string& org_id);
// Stores the code's hash and a sealed copy to reveal once (no key: no copy, as if revealed).
void store(Database& db, const std::optional<std::string>& key, const std::string& org_id, const std::string& code);
// The code in clear, once: the sealed copy is dropped as it is read.
std::optional<std::string> reveal(Database& db, const std::string& key, const std::string& org_id);
bool matches(Database& db, const std::string& org_id, const std::string& code);

}  // namespace kx::cloud::user_code
