/*
 * Answers a URL path from a folder of exported pages. serve asks resolve for a file, falls back to
 * the root's 404.html, then reads the bytes and sets the type and caching headers. resolve splits
 * the path and walks down from m_root one folder per segment, testing the disk as it goes, so
 * pages are looked up afresh on each request.
 */
#include "static_site.hpp"

#include <map>
#include <vector>

#include "files.hpp"

namespace kx::cloud {

namespace {

// Empty pieces are dropped: "/a//b/" gives a and b, and "/" gives nothing.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        if (end > pos) out.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool is_file_at(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

bool is_folder_at(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

}  // namespace

StaticSite::StaticSite(std::filesystem::path root) : m_root(std::move(root)) {}

std::optional<std::filesystem::path> StaticSite::resolve(const std::string& url_path) const {
    const auto parts = segments(url_path);
    // Refused before any joining, since a ".." appended to here would step up out of the folder
    // being searched.
    for (const auto& part : parts)
        if (part == ".." || part == "." || part.find('\0') != std::string::npos) return std::nullopt;

    std::filesystem::path here = m_root;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto direct = here / parts[i];
        const bool last = i + 1 == parts.size();
        if (last && is_file_at(direct)) return direct;
        if (last && is_file_at(here / (parts[i] + ".html"))) return here / (parts[i] + ".html");
        // A folder of the segment's own name wins over "_", and the walk never backs up to try the
        // other. With only b/_/index.html present, /b/42 enters b, finds no 42, enters b/_ and
        // ends at its index.html.
        if (is_folder_at(direct)) {
            here = direct;
        } else if (is_folder_at(here / "_")) {
            here = here / "_";
        } else {
            return std::nullopt;
        }
    }
    // With no segments the loop is skipped and this tests the root's own index.html.
    if (is_file_at(here / "index.html")) return here / "index.html";
    return std::nullopt;
}

Reply StaticSite::serve(const std::string& url_path) const {
    auto file = resolve(url_path);
    int status = 200;
    if (!file) {
        status = 404;
        if (is_file_at(m_root / "404.html")) file = m_root / "404.html";
    }
    if (!file) return Reply::error(404, "NOT_FOUND", "Not found");
    auto bytes = read_file(*file);
    // The file was found but could not be read.
    if (!bytes) return Reply::error(500, "INTERNAL_ERROR", "An unexpected error occurred");
    Reply reply;
    reply.status = status;
    reply.body = std::move(bytes.value());
    reply.content_type = content_type_for(*file);
    reply.header("X-Content-Type-Options", "nosniff");
    // Script chunks carry their hash in the name; pages and route data change with every build.
    const bool immutable = url_path.rfind("/_next/static/", 0) == 0;
    reply.header("Cache-Control", immutable ? "public, max-age=31536000, immutable" : "no-cache");
    return reply;
}

std::string content_type_for(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},          {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},              {".png", "image/png"},
        {".jpg", "image/jpeg"},                 {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},                {".gif", "image/gif"},
        {".ico", "image/x-icon"},               {".woff", "font/woff"},
        {".woff2", "font/woff2"},               {".ttf", "font/ttf"},
        {".map", "application/json"},           {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},          {".pdf", "application/pdf"},
        {".exe", "application/octet-stream"},   {".zip", "application/zip"},
    };
    // The match is case-sensitive and sees only the last extension: app.js.map looks up .map,
    // while photo.PNG falls to the octet-stream default.
    auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace kx::cloud
