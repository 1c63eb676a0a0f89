/*
 * Keeps the master key as a base64 text item in the desktop keyring, reached through libsecret.
 * The factory first makes sure that a session bus exists and offers the service, and only then
 * builds a store. Reading searches by schema and attributes, orders the items by age and decodes
 * them. Sealing takes the oldest key; when there is none it stores a fresh one and searches again,
 * so the key it returns is one the keyring really holds.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <libsecret/secret.h>

#include "platform/gobject.hpp"
#include "platform/protect/key_store.hpp"

namespace kx::platform::protect {

namespace {

constexpr const char* kSecretsBusName = "org.freedesktop.secrets";
constexpr const char* kItemLabel = "Kalvendrix file protection key";
constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurposeValue = "file-protection";
// Applies to each call separately, so the two questions in bus_offers_secrets can take about 10
// seconds together.
constexpr gint kBusCallTimeoutMs = 5000;

// The entry with a null name ends the attribute list. With SECRET_SCHEMA_NONE the schema name
// takes part in the match as well, so changing it would hide keys stored earlier.
const SecretSchema kSchema = {
    "com.kalvendrix.FileProtection",
    SECRET_SCHEMA_NONE,
    {{kPurposeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

// Owns a GHashTable, a GList of GObject references, or a SecretValue.
struct HashTableDeleter {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableDeleter>;

// Drops both the list nodes and the reference each node holds, so raw item pointers taken from the
// list are valid only while the list lives.
struct ObjectListDeleter {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ObjectListPtr = std::unique_ptr<GList, ObjectListDeleter>;

struct SecretValueDeleter {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueDeleter>;

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// The table has no free functions for its keys and values; that works because both are constants
// that live as long as the program.
HashTablePtr key_attributes() {
    GHashTable* t = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(t, const_cast<char*>(kPurposeAttribute), const_cast<char*>(kPurposeValue));
    return HashTablePtr(t);
}

// Looking for a bus must never start one: GLib would otherwise try to launch a bus through
// the X display when no address is known.
bool session_bus_address_known() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Asks first whether somebody owns the name now, then whether the bus could start an owner on
// demand. An error in the first question just leads to the second; an error in the second counts
// as no.
bool bus_offers_secrets(GDBusConnection* bus) {
    GErrorPtr error;
    VariantPtr owned(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "NameHasOwner",
                                                 g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
                                                 G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, error.out()));
    if (owned) {
        gboolean has_owner = FALSE;
        g_variant_get(owned.get(), "(b)", &has_owner);
        if (has_owner) return true;
    }
    GErrorPtr list_error;
    VariantPtr names(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                 G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs,
                                                 nullptr, list_error.out()));
    if (!names) return false;
    GVariantIter* iter = nullptr;
    g_variant_get(names.get(), "(as)", &iter);
    bool found = false;
    // The "&s" format lends a pointer into the names variant instead of copying, so there is
    // nothing to free per string, and names must outlive the loop.
    const gchar* name = nullptr;
    while (!found && g_variant_iter_next(iter, "&s", &name)) found = std::strcmp(name, kSecretsBusName) == 0;
    g_variant_iter_free(iter);
    return found;
}

class SecretServiceStore final : public KeyStore {
public:
    explicit SecretServiceStore(GObjectPtr<SecretService> service) : m_service(std::move(service)) {}

    Result<std::vector<MasterKey>> keys() override {
        GErrorPtr error;
        auto attributes = key_attributes();
        // There is no unlock flag in the search, so locked items are returned as locked and no
        // prompt appears.
        ObjectListPtr items(secret_service_search_sync(
            m_service.get(), &kSchema, attributes.get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, error.out()));
        if (error) return fail(error.message());

        // Oldest first, so that every process seals under the same key even if two of them
        // once raced to create one; the others stay readable.
        std::vector<SecretItem*> sorted;
        for (GList* l = items.get(); l != nullptr; l = l->next) sorted.push_back(SECRET_ITEM(l->data));
        // Items created at 100 and 200 come out in that order; equal times keep the order of the
        // search.
        std::stable_sort(sorted.begin(), sorted.end(), [](SecretItem* a, SecretItem* b) {
            return secret_item_get_created(a) < secret_item_get_created(b);
        });

        std::vector<MasterKey> found;
        bool locked = false;
        // A locked item is only remembered, so readable keys are still returned beside it. When
        // nothing was readable, the lock is reported as a failure: an empty answer would make
        // key_for_sealing create a second key.
        for (SecretItem* item : sorted) {
            if (secret_item_get_locked(item)) {
                locked = true;
                continue;
            }
            SecretValuePtr value(secret_item_get_secret(item));
            if (!value) continue;
            if (auto key = decode_key(value.get())) found.push_back(std::move(*key));
        }
        if (found.empty() && locked) return fail("The keyring is locked");
        return found;
    }

    Result<MasterKey> key_for_sealing() override {
        auto existing = keys();
        if (!existing) return std::move(existing).take_error();
        if (!existing->empty()) return std::move(existing->front());

        GErrorPtr alias_error;
        auto collection = GObjectPtr<SecretCollection>::adopt(secret_collection_for_alias_sync(
            m_service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, alias_error.out()));
        // A missing default collection can come back as null without an error, hence the separate
        // check after this one.
        if (alias_error) return fail(alias_error.message());
        if (!collection) return fail("The keyring has no default collection");
        if (secret_collection_get_locked(collection.get())) return fail("The keyring is locked");

        MasterKey fresh = MasterKey::random();
        // Room for 44 base64 characters and the closing zero, 45 bytes for a 32-byte key.
        char text[sodium_base64_ENCODED_LEN(kMasterKeySize, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, fresh.data(), kMasterKeySize, sodium_base64_VARIANT_ORIGINAL);
        SecretValuePtr value(secret_value_new(text, -1, "text/plain"));
        // The secret value has its own copy by now, so the plain text on the stack can be wiped.
        sodium_memzero(text, sizeof text);

        GErrorPtr create_error;
        auto attributes = key_attributes();
        // Never replace: another process may have stored its key a moment ago and sealed
        // something under it.
        auto item = GObjectPtr<SecretItem>::adopt(secret_item_create_sync(collection.get(), &kSchema,
                                                                          attributes.get(), kItemLabel, value.get(),
                                                                          SECRET_ITEM_CREATE_NONE, nullptr,
                                                                          create_error.out()));
        if (create_error) return fail(create_error.message());

        // Returns the first stored key, not necessarily the fresh one. If two processes each added
        // an item, both search again after their own write and, once both items are visible,
        // settle on the older one.
        auto stored = keys();
        if (!stored) return std::move(stored).take_error();
        if (stored->empty()) return fail("The keyring did not keep the key");
        return std::move(stored->front());
    }

private:
    // Accepts only text that decodes completely to exactly 32 bytes. With no end pointer passed,
    // libsodium rejects trailing characters, and longer data fails on the size limit; shorter data
    // is caught by the decoded count. A rejected item is skipped by keys().
    static std::optional<MasterKey> decode_key(SecretValue* value) {
        gsize length = 0;
        const gchar* text = secret_value_get(value, &length);
        MasterKey key;
        std::size_t decoded = 0;
        if (sodium_base642bin(key.data(), kMasterKeySize, text, length, nullptr, &decoded, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0 ||
            decoded != kMasterKeySize) {
            return std::nullopt;
        }
        return key;
    }

    GObjectPtr<SecretService> m_service;
};

}  // namespace

// The address test must come before g_bus_get_sync, which could otherwise try to launch a bus.
// Each failure here gives nullptr and drops its error text, so the caller sees only that no such
// store is available.
std::unique_ptr<KeyStore> make_secret_service_store() {
    if (!session_bus_address_known()) return nullptr;
    GErrorPtr bus_error;
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, bus_error.out()));
    if (!bus || !bus_offers_secrets(bus.get())) return nullptr;
    GErrorPtr service_error;
    auto service = GObjectPtr<SecretService>::adopt(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, service_error.out()));
    if (!service) return nullptr;
    return std::make_unique<SecretServiceStore>(std::move(service));
}

}  // namespace kx::platform::protect
