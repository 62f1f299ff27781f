// AudioOpenAL on OpenAL Soft back ends chosen by the test: the wave-file
// writer (what was played is read back with sox and compared with the PCM
// fed in) and no usable device at all. OpenAL Soft reads its configuration
// once per process, so each test needs a process of its own: CTest runs
// them one per process; run by hand together, the later ones skip.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coder/DataBuffer.h"
#include "osa/AudioOpenAL.h"
#include "osa/QVAudioBase.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"
#include "support/wavecheck/WaveCheck.h"

namespace {

bool g_openALStarted = false;

// True when this process may still choose OpenAL's back end.
bool ClaimOpenAL() {
    if (g_openALStarted)
        return false;
    g_openALStarted = true;
    return true;
}

std::unique_ptr<CAudioBuffer> MakeStereo16(const std::vector<int16_t>& samples, unsigned rate) {
    CAudioBufferInfo info;
    info.channels = 2;
    info.bitsPerSample = 16;
    info.samplesPerSecond = rate;
    info.decodedEncoding = 1;
    info.dataEncoding = 1;
    auto buffer = std::make_unique<CAudioBuffer>();
    EXPECT_TRUE(buffer->CreateFromRawData(1, 2, 16, rate, static_cast<int>(samples.size() / 2),
                                          reinterpret_cast<const uint8_t*>(samples.data())));
    return buffer;
}

TEST(AudioDevice, WaveBackEndWritesThePcmFedIn) {
    if (!ClaimOpenAL())
        GTEST_SKIP() << "OpenAL already started in this process; run this test on its own";
    vltest::TempDir dir("vl-audio");
    const std::string wavePath = dir.File("played.wav");
    const std::string conf = dir.WriteFile("alsoft.conf", wavecheck::WaveBackEndConfig(wavePath));
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    // 0.3 s of stereo: a 440 Hz tone on the left, 1000 Hz on the right, in
    // 20 ms buffers as the CELT stage hands them over.
    constexpr unsigned kRate = 48000;
    constexpr int kFramesPerBuffer = 960;
    constexpr int kBuffers = 15;
    std::vector<int16_t> fed;
    for (int i = 0; i < kFramesPerBuffer * kBuffers; ++i) {
        double t = static_cast<double>(i) / kRate;
        fed.push_back(static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * t))));
        fed.push_back(static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * 1000.0 * t))));
    }

    vltest::LogCapture log;
    {
        std::unique_ptr<CQVAudioBase> audio(CQVAudioBase::create());
        auto* openal = static_cast<AudioOpenAL*>(audio.get());
        ASSERT_TRUE(openal->HasDevice() && openal->HasContext()) << "wave back end did not open";
        audio->unmute();
        for (int b = 0; b < kBuffers; ++b) {
            std::vector<int16_t> part(fed.begin() + b * kFramesPerBuffer * 2,
                                      fed.begin() + (b + 1) * kFramesPerBuffer * 2);
            auto pcm = MakeStereo16(part, kRate);
            ASSERT_TRUE(audio->StreamAudio(0, pcm.get())) << "buffer " << b;
        }
        // The wave writer mixes in real time: wait for the source to run dry.
        ALint state = AL_PLAYING;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (state == AL_PLAYING && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            alGetSourcei(openal->GetSource(), AL_SOURCE_STATE, &state);
        }
        ASSERT_EQ(state, AL_STOPPED) << "source still playing after 10 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } // closing the device completes the file
    EXPECT_EQ(log.Count("OpenAL error"), 0u);

    wavecheck::Wave wave;
    std::string error;
    ASSERT_TRUE(wavecheck::ReadWave(wavePath, dir.File("played.raw"), &wave, &error)) << error;
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.rate, 48000);
    ASSERT_EQ(wave.bytesPerSample, 2);

    // The writer starts with silence; past it, every sample must be the fed
    // one (left and right kept apart, at full level).
    wavecheck::StereoMatch match = wavecheck::MatchStereo(wave.samples, fed, 4.0);
    ASSERT_TRUE(match.aligned) << "the fed sound is not in the file (" << wave.samples.size() << " samples)";
    EXPECT_NEAR(match.gain[0], 1.0, 0.05);
    EXPECT_NEAR(match.gain[1], 1.0, 0.05);
    EXPECT_EQ(match.mismatches, 0u) << "of " << fed.size() << " samples; worst error " << match.worstError
                                    << ", offset " << match.offsetFrames;
    EXPECT_EQ(match.soundAfterEnd, 0u) << "sound after the fed PCM ended";
}

TEST(AudioDevice, WithoutADeviceTheOutputIsMadeAndPlaysNothing) {
    if (!ClaimOpenAL())
        GTEST_SKIP() << "OpenAL already started in this process; run this test on its own";
    vltest::TempDir dir("vl-audio");
    const std::string conf = dir.WriteFile("alsoft.conf", "[general]\ndrivers = no-such-driver\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);

    vltest::LogCapture log;
    std::unique_ptr<CQVAudioBase> audio(CQVAudioBase::create());
    ASSERT_NE(audio, nullptr);
    auto* openal = static_cast<AudioOpenAL*>(audio.get());
    EXPECT_FALSE(openal->HasDevice());
    EXPECT_FALSE(openal->HasContext());
    audio->unmute();
    std::vector<int16_t> samples(960 * 2, 100);
    auto pcm = MakeStereo16(samples, 48000);
    for (int i = 0; i < 3; ++i)
        audio->StreamAudio(0, pcm.get());
    audio->Stop();
    EXPECT_TRUE(audio->WasAudioReceived());
    EXPECT_TRUE(log.Contains("OpenAL error")) << "failures show as logged OpenAL errors";
    audio.reset();
    EXPECT_TRUE(log.Contains("Destroyed OpenAL"));
}

} // namespace
