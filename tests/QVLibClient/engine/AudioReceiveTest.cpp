// The client engine's audio receive path through the real dispatcher and
// the real coder ("[I:...][ACD:...]", libopus custom modes): audio setup,
// the subframe and frame checks with their warnings, the frame number wrap,
// the failures, and the RTP hand-over. The packets are made here with the
// Opus custom-mode encoder and laid out byte by byte; what reaches the audio
// target is compared with an independent decode of the same packets.
#include "EngineTestSupport.h"

#include "coder/DataBuffer.h"
#include "engine/QVEngineClient.h"
#include "osa/QVAudioBase.h"

#include <opus/opus_custom.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kFrameSize = 480; // samples per channel per packet
constexpr int kPacketBytes = 120;
const char* const kMethod = "[I:[2,16,48000,1,3]][ACD:480,120]";

// What the target was given: stream number and PCM bytes of each buffer.
class PcmTarget : public CQVAudioBase {
public:
    void Stop() override {}
    bool StreamAudioBody(int stream, const CAudioBuffer* buffer) override {
        std::lock_guard<std::mutex> g(m_mutex);
        streams.push_back(stream);
        const uint8_t* p = buffer->GetData();
        pcm.emplace_back(p, p + buffer->GetDataSize());
        formats.push_back(buffer->GetInfo());
        return true;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m_mutex);
        return pcm.size();
    }

    std::mutex m_mutex;
    std::vector<int> streams;
    std::vector<Bytes> pcm;
    std::vector<CAudioBufferInfo> formats;
};

// Coded packets of a stereo tone, and the PCM a fresh decoder makes of them.
class CeltPackets {
public:
    explicit CeltPackets(int count) {
        int error = 0;
        OpusCustomMode* mode = opus_custom_mode_create(kRate, kFrameSize, &error);
        OpusCustomEncoder* encoder = opus_custom_encoder_create(mode, kChannels, &error);
        std::vector<int16_t> frame(kFrameSize * kChannels);
        for (int p = 0; p < count; ++p) {
            for (int i = 0; i < kFrameSize; ++i) {
                double t = static_cast<double>(p * kFrameSize + i) / kRate;
                frame[2 * i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * t));
                frame[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 660 * t));
            }
            Bytes out(kPacketBytes);
            int n = opus_custom_encode(encoder, frame.data(), kFrameSize, out.data(), kPacketBytes);
            out.resize(n > 0 ? static_cast<size_t>(n) : 0);
            packets.push_back(out);
        }
        opus_custom_encoder_destroy(encoder);
        opus_custom_mode_destroy(mode);
    }

    // Decodes the packets in order (resetting before those in resetAt) and
    // returns the PCM bytes of each.
    std::vector<Bytes> Decode(const std::vector<size_t>& order, const std::vector<size_t>& resetAt = {}) const {
        int error = 0;
        OpusCustomMode* mode = opus_custom_mode_create(kRate, kFrameSize, &error);
        OpusCustomDecoder* decoder = opus_custom_decoder_create(mode, kChannels, &error);
        std::vector<Bytes> result;
        for (size_t k = 0; k < order.size(); ++k) {
            for (size_t r : resetAt)
                if (r == k)
                    opus_custom_decoder_ctl(decoder, OPUS_RESET_STATE);
            std::vector<int16_t> pcm(kFrameSize * kChannels);
            const Bytes& packet = packets[order[k]];
            int n = opus_custom_decode(decoder, packet.data(), static_cast<int>(packet.size()), pcm.data(), kFrameSize);
            EXPECT_EQ(n, kFrameSize) << "reference decode of packet " << order[k];
            const uint8_t* b = reinterpret_cast<const uint8_t*>(pcm.data());
            result.emplace_back(b, b + pcm.size() * 2);
        }
        opus_custom_decoder_destroy(decoder);
        opus_custom_mode_destroy(mode);
        return result;
    }

    std::vector<Bytes> packets;
};

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Audio setup payload: stream i16, channels, bits, rate u16, method text.
Bytes AudioSetup(int stream, const std::string& method) {
    Bytes b;
    Put16(b, static_cast<unsigned>(stream) & 0xFFFF);
    b.push_back(kChannels);
    b.push_back(16);
    Put16(b, kRate);
    b.insert(b.end(), method.begin(), method.end());
    return b;
}

// A/V payload: frame, timestamp, flags (subframe in bits 9-15, stream in
// 3-5, reset in 2), then the coded bytes.
Bytes AudioPacket(unsigned frame, unsigned subframe, const Bytes& coded, int stream = 0, bool reset = false,
                  unsigned timestamp = 0) {
    Bytes b;
    Put16(b, frame);
    Put16(b, timestamp);
    Put16(b, (subframe << 9) | (static_cast<unsigned>(stream) << 3) | (reset ? 4u : 0u));
    b.insert(b.end(), coded.begin(), coded.end());
    return b;
}

// Test access to the client's counters and command queue.
class AudioClient : public ReapingEngine<CQVEngineClient> {
public:
    uint32_t Received() const { return m_uPacketsReceived; }
    uint32_t ReceivedSinceReset() const { return m_uPacketsReceivedSinceReset; }
    std::list<CQVEngineCmd*> TakeQueued() { return m_commandQueue.GetAll(0); }
    size_t AudioCoders(CQVConnection* c) {
        tEngineConnectInfo* r = FindConnectionInfo(c);
        return r ? r->m_audioCoders.size() : 0;
    }
    const CCoderInfo* AudioRecord(CQVConnection* c) {
        tEngineConnectInfo* r = FindConnectionInfo(c);
        if (!r || r->m_audioCoders.empty())
            return nullptr;
        auto it = FindCoderInfo(r->m_audioCoders.front());
        return it == CoderListEnd() ? nullptr : &*it;
    }
};

class AudioReceive : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetAudioTarget(&target);
        connection = new FakeConnection;
        tEngineConnectInfo t;
        t.m_pConnection = connection;
        t.m_uEntityType = QV_ENTITY_SERVER;
        client.AddConnection(&t);
    }
    void TearDown() override { client.SetAudioTarget(nullptr); }

    int Receive(uint16_t type, const Bytes& payload, unsigned receiveTime = 0) {
        tQVNetHeader h = Header(type, payload.size());
        return client.ProcessReceivePacket(connection, &h, payload.data(), receiveTime);
    }
    void Setup(int stream = 0, const std::string& method = kMethod) {
        ASSERT_EQ(Receive(QV_PACKET_AUDIO_SETUP, AudioSetup(stream, method)), 1) << method;
    }
    // Sends packet p of `packets` as frame/subframe; expects it taken.
    void Send(unsigned frame, unsigned subframe, size_t p, bool reset = false) {
        EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(frame, subframe, packets.packets[p], 0, reset)), 1)
            << "frame " << frame << " subframe " << subframe;
    }

    CaptureLog log;
    PcmTarget target;
    AudioClient client;
    FakeConnection* connection = nullptr;
    CeltPackets packets{140};
};

TEST_F(AudioReceive, SubframesOfAFrameAndTheNextFrameAllPlayInOrder) {
    Setup();
    // Frame 1 (the first after none), then frame 2 in three subframes, then
    // frame 3; the decoder is reset on the first packet of frame 3.
    Send(1, 0, 0);
    Send(2, 0, 1);
    Send(2, 1, 2);
    Send(2, 2, 3);
    Send(3, 0, 4, true);
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    EXPECT_EQ(log.Count("Audio frame number bad"), 0);
    std::vector<Bytes> expected = packets.Decode({0, 1, 2, 3, 4}, {4});
    ASSERT_EQ(target.pcm.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target.pcm[i].size(), size_t(kFrameSize * kChannels * 2)) << "buffer " << i;
        EXPECT_TRUE(target.pcm[i] == expected[i]) << "buffer " << i << " differs from the reference decode";
        EXPECT_EQ(target.streams[i], 0);
        EXPECT_EQ(target.formats[i].channels, 2u);
        EXPECT_EQ(target.formats[i].bitsPerSample, 16u);
        EXPECT_EQ(target.formats[i].samplesPerSecond, 48000u);
    }
    EXPECT_EQ(client.Received(), 6u) << "the setup and five audio packets";
    EXPECT_EQ(client.ReceivedSinceReset(), 6u);
    const CCoderInfo* record = client.AudioRecord(connection);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_uFrameNumber, 3);
    EXPECT_EQ(record->m_audioHeader.sampleRate, 48000);
}

TEST_F(AudioReceive, SubframeOutOfSequenceIsDecodedButNotPlayed) {
    Setup();
    Send(1, 0, 0);
    Send(1, 1, 1);
    Send(1, 3, 2); // 2 expected
    Send(1, 4, 3);
    EXPECT_EQ(log.Count("Audio subframe sequence bad. (Got 3, expected 2 or 0.)", "WARNING"), 1);
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 1) << "4 follows 3 cleanly";
    std::vector<Bytes> expected = packets.Decode({0, 1, 2, 3});
    ASSERT_EQ(target.pcm.size(), 3u) << "the out-of-sequence packet's output is not played";
    EXPECT_TRUE(target.pcm[0] == expected[0]);
    EXPECT_TRUE(target.pcm[1] == expected[1]);
    EXPECT_TRUE(target.pcm[2] == expected[3]) << "the skipped packet still went through the decoder";
}

TEST_F(AudioReceive, SubframeAfter127IsCleanOnlyAsZero) {
    Setup();
    Send(1, 0, 0);
    for (unsigned s = 1; s <= 127; ++s)
        Send(1, s, s);
    Send(1, 0, 128); // (127 + 1) mod 128, same frame
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    EXPECT_EQ(log.Count("Audio frame number bad"), 0);
    Send(1, 1, 129);
    for (unsigned s = 2; s <= 127; ++s)
        Send(1, s, 129);
    EXPECT_EQ(log.Count("Audio subframe sequence bad"), 0);
    Send(1, 1, 130); // after 127 only 0 is clean
    EXPECT_EQ(log.Count("Audio subframe sequence bad. (Got 1, expected 0 or 0.)"), 1);
}

TEST_F(AudioReceive, FrameNumbersCompareAcrossTheWrap) {
    struct Case {
        unsigned before, after;
    } cases[] = {{65535, 1}, {65535, 0}, {65534, 65535}, {100, 101}};
    for (const Case& c : cases) {
        Setup(); // a fresh coder record: its frame number starts at 0
        log.Clear();
        target.pcm.clear();
        Send(c.before, 0, 0); // out of sequence after a fresh setup, unless 1
        log.Clear();
        Send(c.before, 1, 1);
        Send(c.after, 0, 2);
        Send(c.after, 1, 3);
        EXPECT_EQ(log.Count("Audio frame number bad"), 0) << c.before << " -> " << c.after;
        EXPECT_EQ(target.pcm.size(), 3u) << c.before << " -> " << c.after << ": no frame dropped at the step";
    }
    EXPECT_EQ(client.AudioCoders(connection), 1u) << "each setup replaced the stream's coder";
}

TEST_F(AudioReceive, FrameNumberOutOfOrderIsWarnedAndNotPlayed) {
    Setup();
    Send(1, 0, 0);
    Send(3, 0, 1); // 2 expected
    EXPECT_EQ(log.Count("Audio frame number bad. (Got 3, expected 2.)", "WARNING"), 1);
    Send(3, 1, 2);
    Send(2, 1, 3); // a later subframe must carry the current frame
    EXPECT_EQ(log.Count("Audio frame number bad. (Got 2, expected 3.)", "WARNING"), 1);
    EXPECT_EQ(target.pcm.size(), 2u) << "frames 1 and 3.1 played";
}

TEST_F(AudioReceive, WithoutATargetPacketsAreIgnoredUncounted) {
    Setup();
    const uint32_t before = client.Received();
    client.SetAudioTarget(nullptr);
    Send(1, 0, 0);
    EXPECT_EQ(client.Received(), before);
    client.SetAudioTarget(&target);
    EXPECT_EQ(target.Count(), 0u);
}

TEST_F(AudioReceive, MissingDecoderOrConnectionIsLoggedAndRefused) {
    // The missing-decoder line is logged once a second at most, by a limiter
    // that lives as long as the process: a second's wait, so that an earlier
    // test of this process does not hold this one's line back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(1, 0, packets.packets[0])), 0);
    EXPECT_EQ(log.Count("QVEngine: Could not find an audio decoder. There should be one.", "CRITICAL"), 1);
    Setup(0);
    EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(1, 0, packets.packets[0], 2)), 0) << "stream 2 has no coder";
    EXPECT_EQ(log.Count("Could not find an audio decoder"), 1) << "a repeat within the second is held back";

    FakeConnection stranger;
    tQVNetHeader h = Header(QV_PACKET_AUDIO, 6 + packets.packets[0].size());
    Bytes payload = AudioPacket(1, 0, packets.packets[0]);
    EXPECT_EQ(client.ProcessReceivePacket(&stranger, &h, payload.data(), 0), 0);
    EXPECT_EQ(log.Count("No audio connection info found - there really should be", "ERROR"), 1);
    EXPECT_EQ(target.Count(), 0u);
}

// A stream whose setup never came: every packet misses its decoder, and
// the line says so once a second with the count, not once a packet.
TEST_F(AudioReceive, AStreamWithoutItsSetupIsLoggedOnceASecondWithTheCount) {
    constexpr int kPackets = 1000;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kPackets; ++i)
        EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(1 + i / 2, i % 2, packets.packets[0])), 0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    const int burst = log.Count("Could not find an audio decoder");
    EXPECT_LE(burst, 1 + static_cast<int>(seconds.count())) << kPackets << " packets in " << seconds.count() << " s";

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(600, 0, packets.packets[0])), 0);
    EXPECT_EQ(log.Count("Could not find an audio decoder"), burst + 1);
    EXPECT_EQ(log.Count("QVEngine: Could not find an audio decoder. There should be one. (and ", "CRITICAL"), 1)
        << "the line after the burst carries its count";
    EXPECT_EQ(target.Count(), 0u);
}

TEST_F(AudioReceive, BadSetupMakesNoCoder) {
    tQVNetHeader h = Header(QV_PACKET_AUDIO_SETUP, 6);
    Bytes payload = AudioSetup(0, "[I:[2,16,48000,1,3]][ACD:481,120]");
    EXPECT_EQ(client.ProcessReceivePacket(connection, &h, payload.data(), 0), 0) << "no method string";
    EXPECT_EQ(Receive(QV_PACKET_AUDIO_SETUP, payload), 0) << "odd CELT frame size";
    EXPECT_EQ(client.AudioCoders(connection), 0u);
}

TEST_F(AudioReceive, DecoderErrorAndEmptyPacket) {
    Setup();
    Send(1, 0, 0);
    // Longer than any CELT packet: the buffer grows past its 2000 bytes and
    // the decoder refuses it.
    Bytes huge(2500, 0x55);
    EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(1, 1, huge)), 0);
    EXPECT_EQ(log.Count("Audio decoder critical error: Probably a complete catastrophe...", "CRITICAL"), 1);
    // An empty packet is corruption, not an error: taken, nothing played.
    EXPECT_EQ(Receive(QV_PACKET_AUDIO, AudioPacket(1, 2, Bytes())), 1);
    EXPECT_EQ(target.Count(), 1u);
    Send(2, 0, 1);
    EXPECT_EQ(target.Count(), 2u) << "the stream goes on after the bad packets";
}

TEST_F(AudioReceive, RTPHandOverQueuesHeaderAndData) {
    Setup();
    const Bytes& coded = packets.packets[0];
    Bytes payload = AudioPacket(7, 0, coded, 0, false, 1234);
    tQVNetHeader h = Header(QV_PACKET_AUDIO, payload.size());
    tQVPacketAVdataHeader av;
    ASSERT_TRUE(QVParseAVdataHeader(payload.data(), payload.size(), av));
    EXPECT_EQ(client.AddReceivedAudioPacket(connection, &h, &av, payload.data() + 6, 555), 1);
    tQVNetHeader shortHeader = Header(QV_PACKET_AUDIO, 5);
    EXPECT_EQ(client.AddReceivedAudioPacket(connection, &shortHeader, &av, payload.data() + 6, 555), 0)
        << "shorter than its A/V header";

    std::list<CQVEngineCmd*> queued = client.TakeQueued();
    ASSERT_EQ(queued.size(), 1u);
    CQVEngineCmd* cmd = queued.front();
    EXPECT_EQ(cmd->type, CMD_RECVPACKET);
    EXPECT_EQ(cmd->connection, connection);
    EXPECT_EQ(cmd->receiveTime, 555u);
    ASSERT_NE(cmd->header, nullptr);
    const uint32_t size = cmd->header->dataSize; // the header record is packed
    EXPECT_EQ(size, payload.size());
    EXPECT_TRUE(Bytes(cmd->data, cmd->data + size) == payload);
    // Run as the engine thread would.
    EXPECT_EQ(client.ProcessEngineCommand(cmd), 1);
    for (CQVEngineCmd* c : queued)
        delete c;
    EXPECT_EQ(target.Count(), 0u) << "frame 7 after none is out of sequence";
    EXPECT_EQ(log.Count("Audio frame number bad. (Got 7, expected 1.)"), 1);
}

} // namespace
