// The test server's audio packets: their byte layout, and a round trip of a
// tone through the custom-mode encoder and a reference decoder.
#include "support/gameserver/AudioStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gameserver {
namespace {

TEST(AudioStreamPackets, SetupAndAudioPacketLayout)
{
    Bytes setup = EncodeAudioSetup(-2, 2, 16, 48000, "[ACD:480,120]");
    Bytes expected = {0xFE, 0xFF, 2, 16, 0x80, 0xBB, '[', 'A', 'C', 'D', ':', '4', '8', '0', ',', '1', '2', '0', ']'};
    EXPECT_EQ(setup, expected);

    struct Case {
        unsigned subframe;
        int stream;
        bool reset;
        uint16_t flags;
    } cases[] = {{0, 0, false, 0x0000}, {1, 0, false, 0x0200}, {127, 7, true, 0xFE3C}, {130, 9, false, 0x0408}};
    for (const Case& c : cases) {
        Bytes packet = EncodeAudioPacket(0xFFFF, 0x1234, c.subframe, c.stream, c.reset, {0xAA});
        ASSERT_EQ(packet.size(), 7u);
        EXPECT_EQ(packet[0], 0xFF);
        EXPECT_EQ(packet[1], 0xFF);
        EXPECT_EQ(packet[2], 0x34);
        EXPECT_EQ(packet[3], 0x12);
        EXPECT_EQ(packet[4] | (packet[5] << 8), c.flags) << "subframe " << c.subframe << " stream " << c.stream;
        EXPECT_EQ(packet[6], 0xAA);
    }
}

TEST(AudioStreamPackets, EncoderRoundTripKeepsTheTone)
{
    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Ok());
    EXPECT_EQ(encoder.DecodeMethod(), "[I:[2,16,48000,1,3]][ACD:480,120]");
    std::vector<int16_t> pcm;
    for (int i = 0; i < 48000 / 5; ++i) {
        pcm.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
        pcm.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 880 * i / 48000.0)));
    }
    std::vector<Bytes> packets = encoder.EncodeAll(pcm);
    ASSERT_EQ(packets.size(), 20u);
    for (const Bytes& p : packets)
        EXPECT_EQ(p.size(), 120u) << "constant-size packets";
    std::vector<int16_t> decoded = DecodeReference(encoder.Options(), packets);
    ASSERT_EQ(decoded.size(), pcm.size());
    // The codec delays and colours the sound: compare energy after the
    // first packet rather than samples.
    double fed = 0, got = 0;
    for (size_t i = 960; i < pcm.size(); ++i) {
        fed += double(pcm[i]) * pcm[i];
        got += double(decoded[i]) * decoded[i];
    }
    EXPECT_NEAR(got / fed, 1.0, 0.2) << "decoded energy against fed energy";
}

} // namespace
} // namespace gameserver
