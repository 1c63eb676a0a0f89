/*
 * Checks over HTTP which branches a member may see and work in. The chosen branch travels in the
 * X-Branch-Id header, which in_shop puts on a signed-in member's requests. Reading the
 * configuration reports the member's lock and succeeds whatever the header says, while a call that
 * works inside a branch is refused when the header does not fit the member. The owner stands for a
 * member free to move, the cashier for one held to the main branch.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using BranchTest = CloudTest;

constexpr const char* kStationBranchId = "dc08c72c-c4d2-4cf7-802a-9e5e2746c697";

// An empty branch leaves X-Branch-Id out altogether instead of sending a blank one, so the default
// argument gives a request that names no branch.
httplib::Headers in_shop(const std::string& access_token, const std::string& branch = "") {
    httplib::Headers headers = {{"Authorization", "Bearer " + access_token}, {"X-Organization-Id", kShopId}};
    if (!branch.empty()) headers.emplace("X-Branch-Id", branch);
    return headers;
}

TEST_F(BranchTest, TheConfigurationTellsEachMemberTheirBranches) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const Answer full = get("/api/v1/shop/branches?config=1", in_shop(owner));
    ASSERT_EQ(full.status, 200) << full.body;
    EXPECT_EQ(full.data()["branches"].size(), 2u);
    EXPECT_EQ(full.data()["branches"][0]["code"], "main");
    EXPECT_EQ(full.data()["branches"][0]["isDefault"], true);
    EXPECT_TRUE(full.data()["lockedBranchId"].is_null());
    EXPECT_EQ(full.data()["canViewAllBranches"], true);
    EXPECT_EQ(full.data()["settings"]["enabled"], true);
    // The plain list (the transfer dialog's) carries no settings.
    EXPECT_FALSE(get("/api/v1/shop/branches", in_shop(owner)).data().contains("settings"));

    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const Answer held = get("/api/v1/shop/branches?config=1", in_shop(cashier));
    ASSERT_EQ(held.status, 200) << held.body;
    EXPECT_EQ(held.data()["lockedBranchId"], kMainBranchId);
    EXPECT_EQ(held.data()["canViewAllBranches"], false);
}

TEST_F(BranchTest, TheConfigurationIsReadWhateverBranchThePageStillHolds) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    // The all-branches view, a real branch the cashier is not assigned to, and an unknown ID. A
    // page needs this answer to learn its lock, so a stale choice must not block it.
    for (const char* left_active : {"all", kStationBranchId, "a-branch-since-removed"}) {
        const Answer a = get("/api/v1/shop/branches?config=1", in_shop(cashier, left_active));
        EXPECT_EQ(a.status, 200) << left_active << ": " << a.body;
        EXPECT_EQ(a.data()["lockedBranchId"], kMainBranchId) << left_active;
    }
}

TEST_F(BranchTest, AMemberHeldToABranchWorksOnlyInIt) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const struct {
        const std::string* token;
        const char* branch;
        int status;
        const char* code;
        const char* message;
    } cases[] = {
        {&cashier, "all", 403, "BRANCH_NOT_ALLOWED", "All branches view is not allowed."},
        {&cashier, kStationBranchId, 403, "BRANCH_NOT_ALLOWED", "You are assigned to a different branch."},
        {&cashier, "no-such-branch", 400, "INVALID_BRANCH", "Branch not found"},
        {&cashier, kMainBranchId, 200, nullptr, nullptr},
        {&cashier, "", 200, nullptr, nullptr},
        {&owner, "all", 200, nullptr, nullptr},
        {&owner, kStationBranchId, 200, nullptr, nullptr},
    };
    // Any call that works in a branch goes through the same check; the books status is one.
    for (const auto& c : cases) {
        const Answer a = get("/api/v1/books/status", in_shop(*c.token, c.branch));
        EXPECT_EQ(a.status, c.status) << c.branch << ": " << a.body;
        // Rows that expect success hold null here. Comparing JSON with a null char pointer would
        // build a string from null, so the error fields are read for refusals only.
        if (c.code) {
            EXPECT_EQ(a.error()["code"], c.code) << c.branch;
            EXPECT_EQ(a.error()["message"], c.message) << c.branch;
        }
    }
}

}  // namespace
}  // namespace kx::cloud::testing
