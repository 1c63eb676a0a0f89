#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace kx::platform::updater {

struct FetchLimits {
    std::size_t max_bytes;
    // How long the server may stay silent before the request is given up.
    std::chrono::seconds idle_timeout{30};
};

struct FetchAnswer {
    unsigned status = 0;
    std::vector<unsigned char> body;
};

// Where the update facility's requests may go and whom they trust.
struct FetchTrust {
    // Test builds only: the certificate file of the local cloud stand-in, trusted for exactly
    // that certificate beside the system's authorities. Empty in release builds.
    std::string pinned_certificate_file;
    std::string user_agent;
};

// GET over https. Redirects are followed, but an answer that ends anywhere but an https address
// is refused, and so is a body longer than `limits.max_bytes`. The request runs on a worker
// thread while the calling thread keeps serving its main loop (the window stays responsive,
// and a server in the same process, as in the tests, is answered).
Result<FetchAnswer> https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust);

}  // namespace kx::platform::updater
