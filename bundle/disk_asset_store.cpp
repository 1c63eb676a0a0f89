/*
 * Serves the local origin straight from the web build folder, reading the file anew for each
 * request. answer() reduces the address to a relative path, tries the same order of names as the
 * embedded store and falls back to the root page. Pages get the configured policy as it stands,
 * with no script hashes added. This defines the same make_asset_store() as the embedded store, so
 * a program links one of the two.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_config.hpp"
#include "asset_store.hpp"
#include "kx_build_settings.hpp"

namespace kx::bundle {

namespace {

class DiskAssetStore final : public AssetStore {
public:
    explicit DiskAssetStore(std::filesystem::path root) : m_root(std::move(root)) {}

    AssetAnswer answer(std::string_view uri) const override {
        std::string path(uri);
        const std::string origin = app_config().local_origin();
        // rfind with position 0 tests only the start of the string, so bare paths pass through
        // unchanged.
        if (path.rfind(origin, 0) == 0) path.erase(0, origin.size());
        if (auto cut = path.find_first_of("?#"); cut != std::string::npos) path.erase(cut);
        if (!path.empty() && path.back() == '/') path.pop_back();
        // The key must be relative: joining a path that starts with "/" to m_root would replace
        // the root's own directories.
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        if (path.empty()) path = "index.html";
        // "/login/?x=1" has become "login" here, so the tries are "login", "login.html",
        // "login/index.html" and "index.html".
        for (const std::string& key : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
            auto file = m_root / key;
            if (std::filesystem::is_regular_file(file)) {
                std::ifstream in(file, std::ios::binary);
                std::ostringstream body;
                body << in.rdbuf();
                AssetAnswer a;
                a.key = "/" + key;
                a.body = body.str();
                a.content_type = content_type_for(key);
                if (key.ends_with(".html"))
                    a.headers.emplace_back("Content-Security-Policy", app_config().content_security_policy);
                return a;
            }
        }
        // Reached only when the folder lacks even its root page; the answer is then an empty
        // document.
        return AssetAnswer{"/index.html", "text/html", {}, ""};
    }

private:
    static std::string content_type_for(const std::string& key) {
        if (key.ends_with(".html")) return "text/html";
        if (key.ends_with(".js")) return "text/javascript";
        if (key.ends_with(".css")) return "text/css";
        if (key.ends_with(".txt")) return "text/plain";
        if (key.ends_with(".json")) return "application/json";
        return "application/octet-stream";
    }

    std::filesystem::path m_root;
};

}  // namespace

std::shared_ptr<const AssetStore> make_asset_store() {
    return std::make_shared<DiskAssetStore>(kx::build_settings::kWebOutDir);
}

}  // namespace kx::bundle
