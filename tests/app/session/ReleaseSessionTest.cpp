// The page's test-card and simulated-failure requests in the program as it
// ships: the scene and its echo page in a binary linked with the release
// build flavour. The test card plays and the page can end it; a simulated
// code and a frame rate that is not a number reach the page as their errors.

#include "SessionTestSupport.h"

#include "kite/ui/WebView.h"

#include "client/native/DeveloperSwitches.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scenetest::RunFramesUntil;
using sessiontest::SessionTest;

class ReleaseSession : public SessionTest {
protected:
    bool sessionPublished() {
        WORMCritSectScopeRead hold(scene->nativeLock);
        return scene->nativeSession != nullptr;
    }
    nlohmann::json lastError() const { return lastPageMessage("error"); }
};

TEST_F(ReleaseSession, TheTestCardPlaysAndThePageEndsIt) {
    ASSERT_FALSE(VorteluneConnection::IsDeveloperBuild()) << "not the release build flavour";
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts("vortelune://noServer&frameRate=30");
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            return scene->state == VorteluneScene::STARTED_RUNNING && sessionPublished() &&
                   scene->focusMode == VorteluneScene::FOCUS_MODE_GAME;
        },
        10000))
        << "state " << scene->state << "\n"
        << log.Dump();
    ASSERT_TRUE(waitForPageMessages("gameReady", 1, 5000));
    ASSERT_TRUE(waitForPageMessages("webviewHidden", 1, 5000));
    ASSERT_TRUE(waitForPicture(5000));
    EXPECT_EQ(pageMessageCount("error"), 0) << lastError().dump();
    pagePosts("vortelune://endgame");
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 5000));
    ASSERT_TRUE(waitForTeardown(5000));
}

TEST_F(ReleaseSession, ASimulatedCodeOrAWordForARateReachesThePageAsItsError) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    const struct {
        const char* request;
        const char* code;
        const char* message; // percent-encoded, as the page gets it
    } cases[] = {
        {"vortelune://nativeCreationError&nativeCreationError=N04", "N04", "Couldn%27t%20create%20reporting%20target."},
        {"vortelune://noServer&frameRate=0&nativeCreationError=N05", "N05", "Couldn%27t%20create%20input%20target."},
        {"vortelune://noServer&frameRate=fast", "N07", "Couldn%27t%20show%20internal%20test%20card"},
    };
    int errors = 0;
    for (const auto& c : cases) {
        pagePosts(c.request);
        ++errors;
        ASSERT_TRUE(waitForPageMessages("error", errors, 5000)) << c.request;
        const nlohmann::json error = lastError();
        EXPECT_EQ(error.value("code", ""), c.code) << c.request << ": " << error.dump();
        EXPECT_EQ(error.value("message", ""), c.message) << c.request << ": " << error.dump();
        ASSERT_TRUE(waitForTeardown(5000)) << c.request;
        EXPECT_FALSE(sessionPublished()) << c.request;
    }
}

} // namespace
