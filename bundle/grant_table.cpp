/*
 * Holds the permission data as constant arrays linked by spans: command lists feed permissions,
 * permissions and default sets feed manifests, and the capability picks from those by name.
 * resolve_grants() follows the links and produces the command map that PermissionAuthority checks.
 * References between the tables are plain strings that the compiler does not verify, so a misspelt
 * id shows up only at run time, when the authority's default constructor throws.
 */
#include "grant_table.hpp"

#include <array>

namespace kx::bundle {

namespace {

// The application's own commands, granted through its three permissions.
constexpr std::string_view kNavigateCommands[] = {"navigate_bundled_path"};
constexpr std::string_view kPrintCommands[] = {"list_printers", "print_raw_spooler", "print_raw_tcp", "print_pdf_silent"};
constexpr std::string_view kShopDbCommands[] = {"persist_shop_db",    "save_shop_db",       "load_shop_db",
                                                "list_shop_orgs",     "local_data_dir",     "save_native_tokens",
                                                "load_native_tokens", "clear_native_tokens"};
// The capability names these ids without a prefix, and their commands keep their bare names:
// "print" yields "list_printers" and the three print commands. This manifest has no default set,
// so a new permission must also be listed in kGranted to take effect.
constexpr PermissionSpec kAppPermissions[] = {
    {"navigate-app", kNavigateCommands},
    {"print", kPrintCommands},
    {"shop-db", kShopDbCommands},
};

// The window layer's own plugins. A manifest lists only commands that the layer answers, so
// nothing the shell cannot do is ever granted; a plugin's default set grants all of them.
constexpr std::string_view kVersion[] = {"version"};
constexpr std::string_view kName[] = {"name"};
// A caller names these commands with the plugin prefix, so "allow-version" grants
// "plugin:app|version".
constexpr PermissionSpec kCoreAppPermissions[] = {{"allow-version", kVersion}, {"allow-name", kName}};
constexpr std::string_view kCoreAppDefault[] = {"allow-version", "allow-name"};

// "core" has no commands of its own; its default set passes on to that of "core:app". The
// reference is split at its last colon, giving the manifest "core:app" and the id "default".
constexpr std::string_view kCoreDefault[] = {"core:app:default"};

constexpr std::string_view kExit[] = {"exit"};
constexpr std::string_view kRestart[] = {"restart"};
constexpr PermissionSpec kProcessPermissions[] = {{"allow-exit", kExit}, {"allow-restart", kRestart}};
constexpr std::string_view kProcessDefault[] = {"allow-exit", "allow-restart"};

constexpr std::string_view kUpdaterCommands[] = {"check", "download", "install", "download_and_install"};
constexpr PermissionSpec kUpdaterPermissions[] = {{"allow-updates", kUpdaterCommands}};
constexpr std::string_view kUpdaterDefault[] = {"allow-updates"};

constexpr std::string_view kNotifyPermissionCommands[] = {"is_permission_granted", "request_permission",
                                                          "permission_state", "check_permissions"};
constexpr std::string_view kNotifyShowCommands[] = {"notify", "show", "batch"};
constexpr std::string_view kNotifyListCommands[] = {"get_pending", "get_active", "cancel", "cancel_all",
                                                    "remove_active"};
constexpr std::string_view kNotifyChannelCommands[] = {"create_channel", "delete_channel", "list_channels"};
constexpr std::string_view kNotifyActionCommands[] = {"register_action_types"};
// The five permissions cover 16 commands. Splitting them by purpose lets a capability name one
// group, such as "notification:allow-show", instead of the default set.
constexpr PermissionSpec kNotificationPermissions[] = {
    {"allow-permission", kNotifyPermissionCommands}, {"allow-show", kNotifyShowCommands},
    {"allow-list-and-cancel", kNotifyListCommands},  {"allow-channels", kNotifyChannelCommands},
    {"allow-action-types", kNotifyActionCommands},
};
// A permission added above is granted through "notification:default" only if its id is repeated
// here.
constexpr std::string_view kNotificationDefault[] = {"allow-permission", "allow-show", "allow-list-and-cancel",
                                                     "allow-channels", "allow-action-types"};

// The first field is the key that references use and the second the prefix in command names; they
// differ for "core:app", whose commands start with "plugin:app|". The array's length is written
// out and has to follow the number of rows, since missing rows would become manifests with empty
// keys.
constexpr std::array<ManifestSpec, 6> kManifests = {{
    {kAppManifestKey, "", kAppPermissions, {}},
    {"core", "", {}, kCoreDefault},
    {"core:app", "app", kCoreAppPermissions, kCoreAppDefault},
    {"notification", "notification", kNotificationPermissions, kNotificationDefault},
    {"process", "process", kProcessPermissions, kProcessDefault},
    {"updater", "updater", kUpdaterPermissions, kUpdaterDefault},
}};

// One capability: the main window, on the shell's pages and on the vendor's website.
constexpr std::string_view kWindows[] = {"main"};
constexpr std::string_view kRemoteOrigins[] = {"https://www.{website}", "https://{website}"};
// Expands to 37 commands: 13 of the application, 2 from core, 16 for notifications, 2 for the
// process and 4 for the updater.
constexpr std::string_view kGranted[] = {"navigate-app",         "print",           "shop-db",        "core:default",
                                         "notification:default", "process:default", "updater:default"};
// With the local flag and two remote origins, each granted command gets three entries, all limited
// to the window label "main".
constexpr CapabilitySpec kMainCapability{kWindows, true, kRemoteOrigins, kGranted};

}  // namespace

std::span<const ManifestSpec> permission_manifests() { return kManifests; }

const CapabilitySpec& main_capability() { return kMainCapability; }

}  // namespace kx::bundle
