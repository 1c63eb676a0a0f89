/*
 * Tests the contractor side of the service over HTTP: projects, expenses, invoices, vendors,
 * partners, work orders and file previews. Requests go out as the owner or as a partner with
 * narrower rights, so the refusals are checked along with the results. Three fixtures build on one
 * another: signed-in headers and expense bodies, then multipart uploads, then the way from an
 * upload to its preview address. Expected figures combine records already in place with what the
 * test adds, so changing that starting data changes them. Where time matters, the tests move the
 * service clock through put_settings instead of waiting.
 */
#include <fstream>
#include <iterator>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

// These ids have to match records the service holds when a test starts. The requests below use
// kHall, kCompleted and kCancelled as project ids and kRamesh as a vendor id, while kDeepak is
// compared with the id of a project member.
constexpr const char* kKapoorId = "104acab4-b801-48dd-bb50-f6c6934fc747";
constexpr const char* kHall = "4632c02c-8f6d-43f4-b932-9bfaaa14aac9";
constexpr const char* kCompleted = "9a3e5f70-1b2c-4d3e-8f40-5a6b7c8d9e01";
constexpr const char* kCancelled = "9a3e5f70-1b2c-4d3e-8f40-5a6b7c8d9e02";
constexpr const char* kRamesh = "0b7c3a51-2d1e-4f6a-8c9b-1a2b3c4d5e03";
constexpr const char* kVikram = "c89527f2-3267-44d9-8b47-72f2d5730b6d";
constexpr const char* kDeepak = "5d0f3b8e-7a41-4c2e-9b6a-2f1e8c4d7a90";

// Supplies the two identities the tests switch between. Both belong to the same organisation, so a
// different answer to the same request comes from the person's role or project membership and not
// from the organisation header.
class ProjectRoutesTest : public CloudTest {
protected:
    // Signs in on each call and pairs the new access token with the organisation id. Nothing is
    // cached, so headers made after a test has moved the service clock carry a token issued under
    // the new time.
    httplib::Headers kapoor(const std::string& email, const std::string& password) {
        httplib::Headers h = bearer(sign_in_native(email, password)["accessToken"]);
        h.emplace("X-Organization-Id", kKapoorId);
        return h;
    }
    httplib::Headers vikram() { return kapoor("vikram@kapoorconstructions.example", "Kapoor@2025"); }
    httplib::Headers deepak() { return kapoor("deepak@kapoorconstructions.example", "Deepak@2025"); }
    // Builds an expense on kHall with the duplicate check left on. The amount is a JSON value and
    // not a string, so that callers can send 4.35 as text or as a number, and also send unusable
    // values.
    nlohmann::json expense(const nlohmann::json& amount, const std::string& description = "Labour week 2") {
        return {{"projectId", kHall}, {"amount", amount}, {"expenseDate", "2026-02-10"}, {"description", description},
                {"paymentMethod", "CASH"}, {"skipDuplicateCheck", false}};
    }
};

TEST_F(ProjectRoutesTest, SummaryAddsUpSpentProfitAndPartnerSharesToThePaisa) {
    const Answer a = get(std::string("/api/v1/projects/") + kHall + "/summary", vikram());
    ASSERT_EQ(a.status, 200) << a.body;
    const auto& s = a.data()["summary"];
    // Amounts travel as strings of whole paise. Spent and remaining add up to the budget: 11150001
    // + 4838849999 = 4850000000. The profit works the same way, with invoices of 100300000 less
    // 11150001 spent giving 89149999.
    EXPECT_EQ(s["totalExpensesPaise"], "11150001");
    EXPECT_EQ(s["remainingBudgetPaise"], "4838849999");
    EXPECT_EQ(s["actualProfitPaise"], "89149999");  // P-1 + P-2 less spent
    // 11150001 of 4850000000 is about 0.23 percent, which is reported to one decimal place as 0.2.
    EXPECT_DOUBLE_EQ(s["budgetUtilizationPercent"].get<double>(), 0.2);
    std::map<std::string, std::string> paid;
    for (const auto& p : a.data()["partnerSpending"]) paid[p["userName"]] = p["totalPaidPaise"];
    // The shared ₹1,000.01: ₹500.00 to the first payer, ₹500.01 to the last.
    EXPECT_EQ(paid["Vikram Kapoor"], "4300000");
    // The two shares, 4300000 and 6850001, add up to the 11150001 spent, so splitting the odd
    // paisa neither loses nor invents money.
    EXPECT_EQ(paid["Deepak Mehra"], "6850001");
    EXPECT_EQ(a.data()["project"]["workOrder"]["workOrderNumber"], "WO-2025-014");
}

TEST_F(ProjectRoutesTest, PartnersSeeOnlyTheProjectsTheyWereApprovedFor) {
    const Answer owner_list = get("/api/v1/projects", vikram());
    ASSERT_EQ(owner_list.status, 200) << owner_list.body;
    EXPECT_EQ(owner_list.data().size(), 3u);
    const Answer list = get("/api/v1/projects", deepak());
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.data().size(), 1u);
    EXPECT_EQ(list.data()[0]["id"], kHall);
    // A project the partner was not approved for answers 404, just as a missing one would, so the
    // reply does not reveal that it exists. The PATCH on kHall below gets 403 instead, because the
    // partner can see that project but may not change it.
    for (const char* other : {kCompleted, kCancelled})
        EXPECT_EQ(get(std::string("/api/v1/projects/") + other + "/summary", deepak()).status, 404) << other;
    EXPECT_EQ(get(std::string("/api/v1/expenses?projectId=") + kCancelled, deepak()).status, 404);
    EXPECT_EQ(send("PATCH", std::string("/api/v1/projects/") + kHall, nlohmann::json{{"nickname", "Mine"}}, deepak()).status, 403);
    // A shop is no contractor, and a stranger to the organisation is refused.
    EXPECT_EQ(get("/api/v1/projects", shop_headers(kOwnerEmail, kOwnerPassword)).status, 403);
    // This token is valid, but its holder does not belong to the organisation named in the header.
    // The headers start from the bare token so that the organisation id added here is the one
    // being judged.
    httplib::Headers stranger = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    stranger.emplace("X-Organization-Id", kKapoorId);
    EXPECT_EQ(get("/api/v1/projects", stranger).status, 403);
}

TEST_F(ProjectRoutesTest, ExpensesRoundRupeesHalfUpAndAskBeforeADuplicate) {
    // 4.35 has no exact binary form, and multiplying the double by 100 gives slightly less than
    // 435. Cutting that off would store 434 paise, so the expected 435 guards the rounding.
    const Answer first = post("/api/v1/expenses", expense("4.35"), vikram());
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.data()["amountPaise"], "435");
    // The repeat differs in form only: a number in place of text, other letter case and spaces
    // around the description. It still counts as the same expense and gets 409 until
    // skipDuplicateCheck is set.
    const Answer again = post("/api/v1/expenses", expense(4.35, "  labour WEEK 2 "), vikram());
    EXPECT_EQ(again.status, 409) << again.body;
    EXPECT_EQ(again.error()["code"], "DUPLICATE_EXPENSE");
    nlohmann::json anyway = expense("4.35");
    anyway["skipDuplicateCheck"] = true;
    EXPECT_EQ(post("/api/v1/expenses", anyway, vikram()).status, 201);
    for (const auto& [amount, problem] : std::vector<std::pair<nlohmann::json, std::string>>{
             {"abc", "Please enter a valid amount"}, {0, "Amount must be greater than zero"}}) {
        const Answer bad = post("/api/v1/expenses", expense(amount, "Other"), vikram());
        EXPECT_EQ(bad.status, 400) << amount;
        EXPECT_EQ(bad.error()["message"], problem);
    }
    // Two of the five posts were stored, the first and the one that skipped the check, so the
    // total grows by 2 × 435: 11150001 + 870 = 11150871. The conflict and both bad amounts must
    // leave no trace in it.
    const Answer summary = get(std::string("/api/v1/projects/") + kHall + "/summary", vikram());
    EXPECT_EQ(summary.data()["summary"]["totalExpensesPaise"], "11150871");
}

TEST_F(ProjectRoutesTest, OnlyTheNewestOwnExpenseIsEditedAndOnlyWithinADay) {
    // The order of these two posts matters, because the second one makes the first no longer the
    // newest and therefore closed to editing.
    const Answer older = post("/api/v1/expenses", expense(1500, "Sand"), deepak());
    const Answer newest = post("/api/v1/expenses", expense(1500, "Gravel"), deepak());
    ASSERT_EQ(newest.status, 201) << newest.body;
    const nlohmann::json change = {{"amount", "2000"}, {"description", "Gravel, 2 trucks"}, {"expenseDate", "2026-02-10"}};
    // The two refusals have different causes: the first expense is the author's own but not the
    // newest, the second is the newest but belongs to someone else. Being the owner of the
    // organisation does not lift the second rule.
    EXPECT_EQ(send("PATCH", "/api/v1/expenses/" + older.data()["id"].get<std::string>(), change, deepak()).status, 403);
    EXPECT_EQ(send("PATCH", "/api/v1/expenses/" + newest.data()["id"].get<std::string>(), change, vikram()).status, 403);
    const Answer edited = send("PATCH", "/api/v1/expenses/" + newest.data()["id"].get<std::string>(), change, deepak());
    ASSERT_EQ(edited.status, 200) << edited.body;
    EXPECT_EQ(edited.data()["amountPaise"], "200000");
    EXPECT_TRUE(edited.data()["isEdited"].get<bool>());
    const Answer log = get(std::string("/api/v1/activity?projectId=") + kHall, vikram());
    ASSERT_EQ(log.status, 200);
    // Entry 0 is the latest activity. It keeps the amounts from both sides of the edit, 1500
    // rupees as 150000 paise and 2000 rupees as 200000, and the refused attempts have put nothing
    // above it.
    EXPECT_EQ(log.data()[0]["action"], "expense.updated");
    EXPECT_EQ(log.data()[0]["before"]["amountPaise"], "150000");
    EXPECT_EQ(log.data()[0]["after"]["amountPaise"], "200000");
    // A day has 86400 seconds, so this offset lies one second past the limit. The same request by
    // the same author on the same expense succeeded above, which leaves elapsed time as the reason
    // for the 403.
    put_settings({{"clockOffsetSec", 86401}});
    EXPECT_EQ(send("PATCH", "/api/v1/expenses/" + newest.data()["id"].get<std::string>(), change, deepak()).status, 403);
}

TEST_F(ProjectRoutesTest, InvoicesAreNumberedPerProjectAndPricedAtOneRate) {
    // The third item has a blank name and is there to be dropped. Were it priced, its 500 rupees
    // would show up in the total.
    const nlohmann::json body = {{"clientName", "  PWD  "}, {"clientPhone", ""}, {"paymentMethod", "CHEQUE"}, {"discountRupees", 0},
                                 {"taxRatePercent", 18}, {"taxIncluded", false},
                                 {"items", {{{"name", "Plaster"}, {"qty", 2}, {"priceRupees", 150.5}},
                                            {{"name", "Putty"}, {"qty", 1}, {"priceRupees", 99}, {"unit", "bag"}},
                                            {{"name", "  "}, {"qty", 1}, {"priceRupees", 500}}}}};
    const Answer a = post(std::string("/api/v1/projects/") + kHall + "/invoices", body, vikram());
    ASSERT_EQ(a.status, 201) << a.body;
    // The project already holds P-1 and P-2, so this invoice is the third.
    EXPECT_EQ(a.data()["billNumber"], "P-3");
    // 2 × 150.50 + 99 = 400 rupees before tax; 18 percent adds 72, giving 472 rupees, or 47200
    // paise in total with 7200 of GST.
    EXPECT_EQ(a.data()["totalPaise"], "47200");
    EXPECT_EQ(a.data()["gstPaise"], "7200");
    // Text is trimmed before it is stored, and an empty phone number becomes null instead of
    // staying an empty string.
    EXPECT_EQ(a.data()["clientName"], "PWD");
    EXPECT_TRUE(a.data()["clientPhone"].is_null());
    EXPECT_EQ(a.data()["itemsJson"].size(), 2u);
    // ₹118.18 on one line at 18% is taken down to ₹118, the round-off kept with the pricing.
    nlohmann::json odd = body;
    // The explicit json::array keeps a single item a list, since nested braces around one element
    // can be read by the JSON library in more than one way. 100.15 plus 18 percent is 118.177,
    // hence the 118.18 before rounding.
    odd["items"] = nlohmann::json::array({{{"name", "Survey"}, {"qty", 1}, {"priceRupees", 100.15}}});
    const Answer rounded = post(std::string("/api/v1/projects/") + kHall + "/invoices", odd, vikram());
    EXPECT_EQ(rounded.data()["totalPaise"], "11800");
    EXPECT_DOUBLE_EQ(rounded.data()["pricingJson"]["roundOffRupees"].get<double>(), -0.18);
    // Another project counts from P-1.
    const Answer other = post(std::string("/api/v1/projects/") + kCompleted + "/invoices", body, vikram());
    EXPECT_EQ(other.data()["billNumber"], "P-1");
    nlohmann::json empty = body;
    empty["items"] = nlohmann::json::array({{{"name", ""}, {"qty", 1}, {"priceRupees", 10}}});
    // The only line has no name, so nothing is left to invoice and the request fails.
    EXPECT_EQ(post(std::string("/api/v1/projects/") + kHall + "/invoices", empty, vikram()).status, 400);
    const Answer list = get(std::string("/api/v1/projects/") + kHall + "/invoices", vikram());
    // Four are the two invoices already there plus the two made here. The refused one and the one
    // for the other project are not among them.
    EXPECT_EQ(list.data()["items"].size(), 4u);
}

TEST_F(ProjectRoutesTest, VendorsCarryWhatTheyWerePaidInTheProject) {
    const Answer vendors = get(std::string("/api/v1/projects/") + kHall + "/vendors", vikram());
    ASSERT_EQ(vendors.status, 200) << vendors.body;
    std::map<std::string, std::string> paid;
    // Indexing by name makes the checks independent of the order in which vendors are returned.
    for (const auto& v : vendors.data()) paid[v["name"]] = v["totalPaid"];
    EXPECT_EQ(paid["Paint House"], "4250000");
    // A vendor who has been paid nothing is still listed, with "0" and not null. The single ledger
    // entry below agrees with it, since its payment is zero as well.
    EXPECT_EQ(paid["Ramesh Hardware"], "0");
    const Answer ledger = get(std::string("/api/v1/vendors/") + kRamesh + "/ledger?projectId=" + kHall, vikram());
    ASSERT_EQ(ledger.status, 200) << ledger.body;
    EXPECT_EQ(ledger.data()["entries"].size(), 1u);
    EXPECT_EQ(ledger.data()["entries"][0]["paymentPaise"], "0");
    // Sent by the partner, which shows that adding a vendor to a project he belongs to does not
    // take the owner's rights.
    const Answer made = post("/api/v1/vendors", {{"name", "Gupta Tiles"}, {"projectId", kHall}}, deepak());
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.data()["projectId"], kHall);
}

TEST_F(ProjectRoutesTest, DeleteNeedsTheExactNameAndMergeArchivesTheSource) {
    const std::string path = std::string("/api/v1/projects/") + kCancelled;
    // The refusals have to run before the successful delete, because afterwards the project
    // answers 404 whatever the name or the caller. Letter case must match here, whereas the spaces
    // around the name in the accepted request are ignored.
    EXPECT_EQ(send("DELETE", path, nlohmann::json{{"hard", true}, {"confirmName", "old market drain covers"}}, vikram()).status, 400);
    EXPECT_EQ(send("DELETE", path, nlohmann::json{{"hard", true}, {"confirmName", "Old Market Drain Covers"}}, deepak()).status, 403);
    const Answer gone = send("DELETE", path, nlohmann::json{{"hard", true}, {"confirmName", "  Old Market Drain Covers  "}}, vikram());
    EXPECT_EQ(gone.status, 200) << gone.body;
    EXPECT_EQ(get(path + "/summary", vikram()).status, 404);

    const Answer merged = post(std::string("/api/v1/projects/") + kHall + "/merge", {{"sourceProjectId", kCompleted}}, vikram());
    ASSERT_EQ(merged.status, 200) << merged.body;
    // Merging keeps the source readable with the status ARCHIVED, unlike the hard delete above,
    // after which the summary is gone. A project cannot be merged into itself.
    EXPECT_EQ(get(std::string("/api/v1/projects/") + kCompleted + "/summary", vikram()).data()["project"]["status"], "ARCHIVED");
    EXPECT_EQ(post(std::string("/api/v1/projects/") + kHall + "/merge", {{"sourceProjectId", kHall}}, vikram()).status, 400);
}

TEST_F(ProjectRoutesTest, NicknamesStatusesAndNewProjects) {
    const std::string path = std::string("/api/v1/projects/") + kHall;
    // Forty characters is the longest nickname accepted and forty-one is refused. A nickname of
    // spaces alone is no error: it clears the field to null.
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"nickname", std::string(40, 'n')}}, vikram()).status, 200);
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"nickname", std::string(41, 'n')}}, vikram()).status, 400);
    const Answer cleared = send("PATCH", path, nlohmann::json{{"nickname", "   "}}, vikram());
    EXPECT_TRUE(cleared.data()["nickname"].is_null());
    EXPECT_EQ(send("PATCH", path, nlohmann::json{{"status", "DONE"}}, vikram()).status, 400);
    const Answer made = post("/api/v1/projects",
                             {{"name", "Ward 7 Road"}, {"contractAmount", "250000.505"}, {"location", "Ward 7"},
                              {"workOrder", {{"workOrderNumber", "WO-77"}, {"workOrderDate", "2026-02-01"}, {"clientName", "PWD"}}}},
                             vikram());
    ASSERT_EQ(made.status, 201) << made.body;
    const Answer read = get("/api/v1/projects/" + made.data()["id"].get<std::string>() + "/summary", vikram());
    // 250000.505 rupees are 25000050.5 paise, and the half is rounded up to 25000051.
    EXPECT_EQ(read.data()["project"]["contractAmountPaise"], "25000051");
    EXPECT_EQ(read.data()["project"]["workOrder"]["clientName"], "PWD");
    EXPECT_EQ(post("/api/v1/projects", {{"name", "x"}, {"contractAmount", 1}}, deepak()).status, 403);
}

TEST_F(ProjectRoutesTest, PartnerInvitationsAndApprovals) {
    // The partner may read this list, as the GET below shows, but may not invite. The flag
    // canInvite tells the same caller so, in agreement with the 403 for his link request.
    const std::string path = std::string("/api/v1/projects/") + kHall + "/partners";
    const Answer link = post(path, {{"action", "link"}}, vikram());
    ASSERT_EQ(link.status, 201) << link.body;
    EXPECT_NE(link.data()["url"].get<std::string>().find("/project-invite/"), std::string::npos);
    EXPECT_EQ(post(path, {{"action", "link"}}, deepak()).status, 403);
    EXPECT_EQ(post(path, {{"email", "not-an-email"}}, vikram()).status, 400);
    EXPECT_EQ(post(path, {{"email", "asha@example.com"}}, vikram()).status, 201);
    EXPECT_FALSE(mail_to("asha@example.com").empty());
    const Answer partners = get(path, deepak());
    ASSERT_EQ(partners.status, 200);
    EXPECT_FALSE(partners.data()["canInvite"].get<bool>());
    EXPECT_EQ(partners.data()["members"][0]["id"], kDeepak);
    // Approving an id for which no request to join was made answers 404, even when the owner asks.
    EXPECT_EQ(post(path + "/requests/" + kVikram, {{"action", "approve"}}, vikram()).status, 404);
}

}  // namespace
}  // namespace kx::cloud::testing

namespace kx::cloud::testing {
namespace {

// Separates the parts of an upload body. The same text has to appear in the Content-Type header,
// and it must not occur within the uploaded bytes, or the file would be cut short there.
constexpr const char* kBoundary = "kx-test-boundary";

// Frames one file as a form-data body. The empty line ends the part's headers, the line break
// before the last boundary is not part of the file, and the two hyphens after that boundary close
// the body. The name is inserted unescaped, so it must hold no quotation mark.
std::string multipart(const std::string& name, const std::string& type, const std::string& bytes) {
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
           "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
}

// Reads in binary mode so that the PDF bytes arrive unaltered. If the file cannot be opened the
// result is an empty string and no error, which is why the first test checks the size before
// uploading it.
std::string sample_work_order() {
    const std::string path = std::string(KX_SEED_DIR) + "/sample-work-order.pdf";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds the upload call. It goes through send_raw because the body is a finished multipart text and
// not JSON, and it is always sent as the owner; the partner's refused upload is spelled out in its
// test.
class WorkOrderTest : public ProjectRoutesTest {
protected:
    Answer upload(const std::string& name, const std::string& type, const std::string& bytes) {
        return send_raw("POST", "/api/v1/work-orders/upload", multipart(name, type, bytes),
                        std::string("multipart/form-data; boundary=") + kBoundary, vikram());
    }
};

TEST_F(WorkOrderTest, ASampleWorkOrderIsReadByItsLabelsAndBecomesTheProject) {
    const std::string pdf = sample_work_order();
    ASSERT_GT(pdf.size(), 100u);
    const Answer up = upload("WO-2026-031.pdf", "application/pdf", pdf);
    ASSERT_EQ(up.status, 201) << up.body;
    const std::string path = "/api/v1/work-orders/" + up.data()["extraction"]["id"].get<std::string>() + "/extraction";
    // Reading the document takes time on the service clock. Right after the upload the extraction
    // is still pending, and moving the clock four seconds forward is enough to find it completed.
    EXPECT_EQ(get(path, vikram()).data()["status"], "PENDING");
    put_settings({{"clockOffsetSec", 4}});
    const Answer done = get(path, vikram());
    ASSERT_EQ(done.data()["status"], "COMPLETED") << done.body;
    std::map<std::string, nlohmann::json> fields;
    for (const auto& f : done.data()["extractedFields"]) fields[f["field"]] = f;
    EXPECT_EQ(fields["workOrderNumber"]["value"], "WO-2026-031");
    EXPECT_EQ(fields["workOrderDate"]["value"], "2026-01-10");
    EXPECT_EQ(fields["timeOfCompletion"]["value"], "6 months");
    EXPECT_DOUBLE_EQ(fields["clientName"]["confidence"].get<double>(), 0.876);
    EXPECT_EQ(fields["tenderAmount"]["value"], "1875000.00");
    // Asked with count, because square brackets on a map would add the missing key. The document
    // yields a tender amount and no contract amount, and the project later takes the tender
    // amount: 1875000.00 rupees become 187500000 paise.
    EXPECT_EQ(fields.count("contractAmount"), 0u);

    // Corrections are laid over the extracted fields. The client name and completion date come
    // from here, while the project name and amount are not corrected and so come from the
    // document.
    const nlohmann::json create = {{"corrections", {{"clientName", "MC Gurugram"}, {"expectedCompletionDate", "2026-07-09"}}}};
    const Answer made = post(path, create, vikram());
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string id = made.data()["id"];
    EXPECT_EQ(post(path, create, vikram()).data()["id"], id);  // a used extraction answers its project
    const Answer summary = get("/api/v1/projects/" + id + "/summary", vikram());
    EXPECT_EQ(summary.data()["project"]["name"], "Sector 45 Park Boundary and Walkway");
    EXPECT_EQ(summary.data()["project"]["contractAmountPaise"], "187500000");
    EXPECT_EQ(summary.data()["project"]["workOrder"]["clientName"], "MC Gurugram");
    EXPECT_EQ(summary.data()["project"]["expectedCompletionDate"], "2026-07-09");
}

TEST_F(WorkOrderTest, UploadsAreJudgedByContentAndSize) {
    // The file name and the declared type both say PDF, so this refusal can rest only on the
    // content.
    const Answer text = upload("notes.pdf", "application/pdf", "just some text, not a PDF at all\n");
    EXPECT_EQ(text.status, 415);
    EXPECT_EQ(text.error()["message"], "Only PDF or image files can be uploaded");
    // The body begins like a PDF, so its size and not its type is what gets refused. Twenty
    // mebibytes of filler plus the nine bytes in front put it just over the limit.
    const Answer big = upload("big.pdf", "application/pdf", "%PDF-1.4\n" + std::string(20u * 1024 * 1024, 'x'));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.error()["message"], "File is too large (max 20 MB)");
    // The length of 33 is given because the literal contains zero bytes, at the first of which a
    // string made from a plain character pointer would end.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
    const Answer photo = upload("site.png", "image/png", png);
    ASSERT_EQ(photo.status, 201) << photo.body;
    put_settings({{"clockOffsetSec", 4}});
    // The image is accepted at upload and fails later, when it is read. The upload therefore
    // answers 201, and the failure appears as the extraction's status together with a message.
    const Answer failed = get("/api/v1/work-orders/" + photo.data()["extraction"]["id"].get<std::string>() + "/extraction", vikram());
    EXPECT_EQ(failed.data()["status"], "FAILED");
    EXPECT_TRUE(failed.data()["errorMessage"].is_string());
    EXPECT_EQ(send_raw("POST", "/api/v1/work-orders/upload", multipart("a.pdf", "application/pdf", sample_work_order()),
                       std::string("multipart/form-data; boundary=") + kBoundary, deepak()).status, 403);
}

TEST_F(WorkOrderTest, AManualDraftNeedsTheNamesBeforeItBecomesAProject) {
    const Answer draft = post("/api/v1/work-orders/manual-draft", nlohmann::json::object(), vikram());
    ASSERT_EQ(draft.status, 201) << draft.body;
    const std::string path = "/api/v1/work-orders/" + draft.data()["extraction"]["id"].get<std::string>() + "/extraction";
    // With no document to read, a draft is completed at once and the clock need not be moved.
    EXPECT_EQ(get(path, vikram()).data()["status"], "COMPLETED");
    const Answer missing = post(path, {{"corrections", {{"projectName", "Ward 9 Drain"}, {"clientName", "PWD"}}}}, vikram());
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.error()["message"], "Please fill in work order number");
    EXPECT_EQ(post(path, {{"action", "rerun"}}, vikram()).status, 400);
    // The earlier refusals have not used up the draft, so the same path now makes the project. Its
    // 4.35 must arrive as 435 paise, which again rules out cutting off the binary value.
    const Answer made = post(path, {{"corrections", {{"projectName", "Ward 9 Drain"}, {"workOrderNumber", "WO-9"}, {"clientName", "PWD"}, {"tenderAmount", "4.35"}}}}, vikram());
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(get("/api/v1/projects/" + made.data()["id"].get<std::string>() + "/summary", vikram()).data()["project"]["contractAmountPaise"], "435");
}

}  // namespace
}  // namespace kx::cloud::testing

namespace kx::cloud::testing {
namespace {

std::string test_file(const std::string& name) {
    std::ifstream in(std::string(KX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The path and query of a preview address on this service.
std::string preview_path(const nlohmann::json& answer) {
    const std::string url = answer["url"];
    // The address in the answer is absolute, while get takes a path, so scheme and host are
    // dropped. If the marker is not found the whole address is returned, and the request made with
    // it then shows the mismatch.
    const size_t at = url.find("/files/preview/");
    return at == std::string::npos ? url : url.substr(at);
}

class PreviewTest : public WorkOrderTest {
protected:
    // Uses EXPECT because the fatal ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    std::string uploaded(const std::string& name, const std::string& type, const std::string& bytes) {
        const Answer up = upload(name, type, bytes);
        EXPECT_EQ(up.status, 201) << up.body;
        return up.data()["extraction"]["id"];
    }
};

TEST_F(PreviewTest, AnUploadedWorkOrderOpensThroughItsShortLivedAddressOnly) {
    const std::string pdf = sample_work_order();
    const std::string id = uploaded("WO-2026-031.pdf", "application/pdf", pdf);
    const Answer preview = get("/api/v1/work-orders/" + id + "/preview", vikram());
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_EQ(preview.data()["mimeType"], "application/pdf");
    const std::string path = preview_path(preview.data());
    // Read without any credentials, by any page.
    const Answer file = get(path);
    ASSERT_EQ(file.status, 200) << file.body;
    EXPECT_EQ(file.body, pdf);
    EXPECT_EQ(file.header("Content-Type"), "application/pdf");
    EXPECT_EQ(file.header("Access-Control-Allow-Origin"), "*");
    // Each preview gets its own address.
    EXPECT_NE(preview_path(get("/api/v1/work-orders/" + id + "/preview", vikram()).data()), path);

    // Any change to the address is refused: another file, another expiry, another signature.
    const size_t expires_at = path.find("expires=") + 8;
    std::string later = path;
    later.replace(expires_at, 1, std::string(1, path[expires_at] == '9' ? '8' : '9'));
    std::string other_sig = path;
    other_sig.back() = other_sig.back() == '0' ? '1' : '0';
    // The second upload really exists, so swapping in its id tests whether a signature is tied to
    // one file. A made-up id could have been refused merely for being unknown. The id stands
    // directly after the preview prefix, which is where the replacement starts.
    const std::string other_id = uploaded("again.pdf", "application/pdf", pdf);
    std::string other_file = path;
    other_file.replace(std::string("/files/preview/").size(), id.size(), other_id);
    // The last case removes the signature altogether. The clock has not been moved yet, so none of
    // the four can be refused on account of age.
    for (const auto& bad : {later, other_sig, other_file, path.substr(0, path.find("&sig="))}) {
        const Answer refused = get(bad);
        EXPECT_EQ(refused.status, 403) << bad;
        EXPECT_EQ(refused.error()["message"], "This preview link is invalid or has expired.") << bad;
    }
    // Ten minutes on, the address is spent.
    put_settings({{"clockOffsetSec", 570}});  // well inside, with room for a slow run
    EXPECT_EQ(get(path).status, 200);
    put_settings({{"clockOffsetSec", 601}});
    EXPECT_EQ(get(path).status, 403);

    // Only the owner asks, and a hand-made draft has nothing to show.
    EXPECT_EQ(get("/api/v1/work-orders/" + id + "/preview", deepak()).status, 403);
    const Answer draft = post("/api/v1/work-orders/manual-draft", nlohmann::json::object(), vikram());
    EXPECT_EQ(get("/api/v1/work-orders/" + draft.data()["extraction"]["id"].get<std::string>() + "/preview", vikram()).status, 404);
}

TEST_F(PreviewTest, AHeicPhotoIsPreviewedAsPng) {
    const std::string heic = test_file("site-photo.heic");
    ASSERT_GT(heic.size(), 100u);
    const std::string id = uploaded("IMG_0042.HEIC", "image/heic", heic);
    const Answer preview = get("/api/v1/work-orders/" + id + "/preview", vikram());
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_EQ(preview.data()["mimeType"], "image/png");
    const Answer file = get(preview_path(preview.data()));
    ASSERT_EQ(file.status, 200) << file.body;
    EXPECT_EQ(file.header("Content-Type"), "image/png");
    // The size reads below reach byte 23, so anything shorter has to stop the test here.
    ASSERT_GT(file.body.size(), 24u);
    EXPECT_EQ(file.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The picture keeps its size: 48 × 32 in the PNG header.
    const auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(file.body[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(file.body[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(file.body[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(file.body[at + 3]));
    };
    // Width and height start at byte 16, after the signature of 8 bytes and the length and type of
    // the first chunk, 4 bytes each.
    EXPECT_EQ(be32(16), 48u);
    EXPECT_EQ(be32(20), 32u);
}

TEST_F(PreviewTest, AProjectsDocumentsOpenForThoseWhoSeeTheProject) {
    const Answer docs = get(std::string("/api/v1/projects/") + kHall + "/documents", deepak());
    ASSERT_EQ(docs.status, 200) << docs.body;
    std::map<std::string, std::string> by_name;
    for (const auto& d : docs.data()) by_name[d["fileName"]] = d["id"];
    // Without this check, a missing name would make the square brackets below add an empty id, and
    // the failure would surface as a puzzling preview request.
    ASSERT_EQ(by_name.count("WO-2025-014.pdf"), 1u);
    const Answer pdf = get("/api/v1/documents/" + by_name["WO-2025-014.pdf"] + "/preview", deepak());
    ASSERT_EQ(pdf.status, 200) << pdf.body;
    EXPECT_EQ(pdf.data()["fileName"], "WO-2025-014.pdf");
    const Answer file = get(preview_path(pdf.data()));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body.substr(0, 5), "%PDF-");
    const Answer photo = get("/api/v1/documents/" + by_name["Site photo roof slab.jpg"] + "/preview", deepak());
    ASSERT_EQ(photo.status, 200) << photo.body;
    EXPECT_EQ(photo.data()["mimeType"], "image/jpeg");
    EXPECT_EQ(get(preview_path(photo.data())).header("Content-Type"), "image/jpeg");
    // A stranger to the organisation, or to the project, gets no address.
    EXPECT_EQ(get("/api/v1/documents/" + by_name["WO-2025-014.pdf"] + "/preview").status, 401);
    EXPECT_EQ(get("/api/v1/documents/unknown/preview", vikram()).status, 404);
}

}  // namespace
}  // namespace kx::cloud::testing
