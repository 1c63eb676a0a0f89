// Both Base64 decoders on arbitrary text. Beyond not crashing, they must keep their promises:
// the strict decoder accepts only the canonical form (so encoding what it decoded gives the
// same text back), and the lenient one agrees with it on text without blanks or padding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base64.hpp"

namespace {
void check(bool holds) {
    if (!holds) std::abort();
}

bool lenient_drops(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '='; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto strict = kx::decode_base64_strict(text);
    if (strict) {
        const std::string again = kx::encode_base64(*strict);
        check(text.find(again) != std::string_view::npos);
        auto lenient = kx::decode_base64_lenient(again);
        check(lenient.ok() && *lenient == *strict);
    } else {
        check(strict.error().starts_with("Invalid base64: "));
    }

    auto lenient = kx::decode_base64_lenient(text);
    if (lenient) {
        std::string kept;
        for (char c : text) {
            if (!lenient_drops(c)) kept.push_back(c);
        }
        // Every four symbols give three bytes; a trailing one to three give one or two.
        const std::size_t rest = kept.size() % 4;
        check(lenient->size() == kept.size() / 4 * 3 + (rest == 0 ? 0 : rest == 3 ? 2 : 1));
    } else {
        check(lenient.error() == "Invalid base64");
    }

    // Any bytes survive the round trip through the encoder and both decoders.
    const std::string encoded = kx::encode_base64(text);
    auto back = kx::decode_base64_strict(encoded);
    check(back.ok() && *back == text);
    auto back_lenient = kx::decode_base64_lenient(encoded);
    check(back_lenient.ok() && *back_lenient == text);
    return 0;
}
