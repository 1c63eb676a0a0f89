#include "store/protected_blob.hpp"

#include "platform/protect/user_protection.hpp"

namespace kx::store {

Result<std::string> protect_snapshot(std::string_view plaintext) {
    auto blob = platform::protect::protect_for_user(plaintext, kBlobHeader);
    if (!blob) return fail(kEncryptFailed);
    return blob;
}

Result<std::string> read_blob(std::string_view blob, const Unsealer& unseal) {
    // A blob that carries the header is never read as plaintext, whatever follows it: an
    // altered protected blob must fail, not slip through as legacy data.
    if (blob.starts_with(kBlobHeader)) {
        auto plain = unseal(blob.substr(kBlobHeader.size()));
        if (!plain) return fail(kDecryptFailed);
        return plain;
    }
    if (blob.empty() || blob.front() != '{') return fail(kNotASnapshot);
    return std::string(blob);
}

Result<std::string> unprotect_snapshot(std::string_view blob) {
    return read_blob(blob, [](std::string_view sealed) { return platform::protect::unprotect_for_user(sealed); });
}

Result<std::string> open_stored_snapshot(std::string_view blob) {
    if (blob.empty()) return std::string();
    auto plain = unprotect_snapshot(blob);
    if (!plain) return fail(kModifiedOrCorruptedPrefix + plain.error() + ")");
    return plain;
}

}  // namespace kx::store
