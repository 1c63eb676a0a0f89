#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "reply.hpp"

namespace kx::cloud {

// The built web application, served at the service's own origin so the same pages run in an
// ordinary browser. The page set is a static export: one folder per route, with "_" standing for
// every variable segment (a branch key or an identifier).
class StaticSite {
public:
    explicit StaticSite(std::filesystem::path root);

    // The file that answers a URL path, if any: the file itself, the folder's index.html, the
    // path with ".html"; a segment with no folder of its own falls back to the "_" folder beside it.
    std::optional<std::filesystem::path> resolve(const std::string& url_path) const;
    Reply serve(const std::string& url_path) const;

private:
    std::filesystem::path m_root;
};

std::string content_type_for(const std::filesystem::path& file);

}  // namespace kx::cloud
