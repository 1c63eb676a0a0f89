/*
 * Creates, looks up, refreshes and ends sign-in sessions held in the database. Each sign-in has
 * one sessions row: a native session hangs access and refresh tokens off it, while a cookie
 * session keeps its cookie's hash in the row itself. Tokens are stored as SHA-256 hashes, so an
 * incoming value is hashed before it is looked up. A bearer token counts only while both it and
 * its session are live, and ending a session revokes the row and deletes its tokens. Times are
 * seconds on the service's clock, so a clock offset moves every expiry test together.
 */
#include "sessions.hpp"

#include "secrets.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// A rotated refresh token still works this long, so two requests that refresh at the same
// moment both keep a usable session.
constexpr int64_t kRotationGraceSec = 30;

// Native sessions pass no cookie_hash, so a cookie lookup cannot match them.
std::string new_session(Call& call, const std::string& user_id, const std::string& kind, int64_t lifetime,
                        const std::optional<std::string>& cookie_hash) {
    const std::string id = secrets::random_uuid();
    const int64_t now = call.now();
    std::optional<std::string> first_org;
    // The earliest membership becomes the active organisation, with org_id breaking ties so the
    // choice is stable. A user without memberships gets a null one.
    if (auto row = call.db().row("SELECT org_id FROM members WHERE user_id = ? ORDER BY joined_at, org_id LIMIT 1",
                                 {user_id}))
        first_org = row->text(0);
    call.db().run("INSERT INTO sessions(id, user_id, kind, active_org_id, cookie_hash, expires_at, created_at) "
                  "VALUES(?,?,?,?,?,?,?)",
                  {id, user_id, kind, first_org, cookie_hash, now + lifetime, now});
    return id;
}

// With keep_refresh the given token is handed back and no refresh row is written, so its stored
// expiry stays as it was. Without it a new refresh token is made and stored.
NativeTokens issue_tokens(Call& call, const std::string& session_id, const std::optional<std::string>& keep_refresh) {
    const Settings settings = call.service.settings();
    const int64_t now = call.now();
    NativeTokens tokens;
    tokens.access_token = secrets::random_token();
    tokens.access_expires_in = settings.access_token_ttl_sec;
    tokens.refresh_expires_in = settings.refresh_token_ttl_sec;
    // The client is told a duration while the table holds a moment: with a lifetime of 900 at
    // clock time 1000, the row expires at 1900.
    call.db().run("INSERT INTO access_tokens(token_hash, session_id, expires_at) VALUES(?,?,?)",
                  {secrets::sha256_hex(tokens.access_token), session_id, now + settings.access_token_ttl_sec});
    if (keep_refresh) {
        tokens.refresh_token = *keep_refresh;
    } else {
        tokens.refresh_token = secrets::random_token();
        call.db().run("INSERT INTO refresh_tokens(token_hash, session_id, expires_at) VALUES(?,?,?)",
                      {secrets::sha256_hex(tokens.refresh_token), session_id, now + settings.refresh_token_ttl_sec});
    }
    return tokens;
}

// Answers the user only for a session that is neither revoked nor expired. Bearer lookups and
// refreshes both need this, since a token row can outlast its session's expiry.
std::optional<std::string> live_session_user(Call& call, const std::string& session_id) {
    auto row = call.db().row("SELECT user_id FROM sessions WHERE id = ? AND revoked_at IS NULL AND expires_at > ?",
                             {session_id, call.now()});
    if (!row) return std::nullopt;
    return row->text(0);
}

}  // namespace

nlohmann::json NativeTokens::json() const {
    return {{"accessToken", access_token},
            {"refreshToken", refresh_token},
            {"accessExpiresIn", access_expires_in},
            {"refreshExpiresIn", refresh_expires_in},
            {"tokenType", "Bearer"}};
}

std::optional<Principal> find_principal(Call& call) {
    const std::string authorization = call.header("Authorization");
    // A header that is present decides the outcome: if it is malformed or its token is invalid the
    // request is refused, and the cookie is not tried.
    if (!authorization.empty()) {
        const std::string prefix = "bearer ";
        // substr stops at the end of a short header, so "Bearer" without a token gives six
        // characters, fails to match and is refused. Past this test the header holds at least
        // seven characters, so the next substr is in range.
        if (lower(authorization.substr(0, prefix.size())) != prefix)
            throw ApiFailure{401, "UNAUTHORIZED", "Authentication required"};
        const std::string token = trim(authorization.substr(prefix.size()));
        auto row = call.db().row("SELECT session_id FROM access_tokens WHERE token_hash = ? AND expires_at > ?",
                                 {secrets::sha256_hex(token), call.now()});
        if (!row) throw ApiFailure{401, "UNAUTHORIZED", "Authentication required"};
        auto user = live_session_user(call, row->text(0));
        if (!user) throw ApiFailure{401, "UNAUTHORIZED", "Authentication required"};
        return Principal{*user, row->text(0), false};
    }
    const std::string cookie = call.cookie(kSessionCookie);
    if (!cookie.empty()) {
        auto row = call.db().row("SELECT id, user_id FROM sessions WHERE cookie_hash = ? AND revoked_at IS NULL "
                                 "AND expires_at > ?",
                                 {secrets::sha256_hex(cookie), call.now()});
        // A cookie without a live session throws instead of answering nothing, so callers can tell
        // it from a request with no credentials.
        if (!row) throw ApiFailure{401, "SESSION_STALE", "Session is no longer valid"};
        return Principal{row->text(1), row->text(0), true};
    }
    return std::nullopt;
}

Principal require_principal(Call& call, const std::string& message) {
    auto who = find_principal(call);
    if (!who) throw ApiFailure{401, "UNAUTHORIZED", message};
    return *who;
}

// Only ApiFailure becomes an empty answer; other exceptions pass through.
std::optional<Principal> peek_principal(Call& call) {
    try {
        return find_principal(call);
    } catch (const ApiFailure&) {
        return std::nullopt;
    }
}

NativeTokens start_native_session(Call& call, const std::string& user_id) {
    const Settings settings = call.service.settings();
    // Expired tokens are worthless; clearing them here keeps the tables small.
    call.db().run("DELETE FROM access_tokens WHERE expires_at < ?", {call.now() - 86400});
    // Rows stay for a day (86400 seconds) past their expiry before they are deleted.
    call.db().run("DELETE FROM refresh_tokens WHERE expires_at < ?", {call.now() - 86400});
    // The session lives as long as its first refresh token. Refreshing does not move this expiry,
    // so rotation cannot carry a session past it.
    const std::string session = new_session(call, user_id, "native", settings.refresh_token_ttl_sec, std::nullopt);
    return issue_tokens(call, session, std::nullopt);
}

void start_cookie_session(Call& call, const std::string& user_id, Reply& reply) {
    // 2,592,000 seconds, used for both the row and Max-Age, so browser and database give the
    // session up at about the same time. It does not follow Settings.
    const int64_t lifetime = 30 * 86400;
    const std::string token = secrets::random_token();
    new_session(call, user_id, "cookie", lifetime, secrets::sha256_hex(token));
    reply.holds_secret = true;
    // HttpOnly hides the cookie from page scripts, Secure limits it to HTTPS, and Lax keeps it off
    // cross-site POST requests.
    reply.header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; Max-Age=" +
                                   std::to_string(lifetime) + "; HttpOnly; Secure; SameSite=Lax");
}

// Name and path must equal those in start_cookie_session, or the browser would treat this as a
// different cookie and keep the old one.
void clear_session_cookie(Reply& reply) {
    reply.header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Lax");
}

void end_session(Call& call, const std::string& session_id) {
    // The revoked_at test keeps the first end time when a session is ended twice. The row itself
    // stays; only its tokens are deleted.
    call.db().run("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", {call.now(), session_id});
    call.db().run("DELETE FROM access_tokens WHERE session_id = ?", {session_id});
    call.db().run("DELETE FROM refresh_tokens WHERE session_id = ?", {session_id});
}

void end_all_sessions(Call& call, const std::string& user_id) {
    for (const auto& row : call.db().rows("SELECT id FROM sessions WHERE user_id = ? AND revoked_at IS NULL", {user_id}))
        end_session(call, row.text(0));
}

NativeTokens refresh_native_session(Call& call, const std::string& refresh_token) {
    const int64_t now = call.now();
    const std::string hash = secrets::sha256_hex(refresh_token);
    auto row = call.db().row("SELECT session_id, replaced_at FROM refresh_tokens WHERE token_hash = ? AND expires_at > ?",
                             {hash, now});
    const ApiFailure refused{401, "INVALID_REFRESH", "Invalid or expired refresh token"};
    if (!row) throw refused;
    // A token replaced at 1000 is still accepted at 1030 and refused from 1031 on.
    if (!row->is_null(1) && row->integer(1) + kRotationGraceSec < now) throw refused;
    const std::string session = row->text(0);
    if (!live_session_user(call, session)) throw refused;

    // With rotation off the same refresh token goes back to the client beside a new access token.
    if (!call.service.settings().rotate_refresh_tokens) return issue_tokens(call, session, refresh_token);
    // Only the first use stamps replaced_at. Stamping again on a repeat would push the grace
    // period forward each time.
    if (row->is_null(1)) call.db().run("UPDATE refresh_tokens SET replaced_at = ? WHERE token_hash = ?", {now, hash});
    // A repeat within the grace period gets a fresh pair of its own, so both requests end up with
    // working tokens.
    return issue_tokens(call, session, std::nullopt);
}

std::optional<std::string> session_organization(Call& call, const Principal& who) {
    // The join drops a chosen organisation the user has since left. The first membership is then
    // answered instead, without being written to the session.
    auto row = call.db().row("SELECT s.active_org_id FROM sessions s JOIN members m ON m.org_id = s.active_org_id "
                             "AND m.user_id = s.user_id WHERE s.id = ?",
                             {who.session_id});
    if (row && !row->is_null(0)) return row->text(0);
    if (auto first = call.db().row(
            "SELECT org_id FROM members WHERE user_id = ? ORDER BY joined_at, org_id LIMIT 1", {who.user_id}))
        return first->text(0);
    return std::nullopt;
}

// Membership is not checked here; session_organization tests it on each read and passes over an
// organisation the user is not in.
void set_session_organization(Call& call, const Principal& who, const std::string& org_id) {
    call.db().run("UPDATE sessions SET active_org_id = ? WHERE id = ?", {org_id, who.session_id});
}

}  // namespace kx::cloud
