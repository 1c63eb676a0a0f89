// The cashier mode's exit PIN: an owner or partner previewing the cashier's view leaves it only
// with this PIN. It is kept per member as an Argon2id hash; wrong guesses are limited, and an
// existing PIN is replaced only with the member's login password.
#include <regex>

#include "accounts.hpp"
#include "rate_limit.hpp"
#include "secrets.hpp"
#include "validation.hpp"
#include "workspace_routes.hpp"

namespace kx::cloud {

namespace {

constexpr const char* kPinSchema = R"SQL(
CREATE TABLE IF NOT EXISTS cashier_exit_pins(
  org_id TEXT NOT NULL, user_id TEXT NOT NULL, pin_hash TEXT NOT NULL, updated_at INTEGER NOT NULL,
  PRIMARY KEY(org_id, user_id));
)SQL";

// A four-digit PIN has only 10,000 values: five wrong tries per quarter hour is all a guesser gets.
constexpr int64_t kPinTries = 5;
constexpr int64_t kPinWindowSec = 15 * 60;

struct PinCaller {
    OrgContext ctx;
    std::optional<std::string> pin_hash;
};

PinCaller pin_caller(Call& call) {
    PinCaller caller{require_organization(call, BranchHeader::Ignored), std::nullopt};
    // Only the owner's preview has a way out; a cashier's mode is the account itself.
    if (caller.ctx.role != "OWNER" && caller.ctx.role != "PARTNER")
        throw ApiFailure{403, "FORBIDDEN", "Only owners and partners leave cashier mode"};
    call.db().exec(kPinSchema);
    if (auto row = call.db().row("SELECT pin_hash FROM cashier_exit_pins WHERE org_id = ? AND user_id = ?",
                                 {caller.ctx.org_id, caller.ctx.who.user_id}))
        caller.pin_hash = row->text(0);
    return caller;
}

RateLimit guesses_of(const PinCaller& caller) {
    return {"exit-pin:" + caller.ctx.org_id + ":" + caller.ctx.who.user_id, kPinTries, kPinWindowSec};
}

std::string read_pin(BodyReader& reader, const char* name) {
    const std::string pin = reader.text(name, {.min = 1, .max = 8, .trim = false});
    static const std::regex digits("^[0-9]{4,8}$");
    if (!std::regex_match(pin, digits)) reader.issue(name, "custom", "PIN must be 4–8 digits");
    return pin;
}

Reply pin_status(Call& call) {
    const PinCaller caller = pin_caller(call);
    return Reply::data({{"configured", caller.pin_hash.has_value()}});
}

Reply verify_pin(Call& call) {
    const PinCaller caller = pin_caller(call);
    BodyReader reader(call.body());
    const std::string pin = read_pin(reader, "pin");
    reader.finish();
    if (!caller.pin_hash) throw ApiFailure{409, "PIN_NOT_SET", "No cashier mode PIN is set yet."};
    const RateLimit limit = guesses_of(caller);
    check_rate_limit(call, limit, "Too many wrong PINs. Try again in a few minutes.");
    if (!secrets::verify_password(*caller.pin_hash, pin)) {
        record_attempt(call, limit);
        throw ApiFailure{403, "INVALID_PIN", "Incorrect PIN."};
    }
    clear_attempts(call, limit);
    return Reply::data({{"ok", true}});
}

Reply save_pin(Call& call) {
    const PinCaller caller = pin_caller(call);
    BodyReader reader(call.body());
    const std::string pin = read_pin(reader, "pin");
    const auto password = reader.optional_text("loginPassword", {.max = 200});
    reader.finish();
    if (caller.pin_hash || password) {
        // Replacing a PIN proves who is at the counter with the account's own password.
        if (!password || password->empty())
            throw ApiFailure{409, "PIN_ALREADY_SET", "A cashier mode PIN is already set. Reset it with your login password."};
        const RateLimit limit = guesses_of(caller);
        check_rate_limit(call, limit, "Too many wrong attempts. Try again in a few minutes.");
        auto user = call.db().row("SELECT password_hash FROM users WHERE id = ?", {caller.ctx.who.user_id});
        const bool matches = user && !user->is_null(0) && secrets::verify_password(user->text(0), *password);
        if (!matches) {
            if (!user || user->is_null(0)) secrets::verify_against_dummy(*password);
            record_attempt(call, limit);
            throw ApiFailure{403, "INVALID_PASSWORD", "Incorrect login password."};
        }
        clear_attempts(call, limit);
    }
    auto hash = secrets::hash_password(pin);
    if (!hash) throw ApiFailure{500, "INTERNAL_ERROR", "Could not store the PIN"};
    call.db().run("INSERT INTO cashier_exit_pins(org_id, user_id, pin_hash, updated_at) VALUES(?,?,?,?) "
                  "ON CONFLICT(org_id, user_id) DO UPDATE SET pin_hash = excluded.pin_hash, updated_at = excluded.updated_at",
                  {caller.ctx.org_id, caller.ctx.who.user_id, *hash, call.now()});
    return Reply::data({{"ok", true}});
}

}  // namespace

void add_cashier_pin_routes(Router& router) {
    router.add("GET", "/api/v1/shop/cashier-mode/exit-pin", pin_status);
    router.add("POST", "/api/v1/shop/cashier-mode/exit-pin", verify_pin);
    router.add("PUT", "/api/v1/shop/cashier-mode/exit-pin", save_pin);
}

}  // namespace kx::cloud
