#include "osa/OSAMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
void* Alloc(uint64_t size, bool zero, const uint64_t* zeroSize) {
    if (size > std::numeric_limits<size_t>::max())
        return nullptr;
    void* p = std::malloc(static_cast<size_t>(size));
    if (p && zero) {
        uint64_t n = zeroSize ? *zeroSize : size;
        // A zero size larger than the block would write past its end.
        if (n > size)
            n = size;
        std::memset(p, 0, static_cast<size_t>(n));
    }
    return p;
}
} // namespace

void* QVVideoMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize) { return Alloc(size, zero, zeroSize); }
void QVVideoMemoryFree(void* p) { std::free(p); }
void* QVAudioMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize) { return Alloc(size, zero, zeroSize); }
void QVAudioMemoryFree(void* p) { std::free(p); }
void* QVLargeMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize) { return Alloc(size, zero, zeroSize); }
void QVLargeMemoryFree(void* p) { std::free(p); }
