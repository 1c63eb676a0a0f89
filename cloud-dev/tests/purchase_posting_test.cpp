/*
 * Tests purchase posting against an in-memory database, calling the functions directly without
 * HTTP. The first tests pin down the exact arithmetic for paise and quantities; the fixture tests
 * then post purchases through create, undo them through cancel, pay them and push them through
 * sync. Most compare an inventory row before and after, since quantity and average cost must both
 * stay right. Those figures follow from the seed, chiefly 2.5 units of rice at 4333 paise.
 */
#include <gtest/gtest.h>

#include "exact_numbers.hpp"
#include "purchase_posting.hpp"
#include "reply.hpp"
#include "secrets.hpp"
#include "store.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"

namespace kx::cloud {
namespace {

using nlohmann::json;

// The shop's GST number begins with 29 and the first supplier's with 27, so the two are in
// different states and a purchase between them is INTER. The second supplier carries a TDS rate of
// 100 basis points, or 1 percent.
const json kSeed = {
    {"organizations",
     {{{"id", "o1"},
       {"name", "Asha Traders"},
       {"businessType", "SHOPKEEPER"},
       {"settings", {{"shop", {{"taxInvoice", {{"gstin", "29AAKFS4321M1ZV"}}}}}}},
       {"branches", {{{"id", "b1"}, {"code", "main"}, {"name", "Main"}, {"isDefault", true}}}},
       {"records",
        {{"suppliers", {{{"id", "sup-1"}, {"name", "Mehta Foods"}, {"gstNumber", "27AAGCM5678L1ZR"}},
                        {{"id", "sup-2"}, {"name", "Verma Transport"}, {"tdsSectionCode", "194C"}, {"tdsRateBps", 100}}}},
         {"inventory", {{{"id", "rice"}, {"name", "Rice"}, {"quantity", 2.5}, {"costPaise", "4333"}, {"stockVersion", 1}},
                        {{"id", "dal"}, {"name", "Dal"}, {"quantity", 0}, {"costPaise", "0"}, {"stockVersion", 1}}}}}}}}},
};

// A fixed time for the context and the stamps keeps results independent of the day on which the
// tests run.
constexpr int64_t kNow = 1748772000000;

TEST(ExactNumbers, JsonNumbersAreReadByTheirShortestDecimalText) {
    struct Case {
        json value;
        int places;
        std::optional<int64_t> expected;
    };
    // 10.005 is stored as a double slightly below that value, so scaling the double itself could
    // give 1000; working from its shortest decimal text gives 1001. Halves go up and not away from
    // zero, so -100.5 becomes -100 while -100.6 becomes -101. Text that is no number, and null,
    // give no value.
    for (const auto& c : std::vector<Case>{{10.005, 2, 1001},
                                           {1.005, 2, 101},
                                           {0.1, 6, 100000},
                                           {"180.025", 2, 18003},
                                           {-1.005, 2, -100},
                                           {-1.006, 2, -101},
                                           {118, 2, 11800},
                                           {"12a", 2, std::nullopt},
                                           {json(), 2, std::nullopt}})
        EXPECT_EQ(scaled_half_up(c.value, c.places), c.expected) << c.value.dump();
    EXPECT_EQ(quantity_number(300000).dump(), "0.3");
    // Quantities are counted in whole millionths: 100000 + 200000 = 300000, which prints as 0.3.
    // Adding the doubles would print 0.30000000000000004.
    EXPECT_EQ(quantity_number(quantity_units(0.1) + quantity_units(0.2)).dump(), "0.3");
    EXPECT_EQ(quantity_number(-2500000).dump(), "-2.5");
    EXPECT_EQ(quantity_number(2000000).dump(), "2");
}

TEST(PurchaseLines, AmountsInWholePaise) {
    struct Case {
        json line;
        int64_t taxable, tax;
    };
    // With tax included, 118000 paise split into 118000 × 100 / 118 = 100000 and 18000 of tax.
    // Without the flag the tax of 21240 comes on top, and without a rate it is zero. The last line
    // is 0.3 × 33.33 = 9.999 rupees, rounded to 1000 paise.
    for (const auto& c : std::vector<Case>{
             {{{"quantity", 10}, {"rateRupees", 118}, {"gstRatePercent", 18}, {"taxInclusive", true}}, 100000, 18000},
             {{{"quantity", 10}, {"rateRupees", 118}, {"gstRatePercent", 18}}, 118000, 21240},
             {{{"quantity", 10}, {"rateRupees", 118}}, 118000, 0},
             {{{"quantity", 1}, {"rateRupees", 1.005}}, 101, 0},
             {{{"quantity", 0.3}, {"rateRupees", 33.33}}, 1000, 0}}) {
        const auto amounts = purchases::line_amounts(c.line);
        EXPECT_EQ(amounts.taxable, c.taxable) << c.line.dump();
        EXPECT_EQ(amounts.tax, c.tax) << c.line.dump();
    }
}

// Each test gets its own database, with schema and seed laid down in SetUp, so purchase ids and
// stock changes cannot leak from one test to the next. The secrets are initialised once for the
// whole suite.
class PurchasePosting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(secrets::initialise()); }
    void SetUp() override {
        create_schema(m_db);
        ASSERT_TRUE(seed_database(m_db, kSeed));
    }
    SyncContext ctx() { return SyncContext{m_db, "o1", std::string("b1"), kNow}; }
    // Reads the row afresh from the database, so a value taken earlier stays a true snapshot. The
    // row has to exist, because the lookup result is dereferenced at once.
    json row(const std::string& id) { return get_sync_doc(m_db, "o1", "inventory", id)->data; }
    json create(const std::string& id, const json& request) {
        SyncContext c = ctx();
        return purchases::create(c, id, request, sync_stamp(m_db, kNow), m_touched);
    }
    json cancel(const std::string& id) {
        SyncContext c = ctx();
        // The commit is reached only when the cancel does not throw. The test for a refused cancel
        // depends on this, since no line may be given back if another one cannot be.
        Transaction tx(m_db);
        json out = purchases::cancel(c, id, sync_stamp(m_db, kNow), m_touched);
        tx.commit();
        return out;
    }
    // The id doubles as the product name, and link_existing ties the line to the seeded row
    // instead of creating a product.
    static json line(const char* item, json quantity, json rate) {
        return {{"inventoryItemId", item}, {"productName", item}, {"quantity", quantity}, {"rateRupees", rate},
                {"resolveAction", "link_existing"}};
    }

    Database m_db{":memory:"};
    std::set<std::string> m_touched;
};

TEST_F(PurchasePosting, PostingRaisesStockAtTheWeightedCostAndCancelGivesItAllBack) {
    const json before = row("rice");
    // Each line is rounded to whole paise before it enters the average: 4.117, 7.998 and 13.509
    // rupees become 412, 800 and 1351. The quantities must add up to exactly 3.1, without a trail
    // of binary digits.
    const json posted = create("p-1", {{"supplierId", "sup-1"},
                                       {"purchaseDate", "2026-04-01"},
                                       {"paymentIntent", "credit"},
                                       {"lines", {line("rice", 0.1, 41.17), line("rice", 0.2, 39.99), line("rice", 0.3, 45.03)}}});
    EXPECT_EQ(posted["status"], "ACTIVE");
    EXPECT_EQ(posted["purchaseNumber"], "PV/25-26/0001");
    EXPECT_EQ(posted["supplyType"], "INTER");
    EXPECT_EQ(row("rice")["quantity"].dump(), "3.1");
    // (2.5 × 4333 + 412 + 800 + 1351) / 3.1 = 4321.09… paise
    EXPECT_EQ(row("rice")["costPaise"], "4321");
    // Nothing has touched the row since the posting, so quantity and cost must both return to
    // precisely what they were.
    cancel("p-1");
    EXPECT_EQ(row("rice")["quantity"], before["quantity"]);
    EXPECT_EQ(row("rice")["costPaise"], before["costPaise"]);
}

TEST_F(PurchasePosting, ACancelThatWouldTakeStockBelowZeroChangesNothing) {
    create("p-1", {{"supplierId", "sup-1"}, {"lines", {line("dal", 2, 100), line("rice", 1, 40)}}});
    // Imitates a sale after the purchase. Stock went from 0 to 2 and now stands at 1.5, so giving
    // back 2 would leave -0.5.
    json sold = row("dal");
    sold["quantity"] = 1.5;
    sold["stockVersion"] = 9;
    put_sync_doc(m_db, "o1", "inventory", "dal", sold, kNow, sync_stamp(m_db, kNow));
    const json rice = row("rice");
    try {
        cancel("p-1");
        FAIL() << "the cancel went through";
    } catch (const ApiFailure& refusal) {
        EXPECT_EQ(refusal.message, "Not enough stock to reverse purchase for \"dal\"");
    }
    EXPECT_EQ(row("dal")["quantity"].dump(), "1.5");
    // Rice alone had enough stock to be reversed. Comparing its whole row shows that one refused
    // line holds back the entire cancel, and the purchase stays ACTIVE.
    EXPECT_EQ(row("rice"), rice);
    EXPECT_EQ(get_sync_doc(m_db, "o1", "purchases", "p-1")->data["status"], "ACTIVE");
}

TEST_F(PurchasePosting, AMovedRowTakesThePurchaseBackOutOfTheAverage) {
    create("p-1", {{"supplierId", "sup-1"}, {"lines", {line("rice", 2.5, 50)}}});
    EXPECT_EQ(row("rice")["costPaise"], "4667");  // (2.5 × 4333 + 12500) / 5
    // A new stockVersion marks the row as changed since the posting, so the old cost can no longer
    // simply be put back. The purchase is taken out of the present value instead, and the 4 units
    // counted here drop by 2.5.
    json counted = row("rice");
    counted["stockVersion"] = 7;
    counted["quantity"] = 4;
    put_sync_doc(m_db, "o1", "inventory", "rice", counted, kNow, sync_stamp(m_db, kNow));
    cancel("p-1");
    EXPECT_EQ(row("rice")["quantity"].dump(), "1.5");
    EXPECT_EQ(row("rice")["costPaise"], "4112");  // (4 × 4667 − 12500) / 1.5
}

TEST_F(PurchasePosting, DraftsMoveNoStockAndTheRefusalsNameTheFault) {
    const json draft = create("d-1", {{"intent", "draft"}, {"supplierId", "sup-1"}, {"lines", {line("rice", 1, 40)}}});
    EXPECT_EQ(draft["status"], "DRAFT");
    // A draft gets no number, so drafts that are never posted do not use one up.
    EXPECT_TRUE(draft["purchaseNumber"].is_null());
    EXPECT_EQ(row("rice")["quantity"].dump(), "2.5");
    struct Case {
        json request;
        const char* message;
    };
    for (const auto& c : std::vector<Case>{
             {{{"supplierId", "sup-1"}, {"lines", {line("rice", 1, 0)}}}, "Purchase total must be greater than zero"},
             {{{"supplierId", "nobody"}, {"lines", {line("rice", 1, 5)}}}, "Supplier not found"},
             {{{"supplierId", "sup-1"}, {"items", json::array()}}, "Add at least one product"}}) {
        try {
            create("bad", c.request);
            // ADD_FAILURE does not leave the test, so the remaining cases still run after one is
            // wrongly accepted.
            ADD_FAILURE() << "accepted " << c.request.dump();
        } catch (const ApiFailure& refusal) {
            EXPECT_EQ(refusal.message, c.message);
        }
    }
}

TEST_F(PurchasePosting, NewProductsAndPaymentsWithTds) {
    const json posted = create("p-1", {{"supplierId", "sup-2"},
                                       {"paymentIntent", "partial"},
                                       {"paidRupees", 100},
                                       {"lines", {{{"productName", "Kaju 250g"}, {"quantity", 10}, {"rateRupees", 118},
                                                   {"gstRatePercent", 18}, {"taxInclusive", true},
                                                   {"resolveAction", "create_product"}}}},
                                       {"taxRupees", 180}});
    EXPECT_EQ(posted["totalPaise"], "118000");
    EXPECT_EQ(posted["paymentStatus"], "PARTIAL");
    const std::string created = posted["items"][0]["inventoryItemId"];
    EXPECT_EQ(row(created)["quantity"], 10);
    // The cost of a unit leaves out the GST: 118000 paise include 18000 of tax, and the remaining
    // 100000 over 10 units make 10000.
    EXPECT_EQ(row(created)["costPaise"], "10000");
    SyncContext c = ctx();
    // Without confirmTds the call only answers with a preview, 1 percent of 500 rupees being 500
    // paise, and records nothing.
    const json asked = purchases::add_payment(c, "p-1", {{"amountRupees", 500}}, nullptr, sync_stamp(m_db, kNow));
    EXPECT_EQ(asked["preview"]["amountPaise"], "500");
    EXPECT_EQ(asked["preview"]["sectionCode"], "194C");
    const json paid = purchases::add_payment(c, "p-1", {{"amountRupees", 500}, {"confirmTds", true}}, nullptr,
                                             sync_stamp(m_db, kNow));
    // The opening 100 rupees and the confirmed 500 make 60000 paise, so the full 500 counts as
    // paid although tax is deducted from it. Had the preview been recorded too, this would read
    // 110000. What remains outstanding is 118000 - 60000 = 58000.
    EXPECT_EQ(paid["purchase"]["paidAmountPaise"], "60000");
    const json summary = purchases::supplier_summary(c, {{"id", "sup-2"}, {"name", "Verma Transport"}});
    EXPECT_EQ(summary["stats"]["outstandingPaise"], "58000");
    EXPECT_EQ(summary["ledger"]["lines"].size(), 3u);
    EXPECT_EQ(summary["ledger"]["lines"][0]["sourceId"], "p-1");
}

TEST_F(PurchasePosting, OneKeyByPostAndPushIsOnePurchase) {
    const json request = {{"supplierId", "sup-1"}, {"clientId", "k-1"}, {"lines", {line("rice", 1, 40)}}};
    SyncContext c = ctx();
    const json first = sync_push(c, {{"items", {{{"id", "k-1"}, {"kind", "purchase.create"}, {"payload", request}}}}});
    EXPECT_EQ(first["results"][0]["status"], "applied");
    // The same key with the same payload is reported as a duplicate, so a client may safely repeat
    // a push whose answer it lost. The same key with another quantity is a conflict and must not
    // replace the first purchase.
    const json again = sync_push(c, {{"items", {{{"id", "k-1"}, {"kind", "purchase.create"}, {"payload", request}}}}});
    EXPECT_EQ(again["results"][0]["status"], "duplicate");
    json changed = request;
    changed["lines"][0]["quantity"] = 2;
    const json other = sync_push(c, {{"items", {{{"id", "k-1"}, {"kind", "purchase.create"}, {"payload", changed}}}}});
    EXPECT_EQ(other["results"][0]["code"], "CONFLICT");
    // Three pushes raised the stock once, from 2.5 to 3.5.
    EXPECT_EQ(row("rice")["quantity"].dump(), "3.5");
}

}  // namespace
}  // namespace kx::cloud
