// Which of the last 32 video frames decoded and which did not; the RTP client
// session sends its state to the server as the frame report. No lock of its
// own: the owner calls it under the RTP session's lock.
#pragma once

#include "transport/QVStreamPacket.h"

#include <cstdint>

class CoderErrorTracker {
public:
    CoderErrorTracker() = default;

    void ReportValidFrame(unsigned short frame);
    void ReportCorruptFrame(unsigned short frame);
    // Moves the history on to frame; false (no change) for an old or repeated
    // frame and for the illegal frame 0.
    bool UpdateVector(unsigned short frame);
    _tQVPacketFrameReport GetErrorReportPacket() const;

    static constexpr uint32_t NO_FRAME = 0xFFFFFFFFu;

    uint16_t m_uLastReportedFrame = 0; // written by the session after each report it sends
    uint32_t m_uLastFrame = NO_FRAME; // newest frame seen
    uint32_t m_uHistory = 0xFFFFFFFFu; // bit k: the frame k before the last decoded
    uint8_t m_uStream = 0; // never changed here; the session sends its own
};
