#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kx::cloud {

// Reads the members of a JSON request body and collects issues in the shape that the pages'
// error texts understand: each issue has `path`, `code` and `message`, plus `expected` and
// `received` for "invalid_type", `origin` and `minimum` for "too_small", `origin` and
// `maximum` for "too_big", and `format` for "invalid_format". `finish` raises one
// VALIDATION_ERROR (400) carrying every issue when any was found.
class BodyReader {
public:
    explicit BodyReader(const nlohmann::json& body);

    struct Text {
        size_t min = 0;        // counted after trimming when `trim` is set
        size_t max = 100000;
        bool trim = true;
        std::string too_short; // message of a too_small issue
        std::string too_long;  // message of a too_big issue
    };

    std::string text(const std::string& name, const Text& rule);
    std::optional<std::string> optional_text(const std::string& name, const Text& rule);
    // Trimmed, lower-cased, at most 160 characters, of the e-mail form.
    std::string email(const std::string& name = "email");
    // The password rules of account creation and reset.
    std::string new_password(const std::string& name = "password");
    bool flag(const std::string& name, bool fallback = false);

    void issue(const std::string& name, const std::string& code, const std::string& message,
               nlohmann::json extra = nlohmann::json::object());
    void finish() const;

private:
    const nlohmann::json* member(const std::string& name);
    bool check_string(const std::string& name, const nlohmann::json* value, bool required);

    const nlohmann::json& m_body;
    nlohmann::json m_issues = nlohmann::json::array();
};

// Parses a request body as a JSON object; an empty body is an empty object. Anything else is a
// VALIDATION_ERROR.
nlohmann::json parse_json_object(const std::string& body);

bool looks_like_email(const std::string& text);
std::string trim(const std::string& text);
std::string lower(std::string text);
// Counts code points, so "₹" is one character like the pages count it.
size_t text_length(const std::string& utf8);

}  // namespace kx::cloud
