// TrueType labels drawn through the Director's real frame into the engine's
// 1280 x 720 window on Mesa under a private Xvfb, read back before the swap.
// The oracle for the pictures is FreeType driven from Python (the same line
// laid out with its advances and kerning); the layout cases check the
// label's own state against the rules of wrapping, clamping and shrinking.

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/FileUtilsLinux.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/TextureAtlas.h"

#include "FontTestSupport.h"
#include "SceneTestSupport.h"
#include "WindowSceneTestSupport.h"

#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace kite2d;
using namespace windowscene;
using vltest::Rgba;

namespace {

constexpr const char* kRoboto = "fonts/RobotoMono-Regular.ttf"; // DejaVu Sans Mono underneath
constexpr const char* kSourceSans = "fonts/SourceSansPro-Regular.ttf"; // Liberation Sans underneath

class LabelTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* files = dynamic_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        files->setResourceDirectory(fonttest::ResourcesDir());
    }
    void TearDown() override {
        WindowSceneTest::TearDown();
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u) << "atlases left in the cache";
    }

    // An autoreleased label added to the scene at (x, y) with its bottom-left
    // corner there.
    Label* place(Label* label, float x, float y) {
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }

    static int quadCount(const Label* label) {
        int quads = 0;
        for (SpriteBatchNode* batch : label->getBatchNodes())
            quads += static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
        return quads;
    }

    // Brightness (red channel) of the window's pixels under the label, top row
    // first, width x height from the label's top-left corner at (x, top).
    std::vector<int> redRows(int x, int top, int width, int height) const {
        std::vector<int> rows(static_cast<size_t>(width) * height, 0);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const int wx = x + c;
                const int wy = top - 1 - r;
                if (wx >= 0 && wx < scene->picture.width && wy >= 0 && wy < scene->picture.height)
                    rows[static_cast<size_t>(r) * width + c] = scene->picture.at(wx, wy).r;
            }
        return rows;
    }
};

// The largest per-pixel difference between the drawn line and FreeType's,
// the best of the placements within two pixels of the expected one (the
// oracle's ascender rounding and ours may differ by one).
struct Match {
    int maxDiff = 1 << 30;
    int dx = 0, dy = 0;
    long inked = 0; // sum of the oracle's coverage
};

Match compare(const std::vector<int>& drawn, int drawnW, int drawnH, const std::vector<uint8_t>& oracle, int w, int h) {
    Match best;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int worst = 0;
            long inked = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int expected = oracle[static_cast<size_t>(y) * w + x];
                    inked += expected;
                    const int dxp = x + dx + 2, dyp = y + dy + 2;
                    const int got = dxp >= 0 && dxp < drawnW && dyp >= 0 && dyp < drawnH
                                        ? drawn[static_cast<size_t>(dyp) * drawnW + dxp]
                                        : 0;
                    worst = std::max(worst, std::abs(got - expected));
                }
            if (worst < best.maxDiff)
                best = {worst, dx, dy, inked};
        }
    return best;
}

TEST_F(LabelTest, HudLabelsInTheShippedFontsMatchFreeTypesOwnLine) {
    struct Case {
        const char* font;
        float size;
        const char* text;
    } cases[] = {
        {kRoboto, 24, "Ping 23 ms"},
        {kSourceSans, 30, "AVWAY To, fps"}, // kerned pairs in Liberation Sans
        {"fonts/Quantify.ttf", 18, "Player 2 joined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\"");
        Label* label = Label::createWithTTF(c.text, c.font, c.size);
        ASSERT_NE(label, nullptr);
        place(label, 100, 300);
        ASSERT_TRUE(frame());
        save(std::string("label_hud_") + std::to_string(static_cast<int>(c.size)));

        const Size size = label->getContentSize();
        std::u32string codes;
        ASSERT_TRUE(StringUtils::UTF8ToUTF32(c.text, codes));
        int w = 0, h = 0;
        const std::string fontPath = FileUtils::getInstance()->fullPathForFilename(c.font);
        const std::vector<uint8_t> oracle = fonttest::LineWithPython(fontPath, c.size, codes, w, h);
        ASSERT_FALSE(oracle.empty());
        const int top = 300 + static_cast<int>(size.height);
        const std::vector<int> drawn = redRows(100 - 2, top + 2, w + 4, h + 4);
        const Match m = compare(drawn, w + 4, h + 4, oracle, w, h);
        EXPECT_GT(m.inked, 255L * 20) << "the oracle drew next to nothing";
        EXPECT_LE(m.maxDiff, 3) << "best placement dx " << m.dx << " dy " << m.dy;
        EXPECT_LE(std::abs(m.dx) + std::abs(m.dy), 1) << "drawn away from where FreeType puts the line";
        scene->removeChild(label, true);
    }
}

TEST_F(LabelTest, ThePlainTrueTypeLabelDrawsWithTheA8ProgramInItsTextColour) {
    Label* label = place(Label::createWithTTF("HHHH", kRoboto, 40), 200, 200);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getGLProgram(), nullptr);
    EXPECT_EQ(label->getGLProgramState()->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_NORMAL)->getGLProgram());
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);

    // The text colour through the shader; the node colour multiplies it.
    struct Case {
        Color4B text;
        Color3B node;
        Rgba expected;
    } cases[] = {
        {Color4B::WHITE, Color3B::WHITE, {255, 255, 255, 255}},
        {Color4B(255, 0, 0, 255), Color3B::WHITE, {255, 0, 0, 255}},
        {Color4B(255, 255, 0, 255), Color3B(0, 255, 255), {0, 255, 0, 255}},
        {Color4B(0, 0, 255, 128), Color3B::WHITE, {0, 0, 128, 255}},
    };
    for (const Case& c : cases) {
        label->setTextColor(c.text);
        label->setColor(c.node);
        ASSERT_TRUE(frame());
        // The H's stems are solid: find the brightest pixel of the label's box.
        const Size size = label->getContentSize();
        Rgba brightest{0, 0, 0, 0};
        int best = -1;
        for (int y = 200; y < 200 + static_cast<int>(size.height); ++y)
            for (int x = 200; x < 200 + static_cast<int>(size.width); ++x) {
                const Rgba p = scene->picture.at(x, y);
                if (p.r + p.g + p.b > best) {
                    best = p.r + p.g + p.b;
                    brightest = p;
                }
            }
        EXPECT_NEAR(brightest.r, c.expected.r, 2)
            << "text colour " << int(c.text.r) << "," << int(c.text.g) << "," << int(c.text.b) << "," << int(c.text.a);
        EXPECT_NEAR(brightest.g, c.expected.g, 2);
        EXPECT_NEAR(brightest.b, c.expected.b, 2);
    }
}

TEST_F(LabelTest, TwoLabelsShareOneAtlasAndTheEntryGoesWithTheLastOfThem) {
    Label* a = Label::createWithTTF("first", kRoboto, 20);
    Label* b = Label::createWithTTF("second", kRoboto, 20);
    Label* other = Label::createWithTTF("other", kRoboto, 21);
    ASSERT_TRUE(a && b && other);
    a->retain();
    b->retain();
    other->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // ours are the only references now
    EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
    EXPECT_NE(a->getFontAtlas(), other->getFontAtlas());
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);

    // Setting the same configuration again keeps one reference, not two.
    ASSERT_TRUE(a->setTTFConfig(a->getTTFConfig()));
    a->release();
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u) << "b still holds the shared atlas";
    ASSERT_EQ(b->getStringLength(), 6);
    b->getContentSize(); // lays out against the shared atlas
    EXPECT_EQ(quadCount(b), 6);
    b->release();
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
    other->release();
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
}

TEST_F(LabelTest, APurgedAtlasIsReplacedAndTheLabelDrawsTheSameAgain) {
    Label* label = place(Label::createWithTTF("Reconnect", kRoboto, 26), 300, 300);
    ASSERT_NE(label, nullptr);
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    ASSERT_TRUE(frame());
    const vltest::PixelBlock before = scene->picture;
    ASSERT_NE(label->getFontAtlas(), nullptr);

    FontAtlasCache::purgeCachedData();
    ASSERT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
    EXPECT_EQ(label->getLetter(0), letter) << "letters handed out stay";
    ASSERT_TRUE(frame());
    int differ = 0;
    for (int y = 280; y < 360; ++y)
        for (int x = 290; x < 500; ++x)
            differ += std::abs(scene->picture.at(x, y).r - before.at(x, y).r) > 2;
    EXPECT_EQ(differ, 0) << "the fresh atlas draws the same text";
}

TEST_F(LabelTest, IdeographsSpillOntoFurtherPagesAndEveryPageIsDrawn) {
    // 1,500 ideographs at 28 pixels need more than one 512 x 512 page.
    std::u32string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 1500; ++c) {
        text.push_back(c);
        if (text.size() % 40 == 0)
            text.push_back(U'\n');
    }
    std::string utf8;
    ASSERT_TRUE(StringUtils::UTF32ToUTF8(text, utf8));
    Label* label = Label::createWithTTF(utf8, fonttest::kWqyZenHei, 28);
    ASSERT_NE(label, nullptr);
    label->setScale(0.5f);
    place(label, 0, 0);
    ASSERT_TRUE(frame());
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_GE(atlas->getPageCount(), 2);
    ASSERT_EQ(label->getBatchNodes().size(), static_cast<size_t>(atlas->getPageCount()));
    for (size_t page = 0; page < label->getBatchNodes().size(); ++page)
        EXPECT_GT(label->getBatchNodes()[page]->getTextureAtlas()->getTotalQuads(), 0) << "page " << page;
    EXPECT_EQ(quadCount(label), 1500);

    // The last ideograph sits on the last page: its cell is drawn.
    FontLetterDefinition last;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(text[text.size() - 1], last));
    EXPECT_EQ(last.textureID, atlas->getPageCount() - 1);
    Sprite* letter = label->getLetter(static_cast<int>(text.size()) - 1);
    ASSERT_NE(letter, nullptr);
    ASSERT_TRUE(frame());
    const Vec2 centre = label->convertToWorldSpace(letter->getPosition());
    int inked = 0;
    for (int y = -6; y <= 6; ++y)
        for (int x = -6; x <= 6; ++x)
            inked += scene->picture.at(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y).r > 128;
    EXPECT_GT(inked, 4) << "the last page's ideograph was not drawn at " << centre.x << "," << centre.y;
}

TEST_F(LabelTest, TextIsStoredAsCharactersAndBadUtf8AsReplacementCharacters) {
    Label* label = Label::createWithTTF("", kRoboto, 20);
    ASSERT_NE(label, nullptr);
    struct Case {
        const char* in;
        const char* stored;
        int length;
    } cases[] = {
        {"caf\xC3\xA9s", "caf\xC3\xA9s", 5},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         3},
        {"\xE2\x82", "\xEF\xBF\xBD", 1}, // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2}, // overlong
        {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx", 4}, // a surrogate
    };
    for (const Case& c : cases) {
        label->setString(c.in);
        EXPECT_EQ(label->getString(), c.stored) << "for " << testing::PrintToString(std::string(c.in));
        EXPECT_EQ(label->getStringLength(), c.length);
        EXPECT_TRUE(label->isContentDirty());
        label->getContentSize();
        EXPECT_FALSE(label->isContentDirty());
        label->setString(label->getString());
        EXPECT_FALSE(label->isContentDirty()) << "the same text again marks nothing";
    }
}

TEST_F(LabelTest, EmptyLabelsAndLettersPastTheTextHaveNothingToShow) {
    Label* label = place(Label::createWithTTF("", kRoboto, 20), 10, 10);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(Size::ZERO));
    ASSERT_TRUE(frame());
    EXPECT_EQ(quadCount(label), 0);

    label->setString("a b");
    EXPECT_EQ(label->getLetter(3), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    Sprite* space = label->getLetter(1);
    ASSERT_NE(space, nullptr) << "a space is a valid letter without an image";
    EXPECT_EQ(space->getTextureAtlas(), nullptr);
    Sprite* a = label->getLetter(0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->getTextureAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(0), a) << "a letter is made once";
    label->setString("a");
    label->getContentSize();
    EXPECT_EQ(label->getChildrenCount(), 1u) << "letters past the new text go";
}

TEST_F(LabelTest, AHiddenLetterLeavesAGapWhereItsQuadWas) {
    Label* label = place(Label::createWithTTF("MMM", kRoboto, 40), 100, 100);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(frame());
    Sprite* middle = label->getLetter(1);
    ASSERT_NE(middle, nullptr);
    const Vec2 centre = label->convertToWorldSpace(middle->getPosition());
    auto inkAround = [&]() {
        int inked = 0;
        for (int y = -8; y <= 8; ++y)
            for (int x = -5; x <= 5; ++x)
                inked += scene->picture.at(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y).r > 100;
        return inked;
    };
    ASSERT_GT(inkAround(), 10);
    middle->setVisible(false);
    ASSERT_TRUE(frame());
    EXPECT_EQ(inkAround(), 0);
    middle->setVisible(true);
    ASSERT_TRUE(frame());
    EXPECT_GT(inkAround(), 10);
}

// A letter handed out before the label swaps its atlas (a new size, an
// outline or glow, or the shrink-to-fit re-layout) must never write through
// the atlas the label let go: until the next layout it drives no quad, and
// after it the letter drives its quad of the new atlas.
TEST_F(LabelTest, LettersOutliveAtlasSwapsAndDriveTheirQuadOfTheNewAtlas) {
    struct Case {
        const char* name;
        std::function<void(Label*)> prepare; // before the first frame
        std::function<void(Label*)> swap; // swaps the atlas, no layout
    } cases[] = {
        {"a new size", nullptr,
         [](Label* l) {
             TTFConfig config = l->getTTFConfig();
             config.fontSize = 31;
             ASSERT_TRUE(l->setTTFConfig(config));
         }},
        {"an outline", nullptr, [](Label* l) { l->enableOutline(Color4B(255, 0, 0, 255), 2); }},
        {"a glow", nullptr, [](Label* l) { l->enableGlow(Color4B(0, 255, 0, 255)); }},
        {"the outline taken off", [](Label* l) { l->enableOutline(Color4B(255, 0, 0, 255), 2); },
         [](Label* l) { l->disableEffect(LabelEffect::OUTLINE); }},
        {"shrink-to-fit in a larger box",
         [](Label* l) {
             l->enableWrap(false);
             l->setOverflow(Label::Overflow::SHRINK);
             l->setDimensions(20, 40);
         },
         [](Label* l) { l->setDimensions(400, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF("abc", kRoboto, 20);
        ASSERT_NE(label, nullptr);
        place(label, 200, 300);
        if (c.prepare)
            c.prepare(label);
        Sprite* letter = label->getLetter(0);
        ASSERT_NE(letter, nullptr);
        ASSERT_TRUE(frame());
        FontAtlas* before = label->getFontAtlas();
        c.swap(label);
        ASSERT_NE(label->getFontAtlas(), before) << "the case did not swap the atlas";

        // Nothing but the label's own batches may be written through.
        auto atlasIsTheLabels = [label](const Sprite* s) {
            for (SpriteBatchNode* batch : label->getBatchNodes())
                if (batch->getTextureAtlas() == s->getTextureAtlas())
                    return true;
            return false;
        };
        EXPECT_TRUE(letter->getTextureAtlas() == nullptr || atlasIsTheLabels(letter))
            << "the letter still points at a released atlas";
        label->setOpacity(128);
        label->setColor(Color3B(255, 255, 0));
        letter->setVisible(false);
        letter->setVisible(true);

        ASSERT_TRUE(frame());
        ASSERT_EQ(label->getLetter(0), letter) << "the letter handed out stays";
        ASSERT_NE(letter->getTextureAtlas(), nullptr) << "the layout attached the letter again";
        EXPECT_TRUE(atlasIsTheLabels(letter));

        // The letter hides and shows its quad of the new atlas, and only it.
        Sprite* second = label->getLetter(1);
        ASSERT_NE(second, nullptr);
        auto inkAt = [&](Sprite* s) {
            const Vec2 centre = label->convertToWorldSpace(s->getPosition());
            int inked = 0;
            for (int y = -5; y <= 5; ++y)
                for (int x = -3; x <= 3; ++x) {
                    const Rgba p = scene->picture.at(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y);
                    inked += p.r + p.g + p.b > 60;
                }
            return inked;
        };
        ASSERT_TRUE(frame());
        ASSERT_GT(inkAt(letter), 3);
        const int secondInk = inkAt(second);
        ASSERT_GT(secondInk, 3);
        letter->setVisible(false);
        ASSERT_TRUE(frame());
        EXPECT_EQ(inkAt(letter), 0) << "the hidden letter is still drawn";
        EXPECT_EQ(inkAt(second), secondInk) << "hiding letter 0 changed letter 1";
        letter->setVisible(true);
        ASSERT_TRUE(frame());
        EXPECT_GT(inkAt(letter), 3);
        scene->removeChild(label, true);
    }
}

// A letter the box leaves out has no quad: its sprite must not write one,
// neither over a drawn letter's quad nor past the drawn ones. A letter the
// box cuts in part keeps the quad of the part drawn, and its sprite shows
// that part only. The atlases' quads are read back after every step.
TEST_F(LabelTest, ClampedLettersDriveNoQuad) {
    // The box: cut off sideways (clamped by the letter's centre), or lines
    // above or below its height (clipped, to no height or in part).
    struct Box {
        const char* text;
        int letters; // the letters that have a glyph, all drawn without the box
        Label::Overflow overflow;
        bool wrap;
        TextVAlignment vAlignment;
        float width, height;
        int slack; // how far past the box's right edge a drawn letter may reach
    };
    const Box sideways{"one two three four", 15, Label::Overflow::CLAMP, false, TextVAlignment::TOP, 60, 40, 10};
    // 24-point lines: the box holds the first line and 2 of the 16 rows of
    // the second line's "t" (or, from the bottom, the last line and the
    // lowest 2 rows of that "t").
    const Box below{"one\ntwo\nthree", 11, Label::Overflow::CLAMP, true, TextVAlignment::TOP, 200, 30, 0};
    const Box above{"one\ntwo\nthree", 11, Label::Overflow::CLAMP, true, TextVAlignment::BOTTOM, 200, 30, 0};
    Box unclamped = below;
    unclamped.overflow = Label::Overflow::NONE; // the height clips without CLAMP too

    struct Case {
        const char* name;
        Box box;
        int letter;
        bool partly; // the box cuts the letter in part, not away
        bool laidOutUnclampedFirst;
        bool letterBeforeClamping;
    } cases[] = {
        {"clamped from the start", sideways, 17, false, false, false},
        {"clamped after an unclamped layout", sideways, 17, false, true, false},
        {"letter handed out before clamping", sideways, 17, false, true, true},
        {"a line below the box", below, 12, false, false, false},
        {"a line below the box, letter handed out before", below, 12, false, true, true},
        {"a line below the box without clamping", unclamped, 12, false, false, false},
        {"a line above the box", above, 0, false, false, false},
        {"a line above the box, letter handed out before", above, 0, false, true, true},
        {"a letter cut by the bottom", below, 4, true, false, false},
        {"a letter cut by the bottom, handed out before", below, 4, true, true, true},
        {"a letter cut by the top", above, 4, true, false, false},
        {"a letter cut by the top, handed out before", above, 4, true, true, true},
    };
    auto readQuads = [](const Label* label) {
        std::vector<std::vector<V3F_C4B_T2F_Quad>> quads;
        for (SpriteBatchNode* batch : label->getBatchNodes()) {
            TextureAtlas* atlas = batch->getTextureAtlas();
            const V3F_C4B_T2F_Quad* q = atlas->getQuads();
            quads.emplace_back(q, q + atlas->getCapacity());
        }
        return quads;
    };
    auto sameCorner = [](const V3F_C4B_T2F& a, const V3F_C4B_T2F& b, bool colours) {
        return a.vertices == b.vertices && a.texCoords.u == b.texCoords.u && a.texCoords.v == b.texCoords.v &&
               (!colours || (a.colors.r == b.colors.r && a.colors.g == b.colors.g && a.colors.b == b.colors.b &&
                             a.colors.a == b.colors.a));
    };
    auto sameQuad = [&](const V3F_C4B_T2F_Quad& a, const V3F_C4B_T2F_Quad& b, bool colours) {
        return sameCorner(a.tl, b.tl, colours) && sameCorner(a.bl, b.bl, colours) && sameCorner(a.tr, b.tr, colours) &&
               sameCorner(a.br, b.br, colours);
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Box& box = c.box;
        Label* label = Label::createWithTTF(box.text, kRoboto, 20);
        ASSERT_NE(label, nullptr);
        place(label, 100, 300);
        label->setVerticalAlignment(box.vAlignment);
        Sprite* early = nullptr;
        if (c.laidOutUnclampedFirst) {
            ASSERT_TRUE(frame());
            EXPECT_EQ(quadCount(label), box.letters);
            if (c.letterBeforeClamping) {
                early = label->getLetter(c.letter);
                ASSERT_NE(early, nullptr);
            }
        }
        label->setOverflow(box.overflow);
        label->enableWrap(box.wrap);
        label->setDimensions(box.width, box.height);
        ASSERT_TRUE(frame());
        const int drawn = quadCount(label);
        ASSERT_GT(drawn, 2);
        ASSERT_LT(drawn, box.letters);
        const vltest::PixelBlock before = scene->picture;
        const auto quadsBefore = readQuads(label);
        const int right = 100 + static_cast<int>(box.width) + box.slack;
        const int top = 300 + static_cast<int>(box.height);
        auto inkOutsideTheBox = [&]() {
            const Rgba black{0, 0, 0, 255};
            return CountOff(scene->picture, 0, 0, 99, 719, black, 0, nullptr) +
                   CountOff(scene->picture, right + 1, 0, 1279, 719, black, 0, nullptr) +
                   CountOff(scene->picture, 100, 0, right, 299, black, 0, nullptr) +
                   CountOff(scene->picture, 100, top, right, 719, black, 0, nullptr);
        };
        EXPECT_EQ(inkOutsideTheBox(), 0) << "ink past the box";

        Sprite* letter = label->getLetter(c.letter);
        ASSERT_NE(letter, nullptr) << "a letter the box leaves out is still a letter";
        if (early) {
            EXPECT_EQ(letter, early);
        }
        // The letter's own quad, when the box drew part of it.
        int ownPage = -1, ownIndex = -1;
        if (c.partly) {
            ASSERT_NE(letter->getTextureAtlas(), nullptr) << "the part drawn has a quad";
            for (size_t page = 0; page < label->getBatchNodes().size(); ++page)
                if (label->getBatchNodes()[page]->getTextureAtlas() == letter->getTextureAtlas())
                    ownPage = static_cast<int>(page);
            ASSERT_GE(ownPage, 0) << "the letter's atlas is not one of the label's";
            ownIndex = static_cast<int>(letter->getAtlasIndex());
            ASSERT_LT(ownIndex, drawn);
        } else {
            EXPECT_EQ(letter->getTextureAtlas(), nullptr) << "a letter the box leaves out drives no quad";
        }

        // The letter's own steps first, then the label's colour and opacity,
        // which recolour every quad (and only recolour them).
        const Vec2 at = letter->getPosition();
        struct Step {
            const char* name;
            std::function<void()> apply;
            bool movesLetter;
            bool recolours;
        } steps[] = {
            {"letter opacity", [&] { letter->setOpacity(200); }, false, false},
            {"letter colour", [&] { letter->setColor(Color3B(255, 255, 0)); }, false, false},
            {"letter hidden", [&] { letter->setVisible(false); }, false, false},
            {"letter shown", [&] { letter->setVisible(true); }, false, false},
            {"letter moved", [&] { letter->setPosition(at + Vec2(1, 0)); }, true, false},
            {"letter moved back", [&] { letter->setPosition(at); }, false, false},
            {"label opacity", [&] { label->setOpacity(128); }, false, true},
            {"label colour", [&] { label->setColor(Color3B(0, 255, 255)); }, false, true},
        };
        bool recoloured = false;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.apply();
            recoloured = recoloured || step.recolours;
            ASSERT_TRUE(frame());
            ASSERT_EQ(quadCount(label), drawn) << "the letter added a quad";
            const auto quads = readQuads(label);
            ASSERT_EQ(quads.size(), quadsBefore.size());
            for (size_t page = 0; page < quads.size(); ++page) {
                const size_t n = std::min(quads[page].size(), quadsBefore[page].size());
                int changed = 0, first = -1;
                for (size_t i = 0; i < n; ++i) {
                    const bool own = static_cast<int>(page) == ownPage && static_cast<int>(i) == ownIndex;
                    if (own && step.movesLetter)
                        continue;
                    // Only a drawn quad may take the label's colours; the
                    // letter's own quad may take its colour, never a new place.
                    const bool colours = !own && (!recoloured || static_cast<int>(i) >= drawn);
                    if (!sameQuad(quads[page][i], quadsBefore[page][i], colours)) {
                        ++changed;
                        if (first < 0)
                            first = static_cast<int>(i);
                    }
                }
                EXPECT_EQ(changed, 0) << "quads written on page " << page << ", the first at " << first
                                      << "; the letter's own is " << ownIndex << " of " << drawn;
            }
            EXPECT_EQ(inkOutsideTheBox(), 0) << "the letter drew past the box";
            if (!c.partly && !recoloured) {
                int changedPixels = 0;
                for (int y = 0; y < 720; ++y)
                    for (int x = 0; x < 1280; ++x)
                        changedPixels += scene->picture.at(x, y).r != before.at(x, y).r;
                EXPECT_EQ(changedPixels, 0) << "the letter the box left out changed the picture";
            }
        }
        scene->removeChild(label, true);
    }
}

TEST_F(LabelTest, WrappingClampingAndAlignmentFollowTheDimensions) {
    Label* label = Label::createWithTTF("one two three four", kRoboto, 20);
    ASSERT_NE(label, nullptr);
    const float oneLine = label->getContentSize().height;
    ASSERT_GT(oneLine, 0);
    EXPECT_EQ(label->getStringNumLines(), 1);

    // Word wrap at a width that holds two words of a monospaced font.
    label->setDimensions(110, 0);
    EXPECT_EQ(label->getStringNumLines(), 3) << "one two / three / four";
    EXPECT_FLOAT_EQ(label->getContentSize().width, 110);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * oneLine);

    // Right and centre alignment move each line by what it lacks.
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::TOP);
    label->getContentSize();
    const LabelLayoutResult& layout = label->getLayout();
    ASSERT_EQ(layout.linesOffsetX.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(layout.linesOffsetX[i], 110 - layout.linesWidth[i]) << "line " << i;
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::TOP);
    label->getContentSize();
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(label->getLayout().linesOffsetX[i], (110 - label->getLayout().linesWidth[i]) / 2);

    // Resize-height keeps the height 0 and wrapping on.
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    label->setDimensions(110, 500);
    EXPECT_FLOAT_EQ(label->getDimensions().height, 0);
    label->enableWrap(false);
    EXPECT_TRUE(label->isWrapEnabled());

    // Clamp: without wrapping, the letters whose centre is past the width
    // are not drawn.
    label->setOverflow(Label::Overflow::CLAMP);
    label->enableWrap(false);
    label->setDimensions(60, oneLine);
    label->getContentSize();
    int expected = 0;
    FontLetterDefinition def;
    const LabelLayoutResult& clamped = label->getLayout();
    for (int i = 0; i < clamped.lengthOfString; ++i) {
        const LabelLetterInfo& info = clamped.lettersInfo[i];
        if (!info.valid || !label->getFontAtlas()->getLetterDefinitionForChar(info.utf32Char, def) || def.width <= 0)
            continue;
        const float px = info.positionX + def.width / 2 + clamped.linesOffsetX[info.lineIndex];
        expected += px >= 0 && px <= 60;
    }
    EXPECT_EQ(quadCount(label), expected);
    EXPECT_LT(expected, 15);
    EXPECT_GT(expected, 3);
}

TEST_F(LabelTest, TheHudLabelShrinksItsFontUntilTheTextFits) {
    // As the overlays make them: fixed box, wrapping off, centred both ways,
    // shrink to fit.
    Label* label = Label::createWithTTF("Connection lost, retrying", kRoboto, 40, Size(200, 40), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    place(label, 400, 400);
    ASSERT_TRUE(frame());
    save("label_shrunk");
    const float size = label->getTTFConfig().fontSize;
    EXPECT_LT(size, 40);
    EXPECT_GT(size, 5);
    EXPECT_EQ(label->getString(), "Connection lost, retrying");
    // Every letter drawn, none past the box.
    EXPECT_EQ(quadCount(label), 23);
    const LabelLayoutResult& layout = label->getLayout();
    FontLetterDefinition def;
    for (int i = 0; i < layout.lengthOfString; ++i) {
        const LabelLetterInfo& info = layout.lettersInfo[i];
        if (!info.valid || !label->getFontAtlas()->getLetterDefinitionForChar(info.utf32Char, def))
            continue;
        const float right = info.positionX + def.width + layout.linesOffsetX[info.lineIndex];
        EXPECT_LE(right, 200 + 2) << "letter " << i;
    }
    // Nothing drawn outside the box.
    EXPECT_EQ(CountOff(scene->picture, 200, 0, 399, 719, Rgba{0, 0, 0, 255}, 0, nullptr), 0);
    EXPECT_EQ(CountOff(scene->picture, 601, 0, 1279, 719, Rgba{0, 0, 0, 255}, 0, nullptr), 0);
}

TEST_F(LabelTest, FontsThatCannotBeReadGiveAnEmptyLabelOrNone) {
    EXPECT_EQ(Label::createWithTTF("x", "fonts/NoSuchFont.ttf", 20), nullptr);

    vltest::TempDir dir("badfont");
    const std::string bad = dir.WriteFile("bad.ttf", "this is not a font file at all");
    Label* label = Label::createWithTTF("shown?", bad, 20);
    ASSERT_NE(label, nullptr) << "an existing file that FreeType refuses gives an empty label";
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
}

} // namespace
