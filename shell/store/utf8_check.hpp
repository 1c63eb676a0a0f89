#pragma once

#include <string_view>

#include "core/result.hpp"

namespace kx::store {

// Checks that bytes are UTF-8 text. The failure names where decoding stopped:
// "invalid utf-8 sequence of N bytes from index I" for a sequence that cannot be completed
// (N is the length of its longest valid-looking start), or
// "incomplete utf-8 byte sequence from index I" when the text ends inside a sequence.
Status check_utf8(std::string_view bytes);

}  // namespace kx::store
