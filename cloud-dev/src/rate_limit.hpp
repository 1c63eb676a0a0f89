#pragma once

#include <cstdint>
#include <string>

#include "service.hpp"

namespace kx::cloud {

// A sliding window of attempts per bucket (such as "login:" + e-mail).
struct RateLimit {
    std::string bucket;
    int64_t limit;
    int64_t window_sec;
};

// Refuses with RATE_LIMITED (429, `retryAfterSec` in the details and the Retry-After header's
// value) when the bucket already holds `limit` attempts inside the window.
void check_rate_limit(Call& call, const RateLimit& rule, const std::string& message);
void record_attempt(Call& call, const RateLimit& rule);
void clear_attempts(Call& call, const RateLimit& rule);

}  // namespace kx::cloud
