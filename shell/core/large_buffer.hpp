#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kx {

// Snapshots and their Base64 run to tens of megabytes, and each such buffer is fresh memory
// the kernel hands over a page at a time on first touch: thousands of faults that cost more
// than the copying itself. Asked before the first touch, it hands over whole 2 MB pages.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;

inline void reserve_large(std::string& buffer, std::size_t capacity) {
    buffer.reserve(capacity);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (capacity < kLargeBufferBytes) return;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (from + capacity) & ~(kHugePage - 1);
    // Only advice: without it the buffer works the same, page by page.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace kx
