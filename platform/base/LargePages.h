#pragma once
// Large blocks that are filled once, whole (a long file's records), are cheaper to get in
// large pages: the system then clears and maps 2 MiB at a time instead of faulting in every
// 4 KiB page. Only advice: where the system offers no large pages, nothing changes.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

// Asks for large pages behind the whole 2 MiB stretches of [data, data + size). Call it
// before the block is first written.
inline void AdviseLargePages(const void* data, size_t size)
{
    constexpr std::uintptr_t LargePage = std::uintptr_t{1} << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t last = (start + size) & ~(LargePage - 1);
#ifdef MADV_HUGEPAGE
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
