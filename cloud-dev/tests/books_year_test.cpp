// The financial year's close and the next year's opening: the closed year keeps its profit, both
// statements keep balancing to the paisa, the year's months are hard-locked, and the new year
// opens with what the last one ended holding.
#include <map>

#include "service_fixture.hpp"
#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accepts an amount as a decimal string or as an integer, since the API uses both; null throws.
int64_t paise(const json& v) { return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>(); }

// The India fiscal year ("2025-26") of an instant, and the one before it.
int fiscal_start(int64_t ms) {
    // Adds India's offset of 5 h 30 min (19,800,000 ms) before formatting as UTC, so the digits
    // read as Indian local time. 2025-03-31T18:30Z becomes 2025-04-01T00:00 and belongs to the
    // year starting in 2025, not 2024.
    const std::string iso = sync_iso_time(ms + 19'800'000);
    const int y = std::stoi(iso.substr(0, 4)), m = std::stoi(iso.substr(5, 2));
    // The fiscal year starts in April, so January to March belong to the year that began in the
    // previous calendar year.
    return m >= 4 ? y : y - 1;
}
// Keeps two digits for the second year: 2025 gives "2025-26", 2008 gives "2008-09" and 2099 gives
// "2099-00".
std::string label(int start) {
    const int next = (start + 1) % 100;
    return std::to_string(start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}
// 06:30 UTC is noon in India, so the calendar day is the same in both zones and no record slips
// over a day, month or year border.
std::string iso_day(int y, int m, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT06:30:00.000Z", y, m, d);
    return buf;
}

// Every test counts its years back from today, so none depends on a fixed date. Reports are read
// as the owner; the cashier appears only where a refusal is expected.
class BooksYearTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }

    json report(const std::string& query) {
        const Answer a = get("/api/v1/books/reports?" + query, owner());
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
    // Works on a trial balance already fetched, so the caller chooses its date. Values are debit
    // minus credit, which makes CAPITAL negative, and accounts without a row are absent.
    std::map<std::string, int64_t> nets(const json& tb) {
        std::map<std::string, int64_t> out;
        for (const auto& row : tb["rows"]) out[row["code"]] = paise(row["debitPaise"]) - paise(row["creditPaise"]);
        return out;
    }
    // Last year: a tax bill of ₹590 (₹90 of it tax) and ₹150.25 of electricity, in August.
    void seed_last_year(int start) {
        // Of the 590 rupees, 45 + 45 are tax, so only 500 count as sales income. The profit
        // expected from this seed is therefore 50,000 - 15,025 = 34,975 paise.
        const json sale = {{"id", "fy-sale"},
                           {"billNumber", "SS/T/FY1"},
                           {"invoiceKind", "TAX"},
                           {"paymentMethod", "CASH"},
                           {"totalRupees", 590},
                           {"pricingJson", {{"cgstRupees", 45}, {"sgstRupees", 45}}},
                           {"customerName", "Mehta Traders"},
                           {"createdAt", iso_day(start, 8, 10)},
                           {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 590}}})}};
        const json expense = {{"id", "fy-power"},         {"amountPaise", "15025"}, {"paymentMethod", "CASH"},
                              {"expenseDate", iso_day(start, 8, 31).substr(0, 10)}, {"title", "Electricity"}};
        const Answer a = post("/_test/shop/records",
                              {{"orgId", kShopId}, {"records", {{"sales", json::array({sale})}, {"expenses", json::array({expense})}}}});
        ASSERT_EQ(a.status, 201) << a.body;
        // Posts whatever is still unposted to the ledger, so that the reports and the close that
        // follow see both records.
        ASSERT_EQ(post("/api/v1/books/posting-queue", {{"action", "sync-unposted"}}, owner()).status, 200);
    }
    // 18:30 UTC on 31 March is midnight of 1 April in India. One year's end is the same instant as
    // the next one's start, so consecutive ranges meet without a gap.
    static std::string range(int start) {
        return "from=" + std::to_string(start) + "-03-31T18:30:00.000Z&to=" + std::to_string(start + 1) + "-03-31T18:30:00.000Z";
    }
};

// Reports are captured before the close and compared after it: the year's profit, the profit over
// all time and the assets must not change, while the profit moves from reserves into capital.
TEST_F(BooksYearTest, ClosingTheYearKeepsItsProfitAndBothStatementsBalanced) {
    // The current fiscal year has not ended, so the one before it is the latest that can be
    // closed.
    const int last = fiscal_start(now_ms()) - 1;
    seed_last_year(last);
    const json year_pnl = report("report=pnl&" + range(last));
    // ₹500 of sales less ₹150.25 of electricity.
    EXPECT_EQ(paise(year_pnl["netProfitPaise"]), 50000 - 15025) << year_pnl.dump();
    const json all_before = report("report=pnl");
    const json stock_before = report("report=balance-sheet");

    // Without a label the preview picks the year to close by itself. Here that is last year, with
    // all twelve months still open.
    const Answer preview = get("/api/v1/accounting/period-close", owner());
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_EQ(preview.data()["fiscalYearLabel"], label(last));
    EXPECT_EQ(preview.data()["netProfitPaise"], year_pnl["netProfitPaise"]);
    EXPECT_EQ(preview.data()["openPeriodCount"], 12);

    struct Refusal {
        json body;
        httplib::Headers who;
        int status;
        std::string message;
    };
    // These run before the real close, so none can be refused merely because the year is already
    // closed. They cover a role without the right, a year still running, a label whose two years
    // are not consecutive and an unknown action.
    const std::vector<Refusal> refusals = {
        {{{"action", "close"}, {"fiscalYearLabel", label(last)}}, cashier(), 403, ""},
        {{{"action", "close"}, {"fiscalYearLabel", label(last + 1)}}, owner(), 400, "FY " + label(last + 1) + " has not ended yet"},
        {{{"action", "close"}, {"fiscalYearLabel", "2025-27"}}, owner(), 400, ""},
        {{{"action", "open"}, {"fiscalYearLabel", label(last)}}, owner(), 400, ""},
    };
    for (const auto& r : refusals) {
        const Answer a = post("/api/v1/accounting/period-close", r.body, r.who);
        EXPECT_EQ(a.status, r.status) << r.body.dump() << a.body;
        if (!r.message.empty()) EXPECT_NE(a.body.find(r.message), std::string::npos) << a.body;
    }

    const Answer closed =
        post("/api/v1/accounting/period-close", {{"action", "close"}, {"fiscalYearLabel", label(last)}, {"postClosingJournal", true}}, owner());
    ASSERT_EQ(closed.status, 200) << closed.body;
    EXPECT_EQ(closed.data()["netProfitPaise"], year_pnl["netProfitPaise"]);
    // A second close of the same year is a conflict, even without the closing journal being asked
    // for.
    EXPECT_EQ(post("/api/v1/accounting/period-close", {{"action", "close"}, {"fiscalYearLabel", label(last)}}, owner()).status, 409);

    // The closed year still reads what it earned; every month of it is hard-locked.
    EXPECT_EQ(report("report=pnl&" + range(last))["netProfitPaise"], year_pnl["netProfitPaise"]);
    const Answer periods = get("/api/v1/accounting/periods", owner());
    int locked = 0;
    for (const auto& p : periods.data())
        if (p["fiscalYearLabel"] == label(last)) {
            EXPECT_EQ(p["status"], "HARD_LOCKED") << p.dump();
            ++locked;
        }
    // Counting the months matters: if no period carried this label, the loop would check nothing
    // and still pass.
    EXPECT_EQ(locked, 12);
    EXPECT_EQ(get("/api/v1/accounting/period-close?fiscalYearLabel=" + label(last), owner()).data()["openPeriodCount"], 0);

    // As the year ended: its profit sits in capital, nothing is left in reserves, and it balances.
    const std::string end = std::to_string(last + 1) + "-03-31T18:30:00.000Z";
    const json at_end = report("report=balance-sheet&to=" + end);
    EXPECT_TRUE(at_end["balanced"]) << at_end.dump();
    EXPECT_EQ(paise(at_end["retainedEarningsPaise"]), 0);
    const auto tb_end = nets(report("report=trial-balance&to=" + end));
    // An account closed to zero may have a zero row or no row at all, and both are accepted.
    EXPECT_EQ(tb_end.count("SALES") ? tb_end.at("SALES") : 0, 0);
    EXPECT_EQ(tb_end.count("EXPENSE") ? tb_end.at("EXPENSE") : 0, 0);
    // Today: the same stock, and reserves hold only what was earned since.
    const json bs = report("report=balance-sheet");
    EXPECT_TRUE(bs["balanced"]) << bs.dump();
    EXPECT_EQ(bs["assetPaise"], stock_before["assetPaise"]);
    // Last year's profit has left the reserves for capital, so adding it back to what they hold
    // now must give the all-time profit from before the close.
    EXPECT_EQ(paise(bs["retainedEarningsPaise"]) + paise(year_pnl["netProfitPaise"]), paise(all_before["netProfitPaise"]));
    EXPECT_EQ(report("report=pnl")["netProfitPaise"], all_before["netProfitPaise"]);
    EXPECT_TRUE(report("report=trial-balance")["balanced"]);

    // Today's month is open, so the shop's books go on.
    EXPECT_EQ(post("/api/v1/books/journals",
                   {{"narration", "Late"}, {"lines", {{{"code", "CASH"}, {"debitRupees", "1"}}, {{"code", "SALES"}, {"creditRupees", "1"}}}}},
                   owner())
                  .status,
              201);
}

// The opening is derived from the closed year, so the close comes first. Refused changes must
// leave it as it was, one accepted adjustment must shift capital by its amount, and confirming
// comes last.
TEST_F(BooksYearTest, TheNewYearOpensWithLastYearsBalancesAndOneAdjustment) {
    const int last = fiscal_start(now_ms()) - 1;
    seed_last_year(last);
    ASSERT_EQ(post("/api/v1/accounting/period-close", {{"action", "close"}, {"fiscalYearLabel", label(last)}}, owner()).status, 200);
    const Answer got = get("/api/v1/books/fiscal-year-opening", owner());
    ASSERT_EQ(got.status, 200) << got.body;
    const json opening = got.data();
    EXPECT_EQ(opening["targetFiscalYear"], label(last + 1));
    EXPECT_EQ(opening["previousFiscalYear"], label(last));
    EXPECT_EQ(opening["asOfDate"], std::to_string(last + 1) + "-04-01");
    EXPECT_FALSE(opening["confirmed"]);
    // Last year closed, so what it carries forward balances, and the cash is what it ended with
    // together with what is dated the new year's first instant (opening entries and adjustments).
    int64_t debit = 0, credit = 0;
    for (const auto& l : opening["lines"]) {
        debit += paise(l["debitPaise"]);
        credit += paise(l["creditPaise"]);
    }
    EXPECT_EQ(debit, credit) << opening.dump();
    // One millisecond past the year's end takes in entries dated exactly at the new year's first
    // instant, which the opening also includes.
    const auto tb_end = nets(report("report=trial-balance&to=" + std::to_string(last + 1) + "-03-31T18:30:00.001Z"));
    EXPECT_EQ(paise(opening["highlights"]["cashPaise"]), tb_end.at("CASH"));
    // Capital is a credit balance and so negative in the map, while the highlight shows it as a
    // positive amount.
    EXPECT_EQ(paise(opening["highlights"]["capitalPaise"]), -tb_end.at("CAPITAL"));

    const std::string fy = label(last + 1);
    struct Case {
        json body;
        httplib::Headers who;
        int status;
    };
    // Besides the cashier and the wrong year, each adjustment breaks one rule: an income account,
    // CAPITAL itself (which already takes the balancing side), a line with both debit and credit,
    // a negative amount and an unknown code.
    const std::vector<Case> refusals = {
        {{{"action", "confirm"}, {"fiscalYear", fy}}, cashier(), 403},
        {{{"action", "confirm"}, {"fiscalYear", label(last)}}, owner(), 400},
        {{{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "SALES"}, {"debitRupees", "5"}}}}}, owner(), 400},
        {{{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "CAPITAL"}, {"debitRupees", "5"}}}}}, owner(), 400},
        {{{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "CASH"}, {"debitRupees", "5"}, {"creditRupees", "5"}}}}}, owner(), 400},
        {{{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "CASH"}, {"debitRupees", "-5"}}}}}, owner(), 400},
        {{{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "NOPE"}, {"debitRupees", "5"}}}}}, owner(), 400},
    };
    for (const auto& c : refusals) EXPECT_EQ(post("/api/v1/books/fiscal-year-opening", c.body, c.who).status, c.status) << c.body.dump();
    // Compares the whole set of lines with the first reading, so a refused adjustment that had
    // been partly stored would show here.
    EXPECT_EQ(get("/api/v1/books/fiscal-year-opening", owner()).data()["lines"], opening["lines"]);

    // One line of ₹100.50 more stock, balanced against capital.
    const Answer adjusted = post("/api/v1/books/fiscal-year-opening",
                                 {{"action", "adjust"}, {"fiscalYear", fy}, {"lines", {{{"code", "inventory"}, {"debitRupees", "100.50"}, {"creditRupees", "0"}}}}},
                                 owner());
    ASSERT_EQ(adjusted.status, 201) << adjusted.body;
    const json after = get("/api/v1/books/fiscal-year-opening", owner()).data();
    // The debit of 100.50 rupees to stock needs an equal credit, and capital takes it, rising by
    // 10,050 paise.
    EXPECT_EQ(paise(after["highlights"]["capitalPaise"]), paise(opening["highlights"]["capitalPaise"]) + 10050);
    EXPECT_TRUE(report("report=balance-sheet")["balanced"]);
    EXPECT_TRUE(report("report=trial-balance")["balanced"]);

    const Answer confirmed = post("/api/v1/books/fiscal-year-opening", {{"action", "confirm"}, {"fiscalYear", fy}}, owner());
    ASSERT_EQ(confirmed.status, 200) << confirmed.body;
    EXPECT_TRUE(confirmed.data()["confirmed"]);
}

// The records are seeded two years back, so the year before last is still open when last year's
// close is asked for.
TEST_F(BooksYearTest, AnEarlierOpenYearIsClosedFirst) {
    const int last = fiscal_start(now_ms()) - 1;
    seed_last_year(last - 1);
    const Answer a = post("/api/v1/accounting/period-close", {{"action", "close"}, {"fiscalYearLabel", label(last)}}, owner());
    EXPECT_EQ(a.status, 400);
    // The refusal names the year that has to be closed first, and the default preview below must
    // offer that same year instead of the most recent one.
    EXPECT_NE(a.body.find("Close FY " + label(last - 1) + " first"), std::string::npos) << a.body;
    EXPECT_EQ(get("/api/v1/accounting/period-close", owner()).data()["fiscalYearLabel"], label(last - 1));
}

}  // namespace
}  // namespace kx::cloud::testing
