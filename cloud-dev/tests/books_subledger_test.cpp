// The subledgers over the general ledger: a party's bills settled by payments never beyond what
// they owe, bank statements matched one to one within three days and tied out against the BANK
// ledger, assets written off to their cost exactly, and loans whose instalments add up to the
// principal with each month's interest posted once.
#include <map>

#include "service_fixture.hpp"
#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

// Amounts arrive from the API as decimal strings or as JSON integers, and both come out as int64
// paise. A null or missing amount throws, which fails the running test instead of passing as zero.
int64_t paise(const json& v) { return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>(); }

// Builds a one-item bill whose line price equals its total, with an empty pricingJson, so no tax
// split is given. The customer name is left out entirely when empty; the settlement test passes
// CREDIT and a name to make a bill that is owed.
json upi_sale(const std::string& id, double rupees, const std::string& at, const std::string& method = "UPI",
              const std::string& customer = "") {
    json sale = {{"id", id},
                 {"billNumber", "SS/T/" + id},
                 {"invoiceKind", "TAX"},
                 {"paymentMethod", method},
                 {"totalRupees", rupees},
                 {"pricingJson", json::object()},
                 {"createdAt", at},
                 {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", rupees}}})}};
    if (!customer.empty()) sale["customerName"] = customer;
    return sale;
}

class BooksSubledgerTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }

    // by_store maps a store name such as "sales" to an array of records. The ASSERT leaves only
    // this helper when it fails, so the calling test still runs on.
    void records(const json& by_store) {
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", by_store}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
    // Net per account is debit minus credit, so assets and expenses come out positive and
    // liabilities and income negative. Each call also checks that the trial balance balances. An
    // account without a row is absent from the map, not zero.
    std::map<std::string, int64_t> nets(const httplib::Headers& who) {
        const Answer a = get("/api/v1/books/reports?report=trial-balance", who);
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_TRUE(a.data()["balanced"]) << a.body;
        std::map<std::string, int64_t> out;
        for (const auto& row : a.data()["rows"]) out[row["code"]] = paise(row["debitPaise"]) - paise(row["creditPaise"]);
        return out;
    }
    // Searches the customer summary by display name and returns the first match, so a test should
    // use a name no other party has. A missing name is recorded as a failure.
    json customer_party(const std::string& name, const httplib::Headers& who) {
        const Answer a = get("/api/v1/accounting/parties/ledger-summary?role=CUSTOMER", who);
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& p : a.data())
            if (p["displayName"] == name) return p;
        ADD_FAILURE() << "no party " << name << " in " << a.body;
        return json::object();
    }
};

// The steps build on each other: two credit bills, a part payment, refusals measured against what
// remains, then the exact remainder. The cash account is compared from before the first payment to
// after the last.
TEST_F(BooksSubledgerTest, PaymentsSettleBillsAndNeverExceedWhatIsOwed) {
    const auto who = owner();
    // The dates are relative to now because overdue days are counted up to today. The bills are 40
    // days and one hour old, for 23,600 and 11,800 paise, which makes the 35,400 owed; only the
    // first is past its due date.
    records({{"sales",
              {upi_sale("v-1", 236, sync_iso_time(std::time(nullptr) * 1000LL - 40LL * 86'400'000), "CREDIT", "Verma Kirana"),
               upi_sale("v-2", 118, sync_iso_time(std::time(nullptr) * 1000LL - 3'600'000), "CREDIT", "Verma Kirana")}}});
    const json party = customer_party("Verma Kirana", who);
    EXPECT_EQ(paise(party["balancePaise"]), 35400);
    EXPECT_EQ(party["openItemCount"], 2);
    EXPECT_EQ(party["overdueDays"], 10);  // the older bill fell due 30 days after it was made
    const std::string base = "/api/v1/accounting/parties/" + party["partyId"].get<std::string>();
    json ledger = get(base + "/ledger", who).data();
    ASSERT_EQ(ledger["openItems"].size(), 2u) << ledger.dump();
    // Open items are expected oldest first. The amount check below confirms that index 0 is the
    // 236 rupee bill, and the later checks by index rely on the same order.
    const std::string older = ledger["openItems"][0]["id"];
    EXPECT_EQ(ledger["accountCode"], "AR");
    EXPECT_EQ(paise(ledger["openItems"][0]["amountPaise"]), 23600);

    // The amount is passed as JSON so that both "10000" and 13600 can be sent. The source id
    // identifies the payment: a new payment needs a new one, and reusing one is refused.
    const auto pay = [&](const std::string& item, const json& amount, const std::string& source) {
        return post(base + "/allocate",
                    {{"openItemId", item}, {"amountPaise", amount}, {"settlementSourceType", "MANUAL_PAYMENT"},
                     {"settlementSourceId", source}},
                    who);
    };
    // Indexing the map gives 0 if CASH has no row yet, so the difference taken at the end holds
    // either way.
    const auto cash_before = nets(who)["CASH"];
    // Pays 10,000 of the older bill's 23,600, leaving 13,600. The first refusal below is set one
    // paisa above that remainder.
    const Answer part = pay(older, "10000", "manual:1");
    ASSERT_EQ(part.status, 201) << part.body;
    struct Refusal {
        json amount;
        std::string source;
        int status;
        std::string message;
    };
    // Each row breaks one rule. The first three use fresh source ids, so only the amount can be at
    // fault. The last asks for 100 paise, well within the balance, so only the repeated manual:1
    // can cause the 409.
    for (const auto& r : std::vector<Refusal>{{"13601", "manual:2", 400, "Payment exceeds outstanding balance"},
                                              {"0", "manual:3", 400, "Enter a valid amount"},
                                              {"12.5", "manual:4", 400, "amountPaise must be whole paise"},
                                              {"100", "manual:1", 409, "This payment is already recorded"}}) {
        const Answer a = pay(older, r.amount, r.source);
        EXPECT_EQ(a.status, r.status) << a.body;
        EXPECT_EQ(a.error()["message"], r.message) << a.body;
    }
    // Read again after the refusals, the figures show the single accepted payment: 23,600 - 10,000
    // = 13,600 on the bill and 35,400 - 10,000 = 25,400 for the party. The last ledger line's
    // running balance must agree with the party's balance.
    ledger = get(base + "/ledger", who).data();
    EXPECT_EQ(ledger["openItems"][0]["status"], "PARTIAL");
    EXPECT_EQ(paise(ledger["openItems"][0]["balancePaise"]), 13600);
    EXPECT_EQ(ledger["openItems"][1]["status"], "OPEN");
    EXPECT_EQ(paise(ledger["balancePaise"]), 25400);
    EXPECT_EQ(paise(ledger["lines"].back()["balancePaise"]), 25400);
    // The rest of the older bill settles it; the newer one stays open.
    ASSERT_EQ(pay(older, 13600, "manual:5").status, 201);
    ledger = get(base + "/ledger", who).data();
    EXPECT_EQ(ledger["openItems"][0]["status"], "SETTLED");
    // A settled bill is still listed in the ledger's openItems with status SETTLED, but the
    // summary's openItemCount no longer counts it.
    EXPECT_EQ(customer_party("Verma Kirana", who)["openItemCount"], 1);
    const auto after = nets(who);
    // 10,000 + 13,600 = 23,600: both accepted payments reached CASH, and the refused ones added
    // nothing.
    EXPECT_EQ(after.at("CASH") - cash_before, 23600);

    const auto cashier = shop_headers(kCashierEmail, kCashierPassword);
    // This bill is already settled, so the payment could not be accepted from anyone. The 403
    // shows that the role is what the answer goes by.
    EXPECT_EQ(post(base + "/allocate", {{"openItemId", older}, {"amountPaise", "1"}, {"settlementSourceId", "x"}}, cashier).status,
              403);
    EXPECT_EQ(get("/api/v1/accounting/parties/s-zz/ledger", who).status, 404);
}

// Runs one month through import, automatic matching, a split, a manual match, an unmatch and the
// close. Each step works on the lines the previous one left unmatched, so the order matters.
TEST_F(BooksSubledgerTest, StatementsMatchOneToOneWithinThreeDaysAndTieOut) {
    const auto who = owner();
    // The five UPI sales come to 1,600 rupees in the BANK ledger. Two equal 500s a day apart test
    // one-to-one matching, 300 and 200 on the same day form the batch, and the 100 lies too far
    // from its statement line for the automatic match.
    records({{"sales",
              {upi_sale("bk-a", 500, "2024-02-05T06:00:00.000Z"), upi_sale("bk-b", 500, "2024-02-06T06:00:00.000Z"),
               upi_sale("bk-c", 300, "2024-02-11T06:00:00.000Z"), upi_sale("bk-d", 200, "2024-02-11T07:00:00.000Z"),
               upi_sale("bk-e", 100, "2024-02-01T06:00:00.000Z")}}});
    const Answer made = post("/api/v1/books/bank-accounts", {{"name", "HDFC current"}}, who);
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string account = "/api/v1/books/bank-accounts/" + made.data()["id"].get<std::string>();

    struct Bad {
        std::string csv, message;
    };
    for (const auto& b : std::vector<Bad>{
             {"Date,Narration,Amount,Balance\n2024-02-06,UPI,500,500\n2024-02-30,UPI,500,1000\n", "Line 3: date must be YYYY-MM-DD or DD/MM/YYYY"},
             {"06/02/2024,UPI,five,500\n", "Line 1: amount must be a non-zero rupee amount"},
             {"06/02/2024,UPI,500\n", "Line 1: expected Date, Narration, Amount, Balance"},
             {"Date,Narration,Amount,Balance\n", "The statement has no lines"}}) {
        const Answer a = post(account, {{"csv", b.csv}}, who);
        EXPECT_EQ(a.status, 400) << a.body;
        EXPECT_EQ(a.error()["message"], b.message);
    }
    EXPECT_TRUE(get(account, who).data()["unmatched"].empty()) << "a refused statement imports nothing";

    // Mixes the accepted forms on purpose: both date styles, spaces in the header, a quoted amount
    // with a thousands comma and a narration containing a comma. The running balance ends at
    // 1,600, the same as the sales above.
    const std::string csv =
        "Date, Narration, Amount, Balance\n"
        "2024-02-06,UPI A,500.00,500.00\n"
        "07/02/2024,UPI B,500,\"1,000.00\"\n"
        "2024-02-09,UPI E late,100,1100\n"
        "2024-02-12,\"UPI batch, two bills\",500,1600\n";
    Answer imported = post(account, {{"csv", csv}}, who);
    ASSERT_EQ(imported.status, 200) << imported.body;
    EXPECT_EQ(imported.data()["imported"], 4);
    EXPECT_EQ(post(account, {{"csv", csv}}, who).data()["imported"], 0) << "the same statement twice adds nothing";

    // No step creates a session explicitly; after the imports there is exactly one for this
    // account and month, even though the statement was sent twice.
    const json found = get("/api/v1/reconciliation/bank-sessions?bankAccountId=" + made.data()["id"].get<std::string>() +
                               "&periodKey=2024-02",
                           who)
                           .data();
    ASSERT_EQ(found.size(), 1u);
    const std::string session = "/api/v1/reconciliation/bank-sessions/" + found[0]["id"].get<std::string>();
    json view = get(session, who).data();
    // Both closing balances are 160,000 paise, yet the month is not reconciled. Equal totals are
    // not enough while lines remain unmatched.
    EXPECT_EQ(paise(view["tieOut"]["statementClosingBalancePaise"]), 160000);
    EXPECT_EQ(paise(view["tieOut"]["booksClosingBalancePaise"]), 160000);
    EXPECT_FALSE(view["tieOut"]["reconciled"]);

    // Both 500 sales lie within three days of both 500 statement lines of 6 and 7 February, so the
    // count of 2 holds only if each sale is used once.
    const Answer matched = post(account + "?action=auto-match&periodKey=2024-02", json::object(), who);
    ASSERT_EQ(matched.status, 200) << matched.body;
    EXPECT_EQ(matched.data()["matched"], 2);  // A and B; E is 8 days off, the batch has no single line
    view = get(session, who).data();
    ASSERT_EQ(view["unmatchedStatementLines"].size(), 2u) << view.dump();
    EXPECT_EQ(view["unmatchedStatementLines"][0]["narration"], "UPI E late");
    EXPECT_EQ(view["unmatchedStatementLines"][1]["narration"], "UPI batch, two bills");
    // Left on the statement are 100 + 500 rupees, and left in the books 100 + 300 + 200. Both
    // sides come to 60,000 paise, although the number of lines differs.
    EXPECT_EQ(paise(view["tieOut"]["unmatchedStatementPaise"]), 60000);
    EXPECT_EQ(paise(view["tieOut"]["unmatchedJournalPaise"]), 60000);
    // The batch is the 300 and the 200 together.
    ASSERT_EQ(view["splitSuggestions"].size(), 1u) << view.dump();
    // A suggestion belongs to one statement line and holds alternative combinations. The first
    // combination is a list of allocations that can be sent back unchanged to the allocate action,
    // as is done below.
    const json split = view["splitSuggestions"][0];
    EXPECT_EQ(split["statementLineId"], view["unmatchedStatementLines"][1]["id"]);
    ASSERT_EQ(split["suggestions"][0].size(), 2u);
    std::string e_line;
    // Finds the journal line of the 100 rupee sale by amount, which is unambiguous because the
    // other unmatched sales are 300 and 200.
    for (const auto& c : view["journalCandidates"])
        if (paise(c["amountPaise"]) == 10000) e_line = c["id"];
    ASSERT_FALSE(e_line.empty()) << view.dump();

    const Answer applied = post(session, {{"action", "allocate"}, {"statementLineId", split["statementLineId"]},
                                          {"allocations", split["suggestions"][0]}},
                                who);
    ASSERT_EQ(applied.status, 200) << applied.body;
    // This view was read before the split was applied, when the late 100 rupee line was at index
    // 0. Its id stays valid after the batch is matched.
    const std::string e_statement = view["unmatchedStatementLines"][0]["id"];
    // One journal line serves one statement line.
    EXPECT_EQ(send("PATCH", "/api/v1/books/bank-lines/" + e_statement,
                   json{{"journalLineId", split["suggestions"][0][0]["journalLineId"]}}, who)
                  .status,
              409);
    ASSERT_EQ(send("PATCH", "/api/v1/books/bank-lines/" + e_statement, json{{"journalLineId", e_line}}, who).status, 200);
    view = get(session, who).data();
    EXPECT_TRUE(view["tieOut"]["reconciled"]) << view.dump();
    EXPECT_EQ(paise(view["tieOut"]["differencePaise"]), 0);
    // Unmatching puts the line back.
    ASSERT_EQ(send("PATCH", "/api/v1/books/bank-lines/" + e_statement, json{{"journalLineId", nullptr}}, who).status, 200);
    EXPECT_FALSE(get(session, who).data()["tieOut"]["reconciled"]);

    // The 100 rupee line has just been unmatched, so closing is accepted for a session that does
    // not tie out. Once it is closed, matching is refused with a conflict.
    ASSERT_EQ(post(session, {{"action", "close"}}, who).status, 200);
    EXPECT_EQ(get(session, who).data()["session"]["status"], "CLOSED");
    EXPECT_EQ(post(session, {{"action", "auto-match"}}, who).status, 409);
    EXPECT_EQ(post(account, {{"csv", csv}}, shop_headers(kCashierEmail, kCashierPassword)).status, 403);
}

// Totals cover every asset in the shop, including the demo's own. The test therefore records the
// demo's share first, adds its two assets and then checks previews, postings, the register and the
// ledger against the sum of both.
TEST_F(BooksSubledgerTest, DepreciationAddsUpToTheCostAndPostsEachMonthOnce) {
    const auto who = owner();
    const Answer category = post("/api/v1/assets", {{"kind", "category"}, {"name", "Shop equipment"}}, who);
    ASSERT_EQ(category.status, 201) << category.body;
    // No useful life is sent, so the 60 months expected below come from the service. The
    // acquisition date is in mid January 2024, and the first write-off falls in February.
    const auto asset = [&](const std::string& name, const std::string& cost) {
        return post("/api/v1/assets", {{"kind", "asset"}, {"categoryId", category.data()["id"]}, {"name", name},
                                       {"acquisitionDate", "2024-01-15T06:00:00.000Z"}, {"costPaise", cost}},
                    who);
    };
    // What the demo's own asset writes off in a month, before these two are added.
    const auto demo_in = [&](const std::string& key) { return paise(get("/api/v1/assets?view=depreciation&periodKey=" + key, who).data()["totalDepreciation"]); };
    std::map<std::string, int64_t> demo;
    // Covers 2024-01 to 2029-02, one month either side of the 60 that are written off, since the
    // previews below look at those edges too.
    for (int i = 0; i < 62; ++i) {
        // Counting months as year * 12 plus a zero-based month lets the loop cross years. For i =
        // 13 the index is 24,301, which gives year 2025 and remainder 1, so the key is 2025-02.
        const int index = 2024 * 12 + i;
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d", index / 12, index % 12 + 1);
        demo[key] = demo_in(key);
    }
    const int64_t demo_cost = paise(get("/api/v1/assets?periodKey=2029-06", who).data()["totals"]["costPaise"]);
    ASSERT_EQ(asset("Split AC", "4500000").status, 201);
    ASSERT_EQ(asset("Display fridge", "100001").status, 201);
    EXPECT_EQ(asset("Nothing", "0").status, 400);
    // Taken after the assets are added but before any depreciation is posted, so the later
    // difference holds only the postings.
    const auto before = nets(who);

    struct Month {
        std::string key;
        int64_t total;
    };
    // ₹45,000 ÷ 60 is ₹750 a month; ₹1,000.01 is 1,666 paise a month and 1,707 in the last.
    for (const auto& m : std::vector<Month>{{"2024-01", 0}, {"2024-02", 76666}, {"2028-12", 76666}, {"2029-01", 76707}, {"2029-02", 0}}) {
        const json preview = get("/api/v1/assets?view=depreciation&periodKey=" + m.key, who).data();
        EXPECT_EQ(paise(preview["totalDepreciation"]), m.total + demo[m.key]) << m.key;
        EXPECT_EQ(preview["existingStatus"], "DRAFT");
    }
    int64_t posted = 0, demo_posted = 0;
    // Starts a month later than the loop above, so it posts 2024-02 to 2029-01, exactly the 60
    // months in which the new assets lose value.
    for (int i = 0; i < 60; ++i) {
        const int index = 2024 * 12 + 1 + i;
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d", index / 12, index % 12 + 1);
        const Answer a = post("/api/v1/assets", {{"kind", "post-depreciation"}, {"periodKey", key}}, who);
        ASSERT_EQ(a.status, 201) << key << a.body;
        posted += paise(a.data()["totalDepreciation"]);
        demo_posted += demo[key];
    }
    // The sum must equal the two costs to the paisa. If the last month did not absorb the
    // rounding, the fridge would end at 99,960 instead of 100,001.
    EXPECT_EQ(posted, 4500000 + 100001 + demo_posted);
    const Answer again = post("/api/v1/assets", {{"kind", "post-depreciation"}, {"periodKey", "2024-02"}}, who);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.error()["message"], "Depreciation for 2024-02 is already posted");
    EXPECT_EQ(get("/api/v1/assets?view=depreciation&periodKey=2024-02", who).data()["existingStatus"], "POSTED");
    // A month with nothing to write off (before any asset) posts nothing.
    EXPECT_EQ(post("/api/v1/assets", {{"kind", "post-depreciation"}, {"periodKey", "2023-12"}}, who).status, 400);

    const json mid = get("/api/v1/assets?periodKey=2024-03", who).data();
    // February and March make two months. There is no demo term here, so the demo asset must not
    // have written off anything by then.
    EXPECT_EQ(paise(mid["totals"]["accumulatedDepreciationPaise"]), 2 * 76666);
    const json end = get("/api/v1/assets?periodKey=2029-06", who).data();
    EXPECT_EQ(paise(end["totals"]["costPaise"]), 4600001 + demo_cost);
    // Both new assets have reached a book value of zero, so what remains is the demo asset's cost
    // less its own write-offs.
    EXPECT_EQ(paise(end["totals"]["bookValuePaise"]), demo_cost - demo_posted);
    const auto after = nets(who);
    // An account may have no row before its first posting and then counts as zero. It must have
    // one afterwards, because at() throws otherwise.
    const auto moved = [&](const char* code) { return after.at(code) - (before.count(code) ? before.at(code) : 0); };
    // The expense is a debit and so positive; the accumulated depreciation is a credit of the same
    // size and so negative.
    EXPECT_EQ(moved("DEPRECIATION"), 4600001 + demo_posted);
    EXPECT_EQ(moved("ACCUM_DEPRECIATION"), -4600001 - demo_posted);
}

// Two loans of the same principal, one at 12 % and one without interest, let the schedule's
// principal and interest be checked apart. One month's interest is then accrued, and the ledger
// must show that together with the two receipts.
TEST_F(BooksSubledgerTest, LoanInstalmentsAddUpToThePrincipalAndInterestAccruesOnce) {
    const auto who = owner();
    const auto before = nets(who);
    // The rate is in basis points, so 1200 is 12 % a year or 1 % a month. With postReceipt set,
    // the principal is also booked into BANK, which the ledger check at the end counts on.
    const auto loan = [&](const std::string& lender, int bps) {
        return post("/api/v1/loans", {{"kind", "loan"}, {"lenderName", lender}, {"principalPaise", "10000000"},
                                      {"annualRateBps", bps}, {"startDate", "2024-01-10T06:00:00.000Z"},
                                      {"tenureMonths", 12}, {"postReceipt", true}, {"receiptMethod", "BANK"}},
                    who);
    };
    ASSERT_EQ(loan("State Bank", 1200).status, 201);
    ASSERT_EQ(loan("Family", 0).status, 201);
    EXPECT_EQ(loan("", 1200).status, 400);
    // The demo's own loan is listed too; these two are the test's.
    json loans = json::array();
    const json listed = get("/api/v1/loans?view=schedule", who).data();
    for (const auto& l : listed)
        if (l["lenderName"] == "State Bank" || l["lenderName"] == "Family") loans.push_back(l);
    ASSERT_EQ(loans.size(), 2u);
    int64_t principal = 0;
    // 10,000,000 / 12 is 833,333 paise; eleven of those make 9,166,663, so the twelfth instalment
    // is 833,337 and the sum is exact.
    for (const auto& i : loans[0]["schedule"]) principal += paise(i["principalPaise"]);
    EXPECT_EQ(principal, 10000000);
    EXPECT_EQ(paise(loans[0]["schedule"][0]["principalPaise"]), 833333);
    EXPECT_EQ(paise(loans[0]["schedule"][11]["principalPaise"]), 833337);
    // ₹1,00,000 at 12 %: ₹1,000.00, then ₹916.67 on ₹91,666.67.
    EXPECT_EQ(paise(loans[0]["schedule"][0]["interestPaise"]), 100000);
    // After the first instalment 9,166,667 paise remain. One percent of that is 91,666.67, which
    // rounds to 91,667; cutting off the fraction would give 91,666.
    EXPECT_EQ(paise(loans[0]["schedule"][1]["interestPaise"]), 91667);
    EXPECT_EQ(loans[0]["schedule"][0]["periodKey"], "2024-02");
    for (const auto& i : loans[1]["schedule"]) EXPECT_EQ(paise(i["interestPaise"]), 0);
    // No repayment is posted in this test, and LOANS_PAYABLE still holds both principals at the
    // end. The remaining principal here follows the instalment dates, not the ledger.
    EXPECT_EQ(paise(loans[0]["principalRemaining"]), 0) << "every instalment of 2024 is past";

    json preview = get("/api/v1/loans?view=interest-accrual&periodKey=2024-03", who).data();
    // March 2024 is the second instalment of the 12 % loan. The interest-free loan adds nothing,
    // and neither may the demo's loan in that month.
    EXPECT_EQ(paise(preview["totalInterestPaise"]), 91667);
    EXPECT_FALSE(preview["alreadyPosted"]);
    ASSERT_EQ(post("/api/v1/loans", {{"kind", "accrue-interest"}, {"periodKey", "2024-03"}}, who).status, 201);
    EXPECT_EQ(post("/api/v1/loans", {{"kind", "accrue-interest"}, {"periodKey", "2024-03"}}, who).status, 409);
    EXPECT_TRUE(get("/api/v1/loans?view=interest-accrual&periodKey=2024-03", who).data()["alreadyPosted"]);
    EXPECT_EQ(post("/api/v1/loans", {{"kind", "accrue-interest"}, {"periodKey", "2023-06"}}, who).status, 400);

    const auto after = nets(who);
    const auto moved = [&](const char* code) { return after.at(code) - (before.count(code) ? before.at(code) : 0); };
    EXPECT_EQ(moved("BANK"), 20000000);
    // Accrued interest is credited to the same account as the principal, so the liability grows by
    // 91,667 beyond the two receipts, matching the debit to INTEREST_EXPENSE.
    EXPECT_EQ(moved("LOANS_PAYABLE"), -(20000000 + 91667));
    EXPECT_EQ(moved("INTEREST_EXPENSE"), 91667);
    // April has not been accrued yet and the loan still bears interest then, so the refusal comes
    // from the cashier's role and not from the month.
    EXPECT_EQ(post("/api/v1/loans", {{"kind", "accrue-interest"}, {"periodKey", "2024-04"}},
                   shop_headers(kCashierEmail, kCashierPassword))
                  .status,
              403);
}

}  // namespace
}  // namespace kx::cloud::testing
