#pragma once

#include <httplib.h>

#include "origin_policy.hpp"
#include "service.hpp"
#include "static_site.hpp"

namespace kx::cloud {

// Every request enters here, in this order: the request log and the test rules (only in a
// service started for tests), the pre-flight, the origin check, the route (or the web
// application's files), the Idempotency-Key replay, and the cross-origin answer headers.
class HttpFront {
public:
    explicit HttpFront(Service& service);
    void handle(const httplib::Request& request, httplib::Response& response);

private:
    Reply route(const httplib::Request& request);
    Reply run(const httplib::Request& request, const Router::Match& match);
    Reply replay_or_run(Call& call, const Router::Handler& handler);

    Service& m_service;
    Router m_router;
    Router m_control_router;
    OriginPolicy m_origins;
    StaticSite m_site;
    // The Windows launchers of the Print Bridge, under /downloads/.
    StaticSite m_downloads;
};

void add_test_control_routes(Router& router);

}  // namespace kx::cloud
