/*
 * Decides which browser origins may read the service's answers and writes the matching CORS
 * headers. One verdict, from comparing the Origin header with two configured strings, drives both
 * ordinary answers and preflights. Only the page origin gets cross-origin permission; the
 * service's own origin and requests without an Origin need none.
 */
#include "origin_policy.hpp"

#include <algorithm>

namespace kx::cloud {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

constexpr int kPreflightMaxAgeSec = 600;

}  // namespace

OriginPolicy::OriginPolicy(std::string own_origin, std::string page_origin)
    : m_own_origin(std::move(own_origin)), m_page_origin(std::move(page_origin)) {}

const std::vector<std::string>& OriginPolicy::allowed_headers() {
    static const std::vector<std::string> headers = {
        "Content-Type",      "Authorization",   "X-Organization-Id",    "X-Branch-Id",
        "X-Kalvendrix-Client", "Idempotency-Key", "X-Retail-Unlock-Code", "Accept"};
    return headers;
}

const std::vector<std::string>& OriginPolicy::allowed_methods() {
    static const std::vector<std::string> methods = {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
    return methods;
}

// Comparison is exact, so scheme, host and port must all match as text. If both configured origins
// are equal, the verdict is SameOrigin and no CORS headers are sent.
OriginPolicy::Verdict OriginPolicy::judge(const std::string& origin) const {
    if (origin.empty()) return Verdict::NoOrigin;
    if (origin == m_own_origin) return Verdict::SameOrigin;
    if (origin == m_page_origin) return Verdict::CrossOriginAllowed;
    return Verdict::Refused;
}

void OriginPolicy::add_answer_headers(const std::string& origin, Reply& reply) const {
    for (const auto& [name, value] : reply.headers)
        if (name == "Vary") return;  // already added
    // Set whatever the verdict, since the answer differs by Origin and a cache must not serve one
    // origin's copy to another.
    reply.header("Vary", "Origin");
    if (judge(origin) != Verdict::CrossOriginAllowed) return;
    // A public answer (an image any page may read) already says so, without credentials.
    for (const auto& [name, value] : reply.headers)
        if (name == "Access-Control-Allow-Origin") return;
    // The origin is echoed because browsers reject "*" when credentials are allowed.
    reply.header("Access-Control-Allow-Origin", origin);
    reply.header("Access-Control-Allow-Credentials", "true");
    // Scripts on another origin cannot read these headers unless they are listed here.
    reply.header("Access-Control-Expose-Headers", "Retry-After, Content-Disposition, Idempotent-Replayed");
}

Reply OriginPolicy::preflight(const std::string& origin, const std::string& requested_method) const {
    const Verdict verdict = judge(origin);
    if (verdict == Verdict::Refused) {
        Reply refused = Reply::error(403, "CORS_FORBIDDEN", "Origin not allowed");
        // Set by hand because this refusal does not pass through add_answer_headers.
        refused.header("Vary", "Origin");
        return refused;
    }
    const auto& methods = allowed_methods();
    if (!requested_method.empty() && std::find(methods.begin(), methods.end(), requested_method) == methods.end()) {
        Reply refused = Reply::error(405, "METHOD_NOT_ALLOWED", "Method not allowed");
        // With these headers the allowed page can read the 405 answer.
        add_answer_headers(origin, refused);
        return refused;
    }
    Reply reply;
    reply.status = 204;
    // A 204 has no body, so it should not announce a content type.
    reply.content_type.clear();
    add_answer_headers(origin, reply);
    reply.header("Allow", joined(methods));
    if (verdict == Verdict::CrossOriginAllowed) {
        reply.header("Access-Control-Allow-Methods", joined(methods));
        reply.header("Access-Control-Allow-Headers", joined(allowed_headers()));
        reply.header("Access-Control-Max-Age", std::to_string(kPreflightMaxAgeSec));
    }
    return reply;
}

}  // namespace kx::cloud
