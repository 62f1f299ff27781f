// Statistics and the diagnostics JSON of a live session: the test game
// server streams H.264 video and custom-mode audio over TCP or RTP while a
// draw loop of the test reports buffer swaps and a metrics thread reads the
// diagnostics text; the record's figures are checked against what the
// server sent.
#include "EngineTestSupport.h"

#include "engine/QVEngineClient.h"
#include "engine/QVFrameTiming.h"
#include "engine/QVReportingBase.h"
#include "osa/OSAClock.h"
#include "support/gameserver/AudioStream.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"
#include "support/targets/RecordingTargets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

constexpr int kLocalPortOffset = 2; // the client binds the server's port plus this
constexpr int kFrames = 45;
constexpr int kFrameIntervalMs = 33;
constexpr int kAudioPerFrame = 3; // 10 ms packets at 48 kHz per 33 ms of video

// Remembers the newest decoded picture's frame number.
class NewestFrameDisplay : public CQVDisplayBase {
public:
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override {
        if (type == FRAME_TYPE_DISCONNECTED || !picture)
            return;
        m_newest.store(picture->GetFrameNumber());
        ++m_pictures;
    }
    bool WasVideoReceived() override { return m_pictures.load() > 0; }
    int Newest() const { return m_newest.load(); }
    int Pictures() const { return m_pictures.load(); }

private:
    std::atomic<int> m_newest{0};
    std::atomic<int> m_pictures{0};
};

// The client engine; connections it still lists once it is done with them
// (while DisconnectConnection neither deletes the connection nor erases its
// record) are closed and deleted here, so the tests do not leak.
class TestClient : public enginetest::ReapingEngine<CQVEngineClient> {
public:
};

float Number(const nlohmann::ordered_json& record, const char* key) {
    const std::string text = record.value(key, std::string("nan"));
    return std::strtof(text.c_str(), nullptr);
}

class DiagnosticsSession : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetRTPLocalPortOffset(kLocalPortOffset);
        client.SetVideoTarget(&display);
        client.SetAudioTarget(&audio);
        client.SetReportingTarget(&reporting);

        gameserver::ClipOptions o;
        o.frames = kFrames;
        o.x264Params = "aud=1:keyint=15";
        gameserver::Bytes annexB;
        if (!gameserver::MakeH264Clip(o, &annexB))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        units = gameserver::SplitAccessUnits(annexB);
        ASSERT_EQ(units.size(), static_cast<size_t>(kFrames));
        ASSERT_TRUE(audioStream.Encoder().Ok());
        audioPackets = audioStream.Encoder().EncodeAll(std::vector<int16_t>(480 * 2 * kAudioPerFrame * kFrames, 1000));
        ASSERT_EQ(audioPackets.size(), static_cast<size_t>(kAudioPerFrame * kFrames));
    }
    void TearDown() override {
        StopThreads();
        EndClient(client, log);
        session.Stop();
        server.Stop();
    }

    void Connect() {
        ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
        ASSERT_TRUE(session.WaitForPingReplies(1, milliseconds(3000))) << "the client's first ping";
    }
    bool RTPReady() {
        return WaitFor([&] { return session.ServerSideDone() && session.ClientAddressKnown(); }, 3000);
    }

    // The application's draw loop (a swap every 16 ms, of the newest picture)
    // and its metrics thread (the overlay text every 100 ms), both bounded.
    void StartThreads() {
        drawer = std::thread([this] {
            for (int i = 0; i < 1000 && !stop.load(); ++i) {
                const uint32_t now = OSA_ReadAccurateMillisecondTimer();
                const uint16_t frame = static_cast<uint16_t>(display.Newest());
                client.RecordFrameEventTime(frame, GL_DRAW_BEGIN, now);
                client.RecordFrameEventTime(frame, GL_BUFFER_SWAP, now);
                std::this_thread::sleep_for(milliseconds(16));
            }
        });
        metrics = std::thread([this] {
            for (int i = 0; i < 200 && !stop.load(); ++i) {
                const std::string text =
                    client.DiagCreateString("%AVGPING% %BANDWIDTHIN% %AVGVIDFPS% %CONNECTIONHEALTH%", true);
                if (!text.empty())
                    ++overlayTexts;
                std::this_thread::sleep_for(milliseconds(100));
            }
        });
    }
    void StopThreads() {
        stop = true;
        if (drawer.joinable())
            drawer.join();
        if (metrics.joinable())
            metrics.join();
    }

    // Streams the clip at its frame rate with three audio packets per frame;
    // the last packet of dropFrame (a key frame) is left out when the frame
    // has more than one. Returns the packets lost that way.
    size_t Stream(gameserver::VideoTransport transport, int dropFrame) {
        gameserver::VideoStreamer streamer(session, transport);
        const bool overRTP = transport == gameserver::VideoTransport::RTP;
        EXPECT_TRUE(streamer.SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));
        EXPECT_TRUE(audioStream.SendSetup());
        // The setups go over TCP: the stream starts once both coders exist,
        // so no RTP packet can overtake its setup.
        EXPECT_TRUE(WaitFor([&] { return log.Count("AllocateCoder: Coder inserted at") >= 2; }, 3000))
            << "coders for the setups";
        size_t dropped = 0;
        for (int f = 1; f <= kFrames; ++f) {
            const gameserver::Bytes& unit = units[static_cast<size_t>(f - 1)];
            std::vector<size_t> order;
            const size_t n = gameserver::PacketizeFrame(static_cast<uint16_t>(f), 0, 0, unit).size();
            for (size_t i = 0; i < n; ++i)
                order.push_back(i);
            if (f == dropFrame && n > 1) {
                order.pop_back();
                dropped = 1;
            }
            for (size_t i : order)
                videoBytes += i + 1 < n ? gameserver::kMaxVideoChunk : unit.size() - i * gameserver::kMaxVideoChunk;
            EXPECT_TRUE(streamer.SendFrame(static_cast<uint16_t>(f), unit, order));
            const auto first = audioPackets.begin() + (f - 1) * kAudioPerFrame;
            std::vector<gameserver::Bytes> batch(first, first + kAudioPerFrame);
            EXPECT_TRUE(audioStream.SendPackets(batch, overRTP));
            std::this_thread::sleep_for(milliseconds(kFrameIntervalMs));
        }
        videoPacketsSent = streamer.PacketsSent();
        return dropped;
    }

    void WaitForEverything() {
        ASSERT_TRUE(WaitFor([&] { return display.Newest() == kFrames; }, 8000))
            << "newest picture " << display.Newest();
        ASSERT_TRUE(WaitFor([&] { return audio.Buffers() == static_cast<int>(audioPackets.size()); }, 5000))
            << audio.Buffers() << " of " << audioPackets.size() << " audio buffers";
        // The last picture has been swapped by the draw loop.
        std::this_thread::sleep_for(milliseconds(60));
    }

    // What every record must satisfy while the session streams.
    void CheckRecord(const nlohmann::ordered_json& r, size_t lost, bool overRTP) {
        const size_t received = videoPacketsSent + audioPackets.size() + 1; // and the audio setup
        EXPECT_EQ(r.value("PacketsReceived", std::string()), std::to_string(received)) << r.dump();
        EXPECT_EQ(r.value("PacketsLost", std::string()), std::to_string(lost));
        EXPECT_EQ(r.value("ConnectionType", std::string()), overRTP ? "1" : "0");
        EXPECT_EQ(r.value("AudBytesIn", std::string()), std::to_string(audioPackets.size() * 120))
            << "every coded audio byte reached the audio coder";
        const float vidBytes = Number(r, "VidBytesIn");
        EXPECT_GT(vidBytes, 0.9f * static_cast<float>(videoBytes)) << "of " << videoBytes << " coded bytes sent";
        EXPECT_LE(vidBytes, static_cast<float>(videoBytes));

        // Loopback round trips: well under a frame.
        const float pingMin = Number(r, "PingMin"), pingAvg = Number(r, "PingAverage"), pingMax = Number(r, "PingMax");
        EXPECT_GE(pingMin, 0.0f);
        EXPECT_LE(pingMin, pingAvg);
        EXPECT_LE(pingAvg, pingMax);
        EXPECT_LT(pingMax, 200.0f);

        // Bandwidth: the last whole second of traffic against the stream's
        // mean rate (TCP bytes carry the 6-byte frame headers too).
        const float mbps = Number(r, "BandwidthIn");
        const float meanBytesPerSecond =
            static_cast<float>(videoBytes + audioPackets.size() * 128) / (kFrames * kFrameIntervalMs / 1000.0f);
        EXPECT_GT(mbps * 131072.0f, 0.25f * meanBytesPerSecond) << r.value("BandwidthIn", std::string());
        EXPECT_LT(mbps * 131072.0f, 4.0f * meanBytesPerSecond) << r.value("BandwidthIn", std::string());

        // Frame rates: decoded at the clip's pace (30), displayed at the draw
        // loop's (60), with room below for a loaded machine.
        const float decodeFps = Number(r, "VidDecodeFPSAvg");
        EXPECT_GT(decodeFps, 5.0f);
        EXPECT_LT(decodeFps, 45.0f);
        EXPECT_LE(Number(r, "VidDecodeFPSMin"), decodeFps);
        EXPECT_GE(Number(r, "VidDecodeFPSMax"), decodeFps);
        const float displayFps = Number(r, "VidFPSAvg");
        EXPECT_GT(displayFps, 10.0f);
        EXPECT_LT(displayFps, 70.0f);
        const float audioFps = Number(r, "AudFPSAvg");
        EXPECT_GT(audioFps, 15.0f);
        EXPECT_LT(audioFps, 130.0f);
        EXPECT_EQ(r.value("AudFPSMin", std::string()), r.value("AudFPSAvg", std::string()));
        EXPECT_EQ(r.value("AudFPSMax", std::string()), r.value("AudFPSAvg", std::string()));

        // Every decoded frame was shown once; of the frames given to the
        // decoder, those that reached the display (the lost packet spoils
        // its frame and the frames that refer to it).
        const float efficiency = Number(r, "VidEfficiency");
        const float decoded = static_cast<float>(display.Pictures()) / static_cast<float>(kFrames);
        EXPECT_NEAR(Number(r, "VidDecodeEfficiency"), decoded, 0.011f) << display.Pictures() << " pictures";
        EXPECT_GT(efficiency, 0.25f * decoded);
        EXPECT_LE(efficiency, 1.0f);
        if (lost == 0) {
            EXPECT_EQ(r.value("VidDecodeEfficiency", std::string()), "1.00");
        }

        // Lags: from a frame's first packet to its swap, under a second.
        const float lagMin = Number(r, "VideoLagMin"), lagAvg = Number(r, "VideoLagAvg"),
                    lagMax = Number(r, "VideoLagMax");
        EXPECT_GE(lagMin, 0.0f);
        EXPECT_LE(lagMin, lagAvg);
        EXPECT_LE(lagAvg, lagMax);
        EXPECT_GT(lagMax, 0.0f);
        EXPECT_LT(lagMax, 1000.0f);
        EXPECT_GE(Number(r, "Burstiness"), 0.0f);

        // Health during a session is never 0; TCP takes one off Excellent.
        const int last = std::atoi(r.value("ConnectionLast", std::string()).c_str());
        EXPECT_GE(last, 1);
        EXPECT_LE(last, overRTP ? 4 : 3);
        EXPECT_LE(Number(r, "ConnectionMin"), Number(r, "ConnectionAvg"));
        EXPECT_LE(Number(r, "ConnectionAvg"), Number(r, "ConnectionMax"));
        EXPECT_GE(Number(r, "ConnectionMin"), 1.0f);
        // A loss of more than one packet in a thousand scores -3, so with a
        // loopback ping (4) and nothing better than RTP the rating is Poor.
        if (lost > 0 && 100.0f * lost / (received + lost) >= 0.1f) {
            EXPECT_EQ(last, 1) << "loss " << lost << " of " << received + lost;
        }
    }

    void RunSession(gameserver::VideoTransport transport) {
        const bool overRTP = transport == gameserver::VideoTransport::RTP;
        StartThreads();
        const size_t lost = Stream(transport, 16);
        ASSERT_NO_FATAL_FAILURE(WaitForEverything());

        // Read from this thread while the engine, draw and metrics threads run.
        const std::string first = client.DiagGetJSON();
        const nlohmann::ordered_json record = nlohmann::ordered_json::parse(first, nullptr, false);
        ASSERT_TRUE(record.is_object()) << first;
        ASSERT_EQ(record.size(), 33u) << first;
        CheckRecord(record, lost, overRTP);
        RecordProperty("record", first);
        EXPECT_EQ(client.DiagCreateString("%CONNECTIONTYPE%", true), overRTP ? "RTP" : "TCP");

        // The next record covers only the time since this one.
        const nlohmann::ordered_json second = nlohmann::ordered_json::parse(client.DiagGetJSON(), nullptr, false);
        ASSERT_TRUE(second.is_object());
        EXPECT_EQ(second.value("PacketsReceived", std::string()), "0");
        EXPECT_EQ(second.value("PacketsLost", std::string()), "0");
        EXPECT_EQ(second.value("VidDecodeEfficiency", std::string()), "0.00") << "nothing submitted since: 0, not NaN";
        StopThreads();
        EXPECT_GT(overlayTexts.load(), 5) << "the metrics thread's texts";
    }

    CaptureLog log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::AudioStreamer audioStream{session};
    NewestFrameDisplay display;
    vltargets::RecordingAudio audio;
    CQVReportingBase reporting{nullptr};
    TestClient client;

    std::vector<gameserver::Bytes> units;
    std::vector<gameserver::Bytes> audioPackets;
    size_t videoPacketsSent = 0;
    size_t videoBytes = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> overlayTexts{0};
    std::thread drawer;
    std::thread metrics;
};

// Setups replace the stream coders again and again (each old coder is
// released on the engine thread) while other threads read and reset the
// statistics that live in those coders.
TEST_F(DiagnosticsSession, ReadersNeverRaceCoderRelease) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::atomic<int> records{0};
    std::atomic<bool> bad{false};
    std::thread reader([&] {
        for (int i = 0; i < 400 && !stop.load(); ++i) {
            // Empty when the busy engine thread did not answer within the
            // call's bound (a slow build): no record, nothing to parse.
            const std::string json = client.DiagGetJSON();
            if (!json.empty()) {
                if (!nlohmann::ordered_json::parse(json, nullptr, false).is_object())
                    bad = true;
                ++records;
            }
            client.DiagCreateString("%AVGVIDBYTESIN% %MAXAUDBYTESIN% %ROLLAVGVIDSTAMPDELTA% %FRAMEGENFPS%", true);
            client.DiagGetCodecFPS();
        }
    });
    gameserver::VideoStreamer streamer(session);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(streamer.SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));
        ASSERT_TRUE(audioStream.SendSetup());
        ASSERT_TRUE(streamer.SendFrame(1, units[0]));
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(WaitFor([&] { return log.Count("AllocateCoder: Coder inserted at") >= 80; }, 5000))
        << log.Count("AllocateCoder: Coder inserted at") << " coders made";
    stop = true;
    reader.join();
    EXPECT_FALSE(bad.load()) << "a record did not parse";
    EXPECT_GT(records.load(), 0);
}

TEST_F(DiagnosticsSession, VideoAndAudioOverTCP) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(RunSession(gameserver::VideoTransport::TCP));
}

TEST_F(DiagnosticsSession, VideoAndAudioOverRTP) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(RTPReady()) << "the client did not finish the hello handshake or open its RTP session";
    ASSERT_NO_FATAL_FAILURE(RunSession(gameserver::VideoTransport::RTP));
}

} // namespace
