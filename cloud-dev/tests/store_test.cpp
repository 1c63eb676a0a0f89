/*
 * Opens the SQLite store in a scratch folder and checks seeding, reopening, resetting and the
 * replacement of an old layout. Inner blocks close the first store before the same folder is
 * opened again, so the second opening sees only what reached the disk. The third argument of open
 * decides whether reset is allowed. Direct use of the database happens under the store's lock.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "secrets.hpp"
#include "store.hpp"

namespace kx::cloud {
namespace {

const nlohmann::json kSeed = {
    {"users", {{{"id", "u1"}, {"name", "Asha"}, {"email", "asha@example.com"}, {"password", "Asha@2025"}}}},
    {"organizations",
     {{{"id", "o1"},
       {"name", "Asha Traders"},
       {"businessType", "SHOPKEEPER"},
       {"branches", {{{"id", "b1"}, {"code", "main"}, {"name", "Main"}, {"isDefault", true}}}},
       {"members", {{{"userId", "u1"}, {"role", "OWNER"}}}},
       {"invitations", {{{"token", "invite-1"}, {"email", "new@example.com"}}}}}}},
};

// The folder name depends on the process alone, so SetUp also clears it before creating it. The
// secrets library is initialised once for the suite, ahead of any hashing.
class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(secrets::initialise()); }
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("kx-store-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Takes the store's lock itself, so the tests call it before taking their own lock or after
    // letting it go.
    int64_t count(Store& store, const std::string& table) {
        auto lock = store.lock();
        return store.db().row("SELECT COUNT(*) FROM " + table)->integer(0);
    }
    std::filesystem::path m_dir;
};

TEST_F(StoreTest, ANewFolderIsSeededAndKeptAcrossRestarts) {
    {
        auto store = Store::open(m_dir, kSeed, false);
        ASSERT_TRUE(store) << store.error();
        EXPECT_EQ(count(**store, "users"), 1);
        auto lock = (*store)->lock();
        auto user = (*store)->db().row("SELECT password_hash FROM users WHERE id = 'u1'");
        EXPECT_TRUE(secrets::verify_password(user->text(0), "Asha@2025"));
        // Only the token's hash is kept.
        EXPECT_TRUE((*store)->db().row("SELECT 1 FROM invitations WHERE token_hash = ?", {secrets::sha256_hex("invite-1")}));
        (*store)->db().run("INSERT INTO users(id, email, name, created_at) VALUES('u2', 'b@example.com', 'B', 0)");
    }
    // Two users are expected: the seeded one and the one inserted above. A second seeding would
    // have lost the added row or clashed with it.
    auto reopened = Store::open(m_dir, kSeed, false);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(count(**reopened, "users"), 2);
    EXPECT_FALSE((*reopened)->reset());  // only a store kept for tests can go back
    // Masking with the group-read bit leaves none when the group may not read the database file.
    EXPECT_EQ(std::filesystem::status(m_dir / "cloud.sqlite").permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
}

TEST_F(StoreTest, ResetRestoresTheSeedAndAnOldLayoutIsSetAside) {
    {
        auto store = Store::open(m_dir, kSeed, true);
        ASSERT_TRUE(store);
        {
            // Memberships go before the users they name. The reset then runs with the lock still
            // held, and the end of this block releases it for count.
            auto lock = (*store)->lock();
            (*store)->db().run("DELETE FROM members");
            (*store)->db().run("DELETE FROM users");
            ASSERT_TRUE((*store)->reset());
        }
        EXPECT_EQ(count(**store, "users"), 1);
        EXPECT_EQ(count(**store, "members"), 1);
        auto lock = (*store)->lock();
        (*store)->db().exec("PRAGMA user_version = 0");
    }
    // The user_version of 0 set above marks the file as an older layout. Opening moves it aside
    // under a name carrying that version and seeds a new database.
    auto renewed = Store::open(m_dir, kSeed, false);
    ASSERT_TRUE(renewed);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "cloud.sqlite.v0.bak"));
    EXPECT_EQ(count(**renewed, "users"), 1);
}

}  // namespace
}  // namespace kx::cloud
