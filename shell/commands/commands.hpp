#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace kx {

// Objects keep their keys in the order they were written: answers such as list_printers'
// have a fixed key order that callers may compare byte for byte.
using Json = nlohmann::ordered_json;
using CommandResult = Result<Json>;

// What navigation needs of the running application. The diagnostic tool has no window,
// so it hands the command an application without one.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual Result<std::string> current_url() = 0;
    virtual Status load_url(const std::string& url) = 0;
};

class CommandWorker;

class AppHandle {
public:
    virtual ~AppHandle() = default;
    // nullptr when there is no window labelled "main".
    virtual MainWindow* main_window() = 0;
    // Where the commands that wait on disks, printers or other processes run; without one
    // (the diagnostic tool) they run on the caller's thread.
    virtual CommandWorker* command_worker() { return nullptr; }
};

}  // namespace kx

// The thirteen page-to-shell commands. Arguments arrive decoded; every command answers
// a JSON value or a failure text and never throws.
namespace kx::commands {

CommandResult save_shop_db(const std::string& org_id, const std::string& data_base64);
CommandResult load_shop_db(const std::string& org_id);
CommandResult persist_shop_db(const std::string& org_id);
CommandResult list_shop_orgs();
CommandResult local_data_dir();

CommandResult list_printers();
CommandResult print_pdf_silent(const std::optional<std::string>& printer_name, const std::string& pdf_base64);
CommandResult print_raw_spooler(const std::string& printer_name, const std::string& data_base64);
CommandResult print_raw_tcp(const std::string& host, std::uint16_t port, const std::string& data_base64);

CommandResult save_native_tokens(const std::string& payload);
CommandResult load_native_tokens();
CommandResult clear_native_tokens();

CommandResult navigate_bundled_path(AppHandle& app, const std::string& path);

}  // namespace kx::commands
