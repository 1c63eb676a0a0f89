/*
 * Checks UTF-8 in one forward pass without decoding code points. Each lead byte sets the sequence
 * length and the range of its second byte, and the scan either steps over the whole sequence or
 * stops at the first failure.
 */
#include "store/utf8_check.hpp"

#include <string>

namespace kx::store {

namespace {

// Allowed range of the second byte for each lead byte; later bytes are always 0x80..0xBF.
struct Lead {
    std::size_t length;
    unsigned char second_min;
    unsigned char second_max;
};

// Returns false for 0x80..0xC1 and 0xF5..0xFF, which cannot start a sequence. The narrowed
// minimums after 0xE0 and 0xF0 reject overlong forms.
bool lead_of(unsigned char b, Lead& lead) {
    if (b >= 0xC2 && b <= 0xDF) lead = {2, 0x80, 0xBF};
    else if (b == 0xE0) lead = {3, 0xA0, 0xBF};
    else if (b >= 0xE1 && b <= 0xEC) lead = {3, 0x80, 0xBF};
    else if (b == 0xED) lead = {3, 0x80, 0x9F};  // no surrogates
    else if (b >= 0xEE && b <= 0xEF) lead = {3, 0x80, 0xBF};
    else if (b == 0xF0) lead = {4, 0x90, 0xBF};
    else if (b >= 0xF1 && b <= 0xF3) lead = {4, 0x80, 0xBF};
    else if (b == 0xF4) lead = {4, 0x80, 0x8F};  // nothing above U+10FFFF
    else return false;
    return true;
}

Error invalid(std::size_t length, std::size_t index) {
    return fail("invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(index));
}

}  // namespace

Status check_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        Lead lead{};
        if (!lead_of(b, lead)) return invalid(1, i);
        for (std::size_t k = 1; k < lead.length; ++k) {
            if (i + k >= bytes.size()) {
                return fail("incomplete utf-8 byte sequence from index " + std::to_string(i));
            }
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            const bool fits = k == 1 ? (c >= lead.second_min && c <= lead.second_max) : (c >= 0x80 && c <= 0xBF);
            // k is the number of bytes accepted so far: E2 82 41 at index 5 fails at k = 2, giving
            // "2 bytes from index 5".
            if (!fits) return invalid(k, i);
        }
        i += lead.length;
    }
    return ok_status();
}

}  // namespace kx::store
