// Frame timing of the client engine: the step times of every video frame
// from its first packet to the buffer swap that shows it
// (FrameTimingTracker), and how many of the frames given to the decoder
// reached the screen, sampled once a second (VideoEfficiencyStats).
//
// Threads: packet and decoder steps are recorded on EngineThread, display
// steps on the native client's and the draw loop's threads; the step table
// has its own lock, the small windows and the last displayed frame are
// guarded by a lock of the tracker ("FrameTimingWindows"), the efficiency
// figures by "VidEfficiencyStatsCritSect".
#pragma once

#include "osa/CritSect.h"
#include "osa/FPSStats.h"
#include "osa/OSATimeProvider.h"
#include "osa/RollingWindow.h"
#include "osa/StatsValue.h"
#include "osa/TimingTracker.h"

#include <cstdint>

// The timed steps of one video frame, in order; also the column titles of the
// logged lifetime table.
enum VIDEO_DECODE_EVENT_STEP : int32_t {
    FIRST_PACKET_ARRIVAL = 0,
    FIRST_PACKET_ENGINE_QUEUED = 1,
    LAST_PACKET_QUEUED = 2,
    FRAME_READY_TO_SUBMIT = 3,
    FRAME_SUBMITTED = 4,
    FRAME_DECODED = 5,
    FRAME_SET_TO_VIDEO_TARGET = 6,
    FRAME_SET_TO_TEXTURE = 7,
    GL_DRAW_BEGIN = 8,
    GL_BUFFER_PRESWAP = 9,
    GL_BUFFER_SWAP = 10,
};
constexpr int VIDEO_DECODE_EVENT_STEP_COUNT = 11;
extern const char* const VIDEO_DECODE_EVENT_STEP_NAMES[VIDEO_DECODE_EVENT_STEP_COUNT];

// "ClientFrameTimings": frame number -> step times, with a last completed
// entry that holds the last displayed frame.
class ClientFrameTimings : public TimingTracker {
public:
    ClientFrameTimings() : TimingTracker("ClientFrameTimings", VIDEO_DECODE_EVENT_STEP_COUNT) {}
    void SetLastCompletedEntry(uint32_t entry);
};

class FrameTimingTracker {
public:
    FrameTimingTracker();

    // Every video packet (EngineThread), with its receive stamp and the time
    // it is handled. True only for the first packet of a frame.
    bool RecordFramePacketArrival(uint16_t frame, uint32_t arrivalTime, uint32_t queuedTime);
    // False when the frame is old (at or up to 999 behind the last displayed
    // frame); a GL_BUFFER_SWAP still counts in the display rate then.
    bool RecordEventTime(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time);
    uint32_t GetLag(uint16_t frame, VIDEO_DECODE_EVENT_STEP step) const;
    float GetFPS(STATS_VALUE value) const;
    // Largest minus smallest of the last five first-packet arrival gaps; 0
    // while there are none.
    uint32_t GetBurstiness() const;
    // One step of the sync offset `fine` (ms) towards a smallest draw-to-swap
    // time of 4 ms over the last five displayed frames.
    uint32_t ReviewSyncTimings(uint32_t frameIntervalMs, uint32_t fine);
    void LogFrame(uint16_t frame) const;
    void RecordFrameDropped(uint16_t frame) const;
    // Borrowed; for the display rate.
    void SetTimeProvider(OSATimeProvider* provider);

    uint32_t GetLastDisplayedFrame() const { return m_steps.GetLastLoggedEntry(); }
    const TimingTracker& GetStepTable() const { return m_steps; }

private:
    // Caller holds m_windowLock.
    bool IsOldFrameLocked(uint16_t frame) const;

    ClientFrameTimings m_steps;
    mutable CritSect m_windowLock; // "FrameTimingWindows": the members below
    FPSStats m_displayRate;
    RollingWindow<uint32_t, 5> m_drawToSwap{0xFFFFFFFFu};
    RollingWindow<uint32_t, 5> m_arrivalDeltas{0xFFFFFFFFu};
    uint32_t m_previousArrival = 0; // 0: none yet
};

class VideoEfficiencyStats {
public:
    // provider is borrowed and must outlive this.
    VideoEfficiencyStats(OSATimeProvider* provider, double displayFrameRate);

    // EngineThread, each time a frame is given to the decoder.
    void DecoderFrameArrived(uint16_t frame);
    // Drawing thread, per displayed frame.
    void NewFrameDisplayed();
    // The efficiency window, after closing every second that has ended.
    float Get(STATS_VALUE value);

    double GetDisplayFrameRate() const;
    void SetDisplayFrameRate(double rate);
    OSATimeProvider* GetTimeProvider() const { return m_provider; }
    uint16_t GetLastSampleIndex() const;

private:
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;
    void CheckForSampleInterval();

    mutable CritSect m_lock; // "VidEfficiencyStatsCritSect"
    RollingWindow<double, 10> m_efficiency{1.7976931348623157e308};
    uint32_t m_intervalStart = kUnset;
    uint16_t m_intervalStartFrame = 0;
    uint16_t m_latestDecoderFrame = 0;
    uint32_t m_displayedInInterval = 0;
    double m_displayFrameRate;
    OSATimeProvider* m_provider;
};
