/*
 * Checks the secrets module against fixed values and properties: authenticator codes, base32,
 * password hashes, random tokens and SHA-256. Results that can fail come back as optionals, so the
 * tests either assert them first or compare through a fallback value.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "secrets.hpp"

namespace kx::cloud {
namespace {

class SecretsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the module is initialised before any test
    // uses it.
    static void SetUpTestSuite() { ASSERT_TRUE(secrets::initialise()); }
};

// The published RFC 6238 SHA-1 vectors, cut to six digits.
TEST_F(SecretsTest, AuthenticatorCodesMatchThePublishedVectors) {
    const std::string secret = secrets::base32_encode("12345678901234567890");
    EXPECT_EQ(secret, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    // Codes are strings because leading zeros count. The times 1111111109 and 1111111111 lie on
    // either side of a 30-second boundary, and 20000000000 does not fit in 32 bits.
    const struct {
        int64_t time;
        const char* code;
    } cases[] = {{59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
                 {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"}};
    for (const auto& c : cases) EXPECT_EQ(secrets::totp_code(secret, c.time).value_or(""), c.code) << c.time;
}

TEST_F(SecretsTest, AuthenticatorCodesAreAcceptedOneStepEitherSideOnly) {
    const std::string secret = secrets::random_totp_secret();
    // This time is 20 seconds into its 30-second step, so ±30 lands in the neighbouring steps and
    // +90 lands three steps on.
    const int64_t t = 1700000000;
    const std::string code = *secrets::totp_code(secret, t);
    EXPECT_TRUE(secrets::totp_matches(secret, code, t));
    EXPECT_TRUE(secrets::totp_matches(secret, code, t + 30));
    EXPECT_TRUE(secrets::totp_matches(secret, code, t - 30));
    EXPECT_FALSE(secrets::totp_matches(secret, code, t + 90));
    EXPECT_FALSE(secrets::totp_matches(secret, code.substr(0, 5), t));
    EXPECT_FALSE(secrets::totp_code("not base32!", t).has_value());
}

TEST_F(SecretsTest, Base32RoundTripsAndRefusesForeignLetters) {
    // The lengths cover no bytes, a partial group and a full group of five. The last string needs
    // its explicit length because it starts with a zero byte, and "?" keeps a failed decode apart
    // from a valid empty result.
    for (std::string bytes : {std::string(""), std::string("f"), std::string("fooba"), std::string("\x00\xff\x10", 3)})
        EXPECT_EQ(secrets::base32_decode(secrets::base32_encode(bytes)).value_or("?"), bytes);
    EXPECT_FALSE(secrets::base32_decode("MZXW6===1").has_value());
}

TEST_F(SecretsTest, PasswordsAreSaltedAndChecked) {
    const auto first = secrets::hash_password("Sharma@2025");
    const auto second = secrets::hash_password("Sharma@2025");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("Sharma@2025"), std::string::npos);
    EXPECT_TRUE(secrets::verify_password(*first, "Sharma@2025"));
    EXPECT_FALSE(secrets::verify_password(*first, "sharma@2025"));
    // Text that is no hash gives a plain false, the same as a wrong password.
    EXPECT_FALSE(secrets::verify_password("not a hash", "Sharma@2025"));
}

TEST_F(SecretsTest, TokensAndIdentifiersAreRandomAndWellFormed) {
    std::set<std::string> seen;
    const std::regex token(R"([A-Za-z0-9_-]{43})");
    const std::regex uuid(R"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");
    for (int i = 0; i < 50; ++i) {
        const auto t = secrets::random_token();
        const auto u = secrets::random_uuid();
        EXPECT_TRUE(std::regex_match(t, token)) << t;
        EXPECT_TRUE(std::regex_match(u, uuid)) << u;
        seen.insert(t);
        seen.insert(u);
    }
    // 50 rounds of two values make 100 entries only if none repeats.
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(secrets::sha256_hex("abc"), "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");
}

}  // namespace
}  // namespace kx::cloud
