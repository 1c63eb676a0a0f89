#pragma once

#include <string>

namespace kx::cloud {

// The form of a GSTIN and its check character (positions weighted 1 and 2, base 36).
bool valid_gstin(const std::string& gstin);

}  // namespace kx::cloud
