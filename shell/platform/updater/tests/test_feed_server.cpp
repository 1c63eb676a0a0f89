/*
 * Runs an https server on a loopback port and answers requests from a table of prepared responses.
 * The constructor makes a certificate, loads it, starts listening and derives the origin from the
 * port it was given. Tests then fill the table through serve and redirect, while on_request looks
 * each path up and logs it. The table may change between requests, so one server can play several
 * feeds in turn.
 */
#include "platform/updater/tests/test_feed_server.hpp"

#include <cstdlib>
#include <stdexcept>

namespace kx::platform::updater::testing {

TestFeedServer::TestFeedServer(const std::filesystem::path& folder) {
    m_certificate = folder / "cert.pem";
    const std::filesystem::path key = folder / "key.pem";
    // The address goes into subjectAltName because TLS clients match an IP host against that
    // entry. -nodes leaves the key unencrypted, so GLib can load it without a passphrase.
    const std::string make_certificate =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" + m_certificate.string() +
        "' >/dev/null 2>&1";
    if (std::system(make_certificate.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");

    GErrorPtr error;
    auto certificate = GObjectPtr<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_files(m_certificate.c_str(), key.c_str(), error.out()));
    if (!certificate) throw std::runtime_error(std::string("certificate: ") + error.message());
    m_server = GObjectPtr<SoupServer>::adopt(soup_server_new("tls-certificate", certificate.get(), nullptr));
    // The null path registers the handler for all paths. The server keeps `this` as a raw pointer,
    // so the object must stay at its address while the server lives.
    soup_server_add_handler(m_server.get(), nullptr, &TestFeedServer::on_request, this, nullptr);
    GErrorPtr listen_error;
    // Port 0 lets the system pick a free port, so two servers can run side by side; the chosen
    // port is read back below.
    if (!soup_server_listen_local(m_server.get(), 0,
                                  static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY),
                                  listen_error.out())) {
        throw std::runtime_error(std::string("listen: ") + listen_error.message());
    }
    GSList* uris = soup_server_get_uris(m_server.get());
    GUri* uri = static_cast<GUri*>(uris->data);
    m_origin = "https://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void TestFeedServer::serve(const std::string& path, unsigned status, Bytes body, std::string content_type) {
    m_answers[path] = Answer{status, std::move(body), std::move(content_type)};
}

void TestFeedServer::redirect(const std::string& path, std::string location) {
    m_answers[path] = Answer{302, {}, "text/plain", std::move(location)};
}

void TestFeedServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<TestFeedServer*>(data);
    // Logged before the lookup, so paths answered with 404 count as requested too.
    self->m_requested.emplace_back(path);
    auto it = self->m_answers.find(path);
    if (it == self->m_answers.end()) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    const Answer& answer = it->second;
    soup_server_message_set_status(message, answer.status, nullptr);
    if (!answer.location.empty()) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location", answer.location.c_str());
        return;
    }
    if (answer.status != 204) {
        // The body is copied because a later serve on the same path would free the stored bytes.
        soup_server_message_set_response(message, answer.content_type.c_str(), SOUP_MEMORY_COPY,
                                         reinterpret_cast<const char*>(answer.body.data()), answer.body.size());
    }
}

}  // namespace kx::platform::updater::testing
