// The web view on a real WebKitGTK 4.1 view over the engine's GLFW window,
// under the private Xvfb: pages from a temporary folder, loaded as files or
// served by python3's http.server on 127.0.0.1; what is on screen is read
// from the X server (xwininfo, ImageMagick's import), never from GL. Every
// wait is bounded.

#include "kite/base/AutoreleasePool.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/linux/WebKitViewWrapper.h"
#include "kite/ui/WebView.h"
#include "kite/ui/WebViewImpl.h"

#include "WindowSceneTestSupport.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kite2d::experimental::ui::WebView;

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// One field of xwininfo's report ("Map State", "Width", ...).
std::string xwininfoField(unsigned long window, const std::string& field) {
    const std::string report = run("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
    const auto at = report.find(field + ":");
    if (at == std::string::npos)
        return {};
    auto start = report.find_first_not_of(' ', at + field.size() + 1);
    return report.substr(start, report.find('\n', start) - start);
}

// The colour of one root-window pixel as "r,g,b" (0-255), via import.
std::string screenPixel(int x, int y) {
    std::string out = run("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 txt:- 2>/dev/null");
    const auto open = out.find('(', out.find('\n'));
    const auto close = out.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return out;
    std::string rgb = out.substr(open + 1, close - open - 1);
    std::string clean;
    for (char c : rgb)
        if (c != ' ')
            clean += c;
    return clean;
}

// python3 -m http.server on 127.0.0.1, an ephemeral port, serving `folder`.
class HttpServer {
public:
    bool start(const std::string& folder) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return false;
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            execl("/usr/bin/python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                  folder.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(pipeFds[1]);
        FILE* out = fdopen(pipeFds[0], "r");
        char line[512];
        // "Serving HTTP on 127.0.0.1 port N (...)"; bounded by the child
        // exiting (EOF) as well.
        if (out && fgets(line, sizeof line, out)) {
            const char* at = strstr(line, "port ");
            if (at)
                _port = atoi(at + 5);
        }
        _out = out;
        return _port > 0;
    }
    ~HttpServer() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        if (_out)
            fclose(_out);
    }
    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    pid_t _pid = -1;
    int _port = 0;
    FILE* _out = nullptr;
};

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A page that reports to the application through the message handler.
const char* const kBridgePage = R"(<!doctype html><html><head><style>
html, body { margin: 0; height: 100%; background: #ff0000; }</style><script>
function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }
function messageFromNative(t) { post('echo:' + t); }
function echoBack(t) { post('raw:' + t); }
window.addEventListener('message', function(e) { if (e.data === 'frame-loaded') post('frame loaded'); });
</script></head><body><a id="quit" href="vortelune://quitNow?x=1">quit</a>
<iframe id="other" src="about:blank"></iframe></body></html>)";

class WebViewWindowTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override {
        // No session bus here: GTK's settings and file system layers would
        // autolaunch one (dbus-launch, which signals this process when the
        // private X server goes). Memory settings and local files need none.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("GIO_USE_VFS", "local", 1);
        windowscene::WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        webView = WebView::create();
        ASSERT_NE(webView, nullptr);
        webView->retain();
        webView->setOnJSCallback([this](WebView*, const std::string& text) { received.push_back(text); });
        webView->setOnDidFinishLoading([this](WebView*, const std::string&) { ++finished; });
        webView->setOnDidFailLoading([this](WebView*, const std::string&) { ++failed; });
        scene->addChild(webView);
    }
    void TearDown() override {
        if (webView) {
            webView->removeFromParent();
            webView->release();
        }
        webView = nullptr;
        windowscene::WindowSceneTest::TearDown();
    }

    // Frames (with the web view's pump) until `done` or the time runs out.
    bool until(const std::function<bool()>& done, int milliseconds = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
            usleep(5000);
        }
        return done();
    }
    bool receivedText(const std::string& text) const {
        for (const auto& r : received)
            if (r == text)
                return true;
        return false;
    }
    unsigned long viewWindow() const { return webView->getImpl()->wrapper()->nativeWindow(); }
    // Frames for a while, for "nothing arrives" checks.
    void settle(int milliseconds) {
        until([] { return false; }, milliseconds);
    }

    vltest::TempDir folder;
    WebView* webView = nullptr;
    std::vector<std::string> received;
    int finished = 0;
    int failed = 0;
};

const std::string kPlatformEcho = "echo:{\"type\":\"setPlatform\",\"platformType\":\"OSX\"}";

TEST_F(WebViewWindowTest, PageFillsTheWindowAndFollowsTheScene) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return finished == 1 && receivedText(kPlatformEcho); }))
        << "finished " << finished << ", messages " << received.size();
    const unsigned long window = viewWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsViewable");
    // The window may have been resized by the screen: its own size counts.
    const kite2d::Size windowSize = director->getOpenGLView()->getFrameSize();
    const std::string width = std::to_string(static_cast<int>(windowSize.width));
    const std::string height = std::to_string(static_cast<int>(windowSize.height));
    EXPECT_EQ(xwininfoField(window, "Width"), width);
    EXPECT_EQ(xwininfoField(window, "Height"), height);
    settle(300);
    EXPECT_EQ(screenPixel(640, 360), "255,0,0") << "the page's red is not on screen";

    // A node move is not followed: the page stays over the whole window.
    webView->setPosition(kite2d::Vec2(300, 200));
    webView->setContentSize(kite2d::Size(100, 100));
    settle(200);
    EXPECT_EQ(xwininfoField(window, "Width"), width);
    EXPECT_EQ(xwininfoField(window, "Relative upper-left X"), "0");

    // Leaving the scene unmaps it; re-entering maps it again, not reloaded.
    webView->removeFromParent();
    settle(200);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsUnMapped");
    scene->addChild(webView);
    settle(200);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsViewable");
    EXPECT_EQ(finished, 1) << "re-entering reloaded the page";

    // Hidden while not in the scene: setVisible(true) only sets the flag.
    webView->removeFromParent();
    webView->setVisible(true);
    settle(100);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsUnMapped");
    webView->setVisible(false);
    scene->addChild(webView);
    settle(100);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsUnMapped") << "an invisible node's page was shown";
    webView->setVisible(true);
    settle(100);
    EXPECT_EQ(xwininfoField(window, "Map State"), "IsViewable");
}

TEST_F(WebViewWindowTest, SchemeLinksAndMessagesReachTheCallbackAndThePageStays) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    HttpServer server;
    ASSERT_TRUE(server.start(folder.Path()));
    webView->setJavascriptInterfaceScheme("vortelune");
    webView->loadURL(server.url("/page.html"));
    ASSERT_TRUE(until([&] { return receivedText(kPlatformEcho); })) << "no setPlatform echo";

    webView->evaluateJS("document.getElementById('quit').click()");
    ASSERT_TRUE(until([&] { return receivedText("vortelune://quitNow?x=1"); }));
    webView->evaluateJS("post('vortelune://quitNow?x=1 as body')");
    ASSERT_TRUE(until([&] { return receivedText("vortelune://quitNow?x=1 as body"); }));
    webView->evaluateJS("post('still:' + location.href)");
    ASSERT_TRUE(until([&] { return receivedText("still:" + server.url("/page.html")); })) << "the page navigated away";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0) << "a cancelled scheme navigation was reported as a failure";

    // A non-string body is dropped; the next string still arrives.
    const size_t before = received.size();
    webView->evaluateJS("post({a: 1}); post(7); post('after')");
    ASSERT_TRUE(until([&] { return receivedText("after"); }));
    EXPECT_EQ(received.size(), before + 1) << "a non-string body reached the callback";
}

TEST_F(WebViewWindowTest, TextsReachAPageFunctionIntact) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return receivedText(kPlatformEcho); }));
    const std::vector<std::string> texts = {"it's \"quoted\"",
                                            "back\\slash\\",
                                            "two\nlines\r\n",
                                            "</script><script>post('injected')</script>",
                                            "line\xE2\x80\xA8separator",
                                            "\xE2\x80\xA9 and \xF0\x9F\x8E\xAE"};
    for (const auto& text : texts) {
        webView->callPageFunction("echoBack", text);
        EXPECT_TRUE(until([&] { return receivedText("raw:" + text); }, 5000)) << "lost or changed: " << text;
    }
    EXPECT_FALSE(receivedText("injected"));
}

TEST_F(WebViewWindowTest, WithoutASchemeNothingIsCaught) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    webView->evaluateJS("document.getElementById('quit').click()");
    settle(1000);
    EXPECT_FALSE(receivedText("vortelune://quitNow?x=1"));
}

TEST_F(WebViewWindowTest, AnUntrustedPageOrFrameReachesNothing) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    HttpServer front, other;
    ASSERT_TRUE(front.start(folder.Path()));
    ASSERT_TRUE(other.start(folder.Path()));
    webView->setJavascriptInterfaceScheme("vortelune");
    // Trusted: the front end's origin. A page of the second port, reached
    // by navigation, posts and follows the scheme link: nothing arrives.
    webView->loadURL(front.url("/page.html"));
    ASSERT_TRUE(until([&] { return receivedText(kPlatformEcho); }));
    received.clear();
    webView->evaluateJS("location.href = '" + other.url("/page.html") + "'");
    ASSERT_TRUE(until([&] { return finished == 2; }));
    webView->evaluateJS("post('from other'); document.getElementById('quit').click()");
    settle(1000);
    EXPECT_TRUE(received.empty()) << "first: " << (received.empty() ? "" : received.front());

    // Back on the front end, an iframe of the second port posts, also
    // straight to the top window: nothing arrives, the top frame's posts do.
    writeFile(folder.Path() + "/frame.html",
              "<!doctype html><script>"
              "try { window.webkit.messageHandlers.vortelune.postMessage('frame direct'); } catch (e) {}"
              "parent.postMessage({ __vorteluneBridge: true, body: 'frame relayed' }, '*');"
              "parent.postMessage('frame-loaded', '*');"
              "</script>");
    webView->loadURL(front.url("/page.html"));
    ASSERT_TRUE(until([&] { return finished == 3 && receivedText(kPlatformEcho); }));
    webView->evaluateJS("document.getElementById('other').src = '" + other.url("/frame.html") + "'");
    // The top page reports the frame's last post itself, so the frame ran.
    ASSERT_TRUE(until([&] { return receivedText("frame loaded"); }));
    settle(300);
    EXPECT_FALSE(receivedText("frame direct"));
    EXPECT_FALSE(receivedText("frame relayed"));
}

// Interface-scheme navigations of the trusted page: the top frame's reach
// the callback; a sub-frame's, of the same origin or another port, are
// refused and logged, by link click and by location assignment alike.
TEST_F(WebViewWindowTest, OnlyTheTopFramesSchemeNavigationsReachTheCallback) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    // The frame reports to the top page only after trying, so "frame
    // loaded" arriving means its navigation was asked for already. "?nest"
    // holds a frame of its own origin that follows the link.
    writeFile(folder.Path() + "/frame.html",
              "<!doctype html><body><a id=\"l\" href=\"vortelune://fromFrame\">x</a><script>"
              "if (location.search === '?nest') {"
              "  var f = document.createElement('iframe'); f.src = 'frame.html?click'; document.body.appendChild(f);"
              "} else {"
              "  if (location.search === '?click') document.getElementById('l').click();"
              "  else location.href = 'vortelune://fromFrame';"
              "  top.postMessage('frame-loaded', '*');"
              "}</script></body>");
    HttpServer front, other;
    ASSERT_TRUE(front.start(folder.Path()));
    ASSERT_TRUE(other.start(folder.Path()));
    webView->setJavascriptInterfaceScheme("vortelune");
    enum Where { Top, SameOriginFrame, OtherPortFrame };
    struct Case {
        const char* name;
        Where where;
        const char* how; // "click", "assign" or (frames) "nest"
        bool reaches;
    };
    const Case cases[] = {
        {"top frame, link", Top, "click", true},
        {"top frame, location", Top, "assign", true},
        {"same-origin iframe, link", SameOriginFrame, "click", false},
        {"same-origin iframe, location", SameOriginFrame, "assign", false},
        {"other-port iframe, link", OtherPortFrame, "click", false},
        {"other-port iframe, location", OtherPortFrame, "assign", false},
        {"iframe inside an other-port iframe, link", OtherPortFrame, "nest", false},
    };
    const char* const refusal = "outside the web (an interface-scheme call?) was refused";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vltest::LogCapture logs(NONE);
        received.clear();
        const int loads = finished;
        webView->loadURL(front.url("/page.html"));
        ASSERT_TRUE(until([&] { return finished == loads + 1 && receivedText(kPlatformEcho); }));
        std::string expected;
        if (c.where == Top) {
            expected = "vortelune://quitNow?x=1";
            webView->evaluateJS(std::string(c.how) == "click" ? "document.getElementById('quit').click()"
                                                              : "location.href = 'vortelune://quitNow?x=1'");
        } else {
            expected = "vortelune://fromFrame";
            const HttpServer& host = c.where == SameOriginFrame ? front : other;
            webView->evaluateJS("document.getElementById('other').src = '" +
                                host.url(std::string("/frame.html?") + c.how) + "'");
            ASSERT_TRUE(until([&] { return receivedText("frame loaded"); })) << "the frame did not run";
        }
        if (c.reaches) {
            EXPECT_TRUE(until([&] { return receivedText(expected); }, 5000)) << "no callback for " << expected;
        } else {
            EXPECT_TRUE(until([&] { return logs.Contains(refusal); }, 5000)) << "no refusal logged:\n" << logs.Dump();
            settle(300);
            EXPECT_FALSE(receivedText(expected)) << "a sub-frame's navigation reached the callback";
        }
        EXPECT_EQ(logs.Contains(refusal), !c.reaches) << logs.Dump();
        webView->evaluateJS("post('still:' + location.href)");
        EXPECT_TRUE(until([&] { return receivedText("still:" + front.url("/page.html")); }, 5000))
            << "the page navigated away";
    }
    EXPECT_EQ(failed, 0);
}

TEST_F(WebViewWindowTest, RemovingTheWebViewFromItsOwnCallbackIsSafe) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    bool gone = false;
    webView->setOnJSCallback([this, &gone](WebView* sender, const std::string&) {
        sender->removeFromParent();
        sender->release();
        webView = nullptr;
        gone = true;
    });
    webView->evaluateJS("post('bye'); post('again')");
    ASSERT_TRUE(until([&] { return gone; }));
    settle(300);
}

TEST_F(WebViewWindowTest, FocusSendsTypingToThePage) {
    writeFile(folder.Path() + "/field.html",
              "<!doctype html><script>function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }"
              "</script><input id='f' autofocus>");
    webView->loadFile(folder.Path() + "/field.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    webView->setFocus(true);
    webView->evaluateJS("document.getElementById('f').focus()");
    settle(300);
    run("xdotool type --delay 20 abc");
    settle(500);
    webView->evaluateJS("post('value:' + document.getElementById('f').value)");
    ASSERT_TRUE(until([&] {
        for (const auto& r : received)
            if (r.rfind("value:", 0) == 0)
                return true;
        return false;
    }));
    EXPECT_TRUE(receivedText("value:abc")) << "last: " << received.back();
}

TEST_F(WebViewWindowTest, UnfocusedTheGameWindowGetsTheKeysUnderThePointer) {
    writeFile(folder.Path() + "/field.html",
              "<!doctype html><script>function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }"
              "</script><input id='f' autofocus>");
    webView->loadFile(folder.Path() + "/field.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    std::vector<int> keys;
    auto* listener = kite2d::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](kite2d::EventKeyboard::KeyCode code, kite2d::Event*) { keys.push_back(int(code)); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    auto fieldValue = [&]() {
        received.clear();
        webView->evaluateJS("post('value:' + document.getElementById('f').value)");
        until([&] { return !received.empty(); }, 5000);
        return received.empty() ? std::string("(no answer)") : received.back();
    };
    // The pointer stays over the page throughout.
    run("xdotool mousemove 640 360");
    webView->setFocus(true);
    webView->evaluateJS("document.getElementById('f').focus()");
    settle(300);
    run("xdotool type --delay 20 ab");
    settle(300);
    EXPECT_EQ(fieldValue(), "value:ab");
    EXPECT_TRUE(keys.empty()) << "the game got keys while the page had the focus";

    webView->setFocus(false);
    settle(200);
    run("xdotool type --delay 20 q");
    EXPECT_TRUE(until([&] { return !keys.empty(); }, 5000)) << "the game window got no key";
    EXPECT_EQ(fieldValue(), "value:ab") << "the unfocused page took the key";

    webView->setFocus(true);
    settle(200);
    const size_t gameKeys = keys.size();
    run("xdotool type --delay 20 c");
    settle(300);
    EXPECT_EQ(fieldValue(), "value:abc") << "the page did not get the focus back";
    EXPECT_EQ(keys.size(), gameKeys);
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(WebViewWindowTest, AWindowResizeIsFollowed) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
    const kite2d::Size before = view->getFrameSize();
    struct Restore {
        kite2d::GLViewImpl* view;
        kite2d::Size size;
        std::function<bool(const std::function<bool()>&, int)> wait;
        ~Restore() {
            glfwSetWindowSize(view->getWindow(), int(size.width), int(size.height));
            wait([&] { return view->getFrameSize().equals(size); }, 5000);
        }
    } restore{view, before, [this](const std::function<bool()>& done, int ms) { return until(done, ms); }};
    glfwSetWindowSize(view->getWindow(), 1000, 600);
    ASSERT_TRUE(until([&] { return view->getFrameSize().equals(kite2d::Size(1000, 600)); }, 5000))
        << view->getFrameSize().width << " x " << view->getFrameSize().height;
    const unsigned long window = viewWindow();
    EXPECT_TRUE(until([&] { return xwininfoField(window, "Width") == "1000"; }, 3000))
        << xwininfoField(window, "Width");
    EXPECT_EQ(xwininfoField(window, "Height"), "600");
    EXPECT_EQ(xwininfoField(window, "Relative upper-left X"), "0");
}

// Answers the file chooser as a user would. The chooser runs its own modal
// loop inside the frame's pump, so the answer comes from a GLib timeout that
// runs in that loop: it waits for the chooser's own window (a mapped
// GtkFileChooserDialog titled "Open") and gives it the keyboard; then, with
// a path, opens the location bar (ctrl+l), types the path and accepts it
// (Return), without one presses Escape. xdotool runs beside the loop, so
// the chooser takes the keys as they come, and each key waits for the
// chooser to show the last one's effect (the window active, the location
// bar focused, the path in it), asking again now and then. A chooser still
// up 15 s after it appeared is cancelled and the answer counts as lost.
class ChooserAnswer {
public:
    ChooserAnswer(std::string path, std::string marker) : _path(std::move(path)), _marker(std::move(marker)) {
        unlink(_marker.c_str());
        _source = g_timeout_add(100, &ChooserAnswer::tick, this);
    }
    ~ChooserAnswer() {
        if (_source != 0)
            g_source_remove(_source);
    }
    bool seen() const { return _phase != Phase::Waiting; }
    bool closed() const { return _closed; }
    bool lost() const { return _lost; }

private:
    enum class Phase { Waiting, Focusing, OpeningLocation, Typing, Closing };

    static GtkWidget* chooser() {
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w != nullptr && found == nullptr; w = w->next) {
            auto* widget = GTK_WIDGET(w->data);
            const char* title = gtk_window_get_title(GTK_WINDOW(widget));
            if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && title && std::string(title) == "Open" &&
                gtk_widget_get_mapped(widget) && gtk_widget_get_window(widget) &&
                gdk_window_is_viewable(gtk_widget_get_window(widget)))
                found = widget;
        }
        g_list_free(windows);
        return found;
    }
    // The chooser's focused text field (its location bar), or null.
    static GtkEntry* locationBar(GtkWidget* dialog) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
        return focus && GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
    }
    void send(const std::string& command, std::chrono::steady_clock::time_point now) {
        unlink(_marker.c_str());
        run("(" + command + "; touch '" + _marker + "') >/dev/null 2>&1 &");
        _sentAt = now;
    }
    bool sent() const { return access(_marker.c_str(), F_OK) == 0; }
    // What was sent has been typed, and (again) when nothing came of it
    // for a second.
    bool retry(std::chrono::steady_clock::time_point now) const {
        return sent() && now - _sentAt > std::chrono::seconds(1);
    }
    static gboolean tick(gpointer data) {
        auto* self = static_cast<ChooserAnswer*>(data);
        const auto now = std::chrono::steady_clock::now();
        GtkWidget* dialog = chooser();
        if (self->_phase == Phase::Waiting) {
            if (!dialog)
                return G_SOURCE_CONTINUE;
            self->_giveUp = now + std::chrono::seconds(15);
            self->_phase = Phase::Focusing;
        }
        if (!dialog) {
            self->_closed = true;
            self->_source = 0;
            return G_SOURCE_REMOVE;
        }
        if (now >= self->_giveUp) {
            self->_lost = true;
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return G_SOURCE_CONTINUE;
        }
        const std::string focus =
            "xdotool windowfocus " + std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(dialog)));
        switch (self->_phase) {
        case Phase::Focusing:
            if (!gtk_window_is_active(GTK_WINDOW(dialog))) {
                if (self->_sentAt == std::chrono::steady_clock::time_point() || self->retry(now))
                    self->send(focus, now);
            } else if (self->sent()) {
                self->send(self->_path.empty() ? "xdotool key Escape" : "xdotool key ctrl+l", now);
                self->_phase = self->_path.empty() ? Phase::Closing : Phase::OpeningLocation;
            }
            break;
        case Phase::OpeningLocation:
            if (locationBar(dialog) && self->sent()) {
                self->send("xdotool type --delay 30 '" + self->_path + "'", now);
                self->_phase = Phase::Typing;
            } else if (self->retry(now)) {
                self->send(focus + " key ctrl+l", now);
            }
            break;
        case Phase::Typing:
            if (self->sent() && now - self->_sentAt > std::chrono::milliseconds(300)) {
                GtkEntry* entry = locationBar(dialog);
                if (entry && self->_path == gtk_entry_get_text(entry)) {
                    self->send("xdotool key Return", now);
                    self->_phase = Phase::Closing;
                }
            }
            break;
        case Phase::Closing:
            if (self->retry(now) && now - self->_sentAt > std::chrono::seconds(3))
                self->send(focus + (self->_path.empty() ? " key Escape" : " key Return"), now);
            break;
        case Phase::Waiting: break;
        }
        return G_SOURCE_CONTINUE;
    }

    std::string _path;
    std::string _marker;
    Phase _phase = Phase::Waiting;
    guint _source = 0;
    bool _closed = false;
    bool _lost = false;
    std::chrono::steady_clock::time_point _sentAt, _giveUp;
};

TEST_F(WebViewWindowTest, TheFileChooserGivesOnePictureOrNothing) {
#ifdef __SANITIZE_ADDRESS__
    // While the chooser is up, JavaScriptCore frees its idle shared script
    // context through an inline libstdc++ function that resolves to this
    // binary's instrumented copy, whose type check cannot see the library's
    // types (a false "invalid vptr"); GTK's chooser also keeps blocks of its
    // own. Neither is ours: the normal pass runs this test.
    GTEST_SKIP() << "GTK's chooser under the sanitizers";
#endif
    const std::string picture = folder.Path() + "/picture.png";
    ASSERT_EQ(system(("convert -size 4x4 xc:red " + picture).c_str()), 0) << "ImageMagick made no picture";
    writeFile(folder.Path() + "/notes.txt", "not a picture");
    writeFile(folder.Path() + "/chooser.html",
              "<!doctype html><html><body style='margin:0'><script>"
              "function post(t) { window.webkit.messageHandlers.vortelune.postMessage(t); }"
              "function files() { var f = document.getElementById('f').files; var n = [];"
              "  for (var i = 0; i < f.length; ++i) n.push(f[i].name); return n.join(','); }"
              "</script><input id='f' type='file' multiple onchange=\"post('chose:' + files())\""
              " style='position:absolute; left:0; top:0; width:600px; height:300px'></body></html>");
    auto* view = static_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView());
    const std::string window = std::to_string(reinterpret_cast<unsigned long>(view->getCocoaWindow()));
    struct Case {
        const char* what;
        std::string path; // typed into the location bar; "" presses Escape
        std::string files; // what the page holds afterwards
    };
    const Case cases[] = {
        {"a picture", picture, "picture.png"}, {"a text file", folder.Path() + "/notes.txt", ""}, {"Escape", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page each time, so no state of an earlier choice is left.
        const int loads = finished;
        webView->loadFile(folder.Path() + "/chooser.html");
        ASSERT_TRUE(until([&] { return finished == loads + 1; }));
        settle(200);
        ChooserAnswer answer(c.path, folder.Path() + "/typed");
        // A click on the page's file input opens the chooser; one that WebKit
        // lets pass without a chooser (the page not yet laid out) is
        // repeated, a bounded number of times.
        for (int attempt = 0; attempt < 5 && !answer.seen(); ++attempt) {
            run("xdotool mousemove --window " + window + " 20 100 click 1");
            until([&] { return answer.seen(); }, 3000);
        }
        ASSERT_TRUE(answer.seen()) << "no chooser opened";
        ASSERT_TRUE(until([&] { return answer.closed(); }, 20000)) << "the chooser never closed";
        EXPECT_FALSE(answer.lost()) << "the chooser did not take the answer and was cancelled";
        received.clear();
        webView->evaluateJS("post('holds:' + files())");
        ASSERT_TRUE(until([&] { return !received.empty(); }, 10000));
        EXPECT_EQ(received.back(), "holds:" + c.files);
    }
}

TEST_F(WebViewWindowTest, ARightClickShowsNoMenu) {
    writeFile(folder.Path() + "/page.html", kBridgePage);
    webView->loadFile(folder.Path() + "/page.html");
    ASSERT_TRUE(until([&] { return finished == 1; }));
    settle(200);
    const std::string before = run("xdotool search --onlyvisible --name '' 2>/dev/null | sort");
    run("xdotool mousemove 640 300 click 3");
    settle(700);
    const std::string after = run("xdotool search --onlyvisible --name '' 2>/dev/null | sort");
    EXPECT_EQ(after, before) << "a new window (a menu) was mapped";
}

TEST_F(WebViewWindowTest, MainFrameLoadFailuresAreReportedOnce) {
    // A loopback port that was just free: connection refused.
    int port = 0;
    {
        HttpServer gone;
        ASSERT_TRUE(gone.start(folder.Path()));
        port = gone.port();
    }
    webView->loadURL("http://127.0.0.1:" + std::to_string(port) + "/nothing.html");
    ASSERT_TRUE(until([&] { return failed >= 1; }));
    settle(300);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(finished, 0);
}

// A loopback port that takes connections (the kernel's backlog) and never
// answers: a load from it hangs until someone gives up.
class SilentPort {
public:
    bool open() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        return bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd_, 8) == 0 &&
               getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
               (port_ = ntohs(address.sin_port)) != 0;
    }
    ~SilentPort() {
        if (fd_ >= 0)
            close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/slow.html"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(WebViewWindowTest, ACleanLoadGivesUpAfterItsTimeOutAndAPlainOneWaits) {
    SilentPort silent;
    ASSERT_TRUE(silent.open());
    kite2d::platform::WebKitViewWrapper::setCleanLoadTimeoutMs(400);

    webView->loadURL(silent.url(), false);
    settle(1500);
    EXPECT_EQ(failed, 0) << "a plain load has no time-out of its own";

    webView->loadURL(silent.url(), true);
    EXPECT_TRUE(until([&] { return failed >= 1; }, 10000)) << "the clean load never gave up";
    settle(600);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(finished, 0);

    // A newer load takes the limit away from the one it replaced.
    failed = 0;
    webView->loadURL(silent.url(), true);
    webView->loadURL(silent.url(), false);
    settle(1500);
    EXPECT_EQ(failed, 0);
    kite2d::platform::WebKitViewWrapper::setCleanLoadTimeoutMs(60000);
}

} // namespace
