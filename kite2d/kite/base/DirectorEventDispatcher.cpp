// The Director's event dispatcher: the engine's EventDispatcher behind the
// Director's seam. It tells the dispatcher where the running scene is and
// installs the Director's view-to-GL conversion for touch and mouse
// locations and the configuration's loaded event, and takes them back when
// the Director lets go of it.
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/DirectorServices.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/ViewToGL.h"

namespace kite2d {

namespace {

// The dispatcher that configuration files announce themselves on; null while
// no Director holds one. Kite thread only.
EventDispatcher* g_configurationEvents = nullptr;

class EngineEventDispatcher : public DirectorEventDispatcher {
public:
    EngineEventDispatcher() : _dispatcher(new EventDispatcher()) {
        // Made by the Director's init and released by its destructor, so the
        // Director answering getInstance is the one that owns this.
        _dispatcher->setRunningSceneSource([] {
            Director* director = Director::getInstance();
            return director ? director->getRunningScene() : nullptr;
        });
        setViewToGLConversion([](const Vec2& point) {
            Director* director = Director::getInstance();
            // The conversion needs the design size of a view.
            return director && director->getView() ? director->convertToGL(point) : point;
        });
        g_configurationEvents = _dispatcher;
        Configuration::getInstance()->setLoadedEventSink([](const std::string& eventName) {
            if (g_configurationEvents != nullptr)
                g_configurationEvents->dispatchCustomEvent(eventName);
        });
    }

    ~EngineEventDispatcher() override {
        setViewToGLConversion(nullptr);
        if (g_configurationEvents == _dispatcher)
            g_configurationEvents = nullptr;
        // Nodes may keep the dispatcher alive past the Director.
        _dispatcher->setRunningSceneSource(nullptr);
        _dispatcher->release();
    }

    EventDispatcher* getEventDispatcher() override { return _dispatcher; }
    void dispatchCustomEvent(const std::string& eventName, void* userData) override {
        _dispatcher->dispatchCustomEvent(eventName, userData);
    }
    void setEnabled(bool enabled) override { _dispatcher->setEnabled(enabled); }
    void removeAllEventListeners() override { _dispatcher->removeAllEventListeners(); }

private:
    EventDispatcher* _dispatcher;
};

} // namespace

DirectorEventDispatcher* DirectorServices::newEventDispatcher() { return new EngineEventDispatcher(); }

} // namespace kite2d
