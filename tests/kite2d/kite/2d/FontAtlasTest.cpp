// Font atlases on Mesa: glyph cells in the page textures (read back with
// glGetTexImage) against FreeType driven from Python, the definitions'
// geometry, pages that fill and spill onto new ones without a glyph ever
// reaching past a page (also under AddressSanitizer), what a repeated text
// costs (nothing), content scale, GB2312 and other non-Unicode fonts.

#include "FontTestSupport.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"
#include "support/gl/GLCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using fonttest::FontTest;
using kite2d::FontAtlas;
using kite2d::FontFreeType;
using kite2d::FontLetterDefinition;
using kite2d::GlyphCollection;

// Side of a page in pixels, asserted against page 0's texture in the first test. The read-back,
// the pixel index in ExpectCellsMatch and the size handed to GLTexImageRefusal all build on it, so
// a change of page size must be made here too.
constexpr int kPage = 512;

// An atlas of a new font; released (with its font) at the end of the scope.
struct AtlasPtr {
    // A font that cannot be created leaves atlas null instead of failing here, so a test asserts
    // atlas.atlas before its first use of operator->.
    AtlasPtr(const std::string& path, float size) {
        FontFreeType* font = FontFreeType::create(path, size, GlyphCollection::DYNAMIC, nullptr);
        if (font)
            atlas = font->createFontAtlas();
    }
    ~AtlasPtr() {
        if (atlas)
            atlas->release();
    }
    FontAtlas* operator->() const { return atlas; }
    FontAtlas* atlas = nullptr;
};

std::u32string U32(const std::string& utf8) {
    std::u32string out;
    EXPECT_TRUE(kite2d::StringUtils::UTF8ToUTF32(utf8, out));
    return out;
}

// Each glyph's coverage must sit in its cell (one pixel in, the edge extend
// of 2 split on both sides), surrounded by zeros.
void ExpectCellsMatch(FontAtlas& atlas, const std::u32string& text, const fonttest::OracleFace& oracle, float scale) {
    // Pages are read back once per call, so a later call sees what they hold by then. The pixel
    // index below relies on one byte a pixel and rows of kPage bytes.
    std::map<int, std::vector<uint8_t>> pages;
    for (const auto& [page, texture] : atlas.getTextures())
        pages[page] = fonttest::ReadTexture(texture->getName(), kPage, kPage, 1);
    // The set drops repeated characters, so "hello" is checked as four glyphs.
    for (char32_t ch : std::set<char32_t>(text.begin(), text.end())) {
        SCOPED_TRACE(fonttest::Codes(std::u32string(1, ch)));
        // at() throws for a character without an entry, so the text must hold just characters the
        // oracle was asked for.
        const fonttest::OracleGlyph& want = oracle.glyphs.at(ch);
        FontLetterDefinition def;
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next line.
        ASSERT_TRUE(atlas.getLetterDefinitionForChar(ch, def));
        EXPECT_EQ(def.xAdvance, want.advance);
        // A blank such as a space has no pixels to compare, so its advance and a zero width are
        // all that is checked.
        if (want.width == 0 || want.rows == 0) {
            EXPECT_EQ(def.width, 0);
            continue;
        }
        // A glyph of 28 by 20 pixels gets a cell of 30 by 22, stored at scale 2 as 15 by 11. The
        // advance and the offsets are compared without the scale.
        EXPECT_FLOAT_EQ(def.width * scale, want.metricWidth + 2.0f);
        EXPECT_FLOAT_EQ(def.height * scale, want.metricHeight + 2.0f);
        EXPECT_FLOAT_EQ(def.offsetX, want.bearingX - 1.0f);
        // Measured down from the top of the line: with an ascender of 23 and a bearing of 17 the
        // bitmap starts 6 rows down and the cell one row above it, at 5.
        EXPECT_FLOAT_EQ(def.offsetY, oracle.ascender - want.bearingY - 1.0f);
        // Checked before the lookup below, because operator[] would add an empty vector for an
        // unknown page and the pixel loop would read past it.
        ASSERT_EQ(pages.count(def.textureID), 1u);
        const std::vector<uint8_t>& page = pages[def.textureID];
        // U and V are floats, so the product is rounded rather than truncated: 42.9999 has to mean
        // pixel 43.
        const int x0 = static_cast<int>(std::lround(def.U * scale));
        const int y0 = static_cast<int>(std::lround(def.V * scale));
        // These bounds must hold before the loop: a cell past the right edge would be read from
        // the start of the next row, and one past the bottom from beyond the vector.
        ASSERT_LE(x0 + want.width + 2, kPage);
        ASSERT_LE(y0 + want.rows + 2, kPage);
        int wrong = 0;
        // The walk takes in the one-pixel border, so a 3 by 2 glyph is compared over 5 by 4
        // pixels: 6 come from its coverage and 14 must be zero.
        for (int y = 0; y < want.rows + 2; ++y) {
            for (int x = 0; x < want.width + 2; ++x) {
                const bool inside = x >= 1 && y >= 1 && x <= want.width && y <= want.rows;
                const uint8_t expected = inside ? want.coverage[(y - 1) * want.width + (x - 1)] : 0;
                // Mismatches are counted, so a bad cell gives one failure with its position
                // instead of one per pixel.
                wrong += page[(y0 + y) * kPage + x0 + x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of the cell at (" << x0 << ", " << y0 << ") on page " << def.textureID
                            << " differ from FreeType's";
    }
}

TEST_F(FontTest, PageCellsHoldTheGlyphsFreeTypeRenders) {
    const std::u32string text = U32("Kite 2D, labels! \u00c5\u00df");
    AtlasPtr atlas(fonttest::kDejaVuSans, 24);
    ASSERT_NE(atlas.atlas, nullptr);
    {
        // Page 0 exists as soon as the atlas does, before any glyph is prepared.
        kite2d::Texture2D* page = atlas->getTexture(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPixelFormat(), kite2d::Texture2D::PixelFormat::A8);
        EXPECT_EQ(page->getPixelsWide(), kPage);
        EXPECT_EQ(page->getPixelsHigh(), kPage);
    }
    EXPECT_TRUE(atlas->prepareLetterDefinitions(text));
    const fonttest::OracleFace oracle =
        fonttest::RenderWithPython(fonttest::kDejaVuSans, 24, std::vector<uint32_t>(text.begin(), text.end()));
    // The descender lies below the baseline and is negative, so subtracting it adds: 23 - (-6)
    // gives 29.
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), oracle.ascender - oracle.descender);
    ExpectCellsMatch(*atlas.atlas, text, oracle, 1.0f);

    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U' ', space)) << "a space lays out";
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    // A lookup does not render on demand: Q is in the font but not in the text, so it has no
    // definition.
    FontLetterDefinition unknown;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'Q', unknown)) << "not prepared";
}

TEST_F(FontTest, DefinitionsAreInPointsAtAContentScale) {
    kite2d::Director::getInstance()->setContentScaleFactor(2.0f);
    const std::u32string text = U32("Ag");
    AtlasPtr atlas(fonttest::kLiberationSans, 15);
    ASSERT_NE(atlas.atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    // 15 points at a content scale of 2 are 30 pixels, so FreeType is asked for 30. The 2 passed
    // on below turns the definitions' points back into pixels.
    const fonttest::OracleFace oracle =
        fonttest::RenderWithPython(fonttest::kLiberationSans, 30, std::vector<uint32_t>(text.begin(), text.end()));
    ExpectCellsMatch(*atlas.atlas, text, oracle, 2.0f);
}

TEST_F(FontTest, KnownCharactersAddNothingAndUploadNothing) {
    AtlasPtr atlas(fonttest::kDejaVuSans, 20);
    ASSERT_NE(atlas.atlas, nullptr);
    {
        // Each part of the test has its own call log, so an upload is counted against the call
        // that made it.
        vltest::GLCallLog calls;
        ASSERT_TRUE(atlas->prepareLetterDefinitions(U"hello"));
        EXPECT_EQ(calls.Count("glTexSubImage2D"), 1u) << "one band of rows";
    }
    const size_t defined = atlas->getLetterDefinitions().size();
    {
        vltest::GLCallLog calls;
        // The letters of "hello" again, reordered and repeated. False means here that nothing was
        // added, not that something failed.
        EXPECT_FALSE(atlas->prepareLetterDefinitions(U"ollehhell"));
        EXPECT_EQ(atlas->getLetterDefinitions().size(), defined);
        EXPECT_EQ(calls.Count("glTexSubImage2D"), 0u);
    }
    vltest::GLCallLog calls;
    // A mix of known and new characters also costs one upload, and the definitions grow by the new
    // ones alone.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"hello world"));
    EXPECT_EQ(atlas->getLetterDefinitions().size(), defined + 4) << "space, w, r, d";
    EXPECT_EQ(calls.Count("glTexSubImage2D"), 1u);
}

// Every cell lies inside its page, with room for its bitmap.
void ExpectCellsInsidePages(const FontAtlas& atlas, float scale) {
    // Works from the definitions without reading pixels back, so it can cover a whole large text
    // where ExpectCellsMatch is given a sample.
    for (const auto& [ch, def] : atlas.getLetterDefinitions()) {
        if (!def.validDefinition || def.width <= 0)
            continue;
        EXPECT_NE(atlas.getTexture(def.textureID), nullptr) << fonttest::Codes(std::u32string(1, ch));
        // The width already includes the two extra pixels. At scale 1 a cell 42 wide may start at
        // 470 at the latest, as 470 + 42 = 512.
        EXPECT_LE(def.U * scale + def.width * scale, kPage) << fonttest::Codes(std::u32string(1, ch));
        EXPECT_LE(def.V * scale + def.height * scale, kPage) << fonttest::Codes(std::u32string(1, ch));
        EXPECT_GE(def.U, 0);
        EXPECT_GE(def.V, 0);
    }
}

TEST_F(FontTest, GlyphsSpillOntoNewPages) {
    // 1,200 ideographs at 40 pixels fill more than four pages.
    std::u32string text;
    // Consecutive code points, so no character repeats and all 1,200 need a definition of their
    // own.
    for (char32_t c = 0x4E00; c < 0x4E00 + 1200; ++c)
        text.push_back(c);
    AtlasPtr atlas(fonttest::kWqyZenHei, 40);
    ASSERT_NE(atlas.atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    EXPECT_GE(atlas->getPageCount(), 4);
    // The current page is an index counted from 0 and is the newest page: with nine pages it is 8.
    EXPECT_EQ(atlas->getPageCount(), atlas->getCurrentPage() + 1);
    ExpectCellsInsidePages(*atlas.atlas, 1.0f);

    // Glyphs on the first and last pages are FreeType's.
    std::u32string sample;
    for (const auto& [ch, def] : atlas->getLetterDefinitions()) {
        if ((def.textureID == 0 || def.textureID == atlas->getCurrentPage()) && sample.size() < 12)
            sample.push_back(ch);
    }
    const fonttest::OracleFace oracle =
        fonttest::RenderWithPython(fonttest::kWqyZenHei, 40, std::vector<uint32_t>(sample.begin(), sample.end()));
    ExpectCellsMatch(*atlas.atlas, sample, oracle, 1.0f);
}

TEST_F(FontTest, TallGlyphsNearThePageBottomStartANewPage) {
    // At 100 pixels U+0489 is 131 rows, taller than the 117-pixel line the
    // page-full test counts with; mixed with ordinary letters it lands near
    // the bottom of some page.
    std::u32string text;
    // Nine capitals have a code divisible by 3 (B is 66, Z is 90), so the six symbols come up nine
    // times in the text, yet each has a single definition.
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        text.push_back(c);
        if (c % 3 == 0)
            text += U"\u0489\u23A8\u239B\u06B3\uFB97\u23AC";
        // Adding 32 turns an ASCII capital into its small letter: A is 65, a is 97.
        text.push_back(c + 32);
    }
    // Each size breaks the lines elsewhere, so the tall glyphs meet the pages at different
    // heights.
    for (float size : {100.0f, 90.0f, 110.0f}) {
        SCOPED_TRACE(size);
        AtlasPtr atlas(fonttest::kDejaVuSans, size);
        ASSERT_NE(atlas.atlas, nullptr);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
        EXPECT_GE(atlas->getPageCount(), 2);
        ExpectCellsInsidePages(*atlas.atlas, 1.0f);
        FontLetterDefinition tall;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'\u0489', tall));
        // Guards the premise: if this glyph were no taller than a line, the checks above would say
        // nothing about tall glyphs.
        EXPECT_GT(tall.height, atlas->getLineHeight());
    }
}

// When GL cannot make a new page, the glyphs that needed it fail (no
// definition, so a later text tries again) and the page already there keeps
// every glyph it holds: nothing packs over it from its top again.
TEST_F(FontTest, APageGLCannotMakeFailsItsGlyphsAndSparesThePagesThere) {
    // Makes a run of consecutive code points: (0x4E00, 60) ends at U+4E3B and the next run starts
    // at U+4E3C, so the two texts share no character.
    auto ideographs = [](char32_t from, int count) {
        std::u32string text;
        for (int i = 0; i < count; ++i)
            text.push_back(from + static_cast<char32_t>(i));
        return text;
    };
    // Keeps the order of the text, so the result can be compared with a prefix of it.
    auto defined = [](const FontAtlas& atlas, const std::u32string& text) {
        std::u32string out;
        FontLetterDefinition def;
        for (char32_t ch : text)
            if (atlas.getLetterDefinitionForChar(ch, def))
                out.push_back(ch);
        return out;
    };
    // Glyphs of both ends of a text, with FreeType's rendering of them.
    auto expectCells = [](FontAtlas& atlas, const std::u32string& text) {
        // A text of 60 gives 20 samples. The tail is added above 20 characters, so head and tail
        // do not overlap.
        std::u32string sample = text.substr(0, 10);
        if (text.size() > 20)
            sample += text.substr(text.size() - 10);
        const fonttest::OracleFace oracle =
            fonttest::RenderWithPython(fonttest::kWqyZenHei, 40, std::vector<uint32_t>(sample.begin(), sample.end()));
        ExpectCellsMatch(atlas, sample, oracle, 1.0f);
    };

    AtlasPtr atlas(fonttest::kWqyZenHei, 40);
    ASSERT_NE(atlas.atlas, nullptr);
    const std::u32string first = ideographs(0x4E00, 60);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(first));
    // Page 0 must still be the sole page here; otherwise the refusal below would not hit the
    // making of page 1.
    ASSERT_EQ(atlas->getPageCount(), 1);
    kite2d::Texture2D* page0 = atlas->getTexture(0);

    // 200 more do not fit page 0, and page 1 cannot be made.
    const std::u32string more = ideographs(0x4E00 + 60, 200);
    std::u32string placed;
    {
        vltest::LogCapture logs(NONE);
        // In force until this block closes, which is what lets the last part of the test make page
        // 1.
        vltest::GLTexImageRefusal refusal(kPage, kPage);
        // False although some of these glyphs do get a place: those that failed for want of a page
        // decide the result.
        EXPECT_FALSE(atlas->prepareLetterDefinitions(more)) << "glyphs without a page reported as added";
        EXPECT_GE(refusal.Refused(), 1);
        EXPECT_TRUE(logs.Contains("cannot be made")) << logs.Dump();
        EXPECT_EQ(atlas->getPageCount(), 1);
        EXPECT_EQ(atlas->getTexture(0), page0);
        placed = defined(*atlas.atlas, more);
        EXPECT_GT(placed.size(), 0u) << "the rest of page 0 is used";
        EXPECT_LT(placed.size(), more.size());
        // Fatal, because the last check takes more.substr(placed.size()) as exactly the glyphs
        // left out, and that holds for a prefix alone.
        ASSERT_EQ(placed, more.substr(0, placed.size())) << "the glyphs after the full page are all left out";

        // Asked again while GL still refuses: the same answer, page 0 intact.
        EXPECT_FALSE(atlas->prepareLetterDefinitions(more));
        // The second try neither gains nor loses a glyph.
        EXPECT_EQ(defined(*atlas.atlas, more), placed);
        EXPECT_EQ(atlas->getPageCount(), 1);
    }
    ExpectCellsInsidePages(*atlas.atlas, 1.0f);
    // Cells packed over older ones would still lie inside the page and pass the check above;
    // comparing pixels is what shows an overwrite.
    expectCells(*atlas.atlas, first);
    expectCells(*atlas.atlas, placed);

    // GL makes pages again: the glyphs left out get page 1, page 0 stays.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(more));
    EXPECT_EQ(atlas->getPageCount(), 2);
    EXPECT_EQ(defined(*atlas.atlas, more), more);
    ExpectCellsInsidePages(*atlas.atlas, 1.0f);
    expectCells(*atlas.atlas, first);
    expectCells(*atlas.atlas, more.substr(placed.size()));
}

TEST_F(FontTest, AGlyphLargerThanAPageIsNotDrawn) {
    vltest::LogCapture logs(NONE);
    AtlasPtr atlas(fonttest::kDejaVuSans, 600);
    ASSERT_NE(atlas.atlas, nullptr);
    // True although W gets no cell: a glyph too large for a page does not make the call report
    // failure, unlike a page GL refuses.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"W.i"));
    FontLetterDefinition w;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'W', w)) << "W is about 600 pixels wide";
    FontLetterDefinition dot;
    // The limit applies to the glyph, not to the font size: at 600 pixels a full stop still fits a
    // 512-pixel page.
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(U'.', dot));
    EXPECT_TRUE(logs.Contains("is larger than a page and is not drawn")) << logs.Dump();
    ExpectCellsInsidePages(*atlas.atlas, 1.0f);
}

TEST_F(FontTest, AtlasesOfFontsWithoutUnicodeCharmap) {
    vltest::TempDir dir("charmaps");
    // A GB2312 font: WenQuanYi's 中, 文 and A under a (3, 3) table alone.
    const std::string gb = dir.File("gb.ttf");
    const std::string roman = dir.File("roman.ttf");
    std::string output;
    // Arguments 1 and 2 are the files to write, 3 and 4 the fonts they come from. The first file
    // keeps three glyphs mapped by GB2312 code, the second keeps just its Macintosh tables. Format
    // 3 of the post table stores no glyph names, from which FreeType could otherwise build a
    // Unicode charmap and hide the case under test.
    ASSERT_TRUE(
        fonttest::RunPython("import sys\n"
                            "from fontTools.ttLib import TTCollection, TTFont\n"
                            "from fontTools.ttLib.tables._c_m_a_p import CmapSubtable\n"
                            "from fontTools import subset\n"
                            "f = TTCollection(sys.argv[3]).fonts[0]\n"
                            "names = {c: f.getBestCmap()[c] for c in (0x4e2d, 0x6587, 0x41)}\n"
                            "opts = subset.Options(); opts.notdef_outline = True\n"
                            "s = subset.Subsetter(opts); s.populate(unicodes=list(names)); s.subset(f)\n"
                            "t = CmapSubtable.newSubtable(4); t.platformID = 3; t.platEncID = 3; t.language = 0\n"
                            "t.cmap = {0xD6D0: names[0x4e2d], 0xCEC4: names[0x6587], 0x41: names[0x41]}\n"
                            "f['cmap'].tables = [t]\n"
                            "f['post'].formatType = 3.0\n"
                            "f.save(sys.argv[1])\n"
                            "r = TTFont(sys.argv[4])\n"
                            "r['cmap'].tables = [t for t in r['cmap'].tables if t.platformID == 1]\n"
                            "r['post'].formatType = 3.0\n"
                            "r.save(sys.argv[2])\n",
                            {gb, roman, fonttest::kWqyZenHei, fonttest::kDejaVuSans}, &output))
        << output;

    AtlasPtr gbAtlas(gb, 30);
    ASSERT_NE(gbAtlas.atlas, nullptr);
    // Confirms that no Unicode charmap was picked, so the Unicode text below has to be converted
    // to the font's codes.
    ASSERT_EQ(static_cast<const FontFreeType*>(gbAtlas->getFont())->getEncoding(), FT_ENCODING_GB2312);
    const std::u32string text = U"\u4e2d\u6587A";
    ASSERT_TRUE(gbAtlas->prepareLetterDefinitions(text));
    // FreeType renders the same font by GBK code: 0xD6D0, 0xCEC4, 'A'.
    fonttest::OracleFace byCode = fonttest::RenderWithPython(gb, 30, {0xD6D0, 0xCEC4, 'A'});
    // Checked first, because operator[] below would quietly add an empty glyph for a missing code.
    ASSERT_EQ(byCode.glyphs.size(), 3u);
    fonttest::OracleFace oracle = byCode;
    // Rekeyed from font code to Unicode, because ExpectCellsMatch looks up the characters of the
    // text: U+4E2D gets the glyph rendered for 0xD6D0.
    oracle.glyphs = {{0x4e2d, byCode.glyphs[0xD6D0]}, {0x6587, byCode.glyphs[0xCEC4]}, {'A', byCode.glyphs['A']}};
    // An oracle glyph without width would make the comparison skip its pixels, so this one must
    // have some.
    ASSERT_GT(oracle.glyphs[0x4e2d].width, 10);
    ExpectCellsMatch(*gbAtlas.atlas, text, oracle, 1.0f);

    // A character GBK cannot encode (Thai) between two it can: it alone
    // gets no glyph, the ones after it keep their codes.
    AtlasPtr mixed(gb, 24);
    ASSERT_NE(mixed.atlas, nullptr);
    const std::u32string withThai = U"\u4e2d\u0e01\u6587A";
    // True because the other three were added; a character that cannot be encoded does not fail
    // the call.
    ASSERT_TRUE(mixed->prepareLetterDefinitions(withThai));
    FontLetterDefinition thai;
    EXPECT_FALSE(mixed->getLetterDefinitionForChar(U'\u0e01', thai));
    fonttest::OracleFace small = fonttest::RenderWithPython(gb, 24, {0xD6D0, 0xCEC4, 'A'});
    ASSERT_EQ(small.glyphs.size(), 3u);
    fonttest::OracleFace smallOracle = small;
    smallOracle.glyphs = {{0x4e2d, small.glyphs[0xD6D0]}, {0x6587, small.glyphs[0xCEC4]}, {'A', small.glyphs['A']}};
    // The Thai character is left out because the oracle has no entry for it. Had its missing code
    // shifted the rest, U+6587 would show a wrong glyph here.
    ExpectCellsMatch(*mixed.atlas, U"\u4e2d\u6587A", smallOracle, 1.0f);

    // Mac Roman: no table maps the text, so nothing is added.
    AtlasPtr romanAtlas(roman, 30);
    ASSERT_NE(romanAtlas.atlas, nullptr);
    EXPECT_FALSE(romanAtlas->prepareLetterDefinitions(U"Abc"));
    // Not even an entry marked invalid is left behind.
    EXPECT_TRUE(romanAtlas->getLetterDefinitions().empty());
}

TEST_F(FontTest, ResetStartsOverOnAFreshPageAndFilterFollowsTheFlag) {
    AtlasPtr atlas(fonttest::kDejaVuSans, 30);
    ASSERT_NE(atlas.atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"abc"));
    atlas->setAliasTexParameters();
    GLint filter = 0;
    // glGetTexParameteriv reads the texture bound to the target, so page 0 has to be bound first.
    kite2d::GL::bindTexture2D(atlas->getTexture(0)->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    kite2d::Texture2D* before = atlas->getTexture(0);
    // The extra reference keeps the old page alive, so the new one cannot get the same address and
    // the pointer comparison below means something.
    before->retain();
    atlas->purgeTexturesAtlas();
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_NE(atlas->getTexture(0), before);
    EXPECT_EQ(atlas->getPageCount(), 1);
    EXPECT_EQ(atlas->getCurrentPageOriginX(), 0);
    before->release();
    // True again: after the purge the characters count as new and get their cells afresh.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"abc"));
    const fonttest::OracleFace oracle = fonttest::RenderWithPython(fonttest::kDejaVuSans, 30, {'a', 'b', 'c'});
    ExpectCellsMatch(*atlas.atlas, U"abc", oracle, 1.0f);
}

} // namespace
