// Label effects drawn in the engine's window on Mesa under a private Xvfb,
// read back before the swap and compared with reference pictures that
// FreeType makes from Python (the outline program's blend of stroked borders
// and glyphs, shadows as shifted copies of the plain line, bold as the line
// over itself 0.9 pixels on); glow, italics, underline and strikethrough by
// their geometry. System-font labels draw through a text-texture source at
// the platform edge that paints boxes of the asked colour.

#include "kite/2d/DrawNode.h"
#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/FileUtilsLinux.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/TextTextureSource.h"
#include "kite/renderer/Texture2D.h"

#include "FontTestSupport.h"
#include "WindowSceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace kite2d;
using namespace windowscene;
using vltest::Rgba;

namespace {

// Relative to the resource directory. The engine resolves it by itself, while the Python helpers
// are given the full path kept in fontPath.
constexpr const char* kRoboto = "fonts/RobotoMono-Regular.ttf";

// Fixture for the effect tests. Its two helpers compare the window with reference pictures whose
// rows run from the top down, while the window's own rows run from the bottom up.
class LabelEffectsTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* files = dynamic_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        files->setResourceDirectory(fonttest::ResourcesDir());
        // Has to follow setResourceDirectory, since the relative name is looked up there.
        fontPath = FileUtils::getInstance()->fullPathForFilename(kRoboto);
    }
    void TearDown() override {
        WindowSceneTest::TearDown();
        // Counted after the base tear-down, as labels still in the scene would keep their atlases
        // cached.
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u) << "atlases left in the cache";
    }

    Label* place(Label* label, float x, float y) {
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }

    // Channel c (0 red, 1 green, 2 blue) of the window from (x, top) down.
    int at(int x, int yFromTop, int top, int c) const {
        // Turns a row counted down from top into a window row: with top 340, row 0 is 339 and row
        // 39 is 300.
        const int wy = top - 1 - yFromTop;
        // Pixels outside the window read as black, like the empty background, so a shifted
        // comparison may reach over the edge.
        if (x < 0 || x >= kWidth || wy < 0 || wy >= kHeight)
            return 0;
        const Rgba p = scene->picture.at(x, wy);
        return c == 0 ? p.r : c == 1 ? p.g : p.b;
    }

    // The largest difference between the window and an RGB reference of
    // w x h whose top-left is at (x, top), the best of shifts within 2
    // pixels; the shift found goes to dx, dy.
    int bestDifference(const std::vector<uint8_t>& rgb, int w, int h, int x, int top, int* dx = nullptr,
                       int* dy = nullptr) const {
        // Larger than any channel difference, so the first shift tried sets the result. With an
        // empty reference the loops compare nothing and the answer is 0, a perfect match, which is
        // why callers first assert that the reference is not empty.
        int best = 1 << 30;
        // Tries 25 shifts. A positive sy reads further down the window, and on a tie the shift
        // found first is kept.
        for (int sy = -2; sy <= 2; ++sy)
            for (int sx = -2; sx <= 2; ++sx) {
                int worst = 0;
                // A shift that is already as bad as the best one cannot win, so its remaining rows
                // are skipped; this saves time without changing the result.
                for (int y = 0; y < h && worst < best; ++y)
                    for (int px = 0; px < w; ++px)
                        for (int c = 0; c < 3; ++c)
                            worst = std::max(worst, std::abs(at(x + px + sx, y + sy, top, c) -
                                                             rgb[(static_cast<size_t>(y) * w + px) * 3 + c]));
                if (worst < best) {
                    best = worst;
                    if (dx)
                        *dx = sx;
                    if (dy)
                        *dy = sy;
                }
            }
        return best;
    }

    std::string fontPath;
};

// The reference helpers take code points, while labels take UTF-8; both are fed from the same
// literal.
std::u32string U32(const char* text) {
    std::u32string out;
    StringUtils::UTF8ToUTF32(text, out);
    return out;
}

TEST_F(LabelEffectsTest, OutlinesMatchFreeTypesStrokedBordersUnderTheGlyphs) {
    Label* label = Label::createWithTTF("Go Team", kRoboto, 30);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    // Compares the programs and not the states, because a label may have a state of its own around
    // a shared program.
    EXPECT_EQ(label->getGLProgramState()->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_OUTLINE)->getGLProgram());
    label->setTextColor(Color4B(255, 255, 0, 255));
    place(label, 100, 300);
    ASSERT_TRUE(frame());
    save("label_outline");

    int w = 0, h = 0;
    const std::vector<uint8_t> reference =
        fonttest::OutlinedLineWithPython(fontPath, 30, 2, "255,255,0,255", "255,0,0,255", U32("Go Team"), w, h);
    ASSERT_FALSE(reference.empty());
    // The text hangs from the top of the content box, which is found from the label's bottom at y
    // 300 plus its height.
    const int top = 300 + static_cast<int>(label->getContentSize().height);
    EXPECT_EQ(static_cast<int>(label->getContentSize().height), h) << "the line grows by the outline on both sides";
    int dx = 0, dy = 0;
    EXPECT_LE(bestDifference(reference, w, h, 100, top, &dx, &dy), 4) << "shift " << dx << "," << dy;
    // The search allows 2 pixels each way, but a match that needs more than one pixel in total
    // counts as misplaced.
    EXPECT_LE(std::abs(dx) + std::abs(dy), 1);

    // Off again: plain glyphs in an A8 atlas.
    label->disableEffect(LabelEffect::OUTLINE);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    ASSERT_TRUE(frame());
    // Counts pixels strong in red and weak in green. The yellow text has as much green as red,
    // even where its edges fade, so only outline red is counted. The area still uses the outlined
    // label's size and so covers where the border was.
    int reds = 0;
    for (int y = 290; y < top + 5; ++y)
        for (int x = 95; x < 100 + w; ++x) {
            const Rgba p = scene->picture.at(x, y);
            reds += p.r > 100 && p.g < 50;
        }
    EXPECT_EQ(reds, 0) << "no outline left";
    // A zero size on a label without outline changes nothing.
    label->enableOutline(Color4B::BLUE, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelEffectsTest, ShadowsAndBoldAreTheLineDrawnAgainOffset) {
    struct Case {
        const char* name;
        bool bold;
    } cases[] = {{"shadow", false}, {"bold", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF("Kite 42", kRoboto, 28);
        ASSERT_NE(label, nullptr);
        if (c.bold) {
            label->enableBold();
            label->enableBold(); // once only
            // Two calls must still give 1; a second one that added up would give 2.
            EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 1);
        } else {
            label->enableShadow(Color4B(0, 0, 255, 255), Size(4, -3));
        }
        // True for bold as well, since bold is drawn through the shadow pass, as a copy of the
        // line in its own colour.
        EXPECT_TRUE(label->isShadowEnabled());
        place(label, 200, 400);
        ASSERT_TRUE(frame());
        save(std::string("label_") + c.name);

        int w = 0, h = 0;
        // The last argument spreads the reference's letters by the same extra pixel that bold adds
        // as kerning.
        const std::vector<uint8_t> line = fonttest::LineWithPython(fontPath, 28, U32("Kite 42"), w, h, c.bold ? 1 : 0);
        ASSERT_FALSE(line.empty());
        // The reference: the shadow's copy (blue, 4 right and 3 down; or
        // white, 0.9 right and sampled between pixels), then the line in white.
        const int pad = 5;
        // The reference is larger than the line so that the shadow, up to 4 pixels right and 3
        // down, is not cut off.
        const int rw = w + pad, rh = h + pad;
        std::vector<uint8_t> reference(static_cast<size_t>(rw) * rh * 3, 0);
        // Coverage of the line at a fractional column, blended from the two columns around it. For
        // bold at x = 10 the column is 9.1, so the result is 0.9 of column 9 and 0.1 of column 10.
        auto cov = [&](float x, int y) -> float {
            // Rounds down and not towards zero: at x = 0 bold asks for column -0.9, which lies
            // between -1 and 0, and a plain cast would give 0 and a negative weight.
            const int x0 = static_cast<int>(std::floor(x));
            const float f = x - x0;
            // Columns and rows outside the line have no ink, so the padding and the shifted
            // lookups need no checks of their own.
            auto px = [&](int xi) { return xi < 0 || xi >= w || y < 0 || y >= h ? 0.0f : line[y * w + xi] / 255.0f; };
            return px(x0) * (1 - f) + px(x0 + 1) * f;
        };
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                // Reference rows count downwards, so the shadow's height of -3 becomes a lookup 3
                // rows further up, at y - 3.
                const float shadow = c.bold ? cov(x - 0.9f, y) : cov(static_cast<float>(x - 4), y - 3);
                const float text = cov(static_cast<float>(x), y);
                const float shadowRgb[3] = {c.bold ? 1.0f : 0.0f, c.bold ? 1.0f : 0.0f, 1.0f};
                for (int k = 0; k < 3; ++k) {
                    // White text over the shadow over black. Where the text covers half a pixel
                    // and the blue shadow all of it, red comes to 0.5 and blue to 0.5 + 0.5 = 1.
                    const float v = 1.0f * text + shadowRgb[k] * shadow * (1 - text);
                    reference[(static_cast<size_t>(y) * rw + x) * 3 + k] = static_cast<uint8_t>(std::lround(v * 255));
                }
            }
        const int top = 400 + static_cast<int>(label->getContentSize().height);
        int dx = 0, dy = 0;
        // Bold gets the wider tolerance because its copy is sampled between pixels, where small
        // differences in filtering show.
        EXPECT_LE(bestDifference(reference, rw, rh, 200, top, &dx, &dy), c.bold ? 12 : 4)
            << "shift " << dx << "," << dy;
        EXPECT_LE(std::abs(dx) + std::abs(dy), 1);

        label->disableEffect(c.bold ? LabelEffect::BOLD : LabelEffect::SHADOW);
        EXPECT_FALSE(label->isShadowEnabled());
        EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 0);
        // The second case draws at the same place, so this label must not be left underneath.
        scene->removeChild(label, true);
    }
}

TEST_F(LabelEffectsTest, GlowUsesDistanceFieldsWithTheGlowAroundTheText) {
    Label* label = Label::createWithTTF("HI", kRoboto, 48);
    ASSERT_NE(label, nullptr);
    label->enableGlow(Color4B(0, 255, 0, 255));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    // The glow needs glyphs stored as distance fields, so enabling it also changes the font
    // configuration.
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(
        label->getGLProgramState()->getGLProgram(),
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW)->getGLProgram());
    place(label, 300, 300);
    ASSERT_TRUE(frame());
    save("label_glow");

    // Against the plain glyphs: inside them the text colour, just outside a
    // green glow, far away nothing.
    int w = 0, h = 0;
    const std::vector<uint8_t> line = fonttest::LineWithPython(fontPath, 48, U32("HI"), w, h);
    ASSERT_FALSE(line.empty());
    const int top = 300 + static_cast<int>(label->getContentSize().height);
    // Counts full coverage only, and anything outside the line is not covered, so the neighbour
    // tests below need no bounds checks.
    auto covered = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && line[y * w + x] == 255; };
    // Distance to the nearest inked pixel, taken as the larger of the column and row differences.
    // The search reaches 6 pixels each way and gives 99 when it finds nothing, so a result above 6
    // means no ink within reach.
    auto distanceToInk = [&](int x, int y) {
        int best = 99;
        for (int yy = std::max(0, y - 6); yy < std::min(h, y + 7); ++yy)
            for (int xx = std::max(0, x - 6); xx < std::min(w, x + 7); ++xx)
                if (line[yy * w + xx] > 0)
                    best = std::min(best, std::max(std::abs(xx - x), std::abs(yy - y)));
        return best;
    };
    int white = 0, insides = 0, glowing = 0, near = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = at(300 + x, y, top, 0), g = at(300 + x, y, top, 1);
            // A pixel counts as inside only if its four neighbours are fully covered too, which
            // keeps softened glyph edges out of the tally.
            if (covered(x - 1, y) && covered(x + 1, y) && covered(x, y - 1) && covered(x, y + 1) && covered(x, y)) {
                ++insides;
                white += r > 200 && g > 200;
            }
            // Two pixels out is clear of the glyph's own edge but still within the glow. More
            // green than red tells the glow from a trace of white text.
            if (distanceToInk(x, y) == 2) {
                ++near;
                glowing += g > 20 && g > r + 10;
            }
            if (distanceToInk(x, y) > 6) {
                EXPECT_LT(g, 8) << "far from the text at " << x << "," << y;
            }
        }
    EXPECT_GT(insides, 50);
    // Nine tenths is enough, as distance fields may round off corners and thin places that
    // FreeType fills.
    EXPECT_GT(white, insides * 9 / 10) << "the text colour inside the glyphs";
    EXPECT_GT(near, 20);
    EXPECT_GT(glowing, near / 2) << "the glow just outside them";

    label->disableEffect(LabelEffect::GLOW);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    // Turning the glow off does not bring back the plain glyph program: the label goes on with
    // distance fields, without the glow.
    EXPECT_EQ(label->getGLProgramState()->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL)
                  ->getGLProgram());
}

TEST_F(LabelEffectsTest, ItalicsLeanTheLettersAndDisableAllPutsThemBack) {
    Label* label = place(Label::createWithTTF("l", kRoboto, 60), 400, 200);
    ASSERT_NE(label, nullptr);
    // The mean column of one window row, weighted by brightness, so the stem's position is known
    // to a fraction of a pixel. A row without ink gives -1.
    auto stemCentre = [&](int wy) {
        long sum = 0, mass = 0;
        for (int x = 350; x < 500; ++x) {
            const int v = scene->picture.at(x, wy).r;
            sum += static_cast<long>(v) * x;
            mass += v;
        }
        return mass > 0 ? static_cast<double>(sum) / mass : -1.0;
    };
    ASSERT_TRUE(frame());
    const float height = label->getContentSize().height;
    // Two heights on the stem. They are fixed before the slant is applied, so all three
    // measurements use the same rows.
    const int low = 200 + static_cast<int>(height * 0.35f), high = 200 + static_cast<int>(height * 0.75f);
    // The upright letter's own difference between the two rows is subtracted later, so the shape
    // of the glyph does not count as slant.
    const double uprightLean = stemCentre(high) - stemCentre(low);
    label->enableItalics();
    ASSERT_TRUE(frame());
    save("label_italics");
    const double lean = stemCentre(high) - stemCentre(low);
    // The stem's top moves sideways by its height times tan 12 degrees.
    EXPECT_NEAR(std::abs(lean - uprightLean), (high - low) * std::tan(12 * M_PI / 180), 1.5)
        << "upright " << uprightLean << ", italic " << lean;
    // Without an argument every effect is switched off, and the lean must return to the first
    // measurement much more closely than the slant was tested.
    label->disableEffect();
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 0);
    ASSERT_TRUE(frame());
    EXPECT_NEAR(stemCentre(high) - stemCentre(low), uprightLean, 0.2);
}

TEST_F(LabelEffectsTest, UnderlinesSitUnderEachLineAndStrikethroughsHalfALineHigher) {
    Label* label = Label::createWithTTF("ab\nabcd", kRoboto, 24);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(0, 255, 255));
    label->enableUnderline();
    place(label, 100, 100);
    ASSERT_TRUE(frame());
    save("label_underline");
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    const LabelLayoutResult& layout = label->getLayout();
    ASSERT_EQ(layout.numberOfLines, 2);
    // Height of one line, as the text has two. A drawn line is a sixth of it thick.
    const float h = layout.textDesiredHeight / 2;
    const float thickness = h / 6;
    for (bool strike : {false, true}) {
        SCOPED_TRACE(strike ? "strikethrough" : "underline");
        for (int i = 0; i < 2; ++i) {
            const float y = 100 + (1 - i) * h + (strike ? h / 2 : 0);
            const int x0 = 100 + static_cast<int>(std::ceil(layout.linesOffsetX[i]));
            // GL lines leave their last pixel out.
            const int x1 = 100 + static_cast<int>(layout.linesOffsetX[i] + layout.linesWidth[i]) - 2;
            // The line's middle row is the displayed colour all along.
            EXPECT_EQ(CountOff(scene->picture, x0, static_cast<int>(y), x1, static_cast<int>(y), Rgba{0, 255, 255, 255},
                               2, nullptr),
                      0)
                << "line " << i << " at y " << y;
            // Nothing beyond its thickness where no glyph is: just right of
            // the line.
            const int beyond = x1 + 3;
            // x1 stops 2 pixels short of the line's end, so this column is just past it. Green is
            // read because the line's cyan has no red.
            EXPECT_EQ(scene->picture.at(beyond, static_cast<int>(y)).g, 0) << "line " << i << " too long";
        }
        EXPECT_GT(thickness, 1.5f);
        // Switches the label over for the second pass of the loop; the frame that follows draws
        // what that pass checks.
        label->enableStrikethrough();
        ASSERT_TRUE(frame());
    }
    label->disableEffect(LabelEffect::STRIKETHROUGH);
    // The node is gone although the underline was enabled first, so disabling the strikethrough
    // leaves no underline behind.
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_FALSE(label->isStrikethrough());
}

// Paints each text as a box of the definition's fill colour, 10 pixels a
// character wide and the font size tall, and keeps the definitions asked.
class BoxTextSource : public TextTextureSource {
public:
    Data getTextureDataForText(const char* text, const FontDefinition& definition, int /*align*/, int& width,
                               int& height, bool& premultiplied) override {
        // Noted before the size check, so requests answered with empty data are recorded as well.
        definitions.push_back(definition);
        texts.push_back(text);
        // The width counts bytes, which equals characters for the ASCII text used here: "abc" at
        // size 20 gives a box of 30 x 20.
        width = 10 * static_cast<int>(std::string(text).size());
        height = definition._fontSize;
        premultiplied = false;
        // An empty string has no width, so it gets empty data and no pixels.
        if (width <= 0 || height <= 0)
            return Data();
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = definition._fontFillColor.r;
            pixels[i + 1] = definition._fontFillColor.g;
            pixels[i + 2] = definition._fontFillColor.b;
            pixels[i + 3] = definition._fontAlpha;
        }
        Data data;
        data.copy(pixels.data(), static_cast<ssize_t>(pixels.size()));
        return data;
    }
    std::vector<FontDefinition> definitions;
    std::vector<std::string> texts;
};

TEST_F(LabelEffectsTest, SystemFontLabelsShowTheTextTextureAndItsShadowSprite) {
    BoxTextSource source;
    setTextTextureSource(&source);
    // Unregisters the source on every way out, including a failed ASSERT. It is declared after
    // source and so destroyed before it, which keeps the engine from holding a pointer to a dead
    // object.
    struct Restore {
        ~Restore() { setTextTextureSource(nullptr); }
    } restore;

    Label* label = Label::createWithSystemFont("abc", "Sans", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    label->setTextColor(Color4B(255, 0, 0, 255));
    place(label, 500, 500);
    ASSERT_TRUE(frame());
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 30);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 20);
    ASSERT_FALSE(source.definitions.empty());
    // Refers into the source's vector, which may move when another text is asked for, so it is
    // used only before the shadow is enabled.
    const FontDefinition& asked = source.definitions.back();
    EXPECT_EQ(asked._fontName, "Sans");
    EXPECT_EQ(asked._fontSize, 20);
    EXPECT_EQ(asked._fontFillColor, Color3B(255, 0, 0));
    EXPECT_FALSE(asked._stroke._strokeEnabled) << "system-font text is drawn without stroke";
    EXPECT_EQ(CountOff(scene->picture, 501, 501, 528, 518, Rgba{255, 0, 0, 255}, 2, nullptr), 0);
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getLetter(0), nullptr) << "no letters in a system-font label";

    // A shadow of another colour is its own texture under the text.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(5, -5));
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    ASSERT_TRUE(frame());
    // The text box covers columns 500 to 529 and the shadow's 505 to 534, in rows 495 to 514. This
    // strip is the part of the shadow to the right of the text.
    EXPECT_EQ(CountOff(scene->picture, 531, 496, 534, 513, Rgba{0, 0, 255, 255}, 2, nullptr), 0) << "shadow strip";
    EXPECT_EQ(CountOff(scene->picture, 501, 501, 528, 518, Rgba{255, 0, 0, 255}, 2, nullptr), 0) << "text on top";

    // A shadow in the text's own colour shares the text's texture.
    label->enableShadow(Color4B(255, 0, 0, 255), Size(5, -5));
    ASSERT_TRUE(frame());
    ASSERT_NE(label->getShadowSprite(), nullptr);
    // Same colour means same pixels, so no second texture is made; before, the blue shadow needed
    // its own.
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());

    // Underlined: one line as wide as the text, a sixth of its height.
    label->enableUnderline();
    ASSERT_TRUE(frame());
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    // Two vertices make one line, so the count shows that a single line is drawn.
    EXPECT_EQ(label->getUnderlineNode()->getLineVertexCount(), 2) << "one line";
    // The line is white although the text is red: it follows the label's node colour, which this
    // test leaves alone, and not the text colour.
    EXPECT_EQ(CountOff(scene->picture, 502, 500, 527, 500, Rgba{255, 255, 255, 255}, 2, nullptr), 0)
        << "under the text in the node's colour";

    // The definition a label gives comes back from it.
    FontDefinition definition;
    // The values differ from those set so far, so reading them back cannot succeed on what the
    // label held before.
    definition._fontName = "Serif";
    definition._fontSize = 16;
    definition._fontFillColor = Color3B(1, 2, 3);
    definition._fontAlpha = 200;
    definition._dimensions = Size(120, 40);
    definition._alignment = TextHAlignment::RIGHT;
    label->setFontDefinition(definition);
    const FontDefinition back = label->getFontDefinition();
    EXPECT_EQ(back._fontName, "Serif");
    EXPECT_EQ(back._fontSize, 16);
    EXPECT_EQ(back._fontFillColor, Color3B(1, 2, 3));
    EXPECT_EQ(back._fontAlpha, 200);
    EXPECT_FLOAT_EQ(back._dimensions.width, 120);
    EXPECT_EQ(back._alignment, TextHAlignment::RIGHT);
}

} // namespace
