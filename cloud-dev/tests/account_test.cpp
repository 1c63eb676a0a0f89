/*
 * Runs the account calls end to end over HTTP: registration and its mailed link, password reset,
 * shop invitations, join codes and work order invitations. A test posts a request, takes any token
 * it needs from the captured mail, and then checks both the answer and what a later call sees.
 * Several tests register the same person and expect 201, so each needs a service in which she has
 * no account yet. Refusals are often tried before the success, which shows that a failed attempt
 * does not use up the token or invitation.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using AccountTest = CloudTest;

// The shop invitation and the join code used below admit this address and refuse the owner's. Her
// password also has to pass the rules for new passwords, or registration would not answer 201.
const nlohmann::json kMeena = {{"name", "Meena Joshi"}, {"email", "meena@sharmastores.example"}, {"password", "Meena@2025"}};

TEST_F(AccountTest, RegistrationIsVerifiedByTheMailedLinkOnce) {
    const Answer registered = post("/api/v1/auth/register", kMeena);
    ASSERT_EQ(registered.status, 201) << registered.body;
    EXPECT_EQ(registered.data()["message"], "Check your email to verify your account before logging in.");
    EXPECT_EQ(post("/api/v1/auth/register", kMeena).error()["code"], "EMAIL_EXISTS");

    // Counted after the refused second registration, so a single mail also shows that the
    // duplicate sent nothing.
    const auto mail = mail_to(kMeena["email"]);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0]["kind"], "verify");
    // `rfind` with position 0 can match only at the start, which makes this a prefix check: the
    // link must lead to this service's own origin.
    EXPECT_EQ(mail[0]["link"].get<std::string>().rfind(cloud().origin() + "/verify-email?token=", 0), 0u);
    const std::string token = mail[0]["token"];

    // The password is right here; only the missing verification stops the login. The same request
    // answers 200 once the token has been redeemed.
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kMeena["email"]}, {"password", kMeena["password"]}}).error()["code"],
              "EMAIL_NOT_VERIFIED");
    const Answer verified = post("/api/v1/auth/verify-email", {{"token", token}});
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(verified.data()["email"], kMeena["email"]);
    EXPECT_EQ(post("/api/v1/auth/verify-email", {{"token", token}}).error()["code"], "INVALID_TOKEN");
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kMeena["email"]}, {"password", kMeena["password"]}}).status, 200);
    EXPECT_EQ(post("/api/v1/auth/resend-verification", {{"email", kMeena["email"]}}).error()["code"], "ALREADY_VERIFIED");
}

TEST_F(AccountTest, ResendingIsLimitedPerAddressAndSilentForUnknownOnes) {
    ASSERT_EQ(post("/api/v1/auth/register", kMeena).status, 201);
    EXPECT_EQ(post("/api/v1/auth/resend-verification", {{"email", kMeena["email"]}}).status, 200);
    EXPECT_EQ(post("/api/v1/auth/resend-verification", {{"email", kMeena["email"]}}).status, 200);
    // The third resend is the one refused. Three mails are then in the box: one from the
    // registration and two from the resends that were let through.
    const Answer limited = post("/api/v1/auth/resend-verification", {{"email", kMeena["email"]}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_NE(limited.error()["message"].get<std::string>().find("Too many emails sent to this address"), std::string::npos);
    EXPECT_GT(limited.error()["details"]["retryAfterSec"].get<int>(), 0);
    EXPECT_EQ(mail_to(kMeena["email"]).size(), 3u);

    // An unknown address gets the same status as a known one, so the answer does not tell whether
    // an account exists. Only the empty mailbox shows the difference.
    const Answer unknown = post("/api/v1/auth/resend-verification", {{"email", "nobody@example.com"}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_TRUE(mail_to("nobody@example.com").empty());
}

TEST_F(AccountTest, APasswordResetReplacesThePasswordAndEndsOldSessions) {
    // Signed in before the reset, so that there is an older session whose access token can be
    // tried afterwards.
    const auto before = sign_in_native(kOwnerEmail, kOwnerPassword);
    const Answer asked = post("/api/v1/auth/forgot-password", {{"email", kOwnerEmail}});
    EXPECT_EQ(asked.data()["message"], "If the email exists, a reset link has been sent.");
    // The whole bodies are compared, since a difference in any field would reveal which addresses
    // have accounts.
    EXPECT_EQ(post("/api/v1/auth/forgot-password", {{"email", "nobody@example.com"}}).body, asked.body);
    EXPECT_TRUE(mail_to("nobody@example.com").empty());
    const std::string token = mail_to(kOwnerEmail).at(0)["token"];

    // A refused password must leave the token usable: the same token succeeds a few lines below.
    // "weakpassword" is long enough but has no capital, digit or sign, and the capital is the
    // first issue reported.
    const Answer weak = post("/api/v1/auth/reset-password", {{"token", token}, {"password", "weakpassword"}});
    EXPECT_EQ(weak.error()["details"][0]["message"], "Password must include an uppercase letter");
    EXPECT_EQ(post("/api/v1/auth/reset-password", {{"token", "made-up"}, {"password", "Fresh@2026"}}).error()["code"],
              "INVALID_TOKEN");
    ASSERT_EQ(post("/api/v1/auth/reset-password", {{"token", token}, {"password", "Fresh@2026"}}).status, 200);
    // The new password is a valid one, so the refusal can only come from the token having been
    // spent.
    EXPECT_EQ(post("/api/v1/auth/reset-password", {{"token", token}, {"password", "Fresh@2027"}}).error()["code"],
              "INVALID_TOKEN");

    // The old access token is refused at once, without waiting for it to expire.
    EXPECT_EQ(get("/api/v1/auth/me", bearer(before["accessToken"])).status, 401);
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", kOwnerPassword}}).status, 401);
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", kOwnerEmail}, {"password", "Fresh@2026"}}).status, 200);
}

TEST_F(AccountTest, AnInvitationIsAcceptedOnlyByItsAddress) {
    const std::string path = "/api/v1/invite/sharma-stores-meena-invitation/accept";
    const Answer read = get(path);
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.data()["organizationName"], "Sharma Stores");
    EXPECT_EQ(read.data()["purpose"], "staff_login");
    EXPECT_EQ(read.data()["isShop"], true);
    EXPECT_EQ(get("/api/v1/invite/not-a-token/accept").error()["message"], "Invalid or expired invitation");

    // Reading an invitation needs no login, but accepting it does. Neither this refusal nor the
    // owner's below uses it up, as Meena's later acceptance shows.
    const Answer anonymous = post(path, nlohmann::json::object());
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.error()["message"], "Please log in to accept this invitation");
    const auto owner = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    EXPECT_EQ(post(path, nlohmann::json::object(), owner).error()["message"],
              "This invitation was sent to a different email address");

    ASSERT_EQ(post("/api/v1/auth/register", kMeena).status, 201);
    // Login is refused until the address is verified, so this step has to come before the sign-in
    // on the next line.
    post("/api/v1/auth/verify-email", {{"token", mail_to(kMeena["email"]).at(0)["token"]}});
    const auto meena = bearer(sign_in_native(kMeena["email"], kMeena["password"])["accessToken"]);
    const Answer joined = post(path, nlohmann::json::object(), meena);
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(joined.data()["organization"]["id"], kShopId);
    EXPECT_EQ(joined.data()["landingPath"], "/shop/invoices/new");
    const Answer list = get("/api/v1/organizations/list", meena);
    EXPECT_EQ(list.data()["organizations"][0]["linkedStaff"]["name"], "Meena Joshi");
    EXPECT_EQ(get(path).status, 404);  // used up
}

TEST_F(AccountTest, AJoinCodePreviewsTheShopAndJoinsTheMatchingLogin) {
    // The code is given in lower case with a hyphen here and in capitals with a space further
    // down, and both find the same shop. A code with another last character finds none.
    EXPECT_EQ(get("/api/v1/join/preview?code=shrm-7k2q").data()["organizationName"], "Sharma Stores");
    EXPECT_EQ(get("/api/v1/join/preview?code=SHRM7K2X").status, 404);

    const auto owner = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    EXPECT_EQ(post("/api/v1/join/redeem", nlohmann::json::object(), owner).error()["message"],
              "Enter your join code or paste your invitation link.");
    // The code is valid but meant for another login, so the owner gets 403 where an unknown code
    // gets 404.
    EXPECT_EQ(post("/api/v1/join/redeem", {{"joinCode", "SHRM 7K2Q"}}, owner).status, 403);

    ASSERT_EQ(post("/api/v1/auth/register", kMeena).status, 201);
    post("/api/v1/auth/verify-email", {{"token", mail_to(kMeena["email"]).at(0)["token"]}});
    const auto meena = bearer(sign_in_native(kMeena["email"], kMeena["password"])["accessToken"]);
    const Answer joined = post("/api/v1/join/redeem", {{"joinCode", "SHRM 7K2Q"}}, meena);
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(joined.data()["member"]["organizationId"], kShopId);
    const Answer branches = get("/api/v1/shop/branches?config=1", meena);
    // The new member is tied to a branch other than the main one. A null would also differ from
    // the main branch, so the next line makes sure that a branch is really named.
    EXPECT_NE(branches.data()["lockedBranchId"], kMainBranchId);
    EXPECT_TRUE(branches.data()["lockedBranchId"].is_string());
}

TEST_F(AccountTest, AWorkOrderInvitationWaitsForTheOwnerOrAdmitsAtOnce) {
    // Two invitations to the same project: this one leaves a request for approval, the other
    // admits its user directly.
    const std::string pending = "/api/v1/project-invite/kapoor-hall-partner-invite/accept";
    const std::string direct = "/api/v1/project-invite/kapoor-hall-direct-invite/accept";
    const Answer read = get(pending);
    ASSERT_EQ(read.status, 200) << read.body;
    // Comparing the whole object also fails if the page, which is open to anyone with the link,
    // starts to return further fields.
    EXPECT_EQ(read.data(), nlohmann::json({{"projectName", "Sector 21 Community Hall"},
                                           {"workOrderNumber", "WO-2025-014"},
                                           {"organizationName", "Kapoor Constructions"}}));
    EXPECT_EQ(get("/api/v1/project-invite/not-a-token/accept").status, 404);
    EXPECT_EQ(post(pending, nlohmann::json::object()).status, 401);

    const auto owner = bearer(sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"]);
    const Answer asked = post(pending, nlohmann::json::object(), owner);
    ASSERT_EQ(asked.status, 200) << asked.body;
    EXPECT_EQ(asked.data()["status"], "PENDING");
    const std::string project = asked.data()["project"]["id"];
    // Asking again, even through the invitation that admits at once, answers the request as it stands.
    EXPECT_EQ(post(direct, nlohmann::json::object(), owner).data()["status"], "PENDING");

    // A second account is needed because the owner already has a pending request, which the direct
    // invitation would only repeat.
    const auto cashier = bearer(sign_in_native(kCashierEmail, kCashierPassword)["accessToken"]);
    const Answer joined = post(direct, nlohmann::json::object(), cashier);
    EXPECT_EQ(joined.data()["status"], "ACTIVE");
    EXPECT_EQ(joined.data()["project"]["id"], project);
}

}  // namespace
}  // namespace kx::cloud::testing
