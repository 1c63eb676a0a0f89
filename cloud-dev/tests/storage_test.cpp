/*
 * Measures a shop's cloud storage over HTTP and checks who may ask for it. Reading usage answers a
 * kept measurement, while a POST to recompute measures anew and replaces it. The first test pushes
 * a bill of known size between two measurements to tell these apart; the second sends the same
 * requests as a branch cashier, without a token and as a member of another organisation.
 */
#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using StorageTest = CloudTest;

constexpr const char* kUsagePath = "/api/v1/storage/usage";
constexpr const char* kRecomputePath = "/api/v1/storage/recompute";

httplib::Headers in_shop(const std::string& access_token) {
    return {{"Authorization", "Bearer " + access_token}, {"X-Organization-Id", kShopId}};
}

// The id serves both as the row's identifier and as the payload's clientId. The note has no other
// purpose than to give the bill a size the test can choose.
nlohmann::json sale(const std::string& id, const std::string& note) {
    return {{"id", id},
            {"kind", "sale.create"},
            {"payload", {{"clientId", id}, {"items", nlohmann::json::array()}, {"notes", note}}}};
}

TEST_F(StorageTest, FiguresAreKeptUntilRecomputedAndThenMeasureTheStoredShopData) {
    const std::string owner = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];

    const Answer first = get(kUsagePath, in_shop(owner));
    ASSERT_EQ(first.status, 200) << first.body;
    const nlohmann::json& before = first.data();
    EXPECT_EQ(before["quotaBytes"], 512LL * 1024 * 1024);
    EXPECT_EQ(before["usedBytes"], before["dataBytes"].get<int64_t>() + before["fileBytes"].get<int64_t>());
    EXPECT_EQ(before["fileBytes"], 0);
    EXPECT_TRUE(before["lastMeasuredAt"].is_string());
    EXPECT_TRUE(before["lastCloudBackupAt"].is_null());
    ASSERT_TRUE(before["byCategory"].is_array());

    // The note is 2000 one-byte characters, which sets the least growth the new measurement must
    // show.
    const Answer pushed = post("/api/v1/sync/push",
                               {{"deviceId", nullptr},
                                {"items", {sale("7d7f2a54-0c5e-4c1b-9a51-5d1c2b1c0001", std::string(2000, 'x'))}}},
                               in_shop(owner));
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    // A push can answer 200 while refusing single rows, so the row's own status is checked too.
    ASSERT_EQ(pushed.data()["results"][0]["status"], "applied") << pushed.body;

    // Reading again answers the kept measurement; the new bill counts once measured anew.
    EXPECT_EQ(get(kUsagePath, in_shop(owner)).data(), before);
    const Answer measured = post(kRecomputePath, nlohmann::json::object(), in_shop(owner));
    ASSERT_EQ(measured.status, 200) << measured.body;
    const nlohmann::json& after = measured.data();
    EXPECT_GT(after["dataBytes"].get<int64_t>(), before["dataBytes"].get<int64_t>() + 2000);
    // No files are stored, so the total equals the shop data alone.
    EXPECT_EQ(after["usedBytes"], after["dataBytes"]);
    ASSERT_EQ(after["byCategory"].size(), 1u);
    EXPECT_EQ(after["byCategory"][0]["category"], "shop-data");
    EXPECT_GE(after["byCategory"][0]["count"].get<int64_t>(), 1);
    EXPECT_EQ(after["byCategory"][0]["bytes"], after["dataBytes"]);
    // These times are ISO text, which sorts in time order. Equality is allowed because both
    // measurements may fall on the same instant.
    EXPECT_GE(after["lastMeasuredAt"].get<std::string>(), before["lastMeasuredAt"].get<std::string>());
    EXPECT_EQ(get(kUsagePath, in_shop(owner)).data(), after);
}

TEST_F(StorageTest, AnyMemberReadsTheWholeOrganisationsFiguresAndOthersAreRefused) {
    const std::string cashier = sign_in_native(kCashierEmail, kCashierPassword)["accessToken"];
    // A cashier held to one branch still sees the organisation's storage, whatever branch is sent.
    httplib::Headers headers = in_shop(cashier);
    headers.emplace("X-Branch-Id", "all");
    const Answer read = get(kUsagePath, headers);
    EXPECT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(post(kRecomputePath, nlohmann::json::object(), headers).status, 200);

    // Without a token nobody is identified, hence 401. The outsider below has a valid sign-in but
    // no membership in this shop, hence 403.
    EXPECT_EQ(get(kUsagePath, {{"X-Organization-Id", kShopId}}).status, 401);
    const std::string outsider = sign_in_native("vikram@kapoorconstructions.example", "Kapoor@2025")["accessToken"];
    const Answer refused = post(kRecomputePath, nlohmann::json::object(), in_shop(outsider));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error()["code"], "FORBIDDEN");
}

}  // namespace
}  // namespace kx::cloud::testing
