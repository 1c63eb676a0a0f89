// The general ledger built from the shop's own documents: every journal balances to the paisa,
// the statements agree with each other, and refusals, locks and the posting queue behave.
#include <map>

#include "service_fixture.hpp"
#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

// Wall-clock milliseconds since the epoch. Fixtures are dated relative to it, so the period they
// post into moves with the day the tests run.
int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Builds a one-line tax bill made an hour ago. `total` includes tax, and `pricing` alone says how
// much of it is tax, so an empty object means a bill without any. The customer is fixed, so every
// credit bill made here falls on the same party.
json sale(const std::string& id, double total, json pricing, const std::string& method = "CASH") {
    return {{"id", id},
            {"billNumber", "SS/T/" + id},
            {"invoiceKind", "TAX"},
            {"paymentMethod", method},
            {"totalRupees", total},
            {"pricingJson", std::move(pricing)},
            {"customerName", "Mehta Traders"},
            {"createdAt", sync_iso_time(now_ms() - 3'600'000)},
            {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", total}}})}};
}

// Amounts arrive either as decimal strings or as JSON numbers; both come out as whole paise, so
// sums and comparisons stay in integers.
int64_t paise(const json& v) { return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>(); }

// Fixture for reading the books back through the API: `records` puts documents in, `report`
// fetches a statement and `nets` turns a trial balance into one signed figure per ledger.
class BooksLedgerTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }

    // Writes documents without signing in. A failed ASSERT here only leaves this helper and the
    // calling test runs on, so later mismatches may be a consequence of a refused write.
    void records(const json& by_store) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", by_store}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    // `query` is appended after the question mark and so carries its own parameter names.
    json report(const std::string& query, const httplib::Headers& who) {
        const Answer a = get("/api/v1/books/reports?" + query, who);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
    // Each ledger's net movement (debit − credit) in the trial balance.
    std::map<std::string, int64_t> nets(const json& tb) {
        // Debit balances come out positive and credit balances negative, so income, output tax and
        // payables are below zero in every check that uses this map.
        std::map<std::string, int64_t> out;
        for (const auto& row : tb["rows"]) out[row["code"]] = paise(row["debitPaise"]) - paise(row["creditPaise"]);
        return out;
    }
    // Hands the answer back unjudged, since callers expect refusals as often as success.
    Answer journal(const json& lines, const httplib::Headers& who) {
        return post("/api/v1/books/journals", {{"narration", "Adjustment"}, {"lines", lines}}, who);
    }
};

TEST_F(BooksLedgerTest, SalesAndReturnsPostBalancedToThePaisa) {
    const auto who = owner();
    // The shop already has balances of its own, so the test compares movements against this
    // snapshot instead of absolute figures.
    auto before = nets(report("report=trial-balance", who));
    // The three bills take three routes: cash, UPI and credit. The return gives back ₹118 in cash
    // against the ₹236 credit bill, exactly half of it.
    records({{"sales",
              {// ₹0.05 of tax split 2 + 3 paise.
               sale("tiny", 1.05, {{"gstRupees", 0.05}}),
               // ₹99.99 + 18 % = ₹117.99, rounded to ₹118 at the counter.
               sale("round", 118, {{"cgstRupees", 9}, {"sgstRupees", 9}, {"roundOffRupees", 0.01}}, "UPI"),
               sale("udhaar", 236, {{"cgstRupees", 18}, {"sgstRupees", 18}}, "CREDIT")}},
             {"returns",
              {{{"id", "ret-1"}, {"shopSaleId", "udhaar"}, {"returnNumber", "RET-1"}, {"returnValuePaise", "11800"},
                {"refundAmountPaise", "11800"}, {"refundMethod", "CASH"}, {"exchangeValuePaise", "0"},
                {"createdAt", sync_iso_time(now_ms() - 60'000)}}}}});
    const json tb = report("report=trial-balance", who);
    EXPECT_TRUE(tb["balanced"]) << tb.dump();
    EXPECT_EQ(tb["totalDebitPaise"], tb["totalCreditPaise"]);
    auto after = nets(tb);
    // Indexing a map adds a zero for a ledger not there yet, so a ledger that first appears with
    // these bills still gives a movement. This is why neither map is const.
    const auto moved = [&](const char* code) { return after[code] - before[code]; };
    // 105 paise come in from the cash bill and 11800 go out as the refund, a net of -11695.
    EXPECT_EQ(moved("CASH"), 105 - 11800);
    // The UPI bill lands in the bank with its rounded total, not the 11799 before rounding.
    EXPECT_EQ(moved("BANK"), 11800);
    // The full credit bill stays owed: the return was refunded in cash, so it does not reduce the
    // receivable.
    EXPECT_EQ(moved("AR"), 23600);
    // Sales net of tax: 100 + 9999 + 20000, less the half returned (10000).
    EXPECT_EQ(moved("SALES"), -(100 + 9999 + 20000 - 10000));
    // The return reverses half of the bill's 1800, which is 900 a head. CGST ends at -1802 and
    // SGST at -1803, the odd paisa of the smallest bill falling to SGST.
    EXPECT_EQ(moved("GST_OUT_CGST"), -(2 + 900 + 1800 - 900));
    EXPECT_EQ(moved("GST_OUT_SGST"), -(3 + 900 + 1800 - 900));
    // 9999 + 1800 makes 11799 against 11800 received; the extra paisa is a credit, hence the
    // minus.
    EXPECT_EQ(moved("ROUND_OFF"), -1);

    // Posted once: reading again adds nothing.
    EXPECT_EQ(report("report=trial-balance", who)["totalDebitPaise"], tb["totalDebitPaise"]);
    // The udhaar customer appears among the receivables.
    const Answer ageing = get("/api/v1/accounting/reports?report=party-ageing", who);
    ASSERT_EQ(ageing.status, 200) << ageing.body;
    bool found = false;
    for (const auto& item : ageing.data())
        if (item["partyName"] == "Mehta Traders" && item["itemType"] == "RECEIVABLE") found = true;
    EXPECT_TRUE(found) << ageing.body;
}

TEST_F(BooksLedgerTest, StatementsAgreeWithTheLedger) {
    const auto who = owner();
    // The expense is given in paise, ₹15,000 paid from the bank, while the sale is in rupees.
    records({{"sales", {sale("s1", 590, {{"cgstRupees", 45}, {"sgstRupees", 45}})}},
             {"expenses", {{{"id", "rent"}, {"amountPaise", "1500000"}, {"paymentMethod", "BANK"},
                            {"expenseDate", sync_iso_time(now_ms()).substr(0, 10)}, {"title", "Rent"}}}}});
    const json tb = report("report=trial-balance", who);
    ASSERT_TRUE(tb["balanced"]) << tb.dump();
    const json bs = report("report=balance-sheet", who);
    EXPECT_TRUE(bs["balanced"]) << bs.dump();
    // Profit is reported apart from equity, so it has to be added for the two sides to meet.
    EXPECT_EQ(paise(bs["assetPaise"]),
              paise(bs["liabilityPaise"]) + paise(bs["equityPaise"]) + paise(bs["retainedEarningsPaise"]));
    // Over all time the profit is what the balance sheet carries to reserves.
    const json pl = report("report=pnl", who);
    // Compares the JSON values themselves, so both reports must also give the amount in the same
    // form.
    EXPECT_EQ(pl["netProfitPaise"], bs["retainedEarningsPaise"]) << pl.dump();
    // The demo's supplier bills are in: purchases, input tax and the supplier's balance.
    const auto n = nets(tb);
    EXPECT_GT(n.at("PURCHASE"), 0);
    // The demo's udhaar: what its customers still owe, and its opening capital.
    EXPECT_EQ(n.at("AR"), 125000 + 48050 + 310000);
    // These exact figures, like the receivables above, come from the demo data and must change
    // along with it.
    EXPECT_EQ(n.at("CAPITAL"), -(37500000 + 185000 + 48050 + 72000 + 410000));
    EXPECT_LT(n.at("AP"), 0);
    // Ledger drill-down ends on the account's balance.
    const json ledger = report("report=ledger&code=expense", who);
    // Guards the `back()` below, which is undefined on an empty array. The account is asked for in
    // lower case and still found.
    ASSERT_FALSE(ledger["lines"].empty());
    EXPECT_EQ(paise(ledger["lines"].back()["balancePaise"]), n.at("EXPENSE"));
}

TEST_F(BooksLedgerTest, ManualJournalsMustBalanceInPaise) {
    const auto who = owner();
    struct Case {
        json lines;
        int status;
        std::string message;
    };
    // Equal sides are not enough: the all-zero journal balances and is still refused. The last
    // case mixes strings with a number and must pass as 10 + 20 = 30 paise, though 0.1 + 0.2 is
    // not 0.3 in binary floating point.
    const std::vector<Case> cases = {
        {json::array({{{"code", "CASH"}, {"debitRupees", "100"}}, {{"code", "SALES"}, {"creditRupees", "50"}}}), 400,
         "Dr 100.00 / Cr 50.00 — not balanced"},
        {json::array({{{"code", "CASH"}, {"debitRupees", "0"}}, {{"code", "SALES"}, {"creditRupees", "0"}}}), 400,
         "Dr 0.00 / Cr 0.00"},
        {json::array({{{"code", "CASH"}, {"debitRupees", "10"}}}), 400, "A journal needs two or more lines"},
        {json::array({{{"code", "NOPE"}, {"debitRupees", "10"}}, {{"code", "SALES"}, {"creditRupees", "10"}}}), 400,
         "Unknown account code NOPE"},
        {json::array({{{"code", "CASH"}, {"debitRupees", "10"}, {"creditRupees", "10"}},
                      {{"code", "SALES"}, {"creditRupees", "0"}}}),
         400, "A line carries a debit or a credit, not both"},
        {json::array({{{"code", "CASH"}, {"debitRupees", "-10"}}, {{"code", "SALES"}, {"creditRupees", "-10"}}}), 400,
         "Amounts cannot be negative"},
        {json::array({{{"code", "cash"}, {"debitRupees", "0.10"}},
                      {{"code", "BANK"}, {"debitRupees", 0.2}},
                      {{"code", "SALES"}, {"creditRupees", "0.30"}}}),
         201, ""},
    };
    for (const auto& c : cases) {
        const Answer a = journal(c.lines, who);
        EXPECT_EQ(a.status, c.status) << c.lines.dump() << a.body;
        if (c.status == 400) {
            EXPECT_EQ(a.error()["code"], "BUSINESS_RULE") << a.body;
            EXPECT_EQ(a.error()["message"], c.message) << a.body;
        }
    }
    // A cashier keeps no books.
    const Answer cashier = journal(cases.back().lines, shop_headers(kCashierEmail, kCashierPassword));
    // The lines are the ones the owner has just posted successfully, so only the role can be the
    // cause of the refusal.
    EXPECT_EQ(cashier.status, 403);
    EXPECT_EQ(get("/api/v1/books/reports?report=trial-balance", shop_headers(kCashierEmail, kCashierPassword)).status, 403);
}

TEST_F(BooksLedgerTest, LocksRefuseJournalsAndHoldDocumentsAsFailedPostings) {
    const auto who = owner();
    // 19,800,000 ms is 5 h 30 min, the offset of Indian time. At 20:00 UTC on the last day of a
    // month it is already 01:30 on the 1st in India, and the next month is the one to lock.
    const std::string month = sync_iso_time(now_ms() + 19'800'000).substr(0, 7);
    // Balanced on purpose, so that the refusal comes from the lock.
    const json lines = json::array({{{"code", "CASH"}, {"debitRupees", "5"}}, {{"code", "SALES"}, {"creditRupees", "5"}}});
    ASSERT_EQ(post("/api/v1/accounting/periods", {{"periodKey", month}, {"lockKind", "SOFT"}}, who).status, 200);
    EXPECT_EQ(journal(lines, who).status, 400);
    ASSERT_EQ(post("/api/v1/accounting/periods", {{"periodKey", month}, {"lockKind", "HARD"}}, who).status, 200);
    // A hard-locked month takes no other lock, and no document posts into it.
    EXPECT_EQ(post("/api/v1/accounting/periods", {{"periodKey", month}, {"lockKind", "SOFT"}}, who).status, 400);
    // Storing the sale succeeds even in a locked month; it is the posting that fails and shows up
    // in the queue.
    records({{"sales", {sale("late", 50, json::object())}}});
    const Answer queue = get("/api/v1/books/posting-queue", who);
    ASSERT_EQ(queue.status, 200) << queue.body;
    // Stays false if the item is absent or carries another error, so one check covers both.
    bool failed = false;
    for (const auto& item : queue.data()["outboxFailed"])
        if (item["id"] == "SALE:late") failed = item["lastError"] == "Period " + month + " is hard-locked";
    EXPECT_TRUE(failed) << queue.body;
    const Answer periods = get("/api/v1/accounting/periods", who);
    ASSERT_EQ(periods.status, 200);
    EXPECT_EQ(periods.data()[0]["status"], "HARD_LOCKED") << periods.body;
    EXPECT_EQ(post("/api/v1/accounting/periods", {{"periodKey", month}, {"lockKind", "HARD"}},
                   shop_headers(kCashierEmail, kCashierPassword))
                  .status,
              403);
}

TEST_F(BooksLedgerTest, PushedBillsWaitUntilImportedOnce) {
    const auto who = owner();
    json bill = {{"clientId", "queued-1"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 40},
                 {"gstRupees", 0}, {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 40}}})}};
    const Answer push =
        post("/api/v1/sync/push", {{"items", {{{"id", "queued-1"}, {"kind", "sale.create"}, {"payload", bill}}}}}, who);
    ASSERT_EQ(push.status, 200) << push.body;
    // Taken after the push, so a push that posted by itself would leave no difference to find
    // below. The queue read next still counts the bill, which shows that a report does not import
    // it.
    auto cash_before = nets(report("report=trial-balance", who));
    const Answer queue = get("/api/v1/books/posting-queue", who);
    EXPECT_EQ(queue.data()["unpostedSources"]["unpostedSales"], 1) << queue.body;

    const Answer imported = post("/api/v1/books/posting-queue", {{"action", "sync-unposted"}}, who);
    ASSERT_EQ(imported.status, 200) << imported.body;
    EXPECT_EQ(imported.data()["salesPosted"], 1);
    // ₹40 without tax, so the whole 4000 paise reach cash.
    EXPECT_EQ(nets(report("report=trial-balance", who))["CASH"] - cash_before["CASH"], 4000);
    const Answer again = post("/api/v1/books/posting-queue", {{"action", "sync-unposted"}}, who);
    EXPECT_EQ(again.data()["salesPosted"], 0) << again.body;
    EXPECT_EQ(get("/api/v1/books/status", who).data()["unpostedBooks"]["unpostedSales"], 0);
}

TEST_F(BooksLedgerTest, TheStatusTellsTheLastDrainThatPostedBills) {
    const auto who = owner();
    // Queues a bill under its own id without posting it; the import is left to the drain.
    const auto push = [&](const std::string& id) {
        json bill = {{"clientId", id}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 40},
                     {"gstRupees", 0}, {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 40}}})}};
        ASSERT_EQ(post("/api/v1/sync/push", {{"items", {{{"id", id}, {"kind", "sale.create"}, {"payload", bill}}}}}, who).status, 200);
    };
    push("drain-1");
    push("drain-2");
    ASSERT_EQ(post("/api/v1/sync/outbox/drain", json::object(), who).status, 200);
    const json first = get("/api/v1/books/status", who).data()["booksBackfill"];
    EXPECT_EQ(first["salesPosted"], 2) << first.dump();
    // A drain with nothing waiting leaves the last import as it was.
    ASSERT_EQ(post("/api/v1/sync/outbox/drain", json::object(), who).status, 200);
    // Compares the whole object, so every field of the earlier import must survive, not just the
    // count.
    EXPECT_EQ(get("/api/v1/books/status", who).data()["booksBackfill"], first);
    push("drain-3");
    ASSERT_EQ(post("/api/v1/sync/outbox/drain", json::object(), who).status, 200);
    // The count is that of the latest posting drain: 1, not a running total of 3.
    EXPECT_EQ(get("/api/v1/books/status", who).data()["booksBackfill"]["salesPosted"], 1);
}

}  // namespace
}  // namespace kx::cloud::testing

namespace kx::cloud::testing {
namespace {

// The demo shop as `scripts/run` starts it: this week's bills, 75 days of history, the business
// buyer's invoices and the interstate supplier's bill.
class DemoBooksTest : public BooksLedgerTest {
protected:
    // The static starts the process at the first call and hands the same one to each later call,
    // so tests of this class share a single running shop.
    CloudProcess& cloud() override {
        static CloudProcess process(true, {"--demo-week", "--demo-history"});
        return process;
    }
};

TEST_F(DemoBooksTest, TheLivingShopsBooksBalanceWithItsBuyerAndInterstateSupplier) {
    const auto who = owner();
    const json tb = report("report=trial-balance", who);
    EXPECT_EQ(tb["balanced"], true);
    EXPECT_EQ(tb["totalDebitPaise"], tb["totalCreditPaise"]);
    // The end lies a minute ahead of the clock, so that documents made just now fall inside the
    // statement.
    const json bs = report("report=balance-sheet&to=" + sync_iso_time(now_ms() + 60'000), who);
    EXPECT_EQ(bs["balanced"], true) << bs.dump().substr(0, 400);
    auto ledger = nets(tb);
    // Input tax is a debit and output tax a credit, hence the opposite signs. A missing ledger
    // would read as zero and fail either check.
    EXPECT_GT(ledger["GST_IN_IGST"], 0);
    EXPECT_LT(ledger["GST_OUT_CGST"], 0);

    // Mehta Traders owes the first invoice (udhaar); Jain Wholesale is owed its bill (credit).
    const Answer ageing = get("/api/v1/accounting/reports?report=party-ageing", who);
    ASSERT_EQ(ageing.status, 200) << ageing.body;
    std::map<std::string, std::pair<std::string, int64_t>> parties;
    for (const auto& item : ageing.data()) parties[item["partyName"]] = {item["itemType"], paise(item["total"])};
    // Checked first because indexing an absent name would quietly add an empty entry.
    ASSERT_TRUE(parties.count("Mehta Traders")) << ageing.body.substr(0, 600);
    EXPECT_EQ(parties["Mehta Traders"].first, "RECEIVABLE");
    EXPECT_GT(parties["Mehta Traders"].second, 0);
    ASSERT_TRUE(parties.count("Jain Wholesale")) << ageing.body.substr(0, 600);
    EXPECT_EQ(parties["Jain Wholesale"].first, "PAYABLE");
    // Payables are positive here as receivables are; the item type, not the sign, tells who owes
    // whom.
    EXPECT_GT(parties["Jain Wholesale"].second, 0);
}

}  // namespace
}  // namespace kx::cloud::testing
