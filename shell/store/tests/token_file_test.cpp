/*
 * Checks the token commands against native-session.dat, and the UTF-8 check by itself. A save
 * protects the text and puts it in place through native-session.tmp; a load opens it, or takes
 * plain JSON as it stands, and refuses text that is not UTF-8; a clear removes the file. The tests
 * look at answers and at the state on disk, with a TempHome made before the first command.
 */
#include <gtest/gtest.h>

#include "commands/commands.hpp"
#include "store/protected_blob.hpp"
#include "store/utf8_check.hpp"
#include "temp_home.hpp"

namespace {

namespace cmd = kx::commands;
using kx::Json;
using kx::store::testing::TempHome;
using kx::store::testing::expect_ok;
using kx::store::testing::read_file;
using kx::store::testing::write_file;

const std::string kRecord =
    R"({"accessToken":"a.b.c","refreshToken":"r-1","expiresIn":900,"expiresAtMs":1712000000000})";

TEST(NativeTokens, SaveLoadClear) {
    TempHome home;
    const auto file = home.data_folder() / "native-session.dat";
    EXPECT_EQ(expect_ok(cmd::load_native_tokens()), Json(nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(home.data_folder())) << "resolving the path makes the folder";

    EXPECT_EQ(expect_ok(cmd::save_native_tokens(kRecord)), Json(nullptr));
    const std::string stored = read_file(file);
    EXPECT_TRUE(stored.starts_with(kx::store::kBlobHeader));
    EXPECT_EQ(stored.find("r-1"), std::string::npos) << "the refresh token is never on disk in the clear";
    EXPECT_FALSE(std::filesystem::exists(home.data_folder() / "native-session.tmp"));
    EXPECT_EQ(expect_ok(cmd::load_native_tokens()), Json(kRecord));

    EXPECT_EQ(expect_ok(cmd::clear_native_tokens()), Json(nullptr));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(expect_ok(cmd::load_native_tokens()), Json(nullptr));
    EXPECT_EQ(expect_ok(cmd::clear_native_tokens()), Json(nullptr)) << "clearing twice is fine";
}

TEST(NativeTokens, FileStates) {
    // content is a function and not a ready string because protecting text uses the key of the
    // current home, so it must run after the case's TempHome is made. Built along with the table,
    // the blob would use a key from outside that home, and the load could not open it.
    struct Case {
        const char* name;
        std::string (*content)();  // the file's bytes
        Json answer;
        std::string error;
    };
    // No bytes at all mean no session and give null, while protected empty text is a real value
    // and gives an empty string. In the two UTF-8 cases {"a":" takes bytes 0 to 5, so the trouble
    // starts at index 6.
    const Case cases[] = {
        {"empty file", [] { return std::string(); }, Json(nullptr), ""},
        {"protected empty text", [] { return *kx::store::protect_snapshot(""); }, Json(""), ""},
        {"legacy plain JSON", [] { return std::string("{\"accessToken\":\"x\"}"); }, Json("{\"accessToken\":\"x\"}"), ""},
        {"neither protected nor JSON", [] { return std::string("token=abc"); }, Json(), kx::store::kNotASnapshot},
        {"header with foreign bytes", [] { return std::string(kx::store::kBlobHeader) + "zzzz"; }, Json(),
         kx::store::kDecryptFailed},
        {"legacy text that is not UTF-8", [] { return std::string("{\"a\":\"\xff\"}"); }, Json(),
         "invalid utf-8 sequence of 1 bytes from index 6"},
        {"protected text that ends inside a character", [] { return *kx::store::protect_snapshot("{\"a\":\"\xe2\x82"); },
         Json(), "incomplete utf-8 byte sequence from index 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        write_file(home.data_folder() / "native-session.dat", c.content());
        auto r = cmd::load_native_tokens();
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, c.answer);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(NativeTokens, FailedSaveKeepsThePreviousFile) {
    TempHome home;
    expect_ok(cmd::save_native_tokens(kRecord));
    // The directory stops the temporary file from being opened, so the save ends before
    // native-session.dat is replaced.
    std::filesystem::create_directories(home.data_folder() / "native-session.tmp");
    auto r = cmd::save_native_tokens("{\"accessToken\":\"newer\"}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Is a directory");
    EXPECT_EQ(expect_ok(cmd::load_native_tokens()), Json(kRecord));
}

TEST(Utf8Check, NamesWhereDecodingStopped) {
    // The count covers the bytes that fitted before the mismatch and is at least 1: in x F0 9F 41
    // the two bytes after x fit and 41 does not, giving 2 bytes from index 1. Overlong forms,
    // surrogates and values past U+10FFFF give 1. Input that ends while a character could still be
    // completed is incomplete, not invalid.
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", ""},
        {"\xe0\xa4\x85 \xf0\x9f\x99\x82", ""},
        {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"x\xf0\x9f\x41", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"\xf0\x9f\x99\x41", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"ok\xf0\x9f\x99", "incomplete utf-8 byte sequence from index 2"},
        {"\xc3", "incomplete utf-8 byte sequence from index 0"},
    };
    for (const auto& [bytes, error] : cases) {
        auto r = kx::store::check_utf8(bytes);
        if (error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error();
        } else {
            ASSERT_FALSE(r.ok()) << error;
            EXPECT_EQ(r.error(), error);
        }
    }
}

}  // namespace
