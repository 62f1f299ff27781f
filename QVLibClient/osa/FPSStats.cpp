#include "osa/FPSStats.h"

#include "log/QVLog.h"
#include "osa/OSARollingDiff.h"

FPSStats::FPSStats() : m_provider(&m_ownClock) {}

FPSStats::FPSStats(const FPSStats& other) { *this = other; }

FPSStats& FPSStats::operator=(const FPSStats& other) {
    if (this == &other)
        return *this;
    for (uint64_t i = 0; i < RING; ++i)
        m_ring[i] = other.m_ring[i];
    m_ringCount = other.m_ringCount;
    m_ringPos = other.m_ringPos;
    m_ringSum = other.m_ringSum;
    m_lastValue = other.m_lastValue;
    m_repeatCount = other.m_repeatCount;
    m_minEver = other.m_minEver;
    m_maxEver = other.m_maxEver;
    // A copy must not point at the other object's embedded clock.
    m_provider = other.m_provider == &other.m_ownClock ? &m_ownClock : other.m_provider;
    m_events = other.m_events;
    m_eventsAtLastClose = other.m_eventsAtLastClose;
    m_lastEventTime = other.m_lastEventTime;
    m_secondStart = other.m_secondStart;
    return *this;
}

void FPSStats::SetTimeProvider(OSATimeProvider* provider) { m_provider = provider ? provider : &m_ownClock; }

void FPSStats::CloseSecond(uint32_t value) {
    if (value == m_lastValue) {
        ++m_repeatCount;
    } else {
        m_lastValue = value;
        m_repeatCount = 1;
    }
    if (m_ringCount < RING) {
        m_ringSum += value;
        ++m_ringCount;
    } else {
        m_ringSum -= m_ring[m_ringPos];
        m_ringSum += value;
    }
    m_ring[m_ringPos] = value;
    m_ringPos = (m_ringPos + 1) % RING;
    if (value < m_minEver)
        m_minEver = value;
    if (value > m_maxEver)
        m_maxEver = value;
}

void FPSStats::FrameArrived(uint32_t t) {
    if (t == 0)
        t = Now();
    if (m_secondStart != UNSET && RollingDiff(m_secondStart, t) < 0) {
        QVLogLine(WARNING, "FPSStats supplied sample with lower time than update time.");
        t = m_secondStart;
    }
    ++m_events;
    if (m_lastEventTime == UNSET) {
        m_lastEventTime = t;
        m_secondStart = t;
        return;
    }
    int32_t ahead = RollingDiff(m_secondStart, t);
    if (ahead >= 1000) {
        // The event that crosses the boundary belongs to the new second.
        CloseSecond(m_events - m_eventsAtLastClose - 1);
        m_eventsAtLastClose = m_events - 1;
        m_secondStart += 1000;
        ahead -= 1000;
        // Every further whole second was silent. Past a full ring of zeros
        // only the repeat count changes, so a long gap (or a clock jump)
        // costs at most ten closes instead of one per second.
        uint64_t silent = static_cast<uint64_t>(ahead) / 1000u;
        const uint64_t closes = silent < RING ? silent : RING;
        for (uint64_t i = 0; i < closes; ++i)
            CloseSecond(0);
        m_repeatCount += silent - closes;
        m_secondStart += static_cast<uint32_t>(silent * 1000u);
    }
    m_lastEventTime = t;
}

void FPSStats::Reset(uint32_t t) {
    if (t == 0)
        t = Now();
    if (m_lastEventTime == UNSET)
        m_lastEventTime = t;
    if (m_secondStart == UNSET)
        m_secondStart = t;
}

float FPSStats::Get(STATS_VALUE v) const {
    switch (v) {
    case STATS_MIN_EVER: return m_repeatCount == 0 ? 0.0f : static_cast<float>(m_minEver); // no second closed yet
    case STATS_MAX_EVER: return static_cast<float>(m_maxEver);
    case STATS_LAST: return static_cast<float>(m_lastValue);
    case STATS_AVERAGE:
        return m_ringCount == 0 ? 0.0f : static_cast<float>(m_ringSum) / static_cast<float>(m_ringCount);
    case STATS_MIN: {
        if (m_ringCount == 0)
            return 0.0f;
        uint32_t m = 0xFFFFFFFFu;
        for (uint64_t i = 0; i < m_ringCount; ++i)
            if (m_ring[i] < m)
                m = m_ring[i];
        return static_cast<float>(m);
    }
    case STATS_MAX: {
        uint32_t m = 0;
        for (uint64_t i = 0; i < m_ringCount; ++i)
            if (m_ring[i] > m)
                m = m_ring[i];
        return static_cast<float>(m);
    }
    case STATS_STD_DEV: break;
    }
    QVLogLine(ERROR, "FPSGet: Asked for unsupported stat type: %d", static_cast<int>(v));
    return 0.0f;
}
