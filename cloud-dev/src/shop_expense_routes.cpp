// Expenses, the shop's expense categories, monthly recurring bills and the profit figures.
// Every date here is a calendar day in India. A recurring rule's months are worked out when the
// overview is read, never by a timer: a PC that was off for three months finds three months
// waiting, and a second read makes none of them twice (one row per rule and month).
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "exact_numbers.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// India keeps no daylight saving, so a calendar day there is 86,400,000 ms long, and day
// arithmetic can multiply by this constant.
constexpr int64_t kDayMs = 86'400'000;
// Five and a half hours, India's lead over UTC. Adding it to an instant before formatting that
// instant as UTC text gives the Indian wall clock: 20:00 UTC becomes 01:30 on the next day.
constexpr int64_t kIstOffsetMs = 19'800'000;
// Ten minutes, the span in which expense_create takes an identical entry for a repeat.
constexpr int64_t kRepeatWindowMs = 10 * 60'000;

// Rules and months keep their full content as JSON in data; the other columns exist for lookup and
// ordering. UNIQUE(rule_id, period) is what lets make_months run on each read, because its INSERT
// OR IGNORE then skips a month that already has a row.
const char* const kExpenseSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_expense_categories(
  org_id TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY(org_id, id));
CREATE TABLE IF NOT EXISTS shop_expense_rules(
  org_id TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL, created_ms INTEGER NOT NULL,
  PRIMARY KEY(org_id, id));
CREATE TABLE IF NOT EXISTS shop_expense_months(
  org_id TEXT NOT NULL, id TEXT NOT NULL PRIMARY KEY, rule_id TEXT NOT NULL, period TEXT NOT NULL,
  data TEXT NOT NULL, UNIQUE(rule_id, period));
)SQL";

// Both checked_rule and occurrence_action test the request's method against this list, so a new
// method has to be added here before either will accept it.
const std::array<const char*, 6> kPaymentMethods = {"CASH", "UPI", "BANK", "CARD", "CHEQUE", "OTHER"};
const std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// The trades' suggested categories, as the sector records list them.
std::vector<std::string> sector_categories(const std::string& sector) {
    // The order within a list matters: seed_categories stores each name's index as its position,
    // and categories_list sorts by that.
    if (sector == "PHARMACY")
        return {"Purchase", "Inventory", "Rent", "Utilities", "Staff wages", "Compliance", "Delivery", "Miscellaneous"};
    if (sector == "RESTAURANT")
        return {"Purchase", "Kitchen supplies", "Rent", "Utilities", "Staff wages", "Packaging", "Marketing", "Miscellaneous"};
    if (sector == "GROCERY")
        return {"Purchase", "Inventory", "Rent", "Utilities", "Delivery", "Staff wages", "Packaging", "Miscellaneous"};
    if (sector == "HARDWARE" || sector == "BUILDING_MATERIALS")
        return {"Purchase", "Inventory", "Transport", "Rent", "Utilities", "Staff wages", "Maintenance", "Miscellaneous"};
    // Any other sector lands here, and so does the empty text that seed_categories passes when the
    // shop has none set.
    return {"Purchase", "Inventory", "Rent", "Utilities", "Staff wages", "Marketing", "Packaging", "Miscellaneous"};
}

// ---- The India calendar -------------------------------------------------------------------

struct Day {
    int y = 0, m = 0, d = 0;
};

// Counts days from 1970-01-01, which gives 0, using the proleptic Gregorian calendar and integers
// alone. It expects a real date; parse_day is the check that supplies one.
int64_t days_from_civil(int y, int m, int d) {
    // January and February are counted with the year before, so the leap day falls at the very end
    // of the counted year and needs no special case below.
    y -= m <= 2;
    // Integer division rounds towards zero, so a negative year is shifted by 399 first to get the
    // floor.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March. With March as month 0, (153 * n + 2) / 5 gives the days before month n:
    // 0 for March, 31 for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146,097 days, and 719,468 days lie between 0000-03-01 and
    // 1970-01-01. For 1970-01-01 itself, era 4 gives 584,388 and doe is 135,080, which sum to
    // 719,468 and so return 0.
    return era * 146097 + doe - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes the table directly, so it must be 1 to 12.
int month_days(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Accepts a ten-character year-month-day text that names a real day, and gives nothing for the
// rest. Callers holding a longer timestamp cut it to ten characters first.
std::optional<Day> parse_day(const std::string& text) {
    Day day;
    char tail = 0;
    // The extra %c catches leftovers that the length test lets through: "2024-01-5x" has ten
    // characters but converts four items instead of three.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &day.y, &day.m, &day.d, &tail) != 3)
        return std::nullopt;
    // The month is tested before month_days is called, since that call indexes a table by it. The
    // last test refuses days such as 2023-02-29.
    if (day.y < 1900 || day.y > 9999 || day.m < 1 || day.m > 12 || day.d < 1 || day.d > month_days(day.y, day.m))
        return std::nullopt;
    return day;
}

// Zero padding makes text order equal date order. Due dates, end dates, ranges and periods are
// compared as plain strings throughout, so this format must not change.
std::string day_key(const Day& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.y, day.m, day.d);
    return text;
}

// Cuts the day off a full key, so March 2025 becomes "2025-03", the form stored in the period
// column.
std::string month_key(int y, int m) { return day_key({y, m, 1}).substr(0, 7); }
// The offset goes on before the date is cut out; without it, the hours from midnight to 05:30 in
// India would still count as the day before.
std::string today_key(Call& call) { return sync_iso_time(call.service.now_ms() + kIstOffsetMs).substr(0, 10); }
// Text that is no valid day counts as 1970-01-01, number 0, rather than failing.
int64_t ordinal(const std::string& key) {
    const Day day = parse_day(key).value_or(Day{1970, 1, 1});
    return days_from_civil(day.y, day.m, day.d);
}
// Midnight in India of a calendar day.
int64_t ist_midnight(const std::string& key) { return ordinal(key) * kDayMs - kIstOffsetMs; }

// The due date of a rule in one month: its due day, or the month's last day when shorter.
std::string due_date(int y, int m, int due_day) { return day_key({y, m, std::min(due_day, month_days(y, m))}); }

// Expects a stored period such as "2025-03", which becomes "March 2025". std::stoi throws on text
// that does not start with a number, and the month must be 1 to 12 to index the names.
std::string period_label(const std::string& period) {
    const int y = std::stoi(period.substr(0, 4));
    const int m = std::stoi(period.substr(5, 2));
    return std::string(kMonthNames[m - 1]) + " " + std::to_string(y);
}

std::string plural_days(int64_t n) { return std::to_string(n) + (n == 1 ? " day" : " days"); }

// ---- Stored rows --------------------------------------------------------------------------

void ensure_expense_tables(Database& db) { db.exec(kExpenseSchema); }

// Works in whole numbers so no paisa is lost: 12345 becomes "123.45" and 5 becomes "0.05". The
// amount must not be negative, because the remainder would carry a minus sign of its own.
std::string rupees_text(int64_t paise) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(paise / 100),
                  static_cast<long long>(paise % 100));
    return text;
}

// Gives a shop its trade's suggested categories the first time categories are needed. The ids are
// built from the name and the first eight characters of the org id, not drawn at random, so the
// same shop and name lead to the same id.
void seed_categories(Database& db, const std::string& org_id) {
    // One existing row of any kind is enough to stop the seeding, so later changes to the
    // suggested lists do not reach shops that already have categories.
    if (db.row("SELECT 1 FROM shop_expense_categories WHERE org_id = ? LIMIT 1", {org_id})) return;
    auto row = db.row("SELECT COALESCE(shop_sector, '') FROM organizations WHERE id = ?", {org_id});
    int position = 0;
    for (const auto& name : sector_categories(row ? row->text(0) : "")) {
        db.run("INSERT INTO shop_expense_categories(org_id, id, name, position) VALUES(?,?,?,?)",
               {org_id, "expcat-" + lower_text(name) + "-" + org_id.substr(0, 8), name, position});
        ++position;
    }
}

// Returns id to name, after seeding, so that even a shop's first request finds categories to
// validate against. The tables must exist already, which is why each route calls
// ensure_expense_tables first.
std::map<std::string, std::string> category_names(Database& db, const std::string& org_id) {
    seed_categories(db, org_id);
    std::map<std::string, std::string> out;
    for (const auto& row : db.rows("SELECT id, name FROM shop_expense_categories WHERE org_id = ?", {org_id}))
        out[row.text(0)] = row.text(1);
    return out;
}

// Oldest rule first, with the id settling ties so the order stays the same between reads.
std::vector<Json> rules_of(Database& db, const std::string& org_id) {
    std::vector<Json> out;
    for (const auto& row : db.rows("SELECT data FROM shop_expense_rules WHERE org_id = ? ORDER BY created_ms, id", {org_id}))
        out.push_back(stored_object(row.text(0)));
    return out;
}

// Serves both creating and editing. On a conflict only data is replaced, so an edited rule keeps
// its first created_ms and with it its place in rules_of; now_ms counts for a new row only.
void put_rule(Database& db, const std::string& org_id, const Json& rule, int64_t now_ms) {
    db.run("INSERT INTO shop_expense_rules(org_id, id, data, created_ms) VALUES(?,?,?,?) "
           "ON CONFLICT(org_id, id) DO UPDATE SET data = excluded.data",
           {org_id, rule["id"].get<std::string>(), rule.dump(), now_ms});
}

// Updates an existing row and inserts nothing; rows come from make_months alone. Only data is
// written, so the period and ruleId inside the JSON must stay equal to their columns.
void put_month(Database& db, const std::string& org_id, const Json& month) {
    db.run("UPDATE shop_expense_months SET data = ? WHERE org_id = ? AND id = ?",
           {month.dump(), org_id, month["id"].get<std::string>()});
}

// Earliest period first. The overview leans on this order twice: to pick each rule's next due
// month and to turn the history round.
std::vector<Json> months_of(Database& db, const std::string& org_id) {
    std::vector<Json> out;
    for (const auto& row : db.rows("SELECT data FROM shop_expense_months WHERE org_id = ? ORDER BY period, id", {org_id}))
        out.push_back(stored_object(row.text(0)));
    return out;
}

// A settled month is a record of what happened, so refit_open_months and rule_delete leave such
// rows in place and touch or remove only the open ones.
bool settled(const Json& month) { return month["state"] == "PAID" || month["state"] == "SKIPPED"; }

// The months a rule owes, from its start month (or the month it was last resumed in) through
// next month, none due after its end date. Existing months are kept as they are.
void make_months(Database& db, const std::string& org_id, const Json& rule, const std::string& today) {
    // A paused rule gets no new months, but the open ones it already has stay and still show as
    // due.
    if (rule["isActive"] != true) return;
    // A missing or unreadable start date falls back to today, so the rule begins with the current
    // month.
    const Day start = parse_day(rule.value("startDate", today)).value_or(*parse_day(today));
    // rule_update writes generateFrom when a paused rule is resumed. A rule without it falls back
    // to the first of its start month, which leaves the start date in charge.
    const Day from_month = parse_day(rule.value("generateFrom", day_key({start.y, start.m, 1}))).value_or(start);
    const Day now = *parse_day(today);
    // checked_rule and the demo seeding both write endDate, as null when the rule is open-ended,
    // so the key is there to read.
    const std::optional<std::string> end = text_of(rule["endDate"]);
    // Despite its name this is a month index counted from zero, year * 12 + month - 1, taken from
    // the later of the two starting months. March 2025 gives 24302, which the loop turns back into
    // year 2025 and month 3.
    int y = std::max(start.y * 12 + start.m, from_month.y * 12 + from_month.m) - 1;
    // Leaving out the - 1 is what reaches one month ahead. In December 2025 this is 24312, which
    // reads back as January 2026.
    const int last = now.y * 12 + now.m;  // next month, counted from 0
    const int due_day = rule.value("dueDay", 1);
    const std::string rule_id = rule["id"];
    // A start later than next month puts the first index past last, so nothing is made until the
    // calendar gets near it.
    for (int index = y; index <= last; ++index) {
        const int year = index / 12, month = index % 12 + 1;
        const std::string due = due_date(year, month, due_day);
        // Due dates only grow from month to month, so the first one past the end finishes the
        // loop. With due day 31 and an end of 2025-02-15, January (due the 31st) is made and
        // February (due the 28th) is not.
        if (end && due > *end) break;
        const std::string period = month_key(year, month);
        // The amount and due date are copied from the rule as it stands now. Later edits reach
        // this row only through refit_open_months, and only while it is unpaid and unskipped.
        const Json data = {{"id", "occ-" + rule_id + "-" + period},
                           {"ruleId", rule_id},
                           {"period", period},
                           {"dueDate", due},
                           {"amountPaise", rule["monthlyAmountPaise"]},
                           {"state", "OPEN"}};
        // OR IGNORE leaves an existing row alone, so a month already paid or skipped is not reset
        // to OPEN by the next read.
        db.run("INSERT OR IGNORE INTO shop_expense_months(org_id, id, rule_id, period, data) VALUES(?,?,?,?,?)",
               {org_id, data["id"].get<std::string>(), rule_id, period, data.dump()});
    }
}

void make_all_months(Database& db, const std::string& org_id, const std::string& today) {
    for (const auto& rule : rules_of(db, org_id)) make_months(db, org_id, rule, today);
}

// An unpaid month follows its rule's due day and amount; one the rule no longer covers goes.
void refit_open_months(Database& db, const std::string& org_id, const Json& rule) {
    const std::string rule_id = rule["id"];
    // A rule without a start date gets "0000-00", which sorts before any real period, so no month
    // is dropped for being too early.
    const std::string start_month = rule.value("startDate", std::string("0000-00")).substr(0, 7);
    const std::optional<std::string> end = text_of(rule["endDate"]);
    // The loop runs over a list already read from the table, so deleting rows inside it does not
    // disturb it.
    for (auto& month : months_of(db, org_id)) {
        if (month["ruleId"] != rule_id || settled(month)) continue;
        const std::string period = month["period"];
        const std::string due = due_date(std::stoi(period.substr(0, 4)), std::stoi(period.substr(5, 2)), rule.value("dueDay", 1));
        // The start is compared by month but the end by day: a rule starting on the 20th with due
        // day 5 keeps its first month, while a month due one day after the end date goes.
        if (period < start_month || (end && due > *end)) {
            db.run("DELETE FROM shop_expense_months WHERE org_id = ? AND id = ?", {org_id, month["id"].get<std::string>()});
            continue;
        }
        // Both fields are worked out afresh from the rule. If the due day moves from 31 to 10, an
        // open February goes from the 28th to the 10th.
        month["dueDate"] = due;
        month["amountPaise"] = rule["monthlyAmountPaise"];
        put_month(db, org_id, month);
    }
}

// ---- Answers ------------------------------------------------------------------------------

std::string short_day(const std::string& key) {
    const Day day = parse_day(key).value_or(Day{1970, 1, 1});
    return std::to_string(day.d) + " " + std::string(kMonthNames[day.m - 1]).substr(0, 3);
}

// The urgency is also inside the JSON; it is repeated as plain text so the overview can count by
// it directly.
struct MonthView {
    Json json;
    std::string urgency;
};

// Turns a stored month into the answer the client shows. Only OPEN, PAID and SKIPPED are stored;
// whether an open month is upcoming, due or overdue is worked out from today on each call. The
// rule is null once it has been deleted, and the month's own copies of its fields are used
// instead.
MonthView month_view(const Json& month, const Json* rule, const std::map<std::string, std::string>& categories,
                     const std::string& today) {
    const std::string due = month.value("dueDate", today);
    // Whole calendar days between the two dates: positive when the due day lies ahead, 0 today,
    // negative when it has passed.
    const int64_t days = ordinal(due) - ordinal(today);
    std::string status, urgency, label;
    const std::string state = month.value("state", "OPEN");
    if (state == "PAID") {
        // A paid month without a payment date falls back to its due date for the label.
        status = "PAID", urgency = "paid", label = "paid on " + short_day(month.value("paidAt", due));
    } else if (state == "SKIPPED") {
        status = "SKIPPED", urgency = "skipped", label = "skipped";
    } else if (days > 0) {
        // With a reminder of 3, a month due in 3 days is "due-soon" and one due in 4 is
        // "upcoming"; the status is UPCOMING for both. With a reminder of 0 nothing turns
        // "due-soon", because days is at least 1 in this branch.
        const int reminder = rule ? rule->value("reminderDaysBefore", 0) : 0;
        status = "UPCOMING", urgency = days <= reminder ? "due-soon" : "upcoming";
        label = days == 1 ? "due tomorrow" : "due in " + plural_days(days);
    } else if (days == 0) {
        status = "PENDING", urgency = "due-today", label = "due today";
    } else {
        // The count is negative here, so its sign is turned: three days late is -3 and reads
        // "overdue by 3 days".
        status = "PENDING", urgency = "overdue", label = "overdue by " + plural_days(-days);
    }
    // While the rule exists its present category and name win, so renaming a rule also renames its
    // paid months. After deletion the copies made by rule_delete take over.
    const std::string category_id = rule ? rule->value("categoryId", "") : month.value("categoryId", "");
    const auto category = categories.find(category_id);
    Json out = {{"id", month["id"]},
                {"ruleId", month["ruleId"]},
                {"name", rule ? (*rule)["name"] : month.value("name", Json("Recurring expense"))},
                {"periodLabel", period_label(month["period"])},
                {"categoryName", category != categories.end() ? Json(category->second) : month.value("categoryName", Json())},
                {"dueDate", due},
                {"status", status},
                {"urgency", urgency},
                {"dueLabel", label},
                {"amountPaise", paise_text(month["amountPaise"])},
                {"paidAmountPaise", month.contains("paidAmountPaise") ? month["paidAmountPaise"] : Json()},
                {"paidAt", month.value("paidAt", Json())},
                {"paymentMethod", month.value("paymentMethod", rule ? (*rule)["paymentMethod"] : Json())}};
    return {out, urgency};
}

// The next month arrives as an already built month_view answer, of which only two labels are kept.
// The create and update routes pass none, so nextDue is filled in by the overview alone.
Json rule_view(const Json& rule, const std::map<std::string, std::string>& categories, const std::optional<Json>& next) {
    const auto category = categories.find(rule.value("categoryId", ""));
    Json out = Json::object();
    // A field the stored rule lacks is sent as null, so the client finds the same keys for each
    // rule.
    for (const char* key : {"id", "name", "categoryId", "dueDay", "startDate", "endDate", "reminderDaysBefore",
                            "paymentMethod", "notes", "isActive"})
        out[key] = rule.value(key, Json());
    out["monthlyAmountPaise"] = paise_text(rule["monthlyAmountPaise"]);
    out["categoryName"] = category != categories.end() ? Json(category->second) : Json();
    out["nextDue"] = next ? Json{{"periodLabel", (*next)["periodLabel"]}, {"dueLabel", (*next)["dueLabel"]}} : Json();
    return out;
}

// Brings expenses stored in differing forms to one shape. The repeat check, the list and the
// profit figures all read amounts and category names through it, so they agree with one another.
Json expense_row(const Json& expense, const std::map<std::string, std::string>& categories) {
    std::optional<std::string> category;
    // The current name behind the id comes first, so a stored category name is used only when the
    // id is missing or unknown.
    if (auto id = field_text(expense, "categoryId")) {
        if (auto found = categories.find(*id); found != categories.end()) category = found->second;
    }
    if (!category) category = field_text(expense, "categoryName");
    if (!category) category = field_text(expense, "category");
    const Json& amount = member(expense, "amountPaise");
    // An expense holding only rupees is converted; when amountPaise is present it wins. The result
    // leaves as text, like the other paise amounts in these answers.
    const int64_t paise = amount.is_null() ? rupees_to_paise(member(expense, "amountRupees")) : paise_value(amount);
    // The creator may be stored as an object or as a bare name. Anything else, such as null, shows
    // as "Shop".
    Json by = member(expense, "createdBy");
    if (!by.is_object()) by = {{"name", by.is_string() ? by : Json("Shop")}};
    return {{"id", id_of(member(expense, "id"))},
            {"expenseDate", text_or_null(expense, "expenseDate")},
            {"title", field_text(expense, "title").value_or(field_text(expense, "description").value_or("Expense"))},
            {"category", {{"name", category.value_or("Uncategorised")}}},
            {"expenseType", field_text(expense, "expenseType").value_or("DAILY")},
            {"amountPaise", std::to_string(paise)},
            {"createdBy", {{"name", member(by, "name").is_string() ? by["name"] : Json("Shop")}}},
            {"createdAt", text_or_null(expense, "createdAt")},
            {"_pendingSync", false}};
}

// The caller's expenses, reopened payments left out.
std::vector<Json> live_expenses(Call& call, const ShopCaller& caller) {
    std::vector<Json> out;
    for (auto& expense : docs(call.db(), caller.org.org_id, "expenses")) {
        // withdraw_payment marks an expense as deleted instead of removing it, so this test is
        // what keeps a reopened payment out of the lists and the totals.
        if (member(expense, "deleted") == true || !in_caller_branches(caller.org, expense)) continue;
        // When a branch is chosen, an expense that names no branch is still included; only one
        // that names a different branch is dropped.
        if (caller.branch && !id_of(member(expense, "branchId")).empty() && id_of(member(expense, "branchId")) != *caller.branch)
            continue;
        out.push_back(std::move(expense));
    }
    return out;
}

// The day an expense belongs to: its own date if given, otherwise the Indian day it was created
// on, otherwise empty text. Empty text sorts before any date, so an undated expense falls outside
// any range that has a start.
std::string expense_day_of(const Json& expense) {
    if (auto date = field_text(expense, "expenseDate"); date && date->size() >= 10) return date->substr(0, 10);
    if (auto at = time_ms(member(expense, "createdAt"))) return sync_iso_time(*at + kIstOffsetMs).substr(0, 10);
    return "";
}

// ---- Expenses -----------------------------------------------------------------------------

Reply expenses_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseView);
    ensure_expense_tables(call.db());
    const auto categories = category_names(call.db(), caller.org.org_id);
    const auto from = param(call, "from"), to = param(call, "to");
    const auto query = param(call, "q");
    std::vector<Json> rows;
    for (const auto& expense : live_expenses(call, caller)) {
        const std::string day = expense_day_of(expense);
        // Both ends are inclusive and either may be absent. The comparison is plain text, which
        // works because day keys are zero-padded.
        if ((from && day < *from) || (to && day > *to)) continue;
        Json row = expense_row(expense, categories);
        // The search runs on the finished row, so it matches the title and category name as the
        // client sees them, fallbacks such as "Uncategorised" included.
        if (query && !contains_text(row["title"], lower_text(*query)) && !contains_text(row["category"]["name"], lower_text(*query)))
            continue;
        rows.push_back(std::move(row));
    }
    // Newest day first, and within a day the latest entry first.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        // A row without a date counts as empty text and so ends up after the dated ones.
        const std::string da = a["expenseDate"].is_string() ? a["expenseDate"].get<std::string>() : "";
        const std::string db = b["expenseDate"].is_string() ? b["expenseDate"].get<std::string>() : "";
        if (da != db) return da > db;
        return time_ms(a["createdAt"]).value_or(0) > time_ms(b["createdAt"]).value_or(0);
    });
    // Paging comes last, after filtering and sorting, so the pages follow the order shown and hold
    // only matching rows.
    return Reply::data(cursor_page(call, rows, limit_param(call, 25, 1, 100)));
}

// The first check refuses input that is not a decimal amount before it is converted; the second,
// on the converted value, refuses zero and negative amounts.
int64_t positive_paise(const Json& rupees) {
    if (!decimal_text(rupees)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid amount"};
    const int64_t paise = rupees_to_paise(rupees);
    if (paise <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid amount"};
    return paise;
}

// Null or empty means today in India. A longer text is cut to its date part without shifting the
// time zone, so "2025-03-05T18:00" gives "2025-03-05"; anything that is no real day is answered
// with 400.
std::string day_or_today(Call& call, const Json& body, const char* key) {
    const Json& value = member(body, key);
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return today_key(call);
    if (!value.is_string() || !parse_day(value.get<std::string>().substr(0, 10)))
        throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid date"};
    return value.get<std::string>().substr(0, 10);
}

Reply expense_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    // A copy, because the checked values are written over the client's fields before the whole
    // body is stored.
    Json body = call.body();
    // This id is the key the expense is stored under. The look-up by it has to come before the
    // repeat check below, or a resent request would meet its own stored expense and get a 409
    // instead of its answer.
    const std::string client_id = client_id_of(body);
    const auto categories = category_names(call.db(), caller.org.org_id);
    // A request sent again (a lost answer) is answered as stored.
    if (auto earlier = earlier_change(call, caller, "expense.create", "expenses", client_id))
        return Reply::data(expense_row(*earlier, categories), 201);
    const auto category_id = field_text(body, "categoryId");
    if (!category_id || !categories.count(*category_id)) throw ApiFailure{400, "VALIDATION_ERROR", "Select a category"};
    const auto title = field_text(body, "title");
    if (!title) throw ApiFailure{400, "VALIDATION_ERROR", "Enter expense title"};
    const int64_t paise = positive_paise(member(body, "amountRupees"));
    const std::string day = day_or_today(call, body, "expenseDate");
    // Anything other than exactly ONE_TIME, a missing value included, is stored as DAILY.
    const std::string type = member(body, "expenseType") == "ONE_TIME" ? "ONE_TIME" : "DAILY";
    const int64_t now = call.service.now_ms();
    // Catches the same expense entered twice under two different client ids. Category, day, title
    // without regard to case, and amount must all agree, so changing any one of them lets the
    // entry through.
    for (const auto& expense : live_expenses(call, caller)) {
        const auto at = time_ms(member(expense, "createdAt"));
        // The window runs both ways, so a creation time up to ten minutes ahead of the server
        // clock still counts. An expense with no readable time cannot be placed in it and is
        // passed over.
        if (!at || now - *at > kRepeatWindowMs || now < *at - kRepeatWindowMs) continue;
        if (field_text(expense, "categoryId") != category_id || expense_day_of(expense) != day) continue;
        if (lower_text(field_text(expense, "title").value_or("")) != lower_text(*title)) continue;
        // Comparing through expense_row means an earlier entry stored only in rupees is matched in
        // paise too.
        if (std::stoll(expense_row(expense, categories)["amountPaise"].get<std::string>()) != paise) continue;
        throw ApiFailure{409, "DUPLICATE_EXPENSE", "A similar expense was already recorded. Check before adding again."};
    }
    // From here the body holds the checked values. Both amounts come from the same paise figure,
    // so the rupee text cannot disagree with it.
    body["clientId"] = client_id;
    body["title"] = *title;
    body["expenseDate"] = day;
    body["expenseType"] = type;
    body["amountPaise"] = std::to_string(paise);
    body["amountRupees"] = rupees_text(paise);
    body["categoryName"] = categories.at(*category_id);
    body["createdBy"] = user_creator(call.db(), caller.org.who.user_id);
    apply_change(call, caller, "expense.create", client_id, body);
    // The answer is built from the stored document, so it carries what storing added; the body
    // stands in if nothing is found under the id.
    const auto stored = doc(call.db(), caller.org.org_id, "expenses", client_id).value_or(body);
    return Reply::data(expense_row(stored, categories), 201);
}

Reply categories_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseView);
    ensure_expense_tables(call.db());
    // Seeding first means a new shop sees its trade's suggestions here instead of an empty list.
    seed_categories(call.db(), caller.org.org_id);
    Json out = Json::array();
    for (const auto& row :
         call.db().rows("SELECT id, name FROM shop_expense_categories WHERE org_id = ? ORDER BY position, name", {caller.org.org_id}))
        out.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
    return Reply::data(out);
}

Reply category_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    const auto name = field_text(call.body(), "name");
    if (!name) throw ApiFailure{400, "VALIDATION_ERROR", "Category name is required"};
    if (text_length(*name) > 60) throw ApiFailure{400, "VALIDATION_ERROR", "Category name is too long"};
    const std::string& org = caller.org.org_id;
    // A name that exists already, ignoring case, returns the existing category with 200 instead of
    // making a second one. Asking twice therefore does no harm, and the client gets a usable id
    // either way.
    for (const auto& [id, existing] : category_names(call.db(), org))
        if (lower_text(existing) == lower_text(*name)) return Reply::data({{"id", id}, {"name", existing}}, 200);
    const std::string id = client_id_of(Json::object());
    // The new category goes to the end: after eight seeded ones at positions 0 to 7 it gets 8.
    // COALESCE turns an empty table into -1 + 1 = 0.
    const auto last = call.db().row("SELECT COALESCE(MAX(position), -1) + 1 FROM shop_expense_categories WHERE org_id = ?", {org});
    call.db().run("INSERT INTO shop_expense_categories(org_id, id, name, position) VALUES(?,?,?,?)",
                  {org, id, *name, last ? last->integer(0) : 0});
    return Reply::data({{"id", id}, {"name", *name}}, 201);
}

// ---- Recurring rules ----------------------------------------------------------------------

int bounded_int(const Json& value, int fallback, int lo, int hi, const char* message) {
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return fallback;
    const auto number = number_of(value);
    if (!number || *number != static_cast<int>(*number) || *number < lo || *number > hi)
        throw ApiFailure{400, "VALIDATION_ERROR", message};
    return static_cast<int>(*number);
}

// A rule as the request leaves it: the earlier rule with the request's fields laid over it.
Json checked_rule(Call& call, const std::map<std::string, std::string>& categories, Json rule, const Json& body) {
    // On creation the rule holds only an id and isActive, so the tests on missing keys below force
    // or default each field. On an update, a field the body leaves out keeps its earlier value.
    // The rule is a copy, so a refusal halfway leaves the caller's rule unchanged.
    if (body.contains("name")) rule["name"] = field_text(body, "name").value_or("");
    if (rule.value("name", "").empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Give this expense a name, e.g. Shop Rent"};
    if (body.contains("categoryId")) rule["categoryId"] = field_text(body, "categoryId").value_or("");
    // Checked even when the request does not mention the category, so an update fails if the
    // stored category is no longer among the shop's.
    if (!categories.count(rule.value("categoryId", ""))) throw ApiFailure{400, "VALIDATION_ERROR", "Pick a category"};
    // There is no default amount: a new rule without one reaches positive_paise with nothing in
    // hand and is refused.
    if (body.contains("monthlyAmountRupees") || !rule.contains("monthlyAmountPaise"))
        rule["monthlyAmountPaise"] = std::to_string(positive_paise(member(body, "monthlyAmountRupees")));
    // Sending the field empty resets it to the fallback, day 1, while leaving it out of an update
    // keeps the old day.
    if (body.contains("dueDay") || !rule.contains("dueDay"))
        rule["dueDay"] = bounded_int(member(body, "dueDay"), 1, 1, 31, "Due day must be between 1 and 31");
    if (body.contains("reminderDaysBefore") || !rule.contains("reminderDaysBefore"))
        rule["reminderDaysBefore"] =
            bounded_int(member(body, "reminderDaysBefore"), 0, 0, 30, "Reminder must be between 0 and 30 days");
    if (body.contains("startDate") || !rule.contains("startDate")) rule["startDate"] = day_or_today(call, body, "startDate");
    if (body.contains("endDate")) {
        const Json& end = body["endDate"];
        // An empty end date clears the end. It has to be caught before day_or_today, which would
        // read the same empty value as today and end the rule at once.
        if (end.is_null() || (end.is_string() && end.get<std::string>().empty())) rule["endDate"] = nullptr;
        else rule["endDate"] = day_or_today(call, body, "endDate");
    }
    if (!rule.contains("endDate")) rule["endDate"] = nullptr;
    // Runs on the merged rule, so moving only the start date past an end stored earlier is refused
    // as well. Start and end on the same day are allowed.
    if (rule["endDate"].is_string() && rule["endDate"].get<std::string>() < rule["startDate"].get<std::string>())
        throw ApiFailure{400, "VALIDATION_ERROR", "The end date is before the start date"};
    if (body.contains("paymentMethod") || !rule.contains("paymentMethod")) {
        const std::string method = field_text(body, "paymentMethod").value_or("CASH");
        if (std::find(kPaymentMethods.begin(), kPaymentMethods.end(), method) == kPaymentMethods.end())
            throw ApiFailure{400, "VALIDATION_ERROR", "Choose a payment method"};
        rule["paymentMethod"] = method;
    }
    if (body.contains("notes") || !rule.contains("notes")) rule["notes"] = text_or_null(body, "notes");
    return rule;
}

// The org id is part of the key, so a rule id of another shop is simply not found.
std::optional<Json> find_rule(Database& db, const std::string& org_id, const std::string& id) {
    auto row = db.row("SELECT data FROM shop_expense_rules WHERE org_id = ? AND id = ?", {org_id, id});
    if (!row) return std::nullopt;
    return stored_object(row->text(0));
}

// Sorts the shop's months into upcoming, pending and history, and adds up the totals. Although it
// answers a read, it first writes any months that have fallen due since the last one.
Json overview(Call& call, const ShopCaller& caller) {
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const std::string today = today_key(call);
    // Has to come before months_of, or months that began since the last visit would be missing
    // from this answer.
    make_all_months(db, org, today);
    const auto categories = category_names(db, org);
    std::map<std::string, Json> rules;
    for (auto& rule : rules_of(db, org)) {
        // The key is read before the rule is handed over: the assignment takes its value first.
        std::string id = rule["id"].get<std::string>();
        rules[id] = std::move(rule);
    }
    Json upcoming = Json::array(), pending = Json::array(), history = Json::array();
    std::map<std::string, Json> next_due;
    int64_t overdue = 0, due_today = 0, due_soon = 0;
    for (const auto& month : months_of(db, org)) {
        // No match means the rule was deleted; month_view then gets null and uses the names kept
        // on the month.
        const auto rule = rules.find(month.value("ruleId", ""));
        const MonthView view = month_view(month, rule != rules.end() ? &rule->second : nullptr, categories, today);
        const std::string status = view.json["status"];
        // Paid and skipped months go to the history and take no part in the counts or in the next
        // due month.
        if (status == "PAID" || status == "SKIPPED") {
            history.push_back(view.json);
            continue;
        }
        if (view.urgency == "overdue") ++overdue;
        if (view.urgency == "due-today") ++due_today;
        if (view.urgency == "due-soon") ++due_soon;
        (status == "PENDING" ? pending : upcoming).push_back(view.json);
        const std::string rule_id = month["ruleId"];
        // Months arrive earliest first, so the first unsettled one seen is the next due and later
        // ones must not replace it. It may already be overdue.
        if (!next_due.count(rule_id)) next_due[rule_id] = view.json;
    }
    // Months were read oldest first; the history is shown newest first.
    std::reverse(history.begin(), history.end());
    Json rule_list = Json::array();
    int64_t commitment = 0;
    // Read again from the table because the map above is sorted by id, while the client's list
    // should follow creation order.
    for (const auto& rule : rules_of(db, org)) {
        // Only active rules count towards the monthly commitment. The sum takes each one's present
        // amount, whether or not this month is already paid.
        if (rule["isActive"] == true) commitment += paise_value(rule["monthlyAmountPaise"]);
        const auto next = next_due.find(rule["id"].get<std::string>());
        rule_list.push_back(rule_view(rule, categories, next != next_due.end() ? std::optional<Json>(next->second) : std::nullopt));
    }
    return {{"rules", rule_list},
            {"upcoming", upcoming},
            {"pending", pending},
            {"history", history},
            {"totals",
             {{"monthlyCommitmentPaise", std::to_string(commitment)},
              {"overdueCount", overdue},
              {"dueTodayCount", due_today},
              {"dueSoonCount", due_soon}}}};
}

Reply recurring_overview(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseView);
    ensure_expense_tables(call.db());
    return Reply::data(overview(call, caller));
}

Reply rule_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    const auto categories = category_names(call.db(), caller.org.org_id);
    Json rule = checked_rule(call, categories, Json{{"id", client_id_of(Json::object())}, {"isActive", true}}, call.body());
    put_rule(call.db(), caller.org.org_id, rule, call.service.now_ms());
    // Past months come at once: a rule created in March with a start in January gets January to
    // April, the last being next month.
    make_months(call.db(), caller.org.org_id, rule, today_key(call));
    return Reply::data(rule_view(rule, categories, std::nullopt), 201);
}

Reply rule_update(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    auto rule = find_rule(db, org, call.params.at(0));
    if (!rule) throw ApiFailure{404, "NOT_FOUND", "Recurring expense not found"};
    const auto categories = category_names(db, org);
    const Json& body = call.body();
    // A body holding isActive and nothing else is the pause switch. It skips checked_rule and the
    // refit, so pausing leaves the months already made as they are.
    const bool pause_only = body.size() == 1 && body.contains("isActive");
    if (pause_only) {
        if (!body["isActive"].is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "isActive must be true or false"};
        // Read before the flag is overwritten, since only a change from paused to active may move
        // generateFrom.
        const bool was_active = (*rule)["isActive"] == true;
        (*rule)["isActive"] = body["isActive"];
        // The months of a pause are not made afterwards: the rule takes up again from this month.
        if (!was_active && body["isActive"] == true) (*rule)["generateFrom"] = today_key(call).substr(0, 8) + "01";
    } else {
        *rule = checked_rule(call, categories, *rule, body);
        if (body.contains("isActive") && body["isActive"].is_boolean()) (*rule)["isActive"] = body["isActive"];
    }
    // The order counts: the rule is saved, then the open months are refitted or dropped, then
    // newly covered months are made. make_months alone would not do, as it ignores rows that exist
    // and an edited amount would not reach them.
    put_rule(db, org, *rule, call.service.now_ms());
    if (!pause_only) refit_open_months(db, org, *rule);
    make_months(db, org, *rule, today_key(call));
    return Reply::data(rule_view(*rule, categories, std::nullopt));
}

Reply rule_delete(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const std::string id = call.params.at(0);
    auto rule = find_rule(db, org, id);
    if (!rule) throw ApiFailure{404, "NOT_FOUND", "Recurring expense not found"};
    const auto categories = category_names(db, org);
    // The month changes and the removal of the rule are committed together at the end, so months
    // are not left without their kept names if a step in between throws.
    Transaction tx(db);
    // Paid and skipped months stay in the history under the rule's name.
    for (auto& month : months_of(db, org)) {
        if (month["ruleId"] != id) continue;
        if (!settled(month)) {
            db.run("DELETE FROM shop_expense_months WHERE org_id = ? AND id = ?", {org, month["id"].get<std::string>()});
            continue;
        }
        // Once the rule row is gone, month_view has only these copies to show, so they are taken
        // while the rule is still at hand.
        month["name"] = (*rule)["name"];
        month["categoryId"] = (*rule)["categoryId"];
        if (auto found = categories.find(rule->value("categoryId", "")); found != categories.end()) month["categoryName"] = found->second;
        put_month(db, org, month);
    }
    db.run("DELETE FROM shop_expense_rules WHERE org_id = ? AND id = ?", {org, id});
    tx.commit();
    return Reply::data({{"id", id}, {"deleted", true}});
}

// Takes back the expense a month's payment posted.
void withdraw_payment(Call& call, const ShopCaller& caller, const Json& month) {
    const auto expense_id = field_text(month, "expenseId");
    // Months that were skipped or never paid carry no expense id, so reopening them withdraws
    // nothing.
    if (!expense_id) return;
    auto stored = get_sync_doc(call.db(), caller.org.org_id, "expenses", *expense_id);
    if (!stored) return;
    Json data = stored->data;
    // Marked, not removed: live_expenses skips it from now on. The document keeps its creation
    // time but gets a fresh stamp, as any other change to it would.
    data["deleted"] = true;
    put_sync_doc(call.db(), caller.org.org_id, "expenses", *expense_id, std::move(data), stored->created_ms,
                 sync_stamp(call.db(), call.service.now_ms()));
}

// Moves one month between its states: pay and skip settle it, reopen brings it back to OPEN.
// Paying also posts an ordinary expense, which is how recurring bills come to count in the expense
// list and the profit figures.
Reply occurrence_action(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ExpenseCreate);
    ensure_expense_tables(call.db());
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string today = today_key(call);
    // Makes sure the rows are up to date before the look-up, so a month that has just come into
    // range can be acted on without reading the overview first.
    make_all_months(db, org, today);
    const auto occurrence_id = field_text(body, "occurrenceId");
    auto row = occurrence_id ? db.row("SELECT data FROM shop_expense_months WHERE org_id = ? AND id = ?", {org, *occurrence_id})
                             : std::nullopt;
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Payment not found"};
    Json month = stored_object(row->text(0));
    // May come back empty, because settled months outlive their rule. Pay and skip then refuse,
    // while reopen handles the case further down.
    auto rule = find_rule(db, org, month.value("ruleId", ""));
    const auto categories = category_names(db, org);
    const std::string action = field_text(body, "action").value_or("");
    if (action == "pay" || action == "skip") {
        // Paying twice would post a second expense and lose the link to the first. A skipped month
        // is let through and can be paid directly.
        if (month["state"] == "PAID") throw ApiFailure{409, "INVALID_STATE", "This month is already paid — reopen it first"};
        if (!rule) throw ApiFailure{404, "NOT_FOUND", "Recurring expense not found"};
    }
    if (action == "pay") {
        const Json& amount = member(body, "paidAmountRupees");
        // With no amount sent, the month's own amount is used, not the rule's; a different sum
        // actually paid can be sent instead.
        const int64_t paise = amount.is_null() ? paise_value(month["amountPaise"]) : positive_paise(amount);
        const std::string paid_at = day_or_today(call, body, "paidAt");
        const std::string method = field_text(body, "paymentMethod").value_or(rule->value("paymentMethod", "CASH"));
        if (std::find(kPaymentMethods.begin(), kPaymentMethods.end(), method) == kPaymentMethods.end())
            throw ApiFailure{400, "VALIDATION_ERROR", "Choose a payment method"};
        const std::string expense_id = client_id_of(Json::object());
        const std::string category_id = rule->value("categoryId", "");
        const auto category = categories.find(category_id);
        // Has the same fields as an expense entered by hand, plus the month's id. The title joins
        // the rule's name and the month, such as "Shop Rent — March 2025".
        Json expense = {{"clientId", expense_id},
                        {"categoryId", category_id},
                        {"categoryName", category != categories.end() ? Json(category->second) : Json()},
                        {"expenseDate", paid_at},
                        {"title", (*rule)["name"].get<std::string>() + " — " + period_label(month["period"])},
                        {"amountPaise", std::to_string(paise)},
                        {"amountRupees", rupees_text(paise)},
                        {"expenseType", "ONE_TIME"},
                        {"paymentMethod", method},
                        {"notes", text_or_null(body, "notes")},
                        {"recurringOccurrenceId", month["id"]},
                        {"createdBy", user_creator(db, caller.org.who.user_id)}};
        // The expense is posted before the month is marked, so if this throws, the month stays
        // open and does not claim a payment that was not recorded.
        apply_change(call, caller, "expense.create", expense_id, expense);
        month["state"] = "PAID";
        month["paidAmountPaise"] = std::to_string(paise);
        month["paidAt"] = paid_at;
        month["paymentMethod"] = method;
        month["notes"] = text_or_null(body, "notes");
        // The link that withdraw_payment follows; without it, a reopened month would leave its
        // expense in the totals.
        month["expenseId"] = expense_id;
    } else if (action == "skip") {
        // Skipping posts no expense, so the month leaves the pending list without affecting
        // profit.
        month["state"] = "SKIPPED";
    } else if (action == "reopen") {
        // Must run before the loop below erases expenseId, which it needs to find the expense.
        withdraw_payment(call, caller, month);
        month["state"] = "OPEN";
        // Clears the traces of the payment, so the month reads as unpaid and a later payment
        // starts afresh.
        for (const char* key : {"paidAmountPaise", "paidAt", "paymentMethod", "notes", "expenseId"}) month.erase(key);
        // A month whose rule is gone has no rule to be due under: it goes with the rule.
        if (!rule) {
            db.run("DELETE FROM shop_expense_months WHERE org_id = ? AND id = ?", {org, month["id"].get<std::string>()});
            return Reply::data({{"id", month["id"]}, {"deleted", true}});
        }
    } else {
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown action"};
    }
    put_month(db, org, month);
    return Reply::data(month_view(month, rule ? &*rule : nullptr, categories, today).json);
}

// ---- Profit -------------------------------------------------------------------------------

Reply profit(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    ensure_expense_tables(call.db());
    const std::string today = today_key(call);
    std::string from = today, to = today;
    // The period "today" wins over any from and to sent with it. With neither end given, the range
    // is today as well; giving only one of them is refused.
    if (param(call, "period").value_or("") != "today") {
        const auto f = param(call, "from"), t = param(call, "to");
        if (f || t) {
            if (!f || !t || !parse_day(*f) || !parse_day(*t)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid date"};
            if (*f > *t) throw ApiFailure{400, "VALIDATION_ERROR", "The start date is after the end date"};
            from = *f, to = *t;
        }
    }
    // The range ends on the last millisecond of the closing day in India. For 1970-01-01 alone it
    // would run from -19,800,000 to 66,599,999.
    const DashboardBills bills = dashboard_bills(call, caller, ist_midnight(from), ist_midnight(to) + kDayMs - 1);
    const auto categories = category_names(call.db(), caller.org.org_id);
    std::map<std::string, int64_t> by_category;
    int64_t expenses = 0;
    for (const auto& expense : live_expenses(call, caller)) {
        const std::string day = expense_day_of(expense);
        // Expenses are matched by calendar day, not by instant, so one dated by hand counts on
        // that date whenever it was entered. Undated ones are left out.
        if (day < from || day > to) continue;
        const Json row = expense_row(expense, categories);
        const int64_t paise = std::stoll(row["amountPaise"].get<std::string>());
        expenses += paise;
        // Totals are gathered by shown name, so two sources of the same category name add up to
        // one line.
        by_category[row["category"]["name"].get<std::string>()] += paise;
    }
    std::vector<std::pair<std::string, int64_t>> ranked(by_category.begin(), by_category.end());
    // The map hands the names over in alphabetical order and the sort is stable, so categories
    // with equal totals stay alphabetical.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Json list = Json::array();
    for (const auto& [name, paise] : ranked) list.push_back({{"name", name}, {"totalPaise", std::to_string(paise)}});
    // Revenue less cost of goods. Expenses come off only in the net figure, and either result can
    // be negative.
    const int64_t gross = bills.revenue_paise - bills.cost_paise;
    return Reply::data({{"from", from},
                        {"to", to},
                        {"revenuePaise", std::to_string(bills.revenue_paise)},
                        {"cogsPaise", std::to_string(bills.cost_paise)},
                        {"grossProfitPaise", std::to_string(gross)},
                        {"expensePaise", std::to_string(expenses)},
                        {"netProfitPaise", std::to_string(gross - expenses)},
                        {"expensesByCategory", list}});
}

}  // namespace

// Fills a demo shop with expenses and recurring rules placed relative to now_ms, so the sample
// data looks recent whenever it is loaded. Does nothing when the seed has no expenses object.
void seed_expense_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms) {
    const Json& demo = member(org_seed, "expenses");
    if (!demo.is_object()) return;
    // This runs outside the routes, so it has to create both sets of tables itself.
    ensure_expense_tables(db);
    ensure_sync_schema(db);
    const auto categories = category_names(db, org_id);
    std::map<std::string, std::string> by_name;
    // The seed names its categories, while expenses and rules store ids, hence the reversed map.
    for (const auto& [id, name] : categories) by_name[name] = id;
    const std::string today = sync_iso_time(now_ms + kIstOffsetMs).substr(0, 10);
    const auto day_back = [&](int days) {
        // The subtracted offset is added back, so the text reads as 10:00 in India on the wanted
        // day; only its date is kept.
        return sync_iso_time(ist_midnight(today) - days * kDayMs + kIstOffsetMs + 10 * 3'600'000).substr(0, 10);
    };
    const Json creator = [&] {
        auto row = db.row("SELECT user_id FROM members WHERE org_id = ? AND role = 'OWNER' LIMIT 1", {org_id});
        // With no owner found the creator is null, which expense_row shows as "Shop".
        return row ? user_creator(db, row->text(0)) : Json();
    }();
    for (const auto& item : member(demo, "daily")) {
        const int back = item.value("daysAgo", 0);
        const std::string day = day_back(back);
        const int64_t paise = rupees_to_paise(item["amountRupees"]);
        // Created at 11:00 in India on the expense's own day, so its creation time and expenseDate
        // agree.
        const int64_t at = ist_midnight(day) + 11 * 3'600'000;
        Json data = {{"categoryId", by_name[item.value("category", "Miscellaneous")]},
                     {"categoryName", item.value("category", "Miscellaneous")},
                     {"expenseDate", day},
                     {"title", item.value("title", "Expense")},
                     {"amountPaise", std::to_string(paise)},
                     {"amountRupees", rupees_text(paise)},
                     {"expenseType", item.value("expenseType", "DAILY")},
                     {"paymentMethod", "CASH"},
                     {"branchId", item.value("branchId", Json())},
                     {"createdBy", creator},
                     {"createdAt", sync_iso_time(at)},
                     {"orgId", org_id}};
        put_sync_doc(db, org_id, "expenses", item.value("id", ""), std::move(data), at, sync_stamp(db, now_ms));
    }
    const Day now = *parse_day(today);
    for (const auto& item : member(demo, "recurring")) {
        const int back = item.value("startMonthsAgo", 0);
        // The same zero-based month index as in make_months, so going back over a new year needs
        // no special case. From March 2025, four months back is 24302 - 4 = 24298, which is
        // November 2024.
        const int index = now.y * 12 + now.m - 1 - back;
        Json rule = {{"id", item.value("id", "")},
                     {"name", item.value("name", "")},
                     {"categoryId", by_name[item.value("category", "Miscellaneous")]},
                     {"monthlyAmountPaise", std::to_string(rupees_to_paise(item["monthlyAmountRupees"]))},
                     {"dueDay", item.value("dueDay", 1)},
                     {"startDate", day_key({index / 12, index % 12 + 1, 1})},
                     {"endDate", nullptr},
                     {"reminderDaysBefore", item.value("reminderDaysBefore", 0)},
                     {"paymentMethod", item.value("paymentMethod", "CASH")},
                     {"notes", item.value("notes", Json())},
                     {"isActive", item.value("isActive", true)}};
        // Adding the position in milliseconds gives the rules different creation times, and
        // rules_of then lists them in the seed's order. No months are made here; the first
        // overview does that.
        put_rule(db, org_id, rule, now_ms + item.value("position", 0));
    }
}

// The bracketed part of a path reaches its handler as params.at(0). The fixed "occurrences" path
// is a POST while the id patterns serve PATCH and DELETE, so the two do not compete.
void add_shop_expense_routes(Router& router) {
    router.add("GET", "/api/v1/shop/expenses", expenses_list);
    router.add("POST", "/api/v1/shop/expenses", expense_create);
    router.add("GET", "/api/v1/shop/expenses/categories", categories_list);
    router.add("POST", "/api/v1/shop/expenses/categories", category_create);
    router.add("GET", "/api/v1/shop/expenses/recurring", recurring_overview);
    router.add("POST", "/api/v1/shop/expenses/recurring", rule_create);
    router.add("POST", "/api/v1/shop/expenses/recurring/occurrences", occurrence_action);
    router.add("PATCH", "/api/v1/shop/expenses/recurring/([^/]+)", rule_update);
    router.add("DELETE", "/api/v1/shop/expenses/recurring/([^/]+)", rule_delete);
    router.add("GET", "/api/v1/shop/profit", profit);
}

}  // namespace kx::cloud::shop
