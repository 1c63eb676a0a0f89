/*
 * Lets a test script how the service answers and look afterwards at what it received. A JSON
 * specification is validated into a rule, rules are kept in the order they were added, and taking
 * one for a request returns the first match and counts down its uses. Each request is logged with
 * its secrets masked and gets a sequence number, which is later used to fill in its outcome. Rules
 * and log share one mutex; the masking is done before it is taken.
 */
#include "test_controls.hpp"

#include <algorithm>

#include "secrets.hpp"
#include "service.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// Beyond this many entries the oldest are dropped.
constexpr size_t kLogLimit = 5000;
// Applies to bodies that are neither JSON nor masked as a whole; JSON is logged in full.
constexpr size_t kBodyLimit = 64 * 1024;

// Equal secrets give equal marks, so a test can tell whether two requests carried the same value
// without seeing it.
std::string fingerprint(const std::string& secret) { return "[redacted:" + secrets::sha256_hex(secret).substr(0, 8) + "]"; }

// Some words count anywhere in the name, others only as the whole name: "accessToken" is caught by
// "token", while "stateCode" is not caught by "state". A plain "code" is a secret only on sign-in
// paths, since elsewhere it is an ordinary field.
bool secret_key(const std::string& key, bool auth_path) {
    const std::string k = lower(key);
    return k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
           k.find("secret") != std::string::npos || k == "totpcode" || k == "state" || (auth_path && k == "code") ||
           // The card machine's keys and the retail unlock code are secrets like passwords.
           k.find("apikey") != std::string::npos || k == "merchantkey" || k == "retailunlockcode";
}

// Works in place and goes down through objects and arrays. A secret that is not a text, even a
// whole object, is replaced by a fixed mark. Null stays null, so the log still shows that no value
// was sent.
void redact_json(nlohmann::json& value, bool auth_path) {
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (secret_key(key, auth_path) && !member.is_null())
                member = member.is_string() ? fingerprint(member.get<std::string>()) : "[redacted]";
            else
                redact_json(member, auth_path);
        }
    } else if (value.is_array()) {
        for (auto& item : value) redact_json(item, auth_path);
    }
}

// Fills in the code when a rule gives only a status: 503 becomes INTERNAL_ERROR, 418 becomes
// UNKNOWN.
std::string default_code(int status) {
    switch (status) {
        case 400: return "VALIDATION_ERROR";
        case 401: return "UNAUTHORIZED";
        case 403: return "FORBIDDEN";
        case 404: return "NOT_FOUND";
        case 409: return "CONFLICT";
        case 429: return "RATE_LIMITED";
        default: return status >= 500 ? "INTERNAL_ERROR" : "UNKNOWN";
    }
}

// Fills in the status when a rule gives only a code; one that is not listed becomes 400. Several
// codes share 401, so this is not the exact reverse of default_code.
int default_status(const std::string& code) {
    static const std::vector<std::pair<std::string, int>> statuses = {
        {"UNAUTHORIZED", 401}, {"SESSION_STALE", 401}, {"INVALID_REFRESH", 401}, {"INVALID_CREDENTIALS", 401},
        {"FORBIDDEN", 403},    {"CORS_FORBIDDEN", 403}, {"NOT_FOUND", 404},      {"CONFLICT", 409},
        {"RATE_LIMITED", 429}, {"INTERNAL_ERROR", 500},
    };
    for (const auto& [name, status] : statuses)
        if (name == code) return status;
    return 400;
}

}  // namespace

// Collects every problem in the reader and builds the forced reply only after finish(), when the
// fields are known to be valid.
TestRule TestRule::from_json(const nlohmann::json& spec) {
    BodyReader reader(spec);
    TestRule rule;
    rule.path = reader.text("path", {.min = 1, .max = 2000});
    if (!rule.path.empty() && rule.path[0] != '/') reader.issue("path", "custom", "path must begin with /");
    if (auto m = reader.optional_text("method", {.max = 10})) rule.method = *m;
    // Matching compares methods exactly, so "post" is stored as "POST". The unsigned char keeps
    // toupper defined for bytes above 127.
    std::transform(rule.method.begin(), rule.method.end(), rule.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto match = reader.optional_text("match", {.max = 10})) {
        if (*match == "prefix") rule.prefix = true;
        else if (*match != "exact") reader.issue("match", "custom", "match is exact or prefix");
    }
    if (auto drop = reader.optional_text("drop", {.max = 10})) {
        if (*drop == "before") rule.drop = DropConnection::BeforeHandling;
        else if (*drop == "after") rule.drop = DropConnection::AfterHandling;
        else reader.issue("drop", "custom", "drop is before or after");
    }
    // A missing or null field takes the fallback without a range check. This lets -1 and 0 below
    // stand for "not given" although neither could be sent.
    const auto number = [&](const char* name, int64_t fallback, int64_t lo, int64_t hi) {
        auto it = spec.find(name);
        if (it == spec.end() || it->is_null()) return fallback;
        if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
            reader.issue(name, "custom", std::string(name) + " must be a whole number from " + std::to_string(lo) +
                                             " to " + std::to_string(hi));
            return fallback;
        }
        return it->get<int64_t>();
    };
    rule.delay_ms = number("delayMs", 0, 0, 120000);
    // Stays at -1 when not given, which means that the rule is not used up.
    rule.remaining = number("times", -1, 1, 1000000);
    const int64_t status = number("status", 0, 100, 599);
    auto code = reader.optional_text("code", {.max = 100});
    auto message = reader.optional_text("message", {.max = 10000, .trim = false});
    auto raw = spec.find("body");
    auto data = spec.find("data");
    const bool has_raw = raw != spec.end() && !raw->is_null();
    if (has_raw && !raw->is_string()) reader.issue("body", "custom", "body is a text sent as it is");
    reader.finish();

    // A raw body wins over data, and data wins over an error unless a code is given. So data with
    // status 201 answers 201, while data with the code "CONFLICT" answers a 409 error and the data
    // is ignored.
    if (has_raw) {
        Reply r;
        r.status = status ? static_cast<int>(status) : 200;
        r.body = raw->get<std::string>();
        r.content_type = spec.value("contentType", std::string("text/html; charset=utf-8"));
        rule.forced = std::move(r);
    } else if (data != spec.end() && !code) {
        rule.forced = Reply::data(*data, status ? static_cast<int>(status) : 200);
    } else if (status || code) {
        // A code of "NOT_FOUND" alone gives 404, and a status of 429 alone gives RATE_LIMITED.
        const int s = status ? static_cast<int>(status) : default_status(code.value_or(""));
        rule.forced = Reply::error(s, code.value_or(default_code(s)), message.value_or("Forced failure"),
                                   spec.value("details", nlohmann::json()));
    }
    // Without a body, data, status or code no reply is forced, and the rule carries only its delay
    // and drop. A message alone does not force one.
    return rule;
}

// Null stands for any method and for unlimited uses. Of a forced reply only the status is shown,
// not its body.
nlohmann::json TestRule::to_json() const {
    nlohmann::json out = {{"id", id},
                          {"method", method.empty() ? nlohmann::json() : nlohmann::json(method)},
                          {"path", path},
                          {"match", prefix ? "prefix" : "exact"},
                          {"delayMs", delay_ms},
                          {"remaining", remaining < 0 ? nlohmann::json() : nlohmann::json(remaining)}};
    if (drop != DropConnection::Never) out["drop"] = drop == DropConnection::BeforeHandling ? "before" : "after";
    if (forced) out["status"] = forced->status;
    return out;
}

bool TestRule::matches(const std::string& request_method, const std::string& request_path) const {
    if (!method.empty() && method != request_method) return false;
    // The prefix is compared as plain text, not by path segments: "/api/v1/shop" also matches
    // "/api/v1/shops".
    return prefix ? request_path.rfind(path, 0) == 0 : request_path == path;
}

// Added at the end, so when two rules match the same request the older one is used first.
int64_t TestControls::add_rule(TestRule rule) {
    std::lock_guard lock(m_mutex);
    rule.id = m_next_rule++;
    m_rules.push_back(std::move(rule));
    return m_rules.back().id;
}

// False when no rule has this identifier, which includes one already removed because its uses ran
// out.
bool TestControls::remove_rule(int64_t id) {
    std::lock_guard lock(m_mutex);
    const auto before = m_rules.size();
    std::erase_if(m_rules, [id](const TestRule& r) { return r.id == id; });
    return m_rules.size() != before;
}

void TestControls::clear_rules() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

nlohmann::json TestControls::rules() const {
    std::lock_guard lock(m_mutex);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : m_rules) out.push_back(r.to_json());
    return out;
}

std::optional<TestRule> TestControls::take_rule(const std::string& method, const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->matches(method, path)) continue;
        // Copied before the countdown, because erasing destroys the element. With two uses left
        // the first call lowers the count to 1 and the second removes the rule, yet both callers
        // get their copy. A negative count is not touched.
        TestRule found = *it;
        if (it->remaining > 0 && --it->remaining == 0) m_rules.erase(it);
        return found;
    }
    return std::nullopt;
}

// The status stays null until log_outcome is called with the number returned here.
int64_t TestControls::log_request(const httplib::Request& request, int64_t now_ms) {
    nlohmann::json entry = {{"method", request.method},
                            {"path", request.path},
                            {"query", redacted_query(request.target)},
                            {"headers", redacted_headers(request.headers)},
                            {"body", redacted_body(request.path, request.get_header_value("Content-Type"),
                                                   request.body)},
                            {"at", now_ms},
                            {"status", nullptr},
                            {"dropped", false}};
    std::lock_guard lock(m_mutex);
    // Numbered and appended under the same lock, so the log is in ascending order of sequence.
    const int64_t seq = m_next_seq++;
    entry["seq"] = seq;
    m_log.push_back(std::move(entry));
    while (m_log.size() > kLogLimit) m_log.pop_front();
    return seq;
}

// Searches from the newest entry, as the request being finished is usually a recent one. If the
// entry has been pushed out or cleared meanwhile, nothing happens. A dropped connection keeps a
// null status, since the client got no answer.
void TestControls::log_outcome(int64_t seq, int status, bool dropped) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        if ((*it)["seq"] != seq) continue;
        (*it)["status"] = dropped ? nlohmann::json() : nlohmann::json(status);
        (*it)["dropped"] = dropped;
        return;
    }
}

// Strictly later entries only, so passing the last number seen returns just what is new.
nlohmann::json TestControls::requests(int64_t after_seq) const {
    std::lock_guard lock(m_mutex);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : m_log)
        if (e["seq"].get<int64_t>() > after_seq) out.push_back(e);
    return out;
}

void TestControls::clear_requests() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// The counters for rules and requests run on. A request still being handled therefore cannot write
// its outcome into an entry logged after the reset.
void TestControls::reset() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_log.clear();
}

nlohmann::json redacted_headers(const httplib::Headers& headers) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, value] : headers) {
        const std::string key = lower(name);
        // The server's own bookkeeping headers tell nothing about what the client sent.
        if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port") continue;
        std::string shown = value;
        if (key == "x-retail-unlock-code") {
            shown = fingerprint(value);
        } else if (key == "authorization") {
            // The scheme stays readable, as in "Bearer [redacted:...]"; a value without a space is
            // masked whole.
            const size_t space = value.find(' ');
            shown = space == std::string::npos ? fingerprint(value)
                                               : value.substr(0, space) + " " + fingerprint(value.substr(space + 1));
        } else if (key == "cookie") {
            // Cookie names are kept and their values masked one by one: "sid=a; theme=b" shows
            // both names, each with its own mark.
            shown.clear();
            size_t pos = 0;
            while (pos < value.size()) {
                size_t end = value.find(';', pos);
                if (end == std::string::npos) end = value.size();
                const std::string part = trim(value.substr(pos, end - pos));
                const size_t eq = part.find('=');
                if (!shown.empty()) shown += "; ";
                shown += eq == std::string::npos ? part : part.substr(0, eq + 1) + fingerprint(part.substr(eq + 1));
                pos = end + 1;
            }
        }
        // Names are lowered, so a header sent twice, even in different case, ends up under one key
        // with its values joined.
        if (out.contains(key)) out[key] = out[key].get<std::string>() + ", " + shown;
        else out[key] = shown;
    }
    return out;
}

std::string redacted_body(const std::string& path, const std::string& content_type, const std::string& body) {
    if (body.empty()) return body;
    const bool auth_path = path.find("/auth/") != std::string::npos;
    // Parsing without exceptions gives a discarded value for text that is not JSON, which then
    // takes the path below.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_discarded()) {
        redact_json(parsed, auth_path);
        // The body is written anew, so spacing and key order can differ from what was sent.
        // Invalid UTF-8 is replaced, because the default handling would throw.
        return parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Without parsed fields there is no telling which part is secret, so the whole text is masked.
    if (auth_path || content_type.find("application/x-www-form-urlencoded") != std::string::npos)
        return "[redacted]";
    return body.size() > kBodyLimit ? body.substr(0, kBodyLimit) : body;
}

nlohmann::json redacted_query(const std::string& target) {
    nlohmann::json out = nlohmann::json::object();
    const size_t mark = target.find('?');
    if (mark == std::string::npos) return out;
    for (const auto& [name, value] : parse_query(target.substr(mark + 1))) {
        // The first value of a repeated name is kept, unlike headers, which are joined.
        if (out.contains(name)) continue;
        // The sign-in rule applies on every path here, so "code" in an address is always masked.
        out[name] = secret_key(name, true) ? fingerprint(value) : value;
    }
    return out;
}

}  // namespace kx::cloud
