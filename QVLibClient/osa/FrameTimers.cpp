#include "osa/FrameTimers.h"

#include "osa/OSAClock.h"
#include "osa/OSARollingDiff.h"

#include <cmath>
#include <cstdlib>

uint32_t CQVFrameRcvTimer::CalculateFrameTimestamp(uint16_t ts) {
    if (!m_started) {
        const uint32_t now = m_provider ? m_provider->GetTimeMS() : OSA_ReadMillisecondTimer();
        m_started = true;
        m_offset = now - ts;
        m_upperHalf = ts >= 0x8000 ? 1 : 0;
        m_lastTimestamp = ts;
        m_lastResult = now;
        return now;
    }
    if (ts == m_lastTimestamp)
        return m_lastResult;

    const uint32_t base = m_offset + ts;
    uint32_t result = base;
    if (ts >= 0xC000 && m_upperHalf == 0)
        result = base - 0x10000; // late timestamp from before the wrap
    else if (ts < 0x4000 && m_upperHalf == 1)
        result = base + 0x10000; // timestamp after the wrap

    if (ts > 0x8000 && m_upperHalf == 0) {
        m_upperHalf = 1;
    } else if (ts < 0x4000 && m_upperHalf == 1) {
        m_upperHalf = 0;
        m_offset += 0x10000; // the wrap is completed
    }
    m_lastTimestamp = ts;
    m_lastResult = result;
    return result;
}

namespace {
// The drift beyond which the generated timestamps resynchronise to the clock.
constexpr int32_t kMaxDriftMS = 14;

uint32_t ReadClock(OSATimeProvider* provider) {
    return provider ? provider->GetTimeMS() : OSA_ReadAccurateMillisecondTimer();
}

// Shared stepping rule of the two generation timers.
uint16_t Advance(bool& started, uint32_t& firstClock, uint32_t& lastClock, uint16_t& lastTimestamp, float& carry,
                 float stepMS, OSATimeProvider* provider) {
    const uint32_t now = ReadClock(provider);
    if (!started) {
        started = true;
        firstClock = lastClock = now;
        lastTimestamp = 0;
        carry = 0.0f;
        return 0;
    }
    lastClock = now;
    const uint16_t elapsed = static_cast<uint16_t>(now - firstClock);
    if (stepMS <= 0.0f) {
        lastTimestamp = elapsed;
        return elapsed;
    }
    const float step = stepMS + carry;
    // The small bias keeps float rounding (3 x 16.667 = 49.9999) from
    // losing a millisecond.
    const float whole = std::floor(step + 1e-3f);
    carry = step - whole;
    const uint16_t advanced = static_cast<uint16_t>(lastTimestamp + static_cast<uint32_t>(whole));
    if (std::abs(RollingDiff(advanced, elapsed)) > kMaxDriftMS) {
        carry = 0.0f;
        lastTimestamp = elapsed;
        return elapsed;
    }
    lastTimestamp = advanced;
    return advanced;
}
} // namespace

void CQVFrameGenTimerVideo::SetFrameRate(uint32_t numerator, uint32_t denominator) {
    m_rateNumerator = numerator;
    m_rateDenominator = denominator;
    m_framePeriod = (numerator == 0 || denominator == 0)
                        ? 0.0f
                        : 1000.0f / (static_cast<float>(numerator) / static_cast<float>(denominator));
}

uint16_t CQVFrameGenTimerVideo::CalculateFrameTimestamp() {
    return Advance(m_started, m_firstClock, m_lastClock, m_lastTimestamp, m_carry, m_framePeriod, m_provider);
}

void CQVFrameGenTimerAudio::SetFrequency(uint32_t frequency) {
    m_frequency = frequency;
    m_msPerSample = frequency == 0 ? 0.0f : 1000.0f / static_cast<float>(frequency);
}

uint16_t CQVFrameGenTimerAudio::CalculateFrameTimestamp(uint16_t samples) {
    return Advance(m_started, m_firstClock, m_lastClock, m_lastTimestamp, m_carry,
                   static_cast<float>(samples) * m_msPerSample, m_provider);
}
