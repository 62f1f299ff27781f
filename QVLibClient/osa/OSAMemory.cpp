#include "osa/OSAMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
thread_local QVMemoryBudgetScope* t_budget = nullptr;
} // namespace

bool QVMemoryBudgetScope::TryCharge(uint64_t bytes) {
    if (bytes > m_limit - m_charged) {
        m_exceeded = true;
        return false;
    }
    m_charged += bytes;
    return true;
}

QVMemoryBudgetScope::QVMemoryBudgetScope(uint64_t limit) : m_limit(limit), m_outer(t_budget) { t_budget = this; }

QVMemoryBudgetScope::~QVMemoryBudgetScope() { t_budget = m_outer; }

QVMemoryBudgetScope* QVMemoryBudgetScope::Current() { return t_budget; }

namespace {
void* Alloc(uint64_t size, bool zero, const uint64_t* zeroSize) {
    if (size > std::numeric_limits<size_t>::max())
        return nullptr;
    // Charged before the block exists: past the budget nothing is allocated
    // (a malloc of that size may succeed, and the zero fill would touch it all).
    QVMemoryBudgetScope* budget = t_budget;
    if (budget != nullptr && !budget->TryCharge(size))
        return nullptr;
    void* p = std::malloc(static_cast<size_t>(size));
    if (p == nullptr && budget != nullptr)
        budget->Refund(size);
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
