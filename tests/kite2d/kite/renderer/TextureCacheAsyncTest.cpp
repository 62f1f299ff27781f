// The texture cache's loader thread on Mesa with the Director's own cache:
// PNG and KTX files made at test time, decoded on the loader thread and
// turned into textures in a scheduler update of a later frame on the test
// (kite) thread, the callbacks' order and unbinding, refusals, and the
// thread's stop and restart. Threaded: these run under ThreadSanitizer too.

#include "TextureCacheFixture.h"
#include "TextureTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/platform/TextureSupport.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kite2d::Texture2D;
using kite2d::TextureCache;
using texturetest::Bytes;

class TextureCacheAsyncTest : public texturecachetest::TextureCacheTest {};

TEST_F(TextureCacheAsyncTest, AsyncLoadCallsBackOnALaterFrame) {
    const Bytes rgba = makePng("async.png", 32, 16, 70);
    Texture2D* result = nullptr;
    int calls = 0;
    // Callbacks here write to locals by reference, so a test should see its requests finished or
    // unbound before it returns.
    cache->addImageAsync(dir.File("async.png"), [&](Texture2D* t) {
        result = t;
        ++calls;
    });
    EXPECT_EQ(calls, 0) << "never from inside addImageAsync";
    // The callback runs inside a scheduler update on this thread, so the plain locals need no
    // locking.
    const int frames = runFramesUntil([&] { return calls > 0; });
    ASSERT_EQ(calls, 1) << "after " << frames << " frames";
    ASSERT_NE(result, nullptr);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(cache->getTextureForKey(dir.File("async.png")), result);
    // The file holds opaque RGB; makePng returns the same pixels with alpha 255, which is what the
    // texture must read back as.
    EXPECT_EQ(texturetest::TexImage(*result, GL_RGBA, GL_UNSIGNED_BYTE, 4), rgba);
    // The cache's reference survives the frame's autorelease pool.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(result->getReferenceCount(), 1u);

    // Now cached: the answer comes at once; a missing file at once too, with null.
    Texture2D* again = nullptr;
    cache->addImageAsync(dir.File("async.png"), [&](Texture2D* t) { again = t; });
    // No frame has run since the request, so a cached key is answered inside addImageAsync itself.
    EXPECT_EQ(again, result);
    bool missingCalled = false;
    // Starts as a non-null pointer, so the final check can pass only if the callback really
    // delivered null.
    Texture2D* missing = result;
    cache->addImageAsync(dir.File("missing.png"), [&](Texture2D* t) {
        missingCalled = true;
        missing = t;
    });
    EXPECT_TRUE(missingCalled);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(TextureCacheAsyncTest, TwoRequestsForOneFileShareTheTexture) {
    makePng("shared.png", 8, 8, 80);
    std::vector<Texture2D*> results;
    cache->addImageAsync(dir.File("shared.png"), [&](Texture2D* t) { results.push_back(t); });
    // No frame runs between the two requests, so the first has not yet put its texture in the
    // cache when the second is made.
    cache->addImageAsync(dir.File("shared.png"), [&](Texture2D* t) { results.push_back(t); });
    runFramesUntil([&] { return results.size() == 2; });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

TEST_F(TextureCacheAsyncTest, RequestsCompleteInRequestOrder) {
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        makePng(name, 8 + i, 8, 90 + i);
        // The name is captured by value because it ends with each pass of the loop. A failed load
        // would record "null" and break the comparison.
        cache->addImageAsync(dir.File(name), [&order, name](Texture2D* t) { order.push_back(t ? name : "null"); });
    }
    runFramesUntil([&] { return order.size() == 6; });
    EXPECT_EQ(order, (std::vector<std::string>{"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}));
}

TEST_F(TextureCacheAsyncTest, UnboundRequestStillCachesButCallsNobody) {
    makePng("unbound.png", 8, 8, 100);
    makePng("bound.png", 8, 8, 101);
    int unboundCalls = 0;
    Texture2D* bound = nullptr;
    cache->addImageAsync(
        dir.File("unbound.png"), [&](Texture2D*) { ++unboundCalls; }, "hud");
    cache->addImageAsync(
        dir.File("bound.png"), [&](Texture2D* t) { bound = t; }, "menu");
    // The last argument of the request is the key used here. Unbinding drops only the callback;
    // the picture is still loaded and cached.
    cache->unbindImageAsync("hud");
    // Waiting for the second request is enough for both, since requests complete in the order they
    // were made.
    runFramesUntil([&] { return bound != nullptr; });
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(unboundCalls, 0);
    EXPECT_NE(cache->getTextureForKey(dir.File("unbound.png")), nullptr);

    int calls = 0;
    makePng("all.png", 8, 8, 102);
    cache->addImageAsync(dir.File("all.png"), [&](Texture2D*) { ++calls; });
    cache->unbindAllImageAsync();
    // With the callback gone, the cache entry is the only sign that the load has finished.
    runFramesUntil([&] { return cache->getTextureForKey(dir.File("all.png")) != nullptr; });
    // Three more frames give a stray callback the chance to show itself.
    runFramesUntil([] { return false; }, 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(TextureCacheAsyncTest, AsyncNeverHandsOutATextureWhoseUploadFailed) {
    texturetest::WriteFile(dir.File("atc.ktx"), texturetest::MakeAtcKtx(8, 8));
    // Starts like a PNG but goes on with zeros, so it cannot be decoded.
    texturetest::WriteFile(dir.File("broken.png"), Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    // Stays in force until the end of the test, because the uploads happen in later frames and not
    // at the request.
    kite2d::ScopedTextureSupport atc(kite2d::TextureSupport{false, false, false, true, true, false});
    std::vector<Texture2D*> results;
    // A null result looks the same as no result yet, so separate flags record that each callback
    // ran.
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
    // A failed load still calls back, with null, so a caller waiting for an answer is not left
    // hanging.
    EXPECT_EQ(results, (std::vector<Texture2D*>{nullptr, nullptr}));
    EXPECT_EQ(cache->getTextureForKey(dir.File("atc.ktx")), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheAsyncTest, LoaderRestartsAfterWaitForQuit) {
    makePng("first.png", 4, 4, 110);
    makePng("second.png", 4, 4, 111);
    Texture2D* first = nullptr;
    cache->addImageAsync(dir.File("first.png"), [&](Texture2D* t) { first = t; });
    runFramesUntil([&] { return first != nullptr; });
    ASSERT_NE(first, nullptr);
    // This ends the loader thread, so the next request has to start a new one.
    cache->waitForQuit();
    Texture2D* second = nullptr;
    cache->addImageAsync(dir.File("second.png"), [&](Texture2D* t) { second = t; });
    runFramesUntil([&] { return second != nullptr; });
    EXPECT_NE(second, nullptr);
}

TEST_F(TextureCacheAsyncTest, CacheDestroyedWithARequestPendingStopsCleanly) {
    makePng("pending.png", 64, 64, 120);
    // A cache of its own, apart from the Director's, so that it can be destroyed in the middle of
    // the test.
    auto* own = new TextureCache();
    bool called = false;
    own->addImageAsync(dir.File("pending.png"), [&](Texture2D*) { called = true; });
    // No waitForQuit: the destructor must stop the loader and leave the
    // scheduler nothing to call.
    own->release();
    // An update still registered with the scheduler would run in these frames on a destroyed
    // cache.
    runFramesUntil([] { return false; }, 5);
    EXPECT_FALSE(called);
}

} // namespace
