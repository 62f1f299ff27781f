#pragma once
// FPSStats: events per second (frames decoded, shown, received) with a
// ten-second history, all-time extremes and the current repeat count.
//
// Seconds are closed by the events themselves: an event 1000 ms or more
// after the open second's start closes it (and every silent second after
// it, with 0). Times are milliseconds on the time provider's clock (the
// plain OS clock unless SetTimeProvider replaced it), compared across the
// 32-bit wrap. No lock: one thread at a time (its owner's).

#include "osa/OSATimeProvider.h"
#include "osa/StatsValue.h"

#include <cstdint>

class FPSStats {
public:
    FPSStats();
    FPSStats(const FPSStats& other);
    FPSStats& operator=(const FPSStats& other);

    // `provider` is borrowed (must outlive this); null restores the OS clock.
    void SetTimeProvider(OSATimeProvider* provider);

    // Counts one event at `timeMS` (0 reads the time provider). An event
    // earlier than the open second's start is logged at WARNING and counted
    // at that start.
    void FrameArrived(uint32_t timeMS = 0);

    // Starts the clock of a counter that has seen no event yet; otherwise
    // changes nothing. 0 reads the time provider.
    void Reset(uint32_t timeMS = 0);

    // STATS_MIN_EVER / STATS_MAX_EVER: all-time extremes of closed seconds
    // (0 before the first close); STATS_LAST: the last closed second;
    // STATS_AVERAGE, STATS_MIN, STATS_MAX: over the ring (0 while empty).
    // STATS_STD_DEV and unknown selectors log at ERROR and read 0.
    float Get(STATS_VALUE v) const;

    // Consecutive closed seconds that had the last value.
    uint64_t GetRepeatCount() const { return m_repeatCount; }
    uint32_t GetEventCount() const { return m_events; }

private:
    static constexpr uint32_t UNSET = 0xFFFFFFFFu;
    static constexpr uint64_t RING = 10;

    void CloseSecond(uint32_t value);
    uint32_t Now() { return m_provider->GetTimeMS(); }

    uint32_t m_ring[RING] = {};
    uint64_t m_ringCount = 0;
    uint64_t m_ringPos = 0;
    uint32_t m_ringSum = 0;
    uint32_t m_lastValue = 0;
    uint64_t m_repeatCount = 0;
    uint32_t m_minEver = 0xFFFFFFFFu;
    uint32_t m_maxEver = 0;
    OSANormalTimeProvider m_ownClock;
    OSATimeProvider* m_provider;
    uint32_t m_events = 0;
    uint32_t m_eventsAtLastClose = 0;
    uint32_t m_lastEventTime = UNSET;
    uint32_t m_secondStart = UNSET;
};
