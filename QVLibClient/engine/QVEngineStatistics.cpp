// Statistics of the engine base over its connection records: pings and
// bandwidth. The ping windows change on the engine thread without a lock, so
// the ping reader and the reset move there when called from another thread.
#include "engine/QVEngine.h"

#include <memory>

float CQVEngine::GetAvgPingAvg() {
    if (EngineThreadRunsElsewhere()) {
        auto out = std::make_shared<float>(0.0f);
        if (!RunOnEngineThread([this, out] { *out = GetAvgPingAvg(); }))
            return 0.0f;
        return *out;
    }
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const tEngineConnectInfo& record : m_connections)
        sum += record.m_pingStatistics.Get(STATS_AVERAGE);
    return sum / static_cast<float>(m_connections.size());
}

uint32_t CQVEngine::GetAvgBandwidthInBytesPerSecond() {
    CritSectScope scope(&m_connectionsLock);
    uint32_t total = 0;
    for (tEngineConnectInfo& record : m_connections) {
        total += static_cast<uint32_t>(record.m_bytesIn.GetBandwidthBytesPerSecond());
        if (CIRTPSession* session = GetRTPSession(&record))
            total += session->GetInBandwidthBytesPerSecond();
    }
    return total;
}

uint32_t CQVEngine::GetAvgBandwidthOutBytesPerSecond() {
    CritSectScope scope(&m_connectionsLock);
    uint32_t total = 0;
    for (tEngineConnectInfo& record : m_connections) {
        total += static_cast<uint32_t>(record.m_bytesOut.GetBandwidthBytesPerSecond());
        if (CIRTPSession* session = GetRTPSession(&record))
            total += session->GetOutBandwidthBytesPerSecond();
    }
    return total;
}

void CQVEngine::ResetStats() {
    if (EngineThreadRunsElsewhere()) {
        RunOnEngineThread([this] { ResetStats(); });
        return;
    }
    CritSectScope scope(&m_connectionsLock);
    for (tEngineConnectInfo& record : m_connections)
        record.m_pingStatistics.Reset();
}
