// Photo punches: whether the signed-in member may punch with a photo now, the punch itself (a
// small JPEG, a device time corrected by the service clock, a plausible position inside the
// shop's fence when the fence is required), and the punch photos, kept for 45 days.
#include <cmath>
#include <sodium.h>

#include "secrets.hpp"
#include "shop_attendance.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Five and a half hours in milliseconds (5.5 × 3,600,000), added to a UTC time before a day or
// clock time is read from it.
constexpr int64_t kIstOffsetMs = 19'800'000;
constexpr int64_t kDayMs = 86'400'000;
// 150 × 1024 bytes of decoded JPEG, which is the 150 KB the refusals quote.
constexpr size_t kPhotoMaxBytes = 153'600;
constexpr int64_t kClockDriftMs = 5 * 60'000;
constexpr int64_t kPhotoKeepMs = 45 * kDayMs;
const char* const kJpegPrefix = "data:image/jpeg;base64,";

// Run before either table is touched. IF NOT EXISTS makes repeating it on each request harmless.
constexpr const char* kPhotoSchema = R"sql(
CREATE TABLE IF NOT EXISTS shop_attendance_photos(
  org_id TEXT NOT NULL, id TEXT NOT NULL, staff_id TEXT NOT NULL, created_ms INTEGER NOT NULL, data TEXT NOT NULL,
  PRIMARY KEY(org_id, id));
CREATE TABLE IF NOT EXISTS shop_photo_punch_answers(
  org_id TEXT NOT NULL, event_id TEXT NOT NULL, staff_id TEXT NOT NULL, answer TEXT NOT NULL,
  PRIMARY KEY(org_id, event_id));
)sql";

[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// The shifted time is formatted as if it were UTC and cut to its date, so 20:00 UTC on the 1st
// gives the 2nd, since it is already 01:30 there. This day is half of the attendance record's key.
std::string ist_day(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }

std::string time_label(int64_t ms) {
    // The second modulo keeps the result positive for times before 1970. An ms of 0 gives
    // 19,800,000 / 60,000 = 330 minutes, shown as 5:30 am.
    const int64_t local = ((ms + kIstOffsetMs) % kDayMs + kDayMs) % kDayMs / 60'000;
    const int hour = static_cast<int>(local / 60);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, static_cast<int>(local % 60), hour < 12 ? "am" : "pm");
    return text;
}

struct Fence {
    double latitude, longitude, radius;
    bool required;
};

// Without two finite coordinates there is no fence at all, whatever the other fields say. A radius
// that is missing, zero or negative becomes 200 metres, and only a JSON true makes the fence
// required.
std::optional<Fence> fence_of(const Json& settings) {
    const Json& f = member(settings, "attendanceGeofence");
    const Json& lat = member(f, "latitude");
    const Json& lng = member(f, "longitude");
    if (!lat.is_number() || !lng.is_number() || !std::isfinite(lat.get<double>()) || !std::isfinite(lng.get<double>()))
        return std::nullopt;
    const Json& r = member(f, "radiusMeters");
    const double radius = r.is_number() && r.get<double>() > 0 ? r.get<double>() : 200;
    return Fence{lat.get<double>(), lng.get<double>(), radius, member(f, "required") == true};
}

Json fence_json(const std::optional<Fence>& f) {
    if (!f) return nullptr;
    return {{"latitude", f->latitude}, {"longitude", f->longitude}, {"radiusMeters", f->radius}, {"required", f->required}};
}

// Within 0.01 degree (about 1.1 km) of latitude 0, longitude 0, the usual sign of a position that
// was never filled in. It is applied to both the member's position and the saved fence.
bool null_island(double lat, double lng) { return std::fabs(lat) < 0.01 && std::fabs(lng) < 0.01; }

// Metres by the haversine formula, on the same Earth the pages use.
double distance_m(double lat1, double lng1, double lat2, double lng2) {
    const auto rad = [](double d) { return d * M_PI / 180; };
    const double h = std::pow(std::sin(rad(lat2 - lat1) / 2), 2) +
                     std::cos(rad(lat1)) * std::cos(rad(lat2)) * std::pow(std::sin(rad(lng2 - lng1) / 2), 2);
    // Twice a radius of 6,371,000 m. The min keeps rounding from pushing the argument past 1,
    // where asin returns NaN. Two points 0.001 degree of latitude apart come out at about 111 m.
    return 12'742'000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// What both the status and the punch work from. org_enabled is the shop's own switch, while
// available is the decision for this one member.
struct PhotoCaller {
    ShopCaller caller;
    Json staff;  // the linked member
    Json settings;
    bool available = false;
    bool org_enabled = false;
};

// Links the login to a staff member and decides availability without refusing on it, so the status
// route can report false where the punch route throws. A login with no usable staff link is
// refused here for both.
PhotoCaller photo_caller(Call& call) {
    PhotoCaller p{require_shop(call, Need::AttendanceMark), Json(), Json(), false, false};
    // The LEFT JOIN keeps the membership row when no staff row matches. access is then null and is
    // read below as an empty object.
    auto row = call.db().row("SELECT m.staff_id, s.access FROM members m LEFT JOIN staff s ON s.id = m.staff_id "
                             "WHERE m.org_id = ? AND m.user_id = ?",
                             {p.caller.org.org_id, p.caller.org.who.user_id});
    if (!row || row->is_null(0)) throw ApiFailure{403, "FORBIDDEN", "Your login is not linked to a staff profile."};
    for (auto& staff : staff_list_rows(call, p.caller))
        if (staff["id"] == row->text(0)) p.staff = std::move(staff);
    // Still null when the linked id is not among the rows listed for this caller, which is treated
    // the same as having no link.
    if (!p.staff.is_object()) throw ApiFailure{403, "FORBIDDEN", "Your login is not linked to a staff profile."};
    p.settings = organization_settings(call, p.caller.org.org_id);
    const Json& mode = member(p.settings, "attendancePhotoGeo");
    p.org_enabled = member(mode, "enabled") == true;
    // Only the exact text "selected" narrows the feature to chosen members; a missing or different
    // scope means everyone.
    const bool all = field_text(mode, "scope").value_or("all") != "selected";
    // Parsing with exceptions off turns malformed text into a discarded value instead of failing
    // the request.
    const Json access = Json::parse(row->is_null(1) ? "{}" : row->text(1), nullptr, false);
    // The shop's switch and an ACTIVE status bind everyone, the owner included. The owner's role
    // only stands in for the individual permission when the scope is "selected".
    p.available = p.org_enabled && p.staff["status"] == "ACTIVE" &&
                  (all || p.caller.org.role == "OWNER" || member(access, "canUsePhotoGeoAttendance") == true);
    return p;
}

Reply photo_geo_status(Call& call) {
    PhotoCaller p = photo_caller(call);
    const int64_t now = call.service.now_ms();
    const std::string staff_id = p.staff["id"].get<std::string>();
    // The same staff-and-day key that photo_checkin builds, so the status shown is that of the
    // record a punch would change.
    const auto day = doc(call.db(), p.caller.org.org_id, "attendance", staff_id + ":" + ist_day(now));
    Json open;
    // open stays null unless today has a check-in and no check-out yet.
    if (day && time_ms(member(*day, "checkInAt")) && !time_ms(member(*day, "checkOutAt")))
        open = {{"checkInLabel", time_label(*time_ms((*day)["checkInAt"]))}};
    auto org = call.db().row("SELECT name FROM organizations WHERE id = ?", {p.caller.org.org_id});
    Json branch;
    if (auto id = field_text(p.staff, "branchId"))
        if (auto b = call.db().row("SELECT name FROM branches WHERE id = ?", {*id})) branch = b->text(0);
    const Json& shop = member(p.settings, "shop");
    // The shop name falls back from the brand name to the organization's name, then to "Shop".
    return Reply::data({{"available", p.available},
                        {"orgEnabled", p.org_enabled},
                        {"geofence", fence_json(fence_of(p.settings))},
                        {"openSession", open},
                        {"overlay", {{"shopName", field_text(shop, "brandName").value_or(org ? org->text(0) : "Shop")},
                                     {"branchName", branch},
                                     {"staffName", p.staff["name"]}}}});
}

// Expects the photo table to exist, so callers run kPhotoSchema first. A photo exactly 45 days old
// is kept; one a millisecond older goes.
void purge_old_photos(Database& db, int64_t now) {
    db.run("DELETE FROM shop_attendance_photos WHERE created_ms < ?", {now - kPhotoKeepMs});
}

// Checks run from the image itself to a resend, the clock, the position and the day's state, and
// nothing is written about the punch until all have passed. The first punch of the day checks in,
// a confirmed second one checks out, and a third is refused.
Reply photo_checkin(Call& call) {
    PhotoCaller p = photo_caller(call);
    if (!p.available) throw ApiFailure{403, "PHOTO_ATTENDANCE_OFF", "Photo attendance is not enabled for you."};
    const Json& body = call.body();
    const std::string image = member(body, "imageBase64").is_string() ? body["imageBase64"].get<std::string>() : "";
    if (image.rfind(kJpegPrefix, 0) != 0) invalid("Send the photo as a JPEG");
    const std::string base64 = image.substr(std::strlen(kJpegPrefix));
    // A cheap bound before decoding: 153,600 bytes encode to 204,800 characters, and 4 more are
    // let through. Those could still decode to slightly too much, so the exact size is checked
    // again after decoding.
    if (base64.size() > kPhotoMaxBytes * 4 / 3 + 4) invalid("The photo is larger than 150 KB");
    // Decoded data is shorter than its base64 text, so a buffer of the text's length is always
    // large enough.
    std::string bytes(base64.size(), '\0');
    size_t length = 0;
    // With no ignore list and no end pointer, libsodium fails on stray characters, line breaks
    // included, and on trailing text rather than decoding only the part it understands.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.c_str(), base64.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        invalid("The photo could not be read");
    if (length > kPhotoMaxBytes) invalid("The photo is larger than 150 KB");
    // FF D8 is the marker that opens a JPEG. The casts matter because a plain char may be signed,
    // and 0xFF would then compare as -1.
    if (length < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        invalid("Send the photo as a JPEG");
    // Read once, so the drift check, the day's key, the photo's age and the punch time all agree
    // even if midnight passes meanwhile.
    const int64_t now = call.service.now_ms();
    call.db().exec(kPhotoSchema);
    // A punch sent again with its event identifier (its answer was lost) is answered as it was
    // the first time, rather than read as a second punch asking to check out.
    const std::string staff_of_caller = p.staff["id"].get<std::string>();
    // Looked up before the clock check, since a resend ten minutes later would otherwise fail on
    // its old capture time. It also means a check-out needs an identifier of its own: reusing the
    // check-in's returns the check-in's answer.
    if (auto given = field_text(body, "eventId"))
        if (auto earlier = call.db().row("SELECT answer FROM shop_photo_punch_answers WHERE org_id = ? AND event_id = ? AND "
                                         "staff_id = ?",
                                         {p.caller.org.org_id, *given, staff_of_caller}))
            return Reply::data(Json::parse(earlier->text(0)));
    const auto captured = time_ms(member(body, "clientCapturedAt"));
    // Drift counts in both directions, and exactly 300,000 ms still passes. The device time is
    // only checked and kept with the photo; the punch is recorded at the service's time.
    if (!captured || std::llabs(*captured - now) > kClockDriftMs)
        throw ApiFailure{400, "TIMESTAMP_DRIFT", "The photo's time is more than 5 minutes from the server's."};
    const auto lat = number_of(member(body, "latitude")), lng = number_of(member(body, "longitude"));
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng) || std::fabs(*lat) > 90 || std::fabs(*lng) > 180 ||
        null_island(*lat, *lng))
        invalid("Location looks wrong. Wait for a GPS fix, then try again.");
    const auto accuracy = number_of(member(body, "accuracyMeters"));
    // Stays empty when there is no usable fence. With a fence that is not required it is still
    // measured and stored, but never refuses the punch.
    std::optional<long long> distance;
    if (auto fence = fence_of(p.settings)) {
        if (null_island(fence->latitude, fence->longitude)) {
            if (fence->required)
                throw ApiFailure{403, "GEOFENCE_NOT_SET",
                                 "Shop location is not set. Ask your manager to save the shop pin in attendance settings."};
        } else {
            // Decided on the whole metres the refusal shows.
            distance = std::llround(distance_m(*lat, *lng, fence->latitude, fence->longitude));
            // With a radius of 200, a distance of 200.4 m rounds to 200 and passes, while 200.5 m
            // rounds to 201 and is refused, so the message never says "within 200 m" beside "200 m
            // away".
            const long long radius = std::llround(fence->radius);
            if (fence->required && *distance > radius)
                throw ApiFailure{403, "OUTSIDE_GEOFENCE", "You must be within " + std::to_string(radius) +
                                                              " m of the shop to check in (" + std::to_string(*distance) + " m away)."};
        }
    }
    // No transaction of its own: the punch goes through the push, which keeps its own.
    purge_old_photos(call.db(), now);
    const std::string staff_id = p.staff["id"].get<std::string>();
    const std::string attendance_id = staff_id + ":" + ist_day(now);
    const auto day = doc(call.db(), p.caller.org.org_id, "attendance", attendance_id);
    const bool checked_in = day && time_ms(member(*day, "checkInAt"));
    const bool checked_out = day && time_ms(member(*day, "checkOutAt"));
    const std::string event = field_text(body, "eventId").value_or(secrets::random_uuid());
    const Json name = p.staff["name"];
    if (checked_out)
        throw ApiFailure{409, "ALREADY_CHECKED_OUT", "Already checked out today. Only an owner can change this day's attendance."};
    // Nothing is stored for this question, neither photo nor answer. The event identifier, made
    // here if none was sent, goes back so that the confirmed request can carry it without being
    // taken for a resend.
    if (checked_in && member(body, "confirmCheckout") != true) {
        return Reply::data({{"action", "NEEDS_CHECKOUT_CONFIRM"},
                            {"staffId", staff_id},
                            {"staffName", name},
                            {"checkInAt", (*day)["checkInAt"]},
                            {"checkInLabel", time_label(*time_ms((*day)["checkInAt"]))},
                            {"eventId", event}});
    }
    const bool out = checked_in;
    const std::string photo_id = secrets::random_uuid();
    const Json photo = {{"url", image},
                        {"latitude", *lat},
                        {"longitude", *lng},
                        {"accuracyMeters", accuracy ? Json(*accuracy) : Json()},
                        {"distanceMeters", distance ? Json(*distance) : Json()},
                        {"capturedAt", sync_iso_time(*captured)}};
    // Stored before the punch, so the id later put on the attendance record already has a row
    // behind it.
    call.db().run("INSERT INTO shop_attendance_photos(org_id, id, staff_id, created_ms, data) VALUES(?,?,?,?,?)",
                  {p.caller.org.org_id, photo_id, staff_id, now, photo.dump()});
    // The punch itself is the scan's: one change per event identifier, so a resend stores nothing twice.
    const Json change = {{"eventId", event}, {"clientId", event + (out ? ":out" : ":in")}, {"staffId", staff_id},
                         {"at", sync_iso_time(now)}, {"captureMethod", "camera"}};
    // The suffix keeps a check-in and a check-out from sharing one change identifier.
    apply_change(call, p.caller, out ? "attendance.check_out" : "attendance.check_in", event + (out ? ":out" : ":in"), change);
    if (auto stored = get_sync_doc(call.db(), p.caller.org.org_id, "attendance", attendance_id)) {
        Json record = stored->data;
        const char* key = out ? "checkOutPhoto" : "checkInPhoto";
        // Only the photo's id goes on the record, leaving the image out of the synced document. A
        // photo already attached to this side of the day is left in place.
        if (!member(record, key).is_object()) {
            record[key] = {{"id", photo_id}};
            put_sync_doc(call.db(), p.caller.org.org_id, "attendance", attendance_id, record, stored->created_ms,
                         sync_stamp(call.db(), now));
        }
    }
    // Read back after the change, so the answer reports the times on the record rather than this
    // request's own clock.
    const Json stored = doc(call.db(), p.caller.org.org_id, "attendance", attendance_id).value_or(Json::object());
    const auto in_ms = time_ms(member(stored, "checkInAt"));
    const auto out_ms = time_ms(member(stored, "checkOutAt"));
    Json answer = {{"action", out ? "CHECKED_OUT" : "CHECKED_IN"}, {"staffId", staff_id},          {"staffName", name},
                   {"attendanceId", attendance_id},             {"checkInAt", member(stored, "checkInAt")},
                   {"checkOutAt", member(stored, "checkOutAt")}, {"eventId", event}};
    if (in_ms) answer["checkInLabel"] = time_label(*in_ms);
    if (in_ms && out_ms) {
        // Whole minutes, rounded down and never negative: 59 gives "59m", 120 gives "2h" and 125
        // gives "2h 5m".
        const int64_t minutes = std::max<int64_t>(0, *out_ms - *in_ms) / 60'000;
        answer["durationLabel"] = minutes < 60 ? std::to_string(minutes) + "m"
                                               : std::to_string(minutes / 60) + "h" + (minutes % 60 ? " " + std::to_string(minutes % 60) + "m" : "");
    }
    // Saved last, once the answer is complete, for the lookup near the top to return on a resend.
    // If the identifier already has an answer, the first one stays.
    call.db().run("INSERT INTO shop_photo_punch_answers(org_id, event_id, staff_id, answer) VALUES(?,?,?,?) "
                  "ON CONFLICT(org_id, event_id) DO NOTHING",
                  {p.caller.org.org_id, event, staff_id, answer.dump()});
    return Reply::data(answer);
}

Reply punch_photo(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AttendanceView);
    call.db().exec(kPhotoSchema);
    // Purging before the read means an expired photo is reported as not found even if nobody has
    // punched since it expired.
    purge_old_photos(call.db(), call.service.now_ms());
    auto row = call.db().row("SELECT data, staff_id FROM shop_attendance_photos WHERE org_id = ? AND id = ?",
                             {caller.org.org_id, call.params.at(0)});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Photo not found"};
    Json photo = stored_object(row->text(0));
    // The stored object holds neither id, so both are added from the request and the row.
    photo["id"] = call.params.at(0);
    photo["staffId"] = row->text(1);
    return Reply::data(photo);
}

}  // namespace

void add_shop_photo_attendance_routes(Router& router) {
    router.add("GET", "/api/v1/staff/attendance/photo-geo-status", photo_geo_status);
    router.add("POST", "/api/v1/staff/attendance/photo-checkin", photo_checkin);
    // The group matches a single path segment, which punch_photo reads as its first parameter.
    router.add("GET", "/api/v1/staff/attendance/photos/([^/]+)", punch_photo);
}

}  // namespace kx::cloud::shop
