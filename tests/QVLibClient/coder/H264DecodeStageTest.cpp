// The H.264 stage ("HD"): streams made by the ffmpeg command line with
// libx264 at test time, decoded access unit by access unit and compared with
// ffmpeg's own decode and RGBA conversion (libswscale) of the same stream.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "coder/CoderStageDecH264.h"
#include "coder/Decoder.h"
#include "coder/YUVToRGBA.h"
#include "support/codecs/CompressTools.h"
#include "support/codecs/Formats.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Annex B stream of frames testsrc2 pictures, one access unit delimiter
// before each picture; encoder holds further ffmpeg output options.
bool MakeStream(int width, int height, int frames, const std::string& pixFmt, Bytes* stream,
                const std::string& x264 = "aud=1", const std::string& encoder = "") {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return vltest::RunFilter("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=" + size +
                                 ":rate=25 -frames:v " + std::to_string(frames) + " -pix_fmt " + pixFmt +
                                 " -c:v libx264 -preset ultrafast -tune zerolatency " + encoder + " -x264-params " +
                                 x264 + " -f h264 -",
                             Bytes(), stream) &&
           !stream->empty();
}

// ffmpeg's decode of the stream, converted to RGBA by libswscale.
bool ReferenceDecode(const Bytes& stream, Bytes* rgba) {
    return vltest::RunFilter("ffmpeg -nostdin -loglevel error -f h264 -i - -pix_fmt rgba -f rawvideo -", stream, rgba);
}

// NAL units with their start codes; type in the low 5 bits of the header.
struct Nal {
    size_t start, end;
    int type;
};

std::vector<Nal> SplitNals(const Bytes& s) {
    std::vector<Nal> nals;
    size_t i = 0;
    std::vector<size_t> starts;
    while (i + 3 <= s.size()) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            size_t begin = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            starts.push_back(begin);
            i += 3;
        } else {
            ++i;
        }
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        size_t header = starts[k] + (s[starts[k] + 2] == 1 ? 3 : 4);
        nals.push_back({starts[k], end, header < s.size() ? (s[header] & 0x1F) : 0});
    }
    return nals;
}

// Access units: each starts at an access unit delimiter (type 9).
std::vector<Bytes> AccessUnits(const Bytes& s) {
    std::vector<Bytes> units;
    for (const Nal& n : SplitNals(s)) {
        if (n.type == 9 || units.empty())
            units.emplace_back();
        units.back().insert(units.back().end(), s.begin() + static_cast<long>(n.start),
                            s.begin() + static_cast<long>(n.end));
    }
    return units;
}

class H264Stage {
public:
    H264Stage(int width, int height) {
        stage.reset(CCoderStageDecH264::CreateStage(CODER_CLASS_VIDEO, ""));
        CVideoBufferInfo in = vltest::VideoFormat(width, height, 1, VIDEO_FORMAT_CODED);
        const CDataBufferInfo* formats[1] = {&in};
        ok = stage->SetInputFormat(1, formats);
        int count = 0;
        CDataBufferInfo* out = nullptr;
        stage->GetOutputFormat(&count, &out);
        output.Create(out, 0);
        delete out;
        input.Create(&in, 0);
    }
    int Code(const Bytes& unit) {
        input.OverwriteFromData(unit.data(), unit.size(), false);
        CDataBuffer* ins[1] = {&input};
        CDataBuffer* outs[1] = {&output};
        return stage->Code(0, 1, CODE_FLAG_NONE, ins, outs);
    }
    int EndFrame() {
        CDataBuffer* outs[1] = {&output};
        return stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, nullptr, outs);
    }
    std::unique_ptr<CCoderStage> stage;
    bool ok = false;
    CVideoBuffer input;
    CVideoBuffer output;
};

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference Compare(const uint8_t* a, const uint8_t* b, size_t n) {
    Difference d;
    long sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int x = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.max = x > d.max ? x : d.max;
        sum += x;
    }
    d.mean = n ? static_cast<double>(sum) / static_cast<double>(n) : 0;
    return d;
}

// ---- conversion ----

TEST(H264Conversion, FixedBT601Points) {
    struct Case {
        uint8_t y, u, v;
        bool fullRange;
        uint8_t r, g, b;
    } cases[] = {
        {16, 128, 128, false, 0, 0, 0},        {235, 128, 128, false, 255, 255, 255},
        {255, 128, 128, false, 255, 255, 255}, {0, 128, 0, false, 0, 85, 0},
        {81, 90, 240, false, 255, 0, 0},       {0, 128, 128, true, 0, 0, 0},
        {255, 128, 128, true, 255, 255, 255},  {128, 128, 128, true, 128, 128, 128},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        ConvertYUVToRGBA(&c.y, 1, &c.u, 1, &c.v, 1, 1, 1, 1, c.fullRange, out, 4);
        EXPECT_EQ(c.r, out[0]) << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v);
        EXPECT_EQ(c.g, out[1]) << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v);
        EXPECT_EQ(c.b, out[2]) << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v);
        EXPECT_EQ(255, out[3]);
    }
}

TEST(H264Conversion, ChromaIsReadAtHalfPositionsForFourTwoZero) {
    // 4x2 luma, 2x1 chroma: the right half takes the second chroma sample.
    const uint8_t y[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    const uint8_t u[2] = {128, 128};
    const uint8_t v[2] = {128, 255};
    uint8_t out[32];
    ConvertYUVToRGBA(y, 4, u, 2, v, 2, 4, 2, 1, false, out, 16);
    EXPECT_EQ(out[0], out[4]);
    EXPECT_LT(out[4], out[8]) << "red rises with V in the right half";
    EXPECT_EQ(out[8], out[16 + 8]) << "second row shares the chroma row";
}

// ---- log hook ----

void Hook(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Hook(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCoderStageDecH264::LogHook(nullptr, level, format, args);
    va_end(args);
}

TEST(H264LogHook, WarningsAndErrorsMarkTheFrameExceptThreadEmulation) {
    H264Stage s(16, 16); // a stage resets the flag before each decode
    ASSERT_TRUE(s.ok);
    s.Code(Bytes());
    EXPECT_FALSE(CCoderStageDecH264::CorruptFrameFlag());
    Hook(32, "info line %d\n", 1);
    EXPECT_FALSE(CCoderStageDecH264::CorruptFrameFlag()) << "info level is ignored";
    Hook(24, "Warning: not compiled with thread support, using thread emulation\n");
    EXPECT_FALSE(CCoderStageDecH264::CorruptFrameFlag()) << "thread emulation warning";
    Hook(16, "error while decoding MB %d %d\n", 3, 4);
    EXPECT_TRUE(CCoderStageDecH264::CorruptFrameFlag());
}

// ---- real streams ----

struct StreamCase {
    const char* name;
    int width, height;
    const char* pixFmt;
    int maxDifference;
};
// Printed by its name in test listings.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class H264Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(H264Streams, PicturesMatchTheReferenceDecode) {
    const StreamCase& c = GetParam();
    const int frames = 6;
    Bytes stream, reference;
    ASSERT_TRUE(MakeStream(c.width, c.height, frames, c.pixFmt, &stream)) << "ffmpeg with libx264";
    ASSERT_TRUE(ReferenceDecode(stream, &reference));
    const size_t frameBytes = static_cast<size_t>(c.width) * c.height * 4;
    ASSERT_EQ(frameBytes * frames, reference.size());

    std::vector<Bytes> units = AccessUnits(stream);
    ASSERT_EQ(static_cast<size_t>(frames), units.size());
    H264Stage s(c.width, c.height);
    ASSERT_TRUE(s.ok);
    for (int f = 0; f < frames; ++f) {
        ASSERT_EQ(0x82, s.Code(units[f])) << c.name << " frame " << f;
        EXPECT_EQ(0u, s.input.GetDataSize()) << "input flushed";
        EXPECT_EQ(0x02, s.EndFrame());
        Difference d = Compare(s.output.GetData(), reference.data() + f * frameBytes, frameBytes);
        EXPECT_LE(d.max, c.maxDifference) << c.name << " frame " << f << " mean " << d.mean;
        EXPECT_LT(d.mean, 1.5) << c.name << " frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, H264Streams,
                         ::testing::Values(StreamCase{"yuv420p_320x240", 320, 240, "yuv420p", 12},
                                           StreamCase{"yuv420p_1280x720", 1280, 720, "yuv420p", 12},
                                           StreamCase{"yuvj420p_full_range", 320, 240, "yuvj420p", 12},
                                           StreamCase{"yuv444p_through_swscale", 160, 120, "yuv444p", 12}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(H264Stage, NoPictureYetCorruptionAndRecovery) {
    Bytes stream;
    ASSERT_TRUE(MakeStream(320, 240, 5, "yuv420p", &stream, "aud=1:keyint=1"));
    std::vector<Nal> nals = SplitNals(stream);
    H264Stage s(320, 240);
    ASSERT_TRUE(s.ok);
    // Parameter sets alone: the decoder has no picture yet.
    Bytes parameterSets;
    for (const Nal& n : nals)
        if (n.type == 7 || n.type == 8)
            parameterSets.insert(parameterSets.end(), stream.begin() + static_cast<long>(n.start),
                                 stream.begin() + static_cast<long>(n.end));
    EXPECT_EQ(0x08, s.Code(parameterSets));
    EXPECT_EQ(0x08, s.EndFrame());
    // An empty unit neither decodes nor ends the decoder's stream.
    EXPECT_EQ(0x08, s.Code(Bytes()));
    EXPECT_EQ(0x08, s.EndFrame());

    // The first picture without its parameter sets: it decodes with the ones
    // held from before.
    std::vector<Bytes> units = AccessUnits(stream);
    Bytes slicesOnly;
    for (const Nal& n : SplitNals(units[0]))
        if (n.type != 7 && n.type != 8)
            slicesOnly.insert(slicesOnly.end(), units[0].begin() + static_cast<long>(n.start),
                              units[0].begin() + static_cast<long>(n.end));
    ASSERT_LT(slicesOnly.size(), units[0].size());
    ASSERT_EQ(0x82, s.Code(slicesOnly));
    EXPECT_EQ(0x02, s.EndFrame());
    ASSERT_EQ(0x82, s.Code(units[0]));
    s.EndFrame();
    // A damaged picture: the library logs errors, the stage reports corruption.
    Bytes damaged = units[1];
    for (size_t i = damaged.size() / 3; i < damaged.size(); i += 3)
        damaged[i] ^= 0xA5;
    EXPECT_EQ(0x20, s.Code(damaged));
    s.EndFrame();
    // Every picture is a key frame here: the next one decodes cleanly with
    // the same decoder.
    EXPECT_EQ(0x82, s.Code(units[2]));
    EXPECT_EQ(0x02, s.EndFrame());
    EXPECT_EQ(0x82, s.Code(units[3]));
    EXPECT_EQ(0x02, s.EndFrame());
    EXPECT_EQ(0x82, s.Code(units[4]));

    // Units without a picture are held only up to a bound.
    Bytes filler = {0, 0, 0, 1, 0x0C}; // filler data NAL
    filler.resize(70 * 1024, 0xFF);
    EXPECT_EQ(0x20, s.Code(filler));
    EXPECT_EQ(0x82, s.Code(units[4])) << "nothing of the dropped bytes reaches the decoder";
}

// ---- damaged streams ----

bool IsKeyFrame(const Bytes& unit) {
    for (const Nal& n : SplitNals(unit))
        if (n.type == 5)
            return true;
    return false;
}

enum class Damage { Truncated, CutInTheMiddle, Dropped };

struct DamageCase {
    const char* name;
    Damage damage;
    int frame; // index into the clip's access units
    int expected; // the stage's result for the damaged frame (-1: not fed)
};
// Printed by its name in test listings.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class H264DamagedStreams : public ::testing::TestWithParam<DamageCase> {};

// A baseline clip with a key frame every 10 pictures, one picture damaged as
// a lossy network leaves it, fed to one stage unit by unit: the damaged
// picture is reported corrupt, and every picture from the next key frame on
// decodes without a complaint and matches ffmpeg's decode of the intact clip.
TEST_P(H264DamagedStreams, PicturesRecoverAtTheNextKeyFrame) {
    const DamageCase& c = GetParam();
    const int width = 320, height = 240, frames = 40;
    Bytes stream, reference;
    ASSERT_TRUE(MakeStream(width, height, frames, "yuv420p", &stream, "aud=1:keyint=10:min-keyint=10:scenecut=0",
                           "-profile:v baseline"))
        << "ffmpeg with libx264";
    ASSERT_TRUE(ReferenceDecode(stream, &reference));
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;
    ASSERT_EQ(frameBytes * frames, reference.size());
    const std::vector<Bytes> units = AccessUnits(stream);
    ASSERT_EQ(static_cast<size_t>(frames), units.size());
    ASSERT_FALSE(IsKeyFrame(units[c.frame])) << "the damage falls on a predicted picture";

    int nextKey = c.frame + 1;
    while (nextKey < frames && !IsKeyFrame(units[nextKey]))
        ++nextKey;
    ASSERT_LT(nextKey + 5, frames) << "pictures after the next key frame";

    H264Stage s(width, height);
    ASSERT_TRUE(s.ok);
    for (int f = 0; f < frames; ++f) {
        Bytes unit = units[f];
        if (f == c.frame) {
            const size_t n = unit.size();
            if (c.damage == Damage::Dropped)
                continue;
            if (c.damage == Damage::Truncated)
                unit.resize(n / 2);
            else
                unit.erase(unit.begin() + static_cast<long>(n / 3), unit.begin() + static_cast<long>(2 * n / 3));
            EXPECT_EQ(c.expected, s.Code(unit)) << c.name << ": the damaged picture " << f;
            s.EndFrame();
            continue;
        }
        const int result = s.Code(unit);
        const int end = s.EndFrame();
        if (f > c.frame && f < nextKey)
            continue; // predicted from the damage: whatever the decoder makes of it
        ASSERT_EQ(0x82, result) << c.name << ": picture " << f << " (damage at " << c.frame << ", key frame at "
                                << nextKey << ")";
        EXPECT_EQ(0x02, end) << c.name << ": picture " << f;
        const Difference d =
            Compare(s.output.GetData(), reference.data() + static_cast<size_t>(f) * frameBytes, frameBytes);
        EXPECT_LE(d.max, 12) << c.name << ": picture " << f << " mean " << d.mean;
        EXPECT_LT(d.mean, 1.5) << c.name << ": picture " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Loss, H264DamagedStreams,
                         ::testing::Values(DamageCase{"truncated", Damage::Truncated, 13, 0x20},
                                           DamageCase{"cut_in_the_middle", Damage::CutInTheMiddle, 4, 0x20},
                                           DamageCase{"dropped", Damage::Dropped, 25, -1}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(H264Stage, CreationAndFormats) {
    EXPECT_EQ(nullptr, CCoderStageDecH264::CreateStage(CODER_CLASS_AUDIO, ""));
    std::unique_ptr<CCoderStage> s(CCoderStageDecH264::CreateStage(CODER_CLASS_VIDEO, "anything"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ("", s->CreateReverseInstruction());
    CVideoBufferInfo in;
    in.width = in.fullWidth = 64;
    in.height = in.fullHeight = 64;
    in.decodedFormat = 2;
    in.dataFormat = 3;
    const CDataBufferInfo* formats[1] = {&in};
    EXPECT_FALSE(s->SetInputFormat(1, formats)) << "decodes to XRGB only";

    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup("[I:[320,240,1,3]][HD]"));
    int count = 0;
    CDataBufferInfo* out = nullptr;
    coder.GetPipeline().GetStage(1, 0)->m_stage->GetOutputFormat(&count, &out);
    EXPECT_EQ(6, static_cast<CVideoBufferInfo*>(out)->dataFormat);
    delete out;
}

} // namespace
