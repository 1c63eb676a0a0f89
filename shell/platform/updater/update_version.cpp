/*
 * Reads release numbers and orders them by major, minor and patch as numbers, so "1.10.0" is newer
 * than "1.9.0". One position moves along the text: each number leaves it just past its digits,
 * where the next dot is expected.
 */
#include "platform/updater/update_version.hpp"

#include <charconv>

namespace kx::platform::updater {

namespace {

// Reads the digits at `pos`; fails on no digit or on a number too large to hold.
std::optional<unsigned long long> read_number(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return std::nullopt;
    unsigned long long value = 0;
    // Only digits get this far, so what can still fail is a number too large for the type.
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + pos, value);
    if (ec != std::errc() || end != text.data() + pos) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ReleaseNumber> parse_release_number(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == 'v' || text[pos] == 'V')) ++pos;
    ReleaseNumber number;
    unsigned long long* parts[] = {&number.major, &number.minor, &number.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        auto value = read_number(text, pos);
        if (!value) return std::nullopt;
        *parts[i] = *value;
    }
    return number;
}

int compare_release_texts(std::string_view a, std::string_view b) {
    auto left = parse_release_number(a);
    auto right = parse_release_number(b);
    if (left && right) {
        if (*left < *right) return -1;
        return *left == *right ? 0 : 1;
    }
    // One unreadable side is enough to get here: "1.0.3" against "dev" gives -1, as '1' sorts
    // before 'd'.
    int text_order = a.compare(b);
    return text_order < 0 ? -1 : (text_order == 0 ? 0 : 1);
}

}  // namespace kx::platform::updater
