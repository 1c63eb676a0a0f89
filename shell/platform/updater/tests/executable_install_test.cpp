/*
 * Tests the staging name, the replacement of real files and the failure path of a restart.
 * Installs go through signed_build because install_executable accepts only a VerifiedBuild. A
 * successful restart is not tried here, since it would replace the test process itself.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/updater/executable_install.hpp"
#include "platform/updater/tests/test_support.hpp"

namespace kx::platform::updater {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Signs with a fresh key and passes the matching public key and hash, so verification should
// succeed for whatever bytes a test picks. ADD_FAILURE is used because the ASSERT macros need a
// function returning void.
VerifiedBuild signed_build(const Bytes& bytes) {
    SigningKey key;
    auto build = verify_build(bytes, key.sign(bytes), key.public_base64(), "1.0.3", sha256_of(bytes));
    if (!build) ADD_FAILURE() << build.error();
    return std::move(build).value();
}

// The mask drops the file type bits, so the result compares directly with a value such as 0751.
mode_t mode_of(const fs::path& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(StagingSibling, ReplacesTheExtensionWithTmp) {
    EXPECT_EQ(staging_sibling("/opt/kx/kalvendrix"), "/opt/kx/kalvendrix.tmp");
    EXPECT_EQ(staging_sibling("/opt/kx/kalvendrix.bin"), "/opt/kx/kalvendrix.tmp");
    // Replacing the extension changes nothing here, so the suffix is appended instead.
    EXPECT_EQ(staging_sibling("/opt/kx/kalvendrix.tmp"), "/opt/kx/kalvendrix.tmp.tmp");
}

TEST(ExecutableInstall, ReplacesTheRealFileAndKeepsItsPermissions) {
    TempFolder folder;
    const fs::path installed = folder / "kalvendrix";
    write_bytes(installed, bytes_of("old build"));
    ::chmod(installed.c_str(), 0751);
    // The program is started through a link, as from a menu entry.
    const fs::path link = folder / "kalvendrix-link";
    fs::create_symlink(installed, link);
    // A left-over from an interrupted update does not get in the way.
    write_bytes(folder / "kalvendrix.tmp", bytes_of("half written"));

    const Bytes next = bytes_of("new build, longer than the old one");
    auto installed_ok = install_executable(signed_build(next), link);
    ASSERT_TRUE(installed_ok) << installed_ok.error();

    EXPECT_EQ(read_bytes(installed), next);
    // The staging file is opened with 0700, so 0751 shows that the old mode was carried over.
    EXPECT_EQ(mode_of(installed), 0751u);
    // The install was given the link, yet only its target may be replaced.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(folder / "kalvendrix.tmp"));
}

TEST(ExecutableInstall, AFailedWriteLeavesTheInstalledFileAsItWas) {
    TempFolder folder;
    const fs::path installed = folder / "kalvendrix";
    write_bytes(installed, bytes_of("old build"));
    // The staging name is taken by a folder, so the new bytes cannot be written beside the program.
    fs::create_directory(folder / "kalvendrix.tmp");
    write_bytes(folder / "kalvendrix.tmp" / "keep", bytes_of("x"));

    // unlink cannot remove a folder, so the exclusive open fails before a byte is written.
    auto result = install_executable(signed_build(bytes_of("new build")), installed);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("Update not installed"), std::string::npos) << result.error();
    EXPECT_EQ(read_bytes(installed), bytes_of("old build"));

    // This fails earlier, while the path is being resolved, before a staging name is even formed.
    auto missing = install_executable(signed_build(bytes_of("new build")), folder / "not-installed");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot be found"), std::string::npos) << missing.error();
}

TEST(Restart, AFileThatCannotStartIsReportedAndEndsWithAFailure) {
    TempFolder folder;
    const fs::path not_a_program = folder / "kalvendrix";
    write_bytes(not_a_program, bytes_of("this is not a program\n"));
    // With the execute permission set, the start fails because of the contents rather than the
    // permissions.
    fs::permissions(not_a_program, fs::perms(0755));
    // One target exists in no executable format and the other does not exist; in both cases execl
    // returns, so the test can go on.
    for (const fs::path& target : {not_a_program, folder / "missing"}) {
        ::testing::internal::CaptureStderr();
        const int code = restart_into(target);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, kRestartFailed) << target;
        EXPECT_NE(code, 0);
        EXPECT_NE(said.find("Restart failed: " + target.string() + " could not be started: "), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace kx::platform::updater
