#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kx::cloud::shop {

// The inventory page's spreadsheet rules, read the same way here as on the page: a byte-order
// mark and an Excel "sep=" line dropped, the delimiter guessed from the first line, quotes
// switching quoting on a line, cells trimmed, a line trimmed of spaces only.
std::vector<std::vector<std::string>> parse_csv_text(const std::string& text);

struct ImportRows {
    // Each data row as {field: cell text}, with its row number (the header is row 1).
    std::vector<std::pair<int, nlohmann::json>> rows;
    std::vector<std::string> errors;  // "Row <n>: name is required", or what is wrong with the file
    bool refused = false;             // no name column, or no rows at all
};
// One cell of a CSV the shop hands to a spreadsheet: quoted when it holds a comma, a quote or a
// line break; a text beginning "=", "+", "-" or "@" that is no number gets a leading "'" so a
// spreadsheet keeps it as text (a party called "=HYPERLINK(…)" never runs), while amounts such
// as "-2500.00" stay numbers.
std::string spreadsheet_cell(const std::string& text);

ImportRows csv_rows_to_import(const std::vector<std::vector<std::string>>& rows);

// An item's cost code as the page works it out: the typed code (capitals and digits, at most
// four), else "X" without a purchase cost, else the chart's code nearest the cost (the first
// in code order on a tie), else the code written from the whole-rupee cost.
std::string resolve_item_cost_code(const std::optional<std::string>& manual, std::optional<int64_t> cost_paise,
                                   const nlohmann::json& tiers);
// The chart as it is kept: codes cleaned, amounts rounded to whole rupees, at least 1; empty
// when nothing usable is given.
nlohmann::json normalize_cost_code_tiers(const nlohmann::json& tiers);

}  // namespace kx::cloud::shop
