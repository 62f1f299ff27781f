#pragma once
// The ground of the texture cache tests: the Director's own cache on Mesa
// (RendererTest), emptied before and after each test, a temporary folder for
// the pictures, PNGs that Pillow writes with their RGBA pixels, and scheduler
// updates run one a frame for the loader thread's results.

#include "RendererTestEnvironment.h"
#include "TextureTestSupport.h"

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/renderer/TextureCache.h"

#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace texturecachetest {

using texturetest::Bytes;

class TextureCacheTest : public kitetest::RendererTest {
protected:
    void SetUp() override {
        kitetest::RendererTest::SetUp();
        cache = kite2d::TextureCache::getInstance();
        ASSERT_NE(cache, nullptr);
        cache->removeAllTextures();
    }
    void TearDown() override {
        // Nothing of one test may complete in the next.
        runFramesUntil([] { return false; }, 5);
        cache->unbindAllImageAsync();
        cache->removeAllTextures();
        kite2d::TextureCache::setETC1AlphaFileSuffix("@alpha");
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
    kite2d::TextureCache* cache = nullptr;
};

} // namespace texturecachetest
