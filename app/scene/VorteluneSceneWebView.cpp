// Showing the web front end, loading an address or a bundled page into it,
// and the failure page. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/TouchButtonManager.h"

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/WebView.h"

#include "client/native/NativeVN.h"
#include "client/settings/LocalSettings.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAClock.h"
#include "osa/OSAStrings.h"

#include <GLFW/glfw3.h>

#include <cwchar>
#include <mutex>

using kite2d::experimental::ui::WebView;

const wchar_t* const VorteluneScene::kDefaultStartAddress = L"https://play.vortelune.com/";
// The file name is also spelled out in isFailurePageAddress. Change both together, or a failed
// load of this page would no longer be recognised and would be tried again and again.
const wchar_t* const VorteluneScene::kNoInternetPage = L"ms-appx-web:///Assets/Resources/nointernet.html";

namespace {

const char* const kStartAddressKey = "startAddress";
// Names the timer so that showWebViewNow can cancel it when the view is shown before the delay is
// over.
const char* const kFirstShowKey = "VorteluneScene.firstShow";
constexpr float kFirstShowDelaySeconds = 1.0f;
const wchar_t* const kLocalPagePrefix = L"ms-appx-web:///";
const wchar_t* const kLocalResourcesPrefix = L"ms-appx-web:///Assets/Resources/";

std::mutex g_overrideLock;
std::wstring g_startAddressOverride; // under g_overrideLock

// The failure page's own load failed: showing it again would fail again.
bool isFailurePageAddress(const std::string& address) {
    const std::string page = "/nointernet.html";
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return address.compare(0, 5, "file:") == 0 && path.size() >= page.size() &&
           path.compare(path.size() - page.size(), page.size(), page) == 0;
}

// The reason for the failure line: "HTTP status 503", or WebKit's
// "<domain> <code>: <text>", or the text alone.
std::string describeLoadFailure(const WebView::LoadFailure& failure) {
    // A non-zero HTTP status wins over the other fields. Otherwise domain "D", code 7 and message
    // "m" give "D 7: m", and an empty message gives "D 7".
    if (failure.httpStatus != 0)
        return "HTTP status " + std::to_string(failure.httpStatus);
    std::string reason;
    if (!failure.domain.empty())
        reason = failure.domain + " " + std::to_string(failure.code) + (failure.message.empty() ? "" : ": ");
    reason += failure.message;
    return reason.empty() ? std::string("no reason given") : reason;
}

} // namespace

// An empty address removes the override. A page already loaded stays as it is, since
// showWebViewNow asks for the address only when it creates the view.
void VorteluneScene::setStartAddressOverride(const std::wstring& address) {
    std::lock_guard<std::mutex> hold(g_overrideLock);
    g_startAddressOverride = address;
}

// The override comes first, then the stored address, then the default. storedStartAddress returns
// empty for a value it refuses, so a bad stored address also ends at the default.
std::wstring VorteluneScene::getStartAddress() {
    {
        std::lock_guard<std::mutex> hold(g_overrideLock);
        if (!g_startAddressOverride.empty())
            return g_startAddressOverride;
    }
    const std::wstring stored = storedStartAddress();
    return stored.empty() ? kDefaultStartAddress : stored;
}

// Queues the work as a kite task and returns, so the front end may not be up yet when the caller
// goes on. The time is taken here so that the logged duration includes the wait in the queue.
void VorteluneScene::showWebView() {
    const uint32_t calledAt = OSA_ReadAccurateMillisecondTimer();
    SendControllerConfig();
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, calledAt] {
        // These steps use only the director and its view, not the scene, so they may come before
        // the life check: the cursor and keyboard are restored even if the scene has gone.
        kite2d::Director* director = kite2d::Director::getInstance();
        auto* view = director ? dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView()) : nullptr;
        if (view != nullptr) {
            view->setCursorVisible(kite2d::MouseMode::NORMAL);
            if (GLFWwindow* window = view->getWindow()) {
                vlglfwUnlockFirstResponder(window);
                vlglfwClearKeyboard(window);
            }
        }
        // The task can outlive the scene, so no member may be touched above this test.
        if (!isStillTheScene(alive))
            return;
        showWebViewNow(calledAt);
    });
}

// Creates the view on the first call and leaves its showing to a timer; later calls put the
// existing view back at once, with its page still loaded.
void VorteluneScene::showWebViewNow(uint32_t calledAt) {
    // The focus mode tells whether the front end is already up, so a repeated request only sets up
    // the controller again and skips the muting, the timer and the shown message.
    if (focusMode == FOCUS_MODE_UI) {
        QVLogLine(WARNING, "Show web view: Request to show a web view we're already showing. Ignored.");
        initController();
        return;
    }
    {
        // The read lock keeps the session in place between the null test and the call.
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr)
            nativeSession->mute();
    }
    // Set before the timer is scheduled, because firstShowOfWebView gives up in any other mode.
    focusMode = FOCUS_MODE_UI;

    kite2d::Director* director = kite2d::Director::getInstance();
    if (webView == nullptr) {
        const std::wstring address = getStartAddress();
        QVLogLine(IMPORTANT, "Showing web view : '%s'", QVLogRedactURL(toString(address)).c_str());
        kite2d::Size visible, frame, pixels;
        kite2d::Vec2 origin;
        if (director != nullptr) {
            visible = director->getVisibleSize();
            origin = director->getVisibleOrigin();
            if (kite2d::GLView* glView = director->getOpenGLView()) {
                frame = glView->getFrameSize();
                auto* glfwView = dynamic_cast<kite2d::GLFWViewImpl*>(glView);
                if (glfwView != nullptr && glfwView->getWindow() != nullptr) {
                    int w = 0, h = 0;
                    glfwGetFramebufferSize(glfwView->getWindow(), &w, &h);
                    pixels = kite2d::Size(static_cast<float>(w), static_cast<float>(h));
                }
            }
        }
        QVLogLine(IMPORTANT, "Web view dimensions: visible: %fx%f, GLViewSize: %fx%f, window Pixel: %fx%f",
                  visible.width, visible.height, frame.width, frame.height, pixels.width, pixels.height);

        webView = WebView::create();
        if (webView == nullptr) {
            QVLogLine(ERROR, "Show web view: the web view could not be created.");
        } else {
            // The view gets no parent until it is first shown, so the scene holds a reference of
            // its own in the meantime.
            webView->retain();
            webView->setName("WebView");
            webView->setJavascriptInterfaceScheme("vortelune");
            // Both callbacks are set before loadFileOrURL, so an early message or failure from the
            // page is not missed.
            webView->setOnJSCallback(&VorteluneScene::webviewCallback);
            webView->setOnDidFailLoading(&VorteluneScene::navigationFailedCallback);
            loadFileOrURL(address);
            // The middle of the visible area: origin (0, 0) and size 1280x720 give (640, 360).
            webView->setPosition(origin + kite2d::Vec2(visible.width / 2, visible.height / 2));
            webView->setContentSize(visible);
            webView->setVisible(false);
            webView->setBounces(false);

            // The page gets a second to lay itself out before it is shown.
            const std::weak_ptr<void> alive = lifeToken();
            kite2d::Scheduler* scheduler = director ? director->getScheduler() : nullptr;
            if (scheduler != nullptr)
                scheduler->schedule([this, alive](float) { firstShowOfWebView(alive); }, this, 0.0f, 0,
                                    kFirstShowDelaySeconds, false, kFirstShowKey);
        }
    } else if (!webView->isVisible() || webView->getParent() == nullptr) {
        // A second show can come within the first-show delay. The timer is cancelled first, or it
        // would add the view as a child again after this branch has done so.
        if (kite2d::Scheduler* scheduler = director ? director->getScheduler() : nullptr)
            scheduler->unschedule(kFirstShowKey, this);
        addChild(webView, SCREEN_LAYER_WEBVIEW, "");
        webView->setName("UIWebView");
        webView->setVisible(true);
        GrabGamepad();
        webView->setFocus(true);
    }

    if (touchButtons != nullptr)
        touchButtons->Hide(TOUCH_BUTTON_TYPE_ALL);

    if (kite2d::Application* application = kite2d::Application::getInstance())
        application->WebviewShowing();
    SendWebviewShown();
    QVLogLine(VERY_IMPORTANT, "Show webview duration: %dms",
              static_cast<int>(OSA_ReadAccurateMillisecondTimer() - calledAt));
}

// The life check has to stay first in the condition: the || stops there, so webView and focusMode
// are not read from a scene that has gone.
void VorteluneScene::firstShowOfWebView(const std::weak_ptr<void>& alive) {
    // Neither once the scene is gone nor once a game has taken the input
    // in the meantime (its start hid the front end).
    if (!isStillTheScene(alive) || webView == nullptr || focusMode != FOCUS_MODE_UI)
        return;
    GrabGamepad();
    addChild(webView, SCREEN_LAYER_WEBVIEW, "");
    webView->setName("UIWebView");
    webView->setVisible(true);
}

void VorteluneScene::loadFileOrURL(const std::wstring& address) {
    if (webView == nullptr)
        return;
    if (WstringBeginsWith(address, kLocalPagePrefix)) {
        const size_t skip = WstringBeginsWith(address, kLocalResourcesPrefix) ? std::wcslen(kLocalResourcesPrefix)
                                                                              : std::wcslen(kLocalPagePrefix);
        webView->loadFile(toString(address.substr(skip)));
    } else {
        webView->loadURL(toString(address), false);
    }
}

// The view passes no scene, so the current one is looked up. Without a sender the reason is empty,
// and navigationFailed logs "no reason given" for it.
void VorteluneScene::navigationFailedCallback(WebView* sender, const std::string& address) {
    VorteluneScene* scene = getVorteluneScene();
    if (scene == nullptr)
        return;
    const std::wstring wide = toWstring(address);
    scene->navigationFailed(wide.c_str(), sender != nullptr ? describeLoadFailure(sender->getLoadFailure()) : "");
}

// A null address counts as empty. The text is copied and logged right away, and the queued task
// below does not use it, so the caller's pointer need only last for this call.
void VorteluneScene::navigationFailed(const wchar_t* address, const std::string& reason) {
    const std::string narrow = toString(address ? std::wstring(address) : std::wstring());
    QVLogLine(ERROR, "Navigation Failed: '%s' (%s)", QVLogRedactURL(narrow).c_str(),
              reason.empty() ? "no reason given" : reason.c_str());
    if (isFailurePageAddress(narrow)) {
        QVLogLine(ERROR, "The failure page itself did not load; it is not loaded again.");
        return;
    }
    const std::weak_ptr<void> alive = lifeToken();
    // The failure page is loaded from a queued task, not from inside the view's own failure
    // callback, and only if the scene is still there by then.
    PerformFunctionInKiteThread([this, alive] {
        if (isStillTheScene(alive))
            loadFileOrURL(kNoInternetPage);
    });
}
