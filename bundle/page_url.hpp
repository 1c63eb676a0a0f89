#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx::bundle {

// The parts of an absolute address that the permission check looks at. Scheme and host are
// lower-cased; user information is dropped; an absent part is empty.
struct PageUrl {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;
};

// nullopt for anything that is not "SCHEME://AUTHORITY[PATH][?QUERY][#FRAGMENT]".
std::optional<PageUrl> parse_page_url(std::string_view text);

}  // namespace kx::bundle
