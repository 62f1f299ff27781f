// Audio end to end on loopback: the test game server codes a tone with the
// Opus custom-mode encoder and streams the audio setup and audio frames over
// TCP, and over RTP once the client's RTP session is up; the client engine
// decodes them through its coder and hands the PCM to the audio target.
// Frame numbers cross the 65535 wrap. One run interleaves the audio with an
// H.264 video stream, as a server sends them.
// One run plays through AudioOpenAL into OpenAL Soft's wave-file back end,
// and the file is matched against a reference decode of the packets sent.
#include "EngineTestSupport.h"

#include "engine/QVEngineClient.h"
#include "osa/AudioOpenAL.h"
#include "osa/QVAudioBase.h"
#include "support/common/TempDir.h"
#include "support/gameserver/AudioStream.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"
#include "support/targets/RecordingTargets.h"
#include "support/wavecheck/WaveCheck.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

using namespace enginetest;
using std::chrono::milliseconds;

constexpr int kLocalPortOffset = 2;

// Keeps every buffer's PCM and, when given an output, plays it there too:
// at once, or all together once `HoldUntil` buffers have come (packets that
// trickle in over the network would let the source run dry between them,
// and a wave file would hold those gaps). Engine thread; read by the test.
class RecordingOutput : public CQVAudioBase {
public:
    explicit RecordingOutput(CQVAudioBase* output = nullptr) : m_output(output) {}
    void Stop() override {
        if (m_output)
            m_output->Stop();
    }
    bool StreamAudioBody(int stream, const CAudioBuffer* buffer) override {
        std::vector<std::unique_ptr<CAudioBuffer>> release;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            const int16_t* p = reinterpret_cast<const int16_t*>(buffer->GetData());
            m_pcm.insert(m_pcm.end(), p, p + buffer->GetDataSize() / 2);
            m_streams.push_back(stream);
            if (m_holdUntil == 0 || !m_output) {
                // played below
            } else {
                m_held.emplace_back(buffer->CreateCopy());
                if (m_held.size() < m_holdUntil)
                    return true;
                release.swap(m_held);
            }
        }
        if (!m_output)
            return true;
        if (release.empty())
            return m_output->StreamAudio(stream, buffer);
        bool ok = true;
        for (auto& b : release)
            ok = m_output->StreamAudio(stream, b.get()) && ok;
        std::lock_guard<std::mutex> g(m_mutex);
        m_released = true;
        return ok;
    }
    // The held buffers have all been handed to the output.
    bool Released() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_released;
    }
    void HoldUntil(size_t buffers) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_holdUntil = buffers;
    }
    size_t Buffers() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_streams.size();
    }
    std::vector<int16_t> Pcm() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pcm;
    }

private:
    CQVAudioBase* m_output;
    std::mutex m_mutex;
    std::vector<int16_t> m_pcm;
    std::vector<int> m_streams;
    size_t m_holdUntil = 0;
    std::vector<std::unique_ptr<CAudioBuffer>> m_held;
    bool m_released = false;
};

std::vector<int16_t> Tone(int frames) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i) {
        pcm.push_back(static_cast<int16_t>(7000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
        pcm.push_back(static_cast<int16_t>(7000 * std::sin(2 * M_PI * 700 * i / 48000.0)));
    }
    return pcm;
}

class AudioStream : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : log.Lines())
                std::cerr << l << "\n";
        client.StopThread();
        client.SetAudioTarget(nullptr);
        session.Stop();
        server.Stop();
    }

    // Connects and waits for the audio coder made from the setup.
    void Connect(CQVAudioBase* target) {
        client.SetAudioTarget(target);
        ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
        ASSERT_TRUE(streamer.SendSetup());
        ASSERT_TRUE(WaitFor([&] { return log.Count("AllocateCoder: Coder inserted at") > 0; }, 3000))
            << "no coder for the audio setup";
    }
    // The client's RTP session is open and the hello handshake done.
    bool RTPReady() {
        return WaitFor([&] { return session.ServerSideDone() && session.ClientAddressKnown(); }, 3000);
    }

    // Sends packets, two subframes to a frame, and waits until the target
    // has been given all but `unplayed` of them.
    void StreamAndWait(const std::vector<gameserver::Bytes>& packets, bool overRTP, RecordingOutput& seen,
                       size_t expectedTotal) {
        ASSERT_TRUE(streamer.SendPackets(packets, overRTP, 2));
        ASSERT_TRUE(WaitFor([&] { return seen.Buffers() == expectedTotal; }, 5000))
            << (overRTP ? "RTP: " : "TCP: ") << seen.Buffers() << " of " << expectedTotal << " buffers";
    }

    CaptureLog log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::AudioStreamer streamer{session};
    ReapingEngine<CQVEngineClient> client;
};

TEST_F(AudioStream, FramesOverTCPAcrossTheWrapAllReachTheTarget) {
    RecordingOutput seen;
    ASSERT_NO_FATAL_FAILURE(Connect(&seen));
    std::vector<gameserver::Bytes> packets = streamer.Encoder().EncodeAll(Tone(480 * 40));
    ASSERT_EQ(packets.size(), 40u);
    // Frames 65530 .. 65535, 1 .. 14: the first packet is out of sequence
    // for a new stream (whose frame number starts at 0) and is not played.
    streamer.SetNextFrame(65530);
    ASSERT_NO_FATAL_FAILURE(StreamAndWait(packets, false, seen, 39));
    EXPECT_EQ(streamer.NextFrame(), 15);

    EXPECT_EQ(log.Count("Audio frame number bad. (Got 65530, expected 1.)", "WARNING"), 1);
    EXPECT_EQ(log.Count("Audio frame number bad"), 1) << "nothing at the wrap";
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    std::vector<int16_t> reference = gameserver::DecodeReference(streamer.Encoder().Options(), packets);
    reference.erase(reference.begin(), reference.begin() + 480 * 2);
    EXPECT_TRUE(seen.Pcm() == reference) << "the decoded stream differs from the reference decode";
}

TEST_F(AudioStream, FramesOverTCPThenRTPAcrossTheWrapAllReachTheTarget) {
    RecordingOutput seen;
    ASSERT_NO_FATAL_FAILURE(Connect(&seen));
    ASSERT_TRUE(RTPReady()) << "the client did not finish the hello handshake or open its RTP session";
    std::vector<gameserver::Bytes> packets = streamer.Encoder().EncodeAll(Tone(480 * 40));
    std::vector<gameserver::Bytes> first(packets.begin(), packets.begin() + 10);
    std::vector<gameserver::Bytes> second(packets.begin() + 10, packets.end());
    // Frames 1 .. 5 over TCP; then, once the client has taken them (so the
    // transports cannot interleave), 65531 .. 65535, 1 .. 10 over RTP: the
    // jump is out of sequence once, the wrap is not.
    ASSERT_NO_FATAL_FAILURE(StreamAndWait(first, false, seen, 10));
    streamer.SetNextFrame(65531);
    ASSERT_NO_FATAL_FAILURE(StreamAndWait(second, true, seen, 39));
    EXPECT_EQ(log.Count("Audio frame number bad. (Got 65531, expected 6.)", "WARNING"), 1);
    EXPECT_EQ(log.Count("Audio frame number bad"), 1) << "nothing at the wrap";
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    std::vector<int16_t> reference = gameserver::DecodeReference(streamer.Encoder().Options(), packets);
    reference.erase(reference.begin() + 10 * 480 * 2, reference.begin() + 11 * 480 * 2);
    EXPECT_TRUE(seen.Pcm() == reference) << "the decoded stream differs from the reference decode";
}

TEST_F(AudioStream, AudioInterleavedWithVideoReachesBothTargets) {
    gameserver::ClipOptions clipOptions;
    gameserver::Bytes clip;
    ASSERT_TRUE(gameserver::MakeH264Clip(clipOptions, &clip)) << "ffmpeg with libx264 made no clip";
    std::vector<gameserver::Bytes> units = gameserver::SplitAccessUnits(clip);
    ASSERT_EQ(units.size(), 10u);

    vltargets::RecordingDisplay display;
    client.SetVideoTarget(&display);
    RecordingOutput seen;
    ASSERT_NO_FATAL_FAILURE(Connect(&seen));
    gameserver::VideoStreamer video(session);
    ASSERT_TRUE(video.SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));

    // Two audio frames (two subframes each) after every video frame.
    std::vector<gameserver::Bytes> packets = streamer.Encoder().EncodeAll(Tone(480 * 40));
    for (size_t f = 0; f < units.size(); ++f) {
        ASSERT_TRUE(video.SendFrame(static_cast<uint16_t>(f + 1), units[f]));
        std::vector<gameserver::Bytes> part(packets.begin() + 4 * f, packets.begin() + 4 * f + 4);
        ASSERT_TRUE(streamer.SendPackets(part, false, 2));
    }
    auto decoded = [&] {
        return display.CountDraws(FRAME_TYPE_DECODED) + display.CountDraws(FRAME_TYPE_DECODED_NO_FLAG);
    };
    ASSERT_TRUE(WaitFor([&] { return seen.Buffers() == packets.size() && decoded() >= units.size(); }, 5000))
        << "audio buffers " << seen.Buffers() << " of " << packets.size() << ", pictures " << decoded();
    EXPECT_EQ(log.Count("Audio frame number bad"), 0);
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    EXPECT_TRUE(seen.Pcm() == gameserver::DecodeReference(streamer.Encoder().Options(), packets))
        << "the decoded audio differs from the reference decode";
    client.StopThread();
    client.SetVideoTarget(nullptr);
}

TEST_F(AudioStream, OpenALWaveFileHoldsTheDecodedStream) {
    vltest::TempDir dir("vl-audio-stream");
    const std::string wavePath = dir.File("session.wav");
    const std::string conf = dir.WriteFile("alsoft.conf", wavecheck::WaveBackEndConfig(wavePath));
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    std::unique_ptr<CQVAudioBase> output(CQVAudioBase::create());
    auto* openal = static_cast<AudioOpenAL*>(output.get());
    ASSERT_TRUE(openal->HasDevice()) << "wave back end (this test needs a process of its own)";
    output->unmute();
    RecordingOutput seen(output.get());
    ASSERT_NO_FATAL_FAILURE(Connect(&seen));

    std::vector<gameserver::Bytes> packets = streamer.Encoder().EncodeAll(Tone(480 * 30));
    seen.HoldUntil(packets.size());
    ASSERT_NO_FATAL_FAILURE(StreamAndWait(packets, false, seen, packets.size()));
    ASSERT_TRUE(WaitFor([&] { return seen.Released(); }, 3000));
    EXPECT_EQ(log.Count("Audio frame number bad"), 0);
    EXPECT_EQ(log.Count("Audio overloaded"), 0);

    // Let the source run dry, then close the device to complete the file.
    ASSERT_TRUE(WaitFor(
        [&] {
            ALint state = AL_PLAYING;
            alGetSourcei(openal->GetSource(), AL_SOURCE_STATE, &state);
            return state != AL_PLAYING;
        },
        5000));
    client.StopThread();
    client.SetAudioTarget(nullptr);
    output.reset();

    wavecheck::Wave wave;
    std::string error;
    ASSERT_TRUE(wavecheck::ReadWave(wavePath, dir.File("session.raw"), &wave, &error)) << error;
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.rate, 48000);
    std::vector<int16_t> reference = gameserver::DecodeReference(streamer.Encoder().Options(), packets);
    wavecheck::StereoMatch match = wavecheck::MatchStereo(wave.samples, reference, 4.0);
    ASSERT_TRUE(match.aligned) << "the stream is not in the file (" << wave.samples.size() << " samples)";
    EXPECT_NEAR(match.gain[0], 1.0, 0.05);
    EXPECT_NEAR(match.gain[1], 1.0, 0.05);
    EXPECT_EQ(match.mismatches, 0u) << "of " << reference.size() << " samples; worst error " << match.worstError
                                    << ", offset " << match.offsetFrames << ", gains " << match.gain[0] << " "
                                    << match.gain[1] << ", file " << wave.samples.size() / 2 << " frames"
                                    << " (a gap or a repeat in playback shows here)";
    EXPECT_EQ(match.soundAfterEnd, 0u);
}

} // namespace
