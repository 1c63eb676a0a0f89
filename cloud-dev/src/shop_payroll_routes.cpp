// Payroll from attendance, in whole paise: the month's paid days under the organisation's rules,
// the base pay rounded once (half up), commission, overtime, flat lines, late fees and the
// recovery of cash advances; paying posts one shop expense, reopening takes it back.
#include <algorithm>
#include <cmath>
#include <map>

#include "accounts.hpp"
#include "exact_numbers.hpp"
#include "secrets.hpp"
#include "shop_attendance.hpp"
#include "sync_docs.hpp"
#include "table_pdf.hpp"

namespace kx::cloud::shop {

namespace {

// Five and a half hours in milliseconds (5.5 × 3,600,000), the lead of Indian time over UTC. It is
// added to get an Indian calendar day and subtracted to get the UTC instant of an Indian clock
// time.
constexpr int64_t kIstOffsetMs = 19'800'000;
// Sent with the 409 that patch_payroll raises when a paid record is asked to change its amounts or
// to become FINALIZED.
const char* const kLocked = "Paid payroll is locked. Reopen as draft to edit amounts.";
// Indexed with month - 1, so a month must have been checked to lie in 1 to 12 before it is used
// here.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The UNIQUE rule holds each member to one record per month, which generate_payroll relies on when
// it looks for an existing row before inserting. The key columns serve the lookups, while the
// figures and status live in the JSON of data. IF NOT EXISTS lets every handler run this first.
constexpr const char* kPayrollSchema = R"sql(
CREATE TABLE IF NOT EXISTS shop_payroll(
  org_id TEXT NOT NULL, id TEXT NOT NULL, staff_id TEXT NOT NULL, year INTEGER NOT NULL, month INTEGER NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY(org_id, id), UNIQUE(org_id, staff_id, year, month));
CREATE TABLE IF NOT EXISTS shop_staff_advances(
  org_id TEXT NOT NULL, id TEXT NOT NULL, staff_id TEXT NOT NULL, created_ms INTEGER NOT NULL, data TEXT NOT NULL,
  PRIMARY KEY(org_id, id));
)sql";

// Marked noreturn, so the code after a failed check may rely on the checked value.
[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// Shifts the instant before cutting the date off its text, so the day turns at Indian midnight:
// 20:00 UTC on 31 March is 01:30 on 1 April and gives 1 April.
std::string ist_day(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }

// Amounts go into the JSON as text. The paise inside plannedRecoveries and recoveries are the
// exception and stay numbers; paise_of reads both back.
std::string paise_str(int64_t paise) { return std::to_string(paise); }

// The sign is taken off first, because the division and the remainder would each carry it: -1250
// becomes "-12.50", and -50 becomes "-0.50" instead of losing its minus in the rupee part.
std::string rupee_text(int64_t paise) {
    const bool negative = paise < 0;
    const int64_t abs = negative ? -paise : paise;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", negative ? "-" : "", static_cast<long long>(abs / 100),
                  static_cast<long long>(abs % 100));
    return text;
}

// A null amount counts as 0, so optional fields can be summed without a test at each place.
int64_t paise_of(const Json& value) { return value.is_null() ? 0 : paise_value(value); }

// ---- advances ----

struct Advance {
    std::string id;
    // A copy of the stored object. A change to it reaches the table when save_advance is called.
    Json data;
};

// Returns one member's advances, or the whole organisation's when staff_id is empty. The order is
// part of the contract: compute recovers in this sequence, so the oldest entry is paid off first,
// and the id settles ties within one millisecond.
std::vector<Advance> advances_of(Database& db, const std::string& org_id, const std::optional<std::string>& staff_id) {
    std::vector<Advance> out;
    for (const auto& row : db.rows("SELECT id, data, staff_id FROM shop_staff_advances WHERE org_id = ? ORDER BY created_ms, id",
                                   {org_id})) {
        if (staff_id && row.text(2) != *staff_id) continue;
        out.push_back({row.text(0), stored_object(row.text(1))});
    }
    return out;
}

// Writes the JSON alone. The staff_id and created_ms columns keep their values from the insert, so
// a repayment cannot change the place of an advance in the recovery order.
void save_advance(Database& db, const std::string& org_id, const Advance& advance) {
    db.run("UPDATE shop_staff_advances SET data = ? WHERE org_id = ? AND id = ?", {advance.data.dump(), org_id, advance.id});
}

// What is still owed: 500000 given with 200000 repaid leaves 300000. An advance repaid beyond its
// amount counts as 0, not as a credit.
int64_t due_of(const Json& advance) {
    return std::max<int64_t>(0, paise_of(member(advance, "amountPaise")) - paise_of(member(advance, "repaidPaise")));
}

// ---- figures ----

// One rounding at the end, half up: wage × halves ÷ (2 × days), or wage × halves ÷ 2.
int64_t base_pay(int64_t wage, bool daily, int64_t halves, int working_days) {
    // Adding 1 before halving rounds half a paisa up: a daily wage of 50001 for 3 halves is 150003
    // ÷ 2, and (150003 + 1) / 2 gives 75002.
    if (daily) return (wage * halves + 1) / 2;
    // Adding half of the divisor rounds to the nearest paisa, with halves going up: a wage of
    // 1000000 for one half day in a month of 30 days is (1000000 + 30) / 60 = 16667. working_days
    // must not be 0.
    return (wage * halves + working_days) / (2LL * working_days);
}

struct Figures {
    // Days by kind. working is the full length of the month and not the sum of the others, since
    // future, unmarked and pending days may fall in none of them.
    int present = 0, half = 0, absent = 0, leave = 0, working = 0;
    // All in paise. earnings joins overtime with the typed earning lines, deductions joins late
    // fees with the typed deduction lines, and recovery is the sum of recoveries below.
    int64_t base = 0, commission = 0, earnings = 0, deductions = 0, recovery = 0, calculated = 0;
    Json commission_detail = Json::object();
    // Each advance with something due, including those the pay could not reach, so it can be
    // longer than recoveries.
    Json open_advances = Json::array();
    std::vector<std::pair<std::string, int64_t>> recoveries;  // oldest advance first
};

// The member's month as payroll counts it. `recovered_here`: what this record already took off
// each advance (a paid record counts its own recovery as still open when it recalculates).
Figures compute(Call& call, const std::string& org_id, const Json& staff, int year, int month, const Json& lines,
                const std::map<std::string, int64_t>& recovered_here) {
    Figures f;
    // Settings are read afresh on each call, so a changed rule shows up at the next calculation,
    // even for a past month. Nothing here is written to the database; the callers decide whether
    // to store the result.
    const Json settings = organization_settings(call, org_id);
    const AttendanceRules rules = read_attendance_rules(settings);
    // Any unknown policy falls back to EXCLUDED, where an unmarked day enters no count. The
    // divisor stays the full month, so under a monthly wage such a day is unpaid just as an
    // absence is.
    std::string policy = field_text(settings, "unmarkedDayPolicy").value_or("EXCLUDED");
    if (policy != "PRESENT" && policy != "ABSENT") policy = "EXCLUDED";
    const std::string staff_id = staff["id"].get<std::string>();
    // One entry per calendar day. If two rows carry the same date, the one read later replaces the
    // earlier, so a day can't be paid twice.
    std::map<std::string, Json> marked;
    for (auto& row : docs(call.db(), org_id, "attendance"))
        if (id_of(member(row, "staffId")) == staff_id)
            if (auto date = field_text(row, "date")) marked[date->substr(0, 10)] = std::move(row);
    // The Indian day, to match the dates on the attendance rows. With the server's UTC day, the
    // current day would be left out until 05:30 in the morning.
    const std::string today = ist_day(call.service.now_ms());
    const auto joined = field_text(staff, "joinedAt");
    f.working = days_in_month(year, month);
    int64_t overtime_minutes = 0, late_days = 0;
    for (int d = 1; d <= f.working; ++d) {
        // Days are compared and looked up as plain text, which gives calendar order because the
        // year comes first and the parts are padded. The key must keep the same form as ist_day
        // and the stored dates.
        const std::string key = day_key(year, month, d);
        // Only the days up to today, and none before the member joined.
        if (key > today || (joined && key < joined->substr(0, 10))) continue;
        // The unmarked-day policy is for days with no row at all. A row without a status falls
        // into no count, whatever the policy says.
        const auto found = marked.find(key);
        std::string status;
        if (found != marked.end()) {
            const Json& day = found->second;
            if (attendance_pending_review(day)) continue;  // nowhere until the owner decides
            status = field_text(day, "status").value_or("");
            overtime_minutes += static_cast<int64_t>(field_number(day, "overtimeMinutes").value_or(0));
            // Hours become whole minutes before they are added, so 1.25 hours count as 75 minutes
            // and the pay below is worked out from one integer total.
            if (auto hours = field_number(day, "overtimeHours")) overtime_minutes += std::llround(*hours * 60);
            // A late mark on an absence or a paid leave costs nothing; on a half day it counts
            // like on a full one.
            if (member(day, "late") == true && status != "ABSENT" && status != "PAID_LEAVE") ++late_days;
        } else if (policy == "PRESENT") status = "PRESENT";
        else if (policy == "ABSENT") status = "ABSENT";
        // Any other status, including the empty one of an excluded day, adds to no count.
        if (status == "PRESENT") ++f.present;
        else if (status == "HALF_DAY") ++f.half;
        else if (status == "ABSENT") ++f.absent;
        else if (status == "PAID_LEAVE") ++f.leave;
    }
    const int64_t wage = paise_of(staff["wagePaise"]);
    // Counting in half days keeps the sum in integers: 20 present, 1 half and 1 paid leave make 40
    // + 1 + 2 = 43 halves, or 21.5 paid days. Absences add nothing.
    const int64_t halves = 2LL * f.present + f.half + 2LL * f.leave;
    // The month's full length is passed as divisor even when the member joined midway or the month
    // is still running. A monthly wage of 3000000 with 43 halves in 30 days gives 3000000 × 43 ÷
    // 60 = 2150000.
    f.base = base_pay(wage, staff["wagePeriod"] == "DAILY", halves, f.working);
    const Json performance = staff_month_performance(call, org_id, staff, year, month);
    f.commission = paise_of(member(performance, "commissionPaise"));
    // Kept beside the total so that the record can show which sales and returns the commission
    // came from at the time it was calculated.
    f.commission_detail = {{"commissionPaise", paise_str(f.commission)},
                           {"eligibleSalesPaise", paise_str(paise_of(member(performance, "eligibleSalesPaise")))},
                           {"invoiceCount", member(performance, "invoiceCount").is_number() ? performance["invoiceCount"] : Json(0)},
                           {"returnedValuePaise", paise_str(paise_of(member(performance, "returnedValuePaise")))},
                           {"returnAdjustmentPaise", paise_str(paise_of(member(performance, "returnAdjustmentPaise")))}};
    const int64_t rate = paise_of(staff["overtimeRatePaise"]);
    // The rate is per hour. Minutes are summed over the month and rounded once, half up: 100
    // minutes at 10000 paise give (1000000 + 30) / 60 = 16667.
    f.earnings = (overtime_minutes * rate + 30) / 60;
    // The fee is set in rupees, hence the factor 100: 3 late days at 50 rupees make 15000 paise.
    f.deductions = late_days * rules.late_fee_rupees * 100;
    // Without shifts there is no late fee. This has to come before the lines are added, or it
    // would wipe out the typed deductions as well.
    if (!rules.shift_enabled) f.deductions = 0;
    // Lines are typed per record and passed in by the caller. Whatever is not an EARNING is
    // deducted; patch_payroll accepts no types besides EARNING and DEDUCTION.
    if (lines.is_array())
        for (const auto& line : lines) {
            const int64_t paise = rupees_to_paise(member(line, "amountRupees"));
            if (member(line, "type") == "EARNING") f.earnings += paise;
            else f.deductions += paise;
        }
    // The amount from which advances may be recovered. It stops at 0, so a month whose deductions
    // exceed its earnings recovers nothing.
    int64_t pay = std::max<int64_t>(0, f.base + f.commission + f.earnings - f.deductions);
    for (const auto& advance : advances_of(call.db(), org_id, staff_id)) {
        const auto back = recovered_here.find(advance.id);
        // A paid record has already raised repaidPaise on the advance. Adding its own share back
        // restores the state before payment: 500000 given and 500000 repaid by this record gives 0
        // + 500000 due again. Without it, each paid month with a recovery would seem to have
        // changed.
        const int64_t due = due_of(advance.data) + (back == recovered_here.end() ? 0 : back->second);
        if (due <= 0) continue;
        // Listed before the check on the remaining pay, so an advance stays visible when nothing
        // can be taken for it. amountPaise here is what is still due, not the sum first given.
        f.open_advances.push_back({{"id", advance.id},
                                   {"amountPaise", paise_str(due)},
                                   {"notes", member(advance.data, "notes")},
                                   {"createdAt", member(advance.data, "createdAt")}});
        // Takes as much as the pay allows and passes the rest on: with 300000 of pay and dues of
        // 200000 and 250000, the first gives 200000, the second 100000, and later ones nothing.
        const int64_t take = std::min(due, pay);
        if (take <= 0) continue;
        f.recoveries.emplace_back(advance.id, take);
        f.recovery += take;
        pay -= take;
    }
    // Uses the sums themselves and not the floored pay, so it turns negative when deductions
    // exceed everything earned. Recovery can't cause that, since it is limited by pay.
    f.calculated = f.base + f.commission + f.earnings - f.deductions - f.recovery;
    return f;
}

// ---- records ----

struct Stored {
    std::string id;
    // Holds the figures of the last calculation along with the month, status, lines and notes. It
    // is changed in memory and written back as a whole by save.
    Json data;
};

// Called at the start of each handler and of the demo seed, because no table may exist yet when
// the first request arrives.
void ensure_tables(Database& db) { db.exec(kPayrollSchema); }

// The organisation is part of the lookup, so an id belonging to another shop gives the same empty
// result as an unknown one.
std::optional<Stored> load(Database& db, const std::string& org_id, const std::string& id) {
    auto row = db.row("SELECT data FROM shop_payroll WHERE org_id = ? AND id = ?", {org_id, id});
    if (!row) return std::nullopt;
    return Stored{id, stored_object(row->text(0))};
}

// An update, so the row must exist already. The staff, year and month columns are left alone, and
// the copies of them in data must not be changed either.
void save(Database& db, const std::string& org_id, const Stored& record) {
    db.run("UPDATE shop_payroll SET data = ? WHERE org_id = ? AND id = ?", {record.data.dump(), org_id, record.id});
}

// Writes the figures into the record; the final amount stays what the manager set, if anything.
void put_figures(Json& data, const Figures& f) {
    // Overwrites the whole set of figures together, so days, amounts and planned recoveries in a
    // record come from one calculation. Status, lines, notes, manualFinalPaise and recoveries are
    // not touched.
    data["presentDays"] = f.present;
    data["halfDays"] = f.half;
    data["absentDays"] = f.absent;
    data["paidLeaveDays"] = f.leave;
    data["workingDays"] = f.working;
    data["basePaise"] = paise_str(f.base);
    data["commissionPaise"] = paise_str(f.commission);
    data["earningsPaise"] = paise_str(f.earnings);
    data["deductionsPaise"] = paise_str(f.deductions);
    data["advanceDeductionPaise"] = paise_str(f.recovery);
    data["calculatedPaise"] = paise_str(f.calculated);
    data["commission"] = f.commission_detail;
    // A plan and no more: the advances stay unchanged until patch_payroll marks the record paid
    // and works through this list in its order.
    Json plan = Json::array();
    for (const auto& [id, paise] : f.recoveries) plan.push_back({{"advanceId", id}, {"paise", paise}});
    data["plannedRecoveries"] = plan;
}

// Reads what was really taken at payment, not the plan. A draft has no recoveries and gives an
// empty map, so compute adds nothing back; several entries for one advance are summed.
std::map<std::string, int64_t> recovered_by(const Json& data) {
    std::map<std::string, int64_t> out;
    if (member(data, "recoveries").is_array())
        for (const auto& r : data["recoveries"]) out[id_of(member(r, "advanceId"))] += paise_of(member(r, "paise"));
    return out;
}

// Taken from the staff list at the time of viewing. The record keeps just the staffId, so a later
// change of name or wage shows here even for a paid month.
Json staff_brief(const Json& staff) {
    return {{"id", staff["id"]},
            {"name", staff["name"]},
            {"roleTitle", staff["roleTitle"]},
            {"wagePaise", staff["wagePaise"]},
            {"wagePeriod", staff["wagePeriod"]},
            {"commissionType", staff["commissionType"]},
            {"commissionPercent", staff["commissionPercent"]},
            {"commissionAmountPaise", staff["commissionAmountPaise"]}};
}

// The record as the payroll page reads it, with what a recalculation would give now.
Json record_view(Call& call, const std::string& org_id, const Stored& record, const Json& staff) {
    const Json& d = record.data;
    const int year = d["year"].get<int>(), month = d["month"].get<int>();
    // Each view runs a full calculation, with its own reading of attendance and sales, so a list
    // costs one such pass per member. The result serves the comparisons and open advances below;
    // the displayed figures are the stored ones.
    const Figures now = compute(call, org_id, staff, year, month, member(d, "lines"), recovered_by(d));
    const int64_t calculated = paise_of(d["calculatedPaise"]);
    // Null means that nobody set a final amount, and the final follows the calculated one. A
    // stored "0" is different: it is a final amount of nothing.
    const Json& manual = member(d, "manualFinalPaise");
    const int64_t final_paise = manual.is_null() ? calculated : paise_of(manual);
    const std::string status = field_text(d, "status").value_or("DRAFT");
    // Stays null unless a paid month would come out differently today, for example after its
    // attendance was corrected. Unpaid records signal a changed commission through commissionStale
    // instead.
    Json drift;
    if (status == "PAID" && now.calculated != calculated) drift = paise_str(now.calculated);
    // adjustmentPaise is derived and not stored: a calculated 2150000 with a manual final of
    // 2200000 gives 50000, and a lower manual final gives a negative value.
    return {{"id", record.id},
            {"staff", staff_brief(staff)},
            {"year", year},
            {"month", month},
            {"presentDays", d["presentDays"]},
            {"halfDays", d["halfDays"]},
            {"absentDays", d["absentDays"]},
            {"paidLeaveDays", d["paidLeaveDays"]},
            {"workingDays", d["workingDays"]},
            {"basePaise", d["basePaise"]},
            {"calculatedPaise", d["calculatedPaise"]},
            {"adjustmentPaise", paise_str(final_paise - calculated)},
            {"finalAmountPaise", paise_str(final_paise)},
            {"status", status},
            {"breakdown", {{"basePaise", d["basePaise"]},
                           {"commissionPaise", d["commissionPaise"]},
                           {"earningsPaise", d["earningsPaise"]},
                           {"deductionsPaise", d["deductionsPaise"]}}},
            {"commission", d["commission"]},
            {"commissionSalesPaise", member(d["commission"], "eligibleSalesPaise")},
            {"commissionPaise", d["commissionPaise"]},
            {"commissionStale", status != "PAID" && now.commission != paise_of(d["commissionPaise"])},
            {"advanceDeductionPaise", d["advanceDeductionPaise"]},
            {"openAdvances", status == "PAID" ? Json::array() : now.open_advances},
            {"driftCalculatedPaise", drift},
            {"lines", member(d, "lines").is_array() ? d["lines"] : Json::array()},
            {"paidAt", member(d, "paidAt")},
            {"notes", member(d, "notes")}};
}

// Holds the members that staff_list_rows returns for this caller. The handlers use it as a filter
// too: a record or advance whose member is missing from it is skipped or answered as not found.
std::map<std::string, Json> staff_by_id(Call& call, const ShopCaller& caller) {
    std::map<std::string, Json> out;
    for (auto& staff : staff_list_rows(call, caller)) {
        // The key is read before the row moves into the map.
        const std::string id = staff["id"].get<std::string>();
        out[id] = std::move(staff);
    }
    return out;
}

// Takes both the query text of a GET and the values of a JSON body. Fractions such as 3.5 are
// refused and not cut to 3. The range keeps later uses in bounds, such as the index into
// kMonthNames and the four-digit year of the file name.
std::pair<int, int> checked_month(const Json& year_value, const Json& month_value) {
    const auto y = number_of(year_value), m = number_of(month_value);
    if (!m || *m < 1 || *m > 12 || *m != std::floor(*m)) invalid("Invalid month");
    if (!y || *y < 2000 || *y > 2100 || *y != std::floor(*y)) invalid("Invalid year");
    return {static_cast<int>(*y), static_cast<int>(*m)};
}

std::vector<Json> month_views(Call& call, const ShopCaller& caller, int year, int month) {
    const auto staff = staff_by_id(call, caller);
    std::vector<Json> out;
    for (const auto& row : call.db().rows("SELECT id, staff_id, data FROM shop_payroll WHERE org_id = ? AND year = ? AND month = ?",
                                          {caller.org.org_id, year, month})) {
        const auto found = staff.find(row.text(1));
        if (found == staff.end()) continue;
        out.push_back(record_view(call, caller.org.org_id, {row.text(0), stored_object(row.text(2))}, found->second));
    }
    // Names are compared byte by byte, so capitals sort before small letters. Equal names keep the
    // order in which the query returned them.
    std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        return a["staff"]["name"].get<std::string>() < b["staff"]["name"].get<std::string>();
    });
    return out;
}

// Shows what has been generated already; a month without records gives an empty list and creates
// nothing.
Reply list_payroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const auto [year, month] = checked_month(Json(param(call, "year").value_or("")), Json(param(call, "month").value_or("")));
    return Reply::data(month_views(call, caller, year, month));
}

// May be repeated for the same month: members without a record get a draft, and existing drafts
// are recalculated in place with their lines, notes and manual final kept.
Reply generate_payroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const auto [year, month] = checked_month(member(call.body(), "year"), member(call.body(), "month"));
    // One transaction covers all members. The commit comes after the last of them, so an error
    // halfway doesn't commit a partly generated month.
    Transaction tx(call.db());
    for (const auto& staff : staff_list_rows(call, caller)) {
        // Inactive members get no new record and their drafts are not refreshed, though existing
        // records still appear if the staff list includes them.
        if (staff["status"] != "ACTIVE") continue;
        const std::string staff_id = staff["id"].get<std::string>();
        auto row = call.db().row("SELECT id, data FROM shop_payroll WHERE org_id = ? AND staff_id = ? AND year = ? AND month = ?",
                                 {caller.org.org_id, staff_id, year, month});
        Stored record = row ? Stored{row->text(0), stored_object(row->text(1))}
                            : Stored{secrets::random_uuid(), Json{{"staffId", staff_id}, {"year", year}, {"month", month},
                                                                  {"status", "DRAFT"}, {"manualFinalPaise", nullptr},
                                                                  {"notes", nullptr}, {"lines", Json::array()}}};
        // Processed and paid months keep their figures; only drafts follow the attendance.
        if (row && record.data["status"] != "DRAFT") continue;
        // The empty map is right for a draft: it has taken nothing from the advances yet, so there
        // is nothing to add back.
        put_figures(record.data, compute(call, caller.org.org_id, staff, year, month, record.data["lines"], {}));
        if (row) save(call.db(), caller.org.org_id, record);
        else
            call.db().run("INSERT INTO shop_payroll(org_id, id, staff_id, year, month, data) VALUES(?,?,?,?,?,?)",
                          {caller.org.org_id, record.id, staff_id, year, month, record.data.dump()});
    }
    tx.commit();
    // Built after the commit from the stored rows, so the answer also includes finalised and paid
    // records that the loop passed over.
    return Reply::data(month_views(call, caller, year, month), 201);
}

// The ledger tables are not created here, and a statement naming a missing table would fail, so
// their presence is checked first.
bool table_exists(Database& db, const char* name) {
    return db.row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)}).has_value();
}

// The one link between a record and its expense. Posting, withdrawing and the demo seed must all
// use it, or a reopen would not find the expense to take back.
std::string expense_id_of(const std::string& payroll_id) { return "payroll-" + payroll_id; }

// The salary as one shop expense under a fixed identifier, so paying again after a reopen
// replaces the withdrawn expense instead of adding a second one.
void post_salary_expense(Call& call, const ShopCaller& caller, const Stored& record, const Json& staff, int64_t paise) {
    const int64_t now = call.service.now_ms();
    const std::string id = expense_id_of(record.id);
    const int month = record.data["month"].get<int>();
    // expenseDate is the Indian day of payment while the title names the payroll month, so a March
    // salary paid on 2 April counts as an April expense.
    const Json expense = {{"id", id},
                          {"clientId", id},
                          {"title", "Salary — " + staff["name"].get<std::string>() + " (" + kMonthNames[month - 1] + " " +
                                        std::to_string(record.data["year"].get<int>()) + ")"},
                          {"categoryName", "Salary"},
                          {"amountPaise", paise_str(paise)},
                          {"amountRupees", rupee_text(paise)},
                          {"expenseDate", ist_day(now)},
                          {"expenseType", "ONE_TIME"},
                          {"paymentMethod", "CASH"},
                          {"notes", member(record.data, "notes")},
                          {"payrollId", record.id},
                          {"createdBy", user_creator(call.db(), caller.org.who.user_id)},
                          {"createdAt", sync_iso_time(now)}};
    // After a reopen the withdrawn document is still there. Its created_ms is kept, while the new
    // content, which has no deleted mark, takes the place of the old.
    const auto stored = get_sync_doc(call.db(), caller.org.org_id, "expenses", id);
    put_sync_doc(call.db(), caller.org.org_id, "expenses", id, expense, stored ? stored->created_ms : now,
                 sync_stamp(call.db(), now));
}

void withdraw_salary_expense(Call& call, const ShopCaller& caller, const Stored& record) {
    const int64_t now = call.service.now_ms();
    const std::string id = expense_id_of(record.id);
    auto stored = get_sync_doc(call.db(), caller.org.org_id, "expenses", id);
    // No expense was posted if the final amount was zero or less, so there is nothing to withdraw.
    if (!stored) return;
    Json expense = stored->data;
    // The document is marked and stamped anew but not removed, which lets post_salary_expense find
    // it again under the same id.
    expense["deleted"] = true;
    expense["deletedAt"] = sync_iso_time(now);
    put_sync_doc(call.db(), caller.org.org_id, "expenses", id, expense, stored->created_ms, sync_stamp(call.db(), now));
    // The ledger forgets the withdrawn payment, so a new payment posts afresh.
    if (table_exists(call.db(), "books_journals")) {
        // The lines go first, because they are found through their journal. With the journals
        // deleted first, the subquery would match nothing and the lines would be left behind.
        call.db().run("DELETE FROM books_lines WHERE org_id = ? AND journal_id IN (SELECT id FROM books_journals WHERE org_id = ? "
                      "AND source_type = 'EXPENSE' AND source_id = ?)",
                      {caller.org.org_id, caller.org.org_id, id});
        call.db().run("DELETE FROM books_journals WHERE org_id = ? AND source_type = 'EXPENSE' AND source_id = ?",
                      {caller.org.org_id, id});
    }
}

// Handles edits, finalising, paying and reopening in one request. The order matters: checks
// against the current status, then amounts, then the status change, and one save at the end. All
// of it shares a transaction, so advances, expense and record change together.
Reply patch_payroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const Json& body = call.body();
    const std::string id = field_text(body, "payrollId").value_or("");
    Transaction tx(call.db());
    auto found = load(call.db(), caller.org.org_id, id);
    const auto staff_map = staff_by_id(call, caller);
    // An unknown record and one whose member is outside the caller's staff list get the same
    // answer.
    if (!found || !staff_map.count(id_of(member(found->data, "staffId")))) throw ApiFailure{404, "NOT_FOUND", "Payroll row not found"};
    Stored record = *found;
    const Json& staff = staff_map.at(id_of(record.data["staffId"]));
    const std::string current = field_text(record.data, "status").value_or("DRAFT");
    const int year = record.data["year"].get<int>(), month = record.data["month"].get<int>();
    // Without a notes key the old notes stay. Notes are not covered by the lock below, so they can
    // be edited on a paid record.
    Json notes = member(record.data, "notes");
    if (body.contains("notes")) {
        const auto text = field_text(body, "notes");
        if (text && text->size() > 500) invalid("Notes must be at most 500 characters");
        notes = text ? Json(*text) : Json();
    }
    // The presence of a key counts, even with a null value, so sending one of them is enough to
    // recalculate the figures.
    const bool amounts = body.contains("finalAmountRupees") || body.contains("adjustmentRupees") || body.contains("lines");
    const std::string status = field_text(body, "status").value_or("");
    if (!status.empty() && status != "DRAFT" && status != "FINALIZED" && status != "PAID") invalid("Invalid status");
    // Tests the status before this request, so reopening and editing amounts take two requests.
    // Sending PAID for a paid record passes but pays nothing twice, since the payment step below
    // requires a different current status.
    if (current == "PAID" && (amounts || status == "FINALIZED")) throw ApiFailure{409, "PAYROLL_LOCKED", kLocked};
    if (amounts) {
        if (body.contains("lines")) {
            const Json& lines = body["lines"];
            if (!lines.is_array()) invalid("Lines must be a list");
            // The list sent replaces the stored one in full; a line left out is removed, and an
            // empty list clears them all.
            Json kept = Json::array();
            for (const auto& line : lines) {
                const std::string type = field_text(line, "type").value_or("");
                if (type != "EARNING" && type != "DEDUCTION") invalid("Each line is an EARNING or a DEDUCTION");
                const std::string label = field_text(line, "label").value_or("");
                if (label.empty() || text_length(label) > 80) invalid("Each line needs a label of at most 80 characters");
                if (!decimal_text(member(line, "amountRupees")) || rupees_to_paise(line["amountRupees"]) < 0)
                    invalid("Line amounts cannot be negative");
                // The amount is stored in one form with two decimals, so 12.5 is kept as "12.50".
                kept.push_back({{"type", type}, {"label", label}, {"amountRupees", rupee_text(rupees_to_paise(line["amountRupees"]))}});
            }
            record.data["lines"] = kept;
        }
        // Has to run after the new lines are in place and before the final amount is handled,
        // which is compared with the fresh calculated value. The empty map fits because a paid
        // record can't get here.
        put_figures(record.data, compute(call, caller.org.org_id, staff, year, month, record.data["lines"], {}));
        const int64_t calculated = paise_of(record.data["calculatedPaise"]);
        // A final amount takes precedence over an adjustment sent with it. If both are null or
        // missing, a manual final set earlier stays in force.
        if (body.contains("finalAmountRupees") && !body["finalAmountRupees"].is_null()) {
            const Json& value = body["finalAmountRupees"];
            if (!decimal_text(value)) invalid("Enter a valid final amount");
            const int64_t paise = rupees_to_paise(value);
            if (paise < 0) invalid("Final amount cannot be negative");
            // A final equal to the calculated amount is stored as null, so it goes on following
            // later recalculations. With 2150000 calculated, 21500 rupees clears the manual value
            // and 22000 rupees stores "2200000".
            record.data["manualFinalPaise"] = paise == calculated ? Json() : Json(paise_str(paise));
        } else if (body.contains("adjustmentRupees") && !body["adjustmentRupees"].is_null()) {
            const Json& value = body["adjustmentRupees"];
            if (!decimal_text(value) || rupees_to_paise(value) < 0) invalid("Adjustment cannot be negative");
            const int64_t paise = rupees_to_paise(value);
            // The adjustment is turned into a fixed final amount: 2150000 plus 500 rupees is
            // stored as "2200000". If the calculated amount changes later, the final stays and the
            // displayed adjustment changes instead.
            record.data["manualFinalPaise"] = paise == 0 ? Json() : Json(paise_str(calculated + paise));
        }
    }
    record.data["notes"] = notes;
    // Changes the status alone; without amounts in the request the stored figures stay as they
    // are. From here on generate_payroll passes the record over.
    if (status == "FINALIZED") record.data["status"] = "FINALIZED";
    if (status == "PAID" && current != "PAID") {
        // A draft may be out of date, so it is recalculated just before payment. A finalised
        // record is paid with its stored figures, and a request with amounts has recalculated
        // already.
        if (current == "DRAFT" && !amounts)
            put_figures(record.data, compute(call, caller.org.org_id, staff, year, month, record.data["lines"], {}));
        // The planned recovery is taken from the advances now, oldest first.
        Json taken = Json::array();
        auto advances = advances_of(call.db(), caller.org.org_id, id_of(record.data["staffId"]));
        for (const auto& plan : record.data["plannedRecoveries"]) {
            for (auto& advance : advances) {
                if (advance.id != id_of(plan["advanceId"])) continue;
                // The due is checked again because the plan of a finalised record may be older
                // than other repayments: a plan of 200000 against 50000 still owed takes 50000. An
                // advance is thus not repaid beyond its amount.
                const int64_t take = std::min(due_of(advance.data), paise_of(plan["paise"]));
                if (take <= 0) continue;
                advance.data["repaidPaise"] = paise_str(paise_of(member(advance.data, "repaidPaise")) + take);
                save_advance(call.db(), caller.org.org_id, advance);
                taken.push_back({{"advanceId", advance.id}, {"paise", take}});
            }
        }
        // Records what was taken and not what was planned, since reopening must give back exactly
        // this.
        record.data["recoveries"] = taken;
        const Json& manual = member(record.data, "manualFinalPaise");
        const int64_t final_paise = manual.is_null() ? paise_of(record.data["calculatedPaise"]) : paise_of(manual);
        // A salary of zero, or a negative one, still marks the month as paid but creates no
        // expense.
        if (final_paise > 0) post_salary_expense(call, caller, record, staff, final_paise);
        record.data["status"] = "PAID";
        record.data["paidAt"] = sync_iso_time(call.service.now_ms());
    }
    // Reopening applies to finalised and paid records. Just the paid ones have effects outside the
    // record that must be undone first.
    if (status == "DRAFT" && current != "DRAFT") {
        if (current == "PAID") {
            withdraw_salary_expense(call, caller, record);
            auto advances = advances_of(call.db(), caller.org.org_id, id_of(record.data["staffId"]));
            // Gives each advance back what this record took: 300000 repaid with 200000 from here
            // returns to 100000. This must happen before the recalculation below, which reads the
            // advances from the table and would otherwise see them as repaid.
            for (const auto& [advance_id, paise] : recovered_by(record.data))
                for (auto& advance : advances)
                    if (advance.id == advance_id) {
                        advance.data["repaidPaise"] =
                            paise_str(std::max<int64_t>(0, paise_of(member(advance.data, "repaidPaise")) - paise));
                        save_advance(call.db(), caller.org.org_id, advance);
                    }
            // Cleared once given back. If the entries stayed, record_view would add them to the
            // dues a second time.
            record.data["recoveries"] = Json::array();
            record.data["paidAt"] = nullptr;
        }
        record.data["status"] = "DRAFT";
        // Follows the attendance and rules of today, so the draft may differ from what was paid. A
        // manual final amount survives the reopening.
        put_figures(record.data, compute(call, caller.org.org_id, staff, year, month, record.data["lines"], {}));
    }
    save(call.db(), caller.org.org_id, record);
    tx.commit();
    return Reply::data(record_view(call, caller.org.org_id, record, staff));
}

Reply get_payroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    // The parameter is the id captured by the route pattern.
    const auto found = load(call.db(), caller.org.org_id, call.params.at(0));
    const auto staff_map = staff_by_id(call, caller);
    if (!found || !staff_map.count(id_of(member(found->data, "staffId")))) throw ApiFailure{404, "NOT_FOUND", "Payroll row not found"};
    return Reply::data(record_view(call, caller.org.org_id, *found, staff_map.at(id_of(found->data["staffId"]))));
}

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: say "hi" becomes "say ""hi""".
void csv_cell(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
}

Reply export_payroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const auto [year, month] = checked_month(Json(param(call, "year").value_or("")), Json(param(call, "month").value_or("")));
    const std::string format = param(call, "format").value_or("csv");
    if (format != "csv" && format != "pdf") invalid("Choose the csv or pdf format");
    // The order must match the cells pushed below, for both formats; a new column needs a change
    // in both places.
    const std::vector<std::string> header = {"Staff", "Role", "Present", "Half days", "Absent", "Paid leave", "Days in month",
                                             "Base (Rs)", "Commission (Rs)", "Earnings (Rs)", "Deductions (Rs)",
                                             "Advance recovery (Rs)", "Calculated (Rs)", "Final (Rs)", "Status"};
    std::vector<std::vector<std::string>> rows;
    // Goes through the same views as the payroll page, so the export shows the stored figures, the
    // same members and the same order by name.
    for (const auto& r : month_views(call, caller, year, month)) {
        const auto money = [&](const Json& v) { return rupee_text(paise_of(v)); };
        rows.push_back({r["staff"]["name"].get<std::string>(),
                        r["staff"]["roleTitle"].is_string() ? r["staff"]["roleTitle"].get<std::string>() : "",
                        std::to_string(r["presentDays"].get<int>()), std::to_string(r["halfDays"].get<int>()),
                        std::to_string(r["absentDays"].get<int>()), std::to_string(r["paidLeaveDays"].get<int>()),
                        std::to_string(r["workingDays"].get<int>()), money(r["basePaise"]),
                        money(r["breakdown"]["commissionPaise"]), money(r["breakdown"]["earningsPaise"]),
                        money(r["breakdown"]["deductionsPaise"]), money(r["advanceDeductionPaise"]),
                        money(r["calculatedPaise"]), money(r["finalAmountPaise"]), r["status"].get<std::string>()});
    }
    // Large enough because checked_month limits the year to four digits and the format is one of
    // two three-letter words: "payroll-2025-03.csv" has 19 characters.
    char name[32];
    std::snprintf(name, sizeof name, "payroll-%04d-%02d.%s", year, month, format.c_str());
    Reply reply;
    if (format == "pdf") {
        // Fifteen columns fit a page only when it is turned.
        const auto org = call.db().row("SELECT name FROM organizations WHERE id = ?", {caller.org.org_id});
        // The shop's name leads the title when its row is found; otherwise the title starts with
        // "Payroll".
        reply.body = table_pdf((org ? org->text(0) + " — " : std::string()) + "Payroll · " + kMonthNames[month - 1] + " " +
                                   std::to_string(year),
                               header, rows, PageTurn::Landscape);
        reply.content_type = "application/pdf";
    } else {
        std::string text;
        // Puts commas between the cells, not after the last, and ends each row with the CR LF
        // usual in CSV files.
        const auto row = [&text](const std::vector<std::string>& cells) {
            for (size_t i = 0; i < cells.size(); ++i) {
                if (i) text += ',';
                csv_cell(text, cells[i]);
            }
            text += "\r\n";
        };
        row(header);
        for (const auto& cells : rows) row(cells);
        reply.body = std::move(text);
        reply.content_type = "text/csv; charset=utf-8";
    }
    reply.header("Content-Disposition", std::string("attachment; filename=\"") + name + "\"");
    return reply;
}

// amountPaise is the sum first given and repaidPaise what has been recovered from it, so the
// reader of this view subtracts to get the remainder.
Json advance_view(const Advance& advance, const Json& staff) {
    return {{"id", advance.id},
            {"staffId", member(advance.data, "staffId")},
            {"staff", {{"name", member(staff, "name")}}},
            {"amountPaise", paise_str(paise_of(member(advance.data, "amountPaise")))},
            {"repaidPaise", paise_str(paise_of(member(advance.data, "repaidPaise")))},
            {"notes", member(advance.data, "notes")},
            {"givenDate", member(advance.data, "givenDate")},
            {"paymentMethod", member(advance.data, "paymentMethod")},
            {"createdAt", member(advance.data, "createdAt")}};
}

Reply list_advances(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const auto staff_map = staff_by_id(call, caller);
    const auto only = param(call, "staffId");
    const std::string status = param(call, "status").value_or("");
    Json out = Json::array();
    for (const auto& advance : advances_of(call.db(), caller.org.org_id, only)) {
        const auto staff = staff_map.find(id_of(member(advance.data, "staffId")));
        if (staff == staff_map.end()) continue;
        // OPEN and REPAID divide the advances by what is still due. Any other status value, or
        // none, leaves the list unfiltered.
        if (status == "OPEN" && due_of(advance.data) == 0) continue;
        if (status == "REPAID" && due_of(advance.data) > 0) continue;
        out.push_back(advance_view(advance, staff->second));
    }
    return Reply::data(out);
}

Reply create_advance(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PayrollManage);
    ensure_tables(call.db());
    const Json& body = call.body();
    const auto staff_map = staff_by_id(call, caller);
    const auto staff = staff_map.find(field_text(body, "staffId").value_or(""));
    // Inactive members can't receive an advance. The existing advances of such members are still
    // listed and can still be recovered.
    if (staff == staff_map.end() || staff->second["status"] != "ACTIVE") invalid("Select staff and enter amount");
    const Json& amount = member(body, "amountRupees");
    if (!decimal_text(amount) || rupees_to_paise(amount) <= 0) invalid("Select staff and enter amount");
    const int64_t paise = rupees_to_paise(amount);
    const auto notes = field_text(body, "notes");
    if (notes && notes->size() > 500) invalid("Notes must be at most 500 characters");
    const std::string method = field_text(body, "paymentMethod").value_or("CASH");
    if (method != "CASH" && method != "UPI" && method != "CARD" && method != "BANK" && method != "OTHER")
        invalid("Choose a payment method");
    const int64_t now = call.service.now_ms();
    // Without a date the advance counts as given today in India. A longer time text is cut to its
    // day.
    std::string given = field_text(body, "givenDate").value_or(ist_day(now)).substr(0, 10);
    // Parsing rejects text that is not a date, and the text comparison then refuses days after
    // today. Earlier dates are allowed.
    if (!sync_parse_time(given + "T00:00:00Z") || given > ist_day(now)) invalid("Enter a valid date");
    // The advance and its expense are written together, so neither can be committed without the
    // other.
    Transaction tx(call.db());
    const std::string id = secrets::random_uuid();
    const Advance advance{id, {{"staffId", staff->first},
                               {"amountPaise", paise_str(paise)},
                               {"repaidPaise", "0"},
                               {"notes", notes ? Json(*notes) : Json()},
                               {"givenDate", given},
                               {"paymentMethod", method},
                               {"createdAt", sync_iso_time(now)},
                               {"expenseId", "advance-" + id}}};
    // created_ms is the time of entry, not givenDate. Recovery goes by this column, so an advance
    // entered late with an earlier date is recovered after those entered before it.
    call.db().run("INSERT INTO shop_staff_advances(org_id, id, staff_id, created_ms, data) VALUES(?,?,?,?,?)",
                  {caller.org.org_id, id, staff->first, now, advance.data.dump()});
    const std::string expense_id = "advance-" + id;
    // The money counts as an expense on the day it was given. Its later recovery lowers the
    // calculated salary by the same sum, so the two expenses together make up the pay once. A
    // method of OTHER is booked as CASH here, while the advance keeps OTHER.
    put_sync_doc(call.db(), caller.org.org_id, "expenses", expense_id,
                 {{"id", expense_id},
                  {"clientId", expense_id},
                  {"title", "Staff advance — " + staff->second["name"].get<std::string>()},
                  {"categoryName", "Staff advance"},
                  {"amountPaise", paise_str(paise)},
                  {"amountRupees", rupee_text(paise)},
                  {"expenseDate", given},
                  {"expenseType", "ONE_TIME"},
                  {"paymentMethod", method == "UPI" || method == "CARD" || method == "BANK" ? method : "CASH"},
                  {"notes", notes ? Json(*notes) : Json()},
                  {"createdBy", user_creator(call.db(), caller.org.who.user_id)},
                  {"createdAt", sync_iso_time(now)}},
                 now, sync_stamp(call.db(), now));
    tx.commit();
    return Reply::data(advance_view(advance, staff->second), 201);
}

}  // namespace

// The demo shop's last month: each member's days from a line of letters, one a day (P present,
// H half day, A absent, L paid leave, R a short session waiting for the owner, "-" not marked),
// cash advances given since, and the members whose last month is already paid, with the salary
// posted as a shop expense as "Mark paid" posts it.
void seed_payroll_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms) {
    const Json& demo = member(org_seed, "attendanceDemo");
    // An organisation seed without this section gets no payroll demo, and not even the tables are
    // created.
    if (!demo.is_object()) return;
    ensure_tables(db);
    ensure_sync_schema(db);
    const std::string today = ist_day(now_ms);
    const int this_year = std::stoi(today.substr(0, 4)), this_month = std::stoi(today.substr(5, 2));
    // In January the last month is December of the year before.
    const int year = this_month == 1 ? this_year - 1 : this_year, month = this_month == 1 ? 12 : this_month - 1;
    const int days = days_in_month(year, month);
    const auto owner = db.row("SELECT user_id FROM members WHERE org_id = ? AND role = 'OWNER' LIMIT 1", {org_id});
    const std::string owner_id = owner ? owner->text(0) : "";
    // The UTC midnight of the date minus the offset is Indian midnight, so 600 minutes on a day
    // give 10:00 in India, or 04:30 UTC. The parsed time is used without a test, so the day must
    // be valid.
    const auto ist_at = [](const std::string& day, int minutes) {
        return *sync_parse_time(day + "T00:00:00Z") - kIstOffsetMs + minutes * 60'000LL;
    };
    std::map<std::string, int> halves_of;
    for (const auto& [staff_id, line] : member(demo, "lastMonth").items()) {
        const std::string letters = line.get<std::string>();
        int halves = 0;
        // Stops at the shorter of month and line, so one seed fits months of any length: in a
        // month of 30 days the 31st letter is ignored.
        for (int d = 1; d <= days && d <= static_cast<int>(letters.size()); ++d) {
            const char letter = letters[d - 1];
            const char* status = letter == 'P' ? "PRESENT" : letter == 'H' ? "HALF_DAY" : letter == 'A' ? "ABSENT"
                               : letter == 'L' ? "PAID_LEAVE" : letter == 'R' ? "PENDING_REVIEW" : nullptr;
            // A dash or any unknown letter writes no row, which leaves the day to the unmarked-day
            // policy.
            if (!status) continue;
            const std::string date = day_key(year, month, d);
            const std::string id = staff_id + ":" + date;
            Json day = {{"id", id}, {"orgId", org_id}, {"staffId", staff_id}, {"date", date}, {"status", status},
                        {"checkInAt", nullptr}, {"checkOutAt", nullptr}, {"notes", nullptr}};
            if (letter == 'R') {
                // Checked in and out by the scanner an hour and a half apart.
                day["checkInAt"] = sync_iso_time(ist_at(date, 10 * 60));
                day["checkOutAt"] = sync_iso_time(ist_at(date, 11 * 60 + 30));
                day["workedMinutes"] = 90;
                day["overtimeMinutes"] = 0;
                day["notes"] = "@pending_review: short session";
            } else {
                day["markedAt"] = sync_iso_time(ist_at(date, 19 * 60));
                day["markedBy"] = owner_id;
            }
            // The same weights as in compute: P and L give 2, H gives 1. A and the pending R give
            // nothing, so "PPHLR" makes 2 + 2 + 1 + 2 + 0 = 7.
            halves += letter == 'P' || letter == 'L' ? 2 : letter == 'H' ? 1 : 0;
            put_sync_doc(db, org_id, "attendance", id, day, ist_at(date, 19 * 60), sync_stamp(db, now_ms));
        }
        halves_of[staff_id] = halves;
    }
    const Json creator = user_creator(db, owner_id);
    for (const auto& item : member(demo, "advances")) {
        const std::string id = item.value("id", "");
        const std::string staff_id = item.value("staffId", "");
        const auto staff = get_sync_doc(db, org_id, "staff", staff_id);
        // An entry without an id or with an unknown member is skipped, and the rest of the seed
        // goes on.
        if (id.empty() || !staff) continue;
        const int64_t paise = rupees_to_paise(item["amountRupees"]);
        // Relative to the moment of seeding, so the demo stays recent: 3 days ago is 259,200,000
        // ms before now.
        const int64_t given_ms = now_ms - item.value("daysAgo", 0) * 86'400'000LL;
        const std::string given = ist_day(given_ms);
        const Json notes = member(item, "notes");
        // A plain insert, so seeding the same ids into one organisation a second time would break
        // the primary key.
        db.run("INSERT INTO shop_staff_advances(org_id, id, staff_id, created_ms, data) VALUES(?,?,?,?,?)",
               {org_id, id, staff_id, given_ms,
                Json{{"staffId", staff_id}, {"amountPaise", paise_str(paise)}, {"repaidPaise", "0"}, {"notes", notes},
                     {"givenDate", given}, {"paymentMethod", "CASH"}, {"createdAt", sync_iso_time(given_ms)},
                     {"expenseId", "advance-" + id}}
                    .dump()});
        put_sync_doc(db, org_id, "expenses", "advance-" + id,
                     {{"id", "advance-" + id}, {"clientId", "advance-" + id}, {"orgId", org_id},
                      {"title", "Staff advance — " + staff->data.value("name", "")}, {"categoryName", "Staff advance"},
                      {"amountPaise", paise_str(paise)}, {"amountRupees", rupee_text(paise)}, {"expenseDate", given},
                      {"expenseType", "ONE_TIME"}, {"paymentMethod", "CASH"}, {"notes", notes}, {"createdBy", creator},
                      {"createdAt", sync_iso_time(given_ms)}},
                     given_ms, sync_stamp(db, now_ms));
    }
    for (const auto& item : member(demo, "paidPayroll")) {
        const std::string id = item.value("id", "");
        const std::string staff_id = item.value("staffId", "");
        const auto staff = get_sync_doc(db, org_id, "staff", staff_id);
        if (id.empty() || !staff) continue;
        // Filled by hand and not through compute, so this month holds base pay alone, without
        // commission, overtime, late fees or recovery.
        Figures f;
        f.working = days;
        const std::string letters = member(demo["lastMonth"], staff_id.c_str()).is_string() ? demo["lastMonth"][staff_id].get<std::string>() : "";
        for (int d = 1; d <= days && d <= static_cast<int>(letters.size()); ++d) {
            const char letter = letters[d - 1];
            f.present += letter == 'P';
            f.half += letter == 'H';
            f.absent += letter == 'A';
            f.leave += letter == 'L';
        }
        // Uses the halves counted while the attendance was written, so the stored pay agrees with
        // those rows. A member without a line of letters has 0 halves and a base of 0.
        f.base = base_pay(paise_of(member(staff->data, "wagePaise")), member(staff->data, "wagePeriod") == "DAILY",
                          halves_of[staff_id], days);
        // With nothing but base pay in the record the two are equal, which is why the expense
        // below can be posted from f.base.
        f.calculated = f.base;
        f.commission_detail = {{"commissionPaise", "0"}, {"eligibleSalesPaise", "0"}, {"invoiceCount", 0},
                               {"returnedValuePaise", "0"}, {"returnAdjustmentPaise", "0"}};
        Json data = {{"staffId", staff_id}, {"year", year}, {"month", month}, {"status", "PAID"}, {"manualFinalPaise", nullptr},
                     {"notes", nullptr}, {"lines", Json::array()}, {"recoveries", Json::array()}};
        put_figures(data, f);
        const std::string paid_day = day_key(this_year, this_month, 1);
        // Paid at 11:00 Indian time on the first of this month, or now if that hour is still to
        // come, so paidAt is never in the future.
        const int64_t paid_ms = std::min<int64_t>(now_ms, ist_at(paid_day, 11 * 60));
        data["paidAt"] = sync_iso_time(paid_ms);
        db.run("INSERT INTO shop_payroll(org_id, id, staff_id, year, month, data) VALUES(?,?,?,?,?,?)",
               {org_id, id, staff_id, year, month, data.dump()});
        // The same id that patch_payroll looks for, so reopening a demo record withdraws this
        // expense like a real one.
        const std::string expense_id = expense_id_of(id);
        put_sync_doc(db, org_id, "expenses", expense_id,
                     {{"id", expense_id}, {"clientId", expense_id}, {"orgId", org_id},
                      {"title", "Salary — " + staff->data.value("name", "") + " (" + kMonthNames[month - 1] + " " +
                                    std::to_string(year) + ")"},
                      {"categoryName", "Salary"}, {"amountPaise", paise_str(f.base)}, {"amountRupees", rupee_text(f.base)},
                      {"expenseDate", paid_day}, {"expenseType", "ONE_TIME"}, {"paymentMethod", "CASH"}, {"notes", nullptr},
                      {"payrollId", id}, {"createdBy", creator}, {"createdAt", sync_iso_time(paid_ms)}},
                     paid_ms, sync_stamp(db, now_ms));
    }
}

// The word export also fits the pattern of the single-record route, so its own route is added
// first. PATCH has no id in its path; patch_payroll reads payrollId from the body.
void add_shop_payroll_routes(Router& router) {
    router.add("GET", "/api/v1/staff/payroll/export", export_payroll);
    router.add("GET", "/api/v1/staff/payroll", list_payroll);
    router.add("POST", "/api/v1/staff/payroll", generate_payroll);
    router.add("PATCH", "/api/v1/staff/payroll", patch_payroll);
    router.add("GET", "/api/v1/staff/payroll/([^/]+)", get_payroll);
    router.add("GET", "/api/v1/staff/advances", list_advances);
    router.add("POST", "/api/v1/staff/advances", create_advance);
}

}  // namespace kx::cloud::shop
