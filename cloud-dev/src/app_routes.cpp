// The version manifest the update gate reads and the installer download it falls back to, and
// the desktop update feed the shell's update facility asks.
#include <array>
#include <cstdio>
#include <optional>

#include "files.hpp"
#include "service.hpp"
#include "sync_service.hpp"

#include "kx_shell_constants.hpp"

namespace kx::cloud {

namespace {

Reply app_version(Call& call) {
    nlohmann::json manifest = nlohmann::json::object();
    for (const auto& row : call.db().rows("SELECT platform, latest, min_required, notes FROM app_versions"))
        manifest[row.text(0)] = {{"latest", row.text(1)}, {"minRequired", row.text(2)}, {"notes", row.text(3)}};
    return Reply::data(manifest);
}

Reply installer(Call& call) {
    std::string version = call.query("v");
    if (version.empty()) version = call.db().row("SELECT latest FROM app_versions WHERE platform = 'desktop'")->text(0);
    // There is no real installer here; the download is a small stand-in with the right name.
    Reply reply;
    reply.content_type = "application/octet-stream";
    reply.body = std::string(shell_constants::kProductName) + " installer stand-in for version " + version + "\n";
    reply.header("Content-Disposition", "attachment; filename=\"kalvendrix-setup.exe\"");
    return reply;
}

// "1.2.3" (a leading "v" allowed, anything after the third number ignored) as three numbers.
std::optional<std::array<long, 3>> release_number(std::string text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
    std::array<long, 3> parts{};
    int used = 0;
    if (std::sscanf(text.c_str(), "%ld.%ld.%ld%n", &parts[0], &parts[1], &parts[2], &used) != 3 || used == 0) {
        return std::nullopt;
    }
    return parts;
}

std::filesystem::path desktop_updates_dir(Call& call) { return call.service.config().data_dir / "desktop-updates"; }

// The offer the release tooling ("kx-update-sign offer") wrote for one system and processor, as
// DATA/desktop-updates/TARGET-ARCH.json, goes to builds older than it; the rest hear 204. An
// address in it that begins with "/" is on this service.
Reply desktop_update(Call& call) {
    const std::string& target = call.params[0];
    const std::string& arch = call.params[1];
    Reply none;
    none.status = 204;
    none.content_type.clear();
    auto text = read_file(desktop_updates_dir(call) / (target + "-" + arch + ".json"));
    if (!text) return none;
    nlohmann::json offer = nlohmann::json::parse(*text, nullptr, false);
    if (!offer.is_object() || !offer.contains("version") || !offer["version"].is_string()) {
        return Reply::error(500, "UPDATE_FEED_INVALID", "The published update offer is not readable");
    }
    const auto offered = release_number(offer["version"].get<std::string>());
    const auto current = release_number(call.params[2]);
    if (!offered || !current || *offered <= *current) return none;
    if (offer.contains("url") && offer["url"].is_string()) {
        const std::string url = offer["url"].get<std::string>();
        if (url.rfind('/', 0) == 0) offer["url"] = call.service.config().own_origin + url;
    }
    return Reply::data(offer);
}

Reply desktop_update_build(Call& call) {
    auto bytes = read_file(desktop_updates_dir(call) / call.params[0]);
    if (!bytes) return Reply::error(404, "NOT_FOUND", "No such build");
    Reply reply;
    reply.content_type = "application/octet-stream";
    reply.body = std::move(bytes).value();
    return reply;
}

// The service clock, for a device to correct the time it stamps on a photo punch (the test
// offset moves it). Public: it tells nothing but the time.
Reply health(Call& call) { return Reply::data({{"status", "ok"}, {"timestamp", sync_iso_time(call.service.now_ms())}}); }

}  // namespace

void add_app_routes(Router& router) {
    router.add("GET", "/api/v1/health", health);
    router.add("GET", "/api/v1/app/version", app_version);
    router.add("GET", "/downloads/kalvendrix-setup\\.exe", installer);
    router.add("GET", "/api/desktop-updates/([a-z0-9_]+)/([a-z0-9_]+)/([0-9A-Za-z.+-]+)", desktop_update);
    // Plain names only: nothing outside the folder can be asked for.
    router.add("GET", "/downloads/desktop-updates/([A-Za-z0-9_-][A-Za-z0-9._-]*)", desktop_update_build);
}

}  // namespace kx::cloud
