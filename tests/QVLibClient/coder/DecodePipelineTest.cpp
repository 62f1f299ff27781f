// Whole decoders built from method strings: real pictures (ffmpeg testsrc2)
// encoded by the test encoder of the difference codec, compressed by real
// tools (zstd, lz4, python3's zlib), cut into packets and decoded by a
// CDecoder frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coder/Decoder.h"
#include "coder/DiffDesequencer.h"
#include "support/codecs/CompressTools.h"
#include "support/codecs/DiffEncoder.h"
#include "support/codecs/Formats.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Feeds one frame's packets and ends the frame; the results of every call.
std::vector<eCoderResult> DecodeFrame(CDecoder& coder, CVideoBuffer& input, const std::vector<Bytes>& packets,
                                      eCodeFlags flags) {
    std::vector<eCoderResult> results;
    for (const Bytes& p : packets) {
        // One input buffer serves all packets: it is loaded, decoded and then emptied, so a packet
        // never sees bytes left over from the one before.
        input.OverwriteFromData(p.data(), p.size(), false);
        results.push_back(coder.Code(0, &input, flags));
        input.Flush();
    }
    // The result of EndFrame is the last element, so the vector holds one entry more than there
    // are packets. Callers that judge only the packets must leave it out.
    results.push_back(coder.EndFrame());
    return results;
}

// Turns the result codes into readable text for failure messages.
std::string Results(const std::vector<eCoderResult>& r) {
    std::string s;
    for (eCoderResult x : r)
        s += std::string(eCoderResultToString(x)) + " ";
    return s;
}

Bytes OutputPixels(CDecoder& coder) {
    // There may be no output yet, which becomes an empty vector and so a failed comparison rather
    // than a crash. The bytes are copied out and stay as they are when the next frame is decoded.
    CDataBuffer* out = coder.GetOutput();
    return out ? Bytes(out->GetData(), out->GetData() + out->GetDataSize()) : Bytes();
}

// One pipeline: the lossless stage, the difference parameters given to encoder and decoder alike,
// and the picture. The format and ffmpegFormat must describe the same pixel layout.
struct PipelineCase {
    const char* name;
    const char* stage; // the lossless step between input and difference decoder
    const char* diffParams;
    int width, height, format;
    const char* ffmpegFormat;
};

class DecodePipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(DecodePipeline, ReferencePicturesRoundTripThroughTheMethodString) {
    const PipelineCase& c = GetParam();
    const int frames = 3;
    std::vector<Bytes> pictures;
    ASSERT_TRUE(vltest::FfmpegTestPicture(c.width, c.height, c.ffmpegFormat, frames, &pictures));
    // The encoder gets the same parameter text that goes into the method string; if the two
    // differed, the decoder would read the tokens wrongly.
    auto encoder = vltest::DiffEncoder::Create(c.diffParams, c.width, c.height, c.format);
    ASSERT_TRUE(encoder);
    encoder->SetSkipUnchanged(true);

    // For the first case this gives [I:[640,480,1,3]][ZSD:3][DRD:41(0:-1,1:0,0:-h)]: the input
    // format, then the stages in the order in which data passes through them.
    const std::string method = "[I:[" + std::to_string(c.width) + "," + std::to_string(c.height) + "," +
                               std::to_string(c.format) + ",3]][" + c.stage + ":3][DRD:" + c.diffParams + "]";
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup(method.c_str())) << method;
    CVideoBufferInfo inFormat = vltest::VideoFormat(c.width, c.height, c.format, VIDEO_FORMAT_CODED);
    CVideoBuffer input;
    ASSERT_TRUE(input.Create(&inFormat, 0));

    // The deflate stream runs across all frames: compress them together.
    std::vector<Bytes> streams;
    // Frames are encoded in order, as later ones may refer to earlier pictures. In format 1 the
    // fourth byte of a pixel is not sent and decodes as 0, so it is cleared in the reference too;
    // otherwise the final comparison would fail on it.
    for (int f = 0; f < frames; ++f) {
        if (c.format == 1)
            for (size_t i = 3; i < pictures[f].size(); i += 4)
                pictures[f][i] = 0;
        streams.push_back(encoder->EncodeFrame(pictures[f].data(), f == 0));
    }
    std::vector<Bytes> deflated;
    if (std::string(c.stage) == "ZD") {
        ASSERT_TRUE(vltest::RawDeflateSyncFlushed(streams, &deflated));
    }

    for (int f = 0; f < frames; ++f) {
        Bytes sent;
        if (std::string(c.stage) == "ZSD") {
            Bytes z;
            ASSERT_TRUE(vltest::ZstdFrameFromTool(streams[f], 3, &z));
            // The wrapper also records the size before compression, the same way for both block
            // formats.
            sent = vltest::WrapBlock("Zs", z, static_cast<uint32_t>(streams[f].size()));
        } else if (std::string(c.stage) == "LZD") {
            Bytes z;
            ASSERT_TRUE(vltest::Lz4BlockFromPython(streams[f], &z));
            sent = vltest::WrapBlock("LZ", z, static_cast<uint32_t>(streams[f].size()));
        } else {
            sent = deflated[f];
        }
        // The uneven sizes put packet borders at places unrelated to the structure of the
        // compressed data, so stages must carry partial input from call to call.
        std::vector<Bytes> packets = vltest::SplitBytes(sent, {1400, 700, 1400, 13});
        std::vector<eCoderResult> results =
            DecodeFrame(coder, input, packets, f == 0 ? CODE_FLAG_RESET : CODE_FLAG_NONE);
        // Exactly one call finishes the frame: for a block the one with the
        // last packet; deflate output may complete before the flush marker.
        size_t ready = 0, readyAt = 0;
        // The bound i + 1 leaves out the last result, which belongs to EndFrame.
        for (size_t i = 0; i + 1 < results.size(); ++i) {
            if (results[i] == CR_READY) {
                ++ready;
                readyAt = i;
            } else {
                EXPECT_EQ(CR_MOREDATA, results[i]) << c.name << " frame " << f << ": " << Results(results);
            }
        }
        EXPECT_EQ(1u, ready) << c.name << " frame " << f << ": " << Results(results);
        if (std::string(c.stage) != "ZD") {
            EXPECT_EQ(packets.size() - 1, readyAt) << c.name << " frame " << f << ": " << Results(results);
        }
        // An assertion, not an expectation: following frames may copy from this picture, so one
        // wrong frame would make the later ones fail as well.
        ASSERT_EQ(pictures[f], OutputPixels(coder)) << c.name << " frame " << f;
    }
    // The reverse instruction names the encoders in opposite order, as the sender must undo the
    // decoder's steps backwards. For the zstd case it is [DRE:41(0:-1,1:0,0:-h)][ZSE:0].
    EXPECT_EQ("[DRE:" + std::string(c.diffParams) + "]" +
                  (std::string(c.stage) == "ZSD"   ? "[ZSE:0]"
                   : std::string(c.stage) == "LZD" ? "[LZE]"
                                                   : "[ZE:1]"),
              coder.CreateReverseInstruction());

    std::list<std::string> lines;
    coder.GetStatisticsText(&lines);
    bool found = false;
    for (const std::string& l : lines)
        found = found || l.find("Fixed offset decoder results:") != std::string::npos;
    EXPECT_TRUE(found) << "difference stage statistics in the coder's text";
}

INSTANTIATE_TEST_SUITE_P(
    Methods, DecodePipeline,
    ::testing::Values(PipelineCase{"zstd_xrgb_640x480", "ZSD", "41(0:-1,1:0,0:-h)", 640, 480, 1, "bgr0"},
                      PipelineCase{"lz4_rgb", "LZD", "43[S](0:-1,1:0,0:-h,2:0)", 320, 240, 2, "bgr24"},
                      PipelineCase{"deflate_rgb16", "ZD", "42[S](0:-1,1:0,0:-h,1:m4)", 320, 240, 4, "rgb565le"}),
    [](const ::testing::TestParamInfo<PipelineCase>& info) { return std::string(info.param.name); });

TEST(DecodePipeline, CorruptBlockEndsTheCallWithCorruptionAndTheNextFrameDecodes) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup("[I:[8,2,1,3]][LZD:3][DRD:41(0:-1,1:0,0:-h)]"));
    CVideoBufferInfo inFormat = vltest::VideoFormat(8, 2, 1, VIDEO_FORMAT_CODED);
    CVideoBuffer input;
    ASSERT_TRUE(input.Create(&inFormat, 0));
    // In these tokens bit 0 marks a copy, the next two bits pick the entry and the rest is the
    // length less one. So 0x31 is entry 0 with 6 + 1 = 7 pixels and 0x3D is entry 2 with 7 + 1 =
    // 8. With the literal that makes 16, the whole 8 x 2 frame.
    Bytes tokens = {0x00, 9, 8, 7, 0x31, 0x3D}; // 1 literal, 7 from one back, the row above
    Bytes good = vltest::WrapBlock("LZ", vltest::Lz4BlockFromLibrary(tokens), static_cast<uint32_t>(tokens.size()));
    // Twelve 0xFF bytes are no valid LZ4 block for the 6 bytes announced.
    Bytes bad = vltest::WrapBlock("LZ", Bytes(12, 0xFF), 6);
    // Element 0 is the result of the single packet; the one from EndFrame follows it.
    EXPECT_EQ(CR_CORRUPTION, DecodeFrame(coder, input, {bad}, CODE_FLAG_NONE)[0]);
    std::vector<eCoderResult> r = DecodeFrame(coder, input, {good}, CODE_FLAG_NONE);
    EXPECT_EQ(CR_READY, r[0]) << Results(r);
    Bytes expected;
    for (int i = 0; i < 16; ++i)
        expected.insert(expected.end(), {9, 8, 7, 0});
    EXPECT_EQ(expected, OutputPixels(coder));

    // A difference stream that copies from before the frame is an error.
    Bytes hostile = {0x01};
    // The compression layer is intact here, so the failure arises only in the difference stage.
    // That is why CR_ERROR is expected and not the CR_CORRUPTION of the damaged block.
    Bytes block = vltest::WrapBlock("LZ", vltest::Lz4BlockFromLibrary(hostile), 1);
    EXPECT_EQ(CR_ERROR, DecodeFrame(coder, input, {block}, CODE_FLAG_NONE)[0]);
}

TEST(DecodePipeline, TemporalXorThenMoveToFront) {
    // The server applied move-to-front, then the temporal XOR.
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    // The decoder undoes the server's steps in reverse, so the XOR stage comes before
    // move-to-front.
    ASSERT_TRUE(coder.Setup("[I:[16,4,1,3]][TXD:3][MFD:1]"));
    CVideoBufferInfo inFormat = vltest::VideoFormat(16, 4, 1, VIDEO_FORMAT_CODED);
    CVideoBuffer input;
    ASSERT_TRUE(input.Create(&inFormat, 0));
    Bytes previous;
    for (int f = 0; f < 3; ++f) {
        Bytes frame(16 * 4 * 4);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>((i / 16 + f) * 3);
        // Move-to-front encode.
        uint8_t table[256];
        // The table starts again in ascending order for each frame, so every frame can be decoded
        // from that known state.
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(i);
        Bytes mtf;
        for (uint8_t v : frame) {
            int j = 0;
            // The search always ends, because the table holds each of the 256 byte values exactly
            // once and is only reordered. In frame 0 the sixteen zeros give index 0, the first 3
            // gives index 3 and moves to the front, and its fifteen repeats give 0.
            while (table[j] != v)
                ++j;
            mtf.push_back(static_cast<uint8_t>(j));
            for (; j > 0; --j)
                table[j] = table[j - 1];
            table[0] = v;
        }
        // The leading byte is 255 for the first frame, whose data goes out plain, and 0 for later
        // ones, whose data is XORed with the frame before.
        Bytes sent = {static_cast<uint8_t>(f == 0 ? 255 : 0)};
        for (size_t i = 0; i < mtf.size(); ++i)
            sent.push_back(f == 0 ? mtf[i] : static_cast<uint8_t>(mtf[i] ^ previous[i]));
        // The XOR stage refers to its own earlier output, which is the move-to-front data before
        // XOR. Keeping the sent bytes or the final pixels instead would break the next frame.
        previous = mtf;
        std::vector<eCoderResult> r = DecodeFrame(coder, input, {sent}, CODE_FLAG_NONE);
        EXPECT_EQ(CR_READY, r[0]) << "frame " << f << ": " << Results(r);
        EXPECT_EQ(frame, OutputPixels(coder)) << "frame " << f;
    }
    EXPECT_FALSE(coder.SupportsCombinedPackets()) << "temporal XOR needs each packet whole";
    EXPECT_EQ("[MFE][TXE:100]", coder.CreateReverseInstruction());
}

} // namespace
