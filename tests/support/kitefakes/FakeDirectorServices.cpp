/*
 * Turns the calls the Director makes on its services into journal lines and stored values that a
 * test reads afterwards. Once install has made a FakeDirectorServices current, its factory methods
 * hand out fakes that hold references to its journal and fields, so lines from different objects
 * share one order. Those references point into the owner, so the Director's parts must be gone
 * before it is; the destructor ends the Director first. Some calls, such as setAnimationInterval,
 * fill a field and leave no journal line.
 */
#include "support/kitefakes/FakeDirectorServices.h"

#include "kite/base/Director.h"

#include <algorithm>
#include <cstdio>

namespace kitetest {

using namespace kite2d;

void FakeView::renderScene(Scene* scene, Renderer* renderer) {
    _journal.push_back("view.renderScene");
    scene->render(renderer, Mat4::IDENTITY, nullptr);
}

void FakeView::setViewPortInPoints(float x, float y, float width, float height) {
    viewports.push_back({x, y, width, height});
    _journal.push_back("view.setViewPortInPoints");
}

void RecordingScene::note(const char* what) { _journal.push_back("scene[" + std::to_string(_id) + "]." + what); }
// Noted after the base call, so anything recorded during Scene::onEnter comes before this scene's
// own line.
void RecordingScene::onEnter() {
    Scene::onEnter();
    note("onEnter");
}
void RecordingScene::onExit() {
    Scene::onExit();
    note("onExit");
}
// Noted before the callback runs, so lines the callback adds follow this one. An unset callback is
// skipped, since calling an empty std::function throws.
void RecordingScene::DoLoopPause() {
    note("DoLoopPause");
    if (onDoLoopPause)
        onDoLoopPause();
}

void RecordingTransition::note(const char* what) {
    _journal.push_back("transition[" + std::to_string(_id) + "]." + what);
}
// Calls Scene directly, passing over TransitionScene, so nothing that class does on entering runs;
// onExit does the same.
void RecordingTransition::onEnter() {
    Scene::onEnter();
    note("onEnter");
}
void RecordingTransition::onExit() {
    Scene::onExit();
    note("onExit");
}

namespace {

class FakeRenderer : public DirectorRenderer {
public:
    // The handle is a reference to the owner's pointer, not a copy, so a test that changes the
    // pointer later changes what getRenderer returns.
    FakeRenderer(Journal& journal, kite2d::Renderer* const& handle) : _journal(journal), _handle(handle) {
        _journal.push_back("renderer.new");
    }
    ~FakeRenderer() override { _journal.push_back("renderer.delete"); }
    Renderer* getRenderer() override { return _handle; }
    void clear() override { _journal.push_back("renderer.clear"); }
    void clearAllFrameBuffers() override { _journal.push_back("renderer.clearAllFrameBuffers"); }
    void render() override { _journal.push_back("renderer.render"); }
    void resetDrawCounters() override { _journal.push_back("renderer.resetDrawCounters"); }
    void initGLView() override { _journal.push_back("renderer.initGLView"); }
    void setDepthTest(bool on) override {
        _journal.push_back(std::string("renderer.setDepthTest:") + (on ? "1" : "0"));
    }
    void attachDefaultFrameBuffer(GLView*) override { _journal.push_back("renderer.attachDefaultFrameBuffer"); }
    void releaseDefaultFrameBuffer() override { _journal.push_back("renderer.releaseDefaultFrameBuffer"); }
    void setBlendFunc(uint32_t source, uint32_t destination) override {
        char text[64];
        snprintf(text, sizeof text, "renderer.setBlendFunc:%u,%u", source, destination);
        _journal.push_back(text);
    }
    void setProjectionMatrixDirty() override { _journal.push_back("renderer.setProjectionMatrixDirty"); }
    void initializeRenderState() override { _journal.push_back("renderer.initializeRenderState"); }
    void finalizeRenderState() override { _journal.push_back("renderer.finalizeRenderState"); }
    void destroyProgramCaches() override { _journal.push_back("renderer.destroyProgramCaches"); }
    void invalidateStateCache() override { _journal.push_back("renderer.invalidateStateCache"); }

private:
    Journal& _journal;
    kite2d::Renderer* const& _handle;
};

class FakeDispatcher : public DirectorEventDispatcher {
public:
    FakeDispatcher(Journal& journal, bool& enabled) : _journal(journal), _enabled(enabled) {}
    // Null and the current Director both give the plain line, for example
    // event:director_after_draw. Another pointer adds (foreign) at the end, so a count of the
    // plain line misses it.
    void dispatchCustomEvent(const std::string& eventName, void* userData) override {
        // The frame events carry the Director, "director_reset" nothing.
        const bool director = userData != nullptr && userData == Director::getInstance();
        _journal.push_back("event:" + eventName + (userData == nullptr ? "" : director ? "" : "(foreign)"));
    }
    // Not journaled: the switch goes to the owner's eventsEnabled, which outlives this dispatcher.
    // dispatchCustomEvent records whether it is on or off.
    void setEnabled(bool enabled) override { _enabled = enabled; }
    void removeAllEventListeners() override { _journal.push_back("dispatcher.removeAllEventListeners"); }

private:
    Journal& _journal;
    bool& _enabled;
};

class FakeActionManager : public DirectorActionManager {
public:
    explicit FakeActionManager(Journal& journal) : _journal(journal) {}
    void update(float dt) override {
        char text[48];
        // %g keeps six significant digits: 0.5 gives actions.update:0.5 and 1/60 gives
        // actions.update:0.0166667.
        snprintf(text, sizeof text, "actions.update:%g", dt);
        _journal.push_back(text);
    }

private:
    Journal& _journal;
};

class FakeTextureCache : public DirectorTextureCache {
public:
    explicit FakeTextureCache(Journal& journal) : _journal(journal) { _journal.push_back("textures.new"); }
    ~FakeTextureCache() override { _journal.push_back("textures.released"); }
    void waitForQuit() override { _journal.push_back("textures.waitForQuit"); }
    void removeUnusedTextures() override { _journal.push_back("textures.removeUnusedTextures"); }
    std::string getCachedTextureInfo() const override { return "TextureCache dumpDebugInfo: 0 textures"; }

private:
    Journal& _journal;
};

class FakeConsole : public DirectorConsole {
public:
    explicit FakeConsole(Journal& journal) : _journal(journal) { _journal.push_back("console.new"); }
    ~FakeConsole() override { _journal.push_back("console.delete"); }

private:
    Journal& _journal;
};

} // namespace

class FakeDirectorServices::Config : public DirectorConfiguration {
public:
    explicit Config(FakeDirectorServices& owner) : _owner(owner) {}
    Value getValue(const std::string& key, const Value& defaultValue) const override {
        // operator[] would add a missing key to the test's map; find leaves it alone. The map is
        // read at each call, so keys set after install count too.
        auto found = _owner.config.find(key);
        return found != _owner.config.end() ? found->second : defaultValue;
    }
    void gatherGPUInfo() override { _owner.journal.push_back("config.gatherGPUInfo"); }
    void destroyInstance() override { _owner.journal.push_back("config.destroyInstance"); }

private:
    FakeDirectorServices& _owner;
};

class FakeDirectorServices::Subsystems : public DirectorSubsystems {
public:
    explicit Subsystems(FakeDirectorServices& owner) : _owner(owner) {}
    void setAnimationInterval(float seconds, SetIntervalReason reason) override {
        _owner.animationIntervals.emplace_back(seconds, static_cast<int>(reason));
    }
    void setDefaultAlphaPixelFormat(int format) override { _owner.defaultAlphaPixelFormat = format; }
    // Stored as 0 or 1, which keeps false apart from the initial -1.
    void setPVRImagesHavePremultipliedAlpha(bool premultiplied) override { _owner.pvrPremultiplied = premultiplied; }
    void purgeFontCaches() override { _owner.journal.push_back("subsystems.purgeFontCaches"); }
    void removeUnusedSpriteFrames() override { _owner.journal.push_back("subsystems.removeUnusedSpriteFrames"); }
    void purgeFileCaches() override { _owner.journal.push_back("subsystems.purgeFileCaches"); }
    void shutdownSceneGraphCaches() override { _owner.journal.push_back("subsystems.shutdownSceneGraphCaches"); }
    void destroyFileUtils() override { _owner.journal.push_back("subsystems.destroyFileUtils"); }
    void destroyUserDefault() override { _owner.journal.push_back("subsystems.destroyUserDefault"); }

private:
    FakeDirectorServices& _owner;
};

// Both helpers just store the reference, so passing *this during construction reads nothing from
// the unfinished object.
FakeDirectorServices::FakeDirectorServices() : _config(new Config(*this)), _subsystems(new Subsystems(*this)) {}

// The order matters. Ending the Director first lets its parts write their last lines, such as
// renderer.delete, while the journal and both helpers still exist; then the built-in services
// return, and the helpers go last. An object that was never installed leaves the current Director
// and services alone.
FakeDirectorServices::~FakeDirectorServices() {
    if (_installed) {
        Director::ClearAndReset();
        setDirectorServices(nullptr);
    }
    delete _config;
    delete _subsystems;
}

// An earlier Director ends under the services it was using, before the fakes take their place. The
// flag tells the destructor that there is something to undo.
void FakeDirectorServices::install() {
    Director::ClearAndReset();
    setDirectorServices(this);
    _installed = true;
}

// The factory methods keep no pointer to what they return, so its release is up to the caller; a
// second call makes a second fake.
DirectorConsole* FakeDirectorServices::newConsole() { return new FakeConsole(journal); }
DirectorActionManager* FakeDirectorServices::newActionManager() { return new FakeActionManager(journal); }
DirectorEventDispatcher* FakeDirectorServices::newEventDispatcher() {
    return new FakeDispatcher(journal, eventsEnabled);
}
DirectorTextureCache* FakeDirectorServices::newTextureCache() { return new FakeTextureCache(journal); }
DirectorRenderer* FakeDirectorServices::newRenderer() { return new FakeRenderer(journal, renderer); }
DirectorConfiguration& FakeDirectorServices::configuration() { return *_config; }
DirectorSubsystems& FakeDirectorServices::subsystems() { return *_subsystems; }

std::vector<std::string> FakeDirectorServices::entries(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : journal) {
        // A line shorter than the prefix does not match; an empty prefix matches every line. The
        // prefix "scene[1]." finds scene[1].onExit but not scene[12].onExit, while "scene[1" finds
        // both.
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

// Compares whole lines, so a bare prefix such as "scene[1]." counts 0.
size_t FakeDirectorServices::count(const std::string& line) const {
    return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
}

} // namespace kitetest
