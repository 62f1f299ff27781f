// The lossless decode stages: LZ4 and Zstandard blocks made by the real
// compressors and split over packets, the raw deflate stream made by
// python3's zlib running across packets and frames, move-to-front and
// temporal XOR. Hostile lengths must be refused before anything is sized.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coder/CoderStageDecLZ4.h"
#include "coder/CoderStageDecMoveToFront.h"
#include "coder/CoderStageDecTemporalXOR.h"
#include "coder/CoderStageDecZlib.h"
#include "coder/CoderStageDecZstandard.h"
#include "support/codecs/CompressTools.h"
#include "support/codecs/Formats.h"
#include "support/common/LogCapture.h"

namespace {
using Bytes = std::vector<uint8_t>;
using vltest::SplitBytes;
using vltest::VideoFormat;
using vltest::WrapBlock;

// A stage wired as the coder wires it: input format set and output 0
// created from the stage's output format.
class Wired {
public:
    // Takes ownership of created. A null stage or a refused input format leaves stage null and
    // both buffers unset, so a test must check stage before it calls Code or EndFrame.
    Wired(CCoderStage* created, const CDataBufferInfo& inFormat) : stage(created) {
        if (!stage)
            return;
        const CDataBufferInfo* formats[1] = {&inFormat};
        if (!stage->SetInputFormat(1, formats)) {
            stage.reset();
            return;
        }
        int count = 0;
        CDataBufferInfo* outFormat = nullptr;
        stage->GetOutputFormat(&count, &outFormat);
        // The input buffer also comes from the stage's own factory, so its kind, audio or video,
        // matches the class the stage was created for.
        input.reset(stage->CreateOutputBuffer());
        input->Create(&inFormat, 0);
        output.reset(stage->CreateOutputBuffer());
        output->Create(outFormat, 0);
        // GetOutputFormat hands the format object to its caller, so it is deleted here, after
        // Create has used it.
        delete outFormat;
    }

    // Loads the packet into the one input buffer and passes it as input 0 of 1. The output is not
    // emptied here, so what a call decodes stays until TakeOutput.
    int Code(const Bytes& packet, eCodeFlags flags = CODE_FLAG_NONE) {
        input->SetDataSize(0);
        input->CheckAlloc(packet.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!packet.empty())
            memcpy(input->GetData(), packet.data(), packet.size());
        input->SetDataSize(packet.size());
        CDataBuffer* ins[1] = {input.get()};
        CDataBuffer* outs[1] = {output.get()};
        return stage->Code(0, 1, flags, ins, outs);
    }

    int EndFrame() {
        CDataBuffer* ins[1] = {input.get()};
        CDataBuffer* outs[1] = {output.get()};
        return stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, ins, outs);
    }

    Bytes Output() const { return Bytes(output->GetData(), output->GetData() + output->GetDataSize()); }
    // The next stage takes the output and empties it.
    Bytes TakeOutput() {
        // The bytes are copied out first, because Flush empties the buffer.
        Bytes b = Output();
        output->Flush();
        return b;
    }

    // Members are destroyed in reverse order, so both buffers go before the stage that created
    // them.
    std::unique_ptr<CCoderStage> stage;
    std::unique_ptr<CDataBuffer> input;
    std::unique_ptr<CDataBuffer> output;
};

Bytes TestData(size_t size, unsigned seed) {
    // Compressible but not trivial: runs and repeats with noise.
    std::mt19937 random(seed);
    Bytes data(size);
    // In each group of 61 bytes the first 40 follow i / 7, which gives runs of seven equal bytes,
    // and the other 21 are noise from 0 to 4. Byte 100 has 100 % 61 = 39 and becomes 14, while
    // byte 101 is noise. The same seed and size give the same bytes again.
    for (size_t i = 0; i < size; ++i)
        data[i] = (i % 61 < 40) ? static_cast<uint8_t>(i / 7) : static_cast<uint8_t>(random() % 5);
    return data;
}

// The coded input format most tests share. With stage parameter "1" the output is a fixed frame of
// 64 * 32 * 4 = 8192 bytes; with "3" its size varies.
const CVideoBufferInfo kCoded = VideoFormat(64, 32, 1, 3);

// ---- creation ----

TEST(LosslessStages, CreationAcceptsOnlyFormatOneToSixAndAudioOrVideo) {
    using Creator = CCoderStage* (*)(eCoderClasses, const char*);
    const Creator creators[] = {CCoderStageDecZlib::CreateStage, CCoderStageDecLZ4::CreateStage,
                                CCoderStageDecZstandard::CreateStage, CCoderStageDecMoveToFront::CreateStage,
                                CCoderStageDecTemporalXOR::CreateStage};
    for (Creator create : creators) {
        // "0" and "7" lie just outside the accepted range, and the last two hold no number at all.
        for (const char* params : {"0", "7", "", "x"}) {
            std::unique_ptr<CCoderStage> s(create(CODER_CLASS_VIDEO, params));
            EXPECT_EQ(nullptr, s) << "parameter '" << params << "'";
        }
        // The parameter is valid here, so only the class can be the reason for the refusal.
        std::unique_ptr<CCoderStage> none(create(CODER_CLASS_NONE, "3"));
        EXPECT_EQ(nullptr, none);
        for (eCoderClasses cls : {CODER_CLASS_AUDIO, CODER_CLASS_VIDEO}) {
            std::unique_ptr<CCoderStage> s(create(cls, "3"));
            ASSERT_NE(nullptr, s);
            std::unique_ptr<CDataBuffer> b(s->CreateOutputBuffer());
            EXPECT_EQ(cls == CODER_CLASS_VIDEO ? DATA_KIND_VIDEO : DATA_KIND_AUDIO, b->GetBufferKind());
        }
    }
}

TEST(LosslessStages, ReverseInstructionsAndOutputFormat) {
    // Each row pairs a creator with the exact instruction text it must report for its encoder, and
    // with whether it accepts combined packets. Temporal XOR is the one row that expects false.
    struct Case {
        CCoderStage* (*create)(eCoderClasses, const char*);
        const char* reverse;
        bool combined;
    } cases[] = {{CCoderStageDecZlib::CreateStage, "[ZE:1]", true},
                 {CCoderStageDecLZ4::CreateStage, "[LZE]", true},
                 {CCoderStageDecZstandard::CreateStage, "[ZSE:0]", true},
                 {CCoderStageDecMoveToFront::CreateStage, "[MFE]", true},
                 {CCoderStageDecTemporalXOR::CreateStage, "[TXE:100]", false}};
    for (const Case& c : cases) {
        Wired w(c.create(CODER_CLASS_VIDEO, "2"), kCoded);
        ASSERT_TRUE(w.stage);
        EXPECT_EQ(c.reverse, w.stage->CreateReverseInstruction());
        EXPECT_EQ(c.combined, w.stage->SupportsCombinedPackets()) << c.reverse;
        int count = 0;
        CDataBufferInfo* out = nullptr;
        w.stage->GetOutputFormat(&count, &out);
        ASSERT_EQ(1, count);
        // The input says 3 and the stage parameter says 2, so a 2 here shows that the output
        // format follows the parameter and is not just the input format passed on.
        EXPECT_EQ(2, static_cast<CVideoBufferInfo*>(out)->dataFormat) << c.reverse << ": P names the output";
        delete out;

        CAudioBufferInfo audio;
        audio.channels = 2;
        audio.bitsPerSample = 16;
        audio.samplesPerSecond = 48000;
        audio.decodedEncoding = 1;
        audio.dataEncoding = 3;
        // The same check for audio: encoding 3 goes in, and parameter "1" must come back as the
        // output encoding. The out pointer is reused, which is why the video format was deleted
        // first.
        Wired a(c.create(CODER_CLASS_AUDIO, "1"), audio);
        ASSERT_TRUE(a.stage);
        a.stage->GetOutputFormat(&count, &out);
        EXPECT_EQ(1u, static_cast<CAudioBufferInfo*>(out)->dataEncoding) << c.reverse;
        delete out;
    }
}

// ---- LZ4 and Zstandard blocks ----

struct BlockSource {
    const char* name;
    CCoderStage* (*create)(eCoderClasses, const char*);
    // The two characters that open a block. The compressed length C follows at offset 2 and the
    // decompressed length R at offset 6, both 32-bit little-endian, so the body starts at offset
    // 10.
    const char* magic;
    bool (*compress)(const Bytes& data, Bytes* out);
};

// An adapter to the signature BlockSource needs. The library helper returns the block itself, so
// an empty result is reported as failure.
bool Lz4Library(const Bytes& d, Bytes* out) {
    *out = vltest::Lz4BlockFromLibrary(d);
    return !out->empty();
}
bool Lz4Python(const Bytes& d, Bytes* out) { return vltest::Lz4BlockFromPython(d, out); }
bool ZstdTool(const Bytes& d, Bytes* out) { return vltest::ZstdFrameFromTool(d, 3, out); }

// Each TEST_P below runs once for every BlockSource in the instantiation, so its body must hold
// for both block formats and take the magic from the parameter.
class BlockStages : public ::testing::TestWithParam<BlockSource> {};

TEST_P(BlockStages, BlocksSplitOverPacketsReassemble) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    // The rounds share one stage and decode 5000, 8000 and 11000 bytes, so anything left over from
    // one block would spoil the next.
    for (unsigned round = 0; round < 3; ++round) {
        const Bytes data = TestData(5000 + 3000 * round, round);
        Bytes compressed;
        ASSERT_TRUE(src.compress(data, &compressed)) << src.name;
        const Bytes block = WrapBlock(src.magic, compressed, static_cast<uint32_t>(data.size()));
        // First packet of 10 bytes (the header), then 3-byte packets, then
        // whatever sizes; round 2 cuts inside the header.
        std::vector<size_t> sizes = round == 2 ? std::vector<size_t>{4, 1, 7, 300} : std::vector<size_t>{10, 3};
        // In round 2 the first two packets carry 4 + 1 = 5 bytes, half the header. The third
        // brings the other 5 header bytes and the first 2 of the body.
        std::vector<Bytes> packets = SplitBytes(block, sizes);
        // Every packet but the last must return 0x08, as the block is still incomplete; only the
        // last may return 0x82. Writing i + 1 < size() also keeps an empty list from wrapping the
        // unsigned subtraction.
        for (size_t i = 0; i + 1 < packets.size(); ++i) {
            ASSERT_EQ(0x08, w.Code(packets[i])) << src.name << " packet " << i << " of " << packets.size();
        }
        ASSERT_EQ(0x82, w.Code(packets.back())) << src.name;
        EXPECT_EQ(data, w.TakeOutput()) << src.name << " round " << round;
        EXPECT_EQ(0u, w.input->GetDataSize()) << "input flushed";
        EXPECT_EQ(0x02, w.EndFrame());
    }
}

TEST_P(BlockStages, ContinuationStartingWithTheMagicIsData) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    // R written little-endian starts with the magic bytes: cut the block
    // after C, so the second packet starts with them.
    const uint32_t length = static_cast<uint8_t>(src.magic[0]) | (static_cast<uint8_t>(src.magic[1]) << 8);
    const Bytes data = TestData(length, 8);
    Bytes compressed;
    ASSERT_TRUE(src.compress(data, &compressed));
    const Bytes block = WrapBlock(src.magic, compressed, length);
    std::vector<Bytes> packets = SplitBytes(block, {6, 900});
    // Confirms that the cut fell where intended. If the second packet did not start with the
    // magic, the rest would only repeat the plain split test.
    ASSERT_EQ(src.magic[0], static_cast<char>(packets[1][0]));
    ASSERT_EQ(src.magic[1], static_cast<char>(packets[1][1]));
    for (size_t i = 0; i + 1 < packets.size(); ++i) {
        EXPECT_EQ(0x08, w.Code(packets[i])) << src.name << " packet " << i;
    }
    EXPECT_EQ(0x82, w.Code(packets.back())) << src.name;
    EXPECT_EQ(data, w.TakeOutput()) << src.name;
}

TEST_P(BlockStages, LengthMismatchIsCorruptionAndTheNextBlockDecodes) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    Bytes data = TestData(99, 1);
    Bytes compressed;
    ASSERT_TRUE(src.compress(data, &compressed));
    EXPECT_EQ(0x20, w.Code(WrapBlock(src.magic, compressed, 100))) << src.name << ": R 100 for 99 bytes";
    EXPECT_EQ(0x20, w.Code(WrapBlock(src.magic, compressed, 98))) << src.name << ": R 98 for 99 bytes";
    // The same compressed bytes with the true length decode at once, so the two refusals came from
    // R alone and left no half-open block behind.
    EXPECT_EQ(0x82, w.Code(WrapBlock(src.magic, compressed, 99))) << src.name;
    EXPECT_EQ(data, w.TakeOutput());
}

TEST_P(BlockStages, StrayPacketsAreDroppedAndHeaderlessDataIgnored) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    // Eleven bytes would be enough for a header, but they do not start with the magic. The next
    // two calls give a single magic character and an empty packet. None of them may open a block
    // or produce output.
    EXPECT_EQ(0x08, w.Code({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(0x08, w.Code({static_cast<uint8_t>(src.magic[0])}));
    EXPECT_EQ(0x08, w.Code({}));
    EXPECT_EQ(0u, w.output->GetDataSize());
    std::list<std::string> lines;
    ASSERT_TRUE(w.stage->GetStageStatistics(&lines));
    // Dropped packets do not count as input either: both totals stay at zero.
    EXPECT_NE(std::string::npos, lines.front().find("bytes in 0, bytes out 0")) << lines.front();
}

TEST_P(BlockStages, HostileLengthsAreRefusedBeforeAllocating) {
    const BlockSource& src = GetParam();
    // 0xFFFFFFFA + 10 is 2^32 + 4, which a 32-bit sum would turn into 4, a tiny block. 0x7FFFFFFF
    // does not wrap but is far too much for 1000 bytes of output. The last row asks for 8197 bytes
    // where the fixed frame holds 8192.
    struct Case {
        const char* what;
        uint32_t compressed;
        uint32_t decompressed;
        bool fixedOutput;
    } cases[] = {
        {"C + 10 wraps 32 bits", 0xFFFFFFFAu, 1000, false},
        {"C far beyond the bound of R", 0x7FFFFFFFu, 1000, false},
        {"R beyond the fixed limit", 100, 0xFFFFFFFFu, false},
        {"R beyond the fixed frame", 100, 64 * 32 * 4 + 5, true},
    };
    for (const Case& c : cases) {
        Wired w(src.create(CODER_CLASS_VIDEO, c.fixedOutput ? "1" : "3"), kCoded);
        ASSERT_TRUE(w.stage);
        // WrapBlock derives C from the body, here empty, so the loop below writes the wanted C
        // over header bytes 2 to 5, lowest byte first.
        Bytes header = WrapBlock(src.magic, Bytes(), c.decompressed);
        for (int i = 0; i < 4; ++i)
            header[2 + i] = static_cast<uint8_t>(c.compressed >> (8 * i));
        // Only 20 body bytes follow, fewer than any C in the table. A stage that believed the
        // header would answer 0x08 and wait for more, so 0x20 shows that the lengths themselves
        // were refused.
        header.insert(header.end(), 20, 0xAA);
        EXPECT_EQ(0x20, w.Code(header)) << src.name << ": " << c.what;
        // The output counter must still be zero, so the refused block added nothing to the
        // statistics.
        EXPECT_FALSE(static_cast<CCoderStageLossless*>(w.stage.get())->GetBytesOut()) << c.what;
        // Nothing stays open: a good block decodes next.
        Bytes data = TestData(300, 2), compressed;
        ASSERT_TRUE(src.compress(data, &compressed));
        EXPECT_EQ(0x82, w.Code(WrapBlock(src.magic, compressed, 300))) << src.name << " after " << c.what;
    }
}

// A block that comes whole in one packet is decoded from the packet itself:
// bytes after its end are dropped, and each such packet is a block of its own.
TEST_P(BlockStages, WholeBlocksInOnePacketEach) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    for (int k = 0; k < 3; ++k) {
        const Bytes data = TestData(500 + 100 * k, 7 + k);
        Bytes compressed;
        ASSERT_TRUE(src.compress(data, &compressed));
        Bytes packet = WrapBlock(src.magic, compressed, static_cast<uint32_t>(data.size()));
        // The extra bytes hold both magics, "LZ" and "Zs", so they would tempt a stage of either
        // format to open another block. If they were kept, block 2 would not decode.
        if (k == 1)
            packet.insert(packet.end(), {'L', 'Z', 'Z', 's', 1, 2, 3}); // past the end: dropped
        EXPECT_EQ(0x82, w.Code(packet)) << src.name << " block " << k;
        EXPECT_EQ(data, w.TakeOutput()) << src.name << " block " << k;
    }
}

TEST_P(BlockStages, GarbageBodyIsCorruption) {
    const BlockSource& src = GetParam();
    Wired w(src.create(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    // The header is well formed and its lengths are plausible, 200 bytes in and 1000 out, so this
    // refusal has to come from the decompressor.
    Bytes garbage(200, 0xFF);
    EXPECT_EQ(0x20, w.Code(WrapBlock(src.magic, garbage, 1000))) << src.name;
}

INSTANTIATE_TEST_SUITE_P(Compressors, BlockStages,
                         ::testing::Values(BlockSource{"lz4 library", CCoderStageDecLZ4::CreateStage, "LZ", Lz4Library},
                                           BlockSource{"python3-lz4", CCoderStageDecLZ4::CreateStage, "LZ", Lz4Python},
                                           BlockSource{"zstd tool", CCoderStageDecZstandard::CreateStage, "Zs",
                                                       ZstdTool}),
                         [](const ::testing::TestParamInfo<BlockSource>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so "python3-lz4" becomes "python3_lz4". The cast in
                             // the loop is needed because isalnum is undefined for negative char
                             // values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The parameterised tests run under the name Compressors/BlockStages, so this plain test can use
// the bare suite name without a clash.
TEST(BlockStages, StatisticsLine) {
    Wired w(CCoderStageDecLZ4::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    Bytes data = TestData(1000, 3);
    Bytes block = WrapBlock("LZ", vltest::Lz4BlockFromLibrary(data), 1000);
    ASSERT_EQ(0x82, w.Code(block));
    std::list<std::string> lines;
    ASSERT_TRUE(w.stage->GetStageStatistics(&lines));
    ASSERT_EQ(2u, lines.size());
    char expected[256];
    // Bytes in counts the whole block with its 10-byte header, and the ratio is input over output:
    // a block of 250 bytes for 1000 would print 25.00 %.
    snprintf(expected, sizeof(expected), "   LZ4 dec: bytes in %zu, bytes out 1000, ratio %3.2f %%", block.size(),
             block.size() * 100.0 / 1000.0);
    EXPECT_EQ(expected, lines.front());
    // The statistics end with an empty line after the figures.
    EXPECT_EQ("", lines.back());
}

// ---- zlib ----

TEST(ZlibStage, SyncFlushedStreamRunsAcrossPacketsAndFrames) {
    // One deflate stream for three frames of two packets each; later frames
    // repeat earlier ones, so they decode only with the carried history.
    std::vector<Bytes> chunks;
    // The three frames come from the same seed and differ only in the one byte flipped at index f.
    // Each gives a chunk of 2500 bytes and one of 3500, so chunks 2f and 2f + 1 belong to frame f.
    for (int f = 0; f < 3; ++f) {
        Bytes frame = TestData(6000, 4);
        frame[f] ^= 0x55;
        chunks.emplace_back(frame.begin(), frame.begin() + 2500);
        chunks.emplace_back(frame.begin() + 2500, frame.end());
    }
    std::vector<Bytes> pieces;
    ASSERT_TRUE(vltest::RawDeflateSyncFlushed(chunks, &pieces)) << "python3 zlib";
    // Piece 4 is the first 2500 bytes of the third frame. It can only be this small because it
    // points back 6000 bytes or more into earlier frames, well within deflate's 32 KB window.
    EXPECT_LT(pieces[4].size(), 200u) << "later frames lean on the history window";

    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Odd pieces end a frame. The end-of-frame flag is what turns the result from 0x88, output
        // forwarded, into 0x82, frame finished.
        const bool last = i % 2 == 1;
        int r = w.Code(pieces[i], last ? CODE_FLAG_END_FRAME : CODE_FLAG_NONE);
        EXPECT_EQ(last ? 0x82 : 0x88, r) << "piece " << i;
        // A sync flush pushes out all pending data and ends on a byte boundary, so each piece must
        // yield exactly its own chunk.
        EXPECT_EQ(chunks[i], w.TakeOutput()) << "piece " << i;
        if (last) {
            // Ending a frame must leave the inflater's history alone, or the next frame's back
            // references would have nothing to point to.
            EXPECT_EQ(0x02, w.EndFrame());
        }
    }
}

TEST(ZlibStage, PacketsCutAnywhereInflateTheSame) {
    std::vector<Bytes> chunks = {TestData(20000, 5)};
    std::vector<Bytes> pieces;
    ASSERT_TRUE(vltest::RawDeflateSyncFlushed(chunks, &pieces));
    // This run uses the audio class. The lambda's result is a temporary that lives until the
    // constructor returns, which is long enough for the format reference it is bound to.
    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_AUDIO, "1"), [] {
        CAudioBufferInfo a;
        a.channels = 1;
        a.bitsPerSample = 16;
        a.samplesPerSecond = 48000;
        a.decodedEncoding = 1;
        a.dataEncoding = 3;
        return a;
    }());
    ASSERT_TRUE(w.stage);
    Bytes all;
    for (const Bytes& p : SplitBytes(pieces[0], {1, 2, 3, 700})) {
        int r = w.Code(p);
        // A packet of one or two bytes may be too short to yield any output, so 0x08 is allowed
        // beside 0x88.
        ASSERT_TRUE(r == 0x88 || r == 0x08) << "result " << r;
        // The output is emptied after each packet and gathered in all, so only the joined bytes
        // are compared, not how they fell across the packets.
        Bytes out = w.TakeOutput();
        all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_EQ(chunks[0], all);
}

TEST(ZlibStage, FixedFrameFillsExactlyAndOverflowIsCorruption) {
    const CVideoBufferInfo coded = VideoFormat(16, 8, 1, 3); // 512-byte XRGB frame
    Bytes frame = TestData(512, 6);
    Bytes tooLong = TestData(600, 6);
    std::vector<Bytes> pieces;
    // Both chunks go into one stream, so piece 1 is valid only as the continuation of piece 0 in
    // the same stage.
    ASSERT_TRUE(vltest::RawDeflateSyncFlushed({frame, tooLong}, &pieces));

    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "1"), coded);
    ASSERT_TRUE(w.stage);
    // The rest of the test depends on this: only a fixed-size output can be exactly full or
    // overflow at 512 bytes.
    ASSERT_TRUE(w.output->IsFixedSize());
    Bytes firstHalf(pieces[0].begin(), pieces[0].begin() + static_cast<long>(pieces[0].size() / 2));
    Bytes secondHalf(pieces[0].begin() + static_cast<long>(pieces[0].size() / 2), pieces[0].end());
    EXPECT_EQ(0x88, w.Code(firstHalf)) << "partial frame forwarded, not finished";
    // The sync flush ends in an empty stored block. When the frame is full some input is therefore
    // still unread, but it decodes to nothing, and the stage must tell this from real excess.
    EXPECT_EQ(0x82, w.Code(secondHalf)) << "frame exactly full; the trailing flush marker is no overflow";
    EXPECT_EQ(frame, w.Output());
    // Output() left the frame in the buffer, so the frame is closed here before the next piece
    // starts another.
    w.EndFrame();
    // 600 bytes for a 512-byte frame: input left over once the frame is full.
    EXPECT_EQ(0x20, w.Code(pieces[1]));
    EXPECT_EQ(Bytes(tooLong.begin(), tooLong.begin() + 512), w.Output()) << "never written past the frame";
}

TEST(ZlibStage, CorruptDataAndDataAfterTheStreamEnd) {
    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    // Deflate reads bits from the low end: the first bit of 0xFF marks a final block and the next
    // two give its type, 3.
    ASSERT_TRUE(w.stage);
    // Block type 3 is invalid.
    EXPECT_EQ(0x20, w.Code({0xFF, 0xFF, 0xFF}));

    // A finished stream (final block) followed by more bytes in the packet.
    Bytes finished;
    // Window bits of -15 select raw deflate without the zlib header, and flush() without an
    // argument finishes the stream, so its last block is marked final.
    ASSERT_TRUE(vltest::RunFilter("/usr/bin/python3 -c 'import sys, zlib; z = zlib.compressobj(6, zlib.DEFLATED, -15); "
                                  "sys.stdout.buffer.write(z.compress(b\"hello hello hello\") + z.flush())'",
                                  Bytes(), &finished));
    // A new stage is used because the one above has already met corrupt data.
    Wired fresh(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    Bytes withTail = finished;
    withTail.insert(withTail.end(), {1, 2, 3});
    EXPECT_EQ(0x20, fresh.Code(withTail));
    // The stage starts a new stream afterwards instead of spinning on the end.
    EXPECT_EQ(0x88, fresh.Code(finished));
    // Nothing emptied the output between the two calls. The 17 characters decoded before the
    // refusal are still there and the second call adds 17 more, so the text appears twice.
    const Bytes out = fresh.Output();
    EXPECT_EQ("hello hello hellohello hello hello", std::string(out.begin(), out.end()));
}

TEST(ZlibStage, VariableOutputIsCapped) {
    // 100 MB of zeros deflate to about 100 KB: beyond the output cap.
    Bytes bomb;
    // The sync flush leaves the stream open, so the refusal cannot come from reaching a stream
    // end. The input expands to 100 << 20 = 104857600 bytes.
    ASSERT_TRUE(vltest::RunFilter("/usr/bin/python3 -c 'import sys, zlib; z = zlib.compressobj(9, zlib.DEFLATED, -15); "
                                  "sys.stdout.buffer.write(z.compress(bytes(100 << 20)) + z.flush(zlib.Z_SYNC_FLUSH))'",
                                  Bytes(), &bomb));
    Wired w(CCoderStageDecZlib::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    EXPECT_EQ(0x20, w.Code(bomb));
    // The limit is checked on the memory allocated, not just on the data size, since growing the
    // buffer is the real cost.
    EXPECT_LE(w.output->GetAllocatedSize(), kLosslessMaxOutputBytes);
}

// ---- move-to-front ----

TEST(MoveToFrontStage, DecodesAndStartsEveryCallAfresh) {
    // In the third row index 255 picks 255 and moves it to the front. Index 0 then picks 255
    // again, index 1 picks 0, and by now 254 is last, so index 255 picks 254. The empty row must
    // succeed with empty output.
    struct Case {
        Bytes in;
        Bytes out;
    } cases[] = {
        {{1, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 0, 1, 255}, {255, 255, 0, 254}},
        {{}, {}},
    };
    Wired w(CCoderStageDecMoveToFront::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    for (const Case& c : cases) {
        EXPECT_EQ(0x82, w.Code(c.in));
        EXPECT_EQ(c.out, w.TakeOutput());
    }
    std::list<std::string> lines;
    ASSERT_TRUE(w.stage->GetStageStatistics(&lines));
    // The rows hold 3 + 3 + 4 + 0 = 10 bytes. The transform never changes the length, so the ratio
    // is 100 %.
    EXPECT_EQ("   MTF dec: bytes in 10, bytes out 10, ratio 100.00 %", lines.front());

    // Wired::Code can only pass input 0 of 1, so the bad index, count and null array are handed to
    // the stage directly.
    CDataBuffer* ins[1] = {w.input.get()};
    CDataBuffer* outs[1] = {w.output.get()};
    EXPECT_EQ(0, w.stage->Code(1, 1, CODE_FLAG_NONE, ins, outs)) << "input 1";
    EXPECT_EQ(0, w.stage->Code(0, 2, CODE_FLAG_NONE, ins, outs)) << "two inputs";
    EXPECT_EQ(0, w.stage->Code(0, 1, CODE_FLAG_NONE, nullptr, outs));
}

// The decoder against the transform written out plainly (find, move to
// the front), over every index, long runs at the table's ends, and random
// bytes: each of the decoder's three paths (indices below 8, 8 to 15, 16 and
// above) and the moves between them.
TEST(MoveToFrontStage, DecodeMatchesThePlainTransform) {
    auto plain = [](const Bytes& in) {
        Bytes table(256), out;
        for (int i = 0; i < 256; ++i)
            table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        for (uint8_t m : in) {
            // Erasing and inserting one entry keeps the table at 256, so any byte is a valid
            // index. The value is saved before the erase shifts it away: with 0, 1, 2, 3 at the
            // front, index 2 gives 2 and leaves 2, 0, 1, 3.
            const uint8_t v = table[m];
            table.erase(table.begin() + m);
            table.insert(table.begin(), v);
            out.push_back(v);
        }
        return out;
    };
    std::vector<Bytes> inputs;
    Bytes every;
    // The middle round runs down from 255 while the others run up, 768 bytes in all, so each index
    // is met with the table in different orders.
    for (int round = 0; round < 3; ++round)
        for (int m = 0; m < 256; ++m)
            every.push_back(static_cast<uint8_t>(round == 1 ? 255 - m : m));
    inputs.push_back(every);
    // Index 255 takes the last entry each time, so the output runs 255, 254 and so on down to 0,
    // and 300 bytes are enough to start the cycle again. The next three runs sit on the path
    // borders: 15 ends the second path, 7 the first, and 16 begins the third.
    inputs.push_back(Bytes(300, 255));
    inputs.push_back(Bytes(300, 15));
    inputs.push_back(Bytes(300, 7));
    inputs.push_back(Bytes(300, 16));
    std::mt19937 rng(42);
    for (int n : {1, 17, 4096}) {
        Bytes small(static_cast<size_t>(n)), any(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Values from 0 to 19 make the decoder switch often between its three paths, while the
            // other input draws on all 256 indices.
            small[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() % 20);
            any[static_cast<size_t>(i)] = static_cast<uint8_t>(rng());
        }
        inputs.push_back(small);
        inputs.push_back(any);
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        Bytes out(inputs[k].size());
        MoveToFrontDecode(inputs[k].data(), inputs[k].size(), out.data());
        EXPECT_EQ(plain(inputs[k]), out) << "input " << k;
        Bytes inPlace = inputs[k];
        // With one buffer for input and output, the decoder must read each index before it writes
        // that position, or it would decode its own output.
        MoveToFrontDecode(inPlace.data(), inPlace.size(), inPlace.data());
        EXPECT_EQ(out, inPlace) << "input " << k << " decoded in place";
    }
}

// ---- temporal XOR ----

TEST(TemporalXorStage, KeyDeltaAndEmptyFrames) {
    Wired w(CCoderStageDecTemporalXOR::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    // With no reference yet the payload 5, 6 is not passed through: the output is zeros, one byte
    // shorter than the packet because the marker is dropped.
    EXPECT_EQ(0x88, w.Code({0, 5, 6})) << "delta before any key frame";
    EXPECT_EQ((Bytes{0, 0}), w.TakeOutput());
    EXPECT_EQ(0x82, w.Code({255, 1, 2, 3}, CODE_FLAG_END_FRAME));
    EXPECT_EQ((Bytes{1, 2, 3}), w.TakeOutput());
    EXPECT_EQ(0x02, w.EndFrame());
    // The deltas apply to the key frame 1, 2, 3: 1^1 = 0, 2^1 = 3, 3^1 = 2. TakeOutput has flushed
    // the output by then, so the stage must still know the frame after a flush.
    EXPECT_EQ(0x88, w.Code({0, 1, 1, 1}));
    EXPECT_EQ((Bytes{0, 3, 2}), w.TakeOutput());
    EXPECT_EQ(0x88, w.Code({0, 0, 0, 0}));
    EXPECT_EQ((Bytes{0, 3, 2}), w.TakeOutput()) << "reference is the last decoded frame";
    EXPECT_EQ(0x88, w.Code({7}));
    EXPECT_EQ(Bytes(), w.TakeOutput()) << "marker only";
    // A packet needs at least its marker byte. Without one the stage returns 0, unlike
    // move-to-front, which accepts empty input.
    EXPECT_EQ(0, w.Code({})) << "empty input";
    // The reference is now empty: a longer delta has nothing to XOR with.
    EXPECT_EQ(0, w.Code({0, 1, 2}));
}

// The stage keeps the last frame in its output and XORs each delta into it
// in place. Frames made by the shared transform's encoder, of sizes that
// take the wide, the 64-byte, the 8-byte and the byte steps, with runs that
// do not change (blocks the stage does not write) and frames that do not
// change at all; the next stage empties the output between frames.
TEST(TemporalXorStage, DecodesTheSharedEncoderInPlaceAcrossFlushes) {
    // 200 is 128 + 64 + 8, and the third size is 1227 = 9 * 128 + 64 + 8 + 3, so it ends with a
    // remainder for each narrower step. Size 1 uses only the byte step, and 20480 divides evenly
    // into 128-byte blocks.
    for (size_t size : {size_t{1}, size_t{200}, size_t{128 * 9 + 64 + 8 + 3}, size_t{640 * 4 * 8}}) {
        SCOPED_TRACE("frame of " + std::to_string(size) + " bytes");
        Wired w(CCoderStageDecTemporalXOR::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
        ASSERT_TRUE(w.stage);
        CVideoBuffer in, enc;
        in.Create(&kCoded, 0);
        enc.Create(&kCoded, 0);
        CDataBuffer* encRef = nullptr;
        int encCounter = 0;
        // With the counter starting at 0, frames 0, 5 and 10 are key frames. The repeated frames
        // 3, 7 and 11 are thus all deltas, with a payload of zeros.
        const int period = 5;
        std::mt19937 rng(static_cast<unsigned>(size));
        Bytes frame = TestData(size, 1);
        for (int f = 0; f < 12; ++f) {
            if (f % 4 != 3) { // every fourth frame repeats the one before
                // Change a run at a random place; the rest stays.
                const size_t at = rng() % size, length = 1 + rng() % (size - at);
                // The amount added is between 1 and 200, never a multiple of 256, so every byte in
                // the run really changes.
                for (size_t i = at; i < at + length; ++i)
                    frame[i] = static_cast<uint8_t>(frame[i] + 1 + rng() % 200);
            }
            in.OverwriteFromData(frame.data(), frame.size(), false);
            CDataBuffer* a[1] = {&in};
            CDataBuffer* b[1] = {&enc};
            ASSERT_EQ(0x82, TemporalXOR_Code(0, 1, CODE_FLAG_END_FRAME, a, b, encRef, encCounter));
            // This must follow each encode: the period is passed here and not to TemporalXOR_Code,
            // so the spacing of key frames depends on this call.
            TemporalXOR_EndFrame(0, 1, CODE_FLAG_END_FRAME, a, b, encRef, encCounter, period);
            const Bytes coded(enc.GetData(), enc.GetData() + enc.GetDataSize());
            ASSERT_EQ(0x82, w.Code(coded, CODE_FLAG_END_FRAME)) << "frame " << f;
            EXPECT_EQ(frame, w.TakeOutput()) << "frame " << f << (coded[0] ? " (key)" : " (delta)");
            EXPECT_EQ(0x02, w.EndFrame());
        }
        // The transform allocates the reference through the pointer it is given, and the caller
        // has to free it.
        delete encRef;
    }
}

// A delta frame given another output buffer than the one holding the last
// frame has nothing to apply to: refused as corrupt, and so is every delta
// until a key frame, which decodes as ever.
TEST(TemporalXorStage, AnotherOutputBufferDropsDeltasUntilAKeyFrame) {
    Wired w(CCoderStageDecTemporalXOR::CreateStage(CODER_CLASS_VIDEO, "3"), kCoded);
    ASSERT_TRUE(w.stage);
    EXPECT_EQ(0x82, w.Code({255, 1, 2, 3}, CODE_FLAG_END_FRAME));
    EXPECT_EQ((Bytes{1, 2, 3}), w.TakeOutput());
    std::unique_ptr<CDataBuffer> other(w.stage->CreateOutputBuffer());
    other->Create(&kCoded, 0);
    // The swap keeps the original buffer alive in other, so it can be put back below and the two
    // buffers cannot share an address.
    w.output.swap(other);
    vltest::LogCapture log;
    EXPECT_EQ(0x20, w.Code({0, 1, 1, 1}, CODE_FLAG_END_FRAME));
    EXPECT_EQ(1u, log.Count("CCoderStageDecTemporalXOR : the last frame's buffer changed")) << log.Dump();
    w.output.swap(other);
    // The original buffer is back, yet the delta is still refused: the mismatch made the stage
    // forget its reference, and a matching buffer alone does not restore it.
    EXPECT_EQ(0x20, w.Code({0, 1, 1, 1}, CODE_FLAG_END_FRAME)) << "still no frame to apply a delta to";
    EXPECT_EQ(1u, log.Count("CCoderStageDecTemporalXOR")) << "logged once";
    EXPECT_EQ(0x82, w.Code({255, 4, 5, 6}, CODE_FLAG_END_FRAME));
    EXPECT_EQ((Bytes{4, 5, 6}), w.TakeOutput());
    // Deltas work again from the new key frame: 4^1 = 5, 5^1 = 4, 6^1 = 7.
    EXPECT_EQ(0x82, w.Code({0, 1, 1, 1}, CODE_FLAG_END_FRAME));
    EXPECT_EQ((Bytes{5, 4, 7}), w.TakeOutput());
}

TEST(TemporalXorStage, SharedTransformEncodesWhatItDecodes) {
    CVideoBuffer in, enc, dec;
    CVideoBufferInfo coded = VideoFormat(8, 1, 1, 3);
    in.Create(&coded, 0);
    enc.Create(&coded, 0);
    dec.Create(&coded, 0);
    CDataBuffer *encRef = nullptr, *decRef = nullptr;
    // The counter picks the direction: it starts at 0 to encode and is -1 to decode. Decoding must
    // leave it at -1, which is checked after the last frame.
    int encCounter = 0, decCounter = -1;
    const int period = 3;
    for (int f = 0; f < 7; ++f) {
        // Seeds run 0, 0, 1, 1, 2, 2, 3 and key frames fall on 0, 3 and 6. Frames 1 and 5 are
        // therefore deltas without change, and frames 2 and 4 deltas with new content.
        Bytes frame = TestData(50, static_cast<unsigned>(f / 2));
        in.OverwriteFromData(frame.data(), frame.size(), false);
        CDataBuffer* a[1] = {&in};
        CDataBuffer* b[1] = {&enc};
        ASSERT_EQ(0x82, TemporalXOR_Code(0, 1, CODE_FLAG_END_FRAME, a, b, encRef, encCounter));
        EXPECT_EQ(f % period == 0 ? 255 : 0, enc.GetData()[0]) << "frame " << f;
        TemporalXOR_EndFrame(0, 1, CODE_FLAG_END_FRAME, a, b, encRef, encCounter, period);
        CDataBuffer* c[1] = {&enc};
        CDataBuffer* d[1] = {&dec};
        // The decoder reads the encoder's output buffer directly and gets no TemporalXOR_EndFrame
        // call of its own, so decoding has to keep decRef up to date by itself.
        ASSERT_EQ(0x82, TemporalXOR_Code(0, 1, CODE_FLAG_END_FRAME, c, d, decRef, decCounter));
        EXPECT_EQ(frame, Bytes(dec.GetData(), dec.GetData() + dec.GetDataSize())) << "frame " << f;
    }
    EXPECT_EQ(-1, decCounter);
    delete encRef;
    delete decRef;
}

} // namespace
