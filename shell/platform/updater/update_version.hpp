#pragma once

#include <optional>
#include <string_view>

namespace kx::platform::updater {

// A release number as the update server and the version manifest write it: an optional "v",
// then three dot-separated whole numbers; whatever follows them ("-beta", build marks) does not
// count, so "v1.2.0-beta" is the same release as "1.2.0".
struct ReleaseNumber {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;

    auto operator<=>(const ReleaseNumber&) const = default;
};

std::optional<ReleaseNumber> parse_release_number(std::string_view text);

// Negative, zero or positive as `a` is older than, the same as, or newer than `b`. Texts that
// are not release numbers compare as plain texts, so that nothing odd ever reads as newer.
int compare_release_texts(std::string_view a, std::string_view b);

}  // namespace kx::platform::updater
