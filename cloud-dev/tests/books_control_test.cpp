// The books' controls: TDS/TCS amounts at the section's rate posted to the ledger, sandbox IRNs
// with their 24-hour cancel window and e-way bills from the threshold up, the audit rules over
// the ledger, and the certification gates of the staged rollout.
#include "books_ledger.hpp"
#include "secrets.hpp"
#include "service_fixture.hpp"
#include "sync_service.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

int64_t paise(const json& v) { return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>(); }

TEST(TdsAmount, IsBaseTimesRateOverTenThousandHalfUp) {
    struct Case {
        int64_t base, bps, amount;
    };
    const std::vector<Case> cases = {
        {1'500'000, 1000, 150'000},  // ₹15,000 at 10 % (194J) → ₹1,500
        {1'500'005, 1000, 150'001},  // 150,000.5 rounds up
        {1'500'004, 1000, 150'000},
        {99'999, 100, 1'000},        // 999.99 → 1,000 (194C at 1 %)
        {5'000, 10, 5},              // 0.1 % of ₹50
        {4'999, 10, 5},              // 4.999 → 5
        {4'949, 10, 5},              // 4.949 → 5
        {4'940, 10, 5},              // 4.94 → 5
        {4'900, 10, 5},              // 4.9 → 5
        {4'400, 10, 4},              // 4.4 → 4
        {0, 1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(shop::books_tds_amount(c.base, c.bps), c.amount) << c.base << " @ " << c.bps;
}

class BooksControlTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    httplib::Headers accountant() { return shop_headers("kavita@sharmastores.example", "Kavita@2025"); }

    std::string india_month() { return sync_iso_time(now_ms() + 19'800'000).substr(0, 7); }
    int64_t now_ms() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    int64_t ledger_net(const std::string& code, const httplib::Headers& who) {
        const json tb = get("/api/v1/books/reports?report=trial-balance", who).data();
        for (const auto& r : tb["rows"])
            if (r["code"] == code) return paise(r["creditPaise"]) - paise(r["debitPaise"]);
        return 0;
    }
    void seed_sale(const std::string& id, double total, const std::string& gstin, json extra = json::object()) {
        json s = {{"id", id}, {"billNumber", "SS/C/" + id}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", total},
                  {"pricingJson", {{"cgstRupees", 0}, {"sgstRupees", 0}}}, {"createdAt", sync_iso_time(now_ms() - 60'000)},
                  {"items", json::array({{{"name", "Steel Tumbler"}, {"qty", 1}, {"priceRupees", total}}})}};
        if (!gstin.empty()) s["customerGstin"] = gstin;
        s.update(extra);
        const Answer seeded = post("/_test/shop/records", {{"orgId", kShopId}, {"records", {{"sales", json::array({s})}}}}, {});
        ASSERT_EQ(seeded.status, 201) << seeded.body;
    }
};

TEST_F(BooksControlTest, TdsIsRecordedAtTheSectionRateAndPostedToTheLedger) {
    const auto who = owner();
    const std::string month = india_month();
    // The demo's 194J deduction: ₹15,000 of professional fees, ₹1,500 withheld.
    const json summary = get("/api/v1/tds?view=summary&periodKey=" + month, who).data();
    ASSERT_EQ(summary["eventCount"], 1) << summary.dump();
    EXPECT_EQ(paise(summary["tds"]["basePaise"]), 1'500'000);
    EXPECT_EQ(paise(summary["tds"]["amountPaise"]), 150'000);
    EXPECT_EQ(summary["bySection"][0]["sectionCode"], "194J");
    const int64_t tds_before = ledger_net("TDS_PAYABLE", who);
    EXPECT_EQ(tds_before, 150'000);

    const json sections = get("/api/v1/tds?view=sections", who).data();
    bool has_194j = false;
    for (const auto& s : sections["sections"])
        if (s["sectionCode"] == "194J") has_194j = s["rateBps"] == 1000 && s["kind"] == "TDS";
    EXPECT_TRUE(has_194j) << sections.dump();

    auto key = who;
    key.emplace("Idempotency-Key", "tds-194c-1");
    const json body = {{"action", "record"}, {"sectionCode", "194C"}, {"basePaise", "99999"}, {"postJournal", true},
                       {"narration", "Shelf fitting"}};
    const Answer first = post("/api/v1/tds", body, key);
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.data()["kind"], "TDS");
    EXPECT_EQ(paise(first.data()["amountPaise"]), 1'000);
    // The same key again answers the first event; nothing is posted twice.
    EXPECT_EQ(post("/api/v1/tds", body, key).data()["id"], first.data()["id"]);
    EXPECT_EQ(ledger_net("TDS_PAYABLE", who), tds_before + 1'000);

    // A collection raises what the buyer owes: AR / TCS_PAYABLE.
    const Answer tcs = post("/api/v1/tds", {{"action", "record"}, {"sectionCode", "206C(1)"}, {"basePaise", 25'050}, {"postJournal", true}},
                            who);
    ASSERT_EQ(tcs.status, 201) << tcs.body;
    EXPECT_EQ(paise(tcs.data()["amountPaise"]), 251);  // 250.5 rounds up
    EXPECT_EQ(ledger_net("TCS_PAYABLE", who), 251);

    EXPECT_EQ(post("/api/v1/tds", {{"action", "record"}, {"sectionCode", "194X"}, {"basePaise", 100}}, who).status, 400);
    EXPECT_EQ(post("/api/v1/tds", {{"action", "record"}, {"sectionCode", "194J"}, {"basePaise", 0}}, who).status, 400);
    EXPECT_EQ(post("/api/v1/tds", {{"action", "record"}, {"sectionCode", "194J"}, {"basePaise", 100}}, cashier()).status, 403);
    EXPECT_EQ(post("/api/v1/tds", {{"action", "record"}, {"sectionCode", "194J"}, {"basePaise", 100}}, accountant()).status, 201);

    const json cert = {{"action", "certificate"}, {"sectionCode", "194J"}, {"certificateNo", ""}, {"formType", "16A"},
                       {"periodKey", month}, {"amountPaise", "150000"}};
    EXPECT_EQ(post("/api/v1/tds", cert, who).status, 400);
    json good = cert;
    good["certificateNo"] = "CERT-001";
    EXPECT_EQ(post("/api/v1/tds", good, who).status, 201);
    EXPECT_EQ(get("/api/v1/tds?view=certificates&periodKey=" + month, who).data().size(), 1u);
}

TEST_F(BooksControlTest, AnIrnIsTheHashOfGstinBillAndYearAndCancelsWithin24Hours) {
    seed_sale("irn-a", 1180, "08AABCR1234M1ZD");
    seed_sale("irn-b", 2360, "08AABCR1234M1ZD");
    seed_sale("irn-b2c", 118, "");
    auto who = owner();
    const Answer found = get("/api/v1/books/sales/lookup?bill=SS%2FC%2Firn-a", who);
    ASSERT_EQ(found.status, 200) << found.body;
    EXPECT_EQ(found.data()["id"], "irn-a");
    EXPECT_EQ(get("/api/v1/books/sales/lookup?bill=NOPE-1", who).status, 404);

    const Answer a = post("/api/v1/books/einvoice", {{"saleId", "irn-a"}}, who);
    ASSERT_EQ(a.status, 201) << a.body;
    const std::string gstin = get("/api/v1/books/status", who).data()["gstin"];
    const std::string day = sync_iso_time(now_ms() - 60'000 + 19'800'000).substr(0, 10);
    const int year = std::stoi(day.substr(0, 4)), start = std::stoi(day.substr(5, 2)) >= 4 ? year : year - 1;
    char fy[16];
    std::snprintf(fy, sizeof fy, "%04d-%02d", start, (start + 1) % 100);
    EXPECT_EQ(a.data()["irn"], secrets::sha256_hex(gstin + "SS/C/irn-a" + fy));
    EXPECT_EQ(a.data()["status"], "GENERATED");
    // The same bill answers the same IRN; a bill to a consumer has none.
    EXPECT_EQ(post("/api/v1/books/einvoice", {{"saleId", "irn-a"}}, who).data()["irn"], a.data()["irn"]);
    EXPECT_EQ(post("/api/v1/books/einvoice", {{"saleId", "irn-b2c"}}, who).status, 400);
    EXPECT_EQ(post("/api/v1/books/einvoice", {{"saleId", "irn-b"}}, cashier()).status, 403);
    ASSERT_EQ(post("/api/v1/books/einvoice", {{"saleId", "irn-b"}}, who).status, 201);

    const json cancel_a = {{"kind", "einvoice"}, {"saleId", "irn-a"}, {"reason", "Cancelled from Books workspace"}};
    const json cancel_b = {{"kind", "einvoice"}, {"saleId", "irn-b"}, {"reason", "Cancelled from Books workspace"}};
    // 23 hours on, inside the window; 25 hours on, outside it.
    put_settings({{"clockOffsetSec", 23 * 3600}});
    who = owner();
    const Answer cancelled = post("/api/v1/gst/irp/cancel", cancel_a, who);
    ASSERT_EQ(cancelled.status, 200) << cancelled.body;
    EXPECT_EQ(cancelled.data()["status"], "CANCELLED");
    EXPECT_EQ(post("/api/v1/books/einvoice", {{"saleId", "irn-a"}}, who).status, 409);
    put_settings({{"clockOffsetSec", 25 * 3600}});
    who = owner();
    const Answer late = post("/api/v1/gst/irp/cancel", cancel_b, who);
    EXPECT_EQ(late.status, 400) << late.body;
    EXPECT_EQ(late.error()["message"], "An IRN can be cancelled only within 24 hours of its generation");
    std::vector<std::string> seen;
    const Answer listed = get("/api/v1/books/einvoice", who);
    ASSERT_EQ(listed.status, 200) << listed.body;
    for (const auto& e : listed.data()) seen.push_back(e["shopSale"]["billNumber"].get<std::string>() + " " + e["status"].get<std::string>());
    EXPECT_EQ(seen, (std::vector<std::string>{"SS/C/irn-b GENERATED", "SS/C/irn-a CANCELLED"}));
    const json attempts = get("/api/v1/gst/irp/attempts", who).data();
    EXPECT_EQ(attempts[0]["operation"], "CANCEL_IRN");
    EXPECT_EQ(attempts[0]["status"], "REJECTED");
}

TEST_F(BooksControlTest, EwayBillsStartAtTheThreshold) {
    seed_sale("ewb-small", 49'999.99, "08AABCR1234M1ZD");
    seed_sale("ewb-big", 50'000, "08AABCR1234M1ZD");
    const auto who = owner();
    EXPECT_EQ(get("/api/v1/gst/irp/config", who).data()["eWayThresholdRupees"], 50'000);
    const Answer small = post("/api/v1/books/eway", {{"saleId", "ewb-small"}, {"distanceKm", 10}, {"vehicleNo", nullptr}}, who);
    EXPECT_EQ(small.status, 400) << small.body;
    const Answer big = post("/api/v1/books/eway", {{"saleId", "ewb-big"}, {"distanceKm", 0}, {"vehicleNo", "rj14ab1234"}}, who);
    ASSERT_EQ(big.status, 201) << big.body;
    const std::string number = big.data()["ewbNo"];
    EXPECT_EQ(number.size(), 12u);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(big.data()["distanceKm"], 50);  // no distance is 50 km
    // An emptied threshold is the usual ₹50,000; a lower one lets the small bill through.
    EXPECT_EQ(post("/api/v1/gst/irp/config", {{"eWayThresholdRupees", nullptr}}, who).data()["eWayThresholdRupees"], 50'000);
    EXPECT_EQ(post("/api/v1/gst/irp/config", {{"eWayThresholdRupees", 0}}, who).data()["eWayThresholdRupees"], 50'000);
    EXPECT_EQ(post("/api/v1/gst/irp/config", {{"eWayThresholdRupees", 40'000}}, who).data()["eWayThresholdRupees"], 40'000);
    EXPECT_EQ(post("/api/v1/books/eway", {{"saleId", "ewb-small"}, {"distanceKm", 10}}, who).status, 201);
    EXPECT_EQ(post("/api/v1/gst/irp/config", {{"provider", "OTHER"}}, who).status, 400);
}

TEST_F(BooksControlTest, AutoIssueGivesAStoredB2bTaxBillItsIrnAndFromTheThresholdItsEwayBill) {
    const auto who = owner();
    const auto bill = [](const std::string& id, double total, const std::string& gstin, const std::string& kind) {
        json b = {{"clientId", id}, {"invoiceKind", kind}, {"paymentMethod", "CASH"}, {"totalRupees", total}, {"gstRupees", 0},
                  {"items", {{{"name", "Steel Tumbler"}, {"qty", 1}, {"priceRupees", total}}}}};
        if (!gstin.empty()) b["customerGstin"] = gstin;
        return b;
    };
    const auto einvoice_of = [&](const std::string& id) -> json {
        const json listed = get("/api/v1/books/einvoice", who).data();
        for (const auto& e : listed)
            if (e["shopSaleId"] == id) return e;
        return nullptr;
    };
    // Stored while the switch is off: nothing is issued, then or later.
    ASSERT_EQ(post("/api/v1/shop/sales", bill("auto-off", 60'000, "08AABCR1234M1ZD", "TAX"), who).status, 201);
    ASSERT_EQ(post("/api/v1/gst/irp/config", {{"autoIssueOnSale", true}}, who).data()["autoIssueOnSale"], true);

    struct Case {
        std::string id;
        double total;
        std::string gstin, kind;
        bool pushed, irn, eway;
    };
    const std::vector<Case> cases = {
        {"auto-off", 60'000, "08AABCR1234M1ZD", "TAX", false, false, false},
        {"auto-b2b-big", 60'000, "08AABCR1234M1ZD", "TAX", false, true, true},
        {"auto-b2b-small", 1'180, "08AABCR1234M1ZD", "TAX", false, true, false},
        {"auto-b2b-offline", 50'000, "08AABCR1234M1ZD", "TAX", true, true, true},
        {"auto-b2c", 60'000, "", "TAX", false, false, false},
        {"auto-retail", 60'000, "08AABCR1234M1ZD", "RETAIL", true, false, false},
    };
    for (const auto& c : cases) {
        if (c.id == "auto-off") continue;
        const json body = bill(c.id, c.total, c.gstin, c.kind);
        const Answer stored = c.pushed ? post("/api/v1/sync/push", {{"items", {{{"id", c.id}, {"kind", "sale.create"}, {"payload", body}}}}}, who)
                                       : post("/api/v1/shop/sales", body, who);
        ASSERT_LT(stored.status, 300) << c.id << ": " << stored.body;
    }
    // A lost answer sent again issues nothing twice.
    ASSERT_EQ(post("/api/v1/shop/sales", bill("auto-b2b-big", 60'000, "08AABCR1234M1ZD", "TAX"), who).status, 201);

    const std::string today = sync_iso_time(now_ms() + 19'800'000);
    const int year = std::stoi(today.substr(0, 4)), start = std::stoi(today.substr(5, 2)) >= 4 ? year : year - 1;
    const std::string fiscal_year = std::to_string(start) + "-" + std::to_string((start + 1) % 100);
    for (const auto& c : cases) {
        const json e = einvoice_of(c.id);
        EXPECT_EQ(!e.is_null(), c.irn) << c.id;
        if (c.irn && !e.is_null()) {
            EXPECT_EQ(e["status"], "GENERATED") << c.id;
            const std::string number = e["shopSale"]["billNumber"];
            EXPECT_EQ(e["irn"], secrets::sha256_hex("08AAKFS4321M1ZV" + number + fiscal_year)) << c.id;
        }
        // The e-way call answers the bill's existing number, else refuses or makes one.
        const Answer eway = post("/api/v1/books/eway", {{"saleId", c.id}}, who);
        if (c.eway) {
            EXPECT_EQ(eway.status, 200) << c.id << ": " << eway.body;
            EXPECT_EQ(eway.data()["ewbNo"].get<std::string>().size(), 12u) << c.id;
        } else if (c.kind == "TAX" && c.total < 50'000) {
            EXPECT_EQ(eway.status, 400) << c.id;
        }
    }
    int irn_attempts = 0;
    const json attempts = get("/api/v1/gst/irp/attempts", who).data();
    for (const auto& a : attempts) irn_attempts += a["operation"] == "GENERATE_IRN";
    EXPECT_EQ(irn_attempts, 3);
}

TEST_F(BooksControlTest, AuditRulesFindCashBelowZeroRoundOffLossesAndLockedJournals) {
    const auto who = owner();
    const std::string month = india_month();
    seed_sale("aud-round", 1000, "", {{"pricingJson", {{"cgstRupees", 0}, {"sgstRupees", 0}, {"roundOffRupees", 1.5}}}});
    seed_sale("aud-loss", 100, "", {{"totalCostPaise", 15000}});
    const Answer spent = post("/api/v1/books/journals",
                              {{"narration", "Cash taken out"}, {"lines", {{{"code", "EXPENSE"}, {"debitRupees", "9999999"}},
                                                                           {{"code", "CASH"}, {"creditRupees", "9999999"}}}}},
                              who);
    ASSERT_EQ(spent.status, 201) << spent.body;
    EXPECT_EQ(post("/api/v1/accounting/periods", {{"periodKey", month}, {"lockKind", "SOFT"}}, who).status, 200);

    const Answer run = post("/api/v1/audit/runs", {{"scope", "ORG"}, {"periodKey", month}}, who);
    ASSERT_EQ(run.status, 201) << run.body;
    // One finding of a rule whose message names what the test made (the demo has findings of its own).
    const json all = get("/api/v1/audit/findings?periodKey=" + month, who).data();
    const auto finding = [&](const std::string& rule, const std::string& mention) {
        for (const auto& f : all)
            if (f["ruleCode"] == rule && f["message"].get<std::string>().find(mention) != std::string::npos) return f;
        return json();
    };
    const json cash = finding("CASH_NEGATIVE", "Cash in hand fell to");
    ASSERT_FALSE(cash.is_null()) << all.dump();
    EXPECT_EQ(cash["severity"], "CRITICAL");
    const json locked = finding("LOCKED_PERIOD_JOURNAL", "Cash taken out");
    ASSERT_FALSE(locked.is_null()) << all.dump();
    EXPECT_EQ(paise(locked["exposurePaise"]), 999'999'900);
    const json round = finding("ROUND_OFF_ABOVE_1", "SS/C/aud-round");
    ASSERT_FALSE(round.is_null()) << all.dump();
    EXPECT_EQ(paise(round["exposurePaise"]), 150);
    const json loss = finding("SALE_BELOW_COST", "SS/C/aud-loss");
    ASSERT_FALSE(loss.is_null()) << all.dump();
    EXPECT_EQ(paise(loss["exposurePaise"]), 5'000);
    const json dashboard = get("/api/v1/audit/findings?view=dashboard&periodKey=" + month, who).data();
    EXPECT_EQ(dashboard["bySeverity"]["CRITICAL"], 1);
    EXPECT_EQ(get("/api/v1/books/status", who).data()["complianceTrust"]["auditOpen"], dashboard["openCount"]);

    // The finding's life: assign, a too-short note refused, resolve, close, reopen; a second scan
    // keeps a dismissed finding dismissed.
    const std::string id = round["id"];
    const auto act = [&](json body) {
        body["findingId"] = id;
        return post("/api/v1/audit/findings", body, who);
    };
    EXPECT_EQ(act({{"action", "close"}}).status, 409);
    EXPECT_EQ(act({{"action", "assign"}}).data()["status"], "ASSIGNED");
    EXPECT_EQ(act({{"action", "resolve"}, {"resolutionNote", "ok"}}).status, 400);
    EXPECT_EQ(act({{"action", "resolve"}, {"resolutionNote", "Rounded by hand"}}).data()["status"], "RESOLVED");
    EXPECT_EQ(act({{"action", "close"}}).data()["status"], "CLOSED");
    EXPECT_EQ(act({{"action", "reopen"}}).data()["status"], "OPEN");
    EXPECT_EQ(act({{"action", "dismiss"}, {"resolutionNote", "Dismissed without fix"}}).data()["status"], "DISMISSED");
    EXPECT_EQ(act({{"action", "comment"}, {"body", "Seen"}}).data()["comments"].size(), 1u);
    ASSERT_EQ(post("/api/v1/audit/runs", {{"scope", "ORG"}, {"periodKey", month}}, who).status, 201);
    for (const auto& f : get("/api/v1/audit/findings?periodKey=" + month, who).data())
        if (f["id"] == id) {
            EXPECT_EQ(f["status"], "DISMISSED");
        }
    EXPECT_EQ(get("/api/v1/audit/runs?periodKey=" + month + "&limit=10", who).data().size(), 2u);
}

TEST_F(BooksControlTest, CertificationGatesTheRolloutOneStageAtATime) {
    const auto who = owner();
    const json status = get("/api/v1/books/status", who).data();
    EXPECT_EQ(status["certification"]["rolloutStage"], "SHADOW");
    EXPECT_FALSE(status["certification"].contains("status"));
    EXPECT_EQ(status["accountingFlags"]["complianceGuardEnabled"], true);

    const json promote_canary = {{"action", "promote"}, {"targetStage", "CANARY"}};
    const json promote_production = {{"action", "promote"}, {"targetStage", "PRODUCTION"}};
    EXPECT_EQ(post("/api/v1/books/certification", promote_canary, who).status, 409);  // never run
    EXPECT_EQ(post("/api/v1/books/certification", {{"action", "run"}}, accountant()).status, 403);

    // A GST line typed by hand makes the register differ from the GST ledgers: a warning.
    ASSERT_EQ(post("/api/v1/books/journals",
                   {{"narration", "GST correction"}, {"lines", {{{"code", "EXPENSE"}, {"debitRupees", "10"}},
                                                                {{"code", "GST_OUT_CGST"}, {"creditRupees", "10"}}}}},
                   who)
                  .status,
              201);
    const Answer run = post("/api/v1/books/certification", {{"action", "run"}}, who);
    ASSERT_EQ(run.status, 201) << run.body;
    const json latest = run.data()["latest"];
    std::map<std::string, bool> ok;
    for (const auto& c : latest["checksJson"]) ok[c["id"]] = c["ok"];
    EXPECT_TRUE(ok["integrity"]);
    EXPECT_TRUE(ok["trial-balance"]);
    EXPECT_TRUE(ok["balance-sheet"]);
    EXPECT_FALSE(ok["gst-register"]);
    EXPECT_EQ(latest["status"], "WARN") << latest.dump();
    EXPECT_EQ(latest["summaryJson"]["evidenceChecksum"].get<std::string>().size(), 64u);

    EXPECT_EQ(post("/api/v1/books/certification", promote_production, who).status, 409);  // skips a stage
    EXPECT_EQ(post("/api/v1/books/certification", promote_canary, who).status, 200);
    const Answer refused = post("/api/v1/books/certification", promote_production, who);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.error()["message"], "PRODUCTION requires PASS (no warnings). Clear warnings first.");
    const json after = get("/api/v1/books/status", who).data()["certification"];
    EXPECT_EQ(after["rolloutStage"], "CANARY");
    EXPECT_EQ(after["status"], "WARN");

}

TEST_F(BooksControlTest, MakerCheckerAndAutopilotAreTheOwners) {
    const auto who = owner();
    const json policy = {{"enabled", true}, {"allowSelfApprove", false}, {"journalThresholdPaise", "250050"}};
    EXPECT_EQ(send("PUT", "/api/v1/accounting/permissions", policy, accountant()).status, 403);
    const Answer saved = send("PUT", "/api/v1/accounting/permissions", policy, who);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const json read = get("/api/v1/accounting/permissions", who).data();
    EXPECT_EQ(read["makerChecker"]["journalThresholdPaise"], "250050");
    EXPECT_EQ(read["makerChecker"]["enabled"], true);
    EXPECT_EQ(send("PUT", "/api/v1/accounting/permissions", {{"journalThresholdPaise", "12.5"}}, who).status, 400);

    const std::string month = india_month();
    EXPECT_EQ(post("/api/v1/gst/automation/run", {{"periodKey", month}}, who).data()["skipped"], true);
    EXPECT_EQ(send("PATCH", "/api/v1/gst/automation", json{{"enabled", true}}, accountant()).status, 403);
    const Answer switched = send("PATCH", "/api/v1/gst/automation", json{{"enabled", true}}, who);
    ASSERT_EQ(switched.status, 200) << switched.body;
    const Answer ran = post("/api/v1/gst/automation/run", {{"periodKey", month}}, who);
    ASSERT_EQ(ran.status, 200) << ran.body;
    EXPECT_EQ(ran.data()["skipped"], false);
    EXPECT_EQ(ran.data()["outcome"], "NEEDS_REVIEW");  // the demo's steel tumbler has no HSN/SAC
    EXPECT_EQ(get("/api/v1/books/status", who).data()["gstAutopilot"]["lastOutcome"], "NEEDS_REVIEW");
}

TEST_F(BooksControlTest, AJournalAboveTheThresholdWaitsForASecondPersonAndPostsOnceApproved) {
    const auto who = owner();
    const auto journal = [](const std::string& narration, const std::string& rupees) {
        return json{{"narration", narration},
                    {"lines", json::array({{{"code", "EXPENSE"}, {"debitRupees", rupees}, {"creditRupees", ""}},
                                           {{"code", "CASH"}, {"debitRupees", ""}, {"creditRupees", rupees}}})}};
    };
    const auto pending = [&] { return get("/api/v1/accounting/approvals?status=PENDING", who).data(); };
    const auto decide = [&](const json& request, const httplib::Headers& as) {
        return post("/api/v1/accounting/approvals", request, as);
    };
    ASSERT_EQ(send("PUT", "/api/v1/accounting/permissions",
                   json{{"enabled", true}, {"allowSelfApprove", false}, {"journalThresholdPaise", "1000000"}}, who)
                  .status,
              200);
    const int64_t expense = -ledger_net("EXPENSE", who);

    // At the threshold a journal posts at once; a paisa above it waits and moves no ledger.
    const Answer at = post("/api/v1/books/journals", journal("Shop repairs", "10000.00"), accountant());
    ASSERT_EQ(at.status, 201) << at.body;
    const Answer above = post("/api/v1/books/journals", journal("New shelving", "10000.01"), accountant());
    ASSERT_EQ(above.status, 202) << above.body;
    EXPECT_EQ(above.data()["status"], "PENDING_APPROVAL");
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 1'000'000);
    EXPECT_EQ(get("/api/v1/books/posting-queue", who).data()["pendingApprovals"], 1);
    EXPECT_EQ(get("/api/v1/books/status", who).data()["postingQueue"]["pendingApprovals"], 1);
    const json waiting = pending();
    ASSERT_EQ(waiting.size(), 1u) << waiting.dump();
    EXPECT_EQ(waiting[0]["requestType"], "MANUAL_JOURNAL");
    EXPECT_EQ(waiting[0]["amountPaise"], "1000001");
    EXPECT_EQ(waiting[0]["payloadJson"]["narration"], "New shelving");
    EXPECT_EQ(waiting[0]["payloadJson"]["lines"][1], (json{{"code", "CASH"}, {"debitPaise", "0"}, {"creditPaise", "1000001"}}));
    const std::string id = waiting[0]["id"];

    // Only an owner decides; a rejection needs its reason; a decided request is not decided again.
    EXPECT_EQ(get("/api/v1/accounting/approvals", cashier()).status, 403);
    EXPECT_EQ(decide({{"action", "approve"}, {"requestId", id}}, accountant()).status, 403);
    EXPECT_EQ(decide({{"action", "reject"}, {"requestId", id}, {"note", "no"}}, who).status, 400);
    EXPECT_EQ(decide({{"action", "approve"}, {"requestId", "999999"}}, who).status, 404);
    const Answer approved = decide({{"action", "approve"}, {"requestId", id}, {"note", "Invoice seen"}}, who);
    ASSERT_EQ(approved.status, 200) << approved.body;
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 2'000'001);
    EXPECT_EQ(decide({{"action", "approve"}, {"requestId", id}}, who).status, 409);
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 2'000'001);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(get("/api/v1/accounting/approvals?status=APPROVED", who).data()[0]["note"], "Invoice seen");

    // The owner's own large journal needs someone else: he may only reject it, and nothing posts.
    ASSERT_EQ(post("/api/v1/books/journals", journal("Owner's drawing", "20000"), who).status, 202);
    ASSERT_EQ(post("/api/v1/books/journals", journal("Festival stock", "15000"), who).status, 202);
    const json own = pending();
    ASSERT_EQ(own.size(), 2u);
    const Answer own_approval = decide({{"action", "approve"}, {"requestId", own[0]["id"]}}, who);
    EXPECT_EQ(own_approval.status, 400);
    EXPECT_EQ(own_approval.error()["message"], "A journal above the threshold needs an approver other than the one who wrote it");
    ASSERT_EQ(decide({{"action", "reject"}, {"requestId", own[0]["id"]}, {"note", "Wrong head"}}, who).status, 200);
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 2'000'001);

    // Self-approval, once allowed, covers what is within the threshold as it now stands.
    ASSERT_EQ(send("PUT", "/api/v1/accounting/permissions",
                   json{{"enabled", true}, {"allowSelfApprove", true}, {"journalThresholdPaise", "1500000"}}, who)
                  .status,
              200);
    ASSERT_EQ(decide({{"action", "approve"}, {"requestId", own[1]["id"]}}, who).status, 200);
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 3'500'001);

    // A soft-locked month takes no manual journal, approved or not; the request keeps waiting.
    ASSERT_EQ(post("/api/v1/books/journals", journal("Cold room", "15000.01"), accountant()).status, 202);
    ASSERT_EQ(post("/api/v1/accounting/periods", {{"periodKey", india_month()}, {"lockKind", "SOFT"}}, who).status, 200);
    EXPECT_EQ(decide({{"action", "approve"}, {"requestId", pending()[0]["id"]}}, who).status, 400);
    EXPECT_EQ(pending().size(), 1u);
    EXPECT_EQ(-ledger_net("EXPENSE", who), expense + 3'500'001);
}

TEST_F(BooksControlTest, HsnSuggestionsComeFromTheCatalogueAndDecisionsLandOnTheItem) {
    const auto who = owner();
    const json verify = get("/api/v1/gst/hsn-sac?view=verify", who).data();
    json tumbler;
    for (const auto& r : verify["rows"])
        if (r["entityId"] == "demo-item-45-steel-tumbler") tumbler = r;
    ASSERT_FALSE(tumbler.is_null()) << verify.dump().substr(0, 400);
    EXPECT_TRUE(tumbler["hsnSac"].is_null());
    EXPECT_EQ(tumbler["issues"][0]["message"], "Missing HSN/SAC code");
    EXPECT_EQ(tumbler["suggestion"]["code"], "7323");
    const json decision = {{"action", "decision"}, {"entityType", "inventory_item"}, {"entityId", "demo-item-45-steel-tumbler"},
                           {"decisionAction", "ACCEPT"}, {"previousCode", nullptr}, {"newCode", "7323"}, {"suggestedCode", "7323"},
                           {"confidence", 0.6}, {"reason", "User confirmed HSN/SAC suggestion"}};
    EXPECT_EQ(post("/api/v1/gst/hsn-sac", decision, accountant()).status, 403);
    json manual = decision;
    manual["decisionAction"] = "CHANGE";
    manual["newCode"] = "73-2";
    EXPECT_EQ(post("/api/v1/gst/hsn-sac", manual, who).status, 400);
    ASSERT_EQ(post("/api/v1/gst/hsn-sac", decision, who).status, 201);
    for (const auto& r : get("/api/v1/gst/hsn-sac?view=verify", who).data()["rows"])
        if (r["entityId"] == "demo-item-45-steel-tumbler") {
            EXPECT_EQ(r["hsnSac"], "7323");
            EXPECT_TRUE(r["issues"].empty());
        }
}

}  // namespace
}  // namespace kx::cloud::testing
