// The financial year's end and the next one's start. Closing a year (April to March) posts one
// closing journal on its last instant: every income and expense account back to zero, the stock
// the year's buying and selling moved into the inventory ledger, and the year's profit into
// CAPITAL; then every month of the year is hard-locked. The profit and loss of the closed year
// still reads what was earned in it (statements over a range leave the closing journal out), and
// the balance sheet from then on carries the profit in capital, so both keep balancing to the
// paisa. The new year's opening is simply the balance-sheet accounts as the year ended; the owner
// confirms it or posts one adjustment line, which is balanced against CAPITAL.
#include <regex>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "shop_records.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

constexpr const char* kYearSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_year_closes(
  org_id TEXT NOT NULL, fiscal_year TEXT NOT NULL, closed_ms INTEGER NOT NULL, closed_by TEXT NOT NULL,
  journal_id INTEGER NOT NULL, net_profit_paise INTEGER NOT NULL, PRIMARY KEY(org_id, fiscal_year));
CREATE TABLE IF NOT EXISTS books_year_openings(
  org_id TEXT NOT NULL, fiscal_year TEXT NOT NULL, confirmed_ms INTEGER NOT NULL, confirmed_by TEXT NOT NULL,
  PRIMARY KEY(org_id, fiscal_year));
)SQL";

void ensure_year_schema(Database& db) { db.exec(kYearSchema); }

int64_t paise_of(const Json& v) {
    if (v.is_string()) return std::stoll(v.get<std::string>());
    return v.is_number_integer() ? v.get<int64_t>() : 0;
}

// A fiscal year by its label "2025-26": its first year, and its bounds [1 April, next 1 April).
struct FiscalYear {
    int start_year = 0;
    std::string label() const {
        const int next = (start_year + 1) % 100;
        return std::to_string(start_year) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
    }
    std::string month_key(int offset) const {  // 0 = April … 11 = March
        const int m = 4 + offset, y = start_year + (m > 12 ? 1 : 0), mm = m > 12 ? m - 12 : m;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d", y, mm);
        return buf;
    }
    int64_t from() const { return books_month_bounds(month_key(0)).first; }
    int64_t to() const { return books_month_bounds(month_key(11)).second; }
    FiscalYear previous() const { return {start_year - 1}; }
    FiscalYear next() const { return {start_year + 1}; }
};

FiscalYear year_of_ms(int64_t ms) {
    const std::string key = books_period_key(ms);
    return {std::stoi(books_fiscal_year_label(key).substr(0, 4))};
}

std::optional<FiscalYear> year_of_label(const std::string& label) {
    static const std::regex form("^(\\d{4})-(\\d{2})$");
    std::smatch m;
    if (!std::regex_match(label, m, form)) return std::nullopt;
    const FiscalYear fy{std::stoi(m[1])};
    if (fy.label() != label) return std::nullopt;
    return fy;
}

bool year_closed(Database& db, const std::string& org, const FiscalYear& fy) {
    return db.row("SELECT 1 FROM books_year_closes WHERE org_id = ? AND fiscal_year = ?", {org, fy.label()}).has_value();
}

// The first year the books hold anything, or nothing for empty books.
std::optional<FiscalYear> first_year(Database& db, const std::string& org) {
    auto row = db.row("SELECT MIN(entry_ms) FROM books_lines WHERE org_id = ?", {org});
    if (!row || row->is_null(0)) return std::nullopt;
    return year_of_ms(row->integer(0));
}

// The year to close next: the earliest year with entries that is still open, else this year.
FiscalYear year_to_close(Database& db, const std::string& org, int64_t now) {
    const FiscalYear current = year_of_ms(now);
    auto fy = first_year(db, org);
    if (!fy) return current;
    for (FiscalYear y = *fy; y.start_year < current.start_year; y = y.next())
        if (!year_closed(db, org, y)) return y;
    return current;
}

// The months of the year begun by `now` that are not hard-locked.
int open_period_count(Database& db, const std::string& org, const FiscalYear& fy, int64_t now) {
    int open = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string key = fy.month_key(i);
        if (books_month_bounds(key).first > now) break;
        if (books_period_status(db, org, key) != "HARD_LOCKED") ++open;
    }
    return open;
}

std::map<std::string, std::string> account_types() {
    std::map<std::string, std::string> out;
    for (const auto& [code, type] : books_account_types()) out[code] = type;
    return out;
}

Reply close_preview(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_year_schema(db);
    const std::string& org = caller.org.org_id;
    const int64_t now = call.service.now_ms();
    FiscalYear fy = year_to_close(db, org, now);
    if (auto label = param(call, "fiscalYearLabel")) {
        auto given = year_of_label(*label);
        if (!given) throw ApiFailure{400, "VALIDATION_ERROR", "fiscalYearLabel must read like 2025-26"};
        fy = *given;
    }
    const Json pnl = books_statement(db, org, "pnl", fy.from(), fy.to());
    return Reply::data({{"fiscalYearLabel", fy.label()},
                        {"netProfitPaise", pnl["netProfitPaise"]},
                        {"openPeriodCount", open_period_count(db, org, fy, now)},
                        {"closed", year_closed(db, org, fy)}});
}

Reply close_year(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksLock);
    Database& db = call.db();
    ensure_year_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    if (field_text(body, "action").value_or("") != "close")
        throw ApiFailure{400, "VALIDATION_ERROR", "action must be close"};
    auto fy = year_of_label(field_text(body, "fiscalYearLabel").value_or(""));
    if (!fy) throw ApiFailure{400, "VALIDATION_ERROR", "fiscalYearLabel must read like 2025-26"};
    const int64_t now = call.service.now_ms();
    if (year_closed(db, org, *fy)) throw ApiFailure{409, "CONFLICT", "FY " + fy->label() + " is already closed"};
    // A year still running would lock the months the shop is billing in.
    if (fy->to() > now) throw ApiFailure{400, "BUSINESS_RULE", "FY " + fy->label() + " has not ended yet"};
    if (auto first = first_year(db, org))
        for (FiscalYear y = *first; y.start_year < fy->start_year; y = y.next())
            if (!year_closed(db, org, y)) throw ApiFailure{400, "BUSINESS_RULE", "Close FY " + y.label() + " first"};
    // Documents still waiting would land in a hard-locked month and fail.
    const int64_t waiting = db.row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0", {org})->integer(0);
    if (waiting > 0)
        throw ApiFailure{400, "BUSINESS_RULE", std::to_string(waiting) + " document(s) still waiting to be posted to the ledger"};
    const bool closing_journal = member(body, "postClosingJournal") != false;

    const int64_t end = fy->to();
    const Json profit = books_statement(db, org, "pnl", fy->from(), end);
    Json result;
    {
        Transaction tx(db);
        int64_t journal_id = 0;
        if (closing_journal) {
            // Balances from the beginning: every earlier year is closed, so the income and
            // expense accounts hold only this year's.
            const Json tb = books_statement(db, org, "trial-balance", std::nullopt, end);
            const auto types = account_types();
            std::vector<BooksLine> lines;
            int64_t to_capital = 0, inventory_ledger = 0;
            for (const auto& row : tb["rows"]) {
                const std::string code = row["code"];
                const int64_t net = paise_of(row["debitPaise"]) - paise_of(row["creditPaise"]);
                if (code == "INVENTORY") inventory_ledger = net;
                const auto found = types.find(code);
                const std::string type = found == types.end() ? "" : found->second;
                if (type != "INCOME" && type != "EXPENSE") continue;
                lines.push_back({code, net < 0 ? -net : 0, net > 0 ? net : 0, ""});
                to_capital -= net;
            }
            // The stock the year's purchases and sales moved becomes the inventory ledger's own,
            // and the costs of what was sold start again from nothing.
            int64_t stock = inventory_ledger;
            for (const auto& row : books_statement(db, org, "balance-sheet", std::nullopt, end)["assets"])
                if (row["code"] == "INVENTORY") stock = paise_of(row["debitPaise"]) - paise_of(row["creditPaise"]);
            const int64_t stock_move = stock - inventory_ledger;
            if (stock_move != 0) lines.push_back({"INVENTORY", stock_move > 0 ? stock_move : 0, stock_move < 0 ? -stock_move : 0, ""});
            to_capital += stock_move;
            if (to_capital != 0) lines.push_back({"CAPITAL", to_capital < 0 ? -to_capital : 0, to_capital > 0 ? to_capital : 0, ""});
            const int64_t at = end - 1;
            if (lines.size() >= 2) {
                journal_id = books_store_closing_journal(db, org, fy->label(), at, "Year-end close FY " + fy->label(), lines, now);
                const int64_t sold = db.row("SELECT COALESCE(SUM(cost_paise), 0) FROM books_stock_cost WHERE org_id = ? AND entry_ms < ?",
                                            {org, end})
                                         ->integer(0);
                if (sold != 0)
                    db.run("INSERT OR REPLACE INTO books_stock_cost(org_id, entry_ms, cost_paise, source_id) VALUES(?,?,?,?)",
                           {org, at, -sold, "year-close-" + fy->label()});
            }
        }
        for (int i = 0; i < 12; ++i)
            db.run("INSERT OR REPLACE INTO books_periods(org_id, period_key, status) VALUES(?,?,'HARD_LOCKED')",
                   {org, fy->month_key(i)});
        db.run("INSERT INTO books_year_closes(org_id, fiscal_year, closed_ms, closed_by, journal_id, net_profit_paise) "
               "VALUES(?,?,?,?,?,?)",
               {org, fy->label(), now, caller.org.who.user_id, journal_id, paise_of(profit["netProfitPaise"])});
        tx.commit();
        result = {{"fiscalYearLabel", fy->label()},
                  {"netProfitPaise", profit["netProfitPaise"]},
                  {"closingJournalId", journal_id ? Json(std::to_string(journal_id)) : Json()},
                  {"periodsLocked", 12}};
    }
    return Reply::data(result);
}

// The new year's opening: each balance-sheet account as the last year ended.
Json opening_of(Database& db, const std::string& org, const FiscalYear& target) {
    const int64_t at = target.from();
    // Opening adjustments are dated the year's first instant, and belong to its opening.
    const Json bs = books_statement(db, org, "balance-sheet", std::nullopt, at + 1);
    Json lines = Json::array();
    int64_t cash = 0, bank = 0, inventory = 0, capital = 0;
    for (const char* side : {"assets", "liabilities", "equity"})
        for (const auto& row : bs[side]) {
            const int64_t d = paise_of(row["debitPaise"]), c = paise_of(row["creditPaise"]);
            const int64_t net = d - c;
            if (net == 0) continue;
            const std::string code = row["code"];
            if (code == "CASH") cash = net;
            if (code == "BANK") bank = net;
            if (code == "INVENTORY") inventory = net;
            if (code == "CAPITAL") capital = -net;
            lines.push_back({{"code", code}, {"name", row["name"]}, {"debitPaise", std::to_string(net > 0 ? net : 0)},
                             {"creditPaise", std::to_string(net < 0 ? -net : 0)}});
        }
    const bool confirmed =
        db.row("SELECT 1 FROM books_year_openings WHERE org_id = ? AND fiscal_year = ?", {org, target.label()}).has_value();
    return {{"targetFiscalYear", target.label()},
            {"previousFiscalYear", target.previous().label()},
            {"asOfDate", books_period_key(at) + "-01"},
            {"confirmed", confirmed},
            {"highlights",
             {{"cashPaise", std::to_string(cash)},
              {"bankPaise", std::to_string(bank)},
              {"inventoryPaise", std::to_string(inventory)},
              {"capitalPaise", std::to_string(capital)}}},
            {"lines", lines}};
}

Reply get_opening(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    ensure_year_schema(call.db());
    return Reply::data(opening_of(call.db(), caller.org.org_id, year_of_ms(call.service.now_ms())));
}

Reply post_opening(Call& call) {
    // Confirming and adjusting the opening is the owner's, as the chart of accounts is.
    const ShopCaller caller = books_caller(call, Need::BooksLock);
    Database& db = call.db();
    ensure_year_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const int64_t now = call.service.now_ms();
    const FiscalYear target = year_of_ms(now);
    const std::string action = field_text(body, "action").value_or("");
    if (action != "confirm" && action != "adjust") throw ApiFailure{400, "VALIDATION_ERROR", "action must be confirm or adjust"};
    if (field_text(body, "fiscalYear").value_or("") != target.label())
        throw ApiFailure{400, "BUSINESS_RULE", "Only FY " + target.label() + "'s opening can be changed now"};
    if (action == "confirm") {
        db.run("INSERT OR IGNORE INTO books_year_openings(org_id, fiscal_year, confirmed_ms, confirmed_by) VALUES(?,?,?,?)",
               {org, target.label(), now, caller.org.who.user_id});
        return Reply::data(opening_of(db, org, target));
    }
    const Json& given = member(body, "lines");
    if (!given.is_array() || given.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "lines must be a list of one or more lines"};
    const auto types = account_types();
    std::vector<BooksLine> lines;
    int64_t net = 0;
    for (const auto& l : given) {
        std::string code = field_text(l, "code").value_or("");
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
        auto type = types.find(code);
        if (type == types.end()) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown account code " + code};
        // An opening moves what the shop holds and owes; income, expense and capital itself are not
        // opening balances.
        if (type->second == "INCOME" || type->second == "EXPENSE" || code == "CAPITAL")
            throw ApiFailure{400, "BUSINESS_RULE", code + " cannot take an opening adjustment"};
        const auto read = [&](const char* key) -> int64_t {
            const Json& v = member(l, key);
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return 0;
            auto scaled = scaled_half_up(v, 2);
            if (!scaled || *scaled < 0) throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be an amount of 0 or more"};
            return *scaled;
        };
        const int64_t d = read("debitRupees"), c = read("creditRupees");
        if ((d > 0) == (c > 0)) throw ApiFailure{400, "VALIDATION_ERROR", "Each line carries a debit or a credit"};
        lines.push_back({code, d, c, ""});
        net += d - c;
    }
    if (net != 0) lines.push_back({"CAPITAL", net < 0 ? -net : 0, net > 0 ? net : 0, ""});
    const int64_t count =
        db.row("SELECT COUNT(*) FROM books_journals WHERE org_id = ? AND source_type = 'OPENING_ADJUSTMENT'", {org})->integer(0);
    const int64_t id = post_books_journal(db, org, "OPENING_ADJUSTMENT", target.label() + "-" + std::to_string(count + 1),
                                          target.from(), "Opening adjustment FY " + target.label(), lines, now);
    Json out = opening_of(db, org, target);
    out["journalId"] = std::to_string(id);
    return Reply::data(out, 201);
}

}  // namespace

void add_books_year_routes(Router& router) {
    router.add("GET", "/api/v1/accounting/period-close", close_preview);
    router.add("POST", "/api/v1/accounting/period-close", close_year);
    router.add("GET", "/api/v1/books/fiscal-year-opening", get_opening);
    router.add("POST", "/api/v1/books/fiscal-year-opening", post_opening);
}

}  // namespace kx::cloud::shop
