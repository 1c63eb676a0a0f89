// Udhaar credit online: the accounts ("credits") and their lines ("creditEntries") in whole
// paise, payment reminders, the top-customers report and the customer export, the refusal to
// delete a customer who still has history, and the shop's offers. A credit bill raises its
// customer's account and a payment lowers it, each once per client identifier (a push applies
// a change once, so these run once).
#include <algorithm>
#include <cmath>
#include <map>

#include "checkout_benefits.hpp"
#include "inventory_csv.hpp"
#include "secrets.hpp"
#include "shop_credit.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// One day in milliseconds.
constexpr int64_t kDay = 86'400'000;
// Five and a half hours in milliseconds, added to a UTC time so that its date reads as the Indian
// one.
constexpr int64_t kIst = 19'800'000;

// Rupees from a request turned to paise once, half up at the paisa.
int64_t paise_of_rupees(double rupees) {
    // Works on the absolute value and puts the sign back at the end, so a refund or downward
    // adjustment rounds like its positive twin: 1.005 gives 101 and -1.005 gives -101.
    const double scaled = std::abs(rupees) * 100;
    // The 1e-9 catches halves that binary fractions store slightly too low: 1.005 * 100 comes out
    // just under 100.5 and would round down to 100 without it.
    const auto whole = static_cast<int64_t>(std::floor(scaled + 0.5 + 1e-9));
    return rupees < 0 ? -whole : whole;
}

// Amounts are stored as decimal text in paise, and this reads them back as integers. A missing or
// unreadable amount counts as 0.
int64_t paise_field(const Json& record, const char* key) {
    const auto value = field_number(record, key);
    return value ? std::llround(*value) : 0;
}

// "₹1,250" or "₹999.50": Indian digit grouping, paise only when there are some.
std::string rupee_text(int64_t paise) {
    // Takes the sign off first, so the grouping and the remainder below work on a positive number.
    const bool negative = paise < 0;
    const int64_t abs = negative ? -paise : paise;
    std::string digits = std::to_string(abs / 100);
    std::string grouped;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        grouped += digits[i];
        const int left = n - i - 1;
        // left is the number of digits still to come. A comma goes in before the last three digits
        // and before each pair ahead of them: 1234567 gets one with 5 and one with 3 digits left,
        // giving 12,34,567.
        if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) grouped += ',';
    }
    std::string out = std::string(negative ? "-" : "") + "₹" + grouped;
    if (abs % 100 != 0) {
        // Padded to two digits, so 5 paise reads .05 and not .5.
        const int64_t cents = abs % 100;
        out += "." + std::string(cents < 10 ? "0" : "") + std::to_string(cents);
    }
    return out;
}

std::string iso_now(Call& call) { return sync_iso_time(call.service.now_ms()); }

int64_t next_stamp(Call& call) { return sync_stamp(call.db(), call.service.now_ms()); }

// Who made a ledger line, as a copy of the name at that moment. A user without a row is shown as
// "Shop".
Json author_of(Call& call, const ShopCaller& caller) {
    auto row = call.db().row("SELECT name FROM users WHERE id = ?", {caller.org.who.user_id});
    return {{"id", caller.org.who.user_id}, {"name", row ? row->text(0) : std::string("Shop")}};
}

// The account as the client sees it. customerName is filled in when missing, so later code may
// read it as a string, and amounts go out as text.
Json credit_view(const Json& credit) {
    return {{"id", id_of(member(credit, "id"))},
            {"customerName", field_text(credit, "customerName").value_or("Customer")},
            {"phone", text_or_null(credit, "phone")},
            {"customerId", text_or_null(credit, "customerId")},
            {"balancePaise", std::to_string(paise_field(credit, "balancePaise"))},
            {"totalPurchasesPaise", std::to_string(paise_field(credit, "totalPurchasesPaise"))}};
}

// Writes one ledger line and leaves the account itself alone: the caller has already worked out
// balance_after and stores the account with the same figure. Bills and opening balances use ids
// derived from the sale or account, payments use the change's id, and hand adjustments a random
// one.
void add_entry(Database& db, const std::string& org_id, const std::string& id, const std::string& credit_id,
               const char* type, int64_t amount, int64_t balance_after, const Json& notes, const Json& sale,
               const Json& author, int64_t now_ms, int64_t stamp) {
    put_sync_doc(db, org_id, "creditEntries", id,
                 {{"creditId", credit_id},
                  {"type", type},
                  {"amountPaise", std::to_string(amount)},
                  {"balanceAfterPaise", std::to_string(balance_after)},
                  {"notes", notes},
                  {"shopSale", sale},
                  {"createdBy", author.is_object() ? author : Json{{"name", "Shop"}}},
                  {"createdAt", sync_iso_time(now_ms)}},
                 now_ms, stamp);
}

// Reads the organization's whole ledger and keeps one account's lines, so its cost grows with the
// whole ledger and not with the one account.
std::vector<Json> entries_of(Database& db, const std::string& org_id, const std::string& credit_id) {
    std::vector<Json> out;
    for (auto& entry : docs(db, org_id, "creditEntries"))
        if (id_of(member(entry, "creditId")) == credit_id) out.push_back(std::move(entry));
    return out;
}

// Finds an account by customer id or by mobile number, and returns the first one that matches on
// either.
std::optional<Json> credit_of_customer(Database& db, const std::string& org_id, const std::string& customer_id,
                                       const std::optional<std::string>& phone) {
    for (auto& credit : docs(db, org_id, "credits")) {
        // The empty test matters: a bill without a customer would otherwise match an account that
        // has no customer id.
        if (!customer_id.empty() && id_of(member(credit, "customerId")) == customer_id) return credit;
        // Without the test on phone, a bill and an account that both lack a number would compare
        // as equal.
        if (phone && mobile_digits(member(credit, "phone")) == phone) return credit;
    }
    return std::nullopt;
}

// What a bill left unpaid: all of it on credit, else the total less what was paid.
int64_t unpaid_of_sale(const Json& sale) {
    // Works in paise throughout; a result of 0 means the bill does not touch udhaar.
    const int64_t total = paise_field(sale, "totalPaise");
    if (member(sale, "paymentMethod") == "CREDIT") {
        const auto paid = field_number(sale, "paidRupees");
        // On a credit bill, a paid amount is taken off when it lies between zero and the total.
        // With a total of 50,000 paise and ₹200 paid, 30,000 stays unpaid. A paid amount that is
        // missing, zero or not below the total leaves the full 50,000 on the account.
        return std::max<int64_t>(0, total - (paid && *paid > 0 && *paid * 100 < total ? paise_of_rupees(*paid) : 0));
    }
    const auto paid = field_number(sale, "paidRupees");
    // For other payment methods a missing paid amount means the bill was paid in full.
    if (!paid) return 0;
    // Paying more than the total gives 0, not a negative debt.
    return std::max<int64_t>(0, total - paise_of_rupees(*paid));
}

}  // namespace

// Finds or opens the customer's account, raises it by the unpaid part, then writes the matching
// ledger line. There is no check here for a bill already applied, so the caller must run it once
// per bill; a second run would add the amount again.
void raise_credit_for_sale(Database& db, const std::string& org_id, const std::string& sale_id, const Json& sale,
                           int64_t now_ms, int64_t stamp) {
    if (member(sale, "status") == "CANCELLED") return;
    const int64_t unpaid = unpaid_of_sale(sale);
    // A fully paid bill neither opens an account nor leaves a ledger line.
    if (unpaid <= 0) return;
    const std::string customer_id = id_of(member(sale, "customerId"));
    const auto phone = mobile_digits(member(sale, "customerPhone"));
    auto credit = credit_of_customer(db, org_id, customer_id, phone);
    std::string credit_id;
    Json record;
    // The creation time of an existing account replaces this below, so raising an old account does
    // not make it look new.
    int64_t created = now_ms;
    if (credit) {
        credit_id = id_of(member(*credit, "id"));
        record = *credit;
        if (auto stored = get_sync_doc(db, org_id, "credits", credit_id)) created = stored->created_ms;
    } else {
        // A new account's id comes from the sale, so it is the same whenever it is worked out for
        // that bill.
        credit_id = "credit-" + sale_id;
        record = {{"customerName", field_text(sale, "customerName").value_or("Customer")},
                  {"phone", phone ? Json(*phone) : Json()},
                  {"customerId", customer_id.empty() ? Json() : Json(customer_id)},
                  {"balancePaise", "0"},
                  {"totalPurchasesPaise", "0"}};
    }
    // An account at 10,000 paise and a bill with 30,000 unpaid give 40,000, which goes both into
    // the account and into the ledger line as the balance after it.
    const int64_t balance = paise_field(record, "balancePaise") + unpaid;
    record["balancePaise"] = std::to_string(balance);
    // Grows by the unpaid part only, not by the bill's total. Payments leave it alone, so it keeps
    // adding up while the balance goes up and down.
    record["totalPurchasesPaise"] = std::to_string(paise_field(record, "totalPurchasesPaise") + unpaid);
    put_sync_doc(db, org_id, "credits", credit_id, record, created, stamp);
    // The line points to its sale through shopSale, which outstanding_sales later follows to list
    // the open bills.
    add_entry(db, org_id, "sale-" + sale_id, credit_id, "CREDIT_SALE", unpaid, balance, nullptr,
              {{"id", sale_id}, {"billNumber", text_or_null(sale, "billNumber")}}, member(sale, "createdBy"), now_ms,
              stamp);
}

void note_offer_use(Database& db, const std::string& org_id, const Json& sale, int64_t stamp) {
    // The offer comes from selectedOfferId or else from the first entry of the pricing's
    // offerDetails. The discount is read from the pricing first and then from the sale itself.
    auto offer_id = field_text(sale, "selectedOfferId");
    const Json& pricing = member(sale, "pricingJson");
    auto discount = field_number(pricing, "offerDiscountRupees");
    if (!discount) discount = field_number(sale, "offerDiscountRupees");
    if (!offer_id) {
        const Json& details = member(pricing, "offerDetails");
        if (details.is_array() && !details.empty()) offer_id = field_text(details[0], "offerId");
    }
    // ₹0.004 is 0.4 paise, which rounds to nothing, so a discount that small does not count as a
    // use.
    if (!offer_id || !discount || *discount <= 0.004) return;
    auto offer = get_sync_doc(db, org_id, "offers", *offer_id);
    // An offer that is gone is passed over, so its absence does not stop the bill.
    if (!offer) return;
    // Reads the current count and writes it back one higher, so this too must run once per bill.
    offer->data["usageCount"] = static_cast<int64_t>(field_number(offer->data, "usageCount").value_or(0)) + 1;
    offer->data["totalDiscountPaise"] =
        std::to_string(paise_field(offer->data, "totalDiscountPaise") + paise_of_rupees(*discount));
    put_sync_doc(db, org_id, "offers", *offer_id, offer->data, offer->created_ms, stamp);
}

void apply_udhaar_payment(Database& db, const std::string& org_id, const std::string& id, const Json& payload,
                          const Json& author, int64_t now_ms, int64_t stamp) {
    const std::string credit_id = id_of(member(payload, "creditId"));
    // An empty id skips the lookup and ends in the same 404 as an unknown one.
    auto credit = credit_id.empty() ? std::nullopt : get_sync_doc(db, org_id, "credits", credit_id);
    if (!credit) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    const auto rupees = field_number(payload, "amountRupees");
    const int64_t amount = rupees ? paise_of_rupees(*rupees) : 0;
    // Tested after rounding, so an amount below half a paisa, such as ₹0.004, is refused as well.
    // Both refusals come before the first write and leave the account and ledger as they were.
    if (amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter payment amount"};
    // The amount is not capped at what is due: ₹500 paid on a balance of ₹300 leaves -20,000
    // paise, an advance that the next credit bill uses up.
    const int64_t balance = paise_field(credit->data, "balancePaise") - amount;
    credit->data["balancePaise"] = std::to_string(balance);
    put_sync_doc(db, org_id, "credits", credit_id, credit->data, credit->created_ms, stamp);
    add_entry(db, org_id, id, credit_id, "PAYMENT", amount, balance, text_or_null(payload, "notes"), nullptr, author,
              now_ms, stamp);
}

namespace {

// A missing name and one shorter than two get the same refusal; after this call the caller may
// dereference the name.
void require_name(const std::optional<std::string>& name) {
    if (!name || text_length(*name) < 2) throw ApiFailure{400, "VALIDATION_ERROR", "Customer name is required"};
}

Reply udhaar_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::CreditView);
    Json out = Json::array();
    std::vector<Json> rows;
    for (const auto& credit : docs(call.db(), caller.org.org_id, "credits")) rows.push_back(credit_view(credit));
    // Sorted by name regardless of case. The comparison reads customerName as a string without a
    // check, which holds because credit_view has already filled it in.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return lower_text(a["customerName"].get<std::string>()) < lower_text(b["customerName"].get<std::string>());
    });
    for (auto& row : rows) out.push_back(std::move(row));
    return Reply::data(out);
}

// Opens an account by hand, with an optional opening balance. The checks come first, then the
// lookup of an earlier request, then the writes.
Reply udhaar_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PaymentCreate);
    const Json& body = call.body();
    const auto name = field_text(body, "customerName");
    require_name(name);
    const auto opening = field_number(body, "balanceRupees").value_or(0);
    if (!std::isfinite(opening) || opening < 0)
        throw ApiFailure{400, "VALIDATION_ERROR", "Opening balance cannot be negative"};
    // Keeps digits only, so "98765 43210" becomes 9876543210. A number typed with +91 leaves
    // twelve digits and is refused.
    std::string phone;
    for (char c : field_text(body, "phone").value_or(""))
        if (c >= '0' && c <= '9') phone += c;
    if (phone.size() > 10) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a 10-digit mobile number"};
    Database& db = call.db();
    const std::string id = client_id_of(body);
    // A repeat with the same client id gets the account as it stands now, and no second opening
    // line is written.
    if (auto earlier = get_sync_doc(db, caller.org.org_id, "credits", id)) return Reply::data(credit_view(earlier->data));
    const int64_t balance = paise_of_rupees(opening);
    const int64_t now = call.service.now_ms();
    const int64_t stamp = next_stamp(call);
    // The opening balance also counts as purchases so far, so both figures start equal.
    Json record = {{"customerName", *name},
                   {"phone", phone.empty() ? Json() : Json(phone)},
                   {"customerId", nullptr},
                   {"balancePaise", std::to_string(balance)},
                   {"totalPurchasesPaise", std::to_string(balance)}};
    // The account belongs to the shop's customer of that mobile number, when there is one.
    if (auto digits = mobile_digits(Json(phone)))
        for (const auto& customer : docs(db, caller.org.org_id, "customers"))
            if (mobile_digits(member(customer, "phone")) == digits) record["customerId"] = id_of(member(customer, "id"));
    // The account and its opening line below share one time and one stamp.
    put_sync_doc(db, caller.org.org_id, "credits", id, record, now, stamp);
    // An account opened at zero starts with an empty ledger.
    if (balance > 0)
        add_entry(db, caller.org.org_id, "opening-" + id, id, "OPENING_BALANCE", balance, balance, "Opening balance",
                  nullptr, author_of(call, caller), now, stamp);
    record["id"] = id;
    return Reply::data(credit_view(record), 201);
}

// A hand adjustment is the owner's: positive raises the balance, negative lowers it.
Reply udhaar_adjust(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& body = call.body();
    const std::string credit_id = id_of(member(body, "creditId"));
    const auto delta = field_number(body, "deltaRupees");
    // A missing or non-finite amount becomes 0 and is refused with the zero ones, as is one that
    // rounds to 0 paise.
    const int64_t paise = delta && std::isfinite(*delta) ? paise_of_rupees(*delta) : 0;
    if (paise == 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a non-zero adjustment amount"};
    Database& db = call.db();
    auto credit = credit_id.empty() ? std::nullopt : get_sync_doc(db, caller.org.org_id, "credits", credit_id);
    if (!credit) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    const int64_t stamp = next_stamp(call);
    const int64_t balance = paise_field(credit->data, "balancePaise") + paise;
    credit->data["balancePaise"] = std::to_string(balance);
    // A positive adjustment counts as a purchase. A negative one lowers the balance alone and
    // leaves the purchases total as it was.
    if (paise > 0)
        credit->data["totalPurchasesPaise"] = std::to_string(paise_field(credit->data, "totalPurchasesPaise") + paise);
    put_sync_doc(db, caller.org.org_id, "credits", credit_id, credit->data, credit->created_ms, stamp);
    // The amount keeps its sign in the ledger: outstanding_sales uses it to tell a new debt from
    // money taken off. The random id gives each adjustment its own line.
    add_entry(db, caller.org.org_id, secrets::random_uuid(), credit_id, "ADJUSTMENT", paise, balance, "Balance adjusted",
              nullptr, author_of(call, caller), call.service.now_ms(), stamp);
    // credit_view takes the id from the record, so it is filled in before the answer is built.
    credit->data["id"] = credit_id;
    return Reply::data(credit_view(credit->data));
}

// The credit bills still open: what was paid at the bill, then the account's payments (and
// downward adjustments) laid on its oldest debts first, the opening balance among them.
Json outstanding_sales(Database& db, const std::string& org_id, std::vector<Json> entries) {
    // Oldest first is what makes payments fall on the oldest debts. The entries come in by value,
    // so sorting them here leaves the caller's newest-first list alone.
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
        return time_ms(member(a, "createdAt")).value_or(0) < time_ms(member(b, "createdAt")).value_or(0);
    });
    int64_t credit = 0;  // paid or lowered, not yet laid on a debt
    // One raised amount and what is left of it. sale stays empty for an opening balance, an upward
    // adjustment or a bill whose sale is gone.
    struct Debt {
        std::optional<Json> sale;
        int64_t owed;
    };
    std::vector<Debt> debts;
    for (const auto& entry : entries) {
        const int64_t amount = paise_field(entry, "amountPaise");
        const std::string type = field_text(entry, "type").value_or("");
        // Payments are stored as positive amounts and downward adjustments as negative ones; the
        // absolute value lets both feed the same pool.
        if (type == "PAYMENT" || (type == "ADJUSTMENT" && amount < 0)) {
            credit += std::abs(amount);
        } else if (amount > 0) {
            const std::string sale_id = id_of(member(member(entry, "shopSale"), "id"));
            // Debts without a sale are kept too, because they must take up their share of the
            // payments even though they are not listed at the end.
            debts.push_back({type == "CREDIT_SALE" && !sale_id.empty() ? doc(db, org_id, "sales", sale_id) : std::nullopt, amount});
        }
        // Runs after each entry, so money left over from a payment waits in the pool and goes to
        // the next debt. With an opening balance of 10,000 paise, then a bill owing 30,000 and a
        // payment of 25,000, the opening balance is cleared first and the remaining 15,000 leaves
        // 15,000 owed on the bill.
        for (auto& debt : debts) {
            const int64_t take = std::min(credit, debt.owed);
            debt.owed -= take;
            credit -= take;
        }
    }
    Json out = Json::array();
    for (const auto& debt : debts) {
        // Leaves out cleared bills and debts that have no bill to show.
        if (!debt.sale || debt.owed <= 0) continue;
        const int64_t total = paise_field(*debt.sale, "totalPaise");
        // Taken from the bill's total, so it includes what was paid at the counter: a total of
        // 50,000 paise with 15,000 still owed shows 35,000 paid and PARTIAL.
        const int64_t paid = std::max<int64_t>(0, total - debt.owed);
        out.push_back({{"id", id_of(member(*debt.sale, "id"))},
                       {"billNumber", text_or_null(*debt.sale, "billNumber")},
                       {"paidAmountPaise", std::to_string(paid)},
                       {"totalPaise", std::to_string(total)},
                       {"paymentStatus", paid > 0 ? "PARTIAL" : "UNPAID"}});
    }
    return out;
}

// One account with its lines, newest first, and the bills still open on it.
Reply udhaar_ledger(Call& call) {
    const ShopCaller caller = require_shop(call, Need::CreditView);
    Database& db = call.db();
    auto credit = doc(db, caller.org.org_id, "credits", call.params.at(0));
    // An unknown account is answered with null data and not with a 404.
    if (!credit) return Reply::data(nullptr);
    auto entries = entries_of(db, caller.org.org_id, call.params.at(0));
    sort_newest_first(entries, "createdAt");
    Json list = Json::array();
    // Amounts are read and written out again, so the client gets whole paise as text even where a
    // stored line lacks one.
    for (const auto& entry : entries)
        list.push_back({{"id", id_of(member(entry, "id"))},
                        {"type", member(entry, "type")},
                        {"amountPaise", std::to_string(paise_field(entry, "amountPaise"))},
                        {"balanceAfterPaise", std::to_string(paise_field(entry, "balanceAfterPaise"))},
                        {"notes", member(entry, "notes")},
                        {"shopSale", member(entry, "shopSale")},
                        {"createdBy", member(entry, "createdBy")},
                        {"createdAt", member(entry, "createdAt")}});
    return Reply::data({{"credit", credit_view(*credit)},
                        {"entries", list},
                        {"outstandingSales", outstanding_sales(db, caller.org.org_id, entries)}});
}

std::string org_name(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT name FROM organizations WHERE id = ?", {org_id});
    return row ? row->text(0) : "our shop";
}

// Writes the reminder's text and notes the time; it does not send anything itself. The client gets
// the message and the phone number to send it to.
Reply udhaar_remind(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PaymentCreate);
    Database& db = call.db();
    auto credit = get_sync_doc(db, caller.org.org_id, "credits", call.params.at(0));
    if (!credit) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    const int64_t balance = paise_field(credit->data, "balancePaise");
    // Covers a settled account and one in advance, so a reminder is neither written nor noted for
    // them.
    if (balance <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Nothing is due from this customer"};
    const std::string name = field_text(credit->data, "customerName").value_or("Customer");
    const std::string message = "Namaste " + name + ", " + rupee_text(balance) + " is due at " +
                                org_name(call, caller.org.org_id) +
                                ". Please clear it at your convenience. Thank you!";
    // reminder_read reads this time to keep the account out of the due list for the days between
    // reminders.
    credit->data["lastReminderAt"] = iso_now(call);
    put_sync_doc(db, caller.org.org_id, "credits", call.params.at(0), credit->data, credit->created_ms,
                 next_stamp(call));
    return Reply::data({{"message", message}, {"phone", text_or_null(credit->data, "phone")}});
}

constexpr const char* kReminderSchema =
    "CREATE TABLE IF NOT EXISTS shop_payment_reminders(org_id TEXT PRIMARY KEY, settings TEXT NOT NULL)";

// Creates the table on first use, then lays the stored settings over the defaults, so a setting
// that was not saved still has a value.
Json reminder_settings(Database& db, const std::string& org_id) {
    db.exec(kReminderSchema);
    Json settings = {{"enabled", false}, {"minBalanceRupees", 0}, {"daysBetweenReminders", 7}, {"idleDaysBeforeReminder", 7}};
    if (auto row = db.row("SELECT settings FROM shop_payment_reminders WHERE org_id = ?", {org_id}))
        settings.update(stored_object(row->text(0)));
    return settings;
}

// Due now: a balance of at least the minimum, no reminder within the days between reminders,
// and nothing on the account for the idle days.
Reply reminder_read(Call& call) {
    const ShopCaller caller = require_shop(call, Need::CreditView);
    Database& db = call.db();
    const Json settings = reminder_settings(db, caller.org.org_id);
    const int64_t now = call.service.now_ms();
    // A minimum of 0 still needs a balance above zero, which is tested separately below.
    const int64_t min_paise = paise_of_rupees(field_number(settings, "minBalanceRupees").value_or(0));
    // Whole days turned to milliseconds, to compare with differences between times.
    const int64_t between = std::llround(field_number(settings, "daysBetweenReminders").value_or(7)) * kDay;
    const int64_t idle = std::llround(field_number(settings, "idleDaysBeforeReminder").value_or(7)) * kDay;
    int64_t count = 0, total = 0;
    for (const auto& credit : docs(db, caller.org.org_id, "credits")) {
        const int64_t balance = paise_field(credit, "balancePaise");
        if (balance <= 0 || balance < min_paise) continue;
        // An account without a reminder so far passes. With 7 days between reminders, one reminded
        // 5 days ago is skipped and one reminded 7 days ago counts again.
        if (auto last = time_ms(member(credit, "lastReminderAt")); last && now - *last < between) continue;
        // The newest ledger line of whatever type, so a new credit bill restarts the idle days
        // just as a payment does. Each call to entries_of reads the whole ledger, so the cheaper
        // checks above go first.
        int64_t latest = 0;
        for (const auto& entry : entries_of(db, caller.org.org_id, id_of(member(credit, "id"))))
            latest = std::max(latest, time_ms(member(entry, "createdAt")).value_or(0));
        // A latest of 0 means no line with a readable date was found; such an account counts as
        // idle.
        if (latest > 0 && now - latest < idle) continue;
        ++count;
        total += balance;
    }
    return Reply::data({{"settings", settings}, {"dueCount", count}, {"dueTotalPaise", std::to_string(total)}});
}

// Changes the settings that were sent and keeps the others. Saving comes after the loop, so one
// bad value refuses the whole request and nothing is stored.
Reply reminder_write(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    Database& db = call.db();
    Json settings = reminder_settings(db, caller.org.org_id);
    const Json& body = call.body();
    if (!body.is_object() || body.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Nothing to change"};
    for (const auto& [key, value] : body.items()) {
        // The one setting that is not a number, so it is handled before the number checks.
        if (key == "enabled") {
            if (!value.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "enabled must be true or false"};
            settings[key] = value;
            continue;
        }
        const auto number = number_of(value);
        // Refuses a missing, non-finite or out-of-range number. Once it has passed, the conversion
        // below may dereference number.
        const auto within = [&](double lo, double hi, const char* text) {
            if (!number || !std::isfinite(*number) || *number < lo || *number > hi)
                throw ApiFailure{400, "VALIDATION_ERROR", text};
        };
        if (key == "minBalanceRupees") within(0, 1e9, "Min balance cannot be negative");
        else if (key == "daysBetweenReminders") within(1, 90, "Days between reminders must be 1 to 90");
        else if (key == "idleDaysBeforeReminder") within(0, 90, "Idle days before remind must be 0 to 90");
        else throw ApiFailure{400, "VALIDATION_ERROR", "Unknown setting " + key};
        // The minimum balance is kept to the paisa, so 99.999 becomes 100, while days become whole
        // numbers, so 7.5 becomes 8. The range was checked before rounding, so 0.9 days between
        // reminders is refused and not rounded up to 1.
        settings[key] = key == "minBalanceRupees" ? Json(static_cast<double>(paise_of_rupees(*number)) / 100)
                                                  : Json(std::llround(*number));
    }
    // One row per organization: the first save inserts it and later ones replace it.
    db.run("INSERT INTO shop_payment_reminders(org_id, settings) VALUES(?,?) "
           "ON CONFLICT(org_id) DO UPDATE SET settings = excluded.settings",
           {caller.org.org_id, settings.dump()});
    return Reply::data(settings);
}

// ---- customers ----

bool counted_sale(const Json& sale) {
    // A sale without a status is treated as completed and is counted.
    const std::string status = field_text(sale, "status").value_or("COMPLETED");
    return status != "CANCELLED" && status != "DELETED";
}

// The Indian date as YYYY-MM-DD: 20:00 UTC on 31 March gives 1 April. Dates in this form sort as
// plain text, which customers_top relies on for its range and its last purchase date.
std::string ist_day(int64_t ms) { return sync_iso_time(ms + kIst).substr(0, 10); }

// Adds up sales per buyer for a period, nets off refunds, joins in what is owed, then sorts and
// cuts the list.
Reply customers_top(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    Database& db = call.db();
    const int64_t now = call.service.now_ms();
    const std::string period = param(call, "period").value_or("30d");
    std::string from, to = ist_day(now);
    // Today counts as one of the days, so 7 days means today and the six before it.
    if (period == "7d") from = ist_day(now - 6 * kDay);
    else if (period == "30d") from = ist_day(now - 29 * kDay);
    else if (period == "custom") {
        // The first ten characters drop a time part, if there is one. A missing "to" gives a
        // single day, and a missing "from" leaves an empty date that fails the check below.
        from = param(call, "from").value_or("").substr(0, 10);
        to = param(call, "to").value_or(from).substr(0, 10);
        if (!sync_parse_time(from + "T00:00:00Z") || !sync_parse_time(to + "T00:00:00Z"))
            throw ApiFailure{400, "VALIDATION_ERROR", "Choose a from and a to date"};
    } else {
        throw ApiFailure{400, "VALIDATION_ERROR", "period must be 7d, 30d or custom"};
    }
    // Refunds are gathered per sale, whatever day they were made, so a later return still lowers
    // the sale it belongs to.
    std::map<std::string, int64_t> returned;
    for (const auto& receipt : docs(db, caller.org.org_id, "returns"))
        returned[id_of(member(receipt, "shopSaleId"))] += paise_field(receipt, "refundAmountPaise");
    struct Row {
        std::string name;
        Json phone;
        int64_t total = 0, items = 0, orders = 0;
        std::string last;
    };
    // Keyed by customer id, or by "phone:" and the number for a bill without one, so walk-in
    // buyers known by phone are ranked too. The prefix keeps those keys apart from plain ids.
    std::map<std::string, Row> rows;
    for (const auto& sale : docs(db, caller.org.org_id, "sales")) {
        if (!counted_sale(sale) || !in_caller_branches(caller.org, sale) || !sale_visible(call, caller, sale)) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at) continue;
        const std::string day = ist_day(*at);
        // Compares dates as text; both ends of the range are included.
        if (day < from || day > to) continue;
        const auto phone = mobile_digits(member(sale, "customerPhone"));
        std::string key = id_of(member(sale, "customerId"));
        if (key.empty() && phone) key = "phone:" + *phone;
        // A sale with neither a customer nor a usable phone cannot be given to a buyer and is left
        // out.
        if (key.empty()) continue;
        Row& row = rows[key];
        // A name on a later sale in the loop replaces the earlier one, while a sale without a name
        // keeps what was there.
        row.name = field_text(sale, "customerName").value_or(row.name.empty() ? "Customer" : row.name);
        if (phone) row.phone = *phone;
        // Refunds above the sale's total bring it to 0 and do not eat into the buyer's other
        // sales. The lookup gives 0 for a sale without returns.
        row.total += std::max<int64_t>(0, paise_field(sale, "totalPaise") - returned[id_of(member(sale, "id"))]);
        ++row.orders;
        // Each line's quantity is rounded by itself: 1.5 kg counts as 2 items and 0.4 kg as 0.
        for (const auto& line : sale_items(sale)) row.items += std::llround(field_number(line, "qty").value_or(0));
        if (day > row.last) row.last = day;
    }
    // Uses the same keys as the rows above, so the two can be joined at the end. An account with a
    // customer id is filed under it and its phone is not used.
    std::map<std::string, int64_t> owed;
    for (const auto& credit : docs(db, caller.org.org_id, "credits")) {
        // An advance counts as nothing owed, so it does not lower the figure of another account
        // under the same key.
        const int64_t balance = std::max<int64_t>(0, paise_field(credit, "balancePaise"));
        if (auto id = field_text(credit, "customerId")) owed[*id] += balance;
        else if (auto digits = mobile_digits(member(credit, "phone"))) owed["phone:" + *digits] += balance;
    }
    // A map cannot be sorted by value, so its entries are copied to a list.
    std::vector<std::pair<std::string, Row>> list(rows.begin(), rows.end());
    const std::string sort = param(call, "sort").value_or("amount");
    // Buyers level on orders or items are ranked by amount. Those level there too stay in key
    // order, because the sort is stable and the map was ordered by key.
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        if (sort == "orders" && a.second.orders != b.second.orders) return a.second.orders > b.second.orders;
        if (sort == "items" && a.second.items != b.second.items) return a.second.items > b.second.items;
        return a.second.total > b.second.total;
    });
    const int limit = limit_param(call, 25, 1, 100);
    Json out = Json::array();
    for (const auto& [key, row] : list) {
        if (static_cast<int>(out.size()) >= limit) break;
        // The average is rounded to the nearest paisa by adding half the order count before
        // dividing: 1,001 paise over 2 orders gives 501.
        out.push_back({{"name", row.name},
                       {"phone", row.phone},
                       {"totalPaise", std::to_string(row.total)},
                       {"orderCount", row.orders},
                       {"itemCount", row.items},
                       {"averageOrderPaise", std::to_string(row.orders ? (row.total + row.orders / 2) / row.orders : 0)},
                       {"outstandingPaise", std::to_string(owed[key])},
                       {"lastPurchaseDate", row.last}});
    }
    return Reply::data({{"customers", out}});
}

// All customers as a CSV, with their bill count and billed amount. Refunds are not taken off here,
// unlike in the top-customers report.
Reply customers_export(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    Database& db = call.db();
    std::map<std::string, std::pair<int64_t, int64_t>> stats;  // bills, paise
    for (const auto& sale : docs(db, caller.org.org_id, "sales")) {
        if (!counted_sale(sale)) continue;
        // Sales without a customer gather under the empty id, apart from those of the named
        // customers.
        auto& entry = stats[id_of(member(sale, "customerId"))];
        ++entry.first;
        entry.second += paise_field(sale, "totalPaise");
    }
    std::string csv = "Name,Phone,GSTIN,Invoices,Amount (Rs)\r\n";
    for (const auto& customer : docs(db, caller.org.org_id, "customers")) {
        // Gives zeros for a customer without bills, who is still listed.
        const auto& entry = stats[id_of(member(customer, "id"))];
        // Paise written as rupees with two decimals, using integers alone: 1,205 becomes 12.05.
        const std::string amount = std::to_string(entry.second / 100) + "." + (entry.second % 100 < 10 ? "0" : "") +
                                   std::to_string(entry.second % 100);
        // Text from the customer's record goes through spreadsheet_cell; the two figures are built
        // here from integers and go in directly.
        csv += spreadsheet_cell(field_text(customer, "name").value_or("")) + "," + spreadsheet_cell(field_text(customer, "phone").value_or("")) +
               "," + spreadsheet_cell(field_text(customer, "gstin").value_or("")) + "," + std::to_string(entry.first) + "," + amount +
               "\r\n";
    }
    Reply reply;
    reply.content_type = "text/csv; charset=utf-8";
    reply.body = csv;
    // Makes a browser save the answer under this name instead of showing it.
    reply.header("Content-Disposition", "attachment; filename=\"shop-customers.csv\"");
    return reply;
}

// Refuses when there is a sale, an udhaar account, a membership, points or wallet money. The
// checks all feed one flag, and the record is removed only after the last of them.
Reply customer_delete(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    Database& db = call.db();
    const std::string id = call.params.at(0);
    auto customer = doc(db, caller.org.org_id, "customers", id);
    if (!customer) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    bool history = false;
    // Status is not looked at, so a cancelled bill also counts as history.
    for (const auto& sale : docs(db, caller.org.org_id, "sales"))
        if (id_of(member(sale, "customerId")) == id) history = true;
    const auto phone = mobile_digits(member(*customer, "phone"));
    // An account found by phone alone counts too, as does one with a zero balance, because its
    // ledger still refers to this person.
    if (credit_of_customer(db, caller.org.org_id, id, phone)) history = true;
    const Json engagement = engagement_of(*customer, shop_settings(call, caller.org.org_id));
    // Whatever the status says, anything other than NONE blocks the removal.
    if (field_text(member(engagement, "membership"), "status").value_or("NONE") != "NONE") history = true;
    // No row means no points and no wallet money. A negative figure blocks the removal as well as
    // a positive one.
    if (auto row = db.row("SELECT points, wallet_paise FROM shop_customer_benefits WHERE org_id = ? AND customer_id = ?",
                          {caller.org.org_id, id});
        row && (row->integer(0) != 0 || row->integer(1) != 0))
        history = true;
    if (history)
        throw ApiFailure{409, "CONFLICT",
                         "Only customers with no invoices, udhaar, membership, wallet, or loyalty balance can be "
                         "removed. This cannot be undone."};
    remove_sync_doc(db, caller.org.org_id, "customers", id, call.service.now_ms());
    return Reply::data({{"id", id}, {"deleted", true}});
}

// ---- offers ----

const std::vector<std::string> kOfferTypes = {"PERCENT",          "FIXED_AMOUNT",     "BILL_EXCLUDE_PERCENT",
                                              "BILL_EXCLUDE_FIXED", "CART_MIN_FLAT",  "PRODUCT_PERCENT",
                                              "PRODUCT_FIXED",    "CATEGORY_PERCENT", "CATEGORY_FIXED",
                                              "BUY_X_GET_Y",      "BUY_X_GET_X"};

// The texts in a JSON array. Something other than an array gives an empty list and entries without
// text are dropped, so callers can simply test for empty.
std::vector<std::string> text_list(const Json& value) {
    std::vector<std::string> out;
    if (value.is_array())
        for (const auto& entry : value)
            if (auto text = text_of(entry)) out.push_back(*text);
    return out;
}

// Works on a copy, so the stored offer is not changed. It fills in the fields that older or
// shorter records may lack, so the client can count on finding them.
Json offer_view(const Json& offer) {
    Json out = offer;
    out.erase("orgId");
    out["usageCount"] = static_cast<int64_t>(field_number(offer, "usageCount").value_or(0));
    out["totalDiscountPaise"] = std::to_string(paise_field(offer, "totalDiscountPaise"));
    // Sent only when the offer has it: offers_create stores it for CART_MIN_FLAT and leaves it out
    // otherwise.
    if (offer.contains("minPurchasePaise")) out["minPurchasePaise"] = std::to_string(paise_field(offer, "minPurchasePaise"));
    if (!out.contains("description")) out["description"] = nullptr;
    if (!out.contains("startDate")) out["startDate"] = nullptr;
    if (!out.contains("endDate")) out["endDate"] = nullptr;
    return out;
}

Reply offers_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string filter = param(call, "filter").value_or("active");
    if (filter != "active" && filter != "upcoming" && filter != "expired" && filter != "all")
        throw ApiFailure{400, "VALIDATION_ERROR", "filter must be active, upcoming, expired or all"};
    const int64_t now = call.service.now_ms();
    std::vector<Json> rows;
    for (const auto& offer : docs(call.db(), caller.org.org_id, "offers")) {
        // An offer limited to certain branches is hidden from a caller at another branch. A caller
        // without a branch sees it whatever its branches are.
        if (member(offer, "applyToAllBranches") == false && caller.branch) {
            const auto ids = text_list(member(offer, "branchIds"));
            if (std::find(ids.begin(), ids.end(), *caller.branch) == ids.end()) continue;
        }
        const auto start = time_ms(member(offer, "startDate"));
        const auto end = time_ms(member(offer, "endDate"));
        // A missing start date means the offer has already begun, and a missing end date means it
        // does not run out.
        const bool upcoming = start && *start > now;
        const bool expired = end && *end < now;
        // An offer switched off is not active whatever its dates, but it can still show under
        // upcoming, expired or all.
        if (filter == "active" && (upcoming || expired || member(offer, "isActive") == false)) continue;
        if (filter == "upcoming" && !upcoming) continue;
        if (filter == "expired" && !expired) continue;
        rows.push_back(offer_view(offer));
    }
    sort_newest_first(rows, "createdAt");
    Json out = Json::array();
    for (auto& row : rows) out.push_back(std::move(row));
    return Reply::data(out);
}

// Checks the rules that depend on the discount type, then stores the offer with the fields that
// type uses.
Reply offers_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& body = call.body();
    // Throws, so the code after a failed check does not run; the later use of *name relies on
    // this.
    const auto fail = [](const char* text) { throw ApiFailure{400, "VALIDATION_ERROR", text}; };
    const auto name = field_text(body, "name");
    if (!name) fail("Enter an offer name");
    const std::string type = field_text(body, "discountType").value_or("");
    if (std::find(kOfferTypes.begin(), kOfferTypes.end(), type) == kOfferTypes.end()) fail("Choose a discount type");
    // rfind with position 0 matches only at the start, so these four flags are prefix tests on the
    // type.
    const bool buy_get = type.rfind("BUY_X_GET_", 0) == 0;
    const bool product = type.rfind("PRODUCT_", 0) == 0;
    const bool category = type.rfind("CATEGORY_", 0) == 0;
    const bool exclude = type.rfind("BILL_EXCLUDE_", 0) == 0;
    const auto products = text_list(member(body, "productIds"));
    const auto categories = text_list(member(body, "categoryKeys"));
    if ((product || buy_get) && products.empty()) fail("Select at least one product for this offer");
    if (exclude && products.empty() && categories.empty())
        fail("Select at least one product or category to exclude from this offer");
    if (category && categories.empty()) fail("Select a category for this offer");
    const double minimum = field_number(body, "minPurchaseRupees").value_or(0);
    // Written as "not above zero" so that a NaN is refused too; the discount value below is tested
    // in the same way.
    if (type == "CART_MIN_FLAT" && !(minimum > 0)) fail("Enter minimum purchase amount in rupees");
    const double value = field_number(body, "discountValue").value_or(0);
    if (!buy_get && !(value > 0)) fail("Enter a discount value greater than zero");
    // Matches the bill, product and category percentages alike, since their type names all contain
    // the word.
    if (type.find("PERCENT") != std::string::npos && value > 100) fail("Percentage discount cannot be more than 100%");
    const double buy = field_number(body, "buyQuantity").value_or(0), get = field_number(body, "getQuantity").value_or(0);
    if (buy_get && (buy < 1 || get < 1)) fail("Buy quantity and free quantity must both be at least 1");
    // Anything but a literal false means all branches, so leaving the field out gives an offer for
    // the whole shop.
    const bool all_branches = member(body, "applyToAllBranches") != false;
    const auto branches = text_list(member(body, "branchIds"));
    if (!all_branches && branches.empty()) fail("Select at least one branch or apply on all branches");
    const auto start = time_ms(member(body, "startDate"));
    const auto end = time_ms(member(body, "endDate"));
    // Tells a date that was sent but cannot be read, which is refused, from one that is absent or
    // null, which means no limit.
    if ((body.contains("startDate") && !member(body, "startDate").is_null() && !start) ||
        (body.contains("endDate") && !member(body, "endDate").is_null() && !end))
        fail("Enter valid start and end dates");
    if (start && end && *end < *start) fail("End date must be on or after the start date");
    // The caller must be allowed at each branch sent, even if the offer applies to all branches.
    for (const auto& branch : branches)
        if (!branch_allowed(caller.org, branch)) throw ApiFailure{403, "BRANCH_NOT_ALLOWED", "You are assigned to a different branch."};

    Database& db = call.db();
    const std::string id = client_id_of(body);
    // A repeat with the same client id gets the stored offer back and creates no second one. The
    // checks above have run by then, so the repeat must still be valid.
    if (auto earlier = get_sync_doc(db, caller.org.org_id, "offers", id)) return Reply::data(offer_view(earlier->data));
    // The usage figures start at zero whatever the client sent; note_offer_use raises them. A
    // buy-and-get offer stores a discount value of 0, since its quantities define it.
    Json offer = {{"name", *name},
                  {"description", text_or_null(body, "description")},
                  {"discountType", type},
                  {"discountValue", buy_get ? 0.0 : value},
                  {"startDate", start ? Json(sync_iso_time(*start)) : Json()},
                  {"endDate", end ? Json(sync_iso_time(*end)) : Json()},
                  {"isActive", member(body, "isActive") != false},
                  {"applyToAllBranches", all_branches},
                  {"branchIds", all_branches ? Json::array() : Json(branches)},
                  {"usageCount", 0},
                  {"totalDiscountPaise", "0"},
                  {"createdAt", iso_now(call)}};
    // An exclude offer may hold both lists, products and categories; the other types keep just the
    // one they need.
    if (product || buy_get || exclude) offer["productIds"] = products;
    if (category || exclude) offer["categoryKeys"] = categories;
    if (type == "CART_MIN_FLAT") offer["minPurchasePaise"] = std::to_string(paise_of_rupees(minimum));
    if (buy_get) {
        // Rounded to whole pieces after the check above has made sure both are at least 1.
        offer["buyQuantity"] = std::llround(buy);
        offer["getQuantity"] = std::llround(get);
    }
    const int64_t now = call.service.now_ms();
    put_sync_doc(db, caller.org.org_id, "offers", id, offer, now, next_stamp(call));
    offer["id"] = id;
    return Reply::data(offer_view(offer), 201);
}

// Switches an offer on or off and leaves its usage figures and creation time as they are.
Reply offers_switch(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Json& active = member(call.body(), "isActive");
    if (!active.is_boolean()) throw ApiFailure{400, "VALIDATION_ERROR", "isActive must be true or false"};
    Database& db = call.db();
    auto offer = get_sync_doc(db, caller.org.org_id, "offers", call.params.at(0));
    if (!offer) throw ApiFailure{404, "NOT_FOUND", "Offer not found"};
    // Stored as a plain boolean, which matters because offers_list compares it with a literal
    // false.
    offer->data["isActive"] = active;
    put_sync_doc(db, caller.org.org_id, "offers", call.params.at(0), offer->data, offer->created_ms,
                 next_stamp(call));
    // Filled in after the write so that the answer carries the id.
    offer->data["id"] = call.params.at(0);
    return Reply::data(offer_view(offer->data));
}

// ---- gift cards ----

// A new card's code: twelve characters without look-alikes (no 0/O, 1/I/L), from the service's
// random source. Only its SHA-256 and last four are kept; the answer carries it once.
std::string new_gift_code() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string code;
    // Takes characters from one random token and fetches another if it runs out before the
    // twelfth.
    while (code.size() < 12) {
        for (unsigned char c : secrets::random_token()) {
            if (code.size() == 12) break;
            // The array's size includes the closing zero byte, so one is taken off; the remainder
            // then runs from 0 to 30 over the 31 characters.
            code += kAlphabet[c % (sizeof(kAlphabet) - 1)];
        }
    }
    return code;
}

// Creates a card with its full balance and, when the phone matches, ties it to a customer.
Reply gift_card_issue(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    const auto amount = field_number(body, "amountRupees");
    // A missing, non-finite or too small amount ends up as 0 or less and is refused below.
    const int64_t paise = amount && std::isfinite(*amount) ? paise_of_rupees(*amount) : 0;
    if (paise <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a gift card amount above zero"};
    Database& db = call.db();
    // Must come before the insert, which needs the gift card table to be there.
    ensure_checkout_schema(db);
    // Stays null when no customer has the recipient's number; the card is still issued. The table
    // then gets an empty text while the answer says null.
    Json customer_id;
    if (auto digits = mobile_digits(member(body, "recipientPhone")))
        for (const auto& customer : docs(db, caller.org.org_id, "customers"))
            if (mobile_digits(member(customer, "phone")) == digits) customer_id = id_of(member(customer, "id"));
    const std::string id = secrets::random_uuid();
    const std::string code = new_gift_code();
    // The balance and the issued amount start out equal. The code itself is not written to the
    // row, so it cannot be read back later from there.
    db.run("INSERT INTO shop_gift_cards(id, org_id, customer_id, code_hash, code_last4, balance_paise, issued_paise) "
           "VALUES(?,?,?,?,?,?,?)",
           {id, caller.org.org_id, customer_id.is_null() ? std::string() : customer_id.get<std::string>(),
            secrets::sha256_hex(code), code.substr(code.size() - 4), paise, paise});
    Reply reply = Reply::data({{"id", id},
                               {"code", code},
                               {"codeLast4", code.substr(code.size() - 4)},
                               {"balancePaise", std::to_string(paise)},
                               {"recipientName", text_or_null(body, "recipientName")},
                               {"customerId", customer_id}},
                              201);
    // The code is shown once: a replay of this request must not hand it out again.
    reply.holds_secret = true;
    return reply;
}

}  // namespace

void add_shop_credit_routes(Router& router) {
    router.add("POST", "/api/v1/shop/engagement/gift-cards/issue", gift_card_issue);
    router.add("GET", "/api/v1/shop/udhaar", udhaar_list);
    router.add("POST", "/api/v1/shop/udhaar", udhaar_create);
    router.add("PATCH", "/api/v1/shop/udhaar", udhaar_adjust);
    // The bracketed part matches one path segment, which the handlers read as params.at(0).
    router.add("GET", "/api/v1/shop/udhaar/([^/]+)/ledger", udhaar_ledger);
    router.add("POST", "/api/v1/shop/udhaar/([^/]+)/remind", udhaar_remind);
    router.add("GET", "/api/v1/shop/payment-reminders/settings", reminder_read);
    router.add("PATCH", "/api/v1/shop/payment-reminders/settings", reminder_write);
    // Before the one-customer route, which would take "top" and "export" for identifiers.
    router.add("GET", "/api/v1/shop/customers/top", customers_top);
    router.add("GET", "/api/v1/shop/customers/export", customers_export);
    router.add("DELETE", "/api/v1/shop/customers/([^/]+)", customer_delete);
    router.add("GET", "/api/v1/shop/offers", offers_list);
    router.add("POST", "/api/v1/shop/offers", offers_create);
    router.add("PATCH", "/api/v1/shop/offers/([^/]+)", offers_switch);
}

}  // namespace kx::cloud::shop
