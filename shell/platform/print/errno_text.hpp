#pragma once

#include <cstring>
#include <string>

namespace kx::platform::print {

// The system's text for an errno value, as failure answers carry it.
inline std::string errno_text(int error) {
    char buf[256];
    // The GNU variant returns the text, which may or may not live in buf.
    return std::string(strerror_r(error, buf, sizeof buf));
}

}  // namespace kx::platform::print
