#include "transport/BandwidthMeasurement.h"

#include "osa/OSAClock.h"

CBandwidthMeasurement::CBandwidthMeasurement() : CBandwidthMeasurement(OSA_ReadMillisecondTimer()) {}

CBandwidthMeasurement::CBandwidthMeasurement(uint32_t startMs)
    : m_uWindowStart(startMs), m_reportLock(new CritSect("BandwidthLastReport")),
      m_counterLock(new CritSect("BandwidthCounter")) {}

CBandwidthMeasurement::~CBandwidthMeasurement() = default;

CBandwidthMeasurement::CBandwidthMeasurement(const CBandwidthMeasurement& other)
    : m_reportLock(new CritSect("BandwidthLastReport")), m_counterLock(new CritSect("BandwidthCounter")) {
    *this = other;
}

CBandwidthMeasurement& CBandwidthMeasurement::operator=(const CBandwidthMeasurement& other) {
    if (this == &other)
        return *this;
    uint32_t start;
    int32_t count;
    int32_t rate;
    {
        CritSectScope counter(other.m_counterLock.get());
        start = other.m_uWindowStart;
        count = other.m_iCount;
        CritSectScope report(other.m_reportLock.get());
        rate = other.m_iRate;
    }
    CritSectScope counter(m_counterLock.get());
    m_uWindowStart = start;
    m_iCount = count;
    CritSectScope report(m_reportLock.get());
    m_iRate = rate;
    return *this;
}

void CBandwidthMeasurement::AddBytes(int bytes) { AddBytesAt(bytes, OSA_ReadMillisecondTimer()); }

void CBandwidthMeasurement::AddBytesAt(int bytes, uint32_t nowMs) {
    CritSectScope counter(m_counterLock.get());
    {
        CritSectScope report(m_reportLock.get());
        uint32_t elapsed = nowMs - m_uWindowStart;
        if (elapsed >= m_uWindowMs) {
            m_iRate = static_cast<int32_t>(m_iCount * 1000.0 / elapsed);
            m_uWindowStart = nowMs;
            m_iCount = 0;
        }
    }
    m_iCount += bytes;
}

int CBandwidthMeasurement::GetBandwidthBytesPerSecond() const {
    CritSectScope report(m_reportLock.get());
    return m_iRate;
}

int CBandwidthMeasurement::GetWindowByteCount() const {
    CritSectScope counter(m_counterLock.get());
    return m_iCount;
}
