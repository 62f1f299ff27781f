// AudioOpenAL on OpenAL Soft back ends chosen by the test: the wave-file
// writer (what was played is read back with sox and compared with the PCM
// fed in) and no usable device at all. OpenAL Soft
// reads its configuration once per process, so each test needs a process
// of its own: CTest runs them one per process; run by hand together, the
// later ones skip.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "coder/DataBuffer.h"
#include "osa/AudioOpenAL.h"
#include "osa/QVAudioBase.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

namespace
{

bool g_openALStarted = false;

// True when this process may still choose OpenAL's back end.
bool ClaimOpenAL()
{
    if (g_openALStarted)
        return false;
    g_openALStarted = true;
    return true;
}

std::unique_ptr<CAudioBuffer> MakeStereo16(const std::vector<int16_t>& samples, unsigned rate)
{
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

// Reads a wave file with sox: its channels, rate and sample width from
// soxi, and its samples converted to raw 16-bit little-endian.
bool ReadWave(const std::string& wavePath, const std::string& rawPath, int* channels, int* rate, int* width,
              std::vector<int16_t>* samples)
{
    auto soxi = [&](const char* option, int* value) {
        std::string command = "soxi " + std::string(option) + " '" + wavePath + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return false;
        bool ok = std::fscanf(pipe, "%d", value) == 1;
        return pclose(pipe) == 0 && ok;
    };
    if (!soxi("-c", channels) || !soxi("-r", rate) || !soxi("-b", width))
        return false;
    *width /= 8;
    std::string command = "sox '" + wavePath + "' -t raw -e signed-integer -b 16 -L '" + rawPath + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(rawPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    samples->resize(bytes.size() / 2);
    std::memcpy(samples->data(), bytes.data(), samples->size() * 2);
    return true;
}

TEST(AudioDevice, WaveBackEndWritesThePcmFedIn)
{
    if (!ClaimOpenAL())
        GTEST_SKIP() << "OpenAL already started in this process; run this test on its own";
    vltest::TempDir dir("vl-audio");
    const std::string wavePath = dir.File("played.wav");
    const std::string conf = dir.WriteFile("alsoft.conf", "[general]\n"
                                                          "drivers = wave\n"
                                                          "frequency = 48000\n"
                                                          "channels = stereo\n"
                                                          "sample-type = int16\n"
                                                          "dither = false\n"
                                                          "output-limiter = false\n"
                                                          "[wave]\n"
                                                          "file = " +
                                                              wavePath + "\n");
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
    }  // closing the device completes the file
    EXPECT_EQ(log.Count("OpenAL error"), 0u);

    int channels = 0, rate = 0, width = 0;
    std::vector<int16_t> written;
    ASSERT_TRUE(ReadWave(wavePath, dir.File("played.raw"), &channels, &rate, &width, &written));
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(rate, 48000);
    ASSERT_EQ(width, 2);

    // Align the fed PCM with the file (the writer starts with silence),
    // take each channel's gain by least squares, then every sample must
    // match the fed one times that gain.
    const size_t fedFrames = fed.size() / 2;
    const size_t writtenFrames = written.size() / 2;
    ASSERT_GE(writtenFrames, fedFrames) << "the file holds less than was played";
    size_t bestOffset = 0;
    double bestScore = -1;
    for (size_t offset = 0; offset + fedFrames <= writtenFrames; ++offset) {
        double score = 0;
        for (size_t i = 0; i < 2 * 480; ++i)
            score += static_cast<double>(written[2 * offset + i]) * fed[i];
        if (score > bestScore) {
            bestScore = score;
            bestOffset = offset;
        }
    }
    double gain[2];
    for (int ch = 0; ch < 2; ++ch) {
        double dot = 0, norm = 0;
        for (size_t f = 0; f < fedFrames; ++f) {
            dot += static_cast<double>(written[2 * (bestOffset + f) + ch]) * fed[2 * f + ch];
            norm += static_cast<double>(fed[2 * f + ch]) * fed[2 * f + ch];
        }
        gain[ch] = dot / norm;
        EXPECT_NEAR(gain[ch], 1.0, 0.05) << "channel " << ch << " (left and right kept apart, at full level)";
    }
    size_t mismatches = 0;
    double worst = 0;
    for (size_t i = 0; i < fed.size(); ++i) {
        double error = std::fabs(written[2 * bestOffset + i] - fed[i] * gain[i % 2]);
        worst = std::max(worst, error);
        if (error > 4.0)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << fed.size() << " samples; worst error " << worst << ", gains " << gain[0]
                              << " " << gain[1] << ", offset " << bestOffset;
    for (size_t f = bestOffset + fedFrames; f < writtenFrames; ++f)
        ASSERT_EQ(written[2 * f], 0) << "sound after the fed PCM ended, frame " << f;
}

TEST(AudioDevice, WithoutADeviceTheOutputIsMadeAndPlaysNothing)
{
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
