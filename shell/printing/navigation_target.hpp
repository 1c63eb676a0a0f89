#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::navigation {

// A route's built-in page and its query, as the page asked for them.
struct RequestedPath {
    std::string page_path;  // relative to the application's root, "/" separated
    std::string query;      // without the "?", possibly empty
};

// Leading "/" removed, then "\" turned into "/", then split at the first "?".
// Fails with "Empty path" when only slashes (or nothing) were given.
Result<RequestedPath> split_requested_path(std::string_view path);

// Which addresses count as the application's own.
struct OriginRules {
    std::string local_scheme;    // the shell's page scheme
    std::string local_host;      // the shell's page host
    std::string asset_host;      // host of the asset protocol
    std::string asset_scheme;    // the asset protocol's scheme
};

// Ours: kalvendrix://app.localhost, and the asset protocol.
const OriginRules& shell_origin_rules();

// The full address of the requested page on the origin the window shows the application
// from: a window on one of the application's own hosts or schemes stays there (without a
// port), any other window is sent to the shell's local origin. A page path that would leave
// that origin (another scheme or host) is refused. The failures are the address parser's texts.
Result<std::string> bundled_target_url(std::string_view current_url, const RequestedPath& requested,
                                       const OriginRules& rules = shell_origin_rules());

}  // namespace kx::navigation
