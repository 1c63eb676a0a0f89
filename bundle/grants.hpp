#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::bundle {

// Where a page call comes from: the address of the calling page and its window.
struct CallOrigin {
    std::string page_url;
    std::string window_label;
};

// Checks every call, the application's own commands included, against the compiled-in grants.
class PermissionAuthority {
public:
    // ok, or the refusal text "Command NAME not allowed by ACL".
    Status check(std::string_view command, const CallOrigin& origin) const;
};

}  // namespace kx::bundle
