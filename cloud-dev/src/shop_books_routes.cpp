// The shop's general ledger: a true double entry built from its own documents (bills, returns,
// supplier bills, expenses, udhaar payments) and the manual journals, in whole paise. Every
// journal is checked debit = credit before it is stored, and every document is posted once:
// its journal carries the document's store and identifier under a unique key. A document still
// waiting in the sync queue (pushed, not drained) waits for the drain or for "sync-unposted";
// one that cannot post balanced, or lands in a hard-locked month, is kept as a failed posting
// with its reason. Statements are read from the lines, so they balance to the paisa by
// construction; the stock on a day is valued at cost from the ledger and the bills' costs.
#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "shop_records.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

// India's time runs 5 h 30 min ahead of UTC: 5.5 × 3,600,000 = 19,800,000 ms. It is added to find
// the Indian month of a moment and taken away to find the moment an Indian day begins, so both
// conversions must share this one constant.
constexpr int64_t kIstOffsetMs = 19'800'000;

// The unique index on store, source type and source id holds each document to one journal. Lines
// repeat org_id and entry_ms from their journal so that a sum by account and time can run from
// books_lines_by_code; the two copies must stay equal. A month with no row in books_periods counts
// as open. books_failed and books_stock_cost are keyed by document too, so INSERT OR IGNORE leaves
// the first row standing when a document is met again.
constexpr const char* kBooksSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_journals(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, entry_ms INTEGER NOT NULL,
  source_type TEXT NOT NULL, source_id TEXT NOT NULL, narration TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS books_journals_by_source ON books_journals(org_id, source_type, source_id);
CREATE TABLE IF NOT EXISTS books_lines(
  journal_id INTEGER NOT NULL, org_id TEXT NOT NULL, code TEXT NOT NULL, party TEXT,
  debit_paise INTEGER NOT NULL, credit_paise INTEGER NOT NULL, entry_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS books_lines_by_code ON books_lines(org_id, code, entry_ms);
CREATE TABLE IF NOT EXISTS books_failed(
  org_id TEXT NOT NULL, source_type TEXT NOT NULL, source_id TEXT NOT NULL, reason TEXT NOT NULL,
  created_ms INTEGER NOT NULL, dismissed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(org_id, source_type, source_id));
CREATE TABLE IF NOT EXISTS books_periods(
  org_id TEXT NOT NULL, period_key TEXT NOT NULL, status TEXT NOT NULL, PRIMARY KEY(org_id, period_key));
CREATE TABLE IF NOT EXISTS books_stock_cost(
  org_id TEXT NOT NULL, entry_ms INTEGER NOT NULL, cost_paise INTEGER NOT NULL, source_id TEXT NOT NULL,
  PRIMARY KEY(org_id, source_id));
)SQL";

// One row of the fixed chart of accounts. The type text decides where an account lands: INCOME and
// EXPENSE go to the profit statement, ASSET to one side of the balance sheet, EQUITY and
// everything else to the other. A new type word would therefore be treated as a liability there.
struct Account {
    // The key stored in books_lines.code. Renaming one leaves the lines already stored under an
    // account that the statements no longer walk.
    const char* code;
    const char* name;
    const char* type;
    // Only the trial balance uses this. Rows with the same text share a group, and groups come out
    // in the order their first account with a balance appears in the list.
    const char* group;
};

// The system ledger accounts and the group each sits under in the trial balance.
const std::vector<Account> kAccounts = {
    {"CASH", "Cash in hand", "ASSET", "Cash and bank"},
    {"BANK", "Bank", "ASSET", "Cash and bank"},
    {"AR", "Sundry debtors (udhaar)", "ASSET", "Sundry debtors"},
    {"AP", "Sundry creditors", "LIABILITY", "Sundry creditors"},
    {"INVENTORY", "Inventory", "ASSET", "Stock in hand"},
    {"FIXED_ASSETS", "Fixed assets", "ASSET", "Fixed assets"},
    {"ACCUM_DEPRECIATION", "Accumulated depreciation", "ASSET", "Fixed assets"},
    {"DEPRECIATION", "Depreciation expense", "EXPENSE", "Indirect expenses"},
    {"LOANS_PAYABLE", "Loans payable", "LIABILITY", "Loans"},
    {"INTEREST_EXPENSE", "Interest expense", "EXPENSE", "Indirect expenses"},
    {"SALES", "Sales", "INCOME", "Sales accounts"},
    {"PURCHASE", "Purchases", "EXPENSE", "Purchase accounts"},
    {"COGS", "Cost of goods sold", "EXPENSE", "Direct expenses"},
    {"EXPENSE", "Operating expenses", "EXPENSE", "Indirect expenses"},
    {"DISCOUNT", "Discount allowed", "EXPENSE", "Indirect expenses"},
    {"ROUND_OFF", "Round off", "EXPENSE", "Indirect expenses"},
    {"CAPITAL", "Capital", "EQUITY", "Capital account"},
    {"GST_OUT_CGST", "GST output CGST", "LIABILITY", "Duties and taxes"},
    {"GST_OUT_SGST", "GST output SGST", "LIABILITY", "Duties and taxes"},
    {"GST_OUT_IGST", "GST output IGST", "LIABILITY", "Duties and taxes"},
    {"GST_IN_CGST", "GST input CGST", "ASSET", "Duties and taxes (input)"},
    {"GST_IN_SGST", "GST input SGST", "ASSET", "Duties and taxes (input)"},
    {"GST_IN_IGST", "GST input IGST", "ASSET", "Duties and taxes (input)"},
    {"TDS_PAYABLE", "TDS payable", "LIABILITY", "Duties and taxes"},
    {"TCS_PAYABLE", "TCS payable", "LIABILITY", "Duties and taxes"},
    {"TDS_RECEIVABLE", "TDS receivable", "ASSET", "Duties and taxes (input)"},
};

// A plain scan of the short list. The null answer is how unknown codes are found, both when a
// journal is checked and when a ledger is asked for.
const Account* account_of(const std::string& code) {
    for (const auto& a : kAccounts)
        if (code == a.code) return &a;
    return nullptr;
}

using Line = BooksLine;

// Writes paise as rupees with two decimals. The sign is set apart first, because whole division
// would lose it on small sums: -5 gives abs 5, fraction "05" and rupees 0, hence "-0.05".
std::string money_text(int64_t paise) {
    const bool negative = paise < 0;
    const int64_t abs = negative ? -paise : paise;
    std::string fraction = std::to_string(abs % 100);
    // Without the leading zero, 10005 paise would read 100.5 rather than 100.05.
    if (fraction.size() < 2) fraction = "0" + fraction;
    return (negative ? "-" : "") + std::to_string(abs / 100) + "." + fraction;
}

// "Dr 100.00 / Cr 50.00 — not balanced", as the journal form writes its totals.
std::string totals_text(int64_t debit, int64_t credit) {
    // Two empty sides are equal yet do not count as balanced, but the condition below leaves the
    // "not balanced" words off for them: 0 and 0 read simply "Dr 0.00 / Cr 0.00".
    const bool balanced = debit > 0 && debit == credit;
    return "Dr " + money_text(debit) + " / Cr " + money_text(credit) +
           (!balanced && (debit > 0 || credit > 0) ? " — not balanced" : "");
}

// The month is taken in Indian time by shifting the moment before it is written out.
// 2025-03-31T18:30Z becomes 2025-04-01T00:00 after the shift, so its first seven characters give
// 2025-04, although the UTC month is still March.
std::string period_key_of(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 7); }

// Midnight in India at the start of a YYYY-MM-DD day.
std::optional<int64_t> ist_day_ms(const std::string& day) {
    // A longer text such as a full ISO time is accepted and cut to its first ten characters; a
    // shorter one gives nothing, and so does a day that cannot be parsed.
    if (day.size() < 10) return std::nullopt;
    const auto utc = sync_parse_time(day.substr(0, 10) + "T00:00:00.000Z");
    if (!utc) return std::nullopt;
    // The text was read as midnight UTC, and Indian midnight comes 5 h 30 min earlier: 2025-04-01
    // gives 2025-03-31T18:30Z.
    return *utc - kIstOffsetMs;
}

// Answers OPEN for a month nobody has locked; otherwise the stored SOFT_LOCKED or HARD_LOCKED. It
// reads the table directly, so ensure_books_schema must have run on this database.
std::string period_status(Database& db, const std::string& org, const std::string& key) {
    auto row = db.row("SELECT status FROM books_periods WHERE org_id = ? AND period_key = ?", {org, key});
    return row ? row->text(0) : "OPEN";
}

// The sync tables are made as well, because posting and the queue counts read sync_pushed. Each
// statement of the books schema is IF NOT EXISTS, so repeating the call changes nothing.
void ensure_books_schema(Database& db) {
    ensure_sync_schema(db);
    db.exec(kBooksSchema);
}

// Why a journal may not be stored, or nothing when it may.
std::optional<std::string> journal_fault(const std::vector<Line>& lines) {
    // Zero lines count towards the two here, though store_journal later drops them. What decides
    // is the totals check at the end, which needs a positive debit matched by an equal credit.
    if (lines.size() < 2) return "A journal needs two or more lines";
    int64_t debit = 0, credit = 0;
    for (const auto& l : lines) {
        if (!account_of(l.code)) return "Unknown account code " + l.code;
        // Signs are tested line by line, before the sums, so a negative amount cannot hide inside
        // totals that happen to agree.
        if (l.debit < 0 || l.credit < 0) return "Amounts cannot be negative";
        if (l.debit > 0 && l.credit > 0) return "A line carries a debit or a credit, not both";
        debit += l.debit;
        credit += l.credit;
    }
    // The total must be above zero as well as equal, which refuses a journal whose lines are all
    // zero. Debits of 10000 against credits of 5000 come back as "Dr 100.00 / Cr 50.00" with the
    // not-balanced note.
    if (debit <= 0 || debit != credit) return totals_text(debit, credit);
    return std::nullopt;
}

// Writes the head and then its lines, and gives back the new id. It checks nothing itself: callers
// run journal_fault first, and deal with period locks and earlier postings in their own way. A
// second journal for the same source would break the unique index.
int64_t store_journal(Database& db, const std::string& org, const std::string& source_type, const std::string& source_id,
                      int64_t entry_ms, const std::string& narration, const std::vector<Line>& lines, int64_t now_ms) {
    db.run("INSERT INTO books_journals(org_id, entry_ms, source_type, source_id, narration, created_ms) "
           "VALUES(?,?,?,?,?,?)",
           {org, entry_ms, source_type, source_id, narration, now_ms});
    // The id has to be read before the lines go in, since last_insert_rowid follows the latest
    // insert on the connection and books_lines has row ids of its own.
    const int64_t id = db.row("SELECT last_insert_rowid()")->integer(0);
    for (const auto& l : lines) {
        // This lets the posting builders push tax lines without testing them: a bill with no IGST
        // still builds a GST_OUT_IGST line of zero, and it ends here.
        if (l.debit == 0 && l.credit == 0) continue;
        db.run("INSERT INTO books_lines(journal_id, org_id, code, party, debit_paise, credit_paise, entry_ms) "
               "VALUES(?,?,?,?,?,?,?)",
               {id, org, l.code, l.party.empty() ? Arg(std::nullopt) : Arg(l.party), l.debit, l.credit, entry_ms});
    }
    return id;
}

// Reads a value that may be an object or an object written as JSON text. The parsed copy lives in
// the caller's holder and the answer refers either to it or to value, so both must outlive the
// reference.
const Json& object_of(const Json& value, Json& holder) {
    if (value.is_string()) {
        // The last argument turns parse exceptions off. Broken text gives a discarded value, which
        // is not an object, so the original string is returned; it contains no keys, and lookups
        // on it fall through to the next source.
        holder = Json::parse(value.get<std::string>(), nullptr, false);
        if (holder.is_object()) return holder;
    }
    return value;
}

// Maps a payment method to the account that receives or gives the money. The comparison is exact
// and in capitals, so any other spelling goes to BANK. Callers supply CASH when a document names
// no method.
std::string tender_account(const std::string& method) {
    if (method == "CASH") return "CASH";
    if (method == "CREDIT" || method == "UDHAAR") return "AR";
    return "BANK";  // UPI, card, bank transfer, wallets
}

// An absent name becomes empty text, which store_journal writes as a NULL party.
std::string party_of(const Json& doc, const char* key) { return field_text(doc, key).value_or(""); }

// Looks in a before b, and within each prefers the paise field to the rupee one. The first field
// that is present and not null wins even when it is zero: a pricing cgstPaise of 0 hides any
// figure on the sale itself. With none of the four present the tax is 0.
int64_t tax_field(const Json& a, const Json& b, const char* rupees_key, const char* paise_key) {
    for (const Json* src : {&a, &b}) {
        if (src->contains(paise_key) && !(*src)[paise_key].is_null()) return paise_value((*src)[paise_key]);
        if (src->contains(rupees_key) && !(*src)[rupees_key].is_null()) return rupees_to_paise((*src)[rupees_key]);
    }
    return 0;
}

// Tax of one bill in paise, also used for the part of it that a return takes back.
struct SaleTax {
    int64_t cgst = 0, sgst = 0, igst = 0, round_off = 0;
    // Rounding stays out of the total because it is no tax: it has its own ROUND_OFF account and
    // is subtracted separately when the taxable value is worked out.
    int64_t total() const { return cgst + sgst + igst; }
};

// The bill's tax as its stored pricing holds it; a bare GST figure is split half and half, the odd
// paisa to SGST.
SaleTax sale_tax(const Json& sale) {
    // Must stay alive as long as pricing does, since pricing may refer to what was parsed into it.
    Json holder;
    const Json& pricing = object_of(member(sale, "pricingJson"), holder);
    SaleTax tax;
    tax.cgst = tax_field(pricing, sale, "cgstRupees", "cgstPaise");
    tax.sgst = tax_field(pricing, sale, "sgstRupees", "sgstPaise");
    tax.igst = tax_field(pricing, sale, "igstRupees", "igstPaise");
    // The bare figure is read only when the three named taxes add up to nothing, so it cannot be
    // counted on top of them. A GST of 101 paise gives CGST 50 and SGST 51; taking SGST as the
    // remainder keeps the sum exact for odd amounts.
    if (tax.total() == 0) {
        const int64_t gst = tax_field(pricing, sale, "gstRupees", "gstPaise");
        tax.cgst = gst / 2;
        tax.sgst = gst - tax.cgst;
    }
    tax.round_off = tax_field(pricing, sale, "roundOffRupees", "roundOffPaise");
    return tax;
}

using Posting = std::pair<std::vector<Line>, std::string>;  // lines and narration

// Builds a bill's journal: the tender on the debit side, sales and output tax on the credit side.
// Both sides are made to meet at the bill's total, by adjusting the tender for change or udhaar
// and by taking sales as whatever the tax and rounding leave.
Posting sale_posting(const Json& sale) {
    const int64_t total = std::stoll(sale_total_paise(sale));
    const std::string number = field_text(sale, "billNumber").value_or(id_of(member(sale, "id")));
    const std::string customer = party_of(sale, "customerName");
    std::vector<Line> lines;
    // The tender, part by part; what the parts leave unpaid is owed by the customer.
    int64_t tendered = 0;
    const Json& split = member(sale, "splitPayments");
    if (split.is_array())
        for (const auto& part : split) {
            const int64_t amount = rupees_to_paise(member(part, "amountRupees"));
            // Parts of zero or less are passed over. If that leaves no part at all, the bill is
            // posted by its single payment method below, as if it had no split.
            if (amount <= 0) continue;
            const std::string account = tender_account(field_text(part, "method").value_or("CASH"));
            // Only the AR part carries the customer's name, for it is the one that someone still
            // owes.
            lines.push_back({account, amount, 0, account == "AR" ? customer : ""});
            tendered += amount;
        }
    if (lines.empty()) {
        const std::string method = field_text(sale, "paymentMethod").value_or("CASH");
        int64_t paid = total;
        // A credit bill may be part paid: a total of 100000 with 400 rupees paid gives CASH 40000
        // and AR 60000 against the customer. The paid part is taken as cash, and with nothing paid
        // the whole total goes to AR.
        if (method == "CREDIT") {
            const int64_t part = rupees_to_paise(member(sale, "paidRupees"));
            paid = part > 0 && part < total ? part : 0;
            if (paid > 0) lines.push_back({"CASH", paid, 0, ""});
            lines.push_back({"AR", total - paid, 0, customer});
        } else {
            lines.push_back({tender_account(method), total, 0, ""});
        }
        tendered = total;
    } else if (tendered != total) {
        // Change handed back comes off cash; anything short is udhaar.
        if (tendered > total) lines.push_back({"CASH", 0, tendered - total, ""});
        else lines.push_back({"AR", total - tendered, 0, customer});
    }
    const SaleTax tax = sale_tax(sale);
    // Sales are derived, not read, so tax, rounding and sales add up to the total whatever the
    // pricing says. A total of 11800 with CGST 900 and SGST 900 leaves 10000.
    const int64_t taxable = total - tax.total() - tax.round_off;
    lines.push_back({"SALES", 0, taxable, ""});
    lines.push_back({"GST_OUT_CGST", 0, tax.cgst, ""});
    lines.push_back({"GST_OUT_SGST", 0, tax.sgst, ""});
    lines.push_back({"GST_OUT_IGST", 0, tax.igst, ""});
    if (tax.round_off > 0) lines.push_back({"ROUND_OFF", 0, tax.round_off, ""});
    // A bill rounded down needs a debit. Total 10000, tax 1530 and rounding -30 give sales of
    // 8500: debits 10000 + 30 equal credits 8500 + 1530.
    if (tax.round_off < 0) lines.push_back({"ROUND_OFF", -tax.round_off, 0, ""});
    if (taxable < 0) lines.push_back({"SALES", -taxable, 0, ""});
    return {lines, "Sale " + number};
}

// A share of `part` in `whole`, of an amount: amount × part ÷ whole, half up.
int64_t share_of(int64_t amount, int64_t part, int64_t whole) {
    // A whole of zero would divide by zero, and a part of zero or less has no share; both answer
    // 0.
    if (whole <= 0 || part <= 0) return 0;
    // The product is formed in the wider type because two paise amounts multiplied can pass 64
    // bits. Tax 900, goods back 5000 of 11800: 4,500,000 ÷ 11800 = 381.36, so 381.
    return divide_half_up(static_cast<wide_int>(amount) * part, whole);
}

// Undoes sales and output tax for the goods that came back, then settles the value by refund,
// exchange goods or both. The sides meet when value plus extra equals refund plus exchange; a
// receipt whose four figures disagree is caught by journal_fault and kept as failed. Value 50000,
// exchange 70000 and extra 20000 make 70000 on each side.
Posting return_posting(Database& db, const std::string& org, const Json& receipt) {
    const int64_t value = paise_value(member(receipt, "returnValuePaise"));
    const int64_t exchange = paise_value(member(receipt, "exchangeValuePaise"));
    const int64_t refund = paise_value(member(receipt, "refundAmountPaise"));
    const int64_t extra = paise_value(member(receipt, "additionalPaidPaise"));
    std::vector<Line> lines;
    // The goods back carry their share of the bill's tax.
    SaleTax share;
    const std::string sale_id = id_of(member(receipt, "shopSaleId"));
    // With no sale id, or a bill that cannot be found, the share stays zero and the whole value is
    // taken off SALES. The bill's document is read here, not its journal, so it does not matter
    // whether the sale itself has been posted yet.
    if (auto sale = sale_id.empty() ? std::nullopt : doc(db, org, "sales", sale_id)) {
        const SaleTax tax = sale_tax(*sale);
        // The round-off is taken out of the base, so the share is measured against goods and tax
        // alone.
        const int64_t total = std::stoll(sale_total_paise(*sale)) - tax.round_off;
        share.cgst = share_of(tax.cgst, value, total);
        share.sgst = share_of(tax.sgst, value, total);
        share.igst = share_of(tax.igst, value, total);
    }
    // Sales take what the three rounded shares leave, so rounding each tax on its own cannot put
    // the journal out of balance. A value of 5000 with CGST and SGST of 381 each debits SALES with
    // 4238.
    lines.push_back({"SALES", value - share.total(), 0, ""});
    lines.push_back({"GST_OUT_CGST", share.cgst, 0, ""});
    lines.push_back({"GST_OUT_SGST", share.sgst, 0, ""});
    lines.push_back({"GST_OUT_IGST", share.igst, 0, ""});
    const std::string method = field_text(receipt, "refundMethod").value_or("CASH");
    // A refund on CREDIT or UDHAAR goes to AR as a credit and lowers what the customer owes; CASH
    // and other methods pay money out.
    if (refund > 0) lines.push_back({tender_account(method), 0, refund, party_of(receipt, "customerName")});
    if (exchange > 0) lines.push_back({"SALES", 0, exchange, ""});
    if (extra > 0) lines.push_back({"CASH", extra, 0, ""});
    return {lines, "Return " + field_text(receipt, "returnNumber").value_or(id_of(member(receipt, "id")))};
}

// The full bill is first owed to the supplier, and each payment then reduces that debt with a pair
// of lines of its own. A bill of 118000 with 18000 tax puts 100000 in PURCHASE and 118000 in AP; a
// payment of 50000 leaves AP at 68000.
Posting purchase_posting(const Json& purchase) {
    const int64_t total = paise_value(member(purchase, "totalPaise"));
    const int64_t cgst = paise_value(member(purchase, "cgstPaise"));
    const int64_t sgst = paise_value(member(purchase, "sgstPaise"));
    const int64_t igst = paise_value(member(purchase, "igstPaise"));
    const std::string supplier = field_text(member(purchase, "supplier"), "name").value_or("Supplier");
    // PURCHASE takes the total less the input taxes, so these five lines balance by derivation.
    // Input tax is kept out of it because those accounts are assets.
    std::vector<Line> lines = {{"PURCHASE", total - cgst - sgst - igst, 0, ""},
                               {"GST_IN_CGST", cgst, 0, ""},
                               {"GST_IN_SGST", sgst, 0, ""},
                               {"GST_IN_IGST", igst, 0, ""},
                               {"AP", 0, total, supplier}};
    // Payments of zero or less add no lines. A bill with no payments field leaves the whole total
    // standing in AP.
    for (const auto& payment : member(purchase, "payments")) {
        const int64_t paid = paise_value(member(payment, "amountPaise"));
        if (paid <= 0) continue;
        lines.push_back({"AP", paid, 0, supplier});
        lines.push_back({tender_account(field_text(payment, "paymentMethod").value_or("CASH")), 0, paid, ""});
    }
    return {lines, "Purchase " + field_text(purchase, "purchaseNumber").value_or(id_of(member(purchase, "id")))};
}

Posting expense_posting(const Json& expense) {
    const Json& amount = member(expense, "amountPaise");
    // The paise field is used when present; the rupee field is read only if it is missing or null.
    const int64_t paise = amount.is_null() ? rupees_to_paise(member(expense, "amountRupees")) : paise_value(amount);
    std::string account = tender_account(field_text(expense, "paymentMethod").value_or("CASH"));
    // An expense is not a debt of a customer, so a CREDIT or UDHAAR method is posted as cash
    // rather than against AR.
    if (account == "AR") account = "CASH";
    return {{{"EXPENSE", paise, 0, ""}, {account, 0, paise, ""}},
            "Expense " + field_text(expense, "title").value_or(field_text(expense, "category").value_or(""))};
}

// An udhaar line that moves money: a payment (cash or bank against the customer), or the balance
// a customer already owed when the shop started its books (against capital). Credit sales are
// posted by their bills.
std::optional<Posting> credit_entry_posting(Database& db, const std::string& org, const Json& entry) {
    const std::string type = field_text(entry, "type").value_or("");
    // Other entry types give no posting and leave no trace in the ledger or the failed list, so
    // they are looked at and passed over again on each run.
    if (type != "PAYMENT" && type != "OPENING_BALANCE") return std::nullopt;
    const int64_t paise = paise_value(member(entry, "amountPaise"));
    std::string customer = "Customer";
    // The entry names only its credit account, and the customer's name comes from that document.
    // The placeholder is kept when the account or its name is missing, so the AR line still has a
    // party.
    if (auto credit = doc(db, org, "credits", id_of(member(entry, "creditId"))))
        customer = field_text(*credit, "customerName").value_or(customer);
    if (type == "OPENING_BALANCE")
        return Posting{{{"AR", paise, 0, customer}, {"CAPITAL", 0, paise, ""}}, "Opening udhaar of " + customer};
    std::string account = tender_account(field_text(entry, "paymentMethod").value_or("CASH"));
    // Money that settles udhaar cannot itself be udhaar: with AR on both sides the payment would
    // cancel itself and the debt would stay.
    if (account == "AR") account = "CASH";
    return Posting{{{account, paise, 0, ""}, {"AR", 0, paise, customer}}, "Udhaar payment from " + customer};
}

// Opening balances the shop brought with it (the demo shop's cash, bank and stock), balanced
// against capital like any other journal.
std::optional<Posting> opening_posting(const Json& opening) {
    // The lines are taken as given, with nothing added to make them meet. An unknown code or
    // uneven totals are left to journal_fault, which puts the document on the failed list.
    std::vector<Line> lines;
    for (const auto& l : member(opening, "lines"))
        lines.push_back({field_text(l, "code").value_or(""), paise_value(member(l, "debitPaise")),
                         paise_value(member(l, "creditPaise")), ""});
    return Posting{lines, field_text(opening, "narration").value_or("Opening balances")};
}

// Picks the moment a document belongs to: its business day at Indian midnight if the store has one
// and it can be read, else createdAt, else the fallback. The result decides the month, and so
// which period lock applies.
int64_t doc_time(const Json& doc, const char* day_key, int64_t fallback) {
    if (day_key)
        if (auto day = field_text(doc, day_key))
            if (auto ms = ist_day_ms(*day)) return *ms;
    return time_ms(member(doc, "createdAt")).value_or(fallback);
}

// The automatic path for documents. It does not throw for a bad document: the fault is written
// down and the caller goes on, so one broken bill does not hold up the rest.
void post_or_fail(Database& db, const std::string& org, const std::string& type, const std::string& id,
                  int64_t entry_ms, const Posting& posting, int64_t now_ms) {
    std::optional<std::string> fault = journal_fault(posting.first);
    // Only a hard lock stops a document. One that falls in a soft-locked month is still posted,
    // whereas manual journals need the month to be OPEN.
    if (!fault && period_status(db, org, period_key_of(entry_ms)) == "HARD_LOCKED")
        fault = "Period " + period_key_of(entry_ms) + " is hard-locked";
    if (fault) {
        // The key is the document, so a row already there keeps its first reason and its dismissed
        // mark.
        db.run("INSERT OR IGNORE INTO books_failed(org_id, source_type, source_id, reason, created_ms) VALUES(?,?,?,?,?)",
               {org, type, id, *fault, now_ms});
        return;
    }
    store_journal(db, org, type, id, entry_ms, posting.second, posting.first, now_ms);
}

// Posts every document that is not in the ledger and no longer waits in the sync queue.
void post_documents(Database& db, const std::string& org, int64_t now_ms) {
    ensure_books_schema(db);
    // Ids pushed but not yet drained. The match is by id alone, whatever store the document sits
    // in.
    std::set<std::string> waiting;
    for (const auto& row : db.rows("SELECT client_id FROM sync_pushed WHERE org_id = ? AND posted = 0", {org}))
        waiting.insert(row.text(0));
    // What is in the ledger (or failed) already, read once: every books read passes here.
    std::set<std::pair<std::string, std::string>> done;
    for (const auto& row : db.rows("SELECT source_type, source_id FROM books_journals WHERE org_id = ? UNION ALL "
                                   "SELECT source_type, source_id FROM books_failed WHERE org_id = ?",
                                   {org, org}))
        done.emplace(row.text(0), row.text(1));
    // The shared walk over one store. The type given here becomes source_type in the ledger and
    // half of the done key, so changing one of these words would make documents already posted
    // look new. A builder that answers nothing leaves the document for the next run, as with a
    // purchase that is not ACTIVE yet.
    const auto each = [&](const char* store, const char* type, const auto& build, const char* day_key = nullptr) {
        for (const auto& d : docs(db, org, store)) {
            const std::string id = id_of(member(d, "id"));
            if (id.empty() || waiting.count(id) || done.count({type, id})) continue;
            const int64_t at = doc_time(d, day_key, now_ms);
            if (auto posting = build(d)) post_or_fail(db, org, type, id, at, *posting, now_ms);
        }
    };
    each("sales", "SALE", [&](const Json& sale) -> std::optional<Posting> {
        // A bill cancelled or deleted before its first posting never enters the ledger, and its
        // cost is not recorded either, since this return comes first.
        if (field_text(sale, "status") == std::optional<std::string>("CANCELLED") || member(sale, "deletedAt").is_string())
            return std::nullopt;
        // The goods leave the stock at their cost, for the stock valuation of the statements.
        const int64_t cost = std::llround(field_number(sale, "totalCostPaise").value_or(0));
        // The cost is kept beside the ledger, not as COGS lines. It bears the same time as the
        // sale's journal, so revenue and the fall in stock land in the same range. A bill without
        // a cost writes no row.
        if (cost != 0)
            db.run("INSERT OR IGNORE INTO books_stock_cost(org_id, entry_ms, cost_paise, source_id) VALUES(?,?,?,?)",
                   {org, doc_time(sale, nullptr, now_ms), cost, id_of(member(sale, "id"))});
        return sale_posting(sale);
    });
    each("returns", "RETURN", [&](const Json& r) -> std::optional<Posting> { return return_posting(db, org, r); });
    each("purchases", "PURCHASE", [&](const Json& p) -> std::optional<Posting> {
        // The test is for exactly ACTIVE, so a purchase with no status is left out as well.
        if (field_text(p, "status") != std::optional<std::string>("ACTIVE")) return std::nullopt;
        return purchase_posting(p);
    }, "purchaseDate");
    each("expenses", "EXPENSE", [&](const Json& e) -> std::optional<Posting> {
        if (member(e, "deletedAt").is_string()) return std::nullopt;
        return expense_posting(e);
    }, "expenseDate");
    each("creditEntries", "UDHAAR", [&](const Json& e) { return credit_entry_posting(db, org, e); });
    each("booksOpening", "OPENING", [](const Json& o) { return opening_posting(o); }, "entryDate");
}

// ---- reading the ledger ----

struct Balance {
    int64_t debit = 0, credit = 0;
    // Positive means a debit balance. Liabilities, equity and income normally come out negative,
    // which is why the statements below flip their sign.
    int64_t net() const { return debit - credit; }
};

// Each account's movement in [from, to). A year's closing journal moves its income and expense
// into capital; a movement over a range leaves it out (the range's profit stays what was earned
// in it), while a balance from the beginning keeps it.
std::map<std::string, Balance> balances(Database& db, const std::string& org, std::optional<int64_t> from, int64_t to,
                                        bool without_closing = false) {
    // An account without lines in the range has no entry, so callers must test for it before
    // reading. A missing from becomes the lowest 64-bit number, which sets no lower limit, and to
    // is excluded so that adjoining ranges do not share a line.
    std::map<std::string, Balance> out;
    for (const auto& row : db.rows("SELECT l.code, SUM(l.debit_paise), SUM(l.credit_paise) FROM books_lines l "
                                   "JOIN books_journals j ON j.id = l.journal_id WHERE l.org_id = ? "
                                   "AND l.entry_ms >= ? AND l.entry_ms < ? AND (? = 0 OR j.source_type <> 'YEAR_CLOSE') "
                                   "GROUP BY l.code",
                                   {org, from.value_or(INT64_MIN), to, without_closing ? 1 : 0})) {
        out[row.text(0)] = {row.integer(1), row.integer(2)};
    }
    return out;
}

// The stock at cost held before `day`: the inventory ledger, plus what was bought, less the cost
// of what was sold.
int64_t stock_before(Database& db, const std::string& org, int64_t day) {
    // Read from the beginning of the books, for stock is a balance and not a movement. An
    // inventory opening of 20000, purchases of 100000 and sold costs of 60000 leave 60000.
    const auto b = balances(db, org, std::nullopt, day);
    const auto get = [&](const char* code) { return b.count(code) ? b.at(code).net() : 0; };
    const int64_t sold = db.row("SELECT COALESCE(SUM(cost_paise), 0) FROM books_stock_cost WHERE org_id = ? AND entry_ms < ?",
                                {org, day})
                             ->integer(0);
    return get("INVENTORY") + get("PURCHASE") - sold;
}

// Reads the from and to of a request as ISO times. Without to the range runs on without end;
// without from it starts at the beginning. A time that cannot be read is refused rather than
// ignored.
std::pair<std::optional<int64_t>, int64_t> range_of(Call& call, bool needs_from) {
    std::optional<int64_t> from;
    int64_t to = INT64_MAX;
    if (auto text = param(call, "from")) {
        from = sync_parse_time(*text);
        if (!from) throw ApiFailure{400, "VALIDATION_ERROR", "from must be an ISO time"};
    }
    if (auto text = param(call, "to")) {
        auto parsed = sync_parse_time(*text);
        if (!parsed) throw ApiFailure{400, "VALIDATION_ERROR", "to must be an ISO time"};
        to = *parsed;
    }
    // Statements at a date take no start. The text was still parsed above, so a malformed from is
    // refused even there.
    if (!needs_from) from.reset();
    return {from, to};
}

// Amounts leave as text, so a reader that holds numbers as floating point loses no paise on large
// sums.
Json paise(int64_t v) { return std::to_string(v); }

// Each account is shown by its net on one side: debits of 50000 and credits of 20000 give a debit
// of 30000. As every journal's lines sum to zero, so do the nets, and the two column totals meet.
Json trial_balance(Database& db, const std::string& org, std::optional<int64_t> from, int64_t to) {
    // With a start given this is a movement and leaves closing journals out; without one it is a
    // balance and keeps them.
    const auto b = balances(db, org, from, to, from.has_value());
    Json rows = Json::array();
    std::map<std::string, Json> groups;
    std::vector<std::string> group_order;
    int64_t td = 0, tc = 0;
    for (const auto& a : kAccounts) {
        auto it = b.find(a.code);
        if (it == b.end()) continue;
        const int64_t net = it->second.net();
        const int64_t d = net > 0 ? net : 0, c = net < 0 ? -net : 0;
        // An account whose debits and credits cancel is left out of both the rows and the groups.
        if (d == 0 && c == 0) continue;
        const bool party = std::string(a.code) == "AR" || std::string(a.code) == "AP";
        rows.push_back({{"code", a.code}, {"name", a.name}, {"type", a.type}, {"debitPaise", paise(d)},
                        {"creditPaise", paise(c)}, {"isPartyLedger", party}});
        // The map would sort groups by name, so group_order remembers the order in which they
        // first appear.
        if (!groups.count(a.group)) {
            groups[a.group] = {{"id", a.group}, {"name", a.group}, {"debitPaise", 0}, {"creditPaise", 0},
                               {"children", Json::array()}, {"ledgers", Json::array()}};
            group_order.push_back(a.group);
        }
        Json& g = groups[a.group];
        // Group sums stay numbers while they grow and are turned into text in the loop below, once
        // the last account has been added.
        g["debitPaise"] = g["debitPaise"].get<int64_t>() + d;
        g["creditPaise"] = g["creditPaise"].get<int64_t>() + c;
        g["ledgers"].push_back({{"code", a.code}, {"name", a.name}, {"debitPaise", paise(d)}, {"creditPaise", paise(c)},
                                {"isPartyLedger", party}});
        td += d;
        tc += c;
    }
    Json tree = Json::array();
    for (const auto& name : group_order) {
        Json g = groups[name];
        g["debitPaise"] = paise(g["debitPaise"].get<int64_t>());
        g["creditPaise"] = paise(g["creditPaise"].get<int64_t>());
        tree.push_back(std::move(g));
    }
    return {{"rows", rows}, {"groupTree", tree}, {"balanced", td == tc}, {"totalDebitPaise", paise(td)},
            {"totalCreditPaise", paise(tc)}};
}

bool income(const Account& a) { return std::string(a.type) == "INCOME"; }
bool expense(const Account& a) { return std::string(a.type) == "EXPENSE"; }
// These two sit in the trading part and lower gross profit; other expenses come after it.
bool direct(const std::string& code) { return code == "PURCHASE" || code == "COGS"; }

// Sales less direct costs, with stock brought in on one side and stock left over on the other.
// Purchases are charged in full and the unsold part comes back as closing stock: sales 90000,
// purchases 100000 and closing stock 40000 give a profit of 30000.
Json pnl(Database& db, const std::string& org, std::optional<int64_t> from, int64_t to) {
    // The closing journal is left out even when no start is given; it would empty the income and
    // expense accounts and the year would show no profit.
    const auto b = balances(db, org, from, to, true);
    // With no start there was nothing before the range, and stock the shop brought in arrives
    // through inventory_moves instead.
    const int64_t opening = from ? stock_before(db, org, *from) : 0;
    // The range's closing stock is what was held at its end.
    const int64_t closing = stock_before(db, org, to);
    const int64_t inventory_moves = b.count("INVENTORY") ? b.at("INVENTORY").net() : 0;
    Json trading_dr = Json::array(), trading_cr = Json::array(), pl_dr = Json::array(), pl_cr = Json::array();
    int64_t income_total = 0, expense_total = 0, direct_exp = 0, direct_inc = 0;
    // Inventory lines inside the range are shown with the opening stock. An opening of 20000
    // posted within the range gives 0 + 20000 here, so it is not taken for profit when it turns up
    // again in closing stock.
    trading_dr.push_back({{"label", "Opening stock"}, {"code", "INVENTORY"}, {"amountPaise", paise(opening + inventory_moves)}});
    for (const auto& a : kAccounts) {
        auto it = b.find(a.code);
        if (it == b.end()) continue;
        if (income(a)) {
            // Income has a credit balance, so its net is negative; turning it round makes sales
            // positive.
            const int64_t v = -it->second.net();
            income_total += v;
            direct_inc += v;
            trading_cr.push_back({{"label", a.name}, {"code", a.code}, {"amountPaise", paise(v)}});
        } else if (expense(a)) {
            const int64_t v = it->second.net();
            expense_total += v;
            if (direct(a.code)) {
                direct_exp += v;
                trading_dr.push_back({{"label", a.name}, {"code", a.code}, {"amountPaise", paise(v)}});
            } else {
                pl_dr.push_back({{"label", a.name}, {"code", a.code}, {"amountPaise", paise(v)}});
            }
        }
    }
    trading_cr.push_back({{"label", "Closing stock"}, {"code", "INVENTORY"}, {"amountPaise", paise(closing)}});
    // Opening balances posted to the inventory inside the range count as stock brought in.
    const int64_t stock_change = closing - opening - inventory_moves;
    const int64_t gross = direct_inc + closing - (opening + inventory_moves) - direct_exp;
    // Equals gross profit less the indirect expenses, since both use the same stock figures.
    // Returned separately because gross leaves out what is listed under profitLoss.
    const int64_t net = income_total - expense_total + stock_change;
    return {{"trading", {{"debitSide", trading_dr}, {"creditSide", trading_cr}, {"grossProfitPaise", paise(gross)}}},
            {"profitLoss", {{"debitSide", pl_dr}, {"creditSide", pl_cr}}},
            {"incomePaise", paise(income_total)},
            {"expensePaise", paise(expense_total)},
            {"netProfitPaise", paise(net)},
            {"openingStockPaise", paise(opening + inventory_moves)},
            {"closingStockPaise", paise(closing)},
            {"grossProfitPaise", paise(gross)}};
}

// Balances from the beginning up to to, closing journals included. The ledger holds purchases as
// an expense, so the inventory figure is replaced by the valued stock and the same difference is
// added to retained earnings. That keeps the two sides equal.
Json balance_sheet(Database& db, const std::string& org, int64_t to) {
    const auto b = balances(db, org, std::nullopt, to);
    const int64_t stock = stock_before(db, org, to);
    const int64_t inventory_ledger = b.count("INVENTORY") ? b.at("INVENTORY").net() : 0;
    Json assets = Json::array(), liabilities = Json::array(), equity = Json::array();
    Json s3_assets = Json::array(), s3_el = Json::array();
    int64_t asset_total = 0, liability_total = 0, equity_total = 0, unclosed = 0;
    for (const auto& a : kAccounts) {
        auto it = b.find(a.code);
        const std::string type = a.type;
        const bool party = std::string(a.code) == "AR" || std::string(a.code) == "AP";
        Balance bal = it == b.end() ? Balance{} : it->second;
        // Set even when the ledger has no INVENTORY line, as in a shop whose stock came only from
        // purchases. A negative stock is shown on the credit side.
        if (std::string(a.code) == "INVENTORY") bal = {stock > 0 ? stock : 0, stock < 0 ? -stock : 0};
        if (income(a) || expense(a)) {
            // Income and expense are gathered into one figure rather than listed: profit raises
            // it, and a year already closed adds nothing, as its closing journal brought those
            // accounts to zero.
            unclosed += -bal.net();
            continue;
        }
        // Gross sides are tested, not the net, so an account that has moved but cancelled out
        // still has a row, unlike in the trial balance.
        if (bal.debit == 0 && bal.credit == 0) continue;
        const Json row = {{"code", a.code}, {"name", a.name}, {"debitPaise", paise(bal.debit)}, {"creditPaise", paise(bal.credit)}};
        if (type == "ASSET") {
            assets.push_back(row);
            asset_total += bal.net();
            s3_assets.push_back({{"code", a.code}, {"name", a.name}, {"amountPaise", paise(bal.net())}, {"isPartyLedger", party}});
        } else {
            (type == "EQUITY" ? equity : liabilities).push_back(row);
            (type == "EQUITY" ? equity_total : liability_total) += -bal.net();
            s3_el.push_back({{"code", a.code}, {"name", a.name}, {"amountPaise", paise(-bal.net())}, {"isPartyLedger", party}});
        }
    }
    // Income less expense not yet closed, with the stock the purchases and sales moved.
    const int64_t retained = unclosed + (stock - inventory_ledger);
    s3_el.push_back({{"code", "RETAINED_EARNINGS"}, {"name", "Reserves and surplus (current year)"},
                     {"amountPaise", paise(retained)}, {"isPartyLedger", false}});
    return {{"scheduleIII", {{"equityAndLiabilities", s3_el}, {"assets", s3_assets}}},
            {"assets", assets},
            {"liabilities", liabilities},
            {"equity", equity},
            {"assetPaise", paise(asset_total)},
            {"liabilityPaise", paise(liability_total)},
            {"equityPaise", paise(equity_total)},
            {"retainedEarningsPaise", paise(retained)},
            {"balanced", asset_total == liability_total + equity_total + retained}};
}

// One account's latest lines, each with the balance after it. The balance is debit less credit, so
// money owed to suppliers shows as a negative figure.
Json ledger_lines(Database& db, const std::string& org, const std::string& code, std::optional<int64_t> from, int64_t to) {
    int64_t running = 0;
    // The balance brought forward from before the range. Without a start there is nothing earlier
    // to bring.
    if (from)
        running = db.row("SELECT COALESCE(SUM(debit_paise - credit_paise), 0) FROM books_lines WHERE org_id = ? AND code = ? "
                         "AND entry_ms < ?",
                         {org, code, *from})
                      ->integer(0);
    Json lines = Json::array();
    // Lines of the same moment are ordered by row id, the order they were stored in, so the
    // running balance comes out the same on each read.
    for (const auto& row : db.rows("SELECT l.rowid, l.entry_ms, j.narration, l.debit_paise - l.credit_paise FROM books_lines l "
                                   "JOIN books_journals j ON j.id = l.journal_id WHERE l.org_id = ? AND l.code = ? AND "
                                   "l.entry_ms >= ? AND l.entry_ms < ? ORDER BY l.entry_ms, l.rowid",
                                   {org, code, from.value_or(INT64_MIN), to})) {
        running += row.integer(3);
        lines.push_back({{"id", row.text(0)}, {"date", sync_iso_time(row.integer(1))}, {"narration", row.text(2)},
                         {"balancePaise", paise(running)}});
    }
    // The page shows the latest lines.
    if (lines.size() > 20) lines.erase(lines.begin(), lines.end() - 20);
    return {{"lines", lines}};
}

// Sums the stored lines again by journal instead of relying on the check made before they were
// written. Failed postings are counted whatever their date, while the journals are limited by to.
Json integrity(Database& db, const std::string& org, int64_t to) {
    const auto bad = db.row("SELECT COUNT(*) FROM (SELECT journal_id FROM books_lines WHERE org_id = ? AND entry_ms < ? "
                            "GROUP BY journal_id HAVING SUM(debit_paise) <> SUM(credit_paise))",
                            {org, to})
                         ->integer(0);
    const auto failed = db.row("SELECT COUNT(*) FROM books_failed WHERE org_id = ? AND dismissed = 0", {org})->integer(0);
    // Each check carries ok and a sentence for the page; allOk needs both. Dismissed failures do
    // not count against it.
    Json checks = Json::array({
        {{"id", "journals-balanced"}, {"ok", bad == 0}, {"label", "Journals balanced"},
         {"detail", bad == 0 ? "Every journal has debit = credit" : std::to_string(bad) + " journal(s) out of balance"}},
        {{"id", "failed-postings"}, {"ok", failed == 0}, {"label", "Failed postings"},
         {"detail", failed == 0 ? "None" : std::to_string(failed) + " document(s) could not be posted"}},
    });
    return {{"allOk", bad == 0 && failed == 0}, {"checks", checks}};
}

// ---- periods (GST month MMYYYY or key YYYY-MM) ----

std::optional<std::pair<int, int>> year_month(const std::string& text) {
    static const std::regex six("^(\\d{2})(\\d{4})$"), key("^(\\d{4})-(\\d{2})$");
    std::smatch m;
    int y = 0, mo = 0;
    if (std::regex_match(text, m, six)) {
        mo = std::stoi(m[1]);
        y = std::stoi(m[2]);
    } else if (std::regex_match(text, m, key)) {
        y = std::stoi(m[1]);
        mo = std::stoi(m[2]);
    } else {
        return std::nullopt;
    }
    if (mo < 1 || mo > 12) return std::nullopt;
    return std::make_pair(y, mo);
}

// A month as a half-open range of Indian time. April 2025 runs from 2025-03-31T18:30Z up to, but
// not including, 2025-04-30T18:30Z.
std::pair<int64_t, int64_t> month_bounds(int y, int mo) {
    const auto iso = [](int yy, int mm) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-01", yy, mm);
        return std::string(buf);
    };
    // December ends where January of the following year begins.
    const int ny = mo == 12 ? y + 1 : y, nm = mo == 12 ? 1 : mo + 1;
    return {*ist_day_ms(iso(y, mo)), *ist_day_ms(iso(ny, nm))};
}

// A missing month and an unreadable one are refused with the same error, which names the
// parameter.
std::pair<int64_t, int64_t> gst_period_bounds(Call& call, const char* name) {
    auto text = param(call, name);
    auto ym = text ? year_month(*text) : std::nullopt;
    if (!ym) throw ApiFailure{400, "VALIDATION_ERROR", std::string(name) + " must be a month"};
    return month_bounds(ym->first, ym->second);
}

// "2025-26" for any month from April 2025 to March 2026.
std::string fiscal_year_label(const std::string& key) {
    const int y = std::stoi(key.substr(0, 4)), m = std::stoi(key.substr(5, 2));
    // January to March belong to the year that began the April before: 2026-02 starts in 2025 and
    // gives 2025-26.
    const int start = m >= 4 ? y : y - 1;
    // Two digits, padded below: 2008 gives 2008-09, and the remainder turns 2099 into 2099-00.
    const int next = (start + 1) % 100;
    return std::to_string(start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

// One row per journal with the sum of its lines, newest first. The id breaks ties between journals
// of the same moment.
Json day_book(Database& db, const std::string& org, int64_t from, int64_t to) {
    Json out = Json::array();
    for (const auto& row : db.rows("SELECT j.id, j.entry_ms, j.source_type, j.narration, SUM(l.debit_paise), "
                                   "SUM(l.credit_paise) FROM books_journals j JOIN books_lines l ON l.journal_id = j.id "
                                   "WHERE j.org_id = ? AND j.entry_ms >= ? AND j.entry_ms < ? GROUP BY j.id "
                                   "ORDER BY j.entry_ms DESC, j.id DESC",
                                   {org, from, to}))
        out.push_back({{"id", row.text(0)}, {"entryDate", sync_iso_time(row.integer(1))}, {"sourceType", row.text(2)},
                       {"narration", row.text(3)}, {"totalDebitPaise", paise(row.integer(4))},
                       {"totalCreditPaise", paise(row.integer(5))}});
    return out;
}

// What each named party owes or is owed over the whole ledger. AR and AP lines without a party,
// such as those of manual journals, are not in it, so its sum can differ from the AR and AP of the
// trial balance.
Json party_ageing(Database& db, const std::string& org) {
    Json items = Json::array();
    for (const auto& row : db.rows("SELECT code, party, SUM(debit_paise - credit_paise) FROM books_lines WHERE org_id = ? "
                                   "AND code IN ('AR','AP') AND party IS NOT NULL GROUP BY code, party ORDER BY party",
                                   {org})) {
        const bool receivable = row.text(0) == "AR";
        // A debt to a supplier is a credit balance, so its sign is turned to make both kinds
        // positive. A party that is settled or has paid ahead falls out on the next line.
        const int64_t open = receivable ? row.integer(2) : -row.integer(2);
        if (open <= 0) continue;
        items.push_back({{"partyName", row.text(1)}, {"itemType", receivable ? "RECEIVABLE" : "PAYABLE"},
                         {"current", paise(open)}, {"d30", paise(0)}, {"total", paise(open)}});
    }
    return items;
}

// ---- routes ----

Reply reports(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const std::string report = param(call, "report").value_or("");
    if (report == "trial-balance") {
        auto [from, to] = range_of(call, true);
        return Reply::data(trial_balance(db, org, from, to));
    }
    if (report == "pnl") {
        auto [from, to] = range_of(call, true);
        return Reply::data(pnl(db, org, from, to));
    }
    if (report == "balance-sheet") return Reply::data(balance_sheet(db, org, range_of(call, false).second));
    if (report == "integrity") return Reply::data(integrity(db, org, range_of(call, false).second));
    if (report == "ledger") {
        const std::string code = lower_text(param(call, "code").value_or(""));
        std::string upper = code;
        // Codes are held in capitals and compared exactly, so the request's code is raised first:
        // cash finds CASH.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (!account_of(upper)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown account code"};
        auto [from, to] = range_of(call, true);
        return Reply::data(ledger_lines(db, org, upper, from, to));
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown report"};
}

// These reports take an Indian calendar month in gstPeriod instead of free times, except
// party-ageing, which covers the whole ledger.
Reply accounting_reports(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    const std::string report = param(call, "report").value_or("");
    if (report == "day-book") {
        auto [from, to] = gst_period_bounds(call, "gstPeriod");
        return Reply::data(day_book(db, org, from, to));
    }
    if (report == "cash-flow") {
        auto [from, to] = gst_period_bounds(call, "gstPeriod");
        int64_t in = 0, out = 0;
        // Gross debits and credits of cash and bank together. A transfer of 50000 between them
        // adds 50000 to both inflow and outflow and leaves the net as it was.
        for (const auto& [code, bal] : balances(db, org, from, to))
            if (code == "CASH" || code == "BANK") {
                in += bal.debit;
                out += bal.credit;
            }
        return Reply::data({{"inflowPaise", paise(in)}, {"outflowPaise", paise(out)}, {"netPaise", paise(in - out)}});
    }
    if (report == "comparative-pnl") {
        auto [from, to] = gst_period_bounds(call, "gstPeriod");
        const int64_t prior_from = from - (to - from);
        const int64_t current = std::stoll(pnl(db, org, from, to)["netProfitPaise"].get<std::string>());
        const int64_t prior = std::stoll(pnl(db, org, prior_from, from)["netProfitPaise"].get<std::string>());
        Json answer = {{"current", {{"netProfitPaise", paise(current)}}}, {"prior", {{"netProfitPaise", paise(prior)}}},
                       {"variancePaise", paise(current - prior)}};
        // Rounded to two decimals: 12000 against 9000 is 3000 × 10000 ÷ 9000 = 3333.3, so 33.33.
        // Dividing by the size of the prior figure keeps the sign of the change when the prior was
        // a loss. With a prior of zero there is no percentage and the field is left out.
        if (prior != 0) answer["variancePercent"] = std::llround(static_cast<double>(current - prior) * 10000.0 / std::llabs(prior)) / 100.0;
        return Reply::data(answer);
    }
    if (report == "party-ageing") return Reply::data(party_ageing(db, org));
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown report"};
}

// Stores a journal written by hand, dated now. The lines are checked first, then the month, then
// the need for approval, so a request held for approval is already a balanced journal.
Reply post_journal(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    const Json& body = call.body();
    const std::string narration = field_text(body, "narration").value_or("");
    if (narration.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Narration is required"};
    const Json& given = member(body, "lines");
    if (!given.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", "lines must be a list"};
    std::vector<Line> lines;
    for (const auto& l : given) {
        std::string code = field_text(l, "code").value_or("");
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
        // An absent, null or empty amount is 0, since a line fills just one side. Anything else
        // must scale to whole paise: 12.345 rupees becomes 1235.
        const auto read = [&](const char* key) -> int64_t {
            const Json& v = member(l, key);
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return 0;
            auto scaled = scaled_half_up(v, 2);
            if (!scaled) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be an amount"};
            return *scaled;
        };
        lines.push_back({code, read("debitRupees"), read("creditRupees"), ""});
    }
    if (auto fault = journal_fault(lines)) throw ApiFailure{400, "BUSINESS_RULE", *fault};
    const int64_t now = call.service.now_ms();
    const std::string status = period_status(call.db(), caller.org.org_id, period_key_of(now));
    // A soft lock is enough to refuse a manual journal.
    if (status != "OPEN") throw ApiFailure{400, "BUSINESS_RULE", "Period " + period_key_of(now) + " is locked"};
    // When a request comes back, nothing has been stored in the ledger; the answer is 202 with the
    // request's id. Otherwise the journal is posted straight away.
    if (auto request = books_hold_for_approval(call.db(), caller.org.org_id, caller.org.who.user_id, narration, lines, now))
        return Reply::data({{"id", std::to_string(*request)}, {"status", "PENDING_APPROVAL"},
                            {"approvalRequestId", std::to_string(*request)}},
                           202);
    // A manual journal has no document, so an identifier is made up for the unique key. The time
    // alone could repeat within a millisecond; the count of journals has grown by then and tells
    // the two apart.
    const int64_t id = store_journal(call.db(), caller.org.org_id, "MANUAL", "manual-" + std::to_string(now) + "-" +
                                         std::to_string(call.db().row("SELECT COUNT(*) FROM books_journals")->integer(0)),
                                     now, narration, lines, now);
    return Reply::data({{"id", std::to_string(id)}, {"status", "POSTED"}}, 201);
}

// The state of both queues: documents still waiting in sync_pushed and those that failed. The
// pending list stops at the oldest 100, while the counts by kind cover every waiting row of those
// three kinds.
Json posting_queue(Database& db, const std::string& org) {
    const auto count = [&](const char* kind) {
        return db.row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0 AND kind = ?", {org, kind})->integer(0);
    };
    const int64_t sales = count("sale.create"), purchases = count("purchase.create"), expenses = count("expense.create");
    Json pending = Json::array(), failed = Json::array();
    for (const auto& row : db.rows("SELECT client_id, kind, first_ms FROM sync_pushed WHERE org_id = ? AND posted = 0 "
                                   "ORDER BY first_ms LIMIT 100",
                                   {org}))
        pending.push_back({{"id", row.text(0)}, {"kind", row.text(1)}, {"status", "PENDING"}, {"attempts", 0},
                           {"createdAt", sync_iso_time(row.integer(2))}});
    // The id joins type and source with a colon, and the retry and dismiss actions split it at the
    // same mark.
    for (const auto& row : db.rows("SELECT source_type || ':' || source_id, source_type, reason, created_ms FROM books_failed "
                                   "WHERE org_id = ? AND dismissed = 0 ORDER BY created_ms",
                                   {org}))
        failed.push_back({{"id", row.text(0)}, {"kind", row.text(1)}, {"lastError", row.text(2)},
                          {"createdAt", sync_iso_time(row.integer(3))}});
    return {{"pendingServerOutbox", pending.size()},
            {"failedServerOutbox", failed.size()},
            {"unpostedTotal", sales + purchases + expenses},
            {"pendingApprovals", books_pending_approvals(db, org)},
            {"unpostedSources", {{"unpostedSales", sales}, {"unpostedPurchases", purchases}, {"unpostedExpenses", expenses}}},
            {"outboxPending", pending},
            {"outboxFailed", failed}};
}

Reply get_posting_queue(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    return Reply::data(posting_queue(call.db(), caller.org.org_id));
}

// Uses require_shop instead of books_caller so that nothing is posted before the action starts;
// otherwise the counts taken for sync-unposted would already include the new journals. The tables
// must then be made here.
Reply post_posting_queue(Call& call) {
    const ShopCaller caller = require_shop(call, Need::BooksPost);
    Database& db = call.db();
    const std::string& org = caller.org.org_id;
    ensure_books_schema(db);
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    const int64_t now = call.service.now_ms();
    if (action == "sync-unposted") {
        // Counts journals of one type. It is called before and after the run, and the difference
        // is what the run posted.
        const auto before = [&](const char* type) {
            return db.row("SELECT COUNT(*) FROM books_journals WHERE org_id = ? AND source_type = ?", {org, type})->integer(0);
        };
        const int64_t s = before("SALE"), p = before("PURCHASE"), e = before("EXPENSE");
        const int64_t failed_before = db.row("SELECT COUNT(*) FROM books_failed WHERE org_id = ?", {org})->integer(0);
        // Marking rows as posted takes them out of the waiting set, and this is what lets
        // post_documents pick them up. A caller tied to a branch releases that branch's rows and
        // those with no branch.
        if (caller.branch)
            db.run("UPDATE sync_pushed SET posted = 1 WHERE org_id = ? AND posted = 0 AND (branch_id IS NULL OR branch_id = ?)",
                   {org, *caller.branch});
        else
            db.run("UPDATE sync_pushed SET posted = 1 WHERE org_id = ? AND posted = 0", {org});
        post_documents(db, org, now);
        Json errors = Json::array();
        // New failures carry the latest time and sort last, so passing over as many rows as there
        // were before leaves those of this run. SQLite needs a LIMIT before OFFSET, and -1 means
        // no limit.
        for (const auto& row : db.rows("SELECT source_type, source_id, reason FROM books_failed WHERE org_id = ? "
                                       "ORDER BY created_ms LIMIT -1 OFFSET ?",
                                       {org, failed_before}))
            errors.push_back(row.text(0) + " " + row.text(1) + ": " + row.text(2));
        return Reply::data({{"salesPosted", before("SALE") - s},
                            {"purchasesPosted", before("PURCHASE") - p},
                            {"expensesPosted", before("EXPENSE") - e},
                            {"errors", errors}});
    }
    const std::string outbox = field_text(body, "outboxId").value_or("");
    // The first colon is the divider. The source types contain none, so an id that has colons of
    // its own stays whole.
    const auto colon = outbox.find(':');
    if ((action != "retry" && action != "dismiss") || colon == std::string::npos)
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown posting-queue action"};
    const std::string type = outbox.substr(0, colon), id = outbox.substr(colon + 1);
    if (action == "dismiss") {
        if (field_text(body, "reason").value_or("").size() < 3)
            throw ApiFailure{400, "VALIDATION_ERROR", "Give a reason of three characters or more"};
        // The row is kept, only marked: it leaves the lists and counts but still tells
        // post_documents that the document is done, so it is not tried again.
        if (!db.run("UPDATE books_failed SET dismissed = 1 WHERE org_id = ? AND source_type = ? AND source_id = ?", {org, type, id}))
            throw ApiFailure{404, "NOT_FOUND", "Posting item not found"};
    } else {
        // Deleting the row is what makes a retry possible, as the document is then no longer done.
        // It is built afresh from its present contents; if it fails again, a new row with the new
        // reason appears. Dismissed items cannot be retried.
        if (!db.run("DELETE FROM books_failed WHERE org_id = ? AND source_type = ? AND source_id = ? AND dismissed = 0",
                    {org, type, id}))
            throw ApiFailure{404, "NOT_FOUND", "Posting item not found"};
        post_documents(db, org, now);
    }
    return Reply::data(posting_queue(db, org));
}

// Lists months that have lines, months with a lock and the current month, newest first. The set
// removes repeats, and YYYY-MM sorts by time as plain text, so walking it backwards is enough.
Reply get_periods(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    std::set<std::string> keys;
    // The month is worked out here and not in the query, so that the Indian-time rule stays in
    // period_key_of.
    for (const auto& row : db.rows("SELECT DISTINCT entry_ms FROM books_lines WHERE org_id = ?", {caller.org.org_id}))
        keys.insert(period_key_of(row.integer(0)));
    for (const auto& row : db.rows("SELECT period_key FROM books_periods WHERE org_id = ?", {caller.org.org_id}))
        keys.insert(row.text(0));
    keys.insert(period_key_of(call.service.now_ms()));
    Json out = Json::array();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        out.push_back({{"periodKey", *it}, {"fiscalYearLabel", fiscal_year_label(*it)},
                       {"status", period_status(db, caller.org.org_id, *it)}});
    return Reply::data(out);
}

// Sets a month's lock. It may go from open to soft to hard, but a hard lock is final on this
// route: even a repeated request is refused.
Reply lock_period(Call& call) {
    const ShopCaller caller = require_shop(call, Need::BooksLock);
    ensure_books_schema(call.db());
    const Json& body = call.body();
    const std::string key = field_text(body, "periodKey").value_or("");
    const std::string kind = field_text(body, "lockKind").value_or("");
    static const std::regex key_form("^\\d{4}-(0[1-9]|1[0-2])$");
    // The form is strict, since the key is later compared as text with what period_key_of writes;
    // 2025-4 would lock a month that nothing matches.
    if (!std::regex_match(key, key_form)) throw ApiFailure{400, "VALIDATION_ERROR", "periodKey must be YYYY-MM"};
    if (kind != "SOFT" && kind != "HARD") throw ApiFailure{400, "VALIDATION_ERROR", "lockKind must be SOFT or HARD"};
    const std::string current = period_status(call.db(), caller.org.org_id, key);
    if (current == "HARD_LOCKED") throw ApiFailure{400, "BUSINESS_RULE", "Period " + key + " is already hard-locked"};
    call.db().run("INSERT OR REPLACE INTO books_periods(org_id, period_key, status) VALUES(?,?,?)",
                  {caller.org.org_id, key, kind == "HARD" ? "HARD_LOCKED" : "SOFT_LOCKED"});
    return Reply::data({{"periodKey", key}, {"status", kind == "HARD" ? "HARD_LOCKED" : "SOFT_LOCKED"}});
}

// The same failures as the posting queue, worded as tasks. The id has the form that the retry and
// dismiss actions take.
Reply fix_queue(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Json items = Json::array();
    for (const auto& row : call.db().rows("SELECT source_type, source_id, reason FROM books_failed WHERE org_id = ? AND "
                                          "dismissed = 0 ORDER BY created_ms",
                                          {caller.org.org_id}))
        items.push_back({{"id", row.text(0) + ":" + row.text(1)}, {"title", "Could not post " + lower_text(row.text(0))},
                         {"severity", "blocker"}, {"detail", row.text(2)},
                         {"actionHref", "/books?area=accounts&section=posting-queue"}, {"actionLabel", "Open posting queue"}});
    return Reply::data({{"items", items}, {"count", items.size()}});
}

// A month is ready when nothing has failed, nothing waits and its trial balance meets. The first
// two counts cover the whole shop, so a failed bill of another month blocks this one too. It posts
// nothing itself; callers do that first if they need fresh figures.
Json close_state(Database& db, const std::string& org, int64_t from, int64_t to) {
    const int64_t failed = db.row("SELECT COUNT(*) FROM books_failed WHERE org_id = ? AND dismissed = 0", {org})->integer(0);
    const int64_t waiting = db.row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0", {org})->integer(0);
    const bool balanced = trial_balance(db, org, from, to)["balanced"].get<bool>();
    const auto step = [](const char* id, const char* label, bool done, const std::string& detail) {
        return Json{{"id", id}, {"label", label}, {"detail", detail}, {"status", done ? "done" : "blocked"}};
    };
    Json steps = Json::array({
        step("fix", "Fix problems", failed == 0, failed == 0 ? "Nothing to fix" : std::to_string(failed) + " item(s) to fix"),
        step("post", "Post shop bills", waiting == 0,
             waiting == 0 ? "Every bill is in the ledger" : std::to_string(waiting) + " document(s) waiting"),
        step("check", "Books check", balanced, balanced ? "Debits equal credits" : "Trial balance out of balance"),
    });
    return {{"readyForReview", failed == 0 && waiting == 0 && balanced}, {"steps", steps}};
}

// Posts through books_caller first, so documents that could still be posted are in the ledger
// before the steps are judged.
Reply monthly_close(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    auto [from, to] = gst_period_bounds(call, "period");
    return Reply::data(close_state(call.db(), caller.org.org_id, from, to));
}

}  // namespace

// The entry for routes that read or write the ledger: it settles who is calling, then brings the
// books up to date for that shop. It also makes the tables, through post_documents, which the
// handlers rely on.
ShopCaller books_caller(Call& call, Need need) {
    ShopCaller caller = require_shop(call, need);
    post_documents(call.db(), caller.org.org_id, call.service.now_ms());
    return caller;
}

// Finds a journal by its source, or nothing. The tables are ensured here because a caller may come
// before any books route has run.
std::optional<int64_t> books_journal_of(Database& db, const std::string& org, const std::string& source_type,
                                        const std::string& source_id) {
    ensure_books_schema(db);
    auto row = db.row("SELECT id FROM books_journals WHERE org_id = ? AND source_type = ? AND source_id = ?",
                      {org, source_type, source_id});
    if (!row) return std::nullopt;
    return row->integer(0);
}

int64_t post_books_journal(Database& db, const std::string& org, const std::string& source_type,
                           const std::string& source_id, int64_t entry_ms, const std::string& narration,
                           const std::vector<BooksLine>& lines, int64_t now_ms) {
    // Makes the call repeatable: a source already posted gives back its id, before the lines and
    // the lock are looked at. A repeat therefore succeeds even after the month was locked, and its
    // lines are not compared with those stored.
    if (auto earlier = books_journal_of(db, org, source_type, source_id)) return *earlier;
    if (auto fault = journal_fault(lines)) throw ApiFailure{400, "BUSINESS_RULE", *fault};
    const std::string key = period_key_of(entry_ms);
    // Stricter than the posting of documents, which a soft lock lets through; here either lock
    // refuses.
    if (period_status(db, org, key) != "OPEN") throw ApiFailure{400, "BUSINESS_RULE", "Period " + key + " is locked"};
    return store_journal(db, org, source_type, source_id, entry_ms, narration, lines, now_ms);
}

std::string books_period_key(int64_t ms) { return period_key_of(ms); }

// Accepts the MMYYYY form as well, through year_month. Both ends are in milliseconds, with the
// second one excluded.
std::pair<int64_t, int64_t> books_month_bounds(const std::string& period_key) {
    auto ym = year_month(period_key);
    if (!ym) throw ApiFailure{400, "VALIDATION_ERROR", "periodKey must be YYYY-MM"};
    return month_bounds(ym->first, ym->second);
}

std::optional<int64_t> books_day_ms(const std::string& day) { return ist_day_ms(day); }

// For callers that want the ledger current without going through a route's caller check;
// books_statement itself does not post.
void post_books_documents(Database& db, const std::string& org_id, int64_t now_ms) { post_documents(db, org_id, now_ms); }

// The statements by name for code outside this file. It neither posts documents nor makes the
// tables, so post_books_documents has to run first for up-to-date figures. The code argument
// matters to the ledger alone and must already be in capitals.
Json books_statement(Database& db, const std::string& org, const std::string& report, std::optional<int64_t> from,
                     int64_t to, const std::string& code) {
    if (report == "trial-balance") return trial_balance(db, org, from, to);
    if (report == "pnl") return pnl(db, org, from, to);
    if (report == "balance-sheet") return balance_sheet(db, org, to);
    if (report == "day-book") return day_book(db, org, from.value_or(INT64_MIN), to);
    if (report == "party-ageing") return party_ageing(db, org);
    if (report == "ledger") {
        if (!account_of(code)) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown account code"};
        return ledger_lines(db, org, code, from, to);
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown report"};
}

// Unknown codes give empty text, not an error.
std::string books_account_name(const std::string& code) {
    const Account* a = account_of(code);
    return a ? a->name : "";
}

Json books_close_state(Database& db, const std::string& org, int64_t from, int64_t to) {
    return close_state(db, org, from, to);
}

// Makes the tables before the lookup, so a shop that has never opened its books gets OPEN.
std::string books_period_status(Database& db, const std::string& org, const std::string& key) {
    ensure_books_schema(db);
    return period_status(db, org, key);
}

std::string books_money_text(int64_t paise) { return money_text(paise); }

std::string books_fiscal_year_label(const std::string& period_key) { return fiscal_year_label(period_key); }

// Stores a year's closing journal under the source type YEAR_CLOSE, the word by which balances
// leaves it out of movements. No period status is read here, unlike in post_books_journal, so it
// can be stored in a month that is already locked. A second call for the same source returns the
// first journal.
int64_t books_store_closing_journal(Database& db, const std::string& org, const std::string& source_id, int64_t entry_ms,
                                    const std::string& narration, const std::vector<BooksLine>& lines, int64_t now_ms) {
    ensure_books_schema(db);
    if (auto earlier = books_journal_of(db, org, "YEAR_CLOSE", source_id)) return *earlier;
    if (auto fault = journal_fault(lines)) throw ApiFailure{400, "BUSINESS_RULE", *fault};
    return store_journal(db, org, "YEAR_CLOSE", source_id, entry_ms, narration, lines, now_ms);
}

// Pairs of code and type in the order of the chart, so a caller can tell income and expense
// accounts apart without a list of its own.
std::vector<std::pair<std::string, std::string>> books_account_types() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& a : kAccounts) out.emplace_back(a.code, a.type);
    return out;
}

// Binds paths to handlers. Most GET handlers here post outstanding documents as they run, so they
// need a database they can write to.
void add_shop_books_routes(Router& router) {
    router.add("GET", "/api/v1/books/reports", reports);
    router.add("GET", "/api/v1/accounting/reports", accounting_reports);
    router.add("POST", "/api/v1/books/journals", post_journal);
    router.add("GET", "/api/v1/books/posting-queue", get_posting_queue);
    router.add("POST", "/api/v1/books/posting-queue", post_posting_queue);
    router.add("GET", "/api/v1/accounting/periods", get_periods);
    router.add("POST", "/api/v1/accounting/periods", lock_period);
    router.add("GET", "/api/v1/books/fix-queue", fix_queue);
    router.add("GET", "/api/v1/books/monthly-close", monthly_close);
}

}  // namespace kx::cloud::shop
