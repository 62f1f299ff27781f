// The texture cache on Mesa with the Director's own cache: PNG, PKM and KTX
// files made at test time (Pillow, etc1tool, a hand-built KTX), loaded once
// synchronously and through the loader thread (the callback comes in a
// scheduler update of a later frame), the texture's pixels read back
// against Pillow's, the refusals, the bookkeeping of keys and the report.

#include "RendererTestEnvironment.h"
#include "TextureTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/platform/TextureSupport.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kite2d::Texture2D;
using kite2d::TextureCache;
using texturetest::Bytes;

class TextureCacheTest : public kitetest::RendererTest {
protected:
    void SetUp() override {
        kitetest::RendererTest::SetUp();
        cache = TextureCache::getInstance();
        ASSERT_NE(cache, nullptr);
        cache->removeAllTextures();
    }
    void TearDown() override {
        // Nothing of one test may complete in the next.
        runFramesUntil([] { return false; }, 5);
        cache->unbindAllImageAsync();
        cache->removeAllTextures();
        TextureCache::setETC1AlphaFileSuffix("@alpha");
        kitetest::RendererTest::TearDown();
    }

    // An opaque RGB picture of w x h whose pixels depend on `seed`; its RGBA
    // pixels as Pillow writes them.
    Bytes makePng(const std::string& name, int w, int h, uint32_t seed) {
        const Bytes rgb = texturetest::RandomBytes(size_t(w) * h * 3, seed);
        EXPECT_TRUE(texturetest::WritePng(dir.File(name), "RGB", w, h, rgb));
        Bytes rgba;
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        return rgba;
    }

    // Runs scheduler updates (one a frame, with a short real pause for the
    // loader thread) until `done` or `maxFrames`; the frames run.
    int runFramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        kite2d::Scheduler* scheduler = kite2d::Director::getInstance()->getScheduler();
        int frames = 0;
        while (!done() && frames < maxFrames) {
            scheduler->update(1.0f / 60);
            ++frames;
            if (!done())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }

    vltest::TempDir dir{"texture-cache"};
    TextureCache* cache = nullptr;
};

// ---- synchronous

TEST_F(TextureCacheTest, FileLoadsOnceAndGivesItsPixels) {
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
    texturetest::WriteFile(dir.File("broken.png"), Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_EQ(cache->addImage(dir.File("broken.png")), nullptr);
    texturetest::WriteFile(dir.File("atc.ktx"), texturetest::MakeAtcKtx(8, 8));
    kite2d::ScopedTextureSupport atc(kite2d::TextureSupport{false, false, false, true, true, false});
    EXPECT_EQ(cache->addImage(dir.File("atc.ktx")), nullptr) << "the GPU takes ATC but a texture has no row for it";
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
    image->release();
}

TEST_F(TextureCacheTest, ReloadDecodesIntoTheSameTexture) {
    makePng("a.png", 8, 8, 10);
    Texture2D* texture = cache->addImage(dir.File("a.png"));
    ASSERT_NE(texture, nullptr);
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
    b->retain(); // a sprite still shows it
    ASSERT_EQ(b->getReferenceCount(), 2u);

    cache->renameTextureWithKey(dir.File("a.png"), dir.File("b.png"));
    EXPECT_EQ(cache->getTextureForKey(dir.File("b.png")), a) << "a moved to b's key";
    EXPECT_EQ(cache->getTextureForKey(dir.File("a.png")), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u) << "the cache let go of the texture it replaced";
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache's reference moved with a";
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
    keep->retain();
    cache->removeTexture(gone);
    cache->removeTexture(nullptr);
    EXPECT_EQ(cache->getTextureForKey(dir.File("gone.png")), nullptr);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(dir.File("keep.png")), keep);
    EXPECT_EQ(cache->getTextureForKey(dir.File("drop.png")), nullptr);
    cache->removeTextureForKey(dir.File("keep.png"));
    EXPECT_EQ(keep->getReferenceCount(), 1u);
    keep->release();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ReportSumsSizes) {
    makePng("big.png", 256, 256, 40);
    Texture2D* texture = cache->addImage(dir.File("big.png"));
    ASSERT_NE(texture, nullptr);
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
        return path.size() > 6 && path.compare(path.size() - 6, 6, ".9.png") == 0;
    }
    kite2d::Rect parseCapInset(kite2d::Image* image) const override {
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
    kite2d::setNinePatchCapInsetReader(nullptr);
    ASSERT_TRUE(ninePatch && plain);
    ASSERT_TRUE(ninePatch->isContain9PatchInfo());
    EXPECT_TRUE(ninePatch->getSpriteFrameCapInset(nullptr).equals(kite2d::Rect(1, 2, 8, 6)));
    EXPECT_FALSE(plain->isContain9PatchInfo());
}

// ---- asynchronous

TEST_F(TextureCacheTest, AsyncLoadCallsBackOnALaterFrame) {
    const Bytes rgba = makePng("async.png", 32, 16, 70);
    Texture2D* result = nullptr;
    int calls = 0;
    cache->addImageAsync(dir.File("async.png"), [&](Texture2D* t) {
        result = t;
        ++calls;
    });
    EXPECT_EQ(calls, 0) << "never from inside addImageAsync";
    const int frames = runFramesUntil([&] { return calls > 0; });
    ASSERT_EQ(calls, 1) << "after " << frames << " frames";
    ASSERT_NE(result, nullptr);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(cache->getTextureForKey(dir.File("async.png")), result);
    EXPECT_EQ(texturetest::TexImage(*result, GL_RGBA, GL_UNSIGNED_BYTE, 4), rgba);
    // The cache's reference survives the frame's autorelease pool.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(result->getReferenceCount(), 1u);

    // Now cached: the answer comes at once; a missing file at once too, with null.
    Texture2D* again = nullptr;
    cache->addImageAsync(dir.File("async.png"), [&](Texture2D* t) { again = t; });
    EXPECT_EQ(again, result);
    bool missingCalled = false;
    Texture2D* missing = result;
    cache->addImageAsync(dir.File("missing.png"), [&](Texture2D* t) {
        missingCalled = true;
        missing = t;
    });
    EXPECT_TRUE(missingCalled);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileShareTheTexture) {
    makePng("shared.png", 8, 8, 80);
    std::vector<Texture2D*> results;
    cache->addImageAsync(dir.File("shared.png"), [&](Texture2D* t) { results.push_back(t); });
    cache->addImageAsync(dir.File("shared.png"), [&](Texture2D* t) { results.push_back(t); });
    runFramesUntil([&] { return results.size() == 2; });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

TEST_F(TextureCacheTest, RequestsCompleteInRequestOrder) {
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        makePng(name, 8 + i, 8, 90 + i);
        cache->addImageAsync(dir.File(name), [&order, name](Texture2D* t) { order.push_back(t ? name : "null"); });
    }
    runFramesUntil([&] { return order.size() == 6; });
    EXPECT_EQ(order, (std::vector<std::string>{"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}));
}

TEST_F(TextureCacheTest, UnboundRequestStillCachesButCallsNobody) {
    makePng("unbound.png", 8, 8, 100);
    makePng("bound.png", 8, 8, 101);
    int unboundCalls = 0;
    Texture2D* bound = nullptr;
    cache->addImageAsync(
        dir.File("unbound.png"), [&](Texture2D*) { ++unboundCalls; }, "hud");
    cache->addImageAsync(
        dir.File("bound.png"), [&](Texture2D* t) { bound = t; }, "menu");
    cache->unbindImageAsync("hud");
    runFramesUntil([&] { return bound != nullptr; });
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(unboundCalls, 0);
    EXPECT_NE(cache->getTextureForKey(dir.File("unbound.png")), nullptr);

    int calls = 0;
    makePng("all.png", 8, 8, 102);
    cache->addImageAsync(dir.File("all.png"), [&](Texture2D*) { ++calls; });
    cache->unbindAllImageAsync();
    runFramesUntil([&] { return cache->getTextureForKey(dir.File("all.png")) != nullptr; });
    runFramesUntil([] { return false; }, 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(TextureCacheTest, AsyncNeverHandsOutATextureWhoseUploadFailed) {
    texturetest::WriteFile(dir.File("atc.ktx"), texturetest::MakeAtcKtx(8, 8));
    texturetest::WriteFile(dir.File("broken.png"), Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    kite2d::ScopedTextureSupport atc(kite2d::TextureSupport{false, false, false, true, true, false});
    std::vector<Texture2D*> results;
    bool done[2] = {false, false};
    cache->addImageAsync(dir.File("atc.ktx"), [&](Texture2D* t) {
        results.push_back(t);
        done[0] = true;
    });
    cache->addImageAsync(dir.File("broken.png"), [&](Texture2D* t) {
        results.push_back(t);
        done[1] = true;
    });
    runFramesUntil([&] { return done[0] && done[1]; });
    EXPECT_EQ(results, (std::vector<Texture2D*>{nullptr, nullptr}));
    EXPECT_EQ(cache->getTextureForKey(dir.File("atc.ktx")), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, LoaderRestartsAfterWaitForQuit) {
    makePng("first.png", 4, 4, 110);
    makePng("second.png", 4, 4, 111);
    Texture2D* first = nullptr;
    cache->addImageAsync(dir.File("first.png"), [&](Texture2D* t) { first = t; });
    runFramesUntil([&] { return first != nullptr; });
    ASSERT_NE(first, nullptr);
    cache->waitForQuit();
    Texture2D* second = nullptr;
    cache->addImageAsync(dir.File("second.png"), [&](Texture2D* t) { second = t; });
    runFramesUntil([&] { return second != nullptr; });
    EXPECT_NE(second, nullptr);
}

TEST_F(TextureCacheTest, CacheDestroyedWithARequestPendingStopsCleanly) {
    makePng("pending.png", 64, 64, 120);
    auto* own = new TextureCache();
    bool called = false;
    own->addImageAsync(dir.File("pending.png"), [&](Texture2D*) { called = true; });
    // No waitForQuit: the destructor must stop the loader and leave the
    // scheduler nothing to call.
    own->release();
    runFramesUntil([] { return false; }, 5);
    EXPECT_FALSE(called);
}

} // namespace
