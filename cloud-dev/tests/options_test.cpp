/*
 * These tests feed argument lists to parse_options and check either the filled Options or the
 * exact error text. A small helper supplies fixed fallback paths, so a test can tell a default
 * from a given value.
 */
#include <gtest/gtest.h>

#include "options.hpp"

namespace kx::cloud {
namespace {

Result<Options> parse(std::vector<std::string> args) { return parse_options(args, "/web/out", "/seed.json"); }

TEST(OptionsTest, TheCommandLineGivesAddressDataAndControls) {
    auto o = parse({"--listen", "127.0.0.2:8443", "--data", "/tmp/d", "--test-controls"});
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->host, "127.0.0.2");
    EXPECT_EQ(o->port, 8443);
    EXPECT_EQ(o->data_dir, "/tmp/d");
    EXPECT_EQ(o->web_dir, "/web/out");
    EXPECT_EQ(o->seed_file, "/seed.json");
    EXPECT_TRUE(o->test_controls);

    // The brackets around an IPv6 host are dropped, port 0 is accepted as the lowest value, and
    // --web replaces the fallback.
    auto v6 = parse({"--data", "d", "--listen", "[::1]:0", "--web", "/w"});
    ASSERT_TRUE(v6) << v6.error();
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 0);
    EXPECT_EQ(v6->web_dir, "/w");
    EXPECT_FALSE(v6->test_controls);
}

TEST(OptionsTest, BadCommandLinesNameTheProblem) {
    // Each row has one fault: 70000 is above 65535, 8x has a letter after the digit, and a final
    // --data has nothing following it.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--data", "d"}, "--listen is required"},
        {{"--listen", "127.0.0.2:1"}, "--data is required"},
        {{"--listen", "127.0.0.2", "--data", "d"}, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.2:70000", "--data", "d"}, "--listen takes a port from 0 to 65535"},
        {{"--listen", "127.0.0.2:8x", "--data", "d"}, "--listen takes a port from 0 to 65535"},
        {{"--listen", "127.0.0.2:1", "--data"}, "--data needs a value"},
        {{"--listen", "127.0.0.2:1", "--data", "d", "--verbose"}, "unknown option --verbose"},
    };
    for (const auto& c : cases) {
        auto o = parse(c.args);
        // A wrongly accepted row must stop here, because error() is meaningful only on a failed
        // result.
        ASSERT_FALSE(o) << c.error;
        EXPECT_EQ(o.error(), c.error);
    }
}

}  // namespace
}  // namespace kx::cloud
