// The transports' byte counter and the frame history behind the RTP
// session's frame reports.
#include "transport/BandwidthMeasurement.h"
#include "transport/CoderErrorTracker.h"

#include <gtest/gtest.h>

namespace {

// Frame 102 is not reported at all: its 0 bit comes from the gap between 101 and 103. A corrupt
// and a missing frame therefore look the same in the history, and frames from before the first
// report read as received.
TEST(CoderErrorTracker, HistoryFollowsValidCorruptAndMissingFrames) {
    CoderErrorTracker t;
    t.ReportValidFrame(100);
    t.ReportCorruptFrame(101);
    t.ReportValidFrame(103);
    _tQVPacketFrameReport r = t.GetErrorReportPacket();
    EXPECT_EQ(r.frameNumber, 103u);
    EXPECT_EQ(r.history & 0xF, 0x9u) << "bits 3..0: 100 valid, 101 corrupt, 102 missing, 103 valid";
    EXPECT_EQ(r.history | 0xF, 0xFFFFFFFFu) << "every higher bit set";
    EXPECT_EQ(r.stream, 0);
}

TEST(CoderErrorTracker, WrapOldFramesFrameZeroAndLongJumps) {
    struct Row {
        const char* what;
        unsigned short first, second;
        bool moved;
        uint32_t lastFrame;
        // The history shifts left by the distance moved. From 65530 to 3 the 16-bit difference is
        // 9, but frame 0 does not exist, so it moves 8: 0xFFFFFF00, then bit 0 gives 0xFFFFFF01. A
        // distance of 31 leaves bit 31 of the old history, while 40 leaves nothing. C++ does not
        // define a 32-bit shift by 40, so that row needs a case of its own.
        uint32_t history; // after the second frame was reported valid
    } rows[] = {
        {"wrap from 65530 to 3 moves 8", 65530, 3, true, 3, 0xFFFFFF01u},
        {"an older frame changes nothing", 100, 50, false, 100, 0xFFFFFFFFu},
        {"the same frame changes nothing", 100, 100, false, 100, 0xFFFFFFFFu},
        {"a jump of 40 clears the history", 100, 140, true, 140, 0x1u},
        {"a jump of 31 keeps one old bit", 100, 131, true, 131, 0x80000001u},
    };
    for (const Row& r : rows) {
        CoderErrorTracker t;
        t.ReportValidFrame(r.first);
        EXPECT_EQ(t.UpdateVector(r.second), r.moved) << r.what;
        // The test sets the new frame's own bit by hand, so the expected values describe a history
        // whose newest frame is valid.
        if (r.moved)
            t.m_uHistory |= 1;
        EXPECT_EQ(t.m_uLastFrame, r.lastFrame) << r.what;
        EXPECT_EQ(t.m_uHistory, r.history) << r.what;
    }
    CoderErrorTracker t;
    t.ReportValidFrame(7);
    EXPECT_FALSE(t.UpdateVector(0)) << "frame 0 is illegal";
    EXPECT_EQ(t.m_uLastFrame, 7u);
    CoderErrorTracker fresh;
    EXPECT_EQ(fresh.m_uLastFrame, CoderErrorTracker::NO_FRAME);
}

TEST(BandwidthMeasurement, RateOverEachEndedWindow) {
    CBandwidthMeasurement m(0);
    m.AddBytesAt(500, 0);
    m.AddBytesAt(500, 600);
    EXPECT_EQ(m.GetBandwidthBytesPerSecond(), 0) << "window not ended yet";
    // This call ends the first window with the 1000 bytes added before it: 1000 * 1000 / 1200 =
    // 833. Its own 1000 bytes count towards the next window, which the zero-byte call at 3200
    // closes.
    m.AddBytesAt(1000, 1200);
    EXPECT_EQ(m.GetBandwidthBytesPerSecond(), 833) << "1000 bytes over 1200 ms";
    EXPECT_EQ(m.GetWindowByteCount(), 1000);
    // A stream that stops keeps reporting its last rate.
    EXPECT_EQ(m.GetBandwidthBytesPerSecond(), 833);
    m.AddBytesAt(0, 3200);
    EXPECT_EQ(m.GetBandwidthBytesPerSecond(), 500) << "1000 bytes over 2000 ms";

    // Clock values wrap: the window is measured by unsigned difference.
    CBandwidthMeasurement w(0xFFFFFF00u);
    w.AddBytesAt(2000, 0xFFFFFF00u);
    w.AddBytesAt(0, 0x00000300u); // 1024 ms later
    // 0x300 - 0xFFFFFF00 is 0x400 in 32 bits, so 2000 * 1000 / 1024 rounds down to 1953.
    EXPECT_EQ(w.GetBandwidthBytesPerSecond(), 1953);

    CBandwidthMeasurement copy(m);
    EXPECT_EQ(copy.GetBandwidthBytesPerSecond(), 500);
    CBandwidthMeasurement assigned;
    assigned = w;
    EXPECT_EQ(assigned.GetBandwidthBytesPerSecond(), 1953);
}

} // namespace
