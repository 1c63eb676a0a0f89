// Deliveries: home deliveries that staff assign and riders carry, and courier shipments, one row
// per bill line, that the shop fills with courier and tracking and marks delivered. The courier
// is not called: rows only record what the shop did. Managers (owner, partner, accountant) do
// everything; a cashier allowed courier shipments edits and marks delivered but never creates,
// deletes, exports or changes presets; a rider sees and moves only the deliveries assigned to them.
#include <algorithm>
#include <set>

#include "rate_limit.hpp"
#include "secrets.hpp"
#include "shop_floor_routes.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// The statuses a request may name; patch_delivery and export_deliveries answer 400 for anything
// else. Being listed does not make a status reachable: move_status decides that, and it has no
// step from another status into CANCELLED.
const std::vector<std::string> kStatuses = {"PENDING", "ASSIGNED", "OUT_FOR_DELIVERY", "DELIVERED", "FAILED", "CANCELLED"};
// The refusal text in read_ids spells this number out, so a change here needs the text changed
// with it. The same holds for kMaxPresets and the text in preset_list.
constexpr size_t kMaxBulk = 500;
constexpr size_t kMaxPresets = 50;
// A password typed to confirm a deletion: ten wrong tries per quarter hour and member.
constexpr int64_t kPasswordTries = 10;
constexpr int64_t kPasswordWindowSec = 15 * 60;

// The text members shared by apply_form, which writes them, and answer_of, which sends them back.
// A key added here is at once accepted from the form and shown in answers; add_bill_shipments sets
// its own keys and needs its own line.
const char* const kTextFields[] = {"customerName", "customerPhone", "address",      "notes",          "pinCode",
                                   "productName",  "productCategory", "sizeLabel", "inventoryItemId", "deliveryService",
                                   "orderSource",  "courierService", "trackingId", "saleId",          "billNumber",
                                   "customerId",   "membershipNumber"};
// Handled apart from the texts because apply_form rewrites them into one ISO form, which day_of
// relies on when it cuts out the day.
const char* const kDateFields[] = {"scheduledAt", "dispatchedAt", "deliveredAt"};

// From widest to narrowest. Manage passes both guards below, Courier passes require_fulfilment
// only, and Rider passes neither and is held by visible_to to rows assigned to their own staff
// record.
enum class Access { Manage, Courier, Rider };

// The result of require_deliveries, handed on to the guards and to visible_to. Access starts at
// Rider, the narrowest level, so a path that does not set it grants the least.
struct DeliveryCaller {
    ShopCaller shop;
    Access access = Access::Rider;
    StaffSelf self;
};

// The gate that each staff route here passes first. It narrows step by step: shop read right, kind
// of organization, module switched on, then role or staff flags. Whoever gets through has an
// access level, but writes still need require_manager, require_fulfilment or the rider's own flag
// check.
DeliveryCaller require_deliveries(Call& call) {
    ShopCaller caller = require_shop(call, Need::ShopRead);
    auto row = call.db().row("SELECT business_type FROM organizations WHERE id = ?", {caller.org.org_id});
    // A missing organization row gives an empty type, which matches neither allowed kind and so
    // ends in the same 403.
    const std::string type = row ? row->text(0) : "";
    if (type != "SHOPKEEPER" && type != "SERVICE") throw ApiFailure{403, "FORBIDDEN", "Deliveries are not part of this organization"};
    if (!module_on(call.db(), caller.org.org_id, "deliveries"))
        throw ApiFailure{403, "MODULE_DISABLED", "Deliveries module is not enabled for this organization."};
    // The staff record is read for managers too, because my_deliveries looks for rows by staff id
    // whatever the access level is.
    DeliveryCaller out{caller, Access::Rider, staff_self(call.db(), caller.org)};
    const std::string& role = caller.org.role;
    // The order matters: a managing role wins before any staff flag is looked at, and the courier
    // flag wins over the rider flags. A member with both canManageCourierShipments and
    // canViewOwnDeliveries therefore gets Courier and is not limited to assigned rows. Either
    // rider flag alone is enough to enter as Rider.
    if (role == "OWNER" || role == "PARTNER" || role == "ACCOUNTANT") out.access = Access::Manage;
    else if (out.self.flag("canManageCourierShipments")) out.access = Access::Courier;
    else if (!out.self.flag("canViewOwnDeliveries") && !out.self.flag("canUpdateDeliveryStatus"))
        throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    // The handlers query the deliveries table right after this call, so the tables have to exist
    // by the time it returns.
    ensure_floor_tables(call.db());
    return out;
}

// Guards creating, deleting, exporting and saving presets.
void require_manager(const DeliveryCaller& caller) {
    if (caller.access != Access::Manage) throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
}

// Lets Manage and Courier through. It guards form edits, bulk delivery and the bill prefill, which
// a rider may not use even on a row assigned to them.
void require_fulfilment(const DeliveryCaller& caller) {
    if (caller.access == Access::Rider) throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
}

// Decides whether new deliveries are courier shipments. Only the JSON value true turns it on; a
// missing setting or the text "true" leaves it off.
bool courier_mode(Database& db, const std::string& org) {
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org});
    const Json settings = row ? Json::parse(row->text(0), nullptr, false) : Json();
    return member(member(settings, "deliveries"), "courierTrackingEnabled") == true;
}

// One deliveries row in memory. Everything the form or the status steps change lives in the JSON
// data; id, branch and created_ms are set once, when the row is made. An empty branch means the
// row belongs to no single branch.
struct Stored {
    std::string id;
    std::optional<std::string> branch;
    Json data;
    int64_t created_ms = 0;
};

// Reads all rows of the organization, without regard to branch or rider, so callers that serve
// staff must filter what they get. Newest come first, and rowid settles the order of rows created
// in the same millisecond. Parsing does not throw, so one damaged row cannot fail the whole list.
std::vector<Stored> stored_rows(Database& db, const std::string& org) {
    std::vector<Stored> out;
    for (const auto& r : db.rows("SELECT id, branch_id, data, created_ms FROM deliveries WHERE org_id = ? ORDER BY created_ms DESC, rowid DESC", {org}))
        out.push_back({r.text(0), r.optional_text(1), Json::parse(r.text(2), nullptr, false), r.integer(3)});
    return out;
}

// True for whatever text_of gives no text for, so an absent member and an empty one count the same
// in the required-field checks.
bool blank(const Json& value) { return !text_of(value).has_value(); }

// Builds the row as the API shows it, with each known key present and null where nothing is
// stored. Data that is not an object is treated as empty, which gives a PENDING row with null
// fields instead of an error.
Json answer_of(const Stored& row) {
    Json d = row.data.is_object() ? row.data : Json::object();
    Json out = {{"id", row.id}, {"status", d.value("status", "PENDING")}};
    for (const char* key : kTextFields) out[key] = text_or_null(d, key);
    for (const char* key : kDateFields) out[key] = text_or_null(d, key);
    for (const char* key : {"assignedStaffId", "assignedStaffName", "createdAt"}) out[key] = text_or_null(d, key);
    // Worked out on each read and not stored, so it clears by itself once both values are filled.
    // A shipment with a courier but no tracking id still answers true; a home delivery answers
    // false.
    out["needsCourierDetails"] = d.value("isShipment", false) == true && (blank(member(d, "courierService")) || blank(member(d, "trackingId")));
    return out;
}

// The one rule for who sees a row, used by the list, the export and require_row.
bool visible_to(const DeliveryCaller& caller, const Stored& row) {
    // Branches hide a row only when both sides have one and they differ. A caller without a branch
    // sees all branches, and a row without a branch is seen from each of them.
    if (caller.shop.branch && row.branch && *row.branch != *caller.shop.branch) return false;
    if (caller.access != Access::Rider) return true;
    // A rider with no linked staff record sees nothing. Without the first test, the dereference
    // would read an empty optional.
    return caller.self.staff_id && id_of(member(row.data, "assignedStaffId")) == *caller.self.staff_id;
}

// Loads one row for a change. A row the caller may not see gives the same 404 as one that does not
// exist, so the answer does not reveal that the id is in use.
Stored require_row(Call& call, const DeliveryCaller& caller, const std::string& id) {
    auto r = call.db().row("SELECT id, branch_id, data, created_ms FROM deliveries WHERE id = ? AND org_id = ?", {id, caller.shop.org.org_id});
    if (!r) throw ApiFailure{404, "NOT_FOUND", "Delivery not found"};
    Stored row{r->text(0), r->optional_text(1), Json::parse(r->text(2), nullptr, false), r->integer(3)};
    // The handlers call value() and [] on the data, and the JSON library throws on those for a
    // value that failed to parse, so it is replaced with an empty object first.
    if (!row.data.is_object()) row.data = Json::object();
    if (!visible_to(caller, row)) throw ApiFailure{404, "NOT_FOUND", "Delivery not found"};
    return row;
}

// Inserts a new row or updates an existing one by id. On an update only data is written: the
// branch and creation time in the table stay as they were, even if the Stored value holds others.
void save(Database& db, const std::string& org, const Stored& row) {
    db.run("INSERT INTO deliveries(id, org_id, branch_id, data, created_ms) VALUES(?,?,?,?,?) "
           "ON CONFLICT(id) DO UPDATE SET data = excluded.data",
           {row.id, org, row.branch, row.data.dump(), row.created_ms});
}

// The staff member to assign: one of the organisation's, by its record.
Json staff_ref(Database& db, const std::string& org, const Json& value) {
    // Null or blank text is a request to unassign and gives a null result, unlike an unknown id,
    // which is refused below.
    if (value.is_null() || (value.is_string() && trim(value.get<std::string>()).empty())) return Json();
    const std::string id = id_of(value);
    auto row = id.empty() ? std::nullopt : db.row("SELECT name FROM staff WHERE id = ? AND org_id = ?", {id, org});
    if (!row) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a staff member of this shop"};
    return Json{{"id", id}, {"name", row->text(0)}};
}

// Writes id and name together so they cannot drift apart within a row. The name is copied at the
// time of assignment, which lets lists and the export show it without reading the staff table.
void set_staff(Database& db, const std::string& org, Json& data, const Json& value) {
    const Json staff = staff_ref(db, org, value);
    data["assignedStaffId"] = staff.is_null() ? Json() : staff["id"];
    data["assignedStaffName"] = staff.is_null() ? Json() : staff["name"];
}

// The form's fields: texts trimmed (blank clears), dates as ISO times or null. Unknown members
// and the status are left alone: the form never sets the status.
void apply_form(Database& db, const std::string& org, Json& data, const Json& body) {
    // Only members present in the body are touched, so the same function serves a full create and
    // a partial edit. A refusal may come after some fields were already changed in data; that does
    // no harm because callers save only after this function has returned.
    for (const char* key : kTextFields) {
        if (!body.contains(key)) continue;
        const Json& v = body[key];
        if (!v.is_null() && !v.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be text"};
        const auto text = text_of(v);
        // 500 is still accepted and 501 is refused. The length is taken from the text that will be
        // stored, not from the raw value.
        if (text && text_length(*text) > 500) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " is too long"};
        data[key] = text ? Json(*text) : Json();
    }
    for (const char* key : kDateFields) {
        if (!body.contains(key)) continue;
        if (body[key].is_null()) {
            data[key] = nullptr;
            continue;
        }
        // Any time that time_ms can read is stored again in the single form sync_iso_time writes,
        // so later readers meet one format.
        const auto at = time_ms(body[key]);
        if (!at) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be a date"};
        data[key] = sync_iso_time(*at);
    }
    // Judged only when the phone is part of this request. A number copied from a bill by
    // add_bill_shipments is not checked there, and editing another field of that row does not fail
    // because of it.
    if (body.contains("customerPhone") && !data["customerPhone"].is_null()) {
        const std::string phone = data["customerPhone"].get<std::string>();
        // The length counts spaces and the plus sign: a plus, 12 digits and 2 spaces make exactly
        // 15 and pass, one more space is refused. Dashes and brackets are refused as well.
        if (phone.size() > 15 || phone.find_first_not_of("0123456789+ ") != std::string::npos)
            throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid phone number"};
    }
    // Leaving the member out keeps the present rider, while sending null or blank removes them.
    if (body.contains("assignedStaffId")) set_staff(db, org, data, body["assignedStaffId"]);
}

// Looks at the merged row and not at the request, so an edit may leave both out if they are
// already stored. A shipment made from a bill without an address cannot have its form fields
// edited until an address is sent too.
void require_name_and_address(const Json& data) {
    if (blank(member(data, "customerName"))) throw ApiFailure{400, "VALIDATION_ERROR", "Customer name is required"};
    if (blank(member(data, "address"))) throw ApiFailure{400, "VALIDATION_ERROR", "Address is required"};
}

// Both filters run on the built answer, because needsCourierDetails exists only there. An unknown
// status is not refused here as it is in the export; it simply matches no row.
Reply list_deliveries(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    const auto status = param(call, "status");
    const bool needs_courier = param(call, "needsCourier") == std::optional<std::string>("1");
    Json list = Json::array();
    for (const auto& row : stored_rows(call.db(), caller.shop.org.org_id)) {
        if (!visible_to(caller, row)) continue;
        Json answer = answer_of(row);
        if (status && answer["status"] != *status) continue;
        if (needs_courier && answer["needsCourierDetails"] != true) continue;
        list.push_back(std::move(answer));
    }
    return Reply::data(list_answer(call.db(), std::move(list), "deliveries"));
}

// The row is built in memory in a fixed order: form fields, required checks, then the members the
// server decides. Status and isShipment are written after the form, so nothing in the body can set
// them.
Reply create_delivery(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    require_manager(caller);
    const Json& body = call.body();
    const std::string org = caller.shop.org.org_id;
    // Read once and stored with the row as isShipment. Switching courier mode later changes new
    // rows only, since patch_delivery leaves that member alone.
    const bool shipment = courier_mode(call.db(), org);
    Stored row{secrets::random_uuid(), caller.shop.branch, Json::object(), call.service.now_ms()};
    apply_form(call.db(), org, row.data, body);
    require_name_and_address(row.data);
    // In courier mode a row must point to what is being sent, so either a sale id or an inventory
    // item id is needed; one of the two is enough.
    if (shipment && blank(member(row.data, "saleId")) && blank(member(row.data, "inventoryItemId")))
        throw ApiFailure{400, "VALIDATION_ERROR", "Link a shop bill or a product"};
    row.data["isShipment"] = shipment;
    // A delivery created with a rider starts as ASSIGNED, so it never passes through PENDING.
    row.data["status"] = row.data["assignedStaffId"].is_string() ? "ASSIGNED" : "PENDING";
    row.data["createdAt"] = sync_iso_time(row.created_ms);
    save(call.db(), org, row);
    return Reply::data(answer_of(row), 201);
}

// The rider's steps: out for delivery from pending or assigned, delivered from out for
// delivery, failed from anything but delivered and failed. Nobody sets the cloud's own states.
void move_status(Stored& row, const std::string& to, int64_t now_ms) {
    const std::string from = row.data.value("status", "PENDING");
    // Repeating the present status is accepted and changes nothing. A rider who sends DELIVERED
    // twice gets no conflict, and the first delivery time stays.
    if (to == from) return;
    // For example, PENDING to OUT_FOR_DELIVERY passes, but PENDING to DELIVERED gives a 409,
    // because the row has to be out for delivery first. FAILED may be set straight from PENDING or
    // ASSIGNED.
    const bool ok = (to == "OUT_FOR_DELIVERY" && (from == "PENDING" || from == "ASSIGNED")) ||
                    (to == "DELIVERED" && from == "OUT_FOR_DELIVERY") ||
                    (to == "FAILED" && from != "DELIVERED" && from != "FAILED" && from != "CANCELLED");
    if (!ok) throw ApiFailure{409, "CONFLICT", "This delivery is " + from + " and cannot become " + to};
    row.data["status"] = to;
    // A dispatch time entered in the form earlier is kept. The delivery time below is overwritten
    // instead, since it records this very step.
    if (to == "OUT_FOR_DELIVERY" && blank(member(row.data, "dispatchedAt"))) row.data["dispatchedAt"] = sync_iso_time(now_ms);
    if (to == "DELIVERED") row.data["deliveredAt"] = sync_iso_time(now_ms);
}

// Takes a status step, a form edit or both in one request. The status is handled first, so a
// deliveredAt sent along with DELIVERED is applied afterwards and replaces the current time that
// move_status wrote.
Reply patch_delivery(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    const Json& body = call.body();
    const std::string org = caller.shop.org.org_id;
    // Opened before the row is read, so that the check of the old status and the write of the new
    // one belong to one transaction.
    Transaction tx(call.db());
    Stored row = require_row(call, caller, call.params.at(0));
    if (body.contains("status")) {
        // A rider may have been let in by canViewOwnDeliveries alone, which allows looking but not
        // moving. Managers and courier staff need no such flag.
        if (caller.access == Access::Rider && !caller.self.flag("canUpdateDeliveryStatus"))
            throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
        const std::string to = field_text(body, "status").value_or("");
        if (std::find(kStatuses.begin(), kStatuses.end(), to) == kStatuses.end())
            throw ApiFailure{400, "VALIDATION_ERROR", "Unknown delivery status"};
        move_status(row, to, call.service.now_ms());
    }
    bool form = false;
    // Any member other than status, even an unknown one, makes this a form edit. A rider who sends
    // a note together with a status is refused, and as the save comes later the status is not
    // changed either.
    for (const auto& [key, value] : body.items()) form = form || key != "status";
    if (form) {
        require_fulfilment(caller);
        // Has to be read before apply_form overwrites the staff id, or the first assignment below
        // could not be recognized.
        const bool had_staff = row.data.value("assignedStaffId", Json()).is_string();
        apply_form(call.db(), org, row.data, body);
        require_name_and_address(row.data);
        // Only the first assignment of a PENDING row moves it to ASSIGNED. If the same request
        // already sent the row out for delivery, that status stands.
        if (!had_staff && row.data["assignedStaffId"].is_string() && row.data.value("status", "") == "PENDING") row.data["status"] = "ASSIGNED";
    }
    save(call.db(), org, row);
    tx.commit();
    return Reply::data(answer_of(row));
}

// Returns the ids in the order given, each once. The callers count on this: a repeated id would be
// counted twice in bulk_status and in the number of deleted rows.
std::vector<std::string> read_ids(const Json& body) {
    const Json& ids = member(body, "ids");
    if (!ids.is_array() || ids.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Choose at least one delivery"};
    // The limit applies to the list as sent, repeats included. It also bounds the linear search
    // below to about 125,000 comparisons (500 × 499 / 2).
    if (ids.size() > kMaxBulk) throw ApiFailure{400, "VALIDATION_ERROR", "Choose at most 500 deliveries at a time"};
    std::vector<std::string> out;
    for (const auto& id : ids) {
        const std::string text = id_of(id);
        if (text.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Every id must be text"};
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
    return out;
}

// Courier staff and managers mark many rows delivered in one step. It does not go through
// move_status, so a PENDING or FAILED row becomes DELIVERED directly.
Reply bulk_status(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    require_fulfilment(caller);
    const Json& body = call.body();
    if (field_text(body, "status") != std::optional<std::string>("DELIVERED"))
        throw ApiFailure{400, "VALIDATION_ERROR", "Shipments can only be marked delivered together"};
    // An absent or null time means now. A time that is present but unreadable leaves the optional
    // empty and is refused, so a typing error is not silently replaced by the current time.
    const auto at = body.contains("deliveredAt") && !body["deliveredAt"].is_null() ? time_ms(body["deliveredAt"]) : call.service.now_ms();
    if (!at) throw ApiFailure{400, "VALIDATION_ERROR", "deliveredAt must be a time"};
    const auto ids = read_ids(body);
    Transaction tx(call.db());
    std::vector<Stored> rows;
    // All rows are loaded before the first write, so one unknown or hidden id refuses the whole
    // batch.
    for (const auto& id : ids) rows.push_back(require_row(call, caller, id));
    int updated = 0;
    for (auto& row : rows) {
        const std::string status = row.data.value("status", "PENDING");
        // Rows already delivered keep their earlier delivery time and cancelled rows stay
        // cancelled. Of five ids with two delivered and one cancelled, two are changed and the
        // answer says updated 2.
        if (status == "DELIVERED" || status == "CANCELLED") continue;
        row.data["status"] = "DELIVERED";
        row.data["deliveredAt"] = sync_iso_time(*at);
        save(call.db(), caller.shop.org.org_id, row);
        ++updated;
    }
    tx.commit();
    return Reply::data({{"updated", updated}});
}

// The member's own account password, checked before anything is removed; wrong guesses count
// against the member like sign-in failures do.
void check_password(Call& call, const DeliveryCaller& caller, const Json& body) {
    const Json& value = member(body, "password");
    // The upper bound keeps very long input away from the password hash, which is slow by design.
    if (!value.is_string() || value.get<std::string>().empty() || value.get<std::string>().size() > 1024)
        throw ApiFailure{400, "VALIDATION_ERROR", "Enter your account password to confirm"};
    // The key holds the user id, so wrong tries add up over single and bulk deletions alike and do
    // not affect other members.
    const RateLimit limit{"delivery-delete:" + caller.shop.org.who.user_id, kPasswordTries, kPasswordWindowSec};
    // Stands before the verification, so a member over the limit is turned away without the
    // password being compared.
    check_rate_limit(call, limit, "Too many wrong passwords. Try again in a few minutes.");
    const std::string password = value.get<std::string>();
    auto user = call.db().row("SELECT password_hash FROM users WHERE id = ?", {caller.shop.org.who.user_id});
    // An account without a stored hash can never match, whatever is typed. The null test has to
    // come before the hash is read as text.
    const bool matches = user && !user->is_null(0) && secrets::verify_password(user->text(0), password);
    if (!matches) {
        if (!user || user->is_null(0)) secrets::verify_against_dummy(password);
        record_attempt(call, limit);
        throw ApiFailure{401, "INVALID_PASSWORD", "Incorrect password. Nothing was deleted."};
    }
    // A correct password resets the count: after nine wrong tries and one right one, the member
    // has ten tries again.
    clear_attempts(call, limit);
}

// Shared by single and bulk deletion. The steps run from permission to password to rows, so
// someone without the right to delete cannot use this route to test passwords.
Reply delete_rows(Call& call, const std::vector<std::string>& ids) {
    const DeliveryCaller caller = require_deliveries(call);
    require_manager(caller);
    // Runs before the transaction is opened, so the wrong try it records is not part of work that
    // the thrown error leaves uncommitted.
    check_password(call, caller, call.body());
    Transaction tx(call.db());
    // A first pass checks that each row exists and is visible, so nothing is deleted when one id
    // is bad. Because of this the number of ids equals the number of rows removed.
    for (const auto& id : ids) require_row(call, caller, id);
    for (const auto& id : ids) call.db().run("DELETE FROM deliveries WHERE id = ? AND org_id = ?", {id, caller.shop.org.org_id});
    tx.commit();
    return Reply::data({{"deleted", ids.size()}});
}

Reply delete_one(Call& call) { return delete_rows(call, {call.params.at(0)}); }

Reply bulk_delete(Call& call) {
    // The permission is checked before the body is judged, as on every shop call.
    require_deliveries(call);
    return delete_rows(call, read_ids(call.body()));
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside. The text 5" pipe, blue becomes "5"" pipe, blue", which a reader takes as one column.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string day_of(const Json& iso) {
    const auto at = time_ms(iso);
    if (!at) return "";
    // The first ten characters of the ISO form are the day, as YYYY-MM-DD. An empty or unreadable
    // date gives an empty column.
    return sync_iso_time(*at).substr(0, 10);
}

// Writes the rows the caller can see, newest first, as one CSV text held in memory.
Reply export_deliveries(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    require_manager(caller);
    const auto status = param(call, "status");
    // Without this check a misspelt status would give a file with only the header, which looks
    // like a shop without deliveries.
    if (status && std::find(kStatuses.begin(), kStatuses.end(), *status) == kStatuses.end())
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown delivery status"};
    // A byte-order mark first, so spreadsheets read the file as UTF-8.
    std::string text = "\xEF\xBB\xBF";
    // These 18 names must stay in the same order as the values joined in the loop below, since
    // nothing else ties a value to its column.
    text += "SNO,Bill,Customer,Phone,Address,PIN,Product,Category,Size,Delivery service,Order source,Courier,Tracking,Expected,Dispatch,Delivered,Status,Assigned to\r\n";
    int n = 0;
    for (const auto& row : stored_rows(call.db(), caller.shop.org.org_id)) {
        if (!visible_to(caller, row)) continue;
        const Json a = answer_of(row);
        if (status && a["status"] != *status) continue;
        auto t = [&](const char* key) { return csv_field(text_of(member(a, key)).value_or("")); };
        // The number goes up only for rows that are written, so a filtered export still counts 1,
        // 2, 3 without gaps.
        text += std::to_string(++n) + "," + t("billNumber") + "," + t("customerName") + "," + t("customerPhone") + "," + t("address") + "," +
                t("pinCode") + "," + t("productName") + "," + t("productCategory") + "," + t("sizeLabel") + "," + t("deliveryService") + "," +
                t("orderSource") + "," + t("courierService") + "," + t("trackingId") + "," + day_of(a["scheduledAt"]) + "," +
                day_of(a["dispatchedAt"]) + "," + day_of(a["deliveredAt"]) + "," + a["status"].get<std::string>() + "," +
                t("assignedStaffName") + "\r\n";
    }
    Reply reply;
    reply.body = std::move(text);
    reply.content_type = "text/csv; charset=utf-8";
    reply.header("Content-Disposition", "attachment; filename=\"deliveries-" + sync_iso_time(call.service.now_ms()).substr(0, 10) + ".csv\"");
    return reply;
}

// Cleans one preset list while keeping its order. The first spelling wins among entries that
// differ only in case or outer spaces: "Bike", " bike " and "" are stored as just "Bike".
Json preset_list(const Json& value, const char* name) {
    if (!value.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", std::string(name) + " must be a list of texts"};
    Json out = Json::array();
    std::set<std::string> seen;
    for (const auto& item : value) {
        if (!item.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", std::string(name) + " must be a list of texts"};
        const std::string text = trim(item.get<std::string>());
        if (text.empty() || !seen.insert(lower(text)).second) continue;
        if (text_length(text) > 80) throw ApiFailure{400, "VALIDATION_ERROR", "A preset is at most 80 characters"};
        out.push_back(text);
    }
    // Counted after blanks and repeats are dropped, so 60 entries with 20 repeats leave 40 and
    // pass.
    if (out.size() > kMaxPresets) throw ApiFailure{400, "VALIDATION_ERROR", "At most 50 presets in a list"};
    return out;
}

// Replaces each list that is sent and leaves the others alone. The settings are read, changed and
// written back as a whole within one transaction, so members outside deliveries are carried over.
Reply save_presets(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    require_manager(caller);
    const Json& body = call.body();
    const std::string org = caller.shop.org.org_id;
    Transaction tx(call.db());
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org});
    Json settings = row ? Json::parse(row->text(0), nullptr, false) : Json::object();
    if (!settings.is_object()) settings = Json::object();
    if (!settings["deliveries"].is_object()) settings["deliveries"] = Json::object();
    // preset_list throws on a bad list before the UPDATE runs, so one bad list means none of the
    // three is saved.
    for (const char* key : {"deliveryServices", "courierServices", "orderSources"})
        if (body.contains(key)) settings["deliveries"][key] = preset_list(body[key], key);
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org});
    tx.commit();
    return Reply::data(settings["deliveries"]);
}

// The caller's own open deliveries, chosen by staff id and not by access level: a manager with a
// staff record gets only those assigned to them. Without a staff record the list is empty, not an
// error.
Reply my_deliveries(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    Json list = Json::array();
    if (caller.self.staff_id)
        for (const auto& row : stored_rows(call.db(), caller.shop.org.org_id)) {
            if (id_of(member(row.data, "assignedStaffId")) != *caller.self.staff_id) continue;
            const std::string status = row.data.value("status", "PENDING");
            if (status == "DELIVERED" || status == "FAILED" || status == "CANCELLED") continue;
            list.push_back(answer_of(row));
        }
    return Reply::data(list_answer(call.db(), std::move(list), "items"));
}

// Finds a bill and returns what the delivery form can start from; it stores nothing. A sale id
// takes precedence over a bill number when both are given, and bill numbers are compared without
// regard to case.
Reply sale_prefill(Call& call) {
    const DeliveryCaller caller = require_deliveries(call);
    require_fulfilment(caller);
    const auto sale_id = param(call, "saleId");
    const auto bill = param(call, "billNumber");
    if (!sale_id && !bill) throw ApiFailure{400, "VALIDATION_ERROR", "Give a bill number"};
    for (const auto& sale : docs(call.db(), caller.shop.org.org_id, "sales")) {
        const bool match = sale_id ? id_of(member(sale, "id")) == *sale_id
                                   : lower_text(field_text(sale, "billNumber").value_or("")) == lower_text(*bill);
        // A bill the caller may not see is passed over and the search goes on. If no other one
        // matches, the answer is the same 404 as for an unknown bill.
        if (!match || !sale_visible(call, caller.shop, sale)) continue;
        Json lines = Json::array();
        for (const auto& line : sale_items(sale)) {
            // add_bill_shipments leaves out the same lines, so the form offers what an automatic
            // shipment would contain.
            if (member(line, "isExchangeIn") == true) continue;
            lines.push_back({{"name", text_or_null(line, "name")},
                             {"inventoryItemId", text_or_null(line, "inventoryItemId")},
                             {"productId", text_or_null(line, "productId")},
                             {"productCategory", text_or_null(line, "categoryKey")},
                             {"sizeLabel", field_text(line, "size") ? text_or_null(line, "size") : text_or_null(line, "variantLabel")},
                             {"qty", field_number(line, "qty").value_or(1)}});
        }
        // The sale is const, and the JSON library does not allow [] on a const object for a
        // missing key, hence the contains test. A deleted or unknown customer becomes null, and
        // membership number and address are then null too.
        Json customer = sale.contains("customerId") ? doc(call.db(), caller.shop.org.org_id, "customers", id_of(sale["customerId"])).value_or(Json())
                                                    : Json();
        return Reply::data({{"saleId", member(sale, "id")},
                            {"billNumber", text_or_null(sale, "billNumber")},
                            {"customerName", text_or_null(sale, "customerName")},
                            {"customerPhone", text_or_null(sale, "customerPhone")},
                            {"customerId", text_or_null(sale, "customerId")},
                            {"membershipNumber", customer.is_object() ? text_or_null(member(customer, "engagement"), "membershipNumber") : Json()},
                            {"address", customer.is_object() ? text_or_null(customer, "address") : Json()},
                            {"lines", lines}});
    }
    throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
}

// ---- Test controls ---------------------------------------------------------------------------

// POST /_test/deliveries {orgId?, rows [{…fields}]}: shipment rows as a courier bill makes them.
Reply add_test_rows(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    ensure_floor_tables(call.db());
    Json ids = Json::array();
    const int64_t now = call.service.now_ms();
    int64_t n = 0;
    for (const auto& fields : member(body, "rows")) {
        // Each row gets a creation time one millisecond after the one before, which gives the list
        // a fixed order: the last row sent comes first.
        Stored row{field_text(fields, "id").value_or(secrets::random_uuid()), field_text(fields, "branchId"), Json::object(), now + n++};
        apply_form(call.db(), org, row.data, fields);
        row.data["isShipment"] = fields.value("isShipment", true);
        // Has to follow apply_form, because the default status depends on whether a staff member
        // was set there.
        row.data["status"] = field_text(fields, "status").value_or(row.data["assignedStaffId"].is_string() ? "ASSIGNED" : "PENDING");
        row.data["createdAt"] = sync_iso_time(row.created_ms);
        save(call.db(), org, row);
        ids.push_back(row.id);
    }
    return Reply::data({{"ids", ids}}, 201);
}

// POST /_test/deliveries/cancel {orgId?, id}: the cloud calls a row off.
Reply cancel_test_row(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    ensure_floor_tables(call.db());
    auto r = call.db().row("SELECT data FROM deliveries WHERE id = ? AND org_id = ?", {id_of(member(body, "id")), org});
    if (!r) throw ApiFailure{404, "NOT_FOUND", "Delivery not found"};
    Json data = Json::parse(r->text(0), nullptr, false);
    data["status"] = "CANCELLED";
    call.db().run("UPDATE deliveries SET data = ? WHERE id = ? AND org_id = ?", {data.dump(), id_of(member(body, "id")), org});
    return Reply::data({{"id", id_of(member(body, "id"))}, {"status", "CANCELLED"}});
}

}  // namespace

// Makes one PENDING shipment for each line of a bill sold with courier delivery. Quantity plays no
// part: a line of five units is one row, and a bill of three lines with one flagged isExchangeIn
// gives two rows.
void add_bill_shipments(Database& db, const std::string& org_id, const Json& sale, const Json& courier, int64_t now_ms) {
    // Only an explicit false turns the shipment off; courier details without an enabled member
    // count as on.
    if (!courier.is_object() || member(courier, "enabled") == false) return;
    if (!module_on(db, org_id, "deliveries")) return;
    ensure_floor_tables(db);
    const std::string sale_id = id_of(member(sale, "id"));
    // Without an id the repeat check below could not recognize the bill, and each further call
    // would add its lines again.
    if (sale_id.empty()) return;
    for (const auto& r : db.rows("SELECT data FROM deliveries WHERE org_id = ?", {org_id}))
        if (id_of(member(Json::parse(r.text(0), nullptr, false), "saleId")) == sale_id) return;
    const int64_t now = now_ms;
    int64_t n = 0;
    for (const auto& line : sale_items(sale)) {
        if (member(line, "isExchangeIn") == true) continue;
        // Times rise by one millisecond per line, so lines keep a definite order among themselves;
        // listed newest first, the last line of the bill comes on top.
        Stored row{secrets::random_uuid(), field_text(sale, "branchId"), Json::object(), now + n++};
        Json& d = row.data;
        d["isShipment"] = true;
        d["status"] = "PENDING";
        d["saleId"] = sale_id;
        for (const char* key : {"billNumber", "customerName", "customerPhone", "customerId"}) d[key] = text_or_null(sale, key);
        for (const char* key : {"address", "pinCode", "deliveryService", "orderSource", "courierService", "trackingId"})
            d[key] = text_or_null(courier, key);
        // An unreadable expected date is stored as null, unlike in apply_form, so it does not stop
        // the shipments from being made.
        const auto expected = time_ms(member(courier, "expectedDeliveryAt"));
        d["scheduledAt"] = expected ? Json(sync_iso_time(*expected)) : Json();
        d["productName"] = text_or_null(line, "name");
        d["productCategory"] = text_or_null(line, "categoryKey");
        d["sizeLabel"] = field_text(line, "size") ? text_or_null(line, "size") : text_or_null(line, "variantLabel");
        d["inventoryItemId"] = text_or_null(line, "inventoryItemId");
        d["createdAt"] = sync_iso_time(row.created_ms);
        save(db, org_id, row);
    }
}

// Ties paths to handlers. The settings path also fits the PATCH pattern with ([^/]+), where the
// word "settings" would be taken for a delivery id, so it is registered ahead of that pattern.
void add_shop_delivery_routes(Router& router) {
    router.add("GET", "/api/v1/deliveries", list_deliveries);
    router.add("POST", "/api/v1/deliveries", create_delivery);
    router.add("GET", "/api/v1/deliveries/me", my_deliveries);
    router.add("GET", "/api/v1/deliveries/export", export_deliveries);
    router.add("GET", "/api/v1/deliveries/sale-prefill", sale_prefill);
    router.add("PATCH", "/api/v1/deliveries/settings", save_presets);
    router.add("POST", "/api/v1/deliveries/bulk-status", bulk_status);
    router.add("POST", "/api/v1/deliveries/bulk-delete", bulk_delete);
    router.add("PATCH", "/api/v1/deliveries/([^/]+)", patch_delivery);
    router.add("DELETE", "/api/v1/deliveries/([^/]+)", delete_one);
}

// Kept apart from the staff routes so these can be registered without the test controls, which ask
// for no shop permission.
void add_shop_delivery_test_routes(Router& router) {
    router.add("POST", "/_test/deliveries", add_test_rows);
    router.add("POST", "/_test/deliveries/cancel", cancel_test_row);
}

}  // namespace kx::cloud::shop
