// The front end in the main scene: its delayed first show, a second show,
// the failure page and cancelled loads, on a real WebKitGTK view over the
// engine's window under the private Xvfb; pages are the bundled ones or
// served by the python HTTP peer on 127.0.0.1. What is on screen is read
// from the X server.

#include "SceneTestSupport.h"

#include "kite/ui/WebView.h"

#include "support/http/TestServers.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using kite2d::experimental::ui::WebView;
using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using scenetest::SceneTest;
using scenetest::ScreenPixel;

const char* const kTestPageColour = "11,110,79"; // resources/testpage.html
const char* const kFailurePageColour = "27,31,59"; // resources/nointernet.html
const char* const kAlreadyShowing = "Show web view: Request to show a web view we're already showing. Ignored.";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class SceneWebViewTest : public SceneTest {
protected:
    // Makes the scene and waits for its web view, then records the loads
    // it finishes.
    void start() {
        ASSERT_NE(makeScene(), nullptr);
        ASSERT_TRUE(waitForWebView());
        scene->webView->setOnDidFinishLoading([this](WebView*, const std::string& url) { finished.push_back(url); });
    }
    bool onScreen() const { return scene->webView->getParent() == scene->nativeNode && scene->webView->isVisible(); }
    bool screenShows(const char* colour, int limitMs) {
        return RunFramesUntil([&] { return ScreenPixel(640, 360) == colour; }, limitMs);
    }
    size_t finishedEndingWith(const std::string& tail) const {
        size_t n = 0;
        for (const std::string& url : finished)
            n += endsWith(url, tail) ? 1 : 0;
        return n;
    }

    std::vector<std::string> finished;
};

TEST_F(SceneWebViewTest, TheNewWebViewAppearsOneSecondLaterAndASecondShowIsIgnored) {
    ASSERT_NE(makeScene(), nullptr);
    ASSERT_TRUE(waitForWebView());
    const auto made = std::chrono::steady_clock::now();
    WebView* webView = scene->webView;
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_UI);
    EXPECT_FALSE(webView->isVisible());
    EXPECT_EQ(webView->getParent(), nullptr);
    EXPECT_TRUE(log.Contains("Showing web view : 'ms-appx-web:///testpage.html'")) << log.Dump();

    scene->showWebView(); // within the second: ignored like any other
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains(kAlreadyShowing); }, 2000)) << log.Dump();

    ASSERT_TRUE(RunFramesUntil([&] { return onScreen(); }, 5000)) << "the web view never came on screen";
    const auto shownAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made).count();
    EXPECT_GE(shownAfter, 900) << "shown " << shownAfter << " ms after it was made";
    EXPECT_EQ(scene->webView, webView) << "a second web view was made";
    EXPECT_EQ(webView->getName(), "UIWebView");
    EXPECT_EQ(webView->getLocalZOrder(), static_cast<int>(SCREEN_LAYER_WEBVIEW));
    EXPECT_EQ(log.Count(kAlreadyShowing), 1u);
    EXPECT_TRUE(screenShows(kTestPageColour, 5000)) << "screen centre: " << ScreenPixel(640, 360);
}

TEST_F(SceneWebViewTest, TheDelayedShowDoesNothingOnceAGameTookTheInput) {
    ASSERT_NO_FATAL_FAILURE(start());
    scene->focusMode = VorteluneScene::FOCUS_MODE_GAME; // what hiding the front end for a game does
    RunFramesFor(1600);
    EXPECT_FALSE(onScreen());

    // Showing it again at the end of the game puts it straight back.
    scene->showWebView();
    ASSERT_TRUE(RunFramesUntil([&] { return onScreen(); }, 2000));
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_UI);
    EXPECT_EQ(scene->webView->getName(), "UIWebView");
    EXPECT_FALSE(log.Contains(kAlreadyShowing));
}

TEST_F(SceneWebViewTest, TheDelayedShowDoesNothingOnceTheSceneIsGone) {
    ASSERT_NE(makeScene(false), nullptr);
    ASSERT_TRUE(waitForWebView());
    WebView* webView = scene->webView;
    webView->retain();
    VorteluneScene::DestroyVorteluneScene();
    scene = nullptr;
    RunFramesFor(1600);
    EXPECT_EQ(webView->getParent(), nullptr);
    EXPECT_FALSE(webView->isVisible());
    webView->release();
}

TEST_F(SceneWebViewTest, AFailedLoadShowsTheFailurePage) {
    int closedPort = vltest::FreeLoopbackPort();
    ASSERT_GT(closedPort, 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(closedPort) + "/front-end.html";
    VorteluneScene::setStartAddressOverride(std::wstring(address.begin(), address.end()));
    ASSERT_NO_FATAL_FAILURE(start());

    ASSERT_TRUE(RunFramesUntil([&] { return finishedEndingWith("/nointernet.html") > 0; }, 10000)) << log.Dump();
    EXPECT_TRUE(log.Contains("Navigation Failed: 404 '" + address + "'")) << log.Dump();
    EXPECT_TRUE(screenShows(kFailurePageColour, 5000)) << "screen centre: " << ScreenPixel(640, 360);
    RunFramesFor(300);
    EXPECT_EQ(finished.size(), 1u) << "loads finished: " << finished.size();
}

TEST_F(SceneWebViewTest, OnlyAFailureOfAnotherPageWhileTheSceneExistsLoadsTheFailurePage) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return !finished.empty(); }, 5000));
    const std::string failurePage = "file://" + std::string(VL_RESOURCES_DIR) + "/nointernet.html";

    struct Case {
        std::string failed;
        size_t failurePageLoads; // afterwards, in all
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/front-end.html", 1},
        {failurePage, 1}, // its own failure is not answered with itself
        {failurePage + "?x=1", 1},
        {"https://play.example/front-end.html#top", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        const std::wstring wide(c.failed.begin(), c.failed.end());
        scene->navigationFailed(wide.c_str(), 404);
        EXPECT_TRUE(log.Contains("Navigation Failed: 404 '" + c.failed + "'")) << log.Dump();
        RunFramesUntil([&] { return finishedEndingWith("/nointernet.html") == c.failurePageLoads; }, 5000);
        RunFramesFor(300);
        EXPECT_EQ(finishedEndingWith("/nointernet.html"), c.failurePageLoads);
    }

    // The web view's callback without a scene: nothing, not even the line.
    VorteluneScene::DestroyVorteluneScene();
    log.Clear();
    VorteluneScene::navigationFailedCallback(nullptr, "http://127.0.0.1:1/late.html");
    RunFramesFor(300);
    EXPECT_FALSE(log.Contains("Navigation Failed")) << log.Dump();
}

TEST_F(SceneWebViewTest, ALoadReplacedBeforeItEndsIsNoFailure) {
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return !finished.empty(); }, 5000));
    finished.clear();

    const std::string slow = peer.Url("/slow/3000");
    scene->loadFileOrURL(std::wstring(slow.begin(), slow.end()));
    ASSERT_TRUE(RunFramesUntil([&] { return !peer.RequestsUnder("/slow/").empty(); }, 5000));
    scene->loadFileOrURL(L"ms-appx-web:///Assets/Resources/testpage.html");
    ASSERT_TRUE(RunFramesUntil([&] { return finishedEndingWith("/testpage.html") > 0; }, 5000));
    RunFramesFor(500);
    EXPECT_FALSE(log.Contains("Navigation Failed")) << log.Dump();
    EXPECT_EQ(finishedEndingWith("/nointernet.html"), 0u);
}

TEST_F(SceneWebViewTest, TheBackgroundWithNoSessionOnlyShowsTheFrontEnd) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return onScreen(); }, 5000));
    scene->lastFrameSize = kite2d::Size(1280, 720);

    scene->applicationDidEnterBackground();
    EXPECT_TRUE(log.Contains("Application entered background"));
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains(kAlreadyShowing); }, 2000)) << log.Dump();
    EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    EXPECT_TRUE(onScreen());

    // The per-frame update keeps the size the web view was last shown at.
    const float height = scene->lastFrameSize.height;
    scene->applicationWillEnterForeground();
    EXPECT_EQ(scene->lastFrameSize.width, 0.0f);
    EXPECT_EQ(scene->lastFrameSize.height, height);
}

} // namespace
