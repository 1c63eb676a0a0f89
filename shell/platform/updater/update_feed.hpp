#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace kx::platform::updater {

// A newer build that the update server offers.
//
// The server answers 204 (no content) when this build is current. Otherwise it answers 200 with
// a JSON object, bare or inside the cloud's {"data": ...} envelope:
//   "version"   the offered release ("1.0.3"),
//   "url"       the https address of the new executable,
//   "signature" the Base64 (standard alphabet, padded) Ed25519 detached signature of the
//               executable's bytes, made with the key whose public half the build carries,
//   "notes"     optional release notes, "pubDate" optional publication date (both plain texts),
//   "manifest"  the release manifest: the exact text the release key signs, a JSON object of
//               "version", "target", "arch" and "sha256" (the executable's SHA-256, lower-case
//               hex), so that an offer cannot pass one signed build off as another version or
//               for another system,
//   "manifestSignature" the Base64 Ed25519 detached signature of the manifest's bytes.
struct UpdateOffer {
    std::string version;
    std::string url;
    std::string signature;
    std::string notes;
    std::string pub_date;
    std::string manifest;
    std::string manifest_signature;
    std::string sha256;  // from the manifest, once its signature has been checked

    nlohmann::json to_json(std::string_view current_version) const;
};

// Reads one answer of the update server. An offer that is not newer than `current_version` is
// no update: a server (or a stale cache) must not lead the shell back to an older build.
Result<std::optional<UpdateOffer>> read_update_answer(unsigned status, std::string_view body,
                                                      std::string_view current_version);

}  // namespace kx::platform::updater
