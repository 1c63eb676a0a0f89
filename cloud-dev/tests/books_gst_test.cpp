// The GST registers read from the ledger's posted tax documents, and the set-off of input
// credit against output tax in the Rule 88A order, exact to the paisa.
#include "books_ledger.hpp"
#include "service_fixture.hpp"
#include "sync_service.hpp"

#include <fstream>
#include <sodium.h>

namespace kx::cloud::testing {
namespace {

using nlohmann::json;
using shop::GstHeads;

int64_t paise(const json& v) { return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>(); }

TEST(GstSettlement, CreditIsSetOffInTheRule88AOrder) {
    struct Case {
        GstHeads liability, credit, cash, left;
    };
    const std::vector<Case> cases = {
        // IGST credit clears IGST, then CGST, then SGST.
        {{1000, 500, 500}, {1800, 0, 0}, {0, 0, 200}, {0, 0, 0}},
        // CGST credit goes to CGST, then IGST; never to SGST.
        {{300, 100, 400}, {0, 500, 0}, {0, 0, 400}, {0, 100, 0}},
        // SGST credit goes to SGST, then IGST; never to CGST.
        {{250, 300, 100}, {0, 0, 400}, {0, 300, 0}, {0, 0, 50}},
        // Every head at once, to the paisa: SGST credit never pays CGST, so a paisa of CGST is cash
        // while a paisa of SGST credit carries forward.
        {{10001, 4500, 4500}, {10000, 4499, 4502}, {0, 1, 0}, {0, 0, 1}},
        {{0, 9, 9}, {0, 0, 0}, {0, 9, 9}, {0, 0, 0}},
        {{0, 0, 0}, {5, 6, 7}, {0, 0, 0}, {5, 6, 7}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto s = shop::settle_gst(c.liability, c.credit);
        EXPECT_EQ(s.cash.igst, c.cash.igst) << i;
        EXPECT_EQ(s.cash.cgst, c.cash.cgst) << i;
        EXPECT_EQ(s.cash.sgst, c.cash.sgst) << i;
        EXPECT_EQ(s.credit_left.igst, c.left.igst) << i;
        EXPECT_EQ(s.credit_left.cgst, c.left.cgst) << i;
        EXPECT_EQ(s.credit_left.sgst, c.left.sgst) << i;
    }
}

class BooksGstTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
};

TEST_F(BooksGstTest, RegistersAreSumsOfThePostedTaxDocuments) {
    const auto who = owner();
    const auto sale = [](const std::string& id, double total, json pricing, const std::string& gstin) {
        json s = {{"id", id}, {"billNumber", "SS/T/" + id}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"},
                  {"totalRupees", total}, {"pricingJson", std::move(pricing)}, {"createdAt", "2024-03-10T06:00:00.000Z"},
                  {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", total}}})}};
        if (!gstin.empty()) s["customerGstin"] = gstin;
        return s;
    };
    const Answer seeded = post("/_test/shop/records",
                               {{"orgId", kShopId},
                                {"records",
                                 {{"sales",
                                   {sale("g-b2b", 1180, {{"cgstRupees", 90}, {"sgstRupees", 90}}, "08AAAPS0000A1ZP"),
                                    sale("g-b2c", 118.01, {{"cgstRupees", 9}, {"sgstRupees", 9.01}}, ""),
                                    sale("g-igst", 112, {{"igstRupees", 12}}, "27AAACR5055K1Z5")}},
                                  {"returns",
                                   {{{"id", "g-ret"}, {"shopSaleId", "g-b2c"}, {"returnNumber", "RET-G"},
                                     {"returnValuePaise", "11801"}, {"refundAmountPaise", "11801"}, {"refundMethod", "CASH"},
                                     {"exchangeValuePaise", "0"}, {"createdAt", "2024-03-12T06:00:00.000Z"}}}},
                                  {"purchases",
                                   {{{"id", "g-pur"}, {"purchaseNumber", "PUR-G"}, {"status", "ACTIVE"}, {"purchaseDate", "2024-03-05"},
                                     {"totalPaise", "59000"}, {"cgstPaise", "4500"}, {"sgstPaise", "4500"}, {"igstPaise", "0"},
                                     {"supplier", {{"name", "Gupta Wholesale"}, {"gstNumber", "08AABCG1234A1Z5"}}}}}}}}},
                               {});
    ASSERT_EQ(seeded.status, 201) << seeded.body;
    const json g1 = get("/api/v1/gst/registers?periodKey=2024-03&register=gstr1-summary", who).data();
    std::map<std::string, json> rows;
    for (const auto& r : g1["rows"]) rows[r["id"]] = r;
    EXPECT_EQ(rows["b2b"]["count"], 2);
    EXPECT_EQ(paise(rows["b2b"]["taxablePaise"]), 100000 + 10000);
    EXPECT_EQ(paise(rows["b2b"]["igstPaise"]), 1200);
    EXPECT_EQ(paise(rows["b2c"]["sgstPaise"]), 901);
    EXPECT_TRUE(rows["credit-notes"]["deductFromTotal"]);
    EXPECT_EQ(paise(rows["credit-notes"]["taxablePaise"]), 10000);
    EXPECT_EQ(paise(rows["credit-notes"]["cgstPaise"]) + paise(rows["credit-notes"]["sgstPaise"]), 1801);
    EXPECT_EQ(paise(rows["total"]["taxablePaise"]), 110000);
    EXPECT_EQ(paise(rows["total"]["cgstPaise"]) + paise(rows["total"]["sgstPaise"]), 18000);
    EXPECT_EQ(paise(rows["total"]["invoiceValuePaise"]), 118000 + 11200);

    const json g2 = get("/api/v1/gst/registers?periodKey=2024-03&register=gstr2-summary", who).data();
    EXPECT_EQ(paise(g2["rows"][0]["taxablePaise"]), 50000);
    EXPECT_EQ(g2["rows"][1]["count"], 0);

    // Output IGST 12, CGST 90, SGST 90; input CGST 45, SGST 45.
    const json settlement = get("/api/v1/gst/settlement?periodKey=2024-03", who).data();
    EXPECT_EQ(paise(settlement["summary"]["eligibleItc"]), 9000);
    // CGST credit clears CGST before IGST and runs out there; IGST is paid in cash.
    EXPECT_EQ(paise(settlement["cashRequiredPaise"]["IGST"]), 1200);
    EXPECT_EQ(paise(settlement["cashRequiredPaise"]["CGST"]), 4500);
    EXPECT_EQ(paise(settlement["cashRequiredPaise"]["SGST"]), 4500);
    EXPECT_EQ(paise(settlement["cashRequiredPaise"]["CGST"]) + paise(settlement["cashRequiredPaise"]["SGST"]) +
                  paise(settlement["cashRequiredPaise"]["IGST"]),
              paise(get("/api/v1/gst/registers?periodKey=2024-03", who).data()["summary"]["netPayable"]));
    EXPECT_EQ(get("/api/v1/gst/registers?periodKey=2024-13", who).status, 400);

    // The on-screen previews: GSTR-1 is the register's summary; GSTR-3B and GSTR-9 are documents
    // of the same figures, in rupees as the page shows them.
    const json p1 = get("/api/v1/gst/previews?period=032024&returnType=GSTR1", who).data();
    EXPECT_EQ(p1["kind"], "summary");
    EXPECT_EQ(p1["summary"]["rows"], g1["rows"]);
    const json p3 = get("/api/v1/gst/previews?period=032024&returnType=GSTR3B", who).data();
    ASSERT_EQ(p3["kind"], "view") << p3.dump();
    std::map<std::string, json> cells;
    for (const auto& section : p3["view"]["sections"]) cells[section["id"]] = section["rows"][0]["cells"];
    EXPECT_EQ(cells["3.1"]["igst"], "₹12.00");
    EXPECT_EQ(cells["3.1"]["cgst"], "₹90.00");
    EXPECT_EQ(cells["4"]["cgst"], "₹45.00");
    EXPECT_EQ(cells["6.1"]["igst"], "₹12.00");
    EXPECT_EQ(cells["6.1"]["cgst"], "₹45.00");
    const json p9 = get("/api/v1/gst/previews?period=032024&returnType=GSTR9", who).data();
    const json months = p9["view"]["sections"][0]["rows"];
    ASSERT_EQ(months.size(), 13u) << "April 2023 to March 2024 and the total";
    EXPECT_EQ(months[0]["cells"]["month"], "2023-04");
    EXPECT_EQ(months[12]["cells"]["outward"], months[11]["cells"]["outward"]) << "only March has supplies";
    EXPECT_EQ(months[12]["cells"]["output"], "₹192.00");
    EXPECT_EQ(get("/api/v1/gst/previews?period=032024&returnType=GSTR4", who).status, 400);
    EXPECT_EQ(get("/api/v1/gst/previews?period=2024-03&returnType=GSTR1", who).status, 400);
}

// Verification pairs books and portal invoices by supplier GSTIN and number, each status once.
TEST(Gstr2bVerification, EachPairingGetsItsStatus) {
    const auto rec = [](const std::string& gstin, const std::string& number, int64_t tax) {
        return json{{"documentNumber", number}, {"gstin", gstin}, {"documentDate", "2026-05-02"}, {"taxPaise", std::to_string(tax)}};
    };
    struct Case {
        const char* name;
        std::vector<json> books, portal;
        std::vector<std::string> statuses;  // of the issues, in order
        int64_t matched;
    };
    const std::string a = "27AAGCM5678L1ZR", b = "08AABCG1234K1ZS";
    const std::vector<Case> cases = {
        {"same number, tax within a rupee", {rec(a, "MF-2231", 13320)}, {rec(a, "MF-2231", 13420)}, {}, 1},
        {"tax off by more than a rupee", {rec(a, "MF-2231", 13320)}, {rec(a, "MF-2231", 15320)}, {"MISMATCH"}, 0},
        {"number equal once formatting is ignored", {rec(a, "MF-2231", 13320)}, {rec(a, "mf/2231", 13320)}, {"PARTIAL"}, 0},
        {"formatting and tax both off", {rec(a, "MF-2231", 13320)}, {rec(a, "MF 2231", 20000)}, {"MISMATCH"}, 0},
        {"only in the portal's list", {}, {rec(a, "MF-2231", 13320)}, {"MISSING_IN_BOOKS"}, 0},
        {"only in the books", {rec(b, "GT/1187", 10000)}, {}, {"MISSING_EXTERNAL"}, 0},
        {"the same number of another supplier is another invoice", {rec(b, "MF-2231", 13320)}, {rec(a, "MF-2231", 13320)},
         {"MISSING_IN_BOOKS", "MISSING_EXTERNAL"}, 0},
    };
    for (const auto& c : cases) {
        const json result = shop::verify_gstr2b(c.books, c.portal);
        std::vector<std::string> statuses;
        for (const auto& issue : result["issues"]) statuses.push_back(issue["status"]);
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_EQ(result["summary"]["matched"], c.matched) << c.name;
        EXPECT_EQ(result["summary"]["issues"], statuses.size()) << c.name;
    }
}

// The demo's May purchases against the 2B file kept with the seed: Mehta Foods' bill carries
// ₹20 more tax on the portal, the one mismatch the file is there to show.
TEST_F(BooksGstTest, TheSeededGstr2bFileShowsItsOneMismatch) {
    const auto who = owner();
    std::ifstream in(std::string(KX_SEED_DIR) + "/gstr2b-2026-05.json");
    ASSERT_TRUE(in.good());
    const json file = json::parse(in);
    const Answer imported = post("/api/v1/reconciliation/gstr2b", {{"action", "import-gstr2b"}, {"periodKey", "2026-05"}, {"json", file}}, who);
    ASSERT_EQ(imported.status, 201) << imported.body;
    EXPECT_EQ(imported.data()["recordCount"], 1);
    ASSERT_EQ(post("/api/v1/reconciliation/gstr2b", {{"action", "verify"}, {"periodKey", "2026-05"}}, who).status, 200);
    const json issues = get("/api/v1/reconciliation/gstr2b?view=issues&periodKey=2026-05", who).data();
    ASSERT_EQ(issues["issues"].size(), 1u) << issues.dump();
    EXPECT_EQ(issues["issues"][0]["status"], "MISMATCH");
    EXPECT_EQ(issues["run"]["summaryJson"]["mismatch"], 1);
    // The GSTR-2B preview lists the imported file's invoices.
    const json preview = get("/api/v1/gst/previews?period=052026&returnType=GSTR2B", who).data();
    const json rows = preview["view"]["sections"][0]["rows"];
    ASSERT_EQ(rows.size(), 1u) << preview.dump();
    EXPECT_EQ(rows[0]["cells"]["invoice"], "MF-2231");
    EXPECT_TRUE(preview["note"].is_string());
    // A file that is no 2B list is refused, and the cashier may not import at all.
    EXPECT_EQ(post("/api/v1/reconciliation/gstr2b", {{"action", "import-gstr2b"}, {"periodKey", "2026-05"}, {"json", {{"x", 1}}}}, who).status, 400);
    EXPECT_EQ(post("/api/v1/reconciliation/gstr2b", {{"action", "import-gstr2b"}, {"periodKey", "2026-05"}, {"json", file}},
                   shop_headers(kCashierEmail, kCashierPassword))
                  .status,
              403);
    // An amount that cannot be read, is negative or beyond any invoice refuses the file, naming the
    // invoice, and the list imported before stays as it was.
    for (const json& bad : {json("x"), json(-5), json(1e308), json("12.5.1")}) {
        json broken = {{"b2b", {{{"ctin", "08AABCM1234F1Z5"}, {"inv", {{{"inum", "A1"}, {"txval", 100}, {"igst", bad}}}}}}}};
        const Answer refused = post("/api/v1/reconciliation/gstr2b", {{"action", "import-gstr2b"}, {"periodKey", "2026-05"}, {"json", broken}}, who);
        EXPECT_EQ(refused.status, 400) << bad.dump();
        EXPECT_EQ(refused.error()["message"], "Invoice A1 of 08AABCM1234F1Z5 has an unreadable igst") << bad.dump();
    }
    EXPECT_EQ(get("/api/v1/reconciliation/gstr2b?view=issues&periodKey=2026-05", who).data()["issues"].size(), 1u);
    // The open issue now warns GSTR-3B's pre-flight.
    const json pre = get("/api/v1/accounting/compliance/preflight?period=052026&returnType=GSTR3B", who).data();
    bool warned = false;
    for (const auto& w : pre["warnings"]) warned = warned || w["code"] == "GSTR2B_OPEN_ISSUES";
    EXPECT_TRUE(warned) << pre.dump();
}

TEST_F(BooksGstTest, PreparationStepsGoInOrderAndFilingGivesASandboxArn) {
    const auto who = owner();
    const auto step = [&](const std::string& action, const std::string& type = "GSTR1") {
        return post("/api/v1/compliance/preparation", {{"action", action}, {"periodKey", "2026-05"}, {"artifactType", type}}, who);
    };
    // Nothing drafted: every later step is out of order.
    for (const char* action : {"review", "freeze", "record-filed"}) EXPECT_EQ(step(action).status, 409) << action;
    EXPECT_EQ(post("/api/v1/gst/filing", {{"action", "submit"}, {"periodKey", "2026-05"}, {"artifactType", "GSTR1"}}, who).status, 409);
    const Answer draft = step("draft");
    ASSERT_EQ(draft.status, 200) << draft.body;
    EXPECT_EQ(draft.data()["preparation"]["status"], "DRAFT");
    EXPECT_EQ(step("draft", "GSTR1A").status, 409);  // an amendment names the GSTR-1 it amends
    EXPECT_EQ(step("record-filed").status, 409);
    EXPECT_EQ(step("review").status, 200);
    EXPECT_EQ(step("review").status, 409);  // review only from DRAFT
    EXPECT_EQ(step("freeze").status, 200);
    EXPECT_EQ(step("draft").status, 409);   // a frozen return is not drafted over
    const Answer filed = post("/api/v1/gst/filing", {{"action", "submit"}, {"periodKey", "2026-05"}, {"artifactType", "GSTR1"}}, who);
    ASSERT_EQ(filed.status, 200) << filed.body;
    const std::string arn = filed.data()["filing"]["arn"];
    EXPECT_EQ(arn.rfind("SANDBOX-GSTR1-052026-", 0), 0u) << arn;
    EXPECT_TRUE(filed.data()["filing"]["sandbox"].get<bool>());
    const json prep = get("/api/v1/compliance/applicability?periodKey=2026-05", who).data()["preparations"][0];
    EXPECT_EQ(prep["status"], "FILED_RECORD");
    EXPECT_EQ(prep["filedAckJson"]["arn"], arn);
    EXPECT_EQ(step("freeze").status, 409);
    // The cashier holds no GST export right.
    EXPECT_EQ(post("/api/v1/compliance/preparation", {{"action", "draft"}, {"periodKey", "2026-05"}, {"artifactType", "GSTR3B"}},
                   shop_headers(kCashierEmail, kCashierPassword))
                  .status,
              403);
}

// With the demo's compliance guard on: an export with findings is refused until acknowledged, and
// an acknowledged one still waits for the frozen preparation; then the file comes.
TEST_F(BooksGstTest, ExportsAskForAcknowledgementAndTheGuardWantsAFrozenReturn) {
    const auto who = owner();
    const auto send = [&](bool ack, const std::string& format = "JSON") {
        return post("/api/v1/books/gst-returns",
                    {{"period", "052026"}, {"returnType", "GSTR1"}, {"format", format}, {"acknowledgeComplianceWarnings", ack}}, who);
    };
    const Answer blocked = send(false);
    EXPECT_EQ(blocked.status, 422);
    EXPECT_EQ(blocked.error()["code"], "GST_COMPLIANCE_BLOCKED") << blocked.body;
    const Answer unfrozen = send(true);
    EXPECT_EQ(unfrozen.status, 409) << unfrozen.body;
    for (const char* action : {"draft", "freeze"})
        ASSERT_EQ(post("/api/v1/compliance/preparation", {{"action", action}, {"periodKey", "2026-05"}, {"artifactType", "GSTR1"}}, who).status, 200);
    // Frozen, only the warning of the item without an HSN/SAC code is left.
    const Answer warned = send(false);
    EXPECT_EQ(warned.status, 422);
    EXPECT_EQ(warned.error()["code"], "GST_COMPLIANCE_WARNINGS") << warned.body;
    const Answer file = send(true);
    ASSERT_EQ(file.status, 201) << file.body;
    EXPECT_EQ(file.data()["payload"]["returnType"], "GSTR1");
    EXPECT_EQ(file.data()["payload"]["gstin"], "08AAKFS4321M1ZV");
    EXPECT_EQ(file.data()["acknowledgedCount"], 1);
    for (const auto& [format, magic] : std::vector<std::pair<std::string, std::string>>{{"PDF", "%PDF"}, {"XLSX", "PK"}}) {
        const Answer made = send(true, format);
        ASSERT_EQ(made.status, 201) << made.body;
        const std::string b64 = made.data()["fileBase64"];
        std::string bytes(b64.size(), '\0');
        size_t len = 0;
        ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), b64.c_str(), b64.size(), nullptr, &len,
                                    nullptr, sodium_base64_VARIANT_ORIGINAL),
                  0);
        EXPECT_EQ(bytes.substr(0, magic.size()), magic) << format;
    }
    const json past = get("/api/v1/books/gst-returns?period=052026", who).data();
    EXPECT_EQ(past.size(), 3u);
}

}  // namespace
}  // namespace kx::cloud::testing
