/*
 * Sends HTTP requests to the cloud service to check how a shop manages its staff: adding and
 * changing members, attendance codes and scans, the daily board, access templates for each role,
 * and monthly commission. The tests act as the shop's owner or as the cashier, whose login is
 * linked to Priya and has fewer rights. After a change the team list is often fetched again
 * through member(), so the stored row is checked and not just the reply. The counts rest on a demo
 * team of ten, nine active and one who left, and every test must start from it.
 */
#include <chrono>
#include <set>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kPriya = "d67799ca-a88c-4009-983e-03f529f7c4df";
constexpr const char* kArjun = "5b1f0c2e-3a41-4c8e-9d1a-6f2b7c8e9a01";  // a seller of the cashier's own branch

class StaffRoutesTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    // A complete, valid staff form with change laid over it, so a test names just the fields it
    // cares about. In a JSON merge patch null removes a key: a change of {"roleKey", nullptr}
    // sends a form with no roleKey at all, while the nulls written here do go out as null.
    nlohmann::json body(const nlohmann::json& change = nlohmann::json::object()) {
        nlohmann::json b = {{"name", "Anil Sharma"},     {"phone", "9812300011"},  {"email", nullptr},
                            {"roleKey", "SALES_STAFF"},  {"roleTitle", "Sales Staff"}, {"cashierCode", nullptr},
                            {"packerCode", nullptr},     {"branchId", nullptr},    {"wageRupees", 12000},
                            {"wagePeriod", "MONTHLY"},   {"paymentFrequency", "MONTHLY"}, {"overtimeRateRupees", nullptr},
                            {"commissionType", "NONE"},  {"commissionPercent", nullptr}, {"commissionAmountRupees", nullptr},
                            {"joinedAt", "2025-01-01"},  {"notes", nullptr},       {"imageUrl", nullptr}};
        b.merge_patch(change);
        return b;
    }
    // Fetches the team again on each call, so the row is as stored at that moment. An unknown id
    // marks the test as failed but does not stop it, so the caller goes on with an empty object.
    nlohmann::json member(const std::string& id) {
        // The answer is kept for the loop: rows read straight off the temporary answer would dangle.
        const Answer team = get("/api/v1/staff", owner());
        const nlohmann::json rows = team.data();
        for (const auto& row : rows)
            if (row["id"] == id) return row;
        ADD_FAILURE() << "no staff member " << id;
        return nlohmann::json::object();
    }
    // Without confirm, scanning a person who is already checked in asks for confirmation and does
    // not check them out.
    Answer scan(const std::string& code, const httplib::Headers& who, bool confirm = false) {
        return post("/api/v1/staff/attendance/scan", {{"barcode", code}, {"confirmCheckout", confirm}}, who);
    }
    // The demo's branch sellers carry no attendance code until the owner issues them.
    std::string issued_code(const std::string& id) {
        // Issues codes to all active members who lack one, not just to this id. Codes already held
        // stay as they are, so SA-PRIYA01 still works afterwards. EXPECT is needed here because a
        // fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(post("/api/v1/staff/attendance-barcode/bulk", nlohmann::json::object(), owner()).status, 200);
        return member(id)["attendanceBarcode"].get<std::string>();
    }
};

TEST_F(StaffRoutesTest, TheStaffBodyIsCheckedWithTheFormsWords) {
    // Each change breaks the valid form at one rule, just past the limit where there is one: one
    // letter for a name that needs two, 101 percent, 501 characters of notes. PERCENT and
    // FIXED_PER_SALE each need a figure of their own, which the base form leaves null.
    const struct {
        nlohmann::json change;
        const char* message;
    } cases[] = {
        {{{"name", "R"}}, "Staff name must be at least 2 characters"},
        {{{"roleKey", nullptr}}, "Role is required"},
        {{{"roleTitle", "  "}}, "Role is required"},
        {{{"commissionType", "PERCENT"}, {"commissionPercent", 101}}, "Commission percentage cannot exceed 100"},
        {{{"commissionType", "PERCENT"}}, "Enter a commission percentage"},
        {{{"commissionType", "FIXED_PER_SALE"}}, "Enter a commission amount"},
        {{{"cashierCode", "AB-1"}}, "Use letters and numbers only"},
        {{{"branchId", "not-a-branch"}}, "Choose a branch of this organization"},
        {{{"notes", std::string(501, 'x')}}, "Notes must be at most 500 characters"},
    };
    const auto as_owner = owner();
    for (const auto& c : cases) {
        const Answer a = post("/api/v1/staff", body(c.change), as_owner);
        EXPECT_EQ(a.status, 400) << c.change;
        EXPECT_EQ(a.error()["message"], c.message) << a.body;
    }
    // Nothing refused was stored.
    EXPECT_EQ(get("/api/v1/staff", as_owner).data().size(), 10u);
    // This form is valid, so the 403 comes from the cashier's role and not from a field.
    EXPECT_EQ(post("/api/v1/staff", body(), cashier()).status, 403);
}

TEST_F(StaffRoutesTest, ANewMemberGetsACodeAJoinCodeAndTheInvitationMail) {
    const auto as_owner = owner();
    const Answer made = post("/api/v1/staff", body({{"email", "anil@sharmastores.example"}, {"commissionType", "PERCENT"}, {"commissionPercent", 2.5}}), as_owner);
    ASSERT_EQ(made.status, 201) << made.body;
    // The reply gives the code as eight plain characters, but the mail shows it as two groups of
    // four joined by a hyphen, so the text searched for is built in that form.
    const std::string code = made.data()["joinCode"];
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(made.data()["loginInvite"]["status"], "SENT");
    const auto mail = mail_to("anil@sharmastores.example");
    ASSERT_FALSE(mail.empty());
    EXPECT_NE(mail.dump().find(code.substr(0, 4) + "-" + code.substr(4)), std::string::npos) << mail;

    const auto row = member(made.data()["id"]);
    // The form sent a null cashierCode, so the service chose this one itself; it matches the
    // initials of Anil Sharma. The wage of 12000 rupees is stored as 1200000 paise.
    EXPECT_EQ(row["cashierCode"], "AS1");
    EXPECT_EQ(row["commissionPercent"], 2.5);
    EXPECT_EQ(row["wagePaise"], "1200000");
    EXPECT_EQ(row["accessJson"]["canViewOwnSales"], true);  // the designation's template
    EXPECT_EQ(row["accessJson"]["canBill"], false);

    // Moving to inventory work drops the commission plan and the cashier code.
    const Answer moved = send("PATCH", "/api/v1/staff/" + row["id"].get<std::string>(),
                              body({{"roleKey", "INVENTORY_MANAGER"}, {"roleTitle", "Inventory Manager"}}), as_owner);
    ASSERT_EQ(moved.status, 200) << moved.body;
    const auto after = member(row["id"]);
    // The same null cashierCode led to a code for SALES_STAFF above, so it is the new role that
    // leaves this member without one.
    EXPECT_TRUE(after["cashierCode"].is_null());
    EXPECT_EQ(after["accessJson"]["canManageInventory"], true);
}

TEST_F(StaffRoutesTest, BarcodesAreIssuedOnceUniqueAndRegeneratedCodesRetireTheOldOnes) {
    const auto as_owner = owner();
    // Of the nine active members, Priya and Meena already have codes, which leaves seven. The
    // plain run only fills gaps, so a second one finds nothing to do, while regenerate replaces
    // codes already in use.
    const Answer first = post("/api/v1/staff/attendance-barcode/bulk", nlohmann::json::object(), as_owner);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.data()["count"], 7);  // every active member without a code; the member who left gets none
    EXPECT_EQ(post("/api/v1/staff/attendance-barcode/bulk", nlohmann::json::object(), as_owner).data()["count"], 0);
    const Answer again = post("/api/v1/staff/attendance-barcode/bulk", {{"regenerate", true}}, as_owner);
    EXPECT_EQ(again.data()["count"], 9);  // every active member
    std::set<std::string> codes;
    const Answer active = get("/api/v1/staff?status=ACTIVE", as_owner);
    for (const auto& row : active.data()) {
        const std::string code = row["attendanceBarcode"];
        // The prefix of three characters and eight more make eleven.
        ASSERT_EQ(code.size(), 11u) << code;
        EXPECT_EQ(code.substr(0, 3), "SA-");
        // I, O, 0 and 1 are left out because they are easily mistaken for one another when read or
        // typed. The search starts after the prefix.
        EXPECT_EQ(code.substr(3).find_first_of("IO01"), std::string::npos) << code;
        codes.insert(code);
    }
    // Two members sharing a code would leave fewer than nine entries in the set.
    EXPECT_EQ(codes.size(), 9u);
    // Priya's demo code was replaced, so it is no longer known, while the new one from the team
    // list checks her in.
    EXPECT_EQ(scan("SA-PRIYA01", as_owner).error()["code"], "STAFF_NOT_RECOGNIZED");
    EXPECT_EQ(scan(member(kPriya)["attendanceBarcode"], as_owner).data()["action"], "CHECKED_IN");
}

TEST_F(StaffRoutesTest, ASelfScanOnlyCashierRecordsOnlyTheirOwnAttendance) {
    const auto as_cashier = cashier();
    // Another branch's member is not even known at this counter.
    EXPECT_EQ(scan("SA-MEENA02", as_cashier).error()["code"], "STAFF_NOT_RECOGNIZED");
    // Arjun works in the cashier's branch, so his code is recognised and the refusal is about
    // permission. He has none in the demo, so one must be issued first; an unknown code would stop
    // at STAFF_NOT_RECOGNIZED and not reach this rule.
    const Answer other = scan(issued_code(kArjun), as_cashier);
    EXPECT_EQ(other.status, 403) << other.body;
    EXPECT_EQ(other.error()["code"], "FORBIDDEN");
    EXPECT_EQ(other.error()["message"], "Not allowed to scan: you may record your own attendance only.");
    // These scans form one sequence, each resting on the one before: check in, a question, a
    // confirmed check-out, then a refusal. Because the second scan only asks, a card read twice by
    // accident does not end the working day.
    const Answer own = scan("SA-PRIYA01", as_cashier);
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.data()["action"], "CHECKED_IN");
    EXPECT_FALSE(own.data()["checkInLabel"].get<std::string>().empty());
    EXPECT_EQ(scan("SA-PRIYA01", as_cashier).data()["action"], "NEEDS_CHECKOUT_CONFIRM");
    EXPECT_EQ(scan("SA-PRIYA01", as_cashier, true).data()["action"], "CHECKED_OUT");
    EXPECT_EQ(scan("SA-PRIYA01", as_cashier).error()["message"],
              "Already checked out today. Only an owner can change this day's attendance.");
    // The code is still known but its holder is no longer active, so the answer differs from that
    // for an unknown code.
    EXPECT_EQ(scan("SA-SURESH03", owner()).error()["code"], "STAFF_INACTIVE");
}

TEST_F(StaffRoutesTest, TheBoardDayIsIndiasDayJustAfterMidnight) {
    const auto as_owner = owner();
    // Moves the stand-in's clock to 2025-01-01T19:00:00Z, 00:30 on 2 January in India.
    const int64_t target = 1735758000;
    // The setting is an offset from real time and not a time of its own, so the current time is
    // needed to reach the target.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // This must come before the scan, which takes its date from the shifted clock.
    put_settings({{"clockOffsetSec", target - now}});
    ASSERT_EQ(scan("SA-MEENA02", as_owner).status, 200);
    const Answer board = get("/api/v1/staff/attendance?board=today&date=2025-01-02", as_owner);
    ASSERT_EQ(board.status, 200) << board.body;
    ASSERT_EQ(board.data().size(), 9u);  // the member who left is not on the board
    // One scan was made, so exactly one row may be open, and it must be Meena's under 2 January.
    // Taking the date from UTC would file it under the 1st.
    int open = 0;
    for (const auto& row : board.data())
        if (row["sessionStatus"] == "OPEN") {
            ++open;
            EXPECT_EQ(row["staff"]["name"], "Meena Joshi");
            EXPECT_EQ(row["attendance"]["date"].get<std::string>().substr(0, 10), "2025-01-02");
        }
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(get("/api/v1/staff/attendance?board=today&date=2025-01-01", as_owner).data()[0]["attendance"].is_null());
}

TEST_F(StaffRoutesTest, LoginAccessTemplatesAreTheOwnersAndReachLinkedMembers) {
    const auto as_owner = owner();
    const std::string arjun = issued_code(kArjun);
    const Answer roles = get("/api/v1/staff/login-access-roles", as_owner);
    ASSERT_EQ(roles.status, 200) << roles.body;
    EXPECT_EQ(roles.data()["roles"]["CASHIER"]["canBill"], true);
    // The owner lets cashiers mark others' attendance: Priya may now scan Arjun.
    nlohmann::json cashier_access = roles.data()["roles"]["CASHIER"];
    // The template is copied whole and one flag changed, so the patch sends the cashier's other
    // rights back as they were.
    cashier_access["canMarkOthersAttendance"] = true;
    // A cashier must not be able to widen her own rights, so the same patch is refused from her
    // login and then accepted from the owner's.
    EXPECT_EQ(send("PATCH", "/api/v1/staff/login-access-roles", nlohmann::json{{"roles", {{"CASHIER", cashier_access}}}}, cashier()).status, 403);
    const Answer saved = send("PATCH", "/api/v1/staff/login-access-roles", nlohmann::json{{"roles", {{"CASHIER", cashier_access}}}}, as_owner);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(get("/api/v1/organizations", as_owner).data()["settings"]["staffLoginAccessByRole"]["CASHIER"]["canMarkOthersAttendance"], true);
    // Under the default template this scan is FORBIDDEN. Priya's own record was not edited, so the
    // change to the role has to reach members already linked to a login.
    EXPECT_EQ(scan(arjun, cashier()).data()["action"], "CHECKED_IN");
    const Answer me = get("/api/v1/staff/me", cashier());
    ASSERT_EQ(me.status, 200) << me.body;
    EXPECT_EQ(me.data()["name"], "Priya Verma");
    // The owner may manage the staff but has no staff row of his own, so there is no profile to
    // return.
    EXPECT_EQ(get("/api/v1/staff/me", as_owner).error()["message"], "Your login is not linked to a staff profile.");
    // OWNER is not accepted as a role with a template, even when the object sent for it is empty.
    EXPECT_EQ(send("PATCH", "/api/v1/staff/login-access-roles", nlohmann::json{{"roles", {{"OWNER", nlohmann::json::object()}}}}, as_owner).status, 400);
}

TEST_F(StaffRoutesTest, TheTeamListCarriesEachMembersMonthWithTheCommissionTheirPlanEarns) {
    const auto as_owner = owner();
    // The item price is total / qty, so the line adds up to the bill: 400.5 over 3 items gives
    // 133.5 each.
    auto bill = [](const std::string& id, const std::string& at, double total, const char* staff, double qty) {
        return nlohmann::json{{"id", id}, {"branchId", kMainBranchId}, {"createdAt", at}, {"totalRupees", total},
                              {"paymentMethod", "CASH"}, {"invoiceKind", "TAX"}, {"billNumber", "SS/" + id}, {"staffId", staff},
                              {"items", nlohmann::json::array({{{"name", "Toor Dal"}, {"qty", qty}, {"priceRupees", total / qty}}})}};
    };
    // 31 March 23:00 in India is still March; 1 April 00:30 in India is April.
    const Answer seeded = post("/_test/shop/records",
                               {{"orgId", kShopId},
                                {"records",
                                 {{"sales",
                                   {bill("p-1", "2025-03-10T06:00:00.000Z", 400.5, kPriya, 3),
                                    bill("p-2", "2025-03-31T17:30:00.000Z", 199.5, kPriya, 1),
                                    bill("p-3", "2025-03-31T19:00:00.000Z", 1000, kPriya, 1),
                                    bill("a-1", "2025-03-12T06:00:00.000Z", 250, kArjun, 4),
                                    bill("a-2", "2025-03-13T06:00:00.000Z", 150, kArjun, 2)}}}}});
    ASSERT_EQ(seeded.status, 201) << seeded.body;
    // Arjun's March bills stay the same throughout: 250 + 150 = 400 rupees, 2 bills, 4 + 2 = 6
    // items. Only his plan changes, so the commission has to be worked out from the plan now saved
    // and not kept from when a bill was made. The monthly amount does not depend on the bills.
    const struct {
        nlohmann::json plan;
        const char* commission;
    } plans[] = {
        {{{"commissionType", "FIXED_PER_SALE"}, {"commissionAmountRupees", 15}}, "3000"},   // 2 bills × ₹15
        {{{"commissionType", "FIXED_PER_ITEM"}, {"commissionAmountRupees", 2.5}}, "1500"},  // 6 items × ₹2.50
        {{{"commissionType", "FIXED_MONTHLY"}, {"commissionAmountRupees", 1500}}, "150000"},
        {{{"commissionType", "PERCENT"}, {"commissionPercent", 2}}, "800"},  // 2 % of ₹400
    };
    const std::string arjun_path = std::string("/api/v1/staff/") + kArjun;
    for (const auto& p : plans) {
        // body() alone would rename Arjun to Anil Sharma and clear his branch, so his own values
        // are given again before the plan is added.
        nlohmann::json change = {{"name", "Arjun Singh"}, {"roleKey", "SALES_STAFF"}, {"roleTitle", "Sales Staff"}, {"branchId", kMainBranchId}};
        change.merge_patch(p.plan);
        const Answer saved = send("PATCH", arjun_path, body(change), as_owner);
        ASSERT_EQ(saved.status, 200) << saved.body;
        // Months count from 1, so month=3 is March; month=0 is refused at the end of the test.
        const Answer team = get("/api/v1/staff?withPerformance=1&year=2025&month=3", as_owner);
        ASSERT_EQ(team.status, 200) << team.body;
        const nlohmann::json rows = team.data();
        for (const auto& row : rows) {
            if (row["id"] == kArjun) {
                EXPECT_EQ(row["performance"]["invoiceCount"], 2) << p.plan;
                EXPECT_EQ(row["performance"]["eligibleSalesPaise"], "40000") << p.plan;
                EXPECT_EQ(row["performance"]["commissionPaise"], p.commission) << p.plan;
            }
            if (row["id"] == kPriya) {
                // The cashier's 1 % plan: ₹600 of March bills, the bill after midnight on the 31st is April's.
                EXPECT_EQ(row["performance"]["invoiceCount"], 2);
                // 400.5 + 199.5 rupees is 600, or 60000 paise, and 1 percent of that is 600 paise.
                // Cutting the month at UTC midnight would add the 1000-rupee bill and give 160000.
                // This runs on every pass, as Arjun's plan must not touch Priya's figures.
                EXPECT_EQ(row["performance"]["eligibleSalesPaise"], "60000");
                EXPECT_EQ(row["performance"]["commissionPaise"], "600");
            }
        }
    }
    // The cashier's own commission page reads the same month the same way.
    const Answer own = get("/api/v1/staff/commission?year=2025&month=3", cashier());
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.data()["commissionPaise"], "600");
    // Without withPerformance the key is absent, not null.
    EXPECT_FALSE(get("/api/v1/staff", as_owner).data()[0].contains("performance"));
    EXPECT_EQ(get("/api/v1/staff?withPerformance=1&year=2025&month=0", as_owner).status, 400);
}

TEST_F(StaffRoutesTest, AMemberMarkedLeftLeavesTheBoardAndCanBeRehired) {
    const auto as_owner = owner();
    const std::string path = std::string("/api/v1/staff/") + kPriya;
    // The route that takes the full form also accepts a body with just a status.
    ASSERT_EQ(send("PATCH", path, nlohmann::json{{"status", "LEFT"}}, as_owner).status, 200);
    EXPECT_EQ(member(kPriya)["status"], "LEFT");
    // Leaving does not take the code away, so she still has it if she returns.
    EXPECT_EQ(member(kPriya)["attendanceBarcode"], "SA-PRIYA01");
    EXPECT_EQ(get("/api/v1/staff/attendance?board=today", as_owner).data().size(), 8u);  // every active member but Priya
    // The refused status changes nothing: she is still off the board until ACTIVE brings the count
    // back to nine.
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"status", "GONE"}}, as_owner).status, 400);
    ASSERT_EQ(send("PATCH", path, nlohmann::json{{"status", "ACTIVE"}}, as_owner).status, 200);
    EXPECT_EQ(get("/api/v1/staff/attendance?board=today", as_owner).data().size(), 9u);
    // The status is a valid one, so the 404 is about the id.
    EXPECT_EQ(send("PATCH", "/api/v1/staff/nobody", nlohmann::json{{"status", "LEFT"}}, as_owner).status, 404);
}

}  // namespace
}  // namespace kx::cloud::testing
