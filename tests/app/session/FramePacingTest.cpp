// Frame pacing of the main scene: the free swap's waits by state and monitor
// rate, and DoLoopPause's wait loop on an injected clock (which moves on by
// each wait it is told of) with the internal test card as the session.

#include "SceneTestSupport.h"

#include "kite/base/Scheduler.h"
#include "kite/renderer/Texture2D.h"

#include "client/native/NativeVN.h"

#include "support/common/ManualTimeProvider.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VorteluneConnection::NativeVN;

// Checks pacing on three levels: FreeSwapWaitMs as a plain table, DoLoopPause on a real scene, and
// the queue that newFrameAvailableCallback feeds. The fixture lends the scene a manual clock, so a
// loop that would sleep ends at once and its waits can be read back from the clock. Tests that
// need a session call publishTestcard and then quiet, since a task or wake-up left from setup
// could cut a wait short. The scene's state, redraw mode and picture counters are set by hand,
// without a game being played.
struct WaitCase {
    // An int and not the enum, so the table can also hold 9, which names no state.
    int state;
    float fps;
    uint32_t expectedMs;
};

TEST(FreeSwapWait, OneAndAHalfPeriodsWhileRunningOneWhilePausedAndZeroReadAsSixty) {
    // One period is 1000 / fps, the longer wait 1.5 times that, both cut to whole milliseconds: 30
    // Hz gives 33.3, so 33, and 50. The rates 0, 0.5 and -60 must give the 60 Hz result; taken
    // literally, 0.5 would mean a wait of 3000 ms.
    const WaitCase cases[] = {
        {VorteluneScene::STARTED_RUNNING, 60.0f, 25},
        {VorteluneScene::STARTED_PAUSED, 60.0f, 16},
        {VorteluneScene::NOT_RUNNING, 60.0f, 25},
        {VorteluneScene::CONNECTED_PRE_AUDIO, 60.0f, 25},
        {VorteluneScene::SHOWING_INTRO_ANIM_GO, 60.0f, 25},
        {VorteluneScene::STARTED_START_PRESSED, 60.0f, 25},
        {VorteluneScene::READY_TO_START, 60.0f, 16},
        {VorteluneScene::SHOWING_INTRO_ANIM_COUNT, 60.0f, 16},
        {VorteluneScene::CHALLENGE_COMPLETE, 60.0f, 16},
        {VorteluneScene::STARTED_RUNNING, 0.0f, 25}, // Xvfb's monitor
        {VorteluneScene::STARTED_PAUSED, 0.0f, 16},
        {VorteluneScene::STARTED_RUNNING, 0.5f, 25},
        {VorteluneScene::STARTED_RUNNING, -60.0f, 25},
        {VorteluneScene::STARTED_RUNNING, 144.0f, 10}, // 10.42 truncated
        {VorteluneScene::STARTED_PAUSED, 144.0f, 6}, // 6.94 truncated
        {VorteluneScene::STARTED_RUNNING, 30.0f, 50},
        {VorteluneScene::STARTED_PAUSED, 30.0f, 33},
        {9, 60.0f, 25}, // an unknown state waits the longer time
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(VorteluneScene::FreeSwapWaitMs(c.state, c.fps), c.expectedMs)
            << "state " << c.state << " at " << c.fps << " Hz";
}

class PacingTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before a scene is made.
        if (HasFatalFailure())
            return;
        ASSERT_NE(makeScene(), nullptr);
        scene->pacingClock = &clock;
        // Without this a wait would leave the time where it was, and the loop would not get nearer
        // to its deadline.
        clock.SetAutoAdvanceOnWait(true);
    }
    void TearDown() override {
        // The scene is null when SetUp stopped early. Otherwise its pointer to the fixture's clock
        // is cleared, because the clock dies with the fixture.
        if (scene != nullptr) {
            scene->pacingClock = nullptr;
            // Deleting and clearing happen under one write lock, so a reader holding the lock
            // cannot see a freed session. The block ends before the base TearDown runs.
            WORMCritSectScopeWrite hold(scene->nativeLock);
            delete scene->nativeSession;
            scene->nativeSession = nullptr;
        }
        SceneTest::TearDown();
    }
    // The test card at one picture a second, published as the session.
    void publishTestcard() {
        auto* native = new NativeVN(L"vortelune://noServer&frameRate=1", L"", GAME_STYLE_NONE, nullptr, 60.0f,
                                    KEYBOARD_TYPE_ANSI, nullptr);
        ASSERT_FALSE(native->HaveError());
        // The lock covers only the hand-over of the pointer; the client is built and checked
        // before it. From here TearDown deletes it through the scene.
        WORMCritSectScopeWrite hold(scene->nativeLock);
        scene->nativeSession = native;
    }
    // Empties the kite-thread queue and the wake event's count.
    void quiet() {
        // Tasks go first, so a wake-up that one of them signals is drained by the loop below.
        director->doSchedulerTasks();
        while (scene->wakeEvent.WaitEvent(0)) {}
    }

    vltest::ManualTimeProvider clock{1000};
};

TEST_F(PacingTest, WithoutASessionTheLoopReturnsAtOnceAndRunsNoTask) {
    quiet();
    bool ran = false;
    ASSERT_TRUE(VorteluneScene::PerformFunctionInKiteThread([&ran] { ran = true; }));
    scene->redrawMode = VorteluneScene::REDRAW_MODE_FREE_SWAP;
    scene->DoLoopPause();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(clock.Waits().empty());
    // The task was left in the queue, not dropped: an ordinary scheduler step still runs it.
    director->doSchedulerTasks();
    EXPECT_TRUE(ran);
}

struct LoopCase {
    const char* what;
    VorteluneScene::StartGameStage state;
    // The clock counts in 32 bits. From 0xFFFFFFF0 a 25 ms wait ends at 9, after the wrap, so
    // comparing the times directly would end the wait at once.
    uint32_t clockStart;
    uint16_t uploaded, displayed;
    // The exact waits in order; an empty list means the loop returned without waiting.
    std::vector<uint32_t> waits;
};

TEST_F(PacingTest, TheFreeSwapWaitsTheStatesPeriodUnlessAPictureIsWaitingToBeShown) {
    ASSERT_NO_FATAL_FAILURE(publishTestcard());
    const LoopCase cases[] = {
        {"running", VorteluneScene::STARTED_RUNNING, 1000, 0, 0, {25}},
        {"paused", VorteluneScene::STARTED_PAUSED, 1000, 0, 0, {16}},
        {"connecting", VorteluneScene::CONNECTED_PRE_AUDIO, 1000, 0, 0, {25}},
        {"ready", VorteluneScene::READY_TO_START, 1000, 0, 0, {16}},
        {"a clock about to wrap", VorteluneScene::STARTED_RUNNING, 0xFFFFFFF0u, 0, 0, {25}},
        {"a clock at its last ms", VorteluneScene::STARTED_RUNNING, 0xFFFFFFFFu, 0, 0, {25}},
        {"an uploaded picture not yet shown", VorteluneScene::STARTED_RUNNING, 1000, 5, 4, {}},
    };
    for (const LoopCase& c : cases) {
        vltest::ManualTimeProvider caseClock{c.clockStart};
        caseClock.SetAutoAdvanceOnWait(true);
        scene->pacingClock = &caseClock;
        scene->redrawMode = VorteluneScene::REDRAW_MODE_FREE_SWAP;
        scene->state = c.state;
        scene->uploadedFrame = c.uploaded;
        scene->displayedFrame = c.displayed;
        quiet();
        scene->DoLoopPause();
        EXPECT_EQ(caseClock.Waits(), c.waits) << c.what;
    }
    // Each caseClock dies with its round, so the scene must get the fixture's clock back before it
    // reads the time again.
    scene->pacingClock = &clock;
    scene->state = VorteluneScene::NOT_RUNNING;
}

TEST_F(PacingTest, QueuedTasksRunOneAWaitStepAndUseUpTheWait) {
    ASSERT_NO_FATAL_FAILURE(publishTestcard());
    scene->redrawMode = VorteluneScene::REDRAW_MODE_FREE_SWAP;
    scene->state = VorteluneScene::STARTED_RUNNING;
    quiet();
    // Each task takes 10 ms of the 25 ms wait: the third ends it.
    std::vector<uint32_t> ranAt;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(VorteluneScene::PerformFunctionInKiteThread([this, &ranAt] {
            ranAt.push_back(clock.GetTimeMS());
            clock.Advance(10);
        }));
    scene->DoLoopPause();
    // The deadline is 1025. The second task ends at 1020, so a third may still start; it ends at
    // 1030 and leaves nothing to wait for.
    EXPECT_EQ(ranAt, (std::vector<uint32_t>{1000, 1010, 1020}));
    EXPECT_TRUE(clock.Waits().empty()) << "the tasks used the wait up; first wait " << clock.Waits().front();
    scene->state = VorteluneScene::NOT_RUNNING;
}

TEST_F(PacingTest, PicturesFasterThanFramesQueueOneUploadThatShowsTheNewest) {
    ASSERT_NO_FATAL_FAILURE(publishTestcard());
    auto queue = director->getScheduler()->getKiteThreadQueue();
    ASSERT_NE(queue, nullptr);
    for (VorteluneScene::RedrawMode mode : {VorteluneScene::REDRAW_MODE_FREE_SWAP, VorteluneScene::REDRAW_MODE_UNSET}) {
        SCOPED_TRACE("redraw mode " + std::to_string(mode));
        scene->redrawMode = mode;
        quiet();
        // Only numbers are announced here, with no picture data. The first call queues the upload
        // and the other 49 must find it still pending.
        for (uint16_t frame = 1; frame <= 50; ++frame)
            VorteluneScene::newFrameAvailableCallback(frame, nullptr);
        EXPECT_EQ(queue->size(), 1u) << "fifty pictures before a frame";
        bool after = false;
        ASSERT_TRUE(VorteluneScene::PerformFunctionInKiteThread([&after] { after = true; }));
        EXPECT_TRUE(queue->runOne()) << "more remain after the upload";
        EXPECT_NE(scene->uploadedFrame, 0) << "the upload ran first";
        queue->runOne();
        EXPECT_TRUE(after) << "a task queued behind the pictures runs on the next step";
        // Once the upload has run, the next picture queues one again.
        VorteluneScene::newFrameAvailableCallback(51, nullptr);
        EXPECT_EQ(queue->size(), 1u);
    }
    quiet();
}

TEST_F(PacingTest, TheDisplayTiedSwapUploadsTheNewestPictureAtTheWakeUp) {
    ASSERT_NO_FATAL_FAILURE(publishTestcard());
    scene->redrawMode = VorteluneScene::REDRAW_MODE_TIED_SWAP;
    quiet();
    scene->DoLoopPause();
    EXPECT_NE(scene->uploadedFrame, 0) << "the test card's first picture";
    ASSERT_NE(scene->gameTexture, nullptr);
    // 192 x 240 is the test card's own size, so the texture was filled from the published session.
    EXPECT_EQ(scene->gameTexture->getPixelsWide(), 192);
    EXPECT_EQ(scene->gameTexture->getPixelsHigh(), 240);
}

} // namespace
