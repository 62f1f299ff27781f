// The application object and its main loop, headless: the Director on
// recording fakes, a GL view that closes after a set number of passes, and
// the loop's clock, sleep and controller poll on a fake that the test moves.
// Checks what run does and returns at launch failure, at once-closed windows
// and at shutdown (the Director ended, purged and the view let go), the
// pacing to the animation interval only while the web view shows, the
// interval the Director hands over, the monotonic clock, resource paths and
// the startup script name.

#include "kite/base/Director.h"
#include "kite/platform/Application.h"
#include "kite/platform/ApplicationLoopServices.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLView.h"

#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <sys/time.h>
#include <thread>

using namespace kite2d;
using kitetest::FakeDirectorServices;
using kitetest::Journal;

namespace {

// Answers windowShouldClose with true from its `passes`-th question on.
class CountingView : public GLView {
public:
    // The journal is kept by reference and has to outlive the view. A new view starts with one
    // reference, which belongs to the test that made it.
    CountingView(Journal& journal, int passes) : _journal(journal), _passes(passes) { setFrameSize(480, 320); }
    bool isOpenGLReady() override { return openGLReady; }
    void setIMEKeyboardState(bool) override {}
    // The count goes up before the comparison: with _passes 3, questions 1 to 3 answer false and
    // the fourth true; with 0, the very first answers true.
    bool windowShouldClose() override { return ++closeQuestions > _passes; }
    void pollEvents() override { _journal.push_back("view.pollEvents"); }
    void swapBuffers() override { _journal.push_back("view.swapBuffers"); }
    void end() override { _journal.push_back("view.end"); }
    void* getCocoaWindow() override { return nullptr; }

    bool openGLReady = true;
    int closeQuestions = 0;

private:
    Journal& _journal;
    int _passes;
};

// The frame takes `frameMilliseconds` on the fake clock (counted at the
// controller poll, once per pass); sleeps move the clock by their length.
class FakeLoop : public ApplicationLoopServices {
public:
    int64_t nowMilliseconds() override {
        // Reading leaves the time unchanged and is only counted, so a test can tell how often a
        // pass looked at the clock.
        clockReads++;
        return now;
    }
    void sleepMicroseconds(int64_t microseconds) override {
        sleeps.push_back(microseconds);
        // The clock holds whole milliseconds, so 11000 microseconds move it by 11 and a remainder
        // below 1000 is dropped.
        now += microseconds / 1000;
    }
    void pollJoysticks() override {
        joystickPolls++;
        // The frame's time is added before the hook runs, so whatever the hook switches takes
        // effect with this pass's time already spent.
        now += frameMilliseconds;
        // The hook is optional; calling an empty std::function would throw std::bad_function_call.
        if (onPoll)
            onPoll(joystickPolls);
    }

    int64_t now = 5000;
    int64_t frameMilliseconds = 5;
    int clockReads = 0;
    int joystickPolls = 0;
    std::vector<int64_t> sleeps;
    std::function<void(int pass)> onPoll;
};

class TestApplication : public Application {
public:
    explicit TestApplication(Journal& journal) : _journal(journal) {}
    bool applicationDidFinishLaunching() override {
        _journal.push_back("app.applicationDidFinishLaunching");
        // The call is journalled before this early return, so a failed launch still shows that it
        // was attempted.
        if (!launches)
            return false;
        if (view != nullptr)
            Director::getInstance()->setOpenGLView(view);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void initGLContextAttrs() override { _journal.push_back("app.initGLContextAttrs"); }

    bool launches = true;
    // Borrowed, not owned: the test creates the view, sets it before run and releases its own
    // reference afterwards.
    GLView* view = nullptr;

private:
    Journal& _journal;
};

class ApplicationRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        // The fakes have to be in place before a test calls run, since run takes its clock, sleep
        // and controller poll from them.
        setApplicationLoopServices(&loop);
    }
    // The loop is a member of the fixture and dies with it; leaving its address registered would
    // let a later Application call through a dangling pointer.
    void TearDown() override { setApplicationLoopServices(nullptr); }

    FakeDirectorServices services;
    FakeLoop loop;
};

TEST_F(ApplicationRunTest, FailedLaunchReturnsOneWithoutTouchingTheDirector) {
    TestApplication app(services.journal);
    app.launches = false;
    EXPECT_EQ(app.run(), 1);
    // Comparing the whole journal fixes the order as well: the context attributes are set before
    // the launch callback, and nothing follows a launch that returns false.
    const Journal expected = {"app.initGLContextAttrs", "app.applicationDidFinishLaunching"};
    EXPECT_EQ(services.journal, expected) << "a Director was made or a frame ran";
    EXPECT_EQ(loop.joystickPolls, 0);
}

TEST_F(ApplicationRunTest, RunsFramesUntilTheWindowClosesThenPurgesTheDirector) {
    TestApplication app(services.journal);
    CountingView* view = new CountingView(services.journal, 3);
    app.view = view;
    EXPECT_EQ(app.run(), 0);

    EXPECT_EQ(loop.joystickPolls, 3) << "one controller poll per pass";
    // Each pass: the frame's own poll inside drawScene, then the loop's.
    EXPECT_EQ(services.count("view.pollEvents"), 6u);
    EXPECT_EQ(services.count("view.end"), 1u) << "the purge ends the view";
    EXPECT_EQ(Director::getInstance(), nullptr) << "the Director is destroyed after run";
    // The test's own reference is the only one left: the Director's and
    // run's are both given back.
    EXPECT_EQ(view->getReferenceCount(), 1u);
    // This drops the last reference, so it has to come after the count is read; the view must not
    // be used from here on.
    view->release();
}

TEST_F(ApplicationRunTest, WindowClosedFromTheStartRunsNoFrameButStillPurges) {
    TestApplication app(services.journal);
    // With 0 passes the first question already answers true, so this holds only if the loop asks
    // before it runs a frame, not after.
    CountingView* view = new CountingView(services.journal, 0);
    app.view = view;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(loop.joystickPolls, 0);
    EXPECT_EQ(services.count("view.pollEvents"), 0u) << "no frame may run";
    EXPECT_EQ(services.count("view.end"), 1u);
    EXPECT_EQ(Director::getInstance(), nullptr);
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->release();
}

TEST_F(ApplicationRunTest, ViewWithoutGLLeavesTheDirectorAlone) {
    TestApplication app(services.journal);
    CountingView* view = new CountingView(services.journal, 1);
    // run still returns 0 in this state, but it neither ends the view nor purges the Director,
    // unlike the tests above.
    view->openGLReady = false;
    app.view = view;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(services.count("view.end"), 0u);
    EXPECT_NE(Director::getInstance(), nullptr);
    // The Director outlived run and still holds the view, so the test clears it itself; only then
    // can the reference count fall back to 1.
    Director::ClearAndReset();
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->release();
}

// One row of the pacing table. An empty sleeps list means that the sleep function is not called at
// all, which differs from a call with length 0.
struct PacingCase {
    const char* name;
    float intervalSeconds;
    int64_t frameMilliseconds;
    bool webviewHidden;
    std::vector<int64_t> sleeps; // microseconds, over three passes
};

// GoogleTest finds this overload through the type's namespace and prints the case's name on
// failure instead of the raw bytes of the struct.
void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class ApplicationPacingTest : public ApplicationRunTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(ApplicationPacingTest, SleepsOutTheIntervalOnlyWhileTheWebViewShows) {
    const PacingCase& c = GetParam();
    TestApplication app(services.journal);
    CountingView* view = new CountingView(services.journal, 3);
    app.view = view;
    app.setAnimationInterval(c.intervalSeconds);
    if (c.webviewHidden)
        app.WebviewHidden();
    loop.frameMilliseconds = c.frameMilliseconds;
    EXPECT_EQ(app.run(), 0);
    // Both the number of sleeps and each length are compared, so one missing or extra sleep in the
    // three passes fails the case.
    EXPECT_EQ(loop.sleeps, c.sleeps) << c.name;
    if (c.webviewHidden) {
        EXPECT_EQ(loop.clockReads, 3) << "while hidden only the pass's start is read";
    }
    view->release();
}

// The expected sleep is the interval in whole milliseconds minus the frame's time: 1/60 s is 16
// ms, less 5 ms leaves 11000 microseconds, and 250 - 5 gives 245000. A frame of exactly 16 ms
// leaves 0, and longer frames or a negative interval leave less, so none of these sleep. Tests are
// named by index because the descriptions contain spaces and slashes, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationPacingTest,
    ::testing::Values(PacingCase{"5 ms frames at 1/60 s", 1.0f / 60, 5, false, {11000, 11000, 11000}},
                      PacingCase{"20 ms frames at 1/60 s", 1.0f / 60, 20, false, {}},
                      PacingCase{"16 ms frames at 1/60 s", 1.0f / 60, 16, false, {}},
                      PacingCase{"paused Director's 1/4 s", 0.25f, 5, false, {245000, 245000, 245000}},
                      PacingCase{"interval 0", 0.0f, 0, false, {}},
                      PacingCase{"negative interval", -1.0f, 0, false, {}},
                      PacingCase{"web view hidden", 1.0f / 60, 5, true, {}}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ApplicationRunTest, HidingAndShowingTheWebViewStopsAndResumesPacingOnTheNextPass) {
    TestApplication app(services.journal);
    CountingView* view = new CountingView(services.journal, 4);
    app.view = view;
    loop.frameMilliseconds = 4;
    // Pass 1 paced; hidden during pass 2 (not paced); shown during pass 3
    // (paced again from that pass's end); pass 4 paced.
    loop.onPoll = [&](int pass) {
        // The poll comes after the pass has begun and before the loop decides whether to sleep, so
        // hiding here already cancels the sleep of pass 2, and showing in pass 3 brings back that
        // pass's own sleep.
        if (pass == 2)
            app.WebviewHidden();
        if (pass == 3)
            app.WebviewShowing();
    };
    EXPECT_EQ(app.run(), 0);
    // Four passes give three sleeps of 16 - 4 = 12 ms, from passes 1, 3 and 4.
    const std::vector<int64_t> expected = {12000, 12000, 12000};
    EXPECT_EQ(loop.sleeps, expected);
    view->release();
}

TEST(ApplicationTest, AnimationIntervalIsStoredInWholeMilliseconds) {
    Journal journal;
    TestApplication app(journal);
    EXPECT_EQ(app.getAnimationIntervalMilliseconds(), 16) << "initial value";
    // The fraction is cut off, not rounded: 16.67 ms becomes 16, 33.3 ms becomes 33, and 0.0009 s,
    // or 0.9 ms, becomes 0.
    const std::pair<float, int64_t> cases[] = {{1.0f / 60, 16}, {0.25f, 250}, {1.0f / 30, 33}, {0.0f, 0}, {0.0009f, 0}};
    for (const auto& [seconds, milliseconds] : cases) {
        app.setAnimationInterval(seconds);
        EXPECT_EQ(app.getAnimationIntervalMilliseconds(), milliseconds) << seconds << " s";
        // Moves the interval to 1000 ms first; otherwise the next call could do nothing and the
        // check would still pass on the value left from above.
        app.setAnimationInterval(1.0f, SetIntervalReason::BY_ENGINE);
        app.setAnimationInterval(seconds, SetIntervalReason::BY_DIRECTOR_PAUSE);
        EXPECT_EQ(app.getAnimationIntervalMilliseconds(), milliseconds) << seconds << " s with a reason";
    }
}

// The built-in Director services hand the Director's interval to the
// application: 1/60 s at start, 1/4 s while paused, back on resume.
TEST(ApplicationTest, DirectorHandsItsIntervalToTheApplication) {
    setDirectorServices(nullptr);
    // Drops a Director left by an earlier test, so that the one used below starts fresh with the
    // built-in services.
    Director::ClearAndReset();
    Journal journal;
    TestApplication app(journal);
    // The application starts at 16 ms, the same value startAnimation should bring. Starting from
    // 1000 ms shows that the Director really handed its interval over.
    app.setAnimationInterval(1.0f);
    Director* director = Director::getInstance();
    director->startAnimation();
    EXPECT_EQ(app.getAnimationIntervalMilliseconds(), 16);
    director->pause();
    EXPECT_EQ(app.getAnimationIntervalMilliseconds(), 250);
    director->resume();
    EXPECT_EQ(app.getAnimationIntervalMilliseconds(), 16);
    Director::ClearAndReset();
}

TEST(ApplicationTest, InstancePointerFollowsConstructionAndDestruction) {
    Journal journal;
    // This also requires that no earlier test in the process has left an Application alive.
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApplication first(journal);
        EXPECT_EQ(Application::getInstance(), &first);
        EXPECT_EQ(Application::sharedApplication(), &first);
        EXPECT_EQ(first.getTargetPlatform(), ApplicationProtocol::Platform::OS_MAC);
        EXPECT_EQ(first.getVersion(), VL_EXPECTED_APP_VERSION);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, LoopClockIsMonotonic) {
    ApplicationLoopServices services;
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const int64_t expected = static_cast<int64_t>(monotonic.tv_sec) * 1000 + monotonic.tv_nsec / 1000000;
    const int64_t actual = services.nowMilliseconds();
    // The reference time is read first and both values are cut to whole milliseconds, so a correct
    // clock can't come out lower. The one-second limit below leaves room for a slow machine.
    EXPECT_GE(actual, expected);
    EXPECT_LT(actual - expected, 1000) << "not CLOCK_MONOTONIC";
    timeval wall{};
    gettimeofday(&wall, nullptr);
    const int64_t wallMilliseconds = static_cast<int64_t>(wall.tv_sec) * 1000 + wall.tv_usec / 1000;
    // Wall time counts from 1970, while the monotonic clock usually counts from boot, so the two
    // lie far apart; a difference under a second would mean that the wrong one is read.
    EXPECT_GT(std::llabs(wallMilliseconds - actual), 1000) << "the loop clock follows the wall clock";

    const auto before = std::chrono::steady_clock::now();
    services.sleepMicroseconds(20000);
    const auto slept = std::chrono::steady_clock::now() - before;
    // A sleep may last longer than asked on a busy machine, so only the lower bound is checked.
    EXPECT_GE(slept, std::chrono::milliseconds(20));
    // A negative length must not reach an unsigned parameter, where it would turn into an enormous
    // wait.
    services.sleepMicroseconds(-5); // returns at once
}

TEST(ApplicationTest, ResourceRootPathGoesFirstAmongTheSearchPaths) {
    Journal journal;
    TestApplication app(journal);
    FileUtils* fileUtils = FileUtils::getInstance();
    // Kept to show further down that the new path is added to the existing ones and does not
    // replace them.
    const std::vector<std::string> original = fileUtils->getSearchPaths();

    app.setResourceRootPath("extra");
    EXPECT_EQ(app.getResourceRootPath(), "extra/");
    ASSERT_FALSE(fileUtils->getSearchPaths().empty());
    const std::string first = fileUtils->getSearchPaths().front();
    // Searched for instead of compared as a whole, since the stored entry may have a prefix in
    // front of the relative path.
    EXPECT_NE(first.find("extra/"), std::string::npos) << "first search path: " << first;
    EXPECT_EQ(fileUtils->getSearchPaths().size(), original.size() + 1);

    app.setResourceRootPath("/opt/vortelune/");
    // A path that already ends in a slash gets no second one.
    EXPECT_EQ(app.getResourceRootPath(), "/opt/vortelune/");
    EXPECT_EQ(fileUtils->getSearchPaths().front(), "/opt/vortelune/");

    app.setResourceRootPath("");
    EXPECT_EQ(app.getResourceRootPath(), "/");
    // The search paths live in a shared instance; destroying it keeps the changes made here from
    // reaching later tests.
    FileUtils::destroyInstance();
}

TEST(ApplicationTest, StartupScriptNameUsesForwardSlashes) {
    Journal journal;
    TestApplication app(journal);
    // Each doubled backslash in the literal is one character, and there are two of them, so
    // replacing only the first would fail.
    app.setStartupScriptFilename("scripts\\boot\\main.lua");
    EXPECT_EQ(app.getStartupScriptFilename(), "scripts/boot/main.lua");
    app.setStartupScriptFilename("plain.lua");
    EXPECT_EQ(app.getStartupScriptFilename(), "plain.lua");
}

} // namespace
