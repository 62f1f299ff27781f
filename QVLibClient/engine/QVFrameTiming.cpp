/*
 * Stamps the steps of each video frame into a table and keeps small windows from which display
 * rate, arrival burstiness and the sync offset are worked out. The first packet opens a frame's
 * entry, later steps add to it, and its buffer swap makes it the last displayed frame, against
 * which later stamps are judged old. The draw-to-swap time sampled at that swap is what
 * ReviewSyncTimings steers by. VideoEfficiencyStats works separately: its counting calls first
 * close the seconds that have ended, then add their own frame.
 */
#include "engine/QVFrameTiming.h"

#include "engine/FrameNumbers.h"
#include "log/QVLog.h"

#include <algorithm>

const char* const VIDEO_DECODE_EVENT_STEP_NAMES[VIDEO_DECODE_EVENT_STEP_COUNT] = {
    "FIRST_PACKET_ARRIVAL",
    "FIRST_PACKET_ENGINE_QUEUED",
    "LAST_PACKET_QUEUED",
    "FRAME_READY_TO_SUBMIT",
    "FRAME_SUBMITTED",
    "FRAME_DECODED",
    "FRAME_SET_TO_VIDEO_TARGET",
    "FRAME_SET_TO_TEXTURE",
    "GL_DRAW_BEGIN",
    "GL_BUFFER_PRESWAP",
    "GL_BUFFER_SWAP",
};

// Called from RecordEventTime with the window lock held, so the lock order is window lock first,
// table lock second. Code that takes both must keep that order or risk a deadlock.
void ClientFrameTimings::SetLastCompletedEntry(uint32_t entry) {
    CritSectScope scope(&m_lock);
    m_lastLoggedEntry = entry;
}

FrameTimingTracker::FrameTimingTracker() : m_windowLock("FrameTimingWindows") {}

bool FrameTimingTracker::IsOldFrameLocked(uint16_t frame) const {
    // Widened to 32 bits: a frame ahead of the last displayed one (which is
    // also what a wrap of the 16-bit counter looks like) is never old.
    const uint32_t last = m_steps.GetLastLoggedEntry();
    const uint32_t f = frame;
    // With 5000 displayed last, frames 4001 to 5000 are old and 4000 is not, so a stream that
    // jumps far back is still recorded.
    return last >= f && last - f < 1000;
}

bool FrameTimingTracker::RecordFramePacketArrival(uint16_t frame, uint32_t arrivalTime, uint32_t queuedTime) {
    CritSectScope scope(&m_windowLock);
    if (m_steps.entryTimeExists(frame, FIRST_PACKET_ARRIVAL)) {
        // Once the frame is ready to submit its packet times are final, and a late duplicate must
        // not move LAST_PACKET_QUEUED.
        if (m_steps.entryTimeExists(frame, FRAME_READY_TO_SUBMIT))
            return false;
        if (!IsOldFrameLocked(frame))
            m_steps.recordEventTimeInternal(frame, LAST_PACKET_QUEUED, queuedTime);
        return false;
    }
    // Drops steps already stored under this number, so the lags of the new entry are not mixed
    // with times from before its first packet.
    m_steps.clearEventTime(frame);
    if (!IsOldFrameLocked(frame)) {
        m_steps.recordEventTimeInternal(frame, FIRST_PACKET_ARRIVAL, arrivalTime);
        m_steps.recordEventTimeInternal(frame, FIRST_PACKET_ENGINE_QUEUED, queuedTime);
        m_steps.recordEventTimeInternal(frame, LAST_PACKET_QUEUED, queuedTime);
    }
    // The first arrival only seeds the previous stamp, since there is no gap to sample yet. The
    // unsigned difference stays right when the millisecond counter wraps.
    if (m_previousArrival != 0)
        m_arrivalDeltas.AddRollingSample(arrivalTime - m_previousArrival);
    m_previousArrival = arrivalTime;
    return true;
}

bool FrameTimingTracker::RecordEventTime(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time) {
    bool logLifetime = false;
    {
        CritSectScope scope(&m_windowLock);
        // Counted ahead of the old-frame check, so showing the same frame again still adds to the
        // display rate.
        if (step == GL_BUFFER_SWAP)
            m_displayRate.FrameArrived(time);
        if (IsOldFrameLocked(frame))
            return false;
        m_steps.recordEventTimeInternal(frame, step, time);
        if (step == GL_BUFFER_SWAP) {
            logLifetime = true;
            if (frame != m_steps.GetLastLoggedEntry()) {
                // From here on the frame itself counts as old: a repeated swap stops at the check
                // above and adds no second draw-to-swap sample.
                m_steps.SetLastCompletedEntry(frame);
                // Lags of 60 at the swap and 52 at the draw begin give a sample of 8.
                m_drawToSwap.AddRollingSample(m_steps.getLagInternal(frame, GL_BUFFER_SWAP) -
                                              m_steps.getLagInternal(frame, GL_DRAW_BEGIN));
            }
        }
    }
    // Logged after the window lock is released, so writing the table does not hold up the threads
    // that record steps.
    if (logLifetime)
        LogFrame(frame);
    return true;
}

uint32_t FrameTimingTracker::GetLag(uint16_t frame, VIDEO_DECODE_EVENT_STEP step) const {
    return m_steps.getLagInternal(frame, step);
}

float FrameTimingTracker::GetFPS(STATS_VALUE value) const {
    CritSectScope scope(&m_windowLock);
    return m_displayRate.Get(value);
}

uint32_t FrameTimingTracker::GetBurstiness() const {
    CritSectScope scope(&m_windowLock);
    // Gaps of 10, 16 and 40 ms give 30. An empty window has no real minimum or maximum to
    // subtract.
    if (m_arrivalDeltas.GetCount() == 0)
        return 0;
    return static_cast<uint32_t>(m_arrivalDeltas.Get(STATS_MAX)) -
           static_cast<uint32_t>(m_arrivalDeltas.Get(STATS_MIN));
}

// Moves the offset by at most one step per call, wrap-around aside, and returns it for the caller
// to apply; nothing is stored here. The smallest draw-to-swap time picks the case: 5 or more
// raises the offset, exactly 4 holds it unless the peak is too high, less than 4 lowers it.
uint32_t FrameTimingTracker::ReviewSyncTimings(uint32_t frameIntervalMs, uint32_t fine) {
    uint32_t margin = 4;
    if (frameIntervalMs <= 4) {
        QVLogLine(WARNING, "Frame rate seems to be reporting 250Hz+. I worry.");
        margin = 1;
    }
    // No frame period (display rate 0 or above 1000 Hz): no offset to move
    // within, and the step below would divide by zero.
    if (frameIntervalMs <= margin)
        return fine;
    float loF = 0.0f;
    float hiF = 0.0f;
    {
        CritSectScope scope(&m_windowLock);
        // Decides only on a full window, so a few early samples cannot move the offset.
        if (m_drawToSwap.GetCount() != m_drawToSwap.Capacity())
            return fine;
        loF = m_drawToSwap.Get(STATS_MIN);
        hiF = m_drawToSwap.Get(STATS_MAX);
    }
    // At 16 ms per frame the offset limit is 12. The early return above keeps it at 1 or more,
    // which the modulo below relies on.
    const uint32_t max = frameIntervalMs - margin;
    const uint32_t lo = static_cast<uint32_t>(loF);
    if (lo >= 5) {
        // Stops at the limit instead of wrapping: 12 stays 12 when the limit is 12.
        const uint32_t next = std::min(max, fine + 1);
        QVLogLine(IMPORTANT, "ReviewSyncTimings: Bottom end too high (%2.1f). Changing from %d to %d (max %d)",
                  static_cast<double>(loF), static_cast<int>(fine), static_cast<int>(next), static_cast<int>(max));
        return next;
    }
    if (lo == 4) {
        if (hiF > static_cast<float>(max)) {
            const uint32_t next = fine > 0 ? fine - 1 : max;
            QVLogLine(IMPORTANT, "ReviewSyncTimings: Top end too high (%2.1f). Reducing to %d. Max %d",
                      static_cast<double>(hiF), static_cast<int>(next), static_cast<int>(max));
            return next;
        }
        QVLogLine(LOG_VBLANK_LAG, "ReviewSyncTimings: Sync timing: fine: %d (max %d)", static_cast<int>(fine),
                  static_cast<int>(max));
        return fine;
    }
    // Steps down by one and wraps below zero without going negative: with a limit of 12, 5 becomes
    // 4 and 0 becomes 11.
    const uint32_t next = (fine + max - 1) % max;
    QVLogLine(IMPORTANT, "ReviewSyncTimings: Bottom end too low (%2.1f). Changing from %d to %d (max %d)",
              static_cast<double>(loF), static_cast<int>(fine), static_cast<int>(next), static_cast<int>(max));
    return next;
}

void FrameTimingTracker::LogFrame(uint16_t frame) const {
    m_steps.logEvents(LOG_VIDEO_LAG, frame, "Video decode lifetime", VIDEO_DECODE_EVENT_STEP_NAMES);
}

// A drop only writes the lifetime gathered so far; the table and the last displayed frame stay as
// they are.
void FrameTimingTracker::RecordFrameDropped(uint16_t frame) const { LogFrame(frame); }

void FrameTimingTracker::SetTimeProvider(OSATimeProvider* provider) {
    CritSectScope scope(&m_windowLock);
    m_displayRate.SetTimeProvider(provider);
}

VideoEfficiencyStats::VideoEfficiencyStats(OSATimeProvider* provider, double displayFrameRate)
    : m_lock("VidEfficiencyStatsCritSect"), m_displayFrameRate(displayFrameRate), m_provider(provider) {}

// Takes m_lock itself, which is why the callers run it before taking the lock for their own work.
void VideoEfficiencyStats::CheckForSampleInterval() {
    const uint32_t now = m_provider->GetTimeMS();
    CritSectScope scope(&m_lock);
    if (m_intervalStart == kUnset)
        m_intervalStart = now;
    // Closes one second per pass and advances by exactly 1000, so the remainder carries over.
    // After a gap of 3200 ms the first pass takes all frames counted so far, the next two add 0.0,
    // and 200 ms remain in the open second.
    while (now - m_intervalStart >= 1000) {
        const int64_t decoded = GetFrameDifference(m_intervalStartFrame, m_latestDecoderFrame);
        if (decoded == 0) {
            m_efficiency.AddRollingSample(0.0);
        } else {
            // Both counts are capped at the display rate, since a screen cannot show more: at 60
            // Hz, 120 decoded and 60 shown score 1.0, not 0.5.
            const double shown = std::min(m_displayFrameRate, static_cast<double>(m_displayedInInterval));
            const double given = std::min(m_displayFrameRate, static_cast<double>(decoded));
            // A display rate of 0 would make every second 0/0.
            m_efficiency.AddRollingSample(given > 0.0 ? shown / given : 0.0);
        }
        m_intervalStartFrame = m_latestDecoderFrame;
        m_intervalStart += 1000;
        m_displayedInInterval = 0;
    }
}

void VideoEfficiencyStats::DecoderFrameArrived(uint16_t frame) {
    const uint32_t now = m_provider->GetTimeMS();
    {
        CritSectScope scope(&m_lock);
        if (m_intervalStart == kUnset) {
            m_intervalStart = now;
            // The first interval counts from the frame before the first one
            // given, not from 0: a stream that starts high and wraps would
            // otherwise count too few frames and score above 1.
            m_intervalStartFrame = frame <= 1 ? 65535 : static_cast<uint16_t>(frame - 1);
            m_latestDecoderFrame = m_intervalStartFrame;
        }
    }
    // Runs before the new frame is stored; otherwise a frame arriving just after a second ended
    // would count in that second.
    CheckForSampleInterval();
    CritSectScope scope(&m_lock);
    m_latestDecoderFrame = frame;
}

void VideoEfficiencyStats::NewFrameDisplayed() {
    CheckForSampleInterval();
    CritSectScope scope(&m_lock);
    ++m_displayedInInterval;
}

float VideoEfficiencyStats::Get(STATS_VALUE value) {
    CheckForSampleInterval();
    CritSectScope scope(&m_lock);
    return m_efficiency.Get(value);
}

double VideoEfficiencyStats::GetDisplayFrameRate() const {
    CritSectScope scope(&m_lock);
    return m_displayFrameRate;
}

void VideoEfficiencyStats::SetDisplayFrameRate(double rate) {
    CritSectScope scope(&m_lock);
    m_displayFrameRate = rate;
}

// Moves only when a second closes or when the first decoder frame seeds it, so it lags behind the
// newest decoder frame.
uint16_t VideoEfficiencyStats::GetLastSampleIndex() const {
    CritSectScope scope(&m_lock);
    return m_intervalStartFrame;
}
