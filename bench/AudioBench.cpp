// Audio path costs, each beside the bare library calls it wraps:
// - one audio packet through the client engine's receive path (checks,
//   copy, the "[I][ACD]" coder, the target call) beside opus_custom_decode
//   of the same packet;
// - one 10 ms PCM buffer into AudioOpenAL's ring beside alBufferData and
//   alSourceQueueBuffers on a bare source.
// OpenAL Soft runs on its null back end (set here before it starts). Prints
// the ratios at the end.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>
#include <opus/opus_custom.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coder/DataBuffer.h"
#include "engine/QVEngineClient.h"
#include "osa/AudioOpenAL.h"
#include "osa/QVAudioBase.h"
#include "transport/QVConnection.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Samples per channel: 480 / 48000 is 10 ms, and the interleaved stereo buffer holds 960 values.
// The setup text in BM_AudioReceivePacket repeats the rate, channels, frame size and packet size
// as literals, so change them together.
constexpr int kFrameSize = 480;
constexpr int kPacketBytes = 120;

// One frame of a 440 Hz sine peaking at 8000, the same in both channels. 440 * 480 / 48000 gives
// 4.4 cycles, so a repeated buffer does not join up smoothly, which does not matter for timing.
std::vector<int16_t> TonePcm() {
    std::vector<int16_t> pcm(kFrameSize * kChannels);
    for (int i = 0; i < kFrameSize; ++i) {
        pcm[2 * i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / double(kRate)));
        pcm[2 * i + 1] = pcm[2 * i];
    }
    return pcm;
}

std::vector<uint8_t> CeltPacket() {
    int error = 0;
    OpusCustomMode* mode = opus_custom_mode_create(kRate, kFrameSize, &error);
    OpusCustomEncoder* encoder = opus_custom_encoder_create(mode, kChannels, &error);
    std::vector<int16_t> pcm = TonePcm();
    std::vector<uint8_t> packet(kPacketBytes);
    int n = opus_custom_encode(encoder, pcm.data(), kFrameSize, packet.data(), kPacketBytes);
    // The encoder returns the byte count, or a negative error code; an error leaves an empty
    // packet.
    packet.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // The encoder refers to the mode, so it must be destroyed first.
    opus_custom_encoder_destroy(encoder);
    opus_custom_mode_destroy(mode);
    return packet;
}

// Takes decoded audio and drops it, so the receive benchmark pays for the target call but for no
// playback. DoNotOptimize keeps the read of the data pointer in the build.
class DiscardTarget : public CQVAudioBase {
public:
    void Stop() override {}
    bool StreamAudioBody(int, const CAudioBuffer* buffer) override {
        benchmark::DoNotOptimize(buffer->GetData());
        return true;
    }
};

class NullConnection : public CQVConnection {
public:
    bool TransmitPacket(int, const tQVNetHeader*, const unsigned char*) override { return true; }
    bool TransmitPackets(int, const std::list<PacketDetails>&) override { return true; }
};

// Appends the low 16 bits, low byte first: 48000 is 0xBB80 and goes in as 0x80, 0xBB. Anything
// above 65535 would lose its upper bits, which limits the rates the setup packet can carry.
void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void BM_AudioReceivePacket(benchmark::State& state) {
    NullConnection* connection = new NullConnection; // owned by the engine once in its list
    // Declared before the client so that it is destroyed after it; the client holds a plain
    // pointer to it.
    DiscardTarget target;
    CQVEngineClient client;
    client.SetAudioTarget(&target);
    tEngineConnectInfo record;
    record.m_pConnection = connection;
    client.AddConnection(&record);
    std::string method = "[I:[2,16,48000,1,3]][ACD:480,120]";
    // The setup payload is four bytes (the last two being channels and bits per sample), the
    // 16-bit rate, then the method text without a terminator. It goes through the same
    // ProcessReceivePacket as the audio and has to come first, because it describes the coder for
    // the packets that follow.
    std::vector<uint8_t> setup = {0, 0, kChannels, 16};
    Put16(setup, kRate);
    setup.insert(setup.end(), method.begin(), method.end());
    tQVNetHeader setupHeader;
    setupHeader.packetType = QV_PACKET_AUDIO_SETUP;
    setupHeader.dataSize = static_cast<uint32_t>(setup.size());
    client.ProcessReceivePacket(connection, &setupHeader, setup.data(), 0);

    const std::vector<uint8_t> coded = CeltPacket();
    // The counter runs from 1 to 65535 and then back to 1, so 0 is never sent.
    uint16_t frame = 1;
    std::vector<uint8_t> payload;
    tQVNetHeader header;
    header.packetType = QV_PACKET_AUDIO;
    for (auto _ : state) {
        // Each payload is three 16-bit fields, the counter twice and a 0, followed by the coded
        // bytes: 6 + 120 = 126 bytes for a full packet. Rebuilding it is part of the measured
        // time, but clear() keeps the capacity, so later rounds do not allocate.
        payload.clear();
        Put16(payload, frame);
        Put16(payload, frame);
        Put16(payload, 0);
        payload.insert(payload.end(), coded.begin(), coded.end());
        header.dataSize = static_cast<uint32_t>(payload.size());
        benchmark::DoNotOptimize(client.ProcessReceivePacket(connection, &header, payload.data(), 0));
        frame = frame == 65535 ? 1 : frame + 1;
    }
    client.SetAudioTarget(nullptr);
    client.StopThread();
}
BENCHMARK(BM_AudioReceivePacket);

// Decodes the same coded bytes as BM_AudioReceivePacket with one decoder kept for the whole run,
// since the decoder carries state from packet to packet. The last argument of opus_custom_decode
// counts samples per channel, so the output needs kFrameSize * kChannels values.
void BM_BareCeltDecode(benchmark::State& state) {
    const std::vector<uint8_t> coded = CeltPacket();
    int error = 0;
    OpusCustomMode* mode = opus_custom_mode_create(kRate, kFrameSize, &error);
    OpusCustomDecoder* decoder = opus_custom_decoder_create(mode, kChannels, &error);
    std::vector<int16_t> pcm(kFrameSize * kChannels);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            opus_custom_decode(decoder, coded.data(), static_cast<int>(coded.size()), pcm.data(), kFrameSize));
    opus_custom_decoder_destroy(decoder);
    opus_custom_mode_destroy(mode);
}
BENCHMARK(BM_BareCeltDecode);

// The ring is emptied every 64 buffers (timing paused), so no packet is
// dropped for a full ring.
constexpr int kRefill = 64;

void BM_AudioOpenALStreamBuffer(benchmark::State& state) {
    std::unique_ptr<CQVAudioBase> audio(CQVAudioBase::create());
    // The cast is unchecked and relies on create() returning an AudioOpenAL; Stop() is called
    // through it.
    auto* openal = static_cast<AudioOpenAL*>(audio.get());
    audio->unmute();
    std::vector<int16_t> samples = TonePcm();
    CAudioBuffer buffer;
    buffer.CreateFromRawData(1, kChannels, 16, kRate, kFrameSize, reinterpret_cast<const uint8_t*>(samples.data()));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(audio->StreamAudio(0, &buffer));
        if (++n % kRefill == 0) {
            state.PauseTiming();
            openal->Stop(); // a stopped source hands all its buffers back on the next call
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AudioOpenALStreamBuffer);

void BM_BareOpenALQueueBuffer(benchmark::State& state) {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (context)
        alcMakeContextCurrent(context);
    ALuint source = 0;
    ALuint buffers[kRefill];
    alGenSources(1, &source);
    alGenBuffers(kRefill, buffers);
    std::vector<int16_t> samples = TonePcm();
    int n = 0;
    for (auto _ : state) {
        // Each buffer takes 960 * 2 = 1920 bytes. OpenAL refuses new data for a buffer that is
        // still queued, so index n may only return to 0 after the whole queue has been taken back.
        alBufferData(buffers[n], AL_FORMAT_STEREO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), kRate);
        alSourceQueueBuffers(source, 1, &buffers[n]);
        ALint playing = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &playing);
        // A source does not start by itself: it needs a play call at first, after each refill
        // stop, and whenever it has run out of buffers.
        if (playing != AL_PLAYING)
            alSourcePlay(source);
        if (++n == kRefill) {
            state.PauseTiming();
            // Stopping marks every queued buffer as processed, and only processed buffers can be
            // unqueued, so all kRefill come back in one call.
            alSourceStop(source);
            ALuint back[kRefill];
            alSourceUnqueueBuffers(source, kRefill, back);
            n = 0;
            state.ResumeTiming();
        }
    }
    // The source goes first because buffers still queued on it cannot be deleted. Likewise the
    // context is released and destroyed before its device is closed.
    alDeleteSources(1, &source);
    alDeleteBuffers(kRefill, buffers);
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
}
BENCHMARK(BM_BareOpenALQueueBuffer);

// Keeps each run's time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Failed or empty runs are left out, and a repeated name keeps its latest time. The base call
    // still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // The final 1 overwrites any value already in the environment, so the results do not depend on
    // the user's sound setup.
    setenv("ALSOFT_DRIVERS", "null", 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both benchmarks use the default time unit, so the units cancel: 6000 ns over 5000 ns prints
    // 1.20. A pair with a missing side, for instance after a benchmark filter, prints nothing. The
    // names must match the registered functions exactly.
    auto ratio = [&](const char* ours, const char* bare) {
        auto a = reporter.times.find(ours), b = reporter.times.find(bare);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("%s / %s = %.2f\n", ours, bare, a->second / b->second);
    };
    ratio("BM_AudioReceivePacket", "BM_BareCeltDecode");
    ratio("BM_AudioOpenALStreamBuffer", "BM_BareOpenALQueueBuffer");
    benchmark::Shutdown();
    return 0;
}
