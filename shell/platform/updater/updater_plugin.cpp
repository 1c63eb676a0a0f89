/*
 * Offers the updater as plugin commands and holds the state between them: a check stores an offer,
 * a download adds the verified build, and an install uses up both. A command given too early fails
 * with a message instead of running the missing step itself. Handlers are found in a table and run
 * one at a time under a busy flag.
 */
#include "platform/updater/updater_plugin.hpp"

#include <optional>
#include <string>

#include "platform/updater/updater.hpp"

namespace kx::platform::updater {

namespace {

class UpdaterPlugin final : public Plugin {
public:
    explicit UpdaterPlugin(UpdateSettings settings) : m_updater(std::move(settings)) {}

    std::string_view name() const override { return "updater"; }

    CommandResult invoke(std::string_view command, const Json&, Application*) override {
        using Handler = CommandResult (UpdaterPlugin::*)();
        struct Entry {
            std::string_view name;
            Handler handler;
        };
        static constexpr Entry kCommands[] = {
            {"check", &UpdaterPlugin::check},
            {"download", &UpdaterPlugin::download},
            {"install", &UpdaterPlugin::install},
            {"download_and_install", &UpdaterPlugin::download_and_install},
        };
        for (const Entry& entry : kCommands) {
            if (entry.name != command) continue;
            // The window keeps running while an update works, so a second call can arrive.
            if (m_busy) return fail("An update is already in progress");
            m_busy = true;
            CommandResult result = (this->*entry.handler)();
            // Reached when the handler returns an error too, so a failed command can be tried
            // again.
            m_busy = false;
            return result;
        }
        return fail("Command " + std::string(command) + " not found in plugin updater");
    }

private:
    CommandResult check() {
        auto offer = m_updater.check();
        if (!offer) return std::move(offer).take_error();
        // A check that succeeds drops the earlier download, even if it finds the same version, so
        // a stored build never belongs to an older offer. A check that fails has returned already
        // and leaves both as they were.
        m_downloaded.reset();
        m_offer = std::move(*offer);
        if (!m_offer) return Json(nullptr);
        // The offer's answer keeps the key order it always had.
        return Json::parse(m_offer->to_json(m_updater.settings().build.current_version).dump());
    }

    CommandResult download() {
        if (!m_offer) return fail("No update to download: check for an update first");
        auto build = m_updater.download(*m_offer);
        if (!build) return std::move(build).take_error();
        // The offer is kept, so the same update can be downloaded again; a failed download leaves
        // an earlier build in place.
        m_downloaded.emplace(std::move(*build));
        return Json(nullptr);
    }

    CommandResult install() {
        if (!m_downloaded) return fail("No update to install: download the update first");
        // On failure the build stays stored, and install can be repeated without a new download.
        if (auto installed = m_updater.install(*m_downloaded); !installed) return std::move(installed).take_error();
        m_downloaded.reset();
        // With the offer gone as well, another download or install is refused until a new check
        // finds an update.
        m_offer.reset();
        return Json(nullptr);
    }

    CommandResult download_and_install() {
        // Calls the handlers directly, since going through invoke would meet the busy flag this
        // command has set. It downloads afresh even when a build is already stored.
        if (auto downloaded = download(); !downloaded) return downloaded;
        return install();
    }

    Updater m_updater;
    std::optional<UpdateOffer> m_offer;
    std::optional<VerifiedBuild> m_downloaded;
    bool m_busy = false;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin(UpdateSettings settings) {
    return std::make_unique<UpdaterPlugin>(std::move(settings));
}

}  // namespace kx::platform::updater
