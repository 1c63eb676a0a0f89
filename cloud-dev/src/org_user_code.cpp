/*
 * Keeps one code per organisation in two tables: a hash that lasts, and a sealed copy that goes
 * away when read. Storing a code writes the hash and, given a key, the sealed copy; revealing
 * deletes that copy and opens it; matching needs the hash alone, so it works the same before and
 * after a reveal. The key comes from a file outside the database and must stay the same between
 * sealing and opening.
 */
#include "org_user_code.hpp"

#include <array>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <sodium.h>

#include "secrets.hpp"

namespace kx::cloud::user_code {

namespace {

// Each function that touches the database calls this first, so no separate setup step is needed;
// IF NOT EXISTS makes the repeats harmless.
void ensure_tables(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS shop_retail_codes(org_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL)");
    db.exec("CREATE TABLE IF NOT EXISTS org_user_code_sealed(org_id TEXT PRIMARY KEY, sealed TEXT NOT NULL)");
}

}  // namespace

std::string sealing_key(const std::filesystem::path& data_dir) {
    const auto path = data_dir / "user-code.key";
    std::string key;
    if (std::ifstream in(path, std::ios::binary); in) key.assign(std::istreambuf_iterator<char>(in), {});
    // A file of any other length counts as no key and is replaced below, after which copies sealed
    // under an earlier key no longer open.
    if (key.size() == crypto_secretbox_KEYBYTES) return key;
    key.assign(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path.string());
    return key;
}

std::string seal(const std::string& key, const std::string& text) {
    // Layout is nonce, then MAC, then ciphertext. A ten-character code gives 24 + 16 + 10 = 50
    // bytes, or 67 Base64 characters.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(text.data()),
                          text.size(), box.data(), reinterpret_cast<const unsigned char*>(key.data()));
    std::string out(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length counts the terminating NUL that sodium writes; this cuts it off the
    // string.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::optional<std::string> unseal(const std::string& key, const std::string& sealed) {
    std::vector<unsigned char> box(sealed.size());
    size_t length = 0;
    // Decoded bytes never outnumber the Base64 characters, so a box of the input's size is enough.
    // The minimum length also keeps the unsigned subtraction below from wrapping.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES || key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    std::string text(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()), box.data() + crypto_secretbox_NONCEBYTES,
                                   length - crypto_secretbox_NONCEBYTES, box.data(),
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return std::nullopt;
    return text;
}

std::string random_code() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    // The sizeof counts the closing NUL, so one is taken off to draw evenly from the 32
    // characters.
    for (int i = 0; i < 10; ++i) code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return code;
}

// Turns " ab c2" into "ABC2". Neither store nor matches calls this, and both hash the text as
// given, so their callers must pass the same form.
std::string normalise(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

State state(Database& db, const std::string& org_id) {
    ensure_tables(db);
    State s;
    s.is_set = db.row("SELECT 1 FROM shop_retail_codes WHERE org_id = ?", {org_id}).has_value();
    // An organisation without a code reports false for both flags, not "revealed".
    s.revealed = s.is_set && !db.row("SELECT 1 FROM org_user_code_sealed WHERE org_id = ?", {org_id}).has_value();
    return s;
}

void store(Database& db, const std::optional<std::string>& key, const std::string& org_id, const std::string& code) {
    ensure_tables(db);
    db.run("INSERT INTO shop_retail_codes(org_id, code_hash) VALUES(?, ?) "
           "ON CONFLICT(org_id) DO UPDATE SET code_hash = excluded.code_hash",
           {org_id, secrets::sha256_hex(code)});
    // The old copy must go even when there is no key, or reveal would hand out the previous code.
    // It also clears the primary key for the plain INSERT that follows.
    db.run("DELETE FROM org_user_code_sealed WHERE org_id = ?", {org_id});
    if (key) db.run("INSERT INTO org_user_code_sealed(org_id, sealed) VALUES(?, ?)", {org_id, seal(*key, code)});
}

std::optional<std::string> reveal(Database& db, const std::string& key, const std::string& org_id) {
    ensure_tables(db);
    auto row = db.row("SELECT sealed FROM org_user_code_sealed WHERE org_id = ?", {org_id});
    if (!row) return std::nullopt;
    // The row goes before the copy is opened, so a copy that fails to open is used up too. An
    // empty result therefore means either no copy or one this key cannot open.
    db.run("DELETE FROM org_user_code_sealed WHERE org_id = ?", {org_id});
    return unseal(key, row->text(0));
}

bool matches(Database& db, const std::string& org_id, const std::string& code) {
    ensure_tables(db);
    auto row = db.row("SELECT code_hash FROM shop_retail_codes WHERE org_id = ?", {org_id});
    return row && secrets::equal_constant_time(row->text(0), secrets::sha256_hex(code));
}

}  // namespace kx::cloud::user_code
