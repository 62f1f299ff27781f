#pragma once
// Frame timestamp timers: 16-bit millisecond stream timestamps mapped to
// local time (CQVFrameRcvTimer), or produced for generated frames
// (CQVFrameGenTimerVideo, CQVFrameGenTimerAudio).
// No lock: one thread at a time (the owner's). The time provider of
// SetTimeProvider is borrowed; by default the receive timer reads the plain
// clock and the generation timers the accurate clock.

#include "osa/OSATimeProvider.h"

#include <cstdint>

class CQVFrameRcvTimer {
public:
    CQVFrameRcvTimer() = default;
    virtual ~CQVFrameRcvTimer() = default;

    // Local milliseconds of a stream timestamp. The 16-bit range is split
    // into quarters: moving from the upper half into the lowest quarter
    // completes a wrap; stragglers in the top quarter just after a wrap
    // still map to the time before it. A repeated timestamp returns the
    // previous result.
    uint32_t CalculateFrameTimestamp(uint16_t streamTimestamp);

    void SetTimeProvider(OSATimeProvider* provider) { m_provider = provider; }

private:
    bool m_started = false;
    uint32_t m_offset = 0; // local ms minus stream ms
    uint16_t m_lastTimestamp = 0;
    uint32_t m_lastResult = 0;
    uint32_t m_upperHalf = 0; // 1 while stream timestamps are in 0x8000..0xFFFF
    OSATimeProvider* m_provider = nullptr;
};

class CQVFrameGenTimerVideo {
public:
    CQVFrameGenTimerVideo() = default;
    virtual ~CQVFrameGenTimerVideo() = default;

    // Frames per second as numerator / denominator; 0 in either clears it.
    void SetFrameRate(uint32_t numerator, uint32_t denominator);
    // 0 on the first call; then the previous timestamp advanced by one
    // frame period (fractions carried), or the elapsed clock time when no
    // rate is set or the two differ by more than 14 ms.
    uint16_t CalculateFrameTimestamp();

    float GetFramePeriodMS() const { return m_framePeriod; }
    void SetTimeProvider(OSATimeProvider* provider) { m_provider = provider; }

private:
    uint32_t m_rateNumerator = 0;
    uint32_t m_rateDenominator = 0;
    float m_framePeriod = 0.0f;
    float m_carry = 0.0f;
    bool m_started = false;
    uint32_t m_lastClock = 0;
    uint32_t m_firstClock = 0;
    uint16_t m_lastTimestamp = 0;
    OSATimeProvider* m_provider = nullptr;
};

class CQVFrameGenTimerAudio {
public:
    CQVFrameGenTimerAudio() = default;
    virtual ~CQVFrameGenTimerAudio() = default;

    // Samples per second; 0 clears it.
    void SetFrequency(uint32_t frequency);
    // As the video timer, advancing by `samples` samples per call.
    uint16_t CalculateFrameTimestamp(uint16_t samples);

    float GetMSPerSample() const { return m_msPerSample; }
    void SetTimeProvider(OSATimeProvider* provider) { m_provider = provider; }

private:
    uint32_t m_frequency = 0;
    float m_msPerSample = 0.0f;
    float m_carry = 0.0f;
    bool m_started = false;
    uint32_t m_lastClock = 0;
    uint32_t m_firstClock = 0;
    uint16_t m_lastTimestamp = 0;
    OSATimeProvider* m_provider = nullptr;
};
