// The texture cache on Mesa with the Director's own cache: PNG, PKM and KTX
// files made at test time (Pillow, etc1tool, a hand-built KTX), loaded
// synchronously, the texture's pixels read back against Pillow's, the
// refusals, the bookkeeping of keys and the report. The loader thread's
// tests are in TextureCacheAsyncTest.cpp.

#include "TextureCacheFixture.h"
#include "TextureTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/platform/TextureSupport.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kite2d::Texture2D;
using kite2d::TextureCache;
using texturetest::Bytes;

using texturecachetest::TextureCacheTest;

// ---- synchronous

TEST_F(TextureCacheTest, FileLoadsOnceAndGivesItsPixels) {
    // The 16 x 8 picture gives 16 * 8 * 4 = 512 RGBA bytes, which must come back from GL
    // unchanged.
    const Bytes rgba = makePng("hud.png", 16, 8, 1);
    const std::string path = dir.File("hud.png");
    Texture2D* texture = cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888) << "the Director's default format";
    EXPECT_EQ(texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4), rgba);
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "the cache's reference only";
    EXPECT_EQ(texture->getPath(), path);

    // A changed file is not decoded again: the cached texture answers.
    makePng("hud.png", 16, 8, 2);
    EXPECT_EQ(cache->addImage(path), texture);
    EXPECT_EQ(texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4), rgba);
    EXPECT_EQ(cache->getTextureForKey(path), texture);
    EXPECT_EQ(cache->getTextureFilePath(texture), path);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    EXPECT_EQ(cache->addImage(dir.File("missing.png")), nullptr);
    EXPECT_EQ(cache->addImage("no/such/name.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("no/such/name.png"), nullptr);
    EXPECT_EQ(cache->getTextureFilePath(nullptr), "");
}

TEST_F(TextureCacheTest, FilesThatDoNotBecomeTexturesAreNotCached) {
    // Half of the PNG signature and then junk, seven bytes in all: the file exists and can be
    // read, but it does not decode.
    texturetest::WriteFile(dir.File("broken.png"), Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_EQ(cache->addImage(dir.File("broken.png")), nullptr);
    texturetest::WriteFile(dir.File("atc.ktx"), texturetest::MakeAtcKtx(8, 8));
    // The override lasts as long as this local object, so it has to be in place before the load.
    // With ATC reported as supported, the refusal comes from the texture's side and not from a GPU
    // that cannot take the picture.
    kite2d::ScopedTextureSupport atc(kite2d::TextureSupport{false, false, false, true, true, false});
    EXPECT_EQ(cache->addImage(dir.File("atc.ktx")), nullptr) << "the GPU takes ATC but a texture has no row for it";
    // A failed load must leave no entry behind, or the key would count in the report without a
    // texture.
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ImageUnderAKeyOfItsOwn) {
    const Bytes rgba = texturetest::RandomBytes(4 * 4 * 4, 3);
    auto* image = new kite2d::Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), 4, 4, 8));
    Texture2D* texture = cache->addImage(image, "avatar");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache->addImage(static_cast<kite2d::Image*>(nullptr), "avatar"), texture)
        << "an existing key answers without looking at the image";
    EXPECT_EQ(cache->getTextureForKey("avatar"), texture);
    EXPECT_EQ(cache->addImage(static_cast<kite2d::Image*>(nullptr), "other"), nullptr);
    // The image came from new, so this reference is the test's own and is given back after the
    // last call that uses the image.
    image->release();
}

TEST_F(TextureCacheTest, ReloadDecodesIntoTheSameTexture) {
    makePng("a.png", 8, 8, 10);
    Texture2D* texture = cache->addImage(dir.File("a.png"));
    ASSERT_NE(texture, nullptr);
    // The second picture differs in size as well as content, 4 x 2 after 8 x 8, so a reload that
    // kept the old dimensions would fail the checks below.
    const Bytes second = makePng("a.png", 4, 2, 11);
    EXPECT_TRUE(cache->reloadTexture(dir.File("a.png")));
    EXPECT_EQ(cache->getTextureForKey(dir.File("a.png")), texture);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texturetest::TexImage(*texture, GL_RGBA, GL_UNSIGNED_BYTE, 4), second);

    makePng("b.png", 2, 2, 12);
    EXPECT_TRUE(cache->reloadTexture(dir.File("b.png"))) << "not cached: loaded";
    EXPECT_NE(cache->getTextureForKey(dir.File("b.png")), nullptr);
    EXPECT_FALSE(cache->reloadTexture(dir.File("none.png")));
}

TEST_F(TextureCacheTest, RenameOntoACachedKeyReleasesTheTextureThere) {
    makePng("a.png", 8, 8, 20);
    const Bytes bPixels = makePng("b.png", 4, 4, 21);
    Texture2D* a = cache->addImage(dir.File("a.png"));
    Texture2D* b = cache->addImage(dir.File("b.png"));
    ASSERT_TRUE(a && b);
    // The extra reference also keeps b alive for the checks after the rename; with the cache's
    // alone it would be destroyed there and the pointer would dangle.
    b->retain(); // a sprite still shows it
    ASSERT_EQ(b->getReferenceCount(), 2u);

    cache->renameTextureWithKey(dir.File("a.png"), dir.File("b.png"));
    EXPECT_EQ(cache->getTextureForKey(dir.File("b.png")), a) << "a moved to b's key";
    EXPECT_EQ(cache->getTextureForKey(dir.File("a.png")), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u) << "the cache let go of the texture it replaced";
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache's reference moved with a";
    // The moved texture takes the picture of its new key: the rename decodes b.png into a, which
    // shrinks from 8 x 8 to 4 x 4, so the read-back is 64 bytes and equals b's.
    EXPECT_EQ(texturetest::TexImage(*a, GL_RGBA, GL_UNSIGNED_BYTE, 4), bPixels);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    b->release();

    // A source that is not cached, or a destination that does not decode, changes nothing.
    cache->renameTextureWithKey(dir.File("nothing.png"), dir.File("b.png"));
    cache->renameTextureWithKey(dir.File("b.png"), dir.File("missing.png"));
    EXPECT_EQ(cache->getTextureForKey(dir.File("b.png")), a);
}

TEST_F(TextureCacheTest, RemovalsAndUnusedTextures) {
    makePng("keep.png", 2, 2, 30);
    makePng("drop.png", 2, 2, 31);
    makePng("gone.png", 2, 2, 32);
    Texture2D* keep = cache->addImage(dir.File("keep.png"));
    cache->addImage(dir.File("drop.png"));
    Texture2D* gone = cache->addImage(dir.File("gone.png"));
    // keep now counts two references and drop one. removeUnusedTextures tells them apart by that
    // count, so keep stays and drop goes.
    keep->retain();
    // The cache held the one reference to gone, so the pointer must not be used after this; the
    // check below asks by key instead.
    cache->removeTexture(gone);
    cache->removeTexture(nullptr);
    EXPECT_EQ(cache->getTextureForKey(dir.File("gone.png")), nullptr);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(dir.File("keep.png")), keep);
    EXPECT_EQ(cache->getTextureForKey(dir.File("drop.png")), nullptr);
    // Removal by key does not look at the count: the entry goes although the test still holds the
    // texture, whose count falls from 2 to 1.
    cache->removeTextureForKey(dir.File("keep.png"));
    EXPECT_EQ(keep->getReferenceCount(), 1u);
    keep->release();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ReportSumsSizes) {
    makePng("big.png", 256, 256, 40);
    Texture2D* texture = cache->addImage(dir.File("big.png"));
    ASSERT_NE(texture, nullptr);
    // 256 * 256 pixels of 4 bytes are 262144 bytes, which is 256 KB or 0.25 MB. GL gives out the
    // id, so it is read from the texture.
    const std::string expected = "\"" + dir.File("big.png") + "\" rc=1 id=" + std::to_string(texture->getName()) +
                                 " 256 x 256 @ 32 bpp => 256 KB\n"
                                 "TextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)\n";
    EXPECT_EQ(cache->getCachedTextureInfo(), expected);
    // Through the Director's seam as its purge logs it.
    EXPECT_EQ(kite2d::Director::getInstance()->getTextureCache(), cache);

    cache->removeAllTextures();
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, ETC1PictureGetsItsAlphaCompanion) {
    const std::string png = dir.File("source.png");
    ASSERT_TRUE(texturetest::WritePng(png, "RGB", 8, 8, texturetest::RandomBytes(8 * 8 * 3, 50)));
    // The companion is found by name: the picture's full name, extension included, with @alpha
    // after it. All three files encode the same picture, because the test looks at whether a
    // companion is attached and not at its pixels.
    ASSERT_TRUE(texturetest::RunTool("etc1tool " + png + " --encode -o " + dir.File("pic.pkm")));
    ASSERT_TRUE(texturetest::RunTool("etc1tool " + png + " --encode -o " + dir.File("pic.pkm@alpha")));
    ASSERT_TRUE(texturetest::RunTool("etc1tool " + png + " --encode -o " + dir.File("plain.pkm")));

    Texture2D* withAlpha = cache->addImage(dir.File("pic.pkm"));
    ASSERT_NE(withAlpha, nullptr);
    ASSERT_NE(withAlpha->getAlphaTexture(), nullptr);
    EXPECT_NE(withAlpha->getAlphaTextureName(), 0u);
    EXPECT_EQ(withAlpha->getAlphaTexture()->getReferenceCount(), 1u) << "held by the main texture alone";
    EXPECT_TRUE(withAlpha->hasPremultipliedAlpha());

    Texture2D* without = cache->addImage(dir.File("plain.pkm"));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->getAlphaTexture(), nullptr);

    // pic.pkm is still cached with its companion, and a second load would answer with that texture
    // without looking for the companion again. Emptying the cache makes the load below decode
    // afresh under the changed suffix.
    cache->removeAllTextures();
    TextureCache::setETC1AlphaFileSuffix("");
    EXPECT_EQ(TextureCache::getETC1AlphaFileSuffix(), "");
    Texture2D* switchedOff = cache->addImage(dir.File("pic.pkm"));
    ASSERT_NE(switchedOff, nullptr);
    EXPECT_EQ(switchedOff->getAlphaTexture(), nullptr);
}

// Answers for names ending in ".9.png" with fixed insets.
class FakeNinePatchReader : public kite2d::NinePatchCapInsetReader {
public:
    bool isNinePatchImage(const std::string& path) const override {
        // The size test comes first because size() is unsigned: for a shorter path the subtraction
        // would wrap around. A path of exactly ".9.png" is refused too, since it needs at least
        // one character before the ending. For "button.9.png", 12 characters, the comparison
        // starts at 6.
        return path.size() > 6 && path.compare(path.size() - 6, 6, ".9.png") == 0;
    }
    kite2d::Rect parseCapInset(kite2d::Image* image) const override {
        // The insets depend on the image's size, which shows that the decoded image reached the
        // reader: 10 x 10 gives (1, 2, 8, 6).
        return kite2d::Rect(1, 2, float(image->getWidth() - 2), float(image->getHeight() - 4));
    }
};

TEST_F(TextureCacheTest, NinePatchNamesGetTheirInsets) {
    makePng("button.9.png", 10, 10, 60);
    makePng("button.png", 10, 10, 61);
    cache->removeAllTextures();

    FakeNinePatchReader reader;
    kite2d::setNinePatchCapInsetReader(&reader);
    Texture2D* ninePatch = cache->addImage(dir.File("button.9.png"));
    Texture2D* plain = cache->addImage(dir.File("button.png"));
    // The reader lives on this test's stack and was registered by address, so it is taken out
    // before it goes out of scope, and before the assertions, which may leave the test early.
    kite2d::setNinePatchCapInsetReader(nullptr);
    ASSERT_TRUE(ninePatch && plain);
    ASSERT_TRUE(ninePatch->isContain9PatchInfo());
    EXPECT_TRUE(ninePatch->getSpriteFrameCapInset(nullptr).equals(kite2d::Rect(1, 2, 8, 6)));
    EXPECT_FALSE(plain->isContain9PatchInfo());
}

} // namespace
