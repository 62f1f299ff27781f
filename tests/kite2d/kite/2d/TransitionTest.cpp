// Scene transitions run by the Director's real frame loop in the engine's
// window on Mesa: every transition of the family hands over from a red scene
// to a green one, with the event dispatcher off meanwhile and on again
// after; the incoming scene ends placed plainly; the enter and exit calls of
// both scenes are counted; pictures taken in the middle show the outgoing
// scene first and the incoming one later.

#include "WindowSceneTestSupport.h"

#include "kite/2d/LayerColor.h"
#include "kite/2d/TransitionFade.h"
#include "kite/2d/TransitionFlip.h"
#include "kite/2d/TransitionGrid.h"
#include "kite/2d/TransitionMoveIn.h"
#include "kite/2d/TransitionSlideIn.h"
#include "kite/2d/TransitionZoom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/renderer/RenderTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace kite2d;
using windowscene::CaptureScene;
using windowscene::WindowSceneTest;

namespace {

// The two scene colours. The snapshots tell the outgoing scene from the incoming one by them
// alone, so no transition may be tested with a scene of another colour.
constexpr vltest::Rgba kRed{255, 0, 0, 255};
constexpr vltest::Rgba kGreen{0, 255, 0, 255};

// A captured scene filled with one colour that counts its life-cycle calls.
class CountingScene : public CaptureScene {
public:
    // The scene is returned autoreleased: a caller that reads it after the Director may have let
    // go must retain it, as SetUp does. The layer is created without a size and is expected to
    // fill the window.
    static CountingScene* make(Color4B colour) {
        auto* scene = new CountingScene();
        scene->init();
        scene->addChild(LayerColor::create(colour));
        scene->autorelease();
        return scene;
    }
    // Each of these overrides counts the call and then passes it on; without the second step the
    // base scene's own life-cycle work would be left out.
    void onEnter() override {
        ++enters;
        CaptureScene::onEnter();
    }
    void onExit() override {
        ++exits;
        CaptureScene::onExit();
    }
    void onEnterTransitionDidFinish() override {
        ++enterFinished;
        CaptureScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        ++exitStarted;
        CaptureScene::onExitTransitionDidStart();
    }
    void cleanup() override {
        ++cleanups;
        CaptureScene::cleanup();
    }
    // The counters are never reset. A scene that serves as incoming and then as outgoing scene is
    // therefore judged by differences from values noted beforehand.
    int enters = 0, exits = 0, enterFinished = 0, exitStarted = 0, cleanups = 0;
};

// The counts are in grid samples, not pixels. The flag starts as true, the value the test rejects,
// so a snapshot that was never filled in would fail.
struct Snapshot {
    int red = 0, green = 0;
    bool dispatcherEnabled = true;
};

// Any transition with a hook that counts the picture it was about to show.
template <class T> class Snapping : public T {
public:
    // Runs once a picture is finished but not yet shown, and adds one snapshot for each such
    // picture. After the handover the transition is no longer the running scene, so the list
    // covers the transition itself.
    void bufferSwapReady() override {
        const vltest::PixelBlock picture = vltest::ReadPixels(0, 0, windowscene::kWidth, windowscene::kHeight);
        Snapshot s;
        for (int y = 0; y < windowscene::kHeight; y += 8)
            for (int x = 0; x < windowscene::kWidth; x += 8) {
                // Every eighth pixel each way gives 160 * 90 = 14,400 samples. Blended, darkened
                // or black pixels match neither colour, so the two counts may add up to less.
                s.red += vltest::Near(picture.at(x, y), kRed, 2) ? 1 : 0;
                s.green += vltest::Near(picture.at(x, y), kGreen, 2) ? 1 : 0;
            }
        s.dispatcherEnabled = Director::getInstance()->getEventDispatcher()->isEnabled();
        // Added before the size is tested below, so a size of 8 means that this picture is the
        // eighth; it is saved once.
        snapshots->push_back(s);
        // The middle picture of each transition under $VL_SAVE_PICTURES.
        if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
            if (snapshots->size() == 8)
                vltest::SavePNG(picture, std::string(dir) + "/transition_" + name + ".png");
    }
    // Borrowed from the test, which has to keep the vector alive while the transition runs.
    // snapping() sets it before the transition can be drawn.
    std::vector<Snapshot>* snapshots = nullptr;
    std::string name;
};

// O: the orientation of a flip (its two-argument create's), -1 for others.
template <class T, int O = -1>
TransitionScene* snapping(const std::string& name, float d, Scene* in, std::vector<Snapshot>* out) {
    // The object is built by hand because T::create would return a plain T without the snapshot
    // hook.
    auto* t = new Snapping<T>();
    t->snapshots = out;
    t->name = name;
    bool ok;
    // The branch not chosen is discarded at compile time, so a transition needs just one of the
    // two forms of initWithDuration. Minus one marks the absence of an orientation because 0 is a
    // real one, used by the FlipY entries.
    if constexpr (O >= 0)
        ok = t->initWithDuration(d, in, O);
    else
        ok = t->initWithDuration(d, in);
    // A refused transition still owns the reference from new; releasing it here destroys it, and
    // the null result stops the calling test.
    if (!ok) {
        t->release();
        return nullptr;
    }
    // From here the pool owns the reference, so the caller has to hand the transition to the
    // Director at once or retain it.
    t->autorelease();
    return t;
}

// A cross-fade whose pictures cannot be taken.
class PicturelessCrossFade : public TransitionCrossFade {
public:
    static PicturelessCrossFade* make(float d, Scene* in) {
        auto* t = new PicturelessCrossFade();
        t->initWithDuration(d, in);
        t->autorelease();
        return t;
    }

protected:
    // Stands in for a failed capture: with no picture to blend, the cross-fade has to take its way
    // out without an animation.
    RenderTexture* snapshot(Scene*) override { return nullptr; }
};

} // namespace

// Every test starts with a red counting scene already running and events switched on. The fixture
// keeps its own reference to that scene until TearDown.
class TransitionTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // test the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        outScene = CountingScene::make(Color4B(255, 0, 0, 255));
        // Keeps the counters readable after the Director has dropped the scene.
        outScene->retain();
        director->replaceScene(outScene);
        // The replacement takes effect in the loop. After this pass outScene is the running scene,
        // which the refusal test depends on.
        director->mainLoop();
        // Starts from a known state, so a dispatcher found off later was switched off by the
        // transition.
        director->getEventDispatcher()->setEnabled(true);
    }
    void TearDown() override {
        // Still null if SetUp stopped early.
        if (outScene)
            outScene->release();
        WindowSceneTest::TearDown();
    }

    // Frames until `in` runs (bounded in frames and time); true when it does.
    bool runUntil(Scene* in) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Whichever limit comes first ends the wait, so a transition that never finishes fails the
        // test instead of hanging it. With the pauses, 600 frames last at least 2.4 seconds, ample
        // for the 0.2 and 0.3 second transitions.
        for (int n = 0; n < 600 && std::chrono::steady_clock::now() < deadline; ++n) {
            director->mainLoop();
            // While a transition runs, it is itself the running scene; the test turns true when
            // the Director has swapped in the real one.
            if (director->getRunningScene() == in)
                return true;
            // Lets time pass between frames, since the transitions advance with the clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return false;
    }

    CountingScene* outScene = nullptr;
};

// Chains the whole family: the scene one transition brings in becomes the one the next takes out,
// and the colours alternate. This also tests that each incoming scene is left in a state from
// which another transition can start.
TEST_F(TransitionTest, EveryTransitionHandsOverInsideTheDirectorLoop) {
    using Make = std::function<TransitionScene*(const std::string&, float, Scene*, std::vector<Snapshot>*)>;
    const std::vector<std::pair<std::string, Make>> family = {
        {"RotoZoom", snapping<TransitionRotoZoom>},
        {"JumpZoom", snapping<TransitionJumpZoom>},
        {"MoveInL", snapping<TransitionMoveInL>},
        {"MoveInR", snapping<TransitionMoveInR>},
        {"MoveInT", snapping<TransitionMoveInT>},
        {"MoveInB", snapping<TransitionMoveInB>},
        {"SlideInL", snapping<TransitionSlideInL>},
        {"SlideInR", snapping<TransitionSlideInR>},
        {"SlideInT", snapping<TransitionSlideInT>},
        {"SlideInB", snapping<TransitionSlideInB>},
        {"ShrinkGrow", snapping<TransitionShrinkGrow>},
        {"FlipX", snapping<TransitionFlipX, 1>},
        {"FlipY", snapping<TransitionFlipY, 0>},
        {"FlipAngular", snapping<TransitionFlipAngular, 1>},
        {"ZoomFlipX", snapping<TransitionZoomFlipX, 1>},
        {"ZoomFlipY", snapping<TransitionZoomFlipY, 0>},
        {"ZoomFlipAngular", snapping<TransitionZoomFlipAngular, 1>},
        {"Fade", snapping<TransitionFade>},
        {"CrossFade", snapping<TransitionCrossFade>},
        {"TurnOffTiles", snapping<TransitionTurnOffTiles>},
        {"SplitCols", snapping<TransitionSplitCols>},
        {"SplitRows", snapping<TransitionSplitRows>},
        {"FadeTR", snapping<TransitionFadeTR>},
        {"FadeBL", snapping<TransitionFadeBL>},
        {"FadeUp", snapping<TransitionFadeUp>},
        {"FadeDown", snapping<TransitionFadeDown>},
    };
    Scene* from = outScene;
    // True while the outgoing scene is red; it decides which count means outgoing and which
    // incoming.
    bool red = true;
    for (const auto& [name, make] : family) {
        SCOPED_TRACE(name);
        // Each transition goes from the scene the last one reached.
        CountingScene* in = CountingScene::make(red ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255));
        // Held here too, so its counts can be read after the Director lets
        // it go as the next transition's outgoing scene.
        in->retain();
        // Holds because from is either outScene or an earlier in, and both are CountingScenes; the
        // cast itself checks nothing.
        auto* fromCounting = static_cast<CountingScene*>(from);
        const int fromExits = fromCounting->exits;
        const int fromExitStarted = fromCounting->exitStarted;
        std::vector<Snapshot> snaps;
        TransitionScene* t = make(name, 0.3f, in, &snaps);
        ASSERT_NE(t, nullptr);
        director->replaceScene(t);
        ASSERT_TRUE(runUntil(in)) << "the transition never handed over";
        // One more pass draws the incoming scene without the transition, so that its captured
        // picture can be checked at the end.
        director->mainLoop();

        ASSERT_GE(snaps.size(), 2u) << "pictures taken during the transition";
        // More than zero is enough, because some transitions may already show part of the incoming
        // scene, or a shrunken outgoing one, in their first picture.
        const int firstOut = red ? snaps.front().red : snaps.front().green;
        int laterIn = 0;
        for (const Snapshot& s : snaps) {
            EXPECT_FALSE(s.dispatcherEnabled) << "events must be dropped during a transition";
            laterIn = std::max(laterIn, red ? s.green : s.red);
        }
        EXPECT_GT(firstOut, 0) << "the first picture shows the outgoing scene";
        EXPECT_GT(laterIn, 0) << "a later picture shows the incoming scene";

        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        EXPECT_EQ(director->getRunningScene(), in);
        // Exact comparisons, although many transitions animate these values: they have to be reset
        // at the end, not just come close.
        EXPECT_EQ(in->getPosition(), Vec2(0, 0));
        EXPECT_EQ(in->getScale(), 1.0f);
        EXPECT_EQ(in->getRotation(), 0.0f);
        EXPECT_TRUE(in->isVisible());
        // The scene enters inside the transition and must not enter a second time when it becomes
        // the running scene.
        EXPECT_EQ(in->enters, 1);
        EXPECT_EQ(in->enterFinished, 1);
        EXPECT_EQ(in->exits, 0);
        EXPECT_EQ(fromCounting->exitStarted - fromExitStarted, 1) << "the outgoing scene starts leaving once";
        EXPECT_EQ(fromCounting->exits, fromExits + 1) << "the outgoing scene exits once";
        EXPECT_EQ(in->picture.at(640, 360), red ? kGreen : kRed) << "the incoming scene drawn on its own";
        // The reference to outScene belongs to the fixture, the others to this loop; releasing
        // outScene here as well would release it twice.
        if (from != outScene)
            from->release();
        from = in;
        red = !red;
    }
    // The scene reached last was never an outgoing one, so the loop has not released it.
    if (from != outScene)
        from->release();
}

// A transition needs an incoming scene other than the one already running; otherwise create
// returns null. outScene is the running scene here, so the second and third calls test the same
// rule on two kinds of transition.
TEST_F(TransitionTest, NoIncomingSceneOrTheRunningSceneIsRefused) {
    EXPECT_EQ(TransitionFade::create(0.3f, nullptr), nullptr);
    EXPECT_EQ(TransitionFade::create(0.3f, outScene), nullptr);
    EXPECT_EQ(TransitionSplitCols::create(0.3f, director->getRunningScene()), nullptr);
    EXPECT_EQ(TransitionFlipX::create(0.3f, nullptr), nullptr);
    // Both widths agree with 12 times the aspect ratio, cut to a whole number: 1.5 gives 18, and
    // 1.78 gives 21.33, so 21.
    EXPECT_EQ(transitionTileGrid(Size(480, 320)).width, 18.0f);
    EXPECT_EQ(transitionTileGrid(Size(1920, 1080)).width, 21.0f);
}

TEST_F(TransitionTest, ACrossFadeWithoutPicturesHandsOverAtOnce) {
    CountingScene* in = CountingScene::make(Color4B(0, 255, 0, 255));
    // Ten seconds is longer than the five runUntil waits, so reaching the incoming scene proves
    // that the duration was skipped.
    director->replaceScene(PicturelessCrossFade::make(10.0f, in));
    director->mainLoop(); // the transition enters and gives up
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    ASSERT_TRUE(runUntil(in));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(in->enters, 1);
}

// A pushed transition leaves the old scene on the stack to be returned to. It must exit, but not
// be cleaned up, and it must be left visible for when it comes back.
TEST_F(TransitionTest, APushedTransitionLeavesTheOutgoingSceneUncleaned) {
    CountingScene* in = CountingScene::make(Color4B(0, 255, 0, 255));
    director->pushScene(TransitionFade::create(0.2f, in));
    ASSERT_TRUE(runUntil(in));
    director->mainLoop();
    EXPECT_EQ(outScene->exits, 1);
    EXPECT_EQ(outScene->cleanups, 0);
    EXPECT_TRUE(outScene->isVisible());
}
