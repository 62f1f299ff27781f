// PNG and JPEG decoding from memory against Pillow, numpy and djpeg on
// pictures made at test time; format detection; gzip and KTZ wrappers; raw
// pixels; the outside-image limits; saving checked by pngcheck, djpeg and Pillow.

#include "kite/platform/Image.h"

#include "kite/platform/FileUtils.h"

#include "ImageTestTools.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

using namespace imagetest;
using kite2d::Image;
using kite2d::TexturePixelFormat;

namespace {

// For failure messages only. Formats without a case here all read as "other", so add a case before
// a table expects a new one.
const char* FormatName(TexturePixelFormat f) {
    switch (f) {
    case TexturePixelFormat::I8: return "I8";
    case TexturePixelFormat::AI88: return "AI88";
    case TexturePixelFormat::RGB888: return "RGB888";
    case TexturePixelFormat::RGBA8888: return "RGBA8888";
    case TexturePixelFormat::NONE: return "NONE";
    default: return "other";
    }
}

// Gives each test its own temporary directory and makes the pictures in it with the fixture
// script. A tool that fails is recorded by RunTool but does not stop the test, so the first
// failure in the output, the command's, is the one to read; byte mismatches after it are only its
// consequence.
class ImageFixture : public ::testing::Test {
protected:
    vltest::TempDir dir{"image"};

    // A PNG case of make_image_fixtures.py: the file's bytes and the pixels expected of it.
    Bytes MakePng(const std::string& name, Bytes* expected) {
        const std::string path = dir.File(name + ".png"), raw = dir.File(name + ".expected");
        RunTool(std::string(vltest::kSystemPython) + " " + IMAGE_FIXTURE_SCRIPT + " png " + name + " " + path + " " +
                raw);
        *expected = ReadFile(raw);
        return ReadFile(path);
    }

    // Returns no expected pixels, unlike MakePng: the JPEG tests take theirs from Djpeg.
    Bytes MakeJpeg(const std::string& name) {
        const std::string path = dir.File(name + ".jpg");
        RunTool(std::string(vltest::kSystemPython) + " " + IMAGE_FIXTURE_SCRIPT + " jpeg " + name + " " + path);
        return ReadFile(path);
    }

    // djpeg's decoding (same library, default settings) as raw samples.
    Bytes Djpeg(const Bytes& jpeg, bool grey) {
        // The names are fixed, so each call overwrites the files of the one before; the result is
        // returned as bytes and doesn't depend on them afterwards.
        const std::string in = dir.File("djpeg-in.jpg"), out = dir.File(grey ? "djpeg.pgm" : "djpeg.ppm");
        WriteFile(in, jpeg);
        RunTool(std::string("djpeg ") + (grey ? "-grayscale -pnm" : "-ppm") + " -outfile " + out + " " + in);
        return PillowPixels(out, grey ? "L" : "RGB");
    }
};

// Copies the pixels, so the result stays usable after the image is reset or loaded again.
Bytes Pixels(const Image& image) { return Bytes(image.getData(), image.getData() + image.getDataLen()); }

} // namespace

// Each case decodes to the format the loader promises, with exactly the
// pixels Pillow reads (premultiplied as c x (a + 1) >> 8 where there is RGBA).
TEST_F(ImageFixture, PngCasesDecodeToTheirFormats) {
    // The premultiplied flag goes with RGBA8888 alone: grey with alpha stays AI88 with its two
    // channels independent. grey16 and grey2 both come out at one byte a pixel, whatever the
    // sample depth in the file.
    struct Case {
        const char* name;
        TexturePixelFormat format;
        int bytesPerPixel;
        bool premultiplied;
    } cases[] = {
        {"palette_trns", TexturePixelFormat::RGBA8888, 4, true},
        {"rgb", TexturePixelFormat::RGB888, 3, false},
        {"rgba", TexturePixelFormat::RGBA8888, 4, true},
        {"grey16", TexturePixelFormat::I8, 1, false},
        {"grey2", TexturePixelFormat::I8, 1, false},
        {"grey_trns", TexturePixelFormat::AI88, 2, false},
        {"grey_alpha", TexturePixelFormat::AI88, 2, false},
        {"interlaced", TexturePixelFormat::RGB888, 3, false},
        {"rgba16", TexturePixelFormat::RGBA8888, 4, true},
        {"tall", TexturePixelFormat::I8, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes expected;
        const Bytes file = MakePng(c.name, &expected);
        Image image;
        ASSERT_TRUE(image.initWithImageData(file.data(), ssize_t(file.size())));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(image.getRenderFormat(), c.format)
            << FormatName(image.getRenderFormat()) << ", expected " << FormatName(c.format);
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied);
        // Rows are packed without padding. The "rgb" picture of 29 x 17 therefore has 29 * 17 * 3
        // = 1479 bytes, although a row of 87 bytes is not a multiple of 4.
        EXPECT_EQ(image.getDataLen(), ssize_t(image.getWidth()) * image.getHeight() * c.bytesPerPixel);
        EXPECT_EQ(image.getNumberOfMipmaps(), 0);
        const Bytes got = Pixels(image);
        // Must stop the test on a mismatch, since the loop below indexes expected by the size of
        // got.
        ASSERT_EQ(got.size(), expected.size());
        // Compared byte by byte so that a failure names the first wrong offset instead of printing
        // two whole pictures.
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(int(got[i]), int(expected[i])) << "byte " << i << " of " << got.size();
        }
    }
}

TEST_F(ImageFixture, PremultiplyingOnePixel) {
    Bytes expected;
    const Bytes file = MakePng("premultiply_one", &expected);
    Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), ssize_t(file.size())));
    // With alpha 128 the factor is 129: colour 255 gives 32895 >> 8 = 128 and colour 128 gives
    // 16512 >> 8 = 64. Alpha itself is not multiplied and stays 128.
    EXPECT_EQ(Pixels(image), (Bytes{128, 64, 0, 128}));
    EXPECT_TRUE(image.hasPremultipliedAlpha());
}

TEST_F(ImageFixture, BrokenPngsFailAndSayWhy) {
    Bytes expected;
    const Bytes file = MakePng("rgb", &expected);
    // One capture serves both failures below; the final count of 2 relies on that.
    vltest::LogCapture log(WARNING);
    Image cut;
    // The first half still has the PNG signature, so the format is recognised and the failure
    // comes from the reader running out of data.
    EXPECT_FALSE(cut.initWithImageData(file.data(), ssize_t(file.size() / 2)));
    EXPECT_TRUE(log.Contains("pngReaderCallback failed")) << log.Dump();

    Bytes corrupt = file;
    // After the 8 byte signature and the chunk's length and type, IHDR's data begins at 16 with
    // the width; offset 20 is the top byte of the height.
    corrupt[20] ^= 0xFF; // inside IHDR: its CRC no longer matches
    Image bad;
    EXPECT_FALSE(bad.initWithImageData(corrupt.data(), ssize_t(corrupt.size())));
    EXPECT_EQ(log.Count("Image: not decoded: PNG:"), 2u) << log.Dump();
}

TEST_F(ImageFixture, JpegsDecodeAsDjpegDoes) {
    struct Case {
        const char* name;
        TexturePixelFormat format;
        bool grey;
    } cases[] = {
        {"colour", TexturePixelFormat::RGB888, false},
        {"progressive", TexturePixelFormat::RGB888, false},
        {"grey", TexturePixelFormat::I8, true},
        {"subsampled", TexturePixelFormat::RGB888, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MakeJpeg(c.name);
        Image image;
        ASSERT_TRUE(image.initWithImageData(file.data(), ssize_t(file.size())));
        EXPECT_EQ(image.getFileType(), Image::Format::JPG);
        EXPECT_EQ(image.getRenderFormat(), c.format) << FormatName(image.getRenderFormat());
        EXPECT_FALSE(image.hasPremultipliedAlpha());
        // The grey picture keeps one channel and is not widened to RGB.
        EXPECT_EQ(image.getDataLen(), ssize_t(image.getWidth()) * image.getHeight() * (c.grey ? 1 : 3));
        // Equality is exact although JPEG is lossy, because both sides decode the same file in the
        // same way. A change to the loader's decoding settings, such as another DCT or upsampling
        // method, would show here.
        EXPECT_EQ(Pixels(image), Djpeg(file, c.grey));
    }
}

// libjpeg's stock error handler ends the process, so merely reaching the checks shows that the
// loader turns a decoder error into a false return.
TEST_F(ImageFixture, BrokenJpegsFailWithoutLeavingTheProcess) {
    const Bytes file = MakeJpeg("colour");
    vltest::LogCapture log(WARNING);
    // 200 bytes keep the JPEG marker at the start, so the data is detected as JPEG and goes to the
    // decoder, which then finds it cut off.
    Bytes noFrame(file.begin(), file.begin() + 200);
    Image cut;
    EXPECT_FALSE(cut.initWithImageData(noFrame.data(), ssize_t(noFrame.size())));
    // FF D8 and more than 4 bytes are enough for detection, so this too fails in the JPEG decoder
    // and not as an unknown format. That is why the log count below is 2.
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78};
    Image bad;
    EXPECT_FALSE(bad.initWithImageData(garbage.data(), ssize_t(garbage.size())));
    EXPECT_EQ(log.Count("Image: not decoded: JPEG"), 2u) << log.Dump();
}

TEST(ImageDetect, TheDetectionTable) {
    // Pads the head with zeros up to size. The size must be at least the head's length, or the
    // copy would run past the buffer.
    auto with = [](std::initializer_list<uint8_t> head, size_t size) {
        Bytes b(size, 0);
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    };
    // The version 2 tag sits at offset 44, near the end of the 52 byte header. The 51 byte copy
    // still holds the whole tag, so only its length can make it UNKNOWN.
    Bytes pvr2(52, 0);
    pvr2[44] = 'P', pvr2[45] = 'V', pvr2[46] = 'R', pvr2[47] = '!';
    Bytes pvr2Short(pvr2.begin(), pvr2.begin() + 51);
    const Bytes pkm = MakePkm(30, 30, {});
    // MakePkm with no blocks gives just the 16 byte header; this is one byte less.
    const Bytes pkmShort(pkm.begin(), pkm.begin() + 15);
    // Where a format has a second, shorter row, the pair fixes the exact minimum length: PNG 9,
    // JPEG 5, WebP 13, PVR 52, PKM 16 and KTX 4. For PNG, JPEG and WebP that is more than the
    // signature alone, while DDS and KTX are accepted with nothing after the bytes compared.
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format expected;
    } cases[] = {
        {"PNG, 9 bytes", with({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9), Image::Format::PNG},
        {"PNG signature alone", with({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8), Image::Format::UNKNOWN},
        {"JPEG", with({0xFF, 0xD8}, 5), Image::Format::JPG},
        {"JPEG, 4 bytes", with({0xFF, 0xD8}, 4), Image::Format::UNKNOWN},
        {"TIFF Intel", with({0x49, 0x49, 0x2A, 0x00}, 5), Image::Format::TIFF},
        {"TIFF Motorola", with({0x4D, 0x4D, 0x00, 0x2A}, 5), Image::Format::TIFF},
        {"WebP", with({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, 13), Image::Format::WEBP},
        {"WebP, 12 bytes", with({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, 12), Image::Format::UNKNOWN},
        {"PVR version 2", pvr2, Image::Format::PVR},
        {"PVR version 2, 51 bytes", pvr2Short, Image::Format::UNKNOWN},
        {"PVR version 3", with({0x50, 0x56, 0x52, 0x03}, 52), Image::Format::PVR},
        {"PKM", pkm, Image::Format::ETC},
        {"PKM, 15 bytes", pkmShort, Image::Format::UNKNOWN},
        {"DDS", with({'D', 'D', 'S'}, 3), Image::Format::S3TC},
        {"KTX", with({0xAB, 'K', 'T', 'X'}, 4), Image::Format::ATITC},
        {"KTX, 3 bytes", with({0xAB, 'K', 'T'}, 3), Image::Format::UNKNOWN},
        {"nothing known", with({'G', 'I', 'F', '8', '9', 'a'}, 20), Image::Format::UNKNOWN},
    };
    for (const auto& c : cases) {
        // Cast to int so that a mismatch prints as numbers.
        EXPECT_EQ(int(Image::detectFormat(c.bytes.data(), ssize_t(c.bytes.size()))), int(c.expected)) << c.name;
    }

    // TIFF is detected but not decoded: the call returns false, and the file type is still set. A
    // caller can't take a known file type as a sign of success.
    const Bytes tiff = with({0x49, 0x49, 0x2A, 0x00}, 64);
    Image image;
    EXPECT_FALSE(image.initWithImageData(tiff.data(), ssize_t(tiff.size())));
    EXPECT_EQ(image.getFileType(), Image::Format::TIFF);
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(tiff.data(), 0));
}

TEST_F(ImageFixture, GzipAndKtzWrappersUnpackFirst) {
    Bytes expected;
    const Bytes png = MakePng("rgba", &expected);
    WriteFile(dir.File("w.png"), png);
    // -k keeps w.png, which the ktz step below still reads.
    RunTool("gzip -k -9 " + dir.File("w.png"));
    RunTool(std::string(vltest::kSystemPython) + " " + IMAGE_FIXTURE_SCRIPT + " ktz " + dir.File("w.png") + " " +
            dir.File("w.ktz"));
    for (const char* name : {"w.png.gz", "w.ktz"}) {
        SCOPED_TRACE(name);
        const Bytes wrapped = ReadFile(dir.File(name));
        Image image;
        ASSERT_TRUE(image.initWithImageData(wrapped.data(), ssize_t(wrapped.size())));
        // The type reported is that of the picture inside, not of the wrapper.
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(Pixels(image), expected);
    }
    Bytes cut = ReadFile(dir.File("w.png.gz"));
    // Half a gzip stream must fail as a whole and not hand a partly unpacked PNG to the decoder.
    cut.resize(cut.size() / 2);
    Image broken;
    EXPECT_FALSE(broken.initWithImageData(cut.data(), ssize_t(cut.size())));
}

TEST(ImageRaw, RawPixelsAreCheckedAgainstTheirSize) {
    const Bytes pixels = RandomBytes(16, 1);
    Image image;
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 16, 0, 2, 8, false));
    // -2 * -2 * 4 is 16, exactly the length passed, so a check of the product alone would accept
    // it. The sign has to be tested on its own.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 16, -2, -2, 8, false));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 15, 2, 2, 8, false)) << "one byte short of 2 x 2 x 4";
    // 8 is the bits per channel, not per pixel: 2 x 2 pixels of 4 channels take the 16 bytes.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 16, 2, 2, 8, true));
    // The last argument only records that the pixels are premultiplied; the bytes are stored
    // unchanged.
    EXPECT_EQ(Pixels(image), pixels);
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(image.getBitPerPixel(), 32);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());

    image.Reset();
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::NONE);
    EXPECT_FALSE(image.hasPremultipliedAlpha());
    // After Reset the format is NONE, which has no bit depth: the call throws instead of returning
    // 0, so callers must have a loaded image first.
    EXPECT_THROW(image.getBitPerPixel(), std::out_of_range);
}

// The avatar road: PNG and JPEG only, unwrapped, within the limits, refused
// before any pixel memory is taken.
TEST_F(ImageFixture, OutsideImagesAreLimited) {
    Bytes expected;
    const Bytes png = MakePng("rgb", &expected); // 29 x 17
    const Bytes jpeg = MakeJpeg("colour"); // 56 x 40
    Image ok;
    ASSERT_TRUE(ok.initWithExternalImageData(png.data(), ssize_t(png.size())));
    EXPECT_EQ(Pixels(ok), expected);
    Image okJpeg;
    EXPECT_TRUE(okJpeg.initWithExternalImageData(jpeg.data(), ssize_t(jpeg.size())));

    vltest::LogCapture log(WARNING);
    Image::ExternalLimits narrow;
    // One less than the picture's width of 29. The height limit keeps its default, 4096, as the
    // log line checked below shows.
    narrow.maxWidth = 28;
    Image tooWide;
    EXPECT_FALSE(tooWide.initWithExternalImageData(png.data(), ssize_t(png.size()), narrow));
    // No pixel buffer may exist after a refusal.
    EXPECT_EQ(tooWide.getData(), nullptr);
    // The width limit goes back up so that only the height decides: 39 against the JPEG's 40.
    narrow.maxWidth = 4096;
    narrow.maxHeight = 39;
    Image tooTall;
    EXPECT_FALSE(tooTall.initWithExternalImageData(jpeg.data(), ssize_t(jpeg.size()), narrow));
    EXPECT_EQ(tooTall.getData(), nullptr);
    Image::ExternalLimits small;
    // One byte less than the file. The dimension limits stay at their defaults, so only the file's
    // length can refuse this one.
    small.maxBytes = ssize_t(png.size()) - 1;
    Image tooBig;
    EXPECT_FALSE(tooBig.initWithExternalImageData(png.data(), ssize_t(png.size()), small));
    EXPECT_TRUE(log.Contains("PNG of 29 x 17 is over the limit of 28 x 4096")) << log.Dump();
    EXPECT_TRUE(log.Contains("JPEG of 56 x 40 is over the limit of 4096 x 39")) << log.Dump();

    WriteFile(dir.File("a.png"), png);
    RunTool("gzip -k " + dir.File("a.png"));
    const Bytes gz = ReadFile(dir.File("a.png.gz"));
    // One 4 x 4 DXT1 block is 8 bytes, so the payload has the right length for its header and the
    // refusal is for the format.
    const Bytes dds = MakeDds("DXT1", 4, 4, 1, Bytes(8, 0));
    // The gzip file holds the same PNG that was accepted above; on this road it is not unpacked,
    // so its own first bytes decide.
    for (const Bytes* other : {&gz, &dds}) {
        Image refused;
        EXPECT_FALSE(refused.initWithExternalImageData(other->data(), ssize_t(other->size())));
    }
    // The capture also covers the three refusals for size above, so 2 means that this message is
    // kept for wrong formats.
    EXPECT_EQ(log.Count("an outside image must be PNG or JPEG"), 2u) << log.Dump();
}

TEST_F(ImageFixture, SavedPngsPassPngcheckAndReadBack) {
    Bytes expected;
    const Bytes png = MakePng("palette_trns", &expected);
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), ssize_t(png.size())));

    const std::string rgba = dir.File("saved-rgba.png"), rgb = dir.File("saved-rgb.png");
    ASSERT_TRUE(image.saveImageToPNG(rgba, false));
    // The second argument drops the alpha channel; with false, as above, RGBA is written.
    ASSERT_TRUE(image.saveImageToPNG(rgb, true));
    RunTool("pngcheck -q " + rgba + " " + rgb);
    EXPECT_EQ(PillowPixels(rgba, "RGBA"), expected) << "the premultiplied pixels as they are";
    Bytes withoutAlpha;
    // Takes three bytes of every four: the expected RGB is the premultiplied colour with alpha cut
    // off, not divided back out.
    for (size_t i = 0; i < expected.size(); i += 4) {
        withoutAlpha.insert(withoutAlpha.end(), expected.begin() + long(i), expected.begin() + long(i) + 3);
    }
    EXPECT_EQ(PillowPixels(rgb, "RGB"), withoutAlpha);
    Image again;
    const Bytes saved = ReadFile(rgb);
    ASSERT_TRUE(again.initWithImageData(saved.data(), ssize_t(saved.size())));
    // Without alpha in the file, the loader gives RGB888 and premultiplies nothing.
    EXPECT_EQ(again.getRenderFormat(), TexturePixelFormat::RGB888);

    // Grey and grey-alpha are widened; the loader's formats all save.
    for (const char* name : {"grey16", "grey_alpha"}) {
        SCOPED_TRACE(name);
        Bytes greyExpected;
        const Bytes grey = MakePng(name, &greyExpected);
        Image g;
        ASSERT_TRUE(g.initWithImageData(grey.data(), ssize_t(grey.size())));
        const std::string out = dir.File(std::string("saved-") + name + ".png");
        ASSERT_TRUE(g.saveImageToPNG(out, false));
        RunTool("pngcheck -q " + out);
        // Two bytes a pixel, grey then alpha, whichever format was saved. Turning equal red, green
        // and blue back into grey loses nothing, so the comparison can be exact.
        const Bytes back = PillowPixels(out, "LA");
        // I8 has one byte a pixel in greyExpected and AI88 has two, so the index into it differs
        // from the fixed step of 2 in back. For I8 the saved alpha must be 255, fully opaque.
        const int channels = g.getRenderFormat() == TexturePixelFormat::AI88 ? 2 : 1;
        for (size_t p = 0; p < greyExpected.size() / channels; ++p) {
            ASSERT_EQ(back[p * 2], greyExpected[p * channels]) << "pixel " << p;
            ASSERT_EQ(back[p * 2 + 1], channels == 2 ? greyExpected[p * 2 + 1] : 255) << "pixel " << p;
        }
    }
    // Saving doesn't create missing directories; it returns false.
    EXPECT_FALSE(image.saveImageToPNG(dir.File("no/such/dir/x.png"), false));
}

TEST_F(ImageFixture, SavedJpegsPassDjpegAndKeepThePicture) {
    const Bytes jpeg = MakeJpeg("colour");
    Image image;
    ASSERT_TRUE(image.initWithImageData(jpeg.data(), ssize_t(jpeg.size())));
    const std::string out = dir.File("saved.jpg");
    ASSERT_TRUE(image.saveImageToJPG(out));
    const Bytes decoded = Djpeg(ReadFile(out), false);
    const Bytes original = Pixels(image);
    // Guards the loop, which indexes original by the size of decoded.
    ASSERT_EQ(decoded.size(), original.size());
    long total = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        total += std::abs(int(decoded[i]) - int(original[i]));
    }
    // The picture was compressed a second time, so the samples can't be expected to match exactly.
    // For 56 x 40 x 3 = 6720 samples the limit allows a summed difference just under 13440.
    EXPECT_LT(double(total) / double(decoded.size()), 2.0) << "mean error of quality 90 on a smooth picture";

    // RGBA input drops its alpha.
    const Bytes pixels = RandomBytes(8 * 8 * 4, 2);
    Image raw;
    ASSERT_TRUE(raw.initWithRawData(pixels.data(), ssize_t(pixels.size()), 8, 8, 8, false));
    ASSERT_TRUE(raw.saveImageToJPG(dir.File("rgba.jpg")));
    // Only the size is checked, 192 bytes for three channels: random pixels don't survive JPEG
    // compression closely enough to compare.
    EXPECT_EQ(Djpeg(ReadFile(dir.File("rgba.jpg")), false).size(), 8u * 8 * 3);
    EXPECT_FALSE(raw.saveImageToJPG(dir.File("no/such/dir/x.jpg")));
}

// Files resolve through FileUtils' search paths and keep their full path,
// which survives Reset; the loader thread's form takes a full path as it is.
TEST_F(ImageFixture, FilesLoadThroughTheSearchPaths) {
    Bytes expected;
    const Bytes png = MakePng("rgb", &expected);
    ASSERT_EQ(mkdir(dir.File("res").c_str(), 0700), 0);
    WriteFile(dir.File("res/pic.png"), png);
    WriteFile(dir.File("res/wrapped.png"), png);
    // The gzip file is moved back to its .png name, so the loader has to recognise the wrapper by
    // content, not by extension.
    RunTool("gzip -S .gz " + dir.File("res/wrapped.png") + " && mv " + dir.File("res/wrapped.png.gz") + " " +
            dir.File("res/wrapped.png"));
    kite2d::FileUtils* files = kite2d::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    // FileUtils is one instance for the whole process; the paths are put back at the end so that
    // later tests don't search this temporary directory.
    const auto savedPaths = files->getSearchPaths();
    files->addSearchPath(dir.File("res"), true);

    Image image;
    ASSERT_TRUE(image.initWithImageFile("pic.png"));
    const std::string fullPath = files->fullPathForFilename("pic.png");
    EXPECT_EQ(image.getFilePath(), fullPath);
    // Found at position 0, so the resolved path begins with the directory just added.
    EXPECT_EQ(fullPath.find(dir.File("res")), 0u) << fullPath;
    EXPECT_EQ(Pixels(image), expected);
    image.Reset();
    EXPECT_EQ(image.getFilePath(), fullPath) << "Reset keeps the file path";
    EXPECT_EQ(image.getWidth(), 0);
    ASSERT_TRUE(image.initWithImageFile("wrapped.png")) << "the same Image decodes again after Reset";
    EXPECT_EQ(Pixels(image), expected);
    // And without Reset: the earlier pixels are freed (the leak checker of the
    // sanitizer build would see them otherwise), the new ones replace them.
    const Bytes raw = RandomBytes(4 * 3 * 4, 8);
    // 4 x 3 x 4 = 48 bytes of RGBA8888 replace a PNG's RGB888 pixels, and the next load goes the
    // other way. Size and format must both follow each load, with nothing left from the one
    // before.
    ASSERT_TRUE(image.initWithRawData(raw.data(), ssize_t(raw.size()), 4, 3, 8, false));
    EXPECT_EQ(Pixels(image), raw);
    ASSERT_TRUE(image.initWithImageData(png.data(), ssize_t(png.size())));
    EXPECT_EQ(Pixels(image), expected);
    EXPECT_EQ(image.getRenderFormat(), TexturePixelFormat::RGB888);

    vltest::LogCapture log(WARNING);
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("no-such-picture.png"));
    // A name that can't be resolved leaves the path empty instead of keeping the name asked for.
    EXPECT_EQ(missing.getFilePath(), "");
    EXPECT_TRUE(log.Contains("no-such-picture.png: nothing could be read")) << log.Dump();

    bool threadedOk = false;
    Image threaded;
    // The path was resolved on this thread beforehand, so the loader thread needs no search. The
    // lambda writes to locals by reference, and they may be read only after the join.
    std::thread loader([&] { threadedOk = threaded.initWithImageFileThreadSafe(fullPath); });
    loader.join();
    EXPECT_TRUE(threadedOk);
    EXPECT_EQ(threaded.getFilePath(), fullPath);
    EXPECT_EQ(Pixels(threaded), expected);
    files->setSearchPaths(savedPaths);
}
