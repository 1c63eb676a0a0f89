/*
 * Converts between UTF-16 and UTF-8 and turns system error codes into readable text. Narrowing is
 * done by hand in convert, which either replaces a lone surrogate or stops at it, and the two
 * narrowing functions differ only in that choice. Widening is left to the system. The error text
 * passes through narrow before its line break is cut off and the code appended.
 */
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace kx::platform::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the top bits and each later byte six more: U+0936 becomes E0 A4 B6.
// Surrogates are not rejected here, so convert must filter them first.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Walks the UTF-16 units; false as soon as a lone surrogate is met when `exact`.
bool convert(std::wstring_view wide, std::string& out, bool exact) {
    out.clear();
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t u = static_cast<char16_t>(wide[i]);
        // The length test keeps the look-ahead inside the text; a high surrogate in last place
        // falls through to the lone case.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            // The text before the lone surrogate is already in out, so a caller must not use out
            // after false.
            if (exact) return false;
            append_utf8(out, kReplacement);
            continue;
        }
        append_utf8(out, u);
    }
    return true;
}

}  // namespace

std::string narrow(std::wstring_view wide) {
    std::string out;
    convert(wide, out, false);
    return out;
}

bool narrow_exactly(std::wstring_view wide, std::string& out) { return convert(wide, out, true); }

std::wstring widen(std::string_view utf8) {
    // MultiByteToWideChar treats a length of zero as an error.
    if (utf8.empty()) return {};
    // Without MB_ERR_INVALID_CHARS the system puts U+FFFD where a sequence is invalid.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The first call only measures. As the length is passed explicitly, n counts no terminator.
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string system_error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer in buffer, hence the cast of its address.
    // IGNORE_INSERTS leaves placeholders such as %1 alone, since no arguments are supplied.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer != nullptr) text = narrow(std::wstring_view(buffer, n));
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // A code without a message, say 99999, reads "system error 99999 (os error 99999)".
    if (text.empty()) text = "system error " + std::to_string(code);
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace kx::platform::win32
