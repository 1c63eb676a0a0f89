// Staff, attendance, the activity trail, purchases, expenses, udhaar payments and the sync
// status online.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "secrets.hpp"
#include "shop_attendance.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Answers the shop's online requests for staff, attendance, activity, udhaar payments and sync
// status. Each handler first gets its ShopCaller from require_shop, then reads tables and JSON
// documents of that caller's organisation. Staff lists, the attendance board, barcode scans and
// the trail's role labels all go through staff_rows, so they share one branch filter and one
// merged staff shape. Writes go through apply_change, and the scan handler then reads the stored
// record back to answer. The trail is not stored: it is built on each request from sales, returns,
// purchases and expenses, then filtered and paged.
constexpr int64_t kDayMs = 86'400'000;
// Five and a half hours. Added to a UTC time before its date or hour is read, and subtracted again
// when an Indian midnight has to become a UTC instant.
constexpr int64_t kIstOffsetMs = 19'800'000;

// A staff member: its record, with what the shop keeps beside it (wages, attendance code,
// status) from the staff documents of the same identifier.
Json staff_row(const Row& row, const Json& extra) {
    // Column numbers follow the SELECT in staff_rows: 2 email, 3 phone, 6 user_id, 8 join_code.
    // Changing the order of that SELECT means changing the numbers here too. A missing column
    // value becomes JSON null, not an empty string.
    const auto own = [&](size_t i) { return row.optional_text(i) ? Json(row.text(i)) : Json(); };
    // The staff document wins over the table column, and the column is used only when the
    // document's value is null or absent.
    const auto pick = [&](const char* key, const Json& fallback) {
        const Json& value = member(extra, key);
        return value.is_null() ? fallback : value;
    };
    // The title is taken from the document first, then the designation column, then the word
    // "Staff".
    const Json title = text_or_null(extra, "roleTitle");
    // A status other than exactly "LEFT", including none at all, is reported as ACTIVE, so a staff
    // member with no document still counts as working. Parsing of the access text has exceptions
    // turned off, so malformed text does not fail the whole list.
    return {{"id", row.text(0)},
            {"userId", own(6)},
            {"name", row.text(1).empty() ? Json("Staff") : Json(row.text(1))},
            {"phone", pick("phone", own(3))},
            {"email", pick("email", own(2))},
            {"roleKey", text_or_null(extra, "roleKey")},
            {"roleTitle", !title.is_null() ? title : row.optional_text(4) ? Json(row.text(4)) : Json("Staff")},
            {"wagePaise", paise_text(member(extra, "wagePaise"))},
            {"wagePeriod", text_or_null(extra, "wagePeriod")},
            {"paymentFrequency", text_or_null(extra, "paymentFrequency")},
            {"overtimeRatePaise", paise_text(member(extra, "overtimeRatePaise"))},
            {"commissionType", field_text(extra, "commissionType").value_or("NONE")},
            {"commissionPercent", field_number(extra, "commissionPercent") ? Json(*field_number(extra, "commissionPercent")) : Json()},
            {"commissionAmountPaise", paise_text(member(extra, "commissionAmountPaise"))},
            {"attendanceBarcode", text_or_null(extra, "attendanceBarcode")},
            {"status", member(extra, "status") == "LEFT" ? "LEFT" : "ACTIVE"},
            {"joinedAt", member(extra, "joinedAt")},
            {"notes", text_or_null(extra, "notes")},
            {"cashierCode", text_or_null(extra, "cashierCode")},
            {"packerCode", text_or_null(extra, "packerCode")},
            {"branchId", row.optional_text(5) ? Json(row.text(5)) : Json()},
            {"imageUrl", text_or_null(extra, "imageUrl")},
            {"accessJson", Json::parse(row.optional_text(7).value_or("{}"), nullptr, false)},
            {"joinCode", own(8)}};
}

// The staff of the caller's branches (a member held to one branch sees its branch's, and those
// of no branch).
std::vector<Json> staff_rows(Call& call, const ShopCaller& caller) {
    std::vector<Json> out;
    for (const auto& row : call.db().rows(
             "SELECT id, name, email, phone, designation, branch_id, user_id, access, join_code FROM staff WHERE org_id = ? "
             "ORDER BY name, id",
             {caller.org.org_id})) {
        if (!branch_allowed(caller.org, row.optional_text(5))) continue;
        // The table row gives the identity and the document of the same id gives the rest. With no
        // document, an empty object lets the field defaults in staff_row apply.
        out.push_back(staff_row(row, doc(call.db(), caller.org.org_id, "staff", row.text(0)).value_or(Json::object())));
    }
    // Sorted again because staff_row can change the name: a blank one comes first in the SQL order
    // but is shown as "Staff" and belongs among the S names. The stable sort keeps the query's
    // order for equal names.
    std::stable_sort(out.begin(), out.end(),
                     [](const Json& a, const Json& b) { return a["name"].get<std::string>() < b["name"].get<std::string>(); });
    return out;
}

// Lists staff filtered by status and by a search of name or phone, with a month's performance
// added when asked for.
Reply staff_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StaffView);
    const auto status = param(call, "status");
    const auto query = param(call, "q");
    std::optional<std::pair<int, int>> month;
    // Year and month matter only when withPerformance is "1". They are checked before any staff
    // are read, so a bad month fails the request even if no staff would match. The whole-number
    // and range tests also guarantee that the casts to int below lose nothing: month 2.5 or year
    // 1999 is refused.
    if (param(call, "withPerformance") == std::optional<std::string>("1")) {
        const auto y = number_of(param(call, "year").value_or(""));
        const auto m = number_of(param(call, "month").value_or(""));
        if (!y || !m || *m < 1 || *m > 12 || *m != std::floor(*m) || *y < 2000 || *y > 2100 || *y != std::floor(*y))
            throw ApiFailure{400, "VALIDATION_ERROR", "Choose a year and month"};
        month = std::pair<int, int>{static_cast<int>(*y), static_cast<int>(*m)};
    }
    Json out = Json::array();
    for (auto& row : staff_rows(call, caller)) {
        // Only the exact values ACTIVE and LEFT filter. Another status value is ignored and leaves
        // both kinds in the list.
        if ((status == std::optional<std::string>("ACTIVE") || status == std::optional<std::string>("LEFT")) &&
            row["status"] != *status)
            continue;
        // The search text is lowered here before it is passed to contains_text. A row stays when
        // either name or phone matches.
        if (query && !contains_text(row["name"], lower(*query)) && !contains_text(row["phone"], lower(*query))) continue;
        // Worked out after the filters, so the performance calculation runs only for rows that
        // will be returned. Its "config" part is dropped from the answer.
        if (month) {
            Json performance = staff_month_performance(call, caller.org.org_id, row, month->first, month->second);
            performance.erase("config");
            row["performance"] = std::move(performance);
        }
        out.push_back(std::move(row));
    }
    return Reply::data(out);
}

// Needs ShopRead rather than StaffView, and accordingly returns just id, name and title of active
// staff; wages, contact details and codes stay out of the answer.
Reply billing_staff(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    Json out = Json::array();
    for (const auto& row : staff_rows(call, caller))
        if (row["status"] == "ACTIVE") out.push_back({{"id", row["id"]}, {"name", row["name"]}, {"roleTitle", row["roleTitle"]}});
    return Reply::data(out);
}

// Shifting the instant and then reading it as UTC gives the Indian date. For example, 20:00 UTC on
// 1 March becomes 01:30 on 2 March, so the result is 2 March.
std::string ist_date(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }

// "9:05 am" in Indian Standard Time, as the pages print a time of day.
std::string time_label(const Json& value) {
    const auto at = time_ms(value);
    // A missing or unreadable time gives a placeholder, so callers can pass null for a check-in
    // that has not happened.
    if (!at) return "\xE2\x80\x94";
    const std::string iso = sync_iso_time(*at + kIstOffsetMs);
    const int hour = std::stoi(iso.substr(11, 2));
    // Turns the 24-hour value into a 12-hour one: 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(shown) + ":" + iso.substr(14, 2) + (hour < 12 ? " am" : " pm");
}

// Length of a session as text. From 9:00 to 17:05 is 485 minutes and gives "8h 5m"; exactly 120
// minutes gives "2h".
std::string duration_label(const Json& in, const Json& out, int64_t now) {
    const auto start = time_ms(in);
    if (!start) return "\xE2\x80\x94";
    // A session with no check-out is measured up to now, so the label of an open session grows
    // with each request.
    const int64_t end = time_ms(out).value_or(now);
    // An end before the start counts as zero instead of giving a negative length. Part minutes are
    // cut off, so 59,999 ms is "0m".
    const int64_t minutes = std::max<int64_t>(0, end - *start) / 60'000;
    if (minutes < 60) return std::to_string(minutes) + "m";
    const int64_t rest = minutes % 60;
    return std::to_string(minutes / 60) + "h" + (rest == 0 ? "" : " " + std::to_string(rest) + "m");
}

// Derived from the two times alone. A check-out without a check-in still counts as ABSENT.
std::string session_status(const Json& attendance) {
    const bool in = time_ms(member(attendance, "checkInAt")).has_value();
    const bool out = time_ms(member(attendance, "checkOutAt")).has_value();
    return in && !out ? "OPEN" : in && out ? "COMPLETED" : "ABSENT";
}

Reply attendance_day(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceView);
    // Either a year or a month switches the request to the monthly view; the daily code below then
    // never runs.
    if (param(call, "year") || param(call, "month")) return attendance_month(call, caller);
    const int64_t now = call.service.now_ms();
    // The shop's own calendar day: just after midnight in India the UTC day is still yesterday.
    const std::string date = param(call, "date").value_or(ist_date(now)).substr(0, 10);
    std::vector<Json> rows;
    // Only the first ten characters are compared, so a stored date that also carries a time still
    // matches its day.
    for (auto& row : docs(call.db(), caller.org.org_id, "attendance"))
        if (field_text(row, "date").value_or("").substr(0, 10) == date) rows.push_back(std::move(row));
    const std::string board = call.query("board");
    // Without the board option the answer is the day's raw attendance records. The board instead
    // starts from the staff list, so people with no record that day appear as well.
    if (board != "1" && board != "today") return Reply::data(rows);
    Json out = Json::array();
    for (const auto& staff : staff_rows(call, caller)) {
        if (staff["status"] == "LEFT") continue;
        // Stays null when no record matches, which makes the status ABSENT and both time labels
        // the placeholder. If several records match, the first one is used.
        Json attendance;
        for (const auto& row : rows)
            if (id_of(member(row, "staffId")) == staff["id"]) {
                attendance = row;
                break;
            }
        out.push_back({{"staff", staff},
                       {"attendance", attendance},
                       {"sessionStatus", session_status(attendance)},
                       {"checkInLabel", time_label(member(attendance, "checkInAt"))},
                       {"checkOutLabel", time_label(member(attendance, "checkOutAt"))},
                       {"durationLabel", duration_label(member(attendance, "checkInAt"), member(attendance, "checkOutAt"), now)},
                       {"date", date},
                       {"checkInPhoto", nullptr},
                       {"checkOutPhoto", nullptr}});
    }
    return Reply::data(out);
}

// Brings scanned and stored codes to one form by removing white space and raising letters to upper
// case, so " sa-1 2" becomes "SA-12". Both sides of a comparison must pass through it. The casts
// to unsigned char are needed because the C character functions are undefined for negative values.
std::string scan_code(const Json& value) {
    std::string code;
    for (char c : value.is_string() ? value.get<std::string>() : text_of(value).value_or(""))
        if (!std::isspace(static_cast<unsigned char>(c))) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

// One scan endpoint for both directions: the state of today's record decides whether the scan
// checks in, asks for confirmation, checks out or is refused.
Reply attendance_scan(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceMark);
    const Json& body = call.body();
    const std::string code = scan_code(member(body, "barcode"));
    // Staff codes must start with "SA-". Other input is split in two for the message: 8 to 14
    // digits and nothing else gets INVALID_BARCODE, the rest gets STAFF_NOT_RECOGNIZED.
    if (code.rfind("SA-", 0) != 0) {
        const bool digits = code.size() >= 8 && code.size() <= 14 &&
                            std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) throw ApiFailure{400, "INVALID_BARCODE", "Please scan a valid staff attendance barcode."};
        throw ApiFailure{404, "STAFF_NOT_RECOGNIZED", "Staff not recognized."};
    }
    std::optional<Json> staff;
    // The search covers only staff the caller may see, so a code from another branch is answered
    // as not recognized. The scanned code is never empty here, so staff with a blank code cannot
    // match.
    for (auto& row : staff_rows(call, caller))
        if (scan_code(row["attendanceBarcode"]) == code) {
            staff = std::move(row);
            break;
        }
    if (!staff) throw ApiFailure{404, "STAFF_NOT_RECOGNIZED", "Staff not recognized."};
    if ((*staff)["status"] != "ACTIVE") throw ApiFailure{403, "STAFF_INACTIVE", "Attendance cannot be recorded."};
    const std::string staff_id = (*staff)["id"].get<std::string>();
    // The result is not used, so a refusal can only arrive as an exception; the call therefore has
    // to stay ahead of the writes below.
    check_attendance_subject(call.db(), caller.org, staff_id);
    const int64_t now = call.service.now_ms();
    const std::string today = ist_date(now);
    // One record per staff member per Indian day, such as "s1:2025-03-02". The same identifier is
    // used to read the record back after the change, so it must agree with the one the change is
    // stored under.
    const std::string attendance_id = staff_id + ":" + today;
    const auto day = doc(call.db(), caller.org.org_id, "attendance", attendance_id);
    // A client that sends its own eventId keeps it, so a repeated request carries the same
    // identifier; otherwise each request gets a new one. The value serves as both eventId and
    // clientId.
    const std::string event = field_text(body, "eventId").value_or(secrets::random_uuid());
    // The time of the scan is the server's clock, not a time sent by the device.
    const Json change = {{"barcode", code},   {"eventId", event},
                         {"deviceId", text_or_null(body, "deviceId")},
                         {"clientId", event}, {"staffId", staff_id},
                         {"at", sync_iso_time(now)}};
    const bool checked_in = day && time_ms(member(*day, "checkInAt"));
    const bool checked_out = day && time_ms(member(*day, "checkOutAt"));
    const Json name = (*staff)["name"];
    if (checked_in && !checked_out) {
        // A second scan alone changes nothing: it returns the check-in time so the client can ask
        // the person. Only the JSON value true confirms; the string "true" or the number 1 does
        // not.
        if (member(body, "confirmCheckout") != true)
            return Reply::data({{"action", "NEEDS_CHECKOUT_CONFIRM"},
                                {"staffId", staff_id},
                                {"staffName", name},
                                {"checkInAt", (*day)["checkInAt"]},
                                {"checkInLabel", time_label((*day)["checkInAt"])}});
        Json out_change = change;
        out_change["confirmCheckout"] = true;
        apply_change(call, caller, "attendance.check_out", event, out_change);
        // Read again because the copy in day was taken before the change. The reply thus shows the
        // stored times.
        const Json stored = doc(call.db(), caller.org.org_id, "attendance", attendance_id).value_or(Json::object());
        return Reply::data({{"action", "CHECKED_OUT"},
                            {"staffId", staff_id},
                            {"staffName", name},
                            {"attendanceId", attendance_id},
                            {"checkInAt", member(stored, "checkInAt")},
                            {"checkOutAt", member(stored, "checkOutAt")},
                            {"durationLabel", duration_label(member(stored, "checkInAt"), member(stored, "checkOutAt"), now)},
                            {"eventId", event}});
    }
    // Comes after the open-session case, so a day with a check-out is closed to scans. Past this
    // point neither time is set and the scan is a check-in.
    if (checked_out)
        throw ApiFailure{409, "ALREADY_CHECKED_OUT",
                         "Already checked out today. Only an owner can change this day's attendance."};
    apply_change(call, caller, "attendance.check_in", event, change);
    const Json stored = doc(call.db(), caller.org.org_id, "attendance", attendance_id).value_or(Json::object());
    return Reply::data({{"action", "CHECKED_IN"},
                        {"staffId", staff_id},
                        {"staffName", name},
                        {"attendanceId", attendance_id},
                        {"checkInAt", member(stored, "checkInAt")},
                        {"checkInLabel", time_label(member(stored, "checkInAt"))},
                        {"eventId", event}});
}

// A write answered with the identifier it was stored under and the body. The caller is checked
// before the body is judged.
Reply recorded(Call& call, Need need, const char* kind, const std::function<void(const Json&)>& validate) {
    const ShopCaller caller = require_shop(call, need);
    // The validator rejects by throwing, so nothing is stored for a bad body.
    validate(call.body());
    Json body = call.body();
    // The identifier is put into the stored copy as clientId and is also the one passed to
    // apply_change and returned as id, so the three agree.
    const std::string id = client_id_of(body);
    body["clientId"] = id;
    apply_change(call, caller, kind, id, body);
    // Starts from the request body as it was sent, so the added clientId is not echoed.
    Json answer = call.body();
    answer["id"] = id;
    return Reply::data(answer, 201);
}

Reply create_udhaar_payment(Call& call) {
    return recorded(call, Need::PaymentCreate, "udhaar.payment", [](const Json& body) {
        // A missing amount is refused in the same way as zero or a negative one.
        const auto amount = field_number(body, "amountRupees");
        if (!amount || *amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter an amount above zero"};
    });
}

struct Entry {
    Json value;
    int64_t at;
};

const char* member_role_label(const std::string& role) {
    // A role not listed here is shown as "Viewer".
    if (role == "OWNER") return "Owner";
    if (role == "PARTNER") return "Partner";
    if (role == "ACCOUNTANT") return "Accountant";
    if (role == "CASHIER") return "Cashier";
    return "Viewer";
}

// The role shown beside a name in the trail: the person's role in the organisation when the
// record names its maker and that maker is the one shown, else the role of a member of that
// name, else the job title of a staff member of that name; the shop's own entries ("Shop",
// "POS") are the shop's.
class TrailRoles {
public:
    TrailRoles(Call& call, const ShopCaller& caller) {
        // Emplace keeps the first entry for a key. With members read in joining order, the
        // earliest member of a shared name supplies the label.
        for (const auto& row : call.db().rows("SELECT m.user_id, u.name, m.role FROM members m JOIN users u ON u.id = m.user_id "
                                              "WHERE m.org_id = ? ORDER BY m.joined_at",
                                              {caller.org.org_id})) {
            const std::string label = member_role_label(row.text(2));
            by_user_.emplace(row.text(0), label);
            by_name_.emplace(row.text(1), label);
        }
        // Must follow the member loop: because emplace does not overwrite, a job title is used
        // only for a name no member has.
        for (const auto& staff : staff_rows(call, caller))
            if (auto title = field_text(staff, "roleTitle")) by_name_.emplace(staff["name"].get<std::string>(), *title);
    }

    std::string of(const std::string& name, const Json& maker) const {
        // The maker's id is trusted for the role only if its name is the one displayed. A sale
        // entered by the owner but shown under a salesperson's name must not be labelled "Owner"
        // through the maker.
        if (field_text(maker, "name") == name) {
            const auto user = by_user_.find(id_of(member(maker, "id")));
            if (user != by_user_.end()) return user->second;
        }
        const auto named = by_name_.find(name);
        return named != by_name_.end() ? named->second : "Shop";
    }

private:
    std::map<std::string, std::string> by_user_;
    std::map<std::string, std::string> by_name_;
};

// Turns four kinds of document into entries of one shape, newest first. The whole list is rebuilt
// on each call.
std::vector<Json> activity_entries(Call& call, const ShopCaller& caller) {
    std::vector<Json> list;
    const TrailRoles roles(call, caller);
    const auto add = [&list, &roles](const Json& record, const std::string& id, const std::string& user, const std::string& action,
                                     const char* module, const std::string& description, const char* entity, const Json& at) {
        // The role is looked up for the displayed name, while entityId keeps the plain id of the
        // source record without the prefix used in id.
        list.push_back({{"id", id},
                        {"userName", user},
                        {"userRole", roles.of(user, member(record, "createdBy"))},
                        {"action", action},
                        {"module", module},
                        {"description", description},
                        {"entityType", entity},
                        {"entityId", id_of(member(record, "id"))},
                        {"createdAt", at}});
    };
    const std::string& org = caller.org.org_id;
    for (const auto& sale : docs(call.db(), org, "sales")) {
        // Retail sales are left out of the trail unless retail is unlocked for this caller.
        if (is_retail(sale) && !retail_unlocked(call, caller)) continue;
        const std::string id = id_of(member(sale, "id"));
        // The name comes from the salesperson, then the maker of the record, then "POS".
        auto user = field_text(sale, "salesBoyName");
        if (!user) user = field_text(member(sale, "createdBy"), "name");
        // The prefix keeps entry ids apart between kinds: a sale and a return both numbered 7
        // become "local-sale-7" and "local-return-7".
        add(sale, "local-sale-" + id, user.value_or("POS"), "shop.sale.completed", "invoices",
            "Invoice " + field_text(sale, "billNumber").value_or(id), "ShopSale", text_or_null(sale, "createdAt"));
    }
    for (const auto& receipt : docs(call.db(), org, "returns")) {
        const std::string id = id_of(member(receipt, "id"));
        add(receipt, "local-return-" + id, field_text(receipt, "staffName").value_or("Shop"),
            member(receipt, "type") == "EXCHANGE" ? "shop.exchange" : "shop.return", "returns",
            "Return " + field_text(receipt, "returnNumber").value_or(id), "ShopSaleReturn",
            text_or_null(receipt, "createdAt"));
    }
    for (const auto& purchase : docs(call.db(), org, "purchases")) {
        const std::string id = id_of(member(purchase, "id"));
        auto number = field_text(purchase, "billNumber");
        if (!number) number = field_text(purchase, "purchaseNumber");
        // Purchases are placed in the trail by their purchase date, and expenses below by their
        // expense date, not by when they were entered.
        add(purchase, "local-purchase-" + id, "Shop", "shop.purchase", "purchases", "Purchase " + number.value_or(id),
            "ShopPurchase", text_or_null(purchase, "purchaseDate"));
    }
    for (const auto& expense : docs(call.db(), org, "expenses")) {
        auto description = field_text(expense, "description");
        if (!description) description = field_text(expense, "category");
        add(expense, "local-expense-" + id_of(member(expense, "id")), "Shop", "shop.expense", "expenses",
            description.value_or("Expense"), "ShopExpense", text_or_null(expense, "expenseDate"));
    }
    sort_newest_first(list, "createdAt");
    return list;
}

Reply activity(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ActivityView);
    const std::vector<Json> entries = activity_entries(call, caller);
    const std::string prefix = "/api/v1/shop/activity/";
    // The route accepts the bare path and anything beneath it, so the two are told apart here. A
    // path ending in just the slash has no id and falls through to the list.
    if (call.request.path.rfind(prefix, 0) == 0 && call.request.path.size() > prefix.size()) {
        const std::string id = call.request.path.substr(prefix.size());
        // Only the newest 500 entries can be opened singly; an older id gets the 404 below even
        // though the list can still contain it.
        for (size_t i = 0; i < entries.size() && i < 500; ++i) {
            const Json& found = entries[i];
            if (found["id"] != id) continue;
            return Reply::data({{"id", found["id"]},
                                {"description", found["description"]},
                                {"actor", {{"id", found["userName"]}, {"name", found["userName"]}, {"role", found["userRole"]}}},
                                {"createdAt", found["createdAt"]},
                                {"details", {{{"label", "Action"}, {"value", found["action"]}},
                                             {{"label", "Module"}, {"value", found["module"]}}}},
                                {"corrupt", false},
                                {"entityType", found["entityType"]},
                                {"entityId", found["entityId"]}});
        }
        throw ApiFailure{404, "NOT_FOUND", "Activity not found"};
    }
    if (call.query("actors") == "1") {
        // The set removes repeated names and sorts them. The name doubles as the actor's id, which
        // is what the userId filter compares against. The other filters do not apply to this list.
        std::set<std::string> names;
        for (const auto& entry : entries) names.insert(entry["userName"].get<std::string>());
        Json out = Json::array();
        for (const auto& name : names) out.push_back({{"id", name}, {"name", name}});
        return Reply::data(out);
    }
    const std::string module = param(call, "module").value_or("all");
    const std::string preset = param(call, "date").value_or("all");
    const int64_t now = call.service.now_ms();
    std::optional<int64_t> from, to;
    // Rounds down to a day in Indian time, then shifts back. At 20:00 UTC on 1 March it is 01:30
    // on 2 March in India, so the start is 18:30 UTC on 1 March. Week and month are instead
    // rolling spans of 7 and 30 times 24 hours back from now.
    if (preset == "today") from = ((now + kIstOffsetMs) / kDayMs) * kDayMs - kIstOffsetMs;
    else if (preset == "week") from = now - 7 * kDayMs;
    else if (preset == "month") from = now - 30 * kDayMs;
    else if (preset == "custom") {
        // The chosen days are the shop's Indian days, not UTC ones.
        if (auto day = param(call, "from"))
            if (auto start = sync_parse_time(day->substr(0, 10) + "T00:00:00Z")) from = *start - kIstOffsetMs;
        // The end day is included by moving the bound to the next Indian midnight: a "to" of 5
        // March gives 18:30 UTC on 5 March, and the test below excludes that instant itself. A
        // date that cannot be parsed leaves its side open.
        if (auto day = param(call, "to"))
            if (auto end = sync_parse_time(day->substr(0, 10) + "T00:00:00Z")) to = *end - kIstOffsetMs + kDayMs;
    }
    const auto query = param(call, "q");
    // A person is chosen by the identifier the actor list gave: the name shown in the trail.
    const auto person = param(call, "userId");
    std::vector<Json> kept;
    for (const auto& entry : entries) {
        if (module != "all" && entry["module"] != module) continue;
        if (person && entry["userName"] != *person) continue;
        // The lower bound is inclusive and the upper one exclusive. Entries without a readable
        // time are dropped once a bound is set, but stay in an undated list.
        if (from || to) {
            const auto at = time_ms(entry["createdAt"]);
            if (!at || (from && *at < *from) || (to && *at >= *to)) continue;
        }
        if (query && !contains_text(entry["description"], lower(*query)) && !contains_text(entry["userName"], lower(*query)) &&
            !contains_text(entry["action"], lower(*query)))
            continue;
        kept.push_back(entry);
    }
    // Paging comes after filtering, so a page is filled from matching entries only.
    return Reply::data(cursor_page(call, kept, limit_param(call, 50, 1, 100)));
}

Reply sync_status(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AnyMember);
    // A member held to one branch counts its branch's changes waiting (and the whole shop's).
    const auto pending =
        caller.org.held_branch
            ? call.db().row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0 AND "
                            "(branch_id IS NULL OR branch_id = ?)",
                            {caller.org.org_id, *caller.org.held_branch})
            : call.db().row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0", {caller.org.org_id});
    // Taken over the whole organisation, even for a member held to one branch. MAX over no rows
    // still returns a row holding NULL, hence the null test when the answer is built.
    const auto last = call.db().row("SELECT MAX(last_ms) FROM sync_pushed WHERE org_id = ?", {caller.org.org_id});
    // COALESCE turns the NULL sum of an organisation with no documents into 0, and an aggregate
    // query always yields one row, so the result is read without a check.
    const int64_t used = call.db()
                             .row("SELECT COALESCE(SUM(LENGTH(data)), 0) FROM sync_docs WHERE org_id = ?", {caller.org.org_id})
                             ->integer(0);
    // The quota is a fixed 512 MiB that is only reported here. Used and data bytes are the same
    // figure because only documents are counted.
    return Reply::data({{"pendingServerOutbox", pending ? pending->integer(0) : 0},
                        {"lastAppliedAt", last && !last->is_null(0) ? Json(sync_iso_time(last->integer(0))) : Json()},
                        {"storage", {{"usedBytes", used}, {"quotaBytes", 512LL * 1024 * 1024}, {"dataBytes", used}, {"fileBytes", 0}}}});
}

}  // namespace

// Gives code outside this file the same branch-filtered staff list, since staff_rows itself is
// local to the unnamed namespace.
std::vector<Json> staff_list_rows(Call& call, const ShopCaller& caller) { return staff_rows(call, caller); }

void add_shop_team_routes(Router& router) {
    router.add("GET", "/api/v1/shop/billing-staff", billing_staff);
    // The optional tail sends both the list and a single entry to one handler, which looks at the
    // path itself.
    router.add("GET", "/api/v1/shop/activity(?:/.*)?", activity);
    router.add("GET", "/api/v1/staff", staff_list);
    router.add("GET", "/api/v1/sync/status", sync_status);
    router.add("POST", "/api/v1/shop/udhaar/payments", create_udhaar_payment);
    router.add("POST", "/api/v1/staff/attendance/scan", attendance_scan);
    router.add("GET", "/api/v1/staff/attendance", attendance_day);
}

}  // namespace kx::cloud::shop
