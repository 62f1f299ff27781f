#pragma once
// Counting event (a semaphore): every SetEvent lets exactly one WaitEvent
// succeed, earlier or later; signals nobody waits for stay counted.
//
// Construction failure leaves the event invalid (IsValid false; SetEvent
// and WaitEvent then return false at once). Waits run on the monotonic
// clock. Any thread. Not copyable.

#include <cstdint>

struct COSAEventImpl;

class COSAEvent {
public:
    // Waits without limit.
    static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

    COSAEvent();
    ~COSAEvent();
    COSAEvent(const COSAEvent&) = delete;
    COSAEvent& operator=(const COSAEvent&) = delete;

    bool IsValid() const { return m_impl != nullptr; }

    // Adds one count and wakes one waiter. False for an invalid event or a
    // failed wake-up call.
    bool SetEvent();

    // Waits up to `milliseconds` for a count and consumes it (true); false
    // on time-out or for an invalid event. 0 polls; 0xFFFFFFFF waits
    // without limit.
    bool WaitEvent(uint32_t milliseconds);

private:
    COSAEventImpl* m_impl;
};
