// Finds the inline script elements of a page, the way the web view's HTML parser sees them.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "packing.hpp"

namespace kx::packer {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_ci(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - std::min(at, text.size()) < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

// The input stream of an HTML parser turns CR LF and lone CR into LF before anything else.
std::string normalise_newlines(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

struct Tag {
    std::string name;  // lower case
    bool has_src = false;
    std::size_t end = 0;  // the index just past '>'
};

// Reads a start tag beginning at `at` (the '<'); attribute values may hold '>' inside quotes.
Tag read_start_tag(std::string_view html, std::size_t at) {
    Tag tag;
    std::size_t i = at + 1;
    while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>') tag.name.push_back(lower(html[i++]));
    while (i < html.size() && html[i] != '>') {
        if (is_space(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        std::string attr;
        // The first character of a name may be '=' in HTML's tokenizer; every later '=' ends it.
        do attr.push_back(lower(html[i++]));
        while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=');
        while (i < html.size() && is_space(html[i])) ++i;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && is_space(html[i])) ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                while (i < html.size() && html[i] != quote) ++i;
                if (i < html.size()) ++i;
            } else {
                while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
            }
        }
        if (attr == "src") tag.has_src = true;
    }
    tag.end = i < html.size() ? i + 1 : html.size();
    return tag;
}

// Where the end tag "</NAME" (followed by a space, '/' or '>') starts, or npos.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
        const std::size_t after = i + 2 + name.size();
        if (starts_with_ci(html, i + 2, name) && after < html.size() &&
            (is_space(html[after]) || html[after] == '/' || html[after] == '>'))
            return i;
    }
    return std::string_view::npos;
}

// Elements whose content is text to the parser (with scripting on): a "<script" inside them is
// no element.
constexpr std::array<std::string_view, 8> kRawTextElements = {"style",   "textarea", "title",  "xmp",
                                                              "noembed", "noframes", "iframe", "noscript"};

}  // namespace

std::vector<std::string> inline_scripts(std::string_view page) {
    const std::string normalised = normalise_newlines(page);
    const std::string_view html = normalised;
    std::vector<std::string> scripts;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", i + 4);
            if (close == std::string_view::npos) break;
            i = close + 3;
            continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '/' || html[i + 1] == '?')) {
            const std::size_t close = html.find('>', i + 1);
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        if (i + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
            ++i;
            continue;
        }
        const Tag tag = read_start_tag(html, i);
        i = tag.end;
        const bool is_script = tag.name == "script";
        if (!is_script && std::find(kRawTextElements.begin(), kRawTextElements.end(), tag.name) == kRawTextElements.end())
            continue;
        const std::size_t close = find_end_tag(html, i, tag.name);
        const std::size_t text_end = close == std::string_view::npos ? html.size() : close;
        if (is_script && !tag.has_src) scripts.emplace_back(html.substr(i, text_end - i));
        i = text_end;
    }
    return scripts;
}

}  // namespace kx::packer
