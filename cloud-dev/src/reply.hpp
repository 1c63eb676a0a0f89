#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kx::cloud {

// One answer of the service. JSON answers use the envelope {"data": ...} on success and
// {"error": {"code", "message", "details"}} on failure.
struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // The answer holds a token or sets a session cookie: it is never kept for an
    // Idempotency-Key replay, which would store the secret in the clear.
    bool holds_secret = false;
    // A question back to the caller (store nothing until it answers): the resend under the same
    // Idempotency-Key must run afresh rather than be answered the question again.
    bool replayable = true;

    static Reply json(int status, const nlohmann::json& value);
    static Reply data(const nlohmann::json& value, int status = 200);
    static Reply error(int status, const std::string& code, const std::string& message,
                       const nlohmann::json& details = nullptr);
    static Reply html(int status, std::string page);
    static Reply redirect(const std::string& location, int status = 303);

    Reply& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// A refusal raised deep inside a handler. The router turns it into exactly one error answer,
// so a handler can stop at the first failed check without threading results through every helper.
struct ApiFailure {
    int status;
    std::string code;
    std::string message;
    nlohmann::json details = nullptr;

    Reply reply() const {
        Reply r = Reply::error(status, code, message, details);
        if (details.is_object() && details.contains("retryAfterSec"))
            r.header("Retry-After", details["retryAfterSec"].dump());
        return r;
    }
};

}  // namespace kx::cloud
