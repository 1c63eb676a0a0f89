#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/protect/key_store.hpp"
#include "platform/protect/sealed_box.hpp"
#include "platform/protect/user_protection.hpp"
#include "store/protected_blob.hpp"
#include "temp_home.hpp"

namespace {

namespace protect = kx::platform::protect;
using kx::store::testing::TempHome;
using kx::store::testing::read_file;
using kx::store::testing::write_file;

// lstat looks at a symbolic link itself instead of its target. The mask drops the file type and
// keeps the permission bits.
mode_t mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

std::string header_plus(std::string_view rest) { return std::string(kx::store::kBlobHeader) + std::string(rest); }

// The reader's rules, with an unsealer that opens only the bytes "sealed:" + plaintext.
TEST(BlobReader, TellsProtectedLegacyAndForeignBlobsApart) {
    const kx::store::Unsealer fake = [](std::string_view sealed) -> kx::Result<std::string> {
        if (sealed.starts_with("sealed:")) return std::string(sealed.substr(7));
        // This text must not reach the caller: the table expects kDecryptFailed in its place.
        return kx::fail("no");
    };
    struct Case {
        const char* name;
        std::string blob;
        std::string plain;  // on success
        const char* error;  // or the failure text
    };
    // The header decides first, so a blob that has it is never read as legacy, even when JSON
    // follows. Without all seven header bytes the first byte must be "{": "TSENC1{}" lacks the
    // line feed and is refused, while a lone "{" passes, since the reader does not check that the
    // JSON is complete.
    const Case cases[] = {
        {"protected", header_plus("sealed:{\"a\":1}"), "{\"a\":1}", nullptr},
        {"protected empty plaintext", header_plus("sealed:"), "", nullptr},
        {"exactly the header", header_plus(""), "", kx::store::kDecryptFailed},
        {"header then foreign bytes", header_plus("{\"a\":1}"), "", kx::store::kDecryptFailed},
        {"two braces", "{}", "{}", nullptr},
        {"one brace", "{", "{", nullptr},
        {"legacy document", "{\"version\":1}", "{\"version\":1}", nullptr},
        {"empty", "", "", kx::store::kNotASnapshot},
        {"one other byte", "x", "", kx::store::kNotASnapshot},
        {"header without its line feed", "TSENC1{}", "", kx::store::kNotASnapshot},
        {"six header letters only", "TSENC1", "", kx::store::kNotASnapshot},
        {"array", "[1]", "", kx::store::kNotASnapshot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = kx::store::read_blob(c.blob, fake);
        if (c.error == nullptr) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, c.plain);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(SealedBox, OpensOnlyUnderTheSameKeyAndUnaltered) {
    ASSERT_TRUE(protect::crypto_ready());
    const auto key = protect::MasterKey::random();
    const auto other = protect::MasterKey::random();
    const std::string plain = "{\"orgId\":\"o1\",\"kv\":{}}";
    const std::string sealed = protect::seal(key, plain);
    EXPECT_EQ(sealed.find(plain), std::string::npos);
    EXPECT_EQ(protect::open(key, sealed), plain);
    EXPECT_NE(protect::seal(key, plain), sealed) << "every seal takes a fresh nonce";
    EXPECT_EQ(protect::open(other, sealed), std::nullopt);
    // Flips the lowest bit of one byte at a time, so a change in any part of the sealed form has
    // to be noticed.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string altered = sealed;
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        EXPECT_EQ(protect::open(key, altered), std::nullopt) << "byte " << i;
    }
    EXPECT_EQ(protect::open(key, sealed.substr(0, sealed.size() - 1)), std::nullopt);
    EXPECT_EQ(protect::open(key, ""), std::nullopt);
    // An empty plaintext opens as an empty string, which differs from the nullopt of a failure.
    EXPECT_EQ(protect::open(key, protect::seal(key, "")), "");
}

TEST(ProtectSnapshot, RoundTripsUnderTheUsersKeyFile) {
    TempHome home;
    // The explicit length carries the zero byte and what follows it; without it the string would
    // end there.
    const std::string plain("{\"bytes\":\"\x00\xff\"}", 15);
    auto blob = kx::store::protect_snapshot(plain);
    ASSERT_TRUE(blob.ok()) << blob.error();
    EXPECT_TRUE(blob->starts_with(kx::store::kBlobHeader));
    auto back = kx::store::unprotect_snapshot(*blob);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, plain);

    // The key lives in a private folder of the configuration home, not beside the data.
    EXPECT_EQ(mode_of(home.key_folder()), 0700u);
    EXPECT_EQ(mode_of(home.key_folder() / "master.key"), 0600u);
    EXPECT_EQ(std::filesystem::file_size(home.key_folder() / "master.key"), 32u);
    // Sealing only returns the blob, so the data folder is not created.
    EXPECT_FALSE(std::filesystem::exists(home.data_folder()));
}

TEST(ProtectSnapshot, AlteredBlobNeverFallsBackToLegacyReading) {
    TempHome home;
    auto blob = kx::store::protect_snapshot("{\"a\":1}");
    ASSERT_TRUE(blob.ok());
    // Turn the sealed part into something that starts like a legacy document.
    std::string altered = *blob;
    // The index is 7, the first byte after the header, which itself stays intact.
    altered[kx::store::kBlobHeader.size()] = '{';
    // A changed byte, a missing last byte and bare JSON behind the header must all end as failed
    // decryption, never as a legacy document.
    for (const std::string& bad : {altered, blob->substr(0, blob->size() - 1), header_plus("{\"a\":1}")}) {
        auto r = kx::store::unprotect_snapshot(bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), kx::store::kDecryptFailed);
    }
}

TEST(ProtectSnapshot, AnotherUsersBlobFailsDecryption) {
    TempHome home;
    auto theirs = kx::store::protect_snapshot("{\"token\":\"secret\"}");
    ASSERT_TRUE(theirs.ok());
    // A second user: a configuration home of their own, so a master key of their own.
    TempHome::set("XDG_CONFIG_HOME", home.root() / "other-user-config");
    // This seal makes the second user's key, so the failure below comes from a wrong key and not
    // from a missing one.
    auto mine = kx::store::protect_snapshot("{}");
    ASSERT_TRUE(mine.ok());
    auto r = kx::store::unprotect_snapshot(*theirs);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kx::store::kDecryptFailed);
}

TEST(ProtectSnapshot, WithoutAnyKeyYetDecryptionFailsAndCreatesNothing) {
    TempHome home;
    auto r = kx::store::unprotect_snapshot(header_plus(std::string(60, 'x')));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kx::store::kDecryptFailed);
    // Only sealing may make a key. One made while opening could not open the blob anyway.
    EXPECT_FALSE(std::filesystem::exists(home.key_folder()));
}

TEST(OpenStoredSnapshot, WrapsEveryFailureInTheRepairSentence) {
    TempHome home;
    // unprotect_snapshot would refuse an empty blob as no snapshot; the stored form takes it for
    // an empty plaintext.
    EXPECT_EQ(*kx::store::open_stored_snapshot(""), "");
    EXPECT_EQ(*kx::store::open_stored_snapshot("{}"), "{}");
    const std::string prefix = kx::store::kModifiedOrCorruptedPrefix;
    auto foreign = kx::store::open_stored_snapshot("garbage");
    ASSERT_FALSE(foreign.ok());
    // The prefix ends with an open bracket, so the wrapper adds the inner text and closes it.
    EXPECT_EQ(foreign.error(), prefix + kx::store::kNotASnapshot + ")");
    auto altered = kx::store::open_stored_snapshot(header_plus("abc"));
    ASSERT_FALSE(altered.ok());
    EXPECT_EQ(altered.error(), prefix + kx::store::kDecryptFailed + ")");
}

// The key file refusals: each makes both sealing and opening fail with the fixed texts.
TEST(KeyFile, RefusesFilesAndFoldersOthersCouldReach) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(const std::filesystem::path& folder);
    };
    // Each mode keeps the owner's access and adds some for the group or others. Little is enough
    // to be refused: 0602 adds only writing, and 0701 only passage through the folder.
    const Case cases[] = {
        {"key file readable by the group", [](const auto& f) { ::chmod((f / "master.key").c_str(), 0640); }},
        {"key file readable by others", [](const auto& f) { ::chmod((f / "master.key").c_str(), 0604); }},
        {"key file writable by others", [](const auto& f) { ::chmod((f / "master.key").c_str(), 0602); }},
        {"folder open to the group", [](const auto& f) { ::chmod(f.c_str(), 0750); }},
        {"folder open to others", [](const auto& f) { ::chmod(f.c_str(), 0701); }},
        {"key file is a symbolic link",
         [](const auto& f) {
             // The link leads to the genuine key with its mode unchanged, so the refusal can only
             // be about the link.
             std::filesystem::rename(f / "master.key", f.parent_path() / "elsewhere.key");
             std::filesystem::create_symlink(f.parent_path() / "elsewhere.key", f / "master.key");
         }},
        {"key file too short", [](const auto& f) { std::filesystem::resize_file(f / "master.key", 16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so a spoiled key does not carry over to the next.
        TempHome home;
        // Makes the key that is then spoiled, and a blob that would open if it were left alone.
        auto blob = kx::store::protect_snapshot("{}");
        ASSERT_TRUE(blob.ok());
        c.spoil(home.key_folder());
        auto opened = kx::store::unprotect_snapshot(*blob);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), kx::store::kDecryptFailed);
        // Sealing must fail too rather than replace the key, since blobs sealed under the old one
        // could then no longer be opened.
        auto sealed = kx::store::protect_snapshot("{}");
        ASSERT_FALSE(sealed.ok());
        EXPECT_EQ(sealed.error(), kx::store::kEncryptFailed);
    }
}

TEST(KeyFile, RacingCreatorsAllEndUpWithOneKey) {
    TempHome home;
    auto folder = protect::default_key_folder();
    ASSERT_TRUE(folder.ok());
    constexpr int kThreads = 8;
    std::vector<std::string> keys(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has a store object of its own, so they can agree only through the
            // folder.
            auto store = protect::make_key_file_store(*folder);
            auto key = store->key_for_sealing();
            // Each thread writes only its own element, so no lock is needed. A thread that gets no
            // key leaves an empty string, which counts as a second value in the set below.
            if (key) keys[static_cast<std::size_t>(i)].assign(reinterpret_cast<const char*>(key->data()), key->size());
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
    // Catches the case where every thread failed, as eight empty strings would also make a set of
    // one.
    EXPECT_EQ(keys.front().size(), 32u);
    EXPECT_EQ(read_file(*folder / "master.key"), keys.front());
    // No half-made key files are left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*folder), {}), 1);
}

TEST(KeyFile, FollowsTheConfigurationHomeRules) {
    TempHome home;
    EXPECT_EQ(*protect::default_key_folder(), home.key_folder());
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // A relative path in the variable is ignored and the folder under HOME is used.
    EXPECT_EQ(*protect::default_key_folder(), home.root() / "home" / ".config" / "tessaron-keys");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With neither variable set there is no place for a key. The folder lookup fails, and sealing
    // reports its fixed text instead of the cause.
    EXPECT_FALSE(protect::default_key_folder().ok());
    auto sealed = kx::store::protect_snapshot("{}");
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(sealed.error(), kx::store::kEncryptFailed);
}

// The key file tests above depend on this: were a service found, their keys could go there
// instead.
TEST(KeyFile, NoSessionBusMeansNoSecretService) {
    TempHome home;
    EXPECT_EQ(protect::make_secret_service_store(), nullptr);
}

}  // namespace
