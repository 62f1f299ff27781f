// Recovery from packet loss, end to end on loopback: the test game server
// streams a 640x360 H.264 clip (baseline, no B-frames, an IDR with its
// parameter sets every 30 frames) over RTP for 20 s, losing, duplicating and
// reordering video packets at random from a seed, and keeps its own ledger
// of what left. The client is judged against that ledger: it must show every
// frame that was sent whole and whose chain back to the last IDR was whole,
// with ffmpeg's picture for it; count lost packets by its assembly rules;
// and name every damaged or missing frame as bad in its frame reports.
#include "EngineTestSupport.h"

#include "coder/DataBuffer.h"
#include "engine/QVEngineClient.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/ServerPackets.h"
#include "support/gameserver/VideoStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

constexpr int kWidth = 640, kHeight = 360;
constexpr int kClipFrames = 60; // two IDR periods, repeated from its first IDR
constexpr int kStreamFrames = 600; // 20 s at 30 frames a second
constexpr int kCleanTail = 3; // the last frames go whole, so nothing is left open
constexpr int kLocalPortOffset = 2;

struct Clip {
    std::vector<Bytes> units;
    std::vector<Bytes> reference; // ffmpeg's RGBA pictures
};

const Clip& RecoveryClip() {
    static const Clip clip = [] {
        Clip c;
        gameserver::ClipOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.frames = kClipFrames;
        o.profile = "baseline";
        o.x264Params = "aud=1:keyint=30:min-keyint=30:scenecut=0";
        Bytes stream;
        if (gameserver::MakeH264Clip(o, &stream)) {
            c.units = gameserver::SplitAccessUnits(stream);
            gameserver::ReferenceDecodeRGBA(stream, kWidth, kHeight, &c.reference);
        }
        return c;
    }();
    return clip;
}

size_t ClipIndex(int frame) { return static_cast<size_t>(frame - 1) % kClipFrames; }

// Compares each picture with the reference as it is shown (the engine reuses
// the buffer) and keeps the outcome per frame number. It samples every 8th
// pixel of every 8th row, four in each 16x16 macroblock, so a damaged block
// or a wrong picture shows while the engine thread keeps pace at 30 frames a
// second under the sanitizers too.
class CheckingDisplay : public CQVDisplayBase {
public:
    struct Shown {
        int count = 0;
        int maxDifference = 0;
        double meanDifference = 0;
    };
    explicit CheckingDisplay(const Clip& clip) : m_clip(clip) {}
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override {
        if (type == FRAME_TYPE_DISCONNECTED || picture == nullptr)
            return;
        const int frame = picture->GetFrameNumber();
        Shown s;
        const Bytes& want = m_clip.reference[ClipIndex(frame)];
        if (picture->GetDataSize() < want.size() || want.size() != static_cast<size_t>(kWidth) * kHeight * 4) {
            s.maxDifference = 256; // a short picture never matches
        } else {
            const uint8_t* got = picture->GetData();
            long sum = 0, samples = 0;
            for (int y = 4; y < kHeight; y += 8)
                for (int x = 4; x < kWidth; x += 8)
                    for (int c = 0; c < 4; ++c) {
                        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
                        const int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(want[i]));
                        s.maxDifference = std::max(s.maxDifference, d);
                        sum += d;
                        ++samples;
                    }
            s.meanDifference = static_cast<double>(sum) / static_cast<double>(samples);
        }
        std::lock_guard<std::mutex> g(m_mutex);
        Shown& kept = m_shown[frame];
        s.count = kept.count + 1;
        kept = s;
        m_newest = frame;
    }
    bool WasVideoReceived() override { return Newest() != 0; }
    std::map<int, Shown> ShownFrames() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_shown;
    }
    int Newest() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_newest;
    }

private:
    const Clip& m_clip;
    std::mutex m_mutex;
    std::map<int, Shown> m_shown;
    int m_newest = 0;
};

class TestClient : public ReapingEngine<CQVEngineClient> {};

struct RecoveryCase {
    const char* name;
    double loss;
    double frameLoss;
    double duplicate;
    double reorder;
    uint64_t seed;
};
// Printed by its name in test listings.
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class VideoRecovery : public ::testing::TestWithParam<RecoveryCase> {
protected:
    void SetUp() override {
        if (RecoveryClip().units.size() != static_cast<size_t>(kClipFrames) ||
            RecoveryClip().reference.size() != static_cast<size_t>(kClipFrames))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetVideoTarget(&display);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : log.Lines())
                if (l.find(" NONE : ") == std::string::npos)
                    std::cerr << l << "\n";
        client.StopThread();
        client.SetVideoTarget(nullptr);
        session.Stop();
        server.Stop();
    }

    // Frame number to decoded (true) or bad (false), from every frame report
    // the client sent: bit k of a report's history is the frame k before its
    // newest. Frames before the first report are not covered.
    std::map<int, bool> ReportedFrames() {
        std::vector<gameserver::FrameReport> reports;
        for (const auto& r : session.RTPPackets()) {
            auto frame = r.Stream();
            if (frame && frame->type == gameserver::kPacketFrameReport)
                if (auto report = gameserver::DecodeFrameReport(frame->payload))
                    reports.push_back(*report);
        }
        std::map<int, bool> status;
        firstReported = reports.empty() ? 0 : static_cast<int>(reports.front().frame);
        for (const gameserver::FrameReport& r : reports)
            for (int k = 0; k < 32 && static_cast<int>(r.frame) - k >= firstReported; ++k)
                status[static_cast<int>(r.frame) - k] = (r.history >> k) & 1u;
        return status;
    }

    CaptureLog log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    CheckingDisplay display{RecoveryClip()};
    TestClient client;
    int firstReported = 0;
};

TEST_P(VideoRecovery, EveryDecodableFrameIsShownAndEveryDamagedOneReported) {
    const RecoveryCase& c = GetParam();
    const Clip& clip = RecoveryClip();
    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    ASSERT_TRUE(WaitFor([&] { return session.ServerSideDone() && session.ClientAddressKnown(); }, 5000))
        << "the RTP hello handshake";
    gameserver::VideoStreamer streamer(session, gameserver::VideoTransport::RTP);
    ASSERT_TRUE(streamer.SendSetup(0, kWidth, kHeight,
                                   "[I:[" + std::to_string(kWidth) + "," + std::to_string(kHeight) + ",1,3]][HD]"));
    // The setup goes over TCP: the stream starts once the coder exists.
    ASSERT_TRUE(WaitFor([&] { return log.Count("AllocateCoder: Coder inserted at") >= 1; }, 3000));

    gameserver::ImpairmentOptions impairment;
    impairment.seed = c.seed;
    impairment.loss = c.loss;
    impairment.frameLoss = c.frameLoss;
    impairment.duplicate = c.duplicate;
    impairment.reorder = c.reorder;
    streamer.SetImpairment(impairment);
    auto due = std::chrono::steady_clock::now();
    for (int f = 1; f <= kStreamFrames; ++f) {
        if (f == kStreamFrames - kCleanTail + 1)
            streamer.ClearImpairment();
        ASSERT_TRUE(streamer.SendFrame(static_cast<uint16_t>(f), clip.units[ClipIndex(f)])) << "frame " << f;
        due += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(due);
    }
    ASSERT_TRUE(streamer.FlushLateDuplicates());

    // Every packet that left reaches the client (loopback drops nothing
    // unless the client stops reading), and the last frame is shown.
    const size_t sent = streamer.PacketsSent();
    EXPECT_TRUE(WaitFor([&] { return client.GetPacketsReceived() >= sent; }, 30000))
        << "received " << client.GetPacketsReceived() << " of " << sent << " packets sent";
    ASSERT_TRUE(WaitFor([&] { return display.Newest() == kStreamFrames; }, 30000))
        << "newest frame shown " << display.Newest() << ", want " << kStreamFrames;
    EXPECT_EQ(client.GetPacketsReceived(), sent);

    const gameserver::SentFrameLedger& ledger = streamer.Ledger();
    ASSERT_EQ(ledger.Frames().size(), static_cast<size_t>(kStreamFrames));
    const size_t decodable = ledger.DecodableCount();
    std::cout << c.name << ": " << kStreamFrames << " frames, " << decodable << " decodable, " << ledger.DamagedCount()
              << " damaged, " << ledger.LostCount() << " lost whole; " << sent << " packets sent" << std::endl;
    ASSERT_GT(decodable, 0u);
    ASSERT_GT(ledger.DamagedCount(), 0u) << "the seed damages some frames";
    ASSERT_GT(ledger.LostCount(), 0u) << "and loses some whole";

    // Every decodable frame was shown, as ffmpeg decodes it.
    const std::map<int, CheckingDisplay::Shown> shown = display.ShownFrames();
    std::vector<int> missing, wrong;
    for (const gameserver::SentFrame& f : ledger.Frames()) {
        if (!f.decodable)
            continue;
        auto it = shown.find(f.frame);
        if (it == shown.end())
            missing.push_back(f.frame);
        else if (it->second.maxDifference > 12 || it->second.meanDifference >= 1.5)
            wrong.push_back(f.frame);
    }
    auto list = [](const std::vector<int>& v) {
        std::ostringstream s;
        for (size_t i = 0; i < v.size() && i < 20; ++i)
            s << (i ? ", " : "") << v[i];
        return s.str();
    };
    EXPECT_TRUE(missing.empty()) << missing.size() << " decodable frames not shown: " << list(missing);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " decodable frames unlike the reference: " << list(wrong);
    EXPECT_GE(shown.size(), decodable) << "frames shown, frames the server calls decodable";
    EXPECT_GE(client.GetFramesDecoded(), decodable);
    for (const auto& s : shown)
        EXPECT_EQ(s.second.count, 1) << "frame " << s.first << " shown more than once";

    // Lost packets: the missing packets of each damaged frame, 5 for each
    // frame lost whole.
    EXPECT_EQ(client.GetPacketsLost(), ledger.ExpectedLostPackets());

    // Frame reports: each damaged or lost frame is named bad, each decodable
    // one good; the newest report covers the last frame.
    ASSERT_TRUE(WaitFor([&] { return ReportedFrames().count(kStreamFrames) == 1; }, 3000))
        << "a frame report for the last frame";
    const std::map<int, bool> reported = ReportedFrames();
    std::vector<int> unreported, misreported;
    for (const gameserver::SentFrame& f : ledger.Frames()) {
        if (f.frame < firstReported)
            continue;
        auto it = reported.find(f.frame);
        if (it == reported.end()) {
            unreported.push_back(f.frame);
            continue;
        }
        if ((f.Damaged() || f.Lost()) && it->second)
            misreported.push_back(f.frame);
        if (f.decodable && !it->second)
            misreported.push_back(f.frame);
    }
    EXPECT_TRUE(unreported.empty()) << unreported.size() << " frames in no report: " << list(unreported);
    EXPECT_TRUE(misreported.empty()) << misreported.size() << " frames reported wrongly: " << list(misreported);
}

INSTANTIATE_TEST_SUITE_P(RandomLoss, VideoRecovery,
                         ::testing::Values(RecoveryCase{"loss_1_percent", 0.01, 0.005, 0.01, 0.02, 17},
                                           RecoveryCase{"loss_5_percent", 0.05, 0.01, 0.02, 0.05, 1705}),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
