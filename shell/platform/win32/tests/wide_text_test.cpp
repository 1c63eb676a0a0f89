/*
 * Checks the UTF-16 to UTF-8 conversion directly and through the path helpers of the store, then
 * the place of the data folder. Both text functions replace a lone surrogate, while path_utf8
 * gives no value for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide_text.hpp"
#include "store/paths.hpp"

namespace {

using kx::platform::win32::narrow;

TEST(WideText, UnpairedSurrogatesBecomeTheReplacementCharacter) {
    struct Case {
        const char* label;
        std::wstring wide;
        std::string utf8;
        bool exact;
    };
    // The literal before "b" is split because a hex escape would otherwise take that letter as a
    // further digit.
    const Case cases[] = {
        {"plain", L"Tessaron", "Tessaron", true},
        {"devanagari", L"\x0936\x0930\x094D\x092E\x093E", "\xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0\xA4\xBE",
         true},
        {"pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80", true},
        {"lone high", std::wstring(L"a\xD83D" L"b"), "a\xEF\xBF\xBD" "b", false},
        {"lone low", std::wstring(L"\xDE00"), "\xEF\xBF\xBD", false},
        {"high at end", std::wstring(L"x\xD83D"), "x\xEF\xBF\xBD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(narrow(c.wide), c.utf8);
        EXPECT_EQ(kx::store::path_text(std::filesystem::path(c.wide)), c.utf8);
        // The exact flag is false just where the expected text contains a replacement, so loss
        // must show as an empty optional.
        EXPECT_EQ(kx::store::path_utf8(std::filesystem::path(c.wide)).has_value(), c.exact);
    }
}

TEST(WideText, DataFolderIsTessaronInTheRoamingFolder) {
    auto dir = kx::store::data_folder();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(dir->filename(), "Tessaron");
    EXPECT_EQ(dir->parent_path().filename(), "Roaming");
}

}  // namespace
