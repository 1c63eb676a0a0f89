// The Secret Service custody, against a real keyring daemon on a private session bus.
// Run by scripts/suites/20-store-keyring.sh, which starts the bus and unlocks the keyring.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "platform/gobject.hpp"
#include "platform/protect/key_store.hpp"
#include "store/protected_blob.hpp"
#include "temp_home.hpp"

namespace {

namespace protect = kx::platform::protect;
using kx::Json;
using kx::store::testing::SessionBus;
using kx::store::testing::TempHome;
using kx::store::testing::expect_ok;

// Counts the keys through a store made for this call. Without a service the count is 0; a failed
// listing is recorded as a test failure and also gives 0.
std::size_t keyring_keys() {
    auto store = protect::make_secret_service_store();
    if (!store) return 0;
    auto keys = store->keys();
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? keys->size() : 0;
}

TEST(SecretService, KeepsTheMasterKeyAndNoKeyFileIsMade) {
    TempHome home(SessionBus::Kept);
    // Without a bus the test fails here, because the rest could otherwise pass on the key file
    // alone.
    ASSERT_NE(protect::make_secret_service_store(), nullptr) << "run under a session bus with an unlocked keyring";
    const std::string snapshot = R"({"version":1,"orgId":"k1","kv":{}})";
    expect_ok(kx::commands::save_shop_db("k1", kx::encode_base64(snapshot)));
    EXPECT_EQ(expect_ok(kx::commands::load_shop_db("k1")), Json(kx::encode_base64(snapshot)));
    expect_ok(kx::commands::save_native_tokens("{\"accessToken\":\"t\"}"));
    EXPECT_EQ(expect_ok(kx::commands::load_native_tokens()), Json("{\"accessToken\":\"t\"}"));
    // With a keyring at hand the key file must not be used, so not even its folder may appear.
    EXPECT_FALSE(std::filesystem::exists(home.key_folder()));
    // Saving the shop seals twice, the second time on another thread, and a token save follows.
    // None of these may add a second key.
    EXPECT_EQ(keyring_keys(), 1u) << "one key for the user, made once";
}

TEST(SecretService, BlobsSealedUnderTheKeyFileStayReadable) {
    TempHome home(SessionBus::Kept);
    // Hidden before the first seal, so the key has to be made in the key file.
    TempHome::hide_bus();
    auto early = kx::store::protect_snapshot("{\"sealed\":\"without a bus\"}");
    ASSERT_TRUE(early.ok());
    ASSERT_TRUE(std::filesystem::exists(home.key_folder() / "master.key"));

    home.restore_bus();
    ASSERT_NE(protect::make_secret_service_store(), nullptr);
    // The keyring cannot open this blob, so the key file must still be consulted while the bus is
    // there.
    EXPECT_EQ(expect_ok(kx::store::unprotect_snapshot(*early)), "{\"sealed\":\"without a bus\"}");
    // New blobs are sealed under the keyring's key: they no longer open with the key file alone.
    auto later = kx::store::protect_snapshot("{\"sealed\":\"with the bus\"}");
    ASSERT_TRUE(later.ok());
    // The key file still exists at this point; the failure shows that its key is not the one that
    // sealed this blob.
    TempHome::hide_bus();
    auto r = kx::store::unprotect_snapshot(*later);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kx::store::kDecryptFailed);
}

// Locking cannot be undone without a prompt, so this runs in a session of its own.
TEST(SecretServiceLocked, FailsWithTheFixedTextsAndAsksNothing) {
    TempHome home(SessionBus::Kept);
    // Sealing before the lock puts a key into the keyring and gives a blob that would open if it
    // were unlocked.
    auto blob = kx::store::protect_snapshot("{\"a\":1}");
    ASSERT_TRUE(blob.ok());

    kx::platform::GErrorPtr error;
    // The collections must be loaded here, or the getter below answers null.
    auto* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, error.out());
    ASSERT_NE(service, nullptr) << error.message();
    GList* collections = secret_service_get_collections(service);
    ASSERT_NE(collections, nullptr);
    secret_service_lock_sync(service, collections, nullptr, nullptr, error.out());
    // The list and the references in it belong to the caller. They are released before the
    // assertion on the error, which would leave the function early.
    g_list_free_full(collections, g_object_unref);
    g_object_unref(service);
    ASSERT_FALSE(error) << error.message();

    const auto started = std::chrono::steady_clock::now();
    auto sealed = kx::store::protect_snapshot("{\"b\":2}");
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(sealed.error(), kx::store::kEncryptFailed);
    auto opened = kx::store::unprotect_snapshot(*blob);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), kx::store::kDecryptFailed);
    // A call waiting for somebody to answer an unlock prompt would run past this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(std::filesystem::exists(home.key_folder())) << "a locked keyring is no reason for a second key";
}

}  // namespace
