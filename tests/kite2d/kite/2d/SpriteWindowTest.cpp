// Sprites, nine-slice sprites, batch nodes and colour layers drawn through
// the Director's real frame into the engine's 1280 x 720 window on Mesa
// under a private Xvfb, read back just before the swap. The oracles are the
// pictures the tests upload (mirrored and turned in software for flipped and
// rotated frames) and the layer formulas.

#include "kite/2d/LayerColor.h"
#include "kite/2d/LayerGradient.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteBatchNode.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

#include "SceneTestSupport.h"
#include "WindowSceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kite2d;
using namespace windowscene;
using scenetest::Owned;
using scenetest::retained;
using vltest::Rgba;

namespace {

// Besides filling textures, kBlack is what the tests expect at pixels no sprite or layer covers,
// so a sprite drawn too large shows up as a colour just outside its bounds.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// w x h RGBA bytes, first row at the top, colour(x, y) with y from the top.
std::vector<uint8_t> picture(int w, int h, const std::function<Rgba(int, int)>& colour) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x, y);
            // Rows are stored one after the other without padding, four bytes a pixel: with w =
            // 16, pixel (3, 2) starts at byte (2 * 16 + 3) * 4 = 140.
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return bytes;
}

// Reads back what picture() stored, with the same offset formula. w must be the width the bytes
// were built with, and nothing checks x and y, so callers keep them inside the picture.
Rgba pixelOf(const std::vector<uint8_t>& bytes, int w, int x, int y) {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class SpriteWindowTest : public WindowSceneTest {};

// Replaces the whole texture before each frame and compares every window pixel with the bytes just
// uploaded. A frame that still showed the previous picture, or was shifted by one pixel, would
// fail, because the number of the frame goes into red and blue and the ramps change from pixel to
// pixel.
TEST_F(SpriteWindowTest, AWindowSizedTextureRefreshedEveryFrameShowsEachPictureExactly) {
    // Every frame a different picture: red and green ramps across and down,
    // blue the frame number.
    auto frameBytes = [](int n) {
        // The casts wrap modulo 256 on purpose of the ramps: in frame 1, column 37 has red 37 * 7
        // + 1 = 260, stored as 4. Neighbouring columns still differ by 7 and neighbouring rows by
        // 3, modulo 256.
        return picture(kWidth, kHeight, [n](int x, int y) {
            return Rgba{static_cast<uint8_t>(x * 7 + n), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(40 * n),
                        255};
        });
    };
    std::vector<uint8_t> bytes = frameBytes(0);
    // The qualifier is needed: the new variable already hides the inherited texture() function
    // inside its own initialiser.
    Texture2D* texture = this->texture(kWidth, kHeight, bytes);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    // The anchor is left at its default, so the middle of the sprite goes to (640, 360) and the
    // picture covers the window one texel to a pixel, which the comparison below relies on.
    sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(sprite);

    // Counting starts at 1 because the texture was created with picture 0. That picture is never
    // drawn, so even the first comparison needs the update to have reached the texture.
    for (int n = 1; n <= 3; ++n) {
        bytes = frameBytes(n);
        // The same buffer is uploaded here and used as the expected picture below, so it must not
        // change between the two.
        ASSERT_TRUE(texture->updateWithData(bytes.data(), 0, 0, kWidth, kHeight));
        ASSERT_TRUE(frame()) << "frame " << n << " was not drawn";
        save("refreshed_" + std::to_string(n));
        // Mismatches are counted and the first one is described, so a badly wrong frame gives one
        // message rather than up to 921,600.
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The picture's first row is the window's top row.
                const Rgba expected = pixelOf(bytes, kWidth, x, kHeight - 1 - y);
                // The captured picture counts rows from the bottom: y = 0 is compared with stored
                // row 719.
                const Rgba seen = scene->picture.at(x, y);
                // The increment runs just for pixels that differ, since && stops early otherwise;
                // the text is set when the count was still 0, so it keeps the first mismatch.
                if (seen != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + vltest::ToString(seen) +
                            ", expected " + vltest::ToString(expected);
            }
        EXPECT_EQ(wrong, 0) << "frame " << n << ", first wrong pixel " << first;
    }
}

// A 16 x 8 picture in quadrants (top-left red, top-right green, bottom-left
// blue, bottom-right white) with a 2-pixel black mark in the top-left
// corner, so every mirror and turn shows.
Rgba quadrants(int x, int y) {
    // Tested before the quadrants because the mark lies inside the red one and has to win there.
    if (x < 2 && y < 2)
        return kBlack;
    static const Rgba colours[4] = {kRed, kGreen, kBlue, kWhite};
    // The lower half adds 2 and the right half adds 1: (3, 5) gives index 2, blue, and (12, 1)
    // gives index 1, green.
    return colours[(y >= 4) * 2 + (x >= 8)];
}

// One sprite to draw. rotated selects the turned texture, the flips are set on the sprite
// whichever texture it uses, and name appears in failure messages.
struct SampleCase {
    const char* name;
    bool rotated, flipX, flipY;
};

// All cases are drawn side by side in a single frame and then checked one by one against the
// unturned picture, with the flips applied to the coordinates in software.
TEST_F(SpriteWindowTest, FlippedAndRotatedFramesSampleAsTheirPictureMirrored) {
    // A whole-number scale makes each texel cover a 4 x 4 block of window pixels, so the check can
    // find the texel by integer division.
    constexpr int W = 16, H = 8, kScale = 4;
    const std::vector<uint8_t> plain = picture(W, H, quadrants);
    // The same picture stored turned, as a packer stores a rotated frame: the
    // frame's bottom edge runs down the texture's left column, its left edge
    // along the top row from right to left (so texture pixel (tx, ty) is the
    // frame's pixel (ty, H - 1 - tx) counted from the top left).
    const std::vector<uint8_t> turned =
        picture(H, W, [&](int tx, int ty) { return pixelOf(plain, W, ty, H - 1 - tx); });
    Texture2D* plainTexture = texture(W, H, plain);
    // Width and height trade places, giving a texture 8 wide and 16 high. Its top-left pixel holds
    // the picture's (0, 7), which is blue, and its top-right pixel (7, 0) holds (0, 0), the black
    // mark.
    Texture2D* turnedTexture = texture(H, W, turned);
    ASSERT_TRUE(plainTexture && turnedTexture);
    // Nearest sampling is needed for the exact comparison: with linear filtering the enlarged
    // texels would blend into their neighbours along every colour border.
    plainTexture->setAliasTexParameters();
    turnedTexture->setAliasTexParameters();

    const SampleCase cases[] = {
        {"plain", false, false, false},
        {"flipped x", false, true, false},
        {"flipped y", false, false, true},
        {"flipped both", false, true, true},
        {"rotated", true, false, false},
        {"rotated, flipped x", true, true, false},
        {"rotated, flipped y", true, false, true},
    };
    // Both loops run to this count, so a case added to the array is drawn and checked without
    // further changes.
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < n; ++i) {
        const SampleCase& c = cases[i];
        // The rectangle is given in the unturned size, 16 x 8, although the texture is 8 x 16; the
        // last argument says that the frame is stored turned.
        Sprite* sprite = c.rotated ? Sprite::createWithTexture(turnedTexture, Rect(0, 0, W, H), true)
                                   : Sprite::createWithTexture(plainTexture);
        // With the anchor in the lower-left corner the position is the first pixel of the sprite,
        // which the check uses as (x0, y0).
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(kScale);
        // Each step is 16 * 4 + 10 = 74, so the sprites start at x = 20, 94, 168 and so on with 10
        // black pixels between them; the seventh ends before x = 528, well inside the window.
        sprite->setPosition(20.0f + i * (W * kScale + 10), 100.0f);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        scene->addChild(sprite);
    }
    ASSERT_TRUE(frame());
    save("flipped_rotated");

    for (int i = 0; i < n; ++i) {
        const SampleCase& c = cases[i];
        // Repeats the placement used when the sprites were created; the two expressions have to
        // change together.
        const int x0 = 20 + i * (W * kScale + 10), y0 = 100;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < H * kScale; ++y)
            for (int x = 0; x < W * kScale; ++x) {
                // Picture pixel shown at window pixel (x0 + x, y0 + y).
                int px = x / kScale, py = H - 1 - y / kScale;
                // Flips mirror the coordinate looked up, not the picture. At offset (5, 30) the
                // plain lookup is (1, 0), the black mark; flipped in x it becomes (14, 0), which
                // is green.
                if (c.flipX)
                    px = W - 1 - px;
                if (c.flipY)
                    py = H - 1 - py;
                // The lookup is always in the plain picture, for rotated cases too: turning the
                // stored frame must make no difference to what is seen.
                const Rgba expected = pixelOf(plain, W, px, py);
                const Rgba seen = scene->picture.at(x0 + x, y0 + y);
                if (seen != expected && wrong++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y) + ": " + vltest::ToString(seen) +
                            ", expected " + vltest::ToString(expected);
            }
        EXPECT_EQ(wrong, 0) << c.name << ": first wrong pixel at " << first;
    }
}

// Draws one texture as a stretched, a squeezed and a mirrored nine-slice sprite, then compares the
// window area of each cell with that cell's colour. As no two cells share a colour, a border that
// is scaled, swapped or shifted gives wrong pixels.
TEST_F(SpriteWindowTest, NineSliceBordersKeepTheirSizeAndTheCentreStretches) {
    // A 40 x 40 picture cut 10 / 20 / 10 each way, a colour per cell.
    const Rgba cell[9] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255}, {255, 255, 0, 255}, kWhite,
                          {0, 255, 255, 255}, {255, 0, 255, 255}, {128, 0, 0, 255}, {0, 128, 0, 255}};
    // Cell of picture pixel (x, y from the top), counted from the top left.
    auto cellAt = [](int x, int y) { return (y < 10 ? 0 : y < 30 ? 1 : 2) * 3 + (x < 10 ? 0 : x < 30 ? 1 : 2); };
    // Cells are numbered row by row: pixel (35, 12) is in row 1 and column 2, so it takes cell 5.
    Texture2D* texture = this->texture(40, 40, picture(40, 40, [&](int x, int y) { return cell[cellAt(x, y)]; }));
    texture->setAliasTexParameters();

    Sprite* wide = Sprite::createWithTexture(texture);
    // As fractions of the 40 x 40 texture this is the rectangle (10, 10, 20, 20), the same cut
    // that the small sprite below gives in points.
    wide->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    ASSERT_EQ(wide->getRenderMode(), Sprite::RenderMode::SLICE9);
    wide->setContentSize(Size(80, 40));
    // The borders keep 10 points each, so the centre stretches from 20 to 80 - 20 = 60 points
    // across, a factor of 3, and stays at 40 - 20 = 20 points down, a factor of 1.
    EXPECT_FLOAT_EQ(wide->getStretchFactor().x, 3.0f);
    EXPECT_FLOAT_EQ(wide->getStretchFactor().y, 1.0f);
    wide->setAnchorPoint(Vec2::ZERO);
    wide->setPosition(100, 100);
    scene->addChild(wide);

    Sprite* small = Sprite::createWithTexture(texture);
    small->setCenterRect(Rect(10, 10, 20, 20));
    small->setContentSize(Size(12, 12));
    small->setAnchorPoint(Vec2::ZERO);
    small->setPosition(300, 100);
    scene->addChild(small);

    Sprite* flipped = Sprite::createWithTexture(texture);
    flipped->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    flipped->setContentSize(Size(80, 40));
    flipped->setFlippedX(true);
    flipped->setAnchorPoint(Vec2::ZERO);
    flipped->setPosition(500, 100);
    scene->addChild(flipped);
    ASSERT_TRUE(frame());
    save("nine_slice");

    // Window columns and rows (from the bottom) of each cell.
    struct Span {
        int from, to;
    };
    // Offsets from the sprite's corner with both ends included: 10 columns of border, 60 of
    // centre, 10 of border.
    const Span wideColumns[3] = {{0, 9}, {10, 69}, {70, 79}};
    const Span rows[3] = {{30, 39}, {10, 29}, {0, 9}}; // picture rows from the top: top row of cells is highest
    for (int k = 0; k < 9; ++k) {
        const int row = k / 3, column = k % 3;
        Rgba first;
        const int off = CountOff(scene->picture, 100 + wideColumns[column].from, 100 + rows[row].from,
                                 100 + wideColumns[column].to, 100 + rows[row].to, cell[k], 0, &first);
        EXPECT_EQ(off, 0) << "80 x 40 sprite, cell " << k << ": first wrong pixel " << first << ", expected "
                          << cell[k];
        // Flipped: the left border's cells show at the right.
        const int mirrored = row * 3 + (2 - column);
        // The window area stays the same and the expected cell changes: for k = 3, row 1 and
        // column 0, the flipped sprite must show cell 5.
        const int flippedOff = CountOff(scene->picture, 500 + wideColumns[column].from, 100 + rows[row].from,
                                        500 + wideColumns[column].to, 100 + rows[row].to, cell[mirrored], 0, &first);
        EXPECT_EQ(flippedOff, 0) << "flipped sprite, cell " << mirrored << " at column " << column
                                 << ": first wrong pixel " << first;
    }
    // 12 x 12 is less than two 10-point borders: each border 6, no centre.
    const Span halves[2] = {{0, 5}, {6, 11}};
    // r counts from the bottom of the window while cells count from the top of the picture, so r =
    // 0 stands for the bottom corners, cells 6 and 8.
    const int corners[2][2] = {{6, 8}, {0, 2}}; // [bottom/top][left/right]
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) {
            Rgba first;
            const Rgba expected = cell[corners[r][col]];
            // The four 6 x 6 areas together fill the whole 12 x 12 sprite, so any trace of an edge
            // or centre cell would be counted as wrong.
            EXPECT_EQ(CountOff(scene->picture, 300 + halves[col].from, 100 + halves[r].from, 300 + halves[col].to,
                               100 + halves[r].to, expected, 0, &first),
                      0)
                << "12 x 12 sprite, corner cell " << corners[r][col] << ": first wrong pixel " << first;
        }
    // The sprite covers columns 300 to 311, which makes 312 the first one outside.
    EXPECT_EQ(scene->picture.at(312, 105), kBlack) << "nothing beyond 12 points";

    // A centre that takes up the whole texture leaves no borders, so the sprite has to fall back
    // to four vertices.
    wide->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(wide->getRenderMode(), Sprite::RenderMode::QUAD) << "the whole rectangle: a quad again";
    EXPECT_EQ(wide->getPolygonInfo().triangles.vertCount, 4);
}

// Follows the atlas of one batch through growth, a removal, a move and clearing. After each stage
// that changes the picture a frame is drawn, so the stored indexes and the quads on screen are
// both checked.
TEST_F(SpriteWindowTest, ABatchNodeDrawsItsSpritesInOneCommandAndGrowsItsAtlas) {
    Texture2D* texture = solid(4, 4, kGreen);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    // A requested capacity of 0 is replaced by the default of 29.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    scene->addChild(batch);
    std::vector<Sprite*> sprites;
    // One sprite more than the atlas can hold at first, which forces it to grow while it already
    // contains quads.
    for (int i = 0; i < 30; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ZERO);
        // Scaled by 2 the sprites are 8 points wide and 20 apart, so 12 black columns separate
        // them and an area belongs to one sprite only.
        sprite->setPosition(10.0f + 20 * i, 200.0f);
        sprite->setScale(2);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40) << "the 30th sprite grew the atlas from 29";
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
    // The sprites are added with the same z order, so their indexes follow the order of adding.
    EXPECT_EQ(sprites[29]->getAtlasIndex(), 29);
    EXPECT_EQ(sprites[0]->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
    // The mode must survive the request, and the frame below still expects sprite 0 to be a full
    // green square.
    sprites[0]->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprites[0]->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE) << "no slicing of a batched sprite";
    ASSERT_TRUE(frame());
    save("batch");
    for (int i = 0; i < 30; ++i) {
        Rgba first;
        EXPECT_EQ(CountOff(scene->picture, 10 + 20 * i, 200, 17 + 20 * i, 207, kGreen, 0, &first), 0)
            << "sprite " << i << ": " << first;
        EXPECT_EQ(scene->picture.at(18 + 20 * i, 204), kBlack) << "sprite " << i << " is 8 points wide";
    }

    // The batch held the sprite, so the pointer left in sprites[10] must not be used from here on;
    // the lines below touch entries 11, 12 and 29.
    batch->removeChild(sprites[10], true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 29);
    EXPECT_EQ(sprites[11]->getAtlasIndex(), 10) << "later sprites move down";
    EXPECT_EQ(sprites[29]->getAtlasIndex(), 28);
    // Sprite 12 moves from x = 250 to x = 210, above the place the removed sprite had. The three
    // pixels below are thus the removed sprite's old place, the new place of sprite 12 and its old
    // place.
    sprites[12]->setPosition(210, 250);
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene->picture.at(214, 204), kBlack) << "the removed sprite is gone";
    EXPECT_EQ(scene->picture.at(214, 254), kGreen) << "a moved sprite's quad follows it";
    EXPECT_EQ(scene->picture.at(254, 204), kBlack);

    // From here on none of the pointers in sprites may be followed.
    batch->removeAllChildren();
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(vltest::CountDifferent(scene->picture, kBlack, 0), 0u) << "an empty batch node draws nothing";
}

// Checks that the drawing order inside a batch comes from the z order through the tree and not
// from the order of adding.
TEST_F(SpriteWindowTest, ChildrenWithNegativeZTakeAtlasIndexesBeforeTheirParent) {
    Texture2D* texture = solid(4, 4, kWhite);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    Sprite* parent = Sprite::createWithTexture(texture);
    batch->addChild(parent);
    Sprite* behind = Sprite::createWithTexture(texture);
    Sprite* front = Sprite::createWithTexture(texture);
    // The front child is added before the one behind, so indexes handed out in order of adding
    // would not match those expected below.
    parent->addChild(front, 1);
    parent->addChild(behind, -1);
    EXPECT_EQ(batch->getDescendants().size(), 3u);
    // Indexes are read after a frame has been drawn; before it the test relies on nothing but the
    // number of descendants.
    ASSERT_TRUE(frame());
    EXPECT_EQ(behind->getAtlasIndex(), 0);
    EXPECT_EQ(parent->getAtlasIndex(), 1);
    EXPECT_EQ(front->getAtlasIndex(), 2);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{behind, parent, front}));
    // Numbering starts at 0 and the result is the next free index, 3 for three sprites.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch, 0), 3);
    EXPECT_EQ(batch->atlasIndexForChild(front, 1), 2);
}

// Samples single pixels of the gradient, where the colour is known from the height, and checks the
// plain layer over its whole area. Pixels just past the edges must be black, which pins the size
// of both layers.
TEST_F(SpriteWindowTest, AGradientLayerBlendsItsCornersAndAColourLayerFillsItsRectangle) {
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    gradient->setContentSize(Size(200, 100));
    gradient->setPosition(100, 400);
    scene->addChild(gradient);
    LayerColor* colour = LayerColor::create(Color4B(0, 255, 0, 255), 50, 30);
    colour->setPosition(400, 400);
    scene->addChild(colour);
    ASSERT_TRUE(frame());
    save("layers");

    // The top row is the start colour, the bottom row the end colour; the
    // middle halfway (Mesa interpolates the vertex colours).
    EXPECT_TRUE(vltest::Near(scene->picture.at(150, 499), kRed, 3)) << scene->picture.at(150, 499);
    EXPECT_TRUE(vltest::Near(scene->picture.at(150, 400), kBlue, 3)) << scene->picture.at(150, 400);
    // The centre of row 450 lies 50.5 rows up a layer of 100, so red is about 129 and blue about
    // 126, within the tolerance of 3.
    EXPECT_TRUE(vltest::Near(scene->picture.at(150, 450), Rgba{127, 0, 127, 255}, 3)) << scene->picture.at(150, 450);
    // The gradient covers rows 400 to 499, so row 500 is the first above it.
    EXPECT_EQ(scene->picture.at(150, 500), kBlack);
    Rgba first;
    EXPECT_EQ(CountOff(scene->picture, 400, 400, 449, 429, kGreen, 0, &first), 0) << first;
    EXPECT_EQ(scene->picture.at(450, 415), kBlack);
    EXPECT_EQ(scene->picture.at(425, 430), kBlack);
}

// Without a texture the colour set on the sprite must come out unchanged, as if it were multiplied
// by white.
TEST_F(SpriteWindowTest, ASpriteWithoutTextureDrawsWhiteInItsColour) {
    Sprite* sprite = Sprite::create();
    // There is no texture to take a size from, so the rectangle gives the sprite its 30 x 20
    // points.
    sprite->setTextureRect(Rect(0, 0, 30, 20));
    sprite->setColor(Color3B(255, 128, 0));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(600, 600);
    scene->addChild(sprite);
    ASSERT_TRUE(frame());
    Rgba first;
    // One step of tolerance leaves room for rounding of the middle green value, 128.
    EXPECT_EQ(CountOff(scene->picture, 600, 600, 629, 619, Rgba{255, 128, 0, 255}, 1, &first), 0) << first;
}

} // namespace
