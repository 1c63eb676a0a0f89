#pragma once

#include <string>
#include <string_view>

// Text between the program's UTF-8 and the UTF-16 of the Windows interfaces.
namespace kx::platform::win32 {

// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view wide);

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// Only when every unit converts without loss.
bool narrow_exactly(std::wstring_view wide, std::string& out);

// The system's text for an error code of GetLastError or WSAGetLastError, without the
// trailing line break.
std::string system_error_text(unsigned long code);

}  // namespace kx::platform::win32
