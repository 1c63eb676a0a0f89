#pragma once

#include <cstdint>

#include "service.hpp"

namespace kx::cloud {

// Every organisation's cloud storage allowance; the pull pages report the same figure.
inline constexpr int64_t kStorageQuotaBytes = 512LL * 1024 * 1024;

// The organisation's cloud storage figures: the last measurement (made on first read) and a
// fresh measurement on request. The stand-in keeps no photos or backups, so everything it
// measures is shop data.
void add_storage_routes(Router& router);

}  // namespace kx::cloud
