// Google sign-in, simulated: real Google never runs against this service. The start address
// opens a consent page of our own where the tester picks an address and allows or cancels; the
// outcome travels the same way a real consent would (a state, then a single-use code).
#include "accounts.hpp"
#include "secrets.hpp"
#include "sessions.hpp"
#include "validation.hpp"

#include "kx_shell_constants.hpp"

namespace kx::cloud {

namespace {

constexpr int64_t kStateLifetimeSec = 600;
constexpr int64_t kCodeLifetimeSec = 300;
constexpr const char* kNativeDonePath = "/auth/google/native/done";
constexpr const char* kConsentPath = "/api/v1/auth/google/consent";

// Only the hash is stored. The plain token travels through the browser and is hashed again in
// consent_decision to find this row.
std::string open_state(Call& call, const std::string& flow, const std::string& callback) {
    const std::string state = secrets::random_token();
    call.db().run("INSERT INTO google_states(token_hash, flow, callback_url, expires_at) VALUES(?,?,?,?)",
                  {secrets::sha256_hex(state), flow, callback, call.now() + kStateLifetimeSec});
    return state;
}

Reply native_start(Call& call) {
    // The platform is only checked: both accepted values open the same "native" flow, and the row
    // does not record which one asked.
    const std::string platform = call.query("platform");
    if (platform != "desktop" && platform != "android")
        throw ApiFailure{400, "VALIDATION_ERROR", "Unknown platform"};
    // The callback goes through safe_local_path before it is stored, because consent_decision
    // later redirects to the stored value as it is.
    const std::string state = open_state(call, "native", safe_local_path(call.query("callbackUrl")));
    return Reply::redirect(std::string(kConsentPath) + "?state=" + url_encode(state), 302);
}

Reply browser_start(Call& call) {
    const std::string state = open_state(call, "browser", safe_local_path(call.query("callbackUrl")));
    return Reply::redirect(std::string(kConsentPath) + "?state=" + url_encode(state), 302);
}

// The state is copied into the form without a lookup, so an unknown or expired one still shows the
// page and is refused when the form is posted.
Reply consent_page(Call& call) {
    const std::string state = call.query("state");
    const std::string product = html_escape(shell_constants::kProductName);
    Reply page = Reply::html(200, R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in with Google</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>body{font-family:sans-serif;max-width:26rem;margin:4rem auto;padding:0 1rem;color:#202124}
h1{font-size:1.4rem}label{display:block;margin:1rem 0 .3rem}input{width:100%;padding:.5rem;box-sizing:border-box}
.row{display:flex;gap:.5rem;margin-top:1.2rem}button{padding:.5rem 1rem}</style></head>
<body><h1>Choose an account</h1><p>to continue to )" + product + R"(</p>
<form method="post" action=")" + std::string(kConsentPath) + R"(">
<input type="hidden" name="state" value=")" + html_escape(state) + R"(">
<label for="email">Google account email</label>
<input id="email" name="email" type="email" autocomplete="off" required>
<div class="row"><button type="submit" name="decision" value="allow">Continue</button>
<button type="submit" name="decision" value="deny" formnovalidate>Cancel</button></div>
</form></body></html>
)");
    // The page needs its inline style block and a form that posts to this origin; everything else,
    // scripts included, stays blocked.
    page.header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    return page;
}

// The account behind a simulated Google address: an existing one is linked, a new one is
// created already verified and without a password.
std::string google_account(Call& call, const std::string& email) {
    // The match is on the exact stored text, so the address must arrive trimmed and in lower case,
    // as consent_decision passes it.
    if (auto row = call.db().row("SELECT id FROM users WHERE email = ?", {email})) {
        call.db().run("UPDATE users SET google_linked = 1, email_verified = 1 WHERE id = ?", {row->text(0)});
        return row->text(0);
    }
    const std::string id = secrets::random_uuid();
    std::string name = email.substr(0, email.find('@'));
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    call.db().run("INSERT INTO users(id, email, name, email_verified, google_linked, created_at) VALUES(?,?,?,1,1,?)",
                  {id, email, name, call.now()});
    return id;
}

// params must already be encoded, since it is joined in as it stands; the callback is encoded here
// so that its own ? or & cannot split the query.
std::string done_address(const std::string& params, const std::string& callback) {
    return std::string(kNativeDonePath) + "?" + params + "&callbackUrl=" + url_encode(callback);
}

// Settles the state first, then the decision, then the address, and only then touches an account.
// The flow stored with the state decides where each outcome is sent.
Reply consent_decision(Call& call) {
    const std::string state = call.request.get_param_value("state");
    const std::string hash = secrets::sha256_hex(state);
    auto row = call.db().row(
        "SELECT flow, callback_url FROM google_states WHERE token_hash = ? AND used_at IS NULL AND expires_at > ?",
        {hash, call.now()});
    // Unknown, used and expired states look alike here. Without a row neither the flow nor the
    // callback is known, so the native done page and /dashboard stand in for them.
    if (!row) return Reply::redirect(done_address("error=invalid_state", "/dashboard"));
    // The state is spent before the decision is read, so a cancelled or mistyped attempt needs a
    // new start. Lookup and update are separate statements; the store lock that HttpFront::run
    // holds around the handler keeps a second post from getting between them.
    call.db().run("UPDATE google_states SET used_at = ? WHERE token_hash = ?", {call.now(), hash});
    const std::string flow = row->text(0);
    const std::string callback = row->text(1);

    const std::string decision = call.request.get_param_value("decision");
    const std::string email = lower(trim(call.request.get_param_value("email")));
    if (decision != "allow") {
        return flow == "native" ? Reply::redirect(done_address("error=access_denied", callback))
                                : Reply::redirect("/login?error=AccessDenied");
    }
    // This follows the decision check because Cancel submits without form validation and may send
    // an empty address.
    if (!looks_like_email(email) || email.size() > 160) {
        return flow == "native" ? Reply::redirect(done_address("error=oauth_failed", callback))
                                : Reply::redirect("/login?error=OAuthCallback");
    }
    const std::string user = google_account(call, email);
    // A browser gets its session cookie directly on the redirect. The native flow gets a
    // short-lived code instead, which native_exchange turns into a session.
    if (flow == "browser") {
        Reply reply = Reply::redirect(callback);
        start_cookie_session(call, user, reply);
        return reply;
    }
    const std::string code = secrets::random_token();
    call.db().run("INSERT INTO google_codes(token_hash, user_id, callback_url, expires_at) VALUES(?,?,?,?)",
                  {secrets::sha256_hex(code), user, callback, call.now() + kCodeLifetimeSec});
    return Reply::redirect(done_address("code=" + url_encode(code), callback));
}

Reply native_exchange(Call& call) {
    BodyReader reader(call.body());
    const std::string code = reader.text("code", {.min = 1, .max = 200});
    reader.finish();
    const std::string hash = secrets::sha256_hex(code);
    auto row = call.db().row("SELECT user_id, expires_at, used_at FROM google_codes WHERE token_hash = ?", {hash});
    // Expiry is tested before use, so a spent code answers 409 only while it is still in its
    // lifetime and 400 afterwards. A code issued at 1000 is already refused at 1300.
    if (!row || row->integer(1) <= call.now())
        throw ApiFailure{400, "INVALID_TOKEN", "Invalid or expired sign-in code"};
    if (!row->is_null(2)) throw ApiFailure{409, "EXCHANGE_ALREADY_USED", "This sign-in code was already used"};
    // Marking the code before the session starts makes any later exchange of it end in the 409
    // above.
    call.db().run("UPDATE google_codes SET used_at = ? WHERE token_hash = ?", {call.now(), hash});
    Reply reply = Reply::data({{"user", session_user_json(call.db(), row->text(0))},
                               {"native", start_native_session(call, row->text(0)).json()}});
    // Keeps replay_or_run from storing this answer, session included, in the idempotency table.
    // Repeating the request under the same key therefore runs the handler again and meets the used
    // code.
    reply.holds_secret = true;
    return reply;
}

}  // namespace

void add_google_routes(Router& router) {
    router.add("GET", "/api/v1/auth/google/native/start", native_start);
    router.add("POST", "/api/v1/auth/google/native/exchange", native_exchange);
    // The form posts back to the path that served it, so both methods share one constant.
    router.add("GET", kConsentPath, consent_page);
    router.add("POST", kConsentPath, consent_decision);
    router.add("GET", "/api/auth/signin/google", browser_start);
}

}  // namespace kx::cloud
