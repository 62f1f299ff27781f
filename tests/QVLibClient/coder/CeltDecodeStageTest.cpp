// The CELT stage ("ACD") over libopus's custom modes: packets made at test
// time by the custom-mode encoder, decoded by the stage and compared with
// the bare custom-mode decoder fed the same packets.
#include <gtest/gtest.h>
#include <opus/opus_custom.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coder/CoderStageAudioDecCelt.h"
#include "coder/Decoder.h"
#include "support/common/LogCapture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds the format of a coded input. The default data encoding 3 is the one the stage accepts;
// passing 1 gives the refused "PCM input" case.
CAudioBufferInfo Coded(unsigned channels, unsigned bits, unsigned rate, unsigned data = 3) {
    CAudioBufferInfo a;
    a.channels = channels;
    a.bitsPerSample = bits;
    a.samplesPerSecond = rate;
    a.decodedEncoding = 1;
    a.dataEncoding = data;
    return a;
}

// Packets of a two-tone signal encoded with the custom-mode encoder.
std::vector<Bytes> EncodePackets(int rate, int channels, int frameSize, int count, std::vector<int16_t>* pcm) {
    int error = 0;
    OpusCustomMode* mode = opus_custom_mode_create(rate, frameSize, &error);
    OpusCustomEncoder* enc = opus_custom_encoder_create(mode, channels, &error);
    std::vector<Bytes> packets;
    for (int p = 0; p < count; ++p) {
        std::vector<int16_t> frame(static_cast<size_t>(frameSize) * channels);
        for (int i = 0; i < frameSize; ++i) {
            // Time counts from the start of the whole signal, not of the packet, so the tones run
            // on without a jump at packet borders. Packet 1 of 480 samples at 48000 Hz starts at
            // 0.01 s.
            const double t = static_cast<double>(p * frameSize + i) / rate;
            // Channel 0 gets 440 Hz and channel 1 gets 660 Hz, each with a weaker 3000 Hz tone.
            // The peak sum of 11000 fits 16 bits.
            for (int c = 0; c < channels; ++c)
                frame[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(
                    8000 * std::sin(2 * M_PI * (440 + 220 * c) * t) + 3000 * std::sin(2 * M_PI * 3000 * t));
        }
        pcm->insert(pcm->end(), frame.begin(), frame.end());
        Bytes out(1500);
        // The limit is 120 bytes a packet, well below the 1500 reserved. For 480 samples at 48000
        // Hz that is 960 bits in 10 ms, or 96 kbit/s.
        int n = opus_custom_encode(enc, frame.data(), frameSize, out.data(), 120);
        // A failed encode leaves an empty packet, so the count still matches and the failure shows
        // up when the packet is decoded.
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        packets.push_back(out);
    }
    // The encoder refers to the mode, so it has to go first.
    opus_custom_encoder_destroy(enc);
    opus_custom_mode_destroy(mode);
    return packets;
}

// Holds a stage with one input and one output buffer. Tests check stage or ok after construction,
// feed packets through Code, collect samples with TakePcm and close a frame with EndFrame.
class CeltStage {
public:
    CeltStage(const char* params, const CAudioBufferInfo& format) {
        stage.reset(
            static_cast<CCoderStageAudioDecCelt*>(CCoderStageAudioDecCelt::CreateStage(CODER_CLASS_AUDIO, params)));
        if (!stage)
            return;
        const CDataBufferInfo* formats[1] = {&format};
        // The answer is kept instead of asserted, because several tests expect a refusal.
        ok = stage->SetInputFormat(1, formats);
        int count = 0;
        CDataBufferInfo* out = nullptr;
        stage->GetOutputFormat(&count, &out);
        output.Create(out, 0);
        // The format from GetOutputFormat belongs to the caller.
        delete out;
        input.Create(&format, 0);
    }
    // Returns the stage's raw result bits, not an eCoderResult.
    int Code(const Bytes& packet, eCodeFlags flags = CODE_FLAG_NONE) {
        input.CheckAlloc(packet.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!packet.empty())
            memcpy(input.GetData(), packet.data(), packet.size());
        input.SetDataSize(packet.size());
        CDataBuffer* ins[1] = {&input};
        CDataBuffer* outs[1] = {&output};
        return stage->Code(0, 1, flags, ins, outs);
    }
    int EndFrame() {
        CDataBuffer* outs[1] = {&output};
        return stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, nullptr, outs);
    }
    // Samples take two bytes each. The flush empties the output, so the next call sees only the
    // PCM of the next packet.
    std::vector<int16_t> TakePcm() {
        std::vector<int16_t> pcm(output.GetDataSize() / 2);
        memcpy(pcm.data(), output.GetData(), pcm.size() * 2);
        output.Flush();
        return pcm;
    }
    std::unique_ptr<CCoderStageAudioDecCelt> stage;
    bool ok = false;
    CAudioBuffer input;
    CAudioBuffer output;
};

// Both numbers are required. The accepted rows reach 64 and 512 for the first and 0 and 1500 for
// the second, while the neighbours 63, 513 and 1501 fail, as does the odd 481.
TEST(CeltStage, Parameters) {
    struct Case {
        const char* params;
        bool ok;
    } cases[] = {{"480,120", true}, {"64,0", true},   {"512,1500", true}, {"480", false},
                 {"63,0", false},   {"513,0", false}, {"481,0", false},   {"480,1501", false},
                 {"", false},       {"480,", false},  {"480,-1", false},  {"x,1", false}};
    for (const Case& c : cases) {
        std::unique_ptr<CCoderStage> s(CCoderStageAudioDecCelt::CreateStage(CODER_CLASS_AUDIO, c.params));
        EXPECT_EQ(c.ok, s != nullptr) << "'" << c.params << "'";
    }
    EXPECT_EQ(nullptr, CCoderStageAudioDecCelt::CreateStage(CODER_CLASS_VIDEO, "480,120"));
    std::unique_ptr<CCoderStage> s(CCoderStageAudioDecCelt::CreateStage(CODER_CLASS_AUDIO, "480,120"));
    EXPECT_EQ("[ACE:480,120]", s->CreateReverseInstruction());
}

// Each refused row changes one property of the accepted stereo format, so a failure points at a
// single check. Accepted rows must also leave the log line out.
TEST(CeltStage, InputFormatsOutsideTheCodecAreRefusedWithTheLogLine) {
    struct Case {
        const char* what;
        CAudioBufferInfo format;
        bool ok;
    } cases[] = {
        {"stereo 48 kHz", Coded(2, 16, 48000), true}, {"mono 32 kHz", Coded(1, 16, 32000), true},
        {"8 bits", Coded(2, 8, 48000), false},        {"24 kHz", Coded(2, 16, 24000), false},
        {"PCM input", Coded(2, 16, 48000, 1), false},
    };
    for (const Case& c : cases) {
        // The capture has to exist before the stage, since the refusal is logged inside the
        // CeltStage constructor.
        vltest::LogCapture log;
        CeltStage s("480,120", c.format);
        EXPECT_EQ(c.ok, s.ok) << c.what;
        // The logger strips the line's trailing space.
        EXPECT_EQ(!c.ok, log.Contains(
                             "Celt: invalid format. Should be raw buffer, 16 bit, PCM output, between 32kHz and 96kHZ"))
            << c.what;
    }
}

TEST(CeltStage, ModesTheLibraryCannotDecodeAreRefusedNotAborted) {
    // These custom modes make libopus assert while decoding, or crash while
    // the mode is made (280 and 448: sizes its transform cannot factor); the
    // stage must refuse them at setup. The others decode a packet.
    struct Case {
        const char* params;
        unsigned rate;
        bool ok;
    } cases[] = {{"512,0", 48000, false}, {"256,0", 48000, false}, {"480,0", 44100, false},
                 {"480,0", 48000, true},  {"240,0", 48000, true},  {"512,0", 32000, true},
                 {"280,0", 48000, false}, {"448,0", 48000, false}, {"360,0", 48000, true}};
    for (const Case& c : cases) {
        vltest::LogCapture log;
        CeltStage s(c.params, Coded(2, 16, c.rate));
        // The parameters alone are acceptable here, so the stage is created. Refusal comes with
        // the input format, which brings the rate: 512 fails at 48000 but works at 32000.
        ASSERT_TRUE(s.stage) << c.params;
        EXPECT_EQ(c.ok, s.ok) << c.params << " at " << c.rate;
        if (!c.ok) {
            EXPECT_TRUE(log.Contains("Celt: internal creation error")) << c.params << " at " << c.rate;
            continue;
        }
        std::vector<int16_t> pcm;
        std::vector<Bytes> packets = EncodePackets(static_cast<int>(c.rate), 2, s.stage->GetFrameSize(), 1, &pcm);
        // 0x82 combines 0x02, finished, with 0x80, output to hand on.
        EXPECT_EQ(0x82, s.Code(packets[0])) << c.params << " at " << c.rate;
    }
}

TEST(CeltStage, PacketsDecodeLikeTheBareDecoderAndResetOncePerFrame) {
    const int rate = 48000, channels = 2, frameSize = 480;
    std::vector<int16_t> original;
    std::vector<Bytes> packets = EncodePackets(rate, channels, frameSize, 12, &original);
    CeltStage s("480,120", Coded(channels, 16, rate));
    ASSERT_TRUE(s.ok);
    // 480 samples in 2 channels at 2 bytes each give 1920.
    EXPECT_EQ(1920, s.stage->GetBytesPerFrame());

    // Reference: the bare decoder, reset once before packet 6.
    int error = 0;
    OpusCustomMode* mode = opus_custom_mode_create(rate, frameSize, &error);
    OpusCustomDecoder* dec = opus_custom_decoder_create(mode, channels, &error);
    std::vector<int16_t> reference;
    for (size_t p = 0; p < packets.size(); ++p) {
        // The reference resets once, while the stage below gets the flag on packets 6 and 7. A
        // second reset in the stage would throw away the state left by packet 6 and make packet 7
        // differ.
        if (p == 6)
            opus_custom_decoder_ctl(dec, OPUS_RESET_STATE);
        std::vector<int16_t> pcm(static_cast<size_t>(frameSize) * channels);
        ASSERT_EQ(frameSize, opus_custom_decode(dec, packets[p].data(), static_cast<int>(packets[p].size()), pcm.data(),
                                                frameSize));
        reference.insert(reference.end(), pcm.begin(), pcm.end());
    }
    opus_custom_decoder_destroy(dec);
    opus_custom_mode_destroy(mode);

    // Frames of two packets; the frame of packets 6 and 7 carries the reset flag on both.
    std::vector<int16_t> decoded;
    for (size_t p = 0; p < packets.size(); ++p) {
        const eCodeFlags flags = (p == 6 || p == 7) ? CODE_FLAG_RESET : CODE_FLAG_NONE;
        ASSERT_EQ(0x82, s.Code(packets[p], flags)) << "packet " << p;
        EXPECT_EQ(0u, s.input.GetDataSize()) << "input flushed";
        std::vector<int16_t> pcm = s.TakePcm();
        ASSERT_EQ(static_cast<size_t>(frameSize * channels), pcm.size());
        decoded.insert(decoded.end(), pcm.begin(), pcm.end());
        // Odd packets close a frame, which makes 6 and 7 one frame. The result is 0x02 without
        // 0x80, as there is no output left to hand on.
        if (p % 2 == 1) {
            EXPECT_EQ(0x02, s.EndFrame());
        }
    }
    // Both sides run the same decoder on the same packets, so the samples must match exactly, not
    // just closely.
    EXPECT_EQ(reference, decoded);

    // And the sound is the signal that went in (lossy: compare energy).
    double in = 0, out = 0;
    // The second quarter of 11520 samples is 2880 to 5759, which is packets 3 to 5: past the
    // codec's start and before the reset. Energy is compared because a lossy, delayed signal can't
    // match sample by sample.
    for (size_t i = original.size() / 4; i < original.size() / 2; ++i) {
        in += static_cast<double>(original[i]) * original[i];
        out += static_cast<double>(decoded[i]) * decoded[i];
    }
    EXPECT_NEAR(1.0, out / in, 0.3) << "energy ratio";

    std::list<std::string> lines;
    ASSERT_TRUE(s.stage->GetStageStatistics(&lines));
    EXPECT_NE(std::string::npos, lines.front().find("   CELT decode: bytes in ")) << lines.front();
    // 12 packets of 1920 bytes make 23040.
    EXPECT_NE(std::string::npos, lines.front().find("bytes out 23040,")) << lines.front();
}

TEST(CeltStage, EmptyPacketIsCorruptionAndGarbageDoesNotOverrun) {
    CeltStage s("480,120", Coded(1, 16, 48000));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(0x20, s.Code(Bytes()));
    Bytes garbage(1400);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37);
    int r = s.Code(garbage);
    // Whether libopus takes these bytes as a packet is left open, so decoded and error both pass.
    // What counts is the next check: at most one mono frame, 480 samples of 2 bytes.
    EXPECT_TRUE(r == 0x82 || r == 0) << "result " << r;
    EXPECT_LE(s.output.GetDataSize(), 960u);
}

TEST(CeltStage, ThroughACoder) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_AUDIO);
    // The input instruction carries the same five values that Coded fills in below.
    ASSERT_TRUE(coder.Setup("[I:[2,16,48000,1,3]][ACD:480,120]"));
    std::vector<int16_t> original;
    std::vector<Bytes> packets = EncodePackets(48000, 2, 480, 3, &original);
    CAudioBufferInfo format = Coded(2, 16, 48000);
    CAudioBuffer input;
    ASSERT_TRUE(input.Create(&format, 0));
    // Each packet is a frame of its own, so Code and EndFrame must both report ready every time.
    // The test empties the output itself, which keeps each size check at one packet.
    for (const Bytes& p : packets) {
        input.CheckAlloc(p.size());
        memcpy(input.GetData(), p.data(), p.size());
        input.SetDataSize(p.size());
        EXPECT_EQ(CR_READY, coder.Code(0, &input, CODE_FLAG_NONE));
        EXPECT_EQ(1920u, coder.GetOutput()->GetDataSize());
        coder.GetOutput()->Flush();
        EXPECT_EQ(CR_READY, coder.EndFrame());
    }
    // Only the CELT stage adds text; the input stage leaves nothing in the reverse instruction.
    EXPECT_EQ("[ACE:480,120]", coder.CreateReverseInstruction());
}

} // namespace
