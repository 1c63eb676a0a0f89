#pragma once

#include <optional>

#include "core/result.hpp"
#include "platform/updater/update_feed.hpp"
#include "platform/updater/update_settings.hpp"
#include "platform/updater/verified_build.hpp"

namespace kx::platform::updater {

// Checks for, downloads and installs a newer build of the shell. A download is checked against
// the build's public key before anything is written, and only a checked build is installed.
class Updater {
public:
    explicit Updater(UpdateSettings settings) : m_settings(std::move(settings)) {}

    // Asks the endpoints in order; the first that answers decides. No update gives nullopt.
    Result<std::optional<UpdateOffer>> check() const;
    Result<VerifiedBuild> download(const UpdateOffer& offer) const;
    Status install(const VerifiedBuild& build) const;

    const UpdateSettings& settings() const { return m_settings; }

private:
    UpdateSettings m_settings;
};

}  // namespace kx::platform::updater
