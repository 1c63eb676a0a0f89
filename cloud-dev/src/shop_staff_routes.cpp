// The team: adding and changing staff members, what each designation may do after signing in,
// the signed-in member's own profile, and the personal attendance codes.
#include <algorithm>
#include <cmath>
#include <regex>

#include "mailbox.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// The full set of rights a member can hold. with_flags gives each one a value, and
// patch_access_roles drops any key not listed here, so a new right has to be added to this list to
// be stored.
const std::vector<std::string> kFlags = {
    "canBill",          "canProcessReturns",         "canViewOwnAttendance",    "canViewOwnSales",
    "canManageInventory", "canViewAllAttendance",    "canViewAllSales",         "canViewOwnDeliveries",
    "canUpdateDeliveryStatus", "canManageCourierShipments", "canMarkAttendance", "canMarkOthersAttendance",
    "canEditAttendance", "canEditOthersAttendance",  "canUsePhotoGeoAttendance", "canViewInventoryReadOnly",
    "canRedeemLoyalty", "canUseWallet",              "canRedeemGiftCard"};
// Used by parse_access when nothing was chosen, and added by the attendance helper in preset_for.
const std::vector<std::string> kAttendanceDefaults = {"canViewOwnAttendance", "canMarkAttendance",
                                                      "canUsePhotoGeoAttendance"};
// designation_of turns any key not listed here into CUSTOM. OWNER is listed, but read_profile and
// patch_access_roles both refuse it.
const std::vector<std::string> kDesignations = {"OWNER",      "MANAGER",           "SALES_STAFF",    "CASHIER",
                                                "PACKER",     "ACCOUNTANT",        "INVENTORY_MANAGER",
                                                "DELIVERY_STAFF", "WAITER",        "CUSTOM"};

// Builds a complete access object: every flag is present, off unless named or implied by another.
// For {"canBill"} the result has canBill and canViewInventoryReadOnly on and the rest off.
Json with_flags(std::vector<std::string> on) {
    Json access = Json::object();
    for (const auto& flag : kFlags) access[flag] = false;
    for (const auto& flag : on) access[flag] = true;
    // Managing stock, billing and taking returns each bring the right to look at the inventory,
    // even if that flag was saved as false.
    if (access["canManageInventory"] == true || access["canBill"] == true || access["canProcessReturns"] == true)
        access["canViewInventoryReadOnly"] = true;
    if (access["canMarkOthersAttendance"] == true) access["canMarkAttendance"] = true;
    // Set after the requested flags, so it is off in the result even when the caller asked for it.
    // Editing others' attendance is a separate flag and is left alone.
    access["canEditAttendance"] = false;
    if (access["canManageCourierShipments"] == true) access["canUpdateDeliveryStatus"] = true;
    return access;
}

// A stored access value as the pages read it: a flag is on only when exactly true; a value in
// which no flag holds a boolean gets the attendance defaults.
Json parse_access(const Json& value) {
    // A value that is no object gets every flag off, not the attendance defaults; those are for an
    // object in which nothing was chosen.
    if (!value.is_object()) return with_flags({});
    std::vector<std::string> on;
    // Separates "nothing set" from "everything turned off": {} gets the attendance defaults, while
    // {"canBill": false} leaves every flag off.
    bool chosen = false;
    for (const auto& flag : kFlags) {
        if (value.contains(flag) && value[flag].is_boolean()) chosen = true;
        // Compared with the boolean itself, so 1 or "true" does not turn a right on.
        if (member(value, flag.c_str()) == true) on.push_back(flag);
    }
    if (on.empty() && !chosen) on = kAttendanceDefaults;
    return with_flags(on);
}

Json preset_for(const std::string& key) {
    // Adds the three attendance defaults to a designation's own rights. The presets below that
    // call with_flags directly leave them out, so a WAITER can see their own attendance but not
    // mark it.
    auto attendance = [](std::vector<std::string> more) {
        more.insert(more.end(), kAttendanceDefaults.begin(), kAttendanceDefaults.end());
        return with_flags(more);
    };
    if (key == "OWNER") return with_flags({});
    if (key == "MANAGER")
        return attendance({"canViewAllAttendance", "canViewAllSales", "canMarkOthersAttendance", "canEditOthersAttendance"});
    if (key == "SALES_STAFF") return attendance({"canViewOwnSales"});
    if (key == "CASHIER") return attendance({"canBill", "canViewOwnSales"});
    if (key == "PACKER") return attendance({});
    if (key == "ACCOUNTANT") return with_flags({"canViewAllSales", "canViewOwnAttendance"});
    if (key == "INVENTORY_MANAGER") return with_flags({"canManageInventory", "canViewOwnAttendance"});
    if (key == "DELIVERY_STAFF")
        return with_flags({"canViewOwnDeliveries", "canUpdateDeliveryStatus", "canManageCourierShipments", "canViewOwnAttendance"});
    if (key == "WAITER") return with_flags({"canBill", "canViewOwnAttendance", "canViewOwnSales"});
    // CUSTOM ends here, and so does any key the tests above do not know.
    return attendance({"canViewOwnSales"});
}

std::string designation_of(const Json& value) {
    const std::string key = text_of(value).value_or("");
    return std::find(kDesignations.begin(), kDesignations.end(), key) != kDesignations.end() ? key : "CUSTOM";
}

// The owner's login access templates, kept in the organisation's settings where the pages read
// them too.
Json roles_map(Database& db, const std::string& org_id) {
    // A missing organisation reads as an empty object and malformed settings do not throw, so a
    // caller gets an object in either case.
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    const Json settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
    const Json& roles = member(settings, "staffLoginAccessByRole");
    // Returned by value, because roles points into the local settings, which end with this
    // function.
    return roles.is_object() ? roles : Json::object();
}

// What a member of this designation may do: the owner's template, else the designation's preset.
Json access_for_role(Database& db, const std::string& org_id, const std::string& key) {
    // Kept in a local of its own because saved below refers into it.
    const Json roles = roles_map(db, org_id);
    const Json& saved = member(roles, key.c_str());
    // A saved template replaces the preset whole; the two are not combined. An empty template {}
    // is still a template, so a CASHIER with one gets the attendance defaults and loses the
    // preset's canBill.
    return saved.is_object() ? parse_access(saved) : preset_for(key);
}

[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// The unsigned char parameter matters: isalnum is undefined for a negative char, which a non-ASCII
// byte can be. Empty text would pass, but the codes tested here come from optional_field, which
// never returns empty text.
bool letters_and_digits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Missing, null and blank all come back as nullopt, so a returned value has at least one visible
// character. A number or boolean is an error, not a conversion, which also stops a page from
// clearing a field with false or 0.
std::optional<std::string> optional_field(const Json& body, const char* key) {
    const Json& value = member(body, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) invalid(std::string(key) + " must be text");
    std::string text = value.get<std::string>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    // The length is last - first + 1: for "  AB " first is 2 and last is 3, giving two characters.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    return text;
}

// Blank text means no amount, so a cleared input on the page is not an error. Zero is a valid
// amount and differs from nullopt.
std::optional<double> optional_amount(const Json& body, const char* key, const char* label) {
    const Json& value = member(body, key);
    if (value.is_null() || (value.is_string() && !text_of(value))) return std::nullopt;
    const auto n = number_of(value);
    // Unreadable, infinite and NaN values end here with the same message as negative ones. Past
    // this line the figure is finite and zero or more, as llround later needs.
    if (!n || !std::isfinite(*n) || *n < 0) invalid(std::string(label) + " cannot be negative");
    return n;
}

// Rounds to the nearest paisa and gives text, so 1250.5 becomes "125050". No amount becomes null
// and not "0".
Json rupees_to_paise_text(const std::optional<double>& rupees) {
    return rupees ? Json(std::to_string(std::llround(*rupees * 100))) : Json();
}

// Checks the shape only, not the version digits. The pattern is static so that it is compiled once
// and not on each call.
bool is_uuid(const std::string& text) {
    static const std::regex pattern("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(text, pattern);
}

// A member's profile as stored beside its staff row, from a checked staff body. `partial`:
// a PATCH of the status only.
struct Profile {
    // The document saved under "staff". The fields below repeat parts of it in the types that the
    // staff table and the branching on designation need.
    Json extra;
    std::string name;
    std::optional<std::string> email, phone, branch_id;
    std::string role_key;
};

// Shared by create_staff and the full path of update_staff. It writes nothing and throws at the
// first bad field, so checks placed earlier decide which message the user sees first.
Profile read_profile(Call& call, const std::string& org_id, const Json& body) {
    Profile p;
    p.name = optional_field(body, "name").value_or("");
    if (text_length(p.name) < 2) invalid("Staff name must be at least 2 characters");
    if (text_length(p.name) > 120) invalid("Staff name must be at most 120 characters");
    if (!optional_field(body, "roleKey")) invalid("Role is required");
    // Indexing a const Json needs the key to exist, which the required check just above has made
    // sure of.
    p.role_key = designation_of(body["roleKey"]);
    if (p.role_key == "OWNER") invalid("Choose a staff designation");
    const std::string title = optional_field(body, "roleTitle").value_or("");
    if (title.empty()) invalid("Role is required");
    if (title.size() > 80) invalid("Role title must be at most 80 characters");
    p.phone = optional_field(body, "phone");
    // Checked first, then replaced by the digits mobile_digits returns, so the stored phone is in
    // that one form however it was typed.
    if (p.phone && mobile_digits(Json(*p.phone)).value_or("") == "") invalid("Enter a 10-digit phone number");
    if (p.phone) p.phone = mobile_digits(Json(*p.phone));
    p.email = optional_field(body, "email");
    if (p.email) {
        *p.email = lower_text(*p.email);
        static const std::regex mail("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
        if (p.email->size() > 160 || !std::regex_match(*p.email, mail)) invalid("Enter a valid email");
    }
    // A code is read just for the designation that uses it. One sent for any other designation is
    // not validated and is stored as null.
    const bool takes_cashier_code = p.role_key == "CASHIER" || p.role_key == "SALES_STAFF";
    const auto cashier_code = takes_cashier_code ? optional_field(body, "cashierCode") : std::nullopt;
    const auto packer_code = p.role_key == "PACKER" ? optional_field(body, "packerCode") : std::nullopt;
    for (const auto& code : {cashier_code, packer_code})
        if (code && (code->size() > 10 || !letters_and_digits(*code))) invalid("Use letters and numbers only");
    p.branch_id = optional_field(body, "branchId");
    // The shape is tested before the query. The lookup includes the organisation, so a branch that
    // exists elsewhere is refused with the same message.
    if (p.branch_id && (!is_uuid(*p.branch_id) ||
                        !call.db().row("SELECT 1 FROM branches WHERE org_id = ? AND id = ?", {org_id, *p.branch_id})))
        invalid("Choose a branch of this organization");
    const std::string wage_period = optional_field(body, "wagePeriod").value_or("MONTHLY");
    if (wage_period != "DAILY" && wage_period != "MONTHLY") invalid("Wage period must be DAILY or MONTHLY");
    const std::string frequency = optional_field(body, "paymentFrequency").value_or("MONTHLY");
    if (frequency != "DAILY" && frequency != "WEEKLY" && frequency != "FORTNIGHTLY" && frequency != "MONTHLY")
        invalid("Choose how often this member is paid");
    // The plan decides which figure counts: a percentage sent with a FIXED plan, or an amount sent
    // with PERCENT, is ignored and stored as null.
    const std::string kind = optional_field(body, "commissionType").value_or("NONE");
    if (kind != "NONE" && kind != "PERCENT" && kind != "FIXED_PER_SALE" && kind != "FIXED_PER_ITEM" && kind != "FIXED_MONTHLY")
        invalid("Choose a commission plan");
    std::optional<double> percent;
    if (kind == "PERCENT") {
        const Json& value = member(body, "commissionPercent");
        // Null is caught here so that a missing percentage gets "Enter a commission percentage".
        // Both limits are allowed, 0 as well as 100.
        percent = value.is_null() ? std::nullopt : number_of(value);
        if (!percent) invalid("Enter a commission percentage");
        if (*percent < 0) invalid("Commission percentage cannot be negative");
        if (*percent > 100) invalid("Commission percentage cannot exceed 100");
    }
    std::optional<double> amount;
    // rfind from position 0 is a prefix test, true for the three FIXED plans. A new plan whose
    // name starts with FIXED_ would need an amount too.
    if (kind.rfind("FIXED_", 0) == 0) {
        amount = optional_amount(body, "commissionAmountRupees", "Commission amount");
        if (!amount) invalid("Enter a commission amount");
    }
    const auto notes = optional_field(body, "notes");
    if (notes && notes->size() > 500) invalid("Notes must be at most 500 characters");
    const auto image = optional_field(body, "imageUrl");
    // The photo is kept inside the document as a data URL. In base64 four characters carry three
    // bytes, so 700,000 of them hold an image of roughly 525,000 bytes.
    if (image && (image->size() > 700'000 || image->rfind("data:image/", 0) != 0)) invalid("Photo is too large or not an image");
    const auto joined = optional_field(body, "joinedAt");
    // Only the first ten characters count, so "2024-05-01T09:30" is checked and stored as
    // "2024-05-01".
    if (joined && !time_ms(Json(joined->substr(0, 10) + "T00:00:00Z"))) invalid("Enter a valid joining date");
    // The default applies on the full PATCH path as well: a full body without a status stores
    // ACTIVE, even for a member who had LEFT.
    const auto status = optional_field(body, "status").value_or("ACTIVE");
    if (status != "ACTIVE" && status != "LEFT") invalid("Status must be ACTIVE or LEFT");
    // Each key is present, with null where nothing was given. update_staff saves this without
    // merging in the old document, so a field left out of a full PATCH is cleared, apart from the
    // codes it carries over itself.
    p.extra = {{"name", p.name},
               {"roleKey", p.role_key},
               {"roleTitle", title},
               {"designation", title},
               {"phone", p.phone ? Json(*p.phone) : Json()},
               {"email", p.email ? Json(*p.email) : Json()},
               {"cashierCode", cashier_code ? Json(*cashier_code) : Json()},
               {"packerCode", packer_code ? Json(*packer_code) : Json()},
               {"branchId", p.branch_id ? Json(*p.branch_id) : Json()},
               {"wagePaise", rupees_to_paise_text(optional_amount(body, "wageRupees", "Wage"))},
               {"wagePeriod", wage_period},
               {"paymentFrequency", frequency},
               {"overtimeRatePaise", rupees_to_paise_text(optional_amount(body, "overtimeRateRupees", "Overtime rate"))},
               {"commissionType", kind},
               {"commissionPercent", percent ? Json(*percent) : Json()},
               {"commissionAmountPaise", rupees_to_paise_text(amount)},
               {"joinedAt", joined ? Json(joined->substr(0, 10)) : Json()},
               {"notes", notes ? Json(*notes) : Json()},
               {"imageUrl", image ? Json(*image) : Json()},
               {"status", status}};
    return p;
}

// Eight characters of an alphabet without look-alikes (no I, O, 0 or 1).
std::string random_code(size_t length) {
    // The alphabet has 32 characters, which divides 256 evenly, so the modulo below favours none
    // of them.
    static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const std::string hex = secrets::sha256_hex(secrets::random_token());
    std::string out;
    // Each pair of hex digits gives one character: "2a" is 42, 42 % 32 is 10, and position 10 is
    // L. The 64 digits of the hash allow at most 32 characters, so a longer request would come
    // back short.
    for (size_t i = 0; out.size() < length && i + 1 < hex.size(); i += 2)
        out += alphabet[std::stoi(hex.substr(i, 2), nullptr, 16) % alphabet.size()];
    return out;
}

// A cashier or packer code not used by another member: initials and a number.
std::string free_floor_code(Database& db, const std::string& org_id, const std::string& name, const char* key) {
    std::string initials;
    // Takes a letter at the very start or right after a space, at most three: "Floor Staff Two"
    // gives FST. The letters are judged byte by byte.
    for (size_t i = 0; i < name.size() && initials.size() < 3; ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i])) && (i == 0 || name[i - 1] == ' '))
            initials += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    // A name with no such letter still gets a usable prefix.
    if (initials.empty()) initials = "S";
    // Collects the codes of all members, including those who have left, so a former member's code
    // is not handed out again. The key chooses whether cashier or packer codes are searched.
    std::set<std::string> used;
    for (const auto& row : docs(db, org_id, "staff"))
        if (auto code = field_text(row, key)) used.insert(*code);
    // Takes the lowest free number: with FS1 and FS2 in use, the answer is FS3. The set is finite,
    // so the loop ends.
    for (int n = 1;; ++n) {
        const std::string code = initials + std::to_string(n);
        if (!used.count(code)) return code;
    }
}

// Covers every staff document of the organisation whatever its status, so a code still held by
// someone who left counts as taken.
std::set<std::string> barcodes_in_use(Database& db, const std::string& org_id) {
    std::set<std::string> used;
    for (const auto& row : docs(db, org_id, "staff"))
        if (auto code = field_text(row, "attendanceBarcode")) used.insert(*code);
    return used;
}

// Adds each new code to the caller's set, so codes made in one batch differ from each other as
// well as from those stored before it.
std::string new_barcode(std::set<std::string>& used) {
    for (;;) {
        const std::string code = "SA-" + random_code(8);
        if (used.insert(code).second) return code;
    }
}

// Saves a member's document under the same id as the staff row. Read the stored document first and
// pass it in whole when changing a single field, as bulk_barcodes does.
void save_doc(Call& call, const std::string& org_id, const std::string& id, Json data) {
    const int64_t now = call.service.now_ms();
    // Looked up so that an existing document keeps its creation time; a new one gets the present
    // moment.
    auto stored = get_sync_doc(call.db(), org_id, "staff", id);
    // Set here over anything in data, so the document cannot carry another member's id or
    // organisation.
    data["id"] = id;
    data["orgId"] = org_id;
    put_sync_doc(call.db(), org_id, "staff", id, std::move(data), stored ? stored->created_ms : now, sync_stamp(call.db(), now));
}

// Sends the sign-in invitation of a member with an e-mail: a link and the member's join code.
Json invite(Call& call, const ShopCaller& caller, const std::string& staff_id, const std::string& email,
            const std::string& join_code) {
    // The token itself goes into the link and its hash into the table, so a link cannot be rebuilt
    // from what is stored.
    const std::string token = secrets::random_token();
    // The role is CASHIER for every designation; staff_id is what ties the invitation to the
    // member. The time is in seconds, so 30 * 86400 is 2,592,000, and the mail text below repeats
    // the 30 days and must change with it.
    call.db().run("INSERT INTO invitations(token_hash, org_id, email, role, purpose, staff_id, expires_at) VALUES(?,?,?,?,?,?,?)",
                  {secrets::sha256_hex(token), caller.org.org_id, email, "CASHIER", "member", staff_id,
                   call.service.now() + 30 * 86400});
    const std::string link = call.service.config().own_origin + "/invite/" + token;
    auto org = call.db().row("SELECT name FROM organizations WHERE id = ?", {caller.org.org_id});
    const std::string org_name = org ? org->text(0) : "your shop";
    // The eight-character join code is shown in two halves, as in ABCD-EFGH. The split at 4 needs
    // a code of at least four characters.
    send_mail(call, email, "staff-invite", "Join " + org_name + " as staff",
              "You have been added to the team of " + org_name + ".\nOpen this link to sign in:\n" + link +
                  "\n\nOr enter the join code " + join_code.substr(0, 4) + "-" + join_code.substr(4) +
                  " after signing in.\nThe link works for 30 days.",
              link);
    return {{"status", "SENT"}, {"message", "Invitation sent to " + email}, {"inviteUrl", nullptr}};
}

// Permission and body are checked before the transaction opens. Inside it one id is used for the
// table row, the document and the invitation, so the three describe the same member.
Reply create_staff(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StaffManage);
    Profile p = read_profile(call, caller.org.org_id, call.body());
    Transaction tx(call.db());
    const std::string id = secrets::random_uuid();
    std::string join_code;
    // Draws again while the code is taken. The query has no organisation filter, so a join code is
    // unique across all organisations.
    do join_code = random_code(8);
    while (call.db().row("SELECT 1 FROM staff WHERE join_code = ?", {join_code}));
    // A code the owner typed is kept; a new one is made when the field was left empty.
    if (p.role_key == "CASHIER" || p.role_key == "SALES_STAFF")
        if (p.extra["cashierCode"].is_null()) p.extra["cashierCode"] = free_floor_code(call.db(), caller.org.org_id, p.name, "cashierCode");
    if (p.role_key == "PACKER" && p.extra["packerCode"].is_null())
        p.extra["packerCode"] = free_floor_code(call.db(), caller.org.org_id, p.name, "packerCode");
    // The rights are copied into the staff row at this moment. A later change of the template
    // reaches the row through patch_access_roles.
    const Json access = access_for_role(call.db(), caller.org.org_id, p.role_key);
    call.db().run("INSERT INTO staff(id, org_id, name, email, phone, designation, branch_id, access, join_code) VALUES(?,?,?,?,?,?,?,?,?)",
                  {id, caller.org.org_id, p.name, p.email, p.phone, p.extra["roleTitle"].get<std::string>(), p.branch_id,
                   access.dump(), join_code});
    // A new member starts without an attendance code; bulk_barcodes issues it later.
    p.extra["attendanceBarcode"] = nullptr;
    save_doc(call, caller.org.org_id, id, p.extra);
    // Without an e-mail nothing is sent and the status is SKIPPED. The join code is in the answer
    // either way, so it can be passed on by hand.
    Json invitation = p.email ? invite(call, caller, id, *p.email, join_code)
                              : Json{{"status", "SKIPPED"}, {"message", nullptr}, {"inviteUrl", nullptr}};
    tx.commit();
    return Reply::data({{"id", id}, {"loginInvite", invitation}, {"joinCode", join_code}}, 201);
}

Reply update_staff(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StaffManage);
    const std::string id = call.params.at(0);
    auto row = call.db().row("SELECT branch_id FROM staff WHERE org_id = ? AND id = ?", {caller.org.org_id, id});
    // A member of a branch the caller may not manage gets the same 404 as an unknown id.
    if (!row || !branch_allowed(caller.org, row->optional_text(0))) throw ApiFailure{404, "NOT_FOUND", "Staff member not found"};
    // Holds what a full body may leave out: the floor codes and the attendance code are taken from
    // here further down.
    Json stored = doc(call.db(), caller.org.org_id, "staff", id).value_or(Json::object());
    const Json& body = call.body();
    Transaction tx(call.db());
    // The short path needs status to be the one key in the body. {"status": "LEFT"} changes just
    // the document and leaves the staff row as it is; with any second key the body must pass every
    // check of read_profile.
    if (body.size() == 1 && body.contains("status")) {
        const std::string status = optional_field(body, "status").value_or("");
        if (status != "ACTIVE" && status != "LEFT") invalid("Status must be ACTIVE or LEFT");
        stored["status"] = status;
        save_doc(call, caller.org.org_id, id, stored);
        tx.commit();
        return Reply::data({{"id", id}, {"loginInvite", nullptr}});
    }
    Profile p = read_profile(call, caller.org.org_id, body);
    const bool takes_cashier_code = p.role_key == "CASHIER" || p.role_key == "SALES_STAFF";
    // The code sent wins, then the one already stored, and a new one is made last, so editing a
    // profile does not change a code the member already uses.
    if (takes_cashier_code && p.extra["cashierCode"].is_null())
        p.extra["cashierCode"] = member(stored, "cashierCode").is_string() ? stored["cashierCode"]
                                                                         : Json(free_floor_code(call.db(), caller.org.org_id, p.name, "cashierCode"));
    if (p.role_key == "PACKER" && p.extra["packerCode"].is_null())
        p.extra["packerCode"] = member(stored, "packerCode").is_string() ? stored["packerCode"]
                                                                       : Json(free_floor_code(call.db(), caller.org.org_id, p.name, "packerCode"));
    // read_profile never sets the attendance code, so without this line a profile edit would lose
    // it.
    p.extra["attendanceBarcode"] = member(stored, "attendanceBarcode");
    // Worked out again from the designation, so moving a member to another one replaces their
    // rights.
    const Json access = access_for_role(call.db(), caller.org.org_id, p.role_key);
    call.db().run("UPDATE staff SET name = ?, email = ?, phone = ?, designation = ?, branch_id = ?, access = ? WHERE id = ?",
                  {p.name, p.email, p.phone, p.extra["roleTitle"].get<std::string>(), p.branch_id, access.dump(), id});
    save_doc(call, caller.org.org_id, id, p.extra);
    tx.commit();
    // No invitation goes out on an update, even when the e-mail has changed.
    return Reply::data({{"id", id}, {"loginInvite", nullptr}});
}

// Returns the saved templates alone. A designation that is absent from the answer is one that
// still follows its preset.
Reply get_access_roles(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StaffManage);
    return Reply::data({{"roles", roles_map(call.db(), caller.org.org_id)}});
}

// The owner's templates; every linked member of a designation takes its template's rights.
Reply patch_access_roles(Call& call) {
    // Needs the right to manage the organisation, where reading the templates needs just the right
    // to manage staff.
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& body = call.body();
    // Accepts the templates under "roles" or as the whole body.
    const Json& roles = body.contains("roles") ? body["roles"] : body;
    if (!roles.is_object()) invalid("Send the access of each designation");
    Transaction tx(call.db());
    // Starts from what is stored, so designations not named in the request keep their templates.
    Json saved = roles_map(call.db(), caller.org.org_id);
    for (const auto& [key, value] : roles.items()) {
        if (std::find(kDesignations.begin(), kDesignations.end(), key) == kDesignations.end() || key == "OWNER")
            invalid("Unknown designation " + key);
        if (!value.is_object()) invalid("The access of " + key + " must be a set of switches");
        Json flags = Json::object();
        // Keeps known flags with a boolean value and drops everything else without an error. The
        // result replaces the designation's old template whole, so a flag left out is not carried
        // over.
        for (const auto& flag : kFlags)
            if (value.contains(flag) && value[flag].is_boolean()) flags[flag] = value[flag];
        saved[key] = flags;
        // The template is saved as chosen, while the staff rows get the worked-out rights.
        // {"canBill": true} is stored as it is, but the rows also get canViewInventoryReadOnly.
        const Json access = parse_access(flags);
        // Matches on roleKey in the document, because the designation column of the staff table
        // holds the free-text title.
        for (const auto& staff : docs(call.db(), caller.org.org_id, "staff"))
            if (field_text(staff, "roleKey") == key)
                call.db().run("UPDATE staff SET access = ? WHERE org_id = ? AND id = ?",
                              {access.dump(), caller.org.org_id, id_of(member(staff, "id"))});
    }
    // The settings hold more than the templates, so the whole object is read and just this key
    // replaced before it is written back.
    Json settings = organization_settings(call, caller.org.org_id);
    settings["staffLoginAccessByRole"] = saved;
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    return Reply::data({{"roles", saved}});
}

Reply staff_me(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AnyMember);
    // The link between a login and a staff profile is members.staff_id; a member without one, such
    // as a login never joined to a profile, gets NOT_LINKED.
    auto row = call.db().row("SELECT staff_id FROM members WHERE org_id = ? AND user_id = ?", {caller.org.org_id, caller.org.who.user_id});
    if (!row || row->is_null(0)) throw ApiFailure{404, "NOT_LINKED", "Your login is not linked to a staff profile."};
    for (const auto& staff : staff_list_rows(call, caller))
        if (staff["id"] == row->text(0)) return Reply::data(staff);
    // Reached when the link exists but the caller's staff list does not contain that profile. The
    // answer is the same as for no link.
    throw ApiFailure{404, "NOT_LINKED", "Your login is not linked to a staff profile."};
}

// Issues the missing attendance codes of active members, or new codes for all of them.
Reply bulk_barcodes(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StaffManage);
    // Only a JSON true replaces existing codes; "true" or 1 leaves them as they are, so codes in
    // use are not swapped by a loosely typed request.
    const bool regenerate = member(call.body(), "regenerate") == true;
    Transaction tx(call.db());
    // Filled once before the loop and extended by new_barcode. It also holds the codes about to be
    // replaced, so a regenerated code differs from all the old ones.
    std::set<std::string> used = barcodes_in_use(call.db(), caller.org.org_id);
    int count = 0;
    for (const auto& staff : staff_list_rows(call, caller)) {
        if (staff["status"] != "ACTIVE") continue;
        // Without regenerate, a member who already has a code is passed over and not counted.
        if (!regenerate && text_of(staff["attendanceBarcode"])) continue;
        const std::string id = staff["id"].get<std::string>();
        // The full document is loaded and saved back with one field changed, because the list row
        // is made for display and is not what is stored.
        Json stored = doc(call.db(), caller.org.org_id, "staff", id).value_or(Json::object());
        stored["attendanceBarcode"] = new_barcode(used);
        save_doc(call, caller.org.org_id, id, stored);
        ++count;
    }
    tx.commit();
    return Reply::data({{"count", count}});
}

Reply attendance_photo(Call& call) {
    require_shop(call, Need::AttendanceView);
    throw ApiFailure{404, "NOT_FOUND", "Photo not found"};
}

Reply get_organization(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AnyMember);
    return Reply::data(organization_profile_json(call, caller.org.org_id));
}

// The owner's change of the organisation: its profile fields and its settings, merged into what
// is kept (objects merge, null removes a key, lists replace), so a writer that does not name the
// tax-invoice details, the invoice templates or the tour mark never loses them.
Reply patch_organization(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& patch = member(call.body(), "settings");
    // The setup card's "done" mark comes alone; it is set once and kept.
    const bool setup_done = member(call.body(), "onboardingComplete") == true;
    const bool profile = call.body().contains("name") || call.body().contains("businessType");
    // Any one of the three is enough: a settings object, the setup mark, or a name or business
    // type.
    if (!patch.is_object() && !setup_done && !profile) invalid("Send the settings to change");
    Transaction tx(call.db());
    Json settings = organization_settings(call, caller.org.org_id);
    // A JSON merge patch: {"a": {"b": 1, "c": 2}} patched with {"a": {"b": null}} leaves {"a":
    // {"c": 2}}. It works on the full stored settings, which is why they are read first, inside
    // the transaction.
    if (patch.is_object()) settings.merge_patch(patch);
    apply_org_profile_patch(call, caller.org.org_id, call.body(), settings);
    // Checked after the merge, so a repeated "done" keeps the first time.
    if (setup_done && member(settings, "onboardingCompleteAt").is_null())
        settings["onboardingCompleteAt"] = sync_iso_time(call.service.now_ms());
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    Json answer = organization_profile_json(call, caller.org.org_id);
    // Taken from the settings just written, so the page sees the mark after the same request that
    // set it.
    answer["onboardingCompleteAt"] = member(settings, "onboardingCompleteAt");
    return Reply::data(answer);
}

}  // namespace

// The way in for other parts of the service. The key is first mapped to a known designation, so an
// unknown one gets the owner's CUSTOM template if there is one, and otherwise the CUSTOM preset.
Json staff_access_for_role(Database& db, const std::string& org_id, const std::string& role_key) {
    return access_for_role(db, org_id, designation_of(Json(role_key)));
}

// The last PATCH pattern for staff also fits the text of /staff/login-access-roles, so the fixed
// path is added before it; keep new fixed staff paths above the patterns. The bracketed part of a
// pattern is what update_staff reads as params.at(0).
void add_shop_staff_routes(Router& router) {
    router.add("GET", "/api/v1/staff/login-access-roles", get_access_roles);
    router.add("PATCH", "/api/v1/staff/login-access-roles", patch_access_roles);
    router.add("GET", "/api/v1/staff/me", staff_me);
    router.add("POST", "/api/v1/staff/attendance-barcode/bulk", bulk_barcodes);
    router.add("GET", "/api/v1/staff/attendance/photos/([^/]+)", attendance_photo);
    router.add("POST", "/api/v1/staff", create_staff);
    router.add("PATCH", "/api/v1/staff/([^/]+)", update_staff);
    router.add("GET", "/api/v1/organizations", get_organization);
    router.add("PATCH", "/api/v1/organizations", patch_organization);
}

}  // namespace kx::cloud::shop
