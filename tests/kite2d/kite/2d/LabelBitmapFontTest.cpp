// Bitmap-font, char-map and GB2312 labels drawn in the engine's window on
// Mesa under a private Xvfb. The .fnt files are written here from the BMFont
// tool's published text and binary layouts, the page and grid images by
// Pillow, the GB2312-only font by fontTools; pictures are read back before
// the swap and compared with the cells the tests painted.

#include "kite/2d/BMFontConfiguration.h"
#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontCharMap.h"
#include "kite/2d/FontFNT.h"
#include "kite/2d/FontFreeType.h"
#include "kite/2d/Label.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/FileUtilsLinux.h"
#include "kite/renderer/TextureAtlas.h"

#include "FontTestSupport.h"
#include "WindowSceneTestSupport.h"

#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

using namespace kite2d;
using namespace windowscene;
using vltest::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Two 64 x 64 pages: A red and B green on page 0 at (0, 0) and (16, 0), C blue
// on page 1 at (0, 0), each 16 x 16 pixels.
const char* kPagesProgram = "import sys\n"
                            "from PIL import Image\n"
                            "a = Image.new('RGBA', (64, 64), (0, 0, 0, 0))\n"
                            "a.paste((255, 0, 0, 255), (0, 0, 16, 16))\n"
                            "a.paste((0, 255, 0, 255), (16, 0, 32, 16))\n"
                            "a.save(sys.argv[1])\n"
                            "b = Image.new('RGBA', (64, 64), (0, 0, 0, 0))\n"
                            "b.paste((0, 0, 255, 255), (0, 0, 16, 16))\n"
                            "b.save(sys.argv[2])\n";

// The text layout; the last line (a kerning pair) has no line feed.
const char* kTextFnt = "info face=\"Cells\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
                       "padding=2,3,4,1 spacing=0,0\n"
                       "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=2 packed=0\n"
                       "page id=0 file=\"cells0.png\"\n"
                       "page id=1 file=\"cells1.png\"\n"
                       "chars count=3\n"
                       "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=0 chnl=15\n"
                       "char id=66 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=0 chnl=15\n"
                       "char id=67 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=1 chnl=15\n"
                       "char id=70000 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 chnl=15\n"
                       "kernings count=2\n"
                       "kerning first=66 second=67 amount=2\n"
                       "kerning first=65 second=66 amount=-4";

// Appends the low 16 bits of v, low byte first. Negative values go out in two's complement, which
// the kerning amounts rely on: -4 becomes the bytes FC FF and reads back as -4 from a signed
// 16-bit field.
void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first, so together with put16 the four bytes run from least to most
// significant: 65 becomes 41 00 00 00.
void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>(v >> 16));
}
// Frames a body with a type byte and a 32-bit length. The length counts the body alone, without
// these five header bytes, so the next block starts 5 + length bytes after this one.
void block(std::string& out, int type, const std::string& body) {
    out.push_back(static_cast<char>(type));
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
}

// The same font in the binary layout (version 3).
std::string binaryFnt() {
    std::string out = "BMF";
    out.push_back(3);
    std::string info;
    put16(info, 16); // size
    info += std::string(5, '\0'); // bits, charset, stretchH, aa
    // Up, right, down, left is also the order of padding=2,3,4,1 in the text file, so one set of
    // expectations (left 1, top 2, right 3, bottom 4) serves both layouts.
    info += std::string("\x02\x03\x04\x01", 4); // padding up, right, down, left
    info += std::string(2, '\0'); // spacing
    info += std::string(1, '\0'); // outline
    info += "Cells";
    info.push_back('\0');
    block(out, 1, info);
    std::string common;
    put16(common, 20); // line height
    put16(common, 16); // base
    put16(common, 64);
    put16(common, 64);
    put16(common, 2); // pages
    common += std::string(5, '\0');
    block(out, 2, common);
    // The length has to be given because the names are separated by NUL bytes and a plain C string
    // would end at the first. Each name is 10 characters plus its NUL, so two make 22.
    block(out, 3, std::string("cells0.png\0cells1.png\0", 22));
    std::string chars;
    // Appends one 20-byte record: a 4-byte id, seven 16-bit fields and two single bytes. Id,
    // column and page vary; the cells are all 16 x 16 with no offset and an advance of 18, as for
    // the same letters in the text file.
    auto glyph = [&chars](uint32_t id, int x, int page) {
        put32(chars, id);
        put16(chars, x);
        put16(chars, 0);
        put16(chars, 16);
        put16(chars, 16);
        put16(chars, 0);
        put16(chars, 0);
        put16(chars, 18);
        chars.push_back(static_cast<char>(page));
        chars.push_back(15);
    };
    glyph(65, 0, 0);
    glyph(66, 16, 0);
    glyph(67, 0, 1);
    block(out, 4, chars);
    std::string kerning;
    // A pair takes 10 bytes: two 32-bit ids and a signed 16-bit amount. The two pairs and the
    // block header come to 25 bytes, which the truncation case in the bad-file test counts on.
    put32(kerning, 65);
    put32(kerning, 66);
    put16(kerning, -4);
    put32(kerning, 66);
    put32(kerning, 67);
    put16(kerning, 2);
    block(out, 5, kerning);
    return out;
}

// Binary mode and a std::string keep NUL and high bytes as they are. An existing file is replaced,
// so a path can be used again, and the stream closes on return, so the bytes are written out
// before the caller opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Fixture for the bitmap-font tests: it paints the two page images into its own temporary
// directory before each test, and the .fnt files are written beside them because they name their
// pages by bare file name.
class BitmapLabelTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked about here before going on without a window.
        if (HasFatalFailure())
            return;
        auto* files = dynamic_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        files->setResourceDirectory(fonttest::ResourcesDir());
        std::string output;
        ASSERT_TRUE(fonttest::RunPython(kPagesProgram, {dir.File("cells0.png"), dir.File("cells1.png")}, &output))
            << output;
    }
    void TearDown() override {
        // The base tears down first, since a label still alive in the scene would keep its atlas
        // in the cache and fail the count below.
        WindowSceneTest::TearDown();
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u) << "atlases left in the cache";
        // Parsed configurations outlive the labels, so they are dropped here; leftovers would
        // upset the test that expects exactly two of them.
        FontFNT::purgeCachedData();
    }

    // Puts the label's lower left corner at (x, y), so expected pixels can be worked out from the
    // position directly. Picture rows count upwards from the bottom, as the label's coordinates
    // do.
    Label* place(Label* label, float x, float y) {
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }

    // The three cells of "ABC" drawn at (100, 100): A from x 100, B 18 - 4
    // further (kerned), C 18 + 2 after B, 16 pixels tall under the 20-pixel
    // line's top.
    void expectABC() {
        ASSERT_TRUE(frame());
        // A covers columns 100 to 115, B 114 to 129 and C 134 to 149. Column 115 belongs to both A
        // and B and must be green, as B is drawn after A; 112 is still A alone, and 151 is just
        // past C.
        struct Probe {
            int x;
            Rgba colour;
        } probes[] = {{101, kRed},  {112, kRed},  {115, kGreen}, {128, kGreen},
                      {135, kBlue}, {149, kBlue}, {151, kBlack}};
        for (const Probe& p : probes) {
            // The line is 20 pixels tall from y 100, so cells hanging from its top fill rows 104
            // to 119; these two rows lie one pixel inside either edge.
            for (int y : {105, 118}) {
                const Rgba got = scene->picture.at(p.x, y);
                EXPECT_EQ(vltest::CountDifferent({1, 1, {got}}, p.colour, 2), 0u)
                    << "at " << p.x << "," << y << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
            }
        }
        EXPECT_EQ(CountOff(scene->picture, 100, 121, 160, 130, kBlack, 0, nullptr), 0) << "above the cells";
        // Rows 100 to 103 belong to the label but not to the cells. Finding them black shows that
        // the cells hang from the line's top and do not stand on its bottom.
        EXPECT_EQ(CountOff(scene->picture, 100, 95, 160, 103, kBlack, 0, nullptr), 0) << "below the cells";
    }

    vltest::TempDir dir{"bmfont"};
};

TEST_F(BitmapLabelTest, TextAndBinaryFntFilesDrawEveryPageWithTheirKerning) {
    writeFile(dir.File("cells.fnt"), kTextFnt);
    writeFile(dir.File("cells-bin.fnt"), binaryFnt());
    for (const char* name : {"cells.fnt", "cells-bin.fnt"}) {
        SCOPED_TRACE(name);
        BMFontConfiguration* config = BMFontConfiguration::create(dir.File(name));
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->_commonHeight, 20);
        EXPECT_EQ(config->_fontSize, 16);
        EXPECT_EQ(config->_padding.left, 1);
        EXPECT_EQ(config->_padding.top, 2);
        EXPECT_EQ(config->_padding.right, 3);
        EXPECT_EQ(config->_padding.bottom, 4);
        ASSERT_EQ(config->_pages.size(), 2u);
        // The file says only cells1.png; the name comes back resolved against the directory of the
        // .fnt file.
        EXPECT_EQ(config->_pages[1], dir.File("cells1.png"));
        // The key holds the first character's code in the upper 32 bits and the second's in the
        // lower. In the text file this pair is the line without a line feed.
        EXPECT_EQ(config->_kerningDictionary[(uint64_t{65} << 32) | 66], -4) << "the last line is read";

        Label* label = Label::createWithBMFont(dir.File(name), "ABC");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
        EXPECT_FLOAT_EQ(label->getBMFontSize(), 16);
        place(label, 100, 100);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 20);
        ASSERT_EQ(label->getBatchNodes().size(), 2u) << "one page texture each";
        EXPECT_NE(label->getBatchNodes()[0]->getTexture(), label->getBatchNodes()[1]->getTexture());
        expectABC();
        save(std::string("bmfont_") + name);
        // The next file's label is drawn in the same place, so this one has to go first or its
        // pixels could satisfy the checks for both.
        scene->removeChild(label, true);
    }
    // Two labels of one file share the configuration and the atlas.
    Label* a = Label::createWithBMFont(dir.File("cells.fnt"), "A");
    Label* b = Label::createWithBMFont(dir.File("cells.fnt"), "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
    // One configuration for each of the two files; the two labels just made from cells.fnt add no
    // third.
    EXPECT_EQ(FontFNT::getCachedConfigurationCount(), 2u);
}

TEST_F(BitmapLabelTest, ABitmapFontSizeScalesTheCellsAndTheLine) {
    writeFile(dir.File("cells.fnt"), kTextFnt);
    Label* label = Label::createWithBMFont(dir.File("cells.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    // The file's own size is 16, so asking for 32 scales by two: cells of 32 x 32, advances of 36
    // and a line of 40.
    label->setBMFontSize(32);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 32);
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 32);
    place(label, 100, 100);
    ASSERT_TRUE(frame());
    save("bmfont_scaled");
    EXPECT_FLOAT_EQ(label->getContentSize().height, 40) << "the line height doubles";
    // A: 32 x 32 red from x 100 under the top (y 140); B from 100 + 2 x 18 - 4
    // (kerning stays in the file's pixels). The cells' edge columns blend
    // with their neighbours on the page when scaled.
    EXPECT_EQ(CountOff(scene->picture, 101, 109, 129, 138, kRed, 2, nullptr), 0);
    // B starts at 100 + 36 - 4 = 132 and ends at 163. Were the kerning doubled as well, it would
    // cover 128 to 159 and columns 160 to 162 would be black here.
    EXPECT_EQ(CountOff(scene->picture, 134, 109, 162, 138, kGreen, 2, nullptr), 0);
    EXPECT_EQ(CountOff(scene->picture, 165, 100, 200, 138, kBlack, 0, nullptr), 0) << "right of B";
    EXPECT_EQ(CountOff(scene->picture, 100, 141, 170, 150, kBlack, 0, nullptr), 0) << "above the cells";
}

TEST_F(BitmapLabelTest, ABitmapFontShadowIsTheCellsAgainAtTheShadowsOpacity) {
    writeFile(dir.File("cells.fnt"), kTextFnt);
    Label* label = Label::createWithBMFont(dir.File("cells.fnt"), "ABC");
    ASSERT_NE(label, nullptr);
    // The y axis points up, so a height of -3 moves the shadow down. White leaves each cell its
    // own colour, and the alpha of 128 halves it over black: 255 becomes about 128.
    label->enableShadow(Color4B(255, 255, 255, 128), Size(3, -3));
    place(label, 100, 100);
    ASSERT_TRUE(frame());
    save("bmfont_shadow");
    // The cells where they were, and their copy 3 right and 3 down at half
    // strength where no cell covers it.
    EXPECT_EQ(CountOff(scene->picture, 101, 105, 112, 118, kRed, 2, nullptr), 0);
    // A's shadow covers rows 101 to 116, but from row 104 up the cells hide part of it, so the
    // three rows below them are looked at.
    EXPECT_EQ(CountOff(scene->picture, 104, 101, 112, 103, Rgba{128, 0, 0, 255}, 3, nullptr), 0) << "A's shadow";
    // C ends at column 149 and its shadow at 152, so these three columns show shadow alone.
    EXPECT_EQ(CountOff(scene->picture, 150, 102, 152, 115, Rgba{0, 0, 128, 255}, 3, nullptr), 0) << "C's shadow";
    EXPECT_EQ(label->getColor(), Color3B::WHITE) << "the colour comes back after the shadow pass";
}

TEST_F(BitmapLabelTest, BadFntFilesAreRefusedOrReadOnlyAsFarAsTheirBytesGo) {
    vltest::LogCapture logs(NONE);
    // Cutting 40 bytes off this takes the 25-byte kerning block and 15 bytes of the last glyph
    // record. The chars block then claims 60 bytes and has 45, and the expected count of 0 shows
    // that its two whole records are not taken either.
    const std::string good = binaryFnt();
    // The bytes are std::string with explicit lengths where a NUL or a cut matters. A
    // configuration may come back and still hold no glyphs, which is why the two outcomes are
    // listed separately.
    struct Case {
        const char* name;
        std::string bytes;
        bool configured; // a configuration comes back
        size_t glyphs;
    } cases[] = {
        {"empty", "", false, 0},
        {"nul first", std::string("\0info face", 10), false, 0},
        {"header only", "BMF", false, 0},
        // The chars block claims more than there is: the reading stops
        // there, with what came before it.
        {"chars past the end", good.substr(0, good.size() - 40), true, 0},
        {"block size huge", std::string("BMF\x03\x04\xff\xff\xff\x7f", 9) + std::string(20, 'x'), true, 0},
        {"cut inside a block header", std::string("BMF\x03\x02\x02", 6), true, 0},
        {"long page name", "common lineHeight=9\npage id=0 file=\"" + std::string(5000, 'n') + ".png\"\n", true, 0},
        {"long line", "char id=65 x=1 " + std::string(3000, ' ') + "width=3\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad.fnt");
        writeFile(path, c.bytes);
        // Each case overwrites the same path, so a configuration kept from the case before would
        // be used in place of the new bytes.
        FontFNT::purgeCachedData();
        BMFontConfiguration* config = BMFontConfiguration::create(path);
        EXPECT_EQ(config != nullptr, c.configured);
        if (config) {
            EXPECT_EQ(config->_fontDefDictionary.size(), c.glyphs);
        }
        // This holds for the accepted cases too. The long line, for one, gives a glyph for A but
        // names no page, so there is nothing to draw it from.
        EXPECT_EQ(Label::createWithBMFont(path, "A"), nullptr) << "no atlas from it";
    }
    EXPECT_TRUE(logs.Contains("claims")) << logs.Dump();
}

TEST_F(BitmapLabelTest, CharMapsCutWholeCellsFromTheirGridAndRefuseEmptyCells) {
    // 70 x 40: four whole 16 x 16 columns and two rows ("0" to "7"); the rest
    // of the image is not a cell.
    std::string output;
    // The colours step by 30 from cell to cell, so a pixel tells which cell it came from, and the
    // white remainder would show up if the cut were wrong. The plist names its image without a
    // directory, so it has to be found beside the plist.
    ASSERT_TRUE(fonttest::RunPython(
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.new('RGBA', (70, 40), (255, 255, 255, 255))\n"
        "for i in range(8):\n"
        "    c, r = i % 4, i // 4\n"
        "    im.paste((30 * i, 255 - 30 * i, 100, 255), (c * 16, r * 16, c * 16 + 16, r * 16 + 16))\n"
        "im.save(sys.argv[1])\n"
        "open(sys.argv[2], 'w').write('''<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>\n"
        "<key>textureFilename</key><string>grid.png</string>\n"
        "<key>itemWidth</key><integer>16</integer>\n"
        "<key>itemHeight</key><integer>16</integer>\n"
        "<key>firstChar</key><integer>48</integer>\n"
        "</dict></plist>\n''')\n",
        {dir.File("grid.png"), dir.File("grid.plist")}, &output))
        << output;

    Label* fromFile = Label::createWithCharMap(dir.File("grid.png"), 16, 16, '0');
    Label* fromPlist = Label::createWithCharMap(dir.File("grid.plist"));
    ASSERT_TRUE(fromFile && fromPlist);
    EXPECT_EQ(fromFile->getFontAtlas()->getLetterDefinitions().size(), 8u) << "codes 48 to 55";
    FontLetterDefinition def;
    // With '0' as first character the eighth cell is '7' (code 55), so '8' is the first code
    // without a cell.
    EXPECT_FALSE(fromFile->getFontAtlas()->getLetterDefinitionForChar(U'8', def));
    for (Label* label : {fromFile, fromPlist}) {
        // The string takes cells out of grid order and from both rows: 7 and 5 lie in the second,
        // 0 in the first.
        label->setString("705");
        place(label, 300, label == fromFile ? 300 : 200);
    }
    ASSERT_TRUE(frame());
    for (int y : {200, 300}) {
        int x = 300;
        for (int index : {7, 0, 5}) {
            const Rgba want{static_cast<uint8_t>(30 * index), static_cast<uint8_t>(255 - 30 * index), 100, 255};
            // The middle of the 16 x 16 cell, away from its edges. The letters follow one another
            // by the cell width alone, at 300, 316 and 332.
            const Rgba got = scene->picture.at(x + 8, y + 8);
            EXPECT_EQ(vltest::CountDifferent({1, 1, {got}}, want, 2), 0u)
                << "cell " << index << " at " << x << "," << y << " got " << int(got.r) << "," << int(got.g) << ","
                << int(got.b);
            x += 16;
        }
    }
    // Shrinking is not for char maps.
    fromFile->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(fromFile->getOverflow(), Label::Overflow::NONE);

    // Capturing starts only here, so the message looked for below comes from the refused sizes and
    // not from the labels made above.
    vltest::LogCapture logs(NONE);
    // One bad dimension is enough for a refusal: a zero width, a negative height and a zero height
    // are tried, the last on the font class directly.
    EXPECT_EQ(Label::createWithCharMap(dir.File("grid.png"), 0, 16, '0'), nullptr);
    EXPECT_EQ(Label::createWithCharMap(dir.File("grid.png"), 16, -2, '0'), nullptr);
    EXPECT_EQ(FontCharMap::create(dir.File("grid.png"), 16, 0, '0'), nullptr);
    EXPECT_TRUE(logs.Contains("refused")) << logs.Dump();
    EXPECT_EQ(Label::createWithCharMap(dir.File("missing.png"), 16, 16, '0'), nullptr);
}

TEST_F(BitmapLabelTest, AFontWithOnlyAGb2312CharmapShowsItsGlyphs) {
    const std::string gb = dir.File("gb.ttf");
    std::string output;
    // Keeps three glyphs of a system font and replaces its character maps with a single one for
    // platform 3, encoding 3, keyed by GB codes: U+4E2D is found under D6D0 and U+6587 under CEC4.
    // Looked up by Unicode value, only A would be found, as its code is 41 in both.
    ASSERT_TRUE(
        fonttest::RunPython("import sys\n"
                            "from fontTools.ttLib import TTCollection\n"
                            "from fontTools.ttLib.tables._c_m_a_p import CmapSubtable\n"
                            "from fontTools import subset\n"
                            "f = TTCollection(sys.argv[2]).fonts[0]\n"
                            "names = {c: f.getBestCmap()[c] for c in (0x4e2d, 0x6587, 0x41)}\n"
                            "opts = subset.Options(); opts.notdef_outline = True\n"
                            "s = subset.Subsetter(opts); s.populate(unicodes=list(names)); s.subset(f)\n"
                            "t = CmapSubtable.newSubtable(4); t.platformID = 3; t.platEncID = 3; t.language = 0\n"
                            "t.cmap = {0xD6D0: names[0x4e2d], 0xCEC4: names[0x6587], 0x41: names[0x41]}\n"
                            "f['cmap'].tables = [t]\n"
                            "f['post'].formatType = 3.0\n"
                            "f.save(sys.argv[1])\n",
                            {gb, fonttest::kWqyZenHei}, &output))
        << output;

    // A Thai letter GBK cannot encode sits between them and shows nothing.
    Label* label = Label::createWithTTF("\xE4\xB8\xAD\xE0\xB8\x81\xE6\x96\x87"
                                        "A",
                                        gb, 32);
    // The A stands in a literal of its own above because a hex escape takes in every hex digit
    // that follows, so \x87A would be read as one character.
    ASSERT_NE(label, nullptr);
    place(label, 100, 300);
    ASSERT_TRUE(frame());
    save("gb2312_label");
    int w = 0, h = 0;
    // The reference line is asked for by GB codes, the only ones this font maps. It leaves the
    // Thai letter out, so the label matches only if that letter takes no width either.
    const std::vector<uint8_t> oracle = fonttest::LineWithPython(gb, 32, U"\uD6D0\uCEC4A", w, h);
    ASSERT_FALSE(oracle.empty());
    const int top = 300 + static_cast<int>(label->getContentSize().height);
    long drawnInk = 0, oracleInk = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Picture rows run upwards and the reference's rows downwards, so reference row 0 is
            // picture row top - 1. The text is white on black, so the red channel alone gives the
            // coverage.
            const int got = scene->picture.at(100 + x, top - 1 - y).r;
            const int want = oracle[static_cast<size_t>(y) * w + x];
            drawnInk += got;
            oracleInk += want;
            worst = std::max(worst, std::abs(got - want));
        }
    // Requires the ink of more than 100 fully covered pixels, because two blank pictures would
    // also agree in the comparison below.
    EXPECT_GT(oracleInk, 255L * 100);
    EXPECT_LE(worst, 3) << "drawn ink " << drawnInk << ", FreeType's " << oracleInk;
    EXPECT_EQ(label->getFontAtlas()->getPageCount(), 1);
}

} // namespace
