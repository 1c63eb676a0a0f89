/*
 * Checks the fixed pattern first, so the sum can rely on fifteen characters that all occur in its
 * alphabet.
 */
#include "gstin.hpp"

#include <regex>

namespace kx::cloud {

bool valid_gstin(const std::string& gstin) {
    static const std::regex pattern("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$");
    if (!std::regex_match(gstin, pattern)) return false;
    static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        const int product = static_cast<int>(alphabet.find(gstin[i])) * (i % 2 == 0 ? 1 : 2);
        // Adds the two base-36 digits of the product: Z at an odd index gives 70, which counts as
        // 1 + 34.
        sum += product / 36 + product % 36;
    }
    return alphabet[(36 - sum % 36) % 36] == gstin[14];
}

}  // namespace kx::cloud
