// Device services with fakes at the edges: keeping the display awake
// through a recording inhibitor, where a message box goes (attached to the
// GL view's window or modal) through a recording presenter and the
// Director's real scheduler, the window's start-up alerts reaching it, and
// ScriptLog on standard output.

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLView.h"
#include "kite/platform/GLViewAlert.h"
#include "kite/platform/MessageBox.h"
#include "kite/platform/linux/AlertPresenter.h"
#include "kite/platform/linux/DisplaySleepInhibitor.h"

#include "support/common/LogCapture.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Each call is recorded before the result is returned, so a failed hold appears in the list as
// well.
class RecordingInhibitor : public DisplaySleepInhibitor {
public:
    bool hold() override {
        calls.push_back("hold");
        return succeed;
    }
    void release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
    bool succeed = true;
};

TEST(DeviceKeepScreenOnTest, HoldsOnceReleasesOnceAndRetriesAFailedHold) {
    RecordingInhibitor inhibitor;
    // The inhibitor is a local behind a process-wide pointer, so it has to be uninstalled before
    // the test returns. The first check also relies on nothing being held at this point.
    setDisplaySleepInhibitor(&inhibitor);
    Device::setKeepScreenOn(false);
    EXPECT_TRUE(inhibitor.calls.empty()) << "releasing when not held does nothing";
    Device::setKeepScreenOn(true);
    Device::setKeepScreenOn(true);
    EXPECT_EQ(inhibitor.calls, std::vector<std::string>{"hold"}) << "holding twice holds once";
    Device::setKeepScreenOn(false);
    Device::setKeepScreenOn(false);
    EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"hold", "release"}));

    inhibitor.calls.clear();
    inhibitor.succeed = false;
    Device::setKeepScreenOn(true);
    Device::setKeepScreenOn(false); // nothing held: no release
    inhibitor.succeed = true;
    Device::setKeepScreenOn(true); // tried again
    Device::setKeepScreenOn(false);
    // The first hold fails and leaves nothing to release, so the following off call is silent. The
    // second hold succeeds and its off call releases: hold, hold, release.
    EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"hold", "hold", "release"}));
    setDisplaySleepInhibitor(nullptr);
}

TEST(DeviceDPITest, NinetySixWithoutAMonitor) {
    // GLFW is not initialised in this process: no monitor to ask.
    EXPECT_EQ(Device::getDPI(), 96);
}

class RecordingPresenter : public AlertPresenter {
public:
    bool showSheet(const std::string& message, const std::string& title, unsigned long window) override {
        calls.push_back("sheet " + title + " | " + message + " on " + std::to_string(window));
        return true;
    }
    bool runModal(const std::string& message, const std::string& title) override {
        calls.push_back("modal " + title + " | " + message);
        return true;
    }
    // Returns true while the alert is still up. With sheetFrames at 3, calls one and two return
    // true and the third returns false; with the default 0, the very first call reports it
    // answered.
    bool pump() override {
        pumps++;
        return pumps < sheetFrames;
    }
    std::vector<std::string> calls;
    int pumps = 0;
    int sheetFrames = 0;
};

// A view whose native window is a made-up X window id.
class WindowedView : public GLView {
public:
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
    void end() override {}
    // A fixed id gives a predictable record: 0x4200007 is 69206023 in decimal, the number expected
    // in the sheet line.
    void* getCocoaWindow() override { return reinterpret_cast<void*>(uintptr_t(0x4200007)); }
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        setAlertPresenter(&presenter);
        services.install();
    }
    // The presenter is a member of the fixture, so the global pointer to it must be cleared here.
    // Resetting the view alert undoes what a test may have installed, whose callback can refer to
    // that test's locals.
    void TearDown() override {
        setAlertPresenter(nullptr);
        setGLViewAlert(nullptr);
    }
    kitetest::FakeDirectorServices services;
    RecordingPresenter presenter;
};

TEST_F(MessageBoxTest, WithoutAWindowTheAlertIsModal) {
    testing::internal::CaptureStderr();
    MessageBox("Can't create window", "Error launch application");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "MessageBox-Alert: Error launch application  Msg:Can't create window\n");
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"modal Error launch application | Can't create window"});
    MessageBox(nullptr, nullptr);
    // Null message and title become empty strings, leaving the two spaces around the missing
    // title.
    EXPECT_EQ(presenter.calls.back(), "modal  | ");
}

TEST_F(MessageBoxTest, WithTheViewsWindowTheAlertIsAttachedAndKeptAnswering) {
    auto* view = new WindowedView();
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    // Drops the reference from new; from here on the Director's reference keeps the view alive.
    view->release();
    presenter.sheetFrames = 3;
    MessageBox("Lost connection", "Vortelune");
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"sheet Vortelune | Lost connection on 69206023"});
    Scheduler* scheduler = director->getScheduler();
    // Five updates for an alert answered on the third: the two extra frames show that the pump was
    // taken off the scheduler.
    for (int frame = 0; frame < 5; frame++)
        scheduler->update(1.0f / 60);
    EXPECT_EQ(presenter.pumps, 3) << "pumped each frame until the alert was answered, then no more";
    // A second alert while one is up keeps a single pump.
    presenter.pumps = 0;
    presenter.sheetFrames = 2;
    MessageBox("One", "A");
    MessageBox("Two", "B");
    for (int frame = 0; frame < 4; frame++)
        scheduler->update(1.0f / 60);
    // Pump calls return true, then false, and it stops at 2. Had the second alert scheduled a pump
    // of its own, the count would reach 3.
    EXPECT_EQ(presenter.pumps, 2);
}

TEST_F(MessageBoxTest, TheWindowsStartUpAlertsReachTheMessageBox) {
    vltest::LogCapture log(ERROR);
    testing::internal::CaptureStderr();
    // No view alert is installed, so this takes the default route to the message box, and with no
    // view set the result is modal.
    showGLViewAlert("OpenGL 1.5 or higher is required (your version is 1.1).", "OpenGL version too old");
    // Ends the capture and drops the text; the wording is checked through the log instead.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(presenter.calls,
              std::vector<std::string>{"modal OpenGL version too old | OpenGL 1.5 or higher is required (your version "
                                       "is 1.1)."});
    EXPECT_TRUE(log.Contains("MessageBox-Alert: OpenGL version too old  Msg:OpenGL 1.5")) << log.Dump();
    // An installed alert takes its place.
    std::vector<std::string> seen;
    setGLViewAlert([&](const std::string& message, const std::string&) { seen.push_back(message); });
    showGLViewAlert("x", "y");
    EXPECT_EQ(seen, std::vector<std::string>{"x"});
    // Still one call, from the first alert: the installed function replaces the message box and
    // does not run in addition to it.
    EXPECT_EQ(presenter.calls.size(), 1u);
}

TEST(ScriptLogTest, WritesTheTextAndANewlineToStandardOutput) {
    testing::internal::CaptureStdout();
    // The percent sign must come out unchanged, so the text may not be used as a format string.
    // The null that follows writes just its newline.
    ScriptLog("score: 100%");
    ScriptLog(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "score: 100%\n\n");
}

} // namespace
