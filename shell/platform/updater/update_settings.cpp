/*
 * Gathers the updater's settings from the app configuration, the build's identity and the path of
 * the running program. Test builds then lay environment values over the result, so that block has
 * to stay after the configured values. Both path getters keep their first answer for the life of
 * the process.
 */
#include "platform/updater/update_settings.hpp"

#include <cstdlib>
#include <system_error>

#include "kx_build_settings.hpp"

namespace kx::platform::updater {

namespace fs = std::filesystem;

namespace {

#ifdef KX_TEST_HOOKS
// An unset variable and an empty one both give null, so an empty value overrides nothing.
const char* test_setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}
#endif

}  // namespace

const fs::path& running_executable() {
    static const fs::path path = [] {
        std::error_code ec;
        // The error_code overload keeps a failed read from throwing; the path is then empty, and
        // stays empty for later calls.
        fs::path resolved = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : resolved;
    }();
    return path;
}

UpdateSettings update_settings_from(const bundle::AppConfig& config) {
    UpdateSettings settings;
    // The contains test is needed because operator[] on a const JSON object must not be asked for
    // a missing key.
    const nlohmann::json& updater = config.plugin_settings.contains("updater") ? config.plugin_settings["updater"]
                                                                              : nlohmann::json::object();
    if (auto it = updater.find("endpoints"); it != updater.end() && it->is_array()) {
        for (const auto& endpoint : *it) {
            // Entries that are not strings are skipped, and the others keep their configured
            // order, which is the order they are asked in.
            if (endpoint.is_string()) settings.endpoint_templates.push_back(endpoint.get<std::string>());
        }
    }
    if (auto it = updater.find("pubkey"); it != updater.end() && it->is_string()) settings.public_key = it->get<std::string>();
    settings.build = this_build(config.version);
    settings.installed_executable = running_executable();
    settings.user_agent = config.product_name + "/" + config.version;

#ifdef KX_TEST_HOOKS
    if (const char* endpoint = test_setting("KALVENDRIX_UPDATE_ENDPOINT")) settings.endpoint_templates = {endpoint};
    if (const char* key = test_setting("KALVENDRIX_UPDATE_PUBKEY")) settings.public_key = key;
    if (const char* path = test_setting("KALVENDRIX_UPDATE_INSTALL_PATH")) settings.installed_executable = path;
    const char* cert = test_setting("KALVENDRIX_CLOUD_CERT");
    settings.pinned_certificate_file = cert ? cert : kx::build_settings::kDevCloudCert;
#endif
    return settings;
}

const fs::path& restart_executable() {
    static const fs::path path = update_settings_from(bundle::app_config()).installed_executable;
    return path;
}

}  // namespace kx::platform::updater
