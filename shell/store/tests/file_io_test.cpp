/*
 * Runs the file helpers against real folders inside a TempHome. An atomic write fills a temporary
 * sibling first and then renames it over the target, so the tests look at both names after success
 * and after a failure at either step. Reading keeps three outcomes apart: no file, an empty file
 * and an error.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "store/file_io.hpp"
#include "temp_home.hpp"

namespace {

using kx::store::testing::TempHome;
using kx::store::testing::read_file;
using kx::store::testing::write_file;

TEST(TempSibling, ReplacesTheExtensionWithTmp) {
    // Only the last extension is replaced, so archive.tar.gz becomes archive.tar.tmp, and a name
    // without one gains it.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/shop.db", "/d/shop.tmp"},
        {"/d/native-session.dat", "/d/native-session.tmp"},
        {"/d/plain", "/d/plain.tmp"},
        {"/d/archive.tar.gz", "/d/archive.tar.tmp"},
    };
    for (const auto& [target, temp] : cases) {
        EXPECT_EQ(kx::store::temp_sibling(target), std::filesystem::path(temp)) << target;
    }
}

TEST(AtomicWrite, ReplacesTheTargetWholeThroughTheSibling) {
    TempHome home;
    const auto dir = home.root() / "w";
    std::filesystem::create_directories(dir);
    const auto target = dir / "shop.db";
    write_file(target, "old content that is longer");
    // The explicit length of 9 keeps the zero byte in the middle. The old content is longer, so a
    // tail left over from it would show in the comparison.
    ASSERT_TRUE(kx::store::write_file_atomically(target, std::string("new\0bytes", 9)).ok());
    EXPECT_EQ(read_file(target), std::string("new\0bytes", 9));
    EXPECT_FALSE(std::filesystem::exists(dir / "shop.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shop.db.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 077 picks out the group's and others' bits, which must all be clear.
    EXPECT_EQ(st.st_mode & 077, 0u) << "protected files are the user's alone";

    ASSERT_TRUE(kx::store::write_file_atomically(target, "").ok());
    EXPECT_EQ(read_file(target), "");
}

TEST(AtomicWrite, FailuresLeaveTheTargetAsItWas) {
    TempHome home;
    const auto dir = home.root() / "w";
    std::filesystem::create_directories(dir);

    // The sibling cannot be created: a folder stands in its place.
    const auto target = dir / "shop.db";
    write_file(target, "previous");
    std::filesystem::create_directories(dir / "shop.tmp");
    auto blocked = kx::store::write_file_atomically(target, "next");
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Is a directory");
    EXPECT_EQ(read_file(target), "previous");

    // The rename fails: the target is a non-empty folder. The sibling stays behind.
    const auto folder_target = dir / "native-session.dat";
    write_file(folder_target / "inside", "x");
    auto renamed = kx::store::write_file_atomically(folder_target, "next");
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.error(), "Is a directory");
    // The sibling was complete before the rename was tried, so it holds the whole new content.
    EXPECT_EQ(read_file(dir / "native-session.tmp"), "next");
    EXPECT_EQ(read_file(folder_target / "inside"), "x");

    // The write does not create missing parent folders.
    auto missing = kx::store::write_file_atomically(dir / "absent" / "shop.db", "x");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(ReadWholeFile, AbsentEmptyAndUnreadable) {
    TempHome home;
    const auto dir = home.root() / "r";
    // An absent file is a success without a value, while a zero-byte file below is a success with
    // an empty string.
    EXPECT_FALSE(kx::store::read_whole_file(dir / "none")->has_value());
    write_file(dir / "empty", "");
    EXPECT_EQ(kx::store::read_whole_file(dir / "empty")->value(), "");
    // Big enough for a read that stops early to show as a shorter string.
    std::string big(200'000, 'z');
    write_file(dir / "big", big);
    EXPECT_EQ(kx::store::read_whole_file(dir / "big")->value(), big);
    std::filesystem::create_directories(dir / "folder");
    // A folder must be reported as an error, not taken for an absent file.
    auto folder = kx::store::read_whole_file(dir / "folder");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "Is a directory");
}

}  // namespace
