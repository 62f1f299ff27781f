// Text drawn into RGBA bitmaps with the fonts installed here (DejaVu from
// fonts-dejavu-core): compared with an independent oracle (text_oracle.py:
// python's freetype binding places the glyphs, Pillow draws them) within a
// tolerance, the placement in the box for every alignment, premultiplied
// colour, the overflow modes, font lookup and fallback, and the refusals.

#include "kite/platform/Device.h"
#include "kite/platform/linux/FontLookup.h"
#include "kite/platform/linux/TextRasterizer.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

// The two paths go to the oracle and to the path checks, while render() mostly asks for the same
// fonts by name. A match with the oracle therefore also shows that the name led to this file.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// One rendered result. The -1 sizes are what a refused render leaves behind, so a test checks ok
// before it reads pixels.
struct Bitmap {
    bool ok = false;
    int width = -1, height = -1;
    bool premultiplied = false;
    std::vector<uint8_t> rgba;

    // Reads the fourth byte of a tightly packed RGBA pixel: with width 60, pixel (3, 2) is at (2 *
    // 60 + 3) * 4 + 3 = 495. There is no range check, so callers keep x and y inside the bitmap.
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    // Gives one byte per pixel, the shape of the oracle's coverage. The two are comparable when
    // the text is drawn at full opacity; at half alpha even a fully covered pixel reads about 128.
    std::vector<uint8_t> alphas() const {
        std::vector<uint8_t> out;
        for (size_t i = 3; i < rgba.size(); i += 4)
            out.push_back(rgba[i]);
        return out;
    }
};

// Both ends are inclusive, so columns 2 to 5 are right - left + 1 = 4 wide. Tests that compare
// right - left on two boxes get the same answer without the 1.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; right < left when empty
    bool empty() const { return right < left; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << "]";
}

// A width or height of 0 leaves that direction unbounded: the bitmap then takes its size from the
// text, which the tests use to get a tightly fitted reference.
FontDefinition definition(const std::string& font, int size, float width = 0, float height = 0) {
    FontDefinition d;
    d._fontName = font;
    d._fontSize = size;
    d._dimensions = Size(width, height);
    return d;
}

// Turns the out parameters and the returned data into one value. Success is judged by the data
// alone, so the sizes have to be checked separately.
Bitmap render(const char* text, const FontDefinition& d, Device::TextAlign align = Device::TextAlign::TOP_LEFT) {
    Bitmap b;
    Data data = Device::getTextureDataForText(text, d, align, b.width, b.height, b.premultiplied);
    b.ok = !data.isNull();
    b.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
    return b;
}

Box inkBox(const Bitmap& b) {
    // Starts inside out, so the first inked pixel sets all four edges through min and max. A
    // bitmap without ink keeps right at -1, below left, which is what empty() tests.
    Box box{b.width, b.height, -1, -1};
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++)
            if (b.alpha(x, y) != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Makes one shell word of any text. Inside single quotes nothing but the quote itself is special,
// so each one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed command the caller
// still gets whatever was printed, and parsing an empty answer as a number with std::stof throws.
std::string oracle(const std::string& arguments) {
    std::string output;
    EXPECT_TRUE(
        vltest::RunCommand(std::string(vltest::kSystemPython) + " " + VL_TEXT_ORACLE + " " + arguments, &output))
        << arguments;
    return output;
}

// The oracle's coverage for lines drawn at (x, baseline) each.
std::vector<uint8_t> oracleCoverage(const std::string& font, int size, int width, int height,
                                    const std::vector<std::pair<std::string, std::pair<float, float>>>& lines) {
    // Builds a JSON array such as [["Games",0,15.5]]. The text goes in unescaped, so lines must
    // not contain double quotes, backslashes or control characters.
    std::ostringstream json;
    json << "[";
    for (size_t i = 0; i < lines.size(); i++)
        json << (i ? "," : "") << "[\"" << lines[i].first << "\"," << lines[i].second.first << ","
             << lines[i].second.second << "]";
    json << "]";
    // The directory object has to live until the coverage has been read back, so the file is
    // loaded into the returned vector within this scope.
    vltest::TempDir dir("devicetext");
    const std::string out = dir.File("coverage.raw");
    // The JSON is quoted because it holds double quotes and spaces. The font and output paths are
    // passed bare and so must not contain blanks.
    oracle("render " + font + " " + std::to_string(size) + " " + std::to_string(width) + " " + std::to_string(height) +
           " " + out + " " + quoted(json.str()));
    // Binary mode keeps the coverage bytes as they are. If the file can't be opened the result is
    // empty, which the size check in expectCloseTo() then reports.
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Both values come from one run of the oracle, in this order. Callers use the ascender as the
// baseline of the first line and add the line height for each line after it.
std::pair<float, float> oracleMetrics(const std::string& font, int size) {
    std::istringstream in(oracle("metrics " + font + " " + std::to_string(size)));
    float ascender = 0, lineHeight = 0;
    in >> ascender >> lineHeight;
    return {ascender, lineHeight};
}

float oracleLength(const std::string& font, int size, const std::string& text) {
    return std::stof(oracle("length " + font + " " + std::to_string(size) + " " + quoted(text)));
}

// Golden comparison with a tolerance: anti-aliased edges may differ a
// little between two renderers of the same outlines; a misplaced glyph or
// line does not pass.
void expectCloseTo(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const char* what) {
    // The sizes must agree before the loop indexes both vectors. A failing ASSERT leaves this
    // helper but not the test that called it.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    size_t far = 0, ink = 0;
    double total = 0;
    for (size_t i = 0; i < actual.size(); i++) {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
        total += d;
        far += d > 64;
        ink += expected[i] > 0;
    }
    // Two blank bitmaps would differ by nothing and pass, so some expected ink is required. That
    // also proves the vectors aren't empty, which the division below relies on.
    ASSERT_GT(ink, 0u) << what;
    // The mean catches many small differences spread over the bitmap, and the count below catches
    // a few large ones. That limit is an integer division: 2350 inked pixels allow 23 far ones,
    // and fewer than 100 allow none.
    EXPECT_LE(total / actual.size(), 1.0) << what << ": mean difference per pixel";
    EXPECT_LE(far, ink / 100) << what << ": pixels off by more than a quarter, of " << ink << " inked";
}

TEST(DeviceTextTest, OneLineMatchesTheOracle) {
    const std::string text = "Vortelune 2.1: Ready?";
    const Bitmap b = render(text.c_str(), definition("DejaVu Sans", 24));
    ASSERT_TRUE(b.ok);
    const auto [ascender, lineHeight] = oracleMetrics(kSans, 24);
    EXPECT_EQ(b.width, static_cast<int>(std::ceil(oracleLength(kSans, 24, text)))) << "fits the text";
    EXPECT_EQ(b.height, static_cast<int>(std::ceil(lineHeight))) << "one line";
    EXPECT_TRUE(b.premultiplied);
    EXPECT_EQ(b.rgba.size(), static_cast<size_t>(b.width) * b.height * 4);
    // The oracle places text by its baseline, so a line whose top is at row 0 is drawn at y =
    // ascender.
    expectCloseTo(b.alphas(), oracleCoverage(kSans, 24, b.width, b.height, {{text, {0, ascender}}}), "one line");
}

TEST(DeviceTextTest, WrappedCentredParagraphMatchesTheOracle) {
    const std::string text = "The quick brown fox jumps over the lazy dog near the river bank";
    // The fixed width forces wrapping, while height 0 lets the bitmap grow to the number of lines.
    FontDefinition d = definition("DejaVu Sans", 20, 200, 0);
    const Bitmap b = render(text.c_str(), d, Device::TextAlign::TOP);
    ASSERT_TRUE(b.ok);
    std::vector<std::string> lines;
    std::istringstream wrapped(oracle("wrap " + kSans + " 20 200 " + quoted(text)));
    for (std::string line; std::getline(wrapped, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << "the oracle's own word wrap";
    const auto [ascender, lineHeight] = oracleMetrics(kSans, 20);
    EXPECT_EQ(b.width, 200) << "the box's width";
    // The sum is rounded up once, not line by line: four lines of 23.3 would give 94 rows, where
    // rounding each would give 96.
    EXPECT_EQ(b.height, static_cast<int>(std::ceil(lines.size() * lineHeight)));

    // Each line centred in the widest line's width, that box centred in 200.
    float widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, oracleLength(kSans, 20, line));
    // With a widest line of 187.3 the inner box is 188 wide and starts at 6. A line of 120.5 then
    // starts at 6 + 33.75 = 39.75, so the fractions must be kept for the edges to match.
    const float boxLeft = (200 - std::ceil(widest)) * 0.5f;
    std::vector<std::pair<std::string, std::pair<float, float>>> placed;
    for (size_t i = 0; i < lines.size(); i++) {
        const float x = boxLeft + (std::ceil(widest) - oracleLength(kSans, 20, lines[i])) * 0.5f;
        placed.push_back({lines[i], {x, ascender + i * lineHeight}});
    }
    expectCloseTo(b.alphas(), oracleCoverage(kSans, 20, b.width, b.height, placed), "wrapped paragraph");
}

TEST(DeviceTextTest, ABoxPlacesTheTextByItsAlignment) {
    // "Games" at 17 points is 60 x 20 (59.47 wide, rounded up): in 100 x 40,
    // centred, the text's box is at (20, 10). Within that box the line
    // itself is aligned too, so each case compares with the text fitted
    // exactly and aligned the same way.
    const Bitmap fitted = render("Games", definition("DejaVu Sans", 17));
    ASSERT_TRUE(fitted.ok);
    // The offsets and the loop below use 60 and 20 as literals, so the test stops here if the font
    // gives other sizes.
    ASSERT_EQ(fitted.width, 60);
    ASSERT_EQ(fitted.height, 20);

    struct Case {
        Device::TextAlign align;
        int x, y;
    };
    // The free space is 100 - 60 = 40 columns and 40 - 20 = 20 rows. Right and bottom take all of
    // it, the centred cases half, left and top none.
    const Case cases[] = {
        {Device::TextAlign::CENTER, 20, 10},
        {Device::TextAlign::TOP_LEFT, 0, 0},
        {Device::TextAlign::TOP, 20, 0},
        {Device::TextAlign::TOP_RIGHT, 40, 0},
        {Device::TextAlign::LEFT, 0, 10},
        {Device::TextAlign::RIGHT, 40, 10},
        {Device::TextAlign::BOTTOM_LEFT, 0, 20},
        {Device::TextAlign::BOTTOM, 20, 20},
        {Device::TextAlign::BOTTOM_RIGHT, 40, 20},
        // Nibbles outside 1 to 3: left, and no vertical offset (the bottom).
        {static_cast<Device::TextAlign>(0x04), 0, 20},
    };
    for (const Case& c : cases) {
        const Bitmap alone = render("Games", definition("DejaVu Sans", 17), c.align);
        const Bitmap b = render("Games", definition("DejaVu Sans", 17, 100, 40), c.align);
        ASSERT_TRUE(alone.ok && b.ok);
        EXPECT_EQ(b.width, 100);
        EXPECT_EQ(b.height, 40);
        // The whole fitted bitmap reappears at the offset, the rest is clear.
        size_t inked = 0;
        for (int y = 0; y < b.height; y++)
            for (int x = 0; x < b.width; x++) {
                // The ranges are half open: centred text covers columns 20 to 79 and rows 10 to
                // 29.
                const bool inside = x >= c.x && x < c.x + 60 && y >= c.y && y < c.y + 20;
                const uint8_t expected = inside ? alone.alpha(x - c.x, y - c.y) : 0;
                inked += expected != 0;
                // ASSERT stops at the first wrong pixel, where EXPECT could print up to 4000
                // messages for one shifted bitmap.
                ASSERT_EQ(b.alpha(x, y), expected)
                    << "align 0x" << std::hex << static_cast<int>(c.align) << std::dec << " at " << x << "," << y;
            }
        EXPECT_GT(inked, 100u);
    }
    // Measures the centred offset a second way, from the ink itself, without the 60 x 20 box
    // assumed in the loop.
    const Box centred = inkBox(render("Games", definition("DejaVu Sans", 17, 100, 40), Device::TextAlign::CENTER));
    const Box alone = inkBox(render("Games", definition("DejaVu Sans", 17), Device::TextAlign::CENTER));
    EXPECT_EQ(centred.left - alone.left, 20) << centred;
    EXPECT_EQ(centred.top - alone.top, 10) << centred;
}

TEST(DeviceTextTest, LinesAlignWithinTheTextBox) {
    // Two lines of different widths: right alignment lines their right edges
    // up, centre alignment their middles.
    const std::string text = "Wide first line\nshort";
    // Without a box the bitmap keeps the same size for each alignment, and just the start of each
    // line within it changes.
    for (Device::TextAlign align :
         {Device::TextAlign::TOP_LEFT, Device::TextAlign::TOP_RIGHT, Device::TextAlign::TOP}) {
        const Bitmap b = render(text.c_str(), definition("DejaVu Sans", 20), align);
        ASSERT_TRUE(b.ok);
        const auto [ascender, lineHeight] = oracleMetrics(kSans, 20);
        EXPECT_EQ(b.height, static_cast<int>(2 * lineHeight));
        const float first = oracleLength(kSans, 20, "Wide first line");
        const float second = oracleLength(kSans, 20, "short");
        EXPECT_EQ(b.width, static_cast<int>(std::ceil(first)));
        const float box = std::ceil(first);
        const float x2 = align == Device::TextAlign::TOP_LEFT    ? 0
                         : align == Device::TextAlign::TOP_RIGHT ? box - second
                                                                 : (box - second) * 0.5f;
        // Even the widest line moves a little, because the box is rounded up: a line of 140.6 in a
        // box of 141 starts at 0.4 when right aligned and at 0.2 when centred.
        const float x1 = align == Device::TextAlign::TOP_LEFT    ? 0
                         : align == Device::TextAlign::TOP_RIGHT ? box - first
                                                                 : (box - first) * 0.5f;
        expectCloseTo(b.alphas(),
                      oracleCoverage(kSans, 20, b.width, b.height,
                                     {{"Wide first line", {x1, ascender}}, {"short", {x2, ascender + lineHeight}}}),
                      "two lines");
    }
}

TEST(DeviceTextTest, ColourIsPremultiplied) {
    FontDefinition d = definition("DejaVu Sans", 40);
    // A fully covered pixel has alpha 128, so red becomes 255 * 128 / 255 = 128 and green 128 *
    // 128 / 255, about 64. Blue stays 0 at any coverage.
    d._fontFillColor = Color3B(255, 128, 0);
    d._fontAlpha = 128;
    const Bitmap b = render("IH", d);
    ASSERT_TRUE(b.ok);
    size_t solid = 0;
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
        const uint8_t r = b.rgba[i], g = b.rgba[i + 1], bl = b.rgba[i + 2], a = b.rgba[i + 3];
        // A premultiplied channel can't exceed its alpha. Plain colour would break this at the
        // first inked pixel, with red at 255 over an alpha of at most 128.
        ASSERT_LE(r, a) << "premultiplied at byte " << i;
        ASSERT_EQ(bl, 0);
        if (a == 128) {
            solid++;
            EXPECT_EQ(r, 128);
            EXPECT_EQ(g, 64);
        }
    }
    EXPECT_GT(solid, 100u) << "the stems of I and H are fully covered";
    // Transparent stays zero everywhere else.
    EXPECT_EQ(b.rgba[0] | b.rgba[1] | b.rgba[2] | b.rgba[3], 0);
}

TEST(DeviceTextTest, RefusalsLeaveTheOutParametersAlone) {
    struct Case {
        const char* what;
        const char* text;
        FontDefinition d;
    };
    // 32768 is one past the largest signed 16-bit value. 40000 would still fit an unsigned one, so
    // the cases hold the limit to the signed range.
    FontDefinition wide = definition("DejaVu Sans", 12, 32768, 10);
    FontDefinition tall = definition("DejaVu Sans", 12, 10, 40000);
    // Any ordered comparison with NaN is false, so a check written just as "too large" would let
    // this box through.
    FontDefinition nan = definition("DejaVu Sans", 12, std::nanf(""), 10);
    FontDefinition huge = definition("DejaVu Sans", 40000);
    FontDefinition lowBox = definition("DejaVu Sans", 20, 100, 10); // no line fits 10 points
    const Case cases[] = {
        {"empty text", "", definition("DejaVu Sans", 12)},
        {"null text", nullptr, definition("DejaVu Sans", 12)},
        {"invalid UTF-8", "ab\xff\xfe", definition("DejaVu Sans", 12)},
        {"a lone continuation byte", "\x80", definition("DejaVu Sans", 12)},
        {"only blanks and newlines", " \n  ", definition("DejaVu Sans", 12)},
        {"a box wider than 16 bits", "x", wide},
        {"a box taller than 16 bits", "x", tall},
        {"a box of NaN", "x", nan},
        {"a font size above 16 bits", "x", huge},
        {"a box lower than a line", "x", lowBox},
    };
    for (const Case& c : cases) {
        // No render produces a negative size and premultiplied starts out false, so any write to
        // the three out parameters before a refusal shows up below.
        int width = -7, height = -7;
        bool premultiplied = false;
        Data data = Device::getTextureDataForText(c.text, c.d, Device::TextAlign::CENTER, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << c.what;
        EXPECT_EQ(width, -7) << c.what;
        EXPECT_EQ(height, -7) << c.what;
        EXPECT_FALSE(premultiplied) << c.what;
    }
}

TEST(DeviceTextTest, FontNamesPathsAndTheSystemFontFallback) {
    const Bitmap sans = render("Ragged", definition("DejaVu Sans", 30));
    const Bitmap serif = render("Ragged", definition("DejaVu Serif", 30));
    ASSERT_TRUE(sans.ok && serif.ok);
    // The cases below tell the fonts apart by their pixels, which means something only if these
    // two renders differ.
    EXPECT_NE(sans.rgba, serif.rgba);
    struct Case {
        const char* name;
        const Bitmap* same;
    };
    // In the path rows neither the directory nor the extension matters: "/somewhere/else/DejaVu
    // Serif.otf" still ends at the installed .ttf face.
    const Case cases[] = {
        {"DejaVuSerif", &serif}, // PostScript name
        {"dejavu serif", &serif}, // case is ignored
        {"fonts/DejaVuSerif.ttf", &serif}, // a path asks for its file name
        {"/somewhere/else/DejaVu Serif.otf", &serif},
        {"No Such Font Anywhere", &sans}, // the system font (fontconfig's sans-serif)
        {"", &sans},
    };
    // The last two cases expect the sans render, which holds only where the system font is this
    // very file.
    ASSERT_EQ(systemFont().path, kSans) << "fontconfig's sans-serif here";
    for (const Case& c : cases) {
        const Bitmap b = render("Ragged", definition(c.name, 30));
        ASSERT_TRUE(b.ok) << c.name;
        EXPECT_EQ(b.rgba, c.same->rgba) << c.name;
    }
    // A metric-compatible alias fontconfig binds to the name (fonts-liberation).
    EXPECT_EQ(findFont("Arial").path, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    EXPECT_EQ(findFont("DejaVu Sans Bold").path, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
        << "a full name gives that face";
    // findFont() reports an unknown name with an empty path. The system font drawn for the same
    // name above is chosen elsewhere, so code calling findFont() directly must handle the empty
    // result.
    EXPECT_EQ(findFont("No Such Font Anywhere").path, "");
}

TEST(DeviceTextTest, ShippedFontsAreFoundByTheirFileNames) {
    // A free font shipped under the file name the application asks for.
    vltest::TempDir fonts("shippedfonts");
    // The copy still calls itself DejaVu Serif inside, so the new name can be matched through the
    // file name alone. The target is quoted because it contains a space.
    ASSERT_TRUE(vltest::RunCommand("cp " + kSerif + " " + quoted(fonts.File("Avenir Next.ttf")), nullptr));
    // The same name is looked up again after registering, so a failed lookup must not be
    // remembered as final.
    EXPECT_EQ(findFont("fonts/Avenir Next.ttf").path, "") << "not registered yet";
    ASSERT_TRUE(registerApplicationFonts(fonts.Path()));
    EXPECT_EQ(findFont("fonts/Avenir Next.ttf").path, fonts.File("Avenir Next.ttf"));
    const Bitmap shipped = render("Ragged", definition("fonts/Avenir Next.ttf", 30));
    const Bitmap serif = render("Ragged", definition("DejaVu Serif", 30));
    ASSERT_TRUE(shipped.ok);
    EXPECT_EQ(shipped.rgba, serif.rgba);
}

TEST(DeviceTextTest, CharactersTheFontLacksComeFromAFallbackFont) {
    const FontFile cjk = fontForCharacter(U'字');
    if (!cjk.found())
        GTEST_SKIP() << "no font with CJK glyphs installed";
    const Bitmap b = render("字", definition("DejaVu Sans", 32));
    ASSERT_TRUE(b.ok);
    // The fallback's glyph, not DejaVu's empty missing-glyph box: a CJK
    // ideograph is nearly a full em wide and inks many rows.
    const Box ink = inkBox(b);
    // The box is inclusive, so a difference of 24 means at least 25 columns, out of an em of 32.
    EXPECT_GE(ink.right - ink.left, 24) << ink;
    EXPECT_GE(ink.bottom - ink.top, 24) << ink;
    // CJK text wraps between ideographs, without spaces.
    const Bitmap wrapped = render("字字字字字字字字", definition("DejaVu Sans", 32, 100, 0));
    ASSERT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.width, 100);
    EXPECT_GE(wrapped.height, 3 * 32) << "three lines or more";
}

TEST(DeviceTextTest, OverflowModes) {
    const char* text = "alpha beta gamma delta";
    const auto [ascender, lineHeight] = oracleMetrics(kSans, 20);
    const float oneLine = oracleLength(kSans, 20, text);
    // The boxes below are 120 and 150 wide. The text must be wider than both at 20 points, or
    // nothing would wrap, be cut or shrink.
    ASSERT_GT(oneLine, 150);

    // 0: wraps at the box's width whatever the wrap flag says, and keeps
    // the lines that fit the height whole.
    FontDefinition none = definition("DejaVu Sans", 20, 120, 2 * lineHeight + 5);
    none._enableWrap = false;
    Bitmap b = render(text, none);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.height, static_cast<int>(2 * lineHeight + 5));
    Box ink = inkBox(b);
    EXPECT_LT(ink.bottom, static_cast<int>(2 * lineHeight)) << "two of the three lines, top aligned " << ink;

    // 1 (clamp) without wrapping: one line, cut at the box.
    FontDefinition clamp = definition("DejaVu Sans", 20, 120, 40);
    clamp._overflow = 1;
    clamp._enableWrap = false;
    b = render(text, clamp);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 120);
    ink = inkBox(b);
    // Column 119 is the last of the 120, so ink there shows the line was cut at the edge and not
    // wrapped before it.
    EXPECT_EQ(ink.right, 119) << "the line runs past the edge " << ink;
    EXPECT_LT(ink.bottom, static_cast<int>(lineHeight)) << ink;
    // ... and with wrapping: three lines, taller than the box, top aligned.
    clamp._enableWrap = true;
    b = render(text, clamp);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.height, 40);
    EXPECT_EQ(inkBox(b).bottom, 39) << "the second line runs past the bottom";

    // 2 (shrink): one point smaller at a time until the text fits.
    FontDefinition shrink = definition("DejaVu Sans", 40, 150, 30);
    shrink._overflow = 2;
    shrink._enableWrap = false;
    b = render(text, shrink);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 150);
    EXPECT_EQ(b.height, 30);
    int fitting = 40;
    // Finds the expected size independently by the same one-point steps. Width alone decides: the
    // text was already too wide at 20 points, so the size ends below that, where one line is lower
    // than the box's 30.
    while (fitting > 1 && oracleLength(kSans, fitting, text) > 150)
        fitting--;
    const Bitmap atThatSize = render(text, definition("DejaVu Sans", fitting));
    ASSERT_TRUE(atThatSize.ok);
    ink = inkBox(b);
    const Box expectedInk = inkBox(atThatSize);
    // Compares the extent of the ink and not its position, since the two bitmaps have different
    // sizes.
    EXPECT_EQ(ink.right - ink.left, expectedInk.right - expectedInk.left)
        << "drawn at " << fitting << " points, the largest that fits";
}

TEST(DeviceTextTest, ShrinkingStopsAtOnePoint) {
    // Too small at every size: the measurement at 1 point is drawn.
    FontDefinition tiny = definition("DejaVu Sans", 30, 4, 2);
    tiny._overflow = 2;
    tiny._enableWrap = false;
    const Bitmap b = render("far too long for this box", tiny);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 2);

    // A huge size in a small box ends quickly: sizes whose line is taller
    // than the box are not laid out.
    FontDefinition huge = definition("DejaVu Sans", 30000, 60, 20);
    huge._overflow = 2;
    const auto start = std::chrono::steady_clock::now();
    const Bitmap h = render("Games", huge);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.width, 60);
    EXPECT_LT(took, std::chrono::seconds(10));
    // With no box the first size is taken: the text's own size.
    FontDefinition fit = definition("DejaVu Sans", 17);
    fit._overflow = 2;
    const Bitmap f = render("Games", fit);
    ASSERT_TRUE(f.ok);
    // The same height as "Games" at 17 points without an overflow mode, so nothing was shrunk.
    EXPECT_EQ(f.height, 20);
}

TEST(DeviceTextTest, DrawingHonoursTheCanvasStrideAndClips) {
    std::unique_ptr<TextFont> font = TextFont::open(FontFile{kSans, 0}, 24);
    ASSERT_NE(font, nullptr);
    const TextLayout layout = layoutText(*font, U"Stride", 0, 0);
    const int w = 80, h = 28;
    std::vector<uint8_t> packed(static_cast<size_t>(w) * h * 4, 0);
    drawText(*font, layout, TextCanvas{packed.data(), w, h, static_cast<size_t>(w) * 4}, 0, 0, layout.width,
             TextLineAlign::LEFT, 255, 255, 255, 255);
    // Each row takes 80 * 4 + 36 = 356 bytes, of which the first 320 are pixels.
    const size_t stride = static_cast<size_t>(w) * 4 + 36; // rows padded as a bitmap may be
    // The marker fills the padding, while the pixel bytes are cleared to 0 below so that both
    // canvases start out equal. Without that the rows could differ for reasons other than the
    // stride.
    std::vector<uint8_t> padded(stride * h, 0xAB);
    for (int y = 0; y < h; y++)
        std::fill_n(padded.begin() + y * stride, w * 4, 0);
    drawText(*font, layout, TextCanvas{padded.data(), w, h, stride}, 0, 0, layout.width, TextLineAlign::LEFT, 255, 255,
             255, 255);
    for (int y = 0; y < h; y++) {
        // Row 1 starts at byte 320 in the packed buffer and at 356 in the padded one. Using the
        // width in place of the stride would shift each row after the first.
        ASSERT_TRUE(
            std::equal(packed.begin() + y * w * 4, packed.begin() + (y + 1) * w * 4, padded.begin() + y * stride))
            << "row " << y;
        ASSERT_TRUE(std::all_of(padded.begin() + y * stride + w * 4, padded.begin() + (y + 1) * stride,
                                [](uint8_t v) { return v == 0xAB; }))
            << "padding of row " << y << " untouched";
    }
    // Drawn far outside the canvas: nothing written, nothing broken.
    std::vector<uint8_t> small(8 * 8 * 4, 0);
    // The text starts 500 to the left of the canvas and 300 down, well below its 8 rows, so
    // clipping has to work in both directions.
    drawText(*font, layout, TextCanvas{small.data(), 8, 8, 32}, -500, 300, layout.width, TextLineAlign::LEFT, 255, 255,
             255, 255);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t v) { return v == 0; }));
}

TEST(DeviceTextTest, LongWordsBreakByCharactersAndTabsStopEvery28Points) {
    std::unique_ptr<TextFont> font = TextFont::open(FontFile{kSans, 0}, 20);
    ASSERT_NE(font, nullptr);
    const TextLayout word = layoutText(*font, U"Supercalifragilistic", 60, 0);
    ASSERT_GE(word.lines.size(), 3u);
    for (const TextLayout::Line& line : word.lines) {
        // Layout widths and positions are in 64ths of a pixel, so the limit of 60 is 3840 here.
        EXPECT_LE(line.width, 60 * 64);
        EXPECT_FALSE(line.glyphs.empty()) << "every line takes a character at least";
    }
    const TextLayout narrow = layoutText(*font, U"W", 1, 0);
    EXPECT_EQ(narrow.lines.size(), 1u) << "a character wider than the line still gets one";
    const TextLayout tabbed = layoutText(*font, U"a\tb", 0, 0);
    ASSERT_EQ(tabbed.lines.size(), 1u);
    // The tab adds no glyph of its own; it just moves the next one, which is why "b" is at index
    // 1.
    ASSERT_EQ(tabbed.lines[0].glyphs.size(), 2u);
    // "a" ends before the first stop, so "b" starts exactly there, at 28 * 64 = 1792.
    EXPECT_EQ(tabbed.lines[0].glyphs[1].x, 28 * 64);
    // Trailing blanks are not part of a line's width; newlines make lines.
    const TextLayout blanks = layoutText(*font, U"ab   \r\nab\n", 0, 0);
    // "\r\n" counts as one break, and the newline at the end opens a third, empty line.
    ASSERT_EQ(blanks.lines.size(), 3u);
    // Equal widths show that neither the three blanks nor the carriage return is measured.
    EXPECT_EQ(blanks.lines[0].width, blanks.lines[1].width);
    EXPECT_EQ(blanks.lines[2].width, 0);
}

} // namespace
