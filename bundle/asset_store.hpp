#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_table.hpp"

namespace kx::bundle {

// What the local origin answers for one request.
struct AssetAnswer {
    std::string key;  // the stored path that answered, such as "/login/index.html"
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class AssetStore {
public:
    virtual ~AssetStore() = default;
    // Answers an address on the local origin (or a bare path). Never "not found":
    // unknown paths fall back to the root page.
    virtual AssetAnswer answer(std::string_view uri) const = 0;
};

// The store over the table compiled into the shell, built once at start-up.
std::shared_ptr<const AssetStore> make_asset_store();

// A store over any packed table, with the policy text that pages are sent under.
std::shared_ptr<const AssetStore> make_asset_store(const AssetTable& table, std::string content_security_policy);

// The keys a request may be answered from, in the order they are tried: the path, the path
// with ".html", the path with "/index.html", and finally "/index.html".
std::vector<std::string> asset_candidate_keys(std::string_view uri);

// The policy with every hash added to its "script-src" directive.
std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> global_hashes,
                                      std::span<const std::string_view> page_hashes);

}  // namespace kx::bundle
