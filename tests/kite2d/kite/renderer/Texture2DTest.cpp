// Texture2D on Mesa: what GL holds after each upload (read back with
// glGetTexImage, which unpacks the packed 16-bit formats by GL's own bit
// layout, and with glReadPixels after drawing), which GL calls an upload and
// an update make (the fixture's call log), and the refusals: short data, a
// rectangle outside the texture, formats without a GL row, pictures larger
// than the GPU takes.

#include "RendererTestEnvironment.h"
#include "TextureTestSupport.h"

#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/Image.h"
#include "kite/platform/TextureSupport.h"
#include "kite/renderer/FrameBuffer.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/RenderTarget.h"
#include "kite/renderer/TextTextureSource.h"
#include "kite/renderer/Texture2D.h"

#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kite2d::Texture2D;
using PF = kite2d::Texture2D::PixelFormat;
using texturetest::Bytes;
using vltest::GLCall;

// A texture released at the end of the test (Texture2D's destructor is
// protected through Ref only by convention: release is the way out).
struct TexturePtr {
    // The constructor's reference is the only one a test owns, so the single release here frees
    // the texture unless something else still retains it. The struct is used by value and must not
    // be copied, since a copy would release the same reference twice.
    TexturePtr() : t(new Texture2D()) {}
    ~TexturePtr() { t->release(); }
    Texture2D* operator->() const { return t; }
    Texture2D& operator*() const { return *t; }
    Texture2D* t;
};

// The default alpha format and the content scale factor are shared by the whole process, and
// several tests change them. The fixture undoes both after each test, so the order in which tests
// run does not matter.
class Texture2DTest : public kitetest::RendererTest {
protected:
    void SetUp() override {
        kitetest::RendererTest::SetUp();
        // Read before the test body runs, so that TearDown can put back whatever format was in
        // force.
        _savedDefault = Texture2D::getDefaultAlphaPixelFormat();
    }
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(_savedDefault);
        // The scale factor goes back to 1, not to a saved value: tests in this fixture count on
        // starting at scale 1.
        kite2d::Director::getInstance()->setContentScaleFactor(1.0f);
        kitetest::RendererTest::TearDown();
    }
    PF _savedDefault = PF::KEEP_SOURCE;
};

// The value starts at -1 because GL leaves the output untouched when a query fails. A bad enum
// then shows up as a failed comparison and not as a read of an uninitialised variable.
GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// glGetTexParameteriv answers for the bound texture, so the texture is bound first, and it stays
// bound. Callers may follow with raw GL queries on the same texture, as the mipmap test does.
GLint TexParameter(const Texture2D& texture, GLenum name) {
    kite2d::GL::bindTexture2D(texture.getName());
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// ---- uploads

struct AlignmentCase {
    PF format;
    int width;
    int bytesPerPixel;
    // The expected GL_UNPACK_ALIGNMENT, worked out from width x bytesPerPixel.
    GLint alignment;
    GLenum glFormat;
    GLenum glType;
};

TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLengthAndTheBytesArriveWhole) {
    // The expected alignment is the largest of 4, 2 and 1 that divides the row length: 12 bytes
    // give 4, 6 give 2, 9 and 5 give 1. An 8-byte row also gives 4 and not 8.
    const AlignmentCase cases[] = {
        {PF::RGBA8888, 3, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE}, // 12-byte rows
        {PF::RGB888, 3, 3, 1, GL_RGB, GL_UNSIGNED_BYTE}, // 9-byte rows
        {PF::RGB565, 3, 2, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, // 6-byte rows
        {PF::RGBA8888, 2, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE}, // 8-byte rows
        {PF::A8, 5, 1, 1, GL_ALPHA, GL_UNSIGNED_BYTE}, // 5-byte rows
        {PF::AI88, 3, 2, 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}, // 6-byte rows
    };
    for (const AlignmentCase& c : cases) {
        const int height = 3;
        const Bytes pixels = texturetest::RandomBytes(size_t(c.width) * height * c.bytesPerPixel, c.width * 7 + 1);
        TexturePtr texture;
        // The log starts right before the upload, so it holds the calls of this one case only.
        vltest::GLCallLog calls;
        ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), c.format, c.width, height,
                                          kite2d::Size(float(c.width), float(height))))
            << Texture2D::getStringForFormat(c.format);
        // Comparing the whole list also proves that the alignment is set exactly once. It is
        // checked before the read-back, which could add pixel store calls of its own.
        EXPECT_EQ(calls.CallsOf({"glPixelStorei"}),
                  std::vector<std::string>{GLCall("glPixelStorei", GL_UNPACK_ALIGNMENT, c.alignment)})
            << Texture2D::getStringForFormat(c.format) << " width " << c.width;
        // A wrong alignment would show here. With 4 in place of 1, GL would step 12 bytes per row
        // through the 9-byte RGB888 rows, and every row after the first would start 3 bytes
        // further off.
        EXPECT_EQ(texturetest::TexImage(*texture, c.glFormat, c.glType, c.bytesPerPixel), pixels)
            << Texture2D::getStringForFormat(c.format) << " width " << c.width;
        EXPECT_EQ(vltest::TakeGLErrors(), "");
    }
}

TEST_F(Texture2DTest, UploadRecordsSizeFormatAndCoordinates) {
    const Bytes pixels(64 * 32 * 4, 0x40);
    TexturePtr texture;
    // Before the first upload there is no GL texture: the name is 0 and the coordinates are 0 too.
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(texture->getMaxS(), 0.0f);
    // The 1 x 1 content size differs from the 64 x 32 pixels on purpose, so the checks below can
    // tell which of the two was stored.
    ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), PF::RGBA8888, 64, 32, kite2d::Size(1, 1)));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), 64);
    EXPECT_EQ(texture->getPixelsHigh(), 32);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 64.0f) << "the content size argument is not used";
    EXPECT_EQ(texture->getContentSizeInPixels().height, 32.0f);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    ASSERT_NE(texture->getGLProgram(), nullptr);
    // 4 bytes a pixel are 32 bits; the forms without an argument answer for the texture's own
    // format.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 32u);
    EXPECT_STREQ(texture->getStringForFormat(), "RGBA8888");
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                             " | Dimensions = 64 x 32 | Coordinates = (1.00, 1.00)>");
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    kite2d::Director::getInstance()->setContentScaleFactor(2.0f);
    // The content size is worked out at the time of the call: the upload came before the scale
    // factor changed, yet 64 x 32 pixels now answer 32 x 16.
    EXPECT_EQ(texture->getContentSize().width, 32.0f);
    EXPECT_EQ(texture->getContentSize().height, 16.0f);

    // A second upload replaces the GL texture.
    const GLuint first = texture->getName();
    vltest::GLCallLog calls;
    // The sides are swapped to 32 x 64, so the same 8192 bytes fit and only the dimensions tell
    // the two uploads apart. The test counts GL calls and does not compare names, because GL may
    // hand out a deleted name again.
    ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), PF::RGBA8888, 32, 64, kite2d::Size(1, 1)));
    EXPECT_EQ(calls.Count("glDeleteTextures"), 1u) << "texture " << first << " deleted\n" << calls.Dump();
    EXPECT_EQ(calls.Count("glGenTextures"), 1u);
    EXPECT_EQ(texture->getPixelsWide(), 32);
}

TEST_F(Texture2DTest, RefusedUploadsLeaveTheTextureAsItWas) {
    const Bytes pixels(8 * 8 * 4, 0x11);
    TexturePtr texture;
    // A good upload first: without it, a refusal that wiped the texture could not be told from one
    // that left it alone.
    ASSERT_TRUE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), PF::RGBA8888, 8, 8, kite2d::Size()));
    const GLuint name = texture->getName();

    struct Refusal {
        const char* what;
        ssize_t length;
        PF format;
        int width, height;
    };
    // The buffer holds 8 x 8 x 4 = 256 bytes. A 9 x 8 RGBA picture needs 288, and an RGB888 one of
    // 8 x 8 needs 192 and is offered 191. The rows for PVRTC4, ETC and NONE have plenty of bytes,
    // so what is refused there is the format.
    const Refusal refusals[] = {
        {"one byte short", ssize_t(pixels.size()) - 1, PF::RGBA8888, 8, 8},
        {"rows of a wider picture", ssize_t(pixels.size()), PF::RGBA8888, 9, 8},
        {"RGB888 needs 3 bytes a pixel", 8 * 8 * 3 - 1, PF::RGB888, 8, 8},
        {"PVRTC has no GL row", ssize_t(pixels.size()), PF::PVRTC4, 8, 8},
        {"ETC has no GL row", ssize_t(pixels.size()), PF::ETC, 8, 8},
        {"no format", ssize_t(pixels.size()), PF::NONE, 8, 8},
        {"zero width", ssize_t(pixels.size()), PF::RGBA8888, 0, 8},
        {"negative length", -1, PF::RGBA8888, 8, 8},
    };
    for (const Refusal& r : refusals) {
        vltest::GLCallLog calls;
        EXPECT_FALSE(texture->initWithData(pixels.data(), r.length, r.format, r.width, r.height, kite2d::Size()))
            << r.what;
        // A refusal has to come before the first texture call. Once glGenTextures or glTexImage2D
        // had run, the old picture could already be lost.
        EXPECT_EQ(calls.Count("glTexImage2D") + calls.Count("glGenTextures"), 0u) << r.what << "\n" << calls.Dump();
        EXPECT_EQ(texture->getName(), name) << r.what;
        // The width has to stay 8 even in the cases that ask for 9 or 0, so the new size must not
        // be stored before the checks pass.
        EXPECT_EQ(texture->getPixelsWide(), 8) << r.what;
    }
    // An S3TC level must hold its whole blocks: 8 x 8 DXT1 is 4 blocks of 8 bytes.
    kite2d::ScopedTextureSupport s3tc(kite2d::TextureSupport{false, false, true, false, true, false});
    EXPECT_FALSE(texture->initWithData(pixels.data(), 31, PF::S3TC_DXT1, 8, 8, kite2d::Size()));
    // The exact size passes, and this call does replace the RGBA texture from above.
    EXPECT_TRUE(texture->initWithData(pixels.data(), 32, PF::S3TC_DXT1, 8, 8, kite2d::Size()));
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    // This second override stacks on the first and switches every format off. The same 32 bytes
    // that were accepted a moment ago are now refused, so the support flag alone decides. The two
    // overrides are destroyed in reverse order at the end of the test.
    kite2d::ScopedTextureSupport none(kite2d::TextureSupport{});
    EXPECT_FALSE(texture->initWithData(pixels.data(), 32, PF::S3TC_DXT1, 8, 8, kite2d::Size()))
        << "a compressed format the GPU does not take";
}

TEST_F(Texture2DTest, ShortLevelIsLogged) {
    // The capture has to exist before the upload, or the message would be gone by the time it is
    // looked for.
    vltest::LogCapture log(NONE);
    const Bytes pixels(100, 0);
    TexturePtr texture;
    EXPECT_FALSE(texture->initWithData(pixels.data(), ssize_t(pixels.size()), PF::RGBA8888, 8, 8, kite2d::Size()));
    // 8 x 8 x 4 = 256 bytes are needed and 100 are given; the message must name the level, the
    // size, the format and both byte counts.
    EXPECT_TRUE(log.Contains("level 0 of a 8 x 8 RGBA8888 texture has 100 bytes, needs 256")) << log.Dump();
}

TEST_F(Texture2DTest, NullDataMakesTheStorageOnly) {
    TexturePtr texture;
    // A null pointer means storage without contents, so the length of 0 is not treated as short
    // data although 16 x 16 RGBA takes 1024 bytes. The pixels are undefined until something is
    // uploaded, and tests that start this way fill the texture before they read it.
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, 16, 16, kite2d::Size()));
    EXPECT_NE(texture->getName(), 0u);
}

TEST_F(Texture2DTest, MipmapLevelsHalveAndUseTheMipmapFilters) {
    // 8 x 4 RGBA: levels 8x4, 4x2, 2x1, 1x1.
    std::vector<Bytes> levels;
    // The entries point into the buffers of levels, so levels must stay alive and unchanged until
    // the last upload of this test.
    std::vector<kite2d::MipmapInfo> mipmaps;
    int w = 8, h = 4;
    for (int i = 0; i < 4; ++i) {
        levels.push_back(texturetest::RandomBytes(size_t(w) * h * 4, 50 + i));
        // A side that has reached 1 stays at 1, as GL requires of a mipmap chain. The levels come
        // to 128, 32, 8 and 4 bytes.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    for (Bytes& level : levels)
        mipmaps.push_back({level.data(), int(level.size())});
    TexturePtr texture;
    vltest::GLCallLog calls;
    ASSERT_TRUE(texture->initWithMipmaps(mipmaps.data(), 4, PF::RGBA8888, 8, 4));
    EXPECT_TRUE(texture->hasMipmaps());
    // A chain is uploaded with alignment 1, set once for all levels. A single level with the same
    // 32-byte first row would get 4.
    EXPECT_EQ(calls.CallsOf({"glPixelStorei"}),
              std::vector<std::string>{GLCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)});
    // This helper leaves the texture bound, and the two level queries below depend on that.
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    // Width 1 at level 3 shows that the fourth level was really uploaded. A level that was never
    // defined would answer 0.
    EXPECT_EQ(width, 1);
    Bytes last(4);
    // Level 3 is a single RGBA pixel, so the 4-byte buffer is exactly as large as what GL writes.
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, last.data());
    EXPECT_EQ(last, levels[3]);

    // A short level anywhere in the chain refuses the whole upload.
    mipmaps[2].len -= 1;
    // Level 2 is 2 x 1, or 8 bytes, and now claims 7, while the levels before and after it are
    // still whole.
    EXPECT_FALSE(texture->initWithMipmaps(mipmaps.data(), 4, PF::RGBA8888, 8, 4));
    // An empty chain is refused as well: at least level 0 is needed to define a texture.
    EXPECT_FALSE(texture->initWithMipmaps(mipmaps.data(), 0, PF::RGBA8888, 8, 4));
}

TEST_F(Texture2DTest, S3TCBlocksUploadAsGiven) {
    kite2d::ScopedTextureSupport s3tc(kite2d::TextureSupport{false, false, true, false, true, false});
    // One DXT1 block: colour 0 pure red (0xF800), colour 1 pure blue (0x001F),
    // every index 0 but the last pixel's, which is 1.
    const Bytes block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x40};
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(block.data(), ssize_t(block.size()), PF::S3TC_DXT1, 4, 4, kite2d::Size()));
    // GL decodes the blocks when it is asked for RGBA, so this checks the picture that the block
    // stands for and not just its bytes.
    const Bytes rgba = texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{255, 0, 0, 255}));
    // The last of the 16 pixels is the only one with the other colour, so blocks stored with
    // swapped bytes or pixels would not pass both this check and the one before.
    EXPECT_EQ(Bytes(rgba.end() - 4, rgba.end()), (Bytes{0, 0, 255, 255}));
    // 8 bytes for 4 x 4 pixels are 64 bits over 16 pixels, so 4 bits each.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 4u);
}

// ---- every converter's output, as GL reads it back

// A k-bit field as GL turns it into 8 bits: the nearest of 255 steps.
int Expand(int value, int bits) { return int(std::lround(value * 255.0 / ((1 << bits) - 1))); }

// The weights add up to 1000, so white stays 255, and the 500 rounds to the nearest value: pure
// red gives (76245 + 500) / 1000 = 76. It has to round as the converters do, because the
// comparison allows a difference of only one.
int Luma(int r, int g, int b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// The channels are ints so that differences from GL's bytes keep their sign and -1 can mark a
// target without a rule.
struct Rgba {
    int r, g, b, a;
};

// What glGetTexImage(GL_RGBA) gives for a pixel that was `src` in its own
// format, converted to `target`: GL 2.1 maps luminance to red only (green
// and blue 0) and alpha textures to (0, 0, 0, A).
Rgba ExpectedReadBack(const Rgba& src, bool grey, bool colourSourceToA8, PF target) {
    // A grey source already holds its brightness in r. Luma would return the same value for three
    // equal channels.
    const int y = grey ? src.r : Luma(src.r, src.g, src.b);
    switch (target) {
    case PF::RGBA8888: return {src.r, src.g, src.b, src.a};
    case PF::RGB888: return {src.r, src.g, src.b, 255};
    // The low bits are cut off and not rounded: 200 >> 3 = 25, and 25 * 255 / 31 = 205.6, so GL is
    // expected to read about 206.
    case PF::RGB565: return {Expand(src.r >> 3, 5), Expand(src.g >> 2, 6), Expand(src.b >> 3, 5), 255};
    case PF::RGBA4444:
        return {Expand(src.r >> 4, 4), Expand(src.g >> 4, 4), Expand(src.b >> 4, 4), Expand(src.a >> 4, 4)};
    // Only the top bit of alpha survives: 127 reads back as 0 and 128 as 255.
    case PF::RGB5A1: return {Expand(src.r >> 3, 5), Expand(src.g >> 3, 5), Expand(src.b >> 3, 5), (src.a >> 7) * 255};
    // A source without alpha puts its brightness into A8, and a source with alpha puts its alpha
    // there. The caller passes the flag as true for RGB888 only.
    case PF::A8: return {0, 0, 0, colourSourceToA8 ? y : src.a};
    case PF::I8: return {y, 0, 0, 255};
    case PF::AI88: return {y, 0, 0, src.a};
    default: return {-1, -1, -1, -1};
    }
}

struct RoundTrip {
    PF source;
    PF target;
};

// Taking part in the Texture2DTest fixture gives each pair the GL context and the clean-up of the
// shared settings.
class ConverterRoundTripTest : public Texture2DTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(ConverterRoundTripTest, GLReadsTheConvertedPixelsAsTheTableSays) {
    const RoundTrip p = GetParam();
    const int width = 16, height = 16;
    // Bytes per source pixel. The last branch covers RGBA8888, so a source format of another size
    // would need its own case here and in the switch below.
    const int sourceBytes = p.source == PF::I8 ? 1 : p.source == PF::AI88 ? 2 : p.source == PF::RGB888 ? 3 : 4;
    // The target goes into the seed, so converters from one source format do not all work on the
    // same pixels.
    Bytes source = texturetest::RandomBytes(size_t(width) * height * sourceBytes, 1000 + int(p.target));
    // The extremes of every channel, where a shifted-off bit or a swapped
    // field shows most.
    for (int i = 0; i < sourceBytes * 4; ++i)
        source[size_t(i)] = (i / sourceBytes) % 2 ? 0xFF : 0x00;

    // The converter hands back a buffer that the test owns and frees. The assertion on the
    // returned format means that a pair without a converter cannot go on to the upload.
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    ASSERT_EQ(Texture2D::convertDataToFormat(source.data(), ssize_t(source.size()), p.source, p.target, &converted,
                                             &convertedLen),
              p.target);
    TexturePtr texture;
    const bool uploaded = texture->initWithData(converted, convertedLen, p.target, width, height, kite2d::Size());
    // GL has taken its copy by the time the upload returns. The buffer is freed before the
    // assertion, because a failed ASSERT leaves the function and would leak it.
    std::free(converted);
    ASSERT_TRUE(uploaded);
    // Every target is read back as RGBA bytes, whatever its storage, so one comparison serves all
    // the formats and GL's own decoding checks the bit layout.
    const Bytes back = texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4);

    int mismatches = 0;
    // The loop stops after five wrong pixels. A broken converter usually gets nearly all 256
    // wrong, and five are enough to see the pattern.
    for (int i = 0; i < width * height && mismatches < 5; ++i) {
        const uint8_t* s = &source[size_t(i) * sourceBytes];
        Rgba src{};
        // Widens the source pixel to four channels: grey goes into all three colours, and a format
        // without alpha counts as opaque.
        switch (p.source) {
        case PF::I8: src = {s[0], s[0], s[0], 255}; break;
        case PF::AI88: src = {s[0], s[0], s[0], s[1]}; break;
        case PF::RGB888: src = {s[0], s[1], s[2], 255}; break;
        default: src = {s[0], s[1], s[2], s[3]}; break;
        }
        const bool grey = p.source == PF::I8 || p.source == PF::AI88;
        const Rgba want = ExpectedReadBack(src, grey, p.source == PF::RGB888, p.target);
        const uint8_t* got = &back[size_t(i) * 4];
        // Mesa widens 5- and 6-bit fields by replicating their top bits,
        // which can differ from the nearest step by one.
        if (std::abs(got[0] - want.r) > 1 || std::abs(got[1] - want.g) > 1 || std::abs(got[2] - want.b) > 1 ||
            std::abs(got[3] - want.a) > 1) {
            ++mismatches;
            // ADD_FAILURE does not leave the function, so the loop can go on to show further
            // pixels of the same fault.
            ADD_FAILURE() << "pixel " << i << ": GL reads (" << int(got[0]) << ", " << int(got[1]) << ", "
                          << int(got[2]) << ", " << int(got[3]) << "), expected (" << want.r << ", " << want.g << ", "
                          << want.b << ", " << want.a << ")";
        }
    }
}

// The format table answers null for a format it has no name for, and building a std::string from
// null is undefined, so such a format becomes "?".
const char* ShortName(PF f) { return Texture2D::getStringForFormat(f) ? Texture2D::getStringForFormat(f) : "?"; }

// A pair belongs here only if a converter exists for it, since the test body asserts that the
// answered format is the target. I8 to A8 is not among the 27 pairs. Source and target always
// differ.
INSTANTIATE_TEST_SUITE_P(AllConverters, ConverterRoundTripTest,
                         ::testing::Values(RoundTrip{PF::I8, PF::RGBA8888}, RoundTrip{PF::I8, PF::RGB888},
                                           RoundTrip{PF::I8, PF::RGB565}, RoundTrip{PF::I8, PF::AI88},
                                           RoundTrip{PF::I8, PF::RGBA4444}, RoundTrip{PF::I8, PF::RGB5A1},
                                           RoundTrip{PF::AI88, PF::RGBA8888}, RoundTrip{PF::AI88, PF::RGB888},
                                           RoundTrip{PF::AI88, PF::RGB565}, RoundTrip{PF::AI88, PF::A8},
                                           RoundTrip{PF::AI88, PF::I8}, RoundTrip{PF::AI88, PF::RGBA4444},
                                           RoundTrip{PF::AI88, PF::RGB5A1}, RoundTrip{PF::RGB888, PF::RGBA8888},
                                           RoundTrip{PF::RGB888, PF::RGB565}, RoundTrip{PF::RGB888, PF::A8},
                                           RoundTrip{PF::RGB888, PF::I8}, RoundTrip{PF::RGB888, PF::AI88},
                                           RoundTrip{PF::RGB888, PF::RGBA4444}, RoundTrip{PF::RGB888, PF::RGB5A1},
                                           RoundTrip{PF::RGBA8888, PF::RGB888}, RoundTrip{PF::RGBA8888, PF::RGB565},
                                           RoundTrip{PF::RGBA8888, PF::A8}, RoundTrip{PF::RGBA8888, PF::I8},
                                           RoundTrip{PF::RGBA8888, PF::AI88}, RoundTrip{PF::RGBA8888, PF::RGBA4444},
                                           RoundTrip{PF::RGBA8888, PF::RGB5A1}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // Gives names such as I8ToRGBA8888. GoogleTest needs each name in a
                             // suite to be unique, so a pair may be listed only once.
                             return std::string(ShortName(info.param.source)) + "To" + ShortName(info.param.target);
                         });

TEST_F(Texture2DTest, TheFormatTableHasTheTwelveGLRows) {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    EXPECT_EQ(table.size(), 12u);
    // The addresses are compared, not the contents: both functions must give the same table, so
    // that there is no second copy to keep in step.
    EXPECT_EQ(&table, &kite2d::texturePixelFormatInfoMap());
    // Null is the answer for formats without a row, so callers have to check before using the
    // string.
    EXPECT_EQ(Texture2D::getStringForFormat(PF::BGRA8888), nullptr);
    EXPECT_EQ(Texture2D::getStringForFormat(PF::KEEP_SOURCE), nullptr);
    EXPECT_STREQ(Texture2D::getStringForFormat(PF::ATC_INTERPOLATED_ALPHA), "ATC_INTERPOLATED_ALPHA");
    EXPECT_STREQ(Texture2D::getStringForFormat(PF::S3TC_DXT1), "S3TC_DXT1");
    TexturePtr texture;
    // NONE and KEEP_SOURCE describe no pixel layout, so their size is 0 and not an error.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PF::NONE), 0u);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PF::KEEP_SOURCE), 0u);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PF::RGB888), 24u);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(PF::PVRTC2), 2u);
}

// ---- images

TEST_F(Texture2DTest, ImageIsConvertedToTheAskedFormatAndKeepsItsFlags) {
    const Bytes rgba = texturetest::RandomBytes(4 * 4 * 4, 9);
    // The test holds one reference to the image and uses it for four uploads, so it is released
    // only at the end.
    auto* image = new kite2d::Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 4, 4, 8, true));
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithImage(image, PF::RGB565));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGB565);
    // The flag comes from the image and survives a conversion to RGB565, which stores no alpha at
    // all.
    EXPECT_TRUE(texture->hasPremultipliedAlpha());

    // KEEP_SOURCE and NONE keep the image's own format; a default format
    // applies to the one-argument form.
    TexturePtr kept;
    ASSERT_TRUE(kept->initWithImage(image, PF::NONE));
    EXPECT_EQ(kept->getPixelFormat(), PF::RGBA8888);
    // Equal bytes show that nothing was converted on the way; random pixels would not survive a
    // trip through a 16-bit format.
    EXPECT_EQ(texturetest::TexImage(*kept, GL_RGBA, GL_UNSIGNED_BYTE, 4), rgba);
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    TexturePtr byDefault;
    // Without a format argument the process-wide default decides. The fixture restores it after
    // the test.
    ASSERT_TRUE(byDefault->initWithImage(image));
    EXPECT_EQ(byDefault->getPixelFormat(), PF::RGBA4444);
    // A pair without a converter uploads the source as it is.
    TexturePtr bgra;
    ASSERT_TRUE(bgra->initWithImage(image, PF::BGRA8888));
    // The default is still RGBA4444 at this point, so RGBA8888 here also shows that the fallback
    // is the image's own format and not the default.
    EXPECT_EQ(bgra->getPixelFormat(), PF::RGBA8888);
    image->release();
}

TEST_F(Texture2DTest, ImageLargerThanTheGPUTakesIsRefused) {
    const int max = kite2d::Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    // One row is enough: only the width goes over the limit, and the buffer stays small whatever
    // the GPU's maximum is.
    const Bytes row(size_t(max + 1) * 4, 0x7F);
    auto* image = new kite2d::Image();
    ASSERT_TRUE(image->initWithRawData(row.data(), ssize_t(row.size()), max + 1, 1, 8));
    TexturePtr texture;
    // Counting starts here so that the refusal can be shown to come before any texture is created.
    vltest::GLCallLog calls;
    EXPECT_FALSE(texture->initWithImage(image, PF::RGBA8888));
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(calls.Count("glGenTextures"), 0u);
    image->release();
    // A null image is refused in the same way and not dereferenced.
    EXPECT_FALSE(texture->initWithImage(nullptr));
}

TEST_F(Texture2DTest, ImageWhoseUploadFailsAnswersFalse) {
    // With ATC taken by the "GPU", a KTX file stays ATC blocks, which have no
    // GL row here: the upload fails and so must initWithImage.
    vltest::TempDir dir("texture-atc");
    const std::string ktx = dir.File("atc.ktx");
    texturetest::WriteFile(ktx, texturetest::MakeAtcKtx(8, 8));
    // The override has to be in place before the file is loaded, because the image settles its
    // render format while loading.
    kite2d::ScopedTextureSupport atc(kite2d::TextureSupport{false, false, false, true, true, false});
    auto* image = new kite2d::Image();
    ASSERT_TRUE(image->initWithImageFile(ktx));
    // This is a precondition of the test: had the image been decoded to plain pixels, the upload
    // would succeed and the check below would prove nothing.
    ASSERT_EQ(image->getRenderFormat(), PF::ATC_RGB);
    TexturePtr texture;
    EXPECT_FALSE(texture->initWithImage(image));
    // A failed upload must not leave behind a GL texture that looks usable.
    EXPECT_EQ(texture->getName(), 0u);
    image->release();
}

// ---- per-frame updates

TEST_F(Texture2DTest, UpdateIsOneBindOneAlignmentAndOneSubImage) {
    const int w = 64, h = 32;
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, w, h, kite2d::Size()));
    const Bytes frame = texturetest::RandomBytes(size_t(w) * h * 4, 77);
    // Another texture is bound, so the update has to bind its own.
    TexturePtr other;
    ASSERT_TRUE(other->initWithData(nullptr, 0, PF::RGBA8888, 4, 4, kite2d::Size()));
    // Both textures exist by now, so the log holds the calls of the update alone.
    vltest::GLCallLog calls;
    ASSERT_TRUE(texture->updateWithData(frame.data(), 0, 0, w, h));
    // The full list is compared, so an extra call fails as surely as a missing one. The order
    // matters: glTexSubImage2D writes to the bound texture and reads memory by the alignment in
    // force. The rows are 64 x 4 = 256 bytes, hence 4. The caller's own pointer must reach GL, so
    // the frame is not copied first.
    EXPECT_EQ(calls.Calls(),
              (std::vector<std::string>{
                  GLCall("glBindTexture", GL_TEXTURE_2D, texture->getName()),
                  GLCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 4),
                  GLCall("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.data()),
              }))
        << calls.Dump();
    EXPECT_EQ(texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4), frame);
}

TEST_F(Texture2DTest, UpdateSetsItsOwnAlignmentWhateverTheLastUploadLeft) {
    // RGB888 rows of 3 pixels are 9 bytes: read with the alignment of 4 an
    // RGBA upload leaves, every row after the first would be skewed.
    TexturePtr rgb;
    // The RGB texture is made first so that the RGBA upload after it has the last word on the
    // alignment.
    ASSERT_TRUE(rgb->initWithData(nullptr, 0, PF::RGB888, 3, 3, kite2d::Size()));
    TexturePtr rgba;
    ASSERT_TRUE(rgba->initWithData(nullptr, 0, PF::RGBA8888, 4, 4, kite2d::Size()));
    // If this did not hold, the update below could pass without setting any alignment itself.
    ASSERT_EQ(Integer(GL_UNPACK_ALIGNMENT), 4);
    const Bytes frame = texturetest::RandomBytes(27, 5);
    // With alignment 4, GL would step 12 bytes per row and read up to 12 + 12 + 9 = 33 bytes from
    // a buffer of 27.
    ASSERT_TRUE(rgb->updateWithData(frame.data(), 0, 0, 3, 3));
    EXPECT_EQ(texturetest::TexImage(*rgb, GL_RGB, GL_UNSIGNED_BYTE, 3), frame);
}

TEST_F(Texture2DTest, UpdateOfABandReplacesOnlyThoseRows) {
    const int w = 16, h = 16;
    const Bytes base(size_t(w) * h, 0x00);
    TexturePtr atlas;
    ASSERT_TRUE(atlas->initWithData(base.data(), ssize_t(base.size()), PF::A8, w, h, kite2d::Size()));
    const Bytes band = texturetest::RandomBytes(size_t(w) * 5, 6);
    // The arguments are x, y, width and height. The band covers rows 7 to 11 across the full
    // width, 5 x 16 = 80 bytes.
    ASSERT_TRUE(atlas->updateWithData(band.data(), 0, 7, w, 5));
    Bytes expected = base;
    // Rows are counted from the first uploaded one, without a flip, so row 7 starts at byte 112.
    // All bytes outside 112 to 191 must still be 0.
    std::memcpy(&expected[size_t(w) * 7], band.data(), band.size());
    EXPECT_EQ(texturetest::TexImage(*atlas, GL_ALPHA, GL_UNSIGNED_BYTE, 1), expected);
}

TEST_F(Texture2DTest, UpdateOutsideTheTextureIsRefusedWithoutAGLCall) {
    // Large enough for the 1920 x 1080 rectangle, so a refusal there is about the texture's size
    // and not about missing data.
    const Bytes frame(size_t(1920) * 1080 * 4, 0x55);
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, 1280, 720, kite2d::Size()));
    struct Rect {
        const char* what;
        int x, y, w, h;
    };
    // Each edge is crossed by the smallest step: 1281 columns, 721 rows, or 1 + 1280 = 1281 from
    // the offset. In the last case 10 + 0x7FFFFFFF does not fit an int, so the bounds check cannot
    // rely on a plain x + w, which could come out negative and look small.
    const Rect refused[] = {
        {"a larger frame", 0, 0, 1920, 1080},      {"one column too many", 0, 0, 1281, 720},
        {"one row too many", 0, 0, 1280, 721},     {"offset past the right", 1, 0, 1280, 720},
        {"negative offset", -1, 0, 10, 10},        {"empty", 0, 0, 0, 10},
        {"overflowing sum", 10, 0, 0x7FFFFFFF, 1},
    };
    for (const Rect& r : refused) {
        vltest::GLCallLog calls;
        EXPECT_FALSE(texture->updateWithData(frame.data(), r.x, r.y, r.w, r.h)) << r.what;
        // Not even a bind is allowed: the rectangle has to be checked before GL is touched.
        EXPECT_EQ(calls.Total(), 0u) << r.what << "\n" << calls.Dump();
    }
    // Unlike an upload, an update has no meaning without data, so null is refused here even though
    // initWithData takes it.
    EXPECT_FALSE(texture->updateWithData(nullptr, 0, 0, 16, 16));
    TexturePtr empty;
    EXPECT_FALSE(empty->updateWithData(frame.data(), 0, 0, 16, 16)) << "never initialised";
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(Texture2DTest, CompressedTextureIsNotUpdated) {
    kite2d::ScopedTextureSupport s3tc(kite2d::TextureSupport{false, false, true, false, true, false});
    const Bytes block(8, 0);
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(block.data(), 8, PF::S3TC_DXT1, 4, 4, kite2d::Size()));
    vltest::GLCallLog calls;
    // The rectangle covers the whole 4 x 4 texture and the data is a complete block, so the
    // compressed format is the only reason left to refuse.
    EXPECT_FALSE(texture->updateWithData(block.data(), 0, 0, 4, 4));
    EXPECT_EQ(calls.Total(), 0u);
}

// The game picture: a 1280 x 720 RGBA texture with nearest filtering, updated
// 600 times, drawn 1:1 into an offscreen framebuffer every 50th frame and at
// the end, and read back pixel for pixel.
TEST_F(Texture2DTest, GamePictureUpdatedSixHundredTimesIsDrawnExactly) {
    const int w = 1280, h = 720;
    auto* target = kite2d::experimental::RenderTarget::create(w, h);
    ASSERT_NE(target, nullptr);
    auto* fbo = kite2d::experimental::FrameBuffer::create(1, w, h);
    fbo->attachRenderTarget(target);
    // applyFBO both binds the framebuffer and reports its status. From here on drawing goes
    // offscreen, until restoreFBO at the end of the test.
    ASSERT_EQ(fbo->applyFBO(), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // With this projection one unit is one pixel, so the picture drawn at (0, 0) covers the target
    // texel for pixel.
    texturetest::SetPixelProjection(w, h);

    TexturePtr picture;
    Bytes frame(size_t(w) * h * 4);
    ASSERT_TRUE(picture->initWithData(frame.data(), ssize_t(frame.size()), PF::RGBA8888, w, h, kite2d::Size()));
    // Nearest filtering takes each texel as it is, while linear filtering could blend neighbours
    // and spoil the exact comparison.
    picture->setAliasTexParameters();

    // Captures by reference, so it compares with whatever frame holds at that moment. It must be
    // called after the upload and before the next frame is generated.
    auto drawAndCompare = [&](int n) {
        picture->drawAtPoint(kite2d::Vec2(0, 0));
        const Bytes shown = texturetest::ReadRgba(0, 0, w, h);
        // The first texture row is at the top of the picture; glReadPixels
        // gives the bottom row first.
        size_t wrongRows = 0;
        for (int y = 0; y < h; ++y) {
            // All four bytes of each pixel are compared, so the random alpha has to come through
            // the drawing unchanged as well.
            if (std::memcmp(&shown[size_t(y) * w * 4], &frame[size_t(h - 1 - y) * w * 4], size_t(w) * 4) != 0)
                ++wrongRows;
        }
        // One count per compared frame keeps the output short; a shifted picture would otherwise
        // report all 720 rows.
        EXPECT_EQ(wrongRows, 0u) << "frame " << n << ": rows that differ from the uploaded picture";
    };

    for (int n = 0; n < 600; ++n) {
        // Each frame differs everywhere from the one before.
        uint32_t state = 0x9E3779B9u * uint32_t(n + 1);
        // A xorshift generator that writes four random bytes per pixel. It must not start at 0,
        // where it would stay. The multiplier is odd and n + 1 runs from 1 to 600, so the starting
        // state is never 0.
        for (size_t i = 0; i < frame.size(); i += 4) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::memcpy(&frame[i], &state, 4);
        }
        ASSERT_TRUE(picture->updateWithData(frame.data(), 0, 0, w, h)) << "frame " << n;
        // True for n = 49, 99 and so on up to 599, which is the last frame: 12 comparisons in 600
        // updates. Reading back every frame would make the test much slower.
        if (n % 50 == 49)
            drawAndCompare(n);
    }
    // GL keeps its error flags until they are read, so one check here covers all 600 updates and
    // the draws.
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    fbo->restoreFBO();
}

// ---- parameters

TEST_F(Texture2DTest, FilteringSwitchesOnceAndBack) {
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, 8, 8, kite2d::Size()));
    {
        // The block ends the log before the parameter queries below, which bind and read through
        // GL themselves.
        vltest::GLCallLog calls;
        texture->setAliasTexParameters();
        texture->setAliasTexParameters();
        // The two calls are the min and the mag filter of the first switch; the second switch
        // finds nothing to change and must not reach GL.
        EXPECT_EQ(calls.Count("glTexParameteri"), 2u) << calls.Dump();
    }
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // Chosen before the upload, the filter applies to it.
    TexturePtr later;
    // There is no GL texture yet at this point, so the choice has to be remembered and applied by
    // the upload.
    later->setAliasTexParameters();
    ASSERT_TRUE(later->initWithData(nullptr, 0, PF::RGBA8888, 8, 8, kite2d::Size()));
    EXPECT_EQ(TexParameter(*later, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    texture->generateMipmap();
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR) << "generateMipmap keeps the filters";
    texture->setAliasTexParameters();
    // The same call that gave GL_NEAREST earlier now gives a mipmap filter, because the texture
    // has gained levels in between.
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);

    // The order is min filter, mag filter, wrap S, wrap T. The two wrap modes differ so that a
    // mix-up of the axes would show.
    texture->setTexParameters({GL_LINEAR, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TexParameter(*texture, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(Texture2DTest, AlphaTextureIsRetainedAndBoundOnUnitOne) {
    TexturePtr colour;
    auto* alpha = new Texture2D();
    ASSERT_TRUE(colour->initWithData(nullptr, 0, PF::RGB888, 4, 4, kite2d::Size()));
    ASSERT_TRUE(alpha->initWithData(nullptr, 0, PF::RGB888, 4, 4, kite2d::Size()));
    // Setting null on a texture that has no alpha texture changes nothing; in particular it must
    // not turn the premultiplied flag on.
    colour->setAlphaTexture(nullptr);
    EXPECT_EQ(colour->getAlphaTextureName(), 0u);
    EXPECT_FALSE(colour->hasPremultipliedAlpha());
    colour->setAlphaTexture(alpha);
    // One reference belongs to the test and one to colour. Setting an alpha texture also marks
    // colour as premultiplied, as the next check shows.
    EXPECT_EQ(alpha->getReferenceCount(), 2u);
    EXPECT_TRUE(colour->hasPremultipliedAlpha());
    EXPECT_EQ(colour->getAlphaTextureName(), alpha->getName());
    // The overload that takes the texture object binds its alpha texture too; the one used
    // elsewhere takes a bare GL name.
    kite2d::GL::bindTexture2D(colour.t);
    // GL_TEXTURE_BINDING_2D answers for the active unit, so the unit is switched before each
    // query. Unit 0 comes last, so the test leaves it active as it found it.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(alpha->getName()));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(colour->getName()));
    // Gives up the test's own reference. Colour still holds its reference, so the alpha texture
    // lives on until then.
    alpha->release();
}

TEST_F(Texture2DTest, RenderStateHoldsItsTextureAndBindsItOnUnitZero) {
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, 4, 4, kite2d::Size()));
    TexturePtr other;
    ASSERT_TRUE(other->initWithData(nullptr, 0, PF::RGBA8888, 4, 4, kite2d::Size()));
    auto* state = new kite2d::RenderState();
    state->setTexture(texture.t);
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    state->setTexture(texture.t);
    // Setting the same texture again must not retain it twice, or the extra reference would never
    // be given back.
    EXPECT_EQ(texture->getReferenceCount(), 2u) << "the same texture again";
    auto* copy = new kite2d::RenderState();
    state->cloneInto(copy);
    EXPECT_EQ(copy->getTexture(), texture.t);
    // The three references belong to the test, to state and to copy: a clone holds its own and
    // does not borrow the original's.
    EXPECT_EQ(texture->getReferenceCount(), 3u);

    // Another texture is bound first, since the check below would otherwise pass even if bind did
    // nothing. It goes through the state cache so that the cache knows about the change.
    kite2d::GL::bindTexture2D(other->getName());
    state->bind(state);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(texture->getName()));
    copy->release();
    state->setTexture(nullptr);
    // Releasing the copy takes the count from 3 to 2 and setting null takes it to 1, so neither
    // one leaks its reference.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    state->release();
}

TEST_F(Texture2DTest, NinePatchInsetsByFrameAndForTheWholeTexture) {
    TexturePtr texture;
    EXPECT_FALSE(texture->isContain9PatchInfo());
    EXPECT_TRUE(texture->getSpriteFrameCapInset(nullptr).equals(kite2d::Rect::ZERO));
    // The frames serve only as lookup keys here. These made-up addresses point to nothing, so the
    // texture must not dereference them.
    auto* frameA = reinterpret_cast<kite2d::SpriteFrame*>(0x10);
    auto* frameB = reinterpret_cast<kite2d::SpriteFrame*>(0x20);
    texture->addSpriteFrameCapInset(frameA, kite2d::Rect(1, 2, 3, 4));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    // A null frame stores the inset for the whole texture, which is the answer for any frame
    // without one of its own.
    texture->addSpriteFrameCapInset(nullptr, kite2d::Rect(5, 6, 7, 8));
    texture->addSpriteFrameCapInset(frameA, kite2d::Rect(9, 9, 9, 9));
    // The second call for frameA replaced its first inset and did not add another beside it.
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frameA).equals(kite2d::Rect(9, 9, 9, 9)));
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frameB).equals(kite2d::Rect(5, 6, 7, 8)));
    texture->removeSpriteFrameCapInset(frameA);
    // After the removal frameA falls back to the inset of the whole texture and not to zero.
    EXPECT_TRUE(texture->getSpriteFrameCapInset(frameA).equals(kite2d::Rect(5, 6, 7, 8)));
}

TEST_F(Texture2DTest, ReleaseGLTextureDeletesIt) {
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithData(nullptr, 0, PF::RGBA8888, 4, 4, kite2d::Size()));
    // The name is kept because releaseGLTexture resets the texture's own copy to 0, and the check
    // on GL's side still needs it.
    const GLuint name = texture->getName();
    texture->releaseGLTexture();
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    EXPECT_FALSE(texture->updateWithData(nullptr, 0, 0, 1, 1));
}

// ---- text

// Stands in for the platform's text rendering: records what it is asked
// and answers with a solid picture of the asked size.
class FakeTextSource : public kite2d::TextTextureSource {
public:
    kite2d::Data getTextureDataForText(const char* text, const kite2d::FontDefinition& definition, int align,
                                       int& width, int& height, bool& premultiplied) override {
        lastText = text;
        lastDefinition = definition;
        lastAlign = align;
        // The request is recorded before this point, so a test can see what was asked even when
        // the source fails. On failure the three output arguments are left untouched.
        if (fail)
            return kite2d::Data();
        // The answer is always 8 x 4 pixels, whatever dimensions the definition asks for, so tests
        // can expect a fixed size and 128 bytes.
        width = 8;
        height = 4;
        premultiplied = true;
        kite2d::Data data;
        Bytes pixels(size_t(width) * height * 4, 0);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 200;
            pixels[i + 3] = 255;
        }
        // A positive shortBy cuts bytes off the end while width and height still claim the full
        // picture. The data is copied because pixels ends with this call.
        data.copy(pixels.data(), shortBy > 0 ? ssize_t(pixels.size()) - shortBy : ssize_t(pixels.size()));
        return data;
    }

    std::string lastText;
    kite2d::FontDefinition lastDefinition;
    // Starts at -1, which is none of the alignment codes, so a source that was never asked is
    // noticed.
    int lastAlign = -1;
    bool fail = false;
    int shortBy = 0;
};

class TextTextureTest : public Texture2DTest {
protected:
    void SetUp() override {
        Texture2DTest::SetUp();
        // Only a pointer is registered, so source has to outlive its registration. It is a member
        // of the fixture and TearDown withdraws it before the fixture is destroyed.
        kite2d::setTextTextureSource(&source);
    }
    void TearDown() override {
        // Null withdraws the fake source, so later tests draw with the device again.
        kite2d::setTextTextureSource(nullptr);
        Texture2DTest::TearDown();
    }
    FakeTextSource source;
};

TEST_F(TextTextureTest, AlignmentCodesAndScaledDefinition) {
    using H = kite2d::TextHAlignment;
    using V = kite2d::TextVAlignment;
    struct Case {
        H h;
        V v;
        int code;
    };
    // The high digit is the vertical alignment and the low one the horizontal: top and left are 1,
    // bottom and right are 2, centre is 3. Centred at the top is therefore 0x13, and left at the
    // bottom 0x21. The mixed pairs would catch swapped digits.
    const Case cases[] = {{H::LEFT, V::TOP, 0x11},   {H::CENTER, V::CENTER, 0x33}, {H::RIGHT, V::BOTTOM, 0x22},
                          {H::CENTER, V::TOP, 0x13}, {H::LEFT, V::BOTTOM, 0x21},   {H::RIGHT, V::CENTER, 0x32}};
    kite2d::Director::getInstance()->setContentScaleFactor(2.0f);
    for (const Case& c : cases) {
        TexturePtr texture;
        ASSERT_TRUE(texture->initWithString("Score", "Arial", 11.7f, kite2d::Size(100, 20), c.h, c.v));
        EXPECT_EQ(source.lastAlign, c.code);
    }
    EXPECT_EQ(source.lastText, "Score");
    EXPECT_EQ(source.lastDefinition._fontName, "Arial");
    // The fraction is dropped before scaling: 11.7 becomes 11 and then 22. Scaling first would
    // give 23.4 and so 23.
    EXPECT_EQ(source.lastDefinition._fontSize, 22) << "11 points (truncated) at scale 2";
    EXPECT_EQ(source.lastDefinition._dimensions.width, 200.0f);
    EXPECT_EQ(source.lastDefinition._dimensions.height, 40.0f);

    kite2d::FontDefinition definition;
    definition._fontSize = 10;
    // The shadow is switched on only to show that it is off again in the definition the source
    // receives.
    definition._shadow._shadowEnabled = true;
    definition._stroke._strokeSize = 1.5f;
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithString("x", definition));
    EXPECT_FALSE(source.lastDefinition._shadow._shadowEnabled) << "the platform draws no shadow";
    // The stroke width is scaled like the font and the dimensions, but it keeps its fraction: 1.5
    // x 2 = 3.
    EXPECT_EQ(source.lastDefinition._stroke._strokeSize, 3.0f);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // The size comes from what the source returned, not from the definition, and the scale factor
    // does not change it.
    EXPECT_EQ(texture->getPixelsWide(), 8);
    const Bytes pixels = texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{200, 0, 0, 255}));
}

TEST_F(TextTextureTest, DefaultFormatConvertsTheText) {
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    TexturePtr texture;
    ASSERT_TRUE(texture->initWithString("x", "Arial", 12));
    // The source always delivers RGBA8888, so the text goes through the same converters as an
    // image when the default format asks for it.
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    const Bytes pixels = texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{204, 0, 0, 255})) << "200 >> 4 = 12, times 17";
}

TEST_F(TextTextureTest, NothingToDrawIsRefused) {
    TexturePtr texture;
    EXPECT_FALSE(texture->initWithString("", "Arial", 12));
    EXPECT_FALSE(texture->initWithString(nullptr, "Arial", 12));
    kite2d::FontDefinition bad;
    // A value outside the enum has no alignment code, so the text must be refused before the
    // source is asked.
    bad._vertAlignment = static_cast<kite2d::TextVAlignment>(7);
    EXPECT_FALSE(texture->initWithString("x", bad));
    source.fail = true;
    EXPECT_FALSE(texture->initWithString("x", "Arial", 12));
    // The failure switch has to go off again, because the fake returns early on it and would never
    // get to the short data.
    source.fail = false;
    source.shortBy = 4;
    // The source says 8 x 4, which takes 128 bytes, and delivers 124. Uploading them would make GL
    // read past the end of the data.
    EXPECT_FALSE(texture->initWithString("x", "Arial", 12)) << "fewer bytes than width x height x 4";
    // None of the refusals above may leave a GL texture behind.
    EXPECT_EQ(texture->getName(), 0u);
}

TEST_F(Texture2DTest, ASourceWithoutPixelsFailsTheText) {
    // The base class used as it is, without an override, answers with no pixels.
    kite2d::TextTextureSource none;
    kite2d::setTextTextureSource(&none);
    TexturePtr texture;
    EXPECT_FALSE(texture->initWithString("x", "Arial", 12));
    // The registered object is a local, so it has to be withdrawn before it goes out of scope. The
    // check above is an EXPECT and not an ASSERT, so this line is reached even when it fails.
    kite2d::setTextTextureSource(nullptr);
}

TEST_F(Texture2DTest, TheDeviceDrawsTextByDefault) {
    TexturePtr texture;
    // No source is set here, so the text goes through the device's own font drawing. The test
    // needs the DejaVu Sans font on the machine.
    ASSERT_TRUE(texture->initWithString("Ready", "DejaVu Sans", 20));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // The width is given only a lower bound, while the height below is exact for this font and
    // size.
    EXPECT_GT(texture->getPixelsWide(), 40);
    EXPECT_EQ(texture->getPixelsHigh(), 23) << "one line of DejaVu Sans at 20 points";
}

} // namespace
