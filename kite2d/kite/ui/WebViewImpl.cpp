#include "kite/ui/WebViewImpl.h"

#include <cstdint>

#include "kite/base/Data.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/platform/linux/WebKitViewWrapper.h"
#include "kite/ui/WebView.h"

namespace kite2d {
namespace experimental {
namespace ui {

namespace {

GLView* currentView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// Bound on dispatches per frame, so a busy page cannot hold the frame.
constexpr int kPumpIterationsPerFrame = 64;
const char* const kPumpKey = "WebViewImpl.pump";

} // namespace

WebViewImpl::WebViewImpl(WebView* webView) : _wrapper(new platform::WebKitViewWrapper), _webView(webView) {
    _wrapper->shouldStartLoading = [this](const std::string& url) {
        return _webView->_onShouldStartLoading ? _webView->_onShouldStartLoading(_webView, url) : true;
    };
    // Copies of the callbacks are called, so a callback that replaces itself
    // or releases the widget does not destroy the function while it runs.
    _wrapper->didFinishLoading = [this](const std::string& url) {
        auto callback = _webView->_onDidFinishLoading;
        if (callback)
            callback(_webView, url);
    };
    _wrapper->didFailLoading = [this](const std::string& url) {
        const auto& failure = _wrapper->loadFailure;
        _webView->_loadFailure = {failure.domain, failure.code, failure.message, failure.httpStatus};
        auto callback = _webView->_onDidFailLoading;
        if (callback)
            callback(_webView, url);
    };
    _wrapper->onJsCallback = [this](const std::string& text) {
        _webView->_jsCallbackSource = {_wrapper->callbackSource.pageUrl, _wrapper->callbackSource.fromMainFrame,
                                       _wrapper->loadedUrl(), _wrapper->landedUrl()};
        auto callback = _webView->_onJSCallback;
        if (callback)
            callback(_webView, text);
    };
    // WebKit's signals arrive through GLib's main context: pumped once per
    // frame, also while the widget is hidden or off the scene, so loads and
    // scripts keep going.
    if (Director* director = Director::getInstance()) {
        if (Scheduler* scheduler = director->getScheduler())
            scheduler->schedule([](float) { platform::pumpWebViewEvents(kPumpIterationsPerFrame); }, this, 0.0f, false,
                                kPumpKey);
    }
}

WebViewImpl::~WebViewImpl() {
    if (Director* director = Director::getInstance()) {
        if (Scheduler* scheduler = director->getScheduler())
            scheduler->unschedule(kPumpKey, this);
    }
}

void WebViewImpl::ensureParent() {
    if (_wrapper->hasView())
        return;
    if (GLView* view = currentView())
        _wrapper->setParentWindow(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow())));
}

void WebViewImpl::setJavascriptInterfaceScheme(const std::string& scheme) {
    _wrapper->setJavascriptInterfaceScheme(scheme);
}

void WebViewImpl::loadData(const Data& data, const std::string& MIMEType, const std::string& encoding,
                           const std::string& baseURL) {
    ensureParent();
    std::string bytes(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    _wrapper->loadData(bytes, MIMEType, encoding, baseURL);
    placeOverWindow();
}

void WebViewImpl::loadHTMLString(const std::string& string, const std::string& baseURL) {
    ensureParent();
    _wrapper->loadHTMLString(string, baseURL);
    placeOverWindow();
}

void WebViewImpl::loadURL(const std::string& url, bool cleanCachedData) {
    ensureParent();
    _wrapper->loadUrl(url, cleanCachedData);
    placeOverWindow();
}

void WebViewImpl::loadFile(const std::string& fileName) {
    ensureParent();
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files ? files->fullPathForFilename(fileName) : fileName;
    _wrapper->loadFile(path);
    placeOverWindow();
}

void WebViewImpl::evaluateJS(const std::string& js) {
    ensureParent();
    _wrapper->evaluateJS(js);
}

void WebViewImpl::callPageFunction(const std::string& function, const std::string& text) {
    ensureParent();
    _wrapper->callPageFunction(function, text);
}

void WebViewImpl::setScalesPageToFit(bool scalesPageToFit) { _wrapper->setScalesPageToFit(scalesPageToFit); }

void WebViewImpl::setBounces(bool bounces) { _wrapper->setBounces(bounces); }

void WebViewImpl::setFocus(bool focus) {
    if (!_wrapper->hasView())
        return;
    auto* view = dynamic_cast<GLFWViewImpl*>(currentView());
    GLFWwindow* window = view ? view->getWindow() : nullptr;
    if (focus) {
        // The game window keeps the keyboard while its first-responder lock
        // is set.
        if (window && vlglfwMoveKeyboardFocus(window, _wrapper->nativeWindow()) != GLFW_TRUE)
            return;
        _wrapper->setFocus(true);
    } else {
        _wrapper->setFocus(false);
    }
}

void WebViewImpl::setVisible(bool visible) { _wrapper->setVisible(visible); }

void WebViewImpl::placeOverWindow() {
    GLView* view = currentView();
    if (!view)
        return;
    // The window's own pixel size, so the page follows a resize of the
    // window; the widget's position and size are not used.
    const Size size = view->getFrameSize();
    _wrapper->setFrame(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
}

void WebViewImpl::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {
    // Every frame rather than only on a transform change: a window resize
    // need not dirty the node's transform, and equal frames are skipped.
    ensureParent();
    placeOverWindow();
}

} // namespace ui
} // namespace experimental
} // namespace kite2d
