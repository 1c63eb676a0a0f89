/*
 * Answers requests for one logo image built into the program, and turns logo paths in seed data
 * into full addresses. The two halves share no state. The rewrite walks from organizations through
 * settings and shop to logoUrl, skipping an entry at the first level that is absent or of the
 * wrong type, so a partial seed passes through without an exception.
 */
#include "brand_assets.hpp"

namespace kx::cloud {

namespace {

#include "brand_logo_png.inc"

Reply demo_logo(Call&) {
    Reply reply;
    reply.content_type = "image/png";
    // The length is passed explicitly because a PNG contains zero bytes, which would end a plain C
    // string early.
    reply.body.assign(reinterpret_cast<const char*>(kSharmaStoresLogoPng), sizeof(kSharmaStoresLogoPng));
    reply.header("Access-Control-Allow-Origin", "*");
    reply.header("Cache-Control", "public, max-age=86400");
    return reply;
}

bool service_path(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    // "//host/…" would be another host's address, not a path here.
    return text.size() > 1 && text[0] == '/' && text[1] != '/';
}

}  // namespace

void add_brand_routes(Router& router) { router.add("GET", "/brand/sharma-stores-logo\\.png", demo_logo); }

void place_seed_asset_urls(nlohmann::json& seed, const std::string& own_origin) {
    if (!seed.is_object() || !seed.contains("organizations") || !seed["organizations"].is_array()) return;
    for (auto& org : seed["organizations"]) {
        if (!org.is_object() || !org.contains("settings") || !org["settings"].is_object()) continue;
        auto& settings = org["settings"];
        if (!settings.contains("shop") || !settings["shop"].is_object()) continue;
        auto& shop = settings["shop"];
        if (shop.contains("logoUrl") && service_path(shop["logoUrl"]))
            shop["logoUrl"] = own_origin + shop["logoUrl"].get<std::string>();
    }
}

}  // namespace kx::cloud
