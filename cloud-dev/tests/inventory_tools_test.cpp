/*
 * Exercises the shop's stock tools over HTTP, from CSV import, merging and repricing to cost
 * codes, categories and transfers between branches. A typical test imports a few rows, posts an
 * action to the tools endpoint and then reads the stock list again, so that it checks what was
 * stored and not just what the answer claims. The owner's headers are prepared before each test,
 * and tests copy or replace them to act as a cashier, another branch or another organisation. Two
 * tests take their cases from files named by macros, which hold this side to the same results as
 * the page.
 */
#include <fstream>
#include <sstream>

#include "inventory_csv.hpp"
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// Helpers shared by the tests below. Imports and stock reads run as the owner, while tool takes
// its headers from the caller so that the same action can also be tried as a cashier.
class InventoryToolsTest : public CloudTest {
protected:
    void SetUp() override {
        // This override replaces the base set-up, so it has to be called here, and first, before
        // the sign-in that follows.
        CloudTest::SetUp();
        m_owner = shop_headers(kOwnerEmail, kOwnerPassword);
    }
    Answer tool(const nlohmann::json& body, const httplib::Headers& headers) {
        return post("/api/v1/shop/inventory/tools", body, headers);
    }
    Answer import(const std::string& csv) { return tool({{"action", "bulk-import"}, {"csv", csv}}, m_owner); }
    // Returns copies of the rows whose name matches exactly, in list order, and an empty vector
    // when there are none. Tests that index the result directly rely on having created the row
    // beforehand.
    std::vector<nlohmann::json> rows_named(const std::string& name) {
        std::vector<nlohmann::json> out;
        const Answer list = get("/api/v1/shop/inventory", m_owner);
        // The stock list is accepted either as a bare array or as an object with an "items" array;
        // stock_count allows for the same two shapes.
        const auto& items = list.data().is_array() ? list.data() : list.data()["items"];
        for (const auto& row : items)
            if (row["name"] == name) out.push_back(row);
        return out;
    }
    // Tests compare this count before and after an action, so they need not know how many rows the
    // seeded shop starts with.
    size_t stock_count() {
        const Answer list = get("/api/v1/shop/inventory", m_owner);
        return (list.data().is_array() ? list.data() : list.data()["items"]).size();
    }
    httplib::Headers m_owner;
};

// Valid rows are created, each bad one gives its row and reason, and the rows of a refused file
// or of a file over the limit create nothing.
TEST_F(InventoryToolsTest, ImportsValidRowsAndNamesTheBadOnes) {
    const size_t before = stock_count();
    // The header is row 1, so the blank name is row 3, "abc" is row 5 and Salt is row 6. Salt
    // fails because Rice, earlier in the same file, already took IMP-1. The quoted field holds a
    // comma and doubled quotes and must be read as the single name Tea, "Gold".
    const Answer made = import("name,qty,sell price,barcode\nRice,2,50,IMP-1\n ,3,1,\n\"Tea, \"\"Gold\"\"\",4,120,\nDal,abc,80,\nSalt,1,10,IMP-1\n");
    ASSERT_EQ(made.status, 200) << made.body;
    EXPECT_EQ(made.data()["created"], 2);
    EXPECT_EQ(made.data()["errors"],
              nlohmann::json({"Row 3: name is required", "Row 5: quantity must be a number",
                              "Row 6: This barcode is already used by another product"}));
    EXPECT_EQ(stock_count(), before + 2);
    const auto tea = rows_named("Tea, \"Gold\"");
    ASSERT_EQ(tea.size(), 1u);
    // Prices are given in rupees and listed in paise as a string, so 120 becomes "12000"; the
    // quantity stays a number.
    EXPECT_EQ(tea[0]["sellPaise"], "12000");
    EXPECT_EQ(tea[0]["quantity"], 4);

    std::string big = "name\n";
    // 1001 data rows are one more than the limit; the header line is not counted.
    for (int i = 0; i < 1001; ++i) big += "Item " + std::to_string(i) + "\n";
    struct Case {
        std::string csv;
        std::string message;
    };
    // The last case has a data row, so it gets past the check for an empty file and fails on the
    // missing name column.
    for (const Case& c : {Case{big, "Maximum 1000 rows per import"}, Case{"name\n", "No rows to import"},
                          Case{"", "No rows to import"}, Case{"brand\nAcme\n", "CSV must have a \"name\" column"}}) {
        const Answer refused = import(c.csv);
        EXPECT_EQ(refused.status, 400) << refused.body;
        EXPECT_EQ(refused.error()["message"], c.message);
    }
    // The count has not moved since the first import, so the oversized file was refused whole and
    // its first 1000 rows were not kept.
    EXPECT_EQ(stock_count(), before + 2);
}

// The page and the stand-in read the same files the same way.
TEST_F(InventoryToolsTest, ReadsTheSharedCasesAsThePageDoes) {
    std::ifstream file(KX_IMPORT_CASES_FILE);
    ASSERT_TRUE(file) << KX_IMPORT_CASES_FILE;
    std::stringstream text;
    text << file.rdbuf();
    int n = 0;
    // Kept whole for the loop: a case list read straight off the parsed temporary would dangle.
    const nlohmann::json cases = nlohmann::json::parse(text.str());
    for (const auto& c : cases["cases"]) {
        const Answer answer = import(c["csv"]);
        // A case that yields no names and a single error may be refused as a whole. The text then
        // arrives as the error message of a 400, not in an errors list, and the page's "File is
        // empty" corresponds to "No rows to import" here. If such a case is answered with 200, it
        // goes through the ordinary checks below.
        if (c["names"].empty() && c["errors"].size() == 1 && answer.status == 400) {
            const std::string expected = c["errors"][0] == "File is empty" ? "No rows to import" : c["errors"][0];
            EXPECT_EQ(answer.error()["message"], expected) << c["csv"];
            continue;
        }
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.data()["errors"], c["errors"]) << c["csv"];
        EXPECT_EQ(answer.data()["created"], c["names"].size()) << c["csv"];
        // Rows from earlier cases stay in the stock during the loop, so this asks only whether the
        // name is present, not how many rows carry it.
        for (const auto& name : c["names"]) EXPECT_FALSE(rows_named(name).empty()) << name;
        ++n;
    }
    // Only cases that were really imported are counted, so a table that is empty or holds nothing
    // but refusals cannot pass unnoticed.
    EXPECT_GT(n, 3);
}

// The kept row takes the others' stock and their barcodes as earlier ones: a sticker of a merged
// row still finds the kept one.
TEST_F(InventoryToolsTest, MergesDuplicatesKeepingTheirBarcodes) {
    // Two rows may share a name as long as their barcodes differ, which is how the duplicates for
    // this test come about.
    ASSERT_EQ(import("name,qty,barcode\nRice,2,MRG-1\nRice,5,MRG-2\n").data()["created"], 2);
    const auto rice = rows_named("Rice");
    ASSERT_EQ(rice.size(), 2u);
    // The order of the list is not relied on: the row with quantity 2 is the one to keep, and the
    // row with 5 is merged into it.
    const auto& keep = rice[0]["quantity"] == 2 ? rice[0] : rice[1];
    const auto& other = rice[0]["quantity"] == 2 ? rice[1] : rice[0];

    // This attempt and the next, which merges a row into itself, are refused and must change
    // nothing, or the totals checked after the real merge would be wrong.
    const Answer cashier = tool({{"action", "merge"}, {"keepItemId", keep["id"]}, {"mergeItemIds", {other["id"]}}},
                                shop_headers(kCashierEmail, kCashierPassword));
    EXPECT_EQ(cashier.status, 403) << cashier.body;
    const Answer self = tool({{"action", "merge"}, {"keepItemId", keep["id"]}, {"mergeItemIds", {keep["id"]}}}, m_owner);
    EXPECT_EQ(self.status, 400) << self.body;

    // The cursor is taken before the merge, so that the later pull from this point has to include
    // what the merge changed.
    const std::string cursor = get("/api/v1/sync/pull", m_owner).data()["cursor"];
    const Answer merged = tool({{"action", "merge"}, {"keepItemId", keep["id"]}, {"mergeItemIds", {other["id"]}},
                                {"combineStock", true}},
                               m_owner);
    ASSERT_EQ(merged.status, 200) << merged.body;
    EXPECT_EQ(merged.data()["mergedCount"], 1);
    // Only the other row's 5 is reported as added; with the 2 already there, the kept row ends at
    // 7.
    EXPECT_EQ(merged.data()["stockAdded"], 5);
    const auto after = rows_named("Rice");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["quantity"], 7);
    const Answer scanned = get("/api/v1/shop/inventory/lookup?barcode=MRG-2", m_owner);
    ASSERT_EQ(scanned.status, 200) << scanned.body;
    EXPECT_EQ(scanned.data()["id"], keep["id"]);
    // Devices that pulled the merged row drop it at their next pull.
    const Answer pulled = get("/api/v1/sync/pull?since=" + cursor, m_owner);
    bool dropped = false;
    // The merged row is still sent, flagged as deleted, so that a device knows to remove it. A row
    // without the flag counts as live.
    for (const auto& row : pulled.data()["inventory"])
        dropped = dropped || (row["id"] == other["id"] && row.value("deleted", false));
    EXPECT_TRUE(dropped) << pulled.body;
}

// Prices never fall below nothing; barcodes go only to rows without one; received stock adds up.
TEST_F(InventoryToolsTest, RepricesGivesBarcodesAndReceivesStock) {
    // Plain's sell price is left empty, so it has no price at all, and the category of their own
    // lets the price change below be aimed at these two rows.
    ASSERT_EQ(import("name,qty,sell price,category\nCheap,1,10,zz-cat\nPlain,3,,zz-cat\n").data()["created"], 2);
    // Cheap would go from 10 to -15 and is held at 0. Plain has no price to cut, so only one row
    // is counted as updated.
    const Answer cut = tool({{"action", "bulk-prices"}, {"mode", "subtract"}, {"value", 25}, {"category", "zz-cat"}}, m_owner);
    ASSERT_EQ(cut.status, 200) << cut.body;
    EXPECT_EQ(cut.data()["updated"], 1);
    EXPECT_EQ(rows_named("Cheap")[0]["sellPaise"], "0");
    // A negative price asked for directly is refused, whereas a subtraction that would end below
    // zero is held at zero.
    EXPECT_EQ(tool({{"action", "bulk-prices"}, {"mode", "set"}, {"value", -1}}, m_owner).status, 400);

    const Answer codes = tool({{"action", "bulk-barcodes"}, {"onlyMissing", true}}, m_owner);
    ASSERT_EQ(codes.status, 200) << codes.body;
    // Other stock may lack barcodes too, so the first run is checked with "at least"; the second
    // finds none missing and must report exactly 0.
    EXPECT_GE(codes.data()["updated"], 2);
    EXPECT_TRUE(rows_named("Plain")[0]["barcode"].is_string());
    EXPECT_EQ(tool({{"action", "bulk-barcodes"}, {"onlyMissing", true}}, m_owner).data()["updated"], 0);

    const std::string id = rows_named("Plain")[0]["id"];
    // Received stock is added to the 3 on hand, giving 7, and the cost of 12.5 rupees is stored as
    // 1250 paise.
    const Answer got = tool({{"action", "receive-stock"}, {"lines", {{{"itemId", id}, {"addQty", 4}, {"costRupees", 12.5}}}}}, m_owner);
    ASSERT_EQ(got.status, 200) << got.body;
    EXPECT_EQ(rows_named("Plain")[0]["quantity"], 7);
    EXPECT_EQ(rows_named("Plain")[0]["costPaise"], "1250");

    const Answer sheet = tool({{"action", "bulk-update-export"}}, m_owner);
    ASSERT_EQ(sheet.status, 200) << sheet.body;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the sheet begins with these columns.
    EXPECT_EQ(std::string(sheet.data()["csv"]).rfind("Item ID,Product Name,Barcode,", 0), 0u);
    EXPECT_GE(sheet.data()["rowCount"], 2);
}

// The bulk-update sheet pasted back: discounts and GST by Item ID, opening stock only where none
// was recorded, and each unreadable or unknown row named while the others apply.
TEST_F(InventoryToolsTest, AppliesTheBulkUpdateSheetByItemId) {
    ASSERT_EQ(import("name\nBU Kurta\nBU Scarf\n").data()["created"], 2);
    const std::string kurta = rows_named("BU Kurta")[0]["id"];
    const std::string scarf = rows_named("BU Scarf")[0]["id"];
    // After the header come a good row for each item (2 and 3), a row without an ID (4), one with
    // both kinds of discount (5), an unknown ID (6) and an unreadable date (7). The quotes keep
    // "1,250" in one field, and it is read as 1250.
    const std::string sheet = "Item ID,Product Name,Barcode,Discount Percentage,Discount Amount,Opening Stock,Date,GST,Created At\n" +
                              kurta + ",Kurta,,10,,50,2026-04-01,5,\n" + scarf + ",Scarf,,,\"1,250\",,,12,\n" +
                              ",Sample product,8901234567890,10,,50,2026-04-01,5,\n" + scarf + ",Scarf,,5,20,,,,\n" +
                              "missing-id,Ghost,,1,,,,,\n" + kurta + ",Kurta,,,,,1st April,,\n";
    const Answer applied = tool({{"action", "bulk-update"}, {"csv", sheet}}, m_owner);
    ASSERT_EQ(applied.status, 200) << applied.body;
    // Rows 5 and 7 name the same two items again but are rejected; the changes from rows 2 and 3
    // still stand.
    EXPECT_EQ(applied.data()["updated"], 2);
    EXPECT_EQ(applied.data()["parseErrors"],
              nlohmann::json({"Row 4: Item ID is required", "Row 5: use Discount Percentage or Discount Amount, not both",
                              "Row 7: Date must be YYYY-MM-DD"}));
    // Rows that cannot be read go to parseErrors, while a row that reads well but matches no item
    // goes to errors. Row numbers count from the header in both lists.
    EXPECT_EQ(applied.data()["errors"], nlohmann::json({"Row 6: no item with ID missing-id"}));
    const auto k = rows_named("BU Kurta")[0];
    EXPECT_EQ(k["discountKind"], "PERCENT");
    EXPECT_EQ(k["discountValue"], 10);
    EXPECT_EQ(k["gstRatePercent"], 5);
    EXPECT_EQ(k["openingStockQty"], 50);
    EXPECT_EQ(k["openingStockDate"], "2026-04-01");
    const auto s = rows_named("BU Scarf")[0];
    EXPECT_EQ(s["discountKind"], "AMOUNT");
    EXPECT_EQ(s["discountValue"], 1250);
    EXPECT_EQ(s["gstRatePercent"], 12);

    // Opening stock once recorded stays.
    const Answer again = tool({{"action", "bulk-update"}, {"csv", "Item ID,Opening Stock,Date\n" + kurta + ",9,2026-05-01\n"}}, m_owner);
    ASSERT_EQ(again.status, 200) << again.body;
    // The second sheet offered 9 with a later date, and the recorded 50 is kept. That sheet has
    // only three columns, so the others are optional.
    EXPECT_EQ(rows_named("BU Kurta")[0]["openingStockQty"], 50);
    // Without an Item ID column no row can be matched, so the whole sheet is refused instead of
    // listing an error for each row.
    EXPECT_EQ(tool({{"action", "bulk-update"}, {"csv", "Product Name\nKurta\n"}}, m_owner).status, 400);
}

// The page's own table of cost codes, worked out here as the page does.
TEST_F(InventoryToolsTest, WorksOutCostCodesAsThePageDoes) {
    std::ifstream file(KX_COST_CODE_CASES_FILE);
    ASSERT_TRUE(file) << KX_COST_CODE_CASES_FILE;
    const auto table = nlohmann::json::parse(file);
    // Guards against a table that has been emptied or cut short, with which the loop would pass
    // without checking much.
    ASSERT_GE(table["cases"].size(), 5u);
    for (const auto& c : table["cases"]) {
        // A value that is not a string, such as null, means that the item has no code written by
        // hand; a cost that is not a number likewise counts as unknown.
        const auto manual = c["manualCode"].is_string() ? std::optional<std::string>(c["manualCode"]) : std::nullopt;
        const auto cost = c["costPaise"].is_number() ? std::optional<int64_t>(c["costPaise"].get<int64_t>()) : std::nullopt;
        // The function is called directly, with no request to the service, so a mismatch here lies
        // in the calculation itself.
        EXPECT_EQ(shop::resolve_item_cost_code(manual, cost, c["tiers"]), c["code"].get<std::string>()) << c.dump();
    }
}

// The owner saves a chart (codes cleaned, amounts rounded, zero dropped) and applies it; a
// cleared chart gives the written codes; items with a code keep it when asked.
TEST_F(InventoryToolsTest, SavesTheChartAndAppliesCostCodes) {
    ASSERT_EQ(import("name,qty,cost\nCC Low,1,140\nCC High,1,190\nCC None,1,\n").data()["created"], 3);
    // The letter "a" is stored as "A", 100.4 is rounded to 100, and C is dropped because its
    // amount is zero.
    const Answer saved = tool({{"action", "save-cost-code-tiers"}, {"tiers", {{"a", 100.4}, {"B", 200}, {"C", 0}}}}, m_owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.data()["tiers"], nlohmann::json({{"A", 100}, {"B", 200}}));
    // The chart is read back from the organisation's settings, which shows that it was saved there
    // and not merely echoed in the answer.
    const Answer org = get("/api/v1/organizations", m_owner);
    EXPECT_EQ(org.data()["settings"]["shop"]["costCodeTiers"], nlohmann::json({{"A", 100}, {"B", 200}}));

    const Answer applied = tool({{"action", "apply-cost-codes"}, {"skipExisting", true}}, m_owner);
    ASSERT_EQ(applied.status, 200) << applied.body;
    // Other items without a code may receive one as well, so the count is checked as a minimum.
    EXPECT_GE(applied.data()["updated"], 3);
    // The cost 140 gets A although it is above A's 100, and 190 gets B although it is below B's
    // 200, so an amount in the chart is neither a ceiling nor a floor. Each cost here gets the
    // letter whose amount is nearer: 140 is 40 from A and 60 from B. An item without a cost gets
    // X.
    EXPECT_EQ(rows_named("CC Low")[0]["costCodeLetter"], "A");
    EXPECT_EQ(rows_named("CC High")[0]["costCodeLetter"], "B");
    EXPECT_EQ(rows_named("CC None")[0]["costCodeLetter"], "X");

    const Answer cleared = tool({{"action", "save-cost-code-tiers"}, {"tiers", nullptr}}, m_owner);
    ASSERT_EQ(cleared.status, 200) << cleared.body;
    EXPECT_TRUE(cleared.data()["tiers"].is_null());
    // The earlier run left no item without a code, so skipping existing codes changes nothing now;
    // the next call has to pass false for the cleared chart to take effect.
    EXPECT_EQ(tool({{"action", "apply-cost-codes"}, {"skipExisting", true}}, m_owner).data()["updated"], 0);
    ASSERT_EQ(tool({{"action", "apply-cost-codes"}, {"skipExisting", false}}, m_owner).status, 200);
    // 140 rupees written in letters.
    EXPECT_EQ(rows_named("CC Low")[0]["costCodeLetter"], shop::resolve_item_cost_code(std::nullopt, 14000, nullptr));
    // This list becomes a JSON array, not an object of letters and amounts, and is refused.
    EXPECT_EQ(tool({{"action", "save-cost-code-tiers"}, {"tiers", {1, 2}}}, m_owner).status, 400);
}

// "Add category": the shop's own category joins the list for every branch, marked as its own;
// the same name again (any case), a name the stock already files under, a short name, a
// cashier and another organisation's header are each refused and add nothing.
TEST_F(InventoryToolsTest, AddsTheShopsOwnCategoryOnce) {
    // Keeps only the entries marked as the shop's own, leaving out the other categories in the
    // list.
    auto listed = [&](const httplib::Headers& headers) {
        std::vector<nlohmann::json> own;
        const Answer answer = get("/api/v1/shop/categories", headers);
        for (const auto& c : answer.data()["categories"])
            if (c.value("isCustom", false)) own.push_back(c);
        return own;
    };
    // Puts an item under "dry-goods", so that the name is taken through stock alone; the
    // "Dry-Goods" case below depends on it.
    ASSERT_EQ(import("name,qty,category\nCashew,1,dry-goods\n").data()["created"], 1);
    // The label is trimmed but otherwise kept as typed. The key is in lower case, with the spaces
    // and the ampersand between words reduced to a single hyphen.
    const Answer made = post("/api/v1/shop/categories", {{"label", "  Dry Fruits & Nuts "}}, m_owner);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.data(), nlohmann::json({{"key", "dry-fruits-nuts"}, {"label", "Dry Fruits & Nuts"},
                                           {"subcategories", nlohmann::json::array()}, {"isCustom", true}}));

    auto other_org = m_owner;
    // Headers can hold several values for one name, so the old organisation is erased first;
    // adding alone would send both.
    other_org.erase("X-Organization-Id");
    other_org.emplace("X-Organization-Id", "someone-elses");
    struct Case {
        nlohmann::json body;
        httplib::Headers headers;
        int status;
        std::string message;
    };
    // The refusals quote the name as it was typed, not as it is stored. " x " is three characters
    // long but only one after trimming, and a missing label is treated as too short.
    for (const Case& c : {
             Case{{{"label", "dry fruits & nuts"}}, m_owner, 409, "A category named \"dry fruits & nuts\" already exists"},
             Case{{{"label", "Dry-Goods"}}, m_owner, 409, "A category named \"Dry-Goods\" already exists"},
             Case{{{"label", " x "}}, m_owner, 400, "Category name must be at least 2 characters"},
             Case{nlohmann::json::object(), m_owner, 400, "Category name must be at least 2 characters"},
             Case{{{"label", "Toys"}}, shop_headers(kCashierEmail, kCashierPassword), 403, "Not allowed to manage inventory"},
         }) {
        const Answer refused = post("/api/v1/shop/categories", c.body, c.headers);
        EXPECT_EQ(refused.status, c.status) << c.body << refused.body;
        EXPECT_EQ(refused.error()["message"], c.message) << c.body;
    }
    EXPECT_EQ(post("/api/v1/shop/categories", {{"label", "Toys"}}, other_org).status, 403);

    const auto own = listed(m_owner);
    // One category of the shop's own remains, so none of the refused requests added anything.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["label"], "Dry Fruits & Nuts");
    // Devices pull it with every page, to list it offline though no item uses it yet.
    const Answer pulled = get("/api/v1/sync/pull", shop_headers(kCashierEmail, kCashierPassword));
    ASSERT_EQ(pulled.status, 200) << pulled.body;
    // The pull is made as the cashier, who may not add categories but still receives the same
    // entry that the owner's list shows.
    EXPECT_EQ(pulled.data()["categories"], nlohmann::json::array({own[0]}));

    // Lengths are characters, as the page counts them, not bytes: 25 Devanagari letters are 75 bytes.
    std::string hindi, accented;
    for (int i = 0; i < 25; ++i) hindi += "\u0915";
    // 61 accented letters are one over the limit of 60, while the 25 Devanagari letters must pass
    // even though their byte count is above 60.
    for (int i = 0; i < 61; ++i) accented += "\u00e9";
    EXPECT_EQ(post("/api/v1/shop/categories", {{"label", hindi}}, m_owner).status, 201);
    EXPECT_EQ(post("/api/v1/shop/categories", {{"label", accented}}, m_owner).error()["message"],
              "Category name must be at most 60 characters");
    // One such letter takes three bytes, so a check that counted bytes would wrongly accept it.
    EXPECT_EQ(post("/api/v1/shop/categories", {{"label", "\u0915"}}, m_owner).error()["message"],
              "Category name must be at least 2 characters");
}

// Stock moves out of one branch into the other's row of that barcode (made when it has none), all
// lines or none; too much, the same branch twice or a caller without the stock right moves nothing.
TEST_F(InventoryToolsTest, TransfersStockBetweenBranches) {
    constexpr const char* kStation = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";
    httplib::Headers station = m_owner;
    station.erase("X-Branch-Id");
    // Same owner and session, with the branch header replaced, so that reads show the receiving
    // branch's stock.
    station.emplace("X-Branch-Id", kStation);
    // Rows are matched by barcode because that is what ties a product together across branches; a
    // row made by a transfer has no ID known here beforehand. No value means that the branch has
    // no such row, which is different from a quantity of 0.
    const auto quantity_in = [&](const httplib::Headers& headers, const std::string& barcode) -> std::optional<double> {
        const Answer list = get("/api/v1/shop/inventory", headers);
        for (const auto& row : list.data())
            if (row["barcode"] == barcode) return row["quantity"].get<double>();
        return std::nullopt;
    };
    // Sends from the main branch, and to the station branch unless another is named. The spaces
    // around the notes are there to show that they are trimmed.
    const auto transfer = [&](const nlohmann::json& lines, const httplib::Headers& headers, const char* to = nullptr) {
        return post("/api/v1/shop/inventory/transfer",
                    {{"fromBranchId", kMainBranchId}, {"toBranchId", to ? to : kStation}, {"notes", " Weekend rush "}, {"lines", lines}},
                    headers);
    };
    constexpr const char* kRice = "8906104500069";
    constexpr const char* kSalt = "8906104500076";
    // Pins the starting stock that the sums below depend on: rice is in both branches, salt only
    // in the main one.
    ASSERT_EQ(quantity_in(m_owner, kRice), 35);
    ASSERT_EQ(quantity_in(station, kRice), 15);
    ASSERT_EQ(quantity_in(station, kSalt), std::nullopt);

    const Answer moved = transfer({{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 5}},
                                   {{"inventoryItemId", "demo-item-07-iodised-salt"}, {"quantity", 2}}},
                                  m_owner);
    ASSERT_EQ(moved.status, 201) << moved.body;
    // Rice goes from 35 to 30 here and from 15 to 20 at the station. Salt had no row there, so one
    // is made holding the 2 that were moved.
    EXPECT_EQ(quantity_in(m_owner, kRice), 30);
    EXPECT_EQ(quantity_in(station, kRice), 20);
    EXPECT_EQ(quantity_in(m_owner, kSalt), 58);
    EXPECT_EQ(quantity_in(station, kSalt), 2);

    // A refused line leaves the whole transfer undone.
    const Answer too_much = transfer({{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 1}},
                                      {{"inventoryItemId", "demo-item-30-kashmiri-saffron"}, {"quantity", 3}}},
                                     m_owner);
    EXPECT_EQ(too_much.status, 400);
    EXPECT_EQ(too_much.error()["code"], "BUSINESS_RULE");
    EXPECT_EQ(too_much.error()["message"], "Insufficient stock for \"Kashmiri Saffron\" at source branch");
    // The rice line was valid and came before the failing saffron line, so unchanged quantities
    // show that no line is applied unless all can be.
    EXPECT_EQ(quantity_in(m_owner, kRice), 30);
    EXPECT_EQ(quantity_in(station, kRice), 20);

    struct Refusal {
        nlohmann::json lines;
        const char* to;
        int status;
    };
    const auto cashier = shop_headers(kCashierEmail, kCashierPassword);
    // The cases are the same branch at both ends, a quantity of zero, no lines at all, an item not
    // found at the source branch (404) and an unknown destination.
    for (const Refusal& r : {Refusal{{{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 1}}}, kMainBranchId, 400},
                             Refusal{{{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 0}}}, nullptr, 400},
                             Refusal{nlohmann::json::array(), nullptr, 400},
                             Refusal{{{{"inventoryItemId", "demo-item-sr-06-basmati-rice"}, {"quantity", 1}}}, nullptr, 404},
                             Refusal{{{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 1}}}, "no-such-branch", 400}})
        EXPECT_EQ(transfer(r.lines, m_owner, r.to).status, r.status) << r.lines.dump();
    // The request itself is valid, so the 403 comes from the cashier's lack of the stock right.
    EXPECT_EQ(transfer({{{"inventoryItemId", "demo-item-06-basmati-rice"}, {"quantity", 1}}}, cashier).status, 403);
    EXPECT_EQ(quantity_in(m_owner, kRice), 30);

    const Answer recent = get("/api/v1/shop/inventory/transfer?limit=20", m_owner);
    ASSERT_EQ(recent.status, 200) << recent.body;
    // Exactly one transfer is listed after all these attempts, so the refused ones left no record.
    ASSERT_EQ(recent.data().size(), 1u);
    const auto& t = recent.data()[0];
    EXPECT_EQ(t["fromBranch"]["name"], "Main Bazaar");
    EXPECT_EQ(t["toBranch"]["name"], "Station Road");
    EXPECT_EQ(t["notes"], "Weekend rush");
    // Lines come back in the order they were sent, rice first and then salt with its 2.
    EXPECT_EQ(t["lines"][0]["productName"], "Basmati Rice");
    EXPECT_EQ(t["lines"][1]["quantity"], 2);
    EXPECT_FALSE(t["createdBy"]["name"].get<std::string>().empty());
}

}  // namespace
}  // namespace kx::cloud::testing
