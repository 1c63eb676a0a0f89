// Sign-in, token refresh, the current user and sign-out, for the shell (bearer tokens) and for
// ordinary browsers (a session cookie).
#include "accounts.hpp"
#include "rate_limit.hpp"
#include "secrets.hpp"
#include "sessions.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// A challenge opened at clock time 1000 is accepted up to 1299 and refused from 1300 on, because
// the lookup asks for expires_at strictly greater than now.
constexpr int64_t kMfaLifetimeSec = 300;
// Counted per challenge: rows with 0 to 4 wrong codes are still tried, and after the fifth the
// challenge is refused even if the next code is right.
constexpr int64_t kMfaMaxAttempts = 5;
constexpr int64_t kLoginFailureLimit = 10;
constexpr int64_t kLoginFailureWindowSec = 900;

// check_password must check, record and clear with this same value, or a successful sign-in would
// not clear the failures counted before it.
RateLimit login_limit(const std::string& email) {
    return {"login:" + email, kLoginFailureLimit, kLoginFailureWindowSec};
}

// A missing password_hash means the account cannot sign in with a password; a present totp_secret
// means the password alone is not enough.
struct UserRecord {
    std::string id;
    std::optional<std::string> password_hash;
    bool verified = false;
    std::optional<std::string> totp_secret;
};

// The row is read by position, so the column order in the SELECT must stay in step with the
// indexes 0 to 3, here and in user_by_id.
std::optional<UserRecord> user_by_email(Database& db, const std::string& email) {
    auto row = db.row("SELECT id, password_hash, email_verified, totp_secret FROM users WHERE email = ?", {email});
    if (!row) return std::nullopt;
    return UserRecord{row->text(0), row->optional_text(1), row->flag(2), row->optional_text(3)};
}

std::optional<UserRecord> user_by_id(Database& db, const std::string& id) {
    auto row = db.row("SELECT id, password_hash, email_verified, totp_secret FROM users WHERE id = ?", {id});
    if (!row) return std::nullopt;
    return UserRecord{row->text(0), row->optional_text(1), row->flag(2), row->optional_text(3)};
}

// Checks e-mail and password; answers the user whose password matched.
UserRecord check_password(Call& call, const std::string& email, const std::string& password) {
    const RateLimit limit = login_limit(email);
    // The limit is checked before the lookup and the hash comparison, so a refused attempt reaches
    // neither.
    check_rate_limit(call, limit, "Too many sign-in attempts. Try again in a few minutes.");
    auto user = user_by_email(call.db(), email);
    if (!user) {
        // An unknown e-mail still goes through a password check, counts as a failure and gets the
        // same code and text as a wrong password, so the two answers match.
        secrets::verify_against_dummy(password);
        record_attempt(call, limit);
        throw ApiFailure{401, "INVALID_CREDENTIALS", "Invalid email or password"};
    }
    // This exit has to come before the comparison, which dereferences the hash.
    if (!user->password_hash) throw ApiFailure{400, "OAUTH_NO_PASSWORD", "This account uses Google sign-in"};
    if (!secrets::verify_password(*user->password_hash, password)) {
        record_attempt(call, limit);
        throw ApiFailure{401, "INVALID_CREDENTIALS", "Invalid email or password"};
    }
    clear_attempts(call, limit);
    // Tested after the password, so only a caller who knows the password learns that the address
    // is unverified.
    if (!user->verified) throw ApiFailure{403, "EMAIL_NOT_VERIFIED", "Please verify your email before signing in"};
    return *user;
}

std::string open_mfa_challenge(Call& call, const std::string& user_id) {
    const std::string token = secrets::random_token();
    // Only the hash is stored. The returned token is the sole readable copy, and check_mfa hashes
    // what the client sends back to find this row.
    call.db().run("INSERT INTO mfa_challenges(token_hash, user_id, expires_at) VALUES(?,?,?)",
                  {secrets::sha256_hex(token), user_id, call.now() + kMfaLifetimeSec});
    return token;
}

// Drops whitespace and nothing else: "123 456" becomes "123456", while a letter stays in and is
// left for the code comparison. The cast keeps isspace defined for bytes above 127.
std::string digits_only(const std::string& code) {
    std::string out;
    for (char c : code)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Completes the second step; answers the user whose code matched.
std::string check_mfa(Call& call, const std::string& mfa_token, const std::string& raw_code) {
    const std::string hash = secrets::sha256_hex(mfa_token);
    auto row = call.db().row("SELECT user_id, attempts FROM mfa_challenges WHERE token_hash = ? AND used_at IS NULL "
                             "AND expires_at > ?",
                             {hash, call.now()});
    // An unknown, used, expired or worn-out challenge gets one and the same answer, and the client
    // has to start again with the password.
    if (!row || row->integer(1) >= kMfaMaxAttempts)
        throw ApiFailure{401, "MFA_TOKEN_EXPIRED", "Your sign-in step expired. Enter your password again."};
    // The user is read afresh, so an account whose authenticator secret was removed after the
    // challenge was opened fails the test below.
    auto user = user_by_id(call.db(), row->text(0));
    const std::string code = digits_only(raw_code);
    if (!user || !user->totp_secret || !secrets::totp_matches(*user->totp_secret, code, call.now())) {
        // The increment happens in SQL and is not written back from the row read above, so two
        // wrong codes arriving together add two.
        call.db().run("UPDATE mfa_challenges SET attempts = attempts + 1 WHERE token_hash = ?", {hash});
        throw ApiFailure{401, "INVALID_TOTP", "Invalid authenticator code"};
    }
    // Once used_at is set, the lookup above no longer finds the challenge, so a later call with
    // the same token is refused.
    call.db().run("UPDATE mfa_challenges SET used_at = ? WHERE token_hash = ?", {call.now(), hash});
    return user->id;
}

// sign_in fills exactly one of the two fields, and callers test mfa_token before they dereference
// user_id.
struct SignInRequest {
    std::optional<std::string> user_id;  // set when the credentials are complete
    std::optional<std::string> mfa_token;  // set when a second step is needed
};

// Shared by the API's sign-in and the browser session's credential sign-in: either
// {email, password[, totpCode]} or {mfaToken, totpCode}.
SignInRequest sign_in(Call& call) {
    const nlohmann::json& body = call.body();
    BodyReader reader(body);
    // The presence of mfaToken alone picks the form; e-mail and password are then not read.
    if (body.contains("mfaToken")) {
        const std::string token = reader.text("mfaToken", {.min = 1, .max = 200});
        const std::string code = reader.text("totpCode", {.min = 1, .max = 20});
        reader.finish();
        return {check_mfa(call, token, code), std::nullopt};
    }
    const std::string email = reader.email();
    // The password is not trimmed, because spaces at its ends are part of what was hashed.
    const std::string password = reader.text("password", {.min = 1, .max = 1024, .trim = false,
                                                          .too_short = "Please enter your password"});
    auto code = reader.optional_text("totpCode", {.max = 20});
    reader.finish();
    const UserRecord user = check_password(call, email, password);
    if (!user.totp_secret) return {user.id, std::nullopt};
    const std::string challenge = open_mfa_challenge(call, user.id);
    // Without a code the client gets the challenge token and must return with {mfaToken,
    // totpCode}.
    if (!code) return {std::nullopt, challenge};
    return {check_mfa(call, challenge, *code), std::nullopt};
}

Reply second_step(const std::string& mfa_token) {
    Reply reply = Reply::data({{"requiresTotp", true}, {"mfaToken", mfa_token}});
    // The token stands in for a checked password until it expires, so the reply is marked as
    // carrying a secret.
    reply.holds_secret = true;
    return reply;
}

Reply login(Call& call) {
    const bool probe = BodyReader(call.body()).flag("probe");
    // A probe runs the whole of sign_in, so a wrong password counts as a failure, and an account
    // with a second step gets a real challenge that the next call can complete.
    if (probe) {
        // The probe only tells a browser whether a second step follows; it opens no session.
        SignInRequest attempt = sign_in(call);
        if (attempt.mfa_token) return second_step(*attempt.mfa_token);
        return Reply::data({{"requiresTotp", false}});
    }
    SignInRequest attempt = sign_in(call);
    if (attempt.mfa_token) return second_step(*attempt.mfa_token);
    nlohmann::json answer = {{"user", session_user_json(call.db(), *attempt.user_id)}};
    // The shell receives its tokens in the body; other clients get a cookie and no token in the
    // JSON.
    if (call.native_client()) {
        answer["native"] = start_native_session(call, *attempt.user_id).json();
        Reply reply = Reply::data(answer);
        reply.holds_secret = true;
        return reply;
    }
    Reply reply = Reply::data(answer);
    start_cookie_session(call, *attempt.user_id, reply);
    return reply;
}

Reply refresh(Call& call) {
    BodyReader reader(call.body());
    // The refresh token is the credential here. No principal is required, so this works after the
    // access token has expired.
    const std::string token = reader.text("refreshToken", {.min = 1, .max = 200});
    reader.finish();
    Reply reply = Reply::data(refresh_native_session(call, token).json());
    reply.holds_secret = true;
    return reply;
}

Reply me(Call& call) {
    const Principal who = require_principal(call);
    return Reply::data(session_user_json(call.db(), who.user_id));
}

Reply logout(Call& call) {
    // Peeking instead of requiring lets a client with expired credentials sign out without an
    // error.
    if (auto who = peek_principal(call)) end_session(call, who->session_id);
    const nlohmann::json& body = call.body();
    // The refresh token can still name the session when the access token is gone. If the line
    // above already ended that session, its refresh tokens are deleted and this lookup finds
    // nothing.
    if (auto it = body.find("refreshToken"); it != body.end() && it->is_string()) {
        if (auto row = call.db().row("SELECT session_id FROM refresh_tokens WHERE token_hash = ?",
                                     {secrets::sha256_hex(it->get<std::string>())}))
            end_session(call, row->text(0));
    }
    Reply reply = Reply::data({{"ok", true}});
    if (!call.cookie(kSessionCookie).empty()) clear_session_cookie(reply);
    return reply;
}

// The browser's session client: read the session, sign in with credentials, sign out.
Reply browser_session(Call& call) {
    auto who = peek_principal(call);
    // Having no valid cookie session is a normal answer with a null user, not an error; a bearer
    // token does not count here.
    if (!who || !who->via_cookie) return Reply::data({{"user", nullptr}});
    return Reply::data({{"user", session_user_json(call.db(), who->user_id)},
                        {"activeOrganizationId", session_organization(call, *who).value_or("")}});
}

Reply browser_credentials(Call& call) {
    SignInRequest attempt = sign_in(call);
    if (attempt.mfa_token) return second_step(*attempt.mfa_token);
    Reply reply = Reply::data({{"user", session_user_json(call.db(), *attempt.user_id)}});
    start_cookie_session(call, *attempt.user_id, reply);
    return reply;
}

Reply browser_signout(Call& call) {
    // Only a cookie session is ended, so a bearer token sent to this route keeps working.
    if (auto who = peek_principal(call); who && who->via_cookie) end_session(call, who->session_id);
    Reply reply = Reply::data({{"ok", true}});
    // Cleared even when the session was already stale, so the browser stops sending a cookie that
    // find_principal would refuse.
    clear_session_cookie(reply);
    return reply;
}

}  // namespace

void add_session_routes(Router& router) {
    router.add("POST", "/api/v1/auth/login", login);
    router.add("POST", "/api/v1/auth/refresh", refresh);
    router.add("GET", "/api/v1/auth/me", me);
    router.add("POST", "/api/v1/auth/logout", logout);
    router.add("GET", "/api/auth/session", browser_session);
    router.add("POST", "/api/auth/callback/credentials", browser_credentials);
    router.add("POST", "/api/auth/signout", browser_signout);
}

}  // namespace kx::cloud
