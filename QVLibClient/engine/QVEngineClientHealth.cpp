// The engine client's connection health and numeric statistics: the rating
// of every idle pass, the loss figures, the getters the overlay and the
// profiler read, and the per-dump reset.
#include "engine/QVEngineClient.h"

#include "coder/Coder.h"
#include "engine/QVConnectionHealth.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/OSAClock.h"

#include <memory>

namespace {

float LossPercent(uint32_t lost, uint32_t received) {
    const uint64_t all = static_cast<uint64_t>(lost) + received;
    if (all == 0)
        return 0.0f;
    return static_cast<float>(lost) * 100.0f / static_cast<float>(all);
}

// The frames-per-second reference starts again at the current frame.
void RestartFrameRate(CCoderInfo& record) {
    record.m_uFPSReferenceFrame = record.m_uFrameNumber;
    record.m_uFPSReferenceOffset = 0;
}

} // namespace

void CQVEngineClient::CheckConnectionHealth() {
    DiagGetCodecFPS(); // refreshes the copy other threads read
    if (m_bConnectionEnded.load()) {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget) {
            m_pReportingTarget->UpdateConnectionHealth(REPORTING_HEALTH_NONE);
            QVLogLine(IMPORTANT, "Connection: Done - disconnect");
            return;
        }
    }
    const float ping = GetAvgPingAvg();
    const float loss = GetPacketsLostPercentRecent();
    const bool rtp = m_rtpSession.IsReceivingData();
    const tReportingConnectionHealth rating =
        QVRateConnectionHealth(ping, loss, rtp, GetNormalisedVideoEfficiency(STATS_AVERAGE));
    QVLogLine(LOG_CONNECTION_QUALITY, "Connection Quality: avgping %4f packetlostpercent %3.1f Connection %s Result %d",
              static_cast<double>(ping), static_cast<double>(loss), rtp ? "RTP" : "TCP", static_cast<int>(rating));
    CritSectScope scope(&m_reportingLock);
    if (m_pReportingTarget)
        m_pReportingTarget->UpdateConnectionHealth(rating);
}

float CQVEngineClient::GetPacketsLostPercentRecent() {
    return LossPercent(m_uPacketsLostSinceReset, m_uPacketsReceivedSinceReset);
}

float CQVEngineClient::GetPacketsLostPercentEver() { return LossPercent(m_uPacketsLost, m_uPacketsReceived); }

float CQVEngineClient::GetNormalisedVideoEfficiency(STATS_VALUE value) { return m_video.efficiency.Get(value); }

float CQVEngineClient::DiagGetDisplayFPS(STATS_VALUE value) { return m_video.frameTiming.GetFPS(value); }

float CQVEngineClient::DiagGetCodecFPS() {
    // The coder may be released on the engine thread meanwhile: other
    // threads read the copy made there.
    if (EngineThreadRunsElsewhere())
        return m_fCodecFPS.load();
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    const float fps = record && record->m_pCoder ? record->m_pCoder->GetFPSStats().Get(STATS_AVERAGE) : 60.0f;
    m_fCodecFPS.store(fps);
    return fps;
}

int CQVEngineClient::DiagGetMsSinceLastInputAsInt() {
    return static_cast<int>(OSA_ReadMillisecondTimer() - m_uLastInputTime.load());
}

float CQVEngineClient::DiagGetInputLagStatAsFloat(const STATS_VALUE& value) { return GetInputLag(value); }

float CQVEngineClient::DiagGetVideoLagStatAsFloat(const STATS_VALUE& value) { return GetVideoLag(value); }

float CQVEngineClient::DiagGetBurstinessAsFloat(const STATS_VALUE& value) { return GetFrameBurstiness(value); }

const char* CQVEngineClient::GetConnectionTypeString(CONNECTION_PROTOCOL protocol) {
    switch (protocol) {
    case CONNECTION_PROTOCOL_RTP: return "RTP";
    case CONNECTION_PROTOCOL_TCP: return "TCP";
    }
    QVLogLine(ERROR, "Unknown connection protocol: %d", static_cast<int>(protocol));
    return "Unknown";
}

std::string CQVEngineClient::DiagGetConnectionTypeDescription() { return GetConnectionTypeString(GetConnectionType()); }

std::string CQVEngineClient::DiagGetConnectionType() {
    return GetConnectionType() == CONNECTION_PROTOCOL_RTP ? "1" : "0";
}

CCoderInfo* CQVEngineClient::DiagCoderRecord(eCoderClasses coderClass) {
    CCoder* coder = nullptr;
    {
        CritSectScope scope(&m_connectionsLock);
        if (!m_connections.empty()) {
            const tEngineConnectInfo& first = m_connections.front();
            const std::list<CCoder*>& coders =
                coderClass == CODER_CLASS_VIDEO ? first.m_videoCoders : first.m_audioCoders;
            if (!coders.empty())
                coder = coders.front();
        }
    }
    if (coder) {
        auto it = FindCoderInfo(coder);
        if (it != CoderListEnd())
            return &*it;
    }
    // A session without a server shows its test card through this record.
    return coderClass == CODER_CLASS_VIDEO ? m_pFakeVideoCoder : nullptr;
}

void CQVEngineClient::DiagResetFPSStats() {
    if (EngineThreadRunsElsewhere()) {
        RunOnEngineThread([this] { DiagResetFPSStats(); });
        return;
    }
    for (CCoderInfo& record : m_coders) {
        RestartFrameRate(record);
        if (record.m_pCoder)
            record.m_pCoder->ClearStats();
    }
    if (m_pFakeVideoCoder)
        RestartFrameRate(*m_pFakeVideoCoder);
    m_uPacketsReceivedSinceReset = 0;
    m_uPacketsLostSinceReset = 0;
    m_uFramesSubmitted = 0;
    m_uFramesDecoded = 0;
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget)
            m_pReportingTarget->ResetConnectionHealthWindow();
    }
    {
        CritSectScope scope(&m_video.windowLock);
        m_video.videoLag.Reset();
        m_video.inputLag.Reset();
        m_video.burstiness.Reset();
    }
    ResetStats();
}
