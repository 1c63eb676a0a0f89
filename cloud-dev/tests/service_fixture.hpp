#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

namespace kx::cloud::testing {

inline constexpr const char* kPageOrigin = "kalvendrix://app.localhost";
inline constexpr const char* kOwnerEmail = "owner@sharmastores.example";
inline constexpr const char* kOwnerPassword = "Sharma@2025";
inline constexpr const char* kCashierEmail = "cashier@sharmastores.example";
inline constexpr const char* kCashierPassword = "Cashier@2025";
inline constexpr const char* kShopId = "fdc8fff4-f859-45dd-bf12-7c5d810a9820";
inline constexpr const char* kMainBranchId = "41c4ff31-b3bf-479f-aae1-1d36c9694373";

// The built service, started on 127.0.0.2 at a free port with its own data folder.
class CloudProcess {
public:
    explicit CloudProcess(bool test_controls, const std::vector<std::string>& extra_args = {});
    CloudProcess(const CloudProcess&) = delete;
    CloudProcess& operator=(const CloudProcess&) = delete;
    ~CloudProcess();

    // The service with test controls that every test shares (reset before each test).
    static CloudProcess& shared();

    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    std::string origin() const { return "https://" + m_host + ":" + std::to_string(m_port); }
    std::filesystem::path certificate() const { return m_dir / "tls" / "cert.pem"; }
    const std::filesystem::path& data_dir() const { return m_dir; }

private:
    pid_t m_pid = -1;
    std::filesystem::path m_dir;
    std::string m_host = "127.0.0.2";
    int m_port = 0;
};

struct Answer {
    int status = 0;  // 0: no HTTP answer (the connection failed or was dropped)
    httplib::Headers headers;
    std::string body;
    nlohmann::json json;  // null unless the body is JSON

    std::string header(const std::string& name) const;
    const nlohmann::json& data() const { return json["data"]; }
    const nlohmann::json& error() const { return json["error"]; }
};

// Each test starts from the seeded state with no rules, an empty request log and default settings.
class CloudTest : public ::testing::Test {
protected:
    void SetUp() override;

    virtual ~CloudTest() = default;
    // The service this test talks to; a test needing other start options gives its own.
    virtual CloudProcess& cloud() { return CloudProcess::shared(); }
    Answer send(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body = {},
                const httplib::Headers& headers = {});
    Answer get(const std::string& path, const httplib::Headers& headers = {}) { return send("GET", path, {}, headers); }
    Answer post(const std::string& path, const nlohmann::json& body, const httplib::Headers& headers = {}) {
        return send("POST", path, body, headers);
    }
    // The same request to another started service.
    static Answer send_to(CloudProcess& process, const std::string& method, const std::string& path,
                          const std::optional<nlohmann::json>& body = {}, const httplib::Headers& headers = {});
    // Sends a raw body with its own content type.
    Answer send_raw(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& content_type, const httplib::Headers& headers = {});

    // Signs in as the shell does and answers the access token.
    nlohmann::json sign_in_native(const std::string& email, const std::string& password);
    httplib::Headers bearer(const std::string& access_token) { return {{"Authorization", "Bearer " + access_token}}; }
    // A signed-in shell's headers for the demo shop's main branch.
    httplib::Headers shop_headers(const std::string& email, const std::string& password) {
        httplib::Headers headers = bearer(sign_in_native(email, password)["accessToken"]);
        headers.emplace("X-Organization-Id", kShopId);
        headers.emplace("X-Branch-Id", kMainBranchId);
        return headers;
    }
    nlohmann::json mail_to(const std::string& address);
    void add_rule(const nlohmann::json& rule);
    void put_settings(const nlohmann::json& settings);
    nlohmann::json request_log();
};

}  // namespace kx::cloud::testing
