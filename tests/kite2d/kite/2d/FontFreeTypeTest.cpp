// FontFreeType against FreeType driven independently from Python
// (python3-freetype): glyph bitmaps byte for byte, metrics and kerning of
// Debian's DejaVu, Liberation and WenQuanYi fonts; the sharing of font file
// bytes between faces and what happens when the cache or the library goes
// while faces live (run under AddressSanitizer too); files FreeType cannot
// use; fonts without a Unicode charmap; glyph rows read by pitch and pixel
// mode.

#include "FontTestSupport.h"

#include "kite/2d/FontFreeType.h"
#include "kite/2d/GlyphCoverage.h"
#include "kite/2d/GlyphDistanceMap.h"
#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"

#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

using fonttest::FontTest;
using kite2d::FontFreeType;
using kite2d::GlyphCollection;

// A FontFreeType released at the end of the scope.
struct FontPtr {
    // Takes over the reference that create returned, so a font handed in here must not be released
    // by the test as well.
    explicit FontPtr(FontFreeType* f) : font(f) {}
    ~FontPtr() {
        if (font)
            font->release();
    }
    FontFreeType* operator->() const { return font; }
    // Lets ASSERT_TRUE(font) stop a test before operator-> follows a null pointer.
    explicit operator bool() const { return font != nullptr; }
    FontFreeType* font;
};

// The caller owns one reference and releases it, through FontPtr or by hand. The result is null
// for a font that cannot be used.
FontFreeType* Open(const std::string& path, float size) {
    return FontFreeType::create(path, size, GlyphCollection::DYNAMIC, nullptr);
}

// A text that does not convert is recorded as a failure, but the test goes on with whatever out
// holds.
std::u32string U32(const std::string& utf8) {
    std::u32string out;
    EXPECT_TRUE(kite2d::StringUtils::UTF8ToUTF32(utf8, out));
    return out;
}

// The size is in points and is multiplied by contentScale for the oracle, so 12 at a scale of 2 is
// compared with FreeType at 24 pixels.
struct GlyphCase {
    const char* font;
    float size;
    const char* text;
    float contentScale;
};

// FontTest is a gtest fixture already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test base.
class GlyphBitmapTest : public FontTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphBitmapTest, MatchFreeTypeDrivenFromPython) {
    const GlyphCase& c = GetParam();
    kite2d::Director::getInstance()->setContentScaleFactor(c.contentScale);
    FontPtr font(Open(c.font, c.size));
    ASSERT_TRUE(font);
    const std::u32string text = U32(c.text);
    const float pixels = c.size * c.contentScale;
    const fonttest::OracleFace oracle =
        fonttest::RenderWithPython(c.font, pixels, std::vector<uint32_t>(text.begin(), text.end()));
    // The oracle holds one glyph per distinct character: "Hello, World!" has 13 characters and 10
    // distinct ones.
    ASSERT_EQ(oracle.glyphs.size(), std::set<char32_t>(text.begin(), text.end()).size());

    EXPECT_EQ(font->getFontLineHeight(), oracle.ascender - oracle.descender);
    EXPECT_EQ(font->getFontAscender(), oracle.ascender);
    // Walks the text with its repeats, so a glyph asked for a second time must come out the same.
    for (char32_t ch : text) {
        const fonttest::OracleGlyph& want = oracle.glyphs.at(ch);
        // Starting at -1 makes an output that the call does not write fail, even for a blank glyph
        // whose size is 0.
        long width = -1, height = -1;
        kite2d::Rect rect;
        int advance = -1;
        const unsigned char* bitmap = font->getGlyphBitmap(ch, width, height, rect, advance);
        SCOPED_TRACE(fonttest::Codes(std::u32string(1, ch)));
        EXPECT_EQ(width, want.width);
        EXPECT_EQ(height, want.rows);
        EXPECT_EQ(advance, want.advance);
        EXPECT_EQ(rect.origin.x, want.bearingX);
        // FreeType measures this bearing upwards from the baseline while the rect runs downwards:
        // 13 rows above the baseline is a y of -13.
        EXPECT_EQ(rect.origin.y, -want.bearingY);
        EXPECT_EQ(rect.size.width, want.metricWidth);
        EXPECT_EQ(rect.size.height, want.metricHeight);
        // For a blank glyph the returned pointer is left unchecked; its metrics are compared all
        // the same.
        if (want.width > 0 && want.rows > 0) {
            ASSERT_NE(bitmap, nullptr);
            // The rows are expected to be tight, width bytes each, with no padding from FreeType's
            // pitch.
            const std::vector<uint8_t> got(bitmap, bitmap + width * height);
            EXPECT_EQ(got, want.coverage) << "coverage differs";
        }
    }
}

// The cases take in an accented letter, a space, a fixed-width font, a content scale of 2, and
// ideographs, kana and Hangul from a font collection.
INSTANTIATE_TEST_SUITE_P(Fonts, GlyphBitmapTest,
                         ::testing::Values(GlyphCase{fonttest::kDejaVuSans, 18, "AVg@\u00e9 .", 1},
                                           GlyphCase{fonttest::kLiberationSans, 13, "Hello, World!", 1},
                                           GlyphCase{fonttest::kDejaVuSansMono, 24, "Wjq|0", 1},
                                           GlyphCase{fonttest::kDejaVuSans, 12, "Retina", 2},
                                           GlyphCase{fonttest::kWqyZenHei, 16, "\u4e2d\u6587\u5b57\uff0c", 1},
                                           GlyphCase{fonttest::kWqyZenHei, 33, "\u9f8d\u3042\uac00", 1}));

TEST_F(FontTest, KerningComesFromTheLegacyTableAsFreeTypeScalesIt) {
    const std::u32string text = U32("AVATAR To. PAWAY");
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Starts at 1 because each pair looks one character back: the 16 characters give 15 pairs.
    for (size_t i = 1; i < text.size(); ++i)
        pairs.emplace_back(text[i - 1], text[i]);
    for (float size : {12.0f, 40.0f}) {
        SCOPED_TRACE(size);
        FontPtr font(Open(fonttest::kDejaVuSans, size));
        ASSERT_TRUE(font);
        const std::vector<int> want = fonttest::KerningWithPython(fonttest::kDejaVuSans, size, pairs);
        ASSERT_EQ(want.size(), pairs.size());
        int count = -1;
        // The array belongs to the caller, and the unique_ptr to int[] frees it with delete[].
        std::unique_ptr<int[]> kernings(font->getHorizontalKerningForTextUTF32(text, count));
        ASSERT_NE(kernings, nullptr);
        ASSERT_EQ(count, static_cast<int>(text.size()));
        // Entry i is the kerning between characters i - 1 and i, so the first entry has nothing
        // before it and entry i matches want[i - 1].
        EXPECT_EQ(kernings[0], 0);
        int nonZero = 0;
        for (size_t i = 1; i < text.size(); ++i) {
            EXPECT_EQ(kernings[i], want[i - 1]) << "between " << fonttest::Codes(text.substr(i - 1, 2));
            nonZero += kernings[i] != 0;
        }
        // Without this, zeros on both sides would pass. Small sizes can round a kerning to
        // nothing, so the larger size alone is held to it.
        if (size == 40.0f) {
            EXPECT_GT(nonZero, 3) << "the pairs should kern at 40 pixels";
        }
    }
}

TEST_F(FontTest, AFontWithoutKerningTableGivesZeros) {
    FontPtr font(Open(fonttest::kDejaVuSansMono, 30));
    ASSERT_TRUE(font);
    int count = -1;
    // A missing kerning table still gives an array with one zero per character; null is the answer
    // for an empty text, below.
    std::unique_ptr<int[]> kernings(font->getHorizontalKerningForTextUTF32(U32("AVAT"), count));
    ASSERT_NE(kernings, nullptr);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kernings[i], 0) << i;
    // There is no array to free here, and count is overwritten from 4 to 0.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontTest, FontFileBytesAreReadOnceAndLiveAsLongAsAFaceUsesThem) {
    FontFreeType::releaseFont("");
    // The counts below are relative to this one, so fonts already in the cache do not disturb
    // them.
    const size_t before = FontFreeType::getCachedFontDataCount();
    // Plain pointers instead of FontPtr, because the moment at which each face is released is part
    // of what is tested.
    auto* small = Open("fonts/Quantify.ttf", 12);
    auto* large = Open("fonts/Quantify.ttf", 48);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), before + 1) << "one file read for two sizes";
    EXPECT_NE(small->getFontLineHeight(), large->getFontLineHeight());

    long w0 = 0, h0 = 0;
    kite2d::Rect r;
    int adv = 0;
    const unsigned char* first = large->getGlyphBitmap('Q', w0, h0, r, adv);
    ASSERT_NE(first, nullptr);
    // A copy, to compare with the same glyph rendered after the cache has let go of the file.
    const std::vector<uint8_t> before_release(first, first + w0 * h0);

    // The cache forgets the file; the faces keep reading their bytes (a
    // freed buffer would show under AddressSanitizer).
    FontFreeType::releaseFont("Quantify");
    // This counts cache entries, not buffers in memory: it drops while both faces still read the
    // bytes.
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), before);
    long w1 = 0, h1 = 0;
    const unsigned char* again = large->getGlyphBitmap('Q', w1, h1, r, adv);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again, again + w1 * h1), before_release);

    // A new face reads the file again; dropping the old faces leaves the new
    // entry alone.
    auto* third = Open("fonts/Quantify.ttf", 20);
    ASSERT_NE(third, nullptr);
    // The cache had forgotten the file, so this is a new entry beside the bytes the two older
    // faces hold.
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), before + 1);
    small->release();
    large->release();
    // Old and new bytes come from the same path. Clearing the entry by path alone when an old face
    // goes would take away the one that third uses.
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), before + 1);
    third->release();
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), before) << "the last face drops the file's bytes";
}

TEST_F(FontTest, FacesOfAnEndedLibraryAnswerNothingAndFreeNothing) {
    auto* font = Open(fonttest::kDejaVuSans, 20);
    ASSERT_NE(font, nullptr);
    // Ends the library while font is alive. FreeType destroys its faces along with the library, so
    // from here on font must answer without touching its own.
    FontFreeType::shutdownFreeType();
    EXPECT_EQ(FontFreeType::getCachedFontDataCount(), 0u);
    long w = -1, h = -1;
    kite2d::Rect r;
    int adv = -1;
    EXPECT_EQ(font->getGlyphBitmap('A', w, h, r, adv), nullptr);
    // The advance is written even when there is no glyph, so the -1 from above does not survive.
    EXPECT_EQ(adv, 0);
    EXPECT_EQ(font->getFontFamily(), nullptr);
    int count = 0;
    // Two characters would otherwise give an array of two entries, so null comes from the ended
    // library and not from the text.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"AV", count), nullptr);

    // A new library serves new faces; the old face still frees nothing.
    auto* fresh = Open(fonttest::kDejaVuSans, 20);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->getFontFamily(), "DejaVu Sans");
    EXPECT_NE(fresh->getGlyphBitmap('A', w, h, r, adv), nullptr);
    font->release();
    // The old face was released while the new library was running; rendering another glyph shows
    // that this did no harm to the new face.
    EXPECT_NE(fresh->getGlyphBitmap('B', w, h, r, adv), nullptr);
    fresh->release();
}

// Fonts FreeType cannot use, made at test time.
struct BadFont {
    // Becomes the last part of the test's name, so gtest needs it unique and made of letters,
    // digits or underscores.
    const char* name;
    // Python building the file at argv[1] (fontTools, from DejaVu Sans).
    const char* program;
    // A part of the log line, looked for anywhere in the captured output.
    const char* expectedLog;
};

class BadFontTest : public FontTest, public ::testing::WithParamInterface<BadFont> {};

TEST_P(BadFontTest, CreateFailsWithALogLine) {
    const BadFont& c = GetParam();
    vltest::TempDir dir("badfont");
    const std::string path = dir.File("font.ttf");
    // An empty program writes nothing, so path then names a file that does not exist.
    if (c.program[0]) {
        std::string output;
        ASSERT_TRUE(fonttest::RunPython(c.program, {path, fonttest::kDejaVuSans}, &output)) << output;
    }
    // Capturing starts after the file has been built, so the log holds what opening the font
    // writes.
    vltest::LogCapture logs(NONE);
    FontFreeType* font = Open(path, 20);
    EXPECT_EQ(font, nullptr);
    // Reached when the expectation above has failed; the release keeps that failure from adding a
    // leak.
    if (font)
        font->release();
    EXPECT_TRUE(logs.Contains(c.expectedLog)) << "want \"" << c.expectedLog << "\" in:\n" << logs.Dump();
}

// The cases fail at three stages: reading the file, FreeType opening it, and choosing a character
// map. The truncated font keeps its first 600 bytes, so it begins like a real one. The last font
// can be opened by FreeType and is turned down for having no map.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFontTest,
    ::testing::Values(BadFont{"Missing", "", "cannot read the font file"},
                      BadFont{"NotAFont",
                              "import sys\nopen(sys.argv[1], 'w').write('this is not a font file\\n' * 40)\n",
                              "FreeType cannot open the font"},
                      BadFont{"Truncated",
                              "import sys\nopen(sys.argv[1], 'wb').write(open(sys.argv[2], 'rb').read()[:600])\n",
                              "FreeType cannot open the font"},
                      BadFont{"NoCharmap",
                              "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[2])\n"
                              "f['cmap'].tables = []\nf['post'].formatType = 3.0\nf.save(sys.argv[1])\n",
                              "has no usable character map"}),
    [](const ::testing::TestParamInfo<BadFont>& info) { return std::string(info.param.name); });

TEST_F(FontTest, AFontWithoutUnicodeCharmapUsesItsFirstEncodedOne) {
    vltest::TempDir dir("macroman");
    const std::string path = dir.File("roman.ttf");
    std::string output;
    // Platform 1 is Macintosh, so the Unicode tables go and the Mac Roman one stays. The assert
    // stops the script if nothing is left, which would be the case without any character map
    // instead.
    ASSERT_TRUE(fonttest::RunPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[2])\n"
                                    "f['cmap'].tables = [t for t in f['cmap'].tables if t.platformID == 1]\n"
                                    // Without glyph names FreeType makes no Unicode charmap of its own.
                                    "f['post'].formatType = 3.0\n"
                                    "assert f['cmap'].tables\nf.save(sys.argv[1])\n",
                                    {path, fonttest::kDejaVuSans}, &output))
        << output;
    FontPtr font(Open(path, 20));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_APPLE_ROMAN);
}

TEST_F(FontTest, GlyphCollectionsHoldTheirFixedSets) {
    FontPtr font(Open(fonttest::kDejaVuSans, 10));
    ASSERT_TRUE(font);
    // A dynamic collection has no fixed set, and says so with null rather than with an empty
    // string.
    EXPECT_EQ(font->getGlyphCollection(), nullptr);
    font->setGlyphCollection(GlyphCollection::NEHE);
    std::u32string nehe = U32(font->getGlyphCollection());
    // The 94 printable ASCII characters from ! (0x21) to ~ (0x7E), with the space last instead of
    // first.
    ASSERT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), U'!');
    EXPECT_EQ(nehe[93], U'~');
    EXPECT_EQ(nehe.back(), U' ');
    font->setGlyphCollection(GlyphCollection::ASCII);
    std::u32string ascii = U32(font->getGlyphCollection());
    // 189 in all: the quote and ! in swapped order, 92 from # to ~, 94 from U+00A1 to U+00FE, then
    // the space. So index 94 is U+00A1 and 94 + 93 = 187 is U+00FE.
    ASSERT_EQ(ascii.size(), 2u + 92u + 94u + 1u);
    EXPECT_EQ(ascii.substr(0, 3), U"\"!#");
    EXPECT_EQ(ascii[2 + 92], U'\u00A1');
    EXPECT_EQ(ascii[2 + 92 + 93], U'\u00FE');
    EXPECT_EQ(ascii.back(), U' ');
    font->setGlyphCollection(GlyphCollection::CUSTOM, "xyz");
    EXPECT_STREQ(font->getGlyphCollection(), "xyz");
}

TEST_F(FontTest, OutlinedGlyphsCarryFreeTypesBorderAndTheGlyphInTwoChannels) {
    const float outline = 2;
    // The font is reference counted, so the deleter calls release instead of delete.
    std::unique_ptr<FontFreeType, void (*)(FontFreeType*)> font(
        FontFreeType::create(fonttest::kDejaVuSans, 30, GlyphCollection::DYNAMIC, nullptr, false, 2),
        [](FontFreeType* f) { f->release(); });
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getOutlineSize(), outline);
    // O has a hole, g reaches below the baseline and the full stop is small, so the boxes of glyph
    // and border differ in several ways.
    const std::vector<uint32_t> codes = {'O', 'g', 'W', '.'};
    const fonttest::OracleFace face = fonttest::RenderWithPython(fonttest::kDejaVuSans, 30, codes);
    const auto borders = fonttest::BordersWithPython(fonttest::kDejaVuSans, 30, outline, codes);
    ASSERT_EQ(borders.size(), codes.size());
    for (uint32_t code : codes) {
        SCOPED_TRACE(std::string("glyph ") + static_cast<char>(code));
        long w = 0, h = 0;
        kite2d::Rect rect;
        int advance = 0;
        const unsigned char* pixels = font->getGlyphBitmap(code, w, h, rect, advance);
        ASSERT_NE(pixels, nullptr);
        const fonttest::OracleGlyph& g = face.glyphs.at(code);
        const fonttest::OracleBorder& b = borders.at(code);
        // The picture spans glyph and border; its top-left corner in glyph
        // space (y up) is (left, top).
        const int left = std::min(g.bearingX, b.left);
        // The higher of the two tops wins: with 22 for the glyph and 24 for the border, top is 24.
        const int top = std::max(g.bearingY, b.top);
        EXPECT_EQ(advance, g.advance);
        EXPECT_FLOAT_EQ(rect.origin.x, static_cast<float>(left));
        // The rect's y runs down, hence the minus, and the outline is added to it: a top of 24
        // gives -22.
        EXPECT_FLOAT_EQ(rect.origin.y, static_cast<float>(-top) + outline);
        ASSERT_EQ(w, std::max(g.bearingX + g.width, b.left + b.width) - left);
        // A bottom is a top less its rows. With a glyph of 22 rows from 22 and a border of 26 rows
        // from 24, the picture has 24 - min(0, -2) = 26 rows.
        ASSERT_EQ(h, top - std::min(g.bearingY - g.rows, b.top - b.rows));
        int worstGlyph = 0, worstBorder = 0;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                // Moves a picture pixel into the glyph's own bitmap: with left at 1 and a bearing
                // of 3, picture column 2 is glyph column 0. The next line does the same for the
                // border, and a position outside a bitmap counts as 0 for it.
                const int gx = static_cast<int>(x) + left - g.bearingX, gy = static_cast<int>(y) - (top - g.bearingY);
                const int bx = static_cast<int>(x) + left - b.left, by = static_cast<int>(y) - (top - b.top);
                const int wantGlyph =
                    gx >= 0 && gx < g.width && gy >= 0 && gy < g.rows ? g.coverage[gy * g.width + gx] : 0;
                const int wantBorder =
                    bx >= 0 && bx < b.width && by >= 0 && by < b.rows ? b.coverage[by * b.width + bx] : 0;
                // Two bytes a pixel, the border first and the glyph second. The border may be off
                // by 1, the glyph must match exactly.
                worstBorder = std::max(worstBorder, std::abs(pixels[(y * w + x) * 2] - wantBorder));
                worstGlyph = std::max(worstGlyph, std::abs(pixels[(y * w + x) * 2 + 1] - wantGlyph));
            }
        EXPECT_EQ(worstGlyph, 0);
        EXPECT_LE(worstBorder, 1);
    }
}

TEST_F(FontTest, DistanceMapsFollowTheEdgeSixteenStepsAPixel) {
    // A solid 8 x 8 square: along its middle row the bytes fall by 16 for
    // each pixel outside (the edge half a pixel out from the last covered
    // centre) and rise by 16 for each pixel inside.
    std::vector<uint8_t> square(64, 255);
    const int spread = FontFreeType::DistanceMapSpread;
    const std::vector<uint8_t> map = kite2d::makeGlyphDistanceMap(square.data(), 8, 8, spread);
    const int w = 8 + 2 * spread;
    ASSERT_EQ(map.size(), static_cast<size_t>(w * w));
    // The fourth row of the square. Its centre is 3.5 pixels from the top edge, so the vertical
    // distance is nowhere shorter than the one along the row.
    const int row = spread + 3;
    // 128 is the edge. Column 0 is 2.5 pixels outside, 128 - 2.5 * 16 = 88; the first covered
    // column is half a pixel inside, 136; the middle is 3.5 inside, 184. The 14 entries stand for
    // 8 + 2 * 3 columns, so another spread needs another table.
    const int expected[] = {88, 104, 120, 136, 152, 168, 184, 184, 168, 152, 136, 120, 104, 88};
    for (int x = 0; x < w; ++x)
        EXPECT_NEAR(map[row * w + x], expected[x], 1) << "column " << x;
    // A glyph without width gives an empty map, not one made of the spread alone.
    EXPECT_EQ(kite2d::makeGlyphDistanceMap(square.data(), 0, 8, spread).size(), 0u);

    // A real glyph: its map is above 128 where FreeType covers it fully and
    // below where nothing is inked within a pixel.
    std::unique_ptr<FontFreeType, void (*)(FontFreeType*)> font(
        FontFreeType::create(fonttest::kDejaVuSans, 40, GlyphCollection::DYNAMIC, nullptr, true, 0),
        [](FontFreeType* f) { f->release(); });
    ASSERT_NE(font, nullptr);
    long gw = 0, gh = 0;
    kite2d::Rect rect;
    int advance = 0;
    const unsigned char* glyph = font->getGlyphBitmap('R', gw, gh, rect, advance);
    ASSERT_NE(glyph, nullptr);
    const std::vector<uint8_t> r =
        kite2d::makeGlyphDistanceMap(glyph, static_cast<int>(gw), static_cast<int>(gh), spread);
    const int mw = static_cast<int>(gw) + 2 * spread, mh = static_cast<int>(gh) + 2 * spread;
    // The map is wider than the glyph by the spread on each side, so the lookup answers 0 out
    // there instead of indexing outside the bitmap.
    auto coverageAt = [&](int x, int y) { return x < 0 || y < 0 || x >= gw || y >= gh ? 0 : glyph[y * gw + x]; };
    int inside = 0, outside = 0;
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            const int gx = x - spread, gy = y - spread;
            // Partly covered pixels are left unchecked, and so are blank ones that touch ink: the
            // edge runs through or beside them, where the value is close to 128.
            if (coverageAt(gx, gy) == 255) {
                ++inside;
                EXPECT_GT(r[y * mw + x], 128) << "covered at " << gx << "," << gy;
            }
            // Looks at the pixel and its eight neighbours, diagonals included.
            bool nearInk = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nearInk |= coverageAt(gx + dx, gy + dy) > 0;
            if (!nearInk) {
                ++outside;
                EXPECT_LT(r[y * mw + x], 128) << "blank at " << gx << "," << gy;
            }
        }
    // Makes sure both branches above were taken often enough to mean something; a blank bitmap
    // would otherwise pass.
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 100);
}

// ---- rows by pitch and pixel mode

struct CoverageCase {
    const char* name;
    // Decides how bytes split into pixels. GRAY2 packs four in a byte, high bits first: 0x1B is 00
    // 01 10 11, which times 85 gives 0, 85, 170, 255. GRAY4 packs two: 0x0F 0x80 holds 0, 15 and
    // 8, times 17 is 0, 255, 136, and the last half byte is padding.
    unsigned char pixelMode;
    // The number of levels, so the highest value is one less. With 5 levels 4 becomes 255, and 2
    // becomes 2 * 255 / 4 = 127.5, rounded to 128.
    unsigned short grays;
    int pitch; // bytes; negative: the buffer starts with the bottom row
    // Padding bytes (0xEE, 99) have values that would stand out in the result if a row were read
    // by width in place of pitch.
    std::vector<uint8_t> buffer;
    unsigned width, rows;
    std::vector<uint8_t> expected; // tight rows, top first
};

// Copying rows needs no font and no GL, so this builds on TestWithParam and not on FontTest.
class GlyphCoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(GlyphCoverageTest, RowsAreTightAndTopFirst) {
    const CoverageCase& c = GetParam();
    // FT_Bitmap holds a pointer to writable bytes and the parameter is const, so the test works on
    // a copy.
    std::vector<uint8_t> buffer = c.buffer;
    FT_Bitmap bitmap{};
    bitmap.width = c.width;
    bitmap.rows = c.rows;
    bitmap.pitch = c.pitch;
    bitmap.buffer = buffer.data();
    bitmap.pixel_mode = c.pixelMode;
    bitmap.num_grays = c.grays;
    std::vector<unsigned char> out;
    ASSERT_TRUE(kite2d::copyGlyphCoverage(bitmap, out));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), c.expected);
}

// In MonoPadded the highest bit is the leftmost pixel: 0xA0 is 1010 0000 and 0xC0 starts with 11,
// so pixels 0, 2, 8 and 9 are 255. GrayBottomUp has a pitch of -2, so its last two bytes, 5 and 6,
// are the top row. ColourAlpha keeps the fourth byte of each pixel, the alpha, and drops the
// colours.
INSTANTIATE_TEST_SUITE_P(
    Modes, GlyphCoverageTest,
    ::testing::Values(
        // 10 pixels a row in 2 bytes, padded to a pitch of 4.
        CoverageCase{"MonoPadded",
                     FT_PIXEL_MODE_MONO,
                     2,
                     4,
                     {0xA0, 0xC0, 0xEE, 0xEE, 0x01, 0x40, 0xEE, 0xEE},
                     10,
                     2,
                     {255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255}},
        CoverageCase{"GrayPadded", FT_PIXEL_MODE_GRAY, 256, 4, {1, 2, 3, 99, 4, 5, 6, 99}, 3, 2, {1, 2, 3, 4, 5, 6}},
        CoverageCase{"GrayBottomUp", FT_PIXEL_MODE_GRAY, 256, -2, {1, 2, 3, 4, 5, 6}, 2, 3, {5, 6, 3, 4, 1, 2}},
        CoverageCase{"Gray2", FT_PIXEL_MODE_GRAY2, 4, 1, {0x1B}, 4, 1, {0, 85, 170, 255}},
        CoverageCase{"Gray4", FT_PIXEL_MODE_GRAY4, 16, 2, {0x0F, 0x80}, 3, 1, {0, 255, 136}},
        CoverageCase{"GrayFewLevels", FT_PIXEL_MODE_GRAY, 5, 3, {0, 2, 4}, 3, 1, {0, 128, 255}},
        CoverageCase{"ColourAlpha", FT_PIXEL_MODE_BGRA, 256, 8, {9, 9, 9, 10, 9, 9, 9, 200}, 2, 1, {10, 200}}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

TEST(GlyphCoverage, LcdModesHaveNoCoverage) {
    uint8_t bytes[6] = {};
    FT_Bitmap bitmap{};
    bitmap.width = 6;
    bitmap.rows = 1;
    bitmap.pitch = 6;
    bitmap.buffer = bytes;
    bitmap.pixel_mode = FT_PIXEL_MODE_LCD;
    // Filled beforehand, so the empty result below shows that the call clears out when it refuses
    // a mode.
    std::vector<unsigned char> out{1, 2};
    EXPECT_FALSE(kite2d::copyGlyphCoverage(bitmap, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
