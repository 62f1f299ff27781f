// The page runs a real session: command texts posted by the page served by
// the python HTTP peer (through window.webkit.messageHandlers.vortelune, or
// as a link navigation) reach the scene through WebKitGTK, the native client
// connects on loopback to the test game server streaming an H.264 clip made
// by ffmpeg, and the page hears the session's messages (posted back to the
// peer). Commands from a page of another origin change nothing; a program
// the page has the desktop open during a game holds none of its sockets.

#include "../session/PageSessionTest.h"

#include "kite/platform/Application.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/WebView.h"

#include "support/common/Descriptors.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/xserver/PrivateXServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr int kLocalPortOffset = 4; // the client binds the server's RTP port plus this

class PageSession : public sessiontest::PageSessionTest {
protected:
    PageSession() : PageSessionTest(kLocalPortOffset) {}
};

TEST_F(PageSession, APostedRequestRunsTheGameAndAnEndgameLinkShowsThePageAgain) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(sessionRequest());
    ASSERT_TRUE(waitForClient()) << log.Dump();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForPageMessages("gameRunning", 1, 15000)) << typesSoFar();
    EXPECT_LT(indexOf("gameReady"), indexOf("gameRunning")) << typesSoFar();
    EXPECT_GE(indexOf("gameReady"), 0) << typesSoFar();
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 5000)) << scene->state;
    ASSERT_TRUE(waitForPicture(10000));

    // The moving clip shows in the middle of the window.
    int w = 0, h = 0;
    const char* dir = std::getenv("VL_SAVE_PICTURES");
    const std::vector<uint8_t> shot =
        sessiontest::Screenshot(&w, &h, dir ? std::string(dir) + "/page-session-running.png" : "");
    ASSERT_FALSE(shot.empty());
    int lit = 0;
    for (int y = h / 2 - 50; y < h / 2 + 50; ++y)
        for (int x = 590; x < 690; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            lit += shot[i] + shot[i + 1] + shot[i + 2] > 60 ? 1 : 0;
        }
    EXPECT_GT(lit, 1000) << "the clip's picture in the middle of the screen";

    pageFollowsLink("vortelune://endgame");
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 10000)) << typesSoFar();
    ASSERT_TRUE(waitForTeardown(10000));
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_UI) << "the page has the input again";
}

TEST_F(PageSession, WaitForStartHoldsReadyUntilThePageStartsTheGame) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(sessionRequest("&waitForStart=1"));
    ASSERT_TRUE(waitForClient()) << log.Dump();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForPageMessages("gamePaused", 1, 15000)) << typesSoFar();
    EXPECT_GE(indexOf("gameReady"), 0) << typesSoFar();
    EXPECT_LT(indexOf("gameReady"), indexOf("gamePaused")) << typesSoFar();
    scenetest::RunFramesFor(1000);
    EXPECT_EQ(scene->state, VorteluneScene::READY_TO_START);
    EXPECT_EQ(pageMessageCount("gameRunning"), 0);

    pagePosts("vortelune://startGame");
    ASSERT_TRUE(waitForPageMessages("gameRunning", 1, 5000)) << typesSoFar();
    EXPECT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 5000)) << scene->state;
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

TEST_F(PageSession, CommandsFromAnotherOriginChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    // A second peer: another port of 127.0.0.1 is another origin.
    vltest::TempDir otherPages("vl-commands-other");
    std::ofstream(otherPages.Path() + "/other.html")
        << "<!doctype html><html><body style='background:#3a0ca3'><script>"
           "function post(t) { try { window.webkit.messageHandlers.vortelune.postMessage(t); } catch (e) {} }"
           "post('vortelune://deviceInfo');"
           "</script></body></html>";
    vltest::PythonHttpPeer other;
    ASSERT_TRUE(other.Start("", "", otherPages.Path()));
    const std::string otherPage = other.Url("/pages/other.html");

    // An iframe of the other origin inside the trusted page.
    const size_t before = pageMessages().size();
    scene->webView->evaluateJS("var f = document.createElement('iframe'); f.src = " + sessiontest::JsString(otherPage) +
                               "; document.body.appendChild(f);");
    scenetest::RunFramesFor(1500);
    EXPECT_EQ(pageMessages().size(), before) << typesSoFar();
    EXPECT_EQ(pageMessageCount("init"), 0);

    // The whole view navigated to the other origin: its posts and links are
    // dropped with a line naming the origin.
    scene->webView->evaluateJS("location.href = " + sessiontest::JsString(otherPage) + ";");
    scenetest::RunFramesFor(1500);
    pagePosts(sessionRequest());
    pageFollowsLink("vortelune://quit");
    scenetest::RunFramesFor(1500);
    EXPECT_EQ(scene->nativeSession, nullptr);
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_FALSE(log.Contains("Callback:")) << log.Dump();
    const std::string origin = "http://127.0.0.1:" + std::to_string(other.Port());
    EXPECT_TRUE(log.Contains("WebView: a script message from an untrusted page was dropped (origin '" + origin + "')"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("WebView: an interface-scheme navigation from an untrusted page was dropped (origin '" +
                             origin + "')"))
        << log.Dump();
    other.Stop();
}

// The window's minimise and restore reach the scene as the program's
// delegate passes them on.
class ForwardingApplication : public kite2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        if (VorteluneScene* scene = VorteluneScene::getVorteluneScene())
            scene->applicationDidEnterBackground();
    }
    void applicationWillEnterForeground() override {
        if (VorteluneScene* scene = VorteluneScene::getVorteluneScene())
            scene->applicationWillEnterForeground();
    }
};

TEST_F(PageSession, MinimisingARunningGamePausesItAndShowsThePage) {
    ForwardingApplication application;
    std::string why;
    ASSERT_TRUE(vltest::EnsureWindowManager(&why)) << why;
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(sessionRequest());
    ASSERT_TRUE(waitForClient()) << log.Dump();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state << " " << typesSoFar();
    const int readyBefore = pageMessageCount("gameReady");

    auto* view = dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView());
    ASSERT_NE(view, nullptr);
    const std::string window = std::to_string(reinterpret_cast<uintptr_t>(view->getCocoaWindow()));
    ASSERT_TRUE(vltest::RunCommand("xdotool windowminimize --sync " + window, nullptr));
    ASSERT_TRUE(waitForPageMessages("gamePaused", 1, 10000)) << typesSoFar();
    EXPECT_TRUE(waitForPageMessages("gameReady", readyBefore + 1, 5000)) << typesSoFar();
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_PAUSED);
    EXPECT_TRUE(log.Contains("Application entered background"));
    EXPECT_TRUE(scenetest::RunFramesUntil([&] { return scene->focusMode == VorteluneScene::FOCUS_MODE_UI; }, 3000))
        << "the page shows again";

    vltest::RunCommand("xdotool windowactivate --sync " + window + " 2>/dev/null || xdotool windowmap " + window,
                       nullptr);
    scenetest::RunFramesFor(300);
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

TEST_F(PageSession, TheDesktopOpenerStartedDuringAGameHoldsNoneOfTheProcesssDescriptors) {
    ForwardingApplication application;
    // xdg-open first on PATH: it has ls write the kernel's list of the
    // descriptors it inherits (those the browser it starts would get).
    vltest::TempDir bin("vl-opener");
    mkdir(bin.File("bin").c_str(), 0700);
    const std::string listing = bin.File("fds");
    std::ofstream(bin.File("bin/xdg-open")) << "#!/bin/sh\nls -l /proc/self/fd > '" << listing << ".part'\nmv '"
                                           << listing << ".part' '" << listing << "'\n";
    chmod(bin.File("bin/xdg-open").c_str(), 0700);
    const char* path = getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    setenv("PATH", (bin.File("bin") + ":" + savedPath).c_str(), 1);

    // A live game: its TCP connection and its RTP and RTCP sockets are open.
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(sessionRequest());
    ASSERT_TRUE(waitForClient()) << log.Dump();
    ASSERT_NO_FATAL_FAILURE(startStreaming());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state << " " << typesSoFar();
    ASSERT_TRUE(waitForPicture(10000));

    pagePosts("vortelune://openURL?openURL=" + sessiontest::UrlEncoded("https://example.com/help"));
    std::string fds;
    scenetest::RunFramesUntil(
        [&] {
            std::ifstream in(listing);
            fds.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return !fds.empty();
        },
        10000);
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_FALSE(fds.empty()) << "the opener never ran\n" << log.Dump();
    EXPECT_EQ(vltest::DescriptorsInListing(fds, "/proc/"), std::vector<std::string>{}) << fds;
    EXPECT_EQ(scene->state, VorteluneScene::STARTED_RUNNING) << "the game goes on";
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

} // namespace
