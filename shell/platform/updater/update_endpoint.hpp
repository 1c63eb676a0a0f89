#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kx::platform::updater {

// What this build asks the update server for.
struct BuildIdentity {
    std::string target;           // the operating system the build runs on
    std::string arch;             // its processor architecture
    std::string current_version;  // the installed application version
};

// The operating system and processor this executable was compiled for ("linux", "x86_64").
BuildIdentity this_build(std::string current_version);

// The update address for this build: every "{{target}}", "{{arch}}" and "{{current_version}}"
// of the template replaced (each value escaped as one path segment). Only https addresses are
// asked, so a template that fills into anything else is refused.
Result<std::string> fill_endpoint(std::string_view endpoint_template, const BuildIdentity& build);

// True for an https address with a host: the only kind the update facility ever requests.
bool is_https_address(std::string_view address);

}  // namespace kx::platform::updater
