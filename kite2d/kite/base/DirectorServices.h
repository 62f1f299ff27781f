#pragma once
// What the Director drives of the subsystems built beside it: the renderer,
// the GL view, the event dispatcher, the action manager, the texture cache,
// the debug console, the configuration, and the process-wide caches and
// singletons it purges and resets.
//
// Each collaborator is reached through a narrow interface declared here. The
// base classes are null objects (every operation does nothing and answers a
// neutral value), so a Director built before its collaborators exist runs
// frames, and the frame code never tests for null. A subsystem fills its seam
// by implementing the interface (its own class deriving from it, or an
// adapter that owns its class) and returning it from the matching
// DirectorServices factory, whose default definition sits in the seam's own
// file (DirectorRenderer.cpp, DirectorEventDispatcher.cpp, ...) so that each
// subsystem changes only its own.
//
// Tests install a recording set of fakes with setDirectorServices() before
// the Director is made (tests/support/kitefakes).
//
// Kite thread only.

#include "kite/base/Ref.h"
#include "kite/base/SetIntervalReason.h"
#include "kite/base/Value.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace kite2d {

struct Color4F;
class Renderer;
class GLView;
class EventDispatcher;
class ActionManager;
class TextureCache;
class Console;
class Scene;

// The renderer subsystem: the renderer the Director owns (made in init,
// deleted by the Director's destructor) and the renderer's process-wide state.
class DirectorRenderer {
public:
    virtual ~DirectorRenderer() = default;
    // The renderer handed to scene renders and returned by
    // Director::getRenderer; null in the null object and in fakes.
    virtual Renderer* getRenderer() { return nullptr; }
    // Renderer::clear at the start of a drawn frame.
    virtual void clear() {}
    // experimental::FrameBuffer::clearAllFBOs, right after clear().
    virtual void clearAllFrameBuffers() {}
    // Renderer::render: draws what the frame queued.
    virtual void render() {}
    // Zeroes the drawn-batches and drawn-vertices counters before the scene.
    virtual void resetDrawCounters() {}
    virtual void initGLView() {}
    virtual void setDepthTest(bool /*on*/) {}
    // The renderer's clear colour and the default frame buffer's.
    virtual void setClearColor(const Color4F& /*color*/) {}
    // experimental::FrameBuffer::getOrCreateDefaultFBO(view), kept retained
    // until releaseDefaultFrameBuffer.
    virtual void attachDefaultFrameBuffer(GLView* /*view*/) {}
    virtual void releaseDefaultFrameBuffer() {}
    // GL::blendFunc (GL enum values).
    virtual void setBlendFunc(uint32_t /*source*/, uint32_t /*destination*/) {}
    // GL::setProjectionMatrixDirty.
    virtual void setProjectionMatrixDirty() {}
    // RenderState::initialize / RenderState::finalize.
    virtual void initializeRenderState() {}
    virtual void finalizeRenderState() {}
    // GLProgramCache and GLProgramStateCache::destroyInstance.
    virtual void destroyProgramCaches() {}
    // GL::invalidateStateCache.
    virtual void invalidateStateCache() {}
};

// The GL view (GLView derives from it). Set by the application with
// Director::setOpenGLView and retained by the Director.
class DirectorView : public Ref {
public:
    virtual GLView* getGLView() { return nullptr; }
    // Window events of this frame (runs the input handlers).
    virtual void pollEvents() = 0;
    virtual void swapBuffers() = 0;
    // Closes the window (the Director's purge).
    virtual void end() = 0;
    // scene->render(renderer, Mat4::IDENTITY, nullptr).
    virtual void renderScene(Scene* scene, Renderer* renderer) = 0;
    // Points.
    virtual Size getDesignResolutionSize() const = 0;
    virtual Size getVisibleSize() const = 0;
    virtual Vec2 getVisibleOrigin() const = 0;
    virtual void setViewPortInPoints(float x, float y, float width, float height) = 0;
};

// The event dispatcher (made in init, retained).
class DirectorEventDispatcher : public Ref {
public:
    DirectorEventDispatcher() = default;
    virtual EventDispatcher* getEventDispatcher() { return nullptr; }
    // Delivers a custom event of that name with that user data.
    virtual void dispatchCustomEvent(const std::string& /*eventName*/, void* /*userData*/) {}
    virtual void setEnabled(bool /*enabled*/) {}
    virtual void removeAllEventListeners() {}
};

// The action manager (made in init, retained; its update runs first in every
// scheduler update).
class DirectorActionManager : public Ref {
public:
    DirectorActionManager() = default;
    virtual ActionManager* getActionManager() { return nullptr; }
    virtual void update(float /*dt*/) {}
};

// The texture cache (made by initTextureCache, dropped by reset).
class DirectorTextureCache : public Ref {
public:
    DirectorTextureCache() = default;
    virtual TextureCache* getTextureCache() { return nullptr; }
    // Stops and joins the loader thread.
    virtual void waitForQuit() {}
    virtual void removeUnusedTextures() {}
    virtual std::string getCachedTextureInfo() const { return std::string(); }
};

// The debug console: made, owned and deleted by the Director, never started.
class DirectorConsole {
public:
    virtual ~DirectorConsole() = default;
    virtual Console* getConsole() { return nullptr; }
};

// The engine configuration singleton (not owned).
class DirectorConfiguration {
public:
    virtual ~DirectorConfiguration() = default;
    // Configuration::getValue: the stored value, else `defaultValue`.
    virtual Value getValue(const std::string& /*key*/, const Value& defaultValue) const { return defaultValue; }
    // Configuration::gatherGPUInfo, when a GL view is attached.
    virtual void gatherGPUInfo() {}
    // Configuration::destroyInstance, from the Director's destructor.
    virtual void destroyInstance() {}
};

// Process-wide services of other subsystems the Director sets, purges and
// resets.
class DirectorSubsystems {
public:
    virtual ~DirectorSubsystems() = default;
    // Application::setAnimationInterval.
    virtual void setAnimationInterval(float /*seconds*/, SetIntervalReason /*reason*/) {}
    // Texture2D::setDefaultAlphaPixelFormat (2 RGBA8888, 8 RGBA4444, 9 RGB5A1).
    virtual void setDefaultAlphaPixelFormat(int /*pixelFormat*/) {}
    // Image::setPVRImagesHavePremultipliedAlpha.
    virtual void setPVRImagesHavePremultipliedAlpha(bool /*premultiplied*/) {}
    // FontFNT::purgeCachedData and FontAtlasCache::purgeCachedData.
    virtual void purgeFontCaches() {}
    // SpriteFrameCache::getInstance()->removeUnusedSpriteFrames.
    virtual void removeUnusedSpriteFrames() {}
    // FileUtils::purgeCachedEntries.
    virtual void purgeFileCaches() {}
    // FontFreeType::shutdownFreeType, DrawPrimitives::free,
    // AnimationCache::destroyInstance, SpriteFrameCache::destroyInstance.
    virtual void shutdownSceneGraphCaches() {}
    // FileUtils::destroyInstance.
    virtual void destroyFileUtils() {}
    // UserDefault::destroyInstance.
    virtual void destroyUserDefault() {}
};

// Where a Director takes its collaborators and its clock from.
class DirectorServices {
public:
    virtual ~DirectorServices() = default;

    // Factories; each new object is handed over with one reference (Ref
    // kinds) or owned outright.
    virtual DirectorConsole* newConsole();
    virtual DirectorActionManager* newActionManager();
    virtual DirectorEventDispatcher* newEventDispatcher();
    virtual DirectorTextureCache* newTextureCache();
    virtual DirectorRenderer* newRenderer();

    // Singletons, not owned; they outlive every Director.
    virtual DirectorConfiguration& configuration();
    virtual DirectorSubsystems& subsystems();

    // The frame clock (delta times).
    virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
};

// The services the next Director is made with (not owned; null restores the
// built-in ones). A Director keeps the services it was made with.
void setDirectorServices(DirectorServices* services);
DirectorServices& directorServices();

} // namespace kite2d
