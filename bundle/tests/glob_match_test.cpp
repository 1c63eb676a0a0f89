// The patterns grants are written in: a window label or one part of a page address.
#include <gtest/gtest.h>

#include "bundle/glob_match.hpp"

namespace {

TEST(GlobMatch, StarsAndLiterals) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},
        {"main", "main2", false},  // a literal that only starts the same
        {"main", "mai", false},
        {"main", "Main", false},
        {"main", "", false},
        {"", "", true},
        {"", "x", false},
        {"*", "", true},
        {"*", "/account/orders/42", true},
        {"main-*", "main-2", true},
        {"main-*", "main-", true},
        {"main-*", "main", false},  // the "-" before the star must be there
        {"main-*", "xmain-2", false},
        {"/admin/*", "/admin/users/42", true},  // a star takes "/" as well
        {"/admin/*", "/admin", false},
        {"/admin/*", "/administrator", false},
        {"/admin", "/admin/", false},
        {"/a/*/edit", "/a/1/2/edit", true},
        {"/a/*/edit", "/a/1/edit/x", false},
        {"*.pdf", "a.pdf.exe", false},
        {"*ab", "aab", true},  // the star has to give back what it took first
        {"a*b*c", "abxbc", true},
        {"a*b*c", "acb", false},
        {"**", "x", true},
        // No other character is special: these stand for themselves.
        {"main?", "main2", false},
        {"main?", "main?", true},
        {"[m]ain", "main", false},
        {"[m]ain", "[m]ain", true},
        {"a\\*", "a\\xyz", true},
        {"a\\*", "a*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::bundle::glob_matches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(GlobMatch, ManyStarsAgainstALongTextEndQuickly) {
    const std::string text(20000, 'a');
    EXPECT_FALSE(kx::bundle::glob_matches("*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(kx::bundle::glob_matches("*a*a*a*a*a*a*a*", text));
}

}  // namespace
