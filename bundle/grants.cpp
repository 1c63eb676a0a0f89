/*
 * Turns the permission tables into a map from command name to the places and windows that may call
 * it, and answers questions against that map. resolve_grants() expands the capability's references
 * through Resolver and compiles its remote origins. PermissionAuthority does this when
 * default-constructed and keeps the local scheme and host beside the map. check() decides one
 * command for one page and window, while may_call() asks only about the page. A page address that
 * does not parse is refused by both.
 */
#include "grants.hpp"

#include <algorithm>
#include <stdexcept>

#include "app_config.hpp"
#include "glob_match.hpp"

namespace kx::bundle {

namespace {

const ManifestSpec* find_manifest(std::span<const ManifestSpec> manifests, std::string_view key) {
    for (const ManifestSpec& m : manifests)
        if (m.key == key) return &m;
    return nullptr;
}

// "ID" (of the application's manifest) or "MANIFEST:ID"; manifest keys may hold ":" themselves.
std::pair<std::string_view, std::string_view> split_reference(std::string_view ref) {
    // Splits at the last colon because the id holds none: "core:app:default" gives "core:app" and
    // "default".
    const std::size_t colon = ref.rfind(':');
    if (colon == std::string_view::npos) return {kAppManifestKey, ref};
    return {ref.substr(0, colon), ref.substr(colon + 1)};
}

// Collects full command names while walking permission references. A failed add() may leave some
// names behind, so the list is to be used only after every call has succeeded.
struct Resolver {
    std::span<const ManifestSpec> manifests;
    std::vector<std::string> commands;

    // Expands one reference, calling itself for the members of a default set. "core:default"
    // starts at depth 0, reaches "core:app:default" at 1 and "allow-version" at 2, which adds
    // "plugin:app|version".
    Status add(std::string_view manifest_key, std::string_view id, int depth) {
        // Ends the recursion when default sets refer to each other in a circle.
        if (depth > 8) return fail("permission sets nest too deeply at " + std::string(manifest_key));
        const ManifestSpec* manifest = find_manifest(manifests, manifest_key);
        if (manifest == nullptr) return fail("unknown permission manifest " + std::string(manifest_key));
        // "default" is reserved: a permission with that id would never be reached by the search
        // below.
        if (id == "default") {
            for (std::string_view member : manifest->default_set) {
                // A member without a colon belongs to the manifest being expanded.
                // split_reference() would assign it to the application's manifest instead.
                const bool other = member.find(':') != std::string_view::npos;
                const auto [key, member_id] = other ? split_reference(member) : std::pair{manifest->key, member};
                if (auto added = add(key, member_id, depth + 1); !added) return added;
            }
            return ok_status();
        }
        for (const PermissionSpec& p : manifest->permissions) {
            if (p.id != id) continue;
            for (std::string_view command : p.commands)
                commands.push_back(manifest->plugin.empty()
                                       ? std::string(command)
                                       : "plugin:" + std::string(manifest->plugin) + "|" + std::string(command));
            return ok_status();
        }
        return fail("unknown permission " + std::string(id) + " in manifest " + std::string(manifest_key));
    }
};

}  // namespace

// Scheme, host and port must be equal; only path, query and fragment are glob patterns.
bool OriginPattern::matches(const PageUrl& url) const {
    return url.scheme == scheme && url.host == host && url.port == port && glob_matches(path, url.path) &&
           glob_matches(query, url.query) && glob_matches(fragment, url.fragment);
}

Result<OriginPattern> compile_origin_pattern(std::string_view text) {
    auto url = parse_page_url(text);
    if (!url) return fail("not an origin pattern: " + std::string(text));
    OriginPattern p{url->scheme, url->host, url->port, url->path, url->query, url->fragment};
    if (p.path.empty() || p.path == "/") p.path = "*";
    if (p.query.empty()) p.query = "*";
    if (p.fragment.empty()) p.fragment = "*";
    return p;
}

Result<ResolvedGrants> resolve_grants(std::span<const ManifestSpec> manifests, const CapabilitySpec& capability,
                                      std::string_view website_host) {
    Resolver resolver{manifests, {}};
    for (std::string_view ref : capability.permissions) {
        const auto [key, id] = split_reference(ref);
        if (auto added = resolver.add(key, id, 0); !added) return std::move(added).take_error();
    }

    std::vector<GrantEntry> entries;
    const std::vector<std::string> windows(capability.windows.begin(), capability.windows.end());
    // An entry without a remote pattern stands for the shell's own pages.
    if (capability.local) entries.push_back(GrantEntry{std::nullopt, windows});
    for (std::string_view origin : capability.remote_origins) {
        std::string text(origin);
        if (const std::size_t at = text.find("{website}"); at != std::string::npos)
            text.replace(at, std::string_view("{website}").size(), website_host);
        auto pattern = compile_origin_pattern(text);
        if (!pattern) return std::move(pattern).take_error();
        entries.push_back(GrantEntry{std::move(pattern.value()), windows});
    }

    ResolvedGrants grants;
    // Every command gets the same list of entries, so a command reached through two permissions
    // loses nothing when try_emplace keeps the first.
    for (const std::string& command : resolver.commands) grants.try_emplace(command, entries);
    return grants;
}

PermissionAuthority::PermissionAuthority(ResolvedGrants grants) : m_grants(std::move(grants)) {
    m_local_scheme = app_config().page_scheme;
    m_local_host = app_config().page_host;
}

// Resolves the compiled-in tables before delegating to the other constructor. An error in them
// throws, so no authority exists with a partial set of grants.
PermissionAuthority::PermissionAuthority()
    : PermissionAuthority([] {
          auto grants = resolve_grants(permission_manifests(), main_capability(), app_config().website_host);
          if (!grants) throw std::logic_error("the compiled-in grants do not resolve: " + grants.error());
          return std::move(grants.value());
      }()) {}

// The port must be absent: the local scheme and host with a port added do not count as local.
bool PermissionAuthority::is_local(std::string_view page_url) const {
    const auto url = parse_page_url(page_url);
    return url && url->scheme == m_local_scheme && url->host == m_local_host && url->port.empty();
}

// Tells whether a page may call at all, without regard to command or window; check() still has to
// approve the single call. Local pages pass even when the map is empty.
bool PermissionAuthority::may_call(std::string_view page_url) const {
    if (is_local(page_url)) return true;
    const auto url = parse_page_url(page_url);
    if (!url) return false;
    for (const auto& [command, entries] : m_grants) {
        for (const GrantEntry& entry : entries) {
            if (entry.remote && entry.remote->matches(*url)) return true;
        }
    }
    return false;
}

Status PermissionAuthority::check(std::string_view command, const CallOrigin& origin) const {
    const auto url = parse_page_url(origin.page_url);
    const bool local = is_local(origin.page_url);
    if (const auto it = m_grants.find(command); it != m_grants.end()) {
        for (const GrantEntry& entry : it->second) {
            // Each entry applies to one kind of page: a remote pattern is never tried on a local
            // page, and a local entry never admits a remote one.
            const bool place = entry.remote ? (!local && url && entry.remote->matches(*url)) : local;
            if (!place) continue;
            // The place alone is not enough; the label of the calling window must also match one
            // of the entry's patterns. If it does not, the search goes on with the next entry.
            if (std::any_of(entry.windows.begin(), entry.windows.end(),
                            [&](const std::string& w) { return glob_matches(w, origin.window_label); }))
                return ok_status();
        }
    }
    // An unknown command, a wrong page and a wrong window all end in this same message.
    return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace kx::bundle
