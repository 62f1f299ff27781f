// The difference decoder ("DRD"): its parameter language, its tokens, the
// packet carry, reference frames, and streams from the test encoder
// round-tripped over real pictures. Hostile streams must be refused without
// touching memory outside the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coder/CoderStageDecDiff.h"
#include "coder/DiffRLEparameters.h"
#include "support/codecs/CompressTools.h"
#include "support/codecs/DiffEncoder.h"
#include "support/codecs/Formats.h"

namespace {
using Bytes = std::vector<uint8_t>;

// One "DRD" stage wired as the coder would: input format set, output frame
// created from the stage's output format.
class DiffStage {
public:
    // The stage pointer is the sign of success: it stays null if the parameters are refused and is
    // reset if the input format is. Tests that depend on it assert it first, as the buffers are
    // then not set up for use.
    DiffStage(const std::string& params, int width, int height, int decoded) {
        stage.reset(
            static_cast<CCoderStageDecDiff*>(CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, params.c_str())));
        if (!stage)
            return;
        CVideoBufferInfo in = vltest::VideoFormat(width, height, decoded, VIDEO_FORMAT_CODED);
        const CDataBufferInfo* formats[1] = {&in};
        if (!stage->SetInputFormat(1, formats)) {
            stage.reset();
            return;
        }
        int count = 0;
        CDataBufferInfo* outFormat = nullptr;
        stage->GetOutputFormat(&count, &outFormat);
        // GetOutputFormat passes a new record to the caller. The buffer takes its own copy in
        // Create, so the record can be deleted straight after.
        output.Create(outFormat, 0);
        delete outFormat;
        input.Create(&in, 0);
    }

    // Returns the raw result of the stage. The input is not flushed here, because emptying it is
    // left to the stage, and one of the token tests checks that.
    int Code(const Bytes& packet, eCodeFlags flags = CODE_FLAG_NONE) {
        input.OverwriteFromData(packet.data(), packet.size(), false);
        CDataBuffer* ins[1] = {&input};
        CDataBuffer* outs[1] = {&output};
        return stage->Code(0, 1, flags, ins, outs);
    }

    // Must be called between frames: it lets the next packet start at pixel 0 and makes the
    // finished picture a reference for the next frame.
    int EndFrame() {
        CDataBuffer* ins[1] = {&input};
        CDataBuffer* outs[1] = {&output};
        return stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, ins, outs);
    }

    // Feeds a frame's packets and ends the frame; the last result.
    int Frame(const std::vector<Bytes>& packets, eCodeFlags flags = CODE_FLAG_NONE) {
        // The first error ends the packet loop, but the frame is ended in any case, so the stage
        // is ready for another one. The result of EndFrame is not returned; callers see that of
        // the last packet decoded.
        int result = 0;
        for (const Bytes& p : packets) {
            result = Code(p, flags);
            if (result == SR_ERROR)
                break;
        }
        EndFrame();
        return result;
    }

    Bytes Pixels() const { return Bytes(output.GetData(), output.GetData() + output.GetDataSize()); }

    std::unique_ptr<CCoderStageDecDiff> stage;
    CVideoBuffer input;
    CVideoBuffer output;
};

// ---- parameter language ----

struct ParamCase {
    // Holds a parameter text with the values to be derived from it. For refused texts the numbers
    // are zeros that the test does not look at.
    const char* text;
    bool ok;
    int entries;
    int mask;
    int shift;
    int limit;
    int framesNeeded;
};

class DiffParameters : public ::testing::TestWithParam<ParamCase> {};

TEST_P(DiffParameters, ParseAndDerivedValues) {
    const ParamCase& c = GetParam();
    CDiffRLEparameters p;
    // ReadParameters takes the address of the cursor, so a separate variable is passed and c.text
    // stays usable for the messages and for the check of the stored text.
    const char* cursor = c.text;
    ASSERT_EQ(c.ok, p.ReadParameters(&cursor)) << c.text;
    if (!c.ok)
        return;
    EXPECT_EQ(c.entries, p.m_entryCount) << c.text;
    EXPECT_EQ(c.mask, p.m_indexMask) << c.text;
    EXPECT_EQ(c.shift, p.m_lengthShift) << c.text;
    EXPECT_EQ(c.limit, p.m_lengthLimit) << c.text;
    EXPECT_EQ(c.framesNeeded, p.m_framesNeeded) << c.text;
    EXPECT_EQ(std::string(c.text), p.m_text);
}

// A token has one flag bit, the index bits and the length field. Three entries need mask 3, so the
// length starts at bit 3 and mode 1 has 2^(8-3) = 32 values; the 16-bit tokens of mode 2 have
// 2^(16-3) = 8192. Five entries need mask 7, shift 4 and leave 16. The frames needed follow the
// highest frame digit, but are at least 1. Both [S] and a motion item add an entry to those
// listed.
INSTANTIATE_TEST_SUITE_P(
    Texts, DiffParameters,
    ::testing::Values(ParamCase{"41(0:-1,1:0,0:-h)", true, 3, 3, 3, 32, 1},
                      ParamCase{"41[S](0:-1)", true, 2, 1, 2, 64, 1},
                      ParamCase{"42(0:-1,1:0,0:-h)", true, 3, 3, 3, 8192, 1},
                      ParamCase{"43(0:-1,3:0,0:-h,2:5,0:2h-1)", true, 5, 7, 4, 16, 3},
                      ParamCase{"41[C5][Mfast](0:-1)", true, 1, 1, 2, 64, 1},
                      ParamCase{"41(0:-1,1:m2)", true, 3, 3, 3, 32, 1}, // + motion table entry
                      ParamCase{"3(0:-1)", false, 0, 0, 0, 0, 0}, ParamCase{"44(0:-1)", false, 0, 0, 0, 0, 0},
                      ParamCase{"41", false, 0, 0, 0, 0, 0}, ParamCase{"41[X](0:-1)", false, 0, 0, 0, 0, 0},
                      ParamCase{"41(0-1)", false, 0, 0, 0, 0, 0}, ParamCase{"41(a:-1)", false, 0, 0, 0, 0, 0},
                      ParamCase{"41(0:-1x)", false, 0, 0, 0, 0, 0}, ParamCase{"41(0:mA)", false, 0, 0, 0, 0, 0},
                      ParamCase{"", false, 0, 0, 0, 0, 0}, ParamCase{"41(0:-1", false, 0, 0, 0, 0, 0}));

TEST(DiffParameters, OffsetKindsAndSetPositionEntry) {
    CDiffRLEparameters p;
    const char* text = "41[S](0:-1,2:0,0:-h,0:h,0:3h-2)";
    ASSERT_TRUE(p.ReadParameters(&text));
    // The [S] option puts a set-position entry in front of the five listed ones, so each listed
    // entry has an index one higher than its place in the text.
    ASSERT_EQ(6, p.m_entryCount);
    EXPECT_EQ(OFFSET_TYPE_SET_POSITION, p.m_entries[0].type);
    EXPECT_EQ(0, p.m_setPosEntry);
    EXPECT_EQ(OFFSET_TYPE_PLAIN, p.m_entries[1].type);
    EXPECT_EQ(-1, p.m_entries[1].offset);
    EXPECT_EQ(2, p.m_entries[2].frameDigit);
    EXPECT_EQ(2, p.m_framesNeeded);
    EXPECT_EQ(-1, p.m_entries[3].rows);
    EXPECT_EQ(0, p.m_entries[3].pixels);
    EXPECT_EQ(1, p.m_entries[4].rows);
    EXPECT_EQ(3, p.m_entries[5].rows);
    EXPECT_EQ(-2, p.m_entries[5].pixels);
    // Row offsets keep rows and pixels apart until the width is known, then become rows * width +
    // pixels: "-h" gives -100 and "3h-2" gives 3 * 100 - 2 = 298.
    p.ResolveOffsets(100);
    EXPECT_EQ(-100, p.m_entries[3].offset);
    EXPECT_EQ(298, p.m_entries[5].offset);
    for (int i = 0; i < p.m_entryCount; ++i)
        EXPECT_EQ(i, p.m_entries[i].index);
}

TEST(DiffParameters, SixtyFifthEntryIsRefused) {
    // Builds 64 offsets from 0:-1 to 0:-64, the largest list accepted. They need six index bits,
    // hence the mask of 63.
    std::string list;
    for (int i = 0; i < 64; ++i)
        list += (i ? "," : "") + std::string("0:-") + std::to_string(i + 1);
    CDiffRLEparameters ok;
    std::string text = "41(" + list + ")";
    const char* cursor = text.c_str();
    EXPECT_TRUE(ok.ReadParameters(&cursor));
    EXPECT_EQ(63, ok.m_indexMask);
    CDiffRLEparameters tooMany;
    text = "41(" + list + ",0:-99)";
    cursor = text.c_str();
    EXPECT_FALSE(tooMany.ReadParameters(&cursor));
}

TEST(DiffParameters, MotionItemsMustFitTheLengthLimit) {
    // 64 entries leave a limit of 2 in mode 1: K 3 does not fit.
    std::string list;
    for (int i = 0; i < 61; ++i)
        list += std::string("0:-") + std::to_string(i + 1) + ",";
    CDiffRLEparameters p;
    // The 61 plain offsets, the motion table entry and the two motion items add up to 64 entries.
    // A one-byte token then spends 7 bits on flag and index and has a single bit left.
    std::string text = "41(" + list + "1:m3,1:m2)";
    const char* cursor = text.c_str();
    EXPECT_FALSE(p.ReadParameters(&cursor)) << text;
    CDiffRLEparameters q;
    // With only three entries the limit is 32, so the nine slots of m9 fit without trouble.
    cursor = "41(0:-1,1:m9)";
    EXPECT_TRUE(q.ReadParameters(&cursor));
}

TEST(DiffParameters, VarLengthExtension) {
    CDiffRLEparameters p;
    const char* text = "43(0:-1,1:0,0:-h)"; // limit 32
    ASSERT_TRUE(p.ReadParameters(&text));
    // Each row gives the length field, the bytes after it, the expected length and the bytes
    // consumed. A field below 31, the highest one, is the length itself. At 31 the extension bytes
    // are added, and 255 means that another follows: 31 + 255 + 255 + 7 = 548. A value of -1 means
    // there is no field, so the length is the sum of the bytes alone.
    struct Case {
        short value;
        Bytes bytes;
        long length;
        long consumed;
    } cases[] = {
        {5, {}, 5, 0},       {31, {255, 255, 7}, 31 + 517, 3},
        {31, {10}, 41, 1},   {31, {255, 255, 255, 9}, 31 + 765, 3}, // the third byte always ends it
        {-1, {200}, 200, 1}, {-1, {255, 3}, 258, 2},
        {31, {255}, -1, 1},  {-1, {}, -1, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* cursor = c.bytes.data();
        long remaining = static_cast<long>(c.bytes.size());
        EXPECT_EQ(c.length, p.ReadVarLength(c.value, &cursor, &remaining)) << "value " << c.value;
        // A length of -1 means the extension is cut off. What was consumed is not checked then, as
        // the caller has to start over once more data is there.
        if (c.length >= 0) {
            EXPECT_EQ(c.consumed, static_cast<long>(c.bytes.size()) - remaining) << "value " << c.value;
        }
    }
}

TEST(DiffParameters, SetPositionTokensWriteAndRead) {
    uint8_t buffer[8];
    uint8_t* w = buffer;
    long room = sizeof(buffer);
    // With shift 2 and entry 0 the first byte is (1 << 2) | 1 = 0x05, where field value 1
    // announces a 24-bit position. It follows low byte first, as 0x56, 0x34, 0x12.
    ASSERT_EQ(1, WriteSetPosOffset(&w, &room, 0, 0x123456, 0, 2));
    EXPECT_EQ(4, w - buffer);
    EXPECT_EQ(0x05, buffer[0]);
    EXPECT_EQ(0x56, buffer[1]);
    EXPECT_EQ(0x12, buffer[3]);
    // Position 0 needs no extra bytes: a field of 0 says it all, so the token is the single byte
    // 0x01.
    ASSERT_EQ(1, WriteSetPosOffset(&w, &room, 0, 0, 0, 2));
    EXPECT_EQ(0x01, buffer[4]);
    // The writer has three results: 1 for written, 2 for a position too large for the token, and 0
    // for too little room, as in the next call, where 3 bytes are offered for a token of 4.
    EXPECT_EQ(2, WriteSetPosOffset(&w, &room, 0, 0x800000, 0, 2));
    long tiny = 3;
    EXPECT_EQ(0, WriteSetPosOffset(&w, &tiny, 0, 5, 0, 2));

    // Reading begins after the token byte, whose field value is passed in separately. Value 1
    // needs three more bytes and gives 0 if only two are there; value 0 needs none and yields
    // position 0.
    const uint8_t* r = buffer + 1;
    long remaining = 3, position = 99;
    EXPECT_EQ(1, GetSetPosOffset(1, &r, &remaining, &position));
    EXPECT_EQ(0x123456, position);
    remaining = 2;
    r = buffer + 1;
    EXPECT_EQ(0, GetSetPosOffset(1, &r, &remaining, &position));
    EXPECT_EQ(1, GetSetPosOffset(0, &r, &remaining, &position));
    EXPECT_EQ(0, position);
}

TEST(DiffStage, CreationAndFormats) {
    EXPECT_EQ(nullptr, CCoderStageDecDiff::CreateStage(CODER_CLASS_AUDIO, "41(0:-1)"));
    EXPECT_EQ(nullptr, CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, "3(0:-1)"));
    std::unique_ptr<CCoderStage> stage(CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, "41(0:-1,1:0,0:-h)"));
    ASSERT_NE(nullptr, stage);
    EXPECT_EQ("[DRE:41(0:-1,1:0,0:-h)]", stage->CreateReverseInstruction());

    // The stage accepts decoded formats 1, 2, 4 and 5. Formats 3 and 6 are refused, although both
    // are valid codes in a format record.
    for (int decoded : {1, 2, 3, 4, 5, 6}) {
        std::unique_ptr<CCoderStage> s(CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, "41(0:-1)"));
        CVideoBufferInfo in = vltest::VideoFormat(16, 8, decoded, VIDEO_FORMAT_CODED);
        const CDataBufferInfo* formats[1] = {&in};
        const bool expected = decoded == 1 || decoded == 2 || decoded == 4 || decoded == 5;
        EXPECT_EQ(expected, s->SetInputFormat(1, formats)) << "decoded format " << decoded;
    }
    std::unique_ptr<CCoderStage> s(CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, "41(0:-1)"));
    CVideoBufferInfo notCoded = vltest::VideoFormat(16, 8, 1, VIDEO_FORMAT_CODED);
    // The decoded format is an accepted one, so only the uncoded input data can cause the refusal.
    notCoded.dataFormat = 1;
    const CDataBufferInfo* formats[1] = {&notCoded};
    EXPECT_FALSE(s->SetInputFormat(1, formats));
}

// ---- tokens ----

TEST(DiffTokens, LiteralCopyAndRowAboveFillTheFrame) {
    DiffStage d("41(0:-1,1:0,0:-h)", 4, 2, 1);
    ASSERT_TRUE(d.stage);
    // One literal pixel, copy 3 from one back, copy the row above (4).
    Bytes packet = {0x00, 0x10, 0x20, 0x30, 0x11, 0x1D};
    // 0x82 is the result expected throughout from the packet that completes the frame; 0x08 is
    // expected while pixels are still lacking. Here 1 + 3 + 4 pixels fill the 4 x 2 picture. A
    // literal carries three bytes for a format 1 pixel, and the fourth is written as 0.
    EXPECT_EQ(0x82, d.Code(packet));
    Bytes expected;
    for (int i = 0; i < 8; ++i)
        expected.insert(expected.end(), {0x10, 0x20, 0x30, 0x00});
    EXPECT_EQ(expected, d.Pixels());
    EXPECT_EQ(0, d.input.GetDataSize()) << "input flushed";
}

TEST(DiffTokens, EntryBeyondTheListKeepsThePixels) {
    DiffStage d("41(0:-1,1:0,0:-h)", 4, 1, 1);
    ASSERT_TRUE(d.stage);
    // 0x06 is a literal of 3 + 1 = 4 pixels, so the twelve bytes after it fill the frame with four
    // different pixels. Any pixel that is moved or cleared later would show.
    ASSERT_EQ(0x82, d.Code({0x06, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    d.EndFrame();
    Bytes first = d.Pixels();
    // Entry 3 (of 3 entries) is an empty slot: offset 0 in the frame, 4 pixels.
    EXPECT_EQ(0x82, d.Code({0x17 | 0x08}));
    // The token 0x1F picks index 3, which the mask allows though the list ends at 2. Copying a
    // pixel onto itself leaves the picture as it was and still counts towards a full frame.
    EXPECT_EQ(first, d.Pixels());
}

TEST(DiffTokens, SplitTokensAndShortPacketsContinueAtTheSamePixel) {
    // Mode 2 copy tokens are 2 bytes; cut after every possible byte.
    const std::string params = "42(0:-1,1:0,0:-h)";
    Bytes stream = {0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9}; // literal of 3 pixels
    // Field 20 stands for 21 pixels. With 3 literals before and 16 from the row above after it,
    // the total is 40, the full 8 x 5 frame.
    stream.push_back(0x01 | (20 << 3)); // entry 0, field 20 (low byte)
    stream.push_back(0x00);
    stream.push_back(0x05 | (15 << 3)); // entry 2 (row above): the last 16
    stream.push_back(0x00);
    DiffStage whole(params, 8, 5, 1);
    ASSERT_EQ(0x82, whole.Code(stream));
    // The cuts run through the token heads, the literal bytes and the gaps between tokens. Each
    // time the first part must ask for more and the second must end in the same picture as the
    // uncut stream.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        DiffStage d(params, 8, 5, 1);
        Bytes a(stream.begin(), stream.begin() + cut), b(stream.begin() + cut, stream.end());
        EXPECT_EQ(0x08, d.Code(a)) << "cut at " << cut;
        EXPECT_EQ(0x82, d.Code(b)) << "cut at " << cut;
        EXPECT_EQ(whole.Pixels(), d.Pixels()) << "cut at " << cut;
    }
}

TEST(DiffTokens, SetPositionMovesToAPixel) {
    // The frame has 20 pixels of 3 bytes. Moving to pixel 16 and writing four more reaches its
    // end, so the frame counts as complete although 16 pixels were never sent.
    DiffStage d("41[S](0:-1)", 20, 1, 2);
    ASSERT_TRUE(d.stage);
    // Set position v = 1 with a 24-bit position 16, then 4 literal pixels.
    Bytes packet = {0x05, 0x10, 0x00, 0x00, 0x06};
    for (int i = 0; i < 12; ++i)
        packet.push_back(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(0x82, d.Code(packet));
    Bytes pixels = d.Pixels();
    // Byte 48 is 16 * 3, the start of the first pixel written. All bytes before it keep the zeros
    // from Create.
    EXPECT_EQ(Bytes(48, 0), Bytes(pixels.begin(), pixels.begin() + 48)) << "skipped pixels untouched";
    EXPECT_EQ(1, pixels[48]);
    EXPECT_EQ(12, pixels[59]);
}

TEST(DiffTokens, ModeThreeLongRun) {
    // 3 entries: limit 32, so field 31 escapes to the extension.
    const long run = 31 + 517 + 1;
    DiffStage d("43(0:-1,1:0,0:-h)", static_cast<int>(run + 1), 1, 4);
    ASSERT_TRUE(d.stage);
    Bytes packet = {0x00, 0xAB, 0xCD, static_cast<uint8_t>((31 << 3) | 1), 255, 255, 7};
    EXPECT_EQ(0x82, d.Code(packet));
    Bytes pixels = d.Pixels();
    for (long i = 0; i <= run; ++i)
        ASSERT_EQ(0xAB, pixels[i * 2]) << "pixel " << i;
}

TEST(DiffTokens, MotionTableUpdateLongerThanEightBytesStraddlesPackets) {
    // Entries: 0 offset -1, 1 the motion table, 2 the motion item of digit 1.
    const std::string params = "41(0:-1,1:m9)";
    const int table[9] = {2, -2, 100, 101, 102, 103, 104, 105, -16384};
    Bytes update = {0x03}; // motion table entry, digit field 0: digit 1
    for (int i = 0; i < 9; ++i) {
        // Each table value is cut to 15 bits, which leaves the top bit of the second byte free to
        // mark the last pair. So -2 is sent as 0xFE, 0x7F, and the final -16384 as 0x00, 0xC0.
        const unsigned v = static_cast<unsigned>(table[i]) & 0x7FFF;
        update.push_back(static_cast<uint8_t>(v & 0xFF));
        update.push_back(static_cast<uint8_t>((v >> 8) | (i == 8 ? 0x80 : 0)));
    }
    ASSERT_EQ(19u, update.size());
    Bytes stream = update;
    stream.insert(stream.end(), {0x05, 1, 0x0D, 1}); // slot 0 then slot 1, 2 pixels each
    const Bytes first = {0x06, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // Slot 0 holds offset 2, so pixels 0 and 1 come from reference pixels 2 and 3; slot 1 holds
    // -2, so pixels 2 and 3 come from 0 and 1. The two halves of the first picture change places.
    const Bytes expected = {3, 3, 3, 0, 4, 4, 4, 0, 1, 1, 1, 0, 2, 2, 2, 0};

    // The cut runs from 0 to the full length, so one part may be empty and is then not sent. In
    // the last round the first part is the whole stream and must complete the frame by itself.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        DiffStage d(params, 4, 1, 1);
        ASSERT_TRUE(d.stage);
        ASSERT_EQ(0x82, d.Code(first));
        d.EndFrame();
        Bytes a(stream.begin(), stream.begin() + cut), b(stream.begin() + cut, stream.end());
        if (!a.empty()) {
            EXPECT_EQ(cut == stream.size() ? 0x82 : 0x08, d.Code(a)) << "cut at " << cut;
        }
        if (!b.empty()) {
            EXPECT_EQ(0x82, d.Code(b)) << "cut at " << cut;
        }
        EXPECT_EQ(expected, d.Pixels()) << "cut at " << cut;
        // Looking into the table itself checks all nine slots were stored, including the ones that
        // no token in this stream uses, and that the sign of the last survived the 15-bit form.
        const tQVoffsetInfo& item = d.stage->GetDecoder().Parameters().m_entries[2];
        EXPECT_EQ(9, item.tableCount);
        EXPECT_EQ(-16384, item.motionTable[8]) << "15-bit two's complement";
    }
}

TEST(DiffTokens, HostileTokensAreRefused) {
    struct Case {
        const char* what;
        const char* params;
        Bytes packet;
    } cases[] = {
        {"set position at the end of the frame", "41[S](0:-1)", {0x05, 16, 0, 0}},
        {"set position beyond the frame", "41[S](0:-1)", {0x05, 0xFF, 0xFF, 0xFF}},
        {"small set position beyond the frame", "41[S](0:-1)", {static_cast<uint8_t>((40 << 2) | 1)}},
        {"copy from before the frame", "41(0:-1,1:0,0:-h)", {0x01}},
        {"row above on the first row", "41(0:-1,1:0,0:-h)", {0x00, 1, 2, 3, 0x05}},
        {"copy from past the frame end", "41(0:100)", {0x01}},
        {"reference copy running past the end", "41(0:-1,1:4)", {0x00, 1, 2, 3, static_cast<uint8_t>((11 << 2) | 3)}},
        {"run longer than the room", "41(0:-1)", {0x00, 1, 2, 3, static_cast<uint8_t>((63 << 2) | 1)}},
        {"literal longer than the room", "41(0:-1)", {static_cast<uint8_t>(40 << 1)}},
        {"motion slot beyond the table", "41(0:-1,1:m1)", {static_cast<uint8_t>((9 << 3) | (2 << 1) | 1), 0}},
        {"motion update of a digit without an item", "41(0:-1,1:m1)", {static_cast<uint8_t>((4 << 3) | 3), 0, 0x80}},
        {"a tenth motion pair", "41(0:-1,1:m1)", {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    // The 4 x 4 frame has 16 pixels, so position 16 is already one too far. In the reference copy
    // the 12 pixels would still fit after the first one, but with offset 4 they would be read from
    // pixels 5 to 16, so source and target need separate limits. Each row gets a fresh stage, so
    // no state passes from one error to the next.
    for (const Case& c : cases) {
        DiffStage d(c.params, 4, 4, 1);
        ASSERT_TRUE(d.stage) << c.what;
        EXPECT_EQ(SR_ERROR, d.Code(c.packet)) << c.what;
    }
}

TEST(DiffTokens, MotionUpdateOfTenPairsIsRefusedAlsoWhenCut) {
    DiffStage d("41(0:-1,1:m1)", 4, 4, 1);
    // Eight pairs without an end are carried; the packet after completes a
    // ninth without an end.
    Bytes part = {0x03};
    for (int i = 0; i < 8; ++i)
        part.insert(part.end(), {1, 0});
    // After the head byte and eight pairs the update is still open, so this is not yet an error,
    // only a call for more data. The limit has to hold for carried and new bytes together.
    EXPECT_EQ(0x08, d.Code(part));
    EXPECT_EQ(SR_ERROR, d.Code({1, 0, 1, 0x80}));
}

// ---- frames and references ----

TEST(DiffFrames, ResetClearsReferencesOncePerFrame) {
    DiffStage d("41(0:-1,1:0)", 2, 1, 1);
    // 0x02 is a literal of two pixels and fills the 2 x 1 frame. It leaves a reference that is not
    // zero, without which the effect of the reset could not be seen.
    ASSERT_EQ(0x82, d.Code({0x02, 1, 2, 3, 4, 5, 6}));
    d.EndFrame();
    // With reset: one literal, then one pixel copied from reference 1,
    // which the reset has zeroed.
    EXPECT_EQ(0x08, d.Code({0x00, 7, 7, 7}, CODE_FLAG_RESET));
    // The token 0x03 copies one pixel from entry 1, the same position in reference 1. The reset
    // flag is given with both packets, as a caller may do for a whole frame.
    EXPECT_EQ(0x82, d.Code({0x03}, CODE_FLAG_RESET));
    Bytes pixels = d.Pixels();
    EXPECT_EQ((Bytes{7, 7, 7, 0, 0, 0, 0, 0}), pixels);
    d.EndFrame();
    // Next frame: copy both from reference 1, which is the frame just made.
    EXPECT_EQ(0x82, d.Code({0x07}));
    EXPECT_EQ(pixels, d.Pixels());
}

TEST(DiffFrames, ResetOnTheSecondPacketOfAFrameDoesNotClearAgain) {
    DiffStage d("41(0:-1,1:0)", 2, 1, 1);
    ASSERT_EQ(0x82, d.Code({0x02, 1, 2, 3, 4, 5, 6}));
    d.EndFrame();
    ASSERT_EQ(0x82, d.Code({0x02, 9, 9, 9, 8, 8, 8}));
    d.EndFrame();
    // References now: 1 = (9,8), frame buffer = (9,8).
    EXPECT_EQ(0x08, d.Code({0x00, 5, 5, 5}, CODE_FLAG_RESET));
    // Byte 4 is the first byte of pixel 1, which the next token copies from the reference. The
    // mark is set after the first packet has cleared the references, so it reaches the output only
    // if the second flag is ignored.
    d.stage->GetReferences().GetFrame(0)->GetData()[4] = 0x42; // visible only if not cleared again
    EXPECT_EQ(0x82, d.Code({0x03}, CODE_FLAG_RESET));
    EXPECT_EQ(0x42, d.Pixels()[4]) << "second reset flag cleared the references again";
}

TEST(DiffFrames, ShortFrameReturnsMoreDataAndAStaleTailDoesNotLeakIntoTheNextFrame) {
    DiffStage d("42(0:-1,1:0,0:-h)", 4, 1, 1);
    // The frame ends (lost packets) with half a copy token carried.
    EXPECT_EQ(0x08, d.Code({0x00, 1, 2, 3, 0x01}));
    EXPECT_EQ(SR_READY, d.EndFrame());
    // The next frame starts clean at pixel 0.
    EXPECT_EQ(0x82, d.Code({0x06, 4, 5, 6, 4, 5, 6, 4, 5, 6, 4, 5, 6}));
    Bytes expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), {4, 5, 6, 0});
    EXPECT_EQ(expected, d.Pixels());
}

TEST(DiffFrames, StatisticsCountRunsPerEntry) {
    DiffStage d("41(0:-1,1:0,0:-h)", 4, 2, 1);
    ASSERT_EQ(0x82, d.Code({0x00, 0x10, 0x20, 0x30, 0x11, 0x1D}));
    std::list<std::string> lines;
    ASSERT_TRUE(d.stage->GetStageStatistics(&lines));
    std::vector<std::string> v(lines.begin(), lines.end());
    // Entry n is reported on line n + 3, after three lines that are not about entries. The copy of
    // 3 pixels is counted under entry 0 and the copy of 4 under entry 2.
    ASSERT_EQ(6u, v.size());
    EXPECT_EQ("   Fixed offset decoder results:", v[1]);
    EXPECT_EQ("   * 000: Runs          1, Len          3, Avg. run       3.00   (0:-1)", v[3]);
    EXPECT_EQ("   * 002: Runs          1, Len          4, Avg. run       4.00   (0:-1 h 0)", v[5]);
}

// ---- round trips through the test encoder ----

struct RoundTripCase {
    // The flags go with the parameter text: skip needs the [S] option, and motion needs an item
    // for frame digit 1 to take the table.
    const char* params;
    int format;
    const char* ffmpegFormat;
    bool skip;
    bool motion;
};

class DiffRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DiffRoundTrip, FfmpegPicturesDecodeExactlyWhateverThePacketCuts) {
    const RoundTripCase& c = GetParam();
    const int width = 160, height = 120, frames = 4;
    std::vector<Bytes> pictures;
    ASSERT_TRUE(vltest::FfmpegTestPicture(width, height, c.ffmpegFormat, frames, &pictures))
        << "ffmpeg testsrc2 " << c.ffmpegFormat;
    // Encoder and stage are built from the same text, size and format, since a stream can be read
    // only with the parameters it was written with.
    auto encoder = vltest::DiffEncoder::Create(c.params, width, height, c.format);
    ASSERT_TRUE(encoder) << c.params;
    encoder->SetSkipUnchanged(c.skip);
    DiffStage d(c.params, width, height, c.format);
    ASSERT_TRUE(d.stage) << c.params;

    // The fixed seed gives the same packet sizes in every run, so a failing cut can be repeated.
    std::mt19937 random(7);
    for (int f = 0; f < frames; ++f) {
        // The table has left, right, up, down and a two-row offset; the last value is the frame
        // number, so it changes with every frame and an outdated table in the decoder would
        // matter.
        if (c.motion)
            encoder->SetMotionTable(1, {-1, 1, -width, width, -2 * width + 1, f});
        Bytes picture = pictures[f];
        if (c.format == 1)
            for (size_t i = 3; i < picture.size(); i += 4)
                picture[i] = 0;
        // The first frame has no earlier picture to refer to, so the encoder and the decoder both
        // start from reset references.
        const bool reset = f == 0;
        Bytes stream = encoder->EncodeFrame(picture.data(), reset);
        std::vector<size_t> cuts;
        // Packets of 1 to 97 bytes put borders inside tokens, literals and motion tables, so the
        // carry is used many times within a frame.
        for (int i = 0; i < 64; ++i)
            cuts.push_back(1 + random() % 97);
        std::vector<Bytes> packets = vltest::SplitBytes(stream, cuts);
        EXPECT_EQ(0x82, d.Frame(packets, reset ? CODE_FLAG_RESET : CODE_FLAG_NONE))
            << c.params << " frame " << f << ", " << stream.size() << " bytes in " << packets.size() << " packets";
        // Stops at the first wrong picture, because later frames copy from it and would only
        // repeat the failure.
        ASSERT_EQ(picture, d.Pixels()) << c.params << " frame " << f;
    }
    // The encoder's counters show that the streams really held the kinds of token under test. An
    // encoder that sent nothing but literals would also pass the picture comparison.
    const vltest::DiffEncoderStats& s = encoder->Stats();
    EXPECT_GT(s.copyTokens, 0u);
    EXPECT_GT(s.literalTokens, 0u);
    if (c.skip) {
        EXPECT_GT(s.setPositionTokens, 0u) << c.params;
    }
    if (c.motion) {
        EXPECT_GT(s.motionTokens, 0u) << c.params;
    }
}

// Together the rows cover modes 1, 2 and 3 and the four pixel formats the stage accepts. The skip
// flag is set in the rows with [S] and the motion flag in those with an m item, as the token
// counters checked at the end require.
INSTANTIATE_TEST_SUITE_P(
    ParameterSets, DiffRoundTrip,
    ::testing::Values(RoundTripCase{"41(0:-1,1:0,0:-h)", 1, "bgr0", false, false},
                      RoundTripCase{"42(0:-1,1:0,0:-h)", 2, "bgr24", false, false},
                      RoundTripCase{"43[S](0:-1,1:0,0:-h,0:-h1,0:-h-1,2:0)", 1, "bgr0", true, false},
                      RoundTripCase{"43(0:-1,1:0,0:-h,1:m4)", 4, "rgb565le", false, true},
                      RoundTripCase{"41[S](0:-1,0:-2,0:-h,1:0,1:-1,1:1,1:m6)", 5, "rgb555le", true, true},
                      RoundTripCase{"42[S](0:-1,1:0,1:m9)", 2, "bgr24", true, true}));

} // namespace
