#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The store the shell serves from, built once at start-up.
std::shared_ptr<const AssetStore> make_asset_store();

}  // namespace kx::bundle
