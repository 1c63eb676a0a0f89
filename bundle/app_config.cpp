/*
 * Fills one AppConfig from compiled-in constants and hands out a reference to it. make_config()
 * copies the shell constants and build settings into the struct, and app_config() runs it on the
 * first call and returns the same object afterwards. The asset stores take their policy and local
 * origin from it, and PermissionAuthority takes the page scheme, page host and website host.
 */
#include "app_config.hpp"

#include "kx_build_settings.hpp"
#include "kx_shell_constants.hpp"

namespace kx::bundle {

namespace {

// The literals join into one header value, so each piece has to end with the blank or ";" that
// parts it from the next. The embedded store finds "script-src" by name and adds hashes there;
// browsers ignore 'unsafe-inline' in a script-src that holds hashes.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; font-src 'self' data:; "
    "connect-src 'self' https: wss: blob: ipc: http://ipc.localhost https://ipc.localhost "
    "http://127.0.0.1:* http://localhost:*; worker-src 'self' blob:; "
    // The shop's own Power BI dashboard is the one outside page a frame may show, over https only.
    "frame-src 'self' https://app.powerbi.com; frame-ancestors 'none'; "
    "object-src 'none'; base-uri 'self'; form-action 'self'";

AppConfig make_config() {
    namespace c = kx::shell_constants;
    AppConfig cfg;
    cfg.product_name = c::kProductName;
    cfg.version = c::kVersion;
    cfg.identifier = c::kIdentifier;
    cfg.maker = c::kMakerName;
    cfg.page_scheme = c::kPageScheme;
    cfg.page_host = c::kPageHost;
    cfg.main_window = WindowConfig{
        .label = c::kMainWindowLabel,
        .start_page = c::kStartPage,
        .title = std::string(c::kProductName) + " \u00B7 " + c::kMakerName,
        .user_agent = c::kUserAgent,
        .width = 1280,
        .height = 800,
        .min_width = 1024,
        .min_height = 680,
        .resizable = true,
    };
    cfg.content_security_policy = kContentSecurityPolicy;
    cfg.package = PackageInfo{
        .name = c::kProductName,
        .version = c::kVersion,
        .authors = c::kMakerName,
        .description = std::string(c::kProductName) + " by " + c::kMakerName + " \u2014 shop desktop shell",
        .package_name = "tessaron-desktop",
    };
    cfg.website_host = kx::build_settings::kWebsiteHost;
    cfg.cloud_origin = kx::build_settings::kCloudOrigin;
    // nlohmann reads a brace list of string-first pairs as an object and other lists as arrays, so
    // "endpoints" becomes an array of one string. The double-brace fields stay in it as literal
    // text.
    cfg.plugin_settings = {
        {"updater",
         {{"active", false},
          {"endpoints",
           {std::string("https://www.") + kx::build_settings::kWebsiteHost +
            "/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}"}},
          {"pubkey", kx::build_settings::kUpdatePublicKey}}},
    };
    return cfg;
}

}  // namespace

const AppConfig& app_config() {
    // A function-local static is initialised once even when several threads make the first call.
    static const AppConfig cfg = make_config();
    return cfg;
}

}  // namespace kx::bundle
