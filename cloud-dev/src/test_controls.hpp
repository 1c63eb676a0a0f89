#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "reply.hpp"

namespace kx::cloud {

enum class DropConnection { Never, BeforeHandling, AfterHandling };

// A test's instruction for the requests that match a method and path: wait first, drop the
// connection, or answer with a forced status, error code, details or raw (non-JSON) body.
struct TestRule {
    int64_t id = 0;
    std::string method;  // empty: any method
    std::string path;
    bool prefix = false;
    int64_t delay_ms = 0;
    DropConnection drop = DropConnection::Never;
    std::optional<Reply> forced;
    int64_t remaining = -1;  // matching requests still to affect; -1 until cleared

    static TestRule from_json(const nlohmann::json& spec);
    nlohmann::json to_json() const;
    bool matches(const std::string& request_method, const std::string& request_path) const;
};

// Test-only state kept in memory: the rules and the request log. Only a service started for
// tests has one.
class TestControls {
public:
    int64_t add_rule(TestRule rule);
    bool remove_rule(int64_t id);
    void clear_rules();
    nlohmann::json rules() const;
    // The first rule matching the request, counted as used once.
    std::optional<TestRule> take_rule(const std::string& method, const std::string& path);

    // Records a request (secrets redacted) and returns its sequence number.
    int64_t log_request(const httplib::Request& request, int64_t now_ms);
    void log_outcome(int64_t seq, int status, bool dropped);
    nlohmann::json requests(int64_t after_seq) const;
    void clear_requests();

    void reset();

private:
    mutable std::mutex m_mutex;
    std::vector<TestRule> m_rules;
    int64_t m_next_rule = 1;
    std::deque<nlohmann::json> m_log;
    int64_t m_next_seq = 1;
};

// Secret-free copies of what a request carried, for the request log.
nlohmann::json redacted_headers(const httplib::Headers& headers);
std::string redacted_body(const std::string& path, const std::string& content_type, const std::string& body);
// `target` is the request line's path and query; a form body never counts as query.
nlohmann::json redacted_query(const std::string& target);

}  // namespace kx::cloud
