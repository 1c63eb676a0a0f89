#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using BrandAssetsTest = CloudTest;

constexpr const char* kLogoPath = "/brand/sharma-stores-logo.png";

TEST_F(BrandAssetsTest, TheDemoShopsLogoIsNamedByThisServicesAddressAndServedToAnyPage) {
    const std::string token = sign_in_native(kOwnerEmail, kOwnerPassword)["accessToken"];
    const Answer me = get("/api/v1/auth/me", bearer(token));
    ASSERT_EQ(me.status, 200) << me.body;
    const auto& shop = me.data()["organizationMembers"][0]["organization"]["orgSettings"]["shop"];
    EXPECT_EQ(shop["logoUrl"], cloud().origin() + kLogoPath);

    // A canvas may read the image back only with a CORS answer: one header, for every origin,
    // the shell's page included, and no credentials with the wildcard.
    for (const std::string origin : {std::string(kPageOrigin), std::string("https://elsewhere.example"), std::string()}) {
        httplib::Headers headers;
        if (!origin.empty()) headers.emplace("Origin", origin);
        const Answer logo = get(kLogoPath, headers);
        ASSERT_EQ(logo.status, 200) << origin;
        EXPECT_EQ(logo.header("Content-Type"), "image/png");
        EXPECT_EQ(logo.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(logo.headers.count("Access-Control-Allow-Origin"), 1u) << origin;
        EXPECT_EQ(logo.header("Access-Control-Allow-Origin"), "*") << origin;
        EXPECT_EQ(logo.headers.count("Access-Control-Allow-Credentials"), 0u) << origin;
    }
    // Other answers to the page keep their own origin and credentials.
    const Answer api = get("/api/v1/auth/me", {{"Authorization", "Bearer " + token}, {"Origin", kPageOrigin}});
    EXPECT_EQ(api.header("Access-Control-Allow-Origin"), kPageOrigin);
    EXPECT_EQ(api.header("Access-Control-Allow-Credentials"), "true");
}

}  // namespace
}  // namespace kx::cloud::testing
