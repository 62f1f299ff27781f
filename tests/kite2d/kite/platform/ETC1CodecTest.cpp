// ETC1 decoding and encoding against Android's etc1tool, and the PKM header rules.

#include "kite/platform/ETC1Codec.h"

#include "ImageTestTools.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imagetest;
using kite2d::etc1DecodeImage;
using kite2d::etc1EncodeImage;

namespace {

// A non-zero status is reported but does not end the test, so the caller still gets a buffer,
// zero-filled where nothing was written. Rows are packed without padding, w * 3 bytes each, which
// is what lets callers index byte (y * w + x) * 3 directly.
Bytes DecodeRgb(const Bytes& blocks, uint32_t w, uint32_t h) {
    Bytes out(size_t(w) * h * 3, 0);
    EXPECT_EQ(etc1DecodeImage(blocks.data(), out.data(), w, h, 3, w * 3), 0);
    return out;
}

// etc1tool's decoding of a PKM file, as RGB bytes.
Bytes Etc1toolDecode(const vltest::TempDir& dir, const Bytes& pkm, const std::string& name) {
    // The name keeps the two files of one call apart from those of other calls in the same
    // directory. AgreesExactlyWithEtc1tool passes "random" for each size, so there the pair is
    // reused and must be read back before the next call.
    const std::string pkmPath = dir.File(name + ".pkm"), pngPath = dir.File(name + ".png");
    WriteFile(pkmPath, pkm);
    RunTool("etc1tool " + pkmPath + " --decode -o " + pngPath);
    return PillowPixels(pngPath, "RGB");
}

// 6 x green^2 + 3 x red^2 + blue^2 summed over the image: the encoder's own measure.
uint64_t WeightedError(const Bytes& a, const Bytes& b) {
    uint64_t error = 0;
    // Walks whole pixels only, and b must be at least as long as a. A pixel that is off by (1, 2,
    // 3) adds 3 + 24 + 9 = 36. The largest term, 10 * 255 * 255 = 650250, fits an int, and the sum
    // is 64 bits wide.
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        const int dr = a[i] - b[i], dg = a[i + 1] - b[i + 1], db = a[i + 2] - b[i + 2];
        error += uint64_t(3 * dr * dr + 6 * dg * dg + db * db);
    }
    return error;
}

struct Size {
    uint32_t w, h;
};

} // namespace

// Random blocks cover both modes, flips, every table and the delta wrap; the
// first block is a differential one whose red delta leaves 0-31 and whose
// modifier then clamps.
TEST(ETC1Decode, AgreesExactlyWithEtc1tool) {
    vltest::TempDir dir("etc1");
    // Apart from 64 x 32 and 4 x 4, the sizes are no multiple of four, so blocks at the right and
    // bottom edge are cut: 37 x 21 needs 10 x 6 blocks, and 1 x 1 shows one pixel of a block.
    for (const Size s : {Size{37, 21}, Size{64, 32}, Size{4, 4}, Size{1, 1}, Size{6, 5}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        // The seed depends on the size, so each image gets its own blocks (37 x 21 uses 4868) and
        // a failure can be repeated.
        Bytes blocks = RandomBytes(kite2d::etc1GetEncodedDataSize(s.w, s.h), s.w * 131 + s.h);
        // 0xF9 is 11111 001 in binary: base 31 and delta +1. In the fourth byte 0x02 sets the
        // differential bit and leaves flip clear, so the two sub-blocks stand side by side, two
        // pixels wide each. The zero index bytes choose the +2 modifier for every pixel.
        const uint8_t wrapping[8] = {0xF9, 0x00, 0x00, 0x02, 0, 0, 0, 0}; // r 31, dr +1, diff, tables 0
        std::memcpy(blocks.data(), wrapping, 8);
        const Bytes ours = DecodeRgb(blocks, s.w, s.h);
        const Bytes reference = Etc1toolDecode(dir, MakePkm(s.w, s.h, blocks), "random");
        // The loop below indexes both buffers with one counter, so unequal sizes have to stop the
        // test first.
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i], reference[i]) << "byte " << i << " (pixel " << i / 3 << ")";
        }
        // First block, sub-block 0: 255 + 2 clamps; sub-block 1: (31 + 1) & 31 = 0, + 2.
        EXPECT_EQ(ours[0], 255);
        EXPECT_EQ(ours[1], 2);
        // Pixel (3, 0) is in the right-hand sub-block. A 1 x 1 image holds just three bytes, so
        // ours[9] would lie past its end.
        if (s.w >= 4) {
            EXPECT_EQ(ours[3 * 3], 2) << "red of pixel (3, 0) from the wrapped delta";
        }
    }
}

TEST(ETC1Decode, Rgb565OutputIsTheRgbOutputNarrowed) {
    const uint32_t w = 9, h = 7;
    const Bytes blocks = RandomBytes(kite2d::etc1GetEncodedDataSize(w, h), 5);
    const Bytes rgb = DecodeRgb(blocks, w, h);
    Bytes out(w * 2 * h, 0);
    ASSERT_EQ(etc1DecodeImage(blocks.data(), out.data(), w, h, 2, w * 2), 0);
    for (size_t p = 0; p < size_t(w) * h; ++p) {
        // Narrowing drops the low bits without rounding: (255, 2, 2) becomes 31 << 11 = 0xF800.
        // The output bytes are put together low byte first, so this pixel must be stored as 00 F8.
        const unsigned expected = ((rgb[p * 3] >> 3) << 11) | ((rgb[p * 3 + 1] >> 2) << 5) | (rgb[p * 3 + 2] >> 3);
        ASSERT_EQ(unsigned(out[p * 2] | (out[p * 2 + 1] << 8)), expected) << "pixel " << p;
    }
}

TEST(ETC1Decode, WritesOnlyInsideTheImageAndRefusesOtherPixelSizes) {
    // A row of 6 pixels takes 18 of the 32 stride bytes, and the buffer has 8 rows for an image of
    // 5. The blocks cover 8 x 8 pixels, so a decoder that wrote whole blocks would overwrite some
    // of the 0xEE filler.
    const uint32_t w = 6, h = 5, stride = 32;
    const Bytes blocks = RandomBytes(kite2d::etc1GetEncodedDataSize(w, h), 9);
    Bytes out(stride * 8, 0xEE);
    ASSERT_EQ(etc1DecodeImage(blocks.data(), out.data(), w, h, 3, stride), 0);
    const Bytes rgb = DecodeRgb(blocks, w, h);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < stride; ++x) {
            const uint8_t v = out[y * stride + x];
            if (y < h && x < w * 3) {
                ASSERT_EQ(v, rgb[y * w * 3 + x]) << "row " << y << " byte " << x;
            } else {
                ASSERT_EQ(v, 0xEE) << "written outside the image at row " << y << " byte " << x;
            }
        }
    }

    Bytes untouched(64, 0xEE);
    EXPECT_EQ(etc1DecodeImage(blocks.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(64, 0xEE));
    // A height of zero is not an error: the call returns 0 and writes nothing, unlike the pixel
    // size of 4 above, which gives -1.
    EXPECT_EQ(etc1DecodeImage(blocks.data(), untouched.data(), 4, 0, 3, 12), 0);
    EXPECT_EQ(untouched, Bytes(64, 0xEE));
}

TEST(ETC1Pkm, HeaderRules) {
    // The encoded width has to be the width rounded up to a multiple of four: 30 goes with 32,
    // while 34 is too wide for it and 32 is too narrow for 33.
    struct Case {
        const char* name;
        uint32_t encodedWidth, width, type;
        bool valid;
    } cases[] = {
        {"30 in 32", 32, 30, 0, true},     {"30 in 34", 34, 30, 0, false}, {"33 in 32", 32, 33, 0, false},
        {"data type 1", 32, 30, 1, false}, {"exact", 16, 16, 0, true},
    };
    for (const auto& c : cases) {
        // MakePkm gives a consistent header first, then the type at offset 6 and the encoded width
        // at offset 8 are overwritten, both big-endian. The other fields stay valid, so a refusal
        // can come from these two alone.
        Bytes header = MakePkm(c.width, 8, {});
        PutBE16(header, 6, c.type);
        PutBE16(header, 8, c.encodedWidth);
        EXPECT_EQ(kite2d::etc1PkmIsValid(header.data()), c.valid) << c.name;
    }
    Bytes bad = MakePkm(8, 8, {});
    bad[5] = '1'; // version "11"
    EXPECT_FALSE(kite2d::etc1PkmIsValid(bad.data()));

    uint8_t written[16];
    kite2d::etc1PkmFormatHeader(written, 30, 17);
    EXPECT_TRUE(kite2d::etc1PkmIsValid(written));
    EXPECT_EQ(kite2d::etc1PkmGetWidth(written), 30u);
    EXPECT_EQ(kite2d::etc1PkmGetHeight(written), 17u);
    EXPECT_EQ(Bytes(written, written + 16), MakePkm(30, 17, {}));
}

// The encoder is measured against etc1tool's on a picture made by Pillow: our
// header must be byte-identical to etc1tool's, etc1tool must decode our
// blocks, and our error may not be much above etc1tool's.
TEST(ETC1Encode, MatchesEtc1toolQuality) {
    vltest::TempDir dir("etc1enc");
    const std::string source = dir.File("source.png");
    // The picture mixes smooth gradients, a flat ellipse, a hard diagonal edge and grey noise, so
    // blocks of differing difficulty count towards the error. The fixed seed makes both error sums
    // repeatable, and 45 x 30 leaves cut blocks on two sides.
    ASSERT_TRUE(RunPython("import sys, random\nfrom PIL import Image, ImageDraw\n"
                          "random.seed(7)\nim = Image.new('RGB', (45, 30))\n"
                          "px = im.load()\n"
                          "for y in range(30):\n"
                          "  for x in range(45):\n"
                          "    px[x, y] = (x * 5, y * 8, (x * y) % 256)\n"
                          "d = ImageDraw.Draw(im)\n"
                          "d.ellipse((5, 3, 30, 25), fill=(250, 40, 10))\n"
                          "d.line((0, 29, 44, 0), fill=(255, 255, 255), width=2)\n"
                          "for i in range(60):\n"
                          "  px[random.randrange(45), random.randrange(30)] = (random.randrange(256),) * 3\n"
                          "im.save(sys.argv[1])\n",
                          {source}));
    const uint32_t w = 45, h = 30;
    const Bytes pixels = PillowPixels(source, "RGB");
    ASSERT_EQ(pixels.size(), size_t(w) * h * 3);

    RunTool("etc1tool " + source + " --encode -o " + dir.File("reference.pkm"));
    const Bytes reference = ReadFile(dir.File("reference.pkm"));
    // 45 x 30 rounds up to 48 x 32, which is 96 blocks of 8 bytes: 768 bytes after the 16-byte
    // header.
    ASSERT_EQ(reference.size(), 16 + kite2d::etc1GetEncodedDataSize(w, h));

    Bytes ours(16 + kite2d::etc1GetEncodedDataSize(w, h));
    kite2d::etc1PkmFormatHeader(ours.data(), w, h);
    ASSERT_EQ(etc1EncodeImage(pixels.data(), w, h, 3, w * 3, ours.data() + 16), 0);
    EXPECT_EQ(Bytes(ours.begin(), ours.begin() + 16), Bytes(reference.begin(), reference.begin() + 16));

    // Both files go through the same decoder, so the difference between the two errors comes from
    // the encoders alone.
    const Bytes oursDecoded = Etc1toolDecode(dir, ours, "ours");
    const Bytes referenceDecoded = Etc1toolDecode(dir, reference, "reference-again");
    const uint64_t ourError = WeightedError(oursDecoded, pixels);
    const uint64_t referenceError = WeightedError(referenceDecoded, pixels);
    RecordProperty("our_error", std::to_string(ourError));
    RecordProperty("etc1tool_error", std::to_string(referenceError));
    // The margin is five percent in whole numbers: a reference error of 1000 allows 1050, and one
    // below 20 allows nothing extra.
    EXPECT_LE(ourError, referenceError + referenceError / 20)
        << "our weighted error " << ourError << ", etc1tool's " << referenceError;

    // Our own decoder reads our blocks the way etc1tool does.
    EXPECT_EQ(DecodeRgb(Bytes(ours.begin() + 16, ours.end()), w, h), oursDecoded);
}

TEST(ETC1Encode, FlatBlocksRoundTripAndRgb565InputMatchesItsExpansion) {
    // A flat colour whose 5-bit quantisation and a modifier hit it exactly.
    const uint32_t w = 8, h = 4;
    Bytes flat(w * h * 3);
    // The 5-bit values 8, 16 and 4 expand to 0x42, 0x84 and 0x21 by repeating their top bits, for
    // instance (8 << 3) | (8 >> 2) = 66. The +2 is the smallest modifier, so the round trip can be
    // compared for equality.
    for (size_t i = 0; i < flat.size(); i += 3) {
        flat[i] = 0x42 + 2;
        flat[i + 1] = 0x84 + 2;
        flat[i + 2] = 0x21 + 2;
    }
    Bytes blocks(kite2d::etc1GetEncodedDataSize(w, h));
    ASSERT_EQ(etc1EncodeImage(flat.data(), w, h, 3, w * 3, blocks.data()), 0);
    EXPECT_EQ(DecodeRgb(blocks, w, h), flat);

    const uint32_t w2 = 10, h2 = 6;
    const Bytes words = RandomBytes(w2 * h2 * 2, 3);
    Bytes expanded(w2 * h2 * 3);
    for (size_t p = 0; p < size_t(w2) * h2; ++p) {
        const unsigned v = words[p * 2] | (words[p * 2 + 1] << 8);
        const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // Repeating the top bits in the low ones maps the full range: 31 becomes 248 | 7 = 255 and
        // 0 stays 0. The encoder has to widen 565 input in the same way for the two block buffers
        // to be equal.
        expanded[p * 3] = uint8_t((r << 3) | (r >> 2));
        expanded[p * 3 + 1] = uint8_t((g << 2) | (g >> 4));
        expanded[p * 3 + 2] = uint8_t((b << 3) | (b >> 2));
    }
    Bytes from565(kite2d::etc1GetEncodedDataSize(w2, h2)), from888(from565.size());
    ASSERT_EQ(etc1EncodeImage(words.data(), w2, h2, 2, w2 * 2, from565.data()), 0);
    ASSERT_EQ(etc1EncodeImage(expanded.data(), w2, h2, 3, w2 * 3, from888.data()), 0);
    EXPECT_EQ(from565, from888);
    // The buffer holds three bytes per pixel, so the pixel size has to be refused before anything
    // is read at four.
    EXPECT_EQ(etc1EncodeImage(expanded.data(), w2, h2, 4, w2 * 4, from888.data()), -1);
}
