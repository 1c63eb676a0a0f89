/*
 * Turns one raw server answer into an offer, into "no update", or into an error, and keeps these
 * three outcomes apart. The status is judged first, then the JSON shape, then the text members
 * through one table, and last the version and the address. No signature is checked here: the
 * manifest travels on as plain text, and sha256 stays empty until check_signed_release fills it.
 */
#include "platform/updater/update_feed.hpp"

#include "platform/updater/update_endpoint.hpp"
#include "platform/updater/update_version.hpp"

namespace kx::platform::updater {

namespace {

using nlohmann::json;

// An absent member and a null one count as the same: empty text when optional, an error when
// required. A wrong type fails even for an optional member, so "notes": 5 spoils the whole answer.
Result<std::string> text_member(const json& offer, const char* name, bool required) {
    auto it = offer.find(name);
    if (it == offer.end() || it->is_null()) {
        if (required) return fail(std::string("Update answer has no \"") + name + "\"");
        return std::string();
    }
    if (!it->is_string()) return fail(std::string("Update answer's \"") + name + "\" is not a text");
    if (required && it->get<std::string>().empty()) return fail(std::string("Update answer's \"") + name + "\" is empty");
    return it->get<std::string>();
}

}  // namespace

json UpdateOffer::to_json(std::string_view current_version) const {
    return json{{"available", true},     {"version", version}, {"currentVersion", std::string(current_version)},
                {"notes", notes},        {"pubDate", pub_date}};
}

Result<std::optional<UpdateOffer>> read_update_answer(unsigned status, std::string_view body,
                                                      std::string_view current_version) {
    if (status == 204) return std::optional<UpdateOffer>();
    if (status != 200) return fail("Update server answered HTTP " + std::to_string(status));

    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return fail("Update answer is not JSON");
    // Only a lone "data" member is taken as the envelope; with any other key beside it, the object
    // is read as a bare offer.
    if (parsed.is_object() && parsed.size() == 1 && parsed.contains("data")) parsed = parsed["data"];
    // Covers both a bare null and {"data": null}, which mean no update rather than a broken
    // answer.
    if (parsed.is_null()) return std::optional<UpdateOffer>();
    if (!parsed.is_object()) return fail("Update answer is not a JSON object");

    UpdateOffer offer;
    struct Member {
        const char* name;
        std::string UpdateOffer::*field;
        bool required;
    };
    static constexpr Member kMembers[] = {
        {"version", &UpdateOffer::version, true},  {"url", &UpdateOffer::url, true},
        {"signature", &UpdateOffer::signature, true}, {"notes", &UpdateOffer::notes, false},
        {"pubDate", &UpdateOffer::pub_date, false}, {"manifest", &UpdateOffer::manifest, true},
        {"manifestSignature", &UpdateOffer::manifest_signature, true},
    };
    for (const Member& member : kMembers) {
        auto value = text_member(parsed, member.name, member.required);
        if (!value) return std::move(value).take_error();
        offer.*member.field = std::move(value).value();
    }

    if (!parse_release_number(offer.version)) return fail("Update answer's version is not a release number: " + offer.version);
    if (!is_https_address(offer.url)) return fail("Update download is not an https address: " + offer.url);
    // Comes after the checks above, so a malformed offer is an error even when it is old. An
    // offered "1.0.3" against an installed "1.0.3" compares as 0 and gives no update.
    if (compare_release_texts(offer.version, current_version) <= 0) return std::optional<UpdateOffer>();
    return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace kx::platform::updater
