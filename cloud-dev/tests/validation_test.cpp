/*
 * Checks how request bodies are turned into values or into a list of issues. Readers such as
 * email() and text() note problems on the BodyReader without throwing, and finish() then raises a
 * single ApiFailure that carries them in its details. The tests run readers through issues_of and
 * compare the issues found. The last test covers the step from raw text to JSON object.
 */
#include <gtest/gtest.h>

#include "reply.hpp"
#include "validation.hpp"

namespace kx::cloud {
namespace {

// Runs the readers, then finish(), and returns the issues, or an empty array when the body is
// accepted. The readers run outside the try block, so one that throws by itself fails the test and
// is not mistaken for an issue.
nlohmann::json issues_of(const std::function<void(BodyReader&)>& read, const nlohmann::json& body) {
    BodyReader reader(body);
    read(reader);
    try {
        reader.finish();
    } catch (const ApiFailure& f) {
        EXPECT_EQ(f.status, 400);
        EXPECT_EQ(f.code, "VALIDATION_ERROR");
        return f.details;
    }
    return nlohmann::json::array();
}

TEST(BodyReaderTest, EmailIssuesHaveTheShapeThePagesRead) {
    const auto read = [](BodyReader& r) { r.email(); };
    // Each row lists only the keys that matter, and the loop compares just those. A blank address
    // counts as too short, not as badly formed, so trimming comes first. The long one has 150 + 12
    // = 162 characters.
    const struct {
        nlohmann::json body;
        nlohmann::json issue;  // null: no issue
    } cases[] = {
        {nlohmann::json::object(),
         {{"path", {"email"}}, {"code", "invalid_type"}, {"expected", "string"}, {"received", "undefined"}}},
        {{{"email", nullptr}},
         {{"path", {"email"}}, {"code", "invalid_type"}, {"expected", "string"}, {"received", "null"}}},
        {{{"email", 5}}, {{"path", {"email"}}, {"code", "invalid_type"}, {"received", "number"}}},
        {{{"email", "nope"}}, {{"path", {"email"}}, {"code", "invalid_format"}, {"format", "email"}}},
        {{{"email", "   "}}, {{"path", {"email"}}, {"code", "too_small"}, {"origin", "string"}}},
        {{{"email", std::string(150, 'a') + "@example.com"}}, {{"path", {"email"}}, {"code", "too_big"}}},
        {{{"email", "  Owner@Shop.Example "}}, nullptr},
    };
    for (const auto& c : cases) {
        const auto issues = issues_of(read, c.body);
        if (c.issue.is_null()) {
            EXPECT_TRUE(issues.empty()) << c.body;
            continue;
        }
        ASSERT_EQ(issues.size(), 1u) << c.body;
        for (auto& [key, value] : c.issue.items()) EXPECT_EQ(issues[0][key], value) << c.body << " " << key;
        EXPECT_TRUE(issues[0]["message"].is_string());
    }
    const nlohmann::json body = {{"email", "  Owner@Shop.Example "}};
    // Besides passing validation, the address comes back trimmed and in lower case.
    BodyReader reader(body);
    EXPECT_EQ(reader.email(), "owner@shop.example");
}

TEST(BodyReaderTest, NewPasswordsFollowTheAccountRules) {
    // Each refused password breaks exactly one rule, which is why a single issue is expected:
    // "Ab1" has both letter cases and a digit and is only too short.
    const struct {
        const char* password;
        const char* message;  // empty: accepted
    } cases[] = {
        {"Ab1", "Password must be at least 8 characters"},
        {"Good Pass1", "Password cannot contain spaces"},
        {"ALLUPPER1", "Password must include a lowercase letter"},
        {"alllower1", "Password must include an uppercase letter"},
        {"NoDigitsHere", "Password must include a number"},
        {"Sharma@2025", ""},
    };
    for (const auto& c : cases) {
        const auto issues = issues_of([](BodyReader& r) { r.new_password(); }, {{"password", c.password}});
        // An empty message marks a password that must be accepted.
        if (!*c.message) {
            EXPECT_TRUE(issues.empty()) << c.password;
        } else {
            ASSERT_EQ(issues.size(), 1u) << c.password;
            EXPECT_EQ(issues[0]["message"], c.message);
        }
    }
    // 129 letters "a" also lack a capital and a digit, yet the first issue must be the length.
    const auto too_long = issues_of([](BodyReader& r) { r.new_password(); }, {{"password", std::string(129, 'a')}});
    EXPECT_EQ(too_long[0]["code"], "too_big");
}

TEST(BodyReaderTest, EveryIssueIsReportedAtOnceAndLengthsCountCharacters) {
    // The rupee sign is one character but three bytes in UTF-8. Counted in bytes it would pass the
    // minimum of 2; counted in characters it is too small. Issues keep the order of the reads, so
    // index 2 belongs to "probe".
    const auto issues = issues_of(
        [](BodyReader& r) {
            r.text("name", {.min = 2, .max = 3});
            r.email();
            r.flag("probe");
        },
        {{"name", "₹"}, {"probe", "yes"}});
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(issues[0]["code"], "too_small");
    EXPECT_EQ(issues[0]["minimum"], 2);
    EXPECT_EQ(issues[2]["path"], nlohmann::json({"probe"}));
    EXPECT_EQ(issues[2]["received"], "string");
    // Three characters, nine bytes: within the maximum of 3 only when characters are counted.
    EXPECT_TRUE(issues_of([](BodyReader& r) { r.text("name", {.min = 2, .max = 3}); }, {{"name", "₹₹₹"}}).empty());
}

TEST(ParseJsonObjectTest, OnlyAnObjectIsABody) {
    // Empty text is accepted as an object without fields, so a missing body later shows up as
    // missing fields.
    EXPECT_EQ(parse_json_object(""), nlohmann::json::object());
    EXPECT_EQ(parse_json_object(R"({"a":1})")["a"], 1);
    try {
        parse_json_object("[1]");
        FAIL();
    } catch (const ApiFailure& f) {
        EXPECT_EQ(f.code, "VALIDATION_ERROR");
        EXPECT_EQ(f.details[0]["expected"], "object");
        EXPECT_EQ(f.details[0]["received"], "array");
    }
    try {
        // Text that does not parse gets its own message, unlike valid JSON of the wrong type.
        parse_json_object("{\"a\":");
        FAIL();
    } catch (const ApiFailure& f) {
        EXPECT_EQ(f.status, 400);
        EXPECT_EQ(f.message, "Invalid JSON body");
    }
}

}  // namespace
}  // namespace kx::cloud
