// The books' subledgers over the general ledger: party ledgers with their bill-wise open items
// and manual payments, and bank statements matched to the BANK ledger's lines. Every figure is
// read from, or posted to, the ledger in whole paise.
#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

// Days here are fixed blocks of 86,400,000 ms; due dates, days overdue and the match window are
// all counted in them.
constexpr int64_t kDayMs = 86'400'000;
// Bills carry no due date of their own, so each falls due this many days after its entry. Both the
// party summary and the party ledger use it, which keeps their overdue days and due dates in step.
constexpr int64_t kDueDays = 30;
// The gap is compared in milliseconds and a gap of exactly three days still matches, since only a
// larger one is skipped.
constexpr int64_t kMatchWindowMs = 3 * kDayMs;
// Stands in for a missing lower bound, so one SQL text serves both the bounded and the unbounded
// search. Its partner kNoEnd does the same for the upper bound, which the queries compare with a
// strict less-than.
constexpr int64_t kNoStart = INT64_MIN;
constexpr int64_t kNoEnd = INT64_MAX;

// The keys carry rules the handlers lean on. A payment journal can be allocated to one bill only,
// though a bill may have many payments. A BANK journal line can be matched once, while a statement
// line may hold several matches, which is what makes a split possible. The UNIQUE on sessions
// gives one session per account and month. IF NOT EXISTS leaves an existing table as it is, so
// editing a column here does not change databases that already have the table.
constexpr const char* kSubledgerSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_allocations(
  org_id TEXT NOT NULL, item_journal_id INTEGER NOT NULL, payment_journal_id INTEGER NOT NULL,
  amount_paise INTEGER NOT NULL, PRIMARY KEY(org_id, payment_journal_id));
CREATE TABLE IF NOT EXISTS books_bank_accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, name TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_bank_lines(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, account_id INTEGER NOT NULL, txn_ms INTEGER NOT NULL,
  narration TEXT NOT NULL, amount_paise INTEGER NOT NULL, balance_paise INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_bank_matches(
  org_id TEXT NOT NULL, statement_line_id INTEGER NOT NULL, journal_line_id INTEGER NOT NULL,
  PRIMARY KEY(org_id, journal_line_id));
CREATE TABLE IF NOT EXISTS books_bank_sessions(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, account_id INTEGER NOT NULL, period_key TEXT NOT NULL,
  status TEXT NOT NULL, UNIQUE(org_id, account_id, period_key));
)SQL";

// Each handler calls this before its first query on these tables, as nothing else in the file
// creates them. Running it again is harmless because every statement is conditional.
void ensure_schema(Database& db) { db.exec(kSubledgerSchema); }

// Amounts go out as text, so a value beyond 2^53 stays exact for JSON readers that hold numbers as
// doubles. Code that takes an amount back out of such JSON has to parse it, as session_view and
// split_suggestions do.
Json paise(int64_t v) { return std::to_string(v); }

// Writes two lowercase digits per byte, so "AB" becomes "4142". The loop variable must be
// unsigned: with a signed char, a UTF-8 byte above 127 would turn negative and index outside the
// digit table.
std::string hex_of(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The inverse of hex_of, and as strict as its output: an odd length, an uppercase digit or any
// other character gives nullopt rather than a partly decoded name. An empty text decodes to an
// empty name, which read_party_id rules out by its length check.
std::optional<std::string> unhex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Accepts a JSON integer or a string of digits with an optional minus, the form paise() writes.
// The limit of 15 digits keeps stoll inside int64, so it cannot throw out of range. A fraction
// such as 12.5 is refused, not rounded. The sign is let through, so callers that need a positive
// amount check it themselves.
int64_t body_paise(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string() && std::regex_match(v.get<std::string>(), std::regex("^-?\\d{1,15}$"))) return std::stoll(v.get<std::string>());
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be whole paise"};
}

// Moves the instant forward by five and a half hours before cutting the text to its date part, so
// a moment late in the unshifted day is shown under the next date.
std::string iso_day(int64_t ms) { return sync_iso_time(ms + 19'800'000).substr(0, 10); }

// ---- parties ----

enum class Role { Supplier, Customer };

// Holds what differs between the two kinds of party, so that one set of queries serves both.
// Multiplying debit minus credit by owed_sign makes a bill positive and a settlement negative on
// either side: a purchase credited 10,000 to AP gives -10,000 * -1 = 10,000 owed.
struct PartyRole {
    Role role;
    const char* name;   // SUPPLIER or CUSTOMER
    const char* code;   // the control account
    const char* item_source;
    int owed_sign;      // +1: the party owes on debit (a customer); −1: the shop owes on credit
};

const PartyRole kSupplier{Role::Supplier, "SUPPLIER", "AP", "PURCHASE", -1};
const PartyRole kCustomer{Role::Customer, "CUSTOMER", "AR", "SALE", 1};

// Returns a reference to one of the two constants above, which live as long as the program, so
// callers may keep it. The match is exact and case-sensitive.
const PartyRole& role_of(const std::string& text) {
    if (text == "SUPPLIER") return kSupplier;
    if (text == "CUSTOMER") return kCustomer;
    throw ApiFailure{400, "VALIDATION_ERROR", "role must be SUPPLIER or CUSTOMER"};
}

// A party is known only by its name in the ledger, so the id is the name itself in hex behind a
// role prefix: supplier "AB" is "s-4142". Hex keeps spaces, slashes and non-ASCII letters out of
// the URL. The routes take 400 characters for the id, which leaves room for a name of 199 bytes.
std::string party_id(const PartyRole& r, const std::string& name) {
    return std::string(r.role == Role::Supplier ? "s-" : "c-") + hex_of(name);
}

// Undoes party_id. It checks only the form of the id, not that the party has any entries; a
// well-formed id for an unknown name leads to an empty book with a zero balance. A bare prefix is
// refused by the size check, and bad hex falls through to the same 404.
std::pair<const PartyRole*, std::string> read_party_id(const std::string& id) {
    if (id.size() > 2 && (id.rfind("s-", 0) == 0 || id.rfind("c-", 0) == 0))
        if (auto name = unhex(id.substr(2))) return {id[0] == 's' ? &kSupplier : &kCustomer, *name};
    throw ApiFailure{404, "NOT_FOUND", "Party not found"};
}

// Finds the first supplier or customer document whose name equals the ledger's party name exactly,
// since the name is the only link between the two. The number sits under a different key for each
// role. A missing document and a missing number both give an empty string, which the callers send
// as null.
std::string party_gstin(Database& db, const std::string& org, const PartyRole& r, const std::string& name) {
    for (const auto& d : docs(db, org, r.role == Role::Supplier ? "suppliers" : "customers"))
        if (field_text(d, "name") == std::optional<std::string>(name)) {
            auto g = field_text(d, r.role == Role::Supplier ? "gstNumber" : "gstin");
            return g.value_or("");
        }
    return "";
}

// One journal that raised the party's debt. The amount stays as posted, while the balance starts
// equal to it and is lowered as settlements are applied; item_status compares the two.
struct OpenItem {
    int64_t journal_id = 0;
    int64_t entry_ms = 0;
    int64_t amount = 0;
    int64_t balance = 0;
};

struct PartyBook {
    int64_t balance = 0;  // on the party's own side: what the customer owes, what the shop owes the supplier
    std::vector<OpenItem> items;
};

// The party's bills with what is still open on each: a payment recorded against a bill settles
// that bill; other settlements (udhaar payments, returns) settle the oldest bills first.
PartyBook party_book(Database& db, const std::string& org, const PartyRole& r, const std::string& name) {
    PartyBook book;
    int64_t settled_elsewhere = 0;
    std::set<int64_t> allocated_payments;
    // These payments must be known before the ledger is read. Their journals also appear among the
    // party's lines, and without this set each would be counted twice: once against its own bill
    // and again in the oldest-first pool.
    for (const auto& row : db.rows("SELECT payment_journal_id FROM books_allocations WHERE org_id = ?", {org}))
        allocated_payments.insert(row.integer(0));
    // Lines are summed per journal, so a journal that touches the party more than once counts by
    // its net effect. The ordering by date and then journal id is what makes the later pass settle
    // the oldest bill first.
    for (const auto& row : db.rows("SELECT l.journal_id, MIN(l.entry_ms), SUM(l.debit_paise - l.credit_paise) FROM books_lines l "
                                   "WHERE l.org_id = ? AND l.code = ? AND l.party = ? GROUP BY l.journal_id "
                                   "ORDER BY MIN(l.entry_ms), l.journal_id",
                                   {org, r.code, name})) {
        const int64_t owed = row.integer(2) * r.owed_sign;
        book.balance += owed;
        if (owed > 0) book.items.push_back({row.integer(0), row.integer(1), owed, owed});
        else if (!allocated_payments.count(row.integer(0))) settled_elsewhere += -owed;
    }
    // The map points into book.items, so no item may be added or removed while it is in use; a
    // growing vector would move its elements and leave the pointers dangling.
    std::map<int64_t, OpenItem*> by_id;
    for (auto& item : book.items) by_id[item.journal_id] = &item;
    // The query returns the allocations of all the organization's parties. Those for other
    // parties' bills are dropped by the lookup, as by_id holds only this party's.
    for (const auto& row : db.rows("SELECT item_journal_id, amount_paise FROM books_allocations WHERE org_id = ?", {org})) {
        auto it = by_id.find(row.integer(0));
        if (it != by_id.end()) it->second->balance -= row.integer(1);
    }
    for (auto& item : book.items) {
        const int64_t take = std::min(item.balance, settled_elsewhere);
        // Skips bills that are already settled and ends the effect of the pass once the pool is
        // empty. A negative balance must not reach the subtraction, where it would raise both the
        // bill and the pool. If the pool outlasts the bills, the excess shows only in
        // book.balance: a single bill of 100 with 150 paid gives -50.
        if (take <= 0) continue;
        item.balance -= take;
        settled_elsewhere -= take;
    }
    return book;
}

// Tests for settled first, so a bill at or below zero never reads as partial. An untouched bill is
// OPEN, and anything between zero and the full amount is PARTIAL.
std::string item_status(const OpenItem& item) {
    if (item.balance <= 0) return "SETTLED";
    return item.balance == item.amount ? "OPEN" : "PARTIAL";
}

// Lists the parties found in the control account's own lines, not the supplier or customer
// documents, so a party without entries does not appear. A fresh book is built for each name,
// which means the query work grows with the number of parties.
Reply parties_summary(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const PartyRole& r = role_of(param(call, "role").value_or("SUPPLIER"));
    const int64_t now = call.service.now_ms();
    Json out = Json::array();
    for (const auto& row : db.rows("SELECT DISTINCT party FROM books_lines WHERE org_id = ? AND code = ? AND party IS NOT NULL "
                                   "ORDER BY party",
                                   {org, r.code})) {
        const std::string name = row.text(0);
        const PartyBook book = party_book(db, org, r, name);
        int64_t overdue = 0, open = 0;
        for (const auto& item : book.items) {
            if (item.balance <= 0) continue;
            ++open;
            // The division drops part days and is negative before the due date, and the maximum
            // with 0 hides such values. A bill 42 days and 5 hours old is 12 days overdue; one of
            // 30 and a half days still counts as 0. The result for the party is that of its latest
            // bill still open past its due date, counted from the longest delay.
            const int64_t late = (now - (item.entry_ms + kDueDays * kDayMs)) / kDayMs;
            overdue = std::max(overdue, late);
        }
        const std::string gstin = party_gstin(db, org, r, name);
        out.push_back({{"partyId", party_id(r, name)}, {"displayName", name}, {"gstin", gstin.empty() ? Json() : Json(gstin)},
                       {"balancePaise", paise(book.balance)}, {"overdueDays", overdue}, {"openItemCount", open}});
    }
    return Reply::data(out);
}

Reply party_ledger(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const auto [role, name] = read_party_id(call.params.at(0));
    const PartyBook book = party_book(db, org, *role, name);
    Json items = Json::array(), lines = Json::array();
    for (const auto& item : book.items)
        items.push_back({{"id", std::to_string(item.journal_id)}, {"documentDate", iso_day(item.entry_ms)},
                         {"dueDate", iso_day(item.entry_ms + kDueDays * kDayMs)}, {"amountPaise", paise(item.amount)},
                         {"balancePaise", paise(std::max<int64_t>(item.balance, 0))}, {"status", item_status(item)}});
    // No date range is applied, so the running balance starts from zero and the opening balance is
    // reported as zero. It adds up the same lines party_book sums, so the last line's balance
    // agrees with the party's total as long as each line has its journal.
    int64_t running = 0;
    for (const auto& row : db.rows("SELECT l.rowid, l.entry_ms, j.narration, j.source_type, j.id, l.debit_paise, l.credit_paise "
                                   "FROM books_lines l JOIN books_journals j ON j.id = l.journal_id WHERE l.org_id = ? AND "
                                   "l.code = ? AND l.party = ? ORDER BY l.entry_ms, l.rowid",
                                   {org, role->code, name})) {
        running += (row.integer(5) - row.integer(6)) * role->owed_sign;
        lines.push_back({{"id", row.text(0)}, {"date", iso_day(row.integer(1))}, {"narration", row.text(2)},
                         {"sourceType", row.text(3)}, {"voucherType", row.text(3)}, {"voucherNumber", row.text(4)},
                         {"debitPaise", paise(row.integer(5))}, {"creditPaise", paise(row.integer(6))},
                         {"balancePaise", paise(running)}});
    }
    const std::string gstin = party_gstin(db, org, *role, name);
    return Reply::data({{"party", {{"displayName", name}, {"role", role->name}, {"gstin", gstin.empty() ? Json() : Json(gstin)}}},
                        {"accountCode", role->code},
                        {"balancePaise", paise(book.balance)},
                        {"openingBalancePaise", paise(0)},
                        {"openItems", items},
                        {"lines", lines}});
}

// A payment recorded against one bill: cash moves and the bill is settled by that much, never
// by more than it still owes.
Reply party_allocate(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const auto [role, name] = read_party_id(call.params.at(0));
    const Json& body = call.body();
    const std::string source_type = field_text(body, "settlementSourceType").value_or("MANUAL_PAYMENT");
    if (source_type != "MANUAL_PAYMENT") throw ApiFailure{400, "VALIDATION_ERROR", "settlementSourceType must be MANUAL_PAYMENT"};
    const std::string source_id = field_text(body, "settlementSourceId").value_or("");
    if (source_id.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "settlementSourceId is required"};
    const int64_t amount = body_paise(body, "amountPaise");
    if (amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid amount"};
    const std::string item_text = field_text(body, "openItemId").value_or("");
    Transaction tx(db);
    if (auto earlier = books_journal_of(db, org, source_type, source_id))
        throw ApiFailure{409, "CONFLICT", "This payment is already recorded"};
    const PartyBook book = party_book(db, org, *role, name);
    // Compares ids as text, so an openItemId that is empty or not a number simply matches no bill
    // and ends in the 404, with no parsing to fail. Searching only this party's book also keeps a
    // bill of another party out of reach.
    const auto item = std::find_if(book.items.begin(), book.items.end(),
                                   [&](const OpenItem& i) { return std::to_string(i.journal_id) == item_text; });
    if (item == book.items.end()) throw ApiFailure{404, "NOT_FOUND", "Bill not found for this party"};
    if (amount > item->balance) throw ApiFailure{400, "BUSINESS_RULE", "Payment exceeds outstanding balance"};
    const int64_t now = call.service.now_ms();
    std::vector<BooksLine> lines;
    // Each line reads account, debit, credit, party. Only the control account line carries the
    // name, because party_book finds a party's entries by code and party together; money received
    // debits CASH, money paid out credits it.
    if (role->role == Role::Customer) lines = {{"CASH", amount, 0, ""}, {"AR", 0, amount, name}};
    else lines = {{"AP", amount, 0, name}, {"CASH", 0, amount, ""}};
    const std::string narration = std::string(role->role == Role::Customer ? "Payment from " : "Payment to ") + name;
    const int64_t journal = post_books_journal(db, org, source_type, source_id, now, narration, lines, now);
    // Must be committed together with the journal. The journal alone would look like a general
    // settlement and go to the oldest bill; this row both ties it to the chosen bill and takes it
    // out of the oldest-first pool.
    db.run("INSERT INTO books_allocations(org_id, item_journal_id, payment_journal_id, amount_paise) VALUES(?,?,?,?)",
           {org, item->journal_id, journal, amount});
    tx.commit();
    return Reply::data({{"journalId", std::to_string(journal)}, {"openItemId", item_text},
                        {"balancePaise", paise(item->balance - amount)}},
                       201);
}

// ---- bank ----

struct StatementRow {
    int64_t txn_ms;
    std::string narration;
    int64_t amount;
    int64_t balance;
};

// Splits one line on commas outside double quotes, with a doubled quote inside quotes standing for
// one. The line "Rent, ""May""",5 gives the cells Rent, "May" and 5. The list starts with one
// cell, so even an empty line yields a cell and callers may read cells[0].
std::vector<std::string> csv_cells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    for (auto& cell : cells) {
        // The trim removes the carriage return left on the last cell when the pasted text has
        // Windows line ends. It also makes a line of only blanks equal to an empty one, which
        // read_statement skips.
        const auto first = cell.find_first_not_of(" \t\r");
        const auto last = cell.find_last_not_of(" \t\r");
        cell = first == std::string::npos ? "" : cell.substr(first, last - first + 1);
    }
    return cells;
}

// Slashed dates are read day first, so 5/3/2024 is 5 March. The date is checked by hand before
// books_day_ms sees it: the table allows 29 days for February and the leap test then refuses 29
// February in other years, so 2024-02-29 passes and 2023-02-29 does not. Both forms are rewritten
// as zero-padded YYYY-MM-DD.
std::optional<int64_t> statement_day(const std::string& text) {
    static const std::regex iso("^(\\d{4})-(\\d{2})-(\\d{2})$"), indian("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$");
    std::smatch m;
    int y = 0, mo = 0, d = 0;
    if (std::regex_match(text, m, iso)) {
        y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
    } else if (std::regex_match(text, m, indian)) {
        d = std::stoi(m[1]), mo = std::stoi(m[2]), y = std::stoi(m[3]);
    } else {
        return std::nullopt;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || (mo == 2 && d == 29 && !leap)) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    return books_day_ms(buf);
}

// Commas are removed first, so grouped figures such as 1,25,000.50 are accepted. The pattern
// allows at most two decimals, so scaling to paise has nothing to round: that figure is 12,500,050
// paise. Empty text, currency signs and a third decimal give nullopt.
std::optional<int64_t> statement_rupees(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (!std::regex_match(text, std::regex("^[+-]?\\d+(\\.\\d{1,2})?$"))) return std::nullopt;
    return scaled_half_up(Json(text), 2);
}

// Every row of a pasted statement, or the first bad row's line and fault: one bad row refuses
// the whole statement, so no half of it is ever imported.
std::vector<StatementRow> read_statement(const std::string& csv) {
    std::vector<StatementRow> rows;
    size_t start = 0;
    int line_no = 0;
    // Without a further newline, start is set past the end, which stops the loop. A trailing
    // newline gives one last empty line, skipped below. Blank lines and the heading still raise
    // line_no, so the number in an error matches the pasted text. Lines are cut before cells are
    // parsed, so a row has to fit on one line.
    while (start <= csv.size()) {
        const size_t end = csv.find('\n', start);
        const std::string line = csv.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? csv.size() + 1 : end + 1;
        ++line_no;
        const auto cells = csv_cells(line);
        if (cells.size() == 1 && cells[0].empty()) continue;
        // A heading is accepted only until the first data row has been read; later, a line
        // starting with "date" is treated as data and fails on its date.
        if (rows.empty() && lower_text(cells[0]) == "date") continue;  // the heading
        // It always throws, which is why the code after each check can use the optional values and
        // the four cells without testing them again.
        const auto fail = [&](const std::string& why) {
            throw ApiFailure{400, "VALIDATION_ERROR", "Line " + std::to_string(line_no) + ": " + why};
        };
        if (cells.size() != 4) fail("expected Date, Narration, Amount, Balance");
        const auto day = statement_day(cells[0]);
        if (!day) fail("date must be YYYY-MM-DD or DD/MM/YYYY");
        if (cells[1].empty()) fail("narration is empty");
        const auto amount = statement_rupees(cells[2]);
        if (!amount || *amount == 0) fail("amount must be a non-zero rupee amount");
        const auto balance = statement_rupees(cells[3]);
        if (!balance) fail("balance must be a rupee amount");
        rows.push_back({*day, cells[1], *amount, *balance});
    }
    if (rows.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "The statement has no lines"};
    return rows;
}

// The digit limit keeps stoll from overflowing, and the lookup includes the organization, so an
// account of another organization gets the same 404 as one that does not exist.
int64_t account_id_of(Database& db, const std::string& org, const std::string& text) {
    if (!std::regex_match(text, std::regex("^\\d{1,15}$"))) throw ApiFailure{404, "NOT_FOUND", "Bank account not found"};
    auto row = db.row("SELECT id FROM books_bank_accounts WHERE org_id = ? AND id = ?", {org, static_cast<int64_t>(std::stoll(text))});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Bank account not found"};
    return row->integer(0);
}

Reply bank_accounts(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    Json out = Json::array();
    for (const auto& row : call.db().rows("SELECT id, name FROM books_bank_accounts WHERE org_id = ? ORDER BY id",
                                          {caller.org.org_id}))
        out.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
    return Reply::data(out);
}

Reply add_bank_account(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    ensure_schema(call.db());
    const std::string name = field_text(call.body(), "name").value_or("");
    if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the bank account's name"};
    call.db().run("INSERT INTO books_bank_accounts(org_id, name, created_ms) VALUES(?,?,?)",
                  {caller.org.org_id, name, call.service.now_ms()});
    // SQLite reports the last insert made on this connection, so no other insert may come between
    // the two statements.
    const std::string id = call.db().row("SELECT last_insert_rowid()")->text(0);
    return Reply::data({{"id", id}, {"name", name}}, 201);
}

struct JournalLine {
    int64_t id, entry_ms, amount;  // amount: debit − credit
    std::string narration;
};

// BANK ledger lines no statement line has taken yet, oldest first.
std::vector<JournalLine> unmatched_journal_lines(Database& db, const std::string& org, std::optional<std::pair<int64_t, int64_t>> within) {
    std::vector<JournalLine> out;
    for (const auto& row : db.rows("SELECT l.rowid, l.entry_ms, l.debit_paise - l.credit_paise, j.narration FROM books_lines l "
                                   "JOIN books_journals j ON j.id = l.journal_id WHERE l.org_id = ? AND l.code = 'BANK' AND "
                                   "l.rowid NOT IN (SELECT journal_line_id FROM books_bank_matches WHERE org_id = ?) AND "
                                   "l.entry_ms >= ? AND l.entry_ms < ? ORDER BY l.entry_ms, l.rowid",
                                   {org, org, within ? within->first : kNoStart, within ? within->second : kNoEnd}))
        out.push_back({row.integer(0), row.integer(1), row.integer(2), row.text(3)});
    return out;
}

// The same search from the bank's side, limited to one account. It returns rows already in the
// form the API sends, with amounts as text.
std::vector<Json> unmatched_statement_lines(Database& db, const std::string& org, int64_t account,
                                            std::optional<std::pair<int64_t, int64_t>> within) {
    std::vector<Json> out;
    for (const auto& row : db.rows("SELECT id, txn_ms, narration, amount_paise FROM books_bank_lines WHERE org_id = ? AND "
                                   "account_id = ? AND txn_ms >= ? AND txn_ms < ? AND id NOT IN (SELECT statement_line_id "
                                   "FROM books_bank_matches WHERE org_id = ?) ORDER BY txn_ms, id",
                                   {org, account, within ? within->first : kNoStart, within ? within->second : kNoEnd, org}))
        out.push_back({{"id", row.text(0)}, {"txnDate", iso_day(row.integer(1))}, {"narration", row.text(2)},
                       {"amountPaise", paise(row.integer(3))}});
    return out;
}

Reply bank_account(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const int64_t account = account_id_of(db, org, call.params.at(0));
    Json candidates = Json::array();
    // Candidates come from the organization's whole BANK ledger, whatever the account asked for,
    // since the lines are selected by code alone. The signed amount is split again into two
    // columns: -500 becomes debit 0 and credit 500.
    for (const auto& l : unmatched_journal_lines(db, org, std::nullopt))
        candidates.push_back({{"id", std::to_string(l.id)}, {"debitPaise", paise(std::max<int64_t>(l.amount, 0))},
                              {"creditPaise", paise(std::max<int64_t>(-l.amount, 0))}, {"entryDate", iso_day(l.entry_ms)},
                              {"entry", {{"narration", l.narration}}}, {"account", {{"code", "BANK"}}}});
    return Reply::data({{"unmatched", unmatched_statement_lines(db, org, account, std::nullopt)}, {"journalCandidates", candidates}});
}

// Pairs statement lines with BANK ledger lines of the same signed amount dated within three days,
// each side used once, the oldest statement line taking the oldest fitting journal line first.
int64_t auto_match(Database& db, const std::string& org, int64_t account, const std::pair<int64_t, int64_t>& month) {
    auto journal = unmatched_journal_lines(db, org, std::nullopt);
    std::vector<bool> used(journal.size(), false);
    int64_t matched = 0;
    for (const auto& row : db.rows("SELECT id, txn_ms, amount_paise FROM books_bank_lines WHERE org_id = ? AND account_id = ? "
                                   "AND txn_ms >= ? AND txn_ms < ? AND id NOT IN (SELECT statement_line_id FROM "
                                   "books_bank_matches WHERE org_id = ?) ORDER BY txn_ms, id",
                                   {org, account, month.first, month.second, org})) {
        for (size_t i = 0; i < journal.size(); ++i) {
            if (used[i] || journal[i].amount != row.integer(2)) continue;
            if (std::llabs(journal[i].entry_ms - row.integer(1)) > kMatchWindowMs) continue;
            // The journal list was read once before the loop, so a line taken here has to be
            // marked in memory. Without the flag, a second statement line of the same amount would
            // pick it again and its insert would break the primary key.
            used[i] = true;
            db.run("INSERT INTO books_bank_matches(org_id, statement_line_id, journal_line_id) VALUES(?,?,?)",
                   {org, row.integer(0), journal[i].id});
            ++matched;
            break;
        }
    }
    return matched;
}

// One route with two jobs: action=auto-match pairs lines for the given month, no action imports
// the posted csv, and any other action is refused before the body is looked at.
Reply bank_account_post(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const int64_t account = account_id_of(db, org, call.params.at(0));
    if (call.query("action") == "auto-match") {
        const auto month = books_month_bounds(param(call, "periodKey").value_or(""));
        Transaction tx(db);
        const int64_t matched = auto_match(db, org, account, month);
        tx.commit();
        return Reply::data({{"matched", matched}});
    }
    if (!call.query("action").empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown bank account action"};
    const Json& csv = member(call.body(), "csv");
    if (!csv.is_string()) throw ApiFailure{400, "VALIDATION_ERROR", "csv must be the statement's text"};
    // The statement is parsed in full before the transaction opens, so a bad row ends the request
    // with nothing written.
    const auto rows = read_statement(csv.get<std::string>());
    Transaction tx(db);
    int64_t imported = 0;
    for (const auto& r : rows) {
        // The same statement pasted twice adds nothing the second time.
        if (db.row("SELECT 1 FROM books_bank_lines WHERE org_id = ? AND account_id = ? AND txn_ms = ? AND narration = ? AND "
                   "amount_paise = ? AND balance_paise = ?",
                   {org, account, r.txn_ms, r.narration, r.amount, r.balance}))
            continue;
        db.run("INSERT INTO books_bank_lines(org_id, account_id, txn_ms, narration, amount_paise, balance_paise) "
               "VALUES(?,?,?,?,?,?)",
               {org, account, r.txn_ms, r.narration, r.amount, r.balance});
        ++imported;
    }
    tx.commit();
    return Reply::data({{"imported", imported}});
}

// Matches a statement line to one journal line, or (null) frees it.
Reply bank_line_patch(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string id = call.params.at(0);
    auto line = db.row("SELECT id, amount_paise FROM books_bank_lines WHERE org_id = ? AND id = ?", {org, id});
    if (!line) throw ApiFailure{404, "NOT_FOUND", "Statement line not found"};
    const Json& journal = member(call.body(), "journalLineId");
    Transaction tx(db);
    // The old matches go first, in all cases: a null then leaves the line free, and a line being
    // matched again to the same journal line does not collide with its own earlier match. If a
    // later check throws, the commit is not reached.
    db.run("DELETE FROM books_bank_matches WHERE org_id = ? AND statement_line_id = ?", {org, line->integer(0)});
    if (!journal.is_null()) {
        const std::string jl = id_of(journal);
        auto bank = db.row("SELECT rowid FROM books_lines WHERE org_id = ? AND code = 'BANK' AND rowid = ?", {org, jl});
        if (!bank) throw ApiFailure{404, "NOT_FOUND", "Journal line not found"};
        if (db.row("SELECT 1 FROM books_bank_matches WHERE org_id = ? AND journal_line_id = ?", {org, jl}))
            throw ApiFailure{409, "CONFLICT", "That journal line is matched to another statement line"};
        db.run("INSERT INTO books_bank_matches(org_id, statement_line_id, journal_line_id) VALUES(?,?,?)",
               {org, line->integer(0), bank->integer(0)});
    }
    tx.commit();
    return Reply::data({{"id", id}, {"journalLineId", journal}});
}

// ---- reconciliation sessions ----

struct Session {
    int64_t id, account;
    std::string period, status;
};

Session session_of(Database& db, const std::string& org, const std::string& id_text) {
    // The pattern is tested before stoll runs, so text that is not a number, or is too long for
    // int64, ends in the same 404 as an unknown id.
    auto row = std::regex_match(id_text, std::regex("^\\d{1,15}$"))
                   ? db.row("SELECT id, account_id, period_key, status FROM books_bank_sessions WHERE org_id = ? AND id = ?",
                            {org, static_cast<int64_t>(std::stoll(id_text))})
                   : std::nullopt;
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Reconciliation session not found"};
    return {row->integer(0), row->integer(1), row->text(2), row->text(3)};
}

Json session_json(const Session& s) { return {{"id", std::to_string(s.id)}, {"periodKey", s.period}, {"status", s.status}}; }

// Sets of 2 or 3 unmatched journal lines of the month whose amounts add up to the statement line.
Json split_suggestions(const std::vector<JournalLine>& journal, const std::vector<Json>& statement) {
    Json out = Json::array();
    for (const auto& line : statement) {
        const int64_t target = std::stoll(line["amountPaise"].get<std::string>());
        Json found = Json::array();
        // The search over triples grows with the cube of the list. Forty lines mean at most 9,880
        // triples for each statement line; journal lines after the fortieth are not considered.
        const size_t n = std::min<size_t>(journal.size(), 40);
        const auto alloc = [&](const JournalLine& l) {
            return Json{{"journalLineId", std::to_string(l.id)}, {"amountPaise", paise(l.amount)}};
        };
        for (size_t a = 0; a < n && found.size() < 3; ++a)
            for (size_t b = a + 1; b < n && found.size() < 3; ++b) {
                if (journal[a].amount + journal[b].amount == target) found.push_back({alloc(journal[a]), alloc(journal[b])});
                for (size_t c = b + 1; c < n && found.size() < 3; ++c)
                    if (journal[a].amount + journal[b].amount + journal[c].amount == target)
                        found.push_back({alloc(journal[a]), alloc(journal[b]), alloc(journal[c])});
            }
        if (!found.empty()) out.push_back({{"statementLineId", line["id"]}, {"suggestions", found}});
    }
    return out;
}

// Builds the session's whole picture from the current tables. The unmatched lists are limited to
// the month, while the books' balance sums the BANK ledger from its beginning to the month's end.
Json session_view(Database& db, const std::string& org, const Session& s) {
    const auto month = books_month_bounds(s.period);
    // The closing balance is the one printed on the month's last statement line. Several lines can
    // share a day, so the id decides between them, which follows the order of import.
    auto last = db.row("SELECT balance_paise FROM books_bank_lines WHERE org_id = ? AND account_id = ? AND txn_ms >= ? AND "
                       "txn_ms < ? ORDER BY txn_ms DESC, id DESC LIMIT 1",
                       {org, s.account, month.first, month.second});
    const int64_t books = db.row("SELECT COALESCE(SUM(debit_paise - credit_paise), 0) FROM books_lines WHERE org_id = ? AND "
                                 "code = 'BANK' AND entry_ms < ?",
                                 {org, month.second})
                              ->integer(0);
    const auto statement_lines = unmatched_statement_lines(db, org, s.account, month);
    const auto journal = unmatched_journal_lines(db, org, month);
    int64_t unmatched_statement = 0, unmatched_journal = 0;
    for (const auto& l : statement_lines) unmatched_statement += std::stoll(l["amountPaise"].get<std::string>());
    for (const auto& l : journal) unmatched_journal += l.amount;
    // The statement plus what the books hold and the bank has not shown yet, less what the bank
    // shows and the books lack, is the books' balance when everything is accounted for.
    Json tie = {{"booksClosingBalancePaise", paise(books)},
                {"unmatchedStatementPaise", paise(unmatched_statement)},
                {"unmatchedJournalPaise", paise(unmatched_journal)}};
    if (last) {
        // With a statement closing at 1,000, a receipt of 50 the bank has not shown and a bank
        // charge of -20 the books lack, the books should stand at 1,000 + 50 + 20 = 1,070, and the
        // difference is 0.
        const int64_t difference = last->integer(0) + unmatched_journal - unmatched_statement - books;
        tie["statementClosingBalancePaise"] = paise(last->integer(0));
        tie["differencePaise"] = paise(difference);
        // A zero difference is not enough: in that example the charge is still missing from the
        // books, so the month counts as reconciled only after no statement line is left. Unmatched
        // journal lines may remain, as with a cheque not yet cleared.
        tie["reconciled"] = difference == 0 && statement_lines.empty();
    } else {
        // Without a statement line in the month there is no closing balance to compare, so both
        // figures are null, which a client can tell from a true zero.
        tie["statementClosingBalancePaise"] = nullptr;
        tie["differencePaise"] = nullptr;
        tie["reconciled"] = false;
    }
    Json candidates = Json::array();
    for (const auto& l : journal)
        candidates.push_back({{"id", std::to_string(l.id)}, {"amountPaise", paise(l.amount)}, {"narration", l.narration},
                              {"accountCode", "BANK"}, {"entryDate", iso_day(l.entry_ms)}});
    return {{"session", session_json(s)},
            {"tieOut", tie},
            {"unmatchedStatementLines", statement_lines},
            {"journalCandidates", candidates},
            {"splitSuggestions", split_suggestions(journal, statement_lines)}};
}

// The session of an account and month, opened on first use.
Reply find_session(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const int64_t account = account_id_of(db, org, param(call, "bankAccountId").value_or(""));
    const std::string period = param(call, "periodKey").value_or("");
    // The bounds are not needed here. The call stands before the insert so that a period key it
    // refuses never becomes a session row.
    books_month_bounds(period);
    // The UNIQUE key turns a repeated insert into no change, so an existing session keeps its id
    // and status, even when it is closed. The select that follows finds the row in both cases.
    db.run("INSERT OR IGNORE INTO books_bank_sessions(org_id, account_id, period_key, status) VALUES(?,?,?,'OPEN')",
           {org, account, period});
    auto row = db.row("SELECT id FROM books_bank_sessions WHERE org_id = ? AND account_id = ? AND period_key = ?",
                      {org, account, period});
    return Reply::data(Json::array({session_json(session_of(db, org, row->text(0)))}));
}

Reply read_session(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_schema(call.db());
    return Reply::data(session_view(call.db(), caller.org.org_id, session_of(call.db(), caller.org.org_id, call.params.at(0))));
}

// All actions need an open session, so a closed one accepts neither matches nor a second close.
// Each action commits on its own path; an unknown action reaches the final throw without having
// written anything.
Reply session_action(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Session s = session_of(db, org, call.params.at(0));
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    if (s.status != "OPEN") throw ApiFailure{409, "CONFLICT", "This reconciliation session is closed"};
    Transaction tx(db);
    if (action == "auto-match") {
        const int64_t matched = auto_match(db, org, s.account, books_month_bounds(s.period));
        tx.commit();
        return Reply::data({{"matched", matched}});
    }
    if (action == "close") {
        db.run("UPDATE books_bank_sessions SET status = 'CLOSED' WHERE id = ?", {s.id});
        tx.commit();
        return Reply::data(session_json({s.id, s.account, s.period, "CLOSED"}));
    }
    if (action == "allocate") {
        const std::string line_id = field_text(body, "statementLineId").value_or("");
        auto line = db.row("SELECT id, amount_paise FROM books_bank_lines WHERE org_id = ? AND account_id = ? AND id = ? AND id "
                           "NOT IN (SELECT statement_line_id FROM books_bank_matches WHERE org_id = ?)",
                           {org, s.account, line_id, org});
        if (!line) throw ApiFailure{404, "NOT_FOUND", "Unmatched statement line not found"};
        // Only the journal line ids are read from the allocations. Amounts sent with them, as in
        // the suggestions, are ignored, and the ledger's own figures are summed instead.
        const Json& allocations = member(body, "allocations");
        if (!allocations.is_array() || allocations.size() < 2)
            throw ApiFailure{400, "VALIDATION_ERROR", "A split needs two or more journal lines"};
        int64_t sum = 0;
        for (const auto& a : allocations) {
            const std::string jl = id_of(member(a, "journalLineId"));
            // Each line is checked and then inserted before the next is looked at, so an id listed
            // twice is no longer free the second time and gives the 409 instead of counting twice
            // towards the sum.
            auto bank = db.row("SELECT debit_paise - credit_paise FROM books_lines WHERE org_id = ? AND code = 'BANK' AND rowid = ? "
                               "AND rowid NOT IN (SELECT journal_line_id FROM books_bank_matches WHERE org_id = ?)",
                               {org, jl, org});
            if (!bank) throw ApiFailure{409, "CONFLICT", "Journal line " + jl + " is not free to match"};
            sum += bank->integer(0);
            db.run("INSERT INTO books_bank_matches(org_id, statement_line_id, journal_line_id) VALUES(?,?,?)",
                   {org, line->integer(0), jl});
        }
        // Runs after the matches have been inserted, so it has to stay ahead of the commit: a
        // split that does not add up throws with its inserts uncommitted.
        if (sum != line->integer(1)) throw ApiFailure{400, "BUSINESS_RULE", "The split does not add up to the statement line"};
        tx.commit();
        return Reply::data({{"statementLineId", line_id}, {"matched", allocations.size()}});
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown session action"};
}

}  // namespace

// The demo's current account and last month's bank entries in the books: what the bank's
// statement for that month shows, give or take a split and a cheque that cleared late.
void seed_books_bank_demo(Database& db, const std::string& org, const Json& organization, int64_t now_ms) {
    const Json& seed = member(member(organization, "booksSubledgers"), "bank");
    if (!seed.is_object()) return;
    ensure_schema(db);
    db.run("INSERT INTO books_bank_accounts(org_id, name, created_ms) VALUES(?,?,?)",
           {org, field_text(seed, "accountName").value_or("Current account"), now_ms});
    // One millisecond before the start of the current month lies in the previous one, whose key
    // then gives the bounds. This also works in January, with no arithmetic on month numbers.
    const auto [from, to] = books_month_bounds(books_period_key(books_month_bounds(books_period_key(now_ms)).first - 1));
    int n = 0;
    for (const auto& e : member(seed, "bookEntries").is_array() ? seed["bookEntries"] : Json::array()) {
        const auto amount = scaled_half_up(member(e, "amountPaise"), 0);
        const Json& day = member(e, "dayOfLastMonth");
        if (!amount || *amount == 0 || !day.is_number_integer()) continue;
        // Days count from 1 and entries are placed 11 hours into the day. The minimum keeps a day
        // the month lacks inside it: day 31 of a 30-day month lands on the month's last
        // millisecond rather than in the next month.
        const int64_t at = std::min(from + (day.get<int64_t>() - 1) * 86'400'000 + 11 * 3'600'000, to - 1);
        const std::string other = field_text(e, "otherAccount").value_or("EXPENSE");
        const int64_t size = std::llabs(*amount);
        // The sign of the amount chooses the direction, and the lines carry its absolute value.
        // For 2,500, BANK is debited and the other account credited; for -2,500 the two sides are
        // exchanged. Zero was skipped above, as it would post nothing.
        const std::vector<BooksLine> lines = *amount > 0 ? std::vector<BooksLine>{{"BANK", size, 0, ""}, {other, 0, size, ""}}
                                                         : std::vector<BooksLine>{{other, size, 0, ""}, {"BANK", 0, size, ""}};
        // The counter rises only for entries that pass the checks, so the source ids run without
        // gaps and each entry of this run has its own.
        post_books_journal(db, org, "MANUAL", "seed-bank:" + std::to_string(++n), at, field_text(e, "narration").value_or(""), lines, now_ms);
    }
}

// The bracketed group in a path is what the handlers read as params.at(0). The numeric ids are
// limited to 15 digits, the same limit account_id_of and session_of apply, and the party pattern
// admits the lowercase hex and the dash that party_id produces.
void add_shop_books_subledger_routes(Router& router) {
    router.add("GET", "/api/v1/accounting/parties/ledger-summary", parties_summary);
    router.add("GET", "/api/v1/accounting/parties/([a-z0-9-]{1,400})/ledger", party_ledger);
    router.add("POST", "/api/v1/accounting/parties/([a-z0-9-]{1,400})/allocate", party_allocate);
    router.add("GET", "/api/v1/books/bank-accounts", bank_accounts);
    router.add("POST", "/api/v1/books/bank-accounts", add_bank_account);
    router.add("GET", "/api/v1/books/bank-accounts/([0-9]{1,15})", bank_account);
    router.add("POST", "/api/v1/books/bank-accounts/([0-9]{1,15})", bank_account_post);
    router.add("PATCH", "/api/v1/books/bank-lines/([0-9]{1,15})", bank_line_patch);
    router.add("GET", "/api/v1/reconciliation/bank-sessions", find_session);
    router.add("GET", "/api/v1/reconciliation/bank-sessions/([0-9]{1,15})", read_session);
    router.add("POST", "/api/v1/reconciliation/bank-sessions/([0-9]{1,15})", session_action);
}

}  // namespace kx::cloud::shop
