/*
 * Checks that page messages nested too deeply or not valid JSON are refused, each with its own
 * error. The limit comes from kMaxMessageDepth, so the cases follow it if it changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/page_message.hpp"

namespace {

using kx::platform::kMaxMessageDepth;
using kx::platform::kMessageTooDeep;
using kx::platform::parse_page_message;

// Wraps inner in depth arrays: nested(2) gives [[1]].
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(PageMessage, DeepNestingIsRefusedBeforeItIsBuilt) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Objects and arrays share one depth count: the mixed case has kMaxMessageDepth arrays plus an
    // object outside and one inside, two past the limit. In the bracket case the escaped quote
    // must not end the string, or the braces after it would count.
    const Case cases[] = {
        {"a plain call", R"({"cmd":"local_data_dir","nonce":"n","args":{}})", true},
        {"at the limit", nested(kMaxMessageDepth), true},
        {"one past the limit", nested(kMaxMessageDepth + 1), false},
        {"a million levels", nested(1000000), false},
        {"a million levels never closed", std::string(1000000, '{'), false},
        {"brackets inside a text do not count", "{\"a\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}",
         true},
        {"objects and arrays mixed", R"({"cmd":"x","args":)" + nested(kMaxMessageDepth, R"({"a":1})") + "}", false},
    };
    for (const Case& c : cases) {
        auto parsed = parse_page_message(c.text);
        EXPECT_EQ(parsed.ok(), c.accepted) << c.name;
        if (!c.accepted && !parsed.ok()) EXPECT_EQ(parsed.error(), kMessageTooDeep) << c.name;
    }
}

TEST(PageMessage, TextThatIsNotJsonIsRefused) {
    auto parsed = parse_page_message("{\"cmd\":");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), kx::platform::kMessageNotText);
}

}  // namespace
