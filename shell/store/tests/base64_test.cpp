/*
 * Pins down the Base64 encoder and its two decoders with tables of inputs and exact results. The
 * strict decoder trims white space at the ends only and names the reason for a refusal, while the
 * lenient one drops blanks and padding anywhere and has a single error text. A round trip ties
 * both decoders to the encoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.hpp"

namespace {

struct EncodeCase {
    std::string bytes;
    std::string text;
};

TEST(Base64Encode, StandardAlphabetWithPadding) {
    // One leftover byte gives two characters and "==", two give three and "=". FB FF BF splits
    // into the six-bit values 62, 63, 62, 63, which are the two symbols "+" and "/". Strings with
    // zero bytes need their explicit length.
    const EncodeCase cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::encode_base64(c.bytes), c.text) << c.text;
    }
}

TEST(Base64Encode, RoundTripsEveryByteValueThroughBothDecoders) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 and on take turns through all three
    // padding forms.
    for (std::size_t len = 0; len <= all.size(); len += 37) {
        const std::string bytes = all.substr(0, len);
        const std::string text = kx::encode_base64(bytes);
        // Long output stays on one line, with no wrapping.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        auto strict = kx::decode_base64_strict(text);
        ASSERT_TRUE(strict.ok()) << strict.error();
        EXPECT_EQ(*strict, bytes);
        auto lenient = kx::decode_base64_lenient(text);
        ASSERT_TRUE(lenient.ok());
        EXPECT_EQ(*lenient, bytes);
    }
}

struct StrictCase {
    const char* name;
    std::string text;
    std::string bytes;  // expected on success
    std::string error;  // expected failure text, empty for success
};

TEST(Base64Strict, AcceptsAndRefusesWithTheDecodersReason) {
    // Symbols are reported as byte values, so the first byte of a two-byte character shows as 195.
    // In "QR==" the R is 17, binary 010001; one output byte uses only its top two bits, and the
    // rest, 0001, must be zero, hence "last symbol 82, offset 1". In "QUJDQUF=" the F is 5, binary
    // 000101, and its last two bits, 01, are the spare ones.
    const StrictCase cases[] = {
        {"plain", "QUJD", "ABC", ""},
        {"empty", "", "", ""},
        {"blank only", " \n\t ", "", ""},
        {"blank before, line feed after", " QUI=\n", "AB", ""},
        {"unicode spaces at both ends", "\xE3\x80\x80\xC2\xA0QQ==\xE2\x80\xA8", "A", ""},
        {"blank inside", "QUJD QUI=", "", "Invalid base64: Invalid symbol 32, offset 4."},
        {"line feed inside", "QU\nJD", "", "Invalid base64: Invalid symbol 10, offset 2."},
        {"asterisk", "QU*D", "", "Invalid base64: Invalid symbol 42, offset 2."},
        {"non-ascii byte", "QU\xC3\xA9", "", "Invalid base64: Invalid symbol 195, offset 2."},
        {"padding in the middle", "QQ==QUJD", "", "Invalid base64: Invalid symbol 61, offset 2."},
        {"three data characters unpadded", "QUJ", "", "Invalid base64: Invalid input length: 3"},
        {"five characters", "QUJDQ", "", "Invalid base64: Invalid input length: 5"},
        {"short padding", "QQ=", "", "Invalid base64: Invalid padding"},
        {"three padding characters", "Q===", "", "Invalid base64: Invalid padding"},
        {"only padding", "====", "", "Invalid base64: Invalid padding"},
        {"spare bits set, two padding", "QR==", "", "Invalid base64: Invalid last symbol 82, offset 1."},
        {"spare bits set, one padding", "QUJDQUF=", "", "Invalid base64: Invalid last symbol 70, offset 6."},
        {"vertical tab trimmed as white space", "\vQUJD\v", "ABC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = kx::decode_base64_strict(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, c.bytes);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

struct LenientCase {
    const char* name;
    std::string text;
    std::string bytes;
    bool ok;
};

TEST(Base64Lenient, DropsBlanksAndPaddingAnywhere) {
    // With padding dropped, "QQ==QUJD" is read as QQQUJD: the first four symbols give 41 04 14,
    // and the J and D left over give 24. A lone last Q, 010000, is filled up with zero bits to 40,
    // the "@". Only space, tab, line feed, form feed and carriage return are shown as dropped
    // blanks; a vertical tab is refused here though the strict decoder trims it.
    const LenientCase cases[] = {
        {"two data characters padded", "QQ==", "A", true},
        {"two data characters unpadded", "QQ", "A", true},
        {"blanks between them", " Q \t Q = = ", "A", true},
        {"line feed in the middle of four", "QU\nJD", "ABC", true},
        {"all dropped kinds", "Q\tU\nJ\fD\r QUI", "ABCAB", true},
        {"padding in the middle is dropped too", "QQ==QUJD", std::string("A\x04\x14\x24"), true},
        {"single trailing symbol becomes one byte", "QUJDQ", "ABC@", true},
        {"spare bits are ignored", "QR", "A", true},
        {"empty", "", "", true},
        {"asterisk", "QU*D", "", false},
        {"asterisk at the end", "QUJD*", "", false},
        {"vertical tab is not dropped", "QU\vJD", "", false},
        {"no-break space is not dropped", "QU\xC2\xA0JD", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = kx::decode_base64_lenient(c.text);
        if (c.ok) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, c.bytes);
        } else {
            ASSERT_FALSE(r.ok());
            // No symbol or offset is given, unlike the strict decoder's texts.
            EXPECT_EQ(r.error(), "Invalid base64");
        }
    }
}

}  // namespace
