// Counting the heap allocations of a benchmark program: linking
// MallocCounter.cpp replaces the malloc family for the whole process (the GL
// driver's calls included) with versions that count and then call glibc's
// own. Not under the sanitizers, which own malloc: there VL_COUNT_ALLOCATIONS
// is 0 and the count stays 0.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_COUNT_ALLOCATIONS 0
#else
#define VL_COUNT_ALLOCATIONS 1
#endif

namespace vlbench {

// Calls of malloc, calloc, realloc, posix_memalign and aligned_alloc so far,
// from any thread.
uint64_t MallocCalls();

} // namespace vlbench
