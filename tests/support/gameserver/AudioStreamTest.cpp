// The test server's audio: the setup payload and the A/V flags, and a round
// trip of a tone through the custom-mode encoder and a reference decoder.
#include "support/gameserver/AudioStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gameserver {
namespace {

TEST(AudioStreamPackets, SetupAndFlags) {
    AudioStreamOptions options;
    options.stream = 3;
    AudioEncoder encoder(options);
    const std::string method = "[I:[2,16,48000,1,3]][ACD:480,120]";
    Bytes expected = {3, 0, 2, 16, 0x80, 0xBB};
    expected.insert(expected.end(), method.begin(), method.end());
    expected.push_back(0);
    EXPECT_EQ(encoder.SetupPayload(), expected);

    struct Case {
        unsigned subframe;
        int stream;
        bool reset;
        uint16_t flags;
    } cases[] = {{0, 0, false, 0x0000}, {1, 0, false, 0x0200}, {127, 7, true, 0xFE3C}, {130, 9, false, 0x0408}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioFlags(c.subframe, c.stream, c.reset), c.flags)
            << "subframe " << c.subframe << " stream " << c.stream << " reset " << c.reset;
}

TEST(AudioStreamPackets, EncoderRoundTripKeepsTheTone) {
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
