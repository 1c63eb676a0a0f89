/*
 * Drives the staff attendance, advance, payroll and photo check-in routes over HTTP against a demo
 * shop and checks the answers. Most tests sign in as the owner or the cashier, write attendance or
 * staff records straight into the shop through a test route, call the public route, then read the
 * result back through another route. March 2025 serves as the fixed month for exact figures, while
 * rules about today and yesterday use dates computed from the real clock in Indian time. Tests
 * that move the service clock set its offset back to zero before they end.
 */
#include <chrono>
#include <cmath>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// These ids must match members of the demo shop, since tests find rows by them. Priya is the
// member behind the cashier's sign-in. Meena belongs to another branch, which is why the cashier
// gets 404 for her but 403 for Arjun.
constexpr const char* kPriya = "d67799ca-a88c-4009-983e-03f529f7c4df";
constexpr const char* kMeena = "acc741d8-7316-4257-ba77-2bc9e8fb2ddd";
constexpr const char* kRavi = "5b7f2c1e-3d4a-4e8b-9c6f-0a1b2c3d4e51";
constexpr const char* kArjun = "5b1f0c2e-3a41-4c8e-9d1a-6f2b7c8e9a01";  // of the cashier's own branch

// Zero padding matters: the result is used as the date field and as the tail of record ids, and
// the routes refuse a date such as 2025-3-1.
std::string day_of(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Today in India as "YYYY-MM-DD", with the day's number of milliseconds since the epoch.
std::string ist_today() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // 19,800 seconds are 5 h 30 min, India's offset from UTC. Shifting the instant first and then
    // splitting it as UTC gives the Indian date whatever the host's time zone: 20:00 UTC on 1
    // March becomes 01:30 on 2 March.
    const std::time_t local = static_cast<std::time_t>(now + 19'800);
    std::tm tm{};
    gmtime_r(&local, &tm);
    return day_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// An instant `minutes` ago as ISO text.
std::string iso_minutes_ago(int minutes) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::time_t t = static_cast<std::time_t>(now - minutes * 60LL);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return text;
}

// The day number may drop to zero or below, and timegm carries it into the earlier month or year.
// For 2025-03-01 and back = 1 the day becomes 0, which comes out as 2025-02-28. The input must be
// in YYYY-MM-DD form because the parts are cut out by position.
std::string days_before(const std::string& day, int back) {
    std::tm tm{};
    tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(day.substr(8, 2)) - back;
    const std::time_t t = timegm(&tm);
    gmtime_r(&t, &tm);
    return day_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Keeps the sign-in, seeding and payroll lookups that the tests below share.
class AttendanceRoutesTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    Answer patch(const std::string& path, const nlohmann::json& body, const httplib::Headers& who) {
        return send("PATCH", path, body, who);
    }
    // Records go in through a test route and so skip the checks made when attendance is marked.
    // The return type has to be void for ASSERT_EQ; a failed assertion leaves this helper only,
    // and the calling test carries on.
    void seed(const nlohmann::json& records) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", records}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
    // A member's wage terms written over the demo's.
    nlohmann::json wage_doc(const char* id, const char* name, const char* wage_paise, const char* period) {
        // Wages are whole paise written as text, so ₹20,000 a month is "2000000". No commission is
        // set, which keeps the expected pay a matter of attendance and advances alone.
        return {{"id", id},          {"name", name},         {"roleKey", "SALES_STAFF"}, {"roleTitle", "Sales Staff"},
                {"wagePaise", wage_paise}, {"wagePeriod", period}, {"commissionType", "NONE"}, {"status", "ACTIVE"},
                {"joinedAt", "2024-01-01"}};
    }
    // Days of March 2025 for one member: `n` days of each status from the 1st on.
    nlohmann::json march(const char* staff, std::vector<std::pair<const char*, int>> runs) {
        // The day counter runs on across the runs: {PRESENT, 3}, {ABSENT, 1} fills 1 to 3 March as
        // present and the 4th as absent. The counts must not add up to more than 31, or dates that
        // do not exist are produced. Each id is the member and the date, so a later seed can
        // address the same day.
        nlohmann::json out = nlohmann::json::array();
        int day = 1;
        for (const auto& [status, n] : runs)
            for (int i = 0; i < n; ++i, ++day)
                out.push_back({{"id", std::string(staff) + ":" + day_of(2025, 3, day)},
                               {"staffId", staff},
                               {"date", day_of(2025, 3, day)},
                               {"status", status},
                               {"checkInAt", nullptr},
                               {"checkOutAt", nullptr}});
        return out;
    }
    // Generates payroll for the whole shop and month, then picks one member's row from the answer.
    // Tests call it repeatedly for one month, so generating again must also answer 201. EXPECT is
    // used because the function returns a value; a missing member is recorded as a failure and
    // yields an empty object.
    nlohmann::json payroll_of(const std::string& staff_id, int year, int month, const httplib::Headers& who) {
        const Answer made = post("/api/v1/staff/payroll", {{"year", year}, {"month", month}}, who);
        EXPECT_EQ(made.status, 201) << made.body;
        for (const auto& row : made.data())
            if (row["staff"]["id"] == staff_id) return row;
        ADD_FAILURE() << "no payroll for " << staff_id << ": " << made.body;
        return nlohmann::json::object();
    }
    // The salary expenses of one member (the demo's paid month posted one of its own).
    size_t salary_expenses(const httplib::Headers& who, const std::string& name = "Meena Joshi") {
        // Counts only among the rows of this one answer, matching the category and the start of
        // the title. The name is part of the match because the demo already holds a salary expense
        // for Priya.
        const Answer list = get("/api/v1/shop/expenses?limit=100", who);
        EXPECT_EQ(list.status, 200) << list.body;
        size_t n = 0;
        for (const auto& row : list.data()["items"])
            if (row["category"]["name"] == "Salary" && row["title"].get<std::string>().starts_with("Salary — " + name)) ++n;
        return n;
    }
};

// Covers the default limits first, then rules that override them. With the defaults, 480 minutes
// make a full day, 300 a half day, and 10 leave the day for the owner to decide.
TEST_F(AttendanceRoutesTest, CheckOutDecidesTheDayByTheMinutesWorked) {
    const struct {
        nlohmann::json rules;
        int worked_minutes;
        const char* status;
    } cases[] = {
        {nlohmann::json::object(), 480, "PRESENT"},
        {nlohmann::json::object(), 300, "HALF_DAY"},
        {nlohmann::json::object(), 10, "PENDING_REVIEW"},
        {{{"shortSessionRequiresReview", false}}, 10, "ABSENT"},
        // An early-leave cut-off decides between absent and half without enough for a full day.
        {{{"earlyLeaveCutoffTime", "23:59"}}, 300, "ABSENT"},
        {{{"earlyLeaveCutoffTime", "00:00"}}, 10, "HALF_DAY"},
    };
    // The two cut-off cases are picked so that the hour of the run hardly matters: nearly any
    // check-out comes before 23:59, and none comes before 00:00. The cut-off turns the 300
    // minutes, a half day by default, into an absence, and the 10 minutes, otherwise sent for
    // review, into a half day.
    for (const auto& c : cases) {
        SetUp();  // a fresh shop, and so a fresh sign-in
        const auto as_owner = owner();
        // The rules must be stored before the scan, as the check-out is what applies them. An
        // empty object leaves the defaults in force.
        ASSERT_EQ(patch("/api/v1/organizations", {{"settings", {{"attendanceDurationRules", c.rules}}}}, as_owner).status, 200);
        // The member checked in the minutes worked ago, and checks out now.
        seed({{"attendance", {{{"id", std::string(kMeena) + ":" + ist_today()}, {"staffId", kMeena}, {"date", ist_today()},
                               {"status", "PRESENT"}, {"late", false}, {"checkInAt", iso_minutes_ago(c.worked_minutes)},
                               {"checkOutAt", nullptr}}}}});
        // The scan finds an open check-in for today, so it is read as a check-out; confirmCheckout
        // spares the extra confirmation step.
        const Answer out = post("/api/v1/staff/attendance/scan", {{"barcode", "SA-MEENA02"}, {"confirmCheckout", true}}, as_owner);
        ASSERT_EQ(out.status, 200) << out.body;
        ASSERT_EQ(out.data()["action"], "CHECKED_OUT") << out.body;
        const Answer day = get("/api/v1/staff/attendance?board=today", as_owner);
        // Stays null if Meena is not on the board, and the status comparison below then fails
        // instead of passing unnoticed.
        nlohmann::json record;
        for (const auto& row : day.data())
            if (row["staff"]["id"] == kMeena) record = row["attendance"];
        EXPECT_EQ(record["status"], c.status) << c.rules << " " << c.worked_minutes;
        if (std::string(c.status) == "PENDING_REVIEW") EXPECT_EQ(record["notes"], "@pending_review: short session");
    }
}

TEST_F(AttendanceRoutesTest, MarkingFollowsTheRequestRulesAndWhoMayChangeADecidedDay) {
    const auto as_owner = owner();
    const std::string today = ist_today();
    const struct {
        nlohmann::json body;
        const char* message;
    } refused[] = {
        {{{"staffId", kMeena}, {"status", "PRESENT"}, {"date", "2025-3-1"}}, "Date must be YYYY-MM-DD"},
        {{{"staffId", kMeena}, {"status", "LATE"}, {"date", today}}, "Status must be PRESENT, HALF_DAY, ABSENT or PAID_LEAVE"},
        {{{"staffId", kMeena}, {"status", "PRESENT"}, {"date", "2099-01-01"}}, "Cannot mark attendance for a future date"},
        {{{"staffId", kMeena}, {"status", "PRESENT"}, {"date", today}, {"overtimeHours", 25}}, "Overtime must be between 0 and 24 hours"},
        {{{"staffId", kMeena}, {"status", "PRESENT"}, {"date", today}, {"notes", std::string(301, 'x')}}, "Notes must be at most 300 characters"},
        {{{"staffId", kMeena}, {"status", "PRESENT"}, {"date", "2020-01-01"}}, "Date is before staff joined"},
    };
    // Each body breaks one rule and is otherwise in order, so the message shows which rule refused
    // it. The limits are tested just past the edge: 25 hours against 24, and 301 characters
    // against 300.
    for (const auto& c : refused) {
        const Answer a = post("/api/v1/staff/attendance", c.body, as_owner);
        EXPECT_EQ(a.status, 400) << c.body;
        EXPECT_EQ(a.error()["message"], c.message) << a.body;
    }
    // The cashier (Priya) marks herself today, not yesterday, not someone else; a decided day is
    // hers no more.
    const auto as_cashier = cashier();
    // This must come first: it decides the day, and the next request is refused because the day is
    // already decided.
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kPriya}, {"status", "PRESENT"}, {"date", today}}, as_cashier).status, 200);
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kPriya}, {"status", "ABSENT"}, {"date", today}}, as_cashier).status, 403);
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kPriya}, {"status", "PRESENT"}, {"date", days_before(today, 1)}}, as_cashier).status, 403);
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kArjun}, {"status", "PRESENT"}, {"date", today}}, as_cashier).status, 403);
    // A member of another branch is not the cashier's to see.
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kMeena}, {"status", "PRESENT"}, {"date", today}}, as_cashier).status, 404);
    // The owner changes it at any time.
    const Answer changed = post("/api/v1/staff/attendance", {{"staffId", kPriya}, {"status", "HALF_DAY"}, {"date", today}}, as_owner);
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(changed.data()["status"], "HALF_DAY");
}

// Marks at hour 0, then edits at 71 and 73 hours, one on each side of the 72-hour limit.
TEST_F(AttendanceRoutesTest, EditingOthersIsOpenFor72HoursAfterTheFirstMarking) {
    const auto as_owner = owner();
    // The cashier's designation may edit others' days.
    ASSERT_EQ(patch("/api/v1/staff/login-access-roles",
                    {{"roles", {{"CASHIER", {{"canBill", true}, {"canViewOwnAttendance", true}, {"canMarkAttendance", true},
                                             {"canMarkOthersAttendance", true}, {"canEditOthersAttendance", true}}}}}},
                    as_owner)
                  .status,
              200);
    const auto as_cashier = cashier();
    // Worked out once from the real clock, before the service clock is moved, so that all the
    // requests below speak of the same day.
    const std::string day = days_before(ist_today(), 1);
    ASSERT_EQ(post("/api/v1/staff/attendance", {{"staffId", kArjun}, {"status", "PRESENT"}, {"date", day}}, as_cashier).status, 200);
    // Sessions are signed in afresh after each move of the clock.
    put_settings({{"clockOffsetSec", 71 * 3600}});
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kArjun}, {"status", "HALF_DAY"}, {"date", day}}, cashier()).status, 200);
    // The window runs from the first marking, not the latest change.
    put_settings({{"clockOffsetSec", 73 * 3600}});
    // The last change is only two hours old by now, so a window counted from it would still be
    // open. The refusal shows that it is counted from the first marking.
    const Answer late = post("/api/v1/staff/attendance", {{"staffId", kArjun}, {"status", "ABSENT"}, {"date", day}}, cashier());
    EXPECT_EQ(late.status, 403) << late.body;
    EXPECT_EQ(late.error()["code"], "EDIT_WINDOW_CLOSED");
    // The window does not bind the owner, who makes the very change the cashier was just refused.
    EXPECT_EQ(post("/api/v1/staff/attendance", {{"staffId", kArjun}, {"status", "ABSENT"}, {"date", day}}, owner()).status, 200);
    // Takes the offset back so that it does not outlast the test. The checks made since the clock
    // was moved are EXPECTs, so a failed one does not skip this line.
    put_settings({{"clockOffsetSec", 0}});
}

TEST_F(AttendanceRoutesTest, TheMonthGridRegularityAndTheOwnMonthReadTheSameDays) {
    const auto as_owner = owner();
    // Fills 1 to 7 March: three present, the 4th absent, the 5th and 6th present, the 7th waiting
    // for review. The rest of the month has no record.
    seed({{"attendance", march(kMeena, {{"PRESENT", 3}, {"ABSENT", 1}, {"PRESENT", 2}, {"PENDING_REVIEW", 1}})}});
    const Answer grid = get("/api/v1/staff/attendance?year=2025&month=3", as_owner);
    ASSERT_EQ(grid.status, 200) << grid.body;
    // The grid has a key for every day of the month, recorded or not. Index 3 below is therefore 4
    // March, and index 10 is 11 March, whose attendance is null.
    EXPECT_EQ(grid.data()["dayKeys"].size(), 31u);
    bool found = false;
    for (const auto& row : grid.data()["rows"]) {
        if (row["staff"]["id"] != kMeena) continue;
        found = true;
        EXPECT_EQ(row["days"][0]["attendance"]["status"], "PRESENT");
        EXPECT_EQ(row["days"][3]["attendance"]["status"], "ABSENT");
        EXPECT_TRUE(row["days"][10]["attendance"].is_null());
    }
    // Without this check the test would pass if Meena's row were missing, since the loop would
    // then compare nothing.
    EXPECT_TRUE(found);
    EXPECT_EQ(get("/api/v1/staff/attendance?year=2025&month=13", as_owner).error()["message"], "Invalid month");
    const Answer csv = get("/api/v1/staff/attendance/export?from=2025-03-01&to=2025-03-02&format=csv&staffId=" + std::string(kMeena), as_owner);
    ASSERT_EQ(csv.status, 200) << csv.body;
    EXPECT_NE(csv.body.find("2025-03-01,Meena Joshi,Sales Staff,Present"), std::string::npos) << csv.body;
    EXPECT_NE(csv.header("Content-Disposition").find("attendance-2025-03-01-to-2025-03-02.csv"), std::string::npos);

    // Regularity over the last days: today, yesterday present; the day before absent.
    const std::string today = ist_today();
    nlohmann::json recent = nlohmann::json::array();
    // The index is the number of days back: today present, yesterday a half day, then an absence,
    // then paid leave.
    const char* statuses[] = {"PRESENT", "HALF_DAY", "ABSENT", "PAID_LEAVE"};
    for (int back = 0; back < 4; ++back)
        recent.push_back({{"id", std::string(kRavi) + ":" + days_before(today, back)},
                          {"staffId", kRavi},
                          {"date", days_before(today, back)},
                          {"status", statuses[back]}});
    seed({{"attendance", recent}});
    const Answer regular = get("/api/v1/staff/attendance/regularity?days=10", as_owner);
    ASSERT_EQ(regular.status, 200) << regular.body;
    nlohmann::json ravi;
    for (const auto& row : regular.data()["mostRegular"])
        if (row["staffId"] == kRavi) ravi = row;
    // The streak counts back from today and takes the half day as attended, so it is 2 when the
    // absence ends it. Half day and paid leave each count as one present day, giving 3 of 4, or 75
    // percent. The period is 4 although 10 days were asked for, because only recorded days count.
    EXPECT_EQ(ravi["currentStreak"], 2) << regular.body;
    EXPECT_EQ(ravi["attendanceRate"], 75);
    EXPECT_EQ(ravi["presentDays"], 3);
    EXPECT_EQ(ravi["periodDays"], 4);

    // Priya's own month.
    seed({{"attendance", march(kPriya, {{"PRESENT", 1}, {"PENDING_REVIEW", 1}})}});
    const Answer mine = get("/api/v1/staff/me/attendance?year=2025&month=3", cashier());
    ASSERT_EQ(mine.status, 200) << mine.body;
    // Unlike the grid, the member's own month lists only the days that have a record.
    ASSERT_EQ(mine.data()["days"].size(), 2u);
    EXPECT_EQ(mine.data()["days"][1]["status"], "PENDING_REVIEW");
    // The answer names the current Indian date even when a past month is asked for.
    EXPECT_EQ(mine.data()["today"], today);
}

TEST_F(AttendanceRoutesTest, PayrollIsExactToThePaisaAndRecoversTheAdvance) {
    const auto as_owner = owner();
    // Meena earns ₹20,000 a month and Ravi ₹600 a day, so both ways of working out pay are
    // covered. Her runs fill all 31 days: 22 + 2 + 1 + 6.
    seed({{"staff", {wage_doc(kMeena, "Meena Joshi", "2000000", "MONTHLY"), wage_doc(kRavi, "Ravi Kumar", "60000", "DAILY")}},
          {"attendance", march(kMeena, {{"PRESENT", 22}, {"HALF_DAY", 2}, {"PAID_LEAVE", 1}, {"ABSENT", 6}})}});
    seed({{"attendance", march(kRavi, {{"HALF_DAY", 3}, {"PENDING_REVIEW", 2}})}});
    const Answer advance = post("/api/v1/staff/advances",
                                {{"staffId", kMeena}, {"amountRupees", 500}, {"notes", "Medical bill"}, {"paymentMethod", "CASH"}}, as_owner);
    ASSERT_EQ(advance.status, 201) << advance.body;
    EXPECT_EQ(post("/api/v1/staff/advances", {{"staffId", kMeena}}, as_owner).error()["message"], "Select staff and enter amount");

    // The advance has to exist before this call, as generating the month is what puts the
    // deduction in the draft.
    const nlohmann::json meena = payroll_of(kMeena, 2025, 3, as_owner);
    EXPECT_EQ(meena["workingDays"], 31);
    EXPECT_EQ(meena["presentDays"], 22);
    // The 48 and 62 are half days: 22 present and 1 paid leave make 46, two half days add 2, and
    // 31 days make 62. 2,000,000 × 48 ÷ 62 = 1,548,387.09, which rounds to 1,548,387 paise. Taking
    // off the ₹500 advance leaves 1,498,387.
    EXPECT_EQ(meena["basePaise"], "1548387");  // ₹20,000 × 48 ÷ 62, half up: ₹15,483.87
    EXPECT_EQ(meena["advanceDeductionPaise"], "50000");
    EXPECT_EQ(meena["calculatedPaise"], "1498387");
    EXPECT_EQ(meena["finalAmountPaise"], "1498387");
    EXPECT_EQ(meena["status"], "DRAFT");
    const nlohmann::json ravi = payroll_of(kRavi, 2025, 3, as_owner);
    EXPECT_EQ(ravi["basePaise"], "90000");  // three half days at ₹600 a day; pending days count nowhere
    EXPECT_EQ(ravi["halfDays"], 3);

    // An adjustment keeps the calculated figure and moves the final amount.
    const std::string id = meena["id"];
    const Answer saved = patch("/api/v1/staff/payroll", {{"payrollId", id}, {"finalAmountRupees", "15000"}, {"notes", "Diwali"}}, as_owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // 1,500,000 − 1,498,387 = 1,613 paise, the amount added by hand to the calculated pay.
    EXPECT_EQ(saved.data()["adjustmentPaise"], "1613");
    EXPECT_EQ(patch("/api/v1/staff/payroll", {{"payrollId", id}, {"finalAmountRupees", -1}}, as_owner).status, 400);

    // Paying twice, or pay – reopen – pay, posts one salary expense.
    ASSERT_EQ(patch("/api/v1/staff/payroll", {{"payrollId", id}, {"status", "PAID"}}, as_owner).status, 200);
    ASSERT_EQ(patch("/api/v1/staff/payroll", {{"payrollId", id}, {"status", "PAID"}}, as_owner).status, 200);
    EXPECT_EQ(salary_expenses(as_owner), 1u);
    // Paying the month settles the advance, so it is no longer listed as open; until then the
    // draft only plans the deduction.
    const Answer open = get("/api/v1/staff/advances?staffId=" + std::string(kMeena) + "&status=OPEN", as_owner);
    EXPECT_EQ(open.data().size(), 0u) << open.body;
    const Answer locked = patch("/api/v1/staff/payroll", {{"payrollId", id}, {"finalAmountRupees", "1"}}, as_owner);
    EXPECT_EQ(locked.status, 409);
    EXPECT_EQ(locked.error()["message"], "Paid payroll is locked. Reopen as draft to edit amounts.");
    // A change of attendance under the paid record is reported, not applied.
    seed({{"attendance", {{{"id", std::string(kMeena) + ":2025-03-31"}, {"staffId", kMeena}, {"date", "2025-03-31"}, {"status", "PRESENT"}}}}});
    const Answer drift = get("/api/v1/staff/payroll/" + id, as_owner);
    EXPECT_EQ(drift.data()["calculatedPaise"], "1498387");
    // 31 March was absent and is now present, so the half days rise from 48 to 50: 2,000,000 × 50
    // ÷ 62 = 1,612,903 after rounding, less 50,000 is 1,562,903. The stored figure stays at
    // 1,498,387.
    EXPECT_EQ(drift.data()["driftCalculatedPaise"], "1562903") << drift.body;

    // Reopening undoes both effects of paying: the salary expense goes and the advance is open
    // again. Paying once more must then post exactly one expense.
    const Answer reopened = patch("/api/v1/staff/payroll", {{"payrollId", id}, {"status", "DRAFT"}}, as_owner);
    ASSERT_EQ(reopened.status, 200) << reopened.body;
    EXPECT_EQ(salary_expenses(as_owner), 0u);
    EXPECT_EQ(get("/api/v1/staff/advances?staffId=" + std::string(kMeena) + "&status=OPEN", as_owner).data().size(), 1u);
    ASSERT_EQ(patch("/api/v1/staff/payroll", {{"payrollId", id}, {"status", "PAID"}}, as_owner).status, 200);
    EXPECT_EQ(salary_expenses(as_owner), 1u);

    const Answer csv = get("/api/v1/staff/payroll/export?year=2025&month=3&format=csv", as_owner);
    ASSERT_EQ(csv.status, 200);
    EXPECT_NE(csv.header("Content-Disposition").find("payroll-2025-03.csv"), std::string::npos);
    // No present days, three half days, two zero counts, 31 working days and ₹900.00. The two days
    // waiting for review appear in none of the counts.
    EXPECT_NE(csv.body.find("Ravi Kumar,Sales Staff,0,3,0,0,31,900.00"), std::string::npos) << csv.body;
    // Payroll is the owner's and the accountant's.
    EXPECT_EQ(get("/api/v1/staff/payroll?year=2025&month=3", cashier()).status, 403);
    EXPECT_EQ(get("/api/v1/staff/payroll/nope", as_owner).error()["message"], "Payroll row not found");
}

// The demo's last month: a day waiting for review, Ravi's open advance, Priya's month paid.
TEST_F(AttendanceRoutesTest, TheDemoShopHasLastMonthsDaysAnAdvanceAndAPaidMonth) {
    const auto as_owner = owner();
    const std::string today = ist_today();
    // In January the month comes out as 0, and the next line turns it into December of the year
    // before: 2025-01 gives 2024-12.
    int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2)) - 1;
    if (month == 0) month = 12, --year;
    const Answer listed = get("/api/v1/staff/payroll?year=" + std::to_string(year) + "&month=" + std::to_string(month), as_owner);
    ASSERT_EQ(listed.status, 200) << listed.body;
    // Read before anything is generated, so the single row is the paid month that came with the
    // demo.
    ASSERT_EQ(listed.data().size(), 1u) << listed.body;
    const nlohmann::json paid = listed.data()[0];
    EXPECT_EQ(paid["staff"]["name"], "Priya Verma");
    EXPECT_EQ(paid["status"], "PAID");
    EXPECT_EQ(salary_expenses(as_owner, "Priya Verma"), 1u);

    // Generating the month leaves the paid record as it was; Ravi's pay recovers the ₹500.
    const nlohmann::json priya = payroll_of(kPriya, year, month, as_owner);
    // Generating again must not touch a paid record, neither its status nor its final amount.
    EXPECT_EQ(priya["status"], "PAID");
    EXPECT_EQ(priya["finalAmountPaise"], paid["finalAmountPaise"]);
    const nlohmann::json ravi = payroll_of(kRavi, year, month, as_owner);
    EXPECT_EQ(ravi["advanceDeductionPaise"], "50000") << ravi.dump();
    const Answer open = get("/api/v1/staff/advances?staffId=" + std::string(kRavi) + "&status=OPEN", as_owner);
    // Ravi's row is only generated, not paid, so the advance is still open although the draft
    // already deducts it.
    ASSERT_EQ(open.data().size(), 1u) << open.body;
    EXPECT_EQ(open.data()[0]["amountPaise"], "50000");
    // Meena's short session waits for the owner and is paid nowhere until decided.
    const nlohmann::json meena = payroll_of(kMeena, year, month, as_owner);
    const Answer grid = get("/api/v1/staff/attendance?year=" + std::to_string(year) + "&month=" + std::to_string(month), as_owner);
    // Counts over all members of the grid, so exactly one day in the whole month may be waiting
    // for review.
    int pending = 0;
    for (const auto& row : grid.data()["rows"])
        for (const auto& day : row["days"])
            if (day["attendance"].is_object() && day["attendance"]["status"] == "PENDING_REVIEW") ++pending;
    EXPECT_EQ(pending, 1) << grid.body;
    const int counted = meena["presentDays"].get<int>() + meena["halfDays"].get<int>() + meena["absentDays"].get<int>() +
                        meena["paidLeaveDays"].get<int>();
    // Meena's days add up to one less than the working days, because the day waiting for review
    // falls into none of the four counts.
    EXPECT_EQ(counted, meena["workingDays"].get<int>() - 1);
}

// Both reports are also A4 PDF pages; any other format is refused.
TEST_F(AttendanceRoutesTest, TheReportsComeAsPdfToo) {
    const auto as_owner = owner();
    seed({{"attendance", march(kMeena, {{"PRESENT", 2}})}});
    // The payroll export reads a generated month, so the month is generated before the reports are
    // fetched.
    ASSERT_EQ(post("/api/v1/staff/payroll", {{"year", 2025}, {"month", 3}}, as_owner).status, 201);
    struct Case {
        std::string path, name;
    };
    for (const Case& c : {Case{"/api/v1/staff/attendance/export?from=2025-03-01&to=2025-03-02&format=pdf", "attendance-2025-03-01-to-2025-03-02.pdf"},
                          Case{"/api/v1/staff/payroll/export?year=2025&month=3&format=pdf", "payroll-2025-03.pdf"}}) {
        const Answer pdf = get(c.path, as_owner);
        ASSERT_EQ(pdf.status, 200) << c.path << pdf.body;
        EXPECT_TRUE(pdf.body.starts_with("%PDF-")) << c.path;
        EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
        EXPECT_NE(pdf.header("Content-Disposition").find(c.name), std::string::npos) << c.path;
        // Derived from the path that just worked, so the format is the only difference. The 10 is
        // the length of "format=pdf".
        std::string wrong = c.path;
        wrong.replace(wrong.find("format=pdf"), 10, "format=xls");
        EXPECT_EQ(get(wrong, as_owner).error()["message"], "Choose the csv or pdf format");
    }
}

TEST_F(AttendanceRoutesTest, TheHealthClockFollowsTheTestOffset) {
    // Taken from the real clock, which the offset does not move, so the difference below measures
    // the offset itself.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    put_settings({{"clockOffsetSec", 90}});
    const Answer health = get("/api/v1/health");
    // Set back before the first ASSERT, so a failed answer cannot leave the clock shifted.
    put_settings({{"clockOffsetSec", 0}});
    ASSERT_EQ(health.status, 200) << health.body;
    const std::string stamp = health.data()["timestamp"];
    std::tm tm{};
    // The first 19 characters are the date and time down to the second; the fraction is dropped
    // and timegm reads the rest as UTC.
    strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    const long long at = static_cast<long long>(timegm(&tm)) * 1000;
    // Cutting the fraction can lose up to 999 ms, so 90 seconds may show as about 89,001 ms. The
    // upper bound leaves five seconds for the requests.
    EXPECT_GE(at - before, 88'000);
    EXPECT_LE(at - before, 95'000);
}

TEST_F(AttendanceRoutesTest, APhotoPunchNeedsTheServiceClockAPlausiblePlaceAndTheFence) {
    const auto as_owner = owner();
    // The centre of the fence; each punch below is placed at a distance due north of it.
    constexpr double kLat = 26.9124, kLng = 75.7873;
    ASSERT_EQ(patch("/api/v1/organizations",
                    {{"settings", {{"attendancePhotoGeo", {{"enabled", true}, {"scope", "all"}}},
                                   {"attendanceGeofence", {{"latitude", kLat}, {"longitude", kLng}, {"radiusMeters", 200}, {"required", true}}}}}},
                    as_owner)
                  .status,
              200);
    const auto as_cashier = cashier();
    const Answer status = get("/api/v1/staff/attendance/photo-geo-status", as_cashier);
    ASSERT_EQ(status.status, 200) << status.body;
    EXPECT_EQ(status.data()["available"], true);
    EXPECT_TRUE(status.data()["openSession"].is_null());
    // Turns metres into degrees of latitude: the distance over the Earth's diameter of 12,742 km,
    // times 360/π. For 230 m that is about 0.00207 degrees. Longitude is left alone, so the
    // distance from the centre is simply the metres given.
    const auto north = [&](double metres) { return kLat + metres / 12'742'000.0 * (360.0 / M_PI); };
    // The sign is flipped for iso_minutes_ago, so 10 means a photo stamped ten minutes in the
    // future. Calls share one event id unless another is given, which makes a repeated call a
    // resend and not a new punch.
    const auto punch = [&](double metres, int minutes_ahead, bool confirm, const std::string& image,
                           const std::string& event = "photo-event-1") {
        return post("/api/v1/staff/attendance/photo-checkin",
                    {{"imageBase64", image}, {"captureMethod", "camera"}, {"clientCapturedAt", iso_minutes_ago(-minutes_ahead)},
                     {"latitude", north(metres)}, {"longitude", kLng}, {"accuracyMeters", 20}, {"confirmCheckout", confirm},
                     {"eventId", event}},
                    as_cashier);
    };
    const std::string jpeg = "data:image/jpeg;base64,/9j/4AAQSkZJRg==";
    // At 150 m the place is within the 200 m fence, so the clock alone is the reason for the
    // refusal.
    const Answer drift = punch(150, 10, false, jpeg);
    EXPECT_EQ(drift.status, 400);
    EXPECT_EQ(drift.error()["code"], "TIMESTAMP_DRIFT");
    // 230 m lies outside the fence even if the stated accuracy of 20 m were taken off. The message
    // repeats the distance, so the conversion above has to agree with the service to the metre.
    const Answer outside = punch(230, 0, false, jpeg);
    EXPECT_EQ(outside.status, 403);
    EXPECT_EQ(outside.error()["message"], "You must be within 200 m of the shop to check in (230 m away).");
    // Four base64 characters carry three bytes, so 204,800 of them make 204,800 ÷ 4 × 3 = 153,600.
    EXPECT_EQ(punch(150, 0, false, "data:image/jpeg;base64," + std::string(204'800, 'A')).status, 400);  // 153,600 bytes and more
    EXPECT_EQ(punch(150, 0, false, "data:image/png;base64,iVBORw0KGgo=").status, 400);
    // Uses the same event id as the refused punches above, so a refusal must not use the id up.
    const Answer in = punch(150, 0, false, jpeg);
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_EQ(in.data()["action"], "CHECKED_IN");
    EXPECT_EQ(in.data()["staffName"], "Priya Verma");
    // The same punch sent again after a lost answer is answered as before, not read as a second punch.
    const Answer resent = punch(150, 0, false, jpeg);
    EXPECT_EQ(resent.data(), in.data()) << resent.body;
    // A new event id makes this a second punch. With a session open and no confirmation, the
    // service asks first and checks nobody out.
    const Answer again = punch(150, 0, false, jpeg, "photo-event-2");
    EXPECT_EQ(again.data()["action"], "NEEDS_CHECKOUT_CONFIRM") << again.body;
    // Repeats the id of the unconfirmed punch, so being asked to confirm must not count as the
    // final answer for that id. Once checked out, the next resend gets the stored answer back.
    const Answer out = punch(150, 0, true, jpeg, "photo-event-2");
    EXPECT_EQ(out.data()["action"], "CHECKED_OUT") << out.body;
    EXPECT_EQ(punch(150, 0, true, jpeg, "photo-event-2").data(), out.data());
    // The day keeps both photos, at most 150 KB each, for the owner to open.
    const Answer day = get("/api/v1/staff/attendance/day-photos?staffId=d67799ca-a88c-4009-983e-03f529f7c4df&date=" + ist_today(), as_owner);
    ASSERT_EQ(day.status, 200) << day.body;
    const std::string photo_id = day.data()["checkInPhoto"]["id"];
    const Answer photo = get("/api/v1/staff/attendance/photos/" + photo_id, as_owner);
    // The photo comes back as the same data URL that was sent, unchanged.
    EXPECT_EQ(photo.data()["url"], jpeg);
}

}  // namespace
}  // namespace kx::cloud::testing
