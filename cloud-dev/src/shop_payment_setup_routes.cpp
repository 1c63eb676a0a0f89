// How a shop gets paid, as the invoice settings page sets it up: each branch's UPI ID and QR
// switch, each cashier's own UPI accounts, the card machine's bridge and its connection test, and
// the wholesale invoice's line columns. Every call checks the organisation and the caller's right
// before it reads its body; keys sent here are kept and never answered back.
#include <regex>

#include "checkout_benefits.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

constexpr const char* kInvalidVpa = "Enter a valid UPI ID like name@bank";
// Compared with std::string::size(), so it counts bytes: a label in a non-Latin script reaches the
// limit in fewer than 40 letters. The error text repeats the 40 by hand and must change with it.
constexpr size_t kLabelMax = 40;
constexpr size_t kColumnsMax = 20;

bool valid_vpa(const std::string& vpa) {
    static const std::regex pattern("^[A-Za-z0-9._-]{2,256}@[A-Za-z0-9]{2,64}$");
    return std::regex_match(vpa, pattern);
}

// Hands back the branch id, not the organisation's. A branch of another organisation and one this
// caller may not use give the same 404, so the answer does not tell them apart.
std::string org_of_branch_or_404(Call& call, const ShopCaller& caller, const std::string& branch_id) {
    auto row = call.db().row("SELECT id FROM branches WHERE id = ? AND org_id = ?", {branch_id, caller.org.org_id});
    if (!row || !branch_allowed(caller.org, branch_id)) throw ApiFailure{404, "NOT_FOUND", "Branch not found"};
    return row->text(0);
}

// Uses the row without checking that it exists, so callers must first pass the id through
// org_of_branch_or_404. Everything is read back from the database, which makes the reply show what
// was stored.
Json branch_json(Call& call, const std::string& branch_id) {
    auto b = call.db().row("SELECT id, code, name, is_default FROM branches WHERE id = ?", {branch_id});
    Json branch = {{"id", b->text(0)}, {"code", b->text(1)}, {"name", b->text(2)}, {"isDefault", b->flag(3)}};
    const auto upi = branch_upi(call.db(), branch_id);
    branch["defaultUpiVpa"] = upi && !upi->vpa.empty() ? Json(upi->vpa) : Json();
    // A branch with no UPI row shows the QR. patch_branch falls back to the same true when it
    // creates the row, and the two must agree or a first save of the UPI ID alone would flip the
    // switch.
    branch["defaultShowUpiQrOnInvoice"] = upi ? upi->show_qr : true;
    const auto head = branch_head(call.db(), branch_id);
    branch["headStaffId"] = head ? Json(*head) : Json();
    return branch;
}

// Declared early because patch_branch needs it before its definition among the staff functions.
void require_staff_of_org(Call& call, const ShopCaller& caller, const std::string& staff_id);

// The owner sets a branch's UPI ID (checked; null or "" clears it), its QR switch or its head (a
// staff member of the organisation, or null for none).
Reply patch_branch(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const std::string branch_id = org_of_branch_or_404(call, caller, call.params.at(0));
    const Json& body = call.body();
    if (!body.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send the branch as a JSON object"};
    const Json& vpa_value = member(body, "defaultUpiVpa");
    const Json& show_value = member(body, "defaultShowUpiQrOnInvoice");
    // Tests for the keys and not their values, because null is a real request here:
    // {"headStaffId": null} removes the head, while leaving the key out keeps it.
    if (!body.contains("defaultUpiVpa") && !body.contains("defaultShowUpiQrOnInvoice") && !body.contains("headStaffId"))
        throw ApiFailure{400, "VALIDATION_ERROR", "Send defaultUpiVpa, defaultShowUpiQrOnInvoice or headStaffId"};
    const Json& head_value = member(body, "headStaffId");
    if (!head_value.is_null() && !head_value.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", "headStaffId must be a staff id or null"};
    const std::string head = head_value.is_string() ? trim(head_value.get<std::string>()) : "";
    if (!head.empty()) {
        require_staff_of_org(call, caller, head);
        // Someone who has left cannot head a branch; the switcher would name a person no longer there.
        const auto record = get_sync_doc(call.db(), caller.org.org_id, "staff", head);
        // Only a synced record that says LEFT is refused; a staff member with no such record is
        // accepted on the strength of the staff table check above.
        if (record && member(record->data, "status") == "LEFT")
            throw ApiFailure{400, "VALIDATION_ERROR", "Choose an active staff member as the branch head"};
    }
    if (!vpa_value.is_null() && !vpa_value.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", kInvalidVpa};
    const std::string vpa = vpa_value.is_string() ? trim(vpa_value.get<std::string>()) : "";
    if (!vpa.empty() && !valid_vpa(vpa)) throw ApiFailure{400, "VALIDATION_ERROR", kInvalidVpa};
    // Unlike the UPI ID, the switch has no cleared state, so an explicit null is refused here
    // while a missing key means no change.
    if (body.contains("defaultShowUpiQrOnInvoice") && !show_value.is_boolean())
        throw ApiFailure{400, "VALIDATION_ERROR", "defaultShowUpiQrOnInvoice must be true or false"};
    ensure_checkout_schema(call.db());
    // Every field has been checked by now, so a bad UPI ID cannot leave a new head saved beside a
    // refused request.
    Transaction tx(call.db());
    if (body.contains("headStaffId"))
        set_branch_head(call.db(), caller.org.org_id, branch_id, head.empty() ? std::nullopt : std::optional<std::string>(head));
    // A request that only names a head stops here, so it does not create or rewrite the branch's
    // UPI row.
    if (!body.contains("defaultUpiVpa") && !body.contains("defaultShowUpiQrOnInvoice")) {
        tx.commit();
        return Reply::data(branch_json(call, branch_id));
    }
    // The upsert writes both columns, so whichever field was not sent is filled from the stored
    // row. With "shop@okbank" stored, {"defaultShowUpiQrOnInvoice": false} writes "shop@okbank"
    // and false.
    const auto current = branch_upi(call.db(), branch_id);
    const std::string next_vpa = body.contains("defaultUpiVpa") ? vpa : (current ? current->vpa : "");
    const bool next_show = show_value.is_boolean() ? show_value.get<bool>() : (current ? current->show_qr : true);
    call.db().run("INSERT INTO shop_branch_upi(branch_id, org_id, vpa, show_qr) VALUES(?,?,?,?) "
                  "ON CONFLICT(branch_id) DO UPDATE SET vpa = excluded.vpa, show_qr = excluded.show_qr",
                  {branch_id, caller.org.org_id, next_vpa, next_show});
    tx.commit();
    return Reply::data(branch_json(call, branch_id));
}

// ---- Staff UPI accounts -----------------------------------------------------------------------

std::optional<std::string> linked_staff_id(Call& call, const ShopCaller& caller) {
    // Finds the staff record tied to the signed-in user within this organisation. No membership
    // row and a membership with no staff link both give nullopt.
    auto row = call.db().row("SELECT staff_id FROM members WHERE org_id = ? AND user_id = ?", {caller.org.org_id, caller.org.who.user_id});
    if (!row || row->is_null(0)) return std::nullopt;
    return row->text(0);
}

// Matches on the organisation as well as the id, so a staff id from another organisation gets the
// same 404 as an unknown one.
void require_staff_of_org(Call& call, const ShopCaller& caller, const std::string& staff_id) {
    if (staff_id.empty() || !call.db().row("SELECT 1 FROM staff WHERE id = ? AND org_id = ?", {staff_id, caller.org.org_id}))
        throw ApiFailure{404, "NOT_FOUND", "Staff member not found"};
}

// Lists the default first, then by position, with id settling ties so the order stays stable. An
// account without a branch and one with an empty label answer null for those fields.
Json staff_accounts(Call& call, const std::string& org_id, const std::string& staff_id) {
    Json list = Json::array();
    for (const auto& row : call.db().rows("SELECT id, staff_id, branch_id, vpa, label, is_default FROM shop_staff_upi "
                                          "WHERE org_id = ? AND staff_id = ? ORDER BY is_default DESC, position, id",
                                          {org_id, staff_id}))
        list.push_back({{"id", row.text(0)},
                        {"staffId", row.text(1)},
                        {"branchId", row.is_null(2) ? Json() : Json(row.text(2))},
                        {"upiVpa", row.text(3)},
                        {"label", row.text(4).empty() ? Json() : Json(row.text(4))},
                        {"isDefault", row.flag(5)}});
    return list;
}

// One member's accounts: the owner may list anyone's, everyone else only their own.
Reply list_staff_upi(Call& call, const ShopCaller& caller) {
    const auto staff_id = param(call, "staffId");
    if (!staff_id) throw ApiFailure{400, "VALIDATION_ERROR", "staffId is required"};
    // linked_staff_id gives nullopt for a user without a staff link, which cannot equal the id
    // asked for, so such a user is refused rather than shown an empty list.
    if (!holds(call.db(), caller.org, Need::OrgManage) && linked_staff_id(call, caller) != staff_id)
        throw ApiFailure{403, "FORBIDDEN", "You can only see your own UPI accounts"};
    return Reply::data(staff_accounts(call, caller.org.org_id, *staff_id));
}

// A null branch means the account belongs to no particular branch and is stored as NULL. Any text
// goes through the branch check, so an account cannot be tied to a branch the caller may not use.
std::optional<std::string> branch_of_body(Call& call, const ShopCaller& caller, const Json& body) {
    const Json& branch = member(body, "branchId");
    if (branch.is_null()) return std::nullopt;
    if (!branch.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", "branchId must be a branch or null"};
    return org_of_branch_or_404(call, caller, branch.get<std::string>());
}

// Adds an account ({staffId, branchId, upiVpa, label, isDefault}) or, with its id, changes one of
// that member's accounts (making it the default). One account per member is the default.
Reply save_staff_upi(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& body = call.body();
    const std::string staff_id = field_text(body, "staffId").value_or("");
    require_staff_of_org(call, caller, staff_id);
    const std::string vpa = field_text(body, "upiVpa").value_or("");
    if (!valid_vpa(vpa)) throw ApiFailure{400, "VALIDATION_ERROR", kInvalidVpa};
    const std::string label = field_text(body, "label").value_or("");
    if (label.size() > kLabelMax) throw ApiFailure{400, "VALIDATION_ERROR", "Label must be at most 40 characters"};
    const auto branch = branch_of_body(call, caller, body);
    ensure_checkout_schema(call.db());
    Transaction tx(call.db());
    // Counted inside the transaction, before anything is written, since the answer decides whether
    // this account must be the default.
    const auto count = call.db().row("SELECT COUNT(*) FROM shop_staff_upi WHERE org_id = ? AND staff_id = ?", {caller.org.org_id, staff_id});
    const bool first = !count || count->integer(0) == 0;
    // The first account becomes the default even when isDefault is false or missing, so a member
    // with a single new account has a default.
    const bool make_default = first || member(body, "isDefault") == true;
    std::string id = field_text(body, "id").value_or("");
    // The old default is cleared before the new one is written, keeping at most one. If the update
    // below finds no account, the throw comes before the commit.
    if (make_default)
        call.db().run("UPDATE shop_staff_upi SET is_default = 0 WHERE org_id = ? AND staff_id = ?", {caller.org.org_id, staff_id});
    if (!id.empty()) {
        // The member is part of the match, so an id belonging to someone else changes no row and
        // ends in the 404; an edit cannot move an account between members.
        const int changed = call.db().run("UPDATE shop_staff_upi SET branch_id = ?, vpa = ?, label = ?, is_default = ? "
                                          "WHERE id = ? AND org_id = ? AND staff_id = ?",
                                          {branch, vpa, label, make_default, id, caller.org.org_id, staff_id});
        if (changed != 1) throw ApiFailure{404, "NOT_FOUND", "UPI account not found"};
    } else {
        // Compares without regard to case, so "Asha@okbank" is refused when this member already
        // has "asha@okbank". Another member may hold the same UPI ID.
        if (call.db().row("SELECT 1 FROM shop_staff_upi WHERE org_id = ? AND staff_id = ? AND lower(vpa) = lower(?)",
                          {caller.org.org_id, staff_id, vpa}))
            throw ApiFailure{409, "CONFLICT", "This UPI ID is already saved for this member"};
        id = secrets::random_uuid();
        // New accounts go last: with positions 0, 1 and 3 stored the next is 4, and with none the
        // -1 fallback yields 0.
        const auto last = call.db().row("SELECT COALESCE(MAX(position), -1) + 1 FROM shop_staff_upi WHERE org_id = ? AND staff_id = ?",
                                        {caller.org.org_id, staff_id});
        call.db().run("INSERT INTO shop_staff_upi(id, org_id, staff_id, label, vpa, position, branch_id, is_default) VALUES(?,?,?,?,?,?,?,?)",
                      {id, caller.org.org_id, staff_id, label, vpa, last ? last->integer(0) : 0, branch, make_default});
    }
    tx.commit();
    // By now id is filled on both paths, so the status is decided from the body again: 200 for a
    // change, 201 for an addition.
    return Reply::data(staff_accounts(call, caller.org.org_id, staff_id), field_text(body, "id") ? 200 : 201);
}

// Removes one account of the named member only; the next account becomes the default.
Reply delete_staff_upi(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& body = call.body();
    const std::string id = field_text(body, "id").value_or("");
    const std::string staff_id = field_text(body, "staffId").value_or("");
    if (id.empty() || staff_id.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Send the account's id and staffId"};
    ensure_checkout_schema(call.db());
    Transaction tx(call.db());
    if (call.db().run("DELETE FROM shop_staff_upi WHERE id = ? AND org_id = ? AND staff_id = ?", {id, caller.org.org_id, staff_id}) != 1)
        throw ApiFailure{404, "NOT_FOUND", "UPI account not found"};
    // Runs the promotion only when no default is left. Deleting the default at position 0 from 0,
    // 1, 2 promotes 1; deleting 2 changes nothing else. After the last account goes, the subquery
    // finds no id and the update touches no row.
    if (!call.db().row("SELECT 1 FROM shop_staff_upi WHERE org_id = ? AND staff_id = ? AND is_default = 1", {caller.org.org_id, staff_id}))
        call.db().run("UPDATE shop_staff_upi SET is_default = 1 WHERE id = (SELECT id FROM shop_staff_upi WHERE org_id = ? AND staff_id = ? "
                      "ORDER BY position, id LIMIT 1)",
                      {caller.org.org_id, staff_id});
    tx.commit();
    return Reply::data(staff_accounts(call, caller.org.org_id, staff_id));
}

// ---- The card machine's bridge ----------------------------------------------------------------

constexpr const char* kSecretMask = "********";

// The names are matched exactly. "none" is accepted because it is how a machine is removed, and it
// is also what a missing provider becomes.
bool bridge_provider(const std::string& provider) {
    return provider == "none" || provider == "pine_labs" || provider == "razorpay_pos" || provider == "phonepe" ||
           provider == "mswipe" || provider == "generic_bridge";
}

// Null and blank both give nullopt, which the caller stores as null. The scheme must be lower
// case; the host part takes letters, digits, dots, hyphens, colons and square brackets, so a port
// or a bracketed IPv6 host fits, and a path may follow without spaces.
std::optional<std::string> bridge_url_of(const Json& body) {
    const Json& url = member(body, "bridgeUrl");
    if (url.is_null()) return std::nullopt;
    if (!url.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", "bridgeUrl must be a URL or null"};
    std::string text = trim(url.get<std::string>());
    if (text.empty()) return std::nullopt;
    static const std::regex pattern(R"(^https?://[A-Za-z0-9.\-\[\]:]+(/[^\s]*)?$)");
    if (!std::regex_match(text, pattern) || text.size() > 300)
        throw ApiFailure{400, "VALIDATION_ERROR", "Bridge URL must start with http:// or https://"};
    // Drops one trailing slash, so an address typed with or without it is stored alike; a double
    // slash at the end loses only one.
    if (text.back() == '/') text.pop_back();
    return text;
}

// A billing member sets up a wired (bridge) machine for every invoice kind of the shop. The bridge
// key is kept only when typed; a mask or nothing keeps the stored one.
Reply patch_terminal_bridge(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const Json& body = call.body();
    if (!body.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send the card machine as a JSON object"};
    const std::string provider = field_text(body, "provider").value_or("none");
    if (!bridge_provider(provider)) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a USB / bridge card machine"};
    if (!member(body, "enabled").is_null() && !member(body, "enabled").is_boolean())
        throw ApiFailure{400, "VALIDATION_ERROR", "enabled must be true or false"};
    const auto url = bridge_url_of(body);
    const auto terminal_id = field_text(body, "terminalId");
    const auto key = field_text(body, "bridgeApiKey");
    // The settings are one JSON document that is read, changed and written back whole, so the read
    // and the write share a transaction.
    Transaction tx(call.db());
    Json settings = organization_settings(call, caller.org.org_id);
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    Json result;
    // Both invoice kinds get the same machine, though each keeps its own stored key when none is
    // typed. The reply describes the last block written, retailInvoice.
    for (const char* block : {"taxInvoice", "retailInvoice"}) {
        Json& invoice = settings["shop"][block];
        if (!invoice.is_object()) invoice = Json::object();
        // Starts from the stored terminal so that fields this call does not set, such as
        // merchantKey, survive the save.
        Json terminal = invoice["paymentTerminal"].is_object() ? invoice["paymentTerminal"] : Json::object();
        terminal["provider"] = provider;
        // Switching on takes an explicit true and a real provider; leaving enabled out turns the
        // machine off.
        terminal["enabled"] = provider != "none" && member(body, "enabled") == true;
        // The URL and terminal ID are overwritten on every save, so leaving either out clears it.
        // Only the key below is kept when absent.
        terminal["bridgeUrl"] = url ? Json(*url) : Json();
        terminal["terminalId"] = terminal_id ? Json(*terminal_id) : Json();
        // A page that sends the mask back unchanged must not replace the real key with asterisks.
        if (key && *key != kSecretMask) terminal["bridgeApiKey"] = *key;
        invoice["paymentTerminal"] = terminal;
        result = terminal;
    }
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    // The two flags must be taken before the keys are erased, or they would read false. result is
    // a copy made after the save data was built, so erasing here does not touch the stored keys.
    result["hasBridgeApiKey"] = result.contains("bridgeApiKey");
    result["hasMerchantKey"] = result.contains("merchantKey");
    result.erase("bridgeApiKey");
    result.erase("merchantKey");
    return Reply::data(result);
}

// The connection test judges the stored configuration only: no address is contacted from the
// cloud, so a page cannot make it reach into a shop's network.
Reply test_terminal(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const Json settings = organization_settings(call, caller.org.org_id);
    // The first block whose provider is not "none" decides the answer, and later blocks are not
    // looked at: a switched-off taxInvoice machine gives "switched off" even if retailInvoice is
    // complete.
    for (const char* block : {"taxInvoice", "retailInvoice", "invoice"}) {
        const Json& terminal = member(member(member(settings, "shop"), block), "paymentTerminal");
        const std::string provider = field_text(terminal, "provider").value_or("none");
        if (provider == "none") continue;
        if (member(terminal, "enabled") != true) return Reply::data({{"ok", false}, {"message", "Card machine is switched off."}});
        // Either field is enough, since a bridge machine is reached by URL and another kind may be
        // set up by merchant ID.
        if (!field_text(terminal, "bridgeUrl") && !field_text(terminal, "mid"))
            return Reply::data({{"ok", false}, {"message", "Enter the bridge URL or merchant ID first."}});
        return Reply::data({{"ok", true}, {"message", "Card machine settings look complete. Run a ₹1 test bill to confirm."}});
    }
    return Reply::data({{"ok", false}, {"message", "No card machine is set up."}});
}

// ---- Wholesale invoice columns ----------------------------------------------------------------

bool column_source(const std::string& source) {
    // The comparison is exact and case-sensitive. "manual" must stay in this list because a column
    // sent without a source is given that value and then checked here.
    for (const char* known : {"description", "partNumber", "accession", "hsn", "qty", "unit", "mrp", "rate", "amount", "manual"})
        if (source == known) return true;
    return false;
}

// Replaces the whole column list in the order sent; an empty list is accepted and removes all
// columns. One bad column refuses the request before anything is written.
Reply patch_wholesale_columns(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& columns = member(call.body(), "columns");
    if (!columns.is_array() || columns.size() > kColumnsMax)
        throw ApiFailure{400, "VALIDATION_ERROR", "columns must be a list of at most 20 columns"};
    Json clean = Json::array();
    for (const auto& c : columns) {
        const auto id = field_text(c, "id");
        const std::string label = field_text(c, "label").value_or("");
        const std::string source = field_text(c, "source").value_or("manual");
        if (!id || label.size() > 40 || !column_source(source))
            throw ApiFailure{400, "VALIDATION_ERROR", "Each column needs an id, a label of at most 40 characters and a known source"};
        // Each column is rebuilt from these four fields, so anything else the page sends is
        // dropped. A column is on unless enabled is exactly false, the reverse of the card
        // machine, where only true switches it on.
        clean.push_back({{"id", *id}, {"label", label}, {"source", source}, {"enabled", member(c, "enabled") != false}});
    }
    Transaction tx(call.db());
    Json settings = organization_settings(call, caller.org.org_id);
    // Levels are created from the outside in, and only where no object exists, so other shop and
    // wholesale settings are kept.
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    if (!settings["shop"]["wholesale"].is_object()) settings["shop"]["wholesale"] = Json::object();
    if (!settings["shop"]["wholesale"]["invoice"].is_object()) settings["shop"]["wholesale"]["invoice"] = Json::object();
    settings["shop"]["wholesale"]["invoice"]["columns"] = clean;
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    return Reply::data({{"columns", clean}});
}

}  // namespace

// Gives code outside this file a way to the listing, which sits in the unnamed namespace. The
// caller must have been resolved already, as the listing itself only decides whose accounts may be
// seen.
Reply list_staff_upi_accounts(Call& call, const ShopCaller& caller) { return list_staff_upi(call, caller); }

void add_shop_payment_setup_routes(Router& router) {
    // The group captures one path segment, the branch id, which patch_branch reads as
    // call.params.at(0).
    router.add("PATCH", "/api/v1/shop/branches/([^/]+)", patch_branch);
    router.add("POST", "/api/v1/shop/staff-upi", save_staff_upi);
    router.add("DELETE", "/api/v1/shop/staff-upi", delete_staff_upi);
    router.add("PATCH", "/api/v1/shop/payment-terminal/bridge", patch_terminal_bridge);
    router.add("POST", "/api/v1/shop/payment-terminal/test", test_terminal);
    router.add("PATCH", "/api/v1/wholesale/settings/invoice", patch_wholesale_columns);
}

}  // namespace kx::cloud::shop
