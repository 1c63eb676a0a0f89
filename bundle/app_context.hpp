#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "asset_store.hpp"
#include "grants.hpp"

namespace kx::bundle {

struct AppContext {
    const AppConfig* config = nullptr;
    PermissionAuthority authority;
    std::shared_ptr<const AssetStore> assets;
};

// Assembles the context once, on the start-up thread that was made for it.
AppContext build_app_context(std::shared_ptr<const AssetStore> assets);

}  // namespace kx::bundle
