#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// The organisation's attendance rules as the cloud applies them, read from its settings with the
// same defaults the pages show (a damaged value falls back to its default).
struct AttendanceRules {
    bool shift_enabled = false;
    int shift_start = 9 * 60;  // minutes after midnight, India
    int64_t grace_minutes = 15;
    int64_t late_fee_rupees = 0;
    std::optional<int64_t> half_day_after;
    int64_t min_present = 480;
    int64_t min_half = 240;
    bool review_short = true;
    std::optional<int> early_leave_cutoff;
    std::optional<int64_t> overtime_after;
};
AttendanceRules read_attendance_rules(const Json& settings);

int days_in_month(int year, int month);
// "YYYY-MM-DD"
std::string day_key(int year, int month, int day);
// A day the owner still has to decide on: status PENDING_REVIEW or the review note.
bool attendance_pending_review(const Json& day);

// A check-in's day: present, late (a flat fee) after shift start + grace, a half day from
// start + halfDayAfterMinutes (no fee then). Only with the shift rules on.
void apply_check_in_rules(const AttendanceRules& rules, Json& record, int64_t at_ms);
// A check-out's day from the minutes worked, and the overtime beyond the overtime threshold.
void apply_check_out_rules(const AttendanceRules& rules, Json& record);

// GET /api/v1/staff/attendance?year=&month=: {dayKeys, rows [{staff, days [{date, attendance}]}]}.
Reply attendance_month(Call& call, const ShopCaller& caller);

// Marking, regularity, exports and the member's own month; payroll and advances. Registered before the staff routes, whose PATCH takes any /api/v1/staff/<id>.
void add_shop_attendance_routes(Router& router);
void add_shop_payroll_routes(Router& router);
// Photo punches, their status and their photos (kept 45 days).
void add_shop_photo_attendance_routes(Router& router);

}  // namespace kx::cloud::shop
