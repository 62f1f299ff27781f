// The Director's frame loop run headless against a fake view, recording
// collaborators and a recording scene: which frames are drawn for each
// frames-to-draw count, what an undrawn frame still does, the order of the
// four scene hooks, the task queue on undrawn frames, the autorelease pool,
// delta times on a hand-moved clock, and the Director's end and reset.

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"

#include "TrackedRef.h"
#include "DirectorTestSupport.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kite2d;
using kitetest::FakeDirectorServices;
using kitetest::FakeView;
using kitetest::joined;
using kitetest::Journal;
using kitetest::RecordingScene;

namespace {

// Starts each test with the recording scene already running, an empty journal and a frames-to-draw
// count of 0, so that journal checks see just what the test itself causes.
class DirectorFrameTest : public kitetest::HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        scene = new RecordingScene(services.journal, 1);
        director->runWithScene(scene);
        // The Director's reference keeps the scene alive from here, so the scene member is a plain
        // pointer that is valid only while the Director holds the scene.
        scene->release();
        director->mainLoop(); // switches to the scene
        services.journal.clear();
    }

    // Runs frames and answers, per frame, whether it was drawn (swapped).
    std::vector<bool> runFrames(int frames) {
        std::vector<bool> drawn;
        for (int i = 0; i < frames; ++i) {
            // Compares the swap count before and after the frame, so earlier journal entries do
            // not matter and need not be cleared.
            const size_t swapsBefore = services.count("view.swapBuffers");
            services.advance(std::chrono::milliseconds(16));
            director->mainLoop();
            drawn.push_back(services.count("view.swapBuffers") > swapsBefore);
        }
        return drawn;
    }

    // Journal of exactly one frame.
    Journal oneFrame() {
        // Cleared before the frame to drop what the test did in between, and again after the copy
        // so that later counts start from nothing.
        services.journal.clear();
        services.advance(std::chrono::milliseconds(16));
        director->mainLoop();
        Journal frame = services.journal;
        services.journal.clear();
        return frame;
    }

    RecordingScene* scene = nullptr;
};

// One row of the frames-to-draw table. A count written during a frame's DoLoopPause first shows in
// the next frame: {10, 3} draws frames 11, 12 and 13 and leaves the count at 0.
struct CountCase {
    const char* name;
    std::vector<std::pair<int, int>> writes; // (frame number from 1, count written during its DoLoopPause)
    int frames;
    std::vector<int> drawnFrames;
    int finalCount;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class FramesToDrawTest : public DirectorFrameTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(FramesToDrawTest, DrawsTheFramesTheCountSays) {
    const CountCase& c = GetParam();
    // Declared outside the loop because the hook below captures it by reference and needs the
    // number of the frame now running.
    int frame = 0;
    scene->onDoLoopPause = [&] {
        for (const auto& write : c.writes) {
            if (write.first == frame) {
                // A failed ASSERT returns from the lambda only, not from the test, but the test is
                // still marked as failed.
                ASSERT_TRUE(director->setFramesToDraw(write.second));
            }
        }
    };
    std::vector<int> drawn;
    for (frame = 1; frame <= c.frames; ++frame) {
        if (runFrames(1)[0])
            drawn.push_back(frame);
    }
    EXPECT_EQ(drawn, c.drawnFrames);
    EXPECT_EQ(director->getFramesToDraw(), c.finalCount);
    // Each drawn frame swapped once, with the scene's two swap hooks around it.
    EXPECT_EQ(services.count("scene[1].bufferSwapReady"), c.drawnFrames.size());
    EXPECT_EQ(services.count("scene[1].bufferHasSwapped"), c.drawnFrames.size());
    EXPECT_EQ(services.count("renderer.clear"), c.drawnFrames.size());
    // Counted against every frame, not just the drawn ones: the scene's pacing hook runs in
    // undrawn frames too.
    EXPECT_EQ(services.count("scene[1].DoLoopPause"), static_cast<size_t>(c.frames));
}

// A count of -1 has no end, while a positive one runs down to 0. With {3, -1} and {8, 1}, frames 4
// to 8 are drawn under -1 and frame 9 is the one more. With {2, -1} and {5, 0}, frame 5 is still
// drawn, because the 0 written during it stops drawing from frame 6.
INSTANTIATE_TEST_SUITE_P(
    Table, FramesToDrawTest,
    ::testing::Values(CountCase{"FreshDirectorDrawsNothing", {}, 6, {}, 0},
                      CountCase{"ThreeWrittenInFrameTen", {{10, 3}}, 16, {11, 12, 13}, 0},
                      CountCase{"MinusOneDrawsEveryLaterFrame", {{5, -1}}, 12, {6, 7, 8, 9, 10, 11, 12}, -1},
                      CountCase{"OneAfterMinusOneDrawsOneMore", {{3, -1}, {8, 1}}, 14, {4, 5, 6, 7, 8, 9}, 0},
                      CountCase{"ZeroStopsAtOnce", {{2, -1}, {5, 0}}, 8, {3, 4, 5}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorFrameTest, ACountBelowMinusOneIsRefused) {
    ASSERT_TRUE(director->setFramesToDraw(2));
    // A refused value must leave the earlier count alone, so the 2 set above still stands.
    EXPECT_FALSE(director->setFramesToDraw(-2));
    EXPECT_FALSE(director->setFramesToDraw(INT32_MIN));
    EXPECT_EQ(director->getFramesToDraw(), 2);
    // The first frame takes the count over without drawing, the next two use it up, and the fourth
    // has nothing left to draw.
    EXPECT_EQ(runFrames(4), (std::vector<bool>{false, true, true, false}));
}

TEST_F(DirectorFrameTest, DrawnFrameCallsEverythingInOrder) {
    director->setFramesToDraw(-1);
    oneFrame(); // the frame that takes the count over
    // The order is the contract here. The pacing hook comes before the update, so its time counts
    // in the delta; the clears come after the update and before the visit; and the two swap hooks
    // enclose the swap. The 0.016 is the 16 ms that oneFrame puts on the clock.
    const Journal frame = oneFrame();
    const Journal expected{"scene[1].DoLoopPause",
                           "scene[1].directorDrawBegin",
                           "view.pollEvents",
                           "event:director_before_update",
                           "actions.update:0.016",
                           "event:director_after_update",
                           "renderer.clear",
                           "renderer.clearAllFrameBuffers",
                           "renderer.resetDrawCounters",
                           "view.renderScene",
                           "scene[1].visit",
                           "event:director_after_visit",
                           "renderer.render",
                           "event:director_after_draw",
                           "scene[1].bufferSwapReady",
                           "view.swapBuffers",
                           "scene[1].bufferHasSwapped"};
    EXPECT_EQ(frame, expected) << joined(frame);
}

TEST_F(DirectorFrameTest, UndrawnFrameStillUpdatesRunsTheQueueAndVisits) {
    int ran = 0;
    // Three tasks show that an undrawn frame empties the queue in one go, after the update events
    // and before the visit. Compared with a drawn frame, the clears, the swap and its two hooks
    // are absent.
    for (int i = 0; i < 3; ++i)
        director->getScheduler()->performFunctionInKiteThread([&] {
            ++ran;
            services.journal.push_back("task");
        });
    const Journal frame = oneFrame();
    const Journal expected{"scene[1].DoLoopPause",
                           "scene[1].directorDrawBegin",
                           "view.pollEvents",
                           "event:director_before_update",
                           "actions.update:0.016",
                           "event:director_after_update",
                           "task",
                           "task",
                           "task",
                           "renderer.resetDrawCounters",
                           "view.renderScene",
                           "scene[1].visit",
                           "event:director_after_visit",
                           "renderer.render",
                           "event:director_after_draw"};
    EXPECT_EQ(frame, expected) << joined(frame);
    EXPECT_EQ(ran, 3);
}

TEST_F(DirectorFrameTest, DrawnFramesLeaveTheQueueToTheScenesPacing) {
    director->setFramesToDraw(-1);
    // Takes the count over, so that the oneFrame after the tasks are queued is a drawn one.
    oneFrame();
    int ran = 0;
    director->getScheduler()->performFunctionInKiteThread([&] { ++ran; });
    director->getScheduler()->performFunctionInKiteThread([&] { ++ran; });
    oneFrame();
    EXPECT_EQ(ran, 0) << "a drawn frame runs none of the queue";
    // The main scene's pacing runs them one at a time.
    EXPECT_TRUE(director->doSchedulerTask());
    // The return value tells whether tasks are left: the first call runs one of the two and
    // answers true, this one runs the last and answers false.
    EXPECT_FALSE(director->doSchedulerTask());
    EXPECT_EQ(ran, 2);
}

TEST_F(DirectorFrameTest, PausedDirectorRunsNoUpdateNoEventsAndNoQueue) {
    oneFrame();
    director->pause();
    int ran = 0;
    director->getScheduler()->performFunctionInKiteThread([&] { ++ran; });
    const Journal frame = oneFrame();
    for (const char* absent : {"event:director_before_update", "event:director_after_update"})
        EXPECT_EQ(std::count(frame.begin(), frame.end(), absent), 0) << absent << "\n" << joined(frame);
    EXPECT_TRUE(services.entries("actions.update").empty());
    EXPECT_EQ(ran, 0);
    // While paused, false does not mean that the queue is empty. The task stays queued, neither
    // call runs it, and it runs after resume().
    EXPECT_FALSE(director->doSchedulerTask());
    director->doSchedulerTasks();
    EXPECT_EQ(ran, 0);
    director->resume();
    director->doSchedulerTasks();
    EXPECT_EQ(ran, 1);
}

TEST_F(DirectorFrameTest, TimersFireOnTheFrameClock) {
    // Interval 1 s, repeat 2, frames 500 ms apart on the fake clock: three
    // firings (the first update only starts the timer).
    std::vector<float> firings;
    director->getScheduler()->schedule([&](float dt) { firings.push_back(dt); }, this, 1.0f, 2, 0.0f, false, "t");
    for (int i = 0; i < 10; ++i) {
        services.advance(std::chrono::milliseconds(500));
        director->mainLoop();
    }
    // A repeat of 2 means one firing plus two more. The first update starts the timer, then two
    // frames of 0.5 s make up each interval, so the 3rd, 5th and 7th frames fire. Half a second is
    // exact in binary, which lets the floats be compared for equality.
    EXPECT_EQ(firings, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // The timer removes itself after its last repeat, with no unschedule call.
    EXPECT_FALSE(director->getScheduler()->isScheduled("t", this));

    // A 10 s stall is caught up only so far in one frame.
    int fast = 0;
    director->getScheduler()->schedule([&](float) { ++fast; }, this, 0.01f, false, "fast");
    // This frame only starts the timer; without it the stall below would be spent on starting and
    // nothing would fire.
    director->mainLoop();
    services.advance(std::chrono::seconds(10));
    director->mainLoop();
    // 10 s at an interval of 0.01 s would be about 1000 firings, so the limit per frame is what
    // decides the number.
    EXPECT_EQ(fast, static_cast<int>(Timer::MAX_CATCH_UP_FIRINGS));
    // The callback holds a reference to the local variable fast, so it must be gone before the
    // test returns.
    director->getScheduler()->unscheduleAllForTarget(this);
}

TEST_F(DirectorFrameTest, AutoreleasePoolIsClearedEveryFrameDrawnOrNot) {
    // The log of destroyed ids is shared by all TrackedRef objects, so entries from earlier tests
    // are dropped first.
    kitetest::TrackedRef::resetLog();
    (new kitetest::TrackedRef(1))->autorelease();
    runFrames(1);
    EXPECT_EQ(kitetest::TrackedRef::destroyed(), std::vector<int>{1});
    director->setFramesToDraw(-1);
    // Takes the count over, so that object 2 meets a drawn frame, as the check on runFrames
    // confirms.
    runFrames(1);
    (new kitetest::TrackedRef(2))->autorelease();
    EXPECT_EQ(runFrames(1), std::vector<bool>{true});
    EXPECT_EQ(kitetest::TrackedRef::destroyed(), (std::vector<int>{1, 2}));
}

TEST_F(DirectorFrameTest, DeltaTimeFollowsTheClockWithoutClampAndIncludesThePacing) {
    oneFrame(); // the first frame after startAnimation has delta time 0
    // The hook moves the clock within the frame. Since 16 + 4 = 20 ms comes out, the delta is
    // measured after the hook has run.
    scene->onDoLoopPause = [&] { services.advance(std::chrono::milliseconds(4)); };
    oneFrame();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.020f) << "16 ms between frames plus 4 ms of pacing";
    scene->onDoLoopPause = nullptr;

    services.advance(std::chrono::seconds(5));
    oneFrame();
    // 5 s plus the 16 ms from oneFrame. The hook was removed above, so no pacing is added, and the
    // long gap is not cut down.
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 5.016f);
    EXPECT_NEAR(director->getFrameRate(), 1.0f / 5.016f, 1e-6);

    director->setNextDeltaTimeZero(true);
    oneFrame();
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    // The frame rate is 1 divided by the delta time, so a zero delta gives infinity. Code that
    // uses the rate has to allow for that.
    EXPECT_TRUE(std::isinf(director->getFrameRate()));
}

TEST(DirectorNoSceneTest, WithoutARunningSceneTheFrameSkipsHooksAndRendering) {
    FakeDirectorServices services;
    services.install();
    Director* director = Director::getInstance();
    auto* view = new FakeView(services.journal, Size(480, 320));
    director->setOpenGLView(view);
    view->release();
    director->setFramesToDraw(-1);
    services.journal.clear();
    for (int i = 0; i < 3; ++i)
        director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 3u);
    EXPECT_EQ(services.count("event:director_after_draw"), 3u);
    // The count was set before the first frame, which only takes it over, so frames 2 and 3 swap.
    // The after-draw event is sent in all three frames, while what depends on a scene is absent.
    EXPECT_EQ(services.count("view.swapBuffers"), 2u) << "drawn from the second frame, without a scene";
    EXPECT_EQ(services.count("renderer.render"), 0u);
    EXPECT_EQ(services.count("view.renderScene"), 0u);
    EXPECT_EQ(services.count("event:director_after_visit"), 0u);
}

TEST(DirectorLifetimeTest, EndPurgesAtTheNextLoopThenGetInstanceAnswersNullUntilClearAndReset) {
    FakeDirectorServices services;
    services.install();
    Director* director = Director::getInstance();
    EXPECT_EQ(Director::getInstance(), director);
    auto* view = new FakeView(services.journal, Size(480, 320));
    director->setOpenGLView(view);
    view->release();
    auto* scene = new RecordingScene(services.journal, 1);
    director->runWithScene(scene);
    scene->release();
    director->mainLoop();
    services.journal.clear();

    director->end();
    EXPECT_EQ(Director::getInstance(), director) << "end only asks";
    director->mainLoop();
    // The purge leaves getInstance answering null, so a late caller cannot bring the Director back
    // by accident. The old pointer must not be used from here on.
    EXPECT_EQ(Director::getInstance(), nullptr);
    EXPECT_EQ(Director::getInstance(), nullptr) << "not made again";
    // The running scene exits before the reset event; the stack's reference
    // goes after the listeners.
    const Journal expected{"scene[1].onExit", "scene[1].cleanup", "event:director_reset",
                           "dispatcher.removeAllEventListeners", "scene[1].destroyed"};
    // The min keeps the range inside a journal shorter than five entries, so a missing step shows
    // up as a failed comparison and not as a read past the end.
    Journal head(services.journal.begin(), services.journal.begin() + std::min<size_t>(5, services.journal.size()));
    EXPECT_EQ(head, expected) << joined(services.journal);
    EXPECT_EQ(services.count("view.end"), 1u);
    EXPECT_EQ(services.count("textures.waitForQuit"), 1u);
    EXPECT_EQ(services.count("renderer.delete"), 1u);
    EXPECT_EQ(services.count("console.delete"), 1u);
    EXPECT_EQ(services.count("config.destroyInstance"), 1u);

    // Lifts the purged state, so that the next getInstance makes a new Director with its counts at
    // their starting values.
    Director::ClearAndReset();
    Director* fresh = Director::getInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isDrawingFrame());
    EXPECT_EQ(fresh->getFramesToDraw(), 0);
}

TEST(DirectorLifetimeTest, RestartKeepsTheServicesAndRegistersTheActionManagerAgain) {
    FakeDirectorServices services;
    services.install();
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    auto* scene = new RecordingScene(services.journal, 1);
    director->runWithScene(scene);
    scene->release();
    director->mainLoop();
    director->restart();
    // Cleared after restart() so that the counts below cover just the loop that carries the
    // restart out.
    services.journal.clear();
    director->mainLoop();
    EXPECT_EQ(Director::getInstance(), director);
    // Unlike end(), a restart keeps the Director and its scheduler, so pointers to these two stay
    // valid. The running scene is dropped.
    EXPECT_EQ(director->getScheduler(), scheduler);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(services.count("event:director_reset"), 1u);
    EXPECT_EQ(services.count("textures.new"), 1u) << "a new texture cache";
    EXPECT_TRUE(director->isValid());
    services.journal.clear();
    services.advance(std::chrono::milliseconds(10));
    director->mainLoop(); // first frame after the restart: delta 0
    services.advance(std::chrono::milliseconds(10));
    director->mainLoop();
    // These entries show that the action manager is back on the scheduler: it is updated once per
    // frame, with delta 0 on the first frame and then the 10 ms step.
    EXPECT_EQ(services.entries("actions.update"), (Journal{"actions.update:0", "actions.update:0.01"}));
}

} // namespace

namespace {

TEST(DirectorBuiltInServicesTest, RunsFramesHeadlessOnTheNullObjectsAndTheEngineSingletons) {
    // Null selects the built-in services in place of any fakes. ClearAndReset must follow, because
    // an earlier test may have left a purged Director, for which getInstance answers null.
    kite2d::setDirectorServices(nullptr);
    Director::ClearAndReset();
    Director* director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    EXPECT_NE(director->getRenderer(), nullptr) << "the built-in renderer seam gives the Renderer";
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f) << "the configuration's default";
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    auto* scene = new Scene();
    director->runWithScene(scene);
    scene->release();
    // Asks for drawing with no view attached, so the frames take the drawing path and still have
    // to be counted.
    director->setFramesToDraw(-1);
    for (int i = 0; i < 3; ++i)
        director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(director->getTotalFrames(), 3u);
    director->purgeCachedData();
    director->end();
    director->mainLoop();
    EXPECT_EQ(Director::getInstance(), nullptr);
    // Undoes the purged state, so that a test that runs later can get a Director again.
    Director::ClearAndReset();
}

} // namespace
