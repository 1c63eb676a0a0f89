/*
 * Turns CSV text into numbered import rows and, apart from that, derives cost codes and escapes
 * cells for CSV output. An import takes two steps: parse_csv_text yields trimmed cells with the
 * header first, then csv_rows_to_import maps that header to field names and keys the later rows by
 * them. Problems in the data come back in the result's error list instead of being thrown. Typed
 * cost codes and chart keys go through the same cleaning helper, so both end up in one form of at
 * most four characters.
 */
#include "inventory_csv.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>

namespace kx::cloud::shop {

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kNbsp = "\xC2\xA0";

// compare cuts its range at the end of text, so a text that is too short simply does not match; a
// start beyond text.size() would throw, so callers keep it within the text.
bool starts_with(const std::string& text, size_t at, const std::string& part) { return text.compare(at, part.size(), part) == 0; }

// Trimmed as the page trims: ASCII white space, the byte-order mark and the no-break space.
std::string trim(const std::string& text) {
    // Narrows a window from both ends, one character per pass, so mixed runs go too: a no-break
    // space followed by a space takes two passes, of 2 bytes and then 1. The size tests keep the
    // multi-byte matches inside the window.
    size_t begin = 0;
    size_t end = text.size();
    for (;;) {
        if (begin < end && std::string(" \t\n\r\v\f").find(text[begin]) != std::string::npos) ++begin;
        else if (end - begin >= 3 && starts_with(text, begin, kBom)) begin += 3;
        else if (end - begin >= 2 && starts_with(text, begin, kNbsp)) begin += 2;
        else break;
    }
    for (;;) {
        if (end > begin && std::string(" \t\n\r\v\f").find(text[end - 1]) != std::string::npos) --end;
        else if (end - begin >= 3 && text.compare(end - 3, 3, kBom) == 0) end -= 3;
        else if (end - begin >= 2 && text.compare(end - 2, 2, kNbsp) == 0) end -= 2;
        else break;
    }
    return text.substr(begin, end - begin);
}

// Drops at most one mark and one separator line. The character named after "sep=" is skipped and
// not passed on: the delimiter still comes from counting in the first remaining line.
std::string strip_preamble(const std::string& text) {
    std::string body = starts_with(text, 0, kBom) ? text.substr(3) : text;
    if (body.size() >= 5 && (body[0] == 's' || body[0] == 'S') && (body[1] == 'e' || body[1] == 'E') &&
        (body[2] == 'p' || body[2] == 'P') && body[3] == '=') {
        // "sep=" and one character (one UTF-8 letter), spaces, then the line end.
        size_t at = 4;
        // The lead byte tells how many bytes the separator takes: 0xC2 means 2, a plain ";" means
        // 1. A stray continuation byte counts as 1.
        const auto lead = static_cast<unsigned char>(body[at]);
        at += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        while (at < body.size() && body[at] == ' ') ++at;
        if (at < body.size() && body[at] == '\r' && at + 1 < body.size() && body[at + 1] == '\n') return body.substr(at + 2);
        if (at < body.size() && body[at] == '\n') return body.substr(at + 1);
    }
    // When something other than spaces and a line end follows the separator, as in "sep=;x", the
    // line is kept as ordinary data.
    return body;
}

// Counts characters inside quotes too. A tab wins ties, and a comma wins over an equal number of
// semicolons: "a;b;c,d" gives ";" by 2 to 1, while a line with a single column gives ",".
char detect_delimiter(const std::string& line) {
    int c = 0, s = 0, t = 0;
    for (char ch : line) {
        if (ch == ',') ++c;
        else if (ch == ';') ++s;
        else if (ch == '\t') ++t;
    }
    if (t > 0 && t >= s && t >= c) return '\t';
    if (s > c) return ';';
    return ',';
}

// Quotes toggle a state and are not copied; a doubled quote inside quotes yields one. So "5""
// pipe",12 gives the cells 5" pipe and 12. An unclosed quote runs to the end of this line only,
// because the text was split into lines beforehand. The result has at least one cell, and a
// trailing delimiter adds an empty one.
std::vector<std::string> parse_line(const std::string& line, char delimiter) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (ch == delimiter && !quoted) {
            cells.push_back(trim(cell));
            cell.clear();
        } else {
            cell += ch;
        }
    }
    cells.push_back(trim(cell));
    return cells;
}

// Keys must be lower case with spaces for underscores, as field_for_header looks them up that way.
// An empty value marks a known column that is ignored, just as an unknown one is.
const std::map<std::string, std::string>& header_fields() {
    static const std::map<std::string, std::string> fields = {
        {"name", "name"}, {"product", "name"}, {"product name", "name"}, {"brand", "brand"},
        {"category", "category"}, {"subcategory", "subCategory"}, {"sub category", "subCategory"},
        {"unit", "unit"}, {"supplier", "supplier"}, {"description", "description"}, {"desc", "description"},
        {"variant", "variant"}, {"size", "size"}, {"color", "color"}, {"colour", "color"}, {"sku", "sku"},
        {"qty", "quantity"}, {"quantity", "quantity"}, {"stock", "quantity"},
        {"price", "sellRupees"}, {"sell", "sellRupees"}, {"sell price", "sellRupees"}, {"mrp", "sellRupees"},
        {"cost", "costRupees"}, {"barcode", "barcode"}, {"reorder", "reorderLevel"},
        {"reorder level", "reorderLevel"}, {"expiry", "expiryDate"}, {"expiry date", "expiryDate"},
        {"batch", "batch"}, {"serial", "serial"}, {"weight", "weight"}, {"item id", "itemId"},
        {"itemid", "itemId"}, {"discount percentage", "discountPercent"}, {"discount percent", "discountPercent"},
        {"discount %", "discountPercent"}, {"discount amount", "discountAmount"},
        {"opening stock", "openingStock"}, {"opening stock date", "openingStockDate"}, {"date", "openingStockDate"},
        {"gst", "gstRatePercent"}, {"gst %", "gstRatePercent"}, {"created at", ""}};
    return fields;
}

// "Sub_Category" becomes "sub category" and so "subCategory". An empty result means the column is
// skipped.
std::string field_for_header(const std::string& header) {
    std::string key = trim(header);
    for (char& c : key) {
        if (c == '_') c = ' ';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const auto it = header_fields().find(key);
    return it == header_fields().end() ? std::string() : it->second;
}

}  // namespace

std::vector<std::vector<std::string>> parse_csv_text(const std::string& text) {
    const std::string body = strip_preamble(text);
    std::vector<std::string> lines;
    size_t start = 0;
    // The "<=" lets an empty body or a text ending in a line break run one last pass over an empty
    // line, which is then dropped as blank.
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only spaces go here: a leading tab in a tab-separated line stands for an empty first
        // cell, and removing it would shift every later cell.
        size_t a = 0, b = line.size();
        while (a < b && line[a] == ' ') ++a;
        while (b > a && line[b - 1] == ' ') --b;
        line = line.substr(a, b - a);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The full trim only decides whether the line is blank; the line is stored with its tabs.
        if (!trim(line).empty()) lines.push_back(line);
        start = end + 1;
    }
    std::vector<std::vector<std::string>> rows;
    if (lines.empty()) return rows;
    const char delimiter = detect_delimiter(lines.front());
    for (const auto& line : lines) rows.push_back(parse_line(line, delimiter));
    return rows;
}

ImportRows csv_rows_to_import(const std::vector<std::vector<std::string>>& rows) {
    ImportRows out;
    if (rows.empty()) {
        out.refused = true;
        out.errors.push_back("File is empty");
        return out;
    }
    std::vector<std::string> fields;
    bool has_name = false;
    for (const auto& header : rows.front()) {
        fields.push_back(field_for_header(header));
        has_name = has_name || fields.back() == "name";
    }
    if (!has_name) {
        out.refused = true;
        out.errors.push_back("CSV must have a \"name\" column");
        return out;
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        nlohmann::json row = nlohmann::json::object();
        // Cells beyond the header are ignored and empty cells leave no key. When two columns map
        // to one field, the later filled cell wins: "price" 100 and "mrp" 120 give sellRupees
        // "120".
        for (size_t c = 0; c < fields.size() && c < rows[r].size(); ++c)
            if (!fields[c].empty() && !rows[r][c].empty()) row[fields[c]] = rows[r][c];
        // Index 1 is reported as row 2. Blank lines were dropped during parsing, so they are not
        // counted.
        const int number = static_cast<int>(r) + 1;
        // A nameless row is reported and left out, while the other rows still go through and
        // refused stays false.
        if (!row.contains("name")) out.errors.push_back("Row " + std::to_string(number) + ": name is required");
        else out.rows.emplace_back(number, std::move(row));
    }
    return out;
}

namespace {

// The capitals without I and O, which read like 1 and 0 on a label.
constexpr const char* kCostCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ";
// Must equal the length of the alphabet above, or letter_at would miss letters or read past the
// end.
constexpr int64_t kCostCodeLetters = 24;

std::string cost_code_chars(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9')) out += up;
        if (out.size() == 4) break;
    }
    return out;
}

// The position must not be negative, since the remainder would then index before the alphabet.
char letter_at(int64_t position) { return kCostCodeAlphabet[position % kCostCodeLetters]; }

}  // namespace

std::string resolve_item_cost_code(const std::optional<std::string>& manual, std::optional<int64_t> cost_paise,
                                   const nlohmann::json& tiers) {
    if (manual) {
        const std::string code = cost_code_chars(*manual);
        if (!code.empty()) return code;
    }
    if (!cost_paise || *cost_paise <= 0) return "X";
    if (tiers.is_object()) {
        std::optional<std::string> best;
        int64_t best_distance = 0;
        // The strict "<" keeps the first code on a tie: a cost of 15000 paise against A at 100 and
        // B at 200 rupees is 5000 away from both, so A stays.
        for (const auto& [code, rupees] : tiers.items()) {
            if (!rupees.is_number()) continue;
            const int64_t reference = static_cast<int64_t>(std::llround(rupees.get<double>() * 100));
            const int64_t distance = std::llabs(*cost_paise - reference);
            if (!best || distance < best_distance) {
                best = code;
                best_distance = distance;
            }
        }
        if (best) return *best;
    }
    // Whole rupees, halves up; the divisors 26 and 676 against 24 letters are those of every
    // label already printed.
    const int64_t t = (*cost_paise + 50) / 100;
    // 123456 paise give t = 1235: 1235 % 24 = 11 is M, 47 % 24 = 23 is Z, 1 is B, and from 1000
    // rupees up t / 100 = 12 adds N, so "MZBN". A cost below 50 paise gives "AAA".
    std::string code{letter_at(t), letter_at(t / 26), letter_at(t / 676)};
    if (t >= 1000) code += letter_at(t / 100);
    return code;
}

nlohmann::json normalize_cost_code_tiers(const nlohmann::json& tiers) {
    nlohmann::json out = nlohmann::json::object();
    if (!tiers.is_object()) return out;
    for (const auto& [key, value] : tiers.items()) {
        const std::string code = cost_code_chars(key);
        // Keys that clean to the same code, such as "A-1" and "A1", keep the first usable one in
        // key order.
        if (code.empty() || out.contains(code) || !value.is_number()) continue;
        const double rupees = value.get<double>();
        // Must come before the rounding, as llround has no defined result for a non-finite value.
        if (!std::isfinite(rupees) || rupees <= 0) continue;
        const int64_t whole = std::llround(rupees);
        // 0.5 rounds to 1 and is kept; 0.4 rounds to 0 and is dropped.
        if (whole >= 1) out[code] = whole;
    }
    return out;
}

std::string spreadsheet_cell(const std::string& text) {
    static const std::regex number("^[-+]?\\d[\\d,]*(\\.\\d+)?$");
    std::string value = text;
    if (!value.empty() && std::string("=+-@").find(value[0]) != std::string::npos && !std::regex_match(value, number))
        value = "'" + value;
    // Runs after the apostrophe is added, so a formula with a comma gets both. "-2,500.00" passes
    // as a number and is only quoted.
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace kx::cloud::shop
