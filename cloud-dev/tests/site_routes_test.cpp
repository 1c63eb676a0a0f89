/*
 * Sends HTTP requests to the cloud service to check the contractor routes (bill of quantities,
 * measurements, material issues) and the architect's design stages. A test signs in as a member of
 * one organisation, sends requests with that member's headers and reads the status, data or error
 * message from the Answer. Rows are written and then listed again, so the checks cover what was
 * stored as well as what was echoed. Row counts and revision numbers rest on the demo data, so
 * every test must start from it unchanged. Rates and fees go in as rupees and come back as paise
 * in text.
 */
#include <set>
#include <thread>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

constexpr const char* kKapoorId = "104acab4-b801-48dd-bb50-f6c6934fc747";
constexpr const char* kHall = "4632c02c-8f6d-43f4-b932-9bfaaa14aac9";
constexpr const char* kCompleted = "9a3e5f70-1b2c-4d3e-8f40-5a6b7c8d9e01";
constexpr const char* kStudioId = "f2c6e8a0-4b1d-4f3e-9a7c-5d6e7f8a9b02";
constexpr const char* kResidence = "b7d3e1f0-2c4a-4b6e-8d9f-0a1b2c3d4e51";
constexpr const char* kConcept = "c3e5a7b9-0001-4d1f-8a2b-000000000001";
constexpr const char* kDesignDevelopment = "c3e5a7b9-0001-4d1f-8a2b-000000000002";

class SiteRoutesTest : public CloudTest {
protected:
    // Signs in on every call and returns the bearer token together with the organisation the
    // request acts for. The two are separate: a valid token does not prove membership of the
    // organisation named in the header, and the stranger case below relies on that.
    httplib::Headers member_of(const char* org, const std::string& email, const std::string& password) {
        httplib::Headers h = bearer(sign_in_native(email, password)["accessToken"]);
        h.emplace("X-Organization-Id", org);
        return h;
    }
    httplib::Headers vikram() { return member_of(kKapoorId, "vikram@kapoorconstructions.example", "Kapoor@2025"); }
    httplib::Headers deepak() { return member_of(kKapoorId, "deepak@kapoorconstructions.example", "Deepak@2025"); }
    httplib::Headers ananya() { return member_of(kStudioId, "ananya@studiomehta.example", "Mehta@2025"); }
    // Appends the project as it stands, without URL encoding, so it suits plain ids such as the
    // UUIDs above.
    static std::string on(const char* path, const std::string& project) { return std::string(path) + "?projectId=" + project; }
    // The spaces around the description and unit matter: the stored line must come back trimmed.
    // Quantity and rate are JSON values and not doubles, so a test can send a number, text or null
    // and see how each is read.
    static nlohmann::json boq_line(const nlohmann::json& quantity, const nlohmann::json& rate) {
        return {{"projectId", kHall}, {"description", "  Wall putty  "}, {"unit", " sqm "}, {"quantity", quantity}, {"rateRupees", rate}};
    }
};

TEST_F(SiteRoutesTest, BoqLinesKeepTheQuantityAndTurnTheRupeeRateIntoPaiseFromItsDecimalText) {
    const httplib::Headers who = vikram();
    const Answer before = get(on("/api/v1/contractor/boq", kHall), who);
    ASSERT_EQ(before.status, 200) << before.body;
    EXPECT_EQ(before.data().size(), 5u) << "the demo hall's bill of quantities";

    struct Case {
        nlohmann::json quantity, rate;
        double stored_quantity;
        const char* rate_paise;
    };
    // 4.35 is the telling rate: as a double, 4.35 * 100 is 434.99999999999994, so cutting it would
    // store 434 paise where 435 is due. 180.005 rupees is 18000.5 paise, and the half goes up to
    // 18001. Zero is accepted for both values.
    for (const Case& c : std::vector<Case>{{12.5, 180, 12.5, "18000"},
                                           {0.1, "300", 0.1, "30000"},
                                           {"2.25", 4.35, 2.25, "435"},
                                           {1, "180.005", 1, "18001"},
                                           {0, 0, 0, "0"}}) {
        const Answer a = post("/api/v1/contractor/boq", boq_line(c.quantity, c.rate), who);
        ASSERT_EQ(a.status, 201) << a.body;
        EXPECT_EQ(a.data()["ratePaise"], c.rate_paise) << c.rate;
        EXPECT_DOUBLE_EQ(a.data()["quantity"].get<double>(), c.stored_quantity);
        EXPECT_EQ(a.data()["description"], "Wall putty");
        EXPECT_EQ(a.data()["unit"], "sqm");
    }
    const Answer after = get(on("/api/v1/contractor/boq", kHall), who);
    // Five demo lines and the five just added. The oldest comes first, so index 5 is the first
    // line posted here, at 180 rupees.
    ASSERT_EQ(after.data().size(), 10u);
    EXPECT_EQ(after.data()[0]["description"], "Excavation in foundation trenches") << "in the order they were written";
    EXPECT_EQ(after.data()[5]["ratePaise"], "18000");

    struct Bad {
        nlohmann::json body;
        const char* message;
    };
    // Each refused body starts from a valid line and breaks one field, so the message can be
    // traced to that field.
    nlohmann::json no_project = boq_line(1, 1);
    no_project.erase("projectId");
    nlohmann::json blank = boq_line(1, 1);
    blank["description"] = "   ";
    nlohmann::json no_unit = boq_line(1, 1);
    no_unit["unit"] = "";
    // Null gives "is required", while text that cannot be read gives "Please enter a valid". A
    // negative quantity has its own message, but a negative rate shares the one for unreadable
    // text. "1e3" is refused as a rate although exponent form is a number elsewhere.
    for (const Bad& b : std::vector<Bad>{{no_project, "Select a project"},
                                         {blank, "Description is required"},
                                         {no_unit, "Unit is required"},
                                         {boq_line(-1, 1), "Quantity cannot be negative"},
                                         {boq_line("lots", 1), "Please enter a valid quantity"},
                                         {boq_line(nullptr, 1), "Quantity is required"},
                                         {boq_line(1, nullptr), "Rate is required"},
                                         {boq_line(1, "1e3"), "Please enter a valid rate"},
                                         {boq_line(1, -5), "Please enter a valid rate"}}) {
        const Answer a = post("/api/v1/contractor/boq", b.body, who);
        EXPECT_EQ(a.status, 400) << b.body.dump();
        EXPECT_EQ(a.error()["message"], b.message) << b.body.dump();
    }
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kHall), who).data().size(), 10u) << "a refused line stores nothing";
}

TEST_F(SiteRoutesTest, MeasurementsAndMaterialIssuesAreDatedAndSignedByWhoeverRecordedThem) {
    const httplib::Headers who = deepak();
    // Only the date differs from the accepted request that follows, so the refusal is down to the
    // calendar check and not to another field.
    const Answer m = post("/api/v1/contractor/measurements",
                          {{"projectId", kHall}, {"description", " Plaster, stage wall "}, {"unit", "sqm"}, {"quantity", 48.75},
                           {"date", "2026-02-29"}},
                          who);
    EXPECT_EQ(m.status, 400) << "2026 has no 29 February";
    // The far-off date puts the new row ahead of the demo rows, so index 0 of the list below is
    // this one. No recorder is sent: createdBy has to come from the login.
    const Answer made = post("/api/v1/contractor/measurements",
                             {{"projectId", kHall}, {"description", " Plaster, stage wall "}, {"unit", "sqm"}, {"quantity", 48.75},
                              {"date", "2099-03-02"}},
                             who);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.data()["description"], "Plaster, stage wall");
    EXPECT_EQ(made.data()["createdBy"]["name"], "Deepak Mehra");
    const Answer book = get(on("/api/v1/contractor/measurements", kHall), who);
    ASSERT_EQ(book.status, 200) << book.body;
    EXPECT_EQ(book.data().size(), 5u);
    EXPECT_EQ(book.data()[0]["date"], "2099-03-02") << "the newest date first";

    const nlohmann::json issue = {{"projectId", kHall}, {"itemName", " Cement "}, {"quantity", 10}, {"unit", "bags"},
                                  {"issuedTo", "  Site A  "}, {"date", "2099-03-02"}};
    const Answer sent = post("/api/v1/contractor/material", issue, who);
    ASSERT_EQ(sent.status, 201) << sent.body;
    EXPECT_EQ(sent.data()["itemName"], "Cement");
    EXPECT_EQ(sent.data()["issuedTo"], "Site A");
    // This post is stored too: a recipient of spaces trims to nothing and becomes null, which is
    // allowed, whereas an empty item name is not. The six rows expected below are therefore four
    // from the demo and two new ones.
    nlohmann::json nobody = issue;
    nobody["issuedTo"] = "   ";
    EXPECT_TRUE(post("/api/v1/contractor/material", nobody, who).data()["issuedTo"].is_null()) << "a blank recipient is none";
    nlohmann::json no_item = issue;
    no_item["itemName"] = "";
    const Answer refused = post("/api/v1/contractor/material", no_item, who);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.error()["message"], "Item name is required");
    const Answer log = get(on("/api/v1/contractor/material", kHall), who);
    ASSERT_EQ(log.status, 200) << log.body;
    EXPECT_EQ(log.data().size(), 6u);
    // Both new issues carry the same date and recorder, so this holds whichever of them is listed
    // first.
    EXPECT_EQ(log.data()[0]["createdBy"]["name"], "Deepak Mehra");
}

// Two kinds of refusal are kept apart. A project the caller may not see answers 404, so the reply
// does not reveal that it exists. A caller whose organisation lacks the tool, or who is not a
// member of the organisation he names, gets 403.
TEST_F(SiteRoutesTest, LinesAreOnlyForTheRightBusinessModuleRoleAndProject) {
    // A partner works only on the project he was approved for; the rest do not exist for him.
    const httplib::Headers partner = deepak();
    for (const char* path : {"/api/v1/contractor/boq", "/api/v1/contractor/measurements", "/api/v1/contractor/material"}) {
        EXPECT_EQ(get(on(path, kHall), partner).status, 200) << path;
        EXPECT_EQ(get(on(path, kCompleted), partner).status, 404) << path;
        EXPECT_EQ(get(on(path, kResidence), vikram()).status, 404) << "another organisation's project: " << path;
        // Without a projectId the request is refused even for the owner; the list does not fall
        // back to all his projects.
        EXPECT_EQ(get(path, vikram()).status, 400) << path;
    }
    // Writing follows the same project rule as reading, although here the project comes from the
    // body and not from the query.
    nlohmann::json elsewhere = boq_line(1, 1);
    elsewhere["projectId"] = kCompleted;
    EXPECT_EQ(post("/api/v1/contractor/boq", elsewhere, partner).status, 404);
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kCompleted), vikram()).status, 200) << "the owner sees every project";

    // Each tool belongs to its own business type.
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kResidence), ananya()).status, 403);
    // Here, as in the check above, the project belongs to the caller's own organisation, so the
    // 403 is due to the business type.
    EXPECT_EQ(get(on("/api/v1/architect/stages", kHall), vikram()).status, 403);
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kHall), shop_headers(kOwnerEmail, kOwnerPassword)).status, 403);
    // The token is genuine and the organisation exists, but the shop's owner is no member of it.
    // Naming it in the header must not open its data.
    httplib::Headers stranger = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    stranger.emplace("X-Organization-Id", kKapoorId);
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kHall), stranger).status, 403);

    // The owner's switch turns one tool off and leaves the other.
    const httplib::Headers owner = vikram();
    // The switch stays off for the rest of the test, so checks that need the material route must
    // come before this point.
    const Answer off = send("PATCH", "/api/v1/organizations", nlohmann::json{{"settings", {{"modules", {{"contractor_material", false}}}}}}, owner);
    ASSERT_EQ(off.status, 200) << off.body.substr(0, 400);
    const Answer gated = get(on("/api/v1/contractor/material", kHall), owner);
    EXPECT_EQ(gated.status, 403);
    EXPECT_EQ(gated.error()["code"], "MODULE_DISABLED");
    // The body is complete, so the 403 comes from the switch: turning a tool off closes writing as
    // well as reading.
    EXPECT_EQ(post("/api/v1/contractor/material",
                   {{"projectId", kHall}, {"itemName", "Sand"}, {"quantity", 1}, {"unit", "cum"}, {"issuedTo", nullptr}, {"date", "2026-03-02"}},
                   owner).status,
              403);
    EXPECT_EQ(get(on("/api/v1/contractor/boq", kHall), owner).status, 200);
}

// One route does two jobs: a POST with projectId and name adds a stage, while one with stageId and
// title adds a revision and answers with the stage and its revisions. PATCH moves a stage to
// another status.
TEST_F(SiteRoutesTest, StagesAreAddedMovedInAnyOrderAndNumberTheirRevisions) {
    const httplib::Headers who = ananya();
    const Answer list = get(on("/api/v1/architect/stages", kResidence), who);
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.data().size(), 4u);
    EXPECT_EQ(list.data()[0]["name"], "Concept");
    EXPECT_EQ(list.data()[0]["feePaise"], "2500000");
    EXPECT_EQ(list.data()[1]["revisions"].size(), 2u);
    // A stage without a fee holds null and not "0", which keeps an unset fee apart from a zero
    // one.
    EXPECT_TRUE(list.data()[3]["feePaise"].is_null());

    const Answer stage = post("/api/v1/architect/stages", {{"projectId", kResidence}, {"name", " Interiors "}, {"feeRupees", 12500.5}}, who);
    ASSERT_EQ(stage.status, 201) << stage.body;
    EXPECT_EQ(stage.data()["name"], "Interiors");
    EXPECT_EQ(stage.data()["feePaise"], "1250050");
    EXPECT_EQ(stage.data()["status"], "PENDING");
    const Answer free = post("/api/v1/architect/stages", {{"projectId", kResidence}, {"name", "Site visits"}, {"feeRupees", nullptr}}, who);
    EXPECT_TRUE(free.data()["feePaise"].is_null()) << free.body;
    const Answer nameless = post("/api/v1/architect/stages", {{"projectId", kResidence}, {"name", "  "}, {"feeRupees", nullptr}}, who);
    EXPECT_EQ(nameless.error()["message"], "Stage name is required");

    // Straight from APPROVED back to PENDING; the same status again changes nothing.
    for (const char* status : {"PENDING", "PENDING", "SUBMITTED"}) {
        // The repeated status also answers 200, so a client may send the same move twice without
        // having to handle an error.
        const Answer moved = send("PATCH", "/api/v1/architect/stages", nlohmann::json{{"stageId", kConcept}, {"status", status}}, who);
        ASSERT_EQ(moved.status, 200) << moved.body;
        EXPECT_EQ(moved.data()["status"], status);
    }
    // An unknown status is a fault in the request, hence 400; a valid status for a stage that is
    // not there is 404.
    EXPECT_EQ(send("PATCH", "/api/v1/architect/stages", nlohmann::json{{"stageId", kConcept}, {"status", "DONE"}}, who).status, 400);
    EXPECT_EQ(send("PATCH", "/api/v1/architect/stages", nlohmann::json{{"stageId", "no-such-stage"}, {"status", "PENDING"}}, who).status, 404);

    // A body naming a stage adds a revision, numbered after the stage's highest.
    const Answer r3 = post("/api/v1/architect/stages", {{"stageId", kDesignDevelopment}, {"title", " Floor plans v3 "}}, who);
    ASSERT_EQ(r3.status, 201) << r3.body;
    // The demo stage has two revisions, so the new one is last in the list, at index 2, with
    // number 3.
    const auto& revisions = r3.data()["revisions"];
    ASSERT_EQ(revisions.size(), 3u);
    EXPECT_EQ(revisions[2]["revisionNo"], 3);
    EXPECT_EQ(revisions[2]["title"], "Floor plans v3");
    EXPECT_EQ(revisions[2]["createdBy"]["name"], "Ananya Mehta");
    const Answer blank = post("/api/v1/architect/stages", {{"stageId", kDesignDevelopment}, {"title", " "}}, who);
    EXPECT_EQ(blank.status, 400);
    EXPECT_EQ(blank.error()["message"], "Revision title is required");
    EXPECT_EQ(post("/api/v1/architect/stages", {{"stageId", kConcept}, {"title", "R1"}}, vikram()).status, 403)
        << "a contractor has no design stages";
}

// A new number follows the stage's highest, so two requests that read the same highest at once
// would both take the next one. Reading and writing must act as one step for a stage, or a number
// repeats or a request fails, and the checks below show either.
TEST_F(SiteRoutesTest, TwoRevisionsSentTogetherGetTwoNumbers) {
    const httplib::Headers who = ananya();
    constexpr int kAdds = 6;
    // Sized before the threads start: each thread writes its own slot and the vector does not
    // grow, so no lock is needed.
    std::vector<Answer> answers(kAdds);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAdds; ++i)
        threads.emplace_back([&, i] {
            // The index is captured by value because the loop goes on changing it while the
            // threads run.
            answers[i] = post("/api/v1/architect/stages", {{"stageId", kConcept}, {"title", "Sketch " + std::to_string(i)}}, who);
        });
    // The answers may be read only after every thread has finished writing.
    for (auto& t : threads) t.join();
    for (const auto& a : answers) EXPECT_EQ(a.status, 201) << a.body;
    const Answer list = get(on("/api/v1/architect/stages", kResidence), who);
    // A set drops repeats, so a duplicated number would leave fewer than six entries. Concept
    // starts without revisions, hence the run from 1 to 6 with no gap.
    std::set<int> numbers;
    for (const auto& r : list.data()[0]["revisions"]) numbers.insert(r["revisionNo"].get<int>());
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace kx::cloud::testing
