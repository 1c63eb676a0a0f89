/*
 * Holds the service's shared state and its request plumbing: live settings, the clock, route
 * matching and the text coding of URLs and HTML. Settings are copied in and out under one mutex,
 * and the clock reads them, so a changed offset moves the time that later readings give. Routes
 * are tried in the order they were added, so a specific pattern has to come before a broader one.
 */
#include "service.hpp"

#include <cctype>
#include <chrono>
#include <regex>

#include "test_controls.hpp"
#include "validation.hpp"

namespace kx::cloud {

Service::Service(ServiceConfig config, std::unique_ptr<Store> store)
    : m_config(std::move(config)), m_store(std::move(store)) {
    if (m_config.test_controls) m_controls = std::make_unique<TestControls>();
}

Service::~Service() = default;

Settings Service::settings() const {
    std::lock_guard lock(m_settings_mutex);
    return m_settings;
}

void Service::set_settings(const Settings& settings) {
    std::lock_guard lock(m_settings_mutex);
    m_settings = settings;
}

void Service::reset_settings() { set_settings(Settings{}); }

int64_t Service::now_ms() const {
    const int64_t real =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // An offset of 3600 moves the clock 3,600,000 ms ahead.
    return real + settings().clock_offset_sec * 1000;
}

int64_t Service::now() const { return now_ms() / 1000; }

bool Call::native_client() const { return lower(header("X-Kalvendrix-Client")) == "native"; }

const nlohmann::json& Call::body() {
    // Parsed on first use and kept, so later calls get the same object.
    if (!m_body) m_body = parse_json_object(request.body);
    return *m_body;
}

std::string Call::cookie(const std::string& name) const {
    const std::string all = header("Cookie");
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        const std::string part = trim(all.substr(pos, end - pos));
        const size_t eq = part.find('=');
        // Splits at the first equals sign, so the value may contain more: sid=a=b gives a=b. The
        // first cookie of that name wins.
        if (eq != std::string::npos && part.substr(0, eq) == name) return part.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

struct Router::Route {
    std::string method;
    std::string source;
    std::regex pattern;
    Handler handler;
};

void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
    m_routes.push_back(std::make_shared<Route>(Route{method, pattern, std::regex(pattern), std::move(handler)}));
}

std::vector<std::pair<std::string, std::string>> Router::routes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& route : m_routes) out.emplace_back(route->method, route->source);
    return out;
}

Router::Match Router::find(const std::string& method, const std::string& path) const {
    Match match;
    // HEAD is served by the GET route, so a route added as HEAD would not be found.
    const std::string wanted = method == "HEAD" ? "GET" : method;
    for (const auto& route : m_routes) {
        std::smatch groups;
        if (!std::regex_match(path, groups, route->pattern)) continue;
        // Set even when the method differs, so a caller can tell a wrong method from an unknown
        // path; a later route may still match both.
        match.path_known = true;
        if (route->method != wanted) continue;
        match.handler = &route->handler;
        // Group 0 is the whole path. An optional group that took no part gives an empty string,
        // which keeps later positions stable.
        for (size_t i = 1; i < groups.size(); ++i) match.params.push_back(groups[i].str());
        return match;
    }
    return match;
}

std::string url_encode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so é in UTF-8 becomes %C3%A9; unsigned values keep the hex index within
    // 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
// A percent sign without two hex digits after it stays as it is: 100% is unchanged, while %41
// becomes A.
std::string url_decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> parse_query(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(pos, end - pos);
        if (!part.empty()) {
            // Splitting comes before decoding, so an encoded %26 or %3D stays inside its name or
            // value. A part without an equals sign gets an empty value: a=1&&b gives a with 1 and
            // b with nothing.
            const size_t eq = part.find('=');
            out.emplace_back(url_decode(part.substr(0, eq)), eq == std::string::npos ? "" : url_decode(part.substr(eq + 1)));
        }
        pos = end + 1;
    }
    return out;
}

// Makes one pass over the input, so the ampersands it writes aren't escaped again.
std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string safe_local_path(const std::string& candidate, const std::string& fallback) {
    // Browsers read a leading double slash as another host and a backslash as a slash. The scheme
    // test covers the whole text, so a path with a full URL in its query also gets the fallback.
    if (candidate.empty() || candidate[0] != '/' || candidate.rfind("//", 0) == 0 ||
        candidate.find("://") != std::string::npos || candidate.find('\\') != std::string::npos)
        return fallback;
    for (unsigned char c : candidate)
        if (c < 0x20 || c == 0x7f) return fallback;
    return candidate;
}

}  // namespace kx::cloud
