#include "grants.hpp"

#include <array>

#include "app_config.hpp"

namespace kx::bundle {

namespace {
constexpr std::array<std::string_view, 17> kGranted = {
    "save_shop_db",        "load_shop_db",        "persist_shop_db",       "list_shop_orgs",
    "local_data_dir",      "list_printers",       "print_pdf_silent",      "print_raw_spooler",
    "print_raw_tcp",       "save_native_tokens",  "load_native_tokens",    "clear_native_tokens",
    "navigate_bundled_path", "plugin:process|exit", "plugin:process|restart", "plugin:app|version",
    "plugin:app|name",
};
}  // namespace

Status PermissionAuthority::check(std::string_view command, const CallOrigin& origin) const {
    const std::string local = app_config().local_origin() + "/";
    const bool is_local = origin.page_url.rfind(local, 0) == 0 || origin.page_url == app_config().local_origin();
    if (is_local && origin.window_label == "main") {
        for (auto name : kGranted)
            if (name == command) return ok_status();
    }
    return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace kx::bundle
