/*
 * Runs the real bridge on a free loopback port and talks to it through an HTTP client, with a fake
 * spooler and loopback listeners in place of printers. Each test gets its own server thread,
 * started in SetUp and joined in TearDown. Tests check both sides of a request: the status,
 * headers and JSON the page would see, and the bytes that did or did not reach a printer. Requests
 * carry no Origin unless a test adds one.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bridge_server.hpp"
#include "core/base64.hpp"
#include "loopback_listener.hpp"

namespace kx::bridge {
namespace {

using nlohmann::json;
namespace print = platform::print;

// Stands in for the desktop's scheduler and keeps each accepted job for the test to inspect.
// Setting fail_at makes raw_job report a failure at that stage and record nothing. The bytes are
// copied because the argument is only a view. The lock is there because jobs arrive on the
// server's threads, not the test's.
class FakeSpooler final : public Spooler {
public:
    std::vector<print::SpoolerQueue> list{{"Counter-80", false}, {"Labels", true}};
    std::optional<print::RawJobStage> fail_at;
    struct Job {
        std::string printer, title, bytes;
    };
    std::vector<Job> jobs;
    std::mutex mutex;

    Result<std::vector<print::SpoolerQueue>> queues() override { return list; }
    std::optional<print::RawJobFailure> raw_job(const std::string& printer, const std::string& title,
                                                std::string_view bytes) override {
        std::lock_guard lock(mutex);
        if (fail_at) return print::RawJobFailure{*fail_at, 1, 0};
        jobs.push_back({printer, title, std::string(bytes)});
        return std::nullopt;
    }
};

class BridgeServer : public ::testing::Test {
protected:
    // With nobody accepting and a small receive buffer, a large write to this listener soon has
    // nowhere to go.
    static testing::LoopbackListener::Options stalled() {
        testing::LoopbackListener::Options options;
        options.accept = false;
        options.receive_buffer = 4096;
        return options;
    }

    // The order matters: the port is known only after binding, and the bridge needs it in its
    // settings to recognise its own Host header. Routes go in before the thread starts serving.
    void SetUp() override {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_settings.port = static_cast<std::uint16_t>(m_port);
        // The listeners take whatever port they get, so both are declared printer ports here;
        // otherwise the port rule would refuse them.
        m_settings.extra_printer_ports = {m_printer.port(), m_stalled.port()};
        // Shorter than the 15 second default, so that the timeout test ends quickly.
        install_bridge(m_server, m_settings, m_origins, m_spooler, TcpLimits{std::chrono::milliseconds(1500)});
        // listen_after_bind blocks, hence the thread. SetUp then waits until the server runs, so
        // that TearDown never tries to stop one that has not started.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        // Stop comes first, as the thread ends only when the listen loop does; a join before it
        // would wait forever.
        m_server.stop();
        m_thread.join();
    }

    httplib::Client client() {
        httplib::Client c("127.0.0.1", m_port);
        // Well above the bridge's 1.5 second printer limit, so a stalled printer shows up as the
        // bridge's error and not as a client timeout.
        c.set_read_timeout(10, 0);
        return c;
    }
    httplib::Result post(const json& body, httplib::Headers headers = {}) {
        return client().Post("/print/raw", headers, body.dump(), "application/json");
    }
    // Text that is not JSON gives a discarded value instead of a parse exception, and the
    // comparison in the test then fails.
    static json body_of(const httplib::Result& r) { return json::parse(r->body, nullptr, false); }

    BridgeSettings m_settings;
    OriginPolicy m_origins{"kalvendrix.example", "https://127.0.0.2:8443", "kalvendrix://app.localhost"};
    FakeSpooler m_spooler;
    testing::LoopbackListener m_printer;
    testing::LoopbackListener m_stalled{stalled()};
    // Declared after the settings, origins and spooler it was set up with, so it is destroyed
    // before them.
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

const std::string kEscInit = std::string("\x1b\x40", 2);

TEST_F(BridgeServer, AnswersHealthPrintersAndTheStatusPage) {
    // Trailing slashes and queries must reach the same route.
    for (const char* path : {"/health", "/health/", "/health?x=1"}) {
        auto r = client().Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(body_of(r), (json{{"ok", true}, {"platform", "linux"}}));
    }
    auto printers = client().Get("/printers");
    EXPECT_EQ(body_of(printers), json::parse(R"({"printers":[{"name":"Counter-80","isDefault":false},{"name":"Labels","isDefault":true}]})"));
    auto page = client().Get("/");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<title>Dravelle Print Bridge</title>"), std::string::npos);
    EXPECT_NE(page->body.find("Status: <a href=\"http://127.0.0.1:" + std::to_string(m_port) + "/health\""), std::string::npos);
    EXPECT_EQ(client().Get("/favicon.ico")->status, 204);
    auto missing = client().Get("/nothing");
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(body_of(missing), (json{{"error", "Not found"}}));
    // The path exists for POST only, so a GET is answered like an unknown path.
    EXPECT_EQ(client().Get("/print/raw")->status, 404);
}

TEST_F(BridgeServer, AnswersAPreflightFromTheShopWithTheCorsHeaders) {
    auto r = client().Options("/print/raw", {{"Origin", "https://shop.kalvendrix.example"},
                                             {"Access-Control-Request-Method", "POST"},
                                             {"Access-Control-Request-Private-Network", "true"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_TRUE(r->body.empty());
    // The caller's own origin comes back here, while requests without one get "*", as in the
    // health test.
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "https://shop.kalvendrix.example");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Private-Network"), "true");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Local-Network"), "true");
}

TEST_F(BridgeServer, PrintsByNameOrDefaultAsOneRawJob) {
    // The blanks around the name are deliberate: the job must arrive under "Counter-80". The
    // second request names no printer and must go to the queue marked as default, "Labels".
    auto named = post({{"dataBase64", encode_base64(kEscInit)}, {"printerName", "  Counter-80 "}});
    EXPECT_EQ(named->status, 200);
    EXPECT_EQ(body_of(named), (json{{"ok", true}}));
    EXPECT_EQ(post({{"dataBase64", encode_base64("^XA^XZ")}})->status, 200);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(m_spooler.jobs.size(), 2u);
    EXPECT_EQ(m_spooler.jobs[0].printer, "Counter-80");
    EXPECT_EQ(m_spooler.jobs[0].title, "Dravelle");
    EXPECT_EQ(m_spooler.jobs[0].bytes, kEscInit);
    EXPECT_EQ(m_spooler.jobs[1].printer, "Labels");
}

TEST_F(BridgeServer, SendsOverTcpWhenAHostIsGivenEvenWithAPrinterName) {
    const json body{{"dataBase64", encode_base64(kEscInit)}, {"printerName", "Labels"}, {"host", "127.0.0.1"}, {"port", m_printer.port()}};
    auto r = post(body, {{"Origin", "https://127.0.0.2:8443"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "https://127.0.0.2:8443");
    EXPECT_EQ(m_printer.next_stream(), kEscInit);
    // The host wins over the printer name, so the data must not be printed a second time through
    // the queue.
    EXPECT_TRUE(m_spooler.jobs.empty());
}

TEST_F(BridgeServer, FailuresAreJsonErrors) {
    const std::pair<json, std::string> cases[] = {
        {json::object(), "Empty print data"},
        {{{"dataBase64", ""}, {"printerName", "Labels"}}, "Empty print data"},
        {{{"dataBase64", "%%%"}}, "Invalid base64"},
        {{{"dataBase64", encode_base64("x")}, {"host", "printer.local"}}, "Invalid printer address"},
    };
    for (const auto& [body, text] : cases) {
        auto r = post(body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 500) << body.dump();
        // rfind from position 0 is a prefix test, which leaves the message free to add detail
        // after the expected text.
        EXPECT_EQ(body_of(r)["error"].get<std::string>().rfind(text, 0), 0u) << r->body;
    }
    EXPECT_EQ(client().Post("/print/raw", "", "application/json")->status, 500);
    // With no default queue left, a request without a printer name has nowhere to go. The later
    // requests name a printer, so this list does not affect them.
    m_spooler.list = {{"Counter-80", false}};
    EXPECT_EQ(body_of(post({{"dataBase64", encode_base64("x")}}))["error"], "Provide printerName (Windows) or host for network printing");
    // The same request fails twice from here on, and only the stage differs, which must select the
    // message.
    m_spooler.fail_at = print::RawJobStage::Open;
    EXPECT_EQ(body_of(post({{"dataBase64", encode_base64("x")}, {"printerName", "Gone"}}))["error"], "OpenPrinter failed");
    m_spooler.fail_at = print::RawJobStage::Write;
    EXPECT_EQ(body_of(post({{"dataBase64", encode_base64("x")}, {"printerName", "Gone"}}))["error"], "WritePrinter failed");
}

TEST_F(BridgeServer, APrinterThatStopsReadingTimesOut) {
    // Nobody reads: once the socket buffers are full the write waits past the limit.
    const json body{{"dataBase64", encode_base64(std::string(6 * 1024 * 1024, 'x'))}, {"host", "127.0.0.1"}, {"port", m_stalled.port()}};
    auto r = post(body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(body_of(r), (json{{"error", "TCP print timeout"}}));
}

TEST_F(BridgeServer, RefusesOtherHostsOriginsAndPortsBeforeSendingAnything) {
    // Left out of extra_printer_ports, unlike the fixture's listeners, so its port must be refused
    // although something listens there.
    testing::LoopbackListener relay;
    struct Case {
        httplib::Headers headers;
        json body;
        int status;
        std::string error;
    };
    const json print_to_ssh{{"dataBase64", encode_base64(kEscInit)}, {"host", "127.0.0.1"}, {"port", 22}};
    const json print_to_relay{{"dataBase64", encode_base64(kEscInit)}, {"host", "127.0.0.1"}, {"port", relay.port()}};
    const json print_named{{"dataBase64", encode_base64(kEscInit)}, {"printerName", "Labels"}};
    // The first four rows fail on the host or origin, with a print request that would otherwise
    // succeed. The last two fail on the port alone: one sends no origin and the other an allowed
    // one.
    const Case cases[] = {
        {{{"Host", "attacker.test:" + std::to_string(m_port)}}, print_named, 403, "Host not allowed"},
        {{{"Origin", "https://attacker.test"}}, print_named, 403, "Origin not allowed"},
        {{{"Origin", "null"}}, print_named, 403, "Origin not allowed"},
        {{{"Origin", "https://evilkalvendrix.example"}}, print_named, 403, "Origin not allowed"},
        {{}, print_to_ssh, 403, "Port 22 is not a printer port"},
        {{{"Origin", "https://shop.kalvendrix.example"}}, print_to_relay, 403, "Port " + std::to_string(relay.port()) + " is not a printer port"},
    };
    for (const auto& c : cases) {
        auto r = post(c.body, c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.error;
        EXPECT_EQ(body_of(r), (json{{"error", c.error}}));
        // A refused host or origin gets no CORS grant; a refused port does (the page may read why).
        if (c.error.rfind("Port", 0) != 0) EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << c.error;
    }
    auto preflight = client().Options("/print/raw", {{"Origin", "https://attacker.test"}});
    EXPECT_EQ(preflight->status, 403);
    EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
    // Checked once after all the cases, so a job leaked by any of them fails the test.
    EXPECT_TRUE(m_spooler.jobs.empty());
    // Waits 200 ms for a connection that must not come.
    EXPECT_EQ(relay.next_stream(std::chrono::milliseconds(200)), std::nullopt);
}

TEST_F(BridgeServer, RefusesBodiesOver16MiB) {
    // The JSON around the data adds 17 bytes, which puts the body just over the limit. The limit
    // counts encoded bytes, so about 12 MiB of print data fits in one request.
    const std::string big = "{\"dataBase64\":\"" + std::string(kMaxBodyBytes, 'A') + "\"}";
    auto r = client().Post("/print/raw", big, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(body_of(r), (json{{"error", "Print data too large"}}));
    EXPECT_TRUE(m_spooler.jobs.empty());
}

}  // namespace
}  // namespace kx::bridge
