#include "platform/page_message.hpp"

namespace kx::platform {

namespace {

// The deepest nesting of arrays and objects in `text`, counting only brackets outside strings;
// stops counting once `limit` is passed.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<Json> parse_page_message(std::string_view text) {
    if (nesting_depth(text, kMaxMessageDepth) > kMaxMessageDepth) return fail(kMessageTooDeep);
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return fail(kMessageNotText);
    return parsed;
}

}  // namespace kx::platform
