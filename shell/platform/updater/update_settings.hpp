#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bundle/app_config.hpp"
#include "platform/updater/update_endpoint.hpp"

namespace kx::platform::updater {

// Everything the update facility works from.
struct UpdateSettings {
    std::vector<std::string> endpoint_templates;  // asked in order until one answers
    std::string public_key;                       // Base64 Ed25519 key that signs the builds
    BuildIdentity build;
    std::filesystem::path installed_executable;   // the file an update replaces
    std::string pinned_certificate_file;          // test builds: the cloud stand-in's certificate
    std::string user_agent;
};

// The settings of the compiled-in configuration ("updater": "endpoints" and "pubkey"; "active"
// means nothing to the facility). The installed executable is the running program's real file.
//
// Test builds also read KALVENDRIX_UPDATE_ENDPOINT (one endpoint template in place of the
// configured ones), KALVENDRIX_UPDATE_PUBKEY, KALVENDRIX_UPDATE_INSTALL_PATH and
// KALVENDRIX_CLOUD_CERT (else the build's stand-in certificate); release builds read nothing
// from the environment, so no outside setting can point an update anywhere else.
UpdateSettings update_settings_from(const bundle::AppConfig& config);

// The running program's own file, read once when the process starts using it, before an update
// could replace it (afterwards the process's link names the replaced image).
const std::filesystem::path& running_executable();

// The file a restart runs: the one an update installs to. Fixed on first use.
const std::filesystem::path& restart_executable();

}  // namespace kx::platform::updater
