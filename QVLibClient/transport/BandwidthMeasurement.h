// Bytes-per-second counter over one-second windows. Each connection record
// keeps one per direction and the RTP session its own. Fed and read from
// different threads (network thread adds received bytes, engine and input
// threads sent bytes, diagnostics read the rate); lock order is always
// "BandwidthCounter" then "BandwidthLastReport".
#pragma once

#include "osa/CritSect.h"

#include <cstdint>
#include <memory>

class CBandwidthMeasurement {
public:
    CBandwidthMeasurement();
    // A counter whose first window starts at startMs (tests, replays).
    explicit CBandwidthMeasurement(uint32_t startMs);
    ~CBandwidthMeasurement();
    // The copy gets its own locks; the source is read under its locks.
    CBandwidthMeasurement(const CBandwidthMeasurement& other);
    CBandwidthMeasurement& operator=(const CBandwidthMeasurement& other);

    // Counts bytes at the plain millisecond clock.
    void AddBytes(int bytes);
    // Counts bytes at nowMs. When a window of at least 1000 ms has ended, the
    // rate becomes its count over its real length and a new window starts.
    void AddBytesAt(int bytes, uint32_t nowMs);
    int GetBandwidthBytesPerSecond() const;
    // Bytes added in the window now running (diagnostics, tests).
    int GetWindowByteCount() const;

private:
    uint32_t m_uWindowMs = 1000;
    int32_t m_iRate = 0; // under m_reportLock
    int32_t m_iCount = 0; // under m_counterLock
    uint32_t m_uWindowStart = 0; // under m_counterLock
    std::unique_ptr<CritSect> m_reportLock;
    std::unique_ptr<CritSect> m_counterLock;
};
