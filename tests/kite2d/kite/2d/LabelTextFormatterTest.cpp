// The label text layout on a font of known metrics (every letter advances
// 10 pixels, its cell 8 x 12 points, one pixel right and two down of the
// pen; a space advances 10; ideographs 20): word and character wrapping,
// the characters with a meaning of their own, kerning, the measures, the
// alignment offsets and the clamp tests. A last case lays a text out in
// DejaVu Sans and checks the pen against FreeType's advances and kerning
// from Python.

#include "FontTestSupport.h"

#include "kite/2d/Font.h"
#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontFreeType.h"
#include "kite/2d/LabelTextFormatter.h"
#include "kite/base/StringUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kite2d::FontAtlas;
using kite2d::FontLetterDefinition;
using kite2d::LabelLayoutResult;
using kite2d::LabelLayoutSettings;
using kite2d::LabelTextFormatter;
using kite2d::TextHAlignment;
using kite2d::TextVAlignment;

// Fills its atlas by hand instead of rendering glyphs, so a position a test expects can be worked
// out on paper: letter n of an unkerned line of latin letters sits at 10 x n + 1, and a letter on
// line k at -15 x k - 2.
class FixedFont : public kite2d::Font {
public:
    // The atlas is handed over with the reference it was created with. Layout takes it and gives
    // it back in its destructor.
    kite2d::FontAtlas* createFontAtlas() override {
        auto* atlas = new FontAtlas(*this);
        FontLetterDefinition letter;
        letter.width = 8;
        letter.height = 12;
        letter.offsetX = 1;
        letter.offsetY = 2;
        letter.xAdvance = 10;
        letter.validDefinition = true;
        // Capitals lie 32 below the small letters in ASCII (a is 97, A is 65), so one loop defines
        // both cases with the same metrics.
        for (char32_t c = U'a'; c <= U'z'; ++c) {
            atlas->addLetterDefinition(c, letter);
            atlas->addLetterDefinition(c - 32, letter);
        }
        FontLetterDefinition space;
        space.xAdvance = 10;
        space.validDefinition = true;
        atlas->addLetterDefinition(U' ', space);
        FontLetterDefinition ideograph = letter;
        ideograph.width = 18;
        ideograph.xAdvance = 20;
        // A range-for over a string literal also visits its terminating zero. The check in the
        // body keeps code 0 from getting an ideograph's definition.
        for (char32_t c : U"\u4e2d\u6587\u5b57")
            if (c)
                atlas->addLetterDefinition(c, ideograph);
        // Registered without setting validDefinition, unlike the letters above. The case "a#b"
        // below counts on it being laid out as a placeholder that moves nothing.
        FontLetterDefinition invalid;
        atlas->addLetterDefinition(U'#', invalid);
        atlas->setLineHeight(15);
        return atlas;
    }
    // Reports no kerning. The tests that want some point Layout::kernings at an array of their
    // own.
    int* getHorizontalKerningForTextUTF32(const std::u32string&, int& count) const override {
        count = 0;
        return nullptr;
    }
};

// Keeps everything a formatter works on in one place. The formatter writes into result, which
// outlives it, so tests change settings first, call run() and then read result.
struct Layout {
    // The local reference on the font is dropped once the atlas is made, which leaves the atlas as
    // the one thing the destructor has to release. The line height has to be copied over by hand
    // because the formatter takes it from the settings.
    explicit Layout(const std::u32string& t) : text(t) {
        auto* font = new FixedFont;
        atlas = font->createFontAtlas();
        font->release();
        settings.lineHeight = atlas->getLineHeight();
    }
    ~Layout() { atlas->release(); }
    // Each call makes a new formatter over the same text, settings and result. A test can
    // therefore ask questions about a layout after run() has finished, as the clamp tests do.
    LabelTextFormatter formatter() { return LabelTextFormatter(text, *atlas, kernings, settings, result); }
    // The order matters: wrapping finds the line widths and the text height, and the alignment
    // offsets are worked out from them. A centred line of 40 in a label of 100 starts at 30 only
    // once the 40 is known.
    void run() {
        LabelTextFormatter f = formatter();
        f.multilineTextWrap();
        f.computeAlignmentOffset();
    }
    // (x, y, line) of letter i, or a note that it is not valid.
    std::string at(size_t i) const {
        // The checked at() throws for an index without an entry, so a wrong index fails the test
        // instead of reading past the end.
        const auto& info = result.lettersInfo.at(i);
        if (!info.valid)
            return "placeholder";
        // The casts cut fractions toward zero: -12.5 would read as -12. Where a fraction is
        // expected, tests compare the floats in lettersInfo directly.
        return std::to_string(static_cast<int>(info.positionX)) + "," +
               std::to_string(static_cast<int>(info.positionY)) + " line " + std::to_string(info.lineIndex);
    }

    std::u32string text;
    FontAtlas* atlas = nullptr;
    // Borrowed, so the array has to live until the layout has run. It has one entry for each
    // character of the text, line feeds included; null means no kerning.
    const int* kernings = nullptr;
    LabelLayoutSettings settings;
    LabelLayoutResult result;
};

TEST(LabelTextFormatter, TwoWordsThatDoNotFitOneLineBreakAfterTheSpace) {
    Layout l(U"abcd efgh");
    l.settings.maxLineWidth = 45;
    l.run();
    ASSERT_EQ(l.result.numberOfLines, 2);
    ASSERT_EQ(l.result.linesWidth.size(), 2u);
    EXPECT_FLOAT_EQ(l.result.linesWidth[0], 50) << "the space's advance counts in the first line";
    EXPECT_FLOAT_EQ(l.result.linesWidth[1], 40);
    EXPECT_EQ(l.at(4), "40,0 line 0") << "the space stays at the end of the first line";
    EXPECT_EQ(l.at(5), "1,-17 line 1");
    EXPECT_EQ(l.at(8), "31,-17 line 1");
    EXPECT_FLOAT_EQ(l.result.contentSize.width, 50);
    EXPECT_FLOAT_EQ(l.result.textDesiredHeight, 30);
}

TEST(LabelTextFormatter, AWordWiderThanTheLineIsCutWhereItsNextLetterWouldPass) {
    Layout l(U"abcdefghij");
    l.settings.maxLineWidth = 45;
    l.run();
    // Ten letters at four to a line give abcd, efgh and ij. The third line's letters sit at -2 x
    // 15 - 2 = -32, and its width is two advances, 20.
    ASSERT_EQ(l.result.numberOfLines, 3);
    // 31 + 8 fits in 45; the fifth letter at 41 + 8 does not.
    EXPECT_EQ(l.at(3), "31,-2 line 0");
    EXPECT_EQ(l.at(4), "1,-17 line 1");
    EXPECT_EQ(l.at(8), "1,-32 line 2");
    EXPECT_FLOAT_EQ(l.result.linesWidth[0], 40);
    EXPECT_FLOAT_EQ(l.result.linesWidth[2], 20);
}

// Breaking by character leaves c on the first line, since 31 + 8 = 39 fits in 45, and moves d,
// which would end at 49. Wrapped by words, all of cdef would have gone down together, so the place
// of c tells the two modes apart.
TEST(LabelTextFormatter, ByCharacterWhenLineBreakWithoutSpaces) {
    Layout l(U"ab cdef");
    l.settings.maxLineWidth = 45;
    l.settings.lineBreakWithoutSpaces = true;
    l.run();
    ASSERT_EQ(l.result.numberOfLines, 2);
    EXPECT_EQ(l.at(3), "31,-2 line 0");
    EXPECT_EQ(l.at(4), "1,-17 line 1");
}

TEST(LabelTextFormatter, LineFeedsCarriageReturnsAndBackspaces) {
    // Each pair in letters is an index into the text and the string Layout::at should give for it.
    // Control characters have an index too, so the b of the second case is letter 3.
    struct Case {
        std::u32string text;
        int lines;
        float height;
        std::vector<std::pair<size_t, std::string>> letters;
    };
    // A carriage return makes no line of its own: followed by a line feed it gives two lines, not
    // three. The empty text still counts as one line of 15, and its list of letters is empty
    // because there is no entry to ask for.
    const Case cases[] = {
        // A trailing line feed adds an empty last line and its height.
        {U"ab\n", 2, 30, {{2, "placeholder"}}},
        {U"a\r\nb", 2, 30, {{1, "placeholder"}, {2, "placeholder"}, {3, "1,-17 line 1"}}},
        // The letter after a backspace does not advance: it and the next share a place.
        {U"a\bbc", 1, 15, {{1, "placeholder"}, {2, "11,-2 line 0"}, {3, "11,-2 line 0"}}},
        // Characters without a valid definition take no room.
        {U"a#b", 1, 15, {{1, "placeholder"}, {2, "11,-2 line 0"}}},
        {U"", 1, 15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fonttest::Codes(c.text));
        Layout l(c.text);
        l.run();
        EXPECT_EQ(l.result.numberOfLines, c.lines);
        EXPECT_FLOAT_EQ(l.result.textDesiredHeight, c.height);
        for (const auto& [i, want] : c.letters)
            EXPECT_EQ(l.at(i), want) << "letter " << i;
    }
}

// Fourteen characters stay on one line of 140 although the limit is 45. The line feed is letter
// 14, so letter 15 is the m that opens the second line.
TEST(LabelTextFormatter, WithoutWrappingOnlyLineFeedsBreak) {
    Layout l(U"abcd efgh ijkl\nmn");
    l.settings.maxLineWidth = 45;
    l.settings.enableWrap = false;
    l.run();
    ASSERT_EQ(l.result.numberOfLines, 2);
    EXPECT_FLOAT_EQ(l.result.linesWidth[0], 140);
    EXPECT_EQ(l.at(15), "1,-17 line 1");
}

// The ideographs would start at 1, 21 and 41, and the third no longer fits. On the second line the
// pen is at 20 after it, so a starts at 21 and b, ending at 39, still fits.
TEST(LabelTextFormatter, IdeographsAreWordsOfTheirOwn) {
    Layout l(U"\u4e2d\u6587\u5b57ab");
    l.settings.maxLineWidth = 45;
    l.run();
    ASSERT_EQ(l.result.numberOfLines, 2);
    EXPECT_EQ(l.at(1), "21,-2 line 0");
    EXPECT_EQ(l.at(2), "1,-17 line 1") << "41 + 18 passes 45";
    EXPECT_EQ(l.at(3), "21,-17 line 1") << "latin letters after an ideograph are a word of their own";
    EXPECT_EQ(l.at(4), "31,-17 line 1");
}

TEST(LabelTextFormatter, KerningsAdditionalKerningLineSpacingAndContentScale) {
    Layout l(U"abc\nd");
    // Entry i moves letter i itself, before it is placed: the -2 pulls b towards a, and the 3
    // pushes c away from b. The additional kerning is added to every advance, the last one on the
    // line included, which is why the width below ends with 23 + 11.
    const int kernings[] = {0, -2, 3, 0, 0};
    l.kernings = kernings;
    l.settings.additionalKerning = 1;
    l.settings.lineSpacing = 4;
    l.settings.contentScaleFactor = 2;
    l.run();
    // Pen (pixels): a at 0, b at 0 - 2 + 10 + 1 = 9, c at 9 + 3 + 11 = 23;
    // divided by the scale.
    EXPECT_EQ(l.at(1), "5,-1 line 0");
    EXPECT_FLOAT_EQ(l.result.lettersInfo[2].positionX, 12);
    EXPECT_FLOAT_EQ(l.result.linesWidth[0], (23 + 11) / 2.0f);
    // Line step = 15 + 4 x 2 pixels; the spacing term of the height is not scaled.
    EXPECT_FLOAT_EQ(l.result.lettersInfo[4].positionY, (-23 - 2) / 2.0f);
    // Two lines of 15 pixels come to 15 after the scale of 2, and the line spacing of 4 is added
    // as it is, which gives 19.
    EXPECT_FLOAT_EQ(l.result.textDesiredHeight, 2 * 15 / 2.0f + 4);
}

TEST(LabelTextFormatter, AlignmentOffsets) {
    // The horizontal offsets share out the free width: 100 - 40 = 60 is left over, so centre takes
    // 30 and right takes 60. The vertical offset is the height of the text's top edge above the
    // label's bottom: 60 at the top, (60 + 15) / 2 = 37.5 in the centre and 15 at the bottom.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float offsetX;
        float offsetY;
    };
    // One line of width 40 in a 100 x 60 label; the text is 15 high.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 60},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 30, 37.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 60, 15},
    };
    for (const Case& c : cases) {
        Layout l(U"abcd");
        l.settings.labelWidth = 100;
        l.settings.labelHeight = 60;
        l.settings.hAlignment = c.h;
        l.settings.vAlignment = c.v;
        l.run();
        ASSERT_EQ(l.result.linesOffsetX.size(), 1u);
        EXPECT_FLOAT_EQ(l.result.linesOffsetX[0], c.offsetX);
        EXPECT_FLOAT_EQ(l.result.letterOffsetY, c.offsetY);
        // With label dimensions set, the content size is the label's 100 x 60 and not the 40 x 15
        // of the text.
        EXPECT_FLOAT_EQ(l.result.contentSize.width, 100);
        EXPECT_FLOAT_EQ(l.result.contentSize.height, 60);
    }
}

TEST(LabelTextFormatter, ClampTests) {
    Layout l(U"abcdefgh");
    l.settings.labelWidth = 50;
    l.settings.labelHeight = 10;
    // With wrapping off the eight letters stay on one line of 80, and a position outside 0 to 50
    // counts as clamped whatever the line's width. The second layout below keeps the default and
    // behaves differently.
    l.settings.enableWrap = false;
    l.run();
    LabelTextFormatter f = l.formatter();
    EXPECT_TRUE(f.isVerticalClamp()) << "15 high in 10";
    EXPECT_TRUE(f.isHorizontalClamp()) << "80 wide in 50";
    EXPECT_TRUE(f.isHorizontalClamped(55, 0));
    EXPECT_TRUE(f.isHorizontalClamped(-1, 0));
    EXPECT_FALSE(f.isHorizontalClamped(25, 0));

    Layout fits(U"abcd");
    fits.settings.labelWidth = 50;
    fits.settings.labelHeight = 20;
    fits.run();
    LabelTextFormatter g = fits.formatter();
    EXPECT_FALSE(g.isVerticalClamp());
    EXPECT_FALSE(g.isHorizontalClamp());
    // With wrapping a letter past the width only counts on a line wider than the label.
    EXPECT_FALSE(g.isHorizontalClamped(55, 0));
}

TEST(LabelTextFormatter, TailoredSpanFollowsLettersAboveAndBelowTheLines) {
    // The cells of a and b reach from 2 to 14 below the line's top, inside its 15, so the span is
    // just the line itself, 15 to 0.
    Layout l(U"ab");
    l.run();
    EXPECT_FLOAT_EQ(l.result.tailoredTopY, 15);
    EXPECT_FLOAT_EQ(l.result.tailoredBottomY, 0);
    // A letter that reaches above the first line's top (negative offset Y).
    FontLetterDefinition high;
    high.width = 8;
    high.height = 30;
    high.offsetY = -5;
    high.xAdvance = 10;
    high.validDefinition = true;
    Layout tall(U"a^");
    // FixedFont defines no such character, so its definition has to be in the atlas before run()
    // looks it up. Its top lies 5 above the line, at 20, and its 30 points of height take it down
    // to -10.
    tall.atlas->addLetterDefinition(U'^', high);
    tall.run();
    EXPECT_FLOAT_EQ(tall.result.tailoredTopY, 15 + 5);
    EXPECT_FLOAT_EQ(tall.result.tailoredBottomY, 15 + (5 - 30));
}

// GoogleTest wants one fixture class for all tests of a suite, and the tests above use plain TEST,
// so the one that needs real fonts gets a suite name of its own.
class LabelTextFormatterFont : public fonttest::FontTest {};

TEST_F(LabelTextFormatterFont, PenFollowsFreeTypeAdvancesAndKerning) {
    const std::u32string text = U"AVATAR To";
    kite2d::TTFConfig config(fonttest::kDejaVuSans, 40);
    FontAtlas* atlas = kite2d::FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(atlas, nullptr);
    // The definitions have to be prepared before the layout, which takes each letter's advance and
    // offset from the atlas.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    int count = 0;
    // The kerning array belongs to the caller, and unique_ptr for arrays frees it with delete[].
    std::unique_ptr<int[]> kernings(atlas->getFont()->getHorizontalKerningForTextUTF32(text, count));
    LabelLayoutSettings settings;
    settings.lineHeight = atlas->getLineHeight();
    LabelLayoutResult result;
    LabelTextFormatter(text, *atlas, kernings.get(), settings, result).multilineTextWrap();

    const fonttest::OracleFace oracle =
        fonttest::RenderWithPython(fonttest::kDejaVuSans, 40, std::vector<uint32_t>(text.begin(), text.end()));
    // Pair i joins letters i and i + 1, so there is one fewer than there are letters, and kern[i]
    // belongs after letter i. The formatter's own array is indexed by the second letter of a pair
    // instead.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (size_t i = 1; i < text.size(); ++i)
        pairs.emplace_back(text[i - 1], text[i]);
    const std::vector<int> kern = fonttest::KerningWithPython(fonttest::kDejaVuSans, 40, pairs);
    ASSERT_EQ(kern.size(), pairs.size());
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const fonttest::OracleGlyph& g = oracle.glyphs.at(text[i]);
        // The space has no picture to compare, but its advance and kerning still move the pen for
        // the letters after it.
        if (g.width > 0) {
            EXPECT_FLOAT_EQ(result.lettersInfo[i].positionX, pen + g.bearingX - 1.0f) << i;
        }
        // The last letter has no pair after it, and the check keeps kern from being read one past
        // its end. The final pen is then the width of the whole line.
        pen += g.advance + (i + 1 < text.size() ? kern[i] : 0);
    }
    EXPECT_FLOAT_EQ(result.linesWidth[0], static_cast<float>(pen));
    EXPECT_TRUE(kite2d::FontAtlasCache::releaseFontAtlas(atlas));
}

} // namespace
