#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

// Sealing bytes so that only the current user can open them again: authenticated encryption
// under a per-user master key kept by the session's Secret Service, or, when the session bus
// offers none, in a private key file.
namespace kx::platform::protect {

// The failure text says which step failed; callers answer their own fixed sentence.
// The sealed form follows `before` in the text answered, so a caller's header costs no copy of
// a large sealed text.
Result<std::string> protect_for_user(std::string_view plaintext, std::string_view before = {});
Result<std::string> unprotect_for_user(std::string_view sealed);

}  // namespace kx::platform::protect
