#include "dispatcher.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace kx {
namespace {

enum class ArgKind { String, OptionalString, Port };

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

// One decoded argument; the variant follows ArgKind.
using ArgValue = std::variant<std::string, std::optional<std::string>, std::uint16_t>;
using Args = std::vector<ArgValue>;
using Runner = CommandResult (*)(const Args&, AppHandle&);

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runner run;
};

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

Result<ArgValue> decode_value(const Json& v, ArgKind kind) {
    switch (kind) {
        case ArgKind::OptionalString:
            if (v.is_null()) return ArgValue{std::optional<std::string>{}};
            if (v.is_string()) return ArgValue{std::optional<std::string>{v.get<std::string>()}};
            return fail("invalid type: " + describe(v) + ", expected a string");
        case ArgKind::String:
            if (v.is_string()) return ArgValue{v.get<std::string>()};
            return fail("invalid type: " + describe(v) + ", expected a string");
        case ArgKind::Port:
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

Result<Args> decode_args(const CommandSpec& spec, const CallPayload& payload) {
    Args out;
    out.reserve(spec.args.size());
    for (const auto& arg : spec.args) {
        auto refuse = [&](const std::string& reason) {
            return fail("invalid args `" + std::string(arg.key) + "` for command `" + std::string(spec.name) +
                        "`: " + reason);
        };
        if (std::holds_alternative<RawBytes>(payload)) {
            return refuse("command " + std::string(spec.name) + " expected a value for key " + std::string(arg.key) +
                          " but the IPC call used a bytes payload");
        }
        const Json& obj = std::get<Json>(payload);
        const Json* value = nullptr;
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
         [](const Args& a, AppHandle& app) { return commands::navigate_bundled_path(app, str(a, 0)); }},
    };
    return table;
}

}  // namespace

const std::vector<std::string_view>& command_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const auto& c : command_table()) n.push_back(c.name);
        return n;
    }();
    return names;
}

bool handle_invoke(CommandCall& call, AppHandle& app) {
    const CommandSpec* spec = nullptr;
    for (const auto& c : command_table()) {
        if (c.name == call.name) {
            spec = &c;
            break;
        }
    }
    if (spec == nullptr) return false;

    auto args = decode_args(*spec, call.payload);
    if (!args) {
        call.answer(std::move(args).take_error());
        return true;
    }
    // A command must never take the process down: anything thrown below becomes its text.
    try {
        call.answer(spec->run(*args, app));
    } catch (const std::exception& e) {
        call.answer(fail(e.what()));
    } catch (...) {
        call.answer(fail("command " + std::string(spec->name) + " failed"));
    }
    return true;
}

}  // namespace kx
