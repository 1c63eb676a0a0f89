#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "platform/gobject.hpp"
#include "platform/updater/tests/test_support.hpp"

namespace kx::platform::updater::testing {

// A loopback https server in the test's own process, with a self-signed certificate made for
// it. It answers on the main context, which the update facility keeps serving while it waits.
class TestFeedServer {
public:
    explicit TestFeedServer(const std::filesystem::path& folder);

    std::string origin() const { return m_origin; }
    const std::filesystem::path& certificate_file() const { return m_certificate; }

    void serve(const std::string& path, unsigned status, Bytes body, std::string content_type = "application/json");
    // Answers `path` with 302 and `location` (any address, http too).
    void redirect(const std::string& path, std::string location);
    const std::vector<std::string>& requested() const { return m_requested; }

private:
    struct Answer {
        unsigned status;
        Bytes body;
        std::string content_type;
        std::string location;
    };
    static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

    std::filesystem::path m_certificate;
    GObjectPtr<SoupServer> m_server;
    std::string m_origin;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_requested;
};

}  // namespace kx::platform::updater::testing
