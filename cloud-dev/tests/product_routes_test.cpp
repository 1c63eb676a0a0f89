/*
 * Exercises the product and stock routes over HTTP: creating, listing, editing and deleting
 * products, the generated catalogue, compression of answers and the removals a device sees when it
 * syncs. The fixture signs the owner in once per test and keeps the last product list as a member,
 * because lookups by name return pointers into it. Changes are made through one route and mostly
 * confirmed through another, such as barcode lookup, history or sync. Several tests rely on the
 * same demo rows, above all the toor dal product and the steel tumbler.
 */
#include <set>
#include <algorithm>
#include <map>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// Holds the owner's token and the latest product list. Owner headers are rebuilt from the stored
// token, while asking for cashier headers signs in again on each call, so a test that needs them
// repeatedly should keep them.
class ProductRoutesTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        m_owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    }
    httplib::Headers owner() const { return {{"Authorization", "Bearer " + m_owner}, {"X-Organization-Id", kShopId}}; }
    httplib::Headers cashier() {
        const std::string token = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
        return {{"Authorization", "Bearer " + token}, {"X-Organization-Id", kShopId}};
    }
    // Fetches a fresh list on each call and returns a pointer into m_list, or null when no product
    // has that name. The next call replaces m_list, so a pointer or reference from an earlier call
    // must not be used after it.
    const nlohmann::json* product_named(const std::string& name) {
        m_list = get("/api/v1/shop/products", owner());
        for (const auto& p : m_list.data())
            if (p["name"] == name) return &p;
        return nullptr;
    }

    // Taking the body as a json parameter lets callers pass a plain braced list, which is then
    // wrapped in the optional that send is given here.
    Answer ask(const std::string& method, const std::string& path, const nlohmann::json& body,
               const httplib::Headers& headers) {
        return send(method, path, std::optional<nlohmann::json>(body), headers);
    }

    std::string m_owner;
    // Kept as a member so that the rows product_named points to outlive the call, and so that a
    // failed lookup can print the list.
    Answer m_list;
};

// Checks length and check digit. For 8906104500052 the digits at even indexes add up to 13 and
// those at odd indexes to 25, giving 13 + 3 * 25 = 88, and 10 - 8 = 2 matches the last digit. The
// outer % 10 turns a result of 10 into 0 when the sum is a multiple of ten.
bool valid_ean13(const std::string& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return code.back() - '0' == (10 - sum % 10) % 10;
}

// A new product with two packs: exact paise, fresh EAN codes, listed under its product with
// its variants cheapest first, and found by the similar-name check.
TEST_F(ProductRoutesTest, CreatesAProductWithItsVariants) {
    // The rupee amounts are mixed on purpose: a string, a fraction and a whole number. "160.005"
    // is 16000.5 paise and must round up to 16001, which careless floating point could turn into
    // 16000. The name has stray spaces, and the variants give no reorder level, so the default of
    // 4 should apply.
    const nlohmann::json request = {
        {"name", "  Moong Dal "}, {"itemKind", "PRODUCT"}, {"hasVariants", true}, {"variantAxis", "size"},
        {"defaultSellRupees", nullptr}, {"defaultReorderLevel", 4}, {"autoBarcode", true}, {"autoSku", true},
        {"variants",
         {{{"size", "1 kg"}, {"quantity", 5}, {"sellRupees", "160.005"}, {"costRupees", 120.1}},
          {{"size", "500 g"}, {"quantity", 7}, {"sellRupees", 85}}}}};
    const Answer made = post("/api/v1/shop/products", request, owner());
    ASSERT_EQ(made.status, 201) << made.body;
    // The creation answer keeps the order of the request, so row 0 is the 1 kg pack.
    const auto& rows = made.data()["variants"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["sellPaise"], "16001");
    EXPECT_EQ(rows[0]["costPaise"], "12010");
    EXPECT_EQ(rows[0]["reorderLevel"], 4);
    EXPECT_NE(rows[0]["barcode"], rows[1]["barcode"]);
    for (const auto& row : rows) {
        const std::string code = row["barcode"];
        EXPECT_TRUE(valid_ean13(code) && code.rfind("890", 0) == 0) << code;
        EXPECT_EQ(row["branchId"], kMainBranchId);
    }

    // Found under the trimmed name. The listing puts the 500 g pack first, as 8500 paise is less
    // than 16001, and the total is 5 + 7 = 12.
    const auto* listed = product_named("Moong Dal");
    ASSERT_NE(listed, nullptr) << m_list.body;
    EXPECT_EQ((*listed)["variants"][0]["size"], "500 g");
    EXPECT_EQ((*listed)["totalQuantity"], 12);

    // Part of the name in another case is enough, and the price shown is that of the cheapest
    // variant. Next, an extra word in the query still matches, but "Moong Chilka", which shares
    // only one word with the product, does not.
    const Answer similar = get("/api/v1/shop/products/similar?name=moong", owner());
    ASSERT_EQ(similar.status, 200) << similar.body;
    ASSERT_EQ(similar.data().size(), 1u) << similar.body;
    EXPECT_EQ(similar.data()[0]["variantCount"], 2);
    EXPECT_EQ(similar.data()[0]["sellPaise"], "8500");
    EXPECT_TRUE(get("/api/v1/shop/products/similar?name=Premium%20MOONG%20dal", owner()).data().size() == 1u);
    EXPECT_TRUE(get("/api/v1/shop/products/similar?name=Moong%20Chilka", owner()).data().empty());

    // The quantity of 3 sent for a service is not kept: it is stored as 9999 with a reorder level
    // of 0.
    const nlohmann::json service = {{"name", "Gift Wrapping"}, {"itemKind", "SERVICE"}, {"variants", {{{"quantity", 3}}}}};
    const Answer wrap = post("/api/v1/shop/products", service, owner());
    ASSERT_EQ(wrap.status, 201) << wrap.body;
    EXPECT_EQ(wrap.data()["variants"][0]["quantity"], 9999);
    EXPECT_EQ(wrap.data()["variants"][0]["reorderLevel"], 0);
}

// The benchmark's generated catalogue: products of several packs, each priced on its own, the
// same on every run, listed as products with their variants.
TEST_F(ProductRoutesTest, GeneratedProductsCarryTheirVariants) {
    // The same seed is posted again at the end, so its values have to stay identical for the price
    // comparison to mean anything.
    const nlohmann::json seed = {{"orgId", kShopId}, {"count", 10}, {"branchId", kMainBranchId}, {"prefix", "gen-"},
                                 {"variantsPerProduct", 5}};
    ASSERT_EQ(post("/_test/sync/inventory", seed).status, 201);
    const nlohmann::json* first = product_named("Basmati 000000");
    ASSERT_NE(first, nullptr) << m_list.body;
    EXPECT_EQ((*first)["hasVariants"], true);
    ASSERT_EQ((*first)["variants"].size(), 5u);
    // A set drops duplicates, so five entries prove that the five variants differ in size.
    std::set<std::string> sizes;
    for (const auto& v : (*first)["variants"]) {
        sizes.insert(v["size"].get<std::string>());
        const int64_t paise = std::stoll(v["sellPaise"].get<std::string>());
        // Prices lie between 10 and 2009 rupees, and the remainder check demands whole rupees.
        EXPECT_TRUE(paise >= 1000 && paise <= 200900 && paise % 100 == 0) << paise;
    }
    EXPECT_EQ(sizes.size(), 5u);
    ASSERT_NE(product_named("Toor 000001"), nullptr);
    // Copied into a string, not held by reference, because the later lookup replaces the list it
    // came from.
    const std::string first_price = (*product_named("Toor 000001"))["variants"][0]["sellPaise"];
    // Eleven variants per product are refused. The valid seed is then posted over the existing
    // rows and must succeed again.
    EXPECT_EQ(post("/_test/sync/inventory", {{"orgId", kShopId}, {"count", 10}, {"variantsPerProduct", 11}}).status, 400);
    ASSERT_EQ(post("/_test/sync/inventory", seed).status, 201);
    EXPECT_EQ((*product_named("Toor 000001"))["variants"][0]["sellPaise"], first_price) << "the same prices again";
}

// The HTTP library's brotli takes seconds over a large list; large answers go plain, small ones
// stay compressed for a caller that accepts it.
TEST_F(ProductRoutesTest, LargeAnswersGoUncompressed) {
    ASSERT_EQ(post("/_test/sync/inventory", {{"orgId", kShopId}, {"count", 1000}, {"branchId", kMainBranchId}, {"prefix", "big-"},
                                             {"variantsPerProduct", 5}})
                  .status,
              201);
    // The headers accept br, so the missing encoding on the large answer is the server's choice
    // and not the caller's.
    httplib::Headers asking = owner();
    asking.emplace("Accept-Encoding", "gzip, deflate, br");
    const Answer list = get("/api/v1/shop/products", asking);
    ASSERT_EQ(list.status, 200);
    // Guards the test itself: if the list shrank to 256 KiB (262144 bytes) or less, the checks
    // below would no longer be about a large answer.
    EXPECT_GT(list.body.size(), 256u * 1024);
    EXPECT_EQ(list.header("Content-Encoding"), "");
    EXPECT_EQ(list.header("Content-Type"), "application/json; charset=utf-8");
    // The same headers on a short answer give brotli, which shows that size makes the difference.
    // The content type differs too: only the large answer names a charset.
    const Answer small = get("/api/v1/organizations", asking);
    ASSERT_EQ(small.status, 200);
    EXPECT_EQ(small.header("Content-Encoding"), "br");
    EXPECT_EQ(small.header("Content-Type"), "application/json");
}

TEST_F(ProductRoutesTest, RefusesBadRequestsAndCashiers) {
    // Each body breaks one rule, and the exact message shows which check refused it. The status is
    // only bounded from below, since the cases need not share one code.
    const struct {
        nlohmann::json body;
        const char* message;
    } cases[] = {
        {{{"name", "  "}}, "Product name is required"},
        {{{"name", "Tea"}, {"variants", {{{"sellRupees", "-5"}}}}}, "sellRupees must be an amount of 0 or more rupees"},
        {{{"name", "Tea"}, {"variants", {{{"quantity", -1}}}}}, "quantity cannot be negative"},
        {{{"name", "Tea"}, {"variants", {{{"barcode", "8906104500014"}}}}}, "This barcode is already used by another product"},
        {{{"name", "Tea"}, {"itemKind", "GADGET"}}, "itemKind must be PRODUCT, SERVICE or MENU_ITEM"},
    };
    for (const auto& c : cases) {
        const Answer a = post("/api/v1/shop/products", c.body, owner());
        EXPECT_GE(a.status, 400) << c.body;
        EXPECT_EQ(a.error()["message"], c.message) << a.body;
    }
    EXPECT_EQ(product_named("Tea"), nullptr) << "a refused request stores nothing";

    // Signed in once and reused for the read and the five writes. The read succeeds, so the 403s
    // below are about managing stock and not about a bad token.
    const auto headers = cashier();
    EXPECT_EQ(get("/api/v1/shop/products", headers).status, 200);
    const struct {
        const char* method;
        const char* path;
        nlohmann::json body;
    } writes[] = {
        {"POST", "/api/v1/shop/products", {{"name", "Tea"}}},
        {"PATCH", "/api/v1/shop/products/demo-prod-toor-dal", {{"name", "Dal"}}},
        {"DELETE", "/api/v1/shop/products/demo-prod-toor-dal", nlohmann::json::object()},
        {"PATCH", "/api/v1/shop/inventory", {{"itemId", "demo-item-05-toor-dal"}, {"sku", "X"}}},
        {"DELETE", "/api/v1/shop/inventory", {{"itemId", "demo-item-05-toor-dal"}}},
    };
    for (const auto& w : writes) {
        const Answer a = ask(w.method, w.path, w.body, headers);
        EXPECT_EQ(a.status, 403) << w.method << " " << w.path;
        EXPECT_EQ(a.error()["message"], "Not allowed to manage inventory") << a.body;
    }
}

// A changed barcode keeps the old one scanning; a code of another product is refused; the
// history tells the stock steps with who made them.
TEST_F(ProductRoutesTest, EditsAVariantAndKeepsItsHistory) {
    const std::string item = "demo-item-05-toor-dal";
    const Answer taken = ask("PATCH", "/api/v1/shop/inventory", {{"itemId", item}, {"barcode", "8906104500014"}}, owner());
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.error()["message"], "This barcode is already used by another product");

    // Spaces inside the barcode are removed as well as those around it, so " 8901 2345 " is stored
    // as 89012345. The quantity of 31 is the starting point for the stock steps below.
    const Answer edit = ask("PATCH", "/api/v1/shop/inventory",
                             {{"itemId", item}, {"barcode", " 8901 2345 "}, {"sellRupees", "170.50"}, {"quantity", 31}},
                             owner());
    ASSERT_EQ(edit.status, 200) << edit.body;
    EXPECT_EQ(edit.data()["barcode"], "89012345");
    EXPECT_EQ(edit.data()["sellPaise"], "17050");
    // The new code and two that the row already answered to must all lead to the same item.
    for (const char* code : {"89012345", "8906104500052", "8906104590053"}) {
        const Answer found = get(std::string("/api/v1/shop/inventory/lookup?barcode=") + code, owner());
        EXPECT_EQ(found.data()["id"], item) << code;
    }
    // An empty array is a real value here: it clears the aliases, where leaving the field out
    // would keep them.
    const Answer cleared = ask("PATCH", "/api/v1/shop/inventory",
                                {{"itemId", item}, {"barcodeAliases", nlohmann::json::array()}}, owner());
    EXPECT_EQ(cleared.data()["barcodeAliases"], nlohmann::json::array()) << cleared.body;

    // Two separate edits, so that the history has a last step from 32 to 33 with a known
    // difference of 1.
    for (int quantity : {32, 33})
        ASSERT_EQ(ask("PATCH", "/api/v1/shop/inventory/" + item, {{"itemId", item}, {"quantity", quantity}}, owner()).status,
                  200);
    const Answer history = get("/api/v1/shop/inventory/" + item + "/history", owner());
    ASSERT_EQ(history.status, 200) << history.body;
    const auto& events = history.data()["events"];
    // Creation plus three edits gives at least four events. They are listed oldest first, which is
    // why the last element is the edit to 33.
    ASSERT_GE(events.size(), 4u) << history.body;
    EXPECT_EQ(events[0]["kind"], "CREATED");
    EXPECT_EQ(events[0]["notes"], "Imported from existing stock record");
    const auto& last = events[events.size() - 1];
    EXPECT_EQ(last["kind"], "STOCK_ADJUSTED");
    EXPECT_EQ(last["qtyBefore"], 32);
    EXPECT_EQ(last["qtyAfter"], 33);
    EXPECT_EQ(last["qtyDelta"], 1);
    EXPECT_EQ(last["actorUser"]["email"], kOwnerEmail);
    EXPECT_EQ(history.data()["item"]["gstRatePercent"], 5);
}

TEST_F(ProductRoutesTest, EditsAndDeletesProducts) {
    // The final flag pushes the product's new tax rate down to its variants. The lookup by barcode
    // then shows 12 on the stock row, where the history test saw 5.
    const Answer edit = ask("PATCH", "/api/v1/shop/products/demo-prod-toor-dal",
                             {{"name", "Toor Dal Premium"}, {"discountKind", "PERCENT"}, {"discountValue", 5},
                              {"defaultGstRatePercent", 12}, {"applyCatalogToInheritingVariants", true}},
                             owner());
    ASSERT_EQ(edit.status, 200) << edit.body;
    const Answer row = get("/api/v1/shop/inventory/lookup?barcode=8906104500052", owner());
    EXPECT_EQ(row.data()["name"], "Toor Dal Premium");
    EXPECT_EQ(row.data()["product"]["discountKind"], "PERCENT");
    EXPECT_EQ(row.data()["gstRatePercent"], 12);

    // Posting to an existing product's path adds variants to it, so its two packs become three.
    const Answer added = post("/api/v1/shop/products/demo-prod-toor-dal",
                              {{"variants", {{{"size", "2 kg"}, {"quantity", 4}, {"sellRupees", 320}}}}}, owner());
    ASSERT_EQ(added.status, 201) << added.body;
    const auto* dal = product_named("Toor Dal Premium");
    ASSERT_NE(dal, nullptr);
    EXPECT_EQ((*dal)["variants"].size(), 3u);

    // The legacy row stands alone: no product to edit, but its variant can go.
    const auto* tumbler = product_named("Steel Tumbler");
    ASSERT_NE(tumbler, nullptr);
    EXPECT_TRUE((*tumbler)["isLegacy"].get<bool>());
    EXPECT_TRUE((*tumbler)["id"].is_null());
    EXPECT_EQ(ask("DELETE", "/api/v1/shop/inventory", {{"itemId", "demo-item-45-steel-tumbler"}}, owner()).status, 200);
    EXPECT_EQ(product_named("Steel Tumbler"), nullptr);

    // Deleting the product removes its stock rows too, so the barcode stops resolving. A second
    // delete finds nothing and answers 404.
    EXPECT_EQ(ask("DELETE", "/api/v1/shop/products/demo-prod-toor-dal", nlohmann::json::object(), owner()).status, 200);
    EXPECT_EQ(product_named("Toor Dal Premium"), nullptr);
    EXPECT_EQ(get("/api/v1/shop/inventory/lookup?barcode=8906104500052", owner()).status, 404);
    EXPECT_EQ(ask("DELETE", "/api/v1/shop/products/demo-prod-toor-dal", nlohmann::json::object(), owner()).status, 404);
}

// A removed product or stock row reaches a device's next incremental pull once, as the row's
// last version marked deleted; a later pull from the new cursor no longer carries it.
TEST_F(ProductRoutesTest, RemovedStockRowsReachTheNextPullOnce) {
    // Collects the rows marked deleted, by id. A map hides duplicates, so the test counts the
    // tumbler separately in the raw page.
    const auto removed_in = [](const Answer& page) {
        std::map<std::string, nlohmann::json> marks;
        for (const auto& row : page.data()["inventory"])
            if (row.value("deleted", false)) marks[row["id"].get<std::string>()] = row;
        return marks;
    };
    // The cursor must be taken before the deletions, or the pull would start after them and carry
    // neither.
    const std::string cursor = get("/api/v1/sync/pull", owner()).data()["cursor"];
    ASSERT_EQ(ask("DELETE", "/api/v1/shop/inventory", {{"itemId", "demo-item-45-steel-tumbler"}}, owner()).status, 200);
    ASSERT_EQ(ask("DELETE", "/api/v1/shop/products/demo-prod-toor-dal", nlohmann::json::object(), owner()).status, 200);

    // The toor dal stock row is listed although only its product was deleted, so the removal has
    // to be recorded for each stock row as well.
    const Answer manifest = get("/api/v1/sync/changes?since=" + cursor + "&windowDays=3650", owner());
    EXPECT_TRUE(manifest.data()["hasChanges"].get<bool>());
    const auto& listed = manifest.data()["inventoryIds"];
    EXPECT_NE(std::find(listed.begin(), listed.end(), "demo-item-45-steel-tumbler"), listed.end()) << listed;
    EXPECT_NE(std::find(listed.begin(), listed.end(), "demo-item-05-toor-dal"), listed.end()) << listed;

    // The tumbler is asked for by id and has also changed since the cursor. Both reasons apply to
    // one row, which must still appear only once.
    const Answer delta = get("/api/v1/sync/pull?since=" + cursor +
                                 "&windowDays=3650&inventoryId=demo-item-45-steel-tumbler",
                             owner());
    ASSERT_EQ(delta.status, 200) << delta.body;
    const auto marks = removed_in(delta);
    ASSERT_EQ(marks.count("demo-item-45-steel-tumbler"), 1u) << delta.body;
    ASSERT_EQ(marks.count("demo-item-05-toor-dal"), 1u) << delta.body;
    const auto& dal = marks.at("demo-item-05-toor-dal");
    EXPECT_EQ(dal["productId"], "demo-prod-toor-dal");
    EXPECT_EQ(dal["name"], "Toor Dal");  // an older device keeps a whole row, never a blank one
    EXPECT_TRUE(dal["deletedAt"].is_string());
    size_t tumblers = 0;
    for (const auto& row : delta.data()["inventory"]) tumblers += row["id"] == "demo-item-45-steel-tumbler";
    EXPECT_EQ(tumblers, 1u);

    // The new cursor lies past both removals, so neither the pull nor the change check may report
    // them again.
    const std::string next = delta.data()["cursor"];
    EXPECT_TRUE(removed_in(get("/api/v1/sync/pull?since=" + next + "&windowDays=3650", owner())).empty());
    EXPECT_FALSE(get("/api/v1/sync/changes?since=" + next + "&windowDays=3650", owner()).data()["hasChanges"].get<bool>());
    // A device that never pulled holds nothing to drop.
    EXPECT_TRUE(removed_in(get("/api/v1/sync/pull?fullCatalog=1", owner())).empty());
}

}  // namespace
}  // namespace kx::cloud::testing
