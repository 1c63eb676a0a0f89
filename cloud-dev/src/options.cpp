/*
 * Turns the argument list into an Options value in one pass, or stops at the first bad argument
 * with an error. Defaults go in first, options then overwrite them, and the two required ones are
 * checked after the loop. A repeated option is accepted and its last value wins.
 */
#include "options.hpp"

#include <charconv>

namespace kx::cloud {

Result<Options> parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_web,
                              const std::filesystem::path& default_seed) {
    Options o;
    o.web_dir = default_web;
    o.seed_file = default_seed;
    bool have_listen = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it through the captured reference, so the loop
        // does not read that value as an option.
        const auto value = [&]() -> Result<std::string> {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            return args[++i];
        };
        if (a == "--test-controls") {
            o.test_controls = true;
        } else if (a == "--demo-week") {
            o.demo_week = true;
        } else if (a == "--demo-history") {
            o.demo_history = true;
        } else if (a == "--listen") {
            auto v = value();
            if (!v) return std::move(v).take_error();
            // The last colon splits host from port: [::1]:8080 gives host [::1], stripped to ::1
            // below, and port 8080.
            const size_t colon = v->rfind(':');
            if (colon == std::string::npos || colon == 0) return fail("--listen takes HOST:PORT");
            o.host = v->substr(0, colon);
            if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']') o.host = o.host.substr(1, o.host.size() - 2);
            const std::string port = v->substr(colon + 1);
            auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), o.port);
            // The end check refuses trailing text such as 80x, which from_chars would accept as
            // 80.
            if (ec != std::errc() || end != port.data() + port.size() || o.port < 0 || o.port > 65535)
                return fail("--listen takes a port from 0 to 65535");
            have_listen = true;
        } else if (a == "--data" || a == "--web" || a == "--seed") {
            auto v = value();
            if (!v) return std::move(v).take_error();
            if (v->empty()) return fail(a + " needs a value");
            (a == "--data" ? o.data_dir : a == "--web" ? o.web_dir : o.seed_file) = *v;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (!have_listen) return fail("--listen is required");
    if (o.data_dir.empty()) return fail("--data is required");
    return o;
}

}  // namespace kx::cloud
