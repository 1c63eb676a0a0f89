#pragma once

#include <string_view>

namespace kx::bundle {

// Whether `text` is matched by `pattern`, where "*" stands for any run of characters, none
// and "/" included, and every other character stands for itself. This is all the grants ask
// of a pattern (window labels such as "main" or "main-*", origin paths such as "/admin/*");
// "?", "[" and "\" have no special meaning.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace kx::bundle
