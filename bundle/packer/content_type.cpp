/*
 * Works out a content type for a packed file from two sources: libmagic's reading of the bytes and
 * a table of file extensions. The constructor loads the signature database once, and content_type
 * asks both sources and ranks their answers: SVG by extension, then a binary signature, then the
 * extension, then a text signature, then a default. A database that does not load leaves the
 * handle null, and content_type then works from the name alone, so a caller who needs signatures
 * tests ready() first.
 */
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include <magic.h>

#include "packing.hpp"

namespace kx::packer {

namespace {

// Extensions stand here in lower case without the dot, because the lookup folds only the file's
// own extension.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kTypesByExtension = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"txt", "text/plain"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"md", "text/markdown"},
    {"csv", "text/csv"},
}};

// The dot is searched for only after the last slash, so "/v1.2/readme" has no extension and
// "/app.min.js" gives "js".
std::string_view extension_of(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};  // ".gitkeep" has no extension
    return name.substr(dot + 1);
}

// Folds ASCII capitals in the first argument only; the second must already be lower case, so
// ("SVG", "svg") matches and ("svg", "SVG") does not.
bool equals_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view type_by_extension(std::string_view key) {
    const std::string_view ext = extension_of(key);
    for (const auto& [known, type] : kTypesByExtension)
        if (equals_ci(ext, known)) return type;
    return {};
}

ContentTyper::ContentTyper() {
    magic_t cookie = magic_open(MAGIC_MIME_TYPE | MAGIC_MIME_ENCODING | MAGIC_ERROR);
    if (cookie == nullptr) return;
    // A null path selects libmagic's default database. The handle becomes a member only after a
    // successful load, so the destructor never closes it twice.
    if (magic_load(cookie, nullptr) != 0) {
        magic_close(cookie);
        return;
    }
    m_cookie = cookie;
}

ContentTyper::~ContentTyper() {
    if (m_cookie != nullptr) magic_close(static_cast<magic_t>(m_cookie));
}

std::string ContentTyper::content_type(std::string_view key, std::string_view bytes) const {
    const std::string_view by_extension = type_by_extension(key);
    if (equals_ci(extension_of(key), "svg")) return std::string(by_extension);

    // The signature reader answers "TYPE; charset=ENCODING"; "binary" marks a real signature.
    std::string signature;
    bool binary = false;
    if (m_cookie != nullptr) {
        // The returned text belongs to the libmagic handle and lasts only until its next use,
        // hence the copy into signature.
        const char* found = magic_buffer(static_cast<magic_t>(m_cookie), bytes.data(), bytes.size());
        if (found != nullptr) {
            const std::string_view text = found;
            const std::size_t semicolon = text.find(';');
            signature = std::string(text.substr(0, semicolon));
            binary = semicolon != std::string_view::npos && text.substr(semicolon).find("charset=binary") != std::string_view::npos;
        }
    }
    // These answers describe an unknown, empty or special file rather than a format, so they must
    // not win over the extension.
    const bool says_nothing = signature.empty() || signature == "application/octet-stream" ||
                              signature == "application/x-empty" || signature.rfind("inode/", 0) == 0;
    // PNG bytes named "a.txt" leave here as image/png, while a script with a text charset goes on
    // to its extension.
    if (binary && !says_nothing) return signature;
    if (!by_extension.empty()) return std::string(by_extension);
    if (!says_nothing) return signature;
    // Reached when neither source names a type: binary or empty content becomes a plain byte
    // stream, anything else plain text.
    return binary || bytes.empty() ? "application/octet-stream" : "text/plain";
}

}  // namespace kx::packer
