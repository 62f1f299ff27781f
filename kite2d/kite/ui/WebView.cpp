/*
 * Passes page operations on to a WebViewImpl and keeps the application's callbacks, which that
 * object reads back from the widget when the page reports something. Visibility has two halves,
 * the node's own flag and the platform view; setVisible, onEnter and onExit together keep the
 * platform view shown only while the widget is both visible and in the running scene.
 */
#include "kite/ui/WebView.h"

#include <new>

#include "kite/base/Data.h"
#include "kite/ui/WebViewImpl.h"

namespace kite2d {
namespace experimental {
namespace ui {

// The implementation stores this pointer and uses the callback members. _impl is declared last, so
// they exist before it is built and outlive it on destruction.
WebView::WebView() : _impl(new WebViewImpl(this)) {}

// Defined here because destroying the unique_ptr needs the complete WebViewImpl type.
WebView::~WebView() = default;

WebView* WebView::create() {
    auto* webView = new (std::nothrow) WebView();
    if (webView && webView->init()) {
        webView->autorelease();
        return webView;
    }
    delete webView;
    return nullptr;
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) { _impl->setJavascriptInterfaceScheme(scheme); }

void WebView::loadData(const Data& data, const std::string& MIMEType, const std::string& encoding,
                       const std::string& baseURL) {
    _impl->loadData(data, MIMEType, encoding, baseURL);
}

void WebView::loadHTMLString(const std::string& string, const std::string& baseURL) {
    _impl->loadHTMLString(string, baseURL);
}

void WebView::loadURL(const std::string& url) { loadURL(url, false); }

void WebView::loadURL(const std::string& url, bool cleanCachedData) { _impl->loadURL(url, cleanCachedData); }

void WebView::loadFile(const std::string& fileName) { _impl->loadFile(fileName); }

void WebView::evaluateJS(const std::string& js) {
    if (_impl)
        _impl->evaluateJS(js);
}

void WebView::callPageFunction(const std::string& function, const std::string& text) {
    if (_impl)
        _impl->callPageFunction(function, text);
}

void WebView::setScalesPageToFit(bool scalesPageToFit) { _impl->setScalesPageToFit(scalesPageToFit); }

void WebView::setBounces(bool bounce) { _impl->setBounces(bounce); }

// Has no effect until the platform view exists, so call it after a load.
void WebView::setFocus(bool focus) { _impl->setFocus(focus); }

// With no callback set, the implementation answers true and the load goes ahead.
void WebView::setOnShouldStartLoading(const std::function<bool(WebView*, const std::string&)>& callback) {
    _onShouldStartLoading = callback;
}
void WebView::setOnDidFinishLoading(const ktWebViewCallback& callback) { _onDidFinishLoading = callback; }
void WebView::setOnDidFailLoading(const ktWebViewCallback& callback) { _onDidFailLoading = callback; }
void WebView::setOnJSCallback(const ktWebViewCallback& callback) { _onJSCallback = callback; }

std::function<bool(WebView*, const std::string&)> WebView::getOnShouldStartLoading() const {
    return _onShouldStartLoading;
}
WebView::ktWebViewCallback WebView::getOnDidFinishLoading() const { return _onDidFinishLoading; }
WebView::ktWebViewCallback WebView::getOnDidFailLoading() const { return _onDidFailLoading; }
WebView::ktWebViewCallback WebView::getOnJSCallback() const { return _onJSCallback; }

void WebView::setVisible(bool visible) {
    Node::setVisible(visible);
    // Showing waits for the scene; hiding is always passed on.
    if (!visible || isRunning())
        _impl->setVisible(visible);
}

void WebView::onEnter() {
    Widget::onEnter();
    // Makes up for a setVisible(true) that came before the widget entered the scene.
    if (isVisible())
        _impl->setVisible(true);
}

void WebView::onExit() {
    Widget::onExit();
    // Hides only the platform view. The node's own flag is untouched, so onEnter can show the page
    // again.
    _impl->setVisible(false);
}

void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    // Passed on with each draw so the implementation can fit the page to the window's current
    // size.
    _impl->draw(renderer, transform, flags);
}

kite2d::ui::Widget* WebView::createCloneInstance() { return WebView::create(); }

void WebView::copySpecialProperties(kite2d::ui::Widget* model) {
    auto* webView = dynamic_cast<WebView*>(model);
    if (!webView)
        return;
    // Only the callbacks are copied, not the page or the interface scheme. Called from the clone,
    // they receive the clone as sender.
    _onShouldStartLoading = webView->_onShouldStartLoading;
    _onDidFinishLoading = webView->_onDidFinishLoading;
    _onDidFailLoading = webView->_onDidFailLoading;
    _onJSCallback = webView->_onJSCallback;
}

} // namespace ui
} // namespace experimental
} // namespace kite2d
