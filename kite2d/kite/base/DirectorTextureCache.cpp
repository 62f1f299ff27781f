#include "kite/base/DirectorServices.h"
#include "kite/renderer/TextureCache.h"

namespace kite2d {

namespace {

// The Director's texture cache: owns one TextureCache for the Director's life
// (or until its reset makes a new one).
class EngineTextureCache : public DirectorTextureCache {
public:
    EngineTextureCache() : _cache(new TextureCache()) {}
    ~EngineTextureCache() override { _cache->release(); }
    TextureCache* getTextureCache() override { return _cache; }
    void waitForQuit() override { _cache->waitForQuit(); }
    void removeUnusedTextures() override { _cache->removeUnusedTextures(); }
    std::string getCachedTextureInfo() const override { return _cache->getCachedTextureInfo(); }

private:
    TextureCache* _cache;
};

} // namespace

DirectorTextureCache* DirectorServices::newTextureCache() { return new EngineTextureCache(); }

} // namespace kite2d
