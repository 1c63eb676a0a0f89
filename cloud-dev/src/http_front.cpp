#include "ops_routes.hpp"
#include "team_routes.hpp"
#include "http_front.hpp"

#include "document_previews.hpp"

#include <chrono>
#include <iostream>
#include <thread>

#include <openssl/ssl.h>
#include <sys/socket.h>

#include "secrets.hpp"
#include "sessions.hpp"
#include "shop_records.hpp"
#include "brand_assets.hpp"
#include "storage_routes.hpp"
#include "sync_service.hpp"
#include "test_controls.hpp"
#include "workspace_routes.hpp"

namespace kx::cloud {

namespace {

constexpr size_t kIdempotencyKeyMax = 255;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool is_write(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Closes the connection under the request without an answer, as a failing network would.
void drop_connection(const httplib::Request& request) {
    if (!request.ssl) return;
    const int fd = SSL_get_fd(request.ssl);
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

constexpr std::size_t kPlainAnswerBytes = 256 * 1024;

void write_reply(const Reply& reply, bool api, httplib::Response& response) {
    response.status = reply.status;
    bool has_cache_control = false;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
        if (name == "Cache-Control") has_cache_control = true;
    }
    if (api && !has_cache_control) response.set_header("Cache-Control", "no-store");
    if (reply.status == 204 || reply.status == 304) return;
    std::string type = reply.content_type.empty() ? "text/plain" : reply.content_type;
    // The HTTP library compresses "application/json" with brotli at its slowest setting whenever
    // the caller accepts it: a 3 MB stock list took 10 s to compress against 0.5 s to send. Large
    // answers name their character set, a type the library leaves as it is, and go plain over
    // loopback; small ones stay compressed as a browser would get them.
    if (type == "application/json" && reply.body.size() > kPlainAnswerBytes) type = "application/json; charset=utf-8";
    response.set_content(reply.body, type);
}

}  // namespace

HttpFront::HttpFront(Service& service)
    : m_service(service),
      m_origins(service.config().own_origin, service.config().page_origin),
      m_site(service.config().web_dir),
      m_downloads(KX_CLOUD_DOWNLOADS_DIR) {
    add_session_routes(m_router);
    add_account_routes(m_router);
    add_google_routes(m_router);
    add_organization_routes(m_router);
    add_invitation_routes(m_router);
    add_team_routes(m_router);
    add_ops_routes(m_router);
    add_app_routes(m_router);
    add_sync_routes(m_router);
    add_notification_routes(m_router);
    add_cashier_pin_routes(m_router);
    shop::add_shop_routes(m_router);
    add_storage_routes(m_router);
    add_brand_routes(m_router);
    add_document_preview_routes(m_router);
    if (service.controls()) {
        add_test_control_routes(m_control_router);
        add_sync_test_routes(m_control_router);
        add_notification_test_routes(m_control_router);
        shop::add_shop_test_routes(m_control_router);
    }
}

void HttpFront::handle(const httplib::Request& request, httplib::Response& response) {
    TestControls* controls = m_service.controls();
    if (controls && starts_with(request.path, "/_test/")) {
        const auto match = m_control_router.find(request.method, request.path);
        write_reply(run(request, match), true, response);
        return;
    }

    const int64_t seq = controls ? controls->log_request(request, m_service.now_ms()) : 0;
    std::optional<TestRule> rule = controls ? controls->take_rule(request.method, request.path) : std::nullopt;
    if (rule && rule->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(rule->delay_ms));
    if (rule && rule->drop == DropConnection::BeforeHandling) {
        drop_connection(request);
        controls->log_outcome(seq, 0, true);
        return;
    }

    Reply reply = rule && rule->forced ? *rule->forced : route(request);
    m_origins.add_answer_headers(request.get_header_value("Origin"), reply);

    if (rule && rule->drop == DropConnection::AfterHandling) {
        drop_connection(request);
        controls->log_outcome(seq, reply.status, true);
        return;
    }
    write_reply(reply, starts_with(request.path, "/api/"), response);
    if (controls) controls->log_outcome(seq, reply.status, false);
}

Reply HttpFront::route(const httplib::Request& request) {
    const std::string origin = request.get_header_value("Origin");
    if (request.method == "OPTIONS")
        return m_origins.preflight(origin, request.get_header_value("Access-Control-Request-Method"));

    const bool api = starts_with(request.path, "/api/");
    if (api && m_origins.judge(origin) == OriginPolicy::Verdict::Refused)
        return Reply::error(403, "CORS_FORBIDDEN", "Origin not allowed");

    const auto match = m_router.find(request.method, request.path);
    // The launchers live beside the stand-in; other downloads (the installer) are the site's.
    if (!api && starts_with(request.path, "/downloads/") && (request.method == "GET" || request.method == "HEAD")) {
        Reply launcher = m_downloads.serve(request.path.substr(std::string("/downloads").size()));
        if (launcher.status != 404) return launcher;
    }
    if (!match.handler && !api && !match.path_known && (request.method == "GET" || request.method == "HEAD"))
        return m_site.serve(request.path);
    return run(request, match);
}

Reply HttpFront::run(const httplib::Request& request, const Router::Match& match) {
    if (!match.handler) {
        if (match.path_known) return Reply::error(405, "METHOD_NOT_ALLOWED", "Method not allowed");
        return Reply::error(404, "NOT_FOUND", "Not found");
    }
    Call call(request, m_service, match.params);
    try {
        // One lock around the whole call keeps the replay check, the work and the stored result
        // of an Idempotency-Key together: a repeated key waits and then gets the first answer.
        auto lock = m_service.store().lock();
        return replay_or_run(call, *match.handler);
    } catch (const ApiFailure& failure) {
        return failure.reply();
    } catch (const std::exception& e) {
        std::cerr << "cloud-dev: " << request.method << " " << request.path << " failed: " << e.what() << "\n";
        return Reply::error(500, "INTERNAL_ERROR", "An unexpected error occurred");
    }
}

Reply HttpFront::replay_or_run(Call& call, const Router::Handler& handler) {
    const std::string key = call.header("Idempotency-Key");
    if (key.empty() || !is_write(call.request.method)) return handler(call);
    if (key.size() > kIdempotencyKeyMax)
        throw ApiFailure{400, "VALIDATION_ERROR", "Idempotency-Key is too long"};

    // A key belongs to one caller in one organisation: a signed-in caller by its session; a
    // caller without one by the request itself, so that two strangers choosing the same key
    // never receive each other's answer.
    const std::string body_hash = secrets::sha256_hex(call.request.body);
    const auto who = peek_principal(call);
    const std::string caller = who ? "session:" + who->session_id : "anonymous:" + body_hash;
    std::string org = call.header("X-Organization-Id");
    if (org.empty() && who) org = session_organization(call, *who).value_or("");
    Database& db = call.db();
    if (auto stored = db.row("SELECT method, path, body_hash, status, content_type, body FROM idempotency "
                             "WHERE caller = ? AND org_id = ? AND key = ?",
                             {caller, org, key})) {
        if (stored->text(0) != call.request.method || stored->text(1) != call.request.path ||
            stored->text(2) != body_hash)
            throw ApiFailure{422, "VALIDATION_ERROR", "This Idempotency-Key was already used for another request"};
        Reply replay;
        replay.status = static_cast<int>(stored->integer(3));
        replay.content_type = stored->text(4);
        replay.body = stored->text(5);
        replay.header("Idempotent-Replayed", "true");
        return replay;
    }
    Reply reply = handler(call);
    // Only a success is kept: a refused call created nothing, so trying again may run afresh.
    if (reply.status >= 200 && reply.status < 300 && !reply.holds_secret && reply.replayable) {
        db.run("INSERT INTO idempotency(caller, org_id, key, method, path, body_hash, status, content_type, body, "
               "created_at) VALUES(?,?,?,?,?,?,?,?,?,?)",
               {caller, org, key, call.request.method, call.request.path, body_hash, reply.status, reply.content_type,
                reply.body, call.now()});
    }
    return reply;
}

}  // namespace kx::cloud
