/*
 * Turns request bodies into checked values and reports what is wrong with them in one structured
 * 400 answer. parse_json_object yields a JSON object or throws; a BodyReader then reads members
 * from it one at a time. Its readers do not throw on bad input: they record an issue and still
 * return some value. Callers must therefore call finish() before acting on what they read, since
 * that is where the collected issues are thrown together.
 */
#include "validation.hpp"

#include <algorithm>
#include <cctype>
#include <regex>

#include "reply.hpp"

namespace kx::cloud {

namespace {

std::string json_kind(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "boolean";
    if (v.is_number()) return "number";
    if (v.is_string()) return "string";
    if (v.is_array()) return "array";
    return "object";
}

// The messages in email() and new_password() spell these limits out as text, so a change here
// needs the same change there.
constexpr size_t kEmailMax = 160;
constexpr size_t kPasswordMin = 8;
constexpr size_t kPasswordMax = 128;

}  // namespace

// The reverse search's base() points one past the last non-space character: "  a " gives positions
// 2 and 3, hence "a". For all-blank text first is the end and last the beginning, so the
// comparison prevents building a string from a reversed range.
std::string trim(const std::string& text) {
    const auto not_space = [](unsigned char c) { return !std::isspace(c); };
    auto first = std::find_if(text.begin(), text.end(), not_space);
    auto last = std::find_if(text.rbegin(), text.rend(), not_space).base();
    return first < last ? std::string(first, last) : std::string();
}

// Works byte by byte, through unsigned char because std::tolower is undefined for negative values.
// In the default C locale only A to Z change, so UTF-8 sequences stay intact.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. "né" is
// three bytes but has length 2, so limits do not penalise accented text.
size_t text_length(const std::string& utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

bool looks_like_email(const std::string& text) {
    static const std::regex form(R"(^[^\s@]+@[^\s@]+\.[^\s@]{2,}$)");
    return std::regex_match(text, form);
}

nlohmann::json parse_json_object(const std::string& body) {
    // An empty or blank body counts as {}, so endpoints whose fields are all optional can be
    // called without one.
    if (trim(body).empty()) return nlohmann::json::object();
    // With exceptions turned off, a syntax error yields a discarded value, which becomes a 400
    // with an empty issue list. Valid JSON of another type, such as [1], gets one issue with an
    // empty path and "received" set to "array".
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded())
        throw ApiFailure{400, "VALIDATION_ERROR", "Invalid JSON body", nlohmann::json::array()};
    if (!parsed.is_object()) {
        throw ApiFailure{400,
                         "VALIDATION_ERROR",
                         "Invalid input",
                         nlohmann::json::array({{{"path", nlohmann::json::array()},
                                                 {"code", "invalid_type"},
                                                 {"expected", "object"},
                                                 {"received", json_kind(parsed)},
                                                 {"message", "Invalid input: expected object"}}})};
    }
    return parsed;
}

BodyReader::BodyReader(const nlohmann::json& body) : m_body(body) {}

// Returns null only for an absent member or a body that is not an object. A member holding JSON
// null gives a valid pointer, so callers test is_null() separately.
const nlohmann::json* BodyReader::member(const std::string& name) {
    if (!m_body.is_object()) return nullptr;
    auto it = m_body.find(name);
    return it == m_body.end() ? nullptr : &*it;
}

void BodyReader::issue(const std::string& name, const std::string& code, const std::string& message,
                       nlohmann::json extra) {
    // The extra fields form the base and the common keys are written over them, so path, code and
    // message cannot be displaced by extra.
    nlohmann::json entry = std::move(extra);
    entry["path"] = nlohmann::json::array({name});
    entry["code"] = code;
    entry["message"] = message;
    m_issues.push_back(std::move(entry));
}

// False means there is no string to read, which is not always an error: an absent or null optional
// member returns false without an issue. A required member that is null falls through to the type
// check and is reported as "received null", not "undefined".
bool BodyReader::check_string(const std::string& name, const nlohmann::json* value, bool required) {
    if (!value || (value->is_null() && !required)) {
        if (required)
            issue(name, "invalid_type", "Invalid input: expected string, received undefined",
                  {{"expected", "string"}, {"received", "undefined"}});
        return false;
    }
    if (!value->is_string()) {
        const std::string kind = json_kind(*value);
        issue(name, "invalid_type", "Invalid input: expected string, received " + kind,
              {{"expected", "string"}, {"received", kind}});
        return false;
    }
    return true;
}

std::string BodyReader::text(const std::string& name, const Text& rule) {
    const nlohmann::json* value = member(name);
    if (!check_string(name, value, true)) return {};
    std::string out = value->get<std::string>();
    // Trimming comes before measuring, so with a minimum of 1 a value of three spaces has length 0
    // and is reported as too small.
    if (rule.trim) out = trim(out);
    const size_t length = text_length(out);
    if (length < rule.min) {
        issue(name, "too_small",
              rule.too_short.empty() ? "Too small: expected string to have >=" + std::to_string(rule.min) + " characters"
                                     : rule.too_short,
              {{"origin", "string"}, {"minimum", rule.min}, {"inclusive", true}});
    } else if (length > rule.max) {
        issue(name, "too_big",
              rule.too_long.empty() ? "Too big: expected string to have <=" + std::to_string(rule.max) + " characters"
                                    : rule.too_long,
              {{"origin", "string"}, {"maximum", rule.max}, {"inclusive", true}});
    }
    // A value of the wrong length is still returned; only the recorded issue marks it as unusable.
    return out;
}

std::optional<std::string> BodyReader::optional_text(const std::string& name, const Text& rule) {
    const nlohmann::json* value = member(name);
    if (!value || value->is_null()) return std::nullopt;
    // When trimming is on, blank text counts as not given, so a form may send an empty field
    // without hitting the minimum length. A value of the wrong type goes on to text(), which
    // records the issue.
    if (value->is_string() && rule.trim && trim(value->get<std::string>()).empty()) return std::nullopt;
    return text(name, rule);
}

std::string BodyReader::email(const std::string& name) {
    // Comparing the issue count shows whether text() complained. The format check then runs only
    // on values of 1 to 160 characters, and the user sees one message for the field instead of
    // two.
    const size_t before = m_issues.size();
    std::string value = lower(text(name, {.min = 1,
                                          .max = kEmailMax,
                                          .too_short = "Please enter your email address",
                                          .too_long = "Email must be at most 160 characters"}));
    if (m_issues.size() == before && !looks_like_email(value))
        issue(name, "invalid_format", "Please enter a valid email address", {{"format", "email"}});
    return value;
}

std::string BodyReader::new_password(const std::string& name) {
    const size_t before = m_issues.size();
    // Trimming is off so that leading or trailing spaces are rejected below instead of being
    // silently removed from the password.
    std::string value = text(name, {.min = kPasswordMin,
                                    .max = kPasswordMax,
                                    .trim = false,
                                    .too_short = "Password must be at least 8 characters",
                                    .too_long = "Password must be at most 128 characters"});
    if (m_issues.size() != before) return value;
    const auto has = [&](auto pred) { return std::any_of(value.begin(), value.end(), pred); };
    // The chain stops at the first broken rule: "password1" is told only about the missing
    // uppercase letter. In the default C locale accented letters count as neither case.
    if (has([](unsigned char c) { return std::isspace(c); }))
        issue(name, "custom", "Password cannot contain spaces");
    else if (!has([](unsigned char c) { return std::islower(c); }))
        issue(name, "custom", "Password must include a lowercase letter");
    else if (!has([](unsigned char c) { return std::isupper(c); }))
        issue(name, "custom", "Password must include an uppercase letter");
    else if (!has([](unsigned char c) { return std::isdigit(c); }))
        issue(name, "custom", "Password must include a number");
    return value;
}

// Only JSON true and false are accepted, so the string "true" is an issue. The fallback is then
// returned merely as a placeholder until finish() throws.
bool BodyReader::flag(const std::string& name, bool fallback) {
    const nlohmann::json* value = member(name);
    if (!value || value->is_null()) return fallback;
    if (!value->is_boolean()) {
        const std::string kind = json_kind(*value);
        issue(name, "invalid_type", "Invalid input: expected boolean, received " + kind,
              {{"expected", "boolean"}, {"received", kind}});
        return fallback;
    }
    return value->get<bool>();
}

void BodyReader::finish() const {
    if (!m_issues.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Invalid input", m_issues};
}

}  // namespace kx::cloud
