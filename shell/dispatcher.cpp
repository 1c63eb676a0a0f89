/*
 * Turns a named page call with JSON arguments into a typed call of a shell command. A static table
 * gives each command its argument keys, its runner and the thread it belongs to; handle_invoke
 * finds the row, decodes the payload in row order and runs the command, either at once or through
 * the command worker. Failures in decoding and exceptions from a command both reach the caller as
 * failure text through the same answer.
 */
#include "dispatcher.hpp"

#include "command_worker.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace kx {
namespace {

// Each kind fixes which alternative of ArgValue decode_value produces, so a new kind needs a case
// there and a matching read in the runner.
enum class ArgKind { String, OptionalString, Port };

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

// One decoded argument; the variant follows ArgKind.
using ArgValue = std::variant<std::string, std::optional<std::string>, std::uint16_t>;
using Args = std::vector<ArgValue>;
using Runner = CommandResult (*)(const Args&, AppHandle&);

// Where a command runs: the window's own commands on its thread, everything that waits on a
// disk, a printer or another process on the command worker.
enum class RunsOn { Window, Worker };

// A row that names no thread goes to the worker, so a command that touches the window must say
// RunsOn::Window.
struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runner run;
    RunsOn runs_on = RunsOn::Worker;
};

// The index is the argument's position in its table row. If the row gives that position another
// kind, std::get throws.
const std::string& str(const Args& a, std::size_t i) { return std::get<std::string>(a[i]); }

// How the decoder names a JSON value it did not expect.
std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case Json::value_t::string: return "string " + v.dump();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "unknown value";
    }
}

// Strings are moved out of the call's arguments: a snapshot argument is tens of megabytes.
Result<ArgValue> decode_value(Json& v, ArgKind kind) {
    switch (kind) {
        case ArgKind::OptionalString:
            // An explicit null and a missing key both end up as an empty optional; decode_args
            // handles the missing key.
            if (v.is_null()) return ArgValue{std::optional<std::string>{}};
            if (v.is_string()) return ArgValue{std::optional<std::string>{std::move(v.get_ref<std::string&>())}};
            return fail("invalid type: " + describe(v) + ", expected a string");
        case ArgKind::String:
            if (v.is_string()) return ArgValue{std::move(v.get_ref<std::string&>())};
            return fail("invalid type: " + describe(v) + ", expected a string");
        case ArgKind::Port:
            // Parsed JSON integers without a minus sign are stored as unsigned. So 65535 is
            // accepted, 65536 is an invalid value, -1 falls to the signed check below, and 9100.0
            // or "9100" is an invalid type.
            if (v.is_number_unsigned()) {
                auto n = v.get<std::uint64_t>();
                if (n <= std::numeric_limits<std::uint16_t>::max()) return ArgValue{static_cast<std::uint16_t>(n)};
                return fail("invalid value: " + describe(v) + ", expected u16");
            }
            if (v.is_number_integer()) return fail("invalid value: " + describe(v) + ", expected u16");
            return fail("invalid type: " + describe(v) + ", expected u16");
    }
    return fail("unsupported argument kind");
}

// Stops at the first argument that fails. Strings may already have been moved out of the payload
// by then, so a payload can be decoded only once. Keys the row doesn't list are ignored.
Result<Args> decode_args(const CommandSpec& spec, CallPayload& payload) {
    Args out;
    out.reserve(spec.args.size());
    for (const auto& arg : spec.args) {
        // For port 70000 the full text reads: invalid args `port` for command `print_raw_tcp`:
        // invalid value: integer `70000`, expected u16.
        auto refuse = [&](const std::string& reason) {
            return fail("invalid args `" + std::string(arg.key) + "` for command `" + std::string(spec.name) +
                        "`: " + reason);
        };
        // Checked per argument, so a command that takes none still runs when the call carried raw
        // bytes.
        if (std::holds_alternative<RawBytes>(payload)) {
            return refuse("command " + std::string(spec.name) + " expected a value for key " + std::string(arg.key) +
                          " but the IPC call used a bytes payload");
        }
        Json& obj = std::get<Json>(payload);
        Json* value = nullptr;
        // A payload that is valid JSON but not an object is treated as having no keys, so required
        // arguments are reported missing.
        if (obj.is_object()) {
            auto it = obj.find(arg.key);
            if (it != obj.end()) value = &*it;
        }
        if (value == nullptr) {
            if (arg.kind == ArgKind::OptionalString) {
                out.emplace_back(std::optional<std::string>{});
                continue;
            }
            return refuse("command " + std::string(spec.name) + " missing required key " + std::string(arg.key));
        }
        auto decoded = decode_value(*value, arg.kind);
        if (!decoded) return refuse(decoded.error());
        out.push_back(std::move(decoded).value());
    }
    return out;
}

const std::vector<CommandSpec>& command_table() {
    using K = ArgKind;
    // Built on first use and never changed afterwards, so pointers to its rows stay valid in
    // queued jobs. The order of keys in a row must match the indexes its runner reads.
    static const std::vector<CommandSpec> table = {
        {"save_shop_db", {{"orgId", K::String}, {"dataBase64", K::String}},
         [](const Args& a, AppHandle&) { return commands::save_shop_db(str(a, 0), str(a, 1)); }},
        {"load_shop_db", {{"orgId", K::String}},
         [](const Args& a, AppHandle&) { return commands::load_shop_db(str(a, 0)); }},
        {"persist_shop_db", {{"orgId", K::String}},
         [](const Args& a, AppHandle&) { return commands::persist_shop_db(str(a, 0)); }},
        {"list_shop_orgs", {}, [](const Args&, AppHandle&) { return commands::list_shop_orgs(); }},
        {"local_data_dir", {}, [](const Args&, AppHandle&) { return commands::local_data_dir(); }},
        {"list_printers", {}, [](const Args&, AppHandle&) { return commands::list_printers(); }},
        {"print_pdf_silent", {{"printerName", K::OptionalString}, {"pdfBase64", K::String}},
         [](const Args& a, AppHandle&) {
             return commands::print_pdf_silent(std::get<std::optional<std::string>>(a[0]), str(a, 1));
         }},
        {"print_raw_spooler", {{"printerName", K::String}, {"dataBase64", K::String}},
         [](const Args& a, AppHandle&) { return commands::print_raw_spooler(str(a, 0), str(a, 1)); }},
        {"print_raw_tcp", {{"host", K::String}, {"port", K::Port}, {"dataBase64", K::String}},
         [](const Args& a, AppHandle&) {
             return commands::print_raw_tcp(str(a, 0), std::get<std::uint16_t>(a[1]), str(a, 2));
         }},
        {"save_native_tokens", {{"payload", K::String}},
         [](const Args& a, AppHandle&) { return commands::save_native_tokens(str(a, 0)); }},
        {"load_native_tokens", {}, [](const Args&, AppHandle&) { return commands::load_native_tokens(); }},
        {"clear_native_tokens", {}, [](const Args&, AppHandle&) { return commands::clear_native_tokens(); }},
        {"navigate_bundled_path", {{"path", K::String}},
         [](const Args& a, AppHandle& app) { return commands::navigate_bundled_path(app, str(a, 0)); },
         RunsOn::Window},
    };
    return table;
}

}  // namespace

// The views refer to string literals in the table, so they stay valid for the life of the program.
const std::vector<std::string_view>& command_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const auto& c : command_table()) n.push_back(c.name);
        return n;
    }();
    return names;
}

// On false the call is untouched and the caller still has to answer it. On true its payload, and
// possibly its answer, has been moved from and must not be used again.
bool handle_invoke(CommandCall& call, AppHandle& app) {
    const CommandSpec* spec = nullptr;
    for (const auto& c : command_table()) {
        if (c.name == call.name) {
            spec = &c;
            break;
        }
    }
    if (spec == nullptr) return false;

    // Decoding runs where the command runs, so a refusal keeps its place among the answers.
    auto decode_and_run = [spec, &app](CallPayload& payload) -> CommandResult {
        auto args = decode_args(*spec, payload);
        if (!args) return std::move(args).take_error();
        return spec->run(*args, app);
    };
    // Null for a window command and also when the application has no worker; both run here and are
    // answered before this function returns.
    CommandWorker* worker = spec->runs_on == RunsOn::Worker ? app.command_worker() : nullptr;
    if (worker == nullptr) {
        call.answer(run_guarded([&] { return decode_and_run(call.payload); }, spec->name));
        return true;
    }
    // The worker's commands never use the window, so `app` is not touched off its thread.
    auto payload = std::make_shared<CallPayload>(std::move(call.payload));
    // The payload is held by shared_ptr because std::function copies what it stores, and a copy
    // then shares the large strings instead of duplicating them. The inner guard reports an
    // unknown exception under the command's own name; the worker's guard would say only "worker".
    // `app` is captured by reference, so it must outlive the queued work.
    worker->submit([decode_and_run, payload, spec] { return run_guarded([&] { return decode_and_run(*payload); }, spec->name); },
                   std::move(call.answer));
    return true;
}

}  // namespace kx
