#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"

namespace kx::cloud {

inline constexpr const char* kSessionCookie = "kx_session";

// Who is calling: the user and the session their token or cookie belongs to.
struct Principal {
    std::string user_id;
    std::string session_id;
    bool via_cookie = false;
};

// Finds the caller from "Authorization: Bearer …" (first) or the session cookie. A request
// without credentials answers nothing; invalid or expired credentials are refused with 401
// (UNAUTHORIZED for a bearer token, SESSION_STALE for a cookie whose session has ended).
std::optional<Principal> find_principal(Call& call);
// As `find_principal`, but a request without credentials is refused too.
Principal require_principal(Call& call, const std::string& message = "Authentication required");
// The caller when the credentials are valid; never refuses.
std::optional<Principal> peek_principal(Call& call);

// Tokens for the shell's token file.
struct NativeTokens {
    std::string access_token;
    std::string refresh_token;
    int64_t access_expires_in = 0;
    int64_t refresh_expires_in = 0;
    nlohmann::json json() const;
};

NativeTokens start_native_session(Call& call, const std::string& user_id);
// Starts a cookie session and adds its Set-Cookie header to the reply.
void start_cookie_session(Call& call, const std::string& user_id, Reply& reply);
// Ends a session and everything issued for it.
void end_session(Call& call, const std::string& session_id);
void end_all_sessions(Call& call, const std::string& user_id);
void clear_session_cookie(Reply& reply);

// Exchanges a refresh token for a new access token (and, with rotation on, a new refresh token).
NativeTokens refresh_native_session(Call& call, const std::string& refresh_token);

// The organisation a session has chosen, when the user still belongs to it.
std::optional<std::string> session_organization(Call& call, const Principal& who);
void set_session_organization(Call& call, const Principal& who, const std::string& org_id);

}  // namespace kx::cloud
