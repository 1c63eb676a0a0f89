/*
 * Converts bytes to padded Base64 and back, with a strict and a lenient decoder that share one
 * 256-entry lookup table. The strict path trims Unicode blanks from both ends, checks symbols,
 * length, padding and spare bits in that order, and only then decodes. The lenient path makes a
 * single pass that skips ASCII blanks and "=" wherever they stand and writes straight into a
 * presized buffer. Failures come back as error results, and the strict ones say what was wrong.
 */
#include "core/base64.hpp"

#include <array>
#include <cstdint>

#include "core/large_buffer.hpp"

namespace kx {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotInAlphabet = -1;

// Inverts kAlphabet at compile time. Every entry is first set to -1 because the zero a fresh table
// holds is the valid value of "A".
constexpr std::array<std::int8_t, 256> make_sextets() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = kNotInAlphabet;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr std::array<std::int8_t, 256> kSextets = make_sextets();

// The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
// index.
int sextet(char c) { return kSextets[static_cast<unsigned char>(c)]; }

// Every code point with the Unicode White_Space property, as UTF-8.
constexpr std::array<std::string_view, 25> kUnicodeWhiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::size_t leading_space(std::string_view s) {
    for (auto ws : kUnicodeWhiteSpace) {
        if (s.starts_with(ws)) return ws.size();
    }
    return 0;
}

std::size_t trailing_space(std::string_view s) {
    for (auto ws : kUnicodeWhiteSpace) {
        if (s.ends_with(ws)) return ws.size();
    }
    return 0;
}

// Each pass removes one code point, and a length of 0 ends the loop. Text made only of blanks
// becomes empty, which decode_canonical accepts and decodes to an empty string.
std::string_view trim_unicode_space(std::string_view s) {
    while (std::size_t n = leading_space(s)) s.remove_prefix(n);
    while (std::size_t n = trailing_space(s)) s.remove_suffix(n);
    return s;
}

std::string at(int value, std::size_t offset) {
    return std::to_string(value) + ", offset " + std::to_string(offset) + ".";
}

// Decodes symbols already known to be in the alphabet; a trailing group of one to three
// symbols yields as many whole bytes as its bits fill (one symbol alone gives one byte).
std::string decode_sextets(std::string_view symbols) {
    std::string out;
    // Three bytes for each whole group, plus room for the tail, which adds two at most.
    out.reserve(symbols.size() / 4 * 3 + 3);
    std::size_t i = 0;
    for (; i + 4 <= symbols.size(); i += 4) {
        // Four 6-bit values fill 24 bits, first symbol highest: "TWFu" is 19, 22, 5, 46, giving
        // 0x4D616E, the bytes of "Man".
        const std::uint32_t v = (static_cast<std::uint32_t>(sextet(symbols[i])) << 18) |
                                (static_cast<std::uint32_t>(sextet(symbols[i + 1])) << 12) |
                                (static_cast<std::uint32_t>(sextet(symbols[i + 2])) << 6) |
                                static_cast<std::uint32_t>(sextet(symbols[i + 3]));
        out.push_back(static_cast<char>(v >> 16));
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v));
    }
    const std::size_t rest = symbols.size() - i;
    if (rest == 1) {
        out.push_back(static_cast<char>(sextet(symbols[i]) << 2));
    } else if (rest >= 2) {
        // The tail sits in the same bit positions as a whole group, so the top byte comes out
        // first: "TQ" gives 0x4D0000 and the single byte "M".
        std::uint32_t v = (static_cast<std::uint32_t>(sextet(symbols[i])) << 18) |
                          (static_cast<std::uint32_t>(sextet(symbols[i + 1])) << 12);
        if (rest == 3) v |= static_cast<std::uint32_t>(sextet(symbols[i + 2])) << 6;
        out.push_back(static_cast<char>(v >> 16));
        if (rest == 3) out.push_back(static_cast<char>(v >> 8));
    }
    return out;
}

// The order of the checks decides which error is reported. "QQQ" fails with its length, 3, while
// "QQ=" fails as bad padding. Offsets count from the start of the trimmed text, not of the
// caller's.
Result<std::string> decode_canonical(std::string_view s) {
    // Symbols first, so a stray blank inside the text is named where it stands.
    std::size_t data_end = s.size();
    while (data_end > 0 && s[data_end - 1] == '=') --data_end;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (sextet(c) != kNotInAlphabet) continue;
        // Only the run of "=" at the very end counts as padding. In "Q=Q=" the first one is
        // reported as symbol 61 at offset 1.
        if (c == '=' && i >= data_end) continue;
        return fail("Invalid symbol " + at(static_cast<unsigned char>(c), i));
    }
    const std::size_t padding = s.size() - data_end;
    if (s.size() % 4 != 0) {
        return fail(padding == 0 ? "Invalid input length: " + std::to_string(s.size()) : "Invalid padding");
    }
    if (padding > 2) return fail("Invalid padding");
    if (padding > 0) {
        // The last data symbol's unused low bits must be zero: two data symbols in the
        // final group carry four spare bits, three carry two.
        const std::size_t last = data_end - 1;
        // "QQ==" passes because Q is 16 and its low four bits are zero. "QR==" fails because R is
        // 17, although both would decode to "A". With the length a multiple of four and at most
        // two "=", data_end is at least 2 here, so last cannot wrap around.
        const int spare_mask = padding == 2 ? 0x0F : 0x03;
        if ((sextet(s[last]) & spare_mask) != 0) {
            return fail("Invalid last symbol " + at(static_cast<unsigned char>(s[last]), last));
        }
    }
    return decode_sextets(s.substr(0, data_end));
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
    std::string out;
    // The exact output size, four symbols for each started group of three bytes: 4 bytes give (4 +
    // 2) / 3 * 4 = 8.
    reserve_large(out, (bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through unsigned char stops sign extension, which would set the high bits of v and
        // spoil the neighbouring bytes.
        const std::uint32_t v = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out.push_back(kAlphabet[(v >> 18) & 0x3F]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        out.push_back(kAlphabet[(v >> 6) & 0x3F]);
        out.push_back(kAlphabet[v & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(kAlphabet[(v >> 18) & 0x3F]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        // One leftover byte gives two symbols and "==", two give three symbols and "=": "M"
        // becomes "TQ==".
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

Result<std::string> decode_base64_strict(std::string_view text) {
    auto decoded = decode_canonical(trim_unicode_space(text));
    if (!decoded) return fail("Invalid base64: " + decoded.error());
    return decoded;
}

Result<std::string> decode_base64_lenient(std::string_view text) {
    // One pass straight into the output: a snapshot argument is tens of megabytes, and a copy
    // of its symbols first would cost as much again as the decoding.
    std::string out;
    reserve_large(out, text.size() / 4 * 3 + 3);
    // The writes below go through a raw pointer, so the string must really have this length, not
    // just the capacity. It is an upper bound, since skipped characters only shrink the result: 5
    // symbols get 6 bytes of room and use 4.
    out.resize(text.size() / 4 * 3 + 3);
    char* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    std::uint32_t group = 0;
    int held = 0;
    while (p != end) {
        // Whole groups of four symbols while no blank or padding interrupts them.
        if (held == 0) {
            while (end - p >= 4) {
                const int a = kSextets[p[0]], b = kSextets[p[1]], c = kSextets[p[2]], d = kSextets[p[3]];
                // Not-in-alphabet is -1, with all bits set, so one OR shows whether any of the
                // four is bad. Nothing has been consumed yet, and the slower loop below takes
                // these characters one by one.
                if ((a | b | c | d) < 0) break;
                const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
                o[0] = static_cast<char>(v >> 16);
                o[1] = static_cast<char>(v >> 8);
                o[2] = static_cast<char>(v);
                o += 3;
                p += 4;
            }
            // The fast loop may have used up the text, and the next step reads a byte without
            // checking.
            if (p == end) break;
        }
        const unsigned char c = *p++;
        const int value = kSextets[c];
        if (value == kNotInAlphabet) {
            switch (c) {
                // Padding does not end a group: "QQ==QQ==" is read as "QQQQ" and gives three
                // bytes, not two. Vertical tab and non-ASCII blanks are refused here, though the
                // strict decoder trims them at the ends.
                case '\t': case '\n': case '\f': case '\r': case ' ': case '=':
                    continue;
                default:
                    return fail("Invalid base64");
            }
        }
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (++held == 4) {
            o[0] = static_cast<char>(group >> 16);
            o[1] = static_cast<char>(group >> 8);
            o[2] = static_cast<char>(group);
            o += 3;
            group = 0;
            held = 0;
        }
    }
    // A trailing group of one to three symbols yields as many whole bytes as its bits fill
    // (one symbol alone gives one byte).
    if (held == 1) {
        *o++ = static_cast<char>(group << 2);
    } else if (held >= 2) {
        // Lines up the 12 or 18 bits held with the top of a 24-bit group. Spare low bits are
        // dropped unchecked, unlike in the strict decoder.
        const std::uint32_t v = group << (held == 2 ? 12 : 6);
        *o++ = static_cast<char>(v >> 16);
        if (held == 3) *o++ = static_cast<char>(v >> 8);
    }
    // Cuts the buffer from its upper bound to the bytes actually written.
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace kx
