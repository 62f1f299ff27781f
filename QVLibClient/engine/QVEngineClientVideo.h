// State of the engine client's video path that is not per stream: frame and
// input timings, video efficiency, the 720-sample lag and burstiness
// windows, and the video packets that arrived before their stream's setup.
// Per-stream assembly state lives in the stream's coder record (CCoderInfo).
//
// Threads: the early store, the spare packet buffers and the frame buffer
// are used on EngineThread only; the timing
// trackers and the efficiency figures lock themselves; the three windows are
// written on the drawing thread and read and reset on the diagnostics
// threads, under "ClientFrameStatistics".
#pragma once

#include "coder/DataBuffer.h"
#include "engine/QVFrameTiming.h"
#include "engine/QVPackets.h"
#include "osa/CritSect.h"
#include "osa/OSATimeProvider.h"
#include "osa/RollingWindow.h"
#include "osa/TimingTracker.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CQVConnection;

// A video packet kept until its stream's setup arrives.
struct tQVEarlyVideoPacket {
    CQVConnection* connection = nullptr;
    tQVPacketAVdataHeader header;
    std::vector<uint8_t> data;
    uint32_t receiveTime = 0;
};

// A server that streams long before its setup would otherwise grow the store
// without end: about two seconds of 720p packets, then newer ones are dropped.
constexpr size_t QV_MAX_EARLY_VIDEO_PACKETS = 2048;

// Spare packet buffers kept for the next frames' packets (a frame of 720p
// has a few dozen), so steady streaming allocates none.
constexpr size_t QV_MAX_SPARE_VIDEO_PACKETS = 256;

// Largest video setup width and height taken from a server.
constexpr int QV_MAX_VIDEO_DIMENSION = 4096;

using ClientFrameWindow = RollingWindow<float, 720>;

struct CQVClientVideoState {
    explicit CQVClientVideoState(OSATimeProvider* clock) : efficiency(clock, 60.0) {
        frameTiming.SetTimeProvider(clock);
    }

    FrameTimingTracker frameTiming;
    InputTimingTracker inputTiming;
    VideoEfficiencyStats efficiency;
    CritSect windowLock{"ClientFrameStatistics"};
    // The argument is what an empty window's minimum reads (the diagnostics
    // print 0 then); the running minimum itself starts at the largest float.
    ClientFrameWindow videoLag{0.0f};
    ClientFrameWindow inputLag{0.0f};
    ClientFrameWindow burstiness{0.0f};
    std::vector<tQVEarlyVideoPacket> earlyPackets;
    // Packet copies of decoded frames, for the copies of later packets.
    std::vector<std::unique_ptr<CVideoBuffer>> sparePackets;
    // The whole frame a coder that takes combined packets decodes; it keeps
    // its allocation from frame to frame.
    CVideoBuffer combinedFrame;
};
