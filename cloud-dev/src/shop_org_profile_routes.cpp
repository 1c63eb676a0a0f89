// A new organisation, the owner's business profile fields, the one-time tour mark, and the
// signed-in person's own profile and password.
#include "org_user_code.hpp"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <set>

#include "data_export.hpp"
#include "gstin.hpp"
#include "org_deletion.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"

namespace kx::cloud::shop {

namespace {

// The limit applies to the decoded image, not to the longer base64 text that carries it.
constexpr size_t kLogoMaxBytes = 200000;
constexpr size_t kOrgNameMin = 2;
constexpr size_t kOrgNameMax = 100;
constexpr int64_t kCompletionDaysMax = 3650;

// The types that can be newly chosen. An organisation already holding some other type may keep it,
// because apply_org_profile_patch also accepts the stored value.
const std::set<std::string> kOfferedTypes = {"CONTRACTOR", "ARCHITECT", "SHOPKEEPER"};
// OTHER is the one entry with a side condition: apply_sectors then demands a custom label.
const std::set<std::string> kSectors = {"CLOTHING", "FOOTWEAR",  "GROCERY",   "ELECTRONICS", "COSMETICS",
                                        "PHARMACY", "RESTAURANT", "HARDWARE", "FURNITURE",   "STATIONERY",
                                        "JEWELLERY", "AUTOMOTIVE", "GENERAL", "SERVICES",    "OTHER"};

// Marked noreturn because the checks below rely on it: after a failed test they go straight on to
// use the value, with no else branch.
[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// A missing field and one of the wrong JSON type both come back as an empty string, so callers
// need a single emptiness test for both.
std::string trimmed(const Json& value) { return value.is_string() ? trim(value.get<std::string>()) : std::string(); }

// Returns the trimmed name, which is the form to store. Surrounding spaces do not count towards
// the length limits.
std::string check_org_name(const Json& value) {
    if (!value.is_string()) invalid("Please fill in organization name");
    const std::string name = trim(value.get<std::string>());
    if (name.empty()) invalid("Please fill in organization name");
    if (text_length(name) < kOrgNameMin) invalid("Organization name must be at least 2 characters");
    if (text_length(name) > kOrgNameMax) invalid("Organization name must be at most 100 characters");
    return name;
}

// A logo is kept only as a data address of a small image: an outside address would be fetched
// by every member's device.
void check_logo(const Json& value) {
    // Null means no logo and is accepted, which is how an owner removes one.
    if (value.is_null()) return;
    if (!value.is_string()) invalid("Logo must be an image");
    // Read by hand: a library pattern over a long payload recurses once per character.
    const std::string text = value.get<std::string>();
    static const char* const kPrefixes[] = {"data:image/png;base64,", "data:image/jpeg;base64,",
                                            "data:image/webp;base64,", "data:image/svg+xml;base64,"};
    std::string payload;
    bool known = false;
    for (const char* prefix : kPrefixes) {
        const std::string p(prefix);
        // On a text shorter than the prefix, compare looks at the characters there are and reports
        // a difference, so short input needs no length check first.
        if (text.compare(0, p.size(), p) == 0) {
            payload = text.substr(p.size());
            known = true;
            break;
        }
    }
    if (!known || payload.size() % 4 != 0) invalid("Logo must be a PNG, JPEG, WebP or SVG image");
    // Padding is non-zero only when the payload has characters, so the unsigned subtraction in the
    // loop below cannot wrap round.
    const size_t padding = payload.size() >= 2 && payload[payload.size() - 2] == '=' ? 2
                           : !payload.empty() && payload.back() == '='          ? 1
                                                                                : 0;
    for (size_t i = 0; i < payload.size() - padding; ++i) {
        // The cast matters: isalnum is undefined for a negative char, which bytes above 127 become
        // where char is signed.
        const unsigned char c = static_cast<unsigned char>(payload[i]);
        if (!std::isalnum(c) && c != '+' && c != '/') invalid("Logo must be a PNG, JPEG, WebP or SVG image");
    }
    // Each four characters decode to three bytes, less the padding. "QQ==" gives 4 / 4 * 3 - 2 = 1
    // byte. A payload of 266668 characters with one "=" gives exactly 200000 and still passes.
    if (payload.size() / 4 * 3 - padding > kLogoMaxBytes) invalid("Logo must be under 200 KB");
}

// Null yields the default of 30. Otherwise only a JSON integer from 1 to 3650 passes, so 30.0 is
// refused because it is a floating-point value.
int64_t completion_days(const Json& value) {
    if (value.is_null()) return 30;
    if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > kCompletionDaysMax)
        invalid("Default completion days must be at least 1");
    return value.get<int64_t>();
}

// Drops duplicates but keeps the order sent, since both callers store the first entry as the
// organisation's shop_sector. ["GROCERY", "OTHER", "GROCERY"] becomes ["GROCERY", "OTHER"], with
// GROCERY as the sector.
std::vector<std::string> check_sectors(const Json& value) {
    if (!value.is_array() || value.empty()) invalid("Select at least one business type");
    std::vector<std::string> sectors;
    for (const auto& item : value) {
        // The type test has to come first, because get<std::string> throws its own error on a
        // non-string item.
        if (!item.is_string() || !kSectors.count(item.get<std::string>())) invalid("Unknown business type");
        if (std::find(sectors.begin(), sectors.end(), item.get<std::string>()) == sectors.end())
            sectors.push_back(item.get<std::string>());
    }
    return sectors;
}

// The tax-invoice details a new organisation starts with.
void check_tax_invoice(const Json& tax) {
    // Leaving the details out altogether is allowed; the rules below bind only once something is
    // sent.
    if (tax.is_null()) return;
    if (!tax.is_object()) invalid("Tax invoice settings must be an object");
    const Json& type = member(tax, "gstRegistrationType");
    // The comparison is between JSON values, so a number or boolean here counts as an unknown
    // type.
    if (!type.is_null() && type != "regular" && type != "unregistered") invalid("Unknown GST registration type");
    const Json& gstin = member(tax, "gstin");
    if (!gstin.is_null() && (!gstin.is_string() || !valid_gstin(gstin.get<std::string>())))
        invalid("Enter a valid GSTIN");
    // A GSTIN may be absent for an unregistered business or when no type is given, but a regular
    // registration has to bring one.
    if (type == "regular" && gstin.is_null()) invalid("Enter your 15-character GSTIN");
}

// Returns a reference into parent, so writing through it changes parent itself. A value under the
// key that is not an object is replaced by an empty one, and what it held is lost.
Json& object_member(Json& parent, const char* key) {
    if (!parent.contains(key) || !parent[key].is_object()) parent[key] = Json::object();
    return parent[key];
}

// The shop's trades, as the pages read them from the shop settings, and the custom label.
void apply_sectors(Json& settings, const std::vector<std::string>& sectors, const Json& custom) {
    // Changes settings before the label is checked, so a caller that catches the failure must not
    // save settings.
    Json& shop = object_member(settings, "shop");
    shop["businessTypes"] = sectors;
    const bool other = std::find(sectors.begin(), sectors.end(), "OTHER") != sectors.end();
    const std::string label = trimmed(custom);
    // The label is required only with OTHER, while the length limit below holds for a label sent
    // with any selection.
    if (other && label.empty()) invalid("Tell us what your custom business type is");
    if (text_length(label) > 120) invalid("Custom business type must be at most 120 characters");
    // Dropping OTHER also removes the stored label, so an old custom name cannot outlive the
    // choice it belonged to.
    if (other) shop["customBusinessType"] = label;
    else shop.erase("customBusinessType");
}

// The modules a new organisation of a type starts with, as the pages' registry has them.
Json default_modules(const std::string& type) {
    // A type outside the three offered ones falls through to an empty object, leaving only what
    // with_switches adds.
    if (type == "SHOPKEEPER")
        return {{"shop_sales", true},    {"shop_inventory", true}, {"shop_purchases", true}, {"shop_expenses", true},
                {"shop_activity", true}, {"ca_pack", true},        {"accounts", true}};
    if (type == "CONTRACTOR") return {{"contractor_boq", true}, {"contractor_material", true}};
    if (type == "ARCHITECT") return {{"architect_stages", true}};
    return Json::object();
}

// The owner's switches on top of what the organisation has: plain booleans only, the books'
// pack following the books.
Json with_switches(Json enabled, const Json& switches, bool staff) {
    // enabled arrives by value, so the caller's copy stays as it was. Text that failed to parse is
    // not an object either and is replaced here by an empty set.
    if (!enabled.is_object()) enabled = Json::object();
    if (switches.is_object())
        for (const auto& [key, value] : switches.items())
            if (value.is_boolean()) enabled[key] = value;
    // The staff argument is a fallback: it counts only when the switches have no "staff" key of
    // their own.
    if (!switches.is_object() || !switches.contains("staff")) enabled["staff"] = staff;
    // This runs after the switches are applied, so it overrides a ca_pack switch. Shopkeeper
    // defaults with {"accounts": false, "ca_pack": true} end with both false. Without an accounts
    // key, ca_pack stays as it is.
    if (enabled.contains("accounts")) enabled["ca_pack"] = enabled["accounts"];
    return enabled;
}

// Declared ahead of its definition because scheduled_deletion_at needs it here.
std::optional<int64_t> deletion_due(Database& db, const std::string& org_id);

// When the organisation goes, while its owner has asked for that: an ISO time, else null.
Json scheduled_deletion_at(Call& call, const std::string& org_id) {
    const auto due = deletion_due(call.db(), org_id);
    // The table keeps seconds and sync_iso_time takes milliseconds: 1700000000 is passed on as
    // 1700000000000.
    return due ? Json(sync_iso_time(*due * 1000)) : Json();
}

// Builds the answer from the stored row, not from the request, so callers must write their changes
// first.
Json organization_answer(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT id, name, business_type, shop_sector, timezone, enable_staff, settings "
                             "FROM organizations WHERE id = ?",
                             {org_id});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    // Parsing with exceptions switched off gives a discarded value for broken text, which the next
    // line turns into an empty object.
    Json settings = Json::parse(row->text(6), nullptr, false);
    if (!settings.is_object()) settings = Json::object();
    return {{"id", row->text(0)},
            {"name", row->text(1)},
            {"businessType", row->text(2)},
            {"shopSector", row->optional_text(3) ? Json(row->text(3)) : Json()},
            {"timezone", row->text(4)},
            {"enableStaff", row->flag(5)},
            {"defaultCompletionDays", settings.value("defaultCompletionDays", 30)},
            {"settings", settings},
            {"scheduledDeletionAt", scheduled_deletion_at(call, org_id)}};
}

// All the input is checked before the transaction opens. The organisation, its branch, the owner's
// membership, its user code and the session's switch to it are then committed together.
Reply create_organization(Call& call) {
    const Principal who = require_principal(call);
    const Json& body = call.body();
    const std::string name = check_org_name(member(body, "name"));
    const std::string type = trimmed(member(body, "businessType"));
    if (!kOfferedTypes.count(type)) invalid("Choose a business type");
    const Json& sent = member(body, "settings");
    if (!sent.is_null() && !sent.is_object()) invalid("Settings must be an object");
    // Works on a copy of what was sent. Keys that are not checked here are stored as they came.
    Json settings = sent.is_object() ? sent : Json::object();
    // Refused here because with_switches would quietly ignore modules that are not an object.
    if (settings.contains("modules") && !settings["modules"].is_object()) invalid("Modules must be an object");
    const Json& shop_sent = member(settings, "shop");
    if (!shop_sent.is_null() && !shop_sent.is_object()) invalid("Shop settings must be an object");
    check_tax_invoice(member(shop_sent, "taxInvoice"));
    check_logo(member(shop_sent, "logoUrl"));
    // Overwrites a value sent inside settings, so the checked top-level field is the one that
    // counts.
    settings["defaultCompletionDays"] = completion_days(member(body, "defaultCompletionDays"));
    // Stays empty for types other than SHOPKEEPER, which leaves the shop_sector column NULL.
    std::optional<std::string> sector;
    if (type == "SHOPKEEPER") {
        const Json& listed = member(body, "shopBusinessTypes");
        // A client that sends only shopSector is handled as a list of one. If neither field is
        // sent, the list is [null], so the failure reads "Unknown business type".
        const std::vector<std::string> sectors =
            check_sectors(listed.is_null() ? Json::array({member(body, "shopSector")}) : listed);
        apply_sectors(settings, sectors, member(body, "shopCustomBusinessType"));
        sector = sectors.front();
    }
    std::string timezone = trimmed(member(body, "timezone"));
    if (timezone.empty()) timezone = "Asia/Kolkata";
    // Checks the form only, not whether the zone exists. "UTC" and "Asia/Kolkata" pass; a name
    // with digits does not. The length test comes first and keeps long text away from the regular
    // expression.
    if (timezone.size() > 64 || !std::regex_match(timezone, std::regex("^[A-Za-z_]+(/[A-Za-z_+-]+)*$")))
        invalid("Choose a timezone");
    const bool staff = BodyReader(body).flag("enableStaff");

    Transaction tx(call.db());
    // Counted inside the transaction that adds the membership. The comparison is >=, because this
    // request would add one more.
    if (membership_count(call.db(), who.user_id) >= kMaxOrganizations)
        throw ApiFailure{409, "ORG_LIMIT", "User can belong to at most 3 organizations"};
    const std::string org_id = secrets::random_uuid();
    // The switches are kept twice: as sent inside settings, and merged with the type's defaults in
    // enabled_modules.
    call.db().run("INSERT INTO organizations(id, name, business_type, shop_sector, enable_staff, enabled_modules, "
                  "settings, timezone, created_at) VALUES(?,?,?,?,?,?,?,?,?)",
                  {org_id, name, type, sector, staff,
                   with_switches(default_modules(type), member(settings, "modules"), staff).dump(), settings.dump(),
                   timezone, call.now()});
    // Every organisation works in a branch from the start.
    call.db().run("INSERT INTO branches(id, org_id, code, name, is_default, position) VALUES(?,?,?,?,?,?)",
                  {secrets::random_uuid(), org_id, std::string("main"), std::string("Main branch"), true, 0});
    // The OWNER role written here is what require_owner_of and primary_org look for later. An
    // owner starts with no staff record and no branch.
    call.db().run("INSERT INTO members(org_id, user_id, role, staff_id, branch_id, joined_at) VALUES(?,?,?,?,?,?)",
                  {org_id, who.user_id, std::string("OWNER"), std::nullopt, std::nullopt, call.now()});
    // Every organisation gets its user code at birth, sealed until an operator reveals it once.
    user_code::store(call.db(), user_code::sealing_key(call.service.config().data_dir), org_id, user_code::random_code());
    // Done before the commit, so the session cannot end up pointing at an organisation that was
    // not stored.
    set_session_organization(call, who, org_id);
    tx.commit();
    return Reply::data(organization_answer(call, org_id), 201);
}

// Can be repeated without harm: the first dismissal time is kept and later calls return it. The
// settings are read and written back whole, so both steps share one transaction.
Reply dismiss_tour(Call& call) {
    const ShopCaller caller = require_shop(call, Need::AnyMember);
    Transaction tx(call.db());
    Json settings = organization_settings(call, caller.org.org_id);
    Json& onboarding = object_member(settings, "onboarding");
    if (!onboarding.contains("tourDismissedAt") || !onboarding["tourDismissedAt"].is_string())
        onboarding["tourDismissedAt"] = sync_iso_time(call.service.now_ms());
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    return Reply::data({{"settings", settings}});
}

// Starts from the stored values, so a field left out of the body keeps its value while the update
// writes both columns.
Reply patch_me(Call& call) {
    const Principal who = require_principal(call);
    const Json& body = call.body();
    auto current = call.db().row("SELECT name, phone FROM users WHERE id = ?", {who.user_id});
    if (!current) throw ApiFailure{401, "SESSION_STALE", "User not found"};
    std::string name = current->text(0);
    std::optional<std::string> phone = current->optional_text(1);
    if (body.contains("name")) {
        name = trimmed(member(body, "name"));
        // Reached only when the field was sent, so a null or non-text name is an error, not a
        // request to leave the name alone.
        if (name.empty()) invalid("Please fill in name");
        if (text_length(name) < 2 || text_length(name) > 100) invalid("Name must be 2 to 100 characters");
    }
    if (body.contains("phone")) {
        const std::string digits = trimmed(member(body, "phone"));
        // An empty, null or non-text phone clears the stored number.
        if (digits.empty()) phone.reset();
        else if (!std::regex_match(digits, std::regex("^\\+?[0-9 ]{10,15}$"))) invalid("Enter a valid phone number");
        else phone = digits;
    }
    call.db().run("UPDATE users SET name = ?, phone = ? WHERE id = ?", {name, phone, who.user_id});
    return Reply::data({{"name", name}, {"phone", phone ? Json(*phone) : Json()}});
}

// The new hash, the end of the old sessions and the caller's new session are committed together,
// so a failure part-way leaves the old password and sessions in force.
Reply change_password(Call& call) {
    const Principal who = require_principal(call);
    BodyReader reader(call.body());
    // Not trimmed, since spaces are part of a password.
    const std::string current = reader.text("currentPassword", {.min = 1, .max = 1024, .trim = false,
                                                                .too_short = "Enter your current password"});
    const std::string next = reader.new_password("newPassword");
    reader.finish();
    auto row = call.db().row("SELECT password_hash FROM users WHERE id = ?", {who.user_id});
    // An account without a stored hash gets the same answer as a wrong password, and the null test
    // keeps verify_password from being called on it.
    if (!row || row->is_null(0) || !secrets::verify_password(row->text(0), current))
        throw ApiFailure{400, "INVALID_PASSWORD", "Current password is incorrect"};
    // Hashed before the transaction opens, so the transaction does not last through that work.
    auto hash = secrets::hash_password(next);
    if (!hash) throw ApiFailure{500, "INTERNAL_ERROR", "Could not change password"};
    Transaction tx(call.db());
    call.db().run("UPDATE users SET password_hash = ? WHERE id = ?", {*hash, who.user_id});
    // Every device signs in again; the caller goes on with fresh tokens of its own.
    end_all_sessions(call, who.user_id);
    Json answer = {{"message", "Password updated. Other devices have been signed out."}};
    Reply reply;
    if (call.native_client()) {
        // This must follow end_all_sessions, which would otherwise end the new session too. The
        // tokens also have to be in the answer before the reply is built from it.
        answer["tokens"] = start_native_session(call, who.user_id).json();
        reply = Reply::data(answer);
    } else {
        reply = Reply::data(answer);
        // Here the reply comes first, because start_cookie_session works on an existing reply.
        if (who.via_cookie) start_cookie_session(call, who.user_id, reply);
    }
    tx.commit();
    // Set for either kind of client, as the reply may carry new tokens or a new session.
    reply.holds_secret = true;
    return reply;
}

// Created on demand, so code touching the table has to come through here first;
// delete_organization does so by way of deletion_due. The primary key allows one pending deletion
// per organisation, and both times are in seconds.
void ensure_deletion_table(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS org_deletions(org_id TEXT PRIMARY KEY, requested_at INTEGER NOT NULL, "
            "due_at INTEGER NOT NULL)");
}

// The owner's earliest organisation where they are the owner.
std::optional<std::string> primary_org(Database& db, const std::string& user_id) {
    // The organisation id breaks ties between equal joining times, so the same organisation is
    // picked on each call. A person who owns none gets nullopt.
    auto row = db.row("SELECT org_id FROM members WHERE user_id = ? AND role = 'OWNER' ORDER BY joined_at, org_id LIMIT 1",
                      {user_id});
    return row ? std::optional<std::string>(row->text(0)) : std::nullopt;
}

// A result only says that a deletion is recorded. Its time may already have passed if no sweep has
// run since.
std::optional<int64_t> deletion_due(Database& db, const std::string& org_id) {
    ensure_deletion_table(db);
    auto row = db.row("SELECT due_at FROM org_deletions WHERE org_id = ?", {org_id});
    return row ? std::optional<int64_t>(row->integer(0)) : std::nullopt;
}

// Someone who is not a member gets the same 404 as for an unknown id, so the answer does not
// reveal that the organisation exists. Only a member without the OWNER role sees 403.
void require_owner_of(Call& call, const Principal& who, const std::string& org_id) {
    auto role = member_role(call.db(), org_id, who.user_id);
    if (!role) throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    if (*role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "Only the owner can delete this organization"};
}

// Only schedules the deletion. The data stays until a sweep runs after the delay, and
// cancel_deletion can withdraw the request before then.
Reply delete_organization(Call& call) {
    const Principal who = require_principal(call);
    const std::string org_id = call.params.at(0);
    require_owner_of(call, who, org_id);
    Transaction tx(call.db());
    // An owner who joined A first and B later can delete B but not A. The empty optional of
    // someone who owns nothing never equals an id.
    if (primary_org(call.db(), who.user_id) == org_id)
        throw ApiFailure{409, "CONFLICT", "Your primary organization cannot be deleted"};
    if (deletion_due(call.db(), org_id)) throw ApiFailure{409, "CONFLICT", "Deletion is already scheduled"};
    const int64_t due = call.now() + kOrgDeletionDelaySec;
    call.db().run("INSERT INTO org_deletions(org_id, requested_at, due_at) VALUES(?,?,?)", {org_id, call.now(), due});
    // Offers the client somewhere to go next: the earliest membership in any role, skipping
    // organisations that are also due for deletion. It is null when none is left.
    auto next = call.db().row("SELECT m.org_id FROM members m WHERE m.user_id = ? AND m.org_id <> ? AND m.org_id NOT IN "
                              "(SELECT org_id FROM org_deletions) ORDER BY m.joined_at, m.org_id LIMIT 1",
                              {who.user_id, org_id});
    auto name = call.db().row("SELECT name FROM organizations WHERE id = ?", {org_id});
    tx.commit();
    return Reply::data({{"nextOrganizationId", next ? Json(next->text(0)) : Json()},
                        {"scheduledOrganizationName", name ? name->text(0) : std::string()},
                        {"scheduledDeletionAt", sync_iso_time(due * 1000)}});
}

Reply cancel_deletion(Call& call) {
    const Principal who = require_principal(call);
    const std::string org_id = call.params.at(0);
    // Sweeping first means a deadline that has passed cannot be cancelled. The organisation and
    // its memberships are then gone, and the ownership check answers 404.
    sweep_due_org_deletions(call);
    require_owner_of(call, who, org_id);
    if (!deletion_due(call.db(), org_id)) throw ApiFailure{409, "CONFLICT", "No deletion is scheduled"};
    call.db().run("DELETE FROM org_deletions WHERE org_id = ?", {org_id});
    return Reply::data({{"ok", true}});
}

// The person's own account goes: memberships, organisations where nobody else works, and the
// login itself (kept as an anonymous row, since records name who made them).
Reply delete_account(Call& call) {
    const Principal who = require_principal(call);
    const std::string typed = trimmed(member(call.body(), "confirmName"));
    auto user = call.db().row("SELECT name FROM users WHERE id = ?", {who.user_id});
    // Surrounding spaces are ignored on both sides; letter case and inner spaces have to match.
    if (!user || typed.empty() || typed != trim(user->text(0)))
        invalid("Type your full account name exactly to confirm.");
    Transaction tx(call.db());
    // Needed because nothing earlier in this method creates the table that the loop inserts into.
    ensure_deletion_table(call.db());
    for (const auto& m : call.db().rows("SELECT org_id, role FROM members WHERE user_id = ?", {who.user_id})) {
        const std::string org_id = m.text(0);
        // The counts decide each organisation's fate. With nobody else in it, it is erased. An
        // only owner with two other members gives others = 2 and other_owners = 0, which refuses
        // the whole request. In the remaining cases just this membership goes.
        const int64_t others =
            call.db().row("SELECT COUNT(*) FROM members WHERE org_id = ? AND user_id <> ?", {org_id, who.user_id})->integer(0);
        const int64_t other_owners = call.db().row("SELECT COUNT(*) FROM members WHERE org_id = ? AND user_id <> ? AND role = 'OWNER'",
                                                   {org_id, who.user_id})->integer(0);
        if (m.text(1) == "OWNER" && others > 0 && other_owners == 0)
            throw ApiFailure{409, "CONFLICT", "Transfer ownership before deleting your account: you are the only owner of a business with other staff"};
        // REPLACE covers an organisation already scheduled for a later date: its due time is
        // brought forward to now.
        if (others == 0)
            call.db().run("INSERT OR REPLACE INTO org_deletions(org_id, requested_at, due_at) VALUES(?,?,?)",
                          {org_id, call.now(), call.now()});
    }
    // Has to wait until the loop is done, since the loop reads its organisations and roles from
    // these rows.
    call.db().run("DELETE FROM members WHERE user_id = ?", {who.user_id});
    call.db().run("UPDATE staff SET user_id = NULL WHERE user_id = ?", {who.user_id});
    // The new email is built from the user id, so it differs for each deleted account, and the
    // person's own no longer stands in the row.
    call.db().run("UPDATE users SET email = ?, name = 'Deleted user', phone = NULL, password_hash = NULL, totp_secret = NULL "
                  "WHERE id = ?",
                  {"deleted-" + who.user_id + "@invalid", who.user_id});
    end_all_sessions(call, who.user_id);
    tx.commit();
    // The sweep opens a transaction of its own, so it runs after the commit. If it fails, the rows
    // are already due and the next sweep takes them.
    sweep_due_org_deletions(call);
    return Reply::data({{"ok", true}});
}

}  // namespace

// The owner's profile fields of PATCH /api/v1/organizations, on top of the settings merge.
void apply_org_profile_patch(Call& call, const std::string& org_id, const Json& body, Json& settings) {
    // Read before the update further down, so that a real change of type can be told from the same
    // type sent again. The columns are written directly here, while settings is changed only in
    // memory and left to the caller to save.
    const std::string before_type =
        call.db().row("SELECT business_type FROM organizations WHERE id = ?", {org_id})->text(0);
    const Json& shop_patch = member(member(body, "settings"), "shop");
    if (shop_patch.is_object() && shop_patch.contains("logoUrl")) {
        // An unchanged logo (the demo's own picture) passes; a new one must be a small image.
        // Kept in a variable: a reference into the temporary settings would dangle.
        const Json stored = organization_settings(call, org_id);
        const Json& before = member(member(stored, "shop"), "logoUrl");
        if (shop_patch["logoUrl"] != before) check_logo(shop_patch["logoUrl"]);
    }
    if (body.contains("name"))
        call.db().run("UPDATE organizations SET name = ? WHERE id = ?", {check_org_name(body["name"]), org_id});
    if (body.contains("businessType")) {
        const std::string type = trimmed(body["businessType"]);
        auto row = call.db().row("SELECT business_type FROM organizations WHERE id = ?", {org_id});
        // The current type passes even if it is no longer offered, so a form that sends all its
        // fields back does not fail.
        if (!kOfferedTypes.count(type) && !(row && row->text(0) == type)) invalid("Choose a business type");
        call.db().run("UPDATE organizations SET business_type = ? WHERE id = ?", {type, org_id});
    }
    if (body.contains("defaultCompletionDays")) settings["defaultCompletionDays"] = completion_days(body["defaultCompletionDays"]);
    if (body.contains("shopBusinessTypes")) {
        const std::vector<std::string> sectors = check_sectors(body["shopBusinessTypes"]);
        apply_sectors(settings, sectors, member(body, "shopCustomBusinessType"));
        // Keeps the column in step with the list in settings: the first trade is the sector.
        call.db().run("UPDATE organizations SET shop_sector = ? WHERE id = ?", {sectors.front(), org_id});
    } else if (body.contains("shopSector") && body["shopSector"].is_null()) {
        // Reached only with an explicit null and no list. A shopSector holding text, sent alone,
        // changes nothing.
        call.db().run("UPDATE organizations SET shop_sector = NULL WHERE id = ?", {org_id});
    }
    // The staff switch in the merged settings wins over the body's enableStaff: false there with
    // enableStaff true stores false. This comes before the modules are rebuilt below, which read
    // the stored flag.
    const Json& staff = member(member(settings, "modules"), "staff");
    if (staff.is_boolean()) call.db().run("UPDATE organizations SET enable_staff = ? WHERE id = ?", {staff.get<bool>(), org_id});
    else if (member(body, "enableStaff").is_boolean())
        call.db().run("UPDATE organizations SET enable_staff = ? WHERE id = ?", {body["enableStaff"].get<bool>(), org_id});
    // What the members' menus show follows the owner's switches; a new type starts from its defaults.
    const Json& switches = member(member(body, "settings"), "modules");
    if (switches.is_object() || body.contains("businessType")) {
        // Read again because the statements above may have changed both the type and the staff
        // flag.
        auto row = call.db().row("SELECT business_type, enabled_modules, enable_staff FROM organizations WHERE id = ?", {org_id});
        // Going from CONTRACTOR to SHOPKEEPER discards the old set and starts from the shop
        // defaults; sending CONTRACTOR again keeps the stored set.
        const bool type_changed = body.contains("businessType") && row->text(0) != before_type;
        Json enabled = type_changed ? default_modules(row->text(0)) : Json::parse(row->text(1), nullptr, false);
        // Applies the switches of the merged settings, not just those in this request, so earlier
        // choices also carry over to a new type.
        call.db().run("UPDATE organizations SET enabled_modules = ? WHERE id = ?",
                      {with_switches(enabled, member(settings, "modules"), row->flag(2)).dump(), org_id});
    }
}

// Gives code outside this file access to organization_answer, which is local to it.
Json organization_profile_json(Call& call, const std::string& org_id) { return organization_answer(call, org_id); }

// The bracketed group in a path is the organisation id that the handlers read as params.at(0). It
// cannot contain a slash, so it matches one path segment.
void add_shop_org_profile_routes(Router& router) {
    router.add("DELETE", "/api/v1/organizations/([^/]+)", delete_organization);
    router.add("POST", "/api/v1/organizations/([^/]+)/deletion/cancel", cancel_deletion);
    router.add("POST", "/api/v1/organizations", create_organization);
    router.add("POST", "/api/v1/organizations/onboarding/tour-dismiss", dismiss_tour);
    router.add("PATCH", "/api/v1/auth/me", patch_me);
    router.add("POST", "/api/v1/auth/change-password", change_password);
    router.add("POST", "/api/v1/user/delete-account", delete_account);
    add_data_export_routes(router);
}

}  // namespace kx::cloud::shop

namespace kx::cloud {

// Must be called outside a transaction, as it opens its own when something is due. That one
// transaction covers all the due organisations, so they are erased together or not at all.
void sweep_due_org_deletions(Call& call) {
    Database& db = call.db();
    shop::ensure_deletion_table(db);
    // The comparison includes the present second, which lets delete_account mark a row as due now
    // and have it swept in the same call.
    const auto due = db.rows("SELECT org_id FROM org_deletions WHERE due_at <= ?", {call.now()});
    if (due.empty()) return;
    Transaction tx(db);
    for (const auto& row : due) erase_organization(db, row.text(0));
    tx.commit();
}

// Must run inside the caller's transaction, both to be all or nothing and because SQLite keeps the
// deferral of foreign keys below only until the transaction ends.
void erase_organization(Database& db, const std::string& org_id) {
    shop::ensure_deletion_table(db);
    // Every table that names an organisation loses that organisation's rows.
    std::vector<std::string> tables;
    // The tables are found from the schema, so a new table with an org_id column is covered
    // without a change here. One that reaches the organisation only through another table needs
    // its own delete, like the two below.
    for (const auto& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                                 "('organizations', 'org_deletions')", {}))
        for (const auto& c : db.rows("SELECT name FROM pragma_table_info(?)", {t.text(0)}))
            if (c.text(0) == "org_id") tables.push_back(t.text(0));
    // With the checks put off until commit, the tables can be emptied in whatever order the schema
    // lists them.
    db.exec("PRAGMA defer_foreign_keys = ON");
    // A work order's partners and invitations name the work order, not the organisation.
    for (const char* table : {"project_partners", "project_invitations"})
        db.run(std::string("DELETE FROM ") + table + " WHERE project_id IN (SELECT id FROM projects WHERE org_id = ?)", {org_id});
    // Comes after the two deletes above, which still need the organisation's projects rows to find
    // theirs. A table name cannot be a bound parameter, so it is quoted into the statement.
    for (const auto& table : tables) db.run("DELETE FROM \"" + table + "\" WHERE org_id = ?", {org_id});
    // Members stay signed in, with no organisation selected.
    db.run("UPDATE sessions SET active_org_id = NULL WHERE active_org_id = ?", {org_id});
    db.run("DELETE FROM organizations WHERE id = ?", {org_id});
    // Removing the request along with the data keeps later sweeps from picking up the same id
    // again.
    db.run("DELETE FROM org_deletions WHERE org_id = ?", {org_id});
}

// The entry must already hold its id and role. The two flags are never both true, since one needs
// a pending deletion and the other needs none.
void add_deletion_fields(Call& call, nlohmann::json& entry, const std::string& user_id) {
    const std::string org_id = entry.value("id", std::string());
    const auto due = shop::deletion_due(call.db(), org_id);
    const bool owner = entry.value("role", std::string()) == "OWNER";
    entry["scheduledDeletionAt"] = due ? nlohmann::json(sync_iso_time(*due * 1000)) : nlohmann::json();
    entry["canCancelScheduledDeletion"] = owner && due.has_value();
    // Follows the same conditions as delete_organization: owner, nothing scheduled and not the
    // person's primary organisation.
    entry["canDelete"] = owner && !due && shop::primary_org(call.db(), user_id) != org_id;
}

}  // namespace kx::cloud
