/*
 * Drives team management, branch settings and the platform operators' routes over HTTP against
 * seeded organisations. Shop requests carry a bearer token and an organisation header, while
 * operator requests carry a token and name the organisation in the path. Many tests change
 * something in one role and read it back in another, so that an operator's switch is seen through
 * the shop's own routes. The activity feed in the operators' summary serves as the record of what
 * was done or refused.
 */
#include "ops_routes.hpp"
#include "service_fixture.hpp"

#include <regex>

namespace kx::cloud::testing {
namespace {

// The tests use these ids and sign-ins without creating them, so they must agree with the data the
// service is seeded with.
constexpr const char* kStationBranchId = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";
constexpr const char* kKapoorId = "104acab4-b801-48dd-bb50-f6c6934fc747";
constexpr const char* kPriyaId = "222873ab-741b-4a3a-a7ab-b8ab2ca990f7";
constexpr const char* kKavitaId = "3c6e9a1f-52d4-4b7e-8f03-9d2a6b1c7e45";
constexpr const char* kOpsEmail = "ops@kalvendrix.example";
constexpr const char* kOpsPassword = "Ops@2025";
constexpr const char* kSeededUserCode = "SHARMADEV24";

// Answers JSON null when nobody in the list has the id.
nlohmann::json member_of(const nlohmann::json& list, const std::string& user_id) {
    for (const auto& m : list)
        if (m["userId"] == user_id) return m;
    return nullptr;
}

class TeamOpsTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }
    // Signs in on every call, so a test that moves the clock gets a token issued at the new time.
    httplib::Headers ops() { return bearer(sign_in_native(kOpsEmail, kOpsPassword)["accessToken"]); }
    std::string members() { return std::string("/api/v1/organizations/") + kShopId + "/members"; }
    std::string ops_org(const std::string& id = kShopId) { return "/api/v1/ops/organizations/" + id; }
    Answer patch(const std::string& path, const nlohmann::json& body, const httplib::Headers& h) { return send("PATCH", path, body, h); }
    // Only an explicit true counts as unlocked, so a refusal without that field reads as false.
    bool unlocks(const std::string& code) {
        return post("/api/v1/shop/retail-unlock", {{"password", code}}, owner()).data()["ok"] == true;
    }
};

TEST_F(TeamOpsTest, OnlyOwnersManageMembersAndOnlyInvitableRolesAreSent) {
    EXPECT_EQ(get(members(), cashier()).status, 403);
    const Answer list = get(members(), owner());
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.data().size(), 3u);
    EXPECT_EQ(list.data()[0]["role"], "OWNER");
    const nlohmann::json priya = member_of(list.data(), kPriyaId);
    EXPECT_EQ(priya["inventoryBranchScope"], "SINGLE");
    EXPECT_EQ(priya["inventoryBranchId"], kMainBranchId);
    EXPECT_EQ(member_of(list.data(), kKavitaId)["role"], "ACCOUNTANT");

    // OWNER is a real role but cannot be given by invitation, BOSS is no role, and the last one is
    // blank.
    for (const char* role : {"OWNER", "BOSS", ""}) {
        const Answer refused = post(members(), {{"email", "ca@example.com"}, {"role", role}}, owner());
        EXPECT_EQ(refused.status, 400) << role << ": " << refused.body;
    }
    EXPECT_EQ(post(members(), {{"email", "foo@"}, {"role", "ACCOUNTANT"}}, owner()).status, 400);
    EXPECT_EQ(post(members(), {{"email", "ca@example.com"}, {"role", "ACCOUNTANT"}}, cashier()).status, 403);
    const Answer sent = post(members(), {{"email", "CA@Example.com"}, {"role", "ACCOUNTANT"}}, owner());
    ASSERT_EQ(sent.status, 201) << sent.body;
    // The invitation was sent to an address with capitals and is found under the lower-case form.
    const auto mail = mail_to("ca@example.com");
    ASSERT_EQ(mail.size(), 1u);
    // rfind with position 0 can match only at the start, so the result 0 means that the link
    // begins with the service's own origin.
    EXPECT_EQ(mail[0]["link"].get<std::string>().rfind(cloud().origin() + "/invite/", 0), 0u);

    const Answer link = post(members() + "/link", {{"role", "VIEWER"}}, owner());
    ASSERT_EQ(link.status, 201) << link.body;
    const std::string url = link.data()["url"];
    // The marker /invite/ is 8 characters long, and the token is what follows it.
    const std::string token = url.substr(url.find("/invite/") + 8);
    // Anyone signed in may take the link, once, with the role it was made for.
    const httplib::Headers vikram = bearer(sign_in_native("vikram@kapoorconstructions.example", "Kapoor@2025")["accessToken"]);
    ASSERT_EQ(post("/api/v1/invite/" + token + "/accept", nlohmann::json::object(), vikram).status, 200);
    EXPECT_EQ(member_of(get(members(), owner()).data(), "c89527f2-3267-44d9-8b47-72f2d5730b6d")["role"], "VIEWER");
}

TEST_F(TeamOpsTest, AMembersBranchLockIsTheLockTheirConfigurationCarries) {
    ASSERT_EQ(patch(members(), {{"userId", kPriyaId}, {"inventoryBranchScope", "SINGLE"}, {"inventoryBranchId", kStationBranchId}},
                    owner()).status, 200);
    httplib::Headers priya = bearer(sign_in_native(kCashierEmail, kCashierPassword)["accessToken"]);
    priya.emplace("X-Organization-Id", kShopId);
    // The member now signs in and sees the new branch. The same token is used again after the next
    // change, so the lock must be looked up per request and not fixed at sign-in.
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", priya).data()["lockedBranchId"], kStationBranchId);
    ASSERT_EQ(patch(members(), {{"userId", kPriyaId}, {"inventoryBranchScope", "ALL"}}, owner()).status, 200);
    EXPECT_TRUE(get("/api/v1/shop/branches?config=1", priya).data()["lockedBranchId"].is_null());

    // The first five bodies are refused and the last one applies. Sending the all-branches right
    // together with a valid scope is still a 400 for a cashier, so a good field does not excuse a
    // bad one. An unknown person gives 404, not 400.
    const struct {
        nlohmann::json body;
        int status;
    } cases[] = {
        {{{"userId", kPriyaId}, {"inventoryBranchScope", "SINGLE"}, {"inventoryBranchId", "no-such-branch"}}, 400},
        {{{"userId", kPriyaId}, {"inventoryBranchScope", "SOME"}}, 400},
        {{{"userId", kPriyaId}, {"canViewAllBranches", true}}, 400},  // a cashier is no accountant
        {{{"userId", kPriyaId}, {"canViewAllBranches", true}, {"inventoryBranchScope", "ALL"}}, 400},
        {{{"userId", "nobody"}, {"inventoryBranchScope", "ALL"}}, 404},
        {{{"userId", kKavitaId}, {"canViewAllBranches", true}}, 200},
    };
    for (const auto& c : cases) EXPECT_EQ(patch(members(), c.body, owner()).status, c.status) << c.body.dump();
    EXPECT_EQ(member_of(get(members(), owner()).data(), kKavitaId)["canViewAllBranches"], true);
}

TEST_F(TeamOpsTest, ScopesAreLockedOnceRecordsExistAndANewShopStartsFromOneShop) {
    const nlohmann::json custom = {{"preset", "custom"}, {"customers", "SHARED"}, {"inventory", "ISOLATED"}, {"udhaar", "ISOLATED"}};
    // The cashier gets 403 although the settings are locked for the owner too, so the role is
    // checked ahead of the lock.
    EXPECT_EQ(patch("/api/v1/shop/branches/settings", custom, cashier()).status, 403);
    const Answer locked = patch("/api/v1/shop/branches/settings", custom, owner());
    EXPECT_EQ(locked.status, 409) << locked.body;
    EXPECT_EQ(locked.error()["code"], "SCOPE_LOCKED");
    EXPECT_EQ(locked.error()["message"], "Scope changes are locked once customers, inventory, or udhaar data exists.");
    // The refused change left the preset as it was.
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", owner()).data()["settings"]["preset"], "one_shop");

    httplib::Headers vikram = bearer(sign_in_native("vikram@kapoorconstructions.example", "Kapoor@2025")["accessToken"]);
    // A new shop has no customers, stock or credit records, so nothing locks its scopes yet.
    const Answer made = post("/api/v1/organizations",
                             {{"name", "Gupta Traders"}, {"businessType", "SHOPKEEPER"}, {"shopSector", "GROCERY"},
                              {"shopBusinessTypes", {"GROCERY"}}, {"timezone", "Asia/Kolkata"}},
                             vikram);
    ASSERT_EQ(made.status, 201) << made.body;
    // This person belongs to another organisation as well; the header makes the following requests
    // concern the new one.
    vikram.emplace("X-Organization-Id", made.data()["id"].get<std::string>());
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", vikram).data()["settings"],
              nlohmann::json({{"enabled", false}, {"preset", "one_shop"}, {"customers", "SHARED"}, {"inventory", "ISOLATED"}, {"udhaar", "SHARED"}}));
    EXPECT_EQ(patch("/api/v1/shop/branches/settings", {{"preset", "mine"}, {"customers", "SHARED"}, {"inventory", "ISOLATED"}, {"udhaar", "X"}}, vikram).status, 400);
    // This is the same body that the first shop answered with 409. Only the missing records make
    // the difference.
    ASSERT_EQ(patch("/api/v1/shop/branches/settings", custom, vikram).status, 200);
    EXPECT_EQ(get("/api/v1/shop/branches?config=1", vikram).data()["settings"]["preset"], "custom");
}

TEST_F(TeamOpsTest, EveryOpsRouteRefusesSomeoneWithoutThePlatformRight) {
    // This router answers no requests. It is filled only to list the operators' routes, so a route
    // added later is covered without changing the test.
    Router router;
    add_ops_routes(router);
    const auto routes = router.routes();
    // Without a lower bound, an empty list would let the loop below pass with nothing checked.
    ASSERT_GE(routes.size(), 7u);
    const httplib::Headers shop_owner = owner();
    for (const auto& [method, pattern] : routes) {
        // Replaces each parenthesised group of the route pattern with the shop's id, so a group
        // such as ([^/]+) becomes a real path segment.
        const std::string path = std::regex_replace(pattern, std::regex(R"(\([^)]*\))"), kShopId);
        // The body would suspend the shop if a route let the owner through. That makes a missing
        // check visible in the books request after the loop.
        const Answer a = send(method, path, method == "GET" ? std::optional<nlohmann::json>() : nlohmann::json{{"suspend", true}},
                              shop_owner);
        EXPECT_EQ(a.status, 403) << method << " " << path << ": " << a.body;
        EXPECT_EQ(a.error()["code"], "FORBIDDEN") << method << " " << path;
    }
    EXPECT_EQ(get("/api/v1/books/status", owner()).status, 200);  // the suspend above never ran
    // Refused attempts are written to the feed too, with the person, the method and the
    // organisation.
    const Answer summary = get("/api/v1/ops/summary", ops());
    ASSERT_EQ(summary.status, 200) << summary.body;
    EXPECT_NE(summary.data()["platformFeed"].dump().find("Refused: Rajesh Sharma tried PATCH organization on Sharma Stores"),
              std::string::npos) << summary.data()["platformFeed"].dump();
}

TEST_F(TeamOpsTest, AnOperatorRevealsTheUserCodeOnceAndItUnlocksRetailBills) {
    const httplib::Headers neha = ops();
    // Contradictory actions and an empty body are both refused before anything changes.
    EXPECT_EQ(patch(ops_org(), {{"suspend", true}, {"reactivate", true}}, neha).status, 400);
    EXPECT_EQ(patch(ops_org(), nlohmann::json::object(), neha).status, 400);
    const Answer before = get(ops_org(), neha);
    ASSERT_EQ(before.status, 200) << before.body;
    // Reading the organisation tells that a code is set and whether it has been shown, but not the
    // code itself.
    EXPECT_EQ(before.data()["org"]["organizationUserCodeIsSet"], true);
    EXPECT_EQ(before.data()["org"]["organizationUserCodeOpsRevealed"], false);
    EXPECT_FALSE(before.data().contains("organizationUserCodeOnce"));

    const Answer shown = patch(ops_org(), {{"revealOrganizationUserCode", true}}, neha);
    ASSERT_EQ(shown.status, 200) << shown.body;
    EXPECT_EQ(shown.data()["organizationUserCodeOnce"], kSeededUserCode);
    EXPECT_EQ(shown.data()["org"]["organizationUserCodeOpsRevealed"], true);
    // The code can be shown once, so a second request conflicts with the state the first one left.
    // Showing it does not change it, and it still unlocks below.
    EXPECT_EQ(patch(ops_org(), {{"revealOrganizationUserCode", true}}, neha).status, 409);
    EXPECT_TRUE(unlocks(kSeededUserCode));

    // A reset replaces the code and answers the new one in the same reply. The old code stops
    // working at once.
    const Answer reset = patch(ops_org(), {{"resetOrganizationUserCode", true}}, neha);
    ASSERT_EQ(reset.status, 200) << reset.body;
    const std::string fresh = reset.data()["organizationUserCodeOnce"];
    EXPECT_TRUE(unlocks(fresh));
    EXPECT_FALSE(unlocks(kSeededUserCode));
    EXPECT_EQ(patch(ops_org(), {{"changeOrganizationUserCode", {{"currentCode", "WRONG"}, {"newCode", "NEW1"}}}}, neha).error()["message"],
              "Current code does not match");
    // A new code is brought to one form before it is stored: "new 1" becomes NEW1, without the
    // space and in capitals. Changing it needs the current code, here the one from the reset.
    EXPECT_EQ(patch(ops_org(), {{"changeOrganizationUserCode", {{"currentCode", fresh}, {"newCode", "new 1"}}}}, neha)
                  .data()["organizationUserCodeOnce"], "NEW1");
    EXPECT_TRUE(unlocks("NEW1"));

    // A legacy organisation without a code gets one generated, once.
    EXPECT_EQ(get(ops_org(kKapoorId), neha).data()["org"]["organizationUserCodeIsSet"], false);
    EXPECT_EQ(patch(ops_org(kKapoorId), {{"generateOrganizationUserCode", true}, {"organizationUserCodeCustom", "kap 42"}}, neha)
                  .data()["organizationUserCodeOnce"], "KAP42");
    // Generating is for organisations without a code. Now that KAP42 is set, it conflicts instead
    // of overwriting.
    EXPECT_EQ(patch(ops_org(kKapoorId), {{"generateOrganizationUserCode", true}}, neha).status, 409);

    // The trail names the actions and never a code.
    const std::string feed = get("/api/v1/ops/summary", neha).data()["platformFeed"].dump();
    EXPECT_NE(feed.find("Neha Iyer revealed the user code of Sharma Stores"), std::string::npos) << feed;
    for (const std::string& code : {std::string(kSeededUserCode), fresh, std::string("NEW1"), std::string("KAP42")})
        EXPECT_EQ(feed.find(code), std::string::npos) << code;
}

TEST_F(TeamOpsTest, ASuspendedOrganizationRefusesItsMembersUntilReactivated) {
    // These headers belong to an operator, whose access does not depend on the shop's state. That
    // is why the suspension can be read and lifted while the shop's own members are refused.
    const httplib::Headers neha = ops();
    ASSERT_EQ(patch(ops_org(), {{"suspend", true}}, neha).status, 200);
    const Answer refused = get("/api/v1/books/status", owner());
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error()["message"], "This organization is suspended.");
    // Even the owner, who normally manages the members, is refused while the shop is suspended.
    EXPECT_EQ(get(members(), owner()).status, 403);
    EXPECT_EQ(get(ops_org(), neha).data()["org"]["serviceStatus"], "SUSPENDED");
    ASSERT_EQ(patch(ops_org(), {{"reactivate", true}}, neha).status, 200);
    EXPECT_EQ(get("/api/v1/books/status", owner()).status, 200);
    const std::string feed = get("/api/v1/ops/summary", neha).data()["platformFeed"].dump();
    EXPECT_NE(feed.find("Neha Iyer suspended Sharma Stores"), std::string::npos) << feed;
    EXPECT_NE(feed.find("Neha Iyer reactivated Sharma Stores"), std::string::npos) << feed;
}

TEST_F(TeamOpsTest, HardDeletionNeedsTheExactNameAndKeepsPeopleWhoBelongElsewhere) {
    const httplib::Headers neha = ops();
    const httplib::Headers rajesh = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    // Gives the shop owner a second organisation, so that deleting it leaves the account with one
    // membership.
    const Answer second = post("/api/v1/organizations",
                               {{"name", "Sharma Two"}, {"businessType", "SHOPKEEPER"}, {"shopSector", "GROCERY"},
                                {"shopBusinessTypes", {"GROCERY"}}, {"timezone", "Asia/Kolkata"}},
                               rajesh);
    ASSERT_EQ(second.status, 201) << second.body;
    const std::string id = second.data()["id"];
    EXPECT_EQ(get(ops_org(id), neha).data()["org"]["organizationUserCodeOpsRevealed"], false);  // issued at birth
    // Part of the name is not enough. Spaces around the full name are ignored, as the next request
    // shows.
    EXPECT_EQ(patch(ops_org(id), {{"hardDelete", {{"confirmName", "Sharma"}}}}, neha).status, 400);
    ASSERT_EQ(patch(ops_org(id), {{"hardDelete", {{"confirmName", "  Sharma Two "}}}}, neha).status, 200);
    EXPECT_EQ(get(ops_org(id), neha).status, 404);
    // The owner still belongs to the first shop, so the account outlives the deleted one.
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}}).status, 200);

    // This account belonged to no other organisation. It goes with the deleted one, and its
    // sign-in no longer succeeds.
    ASSERT_EQ(patch(ops_org(kKapoorId), {{"hardDelete", {{"confirmName", "Kapoor Constructions"}}}}, neha).status, 200);
    EXPECT_NE(post("/api/v1/auth/login", {{"email", "vikram@kapoorconstructions.example"}, {"password", "Kapoor@2025"}}).status, 200);
}

TEST_F(TeamOpsTest, TheWhatsAppTokenIsKeptSealedAndNeverAnswered) {
    const httplib::Headers neha = ops();
    const std::string path = ops_org() + "/whatsapp";
    // Nothing has been saved yet, so the template name and language are defaults.
    const Answer fresh = get(path, neha);
    ASSERT_EQ(fresh.status, 200) << fresh.body;
    EXPECT_EQ(fresh.data()["templateName"], "dravelle_shop_invoice");
    EXPECT_EQ(fresh.data()["templateLanguage"], "en");
    EXPECT_EQ(fresh.data()["hasStoredToken"], false);
    // Sending cannot be switched on while there is no stored token or account id.
    EXPECT_EQ(send("PUT", path, nlohmann::json{{"enabled", true}}, neha).status, 400);
    ASSERT_EQ(send("PUT", path, nlohmann::json{{"wabaId", " 123 "}, {"accessToken", "EAAG-secret"}, {"enabled", true}}, neha).status, 200);
    // A left-out field and a blank one mean different things. The access token is left out and
    // stays stored, the blank wabaId is cleared to null, and the blank template name falls back to
    // the default.
    const Answer kept = send("PUT", path, nlohmann::json{{"wabaId", ""}, {"templateName", ""}, {"enabled", true}}, neha);
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_EQ(kept.data()["hasStoredToken"], true);
    EXPECT_TRUE(kept.data()["wabaId"].is_null());
    EXPECT_EQ(kept.data()["templateName"], "dravelle_shop_invoice");
    // Searches the raw reply, so the token would be found under any field name.
    EXPECT_EQ(kept.body.find("EAAG-secret"), std::string::npos);
    EXPECT_FALSE(kept.data().contains("accessToken"));

    // The shop's sending follows the operators' switches and names their sender.
    const httplib::Headers owner_headers = owner();
    // The token is left out again, and the shop below still counts as provisioned with the one
    // stored earlier.
    ASSERT_EQ(send("PUT", path, nlohmann::json{{"enabled", true}, {"autoSendInvoices", true}, {"displaySenderLabel", "Sharma Stores Billing"}}, neha).status, 200);
    const nlohmann::json shop = get("/api/v1/shop/whatsapp/config", owner_headers).data();
    EXPECT_EQ(shop["provisioned"], true);
    EXPECT_EQ(shop["enabled"], true);
    EXPECT_EQ(shop["autoSendInvoices"], true);
    EXPECT_EQ(shop["templateName"], "dravelle_shop_invoice");
    EXPECT_EQ(shop["displaySenderLabel"], "Sharma Stores Billing");
    EXPECT_EQ(shop.dump().find("EAAG-secret"), std::string::npos);
    ASSERT_EQ(send("PUT", path, nlohmann::json{{"enabled", false}}, neha).status, 200);
    // The owner's headers are the same as before, so the switch takes effect on the next request
    // without a new sign-in.
    EXPECT_EQ(get("/api/v1/shop/whatsapp/config", owner_headers).data()["enabled"], false);
}

TEST_F(TeamOpsTest, TheOverviewCountsTheMonthsWhatsAppInvoicesFromTheShopsLogs) {
    // Fetches the figures anew on each call. EXPECT is used because ASSERT returns without a value
    // and cannot stand in a lambda that returns one.
    const auto figures = [&] {
        const Answer summary = get("/api/v1/ops/summary", ops());
        EXPECT_EQ(summary.status, 200) << summary.body;
        return summary.data()["whatsapp"];
    };
    // The zeros are the starting point, so the later figures come from this test's bills alone.
    EXPECT_EQ(figures(), (nlohmann::json{{"submittedThisMonth", 0}, {"orgsWithSends", 0}, {"deliveredThisMonth", 0},
                                         {"failedLast7d", 0}, {"estimatedMetaCostInr", 0.0}, {"acceptedUtilityMessages", 0}}));

    // The four bills are stored through a test route. They have a customer phone for the invoice
    // to go to.
    nlohmann::json sales = nlohmann::json::array();
    for (const char* id : {"wa-1", "wa-2", "wa-3", "wa-4"})
        sales.push_back({{"id", id}, {"branchId", kMainBranchId}, {"createdAt", "2026-05-02T05:30:00.000Z"}, {"totalRupees", 50},
                         {"paymentMethod", "CASH"}, {"invoiceKind", "TAX"}, {"billNumber", std::string("WA/") + id},
                         {"customerPhone", "9876543210"}, {"items", nlohmann::json::array()}});
    ASSERT_EQ(post("/_test/shop/records", {{"orgId", kShopId}, {"records", {{"sales", sales}}}}).status, 201);
    ASSERT_EQ(post("/_test/shop/whatsapp", {{"orgId", kShopId}, {"enabled", true}}).status, 200);
    const httplib::Headers owner_headers = owner();
    for (const char* id : {"wa-1", "wa-2", "wa-3", "wa-4"})
        ASSERT_EQ(post(std::string("/api/v1/shop/tax-invoices/") + id + "/whatsapp", nlohmann::json::object(), owner_headers).status, 200);
    // The sender's reports: one read, one delivered, one taken and one failed; wa-4 is still queued.
    for (const auto& [id, status] : std::vector<std::pair<std::string, std::string>>{
             {"wa-1-1", "READ"}, {"wa-2-1", "DELIVERED"}, {"wa-3-1", "SENT"}, {"wa-4-1", "FAILED"}})
        ASSERT_EQ(post("/_test/shop/whatsapp/status", {{"orgId", kShopId}, {"id", id}, {"status", status}}).status, 200) << id;
    // wa-9 was never sent, so there is no log entry to update.
    EXPECT_EQ(post("/_test/shop/whatsapp/status", {{"orgId", kShopId}, {"id", "wa-9-1"}, {"status", "READ"}}).status, 404);

    const nlohmann::json month = figures();
    EXPECT_EQ(month["submittedThisMonth"], 4);
    EXPECT_EQ(month["orgsWithSends"], 1);
    // A read message was also delivered, so READ and DELIVERED make 2. The accepted figure of 3
    // adds SENT, and only the failed one is left out of it. All four still count as submitted.
    EXPECT_EQ(month["deliveredThisMonth"], 2);
    EXPECT_EQ(month["failedLast7d"], 1);
    EXPECT_EQ(month["acceptedUtilityMessages"], 3);
    EXPECT_DOUBLE_EQ(month["estimatedMetaCostInr"].get<double>(), 0.35);  // 3 × ₹0.115, to the paisa

    // A week and a day later (signed in afresh) the failure has left the seven days.
    put_settings({{"clockOffsetSec", 8 * 86400}});
    EXPECT_EQ(figures()["failedLast7d"], 0);
    put_settings({{"clockOffsetSec", 0}});
}

}  // namespace
}  // namespace kx::cloud::testing
