// Saved bills after the sale: what the detail page may offer on a bill, the cashier's own
// counter totals, permanent deletion, WhatsApp delivery (simulated, no network), the correction
// of a bill's sales staff, the retail bill of a returned item's barcode, and the goodwill
// record of items taken back without a bill.
#include "shop_bill_routes.hpp"

#include <cmath>
#include <map>
#include <set>

#include "ops_routes.hpp"
#include "report_figures.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// The brackets make this a captured part of the route. In routes built on it the path's kind is
// params.at(0) and the bill id is params.at(1).
constexpr const char* kSalesPaths = "(sales|tax-invoices|retail-invoices)";
constexpr int64_t kMinuteMs = 60'000;
constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kDayMs = 86'400'000;

// The sends table holds one row per bill with a running count and the last time, not one row per
// message. auto_send may be null, meaning the shop has not chosen, and is then read as on. The
// history table holds corrections only; the entry for the original billing is built from the bill
// itself.
constexpr const char* kBillSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_whatsapp_config(org_id TEXT PRIMARY KEY, enabled INTEGER NOT NULL, auto_send INTEGER);
CREATE TABLE IF NOT EXISTS shop_whatsapp_sends(org_id TEXT NOT NULL, sale_id TEXT NOT NULL,
  sent_count INTEGER NOT NULL, last_sent_ms INTEGER NOT NULL, PRIMARY KEY(org_id, sale_id));
CREATE TABLE IF NOT EXISTS shop_sale_staff_history(id TEXT PRIMARY KEY, org_id TEXT NOT NULL,
  sale_id TEXT NOT NULL, staff_id TEXT, staff_name TEXT, changed_by_name TEXT, reason TEXT,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS shop_sale_staff_history_sale ON shop_sale_staff_history(org_id, sale_id);
)SQL";

// Each statement does nothing if its table or index exists, so this can be called before every
// use. A new function that touches these tables has to call it, directly or through a helper such
// as whatsapp_enabled.
void ensure_bill_schema(Database& db) { db.exec(kBillSchema); }

// The plain "sales" path gives no kind, which visible_sale takes as no restriction by kind.
std::optional<std::string> kind_of_path(const std::string& segment) {
    if (segment == "retail-invoices") return "RETAIL";
    if (segment == "tax-invoices") return "TAX";
    return std::nullopt;
}

bool owner_or_partner(const ShopCaller& caller) { return caller.org.role == "OWNER" || caller.org.role == "PARTNER"; }

// An unknown user gives an empty name, so callers need no separate case for one.
std::string user_name(Call& call, const std::string& user_id) {
    auto row = call.db().row("SELECT name FROM users WHERE id = ?", {user_id});
    return row ? row->text(0) : std::string();
}

// The member who made a bill, as the bill records its creator.
std::string maker_of(const Json& sale) { return id_of(member(member(sale, "createdBy"), "id")); }

// The fallback decides how an undated bill is treated. Passing the current time makes it look new
// and inside any window, while cashier_summary passes 0 so that it falls outside the period.
int64_t created_ms_of(const Json& sale, int64_t fallback) { return time_ms(member(sale, "createdAt")).value_or(fallback); }

// The policy must contain editWindow, because indexing a constant object does not add a missing
// key. A number is a limit in days and anything else means no limit.
std::optional<int> window_days(const Json& policy) {
    if (policy["editWindow"].is_number()) return policy["editWindow"].get<int>();
    return std::nullopt;  // "all"
}

bool inside_window(const Json& policy, const Json& sale, int64_t now) {
    const auto days = window_days(policy);
    // The limit is inclusive and counted in full 24-hour days from the billing time, not in
    // calendar days. With a window of 7, a bill made on Monday at 15:00 can be changed until the
    // next Monday at 15:00.
    return !days || now - created_ms_of(sale, now) <= *days * kDayMs;
}

// Reads all the organisation's returns on each call, which matters when it is used inside a loop
// over bills.
std::vector<Json> returns_of(Call& call, const std::string& org_id, const std::string& sale_id) {
    std::vector<Json> out;
    for (auto& receipt : docs(call.db(), org_id, "returns")) {
        // A receipt names its bill either directly in shopSaleId or inside a nested shopSale
        // object; the nested one is used only when the direct one is null.
        const std::string own = id_of(member(receipt, "shopSaleId").is_null() ? member(member(receipt, "shopSale"), "id")
                                                                             : member(receipt, "shopSaleId"));
        if (own == sale_id) out.push_back(std::move(receipt));
    }
    return out;
}

// The bill a path names, as the caller may see it: retail ones only with the unlock and never
// through the tax path, only in the caller's branch, never a deleted one.
Json visible_sale(Call& call, const ShopCaller& caller, const std::string& segment, const std::string& id) {
    auto sale = doc(call.db(), caller.org.org_id, "sales", id);
    const auto kind = kind_of_path(segment);
    // Every refusal in this function gives the same 404 and text, so the answer does not reveal
    // whether a bill is missing, deleted, locked or in another branch.
    if (!sale || sale_deleted(*sale)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    if (is_retail(*sale) && (!retail_unlocked(call, caller) || kind == std::optional<std::string>("TAX")))
        throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    // The other direction of the kind check: a bill that is not retail cannot be reached through
    // the retail path either.
    if (kind == std::optional<std::string>("RETAIL") && !is_retail(*sale)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    const std::string branch = id_of(member(*sale, "branchId"));
    // The branch is compared only when both sides have one. A caller without a branch sees all
    // branches, and a bill without a branch is visible from each.
    if (caller.branch && !branch.empty() && branch != *caller.branch) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    return *sale;
}

// How long after billing the caller may correct a bill's staff: owner and partner 72 hours,
// the member who made the bill 24 hours, anyone else never (0).
int staff_window_hours(const ShopCaller& caller, const Json& sale) {
    // The role is tested before authorship, so an owner who made the bill gets 72 hours and not
    // 24.
    if (owner_or_partner(caller)) return 72;
    if (maker_of(sale) == caller.org.who.user_id) return 24;
    return 0;
}

// ---- Cashier summary -------------------------------------------------------------------------

Reply cashier_summary(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string requested = param(call, "period").value_or("today");
    const std::map<std::string, std::pair<int, std::string>> periods = {
        {"today", {1, "Today"}}, {"7d", {7, "7 days"}}, {"15d", {15, "15 days"}}, {"30d", {30, "30 days"}}};
    // An unknown period does not fail; it is counted as today.
    const auto period = periods.count(requested) ? periods.at(requested) : periods.at("today");
    const int64_t now = call.service.now_ms();
    // Today is the first day of the period, so one day less is subtracted: "7d" starts at midnight
    // in India six days ago.
    const int64_t start = ist_day_start(now) - (period.first - 1) * kDayMs;
    int64_t bills = 0, total = 0, cash = 0, upi = 0, card = 0, other = 0;
    double items = 0;
    for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        // Only the caller's own bills are added up, whatever the caller's role.
        if (sale_deleted(sale) || maker_of(sale) != caller.org.who.user_id) continue;
        const std::string branch = id_of(member(sale, "branchId"));
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        const int64_t at = created_ms_of(sale, 0);
        if (at < start || at > now) continue;
        const int64_t paise = std::stoll(sale_total_paise(sale));
        ++bills;
        total += paise;
        // Quantities may be fractional, so they are summed as a double, while money stays in whole
        // paise.
        for (const auto& line : sale_items(sale)) items += field_number(line, "qty").value_or(0);
        // A bill without a payment method counts as cash, and one with an unknown method goes to
        // other. The conditional picks the variable to add to, so each bill lands in exactly one
        // of the four and together they equal the total.
        const std::string method = field_text(sale, "paymentMethod").value_or("CASH");
        (method == "CASH" ? cash : method == "UPI" ? upi : method == "CARD" ? card : other) += paise;
    }
    return Reply::data({{"period", requested},
                        {"periodLabel", period.second},
                        {"billCount", bills},
                        {"itemQty", items},
                        {"totalPaise", std::to_string(total)},
                        {"cashPaise", std::to_string(cash)},
                        {"upiPaise", std::to_string(upi)},
                        {"cardPaise", std::to_string(card)},
                        {"otherPaise", std::to_string(other)}});
}

// ---- Permanent deletion ----------------------------------------------------------------------

// Only managers of the organisation, only with editing allowed and inside the window; the page
// merely hides its buttons, the refusal is made here. Each deleted bill's stock goes back.
Reply bulk_delete(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    if (caller.org.role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "Only the owner can delete bills permanently"};
    const Json policy = invoice_admin_policy(call, caller.org.org_id);
    // A policy without allowEdit counts as editing turned off.
    if (policy.value("allowEdit", false) != true)
        throw ApiFailure{403, "FORBIDDEN", "Editing saved bills is turned off in the invoice settings"};
    const Json& ids = member(call.body(), "ids");
    if (!ids.is_array() || ids.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Choose the bills to delete"};
    const int64_t now = call.service.now_ms();
    Json deleted = Json::array(), errors = Json::array();
    // A repeated id is skipped silently. Otherwise its second pass would find the bill already
    // deleted and report an error for a deletion that worked. Blank ids are skipped in the same
    // way.
    std::set<std::string> seen;
    // One transaction covers the whole list. A refused bill is caught and reported while the
    // others go on and are committed. The refusals below come before the bill's first write, so
    // they leave no stock half returned. An exception of another kind ends the request before the
    // commit.
    Transaction tx(call.db());
    for (const auto& entry : ids) {
        const std::string id = id_of(entry);
        if (id.empty() || !seen.insert(id).second) continue;
        try {
            Json sale = visible_sale(call, caller, call.params.at(0), id);
            if (!inside_window(policy, sale, now))
                throw ApiFailure{403, "FORBIDDEN", "This bill is older than the invoice settings allow"};
            // Its returns gave stock back already: deleting it would give the same units back twice.
            if (!returns_of(call, caller.org.org_id, id).empty())
                throw ApiFailure{409, "INVALID_STATE", "This bill has returns and cannot be deleted"};
            const int64_t stamp = sync_stamp(call.db(), now);
            // Quantities are added up per item first, so each item is written once. Two lines of 2
            // and 3 units of the same item raise its stock by 5 and its stockVersion by 1.
            std::map<std::string, double> units;
            for (const auto& line : sale_items(sale))
                if (auto item = field_text(line, "inventoryItemId")) units[*item] += field_number(line, "qty").value_or(0);
            for (const auto& [item, qty] : units) {
                auto row = get_sync_doc(call.db(), caller.org.org_id, "inventory", item);
                // An item no longer in the inventory has nowhere to put its units, and that does
                // not stop the deletion of the bill.
                if (!row) continue;
                row->data["quantity"] = field_number(row->data, "quantity").value_or(0) + qty;
                row->data["stockVersion"] = static_cast<int64_t>(field_number(row->data, "stockVersion").value_or(0)) + 1;
                put_sync_doc(call.db(), caller.org.org_id, "inventory", item, row->data, row->created_ms, stamp);
            }
            auto stored = get_sync_doc(call.db(), caller.org.org_id, "sales", id);
            // The document stays in the store with its status changed. Readers hide it through
            // sale_deleted, so code that lists bills has to make that test.
            sale["status"] = "DELETED";
            sale["deletedAt"] = sync_iso_time(now);
            // Keeps the original creation time and uses the same stamp as the stock changes of
            // this bill.
            put_sync_doc(call.db(), caller.org.org_id, "sales", id, sale, stored ? stored->created_ms : now, stamp);
            deleted.push_back(id);
        } catch (const ApiFailure& failure) {
            // The bill's failure becomes an entry in the answer, so the request can succeed with
            // some bills deleted and others refused.
            errors.push_back({{"id", id}, {"error", failure.message}});
        }
    }
    tx.commit();
    return Reply::data({{"deleted", deleted}, {"errors", errors}});
}

// ---- WhatsApp --------------------------------------------------------------------------------

bool whatsapp_enabled(Call& call, const std::string& org_id) {
    ensure_bill_schema(call.db());
    auto row = call.db().row("SELECT enabled FROM shop_whatsapp_config WHERE org_id = ?", {org_id});
    return row && row->flag(0);
}

// The shop's view of its sender: the ops switch, the shop's own auto-send choice and the month's
// sends. The sender's access token belongs to the operators and never reaches a shop.
Json whatsapp_view(Call& call, const std::string& org_id) {
    ensure_bill_schema(call.db());
    auto row = call.db().row("SELECT enabled, auto_send FROM shop_whatsapp_config WHERE org_id = ?", {org_id});
    const bool on = row && row->flag(0);
    // Goes from the start of today in India back to the first of the month. The day number is cut
    // from the date text after adding 330 minutes, the India offset: on the 17th it subtracts 16
    // days. Both parts must use India's date, or the result would be wrong in the early hours of a
    // new day.
    const int64_t month_start = ist_day_start(call.service.now_ms()) -
                                (std::stoll(sync_iso_time(call.service.now_ms() + 330 * kMinuteMs).substr(8, 2)) - 1) * 24 * 60 * kMinuteMs;
    auto sent = call.db().row("SELECT COALESCE(SUM(sent_count), 0) FROM shop_whatsapp_sends WHERE org_id = ? AND last_sent_ms >= ?",
                              {org_id, month_start});
    // A sender provisioned by the test controls alone carries the demo's names.
    const auto sender = whatsapp_sender_names(call.db(), org_id);
    // Three cases: a sender with a label shows it, a sender without one gives null, and no sender
    // at all gives the fixed name.
    const Json label = sender ? (sender->display_label ? Json(*sender->display_label) : Json()) : Json("Sharma Stores (WhatsApp Business)");
    // Auto-send is reported as on when the shop never chose, but never while sending itself is
    // off. Without a config row the template and label are null, so the page can tell a shop that
    // is not set up from one that is switched off.
    return {{"provisioned", row.has_value()},
            {"enabled", on},
            {"autoSendInvoices", on && (!row || row->is_null(1) || row->flag(1))},
            {"templateName", row ? Json(sender ? sender->template_name : "dravelle_shop_invoice") : Json()},
            {"displaySenderLabel", row ? label : Json()},
            {"sentThisMonth", sent ? sent->integer(0) : 0},
            {"monthlyQuota", 1000}};
}

}  // namespace

void provision_whatsapp(Database& db, const std::string& org_id, bool enabled, bool auto_send) {
    ensure_bill_schema(db);
    // Writes both switches, so calling it again replaces the shop's own auto-send choice as well.
    db.run("INSERT INTO shop_whatsapp_config(org_id, enabled, auto_send) VALUES(?, ?, ?) ON CONFLICT(org_id) DO UPDATE SET "
           "enabled = excluded.enabled, auto_send = excluded.auto_send",
           {org_id, enabled, auto_send});
}

namespace {

Reply whatsapp_config(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    return Reply::data(whatsapp_view(call, caller.org.org_id));
}

// The owner chooses whether bills go out by themselves; sending itself stays the operators' switch.
Reply patch_whatsapp_config(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& auto_send = member(call.body(), "autoSendInvoices");
    // A missing value is refused too, so an empty request cannot change the setting by accident.
    if (!auto_send.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "autoSendInvoices must be true or false"};
    ensure_bill_schema(call.db());
    // A plain update, not an insert: no changed row means the shop was never provisioned, and this
    // route cannot create the entry itself.
    if (call.db().run("UPDATE shop_whatsapp_config SET auto_send = ? WHERE org_id = ?", {auto_send.get<bool>(), caller.org.org_id}) != 1)
        throw ApiFailure{409, "CONFLICT", "WhatsApp Cloud API is not provisioned for this shop yet."};
    return Reply::data(whatsapp_view(call, caller.org.org_id));
}

// Resends wait 5, then 10, then 15 minutes after the send before.
int64_t cooldown_ms(int64_t sent_count) { return std::min<int64_t>(sent_count, 3) * 5 * kMinuteMs; }

Json delivery_of(Call& call, const std::string& org_id, const std::string& sale_id) {
    auto row = call.db().row("SELECT sent_count, last_sent_ms FROM shop_whatsapp_sends WHERE org_id = ? AND sale_id = ?",
                             {org_id, sale_id});
    const int64_t sent = row ? row->integer(0) : 0;
    // The first send needs no waiting time, and the null log tells the page that nothing has gone
    // out.
    if (sent == 0) return {{"log", nullptr}, {"resend", {{"allowed", true}, {"reason", nullptr}, {"nextResendAt", nullptr}, {"sentCount", 0}}}};
    // The wait depends on how many sends there were. After a second send at 10:00 the next is
    // allowed from 10:10, and from the third send on the wait stays at 15 minutes.
    const int64_t next = row->integer(1) + cooldown_ms(sent);
    const bool allowed = call.service.now_ms() >= next;
    return {{"log", {{"status", "SENT"}, {"sentAt", sync_iso_time(row->integer(1))}}},
            {"resend",
             {{"allowed", allowed},
              {"reason", allowed ? Json() : Json("WhatsApp resend is on cooldown")},
              {"nextResendAt", sync_iso_time(next)},
              {"sentCount", sent}}}};
}

Reply whatsapp_delivery(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    // Called only for its refusals; the bill itself is not needed. Without it the delivery state
    // of a hidden bill could be read by its id.
    visible_sale(call, caller, call.params.at(0), call.params.at(1));
    ensure_bill_schema(call.db());
    return Reply::data(delivery_of(call, caller.org.org_id, call.params.at(1)));
}

Reply whatsapp_send(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const Json sale = visible_sale(call, caller, call.params.at(0), call.params.at(1));
    // This check also creates the tables when needed, and delivery_of below relies on that, so it
    // has to stay in front.
    if (!whatsapp_enabled(call, caller.org.org_id))
        throw ApiFailure{409, "INVALID_STATE", "WhatsApp sending is not turned on for this shop"};
    if (!mobile_digits(member(sale, "customerPhone")))
        throw ApiFailure{400, "VALIDATION_ERROR", "This bill has no customer mobile number"};
    const Json before = delivery_of(call, caller.org.org_id, call.params.at(1));
    const int64_t sent = before["resend"]["sentCount"].get<int64_t>();
    // A resend must be asked for with retry set to true, so a repeated click or request does not
    // send the bill twice. Even then the waiting time below applies.
    if (sent > 0 && member(call.body(), "retry") != true)
        throw ApiFailure{409, "INVALID_STATE", "This bill was already sent on WhatsApp"};
    if (before["resend"]["allowed"] != true)
        throw ApiFailure{429, "RATE_LIMITED", "WhatsApp resend is on cooldown (5 / 10 / 15 min between sends)."};
    // The first send inserts a count of 1 and later ones add to it. Moving last_sent_ms forward is
    // what starts the next waiting time.
    call.db().run(
        "INSERT INTO shop_whatsapp_sends(org_id, sale_id, sent_count, last_sent_ms) VALUES(?,?,1,?) "
        "ON CONFLICT(org_id, sale_id) DO UPDATE SET sent_count = sent_count + 1, last_sent_ms = excluded.last_sent_ms",
        {caller.org.org_id, call.params.at(1), call.service.now_ms()});
    // The message id is the bill id and the number of the send, so the first is "<bill>-1" and the
    // next "<bill>-2", and each send has its own entry in the log.
    record_whatsapp_message(call.db(), caller.org.org_id, call.params.at(1) + "-" + std::to_string(sent + 1), member(sale, "billNumber"),
                            member(sale, "customerPhone"), "QUEUED", nullptr, call.service.now_ms());
    // Read again after the write, so the answer carries the new count and the next allowed time,
    // not the state checked above.
    Json answer = delivery_of(call, caller.org.org_id, call.params.at(1));
    answer["queued"] = true;
    return Reply::data(answer);
}

Reply whatsapp_test_control(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    ensure_bill_schema(call.db());
    // Changes only the enabled switch. A stored auto-send choice survives, and a new row leaves it
    // null, which is read as on. A body without enabled turns sending off.
    call.db().run("INSERT INTO shop_whatsapp_config(org_id, enabled) VALUES(?, ?) ON CONFLICT(org_id) DO UPDATE SET enabled = excluded.enabled",
                  {org, member(body, "enabled") == true});
    return Reply::data({{"orgId", org}, {"enabled", member(body, "enabled") == true}});
}

// ---- Sales staff -----------------------------------------------------------------------------

Json staff_history(Call& call, const ShopCaller& caller, const Json& sale, const std::string& sale_id) {
    Json history = Json::array();
    const std::string creator = maker_of(sale);
    // The first entry is made up from the bill on each call, because the table records only later
    // changes. Its name comes from originalSalesBoyName when that is set, and from the current
    // name otherwise.
    history.push_back({{"id", sale_id + "-created"},
                       {"action", "shop.sale.created"},
                       {"staffName", member(sale, "originalSalesBoyName").is_null() ? text_or_null(sale, "salesBoyName")
                                                                                    : member(sale, "originalSalesBoyName")},
                       {"createdAt", member(sale, "createdAt")},
                       {"changedByName", creator.empty() ? Json() : Json(user_name(call, creator))},
                       {"reason", nullptr}});
    // Oldest first, so the corrections follow the billing entry in time order; the id settles
    // equal times.
    for (const auto& row : call.db().rows("SELECT id, staff_name, changed_by_name, reason, created_ms FROM shop_sale_staff_history "
                                          "WHERE org_id = ? AND sale_id = ? ORDER BY created_ms, id",
                                          {caller.org.org_id, sale_id}))
        history.push_back({{"id", row.text(0)},
                           {"action", "shop.sale.staff_reassigned"},
                           {"staffName", row.optional_text(1) ? Json(row.text(1)) : Json()},
                           {"createdAt", sync_iso_time(row.integer(4))},
                           {"changedByName", row.optional_text(2) ? Json(row.text(2)) : Json()},
                           {"reason", row.optional_text(3) ? Json(row.text(3)) : Json()}});
    // Zero means no right to correct, but the page is given 24, the window of a bill's maker. This
    // number therefore does not grant anything; reassign_staff makes the decision with the real
    // value.
    const int hours = staff_window_hours(caller, sale);
    return {{"history", history},
            {"salesBoyName", text_or_null(sale, "salesBoyName")},
            {"staffId", text_or_null(sale, "staffId")},
            {"staffReassignWindowHours", hours == 0 ? 24 : hours}};
}

Reply sale_staff(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    ensure_bill_schema(call.db());
    // The fixed "sales" segment accepts both kinds of bill, yet a retail one still needs the
    // unlock and the branch still has to match.
    const Json sale = visible_sale(call, caller, "sales", call.params.at(0));
    return Reply::data(staff_history(call, caller, sale, call.params.at(0)));
}

Reply reassign_staff(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    ensure_bill_schema(call.db());
    const std::string id = call.params.at(0);
    Json sale = visible_sale(call, caller, "sales", id);
    const int64_t now = call.service.now_ms();
    // Zero hours is handled as a refusal of its own, because the caller lacks the right whatever
    // the bill's age. For the others the limit is inclusive, and a bill without a date counts as
    // made just now.
    const int hours = staff_window_hours(caller, sale);
    if (hours == 0) throw ApiFailure{403, "FORBIDDEN", "You can correct staff only on bills you created"};
    if (now - created_ms_of(sale, now) > hours * kHourMs)
        throw ApiFailure{403, "FORBIDDEN", "Sales staff can be corrected only within " + std::to_string(hours) + " hours of billing"};
    const Json& body = call.body();
    auto reason = field_text(body, "reason");
    if (reason && reason->size() > 500) throw ApiFailure{400, "VALIDATION_ERROR", "Keep the reason under 500 characters"};
    // A request without a staffId clears the bill's staff. The name of the person making the
    // change is stored as text, so the history keeps it as it was at the time.
    record_staff_correction(call.db(), caller.org.org_id, id, field_text(body, "staffId"), reason,
                            user_name(call, caller.org.who.user_id), now);
    // The correction changed the stored bill, so the copy held here is out of date and is read
    // again before the answer is built.
    sale = visible_sale(call, caller, "sales", id);
    return Reply::data(staff_history(call, caller, sale, id));
}

// ---- Goodwill exchange -----------------------------------------------------------------------

// Items taken back without a bill go back to stock, recorded once against the new bill that
// credited them: a repeat for the same bill answers the record made the first time.
Reply goodwill_exchange(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Return);
    const Json& body = call.body();
    const auto linked = field_text(body, "linkedExchangeSaleId");
    if (!linked) throw ApiFailure{400, "VALIDATION_ERROR", "Name the bill this exchange was credited on"};
    auto sale = doc(call.db(), caller.org.org_id, "sales", *linked);
    if (!sale || sale_deleted(*sale)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    // This comes before the lines are checked, so a repeated request gets the first record even if
    // its lines differ or are missing, and the stock is not moved a second time.
    for (auto& receipt : docs(call.db(), caller.org.org_id, "returns"))
        if (member(receipt, "goodwill") == true && field_text(receipt, "linkedExchangeSaleId") == linked) return Reply::data(receipt);
    const Json& asked = member(body, "lines");
    if (!asked.is_array() || asked.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add the returned items"};
    const std::string id = client_id_of(body);
    Json lines = Json::array(), moves = Json::array();
    int64_t value = 0;
    for (size_t n = 0; n < asked.size(); ++n) {
        const Json& line = asked[n];
        // Negative or unreadable quantities and credits count as 0, so a line cannot lower the
        // total value or take stock away.
        const double qty = std::max(0.0, field_number(line, "returnQty").value_or(0));
        // Rounding is needed because 19.99 times 100 is slightly below 1999 as a double, and
        // cutting it off would lose a paisa.
        const int64_t unit = std::llround(std::max(0.0, field_number(line, "creditRupees").value_or(0)) * 100);
        // Each line is rounded by itself, and the total adds the rounded lines so that the two
        // agree. A quantity of 2.5 at 1999 paise is 4997.5 and becomes 4998.
        const int64_t refund = std::llround(qty * static_cast<double>(unit));
        value += refund;
        lines.push_back({{"id", id + "-line-" + std::to_string(n)},
                         {"inventoryItemId", text_or_null(line, "inventoryItemId")},
                         {"productName", field_text(line, "name").value_or("Item")},
                         {"returnQty", qty},
                         {"unitPricePaise", std::to_string(unit)},
                         {"lineRefundPaise", std::to_string(refund)},
                         {"isExchangeIn", false}});
        // A line without an inventory item still counts towards the credit but has no stock to
        // move.
        if (field_text(line, "inventoryItemId")) moves.push_back({{"inventoryItemId", line["inventoryItemId"]}, {"returnQty", qty}});
    }
    // The stock change carries only items and quantities, under the same id as the record. It runs
    // before the record is stored, so if it throws no record is written.
    apply_change(call, caller, "return.create", id, {{"clientId", id}, {"lines", moves}});
    // The new bill's total is what its sold goods are worth; the credit was taken off at the tender.
    const int64_t exchange = std::stoll(sale_total_paise(*sale));
    // Built from the first eight characters of the id in capitals: an id starting "3fa9c1d2" gives
    // "GW-3FA9C1D2". The cast to unsigned char is required, because toupper is undefined for
    // negative values.
    std::string number = "GW-";
    for (char c : id.substr(0, 8)) number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // shopSaleId is null as there is no original bill, and the new bill is linked separately. At
    // most one of the last two amounts is above zero: goods worth 50000 paise returned against a
    // bill of 80000 give 30000 paid in addition and no refund, and the reverse gives a refund of
    // 30000.
    Json record = {{"id", id},
                   {"returnNumber", number},
                   {"type", "EXCHANGE"},
                   {"goodwill", true},
                   {"shopSaleId", nullptr},
                   {"linkedExchangeSaleId", *linked},
                   {"exchangeSale", {{"id", *linked}, {"billNumber", text_or_null(*sale, "billNumber")}}},
                   {"reason", "CUSTOMER_CHANGED_MIND"},
                   {"refundMethod", field_text(body, "refundMethod").value_or("CASH")},
                   {"staffId", text_or_null(body, "staffId")},
                   {"staffName", text_or_null(body, "staffName")},
                   {"customerName", text_or_null(*sale, "customerName")},
                   {"customerPhone", text_or_null(*sale, "customerPhone")},
                   {"lines", lines},
                   {"returnValuePaise", std::to_string(value)},
                   {"exchangeValuePaise", std::to_string(exchange)},
                   {"additionalPaidPaise", std::to_string(std::max<int64_t>(0, exchange - value))},
                   {"refundAmountPaise", std::to_string(std::max<int64_t>(0, value - exchange))},
                   {"createdAt", sync_iso_time(call.service.now_ms())}};
    put_sync_doc(call.db(), caller.org.org_id, "returns", id, record, call.service.now_ms(),
                 sync_stamp(call.db(), call.service.now_ms()));
    return Reply::data(record, 201);
}

}  // namespace

// The single test for a deleted bill. Deletion only sets this status, so the document can still be
// read from the store.
bool sale_deleted(const Json& sale) { return member(sale, "status") == "DELETED"; }

Json bill_detail_extras(Call& call, const ShopCaller& caller, const Json& sale) {
    const int64_t now = call.service.now_ms();
    const Json policy = invoice_admin_policy(call, caller.org.org_id);
    const std::string id = id_of(member(sale, "id"));
    const bool returned = !returns_of(call, caller.org.org_id, id).empty();
    const bool within = inside_window(policy, sale, now);
    // The first reason that applies is the one shown, starting with the caller's role, then the
    // settings and then the bill. No reason at all is what makes the bill editable.
    std::optional<std::string> blocked;
    if (!owner_or_partner(caller)) blocked = "Only the owner or a partner can edit a saved bill";
    else if (policy.value("allowEdit", false) != true) blocked = "Editing saved bills is turned off in the invoice settings";
    else if (!within) blocked = "This bill is older than " + std::to_string(window_days(policy).value_or(0)) + " days and can no longer be edited";
    else if (returned) blocked = "This bill has returns and can no longer be edited";
    else if (field_text(sale, "status").value_or("COMPLETED") != "COMPLETED") blocked = "This invoice cannot be edited";
    const int hours = staff_window_hours(caller, sale);
    const std::string total = sale_total_paise(sale);
    // A bill without a paid amount is taken as paid in full, in line with its payment status
    // defaulting to PAID.
    const Json paid = paise_text(member(sale, "paidAmountPaise"));
    // Deletion is offered to the owner alone, while a partner may edit. The conditions repeat the
    // ones bulk_delete enforces and those of reassign_staff, so a change to either has to be made
    // here too, or the page offers what the server refuses.
    return {{"paymentStatus", field_text(sale, "paymentStatus").value_or("PAID")},
            {"paidAmountPaise", paid.is_null() ? Json(total) : paid},
            {"canEditInvoice", !blocked},
            {"editBlockedReason", blocked ? Json(*blocked) : Json()},
            {"canDeletePermanently", caller.org.role == "OWNER" && policy.value("allowEdit", false) == true && within && !returned},
            {"canReassignStaff", hours > 0 && now - created_ms_of(sale, now) <= hours * kHourMs},
            {"staffReassignWindowHours", hours == 0 ? 24 : hours},
            {"staffCorrection", member(sale, "staffCorrection")},
            {"staffId", text_or_null(sale, "staffId")},
            {"salesBoyName", text_or_null(sale, "salesBoyName")}};
}

void record_staff_correction(Database& db, const std::string& org_id, const std::string& sale_id,
                             const std::optional<std::string>& staff_id, const std::optional<std::string>& reason,
                             const std::string& changed_by_name, int64_t now_ms) {
    // Who may correct a bill and for how long is not checked here; a caller such as reassign_staff
    // has to do that first.
    ensure_bill_schema(db);
    auto stored = get_sync_doc(db, org_id, "sales", sale_id);
    if (!stored) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    std::optional<std::string> staff_name;
    if (staff_id) {
        // The staff member must belong to the same organisation. Without a staff id this is
        // skipped, and both the id and the name on the bill become null.
        auto row = db.row("SELECT name FROM staff WHERE org_id = ? AND id = ?", {org_id, *staff_id});
        if (!row) throw ApiFailure{404, "NOT_FOUND", "Staff member not found"};
        staff_name = row->text(0);
    }
    Json sale = stored->data;
    // The test is for the key and not for a value, so the first correction fixes the original name
    // even when it was null. Going from A to B and then to C keeps A.
    if (!sale.contains("originalSalesBoyName")) sale["originalSalesBoyName"] = text_or_null(sale, "salesBoyName");
    sale["staffId"] = staff_id ? Json(*staff_id) : Json();
    sale["salesBoyName"] = staff_name ? Json(*staff_name) : Json();
    sale["staffCorrection"] = {{"correctedAt", sync_iso_time(now_ms)}};
    // The bill and its history entry are written together, so neither can show a change the other
    // lacks.
    Transaction tx(db);
    // The creation time is passed on unchanged; only the stamp is new.
    put_sync_doc(db, org_id, "sales", sale_id, sale, stored->created_ms, sync_stamp(db, now_ms));
    db.run("INSERT INTO shop_sale_staff_history(id, org_id, sale_id, staff_id, staff_name, changed_by_name, reason, created_ms) "
           "VALUES(?,?,?,?,?,?,?,?)",
           {sale_id + "-staff-" + std::to_string(now_ms), org_id, sale_id, staff_id, staff_name, changed_by_name, reason, now_ms});
    tx.commit();
}

std::optional<Json> sale_lookup_by_barcode(Call& call, const ShopCaller& caller, const std::string& code) {
    // The lookup only finds retail bills, so without the unlock it answers the same as for an
    // unknown barcode.
    if (!retail_unlocked(call, caller)) return std::nullopt;
    // A set, because the same code may be the barcode of one item and an alias of another; all of
    // them count as the item looked for.
    std::set<std::string> items;
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        bool match = field_text(row, "barcode") == std::optional<std::string>(code);
        const Json& aliases = member(row, "barcodeAliases");
        if (aliases.is_array())
            for (const auto& alias : aliases) match = match || text_of(alias) == std::optional<std::string>(code);
        if (match) items.insert(id_of(member(row, "id")));
    }
    if (items.empty()) return std::nullopt;
    std::vector<Json> sales;
    for (auto& sale : docs(call.db(), caller.org.org_id, "sales"))
        if (is_retail(sale) && !sale_deleted(sale) && field_text(sale, "status").value_or("COMPLETED") == "COMPLETED")
            sales.push_back(std::move(sale));
    // Newest first, so the bill returned is the latest one that still has units of the item not
    // yet returned.
    sort_newest_first(sales, "createdAt");
    for (const auto& sale : sales) {
        const std::string branch = id_of(member(sale, "branchId"));
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        // Compares the units sold on this bill with those already brought back on its receipts,
        // over all matching items together.
        double sold = 0, back = 0;
        for (const auto& line : sale_items(sale))
            if (items.count(id_of(member(line, "inventoryItemId")))) sold += field_number(line, "qty").value_or(0);
        if (sold <= 0) continue;
        for (const auto& receipt : returns_of(call, caller.org.org_id, id_of(member(sale, "id")))) {
            const Json& lines = member(receipt, "lines");
            if (!lines.is_array()) continue;
            for (const auto& line : lines) {
                // Lines flagged isExchangeIn do not count as units brought back.
                if (member(line, "isExchangeIn") == true) continue;
                std::string item = id_of(member(line, "inventoryItemId"));
                const std::string key = field_text(line, "lineKey").value_or("");
                // Some lines name the item only in a key of the form "inv:<item>:<rest>". For
                // "inv:abc:0" the last colon is at 7, so three characters from position 4 give
                // "abc". With no second colon the length wraps round to the largest value and the
                // rest of the text is taken.
                if (item.empty() && key.rfind("inv:", 0) == 0) item = key.substr(4, key.rfind(':') - 4);
                if (items.count(item)) back += field_number(line, "returnQty").value_or(0);
            }
        }
        // Quantities are doubles, so a tiny remainder is treated as nothing left: 0.1 and 0.2 sold
        // and 0.3 returned leave about 5e-17. A fully returned bill is passed over and the search
        // goes on to the next older one.
        if (sold - back > 1e-9)
            return Json{{"id", id_of(member(sale, "id"))},
                        {"billNumber", text_or_null(sale, "billNumber")},
                        {"customerName", text_or_null(sale, "customerName")},
                        {"customerPhone", text_or_null(sale, "customerPhone")},
                        {"customerId", text_or_null(sale, "customerId")},
                        {"invoiceKind", "RETAIL"},
                        {"status", "COMPLETED"}};
    }
    return std::nullopt;
}

void add_shop_bill_routes(Router& router) {
    const std::string base = std::string("/api/v1/shop/") + kSalesPaths;
    router.add("GET", "/api/v1/shop/dashboard/cashier-summary", cashier_summary);
    router.add("GET", "/api/v1/shop/whatsapp/config", whatsapp_config);
    router.add("PATCH", "/api/v1/shop/whatsapp/config", patch_whatsapp_config);
    router.add("POST", base + "/bulk-delete", bulk_delete);
    router.add("GET", base + "/([^/]+)/whatsapp", whatsapp_delivery);
    router.add("POST", base + "/([^/]+)/whatsapp", whatsapp_send);
    // This path has no captured kind, so here the bill id is params.at(0) and the handlers pass
    // "sales" themselves.
    router.add("GET", "/api/v1/shop/sales/([^/]+)/staff", sale_staff);
    router.add("PATCH", "/api/v1/shop/sales/([^/]+)/staff", reassign_staff);
    router.add("POST", "/api/v1/shop/returns/goodwill-exchange", goodwill_exchange);
}

// The sender's delivery report for one message of the shop's log, as its webhook would bring it.
Reply whatsapp_status_test_control(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    const std::string status = body.value("status", std::string());
    static const std::set<std::string> known = {"QUEUED", "SUBMITTED", "SENT", "DELIVERED", "READ", "FAILED"};
    // Checked before the message is looked up, so an unknown status is refused with 400 and
    // changes nothing.
    if (!known.count(status)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown WhatsApp status"};
    if (!record_whatsapp_status(call, org, body.value("id", std::string()), status, member(body, "errorMessage")))
        throw ApiFailure{404, "NOT_FOUND", "No such WhatsApp message"};
    return Reply::data({{"orgId", org}, {"status", status}});
}

// Kept apart from add_shop_bill_routes, so the test paths exist only on a router for which this is
// called.
void add_shop_bill_test_routes(Router& router) {
    router.add("POST", "/_test/shop/whatsapp", whatsapp_test_control);
    router.add("POST", "/_test/shop/whatsapp/status", whatsapp_status_test_control);
}

}  // namespace kx::cloud::shop
