#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx {

// Standard alphabet with "=" padding, no line breaks.
std::string encode_base64(std::string_view bytes);

// Canonical padded Base64 after trimming white space at both ends; fails with
// "Invalid base64: " and the decoder's reason.
Result<std::string> decode_base64_strict(std::string_view text);

// Drops tab, LF, FF, CR, space and "=" anywhere, then decodes; fails with "Invalid base64".
Result<std::string> decode_base64_lenient(std::string_view text);

}  // namespace kx
