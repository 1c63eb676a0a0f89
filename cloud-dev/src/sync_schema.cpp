// Tables, clock and codes shared by the synchronisation calls.
#include <cctype>
#include <cstdio>

#include "sync_service.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// Every statement has IF NOT EXISTS, so the script can run again and again; for the same reason a
// column added here does not reach a table that already exists. The CHECK keeps sync_clock to one
// row, the unique index allows one pushed record per organisation and client id, and AUTOINCREMENT
// keeps fault ids from being reused after the faults are cleared.
constexpr const char* kSyncSchema = R"SQL(
CREATE TABLE IF NOT EXISTS sync_clock(id INTEGER PRIMARY KEY CHECK(id = 1), last_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sync_docs(
  org_id TEXT NOT NULL, store TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,
  created_ms INTEGER NOT NULL, updated_ms INTEGER NOT NULL, PRIMARY KEY(org_id, store, id));
CREATE INDEX IF NOT EXISTS sync_docs_by_update ON sync_docs(org_id, store, updated_ms);
CREATE TABLE IF NOT EXISTS sync_removed(
  org_id TEXT NOT NULL, store TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,
  removed_ms INTEGER NOT NULL, PRIMARY KEY(org_id, store, id));
CREATE INDEX IF NOT EXISTS sync_removed_by_time ON sync_removed(org_id, store, removed_ms);
CREATE TABLE IF NOT EXISTS sync_pushed(
  org_id TEXT NOT NULL, client_id TEXT NOT NULL, kind TEXT NOT NULL, device_id TEXT,
  result TEXT NOT NULL DEFAULT '{}', bill_number TEXT, applied_count INTEGER NOT NULL DEFAULT 1,
  posted INTEGER NOT NULL DEFAULT 0, first_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL, branch_id TEXT);
CREATE UNIQUE INDEX IF NOT EXISTS sync_pushed_by_client ON sync_pushed(org_id, client_id);
CREATE TABLE IF NOT EXISTS sync_bill_counters(
  org_id TEXT NOT NULL, series TEXT NOT NULL, fiscal_year TEXT NOT NULL, last_seq INTEGER NOT NULL,
  PRIMARY KEY(org_id, series, fiscal_year));
CREATE TABLE IF NOT EXISTS sync_books_backfill(
  org_id TEXT PRIMARY KEY, sales INTEGER NOT NULL, purchases INTEGER NOT NULL, expenses INTEGER NOT NULL,
  at_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sync_faults(
  id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT, kind TEXT, outcome TEXT NOT NULL,
  code TEXT, message TEXT, applied INTEGER NOT NULL DEFAULT 1, remaining INTEGER NOT NULL);
)SQL";

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the year's end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are moved down first to land in the right
    // 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date, era 4 gives
    // 584388 and the day within it is 135080; together 719468, so the result is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Undoes days_from_civil with the same March-based years. Day 0 gives era 4, year 369 of it and
// day 306 of that year, hence month 1, day 1; the last line adds 1 to the year for January and
// February, giving 1970.
Civil civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Rounds down where plain division rounds towards zero. Times before 1970 need this: -1 ms belongs
// to day -1, not day 0, and leaves 86399999 ms within that day.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kIstOffsetMs = 19'800'000;

// Keeps only letters A to Z, in capitals, and digits: "My-Shop 1" becomes "MYSHOP1". The result
// may be empty, which callers test for. The loop takes unsigned char because toupper is undefined
// for negative values.
std::string clean_code(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        const char upper = static_cast<char>(std::toupper(c));
        if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) out += upper;
    }
    return out;
}

}  // namespace

void ensure_sync_schema(Database& db) { db.exec(kSyncSchema); }

std::string sync_iso_time(int64_t ms) {
    const int64_t days = floor_div(ms, kDayMs);
    const int64_t in_day = ms - days * kDayMs;
    const Civil date = civil_from_days(days);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(date.year),
                  date.month, date.day, static_cast<long long>(in_day / 3'600'000),
                  static_cast<long long>(in_day / 60'000 % 60), static_cast<long long>(in_day / 1000 % 60),
                  static_cast<long long>(in_day % 1000));
    return text;
}

// Reads a UTC time with an optional fraction and an optional final Z. An offset such as +05:30 or
// other trailing text gives no value, rather than a time that is hours out.
std::optional<int64_t> sync_parse_time(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    // %n records where the seconds ended but does not count as a field, so a full match is 6.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6)
        return std::nullopt;
    // Second 60 is let through for leap seconds and counts as the start of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    int64_t millis = 0;
    if (!rest.empty() && rest[0] == '.') {
        size_t i = 1;
        // The first digit is worth 100 ms, so ".25" is 250. After three digits the scale is 0, and
        // further digits are read but add nothing.
        int64_t scale = 100;
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) {
            millis += (rest[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        rest = rest.substr(i);
    }
    if (rest != "Z" && !rest.empty()) return std::nullopt;
    return days_from_civil(year, month, day) * kDayMs + hour * 3'600'000LL + minute * 60'000LL + second * 1000LL + millis;
}

// The year starts on 1 April by Indian time, so the offset is added before the date is taken.
// 2024-03-31T18:30Z is already 1 April there and gives "24-25"; one millisecond earlier gives
// "23-24".
std::string sync_fiscal_year(int64_t ms) {
    const Civil date = civil_from_days(floor_div(ms + kIstOffsetMs, kDayMs));
    const int64_t start = date.month >= 4 ? date.year : date.year - 1;
    char text[8];
    // The second remainder keeps the two digits from going negative, and each half wraps on its
    // own: 2099 gives "99-00".
    std::snprintf(text, sizeof text, "%02lld-%02lld", static_cast<long long>(((start % 100) + 100) % 100),
                  static_cast<long long>(((start + 1) % 100 + 100) % 100));
    return text;
}

// Hands out strictly rising stamps, even when the clock stands still or goes back: after 1000, a
// clock at 990 gives 1001 and one at 1200 gives 1200. Many stamps within one call therefore run
// ahead of now_ms. The sync_clock table must already exist.
int64_t sync_stamp(Database& db, int64_t now_ms) {
    auto last = db.row("SELECT last_ms FROM sync_clock WHERE id = 1");
    const int64_t stamp = last ? std::max(now_ms, last->integer(0) + 1) : now_ms;
    db.run("INSERT INTO sync_clock(id, last_ms) VALUES(1, ?) ON CONFLICT(id) DO UPDATE SET last_ms = excluded.last_ms",
           {stamp});
    return stamp;
}

// Picks a short code in this order: the shop's storeCode, its billPrefix, then the organisation's
// name. "Z" is the answer when there is no such organisation or its name has no usable character.
std::string sync_store_code(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT name, settings FROM organizations WHERE id = ?", {org_id});
    if (!row) return "Z";
    // With exceptions turned off, malformed settings give a discarded value that is no object, so
    // the name is used instead.
    const auto settings = nlohmann::json::parse(row->text(1), nullptr, false);
    if (settings.is_object() && settings.contains("shop") && settings["shop"].is_object()) {
        const auto& shop = settings["shop"];
        for (const char* key : {"storeCode", "billPrefix"}) {
            if (shop.contains(key) && shop[key].is_string()) {
                // Cleaned before it is cut, so "Main-01" gives "MAIN". A setting with nothing left
                // after cleaning is passed over for the next one.
                const std::string code = clean_code(shop[key].get<std::string>()).substr(0, 4);
                if (!code.empty()) return code;
            }
        }
    }
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be stored. Words without
    // letters or digits are dropped, so "Green & Leaf" gives "GL".
    for (char c : row->text(0) + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!clean_code(word).empty()) words.push_back(clean_code(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty()) return "Z";
    if (words.size() == 1) {
        // A single word gives its first two characters, filled up with Z: "Kirana" becomes "KI",
        // "A" becomes "AZ".
        std::string two = words[0].substr(0, 2);
        while (two.size() < 2) two += 'Z';
        return two;
    }
    std::string initials;
    // At most four initials are taken. Reading w[0] needs no test because empty words were not
    // stored.
    for (const auto& w : words)
        if (initials.size() < 4) initials += w[0];
    return initials;
}

}  // namespace kx::cloud
