#pragma once

// The permission data compiled into the shell: the manifests (what each permission allows)
// and the one capability (which permissions the main window holds, and from where).
// The authority resolves them into per-command grants once, when the context is built.

#include <span>
#include <string_view>

namespace kx::bundle {

struct PermissionSpec {
    std::string_view id;
    std::span<const std::string_view> commands;  // command names inside the manifest's namespace
};

struct ManifestSpec {
    std::string_view key;
    // Framework manifests name their commands "plugin:PLUGIN|COMMAND"; empty for the
    // application's own manifest, whose commands carry their bare names.
    std::string_view plugin;
    std::span<const PermissionSpec> permissions;
    // Members of the default set: permission ids of this manifest, or "MANIFEST:default".
    std::span<const std::string_view> default_set;
};

struct CapabilitySpec {
    std::span<const std::string_view> windows;  // glob patterns for the window label
    bool local = false;                          // valid for the shell's own pages
    // Remote origins as "SCHEME://HOST" texts; "{website}" stands for the website host setting.
    std::span<const std::string_view> remote_origins;
    // "ID" names a permission of the application's manifest; "MANIFEST:ID" one of another
    // manifest, where the id "default" stands for that manifest's default set.
    std::span<const std::string_view> permissions;
};

inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// Every manifest the shell carries, the application's first.
std::span<const ManifestSpec> permission_manifests();

// The capability the grants are resolved from.
const CapabilitySpec& main_capability();

}  // namespace kx::bundle
