// The debug tools in a test-card session the page asked for: the boxes made
// for "controlEdit=true" with the request's map, a map returned in the box
// parsed by the session's input target, and with "showLagGraph=true" one
// profiler row for every frame presented.

#include "SessionTestSupport.h"

#include "app/profiler/ProfilerSessionFolder.h"

#include "kite/platform/FileUtils.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/Text.h"

#include "client/native/NativeVN.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using sessiontest::SessionTest;

// map { k.A -> k.B; }, percent-encoded as the page sends it.
const wchar_t* const kRequest = L"vortelune://noServer&frameRate=30&controlEdit=true&showLagGraph=true"
                                L"&control=map%20%7B%20k.A%20-%3E%20k.B%3B%20%7D";

class DebugSession : public SessionTest {
protected:
    // Counts, at each swap, the frames whose first swap it is (a new picture
    // uploaded since the last one shown): the frames presented.
    void countPresentedFrames() {
        const std::function<void()> before = scene->beforeSwapForTests;
        scene->beforeSwapForTests = [this, before] {
            if (before)
                before();
            if (scene->uploadedFrame != 0 && scene->uploadedFrame != scene->displayedFrame)
                ++presented;
        };
    }
    int presented = 0;

    // The profiler's session files, in its folder under the engine's
    // writable path.
    static std::vector<std::string> sessionFiles() {
        return vortelune::profiler::ProfilerSessionFolder(kite2d::FileUtils::getInstance()->getWritablePath()).List();
    }
    static void removeSessionFiles() {
        for (const std::string& path : sessionFiles())
            std::remove(path.c_str());
    }
    // The page asks for a test-card session, lets it play a while and ends
    // it.
    void pagePlaysAndEnds(const std::string& request) {
        const int finished = pageMessageCount("gameFinished");
        pagePosts(request);
        ASSERT_TRUE(waitForPicture(10000)) << request;
        RunFramesFor(500);
        pagePosts("vortelune://endgame");
        ASSERT_TRUE(waitForPageMessages("gameFinished", finished + 1, 5000)) << request;
        ASSERT_TRUE(waitForTeardown(5000)) << request;
    }
};

TEST_F(DebugSession, ControlEditAndLagGraphSessionFeedsEveryPresentedFrame) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    scene->CreateGameView(kRequest);
    countPresentedFrames();
    ASSERT_TRUE(waitForPicture(10000));
    ASSERT_NE(scene->inputMapEditBox, nullptr);
    ASSERT_NE(scene->inputMapResultText, nullptr);
    ASSERT_NE(scene->swapIntervalEditBox, nullptr);
    EXPECT_STREQ(scene->inputMapEditBox->getText(), "map { k.A -> k.B; }");
    EXPECT_EQ(scene->swapIntervalEditBox->getText(), std::to_string(scene->swapInterval));
    EXPECT_TRUE(scene->showLagGraph);
    ASSERT_TRUE(scene->profiler.IsSetUp());
    // Placed from the top-left corner of the UI.
    const kite2d::Size ui = scene->visibleSizeCache;
    EXPECT_FLOAT_EQ(scene->inputMapEditBox->getPositionY(), ui.height - 50) << ui.width << " x " << ui.height;
    EXPECT_TRUE(log.Contains("Kite Node Hierarchy"));
    EXPECT_TRUE(log.Contains("\tNativeNode - "));
    EXPECT_TRUE(log.Contains("\t\tInputStringEditBox - "));

    // Every frame presented since the request gives one row, once the
    // steps still queued have run (no more are fed after showLagGraph is
    // cleared).
    RunFramesFor(1500);
    scene->beforeSwapForTests = nullptr;
    scene->showLagGraph = false;
    RunFramesFor(300);
    EXPECT_GE(presented, 30) << "the test card runs at 30 frames a second";
    EXPECT_EQ(scene->profiler.StepCounter(), static_cast<uint32_t>(presented));

    // A map returned in the box is parsed by the session.
    log.Clear();
    scene->inputMapEditBox->setText("map {\r k.C -> k.D; }");
    scene->editBoxReturn(scene->inputMapEditBox);
    EXPECT_EQ(scene->inputMapResultText->getString(), "Parsed OK");
    EXPECT_TRUE(log.Contains("Input parser: Version")) << log.Dump();
    EXPECT_STREQ(scene->inputMapEditBox->getText(), "map {\r\n k.C -> k.D; }");

    scene->stopGameSession();
    ASSERT_TRUE(waitForTeardown(5000));
    EXPECT_EQ(scene->inputMapEditBox, nullptr);
    EXPECT_EQ(scene->swapIntervalEditBox, nullptr);
    EXPECT_FALSE(scene->profiler.IsSetUp());
}

// A history is saved once, when the session that recorded it ends: a later
// session without the profiler saves nothing, one with it saves its own.
TEST_F(DebugSession, AHistoryIsSavedOnceWithTheSessionThatRecordedIt) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    removeSessionFiles();
    const std::string withProfiler = "vortelune://noServer&frameRate=30&showLagGraph=true";
    const std::string without = "vortelune://noServer&frameRate=30";

    ASSERT_NO_FATAL_FAILURE(pagePlaysAndEnds(withProfiler));
    EXPECT_EQ(sessionFiles().size(), 1u) << "the profiler's session saved no file";
    EXPECT_EQ(log.Count("Profiler: session saved to"), 1u) << log.Dump();
    removeSessionFiles();

    ASSERT_NO_FATAL_FAILURE(pagePlaysAndEnds(without));
    ASSERT_NO_FATAL_FAILURE(pagePlaysAndEnds(without));
    EXPECT_TRUE(sessionFiles().empty()) << "a session without the profiler saved " << sessionFiles().front();
    EXPECT_EQ(log.Count("Profiler: session saved to"), 1u) << log.Dump();

    ASSERT_NO_FATAL_FAILURE(pagePlaysAndEnds(withProfiler));
    EXPECT_EQ(sessionFiles().size(), 1u);
    EXPECT_EQ(log.Count("Profiler: session saved to"), 2u) << log.Dump();
    removeSessionFiles();
}

} // namespace
