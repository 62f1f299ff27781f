#pragma once
// Buffer memory for video frames, audio frames and large received bodies.
//
// Alloc: malloc(size); when `zero` is true and the allocation succeeded,
// fills *zeroSize bytes with 0 if zeroSize is given (clamped to size), else
// all size bytes. Returns null on failure (nothing logged). The caller owns
// the block and frees it with the matching Free (which accepts null).
// Any thread.

#include <cstdint>

void* QVVideoMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVVideoMemoryFree(void* p);
void* QVAudioMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVAudioMemoryFree(void* p);
void* QVLargeMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVLargeMemoryFree(void* p);

// A limit on the allocations above (all three kinds) made on the calling
// thread while the scope lives. One that would take the bytes charged past
// the limit fails (null) without allocating, and Exceeded() says so; frees
// are not credited. A scope made while another lives on the thread stands
// in for it until it ends. The engine sets one around a coder's setup, so a
// method string from the network cannot make the coder take more memory
// than its connection has left. Not shared between threads.
class QVMemoryBudgetScope {
public:
    explicit QVMemoryBudgetScope(uint64_t limit);
    ~QVMemoryBudgetScope();
    QVMemoryBudgetScope(const QVMemoryBudgetScope&) = delete;
    QVMemoryBudgetScope& operator=(const QVMemoryBudgetScope&) = delete;

    uint64_t Limit() const { return m_limit; }
    // Bytes of the allocations that succeeded while the scope lived.
    uint64_t Charged() const { return m_charged; }
    // An allocation was refused for the limit.
    bool Exceeded() const { return m_exceeded; }

    // The allocators' side: take bytes from the budget (false, and Exceeded,
    // when they do not fit) and give back those of a block that could not be
    // made after all.
    bool TryCharge(uint64_t bytes);
    void Refund(uint64_t bytes) { m_charged -= bytes < m_charged ? bytes : m_charged; }
    // The scope in force on the calling thread, or null: for storage that
    // is not made by the allocators above (a video buffer's vector).
    static QVMemoryBudgetScope* Current();

private:
    uint64_t m_limit;
    uint64_t m_charged = 0;
    bool m_exceeded = false;
    QVMemoryBudgetScope* m_outer;
};
