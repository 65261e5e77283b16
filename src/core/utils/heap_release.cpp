/*
 * Wraps two memory hints for the allocator and the kernel, each compiled to nothing where the
 * platform lacks it.
 */
#include "core/utils/heap_release.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void adviseLargePages(void *start, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    // The start is rounded up and the end down to 2 MiB. A buffer from 3 to 9 MiB is advised from
    // 4 to 8; one from 3 to 5 gives 4 twice and is skipped.
    const std::uintptr_t first = (begin + large - 1) & ~(large - 1);
    const std::uintptr_t last = (begin + bytes) & ~(large - 1);
    if (start != nullptr && last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
