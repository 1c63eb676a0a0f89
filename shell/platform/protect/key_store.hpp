#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/result.hpp"
#include "platform/protect/master_key.hpp"

namespace kx::platform::protect {

// Where the user's master key is kept.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    // Every key held for the user, the one to seal under first; empty when none was made yet.
    // Never creates anything.
    virtual Result<std::vector<MasterKey>> keys() = 0;
    // The key to seal under; made and stored first when the user has none.
    virtual Result<MasterKey> key_for_sealing() = 0;
};

// A 0600 key file in a 0700 folder of the user's own. Files or folders that other users can
// read or write, that belong to someone else, or that are symbolic links are refused.
std::unique_ptr<KeyStore> make_key_file_store(std::filesystem::path folder);

// The key file's folder: "tessaron-keys" in $XDG_CONFIG_HOME, else in ~/.config. Kept apart
// from the data folder so that copying or sharing the data never carries the key along.
Result<std::filesystem::path> default_key_folder();

// The session's Secret Service, or nullptr when the session bus offers none (no bus at all,
// or nobody owns or can start the service). Never asks the user anything: a locked keyring
// is a failure, not a prompt.
std::unique_ptr<KeyStore> make_secret_service_store();

}  // namespace kx::platform::protect
