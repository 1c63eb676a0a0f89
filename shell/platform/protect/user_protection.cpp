#include "platform/protect/user_protection.hpp"

#include <memory>
#include <vector>

#include "platform/protect/key_store.hpp"
#include "platform/protect/sealed_box.hpp"

namespace kx::platform::protect {

namespace {

// Sealing uses the first store only, so one user never ends up with two keys in use. Opening
// also tries the key file when the Secret Service is in charge, so that blobs sealed in a
// session without a bus stay readable in one with it.
Result<std::vector<std::unique_ptr<KeyStore>>> key_stores() {
    std::vector<std::unique_ptr<KeyStore>> stores;
    if (auto service = make_secret_service_store()) stores.push_back(std::move(service));
    auto folder = default_key_folder();
    if (folder) {
        stores.push_back(make_key_file_store(std::move(*folder)));
    } else if (stores.empty()) {
        return std::move(folder).take_error();
    }
    return stores;
}

}  // namespace

Result<std::string> protect_for_user(std::string_view plaintext, std::string_view before) {
    if (!crypto_ready()) return fail("The cryptography library could not start");
    auto stores = key_stores();
    if (!stores) return std::move(stores).take_error();
    auto key = stores->front()->key_for_sealing();
    if (!key) return std::move(key).take_error();
    return seal(*key, plaintext, before);
}

Result<std::string> unprotect_for_user(std::string_view sealed) {
    if (!crypto_ready()) return fail("The cryptography library could not start");
    auto stores = key_stores();
    if (!stores) return std::move(stores).take_error();
    std::string reason = "No key of this user opens the data";
    for (auto& store : *stores) {
        auto keys = store->keys();
        if (!keys) {
            reason = keys.error();
            continue;
        }
        for (const auto& key : *keys) {
            if (auto plain = open(key, sealed)) return std::move(*plain);
        }
    }
    return fail(reason);
}

}  // namespace kx::platform::protect
