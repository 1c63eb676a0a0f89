// Sealing for the current user through the Windows data-protection service: what one user
// sealed only that user (on that PC, or with a roaming profile) opens again.
#include <windows.h>
#include <dpapi.h>

#include "platform/protect/user_protection.hpp"
#include "platform/win32/wide_text.hpp"

namespace kx::platform::protect {

namespace {

// Frees the output blob the service allocates, on every path.
struct LocalBlob {
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob() { LocalFree(blob.pbData); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData); }
};

DATA_BLOB input_of(std::string_view bytes) {
    DATA_BLOB in;
    in.cbData = static_cast<DWORD>(bytes.size());
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return in;
}

}  // namespace

Result<std::string> protect_for_user(std::string_view plaintext, std::string_view before) {
    if (plaintext.size() > 0xFFFFFFFFu) return fail("The data is too large to protect");
    DATA_BLOB in = input_of(plaintext);
    LocalBlob out;
    // No description, no extra entropy, never a prompt.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
        return fail(win32::system_error_text(GetLastError()));
    return std::string(before) + out.bytes();
}

Result<std::string> unprotect_for_user(std::string_view sealed) {
    if (sealed.size() > 0xFFFFFFFFu) return fail("The data is too large to open");
    DATA_BLOB in = input_of(sealed);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
        return fail(win32::system_error_text(GetLastError()));
    return out.bytes();
}

}  // namespace kx::platform::protect
