// The front end in the main scene: its delayed first show, a second show,
// the failure page and cancelled loads, who may command (the front end's
// own document, never a frame of another site), what is saved and where
// WebKit keeps its data, on a real WebKitGTK view over the engine's window
// under the private Xvfb; pages are the bundled ones or served by python
// HTTP peers on loopback. What is on screen is read from the X server.

#include "SceneTestSupport.h"

#include "kite/platform/GLViewImpl.h"
#include "kite/ui/WebView.h"

#include "support/http/TestServers.h"
#include "support/xserver/XdoTool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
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

// Every way the start page can fail to load gives way to the failure page,
// and the line names the real reason, the address without its query and
// fragment (tokens stay out of the log).
TEST_F(SceneWebViewTest, EveryFailedLoadOfTheStartPageShowsTheFailurePageWithItsReason) {
    const int closedPort = vltest::FreeLoopbackPort();
    ASSERT_GT(closedPort, 0);
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort) + "/front-end.html";
    VorteluneScene::setStartAddressOverride(std::wstring(closed.begin(), closed.end()) + L"?token=secret#frag");
    vltest::PythonHttpPeer peer;
    ASSERT_TRUE(peer.Start());
    ASSERT_NO_FATAL_FAILURE(start());

    struct Case {
        std::string address; // loaded as the start page, with "?token=secret#frag"
        std::string reason; // the reason in the line
        std::string shown = ""; // the address in the line, when not the one loaded
    };
    const Case cases[] = {
        // The first show's own load of the start address.
        {closed, "g-io-error-quark 39: Could not connect to 127.0.0.1: Connection refused"},
        // Ports WebKit refuses give no error of WebKit's own.
        {"http://127.0.0.1:1/", "WebKit refused the address and showed an empty page (a port or address it blocks)"},
        {"http://127.0.0.1:6000/x",
         "WebKit refused the address and showed an empty page (a port or address it blocks)"},
        {peer.Url("/status/503"), "HTTP status 503"},
        {peer.Url("/status/404"), "HTTP status 404"},
        // After a redirect, the page that answered is named.
        {peer.Url("/redirect?to=%2Fstatus%2F500"), "HTTP status 500", peer.Url("/status/500")},
        {peer.Url("/file/2000"), "the answer is of type application/octet-stream, which the view cannot show"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        log.Clear();
        const size_t shown = finishedEndingWith("/nointernet.html");
        if (!first) {
            const std::string address =
                c.address + (c.address.find('?') == std::string::npos ? "?" : "&") + "token=secret#frag";
            scene->loadFileOrURL(std::wstring(address.begin(), address.end()));
        }
        first = false;
        ASSERT_TRUE(RunFramesUntil([&] { return finishedEndingWith("/nointernet.html") == shown + 1; }, 10000))
            << log.Dump();
        const std::string shownAddress = c.shown.empty() ? c.address.substr(0, c.address.find('?')) : c.shown;
        EXPECT_TRUE(log.Contains("Navigation Failed: '" + shownAddress + "' (" + c.reason + ")")) << log.Dump();
        EXPECT_TRUE(screenShows(kFailurePageColour, 5000)) << "screen centre: " << ScreenPixel(640, 360);
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    RunFramesFor(300);
    EXPECT_EQ(finished.size(), std::size(cases)) << "loads finished: " << finished.size();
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
        scene->navigationFailed(wide.c_str(), "a reason");
        EXPECT_TRUE(
            log.Contains("Navigation Failed: '" + c.failed.substr(0, c.failed.find_first_of("?#")) + "' (a reason)"))
            << log.Dump();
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

// The front end on one loopback peer (the start address's origin) holding a
// frame of another site (the second peer, named "localhost"), which the
// front end's own page and the frames try to command with the probe
// vortelune://logMessage?message=probe-<n>: its line "UI : probe-<n>" is
// logged only if the command ran.
class SceneFramesTest : public SceneWebViewTest {
protected:
    void SetUp() override {
        SceneWebViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(front.Start("", "", frontPages.Path()));
        ASSERT_TRUE(other.Start("", "", otherPages.Path()));
        page("front.html", "");
        const std::string address = front.Url("/pages/front.html");
        VorteluneScene::setStartAddressOverride(std::wstring(address.begin(), address.end()));
    }
    void TearDown() override {
        SceneWebViewTest::TearDown();
        front.Stop();
        other.Stop();
    }

    static std::string probe(const std::string& name) { return "vortelune://logMessage?level=4&message=probe-" + name; }
    // An address of the other site.
    std::string otherUrl(const std::string& path) const {
        return "http://localhost:" + std::to_string(other.Port()) + path;
    }
    // A page of the front end's origin: posts what the page and its frames
    // ask for, and reports a frame's "clicked" as a command of its own.
    void page(const std::string& name, const std::string& body) {
        std::ofstream(frontPages.Path() + "/" + name)
            << "<!doctype html><html><head><style>html, body { margin: 0; height: 100%; background: #0b6e4f; }"
               " iframe, .cover { position: fixed; left: 0; top: 0; width: 100%; height: 100%; border: 0; }"
               "</style><script>"
               "function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }"
               "window.addEventListener('message', function(e) {"
               "  if (e.data === 'clicked') post('vortelune://logMessage?level=4&message=clicked'); });"
               "</script></head><body>"
            << body << "</body></html>";
    }
    // Loads a page of the front end as the application does and waits for it.
    void load(const std::string& address) {
        const size_t before = finished.size();
        scene->loadFileOrURL(std::wstring(address.begin(), address.end()));
        ASSERT_TRUE(RunFramesUntil([&] { return finished.size() > before; }, 10000)) << log.Dump();
    }
    // A user's click in the middle of the window, on whatever the page shows
    // there; the page reports it as "UI : clicked".
    void click() {
        ASSERT_TRUE(RunFramesUntil([&] { return onScreen(); }, 5000)) << "the web view never came on screen";
        RunFramesFor(300);
        auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
        const auto window = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow()));
        std::string why;
        ASSERT_TRUE(vltest::XdoClick(window, 640, 360, 1, &why)) << why;
        ASSERT_TRUE(RunFramesUntil([&] { return log.Contains("UI : clicked"); }, 5000))
            << "the click reached no page:\n"
            << log.Dump();
    }

    vltest::TempDir frontPages{"vl-front-pages"};
    vltest::TempDir otherPages{"vl-other-pages"};
    vltest::PythonHttpPeer front;
    vltest::PythonHttpPeer other;
};

// Only the front end's own document commands: its posts, links and script
// navigations (also a link to "_top" the user clicks) run; a frame of
// another site, sandboxed or not, commands by no route: object, embed, an
// object through a redirect, an iframe in its first markup, a link to
// "_top" or top.location after the user's click in it.
TEST_F(SceneFramesTest, OnlyTheFrontEndsOwnDocumentCommandsNoFrameByAnyRoute) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return finished.size() == 1; }, 10000)) << log.Dump();
    const std::string server =
        "vortelune://server=127.0.0.1&port=" + std::to_string(vltest::FreeLoopbackPort()) + "&sessionId=s1&userId=u1";
    struct Case {
        const char* name;
        std::string frame; // the other site's frame page; "" for none
        bool sandboxed; // the front end holds it with sandbox=""
        std::string frontBody; // more of the front end's own page
        std::string script; // run in the front end's page once loaded
        bool click; // the user clicks in the middle of the window
        bool runs;
    };
    auto p = [](const char* n) { return probe(n); };
    const Case cases[] = {
        {"object", "<object data='" + p("object") + "'></object>", false, "", "", false, false},
        {"embed", "<embed src='" + p("embed") + "'>", false, "", "", false, false},
        {"object via redirect",
         "<object data='/redirect?to=" + vltest::UrlEscape(p("object-via-redirect")) + "'></object>", false, "", "",
         false, false},
        {"static iframe", "<iframe src='" + p("static-iframe") + "'></iframe>", false, "", "", false, false},
        // No script runs in it; a session request among its objects.
        {"sandboxed frame",
         "<object data='" + p("sandboxed-frame") + "'></object><embed src='" + p("sandboxed-frame") +
             "'><iframe src='" + p("sandboxed-frame") + "'></iframe><object data='" + server + "'></object>",
         true, "", "", false, false},
        {"link to the top, clicked",
         "<a class='cover' href='" + p("top-link") +
             "' target='_top' onclick=\"parent.postMessage('clicked', '*')\">"
             "x</a>",
         false, "", "", true, false},
        {"top.location in a click handler",
         "<div class='cover' onclick=\"parent.postMessage('clicked', '*'); top.location = '" + p("top-location") +
             "';\">x</div>",
         false, "", "", true, false},
        {"the front end's post", "", false, "", "post('" + p("post") + "')", false, true},
        {"the front end's link", "", false, "",
         "var a = document.createElement('a'); a.href = '" + p("link") + "'; document.body.appendChild(a); a.click();",
         false, true},
        {"the front end's location", "", false, "", "location.href = '" + p("location") + "'", false, true},
        {"the front end's link to the top, clicked", "", false,
         "<a class='cover' href='" + p("own-top-link") + "' target='_top' onclick=\"post('" +
             "vortelune://logMessage?level=4&message=clicked')\">x</a>",
         "", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string number = std::to_string(n++);
        std::string body = c.frontBody;
        if (!c.frame.empty()) {
            // The mark is asked for once the frame's parser has passed the rest.
            std::ofstream(otherPages.Path() + "/frame" + number + ".html")
                << "<!doctype html><html><head><style>body { margin: 0; } .cover { position: fixed; left: 0;"
                   " top: 0; width: 100%; height: 100%; }</style></head><body>"
                << c.frame << "<img src='/mark/" << number << "'></body></html>";
            body += std::string("<iframe") + (c.sandboxed ? " sandbox=''" : "") + " src='" +
                    otherUrl("/pages/frame" + number + ".html") + "'></iframe>";
        }
        page("front" + number + ".html", body);
        log.Clear();
        ASSERT_NO_FATAL_FAILURE(load(front.Url("/pages/front" + number + ".html")));
        if (!c.frame.empty()) {
            ASSERT_TRUE(RunFramesUntil([&] { return !other.RequestsUnder("/mark/" + number).empty(); }, 10000))
                << "the frame was not parsed";
        }
        if (c.click) {
            ASSERT_NO_FATAL_FAILURE(click());
        }
        if (!c.script.empty())
            scene->webView->evaluateJS(c.script);
        const std::string ran = "UI : probe-";
        if (c.runs) {
            EXPECT_TRUE(RunFramesUntil([&] { return log.Contains(ran); }, 5000)) << log.Dump();
        } else {
            RunFramesFor(1000);
            EXPECT_FALSE(log.Contains(ran)) << log.Dump();
            EXPECT_FALSE(log.Contains("Callback: 'vortelune://server")) << log.Dump();
            EXPECT_EQ(scene->nativeSession, nullptr);
        }
        // Whatever ran or was refused, the front end's page is still there.
        EXPECT_EQ(finishedEndingWith("/front" + number + ".html"), 1u);
        EXPECT_EQ(scene->state, VorteluneScene::NOT_RUNNING);
    }
}

// The start address answers with a redirect to another origin (the other
// peer's port): the page it lands on commands. A page the front end
// navigates to itself gains nothing, also when the front end's server
// redirects it there.
TEST_F(SceneFramesTest, TheOriginTheStartAddressRedirectsToCommandsNotOneThePageNavigatesTo) {
    page("landing.html", "");
    std::ofstream(otherPages.Path() + "/landing.html")
        << "<!doctype html><html><body style='margin: 0; height: 100%; background: #0b6e4f'><script>"
           "function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }</script></body></html>";
    const std::string landing = other.Url("/pages/landing.html");
    const std::string viaFront = front.Url("/redirect?to=" + vltest::UrlEscape(landing));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return finished.size() == 1; }, 10000)) << log.Dump();

    struct Case {
        const char* name;
        std::string startAddress; // the application loads it as the start address; "" keeps the page
        std::string pageGoesTo; // the page then navigates itself there; "" stays
        bool commands;
    };
    const Case cases[] = {
        {"the front end's own page", front.Url("/pages/front.html"), "", true},
        {"the front end follows a redirect of its server", "", viaFront, false},
        {"the front end goes to the other origin", front.Url("/pages/front.html"), landing, false},
        {"the start address redirects", viaFront, "", true},
        // Every origin but the start address's and its landing's still counts for nothing.
        {"the landing page goes to a third origin", "",
         "http://localhost:" + std::to_string(front.Port()) + "/pages/front.html", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string number = std::to_string(n++);
        if (!c.startAddress.empty()) {
            VorteluneScene::setStartAddressOverride(std::wstring(c.startAddress.begin(), c.startAddress.end()));
            ASSERT_NO_FATAL_FAILURE(load(c.startAddress));
        }
        if (!c.pageGoesTo.empty()) {
            const size_t before = finished.size();
            scene->webView->evaluateJS("location.href = '" + c.pageGoesTo + "'");
            ASSERT_TRUE(RunFramesUntil([&] { return finished.size() > before; }, 10000)) << log.Dump();
        }
        log.Clear();
        // A post, a link and a script navigation, in that order.
        scene->webView->evaluateJS("post('" + probe(number + "-post") +
                                   "');"
                                   "var a = document.createElement('a'); a.href = '" +
                                   probe(number + "-link") +
                                   "'; document.body.appendChild(a); a.click();"
                                   "setTimeout(function() { location.href = '" +
                                   probe(number + "-location") + "'; }, 50);");
        if (c.commands) {
            EXPECT_TRUE(RunFramesUntil([&] { return log.Contains("UI : probe-" + number + "-location"); }, 5000))
                << log.Dump();
            EXPECT_TRUE(log.Contains("UI : probe-" + number + "-post")) << log.Dump();
            EXPECT_TRUE(log.Contains("UI : probe-" + number + "-link")) << log.Dump();
        } else {
            EXPECT_TRUE(RunFramesUntil([&] { return log.Count("from an untrusted page was dropped") >= 3; }, 5000))
                << log.Dump();
            RunFramesFor(300);
            EXPECT_FALSE(log.Contains("UI : probe-")) << log.Dump();
        }
    }
}

// The names of the files under `folder`, at any depth.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// Nothing a page or a frame answers is saved: answers the server marks as
// attachments and types the view cannot show are ignored (the page stays),
// a page's download link saves nothing. WebKit would save them in the
// home folder.
TEST_F(SceneFramesTest, NoAnswerOfAPageOrFrameIsSaved) {
    vltest::LogCapture webViewLog(NONE); // the web view's own lines
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return finished.size() == 1; }, 10000)) << log.Dump();
    page("downloads.html", "<a id='save' download href='/attachment/bashrc'>save</a>"
                           "<iframe src='" +
                               otherUrl("/attachment/frame-dl.sh") +
                               "'></iframe>"
                               "<iframe src='" +
                               otherUrl("/file/3000") + "'></iframe>");
    ASSERT_NO_FATAL_FAILURE(load(front.Url("/pages/downloads.html")));
    scene->webView->evaluateJS("document.getElementById('save').click();"
                               "setTimeout(function() { location.href = '/attachment/main-dl.sh'; }, 200);");
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            return !other.RequestsUnder("/attachment/frame-dl.sh").empty() && !other.RequestsUnder("/file/").empty() &&
                   !front.RequestsUnder("/attachment/main-dl.sh").empty();
        },
        10000))
        << "the pages did not ask for their files";
    RunFramesFor(1500);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    for (const std::string& name : filesUnder(home))
        for (const char* saved : {"frame-dl.sh", "bashrc", "main-dl.sh", "3000"})
            EXPECT_NE(name.find(saved), 0u) << "saved in the home folder: " << name;
    EXPECT_TRUE(webViewLog.Contains("WebView: a response the view cannot show (an attachment) was ignored"))
        << webViewLog.Dump();
    // The page is still the one that asked.
    scene->webView->evaluateJS("post('vortelune://logMessage?level=4&message=still-' + location.pathname)");
    EXPECT_TRUE(RunFramesUntil([&] { return log.Contains("UI : still-/pages/downloads.html"); }, 5000)) << log.Dump();
    EXPECT_FALSE(log.Contains("Navigation Failed")) << log.Dump();
}

// WebKit's site data and cache folders of the program are this user's
// alone (0700) before the page stores anything, also where an earlier run
// left them readable to everyone; what WebKit writes lies inside them.
TEST_F(SceneFramesTest, WebKitsFoldersArePrivate) {
    // The usual mask, under which WebKit's own folders are open to all.
    struct UsualMask {
        mode_t before = umask(022);
        ~UsualMask() { umask(before); }
    } usualMask;
    // WebKit names them after the program, as GTK does: this binary.
    const std::string program = program_invocation_short_name;
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/" + program;
    const std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/" + program;
    std::filesystem::create_directories(data);
    ASSERT_EQ(chmod(data.c_str(), 0755), 0);
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);

    page("stores.html", "<script>localStorage.setItem('k', 'v');"
                        "var r = indexedDB.open('db'); r.onsuccess = function() {"
                        "  post('vortelune://logMessage?level=4&message=stored'); };</script>");
    const std::string address = front.Url("/pages/stores.html");
    VorteluneScene::setStartAddressOverride(std::wstring(address.begin(), address.end()));
    vltest::LogCapture webViewLog(NONE);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains("UI : stored"); }, 10000)) << webViewLog.Dump();
    RunFramesFor(500);
    for (const std::string& folder : {data, cache}) {
        struct stat st;
        ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder << " has mode " << std::oct << (st.st_mode & 0777);
    }
    const std::vector<std::string> written = filesUnder(data);
    EXPECT_NE(std::find(written.begin(), written.end(), "localstorage"), written.end())
        << "WebKit kept the page's storage elsewhere";
}
