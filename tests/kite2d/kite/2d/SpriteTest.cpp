// Sprites in the engine's window with real textures (uploaded through
// Texture2D, files through the texture cache from PNGs Pillow writes): the
// quad's texture and vertex coordinates for plain, flipped, rotated and
// trimmed frames, the texture-coordinate override, the white texture, sprite
// frames through the frame lookup, colours, blend functions, and the flip
// actions' seam.

#include "kite/2d/ActionInstant.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFlipping.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/2d/SpriteFrameLookup.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include "SceneTestSupport.h"
#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kite2d;
using scenetest::Owned;
using windowscene::CountOff;
using scenetest::RectIs;
using scenetest::retained;
using scenetest::SizeIs;
using scenetest::Vec2Is;

namespace {

::testing::AssertionResult UV(const V3F_C4B_T2F& vertex, float u, float v) {
    // The comparison is exact on purpose. The textures used with it have sides that are powers of
    // two, so quotients such as 38 / 64 are represented in a float without rounding.
    if (vertex.texCoords.u == u && vertex.texCoords.v == v)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texture coordinates (" << vertex.texCoords.u << ", " << vertex.texCoords.v
                                         << "), expected (" << u << ", " << v << ")";
}

::testing::AssertionResult At(const V3F_C4B_T2F& vertex, float x, float y) {
    // Also demands z = 0, so a vertex pushed out of the sprite's plane fails even where x and y
    // are right.
    if (vertex.vertices.x == x && vertex.vertices.y == y && vertex.vertices.z == 0.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "position (" << vertex.vertices.x << ", " << vertex.vertices.y << ", "
                                         << vertex.vertices.z << "), expected (" << x << ", " << y << ", 0)";
}

// Frames by name, for the sprite-frame lookup seam.
class NamedFrames : public SpriteFrameLookup {
public:
    // An unknown name gives null, which is what the sprite's setters and creators have to cope
    // with in the tests.
    SpriteFrame* spriteFrameByName(const std::string& name) override {
        auto it = frames.find(name);
        return it == frames.end() ? nullptr : it->second;
    }
    SpriteFrame* animationSpriteFrame(const std::string& animation, ptrdiff_t index) override {
        auto it = animations.find(animation);
        // The index is signed, so the negative case is refused before the cast to size_t, which
        // would turn -1 into a huge number. With two frames, 0 and 1 are valid and 7 gives null.
        if (it == animations.end() || index < 0 || index >= static_cast<ptrdiff_t>(it->second.size()))
            return nullptr;
        return it->second[static_cast<size_t>(index)];
    }
    // Both maps hold bare pointers and take no reference. The test that fills them must keep the
    // frames alive as long as the lookup is in use.
    std::map<std::string, SpriteFrame*> frames;
    std::map<std::string, std::vector<SpriteFrame*>> animations;
};

// Sprite tests on top of the window fixture. The tear-down undoes the two settings that tests
// change outside their own objects: the registered frame lookup and the content scale factor.
class SpriteTest : public windowscene::WindowSceneTest {
protected:
    void TearDown() override {
        // The lookup a test registers is a local variable of its body and is already destroyed
        // here, so the pointer to it has to be cleared before anything can ask it for a frame.
        setSpriteFrameLookup(nullptr);
        // Two tests raise the factor to 2. It is put back while the director is still in use,
        // before the base class tears down, so sizes and coordinates in later tests are not halved
        // or doubled.
        director->setContentScaleFactor(1.0f);
        WindowSceneTest::TearDown();
    }
};

TEST_F(SpriteTest, ATwoByTwoTextureGivesCoordinatesOfExactlyZeroAndOne) {
    // On a texture this small any inset from the edge would show clearly: half a texel would
    // already move a coordinate by 0.25. The corners must be exactly 0 and 1.
    Texture2D* texture = solid(2, 2, {10, 20, 30, 255});
    ASSERT_NE(texture, nullptr);
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture)));
    ASSERT_NE(sprite.get(), nullptr);
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_TRUE(SizeIs(sprite->getContentSize(), 2, 2));
    EXPECT_TRUE(Vec2Is(sprite->getAnchorPoint(), 0.5f, 0.5f));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    // Positions grow upwards while v grows downwards, so the top-left corner has v = 0 and the
    // bottom-left one has v = 1.
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    EXPECT_TRUE(UV(quad.tl, 0, 0));
    EXPECT_TRUE(UV(quad.tr, 1, 0));
    EXPECT_TRUE(UV(quad.bl, 0, 1));
    EXPECT_TRUE(UV(quad.br, 1, 1));
    EXPECT_TRUE(At(quad.bl, 0, 0));
    EXPECT_TRUE(At(quad.tr, 2, 2));
    // The addresses are compared, not the contents: the triangles point straight at the sprite's
    // own quad, so a change to the quad is seen by the command without a copy. Six indices draw
    // its four corners as two triangles.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &quad.tl) << "the quad is what the command draws";
    EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 6);
    EXPECT_EQ(sprite->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
                  ->getGLProgram());
    EXPECT_EQ(sprite->getDescription(), "<Sprite | Tag = -1, TextureID = " + std::to_string(texture->getName()) + ">");
}

TEST_F(SpriteTest, FlipsSwapOnlyTheTextureCoordinatesOfTheirAxis) {
    // The rectangle is off the texture's edges on every side: u runs from 16/64 = 0.25 to 48/64 =
    // 0.75 and v from 8/32 = 0.25 to 24/32 = 0.75. A flip therefore swaps two values that cannot
    // be mistaken for the whole texture.
    Texture2D* texture = solid(64, 32, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture, Rect(16, 8, 32, 16))));
    // A copy, whereas `quad` below is a reference to the sprite's live data. The positions before
    // the flip can only be compared because they were copied out.
    const V3F_C4B_T2F_Quad before = sprite->getQuad();
    EXPECT_TRUE(UV(before.tl, 0.25f, 0.25f));
    EXPECT_TRUE(UV(before.br, 0.75f, 0.75f));

    sprite->setFlippedY(true);
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    EXPECT_TRUE(UV(quad.tl, 0.25f, 0.75f));
    EXPECT_TRUE(UV(quad.tr, 0.75f, 0.75f));
    EXPECT_TRUE(UV(quad.bl, 0.25f, 0.25f));
    EXPECT_TRUE(UV(quad.br, 0.75f, 0.25f));
    EXPECT_TRUE(At(quad.bl, before.bl.vertices.x, before.bl.vertices.y)) << "the positions stay";
    EXPECT_TRUE(At(quad.tr, before.tr.vertices.x, before.tr.vertices.y));

    // The vertical flip is taken back first, so that the next two checks see the horizontal flip
    // alone.
    sprite->setFlippedY(false);
    sprite->setFlippedX(true);
    EXPECT_TRUE(UV(sprite->getQuad().tl, 0.75f, 0.25f));
    EXPECT_TRUE(UV(sprite->getQuad().br, 0.25f, 0.75f));

    // The actions reach a sprite through spriteFlipping(), which answers whether the node could be
    // flipped. A plain node must give false and nothing else may happen.
    EXPECT_TRUE(spriteFlipping().setFlippedY(sprite.get(), true)) << "the flip actions' seam takes a sprite";
    EXPECT_TRUE(sprite->isFlippedY());
    Owned<Node> plain(retained(Node::create("plain")));
    EXPECT_FALSE(spriteFlipping().setFlippedX(plain.get(), true)) << "and refuses any other node";
    // The sprite is still flipped horizontally from above, so an action that clears the flip has
    // something to change. The target is set before update(), which does the work.
    Owned<FlipX> unflip(retained(FlipX::create(false)));
    unflip->startWithTarget(sprite.get());
    unflip->update(1.0f);
    EXPECT_FALSE(sprite->isFlippedX()) << "FlipX reaches the sprite";
}

TEST_F(SpriteTest, ARotatedFrameSamplesARegionAsWideAsTheFrameIsTall) {
    // A 30 x 10 frame stored turned in a 64 x 64 texture at (4, 8).
    Texture2D* texture = solid(64, 64, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture, Rect(4, 8, 30, 10), true)));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(SizeIs(sprite->getContentSize(), 30, 10));
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // In the texture the region is 10 wide and 30 tall: u from 4 to 14 and v from 8 to 38, each
    // over 64. Going right along the sprite runs down the texture, and going up runs to the right,
    // so the bottom-left corner samples the region's top left.
    const float left = 4 / 64.f, right = 14 / 64.f, top = 8 / 64.f, bottom = 38 / 64.f;
    EXPECT_TRUE(UV(quad.bl, left, top));
    EXPECT_TRUE(UV(quad.br, left, bottom));
    EXPECT_TRUE(UV(quad.tl, right, top));
    EXPECT_TRUE(UV(quad.tr, right, bottom));
    EXPECT_TRUE(At(quad.tr, 30, 10)) << "the sprite keeps the frame's own size";

    // Because the axes are exchanged, a horizontal flip has to swap top and bottom in the texture,
    // and a vertical flip left and right. Swapping by the sprite's own axis names would mirror the
    // picture the wrong way.
    sprite->setFlippedX(true);
    EXPECT_TRUE(UV(sprite->getQuad().bl, left, bottom)) << "a horizontal flip runs down the texture";
    EXPECT_TRUE(UV(sprite->getQuad().tr, right, top));
    // Each flip is tested by itself; with both set, the corners would show only the combined half
    // turn.
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    EXPECT_TRUE(UV(sprite->getQuad().bl, right, top)) << "a vertical flip runs across it";
}

TEST_F(SpriteTest, TheOverrideKeepsItsCoordinatesThroughFlipsAndRotation) {
    Texture2D* texture = solid(16, 16, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture)));
    // The override is in texture units: an origin and an extent, so u runs from 0 to 0.5 and v
    // from 0 to 0.25. These are plain fields without a setter, hence the explicit setDirty() after
    // them.
    sprite->_customUV = Rect(0, 0, 0.5f, 0.25f);
    sprite->_useCustomUV = true;
    sprite->setDirty(true);
    // The size and both flips come after the override. Each would normally touch the quad, and the
    // texture coordinates must still be those of the override, unmirrored, while the positions
    // follow the new size.
    sprite->setContentSize(Size(100, 40));
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    EXPECT_TRUE(UV(quad.tl, 0, 0));
    EXPECT_TRUE(UV(quad.tr, 0.5f, 0));
    EXPECT_TRUE(UV(quad.bl, 0, 0.25f));
    EXPECT_TRUE(UV(quad.br, 0.5f, 0.25f));
    EXPECT_TRUE(At(quad.tr, 100, 40)) << "stretched to the content size";
}

TEST_F(SpriteTest, ContentSizeStretchesTheQuadUnlessStretchingIsOff) {
    Texture2D* texture = solid(20, 10, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture)));
    // The texture is 20 x 10, so a size of 60 x 40 gives factors of 3 and 4, different on each
    // axis to catch a mix-up.
    sprite->setContentSize(Size(60, 40));
    EXPECT_TRUE(Vec2Is(sprite->getStretchFactor(), 3, 4));
    EXPECT_TRUE(At(sprite->getQuad().tr, 60, 40));
    // Without stretching, the quad returns to 20 x 10 and is centred in the content size: (60 -
    // 20) / 2 = 20 and (40 - 10) / 2 = 15 for the lower left corner, then 40 and 25 for the upper
    // right.
    sprite->setStretchEnabled(false);
    EXPECT_FALSE(sprite->isStrechEnabled());
    EXPECT_TRUE(At(sprite->getQuad().bl, 20, 15)) << "centred at its own size";
    EXPECT_TRUE(At(sprite->getQuad().tr, 40, 25));
}

// Sized before it has a texture rectangle, a sprite has nothing to stretch:
// its geometry stays empty and finite, and the first rectangle it gets is
// stretched to the size as usual.
TEST_F(SpriteTest, ASpriteSizedBeforeItHasARectangleStaysEmptyAndFinite) {
    // Both ways of building geometry are tried, since one quad and nine slices each derive their
    // vertices from the stretch factor.
    struct Case {
        const char* name;
        bool sliced;
    } cases[] = {{"one quad", false}, {"nine slices", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::create();
        ASSERT_NE(sprite, nullptr);
        if (c.sliced)
            sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
        // The size is set while the rectangle is still 0 x 0. A plain division would give 50 / 0,
        // which is infinite in float, and infinity times a zero width is not a number; such values
        // would end up in the vertices.
        sprite->setContentSize(Size(50, 20));
        EXPECT_TRUE(std::isfinite(sprite->getStretchFactor().x) && std::isfinite(sprite->getStretchFactor().y))
            << "stretch factor (" << sprite->getStretchFactor().x << ", " << sprite->getStretchFactor().y << ")";
        const auto& triangles = sprite->getPolygonInfo().triangles;
        // Without this check, a sprite with no vertices at all would pass the loop below unseen.
        ASSERT_GT(triangles.vertCount, 0);
        for (int i = 0; i < triangles.vertCount; ++i) {
            const Vec3& p = triangles.verts[i].vertices;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                << "vertex " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
            EXPECT_TRUE(At(triangles.verts[i], 0, 0)) << "vertex " << i << " of an empty rectangle";
        }
        // With the anchor in the lower left corner, the position is the first pixel covered, so
        // the expected area can be read off directly: 300 to 349 and 200 to 219.
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(300, 200);
        scene->addChild(sprite);
        ASSERT_TRUE(frame());
        // CountOff counts the pixels that differ from the given colour, so 0 over the whole window
        // means it is still entirely black. Both ends of the range are included, hence the - 1.
        EXPECT_EQ(CountOff(scene->picture, 0, 0, windowscene::kWidth - 1, windowscene::kHeight - 1, {0, 0, 0, 255}, 0,
                           nullptr),
                  0)
            << "an empty sprite drew something";

        // The white texture's rectangle, stretched to 50 x 20.
        sprite->setTextureRect(Rect(0, 0, 2, 2));
        // The size is given again once there is a rectangle: 2 x 2 becomes 50 x 20, a factor of 25
        // by 10.
        sprite->setContentSize(Size(50, 20));
        ASSERT_TRUE(frame());
        // The first count demands a full white area without gaps. The two after it look at the
        // strips just right of it and above it, which must stay black, so a sprite that is too
        // large fails as well.
        EXPECT_EQ(CountOff(scene->picture, 300, 200, 349, 219, {255, 255, 255, 255}, 0, nullptr), 0);
        EXPECT_EQ(CountOff(scene->picture, 350, 200, 360, 219, {0, 0, 0, 255}, 0, nullptr), 0);
        EXPECT_EQ(CountOff(scene->picture, 300, 220, 349, 230, {0, 0, 0, 255}, 0, nullptr), 0);
        // Takes the sprite out of the scene, so the second case starts again from an all-black
        // window.
        scene->removeChild(sprite, true);
    }
}

TEST_F(SpriteTest, ATrimmedFrameIsPlacedByItsOffsetInsideItsUntrimmedSize) {
    Texture2D* texture = solid(64, 64, {255, 255, 255, 255});
    // 20 x 10 of a 40 x 30 picture, 4 right of and 3 above its centre.
    Owned<SpriteFrame> frame(
        retained(SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 10), false, Vec2(4, 3), Size(40, 30))));
    // Set on the frame, not on the sprite. The sprite must take it over in place of its default of
    // (0.5, 0.5).
    frame->setAnchorPoint(Vec2(0, 1));
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrame(frame.get())));
    ASSERT_NE(sprite.get(), nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(), frame.get());
    EXPECT_TRUE(SizeIs(sprite->getContentSize(), 40, 30));
    EXPECT_TRUE(Vec2Is(sprite->getAnchorPoint(), 0, 1)) << "the frame's anchor point";
    // The offset runs from centre to centre, and the sprite turns it into a lower left corner: (40
    // - 20) / 2 + 4 = 14 and (30 - 10) / 2 + 3 = 13. The trimmed quad then ends at 34 and 23.
    EXPECT_TRUE(Vec2Is(sprite->getOffsetPosition(), 14, 13));
    EXPECT_TRUE(At(sprite->getQuad().bl, 14, 13));
    EXPECT_TRUE(At(sprite->getQuad().tr, 34, 23));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame.get()));

    // Mirrored, the picture lies 4 to the left of the centre: 10 - 4 = 6. The vertical offset is
    // untouched.
    sprite->setFlippedX(true);
    EXPECT_TRUE(At(sprite->getQuad().bl, 6, 13)) << "a flip mirrors the offset";

    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, SpriteFramesComeByNameAndUnknownNamesChangeNothing) {
    // The two textures and frame rectangles differ, so every check below can tell which frame is
    // shown.
    Texture2D* red = solid(8, 8, {255, 0, 0, 255});
    Texture2D* blue = solid(16, 16, {0, 0, 255, 255});
    Owned<SpriteFrame> redFrame(retained(SpriteFrame::createWithTexture(red, Rect(0, 0, 8, 8))));
    Owned<SpriteFrame> blueFrame(retained(SpriteFrame::createWithTexture(blue, Rect(4, 4, 8, 4))));
    NamedFrames lookup;
    lookup.frames["red"] = redFrame.get();
    lookup.frames["blue"] = blueFrame.get();
    lookup.animations["walk"] = {redFrame.get(), blueFrame.get()};
    // From here on, names are resolved by the local object. The frames it points to are held by
    // the two owners above, and TearDown unregisters it.
    setSpriteFrameLookup(&lookup);

    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing"), nullptr);
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrameName("red")));
    ASSERT_NE(sprite.get(), nullptr);
    EXPECT_EQ(sprite->getTexture(), red);
    // A bare `new` already gives the caller its reference, so it goes to the owner without
    // retained(), unlike the results of the create functions.
    Owned<Sprite> named(new Sprite());
    ASSERT_TRUE(named->initWithSpriteFrameName("blue"));
    EXPECT_EQ(named->getResourceName(), "blue");
    // Type 1 marks a name that came from the frame lookup; a sprite made from a file reports 0
    // with its path.
    EXPECT_EQ(named->getResourceType(), 1);
    EXPECT_EQ(named->getTexture(), blue);
    EXPECT_FALSE(named->initWithSpriteFrameName("missing"));

    // Three ways to miss: an unknown frame name, an index past the two frames of "walk", and an
    // unknown animation. In each the lookup returns null, and the sprite must keep its red frame
    // and its texture.
    sprite->setSpriteFrame("nothing by this name");
    sprite->setDisplayFrameWithAnimationName("walk", 7);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), redFrame.get()) << "unknown names and indexes change nothing";
    EXPECT_EQ(sprite->getTexture(), red);

    // A valid index swaps everything together: the texture, the rectangle and, as the blue frame
    // is 8 x 4, the content size.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), blueFrame.get());
    EXPECT_EQ(sprite->getTexture(), blue);
    EXPECT_TRUE(RectIs(sprite->getTextureRect(), 4, 4, 8, 4));
    EXPECT_TRUE(SizeIs(sprite->getContentSize(), 8, 4));
    sprite->setSpriteFrame("red");
    EXPECT_EQ(sprite->getTexture(), red);
}

TEST_F(SpriteTest, ASpriteOfATextureMakesANewFrameEachTimeItIsAsked) {
    // Set before the sprite is created, so that its texture coordinates are worked out with the
    // factor of 2.
    director->setContentScaleFactor(2.0f);
    Texture2D* texture = solid(32, 32, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture, Rect(2, 2, 6, 4))));
    // This sprite was made from a texture and has no frame of its own to return, so each call
    // builds one. A sprite made from a frame returns that same frame instead.
    SpriteFrame* first = sprite->getSpriteFrame();
    SpriteFrame* second = sprite->getSpriteFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    // Frames keep pixels while the sprite was given points: (2, 2, 6, 4) times 2 is (4, 4, 12, 8).
    // The coordinates likewise use 4 / 32 and not 2 / 32.
    EXPECT_TRUE(RectIs(first->getRectInPixels(), 4, 4, 12, 8));
    EXPECT_TRUE(SizeIs(first->getOriginalSizeInPixels(), 12, 8));
    EXPECT_EQ(first->getTexture(), texture);
    EXPECT_TRUE(UV(sprite->getQuad().tl, 4 / 32.f, 4 / 32.f)) << "points to pixels before dividing";
}

TEST_F(SpriteTest, NoTextureDrawsTheSharedWhiteTextureAndFilesComeFromTheCache) {
    Owned<Sprite> blank(retained(Sprite::create()));
    ASSERT_NE(blank.get(), nullptr);
    Texture2D* white = blank->getTexture();
    ASSERT_NE(white, nullptr);
    // Found again under its key, so the white texture lives in the texture cache and is not made
    // for each sprite.
    EXPECT_EQ(white, director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_FALSE(white->hasPremultipliedAlpha());
    // The white texture's alpha is not premultiplied, and the sprite has to follow it in two
    // places: the blend function, and leaving the colour alone when the opacity changes.
    EXPECT_EQ(blank->getBlendFunc().src, BlendFunc::ALPHA_NON_PREMULTIPLIED.src);
    EXPECT_FALSE(blank->isOpacityModifyRGB());
    Owned<Sprite> other(retained(Sprite::createWithTexture(nullptr)));
    EXPECT_EQ(other->getTexture(), white) << "one white texture for all";

    EXPECT_EQ(Sprite::create(""), nullptr);
    // A file that cannot be loaded gives null. It must not fall back to the white texture, which
    // is meant for sprites that ask for no picture.
    EXPECT_EQ(Sprite::create("/no/such/picture.png"), nullptr);

    vltest::TempDir dir("kite-sprite");
    const std::string path = dir.File("stripes.png");
    std::string output;
    // The error stream is folded into the output, so a missing Pillow shows its message in the
    // failure text. The test stops here, as everything after it needs the 12 x 6 picture.
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) +
                                       " -c \"from PIL import Image; im = Image.new('RGBA', (12, 6), (0, 128, 0, "
                                       "255)); im.save('" +
                                       path + "')\" 2>&1",
                                   &output))
        << output;
    Owned<Sprite> fromFile(retained(Sprite::create(path)));
    ASSERT_NE(fromFile.get(), nullptr);
    EXPECT_TRUE(SizeIs(fromFile->getContentSize(), 12, 6));
    EXPECT_EQ(fromFile->getResourceName(), path);
    EXPECT_EQ(fromFile->getResourceType(), 0);
    // The same pointer comes back when the path is added again, so the sprite did not load a
    // private copy.
    EXPECT_EQ(fromFile->getTexture(), director->getTextureCache()->addImage(path)) << "shared through the cache";
    // With a rectangle, the content size is that of the part, not of the picture.
    Owned<Sprite> part(retained(Sprite::create(path, Rect(0, 0, 3, 3))));
    EXPECT_TRUE(SizeIs(part->getContentSize(), 3, 3));

    // A polygon of the same file: its own triangles, its rectangle's size.
    V3F_C4B_T2F corners[3] = {};
    // Together with the zeroed first corner this gives a right triangle over half of the 12 x 6
    // picture.
    corners[1].vertices = Vec3(12, 0, 0);
    corners[2].vertices = Vec3(0, 6, 0);
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo polygon;
    // The polygon is given the local arrays here; the sprite made from it must own its vertices,
    // so it does not depend on them.
    polygon.setTriangles({corners, indices, 3, 3});
    polygon.setFilename(path);
    polygon.setRect(Rect(0, 0, 24, 12));
    // Raised only now, so the checks above still run with a factor of 1. The rectangle of 24 x 12
    // pixels then becomes 12 x 6 points, matching the corners.
    director->setContentScaleFactor(2.0f);
    Owned<Sprite> triangle(retained(Sprite::create(polygon)));
    ASSERT_NE(triangle.get(), nullptr);
    EXPECT_EQ(triangle->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_TRUE(SizeIs(triangle->getContentSize(), 12, 6)) << "the rectangle in pixels over the scale factor";
    EXPECT_EQ(triangle->getPolygonInfo().getVertCount(), 3u);
    EXPECT_TRUE(triangle->getPolygonInfo().isVertsOwner) << "a copy";
    triangle->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(triangle->getRenderMode(), Sprite::RenderMode::POLYGON) << "no slicing of a polygon";
    // A polygon is flipped by moving its vertices rather than its texture coordinates. The width
    // is 12, so the corner at 12 goes to 0 and the one at 0 goes to 12.
    triangle->setFlippedX(true);
    EXPECT_EQ(triangle->getPolygonInfo().triangles.verts[1].vertices.x, 0.0f) << "x := content width - x";
    EXPECT_EQ(triangle->getPolygonInfo().triangles.verts[0].vertices.x, 12.0f);
    polygon.setFilename("/no/such/polygon.png");
    EXPECT_EQ(Sprite::create(polygon), nullptr);
}

TEST_F(SpriteTest, OpacityModifiesTheColourOfPremultipliedSprites) {
    Texture2D* texture = solid(4, 4, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture)));
    // Three different components, so that an exchanged channel would show.
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    EXPECT_FALSE(sprite->isOpacityModifyRGB()) << "a texture without premultiplied alpha";
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(200, 100, 50, 128));
    // Switching this on has to recompute the corners at once, without another call to setColor()
    // or setOpacity(). The colour becomes 200 x 128 / 255 = 100.4, 50.2 and 25.1, cut to 100, 50
    // and 25; the alpha stays 128.
    sprite->setOpacityModifyRGB(true);
    // trunc(component x opacity / 255) in float.
    EXPECT_EQ(sprite->getQuad().br.colors, Color4B(100, 50, 25, 128));
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(sprite->getBlendFunc().dst, BlendFunc::ADDITIVE.dst);
}

TEST_F(SpriteTest, DrawQueuesOneTrianglesCommandWithTheSpritesMaterial) {
    Texture2D* texture = solid(4, 4, {255, 255, 255, 255});
    Owned<Sprite> sprite(retained(Sprite::createWithTexture(texture)));
    // A renderer of its own, not the one that draws the window, so its queue holds nothing but
    // what this sprite adds.
    Renderer renderer;
    // The value must arrive in the command as its global order, though the sprite is drawn
    // directly and not through a scene.
    sprite->setGlobalZOrder(3);
    sprite->draw(&renderer, Mat4::IDENTITY, 0);
    // Stops the test if the queue is empty, since the next line takes its first element.
    ASSERT_EQ(renderer.getRenderQueue(0)->size(), 1);
    auto* command = static_cast<TrianglesCommand*>((*renderer.getRenderQueue(0))[0]);
    EXPECT_EQ(command->getType(), RenderCommand::Type::TRIANGLES_COMMAND);
    EXPECT_EQ(command->getTextureID(), texture->getName());
    // One quad is sent as an indexed mesh: four shared corners and six indices.
    EXPECT_EQ(command->getVertexCount(), 4);
    EXPECT_EQ(command->getIndexCount(), 6);
    EXPECT_EQ(command->getGlobalOrder(), 3.0f);
    EXPECT_EQ(command->getGLProgramState(), sprite->getGLProgramState());
    // Empties the queue while the sprite is still alive.
    renderer.clean();
}

} // namespace
