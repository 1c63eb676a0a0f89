/*
 * These tests drive organisation creation, profile saves, logos, password change, scheduled
 * deletion, account deletion and the ZIP export through HTTP calls. They mostly change something
 * with one request and then read it back with another, so they check what was stored as well as
 * the direct answer. They share the helpers of one fixture, which build the owner's headers and a
 * valid creation body. Each test counts on starting from the untouched demo data: one renames the
 * shop and another changes the owner's password, while others expect the old name and sign in with
 * the old password.
 */
#include <map>
#include <string>

#include "service_fixture.hpp"
#include "zip_reading.hpp"

namespace kx::cloud::testing {
namespace {

// A valid GSTIN (its check character matches) and the same with a wrong one.
constexpr const char* kGstin = "08AAKFS4321M1ZV";
constexpr const char* kBadGstin = "08AAKFS4321M1ZW";

// A data address whose payload decodes to exactly `bytes` bytes.
std::string png_logo(size_t bytes) {
    // Every 3 bytes become 4 characters, and a remainder of 1 or 2 bytes adds one padded group.
    // For 200000 bytes that is 66666 * 4 = 266664 characters plus "AAA=", so 266668. For 200001
    // bytes it is 66667 * 4 = 266668 with no padding. Both texts are equally long, so a limit
    // between the two sizes has to count decoded bytes.
    std::string payload(bytes / 3 * 4, 'A');
    if (bytes % 3 == 1) payload += "AA==";
    if (bytes % 3 == 2) payload += "AAA=";
    return "data:image/png;base64," + payload;
}

class OrgProfileTest : public CloudTest {
protected:
    // Signs in anew on each call, so tests that need one steady session keep the result in a local
    // variable.
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    // Returns a body the service accepts, with `change` laid over it. Tests that expect a refusal
    // pass just the field they want to spoil.
    nlohmann::json shop_body(const nlohmann::json& change = nlohmann::json::object()) {
        nlohmann::json b = {{"name", "Gupta Traders"},
                            {"businessType", "SHOPKEEPER"},
                            {"shopSector", "GROCERY"},
                            {"shopBusinessTypes", {"GROCERY"}},
                            {"shopCustomBusinessType", nullptr},
                            {"enableStaff", false},
                            {"timezone", "Asia/Kolkata"},
                            {"defaultCompletionDays", 30},
                            {"settings",
                             {{"modules", nlohmann::json::object()},
                              {"shop", {{"taxInvoice", {{"gstin", kGstin}, {"gstRegistrationType", "regular"}}}}}}}};
        // A merge patch joins objects key by key but replaces arrays whole, and a null in `change`
        // removes the key. Changing only the gstin therefore keeps gstRegistrationType, while an
        // empty shopBusinessTypes array replaces the valid one.
        b.merge_patch(change);
        return b;
    }
    // Reads the owner's current organisation through a fresh sign-in, so it also works after a
    // test has acted as somebody else.
    nlohmann::json organization() {
        const Answer a = get("/api/v1/organizations", owner());
        // This has to be EXPECT, since a fatal ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
};

TEST_F(OrgProfileTest, CreationChecksWhatThePagesCheck) {
    // Each row spoils the otherwise valid body in one respect, so a 400 can be put down to that
    // rule. The short name is three characters long with its blanks but only one without them.
    const struct {
        const char* name;
        nlohmann::json change;
    } cases[] = {
        {"short name", {{"name", " G "}}},
        {"service type", {{"businessType", "SERVICE"}}},
        {"no sectors", {{"shopBusinessTypes", nlohmann::json::array()}}},
        {"unknown sector", {{"shopBusinessTypes", {"SPACESHIPS"}}}},
        {"other without text", {{"shopBusinessTypes", {"OTHER"}}, {"shopCustomBusinessType", "  "}}},
        {"zero days", {{"defaultCompletionDays", 0}}},
        {"wrong check character", {{"settings", {{"shop", {{"taxInvoice", {{"gstin", kBadGstin}}}}}}}}},
        {"outside logo", {{"settings", {{"shop", {{"logoUrl", "https://example.com/logo.png"}}}}}}},
    };
    const httplib::Headers who = owner();
    for (const auto& c : cases) {
        const Answer a = post("/api/v1/organizations", shop_body(c.change), who);
        EXPECT_EQ(a.status, 400) << c.name << ": " << a.body;
    }
    // After eight refused creations the owner must still have just the demo shop.
    const Answer list = get("/api/v1/organizations/list", who);
    EXPECT_EQ(list.data()["organizations"].size(), 1u) << "a refused creation leaves nothing behind";
}

// The owner already belongs to the demo shop, so the two accepted creations bring the memberships
// to three and the next one meets the limit.
TEST_F(OrgProfileTest, ANewShopHasItsBranchAndTheFourthMembershipIsRefused) {
    const httplib::Headers who = owner();
    const Answer created = post("/api/v1/organizations", shop_body(), who);
    ASSERT_EQ(created.status, 201) << created.body;
    const std::string id = created.data()["id"];
    EXPECT_EQ(created.data()["settings"]["shop"]["taxInvoice"]["gstin"], kGstin);
    EXPECT_EQ(created.data()["settings"]["shop"]["businessTypes"], nlohmann::json({"GROCERY"}));
    const Answer list = get("/api/v1/organizations/list", who);
    for (const auto& e : list.data()["organizations"])
        if (e["id"] == id) {
            EXPECT_EQ(e["enabledModules"]["shop_sales"], true) << "a new shop bills from the start";
            EXPECT_EQ(e["enabledModules"]["staff"], false);
        }

    httplib::Headers in_new = who;
    // Headers is a multimap, so emplace would add a second organisation id beside the old one. The
    // branch id goes too, because it belongs to the shop being left.
    in_new.erase("X-Organization-Id");
    in_new.erase("X-Branch-Id");
    in_new.emplace("X-Organization-Id", id);
    const Answer branches = get("/api/v1/shop/branches", in_new);
    ASSERT_EQ(branches.status, 200) << branches.body;
    ASSERT_EQ(branches.data()["branches"].size(), 1u);
    EXPECT_EQ(branches.data()["branches"][0]["isDefault"], true);

    EXPECT_EQ(post("/api/v1/organizations", shop_body({{"name", "Third Shop"}}), who).status, 201);
    const Answer fourth = post("/api/v1/organizations", shop_body({{"name", "Fourth Shop"}}), who);
    EXPECT_EQ(fourth.status, 409);
    EXPECT_EQ(fourth.error()["code"], "ORG_LIMIT");
}

TEST_F(OrgProfileTest, ProfileSavesNeverDropTheTaxDetailsOrTheTourMark) {
    const httplib::Headers who = owner();
    // The tour mark has to exist before the profile is saved, or there would be nothing for the
    // save to drop.
    ASSERT_EQ(post("/api/v1/organizations/onboarding/tour-dismiss", nlohmann::json::object(), who).status, 200);
    const nlohmann::json before = organization()["settings"];
    const std::string dismissed = before["onboarding"]["tourDismissedAt"];
    ASSERT_TRUE(before["shop"]["taxInvoice"].is_object());

    // The body leaves out taxInvoice and onboarding on purpose. If the save replaced the settings
    // instead of merging them, both would be lost and the comparisons with `before` would fail.
    const Answer saved = send("PATCH", "/api/v1/organizations",
                              nlohmann::json{{"name", "Sharma General Stores"},
                                             {"businessType", "SHOPKEEPER"},
                                             {"shopBusinessTypes", {"GROCERY", "CLOTHING"}},
                                             {"shopCustomBusinessType", nullptr},
                                             {"defaultCompletionDays", 14},
                                             {"settings",
                                              {{"modules", {{"staff", true}, {"shop_udhaar", false}}},
                                               {"shop",
                                                {{"brandName", nullptr},
                                                 {"logoUrl", png_logo(200000)},
                                                 {"sidebarDisplayName", "Sharma"},
                                                 {"sidebarBrandingEnabled", true}}}}}},
                              who);
    // The body is cut short because the logo sent here is 266668 characters of base64, which would
    // swamp the failure message if echoed.
    ASSERT_EQ(saved.status, 200) << saved.body.substr(0, 400);
    const nlohmann::json after = organization();
    EXPECT_EQ(after["name"], "Sharma General Stores");
    // shopSector was not part of the request, and CLOTHING was added to the business types, yet
    // the sector stays GROCERY.
    EXPECT_EQ(after["shopSector"], "GROCERY");
    EXPECT_EQ(after["defaultCompletionDays"], 14);
    EXPECT_EQ(after["settings"]["shop"]["taxInvoice"], before["shop"]["taxInvoice"]);
    EXPECT_EQ(after["settings"]["onboarding"]["tourDismissedAt"], dismissed);
    // The null sent for brandName must remove the key, so neither the old brand nor a null may be
    // left.
    EXPECT_FALSE(after["settings"]["shop"].contains("brandName")) << "a cleared brand stays cleared";
    EXPECT_EQ(after["settings"]["modules"]["shop_udhaar"], false);

    // A second dismissal keeps the first time.
    const Answer again = post("/api/v1/organizations/onboarding/tour-dismiss", nlohmann::json::object(), who);
    EXPECT_EQ(again.data()["settings"]["onboarding"]["tourDismissedAt"], dismissed);
}

TEST_F(OrgProfileTest, OnlySmallImagesAreKeptAsTheLogo) {
    const httplib::Headers who = owner();
    // The demo's own picture (an address on this service) is sent back as it was loaded.
    const nlohmann::json demo_logo = organization()["settings"]["shop"]["logoUrl"];
    ASSERT_TRUE(demo_logo.is_string());
    const Answer unchanged = send("PATCH", "/api/v1/organizations",
                                  nlohmann::json{{"settings", {{"shop", {{"logoUrl", demo_logo}}}}}}, who);
    EXPECT_EQ(unchanged.status, 200) << unchanged.body.substr(0, 200);
    // The first row is one byte over the 200000 that the profile save test gets accepted. The
    // others show that a web address and a non-image data address are refused, while an SVG image
    // is taken.
    const struct {
        std::string logo;
        int status;
    } cases[] = {
        {png_logo(200001), 400},
        {"https://example.com/logo.png", 400},
        {"data:text/html;base64,PGgxPg==", 400},
        {"data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=", 200},
    };
    for (const auto& c : cases) {
        const Answer a = send("PATCH", "/api/v1/organizations",
                              nlohmann::json{{"settings", {{"shop", {{"logoUrl", c.logo}}}}}}, who);
        EXPECT_EQ(a.status, c.status) << c.logo.substr(0, 40) << ": " << a.body.substr(0, 200);
    }
    // The demo's own picture may be sent back unchanged.
    const nlohmann::json shop = organization()["settings"]["shop"];
    // The logo read back is the SVG of the last row, the one row that is accepted, and it has
    // replaced the demo picture.
    EXPECT_EQ(shop["logoUrl"], "data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=");
}

TEST_F(OrgProfileTest, ACashierCannotChangeTheProfile) {
    const Answer a = send("PATCH", "/api/v1/organizations", nlohmann::json{{"name", "Mine Now"}},
                          shop_headers(kCashierEmail, kCashierPassword));
    EXPECT_EQ(a.status, 403);
    // The status alone would not show that nothing was written, so the name is read back as the
    // owner.
    EXPECT_EQ(organization()["name"], "Sharma Stores");
}

TEST_F(OrgProfileTest, OwnProfileAndPasswordChange) {
    const nlohmann::json tokens = sign_in_native(kOwnerEmail, kOwnerPassword);
    const httplib::Headers who = bearer(tokens["accessToken"]);
    // Blanks around the name are trimmed, and an empty phone is stored as null rather than as an
    // empty string.
    const Answer me = send("PATCH", "/api/v1/auth/me", nlohmann::json{{"name", " Rajesh Sharma "}, {"phone", ""}}, who);
    ASSERT_EQ(me.status, 200) << me.body;
    EXPECT_EQ(me.data()["name"], "Rajesh Sharma");
    EXPECT_TRUE(me.data()["phone"].is_null());

    // Neither this refusal nor the next may alter the password, since the accepted change further
    // down still gives the old one as current.
    const Answer wrong = post("/api/v1/auth/change-password",
                              {{"currentPassword", "Nope@2025"}, {"newPassword", "Better@2026"}}, who);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.error()["code"], "INVALID_PASSWORD");
    // The current password is right this time, so the 400 is about the new one, which has no
    // capital letter or symbol.
    const Answer weak = post("/api/v1/auth/change-password",
                             {{"currentPassword", kOwnerPassword}, {"newPassword", "lowercase1"}}, who);
    EXPECT_EQ(weak.status, 400);

    // The native client header is added because the checks below read the replacement tokens from
    // the answer's body.
    httplib::Headers shell = who;
    shell.emplace("X-Kalvendrix-Client", "native");
    const Answer changed = post("/api/v1/auth/change-password",
                                {{"currentPassword", kOwnerPassword}, {"newPassword", "Better@2026"}}, shell);
    ASSERT_EQ(changed.status, 200) << changed.body;
    ASSERT_TRUE(changed.data()["tokens"]["accessToken"].is_string());
    // The change ends the session that made it as well: the new access token works, while the old
    // access token and the old refresh token are both turned away.
    EXPECT_EQ(get("/api/v1/auth/me", bearer(changed.data()["tokens"]["accessToken"])).status, 200);
    EXPECT_EQ(get("/api/v1/auth/me", who).status, 401) << "every other session is signed out";
    EXPECT_NE(post("/api/v1/auth/refresh", {{"refreshToken", tokens["refreshToken"]}}).status, 200);
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", "Better@2026"}}).status, 200);
}


TEST_F(OrgProfileTest, ASecondOrganisationIsRemovedADayAfterTheOwnerAsks) {
    // Not const, because it is replaced after each clock change. The lambdas below capture it by
    // reference and so use the newest sign-in without being rebuilt.
    httplib::Headers who = owner();
    const Answer created = post("/api/v1/organizations", shop_body(), who);
    ASSERT_EQ(created.status, 201) << created.body;
    const std::string id = created.data()["id"];
    const auto entry = [&](const std::string& org) {
        const Answer list = get("/api/v1/organizations/list", who);
        EXPECT_EQ(list.status, 200) << list.body;
        // The defaults turn an answer without data or organizations into an empty list, so the
        // lambda reports "not found" instead of throwing.
        const nlohmann::json rows = list.json.value("data", nlohmann::json::object()).value("organizations", nlohmann::json::array());
        for (const auto& e : rows)
            if (e.value("id", std::string()) == org) return e;
        // A null value means the organisation is not in the owner's list, which is how the end of
        // the test recognises its removal.
        return nlohmann::json();
    };
    // The organisation itself names its deadline too, for the business profile's notice.
    const auto deadline = [&](const std::string& org) {
        httplib::Headers headers = who;
        headers.erase("X-Organization-Id");
        headers.erase("X-Branch-Id");
        headers.emplace("X-Organization-Id", org);
        const Answer a = get("/api/v1/organizations", headers);
        EXPECT_EQ(a.status, 200) << a.body;
        // The "absent" default keeps a missing field apart from a null one: is_null() passes only
        // if the service sends the field with no deadline in it.
        return a.data().value("scheduledDeletionAt", nlohmann::json("absent"));
    };
    EXPECT_TRUE(deadline(id).is_null());
    EXPECT_EQ(entry(kShopId)["canDelete"], false) << "the primary organisation stays";
    EXPECT_EQ(send("DELETE", std::string("/api/v1/organizations/") + kShopId, {}, who).status, 409);
    // The cashier was never added to the new organisation and gets 404, as if it did not exist,
    // rather than 403.
    EXPECT_EQ(send("DELETE", "/api/v1/organizations/" + id, {}, shop_headers(kCashierEmail, kCashierPassword)).status, 404);
    ASSERT_EQ(entry(id)["canDelete"], true);

    // The first request is there to be cancelled. Its deadline must appear alike in the answer,
    // the list and the organisation itself, and cancelling must clear it in the last two.
    const Answer scheduled = send("DELETE", "/api/v1/organizations/" + id, {}, who);
    ASSERT_EQ(scheduled.status, 200) << scheduled.body;
    EXPECT_EQ(scheduled.data()["nextOrganizationId"], kShopId);
    EXPECT_EQ(scheduled.data()["scheduledOrganizationName"], "Gupta Traders");
    EXPECT_EQ(entry(id)["canCancelScheduledDeletion"], true);
    EXPECT_EQ(deadline(id), scheduled.data()["scheduledDeletionAt"]);
    EXPECT_EQ(entry(id)["scheduledDeletionAt"], scheduled.data()["scheduledDeletionAt"]);
    ASSERT_EQ(post("/api/v1/organizations/" + id + "/deletion/cancel", nlohmann::json::object(), who).status, 200);
    EXPECT_TRUE(entry(id)["scheduledDeletionAt"].is_null());
    EXPECT_TRUE(deadline(id).is_null());

    // Asked for again after the cancellation, this request sets the deadline that the clock
    // changes below run up to.
    ASSERT_EQ(send("DELETE", "/api/v1/organizations/" + id, {}, who).status, 200);
    // The clock moves on, so the owner signs in again each time.
    put_settings({{"clockOffsetSec", 23 * 3600}});
    who = owner();
    EXPECT_FALSE(entry(id).is_null()) << "still there before the deadline";
    // The earlier offset of 82800 seconds is an hour short of the day; this one, 86405, is five
    // seconds past it.
    put_settings({{"clockOffsetSec", 24 * 3600 + 5}});
    who = owner();
    EXPECT_TRUE(entry(id).is_null()) << "gone at the deadline";
    // The primary shop must outlive the removal of the second one.
    EXPECT_FALSE(entry(kShopId).is_null());
}

TEST_F(OrgProfileTest, DeletingAnAccountChecksTheNameAndTheSoleOwner) {
    const httplib::Headers owner_tokens = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    // One letter is missing. The same owner would get 409 with the right name, so the 400 shows
    // that the name is checked before ownership.
    EXPECT_EQ(post("/api/v1/user/delete-account", {{"confirmName", "Rajesh Sharm"}}, owner_tokens).status, 400);
    // The blanks around the name are ignored: the request gets past the name check and fails on
    // the sole owner rule.
    const Answer sole = post("/api/v1/user/delete-account", {{"confirmName", " Rajesh Sharma "}}, owner_tokens);
    EXPECT_EQ(sole.status, 409) << "the shop has a cashier and no other owner";

    const httplib::Headers cashier = bearer(sign_in_native(kCashierEmail, kCashierPassword)["accessToken"]);
    const Answer me = get("/api/v1/auth/me", cashier);
    // The name is taken from the service, so the confirmation matches whatever the demo data calls
    // the cashier.
    const std::string name = me.data()["name"];
    ASSERT_EQ(post("/api/v1/user/delete-account", {{"confirmName", name}}, cashier).status, 200);
    // The access token issued before the deletion must stop working at once, and signing in with
    // the old password must fail too.
    EXPECT_EQ(get("/api/v1/auth/me", cashier).status, 401);
    EXPECT_NE(post("/api/v1/auth/login", {{"email", kCashierEmail}, {"password", kCashierPassword}}).status, 200);
    EXPECT_EQ(get("/api/v1/organizations", owner()).status, 200) << "the shop stays";
}

}  // namespace
}  // namespace kx::cloud::testing

namespace kx::cloud::testing {
namespace {

// OrgProfileTest can be used here because all unnamed namespaces inside the same enclosing
// namespace of one source file are one and the same.
TEST_F(OrgProfileTest, TheOwnerDownloadsTheShopAsOneZip) {
    const Answer a = post("/api/v1/user/data-export", nlohmann::json::object(), owner());
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.header("Content-Type"), "application/zip");
    const auto files = unzip(a.body);
    // EXPECT lets the loop report every missing name; the at() calls below would throw on a
    // missing file.
    for (const char* name : {"manifest.json", "inventory.json", "sales.json", "purchases.json", "customers.json",
                             "expenses.json", "staff.json", "books.json"})
        EXPECT_TRUE(files.count(name)) << name;
    const auto manifest = nlohmann::json::parse(files.at("manifest.json"));
    EXPECT_EQ(manifest["organizationId"], kShopId);
    EXPECT_EQ(manifest["organizationName"], "Sharma Stores");
    // The shop's own records, as the shop lists them: its stock rows and its customers.
    const auto inventory = nlohmann::json::parse(files.at("inventory.json"));
    EXPECT_GE(inventory["inventory"].size(), 42u);
    const auto customers = nlohmann::json::parse(files.at("customers.json"));
    bool ravi = false;
    // One match keeps the flag true for the rest of the list, and a customer without a phone field
    // counts as having an empty one.
    for (const auto& c : customers["customers"]) ravi = ravi || c.value("phone", "") == "9876543210";
    EXPECT_TRUE(ravi);
    EXPECT_TRUE(nlohmann::json::parse(files.at("books.json"))["journals"].is_array());
}

TEST_F(OrgProfileTest, OnlyTheOwnerMayExport) {
    const Answer cashier = post("/api/v1/user/data-export", nlohmann::json::object(), shop_headers(kCashierEmail, kCashierPassword));
    EXPECT_EQ(cashier.status, 403);
    EXPECT_EQ(cashier.error()["message"], "Only the organization owner can download the full business export.");
    // Naming the shop without a token gives 401, not the 403 that a signed-in cashier gets.
    httplib::Headers anonymous = {{"X-Organization-Id", kShopId}};
    EXPECT_EQ(post("/api/v1/user/data-export", nlohmann::json::object(), anonymous).status, 401);
}

}  // namespace
}  // namespace kx::cloud::testing

namespace kx::cloud::testing {
namespace {

// The ZIP holds the records of the organisation the owner works in and nothing of any other: an
// owner of another business naming this shop is refused, and the owner's second, new shop exports
// empty lists rather than Sharma Stores' stock and customers.
TEST_F(OrgProfileTest, TheExportHoldsOnlyTheCallersOwnOrganisation) {
    httplib::Headers stranger = bearer(sign_in_native("vikram@kapoorconstructions.example", "Kapoor@2025")["accessToken"]);
    stranger.emplace("X-Organization-Id", kShopId);
    const Answer refused = post("/api/v1/user/data-export", nlohmann::json::object(), stranger);
    EXPECT_EQ(refused.status, 403) << refused.body;
    // The cashier's refusal is also a 403, so the message is what shows that membership failed
    // here and not the role.
    EXPECT_EQ(refused.error()["message"], "Not a member of this organization");

    httplib::Headers in_new = owner();
    const Answer created = post("/api/v1/organizations", shop_body(), in_new);
    ASSERT_EQ(created.status, 201) << created.body;
    const std::string id = created.data()["id"];
    // The creation above was sent under the demo shop's id; from here on the same owner works in
    // the new shop, and the old id must go first or both would be sent.
    in_new.erase("X-Organization-Id");
    in_new.emplace("X-Organization-Id", id);
    const Answer a = post("/api/v1/user/data-export", nlohmann::json::object(), in_new);
    ASSERT_EQ(a.status, 200) << a.body;
    const auto files = unzip(a.body);
    // Stops the test with a clear failure before at() could throw on a missing manifest.
    ASSERT_TRUE(files.count("manifest.json"));
    const auto manifest = nlohmann::json::parse(files.at("manifest.json"));
    EXPECT_EQ(manifest["organizationId"], id);
    EXPECT_EQ(manifest["organizationName"], "Gupta Traders");
    // The same owner's export of the demo shop holds at least 42 stock rows, so an empty list here
    // shows that the export follows the chosen organisation and not the user.
    EXPECT_TRUE(nlohmann::json::parse(files.at("inventory.json"))["inventory"].empty());
    EXPECT_TRUE(nlohmann::json::parse(files.at("customers.json"))["customers"].empty());
    EXPECT_TRUE(nlohmann::json::parse(files.at("sales.json"))["sales"].empty());
}

}  // namespace
}  // namespace kx::cloud::testing
