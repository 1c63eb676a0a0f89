#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "grant_table.hpp"
#include "page_url.hpp"

namespace kx::bundle {

// Where a page call comes from: the address of the calling page and its window.
struct CallOrigin {
    std::string page_url;
    std::string window_label;
};

// A remote origin as a grant names it: scheme and host exact (port too, empty meaning the
// scheme's default), path, query and fragment as glob patterns.
struct OriginPattern {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;

    bool matches(const PageUrl& url) const;
};

// A text that names only scheme and host matches every page of that origin: a missing, empty
// or "/" path becomes "*", and so does a missing or empty query or fragment.
Result<OriginPattern> compile_origin_pattern(std::string_view text);

// One place a command may be called from: the shell's own pages (no origin) or one remote
// origin, and the windows whose labels match one of the glob patterns.
struct GrantEntry {
    std::optional<OriginPattern> remote;
    std::vector<std::string> windows;
};

// Command name ("save_shop_db", "plugin:process|exit") to the places it may be called from.
using ResolvedGrants = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

Result<ResolvedGrants> resolve_grants(std::span<const ManifestSpec> manifests, const CapabilitySpec& capability,
                                      std::string_view website_host);

// Checks every call, the application's own commands included, against the resolved grants.
class PermissionAuthority {
public:
    // The compiled-in manifests and capability with this build's website host. The data is a
    // constant of the build, so a table that does not resolve throws (start-up then fails).
    PermissionAuthority();
    explicit PermissionAuthority(ResolvedGrants grants);

    // ok, or the refusal text "Command NAME not allowed by ACL".
    Status check(std::string_view command, const CallOrigin& origin) const;

    // Whether a page at this address may call the shell at all: one of the shell's own pages,
    // or a page on an origin that some grant names. Every other page gets no bridge.
    bool may_call(std::string_view page_url) const;
    bool is_local(std::string_view page_url) const;

    const ResolvedGrants& grants() const { return m_grants; }

private:
    ResolvedGrants m_grants;
    std::string m_local_scheme;
    std::string m_local_host;
};

}  // namespace kx::bundle
