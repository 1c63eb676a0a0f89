/*
 * Checks the updater's decisions that need no server or files: which release is newer, how an
 * endpoint address is filled in, and what a feed answer means. Each test feeds plain values to one
 * function, mostly from a table of cases. The answer test builds on the version rules, because an
 * offer that is not newer than the running version reads as no offer.
 */
#include <gtest/gtest.h>

#include "platform/updater/update_endpoint.hpp"
#include "platform/updater/update_feed.hpp"
#include "platform/updater/update_version.hpp"

namespace kx::platform::updater {
namespace {

TEST(ReleaseTexts, CompareNumberByNumberAndIgnoreWhatFollows) {
    struct Case {
        const char* a;
        const char* b;
        // The sign expected for a against b: -1 when a is older, 0 when they rank the same, 1 when
        // a is newer.
        int order;
    };
    // 1.0.10 ranks above 1.0.9 because 10 is greater than 9, although plain text order would say
    // the opposite. A leading v or V and a suffix such as -beta do not count. With fewer than
    // three numbers the text order decides, so 1.0 comes before 1.0.0 as its prefix.
    const Case cases[] = {
        {"1.0.2", "1.0.3", -1},       {"1.0.10", "1.0.9", 1},   {"v1.2.0-beta", "1.2.0", 0},
        {"V2.0.0", "v2.0.0", 0},      {"1.2.0+build7", "1.2.0", 0}, {"2.0.0", "10.0.0", -1},
        {"1.0", "1.0.0", -1},  // not a release number: compared as texts
        {"abc", "abc", 0},            {"1.0.2", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_release_texts(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the two sides must flip the sign, so the result does not depend on the order of
        // the arguments.
        EXPECT_EQ(compare_release_texts(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
    EXPECT_FALSE(parse_release_number("1.2"));
    EXPECT_FALSE(parse_release_number("x1.2.3"));
    // A part too large for the number type is rejected rather than wrapped to a small value.
    EXPECT_FALSE(parse_release_number("1.2.99999999999999999999999"));
}

TEST(UpdateEndpoint, FillsThisBuildIntoTheTemplate) {
    BuildIdentity build = this_build("1.0.2");
    EXPECT_EQ(build.target, "linux");
    auto filled = fill_endpoint("https://www.kalvendrix.example/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}", build);
    ASSERT_TRUE(filled) << filled.error();
    EXPECT_EQ(*filled, "https://www.kalvendrix.example/api/desktop-updates/linux/" + build.arch + "/1.0.2");

    // A value never becomes more than one path segment.
    auto odd = fill_endpoint("https://u.example/{{current_version}}/{{current_version}}", {"linux", "x86_64", "1/../2"});
    // The slashes in 1/../2 turn into %2F while the dots stay, giving 1%2F..%2F2. The placeholder
    // stands twice in the template and both are filled.
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, "https://u.example/1%2F..%2F2/1%2F..%2F2");

    // The third template becomes just "linux", which has no scheme, and the last has the right
    // scheme but an empty host.
    for (const char* refused : {"http://u.example/{{target}}", "file:///tmp/{{target}}", "{{target}}", "https:///x"}) {
        EXPECT_FALSE(fill_endpoint(refused, build)) << refused;
    }
}

TEST(UpdateAnswer, ReadsOffersAndRefusesBadAnswers) {
    const std::string offer =
        R"({"version":"1.0.3","url":"https://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s","notes":"Fixes","pubDate":"2024-05-01"})";
    struct Case {
        const char* name;
        unsigned status;
        std::string body;
        enum { None, Offer, Refused } outcome;
    };
    // The cases separate three outcomes: an offer, no offer, and an answer that must not be used.
    // The fields may stand at the top level or inside a "data" envelope, where null means no
    // offer. A missing signature, an http download or notes of the wrong type spoil the whole
    // answer.
    const Case cases[] = {
        {"no content", 204, "", Case::None},
        {"offer", 200, offer, Case::Offer},
        {"offer in the envelope", 200, R"({"data":)" + offer + "}", Case::Offer},
        {"empty envelope", 200, R"({"data":null})", Case::None},
        {"same version", 200, R"({"version":"v1.0.2","url":"https://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s"})", Case::None},
        {"older version", 200, R"({"version":"1.0.1","url":"https://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s"})", Case::None},
        {"server error", 500, "{}", Case::Refused},
        {"not JSON", 200, "<html>", Case::Refused},
        {"no signature", 200, R"({"version":"1.0.3","url":"https://u.example/b","manifest":"m","manifestSignature":"s"})",
         Case::Refused},
        {"no signed manifest", 200, R"({"version":"1.0.3","url":"https://u.example/b","signature":"c2ln"})", Case::Refused},
        {"plain http download", 200, R"({"version":"1.0.3","url":"http://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s"})", Case::Refused},
        {"version not a number", 200, R"({"version":"next","url":"https://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s"})", Case::Refused},
        {"notes not a text", 200, R"({"version":"1.0.3","url":"https://u.example/b","signature":"c2ln","manifest":"m","manifestSignature":"s","notes":1})", Case::Refused},
    };
    for (const Case& c : cases) {
        auto read = read_update_answer(c.status, c.body, "1.0.2");
        // The outer result tells whether the answer was acceptable and the optional inside it
        // whether there is an offer, so both levels are checked.
        switch (c.outcome) {
            case Case::None:
                ASSERT_TRUE(read) << c.name << ": " << read.error();
                EXPECT_FALSE(read->has_value()) << c.name;
                break;
            case Case::Offer:
                ASSERT_TRUE(read) << c.name << ": " << read.error();
                ASSERT_TRUE(read->has_value()) << c.name;
                EXPECT_EQ((*read)->version, "1.0.3");
                EXPECT_EQ((*read)->notes, "Fixes");
                // The running version is not part of the feed answer; the caller passes it in for
                // the JSON.
                EXPECT_EQ((*read)->to_json("1.0.2")["currentVersion"], "1.0.2");
                break;
            case Case::Refused:
                EXPECT_FALSE(read) << c.name;
                break;
        }
    }
}

}  // namespace
}  // namespace kx::platform::updater
