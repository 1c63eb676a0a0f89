#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kx::bundle {

struct WindowConfig {
    std::string label;
    std::string start_page;  // a path inside the shell's local origin
    std::string title;
    std::string user_agent;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
};

struct PackageInfo {
    std::string name;
    std::string version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string maker;
    std::string page_scheme;  // the local origin is page_scheme://page_host
    std::string page_host;
    WindowConfig main_window;
    std::string content_security_policy;
    PackageInfo package;
    nlohmann::json plugin_settings;  // {"updater": {...}}
    std::string cloud_origin;        // where the pages' JSON interface lives
    std::string website_host;        // the vendor's website host (grants and updates)

    std::string local_origin() const { return page_scheme + "://" + page_host; }
    std::string start_url() const { return local_origin() + "/" + main_window.start_page; }
};

// The compiled-in configuration; constant for the life of the process.
const AppConfig& app_config();

}  // namespace kx::bundle
