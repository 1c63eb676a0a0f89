#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kx::cloud {

// Products of paise and millionths of a unit outgrow int64 before they are divided back down.
__extension__ typedef __int128 wide_int;

// Money and quantities read exactly: a JSON number by its shortest decimal text (what the page
// sent, "10.005", never the binary double below it), a text by its digits, then scaled to whole
// units and rounded half up once. Sums are then plain int64 additions.

// The decimal text of a number or numeric text ("1.005", "-3", "0.3"); nothing otherwise.
std::optional<std::string> decimal_text(const nlohmann::json& value);
// The value × 10^places, rounded half up (towards positive infinity); nothing when unreadable
// or too large for int64.
std::optional<int64_t> scaled_half_up(const nlohmann::json& value, int places);
// Whole paise of a rupee amount (₹10.005 → 1001); 0 when unreadable.
int64_t rupees_to_paise(const nlohmann::json& rupees);
// Whole paise of a paise value (a number or digit text); 0 when unreadable.
int64_t paise_value(const nlohmann::json& paise);

// Quantities of stock carry up to six decimals (0.001 kg of saffron, 0.3 m of ribbon).
inline constexpr int kQuantityPlaces = 6;
inline constexpr int64_t kQuantityScale = 1'000'000;
// The quantity in millionths; 0 when unreadable.
int64_t quantity_units(const nlohmann::json& quantity);
// Millionths back to the JSON number with the shortest decimal text (1300000 → 1.3, 2000000 → 2).
nlohmann::json quantity_number(int64_t units);

// round(numerator / denominator) half up, for a positive denominator.
int64_t divide_half_up(wide_int numerator, wide_int denominator);

}  // namespace kx::cloud
