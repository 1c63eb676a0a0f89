/*
 * Counts attempts per bucket in the database and refuses at the limit. Checking records nothing,
 * so callers must record an attempt themselves for it to count.
 */
#include "rate_limit.hpp"

namespace kx::cloud {

void check_rate_limit(Call& call, const RateLimit& rule, const std::string& message) {
    const int64_t now = call.now();
    // Expired rows go first, so the count below needs no time filter.
    call.db().run("DELETE FROM attempts WHERE bucket = ? AND at <= ?", {rule.bucket, now - rule.window_sec});
    auto row = call.db().row("SELECT COUNT(*), MIN(at) FROM attempts WHERE bucket = ?", {rule.bucket});
    if (row->integer(0) < rule.limit) return;
    // With a 60-second window, an oldest attempt at 100 and now 130, the wait is 30.
    const int64_t retry_after = std::max<int64_t>(1, row->integer(1) + rule.window_sec - now);
    throw ApiFailure{429, "RATE_LIMITED", message, {{"retryAfterSec", retry_after}}};
}

void record_attempt(Call& call, const RateLimit& rule) {
    call.db().run("INSERT INTO attempts(bucket, at) VALUES(?, ?)", {rule.bucket, call.now()});
}

void clear_attempts(Call& call, const RateLimit& rule) {
    call.db().run("DELETE FROM attempts WHERE bucket = ?", {rule.bucket});
}

}  // namespace kx::cloud
