// Who sees and changes what in the demo shop: the owner, the cashier held to Main Bazaar, a
// member of another organisation and a caller without a session, online and through sync.
#include "service_fixture.hpp"

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "shop_records.hpp"
#include "storage_routes.hpp"
#include "sync_service.hpp"
#include "workspace_routes.hpp"

namespace kx::cloud::testing {
namespace {

// The second branch of the demo shop, where the records of make_station_records live. The owner's
// requests name it by default and the cashier's name Main Bazaar, so the same call tests access
// from both sides.
constexpr const char* kStationBranchId = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";
// SetUp signs this member in without creating the account, so the account must exist by then.
constexpr const char* kOutsiderEmail = "vikram@kapoorconstructions.example";
constexpr const char* kOutsiderPassword = "Kapoor@2025";
// Station Road's records, and what only their stored copies hold (never a request).
constexpr const char* kStationRow = "station-row-tea";
// Differs from the "Chai patti" that the bills and returns send as their item name. The marker
// search is case-sensitive, so an answer that repeats a caller's own item name is not taken for a
// leak of the stock row.
constexpr const char* kStationRowName = "Station Chai Patti";
constexpr const char* kStationBill = "station-bill-0001";
constexpr const char* kStationBuyer = "Station Buyer";
constexpr const char* kStationReturn = "station-return-1";
constexpr const char* kStationPurchase = "station-purchase-1";
constexpr const char* kStationSupplier = "Station Wholesalers";
constexpr const char* kStationExpense = "station-expense-1";
constexpr const char* kStationExpenseText = "Station Road shutter repair";

// Nobody still names the shop and a branch in its headers and lacks only the Authorization header,
// so its 401 answers are about the missing session.
enum class Who { Owner, Cashier, Outsider, Nobody };
constexpr Who kEveryone[] = {Who::Owner, Who::Cashier, Who::Outsider, Who::Nobody};

// Gives the caller's label for failure messages. The switch has no default, so a new enumerator
// can draw a compiler warning; the return after it covers values outside the enum.
const char* name_of(Who who) {
    switch (who) {
        case Who::Owner: return "owner";
        case Who::Cashier: return "cashier";
        case Who::Outsider: return "other organisation";
        case Who::Nobody: return "no session";
    }
    return "";
}

// Fixture that signs in three callers and builds one set of Station Road records before each test.
// The tests compare answers against those records, and most rest on the stock being 9: 10 seeded,
// less 2 sold, plus 1 returned.
class ShopAccessTest : public CloudTest {
protected:
    // The order matters: the base fixture is set up first, and the tokens must be stored before
    // make_station_records, which sends its requests as the owner.
    void SetUp() override {
        CloudTest::SetUp();
        m_tokens[Who::Owner] = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
        m_tokens[Who::Cashier] = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
        m_tokens[Who::Outsider] = sign_in_native(kOutsiderEmail, kOutsiderPassword)["accessToken"];
        make_station_records();
    }

    // Each caller as the shell sends it: the owner in Station Road, the cashier in its own
    // branch, the outsider naming the demo shop.
    httplib::Headers as(Who who, const std::string& branch = "") {
        // The outsider names the demo shop too, though it belongs to another organisation, so its
        // 403 answers show that membership is checked and the header is not taken at its word.
        httplib::Headers headers = {{"X-Organization-Id", kShopId}};
        if (who != Who::Nobody) headers.emplace("Authorization", "Bearer " + m_tokens[who]);
        // An explicit branch wins. Otherwise the owner gets Station Road and everyone else Main
        // Bazaar, so a test that wants the owner's view across branches has to pass "all".
        const std::string chosen = !branch.empty() ? branch : who == Who::Owner ? kStationBranchId : kMainBranchId;
        headers.emplace("X-Branch-Id", chosen);
        return headers;
    }

    // The station records every test starts from: a stock row, the owner's bill (its customer
    // named on the bill only: the shop's customers are shared by its branches), a return of one
    // unit, a purchase and an expense.
    void make_station_records() {
        // Each step feeds the next: the bill needs the stock row, the line key comes from the
        // stored bill, and the return needs that key. A failed ASSERT leaves this helper at once,
        // and Google Test then skips the test body because the fatal failure happened during
        // SetUp.
        const Answer seeded = post("/_test/shop/records",
                                   {{"orgId", kShopId},
                                    {"records",
                                     {{"inventory",
                                       {{{"id", kStationRow}, {"branchId", kStationBranchId}, {"name", kStationRowName},
                                         {"quantity", 10}, {"stockVersion", 1}, {"sellPaise", "5000"}}}},
                                      {"suppliers", {{{"id", "station-supplier"}, {"name", kStationSupplier}}}}}}});
        ASSERT_EQ(seeded.status, 201) << seeded.body;
        const Answer bill = post("/api/v1/shop/sales", station_bill_body(), as(Who::Owner));
        ASSERT_EQ(bill.status, 201) << bill.body;
        // The service picks the bill number, so it is read from the answer. It serves as a lookup
        // key and as one of the markers a foreign answer must not contain.
        m_bill_number = bill.data()["billNumber"];
        const Answer lines = get(std::string("/api/v1/shop/returns/returnable/") + kStationBill, as(Who::Owner));
        ASSERT_EQ(lines.status, 200) << lines.body;
        // return_body reads this member, so it has to be filled before the first return is sent.
        // The bill has a single item, so the first returnable line is the right one.
        m_line_key = lines.data()[0]["lineKey"];
        const Answer given_back = post("/api/v1/shop/returns", return_body(kStationReturn), as(Who::Owner));
        ASSERT_EQ(given_back.status, 201) << given_back.body;
        const Answer purchase = post("/api/v1/shop/purchases",
                                     {{"clientId", kStationPurchase},
                                      {"supplierId", "station-supplier"},
                                      {"lines", {{{"productName", "Tea chest"}, {"quantity", 1}, {"rateRupees", 900}}}}},
                                     as(Who::Owner));
        ASSERT_EQ(purchase.status, 201) << purchase.body;
        const Answer expense = post("/api/v1/shop/expenses",
                                    {{"clientId", kStationExpense},
                                     {"amountRupees", 450},
                                     {"title", kStationExpenseText},
                                     {"categoryId", "expcat-miscellaneous-fdc8fff4"}},
                                    as(Who::Owner));
        ASSERT_EQ(expense.status, 201) << expense.body;
    }

    // Gives the same body on each call, so a test can resend the owner's bill exactly. Two units
    // at 50 rupees make the total of 100, and the inventoryItemId ties the sale to the seeded row,
    // which drops from 10 to 8.
    static nlohmann::json station_bill_body() {
        return {{"clientId", kStationBill},
                {"invoiceKind", "TAX"},
                {"paymentMethod", "CASH"},
                {"totalRupees", 100},
                {"gstRupees", 0},
                {"customerName", kStationBuyer},
                {"items", {{{"name", "Chai patti"}, {"qty", 2}, {"priceRupees", 50}, {"inventoryItemId", kStationRow}}}}};
    }
    // Builds a return against the Station Road bill with its real line key, so a cashier's refusal
    // cannot be put down to a malformed or unknown line. With the default quantity the bill of two
    // units allows two such returns.
    nlohmann::json return_body(const std::string& id, double qty = 1) const {
        return {{"clientId", id}, {"shopSaleId", kStationBill}, {"refundMethod", "CASH"},
                {"lines", {{{"lineKey", m_line_key}, {"returnQty", qty}, {"productName", "Chai patti"}}}}};
    }

    // What only Station Road's stored records hold.
    std::vector<std::string> station_markers() const {
        // The list is built on each call because the bill number is known only after
        // make_station_records has run.
        return {kStationRowName, kStationBuyer, m_bill_number, kStationSupplier, kStationExpenseText};
    }
    // Searches the raw body, so a marker is found in any field or error message, whatever the
    // shape of the answer. EXPECT lets the loop go on and report each marker that leaked; the body
    // is cut to 400 characters to keep the message readable.
    void expect_no_station_data(const Answer& answer, const std::string& what) const {
        for (const auto& marker : station_markers())
            EXPECT_EQ(answer.body.find(marker), std::string::npos) << what << " answered Station Road's " << marker << ": "
                                                                   << answer.body.substr(0, 400);
    }

    // Reads the stock through the owner, whose default branch is Station Road, so the result does
    // not depend on what the cashier may see. If the row is missing, the test is marked failed and
    // -1 is returned, a value no test expects.
    double station_stock() {
        const Answer a = get("/api/v1/shop/inventory", as(Who::Owner));
        for (const auto& row : a.data())
            if (row.value("id", "") == kStationRow) return row.value("quantity", -1.0);
        ADD_FAILURE() << a.body;
        return -1;
    }

    // Holds no entry for Nobody; as() checks for that caller before it looks a token up.
    std::map<Who, std::string> m_tokens;
    std::string m_bill_number;
    std::string m_line_key;
};

// Each row sends one request as all four callers. The statuses tell the refusals apart: 401 for no
// session, 403 for a foreign organisation or a role that may not do this, and 404 for a record in
// a branch the cashier cannot open. The rows with an empty or invalid body give the owner 400 but
// the cashier 403, so permission is settled before the body is validated.
TEST_F(ShopAccessTest, EachCallerGetsTheAnswerItsRoleAndBranchAllow) {
    const nlohmann::json empty = nlohmann::json::object();
    const struct {
        const char* method;
        std::string path;
        nlohmann::json body;
        int owner, cashier, outsider, nobody;
    } cases[] = {
        {"GET", std::string("/api/v1/shop/sales/") + kStationBill, nullptr, 200, 404, 403, 401},
        {"GET", std::string("/api/v1/shop/tax-invoices/") + kStationBill, nullptr, 200, 404, 403, 401},
        {"GET", "/api/v1/shop/sales/lookup?bill=" + m_bill_number, nullptr, 200, 404, 403, 401},
        // The owner's bill sent again under its identifier: answered to the owner only.
        {"POST", "/api/v1/shop/sales", station_bill_body(), 201, 409, 403, 401},
        {"GET", std::string("/api/v1/shop/returns/returnable/") + kStationBill, nullptr, 200, 404, 403, 401},
        {"GET", std::string("/api/v1/shop/returns/") + kStationReturn, nullptr, 200, 404, 403, 401},
        {"POST", "/api/v1/shop/returns", return_body("another-return"), 201, 404, 403, 401},
        {"POST", "/api/v1/shop/purchases", empty, 400, 403, 403, 401},
        {"POST", "/api/v1/shop/expenses", {{"amountRupees", -1}}, 400, 403, 403, 401},
        {"POST", "/api/v1/shop/udhaar/payments", empty, 400, 403, 403, 401},
        {"PATCH", "/api/v1/shop/inventory", empty, 400, 403, 403, 401},
        {"GET", "/api/v1/shop/billing-staff", nullptr, 200, 200, 403, 401},
        {"GET", "/api/v1/books/status", nullptr, 200, 200, 403, 401},
        {"GET", "/api/v1/sync/pull", nullptr, 200, 200, 403, 401},
        {"GET", "/api/v1/sync/changes", nullptr, 200, 200, 403, 401},
        {"POST", "/api/v1/sync/push", {{"items", nlohmann::json::array()}}, 200, 200, 403, 401},
        {"POST", "/api/v1/sync/outbox/drain", nullptr, 200, 200, 403, 401},
    };
    // All rows share one set of records, so the owner's writes carry over to later rows. The
    // owner's "another-return" takes the last returnable unit (2 sold, 1 returned in SetUp, 1
    // now), so a further successful return in this table would need a new bill.
    for (const auto& c : cases) {
        // The owner goes last: its writes would change what the others are asked about.
        for (Who who : {Who::Cashier, Who::Outsider, Who::Nobody, Who::Owner}) {
            const int expected = who == Who::Owner ? c.owner : who == Who::Cashier ? c.cashier
                                 : who == Who::Outsider                           ? c.outsider
                                                                                  : c.nobody;
            // A null body in the table means that no body is sent. Wrapping it directly would make
            // an optional that holds JSON null, which is a body of its own.
            const std::optional<nlohmann::json> body =
                c.body.is_null() ? std::optional<nlohmann::json>() : std::optional<nlohmann::json>(c.body);
            const Answer a = send(c.method, c.path, body, as(who));
            EXPECT_EQ(a.status, expected) << c.method << " " << c.path << " as " << name_of(who) << ": " << a.body;
            // The owner is left out because its answers rightly contain these markers.
            if (who != Who::Owner) expect_no_station_data(a, std::string(c.method) + " " + c.path + " as " + name_of(who));
        }
    }
}

// Reading gives the cashier a plain "not found" both by identifier and by number, which does not
// reveal that the bill exists elsewhere. Creating cannot stay as silent, since the identifier is
// taken, so it answers 409 without showing the stored bill.
TEST_F(ShopAccessTest, ABillOutsideTheCashiersBranchIsNotFoundAndItsIdentifierIsNotHandedOver) {
    const Answer by_id = get(std::string("/api/v1/shop/sales/") + kStationBill, as(Who::Cashier));
    EXPECT_EQ(by_id.error()["message"], "Invoice not found");
    const Answer by_number = get("/api/v1/shop/sales/lookup?bill=" + m_bill_number, as(Who::Cashier));
    EXPECT_EQ(by_number.error()["message"], "No invoice found for this bill number");

    // The body is identical to the owner's, so what differs is the caller and its branch. A
    // service that matched resends by clientId alone would answer with the owner's bill here.
    const nlohmann::json again = station_bill_body();
    const Answer refused = post("/api/v1/shop/sales", again, as(Who::Cashier));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.error()["code"], "CLIENT_ID_IN_USE");
    EXPECT_EQ(refused.error()["message"],
              "This bill's identifier is already used by a record you cannot open. Start a new bill to save it.");
    // Nothing was stored for the refused bill: its stock and the bill list are as they were.
    EXPECT_EQ(station_stock(), 9);
    const Answer list = get("/api/v1/shop/sales?limit=100", as(Who::Cashier));
    for (const auto& row : list.data()["items"]) EXPECT_NE(row["id"], kStationBill);

    // The owner's own resend is the stored bill, not a second one.
    const Answer resent = post("/api/v1/shop/sales", station_bill_body(), as(Who::Owner));
    // A resend gets the same 201 as the first request, so a client that lost the first answer can
    // repeat the call. The equal bill number shows that no second bill was made.
    EXPECT_EQ(resent.status, 201);
    EXPECT_EQ(resent.data()["billNumber"], m_bill_number);
}

// Listing and creating refuse in different ways: a filter on a foreign bill gives 200 with an
// empty page, while a new return against that bill gives 404.
TEST_F(ShopAccessTest, ReturnsKeepToTheBranchOfTheirBill) {
    const Answer page = get(std::string("/api/v1/shop/returns?shopSaleId=") + kStationBill, as(Who::Cashier));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.data()["items"].size(), 0u);
    // The counterpart of the empty page above: the same filter finds the return from SetUp for the
    // owner, so the cashier's zero comes from the branch and not from a filter that matches
    // nothing.
    EXPECT_EQ(get(std::string("/api/v1/shop/returns?shopSaleId=") + kStationBill, as(Who::Owner)).data()["items"].size(), 1u);

    // A cashier allowed to take returns still cannot take one against another branch's bill.
    const Answer refused = post("/api/v1/shop/returns", return_body("cashier-return"), as(Who::Cashier));
    EXPECT_EQ(refused.status, 404) << refused.body;
    EXPECT_EQ(refused.error()["message"], "Invoice not found");
    // A return that was stored despite the 404 would have put one unit back and made this 10.
    EXPECT_EQ(station_stock(), 9);
}

// Sends eight changes in one push: seven that must each be refused for their own reason and one
// that must be applied. The good one stands last, so the test also shows that earlier refusals do
// not stop the rest.
TEST_F(ShopAccessTest, APushAppliesOnlyTheChangesItsCallerMayMakeInItsBranch) {
    const nlohmann::json main_sale = {{"clientId", "cashier-sale-1"}, {"invoiceKind", "TAX"}, {"totalRupees", 20},
                                      {"items", {{{"name", "Biscuits"}, {"qty", 1}, {"priceRupees", 20}}}}};
    // Two ways to reach the other branch: this sale names the branch outright, while the next
    // names none and sells a stock row that belongs there. Both must end in BRANCH_NOT_ALLOWED.
    nlohmann::json station_sale = main_sale;
    station_sale["clientId"] = "cashier-sale-2";
    station_sale["branchId"] = kStationBranchId;
    nlohmann::json station_stock_sale = main_sale;
    station_stock_sale["clientId"] = "cashier-sale-3";
    station_stock_sale["items"][0]["inventoryItemId"] = kStationRow;
    // Takes the payload by value, so main_sale can be reused unchanged, and overwrites its
    // clientId with the item's id. That is how main_sale sent under kStationBill becomes a clash
    // with the owner's bill.
    const auto item = [](const char* id, const char* kind, nlohmann::json payload) {
        payload["clientId"] = id;
        return nlohmann::json{{"id", id}, {"kind", kind}, {"payload", payload}};
    };
    const nlohmann::json items = {
        item("cashier-purchase", "purchase.create", {{"items", {{{"name", "Sugar"}, {"quantity", 1}, {"rateRupees", 40}}}}}),
        item("cashier-expense", "expense.create", {{"amountRupees", 30}, {"branchId", kStationBranchId}}),
        item("cashier-sale-2", "sale.create", station_sale),
        item("cashier-sale-3", "sale.create", station_stock_sale),
        item("cashier-count", "stock.adjust", {{"inventoryItemId", kStationRow}, {"quantity", 99}}),
        item("cashier-return", "return.create", return_body("cashier-return")),
        item(kStationBill, "sale.create", main_sale),
        item("cashier-sale-1", "sale.create", main_sale),
    };
    const Answer pushed = post("/api/v1/sync/push", {{"deviceId", "counter-1"}, {"items", items}}, as(Who::Cashier));
    // The push as a whole succeeds even though seven of its items fail; the refusals are found in
    // the results.
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    expect_no_station_data(pushed, "the cashier's push");
    // Listed in the order of the items above, because the loop below compares by position. An
    // empty code stands for an applied item.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"cashier-purchase", "FORBIDDEN"},     {"cashier-expense", "FORBIDDEN"},    {"cashier-sale-2", "BRANCH_NOT_ALLOWED"},
        {"cashier-sale-3", "BRANCH_NOT_ALLOWED"}, {"cashier-count", "FORBIDDEN"},   {"cashier-return", "NOT_FOUND"},
        {kStationBill, "CLIENT_ID_IN_USE"},      {"cashier-sale-1", ""},
    };
    const auto& results = pushed.data()["results"];
    // Must be fatal, since the loop indexes results up to the expected length without a further
    // check.
    ASSERT_EQ(results.size(), expected.size()) << pushed.body;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i]["id"], expected[i].first);
        if (expected[i].second.empty()) {
            EXPECT_EQ(results[i]["status"], "applied") << results[i];
        } else {
            EXPECT_EQ(results[i]["status"], "error") << results[i];
            EXPECT_EQ(results[i]["code"], expected[i].second) << results[i];
            // Matters most for CLIENT_ID_IN_USE, where the stored bill has a number that belongs
            // to the owner's branch.
            EXPECT_TRUE(results[i]["billNumber"].is_null()) << results[i];
        }
    }
    // Each refused stock change would show here: the sale of the foreign row would give 8, the
    // return 10 and the count 99.
    EXPECT_EQ(station_stock(), 9);
    // The applied bill is the cashier's branch's.
    const Answer own = get("/api/v1/shop/sales/cashier-sale-1", as(Who::Cashier));
    // The sale's payload names no branch, so this also checks which one the service fills in.
    EXPECT_EQ(own.data()["branchId"], kMainBranchId) << own.body;
}

// Checks the same records from both sides: first that the cashier's pull lacks them, then that the
// owner's pull has them, so their absence for the cashier is not just missing data.
TEST_F(ShopAccessTest, APullAnswersOnlyWhatTheCallerCouldReadOnline) {
    const Answer pulled = get("/api/v1/sync/pull?fullCatalog=1", as(Who::Cashier));
    ASSERT_EQ(pulled.status, 200) << pulled.body;
    expect_no_station_data(pulled, "the cashier's pull");
    const auto& page = pulled.data();
    EXPECT_TRUE(page["purchases"].empty());
    EXPECT_TRUE(page["expenses"].empty());
    EXPECT_TRUE(page["credits"].empty());
    for (const char* store : {"sales", "returns"})
        for (const auto& record : page[store]) EXPECT_NE(record.value("branchId", ""), kStationBranchId) << record;
    for (const auto& row : page["inventory"]) EXPECT_NE(row["id"], kStationRow);
    // Guards the loop above, which would pass without checking anything if the catalogue came back
    // empty.
    EXPECT_FALSE(page["inventory"].empty());
    // The counter's own branch's staff (seven in the demo's main branch), by name and attendance code only.
    ASSERT_EQ(page["staff"].size(), 7u) << page["staff"];
    for (const auto& person : page["staff"]) {
        EXPECT_NE(person["name"], "Meena Joshi");
        EXPECT_FALSE(person.contains("email"));
    }
    // Looking at the first entry is possible because the size was asserted to be 7 above.
    EXPECT_FALSE(page["staff"][0].contains("wagePaise"));

    // The change feed carries identifiers instead of full records, so the row's id is what could
    // leak here and the name markers would not catch it.
    const Answer changes = get("/api/v1/sync/changes", as(Who::Cashier));
    for (const auto& id : changes.data()["inventoryIds"]) EXPECT_NE(id, kStationRow);

    // The owner's pull holds every branch, the expense with the branch it was made in.
    const Answer all = get("/api/v1/sync/pull?fullCatalog=1", as(Who::Owner, "all"));
    ASSERT_EQ(all.status, 200);
    // Returns a copy of the record. When nothing matches, it marks the test failed and returns an
    // empty object, so the comparisons below fail on a null field instead of stopping the test.
    const auto find = [&](const char* store, const char* id) {
        for (const auto& record : all.data()[store])
            if (record.value("id", "") == id) return record;
        ADD_FAILURE() << store << " lacks " << id;
        return nlohmann::json::object();
    };
    EXPECT_EQ(find("sales", kStationBill)["branchId"], kStationBranchId);
    EXPECT_EQ(find("expenses", kStationExpense)["branchId"], kStationBranchId);
    EXPECT_EQ(find("purchases", kStationPurchase)["branchId"], kStationBranchId);
    // One returned unit at 50 rupees is 5000 paise; amounts in paise travel as strings.
    EXPECT_EQ(find("returns", kStationReturn)["refundAmountPaise"], "5000");
    EXPECT_EQ(all.data()["staff"].size(), 10u);  // every branch, the member who left too
}

TEST_F(ShopAccessTest, TheTeamAndTheBooksStatusAnswerTheCallersBranchesOnly) {
    const Answer staff = get("/api/v1/shop/billing-staff", as(Who::Cashier));
    // The main branch's seven; Meena Joshi, Ravi Kumar and Suresh Patel work in the other branch.
    ASSERT_EQ(staff.data().size(), 7u) << staff.body;
    for (const auto& person : staff.data()) EXPECT_NE(person["name"], "Meena Joshi");
    // The owner's header names Station Road, yet both branches are answered: seven in the main one
    // and three in the other, less the one who left, makes nine. The owner's full pull counts that
    // member too and so has ten.
    EXPECT_EQ(get("/api/v1/shop/billing-staff", as(Who::Owner)).data().size(), 9u);  // active members only

    // The return type is plain auto, so the JSON is copied out. A reference would point into the
    // temporary Answer, which is gone when the lambda returns.
    const auto unposted = [&](Who who) {
        return get("/api/v1/books/status", as(who)).data()["unpostedBooks"];
    };
    EXPECT_EQ(unposted(Who::Cashier), (nlohmann::json{{"unpostedSales", 0}, {"unpostedPurchases", 0}, {"unpostedExpenses", 0}}));
    // One of each comes from SetUp: the bill, the purchase and the expense. The return made there
    // does not raise these counts.
    EXPECT_EQ(unposted(Who::Owner), (nlohmann::json{{"unpostedSales", 1}, {"unpostedPurchases", 1}, {"unpostedExpenses", 1}}));
    // The cashier's drain posts its own branch's changes, never Station Road's.
    EXPECT_EQ(post("/api/v1/sync/outbox/drain", nlohmann::json::object(), as(Who::Cashier)).status, 200);
    // The drain answered 200 to the cashier, so this count is what shows that the Station Road
    // bill was left unposted.
    EXPECT_EQ(unposted(Who::Owner)["unpostedSales"], 1);
}

// What a device pushes is worked out as the online calls work it out.
TEST_F(ShopAccessTest, APushedBillOrReturnDoesWhatItsOnlineCallDoes) {
    // An offline bill to a new mobile number carries the customer the device made for it.
    const nlohmann::json offline_bill = {
        {"clientId", "offline-bill-1"}, {"invoiceKind", "TAX"}, {"totalRupees", 100}, {"branchId", kStationBranchId},
        {"customerId", "device-customer-1"}, {"customerName", "Sunita Devi"}, {"customerPhone", "+91 98290 11111"},
        {"clientCreatedAt", "2026-12-10T10:00:00.000Z"},
        {"items", {{{"name", "Chai patti"}, {"qty", 2}, {"priceRupees", 50}, {"inventoryItemId", kStationRow}}}}};
    // Pushed by the owner, who may write to Station Road, so a failure here concerns the sale
    // itself and not access.
    const Answer sale = post("/api/v1/sync/push",
                             {{"items", {{{"id", "offline-bill-1"}, {"kind", "sale.create"}, {"payload", offline_bill}}}}},
                             as(Who::Owner));
    ASSERT_EQ(sale.data()["results"][0]["status"], "applied") << sale.body;
    // The bill gave the phone as "+91 98290 11111" and the lookup uses the ten digits alone, so
    // finding the customer shows that the two forms are matched.
    const Answer customer = get("/api/v1/shop/customers/lookup?phone=9829011111", as(Who::Owner));
    ASSERT_EQ(customer.status, 200);
    // The service must keep the identifier the device made up; records on the device that already
    // point to this customer would otherwise lose it.
    EXPECT_EQ(customer.data()["id"], "device-customer-1") << customer.body;
    EXPECT_EQ(customer.data()["name"], "Sunita Devi");

    // Two devices return the same unit of that bill; the second is refused by itself.
    const Answer lines = get("/api/v1/shop/returns/returnable/offline-bill-1", as(Who::Owner));
    const std::string key = lines.data()[0]["lineKey"];
    // Each call returns both units of the bill's line under a new clientId. The second one is
    // therefore a competing return and not a resend of the first.
    const auto a_return = [&](const char* id) {
        return nlohmann::json{{"id", id},
                              {"kind", "return.create"},
                              {"payload",
                               {{"clientId", id}, {"shopSaleId", "offline-bill-1"},
                                {"lines", {{{"lineKey", key}, {"returnQty", 2}, {"productName", "Chai patti"}}}}}}};
    };
    const Answer first = post("/api/v1/sync/push", {{"deviceId", "counter-1"}, {"items", {a_return("device-a-return")}}},
                              as(Who::Owner));
    EXPECT_EQ(first.data()["results"][0]["status"], "applied") << first.body;
    const Answer second = post("/api/v1/sync/push", {{"deviceId", "counter-2"}, {"items", {a_return("device-b-return")}}},
                               as(Who::Owner));
    // Two units were sold and the first device returned both, so 2 - 2 leaves the 0 named in the
    // message.
    EXPECT_EQ(second.data()["results"][0]["status"], "error") << second.body;
    EXPECT_EQ(second.data()["results"][0]["error"], "Only 0 of Chai patti can still be returned on this bill.");
    // 10 − 2 (the station bill) + 1 (its return) − 2 (the offline bill) + 2 (one return of it only).
    EXPECT_EQ(station_stock(), 9);

    const Answer receipt = get("/api/v1/shop/returns/device-a-return", as(Who::Owner));
    ASSERT_EQ(receipt.status, 200) << receipt.body;
    // The payload gave a quantity but no amount, so the refund is worked out from the stored bill:
    // 2 units at 50 rupees are 100 rupees, or 10000 paise.
    EXPECT_EQ(receipt.data()["refundAmountPaise"], "10000");
    EXPECT_EQ(receipt.data()["lines"][0]["lineRefundPaise"], "10000");
    // The return named no customer either; the phone comes from the bill and keeps the form in
    // which it was entered.
    EXPECT_EQ(receipt.data()["customerPhone"], "+91 98290 11111");
}

// Fills each group of a route's pattern with the values a caller might send.
std::vector<std::string> concrete_paths(const std::string& pattern, const std::vector<std::string>& ids) {
    // Negative lookaheads consume no text, so they are cut out before expansion. They still count,
    // because the finished paths are matched against the untouched pattern at the end.
    std::string text = std::regex_replace(pattern, std::regex(R"(\(\?![^)]*\))"), "");
    // Starts with one empty path, since each step extends the paths already there; an empty list
    // would stay empty.
    std::vector<std::string> out = {""};
    size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> options;
        if (text[i] == '(') {
            // Finds the parenthesis that closes this group, counting nested ones. The scan starts
            // on the opening one, so depth is 1 before anything is subtracted and the unsigned
            // counter cannot wrap.
            size_t depth = 0, end = i;
            for (; end < text.size(); ++end) {
                if (text[end] == '(') ++depth;
                if (text[end] == ')' && --depth == 0) break;
            }
            std::string inside = text.substr(i + 1, end - i - 1);
            const bool optional = end + 1 < text.size() && text[end + 1] == '?';
            if (inside.rfind("?:", 0) == 0) inside = inside.substr(2);
            if (inside == "[^/]+") {
                options = ids;
            } else if (inside == "/.*") {
                for (const auto& id : ids) options.push_back("/" + id);
            } else {
                // Any other group is read as a flat list of literal alternatives, so "a|b" gives a
                // and b. Pieces that are not literal text produce paths that fail the final match
                // and are dropped.
                std::stringstream alternatives(inside);
                for (std::string part; std::getline(alternatives, part, '|');) options.push_back(part);
            }
            if (optional) options.push_back("");
            // An optional group also skips the question mark after it, which would otherwise be
            // copied into the path as a literal.
            i = end + (optional ? 2 : 1);
        } else if (text.compare(i, 2, ".*") == 0) {
            options = ids;
            i += 2;
        } else {
            options = {std::string(1, text[i])};
            ++i;
        }
        // Joins each path so far with each option. For "(a|b)?/x" the list grows from one empty
        // path to "a", "b" and "", then to "a/x", "b/x" and "/x". The count multiplies with each
        // group, so the list of ids should stay short.
        std::vector<std::string> next;
        for (const auto& head : out)
            for (const auto& option : options) next.push_back(head + option);
        out = std::move(next);
    }
    // The original pattern has the last word: it applies the lookaheads removed above and discards
    // expansions the route would not accept.
    std::vector<std::string> matching;
    for (const auto& path : out)
        if (std::regex_match(path, std::regex(pattern))) matching.push_back(path);
    return matching;
}

// Uses the service's own registration functions, so a route added there is walked by the tests
// below without a change here.
Router shop_and_sync_routes() {
    Router router;
    shop::add_shop_routes(router);
    add_sync_routes(router);
    return router;
}

// Sends the cashier through each path made from the shop and sync route table, with Station Road's
// identifiers in the path, query and body. Statuses are left open apart from 500, because many of
// these requests do not fit their route; what counts is that nothing leaks and nothing is stored.
TEST_F(ShopAccessTest, NoShopOrSyncRouteAnswersTheCashierWhatBelongsToAnotherBranch) {
    // The last value names no station record, so the routes are also tried with an unknown
    // identifier.
    const std::vector<std::string> ids = {kStationBill, kStationReturn, kStationRow, kStationPurchase, kStationExpense,
                                          "x"};
    // One query string serves all GET routes and carries the parameters of several of them at
    // once.
    const std::string query = "?bill=" + m_bill_number + "&shopSaleId=" + kStationBill + "&q=chai&inventoryId=" +
                              kStationRow + "&fullCatalog=1&resolve=1";
    // Every write names Station Road's records by identifier.
    const nlohmann::json station = {
        {"clientId", kStationBill}, {"shopSaleId", kStationBill}, {"saleId", kStationBill}, {"itemId", kStationRow},
        {"inventoryItemId", kStationRow}, {"branchId", kStationBranchId}, {"quantity", 1}, {"amountRupees", 5},
        {"lines", {{{"lineKey", m_line_key}, {"returnQty", 1}}}},
        {"items", {{{"name", "Chai patti"}, {"qty", 1}, {"priceRupees", 50}, {"inventoryItemId", kStationRow}}}}};
    nlohmann::json push_items = nlohmann::json::array();
    for (const char* kind : {"sale.create", "return.create", "stock.adjust", "expense.create", "purchase.create",
                             "udhaar.payment", "customer.upsert"}) {
        // Gives each kind a fresh clientId, so it is not turned away merely because the identifier
        // is taken. The item added after the loop does the opposite and reuses the owner's bill
        // identifier.
        nlohmann::json payload = station;
        payload["clientId"] = std::string("walk-") + kind;
        push_items.push_back({{"id", std::string("walk-") + kind}, {"kind", kind}, {"payload", payload}});
    }
    push_items.push_back({{"id", kStationBill}, {"kind", "sale.create"}, {"payload", station}});

    int sent = 0;
    for (const auto& [method, pattern] : shop_and_sync_routes().routes()) {
        for (const auto& path : concrete_paths(pattern, ids)) {
            const bool write = method != "GET";
            // The push route expects a list of items, and the flat station body would not reach
            // the handling of the single kinds.
            const nlohmann::json body = path == "/api/v1/sync/push" ? nlohmann::json{{"items", push_items}} : station;
            const Answer a = send(method, write ? path : path + query, write ? std::optional(body) : std::nullopt,
                                  as(Who::Cashier));
            ++sent;
            EXPECT_NE(a.status, 500) << method << " " << path << ": " << a.body;
            expect_no_station_data(a, method + " " + path);
        }
    }
    // Keeps the test from passing with little or nothing sent, as it would if the route table were
    // empty or the patterns no longer expanded.
    EXPECT_GT(sent, 40);
    // Nothing the cashier sent moved Station Road's stock or added to its records.
    EXPECT_EQ(station_stock(), 9);
    const Answer all = get("/api/v1/sync/pull", as(Who::Owner, "all"));
    for (const char* store : {"sales", "returns", "expenses", "purchases", "creditEntries"})
        for (const auto& record : all.data()[store]) {
            const std::string id = record.value("id", "");
            // A record counts as Station Road's by its branch or by the bill it refers to. The
            // second test catches a return or credit that was stored under the cashier's own
            // branch but attached to the owner's bill.
            const bool of_station = record.value("branchId", "") == kStationBranchId ||
                                    record.value("shopSaleId", "") == std::string(kStationBill);
            if (of_station) {
                // These four identifiers come from SetUp; a record written by the walk would carry
                // another one, such as "walk-sale.create".
                EXPECT_TRUE(id == kStationBill || id == kStationReturn || id == kStationExpense || id == kStationPurchase)
                    << store << " gained " << record;
            }
        }
}

// Tries each path without a session, once with valid JSON and once with text that does not parse.
// A handler that parsed first would answer the second with a 400, so 401 for both fixes the order
// of the checks.
TEST_F(ShopAccessTest, EveryRouteAsksForTheSessionBeforeItReadsTheBody) {
    Router router = shop_and_sync_routes();
    add_notification_routes(router);
    add_cashier_pin_routes(router);
    add_storage_routes(router);
    for (const auto& [method, pattern] : router.routes()) {
        // One placeholder id is enough, because the request should be refused before any record is
        // looked up.
        for (const auto& path : concrete_paths(pattern, {"x"})) {
            for (const std::string body : {"{}", "not json"}) {
                // Uses send_raw because send takes a JSON value and could not carry the unparsable
                // text. The organisation header is present, so the session is what the request
                // lacks; GET goes out with an empty body in both rounds.
                const Answer a = send_raw(method, path, method == "GET" ? "" : body, "application/json",
                                          {{"X-Organization-Id", kShopId}});
                EXPECT_EQ(a.status, 401) << method << " " << path << " with " << body << ": " << a.body;
            }
        }
    }
}

}  // namespace
}  // namespace kx::cloud::testing
