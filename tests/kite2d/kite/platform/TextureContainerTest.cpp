// PVR (versions 2 and 3), PKM, DDS and KTX files built by the tests (DDS
// also by ImageMagick, PKM also by etc1tool), read with and without GPU
// support for their formats; every header and level is checked against the
// bytes there are.

#include "kite/platform/Image.h"

#include "kite/platform/ATITCDecoder.h"
#include "kite/platform/ETC1Codec.h"
#include "kite/platform/PVRTCDecoder.h"
#include "kite/platform/S3TCDecoder.h"
#include "kite/platform/TextureSupport.h"

#include "ImageTestTools.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace imagetest;
using kite2d::Image;
using kite2d::ScopedTextureSupport;
using kite2d::TexturePixelFormat;
using kite2d::TextureSupport;

namespace {

// The setup in which PVRTC, DXT and ATC blocks are expected to come out as decoded pixels, and in
// which BGRA8888 and version 2 files with sides that are not powers of two are refused.
TextureSupport Nothing() { return TextureSupport(); }

// Used for the uncompressed version 2 formats: the BGRA8888 and the 3 x 5 cases there load only
// with their flags on.
TextureSupport Everything() {
    TextureSupport s;
    s.pvrtc = s.etc = s.s3tc = s.atitc = s.npot = s.bgra8888 = true;
    return s;
}

// Takes a pointer to member, so a case switches on exactly one flag and its outcome can be put
// down to that flag alone.
TextureSupport With(bool TextureSupport::*flag) {
    TextureSupport s;
    s.*flag = true;
    return s;
}

bool Load(Image& image, const Bytes& file) { return image.initWithImageData(file.data(), ssize_t(file.size())); }

// Copies the level out, so comparisons are by content and outlive the image. The index is not
// checked and must be below getNumberOfMipmaps().
Bytes Level(const Image& image, int i) {
    const auto& m = image.getMipmaps()[i];
    return Bytes(m.address, m.address + m.len);
}

// Comparing the whole list checks the number of levels and each length in one expectation.
std::vector<int> LevelLengths(const Image& image) {
    std::vector<int> lengths;
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) {
        lengths.push_back(image.getMipmaps()[i].len);
    }
    return lengths;
}

// A PVRTC 4 bpp payload of every level from size x size down to 1 x 1.
Bytes PvrtcLevels(uint32_t size, std::vector<uint64_t>* levelBytes) {
    // The exit test sits at the end of the loop body because the 1 x 1 level has to be written
    // too: 256 gives 256, 128, ... 1, which is 9 levels. A size of 0 would never reach 1, so size
    // must be at least 1.
    Bytes payload;
    for (uint32_t s = size;; s /= 2) {
        const uint64_t bytes = kite2d::pvrtcCompressedSize(s, s, false);
        levelBytes->push_back(bytes);
        // The side length is the seed, so a reader that starts a level at the wrong offset meets
        // different bytes.
        const Bytes level = RandomBytes(bytes, s);
        payload.insert(payload.end(), level.begin(), level.end());
        if (s == 1) {
            break;
        }
    }
    return payload;
}

// The low four bytes spell the channels in ASCII from the lowest byte up (0x72, 0x67, 0x62 are r,
// g, b) and the high four give their bits in the same order, here 5, 6, 5. The last two constants
// differ only in the places of r and b.
constexpr uint64_t kPvr3Rgb565 = 0x0005060500626772ULL;
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ULL;
constexpr uint64_t kPvr3Bgra8888 = 0x0808080861726762ULL;

} // namespace

// 256 x 256 PVRTC 4 bpp with 9 levels: decoded into RGBA8888 buffers of
// their own; the 1 x 1 level takes 2 x 2 blocks (32 bytes), so the walk ends
// exactly at the data length.
TEST(PvrContainer, Version2PvrtcIsDecodedInSoftware) {
    ScopedTextureSupport support(Nothing());
    std::vector<uint64_t> levelBytes;
    const Bytes payload = PvrtcLevels(256, &levelBytes);
    ASSERT_EQ(levelBytes.size(), 9u);
    EXPECT_EQ(levelBytes.back(), 32u);
    Image image;
    ASSERT_TRUE(Load(image, MakePvr2(0x19, 256, 256, payload)));
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(image.getNumberOfMipmaps(), 9);
    // For decoded PVRTC the data length is that of level 0 alone, 256 x 256 x 4 = 262144, although
    // nine levels exist. Uncompressed levels report their sum instead, as the next test shows.
    EXPECT_EQ(image.getDataLen(), 262144);
    EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
    EXPECT_EQ(LevelLengths(image), (std::vector<int>{262144, 65536, 16384, 4096, 1024, 256, 64, 16, 4}));
    EXPECT_FALSE(image.hasPremultipliedAlpha());

    // Level 2 is the decoder's output for the bytes after levels 0 and 1.
    Bytes expected(64 * 64 * 4);
    // The levels lie back to back without padding, so level 2 starts at the sum of the first two
    // sizes. The last argument is 0 for 4 bpp and 1 for 2 bpp.
    kite2d::pvrtcDecodeImage(payload.data() + levelBytes[0] + levelBytes[1], 64, 64, expected.data(), 0);
    EXPECT_EQ(Level(image, 2), expected);

    // The Director's premultiplied setting reaches version 2 files.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    Image premultiplied;
    // EXPECT rather than ASSERT: the setting is static, and leaving the test here would keep it
    // switched on for every later test in the process.
    EXPECT_TRUE(Load(premultiplied, MakePvr2(0x19, 256, 256, payload)));
    Image::setPVRImagesHavePremultipliedAlpha(false);
    // Checked after the setting is off again, so the image must have taken the value over while
    // loading.
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());

    // A GPU with PVRTC would get the blocks, but no texture can be made in PVRTC here.
    ScopedTextureSupport pvrtc(With(&TextureSupport::pvrtc));
    // A fresh image, so the null data pointer below is the result of this refusal and not a
    // leftover.
    Image refused;
    EXPECT_FALSE(Load(refused, MakePvr2(0x19, 256, 256, payload)));
    EXPECT_EQ(refused.getData(), nullptr);
}

// Uncompressed levels are not converted: each one is the file's bytes at its offset, and the data
// length covers all of them.
TEST(PvrContainer, Version2UncompressedLevelsPointIntoACopy) {
    ScopedTextureSupport support(Everything());
    // RGBA8888 4 x 2 with its 2 x 1 and 1 x 1 levels: 32 + 8 + 4 bytes.
    const Bytes payload = RandomBytes(44, 3);
    Image image;
    ASSERT_TRUE(Load(image, MakePvr2(0x12, 4, 2, payload)));
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(LevelLengths(image), (std::vector<int>{32, 8, 4}));
    // The 1 x 1 level starts at 32 + 8 = 40 and takes the last four of the 44 bytes.
    EXPECT_EQ(Level(image, 2), Bytes(payload.end() - 4, payload.end()));
    EXPECT_EQ(image.getDataLen(), 44);

    // The byte count is width x height x pixel size with no row padding: 16 pixels of 3 bytes are
    // 48 for RGB888, and 3 x 5 pixels of 4 bytes are 60.
    struct Case {
        const char* name;
        uint32_t type;
        TexturePixelFormat format;
        uint32_t w, h;
        size_t bytes;
    } cases[] = {
        {"RGBA4444", 0x10, TexturePixelFormat::RGBA4444, 4, 4, 32},
        {"RGB5A1", 0x11, TexturePixelFormat::RGB5A1, 4, 4, 32},
        {"RGB565", 0x13, TexturePixelFormat::RGB565, 4, 4, 32},
        {"RGB888", 0x15, TexturePixelFormat::RGB888, 4, 4, 48},
        {"I8", 0x16, TexturePixelFormat::I8, 4, 4, 16},
        {"AI88", 0x17, TexturePixelFormat::AI88, 4, 4, 32},
        {"BGRA8888", 0x1A, TexturePixelFormat::BGRA8888, 4, 4, 64},
        {"A8", 0x1B, TexturePixelFormat::A8, 4, 4, 16},
        {"NPOT RGBA8888", 0x12, TexturePixelFormat::RGBA8888, 3, 5, 60},
    };
    for (const auto& c : cases) {
        Image typed;
        ASSERT_TRUE(Load(typed, MakePvr2(c.type, c.w, c.h, RandomBytes(c.bytes, 1)))) << c.name;
        EXPECT_EQ(typed.getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(typed.getMipmaps()[0].len, int(c.bytes)) << c.name;
    }
}

// Each file has one defect. The 64 bytes of pixels are exactly one 4 x 4 level of 4-byte pixels,
// so the cases about type or size do not fail for lack of data.
TEST(PvrContainer, Version2Refusals) {
    vltest::LogCapture log(WARNING);
    ScopedTextureSupport support(Nothing());
    const Bytes pixels = RandomBytes(64, 2);
    const Bytes whole = MakePvr2(0x12, 4, 4, pixels);
    // The optional fifth argument of MakePvr2 is the data length written to the header: 65 claims
    // one byte more than the 64 that follow. Type 0x20 is logged in decimal, hence 32, and 51
    // bytes are one short of the 52-byte version 2 header.
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    } cases[] = {
        {"BGRA8888 without the extension", MakePvr2(0x1A, 4, 4, pixels), "BGRA8888"},
        {"not a power of two without NPOT", MakePvr2(0x12, 4, 3, pixels), "only powers of two"},
        {"unknown type", MakePvr2(0x20, 4, 4, pixels), "pixel type 32"},
        {"data length past the file", MakePvr2(0x12, 4, 4, pixels, 65), "over the 64 bytes"},
        {"level cut short", MakePvr2(0x12, 4, 4, Bytes(pixels.begin(), pixels.begin() + 60)), "needs 64 bytes, 60"},
        {"no level data", MakePvr2(0x12, 4, 4, {}), "without level data"},
        {"zero width", MakePvr2(0x12, 0, 4, pixels), "PVR of 0 x 4"},
        {"header cut short", Bytes(whole.begin(), whole.begin() + 51), ""},
    };
    for (const auto& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check of a later one.
        log.Clear();
        Image image;
        EXPECT_FALSE(Load(image, c.file)) << c.name;
        // A refused load must leave neither a data pointer nor levels behind, even when the
        // failure comes after the header was accepted.
        EXPECT_EQ(image.getData(), nullptr) << c.name;
        EXPECT_EQ(image.getNumberOfMipmaps(), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << log.Dump();
    }
}

TEST(PvrContainer, Version3Formats) {
    ScopedTextureSupport support(Nothing());
    // RGB565 100 x 60, one level: no power of two needed.
    const Bytes rgb565 = RandomBytes(12000, 4);
    Image image;
    // 100 x 60 pixels of 2 bytes are the 12000 bytes. The 15 bytes of metadata are an odd number
    // on purpose of the check below: the level must be found right behind them, with no rounding
    // up.
    ASSERT_TRUE(Load(image, MakePvr3(kPvr3Rgb565, 0, 100, 60, 1, rgb565, Bytes(15, 'm'))));
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGB565);
    EXPECT_EQ(LevelLengths(image), (std::vector<int>{12000}));
    EXPECT_EQ(Level(image, 0), rgb565) << "the level starts after the metadata";
    EXPECT_FALSE(image.hasPremultipliedAlpha());
    EXPECT_EQ(image.getWidth(), 100);

    // Flags holding 2: premultiplied. Four RGBA8888 levels 8 x 4 to 1 x 1, packed.
    const Bytes levels = RandomBytes(128 + 32 + 8 + 4, 5);
    Image premultiplied;
    ASSERT_TRUE(Load(premultiplied, MakePvr3(kPvr3Rgba8888, 2, 8, 4, 4, levels)));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
    EXPECT_EQ(LevelLengths(premultiplied), (std::vector<int>{128, 32, 8, 4}));
    EXPECT_EQ(Level(premultiplied, 3), Bytes(levels.end() - 4, levels.end()));

    // PVRTC 2 bpp RGB, decoded.
    const Bytes pvrtc = RandomBytes(kite2d::pvrtcCompressedSize(32, 16, true), 6);
    Image decoded;
    ASSERT_TRUE(Load(decoded, MakePvr3(0, 0, 32, 16, 1, pvrtc)));
    Bytes expected(32 * 16 * 4);
    kite2d::pvrtcDecodeImage(pvrtc.data(), 32, 16, expected.data(), 1);
    EXPECT_EQ(Level(decoded, 0), expected);
    EXPECT_EQ(decoded.getRenderFormat(), TexturePixelFormat::RGBA8888);

    // ETC1 is always decoded here, into RGB888.
    const Bytes etc = RandomBytes(kite2d::etc1GetEncodedDataSize(12, 8) + kite2d::etc1GetEncodedDataSize(6, 4), 7);
    Image etcImage;
    ASSERT_TRUE(Load(etcImage, MakePvr3(6, 0, 12, 8, 2, etc)));
    EXPECT_EQ(etcImage.getRenderFormat(), TexturePixelFormat::RGB888);
    EXPECT_EQ(LevelLengths(etcImage), (std::vector<int>{288, 72}));
    Bytes etcLevel1(6 * 4 * 3);
    // Three bytes per pixel and a row stride of 6 x 3 = 18 bytes, matching the tightly packed
    // RGB888 level the image holds.
    kite2d::etc1DecodeImage(etc.data() + kite2d::etc1GetEncodedDataSize(12, 8), etcLevel1.data(), 6, 4, 3, 18);
    EXPECT_EQ(Level(etcImage, 1), etcLevel1);

    // More levels than the 16 slots: the first 16 are read.
    Image many;
    // All 40 levels of 4 bytes are present, so the count of 16 comes from the cap and not from
    // running out of data. Levels past 1 x 1 stay at 1 x 1.
    ASSERT_TRUE(Load(many, MakePvr3(kPvr3Rgba8888, 0, 1, 1, 40, RandomBytes(40 * 4, 8))));
    EXPECT_EQ(many.getNumberOfMipmaps(), 16);
}

// Every case brings its own support flags, because several of these refusals depend on what the
// GPU offers and not on the file.
TEST(PvrContainer, Version3Refusals) {
    vltest::LogCapture log(WARNING);
    const Bytes pixels = RandomBytes(256, 9);
    // The unknown format differs from kPvr3Rgba8888 only in its lowest byte, 0x73 for 0x72. With
    // 70 bytes, level 0 takes 64 and leaves 6 of the 16 that the 2 x 2 level needs. ETC1 at 16 x
    // 16 needs 16 blocks of 8 bytes, 128, and gets 100.
    struct Case {
        const char* name;
        TextureSupport support;
        Bytes file;
    } cases[] = {
        {"DXT1 even with S3TC", With(&TextureSupport::s3tc), MakePvr3(7, 0, 4, 4, 1, pixels)},
        {"DXT1 without S3TC", Nothing(), MakePvr3(7, 0, 4, 4, 1, pixels)},
        {"BGRA8888 without the extension", Nothing(), MakePvr3(kPvr3Bgra8888, 0, 4, 4, 1, pixels)},
        {"PVRTC on a GPU with PVRTC", With(&TextureSupport::pvrtc), MakePvr3(3, 0, 8, 8, 1, pixels)},
        {"PVRTC not a power of two", Nothing(), MakePvr3(3, 0, 12, 8, 1, pixels)},
        {"unknown format", Nothing(), MakePvr3(0x0808080861626773ULL, 0, 4, 4, 1, pixels)},
        {"metadata past the end", Nothing(), MakePvr3(kPvr3Rgba8888, 0, 4, 4, 1, {}, Bytes(10, 0))},
        {"no levels", Nothing(), MakePvr3(kPvr3Rgba8888, 0, 4, 4, 0, pixels)},
        {"second level cut short", Nothing(),
         MakePvr3(kPvr3Rgba8888, 0, 4, 4, 2, Bytes(pixels.begin(), pixels.begin() + 70))},
        {"ETC1 cut short", Nothing(), MakePvr3(6, 0, 16, 16, 1, Bytes(pixels.begin(), pixels.begin() + 100))},
    };
    for (const auto& c : cases) {
        ScopedTextureSupport support(c.support);
        Image image;
        EXPECT_FALSE(Load(image, c.file)) << c.name;
        EXPECT_EQ(image.getData(), nullptr) << c.name;
        EXPECT_EQ(image.getNumberOfMipmaps(), 0) << c.name;
        // The type is recognised before the contents are judged, and it stays readable after the
        // refusal.
        EXPECT_EQ(image.getFileType(), Image::Format::PVR) << c.name;
    }
    // The counterpart of the refused BGRA8888 case: the same file loads once its one flag is on.
    ScopedTextureSupport support(With(&TextureSupport::bgra8888));
    Image bgra;
    EXPECT_TRUE(Load(bgra, MakePvr3(kPvr3Bgra8888, 0, 4, 4, 1, pixels)));
    EXPECT_EQ(bgra.getRenderFormat(), TexturePixelFormat::BGRA8888);
    // Packed 16-bit pixels have no writer.
    Image rgb565;
    // The level needs 4 x 4 x 2 = 32 of the 256 bytes; a payload longer than the levels is
    // accepted.
    ASSERT_TRUE(Load(rgb565, MakePvr3(kPvr3Rgb565, 0, 4, 4, 1, pixels)));
    vltest::TempDir dir("pvr-save");
    EXPECT_FALSE(rgb565.saveImageToPNG(dir.File("x.png"), false));
    EXPECT_FALSE(rgb565.saveImageToJPG(dir.File("x.jpg")));
}

// A PKM made by etc1tool from a 30 x 30 picture decodes to the 2700 bytes
// etc1tool itself decodes it to.
TEST(PkmContainer, DecodesAsEtc1toolDoes) {
    vltest::TempDir dir("pkm");
    ScopedTextureSupport support(Nothing());
    // The picture is 30 pixels wide and high, not a multiple of 4, so the last column and row of
    // blocks are only partly used.
    ASSERT_TRUE(
        RunPython("import sys\nfrom PIL import Image\n"
                  "im = Image.new('RGB', (30, 30))\n"
                  "im.putdata([((x * 9) % 256, (y * 9) % 256, (x * y) % 256) for y in range(30) for x in range(30)])\n"
                  "im.save(sys.argv[1])\n",
                  {dir.File("p.png")}));
    RunTool("etc1tool " + dir.File("p.png") + " --encode -o " + dir.File("p.pkm"));
    // The reference is decoded from the PKM and not taken from the source picture: ETC1 loses
    // detail, and that loss must be the same on both sides.
    RunTool("etc1tool " + dir.File("p.pkm") + " --decode -o " + dir.File("back.png"));
    const Bytes pkm = ReadFile(dir.File("p.pkm"));
    Image image;
    ASSERT_TRUE(Load(image, pkm));
    EXPECT_EQ(image.getFileType(), Image::Format::ETC);
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGB888);
    // 30 x 30 x 3: the image holds only the visible pixels, though the blocks cover 32 x 32.
    EXPECT_EQ(image.getDataLen(), 2700);
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 2700), PillowPixels(dir.File("back.png"), "RGB"));

    vltest::LogCapture log(WARNING);
    Image cut;
    // The 32 x 32 area is 8 x 8 blocks of 8 bytes, 512 in all; one byte less must already be
    // refused.
    EXPECT_FALSE(Load(cut, Bytes(pkm.begin(), pkm.end() - 1)));
    EXPECT_TRUE(log.Contains("PKM of 30 x 30 needs 512 bytes of blocks, 511 are there")) << log.Dump();
    Image zero;
    EXPECT_FALSE(Load(zero, MakePkm(0, 0, {})));
    ScopedTextureSupport etc(With(&TextureSupport::etc));
    Image gpu;
    EXPECT_FALSE(Load(gpu, pkm)) << "no GPU path for ETC1 on this platform";
}

// DDS files written by ImageMagick: decoded in software they agree with
// ImageMagick's own reading of them (within the decoder's tolerance), and a
// GPU with S3TC gets the blocks with their level lengths.
TEST(DdsContainer, ImageMagickFilesWithAndWithoutS3tc) {
    vltest::TempDir dir("dds");
    ASSERT_TRUE(
        RunPython("import sys\nfrom PIL import Image\n"
                  "im = Image.new('RGBA', (64, 64))\n"
                  "im.putdata([(x * 4, y * 4, (x ^ y) * 4, (x + y) * 2) for y in range(64) for x in range(64)])\n"
                  "im.save(sys.argv[1])\n",
                  {dir.File("src.png")}));
    const std::string dxt5 = dir.File("dxt5.dds"), mipmapped = dir.File("dxt1-mips.dds");
    // With mipmaps=0 the file holds the base level only. The second file asks for 6 mipmaps on top
    // of the base, which gives 7 levels from 64 x 64 to 1 x 1.
    RunTool(std::string(kConvert) + " " + dir.File("src.png") + " -define dds:compression=dxt5 -define dds:mipmaps=0 " +
            dxt5);
    RunTool(std::string(kConvert) + " " + dir.File("src.png") + " -define dds:compression=dxt1 -define dds:mipmaps=6 " +
            mipmapped);

    const Bytes file = ReadFile(dxt5);
    {
        ScopedTextureSupport support(Nothing());
        Image image;
        ASSERT_TRUE(Load(image, file));
        EXPECT_EQ(image.getFileType(), Image::Format::S3TC);
        EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGBA8888);
        EXPECT_EQ(image.getNumberOfMipmaps(), 1);
        EXPECT_EQ(image.getDataLen(), 16384);
        const Bytes reference = MagickRgba(dxt5);
        ASSERT_EQ(reference.size(), 16384u);
        // The slack is 1 for alpha, 5 for green and 12 for red and blue. The difference is
        // reference minus ours, so the decoder may be darker by that much but brighter by no more
        // than 1.
        for (size_t i = 0; i < reference.size(); ++i) {
            const int below = int(reference[i]) - int(image.getData()[i]);
            const int slack = i % 4 == 3 ? 1 : (i % 4 == 1 ? 5 : 12);
            ASSERT_TRUE(below >= -1 && below <= slack)
                << "byte " << i << ": ours " << int(image.getData()[i]) << ", ImageMagick " << int(reference[i]);
        }
    }
    {
        ScopedTextureSupport support(With(&TextureSupport::s3tc));
        Image image;
        ASSERT_TRUE(Load(image, file));
        EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::S3TC_DXT5);
        // 64 x 64 pixels are 16 x 16 blocks, and a DXT5 block has 16 bytes: 4096.
        EXPECT_EQ(LevelLengths(image), (std::vector<int>{4096}));
        // The blocks follow the 4-byte magic and the 124-byte header, and are handed on unchanged.
        EXPECT_EQ(Level(image, 0), Bytes(file.begin() + 128, file.begin() + 128 + 4096));
        EXPECT_EQ(image.getBitPerPixel(), 8);
        EXPECT_TRUE(image.isCompressed());

        Image mips;
        ASSERT_TRUE(Load(mips, ReadFile(mipmapped)));
        EXPECT_EQ(mips.getRenderFormat(), TexturePixelFormat::S3TC_DXT1);
        // DXT1 blocks have 8 bytes and the smallest levels still take a whole one, so 4 x 4, 2 x 2
        // and 1 x 1 each have a length of 8.
        EXPECT_EQ(LevelLengths(mips), (std::vector<int>{2048, 512, 128, 32, 8, 8, 8}));
    }
    {
        ScopedTextureSupport support(Nothing());
        Image mips;
        ASSERT_TRUE(Load(mips, ReadFile(mipmapped)));
        EXPECT_EQ(LevelLengths(mips), (std::vector<int>{16384, 4096, 1024, 256, 64, 16, 4}));
        const Bytes file1 = ReadFile(mipmapped);
        // The 2 x 2 level is decoded (not left blank) from its own block.
        std::vector<uint32_t> words(4);
        // The offset skips the header and the five levels before this one: 2048, 512, 128, 32 and
        // 8 bytes.
        kite2d::s3tcDecodeImage(file1.data() + 128 + 2048 + 512 + 128 + 32 + 8, words.data(), 2, 2,
                                kite2d::S3TCDecodeFlag::DXT1);
        EXPECT_EQ(Level(mips, 5),
                  Bytes(reinterpret_cast<uint8_t*>(words.data()), reinterpret_cast<uint8_t*>(words.data()) + 16));
        // The comparison above would also hold if both buffers had stayed zero; this rules that
        // out.
        EXPECT_NE(Level(mips, 5), Bytes(16, 0));
    }
}

TEST(DdsContainer, HeadersAndLevelsAreChecked) {
    ScopedTextureSupport support(Nothing());
    vltest::LogCapture log(WARNING);
    // 256 bytes are exactly the 4 x 4 blocks of one 16 x 16 DXT5 level, so asking for a second
    // level, or dropping one byte, leaves the data short.
    const Bytes blocks = RandomBytes(16 * 16, 10);
    const Bytes dds = MakeDds("DXT5", 16, 16, 1, blocks);
    // The huge case has 2^29 blocks on each side, so its size is 2^58 x 8 = 2^61 bytes. Reduced to
    // 32 bits that is 0, which would seem to fit into any file; the size has to be worked out in
    // 64 bits.
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    } cases[] = {
        {"header cut short", Bytes(dds.begin(), dds.begin() + 127), "DDS header cut short"},
        {"unknown FourCC", MakeDds("ATI2", 8, 8, 1, blocks), "without DXT1, DXT3 or DXT5"},
        {"blocks cut short", MakeDds("DXT5", 16, 16, 1, Bytes(blocks.begin(), blocks.begin() + 255)), "not all in"},
        {"second level missing", MakeDds("DXT5", 16, 16, 2, blocks), "not all in"},
        {"zero height", MakeDds("DXT1", 8, 0, 1, blocks), "DDS of 8 x 0"},
        {"huge and empty", MakeDds("DXT1", 0x7FFFFFFF, 0x7FFFFFFF, 1, blocks), "not all in"},
    };
    for (const auto& c : cases) {
        log.Clear();
        Image image;
        EXPECT_FALSE(Load(image, c.file)) << c.name;
        EXPECT_EQ(image.getData(), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << log.Dump();
    }
    // Level counts beyond the 16 slots are capped; a wide strip has 16 levels before its height would matter.
    const uint32_t width = 1u << 17;
    uint64_t total = 0;
    // Sums the sizes of the first 16 levels only, each one a single row of 8-byte blocks because
    // the height is 1.
    for (uint32_t w = width, i = 0; i < 16; ++i, w /= 2) {
        total += ((w + 3) / 4) * 8;
    }
    Image strip;
    // The header asks for 40 levels but the data ends after 16, so the load succeeds only if the
    // count is capped before the sizes are checked.
    ASSERT_TRUE(Load(strip, MakeDds("DXT1", width, 1, 40, RandomBytes(total, 11))));
    EXPECT_EQ(strip.getNumberOfMipmaps(), 16);
    // Level 15 is 2^17 >> 15 = 4 pixels wide and 1 high, which is 16 bytes once decoded.
    EXPECT_EQ(strip.getMipmaps()[15].len, int((width >> 15) * 4));
}

// KTX with ATC RGB, 16 x 16 and 5 levels: handed on compressed (lengths 128,
// 32, 8, 8, 8, each level after the previous one's image-size field), or
// decoded level by level.
TEST(KtxContainer, AtcLevelsWithAndWithoutSupport) {
    std::vector<Bytes> levels;
    for (int bytes : {128, 32, 8, 8, 8}) {
        // The seed adds the level's index, so the three 8-byte levels get seeds 10, 11 and 12 and
        // cannot be mistaken for one another.
        levels.push_back(RandomBytes(size_t(bytes), uint32_t(bytes) + uint32_t(levels.size())));
    }
    const Bytes file = MakeKtx(0x8C92, 16, 16, levels, Bytes(12, 'k'));
    {
        ScopedTextureSupport support(With(&TextureSupport::atitc));
        Image image;
        ASSERT_TRUE(Load(image, file));
        EXPECT_EQ(image.getFileType(), Image::Format::ATITC);
        EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::ATC_RGB);
        EXPECT_EQ(LevelLengths(image), (std::vector<int>{128, 32, 8, 8, 8}));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Level(image, i), levels[size_t(i)]) << "level " << i;
        }
        // Compressed, the data runs from the first level's bytes to the end of the file, so it
        // includes the four size fields between levels: 184 bytes of blocks + 16 = 200. The 64
        // header bytes, 12 key-value bytes and the first size field are left out.
        EXPECT_EQ(image.getDataLen(), ssize_t(file.size()) - 64 - 12 - 4);
    }
    {
        ScopedTextureSupport support(Nothing());
        Image image;
        ASSERT_TRUE(Load(image, file));
        EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGBA8888);
        EXPECT_EQ(LevelLengths(image), (std::vector<int>{1024, 256, 64, 16, 4}));
        // Decoded, the length is the sum of the pixel levels, 1364 bytes, with no size fields
        // among them.
        EXPECT_EQ(image.getDataLen(), 1024 + 256 + 64 + 16 + 4);
        std::vector<uint32_t> words(4 * 4);
        kite2d::atitcDecodeImage(levels[2].data(), words.data(), 4, 4, kite2d::ATITCDecodeFlag::ATC_RGB);
        EXPECT_EQ(Level(image, 2),
                  Bytes(reinterpret_cast<uint8_t*>(words.data()), reinterpret_cast<uint8_t*>(words.data()) + 64));
    }
    {
        ScopedTextureSupport support(Nothing());
        // Both formats below use 16-byte blocks, so 8 x 8 pixels take 4 blocks, 64 bytes, and
        // decode to 256.
        const std::vector<Bytes> alphaLevels = {RandomBytes(16 * 4, 3)};
        for (uint32_t format : {0x8C93u, 0x87EEu}) {
            Image image;
            ASSERT_TRUE(Load(image, MakeKtx(format, 8, 8, alphaLevels))) << std::hex << format;
            EXPECT_EQ(image.getDataLen(), 256);
        }
    }
}

TEST(KtxContainer, HeadersAndLevelsAreChecked) {
    ScopedTextureSupport support(Nothing());
    const std::vector<Bytes> levels = {RandomBytes(128, 1), RandomBytes(32, 2)};
    const Bytes whole = MakeKtx(0x8C92, 16, 16, levels);
    Bytes cut = whole;
    // Takes the last byte of the second level, so the first level is still complete when the load
    // fails.
    cut.pop_back();
    Bytes lyingKeyValue = MakeKtx(0x8C92, 16, 16, levels);
    // Offset 60 is the key-value size. Added to the 64-byte header in 32 bits, this value would
    // wrap to 48 and point back inside the file.
    PutLE32(lyingKeyValue, 60, 0xFFFFFFF0u);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"header cut short", Bytes(whole.begin(), whole.begin() + 63)},
        {"not ATC", MakeKtx(0x83F1, 16, 16, levels)},
        {"second level cut short", cut},
        {"key-value size past the end", lyingKeyValue},
        {"zero width", MakeKtx(0x8C92, 0, 16, levels)},
    };
    for (const auto& c : cases) {
        Image image;
        EXPECT_FALSE(Load(image, c.file)) << c.name;
        EXPECT_EQ(image.getData(), nullptr) << c.name;
    }
    // A level count of 0 means one stored level.
    Image one;
    // The control: the same file with its true count loads, so the next load tests nothing but the
    // zero count.
    ASSERT_TRUE(Load(one, MakeKtx(0x8C92, 16, 16, {levels[0]})));
    Bytes zeroCount = MakeKtx(0x8C92, 16, 16, {levels[0]});
    // Offset 56 is the header's number of mipmap levels.
    PutLE32(zeroCount, 56, 0);
    Image zero;
    ASSERT_TRUE(Load(zero, zeroCount));
    EXPECT_EQ(zero.getNumberOfMipmaps(), 1);
}

TEST(WrappedContainer, GzipWrappedPvrLoads) {
    vltest::TempDir dir("wrapped");
    ScopedTextureSupport support(Nothing());
    const Bytes payload = RandomBytes(64, 12);
    WriteFile(dir.File("t.pvr"), MakePvr2(0x12, 4, 4, payload));
    // gzip replaces t.pvr by t.pvr.gz, so the read below can only find the packed file.
    RunTool("gzip -9 " + dir.File("t.pvr"));
    Image image;
    ASSERT_TRUE(Load(image, ReadFile(dir.File("t.pvr.gz"))));
    // The type reported is that of the unpacked content; the wrapper leaves no trace in the image.
    EXPECT_EQ(image.getFileType(), Image::Format::PVR);
    EXPECT_EQ(Level(image, 0), payload);
}
