// The Director's event dispatcher: the engine's EventDispatcher behind the
// Director's seam. It tells the dispatcher where the running scene is and
// installs the Director's view-to-GL conversion for touch and mouse
// locations, and takes both back when the Director lets go of it.
#include "kite/base/Director.h"
#include "kite/base/DirectorServices.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/ViewToGL.h"

namespace kite2d {

namespace {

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
    }

    ~EngineEventDispatcher() override {
        setViewToGLConversion(nullptr);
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
