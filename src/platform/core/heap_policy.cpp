/*
 * Raises two glibc malloc limits for the whole process; with other C libraries the call does
 * nothing.
 */
#include "platform/core/heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ledgrix {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int LargestHeapBlock = 32 * 1024 * 1024;
    constexpr int KeptFreeMemory = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, KeptFreeMemory);
#endif
}

}  // namespace ledgrix
