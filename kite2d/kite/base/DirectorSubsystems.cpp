#include "kite/2d/AnimationCache.h"
#include "kite/2d/DrawPrimitives.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontFNT.h"
#include "kite/2d/FontFreeType.h"
#include "kite/2d/SpriteFrameCache.h"
#include "kite/base/DirectorServices.h"
#include "kite/base/UserDefault.h"
#include "kite/platform/Application.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Texture2D.h"

namespace kite2d {

namespace {

// The engine's process-wide services that the Director sets, purges and
// destroys.
class EngineSubsystems : public DirectorSubsystems {
public:
    void setAnimationInterval(float seconds, SetIntervalReason reason) override {
        if (Application* application = Application::getInstance())
            application->setAnimationInterval(seconds, reason);
    }
    void setDefaultAlphaPixelFormat(int pixelFormat) override {
        Texture2D::setDefaultAlphaPixelFormat(static_cast<Texture2D::PixelFormat>(pixelFormat));
    }
    void setPVRImagesHavePremultipliedAlpha(bool premultiplied) override {
        Image::setPVRImagesHavePremultipliedAlpha(premultiplied);
    }
    void purgeFontCaches() override {
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
    }
    void removeUnusedSpriteFrames() override {
        if (SpriteFrameCache* cache = SpriteFrameCache::getInstance())
            cache->removeUnusedSpriteFrames();
    }
    void shutdownSceneGraphCaches() override {
        FontFreeType::shutdownFreeType();
        DrawPrimitives::free();
        // Animations before sprite frames: they hold frames.
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
    }
    void purgeFileCaches() override { FileUtils::getInstance()->purgeCachedEntries(); }
    void destroyFileUtils() override { FileUtils::destroyInstance(); }
    // Writes the values set since the last flush.
    void destroyUserDefault() override { UserDefault::destroyInstance(); }
};

} // namespace

DirectorSubsystems& DirectorServices::subsystems() {
    static EngineSubsystems subsystems;
    return subsystems;
}

} // namespace kite2d
