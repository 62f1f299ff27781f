#pragma once
// Millisecond clock interface given to locked queues and statistics, so
// they run on either OS clock or on a clock their owner supplies (a fake
// clock in tests). Values wrap at 2^32: compare with RollingDiff.

#include <cstdint>

class OSATimeProvider {
public:
    virtual ~OSATimeProvider() = default;
    // Milliseconds now on this provider's clock.
    virtual uint32_t GetTimeMS() = 0;
    // Told, on the consumer's thread, how long it is about to sleep.
    virtual void OnWait(uint32_t milliseconds) = 0;
};

// The plain clock (OSA_ReadMillisecondTimer). Stateless, any thread.
class OSANormalTimeProvider : public OSATimeProvider {
public:
    uint32_t GetTimeMS() override;
    void OnWait(uint32_t) override {}
};

// The accurate clock (OSA_ReadAccurateMillisecondTimer). Stateless.
class OSAAccurateTimeProvider : public OSATimeProvider {
public:
    uint32_t GetTimeMS() override;
    void OnWait(uint32_t) override {}
};
