/*
 * Exercises the sync functions directly on an in-memory database, without HTTP or a Store. The
 * fixture creates the schema, seeds one organisation and wraps push, pull and summary so that a
 * test reads as a series of device exchanges. Time is passed in through the context, counted from
 * a fixed instant, which makes cursors, fiscal years and periods predictable. Most tests push
 * rows, look at the result given for each, and then pull or summarise to see what was really
 * stored.
 */
#include <gtest/gtest.h>

#include "reply.hpp"
#include "secrets.hpp"
#include "store.hpp"
#include "sync_service.hpp"

namespace kx::cloud {
namespace {

using nlohmann::json;

// One organisation with one branch is enough here, as the sync functions are called without a
// signed-in user. The expected store code AT matches the initials of its name.
const json kSeed = {
    {"organizations",
     {{{"id", "o1"},
       {"name", "Asha Traders"},
       {"businessType", "SHOPKEEPER"},
       {"branches", {{{"id", "b1"}, {"code", "main"}, {"name", "Main"}, {"isDefault", true}}}}}}},
};

// 2025-06-01T10:00:00Z
constexpr int64_t kNow = 1748772000000;

class SyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(secrets::initialise()); }
    void SetUp() override {
        create_schema(m_db);
        ASSERT_TRUE(seed_database(m_db, kSeed));
    }

    // Builds a context at kNow plus the given milliseconds. It holds the database but no test
    // state, so a new one can be made for any call.
    SyncContext ctx(int64_t later_ms = 0) { return SyncContext{m_db, "o1", std::nullopt, kNow + later_ms}; }

    // Turns a refusal of the whole push into a recorded test failure with its code and details.
    // Refused rows do not end here; they come back inside the results. Converting the vector gives
    // a JSON array even for a single item.
    json push(const std::vector<json>& items, int64_t later_ms = 0) {
        SyncContext c = ctx(later_ms);
        try {
            return sync_push(c, {{"deviceId", nullptr}, {"items", json(items)}});
        } catch (const ApiFailure& failure) {
            ADD_FAILURE() << failure.code << ": " << failure.message << " " << failure.details.dump();
            return json::object();
        }
    }

    // Repeats the id as clientId inside the payload. The payload is taken by value, so the
    // caller's object keeps its content.
    static json item(const std::string& id, const std::string& kind, json payload = json::object()) {
        payload["clientId"] = id;
        return {{"id", id}, {"kind", kind}, {"payload", payload}};
    }

    // The bill number sent here is a device's own. The tests expect numbers such as AT/25-26/0001
    // instead, which shows that the cloud's numbering wins.
    static json sale(const std::string& id, json items = json::array(), const std::string& kind = "TAX") {
        return item(id, "sale.create", {{"items", items}, {"invoiceKind", kind}, {"billNumber", "Z/25-26/0001"}});
    }

    json pull(const SyncPullQuery& query, int64_t later_ms = 0) {
        SyncContext c = ctx(later_ms);
        return sync_pull(c, query);
    }

    json summary() { return sync_summary(m_db, "o1"); }

    // The database lives in memory and belongs to the fixture object, so it is new for each test.
    Database m_db{":memory:"};
};

TEST_F(SyncTest, ARepeatedIdentifierIsADuplicateWithTheFirstBillNumber) {
    const json first = push({sale("s-1"), sale("s-2")})["results"];
    EXPECT_EQ(first[0]["status"], "applied");
    EXPECT_EQ(first[0]["billNumber"], "AT/25-26/0001");
    EXPECT_EQ(first[1]["billNumber"], "AT/25-26/0002");

    // The same id five seconds later must not make another bill. The answer repeats the first
    // number, and both counts in the summary stay at 2.
    const json again = push({sale("s-1")}, 5000)["results"];
    EXPECT_EQ(again[0]["status"], "duplicate");
    EXPECT_EQ(again[0]["billNumber"], "AT/25-26/0001");
    EXPECT_EQ(summary()["sales"], 2);
    EXPECT_EQ(summary()["kinds"]["sale.create"]["applications"], 2);
}

TEST_F(SyncTest, RetailBillsHaveTheirOwnSeriesAndTheSaleIsStoredAsTheCloudNumberedIt) {
    const json results = push({sale("r-1", json::array(), "RETAIL"), sale("t-1")})["results"];
    EXPECT_EQ(results[0]["billNumber"], "RTL/25-26/0001");
    EXPECT_EQ(results[1]["billNumber"], "AT/25-26/0001");
    SyncPullQuery query;
    const json page = pull(query);
    ASSERT_EQ(page["sales"].size(), 2u);
    EXPECT_EQ(page["sales"][0]["billNumber"], "RTL/25-26/0001");
    // The pushed payload names no status, so this value was filled in on the cloud's side.
    EXPECT_EQ(page["sales"][0]["status"], "COMPLETED");
    // Two bills are stored, yet the sequence stands at 1, because retail and tax bills are counted
    // apart.
    EXPECT_EQ(page["billSeq"], 1);
    EXPECT_EQ(page["storeCode"], "AT");
}

TEST_F(SyncTest, ACustomerEditAppliesToTheCustomerItNamesOnceOnly) {
    push({item("c-1", "customer.upsert", {{"name", "Ravi"}, {"phone", "9800000001"}})});
    // The edit has its own id, e-1, for spotting repeats, and names the customer it changes
    // through customerId. It leaves out the phone, which must survive.
    const json edit = item("e-1", "customer.upsert", {{"name", "Ravi Kumar"}, {"customerId", "c-1"}});
    EXPECT_EQ(push({edit}, 1000)["results"][0]["status"], "applied");
    EXPECT_EQ(push({edit}, 2000)["results"][0]["status"], "duplicate");
    const json customers = pull(SyncPullQuery{})["customers"];
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0]["id"], "c-1");
    EXPECT_EQ(customers[0]["name"], "Ravi Kumar");
    EXPECT_EQ(customers[0]["phone"], "9800000001");
    // customerId only says where the edit goes, so it must not end up among the customer's fields.
    EXPECT_FALSE(customers[0].contains("customerId"));
    EXPECT_EQ(summary()["kinds"]["customer.upsert"]["applications"], 2);
}

TEST_F(SyncTest, AStockCountOverAStaleVersionIsAConflictAndOneRefusalUndoesNoOtherRow) {
    seed_sync_inventory(m_db, "o1", {{"count", 1}, {"quantity", 10}}, kNow);
    // The sale takes 3 of 10 and moves the stock version from 1 to 2. The count in adj-1 was made
    // on version 1 and is therefore refused within the same push, while the expense after the two
    // refusals still applies.
    const json results = push({sale("s-1", json::array({{{"inventoryItemId", "inv-000000"}, {"qty", 3}}})),
                               item("adj-1", "stock.adjust", {{"inventoryItemId", "inv-000000"}, {"quantity", 4},
                                                              {"stockVersion", 1}}),
                               item("adj-2", "stock.adjust", {{"inventoryItemId", "nope"}, {"quantity", 4}}),
                               item("e-1", "expense.create", {{"amountRupees", 50}})})["results"];
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]["status"], "applied");
    EXPECT_EQ(results[1]["code"], "STOCK_CONFLICT");
    EXPECT_EQ(results[1]["error"], "Stock was updated on another device");
    EXPECT_EQ(results[2]["code"], "NOT_FOUND");
    EXPECT_EQ(results[3]["status"], "applied");

    const json inventory = pull(SyncPullQuery{.inventory_ids = {"inv-000000"}})["inventory"];
    EXPECT_EQ(inventory[0]["quantity"], 7.0);
    EXPECT_EQ(inventory[0]["stockVersion"], 2);
    // A refused row was never received, so the corrected count applies afresh.
    const json retry = push({item("adj-1", "stock.adjust", {{"inventoryItemId", "inv-000000"}, {"quantity", 4},
                                                            {"stockVersion", 2}})})["results"];
    EXPECT_EQ(retry[0]["status"], "applied");
    // An adjustment sets the quantity rather than subtracting: 7 becomes 4.
    EXPECT_EQ(pull(SyncPullQuery{.inventory_ids = {"inv-000000"}})["inventory"][0]["quantity"], 4);
}

TEST_F(SyncTest, TestFaultsRefuseOrHideARowWithoutStoringIt) {
    add_sync_fault(m_db, {{"outcome", "STOCK_CONFLICT"}, {"clientId", "s-1"}});
    add_sync_fault(m_db, {{"outcome", "NOT_ENOUGH_STOCK"}, {"clientId", "s-2"}});
    add_sync_fault(m_db, {{"outcome", "DB_LOCKED"}, {"kind", "expense.create"}});
    // Unlike the other three outcomes, MISSING lets the row be applied but leaves it out of the
    // answer, as if the result had been lost. Four rows therefore bring three results.
    add_sync_fault(m_db, {{"outcome", "MISSING"}, {"clientId", "s-3"}});
    const json results = push({sale("s-1"), sale("s-2"), item("e-1", "expense.create"), sale("s-3")})["results"];
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]["code"], "STOCK_CONFLICT");
    EXPECT_EQ(results[1]["error"], "Not enough stock for this bill on the server");
    EXPECT_EQ(results[2]["error"], "database is locked");
    EXPECT_EQ(summary()["sales"], 1);  // only the hidden one was applied

    // A fault is used up by the row it hits, so the same push now goes through. s-3 is a duplicate
    // with number 0001, being the only sale stored the first time.
    const json again = push({sale("s-1"), sale("s-2"), item("e-1", "expense.create"), sale("s-3")}, 1000)["results"];
    std::vector<std::string> statuses;
    for (const auto& r : again) statuses.push_back(r["status"]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"applied", "applied", "applied", "duplicate"}));
    EXPECT_EQ(again[3]["billNumber"], "AT/25-26/0001");
}

TEST_F(SyncTest, TheCatalogueComesInPagesAndADeltaPullAlsoBringsRowsMovedSinceTheCursor) {
    seed_sync_inventory(m_db, "o1", {{"count", 2500}}, kNow);
    std::optional<std::string> cursor;
    std::vector<size_t> sizes;
    // Three pages are enough for 2500 rows. The bound of five makes a cursor that never ends fail
    // on the sizes instead of looping forever.
    for (int page = 0; page < 5; ++page) {
        const json answer = pull({.full_catalog = true, .inventory_limit = 1000, .inventory_cursor = cursor});
        sizes.push_back(answer["inventory"].size());
        if (!answer["inventoryHasMore"].get<bool>()) {
            EXPECT_TRUE(answer["inventoryNextCursor"].is_null());
            break;
        }
        cursor = answer["inventoryNextCursor"].get<std::string>();
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000, 500}));

    const std::string since = pull(SyncPullQuery{}, 1000)["cursor"];
    // In the same millisecond as the cursor: still newer than it.
    push({sale("s-1", json::array({{{"inventoryItemId", "inv-002400"}, {"qty", 1}}}))}, 1000);
    SyncContext c = ctx(1000);
    // The catalogue was seeded a second before the cursor, so only the item sold since then is
    // listed.
    const json manifest = sync_changes(c, {.since_ms = sync_parse_time(since)});
    EXPECT_TRUE(manifest["hasChanges"]);
    EXPECT_EQ(manifest["inventoryIds"], json::array({"inv-002400"}));
    // The request names inv-000001 alone; inv-002400 comes along because it moved since the
    // cursor.
    const json delta = pull({.since_ms = sync_parse_time(since), .inventory_ids = {"inv-000001"}}, 1000);
    ASSERT_EQ(delta["inventory"].size(), 2u);
    EXPECT_EQ(delta["inventory"][0]["id"], "inv-000001");
    EXPECT_EQ(delta["inventory"][1]["id"], "inv-002400");
    EXPECT_EQ(delta["sales"].size(), 1u);
}

TEST_F(SyncTest, DrainingPostsWhatWasReceivedAndTheBooksStatusCountsTheRest) {
    push({sale("s-1"), sale("s-2"), item("e-1", "expense.create")});
    SyncContext c = ctx();
    json status = books_status(c);
    // The books figure counts the two sales, while the queue total of 3 also includes the expense.
    // The period 062025 is the month and year of kNow.
    EXPECT_EQ(status["unpostedBooks"]["unpostedSales"], 2);
    EXPECT_EQ(status["postingQueue"]["unpostedTotal"], 3);
    EXPECT_EQ(status["currentPeriod"], "062025");
    EXPECT_EQ(status["gstinConfigured"], false);
    EXPECT_EQ(sync_drain(c)["drained"], 3);
    EXPECT_EQ(books_status(c)["postingQueue"]["unpostedTotal"], 0);
}

TEST_F(SyncTest, APushThatIsNoPushIsRefusedAsAWhole) {
    SyncContext c = ctx();
    // The bodies have no items, items that are no array, and a row without an id. sync_push is
    // called directly because the helper would report the expected refusal as a failure.
    for (const json& body : {json::object(), json{{"items", "x"}}, json{{"items", json::array({json{{"kind", "sale.create"}}})}}}) {
        try {
            sync_push(c, body);
            ADD_FAILURE() << body.dump();
        } catch (const ApiFailure& failure) {
            EXPECT_EQ(failure.code, "VALIDATION_ERROR");
        }
    }
    // A well-formed row of an unknown kind is refused by itself, and the push as a whole succeeds.
    const json unknown = push({item("x-1", "teleport")})["results"];
    EXPECT_EQ(unknown[0]["code"], "UNKNOWN_KIND");
}

TEST(SyncTimes, IsoTimesRoundTripAndTheFiscalYearTurnsAtIndianMidnight) {
    EXPECT_EQ(sync_iso_time(kNow), "2025-06-01T10:00:00.000Z");
    EXPECT_EQ(sync_parse_time("2025-06-01T10:00:00.123Z"), kNow + 123);
    EXPECT_EQ(sync_parse_time("2025-06-01T10:00:00Z"), kNow);
    EXPECT_FALSE(sync_parse_time("yesterday"));
    // A time with an offset is refused; the accepted ones above are written in UTC with a Z.
    EXPECT_FALSE(sync_parse_time("2025-06-01T10:00:00+05:30"));
    // Indian time is UTC+5:30, so 18:29:59Z on 31 March is 23:59:59 there, and one second later 1
    // April begins the new year.
    EXPECT_EQ(sync_fiscal_year(*sync_parse_time("2025-03-31T18:29:59Z")), "24-25");
    EXPECT_EQ(sync_fiscal_year(*sync_parse_time("2025-03-31T18:30:00Z")), "25-26");
    // This is midnight on 1 January 2100 in India, still in the year begun in April 2099, so the
    // two-digit ending wraps to 00.
    EXPECT_EQ(sync_fiscal_year(*sync_parse_time("2099-12-31T18:30:00Z")), "99-00");
}

}  // namespace
}  // namespace kx::cloud
