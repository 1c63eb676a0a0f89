/*
 * Tests the restaurant floor and the deliveries of one seeded restaurant through the HTTP routes:
 * tables, kitchen tickets, the area report, and delivery rows with their courier details. A bill
 * is the link between them: storing one fires a ticket, marks the table it names as billed and,
 * with courier tracking on, can add shipment rows; a bill pushed later by a device reaches the
 * tables and kitchen too. Tests sign in as the owner or as a staff member to compare what each may
 * do, and use the service's /_test routes to set up states directly.
 */
#include <map>
#include <set>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// These ids have to match the restaurant, branch and staff member in the service's seed data.
constexpr const char* kRasoiId = "9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63";
constexpr const char* kRasoiBranch = "b3e81f07-2c4a-4d9e-9f1b-6a5c3e7d8b24";
constexpr const char* kArjunStaff = "e61f4b2a-8c3d-4a7e-b5f9-1d2c6e8a4b35";

class FloorRoutesTest : public CloudTest {
protected:
    // Signs in on every call and adds the organization and branch headers that place the requests
    // in the restaurant rather than the shop.
    httplib::Headers rasoi(const std::string& email, const std::string& password) {
        httplib::Headers h = bearer(sign_in_native(email, password)["accessToken"]);
        h.emplace("X-Organization-Id", kRasoiId);
        h.emplace("X-Branch-Id", kRasoiBranch);
        return h;
    }
    // The owner's login; the one below is a staff member who may bill, work the tables and move
    // deliveries assigned to them, but is refused creating or deleting deliveries.
    httplib::Headers kiran() { return rasoi("kiran@sharmarasoi.example", "Rasoi@2025"); }
    httplib::Headers arjun() { return rasoi("arjun@sharmarasoi.example", "Arjun@2025"); }
    Answer patch(const std::string& path, const nlohmann::json& body, const httplib::Headers& h) { return send("PATCH", path, body, h); }
    // Reads the queue afresh each time and returns the first ticket of the channel, or null when
    // there is none, so callers check is_object before using it.
    nlohmann::json ticket_by_channel(const httplib::Headers& h, const std::string& channel) {
        const Answer list = get("/api/v1/restaurant/kot", h);
        for (const auto& t : list.data()["tickets"])
            if (t["channel"] == channel) return t;
        return nullptr;
    }
    // Turns on one setting by sending just that branch of the settings. A failed ASSERT leaves
    // this helper, not the calling test.
    void courier_mode(const httplib::Headers& h) {
        const Answer on = patch("/api/v1/organizations", {{"settings", {{"deliveries", {{"courierTrackingEnabled", true}}}}}}, h);
        ASSERT_EQ(on.status, 200) << on.body;
    }
};

TEST_F(FloorRoutesTest, TablesMoveAndTheListComesBareOrWrapped) {
    const auto h = kiran();
    const Answer list = get("/api/v1/restaurant/tables", h);
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.data()["tables"].size(), 8u);
    EXPECT_EQ(list.data()["tables"][0]["name"], "T1");
    // The fifth table has no area, which comes back as null; the area report has to place such a
    // table too.
    EXPECT_EQ(list.data()["tables"][4]["area"], nullptr);
    const Answer moved = patch("/api/v1/restaurant/tables/rasoi-table-t1", {{"status", "OCCUPIED"}}, h);
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.data()["status"], "OCCUPIED");
    // A status outside the known set is a bad request, while an unknown table is not found.
    EXPECT_EQ(patch("/api/v1/restaurant/tables/rasoi-table-t1", {{"status", "DIRTY"}}, h).status, 400);
    EXPECT_EQ(patch("/api/v1/restaurant/tables/nope", {{"status", "FREE"}}, h).status, 404);
    // A waiter who bills may work the floor.
    EXPECT_EQ(get("/api/v1/restaurant/tables", arjun()).status, 200);

    // Test control that switches the answer from an object with tables to the list itself. The
    // table moved above is still OCCUPIED, so it is the same data in another shape.
    ASSERT_EQ(send("PUT", "/_test/floor/list-shape", nlohmann::json{{"shape", "bare"}}).status, 200);
    const Answer bare = get("/api/v1/restaurant/tables", h);
    ASSERT_TRUE(bare.data().is_array()) << bare.body;
    EXPECT_EQ(bare.data()[0]["status"], "OCCUPIED");
}

TEST_F(FloorRoutesTest, OnlyRestaurantsWithTheModuleReachTheFloor) {
    const auto shop = shop_headers(kOwnerEmail, kOwnerPassword);
    // The shop's owner is signed in, so this is 403 and not the 401 that a request without headers
    // gets at the end.
    EXPECT_EQ(get("/api/v1/restaurant/tables", shop).status, 403);
    EXPECT_EQ(get("/api/v1/restaurant/kot", shop).status, 403);
    const auto h = kiran();
    ASSERT_EQ(patch("/api/v1/organizations", {{"settings", {{"modules", {{"restaurant_kitchen", false}}}}}}, h).status, 200);
    const Answer off = get("/api/v1/restaurant/kot", h);
    EXPECT_EQ(off.status, 403);
    EXPECT_EQ(off.error()["code"], "MODULE_DISABLED");
    // Only the kitchen queue goes with its module; the tables stay reachable.
    EXPECT_EQ(get("/api/v1/restaurant/tables", h).status, 200);
    EXPECT_EQ(get("/api/v1/restaurant/tables").status, 401);
}

TEST_F(FloorRoutesTest, TicketsOnlyMoveForward) {
    const auto h = kiran();
    const nlohmann::json swiggy = ticket_by_channel(h, "SWIGGY");
    ASSERT_TRUE(swiggy.is_object());
    EXPECT_EQ(swiggy["status"], "PREPARING");
    // An order from a delivery channel has no table.
    EXPECT_EQ(swiggy["tableName"], nullptr);
    const std::string path = "/api/v1/restaurant/kot/" + swiggy["id"].get<std::string>();
    // Repeating the current status is accepted, so a tap sent twice is no error, while going back
    // to NEW is a conflict and leaves the ticket as it was.
    const Answer same = patch(path, {{"status", "PREPARING"}}, h);
    EXPECT_EQ(same.status, 200) << same.body;
    const Answer back = patch(path, {{"status", "NEW"}}, h);
    EXPECT_EQ(back.status, 409) << back.body;
    EXPECT_EQ(ticket_by_channel(h, "SWIGGY")["status"], "PREPARING");
    EXPECT_EQ(patch(path, {{"status", "READY"}}, h).status, 200);
    EXPECT_EQ(ticket_by_channel(h, "SWIGGY")["status"], "READY");
    EXPECT_EQ(patch(path, {{"status", "COLD"}}, h).status, 400);
}

TEST_F(FloorRoutesTest, ABillAtTheCounterAndTheTestControlFireNewTickets) {
    const auto h = kiran();
    // Puts a ticket in the queue directly, with no bill behind it.
    const Answer fired = post("/_test/restaurant/tickets",
                              {{"orgId", kRasoiId}, {"channel", "ZOMATO"}, {"items", {{{"quantity", 3}, {"name", "Butter Naan"}}}}});
    ASSERT_EQ(fired.status, 201) << fired.body;
    const Answer bill = post("/api/v1/shop/sales",
                             {{"clientId", "rasoi-counter-bill-1"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 300},
                              {"gstRupees", 0}, {"tableId", "rasoi-table-r2"},
                              {"items", {{{"name", "Dal Makhani"}, {"qty", 1}, {"priceRupees", 240}, {"itemKind", "MENU_ITEM"}},
                                         {{"name", "Butter Naan"}, {"qty", 1}, {"priceRupees", 60}, {"itemKind", "MENU_ITEM"}}}}},
                             h);
    ASSERT_EQ(bill.status, 201) << bill.body;
    // The same bill sent again (a lost answer) makes no second ticket.
    ASSERT_EQ(post("/api/v1/shop/sales", {{"clientId", "rasoi-counter-bill-1"}, {"invoiceKind", "TAX"}, {"totalRupees", 300},
                                          {"items", {{{"name", "Dal Makhani"}, {"qty", 1}, {"priceRupees", 240}}}}}, h).status, 201);
    int direct_on_r2 = 0;
    const Answer queue = get("/api/v1/restaurant/kot", h);
    for (const auto& t : queue.data()["tickets"]) {
        if (t["channel"] == "ZOMATO" && t["itemsJson"][0]["name"] == "Butter Naan") {
            EXPECT_EQ(t["status"], "NEW");
        }
        // The ticket from the test control is looked at before this line, which leaves just
        // counter tickets for table R2.
        if (t["channel"] != "DIRECT" || t["tableName"] != "R2") continue;
        ++direct_on_r2;
        EXPECT_EQ(t["status"], "NEW");
        EXPECT_EQ(t["roundNumber"], 1);
        // One ticket holds both lines of the bill, in the order they were sent.
        ASSERT_EQ(t["itemsJson"].size(), 2u);
        EXPECT_EQ(t["itemsJson"][1]["name"], "Butter Naan");
    }
    EXPECT_EQ(direct_on_r2, 1);

    // A bill made while the counter was offline reaches the kitchen when the device pushes it,
    // once however often the push is sent.
    const nlohmann::json offline = {{"clientId", "rasoi-offline-bill-1"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"},
                                    {"totalRupees", 240}, {"gstRupees", 0}, {"tableId", "rasoi-table-t3"},
                                    {"items", {{{"name", "Paneer Tikka"}, {"qty", 2}, {"priceRupees", 120}, {"itemKind", "MENU_ITEM"}}}}};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Answer pushed = post("/api/v1/sync/push",
                                   {{"items", {{{"id", "rasoi-offline-bill-1"}, {"kind", "sale.create"}, {"payload", offline}}}}}, h);
        ASSERT_EQ(pushed.status, 200) << pushed.body;
        // The second push need not report the same status as the first; it must just not be an
        // error.
        EXPECT_NE(pushed.data()["results"][0].value("status", ""), "error") << pushed.body;
    }
    // Counted by the first dish, which no other bill in this test has.
    int paneer = 0;
    const nlohmann::json kitchen = get("/api/v1/restaurant/kot", h).data();
    for (const auto& t : kitchen["tickets"])
        if (t["channel"] == "DIRECT" && t["itemsJson"][0]["name"] == "Paneer Tikka") {
            ++paneer;
            EXPECT_EQ(t["status"], "NEW");
        }
    EXPECT_EQ(paneer, 1) << kitchen;
}

TEST_F(FloorRoutesTest, ABillForATableMarksItBilledAndKeepsTheTableOnTheBill) {
    const auto h = kiran();
    // Asks for the list on each call, because the table changes behind the test as bills are
    // stored. Both returns are std::string, as a lambda with a deduced type needs.
    auto status_of = [&](const std::string& id) {
        const nlohmann::json tables = get("/api/v1/restaurant/tables", h).data()["tables"];
        for (const auto& t : tables)
            if (t["id"] == id) return t["status"].get<std::string>();
        return std::string("missing");
    };
    // One dish per bill, so that a ticket can later be traced to its bill by the first item's
    // name.
    auto bill = [](const std::string& client, const nlohmann::json& table, const std::string& dish) {
        return nlohmann::json{{"clientId", client}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 240}, {"gstRupees", 0},
                              {"tableId", table}, {"items", {{{"name", dish}, {"qty", 1}, {"priceRupees", 240}, {"itemKind", "MENU_ITEM"}}}}};
    };
    // Starts from OCCUPIED so that the change to BILLED has to be the bill's doing.
    ASSERT_EQ(patch("/api/v1/restaurant/tables/rasoi-table-t2", {{"status", "OCCUPIED"}}, h).status, 200);
    const Answer online = post("/api/v1/shop/sales", bill("rasoi-table-bill-1", "rasoi-table-t2", "Jeera Rice"), h);
    ASSERT_EQ(online.status, 201) << online.body;
    EXPECT_EQ(status_of("rasoi-table-t2"), "BILLED");
    const Answer stored = get("/api/v1/shop/tax-invoices/rasoi-table-bill-1", h);
    EXPECT_EQ(stored.data()["tableId"], "rasoi-table-t2") << stored.body;

    // Pushed by a device that billed offline: the same, once.
    const nlohmann::json offline = bill("rasoi-table-bill-2", "rasoi-table-r1", "Veg Biryani");
    const Answer pushed = post("/api/v1/sync/push", {{"items", {{{"id", "rasoi-table-bill-2"}, {"kind", "sale.create"}, {"payload", offline}}}}}, h);
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    EXPECT_EQ(status_of("rasoi-table-r1"), "BILLED");
    // One made before a waiter last moved the table, pushed late, leaves the floor as it is now.
    ASSERT_EQ(patch("/api/v1/restaurant/tables/rasoi-table-t4", {{"status", "FREE"}}, h).status, 200);
    nlohmann::json late = bill("rasoi-table-bill-5", "rasoi-table-t4", "Masala Papad");
    // A time years before the table was set FREE just above. The table is left alone, yet the
    // stored bill still names it.
    late["clientCreatedAt"] = "2020-01-01T10:00:00.000Z";
    ASSERT_EQ(post("/api/v1/sync/push", {{"items", {{{"id", "rasoi-table-bill-5"}, {"kind", "sale.create"}, {"payload", late}}}}}, h).status, 200);
    EXPECT_EQ(status_of("rasoi-table-t4"), "FREE");
    EXPECT_EQ(get("/api/v1/shop/tax-invoices/rasoi-table-bill-5", h).data()["tableId"], "rasoi-table-t4");

    // A table gone from the floor: the counter is told to pick again and nothing is stored; a
    // device's bill is kept as a takeaway (its push cannot be asked again).
    const Answer gone = post("/api/v1/shop/sales", bill("rasoi-table-bill-3", "no-such-table", "Dal Tadka"), h);
    EXPECT_EQ(gone.status, 400) << gone.body;
    EXPECT_EQ(gone.error()["message"], "Table not found");
    EXPECT_EQ(get("/api/v1/shop/tax-invoices/rasoi-table-bill-3", h).status, 404);
    const Answer kept = post("/api/v1/sync/push",
                             {{"items", {{{"id", "rasoi-table-bill-4"}, {"kind", "sale.create"}, {"payload", bill("rasoi-table-bill-4", "no-such-table", "Dal Tadka")}}}}}, h);
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_FALSE(get("/api/v1/shop/tax-invoices/rasoi-table-bill-4", h).data().contains("tableId"));

    // Keyed by dish; the refused Dal Tadka bill stored nothing, so that entry belongs to the
    // pushed one.
    std::map<std::string, nlohmann::json> by_dish;
    const nlohmann::json tickets = get("/api/v1/restaurant/kot", h).data()["tickets"];
    for (const auto& t : tickets)
        if (t["channel"] == "DIRECT") by_dish[t["itemsJson"][0]["name"]] = t;
    EXPECT_EQ(by_dish["Jeera Rice"]["tableName"], "T2");
    EXPECT_EQ(by_dish["Veg Biryani"]["tableName"], "R1");
    // Without this check the next one could pass by accident, since operator[] would add a null
    // entry and its tableName would be null too.
    ASSERT_TRUE(by_dish.count("Dal Tadka"));
    EXPECT_EQ(by_dish["Dal Tadka"]["tableName"], nullptr);

    // An edit keeps the bill's table whatever the edit sends.
    ASSERT_EQ(patch("/api/v1/organizations", {{"settings", {{"shop", {{"invoiceAdminPolicy", {{"allowEdit", true}}}}}}}}, h).status, 200);
    // The edit names another table, R1, and has no clientId because the path already says which
    // bill it is.
    nlohmann::json edit = bill("", "rasoi-table-r1", "Jeera Rice");
    edit.erase("clientId");
    const Answer edited = send("PATCH", "/api/v1/shop/tax-invoices/rasoi-table-bill-1", edit, h);
    EXPECT_EQ(edited.status, 200) << edited.body;
    EXPECT_EQ(get("/api/v1/shop/tax-invoices/rasoi-table-bill-1", h).data()["tableId"], "rasoi-table-t2") << edited.body;
}

TEST_F(FloorRoutesTest, AreaReportGroupsTableLinkedSalesByArea) {
    const auto h = kiran();
    int n = 0;
    // One bill for R2 on the rooftop, two for T5, and one with no table, which belongs to neither
    // area and must not show in the report.
    for (const char* table : {"rasoi-table-r2", "rasoi-table-t5", "rasoi-table-t5", ""}) {
        // Each total of 300 rupees is 285.71 for the dish plus 14.29 of GST.
        nlohmann::json bill = {{"clientId", "rasoi-area-bill-" + std::to_string(++n)}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"},
                               {"totalRupees", 300}, {"gstRupees", 14.29}, {"items", {{{"name", "Thali"}, {"qty", 1}, {"priceRupees", 285.71}}}}};
        if (*table) bill["tableId"] = table;
        ASSERT_EQ(post("/api/v1/shop/sales", bill, h).status, 201);
    }
    // A range this wide holds the bills whatever the clock says.
    const Answer all = get("/api/v1/restaurant/reports/area?from=2000-01-01T00:00:00.000Z&to=2100-01-01T00:00:00.000Z", h);
    ASSERT_EQ(all.status, 200) << all.body;
    std::map<std::string, nlohmann::json> by_area;
    for (const auto& row : all.data()["rows"]) by_area[row["area"]] = row;
    ASSERT_EQ(by_area.size(), 2u) << all.body;
    // T5 names no area: its bills count on the main floor. Orders are the tickets of the area's
    // tables (each bill fired one; the seed has one more on each floor).
    EXPECT_EQ(by_area["Main floor"]["saleCount"], 2);
    // Net sales leave out the GST: two bills of 28571 paise make 57142.
    EXPECT_EQ(by_area["Main floor"]["netSalesPaise"], "57142");
    EXPECT_EQ(by_area["Main floor"]["orderCount"], 3);
    EXPECT_EQ(by_area["Rooftop"]["saleCount"], 1);
    EXPECT_EQ(by_area["Rooftop"]["netSalesPaise"], "28571");
    EXPECT_EQ(by_area["Rooftop"]["orderCount"], 2);
    // With no sales in the range there are no rows, not rows of zero.
    const Answer none = get("/api/v1/restaurant/reports/area?from=2001-01-01T00:00:00.000Z&to=2001-01-02T00:00:00.000Z", h);
    EXPECT_TRUE(none.data()["rows"].empty());
    EXPECT_EQ(get("/api/v1/restaurant/reports/area?from=x&to=y", h).status, 400);
}

TEST_F(FloorRoutesTest, ARiderSeesAndMovesOnlyTheirOwnDeliveries) {
    const auto rider = arjun();
    const Answer mine = get("/api/v1/deliveries/me", rider);
    ASSERT_EQ(mine.status, 200) << mine.body;
    ASSERT_EQ(mine.data()["items"].size(), 1u);
    EXPECT_EQ(mine.data()["items"][0]["id"], "rasoi-delivery-1");
    const Answer listed = get("/api/v1/deliveries", rider);
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(listed.data()["deliveries"].size(), 2u);  // the open one and the delivered one
    // A delivery that is not theirs is answered as not found, while changing the address of their
    // own is forbidden.
    EXPECT_EQ(patch("/api/v1/deliveries/rasoi-delivery-2", {{"status", "OUT_FOR_DELIVERY"}}, rider).status, 404);
    EXPECT_EQ(patch("/api/v1/deliveries/rasoi-delivery-1", {{"address", "Elsewhere"}}, rider).status, 403);
    // A delivery cannot jump to DELIVERED; it has to be OUT_FOR_DELIVERY first, and each of the
    // two steps stamps its own time.
    EXPECT_EQ(patch("/api/v1/deliveries/rasoi-delivery-1", {{"status", "DELIVERED"}}, rider).status, 409);
    const Answer out = patch("/api/v1/deliveries/rasoi-delivery-1", {{"status", "OUT_FOR_DELIVERY"}}, rider);
    ASSERT_EQ(out.status, 200) << out.body;
    EXPECT_TRUE(out.data()["dispatchedAt"].is_string());
    const Answer done = patch("/api/v1/deliveries/rasoi-delivery-1", {{"status", "DELIVERED"}}, rider);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_TRUE(done.data()["deliveredAt"].is_string());
    // The list under me holds open work, so the delivered row drops out.
    EXPECT_TRUE(get("/api/v1/deliveries/me", rider).data()["items"].empty());
    EXPECT_EQ(post("/api/v1/deliveries", {{"customerName", "A"}, {"address", "B"}}, rider).status, 403);

    const auto owner = kiran();
    const Answer made = post("/api/v1/deliveries", {{"customerName", "Mohan Lal"}, {"customerPhone", "9829000000"}, {"address", "5 MI Road"},
                                                    {"assignedStaffId", kArjunStaff}}, owner);
    ASSERT_EQ(made.status, 201) << made.body;
    // Naming a staff member at creation is enough to make the row ASSIGNED, and the name is filled
    // in from the id.
    EXPECT_EQ(made.data()["status"], "ASSIGNED");
    EXPECT_EQ(made.data()["assignedStaffName"], "Arjun Singh");
    EXPECT_EQ(post("/api/v1/deliveries", {{"customerName", "A"}, {"address", "B"}, {"assignedStaffId", "stranger"}}, owner).status, 400);
    EXPECT_EQ(get("/api/v1/deliveries", shop_headers(kOwnerEmail, kOwnerPassword)).status, 403);  // module off there
}

TEST_F(FloorRoutesTest, DeletesNeedTheAccountPasswordAndAWrongOneRemovesNothing) {
    const auto h = kiran();
    const Answer wrong = send("POST", "/api/v1/deliveries/bulk-delete",
                              nlohmann::json{{"ids", {"rasoi-delivery-1", "rasoi-delivery-2", "rasoi-delivery-3"}}, {"password", "Guess@2025"}}, h);
    EXPECT_EQ(wrong.status, 401) << wrong.body;
    // All three rows are still there: the password is checked before the first row is removed.
    EXPECT_EQ(get("/api/v1/deliveries", h).data()["deliveries"].size(), 3u);
    const Answer one_wrong = send("DELETE", "/api/v1/deliveries/rasoi-delivery-2", nlohmann::json{{"password", "nope"}}, h);
    EXPECT_EQ(one_wrong.status, 401);
    const Answer one = send("DELETE", "/api/v1/deliveries/rasoi-delivery-2", nlohmann::json{{"password", "Rasoi@2025"}}, h);
    ASSERT_EQ(one.status, 200) << one.body;
    // The ids left after the single delete; the list has to be empty afterwards.
    const Answer rest = send("POST", "/api/v1/deliveries/bulk-delete",
                             nlohmann::json{{"ids", {"rasoi-delivery-1", "rasoi-delivery-3"}}, {"password", "Rasoi@2025"}}, h);
    ASSERT_EQ(rest.status, 200) << rest.body;
    EXPECT_TRUE(get("/api/v1/deliveries", h).data()["deliveries"].empty());
    // The password is the caller's own and the id does not exist, so 403 rather than 401 or 404
    // shows that the role decides first.
    EXPECT_EQ(send("DELETE", "/api/v1/deliveries/x", nlohmann::json{{"password", "Arjun@2025"}}, arjun()).status, 403);
    // The deletes above carried passwords in their bodies, and neither the right nor the wrong one
    // may appear in the request log.
    const std::string log = request_log().dump();
    EXPECT_EQ(log.find("Rasoi@2025"), std::string::npos);
    EXPECT_EQ(log.find("Guess@2025"), std::string::npos);
}

TEST_F(FloorRoutesTest, ACourierBillGetsOneShipmentRowPerLine) {
    const auto h = kiran();
    courier_mode(h);
    // The lines add up to 500 rupees, 200 and twice 150. The null courierService leaves the
    // shipment waiting for its courier details.
    const Answer bill = post("/api/v1/shop/sales",
                             {{"clientId", "rasoi-courier-bill"}, {"invoiceKind", "TAX"}, {"paymentMethod", "UPI"}, {"totalRupees", 500},
                              {"gstRupees", 0}, {"customerName", "Asha Verma"}, {"customerPhone", "9829012345"},
                              {"courierShipment", {{"enabled", true}, {"address", "4 Station Road, Ajmer"}, {"pinCode", "305001"},
                                                   {"deliveryService", "Speed Post"}, {"orderSource", "WhatsApp"}, {"courierService", nullptr},
                                                   {"expectedDeliveryAt", "2026-03-09T06:30:00.000Z"}}},
                              {"items", {{{"name", "Pickle jar"}, {"qty", 1}, {"priceRupees", 200}, {"size", "500 g"}},
                                         {{"name", "Papad pack"}, {"qty", 2}, {"priceRupees", 150}}}}},
                             h);
    ASSERT_EQ(bill.status, 201) << bill.body;
    const Answer pending = get("/api/v1/deliveries?needsCourier=1", h);
    ASSERT_EQ(pending.status, 200);
    // Other deliveries may be waiting too, so the rows are picked by bill number; the two lines
    // give two rows.
    std::vector<nlohmann::json> rows;
    for (const auto& r : pending.data()["deliveries"])
        if (r["billNumber"] == bill.data()["billNumber"]) rows.push_back(r);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["pinCode"], "305001");
    EXPECT_TRUE(rows[0]["needsCourierDetails"].get<bool>());
    const std::string id = rows[0]["id"];
    // Filling in the courier and tracking id clears the flag on this row.
    const Answer filled = patch("/api/v1/deliveries/" + id, {{"courierService", "DTDC"}, {"trackingId", "D123"}}, h);
    ASSERT_EQ(filled.status, 200) << filled.body;
    EXPECT_FALSE(filled.data()["needsCourierDetails"].get<bool>());
    const Answer delivered = post("/api/v1/deliveries/bulk-status",
                                  {{"ids", {id}}, {"status", "DELIVERED"}, {"deliveredAt", "2026-03-10T09:00:00.000Z"}}, h);
    ASSERT_EQ(delivered.status, 200) << delivered.body;
    EXPECT_EQ(delivered.data()["updated"], 1);
    const Answer after = get("/api/v1/deliveries?status=DELIVERED", h);
    bool stamped = false;
    // The row has to keep the delivery time given in the request, not the moment the update ran.
    for (const auto& r : after.data()["deliveries"]) stamped = stamped || (r["id"] == id && r["deliveredAt"] == "2026-03-10T09:00:00.000Z");
    EXPECT_TRUE(stamped);
    // The prefill answers the bill's customer and lines.
    const Answer prefill = get("/api/v1/deliveries/sale-prefill?billNumber=" + bill.data()["billNumber"].get<std::string>(), h);
    ASSERT_EQ(prefill.status, 200) << prefill.body;
    EXPECT_EQ(prefill.data()["lines"].size(), 2u);
    // The size written on the bill line comes back as sizeLabel.
    EXPECT_EQ(prefill.data()["lines"][0]["sizeLabel"], "500 g");
    EXPECT_EQ(get("/api/v1/deliveries/sale-prefill?billNumber=NOPE", h).status, 404);
}

TEST_F(FloorRoutesTest, TheExportIsSpreadsheetTextAndPresetsMergeIntoTheSettings) {
    const auto h = kiran();
    // The name has quotes and a comma, the characters that break a plain comma-separated field.
    ASSERT_EQ(post("/_test/deliveries", {{"orgId", kRasoiId}, {"rows", {{{"customerName", "Patel \"Bhai\", Jr"}, {"address", "1 Road"},
                                                                          {"courierService", "DTDC"}, {"trackingId", "T9"}}}}}).status, 201);
    const Answer csv = get("/api/v1/deliveries/export", h);
    ASSERT_EQ(csv.status, 200) << csv.body;
    // rfind from position 0 tests the start of the text. The three bytes are the UTF-8 byte order
    // mark, by which spreadsheet programs recognise the encoding.
    EXPECT_EQ(csv.body.rfind("\xEF\xBB\xBFSNO,Bill,Customer", 0), 0u);
    // The field is wrapped in quotes and each quote inside it is doubled.
    EXPECT_NE(csv.body.find("\"Patel \"\"Bhai\"\", Jr\""), std::string::npos);
    EXPECT_NE(csv.header("Content-Disposition").find("deliveries-"), std::string::npos);
    EXPECT_EQ(get("/api/v1/deliveries/export?status=LOST", h).status, 400);

    courier_mode(h);
    // Names are trimmed, blanks dropped and repeats that differ in case removed with the first
    // spelling kept, so four entries become two. The settings not sent stay as they were.
    const Answer saved = patch("/api/v1/deliveries/settings", {{"courierServices", {" Rider ", "rider", "", "TRACKON"}}}, h);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.data()["courierServices"], nlohmann::json({"Rider", "TRACKON"}));
    EXPECT_EQ(saved.data()["courierTrackingEnabled"], true);
    EXPECT_EQ(saved.data()["orderSources"], nlohmann::json({"Phone", "WhatsApp"}));
    // A plain string in place of the list is refused.
    EXPECT_EQ(patch("/api/v1/deliveries/settings", {{"courierServices", "DTDC"}}, h).status, 400);
    EXPECT_EQ(patch("/api/v1/deliveries/settings", {{"courierServices", {"X"}}}, arjun()).status, 403);

    const Answer rows = get("/api/v1/deliveries", h);
    // The row made at the start is found again by its tracking id.
    std::string row_id;
    for (const auto& r : rows.data()["deliveries"])
        if (r["trackingId"] == "T9") row_id = r["id"];
    ASSERT_FALSE(row_id.empty());
    ASSERT_EQ(post("/_test/deliveries/cancel", {{"orgId", kRasoiId}, {"id", row_id}}).status, 200);
    // A cancelled row is passed over: the request is answered with none updated.
    EXPECT_EQ(post("/api/v1/deliveries/bulk-status", {{"ids", {row_id}}, {"status", "DELIVERED"}}, h).data()["updated"], 0);
}

}  // namespace
}  // namespace kx::cloud::testing
