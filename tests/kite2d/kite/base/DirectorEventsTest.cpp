// The Director's event dispatcher: the engine's EventDispatcher behind the
// Director's seam, the running scene it ranks by and the view conversion of
// touch locations; the other collaborators are the recording fakes.
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerMouse.h"
#include "kite/base/EventMouse.h"
#include "kite/base/Touch.h"
#include "kite/base/ViewToGL.h"
#include "support/common/TempDir.h"
#include "support/kitefakes/FakeDirectorServices.h"
#include "support/kitenodes/FakeNodeTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;
using kitetest::FakeCamera;
using kitetest::FakeNode;
using kitetest::FakeScene;
using kitetest::FakeView;

namespace {

// Goes past the fake's override to the base class's own factory, so the Director gets the engine's
// dispatcher while the other services stay recording fakes.
class EngineDispatcherServices : public kitetest::FakeDirectorServices {
public:
    DirectorEventDispatcher* newEventDispatcher() override { return DirectorServices::newEventDispatcher(); }
};

class DirectorEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The services go in before getInstance, so that the Director is made with them.
        services.install();
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        ASSERT_NE(dispatcher, nullptr);
    }
    // Listeners from create() sit in the autorelease pool. Clearing it here drops those that no
    // later frame has cleared, so that nothing passes over to the next test.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    void attachView() {
        auto* view = new FakeView(services.journal, Size(480, 320));
        director->setOpenGLView(view);
        // Drops the reference from new; from here the Director's own reference keeps the view
        // alive.
        view->release();
    }

    // The listener comes autoreleased, so a test that uses it after a frame must retain it first.
    // Its callback writes to this fixture's log.
    EventListenerKeyboard* keysListener() {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { log.push_back("key"); };
        return listener;
    }

    EngineDispatcherServices services;
    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> log;
};

TEST_F(DirectorEvents, DispatchingStartsWithTheViewAndCarriesTheDirectorsNotifications) {
    int draws = 0;
    dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [&](EventCustom* e) {
        EXPECT_EQ(e->getUserData(), director);
        ++draws;
    });
    EXPECT_FALSE(dispatcher->isEnabled());
    // A frame without a view still runs, but the dispatcher is off until a view is attached, so
    // the after-draw listener stays silent.
    director->mainLoop();
    EXPECT_EQ(draws, 0) << "no view yet";

    attachView();
    EXPECT_TRUE(dispatcher->isEnabled());
    director->mainLoop();
    EXPECT_EQ(draws, 1);
}

TEST_F(DirectorEvents, SceneGraphListenersRankUnderTheRunningSceneAndSeeItsCameras) {
    attachView();
    auto* scene = new FakeScene(dispatcher, "scene");
    scene->addNew<FakeCamera>("camera")->setDepth(0);
    FakeNode* back = scene->addNew<FakeNode>("back", 0);
    FakeNode* front = scene->addNew<FakeNode>("front", 1);
    // The back node's listener is added first. "front" coming first in the log therefore shows
    // that draw order decides, not the order of adding.
    for (FakeNode* n : {back, front}) {
        auto* listener = EventListenerMouse::create();
        listener->onMouseDown = [this, n](EventMouse*) {
            // The suffix records whether a camera was set as the visiting one while the callback
            // ran, which is how the test sees that the scene's cameras took part.
            log.push_back(n->name() + (Camera::getVisitingCamera() ? "@camera" : ""));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, n);
    }
    director->runWithScene(scene);
    scene->release();

    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    // runWithScene only queues the scene. Until a frame switches to it there is no running scene
    // to rank the listeners by, so the event reaches neither.
    dispatcher->dispatchEvent(&down);
    EXPECT_TRUE(log.empty()) << "the scene runs from the next frame";

    director->mainLoop();
    dispatcher->dispatchEvent(&down);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "front@camera");
    EXPECT_EQ(log[1], "back@camera");
}

TEST_F(DirectorEvents, TouchLocationsGoThroughTheDirectorsConversionWhileAViewIsAttached) {
    Touch touch;
    touch.setTouchData(0, 100.0f, 20.0f);
    EXPECT_EQ(touch.getLocation(), Vec2(100.0f, 20.0f)) << "no view: unchanged";

    attachView();
    director->setProjection(Director::Projection::_2D);
    // With a view the y axis is turned over: 320 - 20 = 300, while x stays 100. The tolerance
    // allows for rounding in the projection arithmetic.
    const Vec2 gl = touch.getLocation();
    EXPECT_NEAR(gl.x, 100.0f, 1e-3);
    EXPECT_NEAR(gl.y, 300.0f, 1e-3) << "y flipped over the 320-point design height";

    director->end();
    // end() only asks for the purge and this loop carries it out. From then on the director
    // pointer must not be used, and the touch falls back to its unconverted location.
    director->mainLoop(); // purged
    EXPECT_EQ(Director::getInstance(), nullptr);
    EXPECT_EQ(touch.getLocation(), Vec2(100.0f, 20.0f));
}

TEST_F(DirectorEvents, TheDispatcherOutlivesThePurgedDirectorInTheNodesThatHoldIt) {
    attachView();
    auto* scene = new FakeScene(dispatcher, "scene");
    auto* kept = keysListener();
    kept->retain(); // each frame clears the autorelease pool
    dispatcher->addEventListenerWithSceneGraphPriority(kept, scene);
    auto* internal = dispatcher->addCustomEventListener("event_come_to_foreground", [](EventCustom*) {});
    internal->retain();
    director->runWithScene(scene);
    director->mainLoop();
    // Takes over the reference from new, so the scene outlives the purge and can be used below.
    // Hence there is no release after runWithScene in this test.
    kitetest::Owned<FakeScene> holder(scene); // the test's reference from new

    director->end();
    director->mainLoop(); // purge: reset removes all listeners but the internal ones
    EXPECT_FALSE(kept->isRegistered());
    EXPECT_TRUE(internal->isRegistered());
    EXPECT_EQ(scene->getEventDispatcher(), dispatcher);

    // Without its Director the dispatcher has no running scene: scene-graph
    // listeners wait, nothing reaches into the gone Director.
    dispatcher->setEnabled(true);
    // The purge took the scene out of running, so it is entered again by hand before a new
    // listener is filed on it.
    scene->onEnter();
    auto* late = keysListener();
    dispatcher->addEventListenerWithSceneGraphPriority(late, scene);
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    // The one entry comes from late: kept was unregistered by the purge and adds nothing.
    EXPECT_EQ(log.size(), 1u) << "keyboard still reaches it in filing order";
    // These two releases balance the retains above, which kept the listeners valid for the
    // isRegistered checks after the pool was cleared.
    internal->release();
    kept->release();
}

} // namespace

// A configuration file merged while a Director runs announces itself on the
// Director's dispatcher; after a restart, on the new dispatcher only (the
// released one is never used).
TEST_F(DirectorEvents, ALoadedConfigurationFileIsAnnouncedOnTheDispatcher) {
    attachView();
    int loaded = 0;
    dispatcher->addCustomEventListener(Configuration::CONFIG_FILE_LOADED, [&](EventCustom*) { ++loaded; });
    // The directory has to last for the whole test, because the same file is loaded again after
    // the restart.
    vltest::TempDir dir("vl-config-events");
    const std::string path = dir.WriteFile("config.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>metadata</key><dict><key>format</key><integer>1</integer></dict>
<key>data</key><dict><key>vl.test.events</key><integer>1</integer></dict>
</dict></plist>
)");
    Configuration::getInstance()->loadConfigFile(path);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Configuration::getInstance()->getValue("vl.test.events").asInt(), 1) << "the file was merged";

    director->restart();
    // restart() takes effect in this loop. The fixture's dispatcher pointer is stale afterwards,
    // so the new one is fetched from the Director.
    director->mainLoop();
    EventDispatcher* fresh = director->getEventDispatcher();
    ASSERT_NE(fresh, nullptr);
    int loadedAfterRestart = 0;
    fresh->addCustomEventListener(Configuration::CONFIG_FILE_LOADED, [&](EventCustom*) { ++loadedAfterRestart; });
    // No view is attached again after the restart, so the new dispatcher is switched on by hand to
    // let the event through.
    fresh->setEnabled(true);
    Configuration::getInstance()->loadConfigFile(path);
    // Still 1: the second load was not heard by the listener filed before the restart.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(loadedAfterRestart, 1);
}
