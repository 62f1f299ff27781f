// The pixel-format converters against a numpy reference of the conversion
// table (pixel_oracle.py), every one of the 27 pairs over every intensity,
// every intensity/alpha pair and a spread of colours; the pairs that pass the
// data through; and the public converters writing exactly their output size.

#include "kite/renderer/PixelFormatConversion.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using kite2d::TexturePixelFormat;
using Bytes = std::vector<uint8_t>;
namespace pixelconv = kite2d::pixelconv;

// The text is both the argument passed to pixel_oracle.py and part of the gtest parameter name, so
// each format in the 27 pairs needs a plain alphanumeric name here. Formats outside the list, such
// as BGRA8888 or KEEP_SOURCE, come out as "?", which the pass-through test only prints in failure
// messages.
const char* Name(TexturePixelFormat f) {
    switch (f) {
    case TexturePixelFormat::I8: return "I8";
    case TexturePixelFormat::A8: return "A8";
    case TexturePixelFormat::AI88: return "AI88";
    case TexturePixelFormat::RGB888: return "RGB888";
    case TexturePixelFormat::RGBA8888: return "RGBA8888";
    case TexturePixelFormat::RGB565: return "RGB565";
    case TexturePixelFormat::RGBA4444: return "RGBA4444";
    case TexturePixelFormat::RGB5A1: return "RGB5A1";
    default: return "?";
    }
}

// A file that can't be opened reads as an empty vector, with no error raised. The table test
// relies on that when it asserts that the reference output isn't empty.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed, and so flushed, when it goes out of scope, so the bytes are in the file
// before the reference script is started.
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Source pixels that reach every value a converter reads: all intensities,
// all intensity/alpha pairs, and for colour every channel value in each
// position plus random colours. One extra byte makes a partial pixel the
// converters must ignore.
Bytes SourcePixels(TexturePixelFormat source) {
    Bytes b;
    // The seed is fixed and the sequence of mt19937 is set by the C++ standard, so each run tests
    // the same random colours and a failing byte index can be reproduced.
    std::mt19937 rng(0x5eed);
    switch (source) {
    case TexturePixelFormat::I8:
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int i = 0; i < 256; ++i)
            b.push_back(uint8_t(i));
        break;
    case TexturePixelFormat::AI88:
        // Intensity comes first and alpha second in each two-byte pixel, which gives 256 x 256
        // pixels or 131,072 bytes.
        for (int i = 0; i < 256; ++i) {
            for (int a = 0; a < 256; ++a) {
                b.push_back(uint8_t(i));
                b.push_back(uint8_t(a));
            }
        }
        break;
    default: {
        // The callers pass only four source formats, so what reaches this branch is RGB888 with
        // three bytes a pixel or RGBA8888 with four.
        const int n = source == TexturePixelFormat::RGB888 ? 3 : 4;
        for (int v = 0; v < 256; ++v) {
            for (int c = 0; c < n; ++c) {
                // One channel holds v and the others its complement, so a converter that mixes up
                // channels gives a different result. With v = 10, c = 1 and three channels the
                // pixel is 245, 10, 245.
                for (int k = 0; k < n; ++k)
                    b.push_back(k == c ? uint8_t(v) : uint8_t(255 - v));
            }
        }
        // The loop counts bytes, not pixels: 20,000 x n bytes make 20,000 whole pixels, so the
        // extra byte below still lands on a pixel boundary.
        for (int i = 0; i < 20000 * n; ++i)
            b.push_back(uint8_t(rng()));
        break;
    }
    }
    // For AI88, RGB888 and RGBA8888 this is the first byte of a pixel that never completes. An I8
    // pixel is a single byte, so there it is simply a 257th pixel that gets converted like the
    // others.
    b.push_back(0xA5);
    return b;
}

// One conversion to test, used both as the parameter of the table test and as a row of the
// pass-through cases.
struct Pair {
    TexturePixelFormat source;
    TexturePixelFormat target;
};

// gtest finds this operator by argument-dependent lookup and uses it when it prints a parameter,
// so failures read "I8->RGB565" rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << Name(p.source) << "->" << Name(p.target); }

class ConverterTableTest : public ::testing::TestWithParam<Pair> {};

// Writes the source pixels to a file, lets the Python script convert them, then converts the same
// bytes in process and compares return value, length and content with the script's output.
TEST_P(ConverterTableTest, MatchesTheReferenceTable) {
    const Pair p = GetParam();
    vltest::TempDir dir("pixelconv");
    const Bytes input = SourcePixels(p.source);
    WriteAll(dir.File("in"), input);
    // Standard error is merged into standard output, so that a Python traceback ends up in the
    // assertion message below.
    const std::string command = std::string(vltest::kSystemPython) + " " + VL_PIXEL_ORACLE + " " + Name(p.source) +
                                " " + Name(p.target) + " " + dir.File("in") + " " + dir.File("out") + " 2>&1";
    std::string output;
    ASSERT_TRUE(vltest::RunCommand(command, &output)) << command << "\n" << output;
    const Bytes expected = ReadAll(dir.File("out"));
    // An empty reference would let the byte loop below pass without comparing anything.
    ASSERT_FALSE(expected.empty());

    unsigned char* out = nullptr;
    // Starting at -1 means a converter that leaves the length unset fails the size check, as no
    // reference file has size_t(-1) bytes.
    ssize_t outLen = -1;
    const TexturePixelFormat got =
        pixelconv::convertDataToFormat(input.data(), ssize_t(input.size()), p.source, p.target, &out, &outLen);
    // The returned format tells the caller what happened: the target after a conversion, the
    // source when the data was passed through.
    ASSERT_EQ(got, p.target);
    // This has to be an assertion that stops the test, because the buffer is given to free() at
    // the end and the vector's own storage must not be.
    ASSERT_NE(out, input.data()) << "a converted pair gets a buffer of its own";
    ASSERT_EQ(size_t(outLen), expected.size()) << "whole source pixels only";
    EXPECT_EQ(pixelconv::pixelFormatConversionSize(ssize_t(input.size()), p.source, p.target), expected.size());
    // The full size stands for "no difference found". Only the first wrong byte is reported, since
    // one broken converter could otherwise print many thousands of failures.
    size_t firstDifference = expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        // Reading out up to expected.size() stays in bounds because the lengths were asserted
        // equal above.
        if (out[i] != expected[i]) {
            firstDifference = i;
            break;
        }
    }
    if (firstDifference < expected.size()) {
        ADD_FAILURE() << "byte " << firstDifference << ": got " << int(out[firstDifference]) << ", expected "
                      << int(expected[firstDifference]);
    }
    // A converted buffer belongs to the caller, who releases it with free().
    std::free(out);
}

// I8 has six targets and AI88, RGB888 and RGBA8888 have seven each, 6 + 3 x 7 = 27.
// ConvertersWriteOnlyWholePixels counts the same number through canConvert, so a new pair has to
// be added here and in that count.
INSTANTIATE_TEST_SUITE_P(AllPairs, ConverterTableTest,
                         ::testing::Values(Pair{TexturePixelFormat::I8, TexturePixelFormat::RGBA8888},
                                           Pair{TexturePixelFormat::I8, TexturePixelFormat::RGB888},
                                           Pair{TexturePixelFormat::I8, TexturePixelFormat::RGB565},
                                           Pair{TexturePixelFormat::I8, TexturePixelFormat::AI88},
                                           Pair{TexturePixelFormat::I8, TexturePixelFormat::RGBA4444},
                                           Pair{TexturePixelFormat::I8, TexturePixelFormat::RGB5A1},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::RGBA8888},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::RGB888},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::RGB565},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::A8},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::I8},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::RGBA4444},
                                           Pair{TexturePixelFormat::AI88, TexturePixelFormat::RGB5A1},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::RGBA8888},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::RGB565},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::A8},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::I8},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::AI88},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::RGBA4444},
                                           Pair{TexturePixelFormat::RGB888, TexturePixelFormat::RGB5A1},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::RGB888},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::RGB565},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::A8},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::I8},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::AI88},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::RGBA4444},
                                           Pair{TexturePixelFormat::RGBA8888, TexturePixelFormat::RGB5A1}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             // gtest parameter names can't hold "->", so the arrow is spelled out,
                             // as in "I8ToRGBA8888".
                             return std::string(Name(info.param.source)) + "To" + Name(info.param.target);
                         });

TEST(PixelFormatConversionTest, UnsupportedPairsPassTheDataThrough) {
    using F = TexturePixelFormat;
    // 48 divides by 1, 2, 3 and 4, so the data is whole pixels for each uncompressed source below
    // and a changed length can't come from a cut pixel.
    const Bytes data(48, 0x7F);
    const Pair cases[] = {
        {F::RGBA8888, F::RGBA8888}, // same format
        {F::RGB888, F::KEEP_SOURCE}, {F::RGB888, F::NONE},        {F::I8, F::A8}, // no converter for this pair
        {F::RGBA8888, F::BGRA8888},  {F::RGBA8888, F::S3TC_DXT1}, {F::RGBA8888, F::PVRTC4},
        {F::RGB565, F::RGBA8888}, // no worker for the source
        {F::A8, F::RGBA8888},        {F::BGRA8888, F::RGBA8888},
    };
    for (const Pair& p : cases) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        const F got =
            pixelconv::convertDataToFormat(data.data(), ssize_t(data.size()), p.source, p.target, &out, &outLen);
        EXPECT_EQ(got, p.source) << p;
        // The output points at the input itself, not at a copy, so there is nothing to free in
        // this test.
        EXPECT_EQ(out, data.data()) << p;
        EXPECT_EQ(outLen, ssize_t(data.size())) << p;
        EXPECT_FALSE(pixelconv::canConvert(p.source, p.target)) << p;
    }
}

TEST(PixelFormatConversionTest, IntensityRoundsAndAlphaBitIsTheTopBit) {
    const uint8_t rgb[] = {10, 20, 30};
    uint8_t y = 0;
    // The weights 299, 587 and 114 add up to 1000, so white stays at full intensity: (255000 +
    // 500) / 1000 = 255. Here the weighted sum is 18150.
    pixelconv::convertRGB888ToI8(rgb, 3, &y);
    EXPECT_EQ(int(y), 18); // (2990 + 11740 + 3420 + 500) / 1000

    // Two white pixels that differ only in alpha, on either side of the threshold: 127 is 0x7F
    // with its top bit clear, 128 is 0x80 with it set.
    const uint8_t rgba[] = {255, 255, 255, 127, 255, 255, 255, 128};
    // An array of uint16_t is aligned for 16-bit access and lets the results be compared as whole
    // words, with the alpha in the lowest bit.
    uint16_t words[2] = {0, 0};
    pixelconv::convertRGBA8888ToRGB5A1(rgba, 8, reinterpret_cast<unsigned char*>(words));
    EXPECT_EQ(words[0], 0xFFFE) << "fifteen colour bits set, alpha clear below 128";
    EXPECT_EQ(words[1], 0xFFFF);
}

// Each converter writes n x target bytes and not one more: the buffer is
// allocated at exactly that size (AddressSanitizer catches an overrun), and
// an input cut inside a pixel converts only the whole pixels before the cut.
TEST(PixelFormatConversionTest, ConvertersWriteOnlyWholePixels) {
    using F = TexturePixelFormat;
    const F sources[] = {F::I8, F::AI88, F::RGB888, F::RGBA8888};
    const F targets[] = {F::RGBA8888, F::RGB888, F::RGB565, F::A8, F::I8, F::AI88, F::RGBA4444, F::RGB5A1};
    int pairs = 0;
    for (F source : sources) {
        const int inBytes = pixelconv::bytesPerPixel(source);
        for (F target : targets) {
            // Of the 4 x 8 = 32 combinations five are skipped: the four with equal formats, and I8
            // to A8.
            if (!pixelconv::canConvert(source, target))
                continue;
            ++pairs;
            for (int pixels : {0, 1, 7}) {
                // The cut pixel is as long as it can be without being whole: seven RGB888 pixels
                // give 21 + 2 = 23 bytes. For I8 nothing is added, so zero pixels means a truly
                // empty input.
                const Bytes input(size_t(pixels * inBytes + inBytes - 1), 0xC3);
                unsigned char* out = nullptr;
                ssize_t outLen = -1;
                // Even with no whole pixel the call must report the target format, with a length
                // of 0, and not fall back to passing the data through.
                ASSERT_EQ(
                    pixelconv::convertDataToFormat(input.data(), ssize_t(input.size()), source, target, &out, &outLen),
                    target);
                EXPECT_EQ(outLen, ssize_t(pixels * pixelconv::bytesPerPixel(target)))
                    << Pair{source, target} << " with " << pixels << " whole pixels";
                // With zero pixels the pointer may be null, which free() accepts.
                std::free(out);
            }
        }
    }
    // Without this count, a pair that canConvert stopped reporting would be skipped above and the
    // test would still pass.
    EXPECT_EQ(pairs, 27);
}

} // namespace
