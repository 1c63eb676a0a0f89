#pragma once

#include <memory>

#include "platform/plugin.hpp"
#include "platform/updater/update_settings.hpp"

namespace kx::platform::updater {

// The "updater" plugin: "check" answers the offered update ({"available", "version",
// "currentVersion", "notes", "pubDate"}) or null; "download" fetches and verifies the build of
// the last check; "install" puts the downloaded build in place; "download_and_install" does
// both. The page never names what is downloaded: only the update server's answer does.
std::unique_ptr<Plugin> make_updater_plugin(UpdateSettings settings);

}  // namespace kx::platform::updater
