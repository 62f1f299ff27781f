// The client engine against a hostile game server on loopback: setups whose
// method strings ask for huge coders or name streams no data packet can
// reach, and a flood of ping requests while the server reads nothing. The
// engine must refuse with a logged error, keep its memory bounded (the
// allocator's live bytes and the coder bytes it accounts) and stay alive.
#include "EngineTestSupport.h"

#include "engine/QVEngineClient.h"
#include "support/gameserver/HostileServer.h"
#include "support/targets/RecordingTargets.h"

#include <gtest/gtest.h>

#include <malloc.h>

// Under a sanitizer the allocator is the sanitizer's (GCC says so with
// __SANITIZE_*, clang with __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VL_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef VL_SANITIZER_ALLOCATOR
// The sanitizer runtime's own count of live bytes (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

// Bytes the allocator holds for the program now (freed blocks not counted,
// so a sanitizer's quarantine does not blur the figure).
uint64_t LiveHeapBytes() {
#ifdef VL_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

constexpr uint64_t kFullHDFrame = 1920ull * 1080 * 4;

class EngineClientHostile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        client.SetVideoTarget(&display);
        client.SetAudioTarget(&audio);
        client.SetInputTarget(&input);
        client.SetReportingTarget(&reporting);
        ASSERT_TRUE(client.Setup(server.Address().c_str()));
        ASSERT_TRUE(server.WaitForClient(milliseconds(3000)));
        ASSERT_TRUE(WaitFor([&] { return client.HasConnectionSucceeded(); }, 3000));
    }
    void TearDown() override {
        EndClient(client, log);
        server.Stop();
    }

    uint64_t CoderBytes() {
        uint64_t bytes = UINT64_MAX;
        EXPECT_TRUE(client.RunOnEngineThread([&] { bytes = client.GetCoderSetupBytes(); }));
        return bytes;
    }
    // Packets waiting on the server connection's control queue (the ping replies).
    int QueuedControlPackets() {
        CQVEngine::CRecordPin pin = client.PinFirstConnection();
        return pin.get() && pin.get()->m_pConnection ? pin.get()->m_pConnection->GetSizeOfTransmitQue(QV_QUEUE_CONTROL)
                                                     : -1;
    }
    uint64_t DroppedControlPackets() {
        CQVEngine::CRecordPin pin = client.PinFirstConnection();
        return pin.get() && pin.get()->m_pConnection
                   ? pin.get()->m_pConnection->GetDroppedTransmitPackets(QV_QUEUE_CONTROL)
                   : 0;
    }
    // The engine still serves the server: a new stream's setup reaches the display.
    bool TakesASetup(int16_t stream, int16_t width) {
        if (!server.SendVideoSetup(stream, width, 200, "[I:[" + std::to_string(width) + ",200,1,3]]"))
            return false;
        return WaitFor(
            [&] {
                for (const auto& g : display.Geometries())
                    if (g.width == static_cast<unsigned>(width) && g.height == 200u)
                        return true;
                return false;
            },
            3000);
    }

    CaptureLog log;
    gameserver::HostileServer server;
    vltargets::RecordingDisplay display;
    vltargets::RecordingAudio audio;
    vltargets::RecordingInput input;
    vltargets::RecordingReporting reporting;
    ReapingEngine<CQVEngineClient> client;
};

TEST_F(EngineClientHostile, SetupsForHugeCodersOrUnreachableStreamsAreRefusedAndMemoryStaysBounded) {
    const std::string hdWithNineReferences = "[I:[1920,1080,1,3]][DRD:41(9:-1)]";
    struct Case {
        const char* name;
        bool audio;
        int16_t stream;
        std::string method;
        const char* outcome; // the log line the case ends with
    };
    const Case cases[] = {
        // 58 bytes on the wire, 64 MB a frame, eight reference frames.
        {"4096 x 4096 with eight reference frames", false, 0, "[I:[4096,4096,1,3]][DRD:41(8:-1)]",
         "ProcessReceiveVideoSetupPacket : Coder for stream 0 refused"},
        // The heaviest coder a real session might use fits.
        {"1920 x 1080 with nine reference frames", false, 1, hdWithNineReferences, "AllocateCoder: Coder inserted at"},
        {"a second such coder on another stream", false, 2, hdWithNineReferences,
         "ProcessReceiveVideoSetupPacket : Coder for stream 2 refused"},
        // A new setup of a stream frees its old coder first.
        {"the same stream again", false, 1, hdWithNineReferences, "AllocateCoder: Coder inserted at"},
        {"stream 8", false, 8, "[I:[320,240,1,3]]",
         "ProcessReceiveVideoSetupPacket : Stream number 8 refused (data packets address 0 to 7)"},
        {"stream -1", false, -1, "[I:[320,240,1,3]]", "ProcessReceiveVideoSetupPacket : Stream number -1 refused"},
        {"stream 32767", false, 32767, "[I:[320,240,1,3]]",
         "ProcessReceiveVideoSetupPacket : Stream number 32767 refused"},
        {"audio stream 9", true, 9, "[I:[2,16,48000,1,3]][ACD:480,120]",
         "ProcessReceiveAudioSetupPacket : Stream number 9 refused"},
        {"audio stream 0", true, 0, "[I:[2,16,48000,1,3]][ACD:480,120]", "AllocateCoder: Coder inserted at"},
    };

    const uint64_t heapBefore = LiveHeapBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = log.Count(c.outcome);
        ASSERT_TRUE(c.audio ? server.SendAudioSetup(c.stream, c.method)
                            : server.SendVideoSetup(c.stream, 320, 240, c.method));
        EXPECT_TRUE(WaitFor([&] { return log.Count(c.outcome) > before; }, 5000))
            << "expected a line with '" << c.outcome << "'";
        EXPECT_FALSE(client.IsConnectionEnded()) << "a refused setup ends nothing";
    }
    EXPECT_EQ(log.Count("refused: its setup needs more than", "ERROR"), 2);

    // What stays: the 1080p coder of stream 1 (its output and nine
    // references) and the small audio coder.
    const uint64_t coderBytes = CoderBytes();
    EXPECT_GE(coderBytes, 10 * kFullHDFrame) << "coder bytes " << coderBytes;
    EXPECT_LE(coderBytes, QV_MAX_CONNECTION_CODER_BYTES) << "coder bytes " << coderBytes;
    const uint64_t heapAfter = LiveHeapBytes();
    const uint64_t grown = heapAfter > heapBefore ? heapAfter - heapBefore : 0;
    EXPECT_LT(grown, QV_MAX_CONNECTION_CODER_BYTES)
        << "heap grew by " << grown << " bytes; one coder of the first setup alone takes about 600 MB";

    EXPECT_TRUE(TakesASetup(3, 160)) << "the engine goes on taking setups";
    EXPECT_GT(CoderBytes(), coderBytes);
}

TEST_F(EngineClientHostile, PingFloodWhileNotReadingKeepsTheTransmitQueueBounded) {
    EXPECT_EQ(client.GetTransmitBufferLimit(), 500);
    server.StopReading();
    // Far more replies than the socket buffers of both ends hold.
    constexpr size_t kFlood = 40000;
    const size_t sent = server.FloodPingRequests(kFlood, milliseconds(10000));
    ASSERT_GE(sent, kFlood) << "the client stopped reading";
    ASSERT_TRUE(WaitFor([&] { return DroppedControlPackets() >= 1000; }, 10000))
        << "dropped " << DroppedControlPackets() << ", queued " << QueuedControlPackets();
    // The network thread is still answering the flood; the queue never passes its limit.
    for (int i = 0; i < 20; ++i) {
        const int queued = QueuedControlPackets();
        ASSERT_GE(queued, 0);
        ASSERT_LE(queued, 500) << "sample " << i;
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(log.Count("QVConnection::TransmitPacket() queue 2 full (500 packets): dropping packets", "WARNING"), 1)
        << "one line for " << DroppedControlPackets() << " dropped packets, not one each";

    // Reading again, the server gets what was queued; once the flood is
    // answered or dropped, fresh requests are all answered.
    server.ResumeReading();
    ASSERT_TRUE(WaitFor([&] { return server.PingRepliesEchoing(1) + DroppedControlPackets() >= sent; }, 10000))
        << "answered " << server.PingRepliesEchoing(1) << ", dropped " << DroppedControlPackets() << " of " << sent;
    ASSERT_TRUE(WaitFor([&] { return QueuedControlPackets() == 0; }, 5000));
    constexpr uint32_t kFresh = 7;
    ASSERT_EQ(server.FloodPingRequests(64, milliseconds(1000), kFresh), 64u);
    EXPECT_TRUE(WaitFor([&] { return server.PingRepliesEchoing(kFresh) == 64; }, 5000))
        << "fresh replies " << server.PingRepliesEchoing(kFresh) << " of 64";
    EXPECT_GE(log.Count("queue 2 takes packets again", "WARNING"), 1);
    EXPECT_FALSE(client.IsConnectionEnded());
    EXPECT_TRUE(TakesASetup(0, 160)) << "the engine goes on serving";
}

} // namespace
