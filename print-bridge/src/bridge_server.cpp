/*
 * Sets up the routes of a small local HTTP service that takes print data from a web page and
 * passes it on, either to a network printer over TCP or to a print queue of the system. A request
 * first meets the pre-routing handler, which checks its Host and Origin and sets the cross-origin
 * headers. GET paths then report status and printers, while POST /print/raw decodes the body and
 * sends it. The printing helpers return an optional Failure, where an empty one means success, and
 * the route turns that into the JSON answer.
 */
#include "bridge_server.hpp"

#include <cerrno>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "platform/print/errno_text.hpp"
#include "platform/print/tcp_socket.hpp"

namespace kx::bridge {
namespace {

namespace print = platform::print;
using nlohmann::json;

// Passes calls straight to the platform's print functions and keeps no state. The routes see only
// the Spooler interface, so another implementation can be put in its place.
class SystemSpooler final : public Spooler {
public:
    Result<std::vector<print::SpoolerQueue>> queues() override { return print::spooler_queues(); }
    std::optional<print::RawJobFailure> raw_job(const std::string& printer, const std::string& title,
                                                std::string_view bytes) override {
        return print::spool_raw_job(printer, title, bytes);
    }
};

// An answer with its status; 403 and 413 are the bridge's refusals, 500 any failure.
struct Failure {
    int status;
    std::string message;
};

// Strings in the body must be valid UTF-8, because dump() throws on anything else.
void answer_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void answer_error(httplib::Response& res, const Failure& failure) {
    answer_json(res, failure.status, json{{"error", failure.message}});
}

std::string status_page(const BridgeSettings& settings) {
    const std::string health = "http://" + settings.host + ":" + std::to_string(settings.port) + "/health";
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Dravelle Print Bridge</title></head>"
           "<body style=\"font-family:sans-serif;max-width:40rem;margin:3rem auto\"><h1>Dravelle Print Bridge</h1>"
           "<p><strong>Connected</strong></p><p>This helper is running. Keep this window and the print-bridge process "
           "open while you print from Dravelle.</p><p>Status: <a href=\"" +
           health + "\">" + health + "</a></p></body></html>";
}

// The switch has no default, so a compiler can warn when a new stage is left out. The last return
// covers values outside the enumeration.
std::string stage_text(print::RawJobStage stage) {
    switch (stage) {
        case print::RawJobStage::Open: return "OpenPrinter failed";
        case print::RawJobStage::StartDocument: return "StartDocPrinter failed";
        case print::RawJobStage::StartPage: return "StartPagePrinter failed";
        case print::RawJobStage::Write: return "WritePrinter failed";
    }
    return "Raw print failed";
}

// A missing key, a value that is not a string and pure white space all give an empty string, which
// callers read as "not given". For " front desk \n" the first kept index is 1 and the last 10, so
// 10 - 1 + 1 = 10 characters remain.
std::string trimmed(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return {};
    std::string text = it->get<std::string>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Sends the bytes over one connection and returns a failure or nothing. An IPv6 address contains
// colons itself and needs brackets to set the port apart: "::1" with port 9100 becomes
// "[::1]:9100".
std::optional<Failure> send_tcp(const std::string& host, std::uint16_t port, std::string_view bytes, TcpLimits limits) {
    // Literal addresses only: a name would need a lookup the page could steer.
    const std::string address_text = host.find(':') != std::string::npos ? "[" + host + "]:" + std::to_string(port)
                                                                          : host + ":" + std::to_string(port);
    auto address = print::parse_socket_address(address_text);
    if (!address) return Failure{500, "Invalid printer address: " + address.error()};
    // Errors arrive as text, so a timeout is recognized by comparing with the text for ETIMEDOUT.
    // This works only while the socket code words its errors through the same function.
    const std::string timed_out = print::errno_text(ETIMEDOUT);
    auto stream = print::TcpStream::connect(*address, limits.inactivity);
    if (!stream) return Failure{500, stream.error() == timed_out ? "TCP print timeout" : "TCP connect failed: " + stream.error()};
    // The limit given to connect covers connecting; sending gets its own here. It has to be set
    // before the write, or a printer that stops reading could hold the request up.
    if (auto set = stream->set_send_timeout(limits.inactivity); !set) return Failure{500, set.error()};
    if (auto sent = stream->write_all(bytes); !sent)
        return Failure{500, sent.error() == timed_out ? "TCP print timeout" : "TCP write failed: " + sent.error()};
    // Success means the bytes were handed to the connection, not that the printer has printed
    // them.
    return std::nullopt;
}

std::optional<Failure> print_raw(const std::string& text, const BridgeSettings& settings, Spooler& spooler, TcpLimits limits) {
    // Parsing is told not to throw: malformed text yields a discarded value, which is not an
    // object and fails the next check. An empty body becomes an empty object and ends as "Empty
    // print data".
    json body = text.empty() ? json::object() : json::parse(text, nullptr, false);
    if (!body.is_object()) return Failure{500, "Print request is not a JSON object"};
    std::string data;
    if (const auto it = body.find("dataBase64"); it != body.end() && it->is_string()) {
        auto decoded = decode_base64_strict(it->get<std::string>());
        if (!decoded) return Failure{500, decoded.error()};
        data = std::move(*decoded);
    }
    // Also catches a dataBase64 that is missing or not a string, since both leave data empty.
    if (data.empty()) return Failure{500, "Empty print data"};

    // A network printer wins over a printer name.
    if (const std::string host = trimmed(body, "host"); !host.empty()) {
        std::int64_t port = 9100;
        if (const auto it = body.find("port"); it != body.end() && !it->is_null()) {
            // The type is checked before the value is read, so "9100" in quotes or 9100.0 is
            // refused. The range check has to come before the cast to 16 bits: 74636 would
            // otherwise wrap round to 9100. A null port counts as absent and keeps the default.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 65535)
                return Failure{500, "Invalid printer port"};
            port = it->get<std::int64_t>();
        }
        // Decided before connecting, so a port that is not allowed never sees a connection
        // attempt.
        if (!printer_port_allowed(static_cast<std::uint16_t>(port), settings.extra_printer_ports))
            return Failure{403, "Port " + std::to_string(port) + " is not a printer port"};
        return send_tcp(host, static_cast<std::uint16_t>(port), data, limits);
    }

    std::string printer = trimmed(body, "printerName");
    if (printer.empty()) {
        auto queues = spooler.queues();
        // Falls back to the default queue; if several are marked, the last one wins. When listing
        // fails, the name stays empty and the request ends with the message below.
        if (queues)
            for (const auto& queue : *queues)
                if (queue.is_default) printer = queue.name;
    }
    if (printer.empty()) return Failure{500, "Provide printerName (Windows) or host for network printing"};
    // The name travels to the scheduler as request data, never through a command line.
    if (auto failed = spooler.raw_job(printer, kBridgeJobTitle, data)) return Failure{500, stage_text(failed->stage)};
    return std::nullopt;
}

}  // namespace

std::unique_ptr<Spooler> system_spooler() { return std::make_unique<SystemSpooler>(); }

// The handlers copy the settings, origins and limits but keep a reference to the spooler, which
// must therefore live as long as the server can call them.
void install_bridge(httplib::Server& server, const BridgeSettings& settings, const OriginPolicy& origins, Spooler& spooler,
                    TcpLimits limits) {
    // The limit applies to the JSON text. Base64 turns 3 bytes into 4 characters, so the print
    // data itself can reach at most about three quarters of it.
    server.set_payload_max_length(kMaxBodyBytes);

    server.set_pre_routing_handler([settings, origins](const httplib::Request& req, httplib::Response& res) {
        // Both refusals return before the cross-origin headers are set, so a browser does not let
        // a page from a refused origin read the answer.
        if (!host_header_allowed(req.get_header_value("Host"), settings.port)) {
            answer_error(res, {403, "Host not allowed"});
            return httplib::Server::HandlerResponse::Handled;
        }
        std::optional<std::string> origin;
        if (req.has_header("Origin")) origin = req.get_header_value("Origin");
        const auto verdict = check_origin(origin, origins);
        if (verdict == OriginVerdict::Refused) {
            answer_error(res, {403, "Origin not allowed"});
            return httplib::Server::HandlerResponse::Handled;
        }
        // The origin is dereferenced only when the verdict is not NoOrigin, which relies on
        // check_origin giving that verdict for an empty optional. An accepted origin is echoed
        // exactly.
        res.set_header("Access-Control-Allow-Origin", verdict == OriginVerdict::NoOrigin ? "*" : *origin);
        // The answer differs by origin, so a cache must not reuse it for another one.
        res.set_header("Vary", "Origin");
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Allow-Private-Network", "true");
        res.set_header("Access-Control-Allow-Local-Network", "true");
        res.set_header("Cache-Control", "no-store");
        // Answers a browser's preflight here, after the headers it asks for are in place. No route
        // is registered for OPTIONS.
        if (req.method == "OPTIONS") {
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Over-long bodies are cut off by the server before any route runs.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // An answer that already has a body, such as a Failure from a route, keeps it. For 413 the
        // text is always replaced.
        if (res.status == 413) answer_error(res, {413, "Print data too large"});
        else if (res.body.empty()) answer_error(res, {res.status, "Not found"});
        return httplib::Server::HandlerResponse::Handled;
    }));

    // One catch-all route compares the normalized path itself, so the variants of a path are
    // treated alike in a single place.
    const auto get = [settings, &spooler](const httplib::Request& req, httplib::Response& res) {
        const std::string path = normalize_path(req.path);
        if (path == "/" || path == "/index.html") {
            res.set_content(status_page(settings), "text/html; charset=utf-8");
        } else if (path == "/favicon.ico") {
            res.status = 204;
        } else if (path == "/health") {
            answer_json(res, 200, json{{"ok", true}, {"platform", "linux"}});
        } else if (path == "/printers") {
            auto queues = spooler.queues();
            if (!queues) {
                answer_error(res, {500, queues.error().empty() ? "Failed to list printers" : queues.error()});
                return;
            }
            // Starting from an explicit array makes an empty printer list appear as [] and not as
            // null.
            json list = json::array();
            for (const auto& queue : *queues) list.push_back({{"name", queue.name}, {"isDefault", queue.is_default}});
            answer_json(res, 200, json{{"printers", list}});
        } else {
            answer_error(res, {404, "Not found"});
        }
    };
    server.Get(".*", get);

    server.Post(".*", [settings, &spooler, limits](const httplib::Request& req, httplib::Response& res) {
        if (normalize_path(req.path) != "/print/raw") {
            answer_error(res, {404, "Not found"});
            return;
        }
        // Printing happens inside the request, so the page gets its answer only after the data was
        // handed over or failed.
        if (auto failed = print_raw(req.body, settings, spooler, limits)) answer_error(res, *failed);
        else answer_json(res, 200, json{{"ok", true}});
    });

    // The remaining methods share the 404 answer that unknown GET and POST paths get, so clients
    // see one form of error.
    const auto not_found = [](const httplib::Request&, httplib::Response& res) { answer_error(res, {404, "Not found"}); };
    server.Put(".*", not_found);
    server.Patch(".*", not_found);
    server.Delete(".*", not_found);
}

}  // namespace kx::bridge
