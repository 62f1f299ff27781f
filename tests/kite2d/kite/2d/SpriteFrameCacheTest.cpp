// The sprite-frame cache in the engine's window: a real texture packer's
// sheet (free-tex-packer-core's placement with trimmed and rotated frames,
// written as a property list of format 2) drawn frame by frame and read back;
// sheets written by plistlib for aliases, polygon meshes drawn as meshes,
// anchors, pixel formats, nine-slice insets through the reader seam, the
// sheet's own name as its texture, and adding, looking up, removing and
// reloading.

#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/2d/SpriteFrameCache.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include "SceneTestSupport.h"
#include "SheetFixtures.h"
#include "WindowSceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kite2d;
using kitetest::runPillow;
using kitetest::writePlist;
using scenetest::Owned;
using scenetest::RectIs;
using scenetest::retained;
using scenetest::SizeIs;
using scenetest::Vec2Is;
using vltest::Rgba;

namespace {

// Each test fills the cache from a property list, asks it for frames by name, then checks their
// fields or shows them as sprites, runs a frame and compares pixels of the picture read back. The
// fixtures build on each other: the first supplies the cache, a temporary directory and the
// drawing helpers, the second adds a generated atlas picture that the lists refer to by file name.
// The cache, the nine-slice reader and the default pixel format are shared state that outlives a
// single call, so tests must leave them as they found them. Freshly made frames are also held by
// the autorelease pool, so reference counts and purges mean something once a frame has run.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kCyan{0, 255, 255, 255};
const Rgba kMagenta{255, 0, 255, 255};

// Used in failure messages; kYellow, for instance, comes out as (255, 255, 0, 255).
std::string text(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class SpriteFrameCacheTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // Fetched anew for each test, because the instance of the previous test went with its
        // teardown and a kept pointer would dangle.
        cache = SpriteFrameCache::getInstance();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override {
        // The reader a test installs is a local of its body and is already destroyed here, so the
        // registered pointer has to be dropped first. Left in place, it would also shadow the
        // default parser that another test relies on.
        setNinePatchCapInsetReader(nullptr);
        WindowSceneTest::TearDown(); // the Director's reset destroys the cache
    }

    // A sprite of `frameName` at (x, y) in the scene (one point = one pixel).
    Sprite* show(const std::string& frameName, float x, float y) {
        // An unknown name gives null, which is passed on so that the caller can assert on it.
        // Otherwise the scene holds the sprite and the returned pointer is borrowed: it is good
        // until the scene lets go of its children.
        Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
        if (sprite == nullptr)
            return nullptr;
        sprite->setPosition(Vec2(x, y));
        scene->addChild(sprite);
        return sprite;
    }

    ::testing::AssertionResult pixelIs(int x, int y, const Rgba& expected) const {
        // Reads the picture of the last frame, so frame() must have run after the sprites were
        // added. Rows count upwards, as positions in the scene do. The tolerance of 8 leaves room
        // for small rounding differences in drawing and reading back.
        const Rgba actual = scene->picture.at(x, y);
        if (vltest::Near(actual, expected, 8))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << text(actual) << ", expected " << text(expected);
    }

    SpriteFrameCache* cache = nullptr;
    // GoogleTest makes a new fixture object for each test, so names such as atlas.png and
    // nine.plist can be reused without tests meeting each other's files. As a member the directory
    // also outlasts TearDown, while the engine may still refer to its files.
    vltest::TempDir dir{"kite-frames"};
};

// ---- a real packer's sheet

std::string nodeToolsDir() {
    // Null has to be caught before the conversion to std::string, which is undefined for a null
    // pointer.
    const char* env = std::getenv("VL_NODE_TOOLS_DIR");
    return env != nullptr ? env : "/usr/local/lib/vortelune-node-tools";
}

TEST_F(SpriteFrameCacheTest, ARealPackersTrimmedAndRotatedFramesDrawTheirPictures) {
    const std::string tools = nodeToolsDir() + "/node_modules";
    // Looked up before any picture is drawn, so that a machine without the packer skips the test
    // instead of failing it.
    struct stat info;
    if (stat((tools + "/free-tex-packer-core/package.json").c_str(), &info) != 0)
        GTEST_SKIP() << "free-tex-packer-core is not installed under " << tools << " (scripts/install-deps.sh)";

    // Pictures with two colours each, so that orientation shows: a red block
    // with a transparent border (trimmed), a green-over-yellow tall picture
    // (the packer rotates it) and a blue-then-cyan wide one.
    ASSERT_TRUE(runPillow(dir, "pictures", "d = '" + dir.Path() + R"('
im = Image.new('RGBA', (40, 20), (0, 0, 0, 0)); ImageDraw.Draw(im).rectangle([5, 3, 30, 15], fill=(255, 0, 0, 255))
im.save(d + '/red.png')
im = Image.new('RGBA', (16, 48), (255, 255, 0, 255)); ImageDraw.Draw(im).rectangle([0, 0, 15, 23], fill=(0, 255, 0, 255))
im.save(d + '/green.png')
im = Image.new('RGBA', (60, 10), (0, 255, 255, 255)); ImageDraw.Draw(im).rectangle([0, 0, 29, 9], fill=(0, 0, 255, 255))
im.save(d + '/blue.png'))"));
    // Standard error is folded into the output, so a failing packer shows its own message in the
    // assertion.
    std::string output;
    ASSERT_TRUE(vltest::RunCommand("NODE_PATH=" + tools + " node " + VL_PACK_SHEET_JS + " " + dir.Path() +
                                       " packed 1 " + dir.File("red.png") + " " + dir.File("green.png") + " " +
                                       dir.File("blue.png") + " 2>&1",
                                   &output))
        << output;

    const std::string plist = dir.File("packed.plist");
    cache->addSpriteFramesWithFile(plist);
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    // The packer names frames after the picture files, extension included.
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    SpriteFrame* blue = cache->getSpriteFrameByName("blue.png");
    ASSERT_TRUE(red && green && blue);
    EXPECT_TRUE(SizeIs(red->getOriginalSizeInPixels(), 40, 20));
    EXPECT_TRUE(SizeIs(red->getRectInPixels().size, 26, 13)) << "trimmed to the red block";
    // Pillow's rectangle includes both end points, so the block covers columns 5 to 30 and rows 3
    // to 15, which is 26 x 13. Its centre lies at 5 + 13 = 18 across and 3 + 6.5 = 9.5 down,
    // against (20, 10) for the whole picture. That is 2 to the left and, with y pointing up, 0.5
    // above.
    EXPECT_TRUE(Vec2Is(red->getOffsetInPixels(), -2, 0.5f));
    EXPECT_TRUE(green->isRotated()) << "the packer turned the tall picture (the rotated path is exercised)";
    EXPECT_TRUE(SizeIs(green->getRectInPixels().size, 16, 48)) << "a rotated frame keeps its upright size";
    // One texture for both shows that the pictures really were packed together.
    EXPECT_EQ(red->getTexture(), green->getTexture());

    // The centres are 200 apart and the widest picture is 60, so no sprite covers a pixel sampled
    // for another.
    show("red.png", 200, 200);
    show("green.png", 400, 200);
    show("blue.png", 600, 200);
    ASSERT_TRUE(frame());
    save("packed-sheet");
    // Red: the block sits 5 right and 3 down in its 40 x 20 box centred on
    // (200, 200): x 185..210, y 194..206 in window rows (up).
    EXPECT_TRUE(pixelIs(197, 200, kRed));
    // The whole 40 x 20 box spans x 180 to 220 and y 190 to 210. This pixel is inside that box but
    // left of the block and above it, so it would be red if the trimmed picture were stretched
    // over its original size.
    EXPECT_TRUE(pixelIs(182, 208, kBlack)) << "the trimmed border stays empty";
    // Green over yellow, upright again.
    EXPECT_TRUE(pixelIs(400, 215, kGreen));
    // Upright, the picture spans y 176 to 224 and changes colour at 200. Drawn as it lies in the
    // sheet it would span only 192 to 208, and both samples, at 215 and 185, would miss it.
    EXPECT_TRUE(pixelIs(400, 185, kYellow));
    // Blue on the left, cyan on the right.
    EXPECT_TRUE(pixelIs(585, 200, kBlue));
    // The picture spans x 570 to 630 and changes colour at 600, so 585 and 615 are the middles of
    // its halves; a mirrored frame would swap them.
    EXPECT_TRUE(pixelIs(615, 200, kCyan));
}

// ---- sheets written by plistlib

class PlistSheetTest : public SpriteFrameCacheTest {
protected:
    // A 64 x 64 picture: magenta, with a white 8 x 8 block at (40, 40).
    std::string picture(const std::string& name) {
        // The name also serves for the script, so a name with a directory in it needs that
        // directory to exist first. EXPECT is used because the ASSERT macros return nothing and do
        // not compile in a function that returns a string.
        EXPECT_TRUE(runPillow(dir, name,
                              "im = Image.new('RGBA', (64, 64), (255, 0, 255, 255))\n"
                              "ImageDraw.Draw(im).rectangle([40, 40, 47, 47], fill=(255, 255, 255, 255))\n"
                              "im.save('" +
                                  dir.File(name) + "')"));
        return dir.File(name);
    }
};

TEST_F(PlistSheetTest, AliasesPolygonsAndAnchorsOfFormatThree) {
    picture("atlas.png");
    // The mesh lists its points as x y pairs counted from the top left: (0, 0), (0, 32) and (32,
    // 32). Only corner.png carries an anchor and a mesh, so white.png shows what a frame without
    // them looks like.
    const std::string plist = writePlist(dir, "three.plist", R"({
        'metadata': {'format': 3, 'size': '{64,64}', 'textureFileName': 'atlas.png'},
        'frames': {
            'corner.png': {'spriteSize': '{32,32}', 'spriteOffset': '{0,0}', 'spriteSourceSize': '{32,32}',
                           'textureRect': '{{0,0},{32,32}}', 'textureRotated': False,
                           'aliases': ['corner-alias', 'other-alias'], 'anchor': '{0,0}',
                           'vertices': '0 0 0 32 32 32', 'verticesUV': '0 0 0 32 32 32', 'triangles': '0 1 2'},
            'white.png': {'spriteSize': '{8,8}', 'spriteOffset': '{0,0}', 'spriteSourceSize': '{8,8}',
                          'textureRect': '{{40,40},{8,8}}', 'textureRotated': False, 'aliases': []}}})");
    cache->addSpriteFramesWithFile(plist);
    SpriteFrame* corner = cache->getSpriteFrameByName("corner.png");
    ASSERT_NE(corner, nullptr);
    // Pointer equality matters here: an alias is a second name for the same frame, not a copy of
    // it.
    EXPECT_EQ(cache->getSpriteFrameByName("corner-alias"), corner);
    EXPECT_EQ(cache->getSpriteFrameByName("other-alias"), corner);
    EXPECT_EQ(cache->getSpriteFrameByName("nothing"), nullptr);
    EXPECT_TRUE(Vec2Is(corner->getAnchorPoint(), 0, 0));
    EXPECT_FALSE(cache->getSpriteFrameByName("white.png")->hasAnchorPoint());

    // The mesh: y flipped over the untrimmed height, coordinates over the
    // stated texture size.
    ASSERT_TRUE(corner->hasPolygonInfo());
    const PolygonInfo& mesh = corner->getPolygonInfo();
    ASSERT_EQ(mesh.triangles.vertCount, 3);
    ASSERT_EQ(mesh.triangles.indexCount, 3);
    // Point 0 is listed at y 0 from the top, which becomes 32 - 0 = 32 from the bottom; point 2 is
    // listed at y 32 and becomes 0.
    EXPECT_TRUE(Vec2Is(Vec2(mesh.triangles.verts[0].vertices.x, mesh.triangles.verts[0].vertices.y), 0, 32));
    EXPECT_TRUE(Vec2Is(Vec2(mesh.triangles.verts[2].vertices.x, mesh.triangles.verts[2].vertices.y), 32, 0));
    // The coordinate 32 over the stated 64 gives 0.5, which a float holds exactly, so plain
    // equality is enough.
    EXPECT_EQ(mesh.triangles.verts[2].texCoords.u, 0.5f);
    EXPECT_EQ(mesh.triangles.verts[1].texCoords.v, 0.5f);
    EXPECT_TRUE(RectIs(mesh.getRect(), 0, 0, 32, 32));

    // Drawn as the triangle only: its lower-left half.
    Sprite* sprite = show("corner-alias", 100, 100);
    ASSERT_NE(sprite, nullptr);
    show("white.png", 300, 300);
    ASSERT_TRUE(frame());
    save("polygon-frame");
    // The frame's anchor (0, 0) puts its corner on (100, 100).
    EXPECT_TRUE(pixelIs(104, 104, kMagenta));
    // Relative to the corner this is (20, 5). The slanted edge runs where x + y = 32, and 25 is
    // below that, so the pixel is inside the triangle.
    EXPECT_TRUE(pixelIs(120, 105, kMagenta));
    // Here the offsets are 25 and 25, whose sum of 50 lies beyond the edge though still inside the
    // 32 x 32 rectangle. Drawn as a quad, the frame would be magenta here.
    EXPECT_TRUE(pixelIs(125, 125, kBlack)) << "above the diagonal: outside the mesh";
    // With a centred anchor the picture would start at x 84 instead of 100, so an empty pixel on
    // this side shows that the frame's anchor reached the sprite.
    EXPECT_TRUE(pixelIs(96, 104, kBlack));
    EXPECT_TRUE(pixelIs(300, 300, Rgba{255, 255, 255, 255}));

    // Removing by alias removes the frame.
    scene->removeAllChildren();
    // The pointer taken at the top of the test is borrowed from the cache and is not used again
    // after this.
    cache->removeSpriteFrameByName("corner-alias");
    EXPECT_EQ(cache->getSpriteFrameByName("corner.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("corner-alias"), nullptr);
    // Losing a single name is enough for the sheet to count as not loaded, so adding the file
    // again reads it instead of skipping it.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
}

TEST_F(PlistSheetTest, AFrameWhoseMeshDoesNotFitIsNotAddedNorAreItsAliases) {
    picture("atlas.png");
    // Must be in place before the sheet is added, since the message is logged during the add.
    vltest::LogCapture capture(NONE);
    // The last index, 7, points past the three vertices, whose valid indices are 0 to 2. The
    // refusal is for one frame and not for the sheet: fine.png from the same list is still added.
    // Both frames also leave out keys such as spriteOffset and textureRotated, which are therefore
    // optional.
    cache->addSpriteFramesWithFile(writePlist(dir, "bad.plist", R"({
        'metadata': {'format': 3, 'size': '{64,64}', 'textureFileName': 'atlas.png'},
        'frames': {'broken.png': {'spriteSize': '{32,32}', 'spriteSourceSize': '{32,32}',
                                  'textureRect': '{{0,0},{32,32}}', 'aliases': ['broken-alias'],
                                  'vertices': '0 0 0 32 32 32', 'verticesUV': '0 0 0 32 32 32',
                                  'triangles': '0 1 7'},
                   'fine.png': {'spriteSize': '{8,8}', 'spriteSourceSize': '{8,8}',
                                'textureRect': '{{40,40},{8,8}}'}}})"));
    EXPECT_EQ(cache->getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("broken-alias"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("fine.png"), nullptr);
    EXPECT_TRUE(capture.Contains("frame 'broken.png' dropped")) << capture.Dump();
}

TEST_F(PlistSheetTest, ASheetIsAddedOnceAndCachedNamesKeepTheirFrames) {
    picture("atlas.png");
    const std::string plist = writePlist(dir, "one.plist", R"({
        'metadata': {'format': 1, 'textureFileName': 'atlas.png'},
        'frames': {'a.png': {'frame': '{{0,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'},
                   'b.png': {'frame': '{{8,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}}})");
    // A frame without a texture is enough, as it only has to occupy the name a.png before the
    // sheet that lists it arrives.
    Owned<SpriteFrame> mine(retained(SpriteFrame::createWithTexture(nullptr, Rect(1, 1, 1, 1))));
    cache->addSpriteFrame(mine.get(), "a.png");
    cache->addSpriteFramesWithFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), mine.get()) << "an existing name keeps its frame";
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    frame(); // the frame's autorelease pool lets go of the new frames
    // The one reference left is the cache's own. The exact count is the baseline for the second
    // add: a frame retained again would show 2.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    cache->addSpriteFramesWithFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), b);
    EXPECT_EQ(b->getReferenceCount(), 1u) << "the second add did nothing";

    // The other add forms honour the same memory.
    Texture2D* texture = b->getTexture();
    cache->addSpriteFramesWithFile(plist, texture);
    cache->addSpriteFramesWithFile(plist, std::string("atlas.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), b);

    cache->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), nullptr);
    // This frame was put in by hand and not by the sheet, yet it goes too, because removal works
    // by the names in the list and not by where a frame came from. The test's own reference keeps
    // the object itself alive.
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr) << "every name the sheet lists goes";
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
    cache->addSpriteFramesWithFile(plist, texture);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    EXPECT_EQ(cache->getSpriteFrameByName("b.png")->getTexture(), texture);
}

TEST_F(PlistSheetTest, AMissingSheetIsNotMarkedLoadedSoItCanBeAddedOnceItExists) {
    picture("atlas.png");
    const std::string plist = dir.File("later.plist");
    // Loaded up front because one of the add forms takes a finished texture.
    Texture2D* texture = director->getTextureCache()->addImage(dir.File("atlas.png"));
    ASSERT_NE(texture, nullptr);
    // The three ways to add a file are each tried on the missing path, since any one of them could
    // wrongly mark it as loaded and make the later add a no-op.
    cache->addSpriteFramesWithFile(plist);
    cache->addSpriteFramesWithFile(plist, std::string("atlas.png"));
    cache->addSpriteFramesWithFile(plist, texture);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));

    // Written under the same name, so the path the cache has already failed on now leads to a real
    // file.
    writePlist(dir, "later.plist", R"({'metadata': {'format': 1, 'textureFileName': 'atlas.png'},
        'frames': {'late.png': {'frame': '{{0,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}}})");
    cache->addSpriteFramesWithFile(plist, texture);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    EXPECT_NE(cache->getSpriteFrameByName("late.png"), nullptr);
}

TEST_F(PlistSheetTest, WithoutATextureNameTheSheetsOwnNameIsUsedAndPixelFormatsAreHonoured) {
    // Comes first because both the picture and the script that draws it are written into this
    // directory.
    mkdir(dir.File("ui").c_str(), 0700);
    picture("ui/buttons.png");
    writePlist(dir, "ui/buttons.plist", R"({'metadata': {'format': 2, 'pixelFormat': 'RGBA4444'},
        'frames': {'ok.png': {'frame': '{{0,0},{16,16}}', 'offset': '{0,0}', 'rotated': False,
                              'sourceSize': '{16,16}'}}})");
    // The sheet is then named by a relative path, which is resolved through the search path.
    FileUtils::getInstance()->addSearchPath(dir.Path());
    // The default is shared by later texture loads, so the sheet's format may apply to its own
    // texture only. If it were not put back, pictures loaded afterwards would come out as RGBA4444
    // too.
    const Texture2D::PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    cache->addSpriteFramesWithFile("ui/buttons.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/buttons.plist"));
    SpriteFrame* ok = cache->getSpriteFrameByName("ok.png");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(ok->getTexture(), nullptr);
    // The metadata names no texture, so ui/buttons.plist leads to ui/buttons.png. The texture
    // cache knows it by the full path, not by the relative name given.
    EXPECT_EQ(ok->getTexture(), director->getTextureCache()->getTextureForKey(dir.File("ui/buttons.png")));
    EXPECT_EQ(ok->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
}

TEST_F(PlistSheetTest, UnusedFramesGoButAFrameASpriteShowsStays) {
    picture("atlas.png");
    const std::string plist =
        writePlist(dir, "use.plist", R"({'metadata': {'format': 1, 'textureFileName': 'atlas.png'},
        'frames': {'shown.png': {'frame': '{{0,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'},
                   'idle.png': {'frame': '{{8,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}}})");
    cache->addSpriteFramesWithFile(plist);
    // The sprite holds a reference on its frame, and that reference is what marks the frame as
    // used. Owned keeps the sprite alive across the frame below, as it is not in the scene.
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrameName("shown.png")));
    ASSERT_NE(sprite.get(), nullptr);
    frame(); // as when the Director purges: the new frames' pool has drained
    cache->removeUnusedSpriteFrames();
    EXPECT_NE(cache->getSpriteFrameByName("shown.png"), nullptr);
    // Once the pool has drained, the cache alone holds this frame. Purged earlier, it would still
    // have the pool's reference and look used.
    EXPECT_EQ(cache->getSpriteFrameByName("idle.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist)) << "removing forgets the sheets";

    cache->addSpriteFramesWithFile(plist);
    EXPECT_NE(cache->getSpriteFrameByName("idle.png"), nullptr);
    // Adding the sheet again only fills in the missing names. A replaced frame would leave the
    // sprite showing an object the cache no longer knows.
    EXPECT_EQ(cache->getSpriteFrameByName("shown.png"), sprite->getSpriteFrame()) << "the kept name kept its frame";
    cache->removeSpriteFramesFromTexture(sprite->getTexture());
    EXPECT_EQ(cache->getSpriteFrameByName("shown.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("idle.png"), nullptr);
    EXPECT_NE(sprite->getSpriteFrame(), nullptr) << "the sprite keeps its own reference";

    cache->addSpriteFramesWithFile(plist);
    cache->removeSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("idle.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(plist));
}

TEST_F(PlistSheetTest, ReloadingRemakesTheFramesOfAnAddedSheetOnly) {
    picture("atlas.png");
    const std::string plist = writePlist(dir, "re.plist", R"({'metadata': {'format': 3, 'textureFileName': 'atlas.png'},
        'frames': {'r.png': {'spriteSize': '{8,8}', 'spriteSourceSize': '{8,8}', 'textureRect': '{{0,0},{8,8}}',
                             'anchor': '{1,1}', 'aliases': ['r-alias']}}})");
    // A sheet that was not added before has nothing to reload, and the call reports that by
    // returning false.
    EXPECT_FALSE(cache->reloadTexture(plist));
    cache->addSpriteFramesWithFile(plist);
    SpriteFrame* before = cache->getSpriteFrameByName("r.png");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->hasAnchorPoint());
    // Keeps the old frame alive through the reload. Without it the new frame could be given the
    // same address, and the comparison of pointers below would prove nothing.
    Owned<SpriteFrame> held(retained(before));
    EXPECT_TRUE(cache->reloadTexture(plist));
    // Looked up by the alias to show that aliases move to the new frame as well.
    SpriteFrame* after = cache->getSpriteFrameByName("r-alias");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "a new frame";
    EXPECT_FALSE(after->hasAnchorPoint()) << "no anchor on the reload path";
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
}

// A nine-slice reader that recognises "*.9.png" names and records what it is
// asked.
class RecordingNinePatch : public NinePatchCapInsetReader {
public:
    // The length is tested first so that size() - 6 can't wrap around; a name that is nothing but
    // the suffix is not matched. For panel.9.png, with 11 characters, the comparison starts at 5.
    bool isNinePatchImage(const std::string& path) const override {
        return path.size() > 6 && path.compare(path.size() - 6, 6, ".9.png") == 0;
    }
    // The inset's x repeats the frame's x, so each result can be traced to its frame: 0 for the
    // panel and 20 for the button.
    Rect parseSpriteFrameCapInset(Image* image, const Rect& rect, bool rotated) const override {
        images.push_back(image);
        rects.push_back(rect);
        rotations.push_back(rotated);
        return Rect(rect.origin.x, 1, 2, 3);
    }
    // Mutable because the reader interface is const. One entry goes into each of the three vectors
    // per call, so equal indices belong together. The image pointers are kept for comparison and
    // not for use after the call.
    mutable std::vector<Image*> images;
    mutable std::vector<Rect> rects;
    mutable std::vector<bool> rotations;
};

TEST_F(PlistSheetTest, NineSliceFramesReadTheirInsetsFromOneImageOfTheSheet) {
    picture("atlas.png");
    RecordingNinePatch reader;
    // Installed before the sheet is added, because the insets are read during the add and not when
    // they are asked for.
    setNinePatchCapInsetReader(&reader);
    cache->addSpriteFramesWithFile(
        writePlist(dir, "nine.plist", R"({'metadata': {'format': 2, 'textureFileName': 'atlas.png'},
        'frames': {'panel.9.png': {'frame': '{{0,0},{16,16}}', 'offset': '{0,0}', 'rotated': True, 'sourceSize': '{16,16}'},
                   'button.9.png': {'frame': '{{20,0},{16,16}}', 'offset': '{0,0}', 'rotated': False, 'sourceSize': '{16,16}'},
                   'plain.png': {'frame': '{{40,0},{8,8}}', 'offset': '{0,0}', 'rotated': False, 'sourceSize': '{8,8}'}}})"));
    ASSERT_EQ(reader.images.size(), 2u) << "only the nine-slice names";
    EXPECT_EQ(reader.images[0], reader.images[1]) << "the sheet's image is loaded once";
    ASSERT_NE(reader.images[0], nullptr);
    SpriteFrame* panel = cache->getSpriteFrameByName("panel.9.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(RectIs(panel->getTexture()->getSpriteFrameCapInset(panel), 0, 1, 2, 3));
    SpriteFrame* button = cache->getSpriteFrameByName("button.9.png");
    EXPECT_TRUE(RectIs(button->getTexture()->getSpriteFrameCapInset(button), 20, 1, 2, 3));
    // The frames are matched by position and not by index, so the test doesn't depend on the order
    // in which the sheet's entries are visited.
    for (size_t i = 0; i < reader.rects.size(); ++i)
        EXPECT_EQ(reader.rotations[i], reader.rects[i].origin.x == 0) << "the rotated frame is the one at x 0";
}

TEST_F(PlistSheetTest, NineSliceFramesGetTheNinePatchParsersInsetsByDefault) {
    // A 32 x 24 sheet: panel.9.png at (4, 3), 10 x 10, marked over columns
    // 3 to 5 and rows 2 to 6 of the frame; knob.9.png an 8 x 6 frame stored
    // rotated at (18, 2) (6 columns, 8 rows in the picture).
    ASSERT_TRUE(runPillow(dir, "nine-sheet",
                          "im = Image.new('RGBA', (32, 24), (0, 0, 0, 0)); px = im.load()\n"
                          "for x in range(7, 10): px[x, 3] = (0, 0, 0, 255)\n"
                          "for y in range(5, 10): px[4, y] = (0, 0, 0, 255)\n"
                          "for x in range(19, 22): px[x, 2] = (0, 0, 0, 255)\n"
                          "for y in range(3, 7): px[23, y] = (0, 0, 0, 255)\n"
                          "im.save('" +
                              dir.File("nine.png") + "')"));
    cache->addSpriteFramesWithFile(
        writePlist(dir, "nine.plist", R"({'metadata': {'format': 2, 'textureFileName': 'nine.png'},
        'frames': {'panel.9.png': {'frame': '{{4,3},{10,10}}', 'offset': '{0,0}', 'rotated': False, 'sourceSize': '{10,10}'},
                   'knob.9.png': {'frame': '{{18,2},{8,6}}', 'offset': '{0,0}', 'rotated': True, 'sourceSize': '{8,6}'},
                   'plain.png': {'frame': '{{4,3},{10,10}}', 'offset': '{0,0}', 'rotated': False, 'sourceSize': '{10,10}'}}})"));
    SpriteFrame* panel = cache->getSpriteFrameByName("panel.9.png");
    // In the picture this frame takes columns 18 to 23 and rows 2 to 9. The marks on its top row
    // give h from 1 to 4, those on its right column v from 1 to 5, ends excluded. Turned upright,
    // with a height of 6, the origin is (5, 6 - 4) = (5, 2) and the size (4, 3).
    SpriteFrame* knob = cache->getSpriteFrameByName("knob.9.png");
    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    ASSERT_TRUE(panel && knob && plain);
    Texture2D* texture = panel->getTexture();
    // The marks at x 7 to 9 and y 5 to 9, less the frame's origin (4, 3), give columns 3 to 5 and
    // rows 2 to 6: a 3 x 5 area at (3, 2).
    EXPECT_TRUE(RectIs(texture->getSpriteFrameCapInset(panel), 3, 2, 3, 5));
    // Rotated: origin (v.end, height - h.end), size (v.end - v.start, h.end - h.start).
    EXPECT_TRUE(RectIs(texture->getSpriteFrameCapInset(knob), 5, 2, 4, 3));
    // This entry has the same rectangle as the panel, marks included, so the name alone makes the
    // difference.
    EXPECT_TRUE(RectIs(texture->getSpriteFrameCapInset(plain), 0, 0, 0, 0)) << "not a nine-slice name";

    frame(); // the new frames' pool drains: only the cache holds them
    cache->removeUnusedSpriteFrames();
    // Insets are found by the frame's pointer, so an entry left behind could be taken for that of
    // a later frame at the same address.
    EXPECT_TRUE(RectIs(texture->getSpriteFrameCapInset(panel), 0, 0, 0, 0)) << "a purged frame's insets go with it";
}

TEST_F(PlistSheetTest, SheetsFromTextAreNeverRememberedAndUnreadableContentAddsNothing) {
    picture("atlas.png");
    Texture2D* texture = director->getTextureCache()->addImage(dir.File("atlas.png"));
    // The text names no picture, so the texture has to be handed in with it. Its frames use plain
    // x, y, width and height keys, another layout than the sheets above.
    const std::string content = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>t.png</key><dict><key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>3</real>
<key>height</key><real>4</real><key>originalWidth</key><integer>3</integer><key>originalHeight</key><integer>4</integer></dict>
</dict></dict></plist>)";
    cache->addSpriteFramesWithFileContent(content, texture);
    SpriteFrame* t = cache->getSpriteFrameByName("t.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(RectIs(t->getRectInPixels(), 1, 2, 3, 4));
    // There is no path to look up, so the same text is passed again and read for the names to
    // remove.
    cache->removeSpriteFramesFromFileContent(content);
    EXPECT_EQ(cache->getSpriteFrameByName("t.png"), nullptr);
    // Text that can't be parsed must be turned away quietly, without a frame being added.
    cache->addSpriteFramesWithFileContent("not a property list", texture);
    cache->removeSpriteFramesFromFileContent("");
    cache->removeSpriteFrameByName("");
    EXPECT_EQ(cache->getSpriteFrameByName(""), nullptr);
}

} // namespace
