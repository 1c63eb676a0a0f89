#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "reply.hpp"
#include "store.hpp"

namespace kx::cloud {

class TestControls;

// Values that tests may change while the service runs; the defaults are the service's own.
struct Settings {
    bool rotate_refresh_tokens = true;
    int64_t access_token_ttl_sec = 900;
    int64_t refresh_token_ttl_sec = 30 * 86400;
    // Moves the service's clock forward (or back) so expiry rules can be tested without waiting.
    int64_t clock_offset_sec = 0;
    // A branch with more stock rows than this answers its billing catalogue in search mode: the
    // counter gets a first page and searches the rest through the product picker.
    int64_t billing_catalogue_max = 60000;
};

struct ServiceConfig {
    std::filesystem::path data_dir;
    std::filesystem::path web_dir;
    std::string own_origin;   // https://HOST:PORT of this service
    std::string page_origin;  // the shell's page origin, allowed to call with credentials
    bool test_controls = false;
};

class Service {
public:
    Service(ServiceConfig config, std::unique_ptr<Store> store);
    ~Service();

    const ServiceConfig& config() const { return m_config; }
    Store& store() { return *m_store; }
    // Null unless the service was started for tests.
    TestControls* controls() { return m_controls.get(); }

    Settings settings() const;
    void set_settings(const Settings& settings);
    void reset_settings();

    // Seconds and milliseconds since the epoch on the service's clock.
    int64_t now() const;
    int64_t now_ms() const;

private:
    ServiceConfig m_config;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<TestControls> m_controls;
    mutable std::mutex m_settings_mutex;
    Settings m_settings;
};

// One request on its way through a handler.
class Call {
public:
    Call(const httplib::Request& request, Service& service, std::vector<std::string> params)
        : request(request), service(service), params(std::move(params)) {}

    const httplib::Request& request;
    Service& service;
    std::vector<std::string> params;

    Database& db() { return service.store().db(); }
    int64_t now() const { return service.now(); }
    std::string header(const std::string& name) const { return request.get_header_value(name); }
    std::string query(const std::string& name) const {
        return request.has_param(name) ? request.get_param_value(name) : std::string();
    }
    // The shell marks its requests; only those receive bearer tokens.
    bool native_client() const;
    // The request body as a JSON object (an empty body is {}); a malformed one is refused.
    const nlohmann::json& body();
    // The value of a cookie sent with the request, or empty.
    std::string cookie(const std::string& name) const;

private:
    std::optional<nlohmann::json> m_body;
};

// Method-and-path table of handlers. Patterns are regular expressions over the whole path;
// their groups become the call's parameters.
class Router {
public:
    using Handler = std::function<Reply(Call&)>;

    void add(const std::string& method, const std::string& pattern, Handler handler);

    struct Match {
        const Handler* handler = nullptr;
        std::vector<std::string> params;
        bool path_known = false;  // some route serves this path with another method
    };
    Match find(const std::string& method, const std::string& path) const;

    // Every registered route as its method and pattern, in the order they are tried.
    std::vector<std::pair<std::string, std::string>> routes() const;

private:
    struct Route;
    std::vector<std::shared_ptr<Route>> m_routes;
};

void add_session_routes(Router& router);
void add_account_routes(Router& router);
void add_google_routes(Router& router);
void add_organization_routes(Router& router);
void add_invitation_routes(Router& router);
void add_app_routes(Router& router);

std::string url_encode(const std::string& text);
// Splits "a=1&b=%20" into decoded name and value pairs, in order.
std::vector<std::pair<std::string, std::string>> parse_query(const std::string& query);
std::string html_escape(const std::string& text);
// A path on this site that is safe to send a browser to after sign-in: it begins with one "/"
// and names no other site.
std::string safe_local_path(const std::string& candidate, const std::string& fallback = "/dashboard");

}  // namespace kx::cloud
