// Attendance beyond the scan: the organisation's rules applied at check-in and check-out, days
// marked by hand, the month's grid, regularity, the attendance report and the member's own month.
#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "exact_numbers.hpp"
#include "shop_attendance.hpp"
#include "sync_docs.hpp"
#include "table_pdf.hpp"

namespace kx::cloud::shop {

namespace {

// The length of one day in milliseconds. Days are stepped by adding this to a UTC midnight, so
// each step lands on the midnight of the next date.
constexpr int64_t kDayMs = 86'400'000;
// India is 5 hours 30 minutes ahead of UTC all year. The instant is shifted by this amount and
// then read as if it were UTC.
constexpr int64_t kIstOffsetMs = 19'800'000;
constexpr int64_t kEditWindowMs = 72LL * 3'600'000;
// The "@pending_review" part is what attendance_pending_review looks for, and attendance_export
// cuts off the prefix up to and including the space. Changing the wording before the colon means
// changing both.
const char* const kReviewNote = "@pending_review: short session";

// Being noreturn, it can stand as a one-line guard: code after a failed check, such as reading an
// optional, is never reached.
[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// Adds the India offset and takes the date part of the UTC text. An instant at 20:00 UTC on 1
// March is 01:30 on 2 March in India, so the result ends in "03-02".
std::string ist_day(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }

// Minutes after midnight in India of an instant.
int ist_minute_of_day(int64_t ms) {
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. A shifted value of -60,000 becomes 86,340,000, which is minute 1439, instead of
    // minute -1.
    const int64_t local = ((ms + kIstOffsetMs) % kDayMs + kDayMs) % kDayMs;
    return static_cast<int>(local / 60'000);
}

// Turns a 24-hour clock text into minutes after midnight: "9:30" gives 570. Anything that is not a
// string, does not match fully or is out of range, such as "24:00", gives nothing, and the caller
// decides whether that means a default or a rule that is off.
std::optional<int> time_of_day(const Json& value) {
    static const std::regex pattern("^(\\d{1,2}):(\\d{2})$");
    std::smatch m;
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    if (!std::regex_match(text, m, pattern)) return std::nullopt;
    const int h = std::stoi(m[1]), mi = std::stoi(m[2]);
    if (h > 23 || mi > 59) return std::nullopt;
    return h * 60 + mi;
}

// A count of minutes or rupees: its whole part, or the fallback when unreadable or negative.
int64_t whole_or(const Json& value, int64_t fallback) {
    const auto n = number_of(value);
    // Zero is accepted, and 15.9 becomes 15. The finite test has to come before the cast, because
    // converting an infinite or NaN double to an integer is undefined.
    return n && std::isfinite(*n) && *n >= 0 ? static_cast<int64_t>(std::trunc(*n)) : fallback;
}

// Reads a number as whole_or does, but an unreadable or negative value means the rule is not set.
// A stored 0 is still a real threshold of zero minutes.
std::optional<int64_t> optional_minutes(const Json& value) {
    const auto n = number_of(value);
    if (!n || !std::isfinite(*n) || *n < 0) return std::nullopt;
    return static_cast<int64_t>(std::trunc(*n));
}

// The pattern checks only the shape. Parsing the text and formatting it again checks the calendar:
// "2023-02-30" fails whether the parser refuses it or rolls it over into March, since the text
// then no longer matches.
bool valid_day(const std::string& text) {
    static const std::regex pattern("^\\d{4}-\\d{2}-\\d{2}$");
    if (!std::regex_match(text, pattern)) return false;
    const auto ms = sync_parse_time(text + "T00:00:00Z");
    return ms && sync_iso_time(*ms).substr(0, 10) == text;
}

// Gives midnight UTC of the date, not midnight in India. It is meant for counting days and turning
// them back into keys, not for comparing with punch times. Text that cannot be parsed gives 0, so
// request dates go through valid_day first.
int64_t day_ms(const std::string& day) { return sync_parse_time(day + "T00:00:00Z").value_or(0); }

// Fractions such as 2.5 are refused, not rounded. The month range matters beyond the message,
// because days_in_month uses the month as a table index.
std::pair<int, int> year_month(Call& call) {
    const auto y = number_of(param(call, "year").value_or(""));
    const auto m = number_of(param(call, "month").value_or(""));
    if (!m || *m < 1 || *m > 12 || *m != std::floor(*m)) invalid("Invalid month");
    if (!y || *y < 2000 || *y > 2100 || *y != std::floor(*y)) invalid("Invalid year");
    return {static_cast<int>(*y), static_cast<int>(*m)};
}

// The member's attendance of each day, by day key.
std::map<std::string, Json> days_of(Database& db, const std::string& org_id, const std::string& staff_id) {
    // Every attendance document of the organisation is read and then filtered by member, so a
    // caller that loops over the staff repeats the full read for each of them.
    std::map<std::string, Json> out;
    // The key is the first ten characters of the date, so a stored full timestamp still lands on
    // its day. If two documents share a day, the one read later replaces the earlier.
    for (auto& row : docs(db, org_id, "attendance"))
        if (id_of(member(row, "staffId")) == staff_id)
            if (auto date = field_text(row, "date")) out[date->substr(0, 10)] = std::move(row);
    return out;
}

// A cell is quoted only when it holds a comma, a quote or a line break, and quotes inside are
// doubled: 5" pipe becomes "5"" pipe".
void csv_cell(std::string& out, const std::string& text) {
    const bool quote = text.find_first_of(",\"\n\r") != std::string::npos;
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Rows end in a carriage return and line feed, the usual CSV line ending, and the last row gets
// one too.
void csv_row(std::string& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        csv_cell(out, cells[i]);
    }
    out += "\r\n";
}

// What the signed-in caller may do with attendance marks.
struct MarkRights {
    bool owner = false;        // decides any day at any time
    bool edit_others = false;  // changes days within the edit window
    // Covers other members' marks for today and the bulk form. It is separate from edit_others, so
    // a cashier may hold one right without the other.
    bool mark_others = false;
    // Empty when the login has no staff profile. It then equals no staff id, so without
    // mark_others such a caller can mark nobody.
    std::optional<std::string> own_staff;
};

// Rights follow the role first: the owner gets all three, other roles except the cashier get
// everything but the owner's freedom from the edit window, and a cashier gets only what the linked
// staff profile grants.
MarkRights mark_rights(Database& db, const OrgContext& org) {
    MarkRights r;
    // The left join keeps the membership row even when no staff row matches, so an unlinked login
    // still gives a result, with nulls in it.
    auto linked = db.row("SELECT m.staff_id, s.access FROM members m LEFT JOIN staff s ON s.id = m.staff_id "
                         "WHERE m.org_id = ? AND m.user_id = ?",
                         {org.org_id, org.who.user_id});
    if (linked && !linked->is_null(0)) r.own_staff = linked->text(0);
    if (org.role == "OWNER") {
        r.owner = r.edit_others = r.mark_others = true;
        return r;
    }
    if (org.role != "CASHIER") {
        r.edit_others = r.mark_others = true;
        return r;
    }
    // Parsing is told not to throw, so damaged access text does not fail the request. Each right
    // needs the JSON boolean true; a 1 or the text "true" does not grant it.
    const Json access = Json::parse(linked && !linked->is_null(1) ? linked->text(1) : "{}", nullptr, false);
    r.mark_others = member(access, "canMarkOthersAttendance") == true;
    r.edit_others = member(access, "canEditOthersAttendance") == true;
    return r;
}

// Searches the list staff_list_rows gives this caller, so an id outside that list is answered as
// not found. The row is returned by value because the list ends with this call.
Json find_staff(Call& call, const ShopCaller& caller, const std::string& staff_id) {
    for (auto& row : staff_list_rows(call, caller))
        if (row["id"] == staff_id) return row;
    throw ApiFailure{404, "NOT_FOUND", "Staff member not found"};
}

// Stores one member-day as marked by hand, under the rules of who may change what.
Json mark_day(Call& call, const ShopCaller& caller, const MarkRights& rights, const Json& staff, const std::string& date,
              const std::string& status, const Json& overtime, const Json& notes) {
    const std::string staff_id = staff["id"].get<std::string>();
    if (staff["status"] == "LEFT") invalid("Cannot mark attendance for staff who has left");
    // Dates written as YYYY-MM-DD sort as text in calendar order, so a plain string comparison is
    // enough. The joining day itself can be marked.
    if (auto joined = field_text(staff, "joinedAt"); joined && date < joined->substr(0, 10))
        invalid("Date is before staff joined");
    if (!rights.mark_others && rights.own_staff != staff_id)
        throw ApiFailure{403, "FORBIDDEN", "You may mark your own attendance only."};
    const int64_t now = call.service.now_ms();
    const std::string today = ist_day(now);
    // Today is the date in India. Marking any other day needs the edit right even if nothing is
    // stored for it yet, and that includes the caller's own days.
    if (date != today && !rights.edit_others)
        throw ApiFailure{403, "FORBIDDEN", "Only the owner or a member allowed to edit attendance can mark another day."};
    // One document per member and day. The bulk form, the photo view and the export build the same
    // id to find it, so the format must stay the same in all of them.
    const std::string id = staff_id + ":" + date;
    const auto stored = get_sync_doc(call.db(), caller.org.org_id, "attendance", id);
    // Starting from the stored record keeps its punch times, photos and other fields; only the
    // mark is laid over them.
    Json record = stored ? stored->data
                         : Json{{"staffId", staff_id}, {"date", date}, {"checkInAt", nullptr}, {"checkOutAt", nullptr}};
    // A status set by the punch rules counts as decided too, while a day waiting for review does
    // not and can be marked without the edit window.
    const bool decided = stored && !attendance_pending_review(record) && record.contains("status") && record["status"].is_string();
    if (decided && !rights.owner) {
        // The window runs from the first mark, or from the document's creation if nobody marked it
        // by hand. A day first marked on Monday at 10:00 closes on Thursday at 10:00, even if it
        // was changed on Wednesday.
        const int64_t first = time_ms(member(record, "markedAt")).value_or(stored->created_ms);
        if (!rights.edit_others)
            throw ApiFailure{403, "FORBIDDEN", "This day is already marked. Only the owner can change it."};
        if (now - first > kEditWindowMs)
            throw ApiFailure{403, "EDIT_WINDOW_CLOSED", "This day was marked more than 72 hours ago. Only the owner can change it now."};
    }
    record["id"] = id;
    record["status"] = status;
    // Only the first mark sets the time. Refreshing it on each change would keep moving the
    // 72-hour limit forward. The punch rules also read this field to leave a marked day alone.
    if (!record.contains("markedAt") || record["markedAt"].is_null()) record["markedAt"] = sync_iso_time(now);
    record["markedBy"] = caller.org.who.user_id;
    // A null overtime or note means the request did not give one, so the stored value stays. The
    // status was replaced above, so in the branch for missing notes only the note itself can still
    // flag a review.
    if (!overtime.is_null()) record["overtimeHours"] = overtime;
    if (!notes.is_null()) record["notes"] = notes;
    else if (attendance_pending_review(record)) record["notes"] = nullptr;  // deciding the day ends its review
    // An existing document keeps its creation time, because the edit window falls back on it when
    // markedAt is missing.
    put_sync_doc(call.db(), caller.org.org_id, "attendance", id, record, stored ? stored->created_ms : now,
                 sync_stamp(call.db(), now));
    return record;
}

// PENDING_REVIEW is left out on purpose of the accepted values: a request cannot set it as a
// status, while apply_check_out_rules can.
const std::vector<std::string> kMarks = {"PRESENT", "HALF_DAY", "ABSENT", "PAID_LEAVE"};

std::string checked_status(const Json& body) {
    const std::string status = field_text(body, "status").value_or("");
    if (std::find(kMarks.begin(), kMarks.end(), status) == kMarks.end())
        invalid("Status must be PRESENT, HALF_DAY, ABSENT or PAID_LEAVE");
    return status;
}

std::string checked_date(Call& call, const Json& body) {
    const Json& value = member(body, "date");
    const std::string date = value.is_string() ? value.get<std::string>() : "";
    if (!valid_day(date)) invalid("Date must be YYYY-MM-DD");
    // The future is judged by India's calendar, so shortly after midnight there the new date is
    // accepted although UTC is still on the day before.
    if (date > ist_day(call.service.now_ms())) invalid("Cannot mark attendance for a future date");
    return date;
}

Reply mark_attendance(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceMark);
    const Json& body = call.body();
    const std::string status = checked_status(body);
    const std::string date = checked_date(call, body);
    const MarkRights rights = mark_rights(call.db(), caller.org);
    // Both forms commit only at their end. In the bulk form an exception from mark_day for one
    // member leaves before the commit, so the marks are kept together or not at all.
    Transaction tx(call.db());
    if (member(body, "bulk") == true) {
        if (!rights.mark_others) throw ApiFailure{403, "FORBIDDEN", "You may mark your own attendance only."};
        // No list means all active staff, while an empty list means nobody and gives a count of 0.
        // The optional keeps these two apart.
        std::optional<std::vector<std::string>> only;
        if (member(body, "staffIds").is_array()) {
            only.emplace();
            for (const auto& id : body["staffIds"]) only->push_back(id_of(id));
        }
        int marked = 0;
        for (const auto& staff : staff_list_rows(call, caller)) {
            if (staff["status"] != "ACTIVE") continue;
            if (only && std::find(only->begin(), only->end(), staff["id"].get<std::string>()) == only->end()) continue;
            // Days someone already decided are left as they are.
            const auto day = doc(call.db(), caller.org.org_id, "attendance", staff["id"].get<std::string>() + ":" + date);
            // The markedAt test separates a person's decision from a status the punch rules wrote.
            // A day with punches only, or one waiting for review, is therefore still marked here.
            if (day && member(*day, "status").is_string() && !attendance_pending_review(*day) && time_ms(member(*day, "markedAt"))) continue;
            mark_day(call, caller, rights, staff, date, status, nullptr, nullptr);
            ++marked;
        }
        tx.commit();
        return Reply::data({{"marked", marked}});
    }
    const std::string staff_id = field_text(body, "staffId").value_or("");
    const Json staff = find_staff(call, caller, staff_id);
    Json overtime;
    // A missing or null value leaves the stored overtime alone, whereas 0 is a valid entry that
    // overwrites it.
    if (!member(body, "overtimeHours").is_null()) {
        const auto hours = number_of(body["overtimeHours"]);
        if (!hours || *hours < 0 || *hours > 24) invalid("Overtime must be between 0 and 24 hours");
        overtime = *hours;
    }
    Json notes;
    if (auto text = field_text(body, "notes")) {
        if (text->size() > 300) invalid("Notes must be at most 300 characters");
        notes = *text;
    }
    Json record = mark_day(call, caller, rights, staff, date, status, overtime, notes);
    tx.commit();
    return Reply::data(record);
}

// A day's status as the month counts it: the decided status, nothing while waiting for review,
// else the organisation's rule for unmarked days.
std::optional<std::string> counted_status(const Json* day, const std::string& policy) {
    // The review test comes first because a day in review can carry a status text of its own,
    // which would otherwise be counted. An empty result takes the day out of both sides of the
    // rate.
    if (day && attendance_pending_review(*day)) return std::nullopt;
    if (day && member(*day, "status").is_string()) return (*day)["status"].get<std::string>();
    if (policy == "PRESENT") return "PRESENT";
    if (policy == "ABSENT") return "ABSENT";
    return std::nullopt;
}

// Any unknown setting is read as EXCLUDED, so unmarked days count neither for nor against a
// member.
std::string unmarked_policy(const Json& settings) {
    const auto policy = field_text(settings, "unmarkedDayPolicy").value_or("EXCLUDED");
    return policy == "PRESENT" || policy == "ABSENT" ? policy : "EXCLUDED";
}

Reply regularity(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceView);
    int days = 99;
    if (auto text = param(call, "days")) {
        const auto n = number_of(*text);
        if (!n || *n < 1 || *n > 366) invalid("Days must be between 1 and 366");
        days = static_cast<int>(*n);
    }
    const std::string policy = unmarked_policy(organization_settings(call, caller.org.org_id));
    // Midnight UTC of India's current date, so going back in whole days gives the right keys at
    // any hour.
    const int64_t today_ms = day_ms(ist_day(call.service.now_ms()));
    std::vector<Json> rows;
    for (const auto& staff : staff_list_rows(call, caller)) {
        if (staff["status"] != "ACTIVE") continue;
        const auto marked = days_of(call.db(), caller.org.org_id, staff["id"].get<std::string>());
        // Every counted status except ABSENT adds to paid, so a half day and paid leave weigh as
        // much as a full day. From today backwards, present, in review, half day, absent, present
        // gives 4 eligible, 3 paid, a streak of 2 and a rate of 75.
        int paid = 0, eligible = 0, streak = 0;
        bool streak_open = true;
        // Newest day first, so the streak is the run that reaches today.
        for (int back = 0; back < days; ++back) {
            const std::string key = sync_iso_time(today_ms - back * kDayMs).substr(0, 10);
            // Days run backwards, so once one lies before the joining date all the remaining ones
            // do too. Without this an ABSENT policy would count them against a new member.
            if (auto joined = field_text(staff, "joinedAt"); joined && key < joined->substr(0, 10)) break;
            const auto found = marked.find(key);
            const auto status = counted_status(found == marked.end() ? nullptr : &found->second, policy);
            // An uncounted day is passed over without ending the streak.
            if (!status) continue;
            ++eligible;
            const bool counts = *status != "ABSENT";
            if (counts) ++paid;
            if (streak_open && counts) ++streak;
            if (!counts) streak_open = false;
        }
        // Prevents a division by zero in the rate, and leaves out members with no counted day.
        if (eligible == 0) continue;
        rows.push_back({{"staffId", staff["id"]},
                        {"name", staff["name"]},
                        {"roleTitle", staff["roleTitle"]},
                        {"currentStreak", streak},
                        {"attendanceRate", static_cast<int>(std::lround(100.0 * paid / eligible))},
                        {"presentDays", paid},
                        {"periodDays", eligible}});
    }
    std::vector<Json> best = rows, worst = rows;
    // The longest streak wins and the rate breaks ties, while the other list looks at the rate
    // alone. Stable sorting keeps the staff list's order among equals. In a small shop the same
    // member can appear in both lists.
    std::stable_sort(best.begin(), best.end(), [](const Json& a, const Json& b) {
        if (a["currentStreak"] != b["currentStreak"]) return a["currentStreak"].get<int>() > b["currentStreak"].get<int>();
        return a["attendanceRate"].get<int>() > b["attendanceRate"].get<int>();
    });
    std::stable_sort(worst.begin(), worst.end(),
                     [](const Json& a, const Json& b) { return a["attendanceRate"].get<int>() < b["attendanceRate"].get<int>(); });
    if (best.size() > 5) best.resize(5);
    if (worst.size() > 5) worst.resize(5);
    return Reply::data({{"days", days}, {"mostRegular", best}, {"leastRegular", worst}});
}

std::string time_label(const Json& value) {
    const auto at = time_ms(value);
    if (!at) return "";
    const int minute = ist_minute_of_day(*at);
    const int hour = minute / 60;
    char text[16];
    // Hours 0 and 12 both leave a remainder of 0 and are shown as 12: minute 5 gives "12:05 am"
    // and minute 787 gives "1:07 pm".
    std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute % 60, hour < 12 ? "am" : "pm");
    return text;
}

std::string worked_label(const Json& day) {
    const auto in = time_ms(member(day, "checkInAt")), out = time_ms(member(day, "checkOutAt"));
    if (!in || !out) return "";
    // A check-out before the check-in counts as zero, and part minutes are dropped. The label is
    // then "45m", "2h" for 120 minutes or "2h 15m" for 135.
    const int64_t minutes = std::max<int64_t>(0, *out - *in) / 60'000;
    if (minutes < 60) return std::to_string(minutes) + "m";
    return std::to_string(minutes / 60) + "h" + (minutes % 60 ? " " + std::to_string(minutes % 60) + "m" : "");
}

Reply day_photos(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceView);
    const std::string staff_id = param(call, "staffId").value_or("");
    const std::string date = param(call, "date").value_or("");
    if (!valid_day(date)) invalid("Date must be YYYY-MM-DD");
    const Json staff = find_staff(call, caller, staff_id);
    // A day without a record is read as an empty object, so the answer keeps its shape with null
    // labels and not an error.
    const Json day = doc(call.db(), caller.org.org_id, "attendance", staff_id + ":" + date).value_or(Json::object());
    // The labels below index the constant record directly, which requires the key to exist. This
    // flag guarantees that for the check-in, and the same kind of test is made for the check-out.
    const bool checked_in = time_ms(member(day, "checkInAt")).has_value();
    const Json in_photo = member(day, "checkInPhoto"), out_photo = member(day, "checkOutPhoto");
    const bool photos = in_photo.is_object() || out_photo.is_object();
    return Reply::data({{"staffName", staff["name"]},
                        {"date", date},
                        {"absentOnly", member(day, "status") == "ABSENT" && !checked_in},
                        {"checkInLabel", checked_in ? Json(time_label(day["checkInAt"])) : Json()},
                        {"checkOutLabel", time_ms(member(day, "checkOutAt")) ? Json(time_label(day["checkOutAt"])) : Json()},
                        {"durationLabel", worked_label(day).empty() ? Json() : Json(worked_label(day))},
                        {"checkInPhoto", in_photo},
                        {"checkOutPhoto", out_photo},
                        {"checkOutAt", member(day, "checkOutAt")},
                        {"noPhotoReason", photos ? Json() : Json("Not checked in via photo.")}});
}

// Takes a null pointer for a day without a record. As in counted_status, the review is tested
// before the status, since it may show only in the note.
std::string status_word(const Json* day) {
    if (!day) return "Not marked";
    if (attendance_pending_review(*day)) return "Needs owner review";
    const std::string status = field_text(*day, "status").value_or("");
    if (status == "PRESENT") return "Present";
    if (status == "HALF_DAY") return "Half day";
    if (status == "ABSENT") return "Absent";
    if (status == "PAID_LEAVE") return "Paid leave";
    return "Not marked";
}

Reply attendance_export(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceView);
    const std::string from = param(call, "from").value_or(""), to = param(call, "to").value_or("");
    if (!valid_day(from) || !valid_day(to)) invalid("Date must be YYYY-MM-DD");
    if (to < from) invalid("The end date is before the start date");
    // Bounds the loop below, which looks up one document for each listed member on each day.
    if (day_ms(to) - day_ms(from) > 366 * kDayMs) invalid("Choose at most a year");
    const std::string format = param(call, "format").value_or("csv");
    if (format != "csv" && format != "pdf") invalid("Choose the csv or pdf format");
    // Naming one member also lifts the ACTIVE filter further down, so the days of someone who has
    // left can still be exported.
    const auto only = param(call, "staffId");
    const std::vector<std::string> header = {"Date", "Staff", "Role", "Status", "Check in", "Check out", "Worked", "Notes"};
    std::vector<std::vector<std::string>> rows;
    const auto staff = staff_list_rows(call, caller);
    // Days are the outer loop, so the report is ordered by date and then by the staff list. A
    // member without a record still gets a row, with "Not marked".
    for (int64_t at = day_ms(from); at <= day_ms(to); at += kDayMs) {
        const std::string date = sync_iso_time(at).substr(0, 10);
        // The loop variable cannot be called member, as it would hide the helper of that name used
        // in the body.
        for (const auto& member_row : staff) {
            const std::string id = member_row["id"].get<std::string>();
            if (only && *only != id) continue;
            if (member_row["status"] != "ACTIVE" && !only) continue;
            const auto day = doc(call.db(), caller.org.org_id, "attendance", id + ":" + date);
            std::string notes = day ? field_text(*day, "notes").value_or("") : "";
            // The prefix is 17 characters long including its space, so "@pending_review: short
            // session" is shown as "Review: short session".
            if (notes.rfind("@pending_review: ", 0) == 0) notes = "Review: " + notes.substr(17);
            rows.push_back({date, member_row["name"].get<std::string>(),
                            member_row["roleTitle"].is_string() ? member_row["roleTitle"].get<std::string>() : "",
                            status_word(day ? &*day : nullptr), day ? time_label(member(*day, "checkInAt")) : "",
                            day ? time_label(member(*day, "checkOutAt")) : "", day ? worked_label(*day) : "", notes});
        }
    }
    const std::string name = "attendance-" + from + "-to-" + to + "." + format;
    Reply reply;
    if (format == "pdf") {
        const std::string period = from == to ? from : from + " to " + to;
        const auto org = call.db().row("SELECT name FROM organizations WHERE id = ?", {caller.org.org_id});
        reply.body = table_pdf((org ? org->text(0) + " — " : std::string()) + "Attendance · " + period, header, rows);
        reply.content_type = "application/pdf";
    } else {
        std::string text;
        csv_row(text, header);
        for (const auto& row : rows) csv_row(text, row);
        reply.body = std::move(text);
        reply.content_type = "text/csv; charset=utf-8";
    }
    reply.header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return reply;
}

Reply my_attendance(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AnyMember);
    // The staff id comes from the caller's own membership and not from the request, so this route
    // can show no other member's month.
    auto row = call.db().row("SELECT staff_id FROM members WHERE org_id = ? AND user_id = ?",
                             {caller.org.org_id, caller.org.who.user_id});
    if (!row || row->is_null(0)) throw ApiFailure{404, "NOT_LINKED", "Your login is not linked to a staff profile."};
    const auto [year, month] = year_month(call);
    const auto marked = days_of(call.db(), caller.org.org_id, row->text(0));
    Json days = Json::array();
    for (int d = 1; d <= days_in_month(year, month); ++d) {
        const auto found = marked.find(day_key(year, month, d));
        // Days without a record are left out, whereas the month grid sends them as null.
        if (found == marked.end()) continue;
        const Json& day = found->second;
        days.push_back({{"date", found->first},
                        {"status", attendance_pending_review(day) ? Json("PENDING_REVIEW") : member(day, "status")},
                        {"notes", member(day, "notes")}});
    }
    return Reply::data({{"days", days}, {"today", ist_day(call.service.now_ms())}});
}

}  // namespace

// The month must be 1 to 12, as it indexes the table. Century years are leap years only when
// divisible by 400: 2000 has a 29 February, 2100 has not.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Zero padding matters: 5 March 2024 must give "2024-03-05" to match the stored keys and to sort
// as text.
std::string day_key(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool attendance_pending_review(const Json& day) {
    if (member(day, "status") == "PENDING_REVIEW") return true;
    const auto notes = field_text(day, "notes");
    return notes && notes->find("@pending_review") != std::string::npos;
}

Reply attendance_month(Call& call, const ShopCaller& caller) {
    const auto [year, month] = year_month(call);
    Json keys = Json::array();
    // The same key list drives each member's row, so every row has one entry per day in the same
    // order and the grid's columns line up.
    for (int d = 1; d <= days_in_month(year, month); ++d) keys.push_back(day_key(year, month, d));
    Json rows = Json::array();
    for (const auto& staff : staff_list_rows(call, caller)) {
        if (staff["status"] != "ACTIVE") continue;
        const auto marked = days_of(call.db(), caller.org.org_id, staff["id"].get<std::string>());
        Json days = Json::array();
        for (const auto& key : keys) {
            const auto found = marked.find(key.get<std::string>());
            days.push_back({{"date", key}, {"attendance", found == marked.end() ? Json() : found->second}});
        }
        rows.push_back({{"staff", staff}, {"days", days}});
    }
    return Reply::data({{"dayKeys", keys}, {"rows", rows}});
}

// A missing or damaged block leaves the struct's own defaults, and a damaged value inside a block
// falls back to the number given here. The two sets of defaults must be kept equal.
AttendanceRules read_attendance_rules(const Json& settings) {
    AttendanceRules r;
    const Json& shift = member(settings, "attendanceShiftRules");
    if (shift.is_object()) {
        r.shift_enabled = member(shift, "enabled") == true;
        r.shift_start = time_of_day(member(shift, "shiftStartTime")).value_or(9 * 60);
        r.grace_minutes = whole_or(member(shift, "gracePeriodMinutes"), 15);
        r.late_fee_rupees = whole_or(member(shift, "lateDeductionRupees"), 0);
        r.half_day_after = optional_minutes(member(shift, "halfDayAfterMinutes"));
    }
    const Json& duration = member(settings, "attendanceDurationRules");
    if (duration.is_object()) {
        r.min_present = whole_or(member(duration, "minPresentMinutes"), 480);
        r.min_half = whole_or(member(duration, "minHalfDayMinutes"), 240);
        // Anything but an explicit false keeps the review on, while the shift rules above need an
        // explicit true to be on.
        r.review_short = member(duration, "shortSessionRequiresReview") != false;
        r.early_leave_cutoff = time_of_day(member(duration, "earlyLeaveCutoffTime"));
        r.overtime_after = optional_minutes(member(duration, "overtimeAfterMinutes"));
    }
    return r;
}

void apply_check_in_rules(const AttendanceRules& rules, Json& record, int64_t at_ms) {
    // A day someone marked by hand keeps its mark; the punch only adds its times.
    if (time_ms(member(record, "markedAt"))) return;
    // Set before the shift test, so with the shift rules off a check-in at any hour counts as
    // present and not late. The record is changed in place; storing it is left to the caller.
    record["status"] = "PRESENT";
    record["late"] = false;
    if (!rules.shift_enabled) return;
    const int minute = ist_minute_of_day(at_ms);
    // The half day is tested first, because such a minute is past the grace period as well. With a
    // 9:00 start, 15 minutes of grace and a half day after 120, 9:15 is on time, 9:16 is late and
    // 11:00 is a half day.
    if (rules.half_day_after && minute >= rules.shift_start + *rules.half_day_after) {
        // Very late: half the day's wage instead of the flat fee.
        record["status"] = "HALF_DAY";
        // Remembered for the check-out, which works the status out afresh and would otherwise lose
        // it.
        record["lateHalfDay"] = true;
    } else if (minute > rules.shift_start + rules.grace_minutes) {
        record["late"] = true;
    }
}

void apply_check_out_rules(const AttendanceRules& rules, Json& record) {
    const auto in = time_ms(member(record, "checkInAt")), out = time_ms(member(record, "checkOutAt"));
    // Without both times there is nothing to measure, and a day marked by hand keeps its mark;
    // neither case writes worked minutes or overtime.
    if (!in || !out || time_ms(member(record, "markedAt"))) return;
    const int64_t worked = std::max<int64_t>(0, *out - *in) / 60'000;
    std::string status;
    Json notes = member(record, "notes");
    // With the default limits, 500 minutes is present. Below 480, a configured cutoff decides by
    // the leaving time alone and the half-day minimum is not consulted. Without a cutoff, 300
    // minutes is a half day, and 100 goes to review, or is absent if reviews are off.
    if (worked >= rules.min_present) status = "PRESENT";
    else if (rules.early_leave_cutoff) status = ist_minute_of_day(*out) < *rules.early_leave_cutoff ? "ABSENT" : "HALF_DAY";
    else if (worked >= rules.min_half) status = "HALF_DAY";
    else if (rules.review_short) {
        status = "PENDING_REVIEW";
        notes = kReviewNote;
    } else status = "ABSENT";
    // Working the full hours does not undo a very late arrival: the day stays a half day.
    if (status == "PRESENT" && member(record, "lateHalfDay") == true) status = "HALF_DAY";
    record["status"] = status;
    record["notes"] = notes;
    record["workedMinutes"] = worked;
    // Without a threshold of its own, overtime starts at the minimum for a full day: 540 minutes
    // worked against 480 gives 60. Working less gives 0, never a negative number.
    const int64_t after = rules.overtime_after.value_or(rules.min_present);
    record["overtimeMinutes"] = std::max<int64_t>(0, worked - after);
}

void add_shop_attendance_routes(Router& router) {
    router.add("POST", "/api/v1/staff/attendance", mark_attendance);
    router.add("GET", "/api/v1/staff/attendance/regularity", regularity);
    router.add("GET", "/api/v1/staff/attendance/day-photos", day_photos);
    router.add("GET", "/api/v1/staff/attendance/export", attendance_export);
    router.add("GET", "/api/v1/staff/me/attendance", my_attendance);
    add_shop_payroll_routes(router);
    add_shop_photo_attendance_routes(router);
}

}  // namespace kx::cloud::shop
