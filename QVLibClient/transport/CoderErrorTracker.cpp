#include "transport/CoderErrorTracker.h"

#include "log/QVLog.h"

bool CoderErrorTracker::UpdateVector(unsigned short frame) {
    if (m_uLastFrame == NO_FRAME) {
        m_uLastFrame = frame;
        m_uHistory = 0xFFFFFFFFu;
        return true;
    }
    if (frame == 0) {
        QVLogLine(WARNING, "CoderErrorTracker: Attempt to send error report for illegal frame 0");
        return false;
    }
    uint32_t last16 = m_uLastFrame & 0xFFFFu;
    uint32_t distance;
    if (last16 >= 20000 && frame < last16 - 20000) {
        distance = frame + 65535u - m_uLastFrame;
    } else if (m_uLastFrame >= frame) {
        return false;
    } else {
        distance = frame - m_uLastFrame;
    }
    // Frames skipped in between count as corrupt.
    m_uHistory = distance > 31 ? 0 : (m_uHistory << distance);
    m_uLastFrame = frame;
    return true;
}

void CoderErrorTracker::ReportValidFrame(unsigned short frame) {
    if (UpdateVector(frame))
        m_uHistory |= 1u;
}

void CoderErrorTracker::ReportCorruptFrame(unsigned short frame) {
    if (UpdateVector(frame))
        m_uHistory &= ~1u;
}

_tQVPacketFrameReport CoderErrorTracker::GetErrorReportPacket() const {
    _tQVPacketFrameReport r;
    r.frameNumber = m_uLastFrame;
    r.history = m_uHistory;
    r.stream = m_uStream;
    return r;
}
