// Engine client: the display steps of each frame from the native client and
// the draw loop, the input-lag loop through the reporting target, the
// 720-sample lag and burstiness windows, and the sync-offset review.
#include "engine/QVEngineClient.h"

#include "log/QVLog.h"

#include <atomic>
#include <set>

unsigned CQVEngineClient::ReviewSyncTimings(unsigned fine) {
    static std::atomic<uint16_t> calls{0};
    const uint16_t count = static_cast<uint16_t>(calls.fetch_add(1) + 1);
    if (count % 5 != 0)
        return fine;
    const float rate = static_cast<float>(m_video.efficiency.GetDisplayFrameRate());
    // No display rate yet (or a nonsense one): no period to tune against.
    if (!(rate > 0.0f))
        return fine;
    const uint32_t period = static_cast<uint32_t>(1000.0f / rate);
    return m_video.frameTiming.ReviewSyncTimings(period, fine);
}

bool CQVEngineClient::RecordFrameEventTime(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time) {
    FrameTimingTracker& tracker = m_video.frameTiming;
    if (!tracker.RecordEventTime(frame, step, time))
        return false;
    if (step == FRAME_SET_TO_TEXTURE) {
        const uint32_t pause =
            tracker.GetLag(frame, FRAME_SET_TO_TEXTURE) - tracker.GetLag(frame, FRAME_SET_TO_VIDEO_TARGET);
        if (pause >= 16)
            QVLogLine(TRACE,
                      "Frame %d : Too large a pause between FRAME_SET_TO_TEXTURE and FRAME_SET_TO_VIDEO_TARGET (%dms)",
                      static_cast<int>(frame), static_cast<int>(pause));
        return true;
    }
    if (step != GL_BUFFER_SWAP)
        return true;

    std::set<uint16_t> inputs;
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget)
            m_pReportingTarget->ReadInputIndexes(frame, inputs);
    }
    std::vector<float> inputLags;
    for (uint16_t index : inputs) {
        m_video.inputTiming.recordEventTime(index, FRAME_DISPLAYED, time);
        uint32_t lag = m_video.inputTiming.getLag(index, FRAME_DISPLAYED);
        // No earlier step recorded for the input: counted as very late.
        if (lag == 0)
            lag = 30000;
        inputLags.push_back(static_cast<float>(lag));
    }
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget) {
            m_pReportingTarget->ClearDataForFrameIndex(frame);
            for (uint16_t index : inputs)
                m_pReportingTarget->ClearDataForInputIndex(index);
        }
    }
    const float videoLag = static_cast<float>(tracker.GetLag(frame, GL_BUFFER_SWAP));
    m_video.efficiency.NewFrameDisplayed();
    const float burstiness = static_cast<float>(tracker.GetBurstiness());
    CritSectScope scope(&m_video.windowLock);
    for (float lag : inputLags)
        m_video.inputLag.AddRollingSample(lag);
    m_video.videoLag.AddRollingSample(videoLag);
    m_video.burstiness.AddRollingSample(burstiness);
    return true;
}

void CQVEngineClient::RecordFrameDropped(uint16_t frame) { m_video.frameTiming.RecordFrameDropped(frame); }

float CQVEngineClient::GetVideoLag(STATS_VALUE value) {
    CritSectScope scope(&m_video.windowLock);
    return m_video.videoLag.Get(value);
}

float CQVEngineClient::GetInputLag(STATS_VALUE value) {
    CritSectScope scope(&m_video.windowLock);
    return m_video.inputLag.Get(value);
}

float CQVEngineClient::GetFrameBurstiness(STATS_VALUE value) {
    CritSectScope scope(&m_video.windowLock);
    return m_video.burstiness.Get(value);
}
