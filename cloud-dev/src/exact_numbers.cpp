/*
 * Turns JSON amounts into whole int64 units by walking their decimal digits, so no binary fraction
 * takes part in the rounding. decimal_text first reduces a number or string to plain digits,
 * scaled_half_up shifts those digits by the wanted places and rounds once, and the readers for
 * rupees, paise and quantities put 0 in place of an unreadable value. quantity_number goes the
 * other way, and divide_half_up brings wide products back down under the same rounding rule.
 */
#include "exact_numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace kx::cloud {

namespace {

// Needs at least one digit and allows one leading sign and one point: ".5" and "5." pass, while
// "", "-", "." and "1e5" do not.
bool plain_decimal(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits = true;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<std::string> decimal_text(const nlohmann::json& value) {
    // Unsigned values are read as such, so one above the int64 range keeps its digits here and is
    // refused later by scaled_half_up.
    if (value.is_number_integer()) return value.is_number_unsigned() ? std::to_string(value.get<uint64_t>())
                                                                     : std::to_string(value.get<int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // to_chars would write "inf" or "nan", which the digit walk in scaled_half_up cannot read.
        if (!std::isfinite(number)) return std::nullopt;
        // Fixed notation can run past 300 characters (1e308 has 309 digits), so a small buffer
        // would fail on extreme values.
        char buffer[512];
        // Fixed notation without a precision is the shortest text that reads back as this double.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
        if (result.ec != std::errc()) return std::nullopt;
        return std::string(buffer, result.ptr);
    }
    if (value.is_string()) {
        std::string text = trimmed(value.get<std::string>());
        if (!plain_decimal(text)) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::optional<int64_t> scaled_half_up(const nlohmann::json& value, int places) {
    const auto text = decimal_text(value);
    if (!text) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    // decimal_text never returns an empty text, so there is a first character to look at.
    if ((*text)[0] == '-' || (*text)[0] == '+') {
        negative = (*text)[0] == '-';
        i = 1;
    }
    const size_t point = text->find('.', i);
    const std::string whole = text->substr(i, point == std::string::npos ? std::string::npos : point - i);
    const std::string fraction = point == std::string::npos ? std::string() : text->substr(point + 1);
    wide_int units = 0;
    const wide_int limit = std::numeric_limits<int64_t>::max();
    for (char c : whole) {
        units = units * 10 + (c - '0');
        // Checking after each digit keeps units small enough that the next multiplication fits in
        // 128 bits, however long the text is.
        if (units > limit) return std::nullopt;
    }
    for (int p = 0; p < places; ++p) {
        // Missing places count as zeros: "1.5" with two places becomes 150.
        units = units * 10 + (static_cast<size_t>(p) < fraction.size() ? fraction[p] - '0' : 0);
        if (units > limit) return std::nullopt;
    }
    // What lies past the kept places decides the rounding: half or more rounds a positive
    // amount up; a negative one moves towards zero at exactly half.
    const std::string rest = fraction.size() > static_cast<size_t>(places) ? fraction.substr(places) : std::string();
    const bool at_least_half = !rest.empty() && rest[0] >= '5';
    const bool above_half = at_least_half && (rest[0] > '5' || rest.find_first_not_of('0', 1) != std::string::npos);
    // With two places, 10.005 leaves the rest "5" and gives 1001; -10.005 gives -1000, and
    // -10.0051 gives -1001.
    if (negative ? above_half : at_least_half) ++units;
    // The rounding step can itself pass the limit.
    if (units > limit) return std::nullopt;
    const auto out = static_cast<int64_t>(units);
    return negative ? -out : out;
}

int64_t rupees_to_paise(const nlohmann::json& rupees) { return scaled_half_up(rupees, 2).value_or(0); }

int64_t paise_value(const nlohmann::json& paise) { return scaled_half_up(paise, 0).value_or(0); }

int64_t quantity_units(const nlohmann::json& quantity) { return scaled_half_up(quantity, kQuantityPlaces).value_or(0); }

nlohmann::json quantity_number(int64_t units) {
    // Whole quantities stay JSON integers. Past this line the remainder is not zero, so the
    // fraction keeps at least one digit after trimming.
    if (units % kQuantityScale == 0) return units / kQuantityScale;
    const bool negative = units < 0;
    // Adding one before negating avoids overflow for the lowest int64, which has no positive
    // counterpart.
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
    std::string fraction = std::to_string(magnitude % kQuantityScale);
    // Leading zeros carry the place value: 1050000 leaves 50000, padded to "050000" and trimmed to
    // "05", giving 1.05 instead of 1.5.
    fraction.insert(fraction.begin(), kQuantityPlaces - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::string text = (negative ? "-" : "") + std::to_string(magnitude / kQuantityScale) + "." + fraction;
    return std::stod(text);
}

int64_t divide_half_up(wide_int numerator, wide_int denominator) {
    if (denominator <= 0) return 0;
    wide_int quotient = numerator / denominator;
    wide_int remainder = numerator % denominator;
    // Division truncates towards zero, so a negative remainder is moved to the floor first: -5 / 2
    // becomes quotient -3 with remainder 1, and the half then rounds it up to -2.
    if (remainder < 0) {
        remainder += denominator;
        quotient -= 1;
    }
    if (remainder * 2 >= denominator) quotient += 1;
    return static_cast<int64_t>(quotient);
}

}  // namespace kx::cloud
