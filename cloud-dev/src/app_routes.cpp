// The version manifest the update gate reads and the installer download it falls back to.
#include "service.hpp"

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

}  // namespace

void add_app_routes(Router& router) {
    router.add("GET", "/api/v1/app/version", app_version);
    router.add("GET", "/downloads/kalvendrix-setup\\.exe", installer);
}

}  // namespace kx::cloud
