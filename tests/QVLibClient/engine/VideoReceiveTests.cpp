// Video receive through the client engine's real entry points (the packet
// dispatch, as the engine thread runs it) with H.264 clips made by ffmpeg and
// libx264 at test time: pictures against ffmpeg's own decode, frame assembly
// with reordered, duplicated, missing and skipped packets, the frame-number
// wrap, early packets, setup checks and per-stream flushing.
#include "EngineTestSupport.h"

#include "coder/Coder.h"
#include "coder/DataBuffer.h"
#include "engine/QVEngineClient.h"
#include "osa/OSAMemory.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/ServerPackets.h"
#include "support/gameserver/VideoStream.h"
#include "support/udpproxy/UdpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace enginetest;
using gameserver::ClipOptions;

// Keeps a copy of every picture: the engine reuses the buffer it passes.
class CopyingDisplay : public CQVDisplayBase {
public:
    struct Picture {
        FRAME_TYPE type;
        int frame;
        int width, height;
        Bytes rgba;
    };
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override {
        std::lock_guard<std::mutex> g(m_mutex);
        const CVideoBufferInfo& info = picture->GetInfo();
        m_pictures.push_back({type, picture->GetFrameNumber(), static_cast<int>(info.fullWidth),
                              static_cast<int>(info.fullHeight),
                              Bytes(picture->GetData(), picture->GetData() + picture->GetDataSize())});
    }
    bool WasVideoReceived() override { return !m_pictures.empty(); }
    std::vector<Picture> Pictures() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pictures;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pictures.size();
    }
    // The newest picture's frame number, -1 before any (no pixel copies: a
    // wait polls it, and copying every picture on each poll is slow under a
    // sanitizer).
    int NewestFrame() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pictures.empty() ? -1 : m_pictures.back().frame;
    }
    // Type and frame number of the pictures from index on (no pixel copies).
    std::vector<std::pair<FRAME_TYPE, int>> FramesFrom(size_t index) {
        std::lock_guard<std::mutex> g(m_mutex);
        std::vector<std::pair<FRAME_TYPE, int>> frames;
        for (size_t i = index; i < m_pictures.size(); ++i)
            frames.emplace_back(m_pictures[i].type, m_pictures[i].frame);
        return frames;
    }

private:
    std::mutex m_mutex;
    std::vector<Picture> m_pictures;
};

// The client engine, its threads stopped before it ends the connections it
// still lists.
class TestClient : public enginetest::ReapingEngine<CQVEngineClient> {
public:
};

struct Clip {
    std::vector<Bytes> units;
    std::vector<Bytes> reference;
};

// Clips are made once per options for the whole binary.
const Clip& GetClip(const ClipOptions& o) {
    static std::map<std::string, Clip> clips;
    const std::string key = std::to_string(o.width) + "x" + std::to_string(o.height) + o.pixelFormat + o.x264Params +
                            std::to_string(o.frames);
    auto it = clips.find(key);
    if (it != clips.end())
        return it->second;
    Clip c;
    Bytes stream;
    if (gameserver::MakeH264Clip(o, &stream)) {
        c.units = gameserver::SplitAccessUnits(stream);
        gameserver::ReferenceDecodeRGBA(stream, o.width, o.height, &c.reference);
    }
    return clips[key] = c;
}

std::string Method(int w, int h) { return "[I:[" + std::to_string(w) + "," + std::to_string(h) + ",1,3]][HD]"; }

int MaxDifference(const Bytes& a, const Bytes& b, double* mean) {
    int max = 0;
    long sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        max = d > max ? d : max;
        sum += d;
    }
    *mean = a.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(a.size());
    return max;
}

class VideoReceive : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetVideoTarget(&display);
        server = new FakeConnection;
        server->m_bRetry = false;
        tEngineConnectInfo t;
        t.m_pConnection = server;
        t.m_uEntityType = QV_ENTITY_SERVER;
        client.AddConnection(&t);
    }
    void TearDown() override { client.SetVideoTarget(nullptr); }

    int Receive(uint16_t type, const Bytes& payload) {
        tQVNetHeader h = Header(type, payload.size());
        return client.ProcessReceivePacket(server, &h, payload.data(), 0);
    }
    int Setup(int16_t stream, int16_t w, int16_t h, const std::string& method = "") {
        return Receive(QV_PACKET_VIDEO_SETUP,
                       gameserver::EncodeVideoSetup(stream, w, h, 0.0f, method.empty() ? Method(w, h) : method));
    }
    // A unit cut into exactly `parts` packets (the last may be shorter).
    static std::vector<Bytes> Packets(uint16_t frame, const Bytes& unit, size_t parts, unsigned stream = 0) {
        return gameserver::PacketizeFrame(frame, static_cast<uint16_t>(frame * 33u), stream, unit,
                                          (unit.size() + parts - 1) / parts);
    }
    void SendAll(uint16_t frame, const Bytes& unit, size_t parts = 3, unsigned stream = 0) {
        for (const Bytes& p : Packets(frame, unit, parts, stream))
            Receive(QV_PACKET_VIDEO, p);
    }

    CaptureLog log;
    CopyingDisplay display;
    TestClient client;
    FakeConnection* server = nullptr; // owned by the engine
};

struct PictureCase {
    const char* name;
    int width, height;
    const char* pixelFormat;
    size_t packetsPerFrame;
};

class VideoPictures : public VideoReceive, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(VideoPictures, MatchTheReferenceDecode) {
    const PictureCase& c = GetParam();
    ClipOptions o;
    o.width = c.width;
    o.height = c.height;
    o.frames = 8;
    o.pixelFormat = c.pixelFormat;
    const Clip& clip = GetClip(o);
    ASSERT_EQ(clip.units.size(), 8u) << "ffmpeg with libx264 made the clip";
    ASSERT_EQ(clip.reference.size(), 8u);
    ASSERT_EQ(Setup(0, static_cast<int16_t>(c.width), static_cast<int16_t>(c.height)), 1);
    EXPECT_EQ(display.GetWidth(), static_cast<unsigned>(c.width));
    EXPECT_EQ(display.GetHeight(), static_cast<unsigned>(c.height));

    for (size_t f = 0; f < clip.units.size(); ++f) {
        // Packets arrive last first: the frame is put back in order.
        std::vector<Bytes> packets = Packets(static_cast<uint16_t>(f + 1), clip.units[f], c.packetsPerFrame);
        for (size_t i = packets.size(); i-- > 0;)
            Receive(QV_PACKET_VIDEO, packets[i]);
        ASSERT_EQ(display.Count(), f + 1) << c.name << ": frame " << f + 1 << " shown once its last packet came";
    }
    const std::vector<CopyingDisplay::Picture> pictures = display.Pictures();
    for (size_t f = 0; f < pictures.size(); ++f) {
        const CopyingDisplay::Picture& p = pictures[f];
        EXPECT_EQ(p.type, FRAME_TYPE_DECODED);
        EXPECT_EQ(p.frame, static_cast<int>(f + 1));
        ASSERT_EQ(p.rgba.size(), clip.reference[f].size()) << c.name << " frame " << f + 1;
        double mean = 0;
        const int max = MaxDifference(p.rgba, clip.reference[f], &mean);
        EXPECT_LE(max, 12) << c.name << " frame " << f + 1 << " (mean " << mean << ")";
        EXPECT_LT(mean, 1.5) << c.name << " frame " << f + 1;
    }
    EXPECT_EQ(client.GetFramesSubmitted(), 8u);
    EXPECT_EQ(client.GetFramesDecoded(), 8u);
    EXPECT_EQ(client.GetPacketsLost(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoPictures,
                         ::testing::Values(PictureCase{"yuv420p_320x240", 320, 240, "yuv420p", 3},
                                           PictureCase{"yuv420p_1280x720", 1280, 720, "yuv420p", 40},
                                           PictureCase{"yuvj420p_full_range", 320, 240, "yuvj420p", 2},
                                           PictureCase{"yuv444p_through_swscale", 160, 120, "yuv444p", 1}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

ClipOptions SmallClip() {
    ClipOptions o;
    o.frames = 12;
    o.x264Params = "aud=1:keyint=1"; // every picture decodes on its own
    return o;
}

TEST_F(VideoReceive, ReorderDuplicateLossSkipAndOldPackets) {
    const Clip& clip = GetClip(SmallClip());
    ASSERT_EQ(clip.units.size(), 12u);
    ASSERT_EQ(Setup(0, 320, 240), 1);
    CCoderInfo* r = client.FindVideoConnectionCoderInfo(server, 0);
    ASSERT_NE(r, nullptr);
    const bool truncated = r->m_pCoder->SupportsTruncatedFrames();

    // The stream's first frame is 7: the frames before it were never sent,
    // so nothing counts as lost.
    std::vector<Bytes> f7 = Packets(7, clip.units[0], 3);
    Receive(QV_PACKET_VIDEO, f7[2]);
    Receive(QV_PACKET_VIDEO, f7[0]);
    Receive(QV_PACKET_VIDEO, f7[0]); // a duplicate
    EXPECT_EQ(log.Count("Packet with duplicate sequence number discarded"), 1);
    EXPECT_EQ(display.Count(), 0u) << "two of three packets";
    Receive(QV_PACKET_VIDEO, f7[1]);
    ASSERT_EQ(display.Count(), 1u) << "submitted after the third packet";
    EXPECT_EQ(client.GetPacketsLost(), 0u) << "first frame of a stream";

    // Frame 8 loses its last packet; frame 9 starts: 8 goes with two of three.
    std::vector<Bytes> f8 = Packets(8, clip.units[1], 3);
    Receive(QV_PACKET_VIDEO, f8[0]);
    Receive(QV_PACKET_VIDEO, f8[1]);
    SendAll(9, clip.units[2]);
    EXPECT_EQ(client.GetPacketsLost(), 1u);
    EXPECT_EQ(client.GetFramesSubmitted(), 3u);
    if (!truncated) {
        EXPECT_EQ(log.Count("Corrupt frame 8: Missing final packet got 2 of 3", "WARNING"), 1);
        EXPECT_EQ(display.Count(), 2u) << "frame 8 not decoded, frame 9 shown";
    }
    // A packet of frame 8 now is old.
    Receive(QV_PACKET_VIDEO, f8[2]);
    EXPECT_EQ(log.Count("Video decoder: Old packet received"), 1);
    // Frames 10 and 11 skipped: 5 packets each counted lost.
    SendAll(12, clip.units[3]);
    EXPECT_EQ(client.GetPacketsLost(), 11u);
    EXPECT_EQ(display.Pictures().back().frame, 12);
}

// Once the first frames have been decoded, packets and frames of the same
// size take no new buffer memory: the packet copies and the combined frame
// reuse the blocks of earlier frames (the buffers' memory is charged to the
// thread's budget, which the dispatch runs on here).
TEST_F(VideoReceive, SteadyStreamingTakesNoNewBufferMemory) {
    ClipOptions o;
    o.frames = 16;
    o.x264Params = "aud=1:keyint=60";
    const Clip& clip = GetClip(o);
    ASSERT_EQ(clip.units.size(), 16u);
    ASSERT_EQ(Setup(0, 320, 240), 1);
    auto send = [&](size_t f) {
        for (const Bytes& p : gameserver::PacketizeFrame(static_cast<uint16_t>(f + 1), 0, 0, clip.units[f]))
            Receive(QV_PACKET_VIDEO, p);
    };
    // The key frame first: the largest packets and frame of the clip.
    for (size_t f = 0; f < 4; ++f)
        send(f);
    ASSERT_EQ(display.Count(), 4u);
    uint64_t charged = 0;
    {
        QVMemoryBudgetScope budget(uint64_t(1) << 40);
        for (size_t f = 4; f < 16; ++f)
            send(f);
        charged = budget.Charged();
    }
    ASSERT_EQ(display.Count(), 16u);
    EXPECT_EQ(charged, 0u) << "bytes of buffer memory taken by 12 frames of steady streaming";
    const std::vector<CopyingDisplay::Picture> pictures = display.Pictures();
    for (size_t f = 0; f < pictures.size(); ++f) {
        double mean = 0;
        EXPECT_LE(MaxDifference(pictures[f].rgba, clip.reference[f], &mean), 12) << "frame " << f + 1;
    }
}

TEST_F(VideoReceive, FrameNumberWrap) {
    const Clip& clip = GetClip(SmallClip());
    ASSERT_EQ(clip.units.size(), 12u);
    ASSERT_EQ(Setup(0, 320, 240), 1);
    // A new stream far up the numbers is taken (its first frames are not
    // "already supplied"), and counts nothing lost.
    SendAll(65534, clip.units[0]);
    SendAll(65535, clip.units[1]);
    SendAll(1, clip.units[2]);
    EXPECT_EQ(log.Count("Packet from already supplied frame delivered"), 0);
    EXPECT_EQ(log.Count("Video frame number wrap. Was 65535 now 1", "IMPORTANT"), 1);
    EXPECT_EQ(client.GetPacketsLost(), 0u);
    SendAll(2, clip.units[3]);
    // Across the wrap: 65535 -> 3 skips 1 and 2; here 2 -> 5 skips 3 and 4.
    SendAll(5, clip.units[4]);
    EXPECT_EQ(client.GetPacketsLost(), 10u);
    ASSERT_EQ(display.Count(), 5u);
    EXPECT_EQ(display.Pictures()[2].frame, 1);

    // A skip across the wrap itself: 65533 -> 2 misses 65534, 65535 and 1.
    TestClient other;
    CopyingDisplay otherDisplay;
    other.SetVideoTarget(&otherDisplay);
    FakeConnection* c = new FakeConnection;
    c->m_bRetry = false;
    tEngineConnectInfo t;
    t.m_pConnection = c;
    t.m_uEntityType = QV_ENTITY_SERVER;
    other.AddConnection(&t);
    const Bytes setup = gameserver::EncodeVideoSetup(0, 320, 240, 0.0f, Method(320, 240));
    tQVNetHeader h = Header(QV_PACKET_VIDEO_SETUP, setup.size());
    ASSERT_EQ(other.ProcessReceivePacket(c, &h, setup.data(), 0), 1);
    for (uint16_t frame : {uint16_t(65533), uint16_t(2)})
        for (const Bytes& p : Packets(frame, clip.units[frame == 2 ? 1 : 0], 3)) {
            tQVNetHeader ph = Header(QV_PACKET_VIDEO, p.size());
            other.ProcessReceivePacket(c, &ph, p.data(), 0);
        }
    EXPECT_EQ(other.GetPacketsLost(), 15u);
    EXPECT_EQ(otherDisplay.Count(), 2u);
    other.SetVideoTarget(nullptr);
}

TEST_F(VideoReceive, EarlyPacketsAreDecodedAfterTheSetup) {
    const Clip& clip = GetClip(SmallClip());
    ASSERT_EQ(clip.units.size(), 12u);
    SendAll(1, clip.units[0]);
    SendAll(2, clip.units[1]);
    EXPECT_EQ(log.Count("Video data arrived, but no video setup"), 6);
    EXPECT_EQ(display.Count(), 0u);
    ASSERT_EQ(Setup(0, 320, 240), 1);
    ASSERT_EQ(display.Count(), 2u);
    EXPECT_EQ(display.Pictures()[0].frame, 1);
    EXPECT_EQ(display.Pictures()[1].frame, 2);
    // The store is empty now: a second setup replays nothing.
    ASSERT_EQ(Setup(0, 320, 240), 1);
    EXPECT_EQ(display.Count(), 2u);
}

TEST_F(VideoReceive, SetupSizeIsCheckedBeforeAnythingIsMade) {
    struct Case {
        int16_t w, h;
        bool ok;
    } cases[] = {{0, 240, false},    {320, 0, false},  {-320, 240, false}, {4097, 240, false},
                 {320, 5000, false}, {4096, 16, true}, {1, 1, true}};
    for (const Case& c : cases) {
        const size_t coders = client.GetCoderCount();
        const Bytes setup = gameserver::EncodeVideoSetup(0, c.w, c.h, 0.0f, Method(320, 240));
        EXPECT_EQ(Receive(QV_PACKET_VIDEO_SETUP, setup), c.ok ? 1 : 0) << c.w << "x" << c.h;
        if (!c.ok)
            EXPECT_EQ(client.GetCoderCount(), coders) << c.w << "x" << c.h;
        else
            EXPECT_EQ(display.GetWidth(), static_cast<unsigned>(c.w));
    }
    EXPECT_EQ(log.Count("ProcessReceiveVideoSetupPacket : Bad frame size", "ERROR"), 5);
}

TEST_F(VideoReceive, EachStreamIsFlushedToItsOwnCoder) {
    const Clip& clip = GetClip(SmallClip());
    ASSERT_EQ(clip.units.size(), 12u);
    ASSERT_EQ(Setup(0, 320, 240), 1);
    // Another method, so the two streams do not share one coder.
    ASSERT_EQ(Setup(1, 320, 240, "[I:[320,240,1,3]][HD:second]"), 1);
    CCoderInfo* first = client.FindVideoConnectionCoderInfo(server, 0);
    CCoderInfo* second = client.FindVideoConnectionCoderInfo(server, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // A complete frame of stream 1 is decoded at once, though stream 0's
    // coder comes first on the connection.
    SendAll(1, clip.units[0], 3, 1);
    EXPECT_EQ(display.Count(), 1u);
    EXPECT_EQ(second->m_uBufferedFrame, 1);
    EXPECT_FALSE(first->m_bFrameSubmitted);
}

// End to end on loopback: the client connects to the test server, moves to
// RTP, and gets a 1280x720 stream over TCP and then over RTP, with packets
// reordered, duplicated and lost on the way.
class VideoLoopback : public ::testing::Test {
protected:
    static constexpr int kLocalPortOffset = 2; // the client binds the server's port plus this
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetVideoTarget(&display);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        if (HasFailure() || IsSkipped())
            for (const std::string& l : log.Lines())
                if (l.find(" NONE : ") == std::string::npos)
                    std::cerr << l << "\n";
        client.StopThread();
        client.SetVideoTarget(nullptr);
        session.Stop();
        server.Stop();
    }
    std::vector<gameserver::FrameReport> FrameReports() {
        std::vector<gameserver::FrameReport> reports;
        for (const auto& r : session.RTPPackets()) {
            auto frame = r.Stream();
            if (frame && frame->type == gameserver::kPacketFrameReport)
                if (auto report = gameserver::DecodeFrameReport(frame->payload))
                    reports.push_back(*report);
        }
        return reports;
    }

    CaptureLog log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    CopyingDisplay display;
    TestClient client;
};

// Frames 1..8 whole; 9 reversed with a duplicate; 10 loses its last packet;
// 11 is skipped; 12..16 whole. Key frames are 1, 5, 9 and 13.
void StreamClip(gameserver::VideoStreamer& streamer, const Clip& clip, gameserver::VideoTransport transport) {
    streamer.SetTransport(transport);
    for (uint16_t f = 1; f <= 8; ++f)
        ASSERT_TRUE(streamer.SendFrame(f, clip.units[f - 1]));
    std::vector<size_t> reversed;
    const size_t n9 = gameserver::PacketizeFrame(9, 0, 0, clip.units[8]).size();
    for (size_t i = n9; i-- > 0;)
        reversed.push_back(i);
    reversed.push_back(0);
    ASSERT_TRUE(streamer.SendFrame(9, clip.units[8], reversed));
    const size_t n10 = gameserver::PacketizeFrame(10, 0, 0, clip.units[9]).size();
    ASSERT_GE(n10, 2u);
    std::vector<size_t> lossy;
    for (size_t i = 0; i + 1 < n10; ++i)
        lossy.push_back(i);
    ASSERT_TRUE(streamer.SendFrame(10, clip.units[9], lossy));
    for (uint16_t f = 12; f <= 16; ++f)
        ASSERT_TRUE(streamer.SendFrame(f, clip.units[f - 1]));
}

ClipOptions HDClip() {
    ClipOptions o;
    o.width = 1280;
    o.height = 720;
    o.frames = 16;
    o.x264Params = "aud=1:keyint=4";
    return o;
}

void CheckPictures(CopyingDisplay& display, CQVEngineClient& client, const Clip& clip) {
    ASSERT_TRUE(WaitFor([&] { return display.NewestFrame() == 16; }, 8000)) << "pictures: " << display.Count();
    // Lost: 1 packet of frame 10, 5 for the skipped frame 11.
    EXPECT_EQ(client.GetPacketsLost(), 6u);
    std::vector<int> shown;
    const auto pictures = display.Pictures();
    for (const auto& p : pictures) {
        if (p.type == FRAME_TYPE_DISCONNECTED)
            continue;
        shown.push_back(p.frame);
        ASSERT_GE(p.frame, 1);
        ASSERT_LE(p.frame, 16);
        // 10 came truncated and 12 refers to the skipped 11; 13 recovers.
        if (p.frame == 10 || p.frame == 12)
            continue;
        double mean = 0;
        const int max = MaxDifference(p.rgba, clip.reference[static_cast<size_t>(p.frame - 1)], &mean);
        EXPECT_LE(max, 12) << "frame " << p.frame << " mean " << mean;
        EXPECT_LT(mean, 1.5) << "frame " << p.frame;
    }
    for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16})
        EXPECT_NE(std::find(shown.begin(), shown.end(), f), shown.end()) << "frame " << f << " shown";
}

TEST_F(VideoLoopback, HDStreamOverTCPWithLossReorderAndDuplicates) {
    const Clip& clip = GetClip(HDClip());
    ASSERT_EQ(clip.units.size(), 16u);
    ASSERT_EQ(clip.reference.size(), 16u);
    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(std::chrono::milliseconds(3000)));
    gameserver::VideoStreamer streamer(session);
    ASSERT_TRUE(streamer.SendSetup(0, 1280, 720, Method(1280, 720)));
    StreamClip(streamer, clip, gameserver::VideoTransport::TCP);
    CheckPictures(display, client, clip);
    // Efficiency: nothing was displayed (no draw loop here), so the closed
    // second in which frames reached the decoder scores 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_FLOAT_EQ(client.GetVideoEfficiencyStats().Get(STATS_LAST), 0.0f);
}

TEST_F(VideoLoopback, HDStreamOverRTPWithFrameReports) {
    const Clip& clip = GetClip(HDClip());
    ASSERT_EQ(clip.units.size(), 16u);
    ASSERT_EQ(clip.reference.size(), 16u);
    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(std::chrono::milliseconds(3000)));
    ASSERT_TRUE(WaitFor([&] { return session.ClientAddressKnown(); }, 3000))
        << "the client did not open its RTP session: no packet reached the server's RTP port";
    gameserver::VideoStreamer streamer(session);
    ASSERT_TRUE(streamer.SendSetup(0, 1280, 720, Method(1280, 720)));
    StreamClip(streamer, clip, gameserver::VideoTransport::RTP);
    CheckPictures(display, client, clip);
    EXPECT_EQ(client.GetConnectionType(), CONNECTION_PROTOCOL_RTP);
    // The newest frame report says frame 16 decoded.
    ASSERT_TRUE(WaitFor(
        [&] {
            auto reports = FrameReports();
            return !reports.empty() && reports.back().frame == 16;
        },
        3000))
        << "frame reports: " << FrameReports().size();
    EXPECT_EQ(FrameReports().back().history & 1u, 1u);
}

// The display steps from the native client and the draw loop: the input-lag
// loop through the reporting target, the lag windows, the sync review.
TEST(ClientFrameTiming, BufferSwapClosesTheInputLagLoop) {
    CaptureLog log;
    CQVReportingBase reporting(nullptr);
    TestClient client;
    client.SetReportingTarget(&reporting);
    reporting.ReportReceivedInputIndexes(5, {100, 101});
    client.GetInputTimingTracker().recordEventTime(100, MESSAGE_GENERATED, 1000);

    EXPECT_TRUE(client.RecordFrameEventTime(5, FIRST_PACKET_ARRIVAL, 900));
    EXPECT_TRUE(client.RecordFrameEventTime(5, FRAME_SET_TO_VIDEO_TARGET, 950));
    EXPECT_TRUE(client.RecordFrameEventTime(5, FRAME_SET_TO_TEXTURE, 970));
    EXPECT_EQ(log.Count("Frame 5 : Too large a pause between FRAME_SET_TO_TEXTURE and FRAME_SET_TO_VIDEO_TARGET (20ms)",
                        "TRACE"),
              1);
    EXPECT_TRUE(client.RecordFrameEventTime(5, GL_DRAW_BEGIN, 1010));
    EXPECT_TRUE(client.RecordFrameEventTime(5, GL_BUFFER_SWAP, 1020));
    // Input 100: 20 ms from its message; 101 has no earlier step: 30000.
    EXPECT_FLOAT_EQ(client.GetInputLag(STATS_MIN), 20.0f);
    EXPECT_FLOAT_EQ(client.GetInputLag(STATS_MAX), 30000.0f);
    EXPECT_FLOAT_EQ(client.GetVideoLag(STATS_LAST), 120.0f);
    EXPECT_FLOAT_EQ(client.GetFrameBurstiness(STATS_LAST), 0.0f);
    std::set<uint16_t> left;
    reporting.ReadInputIndexes(5, left);
    EXPECT_TRUE(left.empty()) << "the frame's inputs are cleared once shown";
    // The frame is old now: a second swap is not recorded.
    EXPECT_FALSE(client.RecordFrameEventTime(5, GL_BUFFER_SWAP, 1030));
    EXPECT_EQ(client.GetVideoLag(STATS_LAST), 120.0f);
    client.SetReportingTarget(nullptr);
}

TEST(ClientFrameTiming, SyncReviewEveryFifthCallAndNotWithoutADisplayRate) {
    TestClient client;
    for (uint16_t f = 1; f <= 5; ++f) {
        client.RecordFrameEventTime(f, FIRST_PACKET_ARRIVAL, 1000u * f);
        client.RecordFrameEventTime(f, GL_DRAW_BEGIN, 1000u * f + 5);
        client.RecordFrameEventTime(f, GL_BUFFER_SWAP, 1000u * f + 11); // draw-to-swap 6 ms
    }
    // At 60 Hz the period is 16 ms: a bottom of 6 moves the offset up by one,
    // on one call in five.
    int moved = 0;
    for (int i = 0; i < 5; ++i)
        moved += client.ReviewSyncTimings(7) == 8 ? 1 : 0;
    EXPECT_EQ(moved, 1);
    client.GetVideoEfficiencyStats().SetDisplayFrameRate(0.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.ReviewSyncTimings(7), 7u) << "call " << i;
}

// Whether UDP port and port + 1 on 127.0.0.1 can be bound now.
bool UdpPairFree(uint16_t port) {
    bool free = true;
    for (int k = 0; k < 2 && free; ++k) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port + k));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (fd >= 0)
            close(fd);
    }
    return free;
}

// A video packet in a datagram from the server: 12-byte RTP header, then the
// 6-byte net header and the A/V header. False for anything else.
bool VideoPacketOf(const uint8_t* d, size_t len, uint16_t* frame, unsigned* sequence, unsigned* count) {
    if (len < 12 + 6 + 8)
        return false;
    const uint8_t* p = d + 12;
    const uint32_t size = p[2] | (p[3] << 8) | (p[4] << 16) | (static_cast<uint32_t>(p[5]) << 24);
    if ((p[0] | (p[1] << 8)) != QV_PACKET_VIDEO || size != len - 18)
        return false;
    *frame = static_cast<uint16_t>(p[6] | (p[7] << 8));
    const unsigned flags = p[10] | (p[11] << 8);
    *sequence = flags >> 9;
    *count = p[12] | (p[13] << 8);
    return true;
}

TEST_F(VideoLoopback, RTPThroughALossyProxyAcrossTheFrameNumberWrap) {
    ClipOptions o;
    o.frames = 16;
    o.x264Params = "aud=1:keyint=4";
    const Clip& clip = GetClip(o);
    ASSERT_EQ(clip.units.size(), 16u);
    ASSERT_EQ(clip.reference.size(), 16u);
    // Frame i of the clip goes out as number 65529 + i: 65535 is i = 6,
    // then 1, 2, ...
    auto number = [](size_t i) { return static_cast<uint16_t>(i < 7 ? 65529 + i : i - 6); };

    // The server names the proxy's port; the client binds it plus the offset.
    std::unique_ptr<vltest::UdpProxy> proxy;
    for (int attempt = 0; attempt < 50 && !proxy; ++attempt) {
        const uint16_t p = static_cast<uint16_t>(gameserver::FindFreeLoopbackPort() & ~1u);
        if (p < 1024 || p > 65000 || !UdpPairFree(static_cast<uint16_t>(p + kLocalPortOffset)))
            continue;
        auto candidate = std::make_unique<vltest::UdpProxy>(p, session.RTPPort());
        if (candidate->Start())
            proxy = std::move(candidate);
    }
    ASSERT_TRUE(proxy) << "no proxy port with a free client pair";
    session.SetAnnouncedRTPPort(proxy->Port());
    // Towards the client: frame i = 3 has its first packet held back (sent
    // after the next), i = 5 its second packet twice, frame 1 (i = 7, just
    // after the wrap) loses its last packet and frame 3 (i = 9) is lost whole.
    proxy->SetPolicy([&](vltest::UdpDirection dir, uint64_t, const uint8_t* d, size_t len) {
        uint16_t frame;
        unsigned sequence, count;
        if (dir != vltest::UdpDirection::ToClient || !VideoPacketOf(d, len, &frame, &sequence, &count))
            return vltest::UdpAction::Forward;
        if (frame == number(3) && sequence == 0)
            return vltest::UdpAction::Hold;
        if (frame == number(5) && sequence == 1)
            return vltest::UdpAction::Duplicate;
        if (frame == number(7) && sequence + 1 == count)
            return vltest::UdpAction::Drop;
        if (frame == number(9))
            return vltest::UdpAction::Drop;
        return vltest::UdpAction::Forward;
    });

    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(std::chrono::milliseconds(3000)));
    ASSERT_TRUE(WaitFor([&] { return session.ClientAddressKnown(); }, 3000))
        << "the client did not open its RTP session: no packet reached the server's RTP port";
    // The application's draw loop: each new picture is drawn and swapped as
    // soon as it is there, so the seconds in which frames reach the decoder
    // are the seconds in which they are shown, however slow the build.
    std::atomic<bool> stopDrawing{false};
    std::thread drawer([&] {
        size_t drawn = 0;
        for (int i = 0; i < 10000 && !stopDrawing.load(); ++i) {
            for (const auto& [type, number] : display.FramesFrom(drawn)) {
                ++drawn;
                if (type == FRAME_TYPE_DISCONNECTED)
                    continue;
                const uint16_t frame = static_cast<uint16_t>(number);
                const uint32_t now = OSA_ReadAccurateMillisecondTimer();
                client.RecordFrameEventTime(frame, GL_DRAW_BEGIN, now);
                client.RecordFrameEventTime(frame, GL_BUFFER_SWAP, now);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct JoinAtExit {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~JoinAtExit() {
            stop = true;
            thread.join();
        }
    } joinDrawer{stopDrawing, drawer};

    gameserver::VideoStreamer streamer(session, gameserver::VideoTransport::RTP);
    ASSERT_TRUE(streamer.SendSetup(0, 320, 240, Method(320, 240)));
    for (size_t i = 0; i < clip.units.size(); ++i) {
        // Small packets, so each frame has several.
        for (const Bytes& p :
             gameserver::PacketizeFrame(number(i), static_cast<uint16_t>(i * 33), 0, clip.units[i], 400))
            ASSERT_TRUE(streamer.SendPacket(p));
    }
    ASSERT_TRUE(WaitFor([&] { return display.NewestFrame() == number(15); }, 5000)) << "pictures: " << display.Count();

    EXPECT_EQ(client.GetPacketsLost(), 6u) << "one packet of frame 1, five for frame 3";
    EXPECT_GE(proxy->Stats().duplicated[1], 1u);
    EXPECT_GE(proxy->Stats().held[1], 1u);
    std::map<int, const CopyingDisplay::Picture*> byFrame;
    const auto pictures = display.Pictures();
    for (const auto& p : pictures)
        if (p.type != FRAME_TYPE_DISCONNECTED)
            byFrame[p.frame] = &p;
    // Whole frames match the reference; 7 came truncated, 9 was lost and 10,
    // 11 refer to it; the key frame 12 recovers the stream.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 8, 12, 13, 14, 15}) {
        auto it = byFrame.find(number(i));
        ASSERT_NE(it, byFrame.end()) << "frame " << number(i) << " (clip picture " << i << ") shown";
        double mean = 0;
        EXPECT_LE(MaxDifference(it->second->rgba, clip.reference[i], &mean), 12) << "clip picture " << i;
        EXPECT_LT(mean, 1.5) << "clip picture " << i;
    }
    EXPECT_EQ(log.Count("Video frame number wrap. Was 65535 now 1", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("Packet from already supplied frame delivered"), 0);

    // Frame reports: the newest is for the last frame; frame 1 (7 back from
    // frame 8 when that was reported) was bad.
    ASSERT_TRUE(WaitFor(
        [&] {
            auto reports = FrameReports();
            return !reports.empty() && reports.back().frame == number(15);
        },
        3000))
        << "frame reports: " << FrameReports().size();

    // A closed second with frames given and shown scores above 0.
    EXPECT_TRUE(WaitFor([&] { return client.GetVideoEfficiencyStats().Get(STATS_MAX) > 0.0f; }, 5000))
        << "best second's efficiency " << client.GetVideoEfficiencyStats().Get(STATS_MAX);
    proxy->Stop();
}

// The RTP thread's hand-over: each video packet is queued as a command with
// its A/V header and coded bytes, and the engine thread decodes it like a
// packet from TCP. A packet shorter than its A/V header is refused.
TEST_F(VideoReceive, RTPHandOverQueuesPacketsForTheEngineThread) {
    const Clip& clip = GetClip(SmallClip());
    ASSERT_EQ(clip.units.size(), 12u);
    ASSERT_EQ(clip.reference.size(), 12u);
    client.StartThread(); // the engine thread; the RTP session has no thread without a server
    Bytes setup = gameserver::EncodeVideoSetup(0, 320, 240, 0.0f, Method(320, 240));
    tQVNetHeader sh = Header(QV_PACKET_VIDEO_SETUP, setup.size());
    client.OnReceivePacket(server, &sh, setup.data());
    for (uint16_t f = 1; f <= 3; ++f) {
        for (const Bytes& p : Packets(f, clip.units[f - 1], 3)) {
            tQVPacketAVdataHeader av;
            ASSERT_TRUE(QVParseAVdataHeader(p.data(), p.size(), av));
            tQVNetHeader h = Header(QV_PACKET_VIDEO, p.size());
            EXPECT_TRUE(client.AddReceivedVideoPacket(server, &h, &av, p.data() + av.HeaderSize(), 0));
        }
    }
    ASSERT_TRUE(WaitFor([&] { return display.Count() == 3; }, 3000)) << "pictures: " << display.Count();
    EXPECT_EQ(display.Pictures()[2].frame, 3);
    double mean = 0;
    EXPECT_LE(MaxDifference(display.Pictures()[2].rgba, clip.reference[2], &mean), 12);

    tQVPacketAVdataHeader av;
    av.frameNumber = 4;
    av.flags = 0x0003; // a packet count announced: 8 header bytes
    tQVNetHeader shortHeader = Header(QV_PACKET_VIDEO, 6);
    const uint8_t none[1] = {0};
    EXPECT_FALSE(client.AddReceivedVideoPacket(server, &shortHeader, &av, none, 0));
    client.StopThread();
}

TEST_F(VideoReceive, EarlyStoreIsBoundedAndFirstPacketsStampTheirInputs) {
    CQVReportingBase reporting(nullptr);
    client.SetReportingTarget(&reporting);
    reporting.ReportReceivedInputIndexes(1, {40, 41});
    const Bytes packet = gameserver::PacketizeFrame(1, 0, 0, Bytes(16, 0))[0];
    for (size_t i = 0; i <= QV_MAX_EARLY_VIDEO_PACKETS; ++i)
        Receive(QV_PACKET_VIDEO, packet);
    EXPECT_EQ(log.Count("Video Decoder: early video store full (2048 packets), packet of frame 1 dropped", "WARNING"),
              1);
    EXPECT_EQ(client.GetPacketsReceived(), QV_MAX_EARLY_VIDEO_PACKETS + 1);

    // With a coder, the first packet of frame 1 stamps FRAME_RECEIVED on the
    // inputs the server said frame 1 consumed (the stored packets are all
    // duplicates of one sequence and decode as nothing).
    ASSERT_EQ(Setup(0, 320, 240), 1);
    EXPECT_NE(client.GetInputTimingTracker().getEventTime(40, FRAME_RECEIVED), 0u);
    EXPECT_NE(client.GetInputTimingTracker().getEventTime(41, FRAME_RECEIVED), 0u);
    EXPECT_EQ(client.GetInputTimingTracker().getEventTime(42, FRAME_RECEIVED), 0u);
    client.SetReportingTarget(nullptr);
}

} // namespace
