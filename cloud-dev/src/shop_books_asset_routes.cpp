// Fixed assets and loans over the general ledger. An asset is written off straight line over 60
// months from the month after its purchase, cost ÷ 60 in whole paise with what the division
// leaves in the last month, so the months add up to the cost exactly. A loan's principal falls in
// equal instalments (the remainder in the last); each month's interest is the balance at its
// start × rate ÷ 12, half up. Each month's depreciation and each month's interest post once.
#include <algorithm>
#include <regex>

#include "books_ledger.hpp"
#include "exact_numbers.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

// Shared by the range test and by the last month's remainder in depreciation_in. Posted months
// keep their stored amounts, so a change here would alter only what is still to be computed.
constexpr int kDepreciationMonths = 60;

// The key of books_depreciation_lines allows one amount per asset and month, which backs the
// posted-once rule in the database itself. rate_bps is a yearly rate in hundredths of a percent,
// and amounts are in paise.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_asset_categories(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS books_assets(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, category_id INTEGER NOT NULL, name TEXT NOT NULL,
  acquisition_ms INTEGER NOT NULL, cost_paise INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS books_depreciation_lines(
  org_id TEXT NOT NULL, period_key TEXT NOT NULL, asset_id INTEGER NOT NULL, amount_paise INTEGER NOT NULL,
  PRIMARY KEY(org_id, period_key, asset_id));
CREATE TABLE IF NOT EXISTS books_loans(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, lender TEXT NOT NULL, principal_paise INTEGER NOT NULL,
  rate_bps INTEGER NOT NULL, start_ms INTEGER NOT NULL, tenure_months INTEGER NOT NULL);
)SQL";

void ensure_schema(Database& db) { db.exec(kSchema); }

// Money leaves as a decimal string so that a client reading JSON numbers as doubles cannot lose
// paise.
Json paise(int64_t v) { return std::to_string(v); }

// Takes a whole JSON number or a string of 1 to 15 digits; "12.50" gets a 400. Fifteen digits fit
// in 64 bits, so stoll cannot overflow here. A minus sign is let through, which is why callers
// test the range themselves.
int64_t body_paise(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string() && std::regex_match(v.get<std::string>(), std::regex("^-?\\d{1,15}$"))) return std::stoll(v.get<std::string>());
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be whole paise"};
}

// The fallback applies to a null member, not to a malformed one, which is refused. The string form
// has no sign, so "-5" fails here, while the number -5 is returned and left to the caller's range
// check.
int64_t body_whole(const Json& body, const char* key, int64_t fallback) {
    const Json& v = member(body, key);
    if (v.is_null()) return fallback;
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string() && std::regex_match(v.get<std::string>(), std::regex("^\\d{1,9}$"))) return std::stoll(v.get<std::string>());
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be a whole number"};
}

// Reads a plain day or a full timestamp, and takes the service's current time when the field is
// absent. Text that is neither is refused, so a mistyped date does not silently become today.
int64_t body_time(Call& call, const char* key) {
    if (auto text = field_text(call.body(), key)) {
        // The length test keeps a longer text, such as a day followed by a time, from being cut to
        // its day; it goes on to sync_parse_time instead.
        if (auto day = books_day_ms(*text); day && text->size() == 10) return *day;
        if (auto at = sync_parse_time(*text)) return *at;
        throw ApiFailure{400, "VALIDATION_ERROR", std::string(key) + " must be a date"};
    }
    return call.service.now_ms();
}

// Months counted from year 0, and the key of such a month.
int month_index(const std::string& key) { return std::stoi(key.substr(0, 4)) * 12 + std::stoi(key.substr(5, 2)) - 1; }
// The reverse of month_index, so months can be added as plain integers. "2026-04" is 2026 × 12 + 3
// = 24315, and 24315 gives back year 2026 and month 3 + 1. Year ends need no special case.
std::string month_key(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", index / 12, index % 12 + 1);
    return buf;
}

// The request parameter wins over the body's field, so reads and posts share this function. With
// neither given the key is empty, and the bounds check is left to refuse it.
std::string period_param(Call& call) {
    const std::string key = param(call, "periodKey").value_or(field_text(call.body(), "periodKey").value_or(""));
    books_month_bounds(key);  // refuses what is no month
    return key;
}

// ---- assets ----

// The depreciation of one month of an asset's life: nothing before the month after purchase or
// after the 60th month; the 60th takes what the equal months leave.
int64_t depreciation_in(int64_t cost, int64_t acquisition_ms, const std::string& period) {
    // For a purchase in 2026-01 the first month is 2026-02, so n is 1 in February 2026, 0 in
    // January 2026 and 60 in January 2031.
    const int first = month_index(books_period_key(acquisition_ms)) + 1;
    const int n = month_index(period) - first + 1;
    if (n < 1 || n > kDepreciationMonths) return 0;
    // A cost of 100,001 paise gives 1,666 a month. The first 59 months take 98,294 and the 60th
    // takes 1,707, which adds up to the cost. A cost under 60 paise has a monthly part of 0 and
    // falls wholly in the last month.
    const int64_t monthly = cost / kDepreciationMonths;
    return n < kDepreciationMonths ? monthly : cost - monthly * (kDepreciationMonths - 1);
}

// assets_of fills this by position, the four integers first and then the two names; reordering the
// members would silently swap values of the same type.
struct Asset {
    int64_t id, category, acquisition_ms, cost;
    std::string name, category_name;
};

// The join leaves out an asset whose category row does not exist. The order by id keeps previews,
// postings and the register in one stable order.
std::vector<Asset> assets_of(Database& db, const std::string& org) {
    std::vector<Asset> out;
    for (const auto& row : db.rows("SELECT a.id, a.category_id, a.acquisition_ms, a.cost_paise, a.name, c.name FROM books_assets a "
                                   "JOIN books_asset_categories c ON c.id = a.category_id WHERE a.org_id = ? ORDER BY a.id",
                                   {org}))
        out.push_back({row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.text(4), row.text(5)});
    return out;
}

// One source id per month. The ledger is asked for this id to learn whether the month is posted,
// so the text must stay the same for months already in the books.
std::string depreciation_source(const std::string& period) { return "depreciation:" + period; }

// Works in two ways. Before posting, the amounts are computed from the assets as they stand; after
// posting, they are read from the stored lines. An asset entered later with an old purchase date
// therefore does not change what a posted month shows.
Json depreciation_preview(Database& db, const std::string& org, const std::string& period) {
    const bool posted = books_journal_of(db, org, "DEPRECIATION", depreciation_source(period)).has_value();
    Json lines = Json::array();
    int64_t total = 0;
    for (const auto& a : assets_of(db, org)) {
        int64_t amount = depreciation_in(a.cost, a.acquisition_ms, period);
        if (posted) {
            auto row = db.row("SELECT amount_paise FROM books_depreciation_lines WHERE org_id = ? AND period_key = ? AND asset_id = ?",
                              {org, period, a.id});
            // No stored line means the asset took no part in that posting, so it counts as 0 and
            // is left out below.
            amount = row ? row->integer(0) : 0;
        }
        if (amount == 0) continue;
        total += amount;
        lines.push_back({{"assetId", std::to_string(a.id)}, {"assetName", a.name}, {"amountPaise", paise(amount)}});
    }
    return {{"periodKey", period}, {"totalDepreciation", paise(total)}, {"existingStatus", posted ? "POSTED" : "DRAFT"},
            {"lines", lines}};
}

// Answers three views: the categories, one month's depreciation, and the register when no view is
// named. The categories are served before the month is read because they do not depend on one.
Reply assets_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string view = call.query("view");
    if (view == "categories") {
        Json out = Json::array();
        for (const auto& row : db.rows("SELECT id, name FROM books_asset_categories WHERE org_id = ? ORDER BY id", {org}))
            out.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
        return Reply::data(out);
    }
    const std::string period = period_param(call);
    if (view == "depreciation") return Reply::data(depreciation_preview(db, org, period));
    if (!view.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown assets view"};
    // The register at the end of the month: what the posted months have written off.
    Json rows = Json::array();
    // Month keys are zero-padded, so comparing them as text in the query orders them by date:
    // "2025-12" comes before "2026-01". The sum takes in posted months up to and including the one
    // asked for, not depreciation that is merely due.
    int64_t cost = 0, accumulated = 0;
    for (const auto& a : assets_of(db, org)) {
        const int64_t acc = db.row("SELECT COALESCE(SUM(amount_paise), 0) FROM books_depreciation_lines WHERE org_id = ? AND "
                                   "asset_id = ? AND period_key <= ?",
                                   {org, a.id, period})
                                ->integer(0);
        // An asset bought after the register's month is left out of both the rows and the totals.
        // One bought within the month is shown, normally at full cost, because its first
        // depreciation falls in the next month.
        if (month_index(books_period_key(a.acquisition_ms)) > month_index(period)) continue;
        rows.push_back({{"id", std::to_string(a.id)}, {"name", a.name}, {"categoryName", a.category_name},
                        {"acquisitionDate", sync_iso_time(a.acquisition_ms)}, {"costPaise", paise(a.cost)},
                        {"accumulatedDepreciationPaise", paise(acc)}, {"bookValuePaise", paise(a.cost - acc)}});
        // The totals are added up from the same rows that are shown, after the skip above, so the
        // two cannot disagree.
        cost += a.cost;
        accumulated += acc;
    }
    return Reply::data({{"rows", rows},
                        {"totals",
                         {{"costPaise", paise(cost)}, {"accumulatedDepreciationPaise", paise(accumulated)},
                          {"bookValuePaise", paise(cost - accumulated)}}}});
}

// Handles three kinds of request: a new category, a new asset, and the posting of one month's
// depreciation. Recording an asset writes the register alone; no purchase journal is posted by
// this path.
Reply assets_post(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string kind = field_text(body, "kind").value_or("");
    const int64_t now = call.service.now_ms();
    if (kind == "category") {
        const std::string name = field_text(body, "name").value_or("");
        if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter the category's name"};
        db.run("INSERT INTO books_asset_categories(org_id, name) VALUES(?,?)", {org, name});
        return Reply::data({{"id", db.row("SELECT last_insert_rowid()")->text(0)}, {"name", name}}, 201);
    }
    if (kind == "asset") {
        const std::string name = field_text(body, "name").value_or("");
        if (name.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter what you bought (e.g. AC, fridge, furniture)"};
        const int64_t cost = body_paise(body, "costPaise");
        // Zero is refused too: depreciation_in would give 0 in each month for such an asset, and a
        // negative cost would write the asset up.
        if (cost <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid purchase amount"};
        const std::string category = id_of(member(body, "categoryId"));
        // The category is looked up under the caller's organisation, so an id that belongs to
        // another one gets a 404.
        if (!db.row("SELECT 1 FROM books_asset_categories WHERE org_id = ? AND id = ?", {org, category}))
            throw ApiFailure{404, "NOT_FOUND", "Asset category not found"};
        db.run("INSERT INTO books_assets(org_id, category_id, name, acquisition_ms, cost_paise) VALUES(?,?,?,?,?)",
               {org, category, name, body_time(call, "acquisitionDate"), cost});
        return Reply::data({{"id", db.row("SELECT last_insert_rowid()")->text(0)}, {"name", name}, {"costPaise", paise(cost)}},
                           201);
    }
    if (kind == "post-depreciation") {
        const std::string period = period_param(call);
        // The ledger journal, not the lines table, is the sign that a month is done. Posting again
        // would otherwise meet the primary key of books_depreciation_lines.
        if (books_journal_of(db, org, "DEPRECIATION", depreciation_source(period)))
            throw ApiFailure{409, "CONFLICT", "Depreciation for " + period + " is already posted"};
        // The lines per asset and the single journal for their total are committed together, so
        // the register's accumulated depreciation and the ledger move by the same amount.
        Transaction tx(db);
        int64_t total = 0;
        for (const auto& a : assets_of(db, org)) {
            const int64_t amount = depreciation_in(a.cost, a.acquisition_ms, period);
            // Assets outside their 60 months get no line, which the preview later reads as 0.
            if (amount == 0) continue;
            db.run("INSERT INTO books_depreciation_lines(org_id, period_key, asset_id, amount_paise) VALUES(?,?,?,?)",
                   {org, period, a.id, amount});
            total += amount;
        }
        // An empty month is refused instead of being posted with a zero journal, which would mark
        // it as done.
        if (total == 0) throw ApiFailure{400, "BUSINESS_RULE", "No depreciation due for " + period};
        // Dated the month's last day, so it lands in the month it belongs to.
        const int64_t at = books_month_bounds(period).second - 1;
        // Debit and credit are the same total, so the journal balances whatever number of assets
        // it covers.
        post_books_journal(db, org, "DEPRECIATION", depreciation_source(period), at, "Depreciation " + period,
                           {{"DEPRECIATION", total, 0, ""}, {"ACCUM_DEPRECIATION", 0, total, ""}}, now);
        tx.commit();
        // Read again after the commit, so the answer comes from the stored lines and carries the
        // status POSTED.
        return Reply::data(depreciation_preview(db, org, period), 201);
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown assets request"};
}

// ---- loans ----

struct Loan {
    // bps is the yearly rate in hundredths of a percent, so 1200 is 12%. loans_of fills the struct
    // by position.
    int64_t id, principal, bps, start_ms;
    int tenure;
    std::string lender;
};

// Instalments are not stored. schedule_of computes them from the loan's terms on each call, so a
// change to its arithmetic also changes how older loans are shown.
struct Instalment {
    int number;
    std::string period;  // the month it falls due and its interest accrues
    int64_t due_ms, principal, interest, balance_after;
};

// The instalment schedule: equal principal parts, the last taking the remainder, and each
// month's interest on the balance at its start (balance × bps ÷ 120,000, half up).
std::vector<Instalment> schedule_of(const Loan& loan) {
    std::vector<Instalment> out;
    // 100,000 paise over 3 months gives 33,333, 33,333 and then 33,334. The division relies on a
    // tenure of at least 1, which loans_post checks before it stores a loan.
    const int64_t part = loan.principal / loan.tenure;
    int64_t balance = loan.principal;
    const int start = month_index(books_period_key(loan.start_ms));
    // How far into its month the loan began, in milliseconds. Adding this to the start of a later
    // month lands on the same day and time there.
    const int64_t day_offset = loan.start_ms - books_month_bounds(books_period_key(loan.start_ms)).first;
    for (int k = 1; k <= loan.tenure; ++k) {
        // The last instalment takes whatever balance is left, so the schedule ends at exactly 0.
        const int64_t principal = k < loan.tenure ? part : balance;
        // 120,000 is 10,000 basis points times 12 months: 10,000,000 paise at 1200 gives 100,000
        // for the month. The product is formed in wide_int because a 15-digit balance times 10,000
        // comes near 10^19, beyond what 64 bits hold.
        const int64_t interest = divide_half_up(static_cast<wide_int>(balance) * loan.bps, 120'000);
        // The first instalment falls in the month after the loan began, since k starts at 1.
        const std::string period = month_key(start + k);
        const auto bounds = books_month_bounds(period);
        // A loan begun on 31 January has no such day in February, so the date is held to the last
        // millisecond of that month instead of running into March.
        const int64_t due = std::min(bounds.first + day_offset, bounds.second - 1);
        // Must stay below the interest line: interest is charged on the balance before this
        // instalment is paid off it.
        balance -= principal;
        out.push_back({k, period, due, principal, interest, balance});
    }
    return out;
}

// Column order follows the members of Loan, with the lender last.
std::vector<Loan> loans_of(Database& db, const std::string& org) {
    std::vector<Loan> out;
    for (const auto& row : db.rows("SELECT id, principal_paise, rate_bps, start_ms, tenure_months, lender FROM books_loans WHERE "
                                   "org_id = ? ORDER BY id",
                                   {org}))
        out.push_back({row.integer(0), row.integer(1), row.integer(2), row.integer(3), static_cast<int>(row.integer(4)), row.text(5)});
    return out;
}

// One id per month for the whole organisation, since one journal carries the interest of its loans
// together. It is also the key for finding out whether the month was accrued.
std::string interest_source(const std::string& period) { return "interest:" + period; }

// Adds up the one instalment each loan has in the month. A month before a loan's first instalment
// or after its last adds nothing, so 0 means that no loan is running or that the interest rounds
// to nothing.
int64_t interest_in(Database& db, const std::string& org, const std::string& period) {
    int64_t total = 0;
    for (const auto& loan : loans_of(db, org))
        for (const auto& i : schedule_of(loan))
            if (i.period == period) total += i.interest;
    return total;
}

// Serves the month's interest accrual, or else the list of loans. The list stands on the schedule
// and the clock alone; no payment record is consulted.
Reply loans_read(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const std::string view = call.query("view");
    if (view == "interest-accrual") {
        const std::string period = period_param(call);
        return Reply::data({{"periodKey", period}, {"totalInterestPaise", paise(interest_in(db, org, period))},
                            {"alreadyPosted", books_journal_of(db, org, "LOAN_INTEREST", interest_source(period)).has_value()}});
    }
    const int64_t now = call.service.now_ms();
    Json out = Json::array();
    for (const auto& loan : loans_of(db, org)) {
        const auto schedule = schedule_of(loan);
        // Begins with the whole principal, which stands if no instalment is due yet. The loop then
        // replaces it with the balance after the latest instalment whose date has passed.
        int64_t principal_left = loan.principal, interest_left = 0;
        Json next = nullptr, rows = Json::array();
        for (const auto& i : schedule) {
            // An instalment due exactly now counts as passed. For 100,000 paise over 3 months with
            // one date behind, the principal left is 66,667 and the interest left is that of
            // instalments two and three.
            if (i.due_ms <= now) principal_left = i.balance_after;
            else {
                interest_left += i.interest;
                // The schedule runs in date order, so the first instalment still ahead is the next
                // due date. It stays null once the loan has run out.
                if (next.is_null()) next = sync_iso_time(i.due_ms);
            }
            rows.push_back({{"number", i.number}, {"periodKey", i.period}, {"dueDate", sync_iso_time(i.due_ms)},
                            {"principalPaise", paise(i.principal)}, {"interestPaise", paise(i.interest)},
                            {"balancePaise", paise(i.balance_after)}});
        }
        Json entry = {{"id", std::to_string(loan.id)}, {"lenderName", loan.lender}, {"principalPaise", paise(loan.principal)},
                      {"annualRateBps", loan.bps}, {"tenureMonths", loan.tenure}, {"principalRemaining", paise(principal_left)},
                      {"interestRemaining", paise(interest_left)}, {"nextDueDate", next}};
        // The rows are attached for the schedule view alone, which keeps the ordinary list short:
        // a loan may have as many as 600.
        if (view == "schedule") entry["schedule"] = rows;
        out.push_back(entry);
    }
    return Reply::data(out);
}

// Records a loan, or accrues one month's interest for the loans together. Both write to the ledger
// under source ids made from the loan or the month.
Reply loans_post(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksPost);
    Database& db = call.db();
    ensure_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string kind = field_text(body, "kind").value_or("");
    const int64_t now = call.service.now_ms();
    if (kind == "loan") {
        const std::string lender = field_text(body, "lenderName").value_or("");
        if (lender.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Enter lender name"};
        const int64_t principal = body_paise(body, "principalPaise");
        if (principal <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Enter valid principal"};
        // Missing terms fall back to 12% a year over 12 months. The range checks apply to the
        // fallback as well as to given values.
        const int64_t bps = body_whole(body, "annualRateBps", 1200);
        if (bps < 0 || bps > 10'000) throw ApiFailure{400, "VALIDATION_ERROR", "annualRateBps must be 0 to 10000"};
        const int64_t tenure = body_whole(body, "tenureMonths", 12);
        // The lower limit protects the division in schedule_of, and the upper one bounds the loops
        // that rebuild the schedule on each read.
        if (tenure < 1 || tenure > 600) throw ApiFailure{400, "VALIDATION_ERROR", "tenureMonths must be 1 to 600"};
        // The accepted words double as ledger account codes: the method is passed as the debit
        // line's code when the receipt is posted.
        const std::string method = field_text(body, "receiptMethod").value_or("BANK");
        if (method != "BANK" && method != "CASH") throw ApiFailure{400, "VALIDATION_ERROR", "receiptMethod must be BANK or CASH"};
        const int64_t start = body_time(call, "startDate");
        // The loan and its receipt are committed together, so the loan book and LOANS_PAYABLE
        // start from the same principal.
        Transaction tx(db);
        db.run("INSERT INTO books_loans(org_id, lender, principal_paise, rate_bps, start_ms, tenure_months) VALUES(?,?,?,?,?,?)",
               {org, lender, principal, bps, start, tenure});
        // Read directly after the insert and before the journal is posted, because the ledger's
        // own inserts would change last_insert_rowid().
        const std::string id = db.row("SELECT last_insert_rowid()")->text(0);
        // Only an explicit false leaves the receipt out, as for a loan whose money is already in
        // the books. A missing or null member still posts it.
        if (member(body, "postReceipt") != Json(false))
            post_books_journal(db, org, "LOAN_RECEIPT", "loan:" + id, start, "Loan from " + lender,
                               {{method, principal, 0, ""}, {"LOANS_PAYABLE", 0, principal, ""}}, now);
        tx.commit();
        return Reply::data({{"id", id}, {"lenderName", lender}, {"principalPaise", paise(principal)}, {"annualRateBps", bps},
                            {"tenureMonths", tenure}},
                           201);
    }
    if (kind == "accrue-interest") {
        const std::string period = period_param(call);
        if (books_journal_of(db, org, "LOAN_INTEREST", interest_source(period)))
            throw ApiFailure{409, "CONFLICT", "Loan interest for " + period + " is already accrued"};
        // No line per loan is stored for interest, unlike depreciation. The single journal below
        // is the record, so the total is computed once and posted as it is.
        const int64_t total = interest_in(db, org, period);
        if (total == 0) throw ApiFailure{400, "BUSINESS_RULE", "No loan interest due for " + period};
        // The last millisecond of the month, so the entry falls in the month whose interest it
        // carries.
        const int64_t at = books_month_bounds(period).second - 1;
        // The unpaid interest is added to LOANS_PAYABLE, the same account that holds the
        // principal.
        post_books_journal(db, org, "LOAN_INTEREST", interest_source(period), at, "Loan interest " + period,
                           {{"INTEREST_EXPENSE", total, 0, ""}, {"LOANS_PAYABLE", 0, total, ""}}, now);
        return Reply::data({{"periodKey", period}, {"totalInterestPaise", paise(total)}, {"alreadyPosted", true}}, 201);
    }
    throw ApiFailure{400, "VALIDATION_ERROR", "Unknown loans request"};
}

}  // namespace

// The demo's register and loan book: last month's Split AC (a first category, the asset and its
// purchase journal, as the fixed-asset form records one) and a bank loan received last month.
void seed_books_asset_demo(Database& db, const std::string& org, const Json& organization, int64_t now_ms) {
    // Without this member in the organisation's data nothing is seeded, and not even the tables
    // are created.
    const Json& seed = member(member(organization, "booksSubledgers"), "assetsAndLoans");
    if (!seed.is_object()) return;
    ensure_schema(db);
    // Turns a day number into an instant of the previous month. Day 10 is the month's start plus 9
    // × 86,400,000 ms; a value that is no whole number means the 1st, and a day beyond the month's
    // end is held to its last millisecond.
    const auto last_month_day = [&](const Json& day) {
        // One millisecond before the start of the current month lies in the month before it, which
        // also works from January back to December.
        const auto [from, to] = books_month_bounds(books_period_key(books_month_bounds(books_period_key(now_ms)).first - 1));
        return std::min(from + (day.is_number_integer() ? day.get<int64_t>() - 1 : 0) * 86'400'000, to - 1);
    };
    for (const auto& a : member(seed, "assets").is_array() ? seed["assets"] : Json::array()) {
        const std::string category = field_text(a, "categoryName").value_or("Shop equipment");
        // Categories are matched by name within the organisation, so several assets naming the
        // same one share a single row.
        auto found = db.row("SELECT id FROM books_asset_categories WHERE org_id = ? AND name = ?", {org, category});
        if (!found) db.run("INSERT INTO books_asset_categories(org_id, name) VALUES(?,?)", {org, category});
        // The row id is good only when the insert just above ran; a category that was found uses
        // its own id instead.
        const int64_t category_id = (found ? *found : *db.row("SELECT last_insert_rowid()")).integer(0);
        const std::string name = field_text(a, "name").value_or("");
        const int64_t cost = body_paise(a, "costPaise"), at = last_month_day(member(a, "dayOfLastMonth"));
        // The asset is stored first because its id becomes part of the journal's source id below.
        db.run("INSERT INTO books_assets(org_id, category_id, name, acquisition_ms, cost_paise) VALUES(?,?,?,?,?)",
               {org, category_id, name, at, cost});
        const std::string id = db.row("SELECT last_insert_rowid()")->text(0);
        // Debits the asset's cost and credits the account named by paidVia, or BANK when it is
        // missing. Together with the register row this makes the FIXED_ASSETS ledger agree with
        // the asset.
        post_books_journal(db, org, "MANUAL", "seed-asset:" + id, at, "Fixed asset: " + name,
                           {{"FIXED_ASSETS", cost, 0, ""}, {field_text(a, "paidVia").value_or("BANK"), 0, cost, ""}}, now_ms);
    }
    for (const auto& l : member(seed, "loans").is_array() ? seed["loans"] : Json::array()) {
        const std::string lender = field_text(l, "lenderName").value_or("");
        const int64_t principal = body_paise(l, "principalPaise"), at = last_month_day(member(l, "dayOfLastMonth"));
        // Uses the same defaults as loans_post, 1200 basis points and 12 months, and the same
        // "loan:" source ids, so seeded loans look like entered ones to the rest of the code.
        db.run("INSERT INTO books_loans(org_id, lender, principal_paise, rate_bps, start_ms, tenure_months) VALUES(?,?,?,?,?,?)",
               {org, lender, principal, body_whole(l, "annualRateBps", 1200), at, body_whole(l, "tenureMonths", 12)});
        const std::string id = db.row("SELECT last_insert_rowid()")->text(0);
        post_books_journal(db, org, "LOAN_RECEIPT", "loan:" + id, at, "Loan from " + lender,
                           {{"BANK", principal, 0, ""}, {"LOANS_PAYABLE", 0, principal, ""}}, now_ms);
    }
}

// Each path has one handler for reading and one for writing; the handlers then choose by the view
// parameter or by the body's kind.
void add_shop_books_asset_routes(Router& router) {
    router.add("GET", "/api/v1/assets", assets_read);
    router.add("POST", "/api/v1/assets", assets_post);
    router.add("GET", "/api/v1/loans", loans_read);
    router.add("POST", "/api/v1/loans", loans_post);
}

}  // namespace kx::cloud::shop
