// The GST registers read from the ledger's posted tax documents, and the set-off of input
// credit against output tax in the Rule 88A order, exact to the paisa.
#include "books_ledger.hpp"
#include "service_fixture.hpp"
#include "sync_service.hpp"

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
}

}  // namespace
}  // namespace kx::cloud::testing
