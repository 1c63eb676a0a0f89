/*
 * Runs the built service as a child process and talks to it over HTTPS. The constructor makes a
 * temporary data folder, spawns the service on a free port and learns that port from its ready
 * line; the destructor stops it and deletes the folder. Requests from the test helpers end up in
 * one function, which turns the reply, or the lack of one, into an Answer.
 */
#include "service_fixture.hpp"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace kx::cloud::testing {

namespace {

// Reads one byte at a time so that nothing after the ready line is swallowed. Other complete lines
// are dropped. The wait ends after 30 seconds, or at once when the child closes its output, and
// both end in the exception.
std::string read_ready_line(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The short poll lets the loop look at the deadline again even when the service prints
        // nothing.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') {
            if (line.rfind("listening on https://", 0) == 0) return line;
            line.clear();
        } else {
            line += c;
        }
    }
    throw std::runtime_error("the service did not report that it listens: " + line);
}

}  // namespace

CloudProcess::CloudProcess(bool test_controls, const std::vector<std::string>& extra_args) {
    // Must be a writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kx-cloud-test-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 lets the system pick a free port, so the real one is known only from the ready line.
    std::vector<std::string> args = {KX_CLOUD_DEV_BINARY, "--listen", m_host + ":0", "--data", m_dir.string()};
    if (test_controls) args.emplace_back("--test-controls");
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    // The pointers lead into the strings of args, which must therefore not change from here until
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&m_pid, KX_CLOUD_DEV_BINARY, &actions, nullptr, argv.data(), environ);
    // The parent also closes its write end of the pipe next. While that stayed open, reading would
    // not reach end of file when the child exits, and an early exit would cost the full 30
    // seconds.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start the service");
    }
    const std::string line = read_ready_line(out[0]);
    // Keep reading what the service prints so it never blocks on a full pipe.
    std::thread([fd = out[0]] {
        char buf[256];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        ::close(fd);
    }).detach();
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(https://([0-9.]+):([0-9]+))")))
        throw std::runtime_error("unexpected ready line: " + line);
    m_port = std::stoi(m[2].str());
}

CloudProcess::~CloudProcess() {
    // The check matters because kill with -1 would signal every process this user may signal.
    // Waiting for the child before removing the folder means it is no longer writing there.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

// Started on first use and stopped when the test program exits. It needs test controls because
// SetUp calls /_test/reset.
CloudProcess& CloudProcess::shared() {
    static CloudProcess process(true);
    return process;
}

std::string Answer::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void CloudTest::SetUp() {
    // Goes through cloud(), so a test class with its own service has that one reset. A failure
    // here keeps the test body from running.
    const Answer reset = post("/_test/reset", nlohmann::json::object());
    ASSERT_EQ(reset.status, 200) << reset.body;
}

namespace {

Answer send_raw_to(CloudProcess& process, const std::string& method, const std::string& path, const std::string& body,
                   const std::string& content_type, const httplib::Headers& headers) {
    httplib::SSLClient client(process.host(), process.port());
    // The service's own certificate is the trust root, so verification stays on without touching
    // the system's store.
    client.set_ca_cert_path(process.certificate().c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(60);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = headers;
    // A POST, PUT or PATCH gets a content type even when its body is empty; a GET or DELETE
    // without a body gets none.
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        request.body = body;
        request.set_header("Content-Type", content_type);
    }
    auto result = client.send(request);
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.headers = result->headers;
    answer.body = result->body;
    // Parsing without exceptions marks bad or empty text as discarded, which is then turned into
    // null.
    answer.json = nlohmann::json::parse(answer.body, nullptr, false);
    if (answer.json.is_discarded()) answer.json = nullptr;
    return answer;
}

}  // namespace

Answer CloudTest::send_raw(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& content_type, const httplib::Headers& headers) {
    return send_raw_to(cloud(), method, path, body, content_type, headers);
}

Answer CloudTest::send_to(CloudProcess& process, const std::string& method, const std::string& path,
                          const std::optional<nlohmann::json>& body, const httplib::Headers& headers) {
    // No body sends an empty string, whereas a body that is JSON null would send the text "null".
    return send_raw_to(process, method, path, body ? body->dump() : std::string(), "application/json", headers);
}

Answer CloudTest::send(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body,
                       const httplib::Headers& headers) {
    return send_raw(method, path, body ? body->dump() : std::string(), "application/json", headers);
}

nlohmann::json CloudTest::sign_in_native(const std::string& email, const std::string& password) {
    // The client header is what makes the service put the tokens in the body under "native".
    const Answer a = post("/api/v1/auth/login", {{"email", email}, {"password", password}},
                          {{"X-Kalvendrix-Client", "native"}});
    EXPECT_EQ(a.status, 200) << a.body;
    return a.data()["native"];
}

nlohmann::json CloudTest::mail_to(const std::string& address) {
    // The address goes into the query as it stands, so characters such as & or + must already be
    // escaped.
    const Answer a = get("/_test/mail?to=" + address);
    EXPECT_EQ(a.status, 200) << a.body;
    return a.data();
}

void CloudTest::add_rule(const nlohmann::json& rule) {
    const Answer a = post("/_test/rules", rule);
    // A failed assertion leaves only this helper; the calling test carries on, marked as failed.
    ASSERT_EQ(a.status, 201) << a.body;
}

void CloudTest::put_settings(const nlohmann::json& settings) {
    const Answer a = send("PUT", "/_test/settings", settings);
    ASSERT_EQ(a.status, 200) << a.body;
}

nlohmann::json CloudTest::request_log() {
    const Answer a = get("/_test/requests");
    EXPECT_EQ(a.status, 200) << a.body;
    return a.data();
}

}  // namespace kx::cloud::testing
