/*
 * Checks how page addresses turn into files of an exported site, and what is answered when none
 * fits. The fixture writes a small site tree before a test and removes it afterwards. Each file
 * holds its own relative path as content, so a served body tells which file was read. One test
 * goes through resolve, which yields a path or nothing; the other goes through serve, which adds
 * the status and content type.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "static_site.hpp"

namespace kx::cloud {
namespace {

class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs at the same time out of each other's folders.
        m_root = std::filesystem::temp_directory_path() /
                 ("kx-site-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* file : {"index.html", "404.html", "login/index.html", "login/index.txt",
                                 "shop/b/_/counter/index.html", "shop/b/_/invoices/_/index.html",
                                 "auth/google/native/done/index.html", "_next/static/chunks/app.js", "terms.html"}) {
            const auto path = m_root / file;
            std::filesystem::create_directories(path.parent_path());
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before a test reads the file.
            std::ofstream(path) << file;
        }
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::filesystem::path m_root;
};

TEST_F(StaticSiteTest, RoutesFindTheirExportedFile) {
    const StaticSite site(m_root);
    const struct {
        const char* url;
        const char* file;  // empty: no file
    } cases[] = {
        {"/", "index.html"},
        {"/login", "login/index.html"},
        {"/login/", "login/index.html"},
        {"/login/index.txt", "login/index.txt"},
        {"/shop/b/main/counter", "shop/b/_/counter/index.html"},
        {"/shop/b/_/counter/", "shop/b/_/counter/index.html"},
        {"/shop/b/all/invoices/123e4567-e89b-12d3-a456-426614174000", "shop/b/_/invoices/_/index.html"},
        {"/auth/google/native/done", "auth/google/native/done/index.html"},
        {"/terms", "terms.html"},
        {"/_next/static/chunks/app.js", "_next/static/chunks/app.js"},
        {"/missing", ""},
        {"/login/../../etc/passwd", ""},
        {"/shop/b/main/nothing", ""},
    };
    // An underscore folder takes whatever stands in its place: /shop/b/main/counter lands in
    // shop/b/_/counter. The rest of the path must still exist, so /shop/b/main/nothing finds no
    // file.
    for (const auto& c : cases) {
        const auto found = site.resolve(c.url);
        if (!*c.file) {
            EXPECT_FALSE(found.has_value()) << c.url;
        } else {
            // Ends the test when nothing was found, since the next line dereferences the optional.
            ASSERT_TRUE(found.has_value()) << c.url;
            EXPECT_EQ(std::filesystem::relative(*found, m_root).string(), c.file) << c.url;
        }
    }
}

TEST_F(StaticSiteTest, AMissingPageAnswersTheNotFoundPageWith404) {
    const StaticSite site(m_root);
    const Reply r = site.serve("/nowhere");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "404.html");
    EXPECT_EQ(r.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(site.serve("/_next/static/chunks/app.js").content_type, "text/javascript; charset=utf-8");
}

}  // namespace
}  // namespace kx::cloud
