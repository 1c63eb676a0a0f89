/*
 * Joins the shared configuration, the default-built permission authority and the caller's asset
 * store.
 */
#include "app_context.hpp"

namespace kx::bundle {

AppContext build_app_context(std::shared_ptr<const AssetStore> assets) {
    AppContext ctx;
    ctx.config = &app_config();
    ctx.assets = std::move(assets);
    return ctx;
}

}  // namespace kx::bundle
