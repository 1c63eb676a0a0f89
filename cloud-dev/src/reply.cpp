/*
 * Builds the service's answers as plain values; the JSON ones share one encoder, so the envelope
 * helpers differ only in what they wrap.
 */
#include "reply.hpp"

namespace kx::cloud {

Reply Reply::json(int status, const nlohmann::json& value) {
    Reply r;
    r.status = status;
    // Invalid UTF-8 from a client never makes an answer fail to encode.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

Reply Reply::data(const nlohmann::json& value, int status) { return json(status, {{"data", value}}); }

Reply Reply::error(int status, const std::string& code, const std::string& message, const nlohmann::json& details) {
    // Details left at their default appear as an explicit null, so the key is still present.
    return json(status, {{"error", {{"code", code}, {"message", message}, {"details", details}}}});
}

Reply Reply::html(int status, std::string page) {
    Reply r;
    r.status = status;
    r.body = std::move(page);
    r.content_type = "text/html; charset=utf-8";
    return r;
}

Reply Reply::redirect(const std::string& location, int status) {
    Reply r;
    r.status = status;
    r.content_type = "text/plain; charset=utf-8";
    // The body stays empty; the Location header alone carries the target.
    r.headers.emplace_back("Location", location);
    return r;
}

}  // namespace kx::cloud
