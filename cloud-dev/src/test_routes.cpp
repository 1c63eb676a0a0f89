// Controls that exist only in a service started with --test-controls.
#include "http_front.hpp"
#include "secrets.hpp"
#include "test_controls.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// Dereferences the service's controls pointer without a null check, so these handlers may only run
// in a service that has a TestControls.
TestControls& controls(Call& call) { return *call.service.controls(); }

// The store is reset first, and a failure there ends the request with a 500 before the rules,
// request log or settings are touched.
Reply reset(Call& call) {
    if (auto restored = call.service.store().reset(); !restored)
        throw ApiFailure{500, "INTERNAL_ERROR", restored.error()};
    controls(call).reset();
    call.service.reset_settings();
    std::error_code ec;
    // Errors land in ec and are not read, so leftover mail files do not turn a completed reset
    // into a failure.
    std::filesystem::remove_all(call.service.config().data_dir / "mail", ec);
    return Reply::data({{"ok", true}});
}

// Lets a test poll: it passes the last sequence number it saw as "since". Numbering starts at 1,
// so an absent or empty value becomes 0, which lies before the first entry.
Reply list_requests(Call& call) {
    const std::string after = call.query("since");
    int64_t since = 0;
    try {
        // std::stoll throws invalid_argument for text such as "abc" and out_of_range for a number
        // beyond 64 bits. Both derive from std::exception, so the client gets a 400 in either
        // case.
        since = after.empty() ? 0 : std::stoll(after);
    } catch (const std::exception&) {
        throw ApiFailure{400, "VALIDATION_ERROR", "since must be a sequence number"};
    }
    return Reply::data(controls(call).requests(since));
}

Reply clear_requests(Call& call) {
    controls(call).clear_requests();
    return Reply::data({{"ok", true}});
}

// Answers 201 with the id that TestControls gave the rule; remove_rule takes that id in its path.
Reply add_rule(Call& call) {
    return Reply::data({{"id", controls(call).add_rule(TestRule::from_json(call.body()))}}, 201);
}

Reply list_rules(Call& call) { return Reply::data(controls(call).rules()); }

Reply clear_rules(Call& call) {
    controls(call).clear_rules();
    return Reply::data({{"ok", true}});
}

Reply remove_rule(Call& call) {
    // The route pattern admits only 1 to 15 digits, so std::stoll cannot throw here: the largest
    // value, 999999999999999, fits in 64 bits. Widening the pattern would end that guarantee.
    if (!controls(call).remove_rule(std::stoll(call.params.at(0)))) throw ApiFailure{404, "NOT_FOUND", "No such rule"};
    return Reply::data({{"ok", true}});
}

// Shared by the GET and PUT handlers, so both answer in the same shape. The keys match the ones
// put_settings reads, which lets a test send back what it fetched.
nlohmann::json settings_json(const Settings& s) {
    return {{"rotateRefreshTokens", s.rotate_refresh_tokens},
            {"accessTokenTtlSec", s.access_token_ttl_sec},
            {"refreshTokenTtlSec", s.refresh_token_ttl_sec},
            {"clockOffsetSec", s.clock_offset_sec},
            {"billingCatalogueMax", s.billing_catalogue_max}};
}

Reply get_settings(Call& call) { return Reply::data(settings_json(call.service.settings())); }

// A partial update: it edits a copy of the current settings, so fields left out of the body keep
// their values. The copy is stored only after finish() has passed, so one bad field means that
// none of the changes apply.
Reply put_settings(Call& call) {
    const nlohmann::json& body = call.body();
    BodyReader reader(body);
    Settings s = call.service.settings();
    s.rotate_refresh_tokens = reader.flag("rotateRefreshTokens", s.rotate_refresh_tokens);
    // Reads one optional integer with inclusive bounds. Unlike flag(), it treats an explicit null
    // as an error, as it does 1.5 or "60". For accessTokenTtlSec, 0 is reported and 1 is accepted;
    // on an issue the target keeps its old value.
    const auto number = [&](const char* name, int64_t& target, int64_t lo, int64_t hi) {
        auto it = body.find(name);
        if (it == body.end()) return;
        if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi)
            reader.issue(name, "custom", std::string(name) + " is out of range");
        else
            target = it->get<int64_t>();
    };
    number("accessTokenTtlSec", s.access_token_ttl_sec, 1, 365 * 86400);
    number("refreshTokenTtlSec", s.refresh_token_ttl_sec, 1, 3650LL * 86400);
    // The offset may be negative, which allows a clock set back as well as forward, by up to 3650
    // days.
    number("clockOffsetSec", s.clock_offset_sec, -3650LL * 86400, 3650LL * 86400);
    number("billingCatalogueMax", s.billing_catalogue_max, 0, 10'000'000);
    reader.finish();
    call.service.set_settings(s);
    return Reply::data(settings_json(s));
}

// Works in two passes: every supplied platform is validated into entries before the first UPDATE,
// so a bad "android" block cannot leave "desktop" already changed. Platforms missing from the body
// are left alone.
Reply put_app_version(Call& call) {
    const nlohmann::json& body = call.body();
    BodyReader reader(body);
    struct Entry {
        std::string platform, latest, min_required, notes;
    };
    std::vector<Entry> entries;
    for (const char* platform : {"desktop", "android"}) {
        auto it = body.find(platform);
        if (it == body.end()) continue;
        // A value that is not an object has no members for the reader to find, so it is reported
        // as missing "latest" and "minRequired".
        BodyReader inner(*it);
        // Omitted or null notes become an empty string, which overwrites the stored notes instead
        // of keeping them. Trimming is off, so line breaks and indentation survive.
        Entry e{platform, inner.text("latest", {.min = 1, .max = 40}), inner.text("minRequired", {.min = 1, .max = 40}),
                inner.optional_text("notes", {.max = 4000, .trim = false}).value_or("")};
        inner.finish();
        entries.push_back(std::move(e));
    }
    reader.finish();
    for (const auto& e : entries)
        call.db().run("UPDATE app_versions SET latest = ?, min_required = ?, notes = ? WHERE platform = ?",
                      {e.latest, e.min_required, e.notes, e.platform});
    return Reply::data({{"ok", true}});
}

// The address is lowercased before the comparison. It is bound twice: once to test for an empty
// filter, which lists all mail, and once to match the recipient.
Reply list_mail(Call& call) {
    const std::string to = lower(call.query("to"));
    nlohmann::json out = nlohmann::json::array();
    for (const auto& row : call.db().rows("SELECT id, to_addr, kind, subject, body, link, created_at FROM mail "
                                          "WHERE ? = '' OR to_addr = ? ORDER BY id",
                                          {to, to})) {
        std::string token;
        const std::string link = row.text(5);
        // Skips the six characters of "token=" and stops at the next '&'. In "/r?token=abc&x=1",
        // at is 3 and '&' is at 12, so substr(9, 3) gives "abc". Without a '&', the subtraction
        // from npos gives a huge count, which substr cuts at the end of the string. A link with no
        // token leaves it empty.
        if (const size_t at = link.find("token="); at != std::string::npos)
            token = link.substr(at + 6, link.find('&', at) - (at + 6));
        out.push_back({{"id", row.integer(0)},
                       {"to", row.text(1)},
                       {"kind", row.text(2)},
                       {"subject", row.text(3)},
                       {"text", row.text(4)},
                       {"link", link},
                       {"token", token},
                       {"createdAt", row.integer(6)}});
    }
    return Reply::data(out);
}

// Turns a second factor on (answering its secret and the current code) or off.
Reply set_totp(Call& call) {
    BodyReader reader(call.body());
    const std::string email = reader.email();
    const bool enabled = reader.flag("enabled", true);
    reader.finish();
    // Checked up front because an UPDATE that matches no row would otherwise look like success.
    if (!call.db().row("SELECT 1 FROM users WHERE email = ?", {email})) throw ApiFailure{404, "NOT_FOUND", "User not found"};
    if (!enabled) {
        call.db().run("UPDATE users SET totp_secret = NULL WHERE email = ?", {email});
        return Reply::data({{"enabled", false}});
    }
    // Each enabling call makes a fresh secret and overwrites the previous one, so codes derived
    // from an earlier secret no longer correspond to the account.
    const std::string secret = secrets::random_totp_secret();
    call.db().run("UPDATE users SET totp_secret = ? WHERE email = ?", {secret, email});
    return Reply::data({{"enabled", true}, {"secret", secret}, {"code", *secrets::totp_code(secret, call.now())}});
}

Reply current_totp(Call& call) {
    auto row = call.db().row("SELECT totp_secret FROM users WHERE email = ?", {lower(call.query("email"))});
    // An unknown address and a user without a stored secret get the same 404.
    if (!row || row->is_null(0)) throw ApiFailure{404, "NOT_FOUND", "No authenticator for this user"};
    return Reply::data({{"code", *secrets::totp_code(row->text(0), call.now())}});
}

}  // namespace

// The handlers above are local to this source, so this is the one way to reach them. The
// parenthesised group in the rule path is what remove_rule reads as params.at(0).
void add_test_control_routes(Router& router) {
    router.add("POST", "/_test/reset", reset);
    router.add("GET", "/_test/requests", list_requests);
    router.add("DELETE", "/_test/requests", clear_requests);
    router.add("GET", "/_test/rules", list_rules);
    router.add("POST", "/_test/rules", add_rule);
    router.add("DELETE", "/_test/rules", clear_rules);
    router.add("DELETE", "/_test/rules/([0-9]{1,15})", remove_rule);
    router.add("GET", "/_test/settings", get_settings);
    router.add("PUT", "/_test/settings", put_settings);
    router.add("PUT", "/_test/app-version", put_app_version);
    router.add("GET", "/_test/mail", list_mail);
    router.add("POST", "/_test/totp", set_totp);
    router.add("GET", "/_test/totp", current_totp);
}

}  // namespace kx::cloud
