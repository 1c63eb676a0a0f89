/*
 * Carries out an update in three steps that the caller drives: find an offer, fetch and verify its
 * build, install it. The object holds only its settings, so the offer and the build pass through
 * the caller between steps. A download needs an offer that came from check, because the digest it
 * is compared with is filled in there.
 */
#include "platform/updater/updater.hpp"

#include <string_view>

#include "platform/updater/executable_install.hpp"
#include "platform/updater/https_fetch.hpp"

namespace kx::platform::updater {

namespace {

// The limit is 1 MiB for the server's JSON answer, against 1 GiB below for a whole executable.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
constexpr std::size_t kMaxBuildBytes = std::size_t{1024} * 1024 * 1024;

FetchTrust trust_of(const UpdateSettings& settings) {
    return FetchTrust{settings.pinned_certificate_file, settings.user_agent};
}

}  // namespace

Result<std::optional<UpdateOffer>> Updater::check() const {
    if (m_settings.endpoint_templates.empty()) return fail("No update endpoint is configured");
    std::optional<Error> last_failure;
    for (const std::string& endpoint : m_settings.endpoint_templates) {
        auto address = fill_endpoint(endpoint, m_settings.build);
        // A template that cannot be filled, a failed request and an unreadable answer are each
        // remembered, and the next endpoint gets its turn.
        if (!address) {
            last_failure = std::move(address).take_error();
            continue;
        }
        auto answer = https_get(*address, FetchLimits{kMaxAnswerBytes}, trust_of(m_settings));
        if (!answer) {
            last_failure = std::move(answer).take_error();
            continue;
        }
        std::string_view body(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
        auto offer = read_update_answer(answer->status, body, m_settings.build.current_version);
        if (!offer) {
            last_failure = std::move(offer).take_error();
            continue;
        }
        // The version that decides "newer" is the one the release key signed, nothing else.
        if (offer->has_value()) {
            if (auto signed_release = check_signed_release(**offer, m_settings.public_key, m_settings.build);
                !signed_release) {
                // Unlike the failures above, a refused manifest ends the search; later endpoints
                // are not asked.
                return std::move(signed_release).take_error();
            }
        }
        return offer;
    }
    // The list is not empty and each pass either returns or stores a failure, so there is an error
    // to take here.
    return std::move(*last_failure);
}

Result<VerifiedBuild> Updater::download(const UpdateOffer& offer) const {
    auto answer = https_get(offer.url, FetchLimits{kMaxBuildBytes}, trust_of(m_settings));
    if (!answer) return std::move(answer).take_error();
    // Tested before the signature, so that an HTTP error page is reported by its status and not as
    // a bad build.
    if (answer->status != 200) return fail("Update download answered HTTP " + std::to_string(answer->status));
    return verify_build(std::move(answer->body), offer.signature, m_settings.public_key, offer.version, offer.sha256);
}

Status Updater::install(const VerifiedBuild& build) const {
    return install_executable(build, m_settings.installed_executable);
}

}  // namespace kx::platform::updater
