#pragma once
// A web page inside the application window, with a script bridge both ways.
// The page is shown by the platform's web view laid over the engine's GL
// drawing, filling the window: the widget's own position and size play no
// part in where the page is.
//
// Page to application: a script message posted to
// `window.webkit.messageHandlers.vortelune` (its text body), or a navigation
// to the interface scheme (the whole URL, the page stays), reach the
// JavaScript callback, only from the main frame of a trusted page (see
// WebKitViewWrapper.h).
// Application to page: evaluateJS.
//
// Kite (main) thread only; callbacks run on it, inside the per-frame pump
// of the platform's event loop. A callback may remove and release the
// widget.

#include <functional>
#include <memory>
#include <string>

#include "kite/ui/Widget.h"

namespace kite2d {
class Data;
namespace experimental {
namespace ui {

class WebViewImpl;

class WebView : public kite2d::ui::Widget {
public:
    using ktWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;

    // A new autoreleased widget; the platform view is made by the first
    // operation that needs it. Null when init fails.
    static WebView* create();

    void setJavascriptInterfaceScheme(const std::string& scheme);
    // The bytes are copied.
    void loadData(const Data& data, const std::string& MIMEType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL = "");
    void loadURL(const std::string& url);
    // cleanCachedData: bypasses locally cached data; gives up after 60 s.
    void loadURL(const std::string& url, bool cleanCachedData);
    // Resolved through FileUtils::fullPathForFilename.
    void loadFile(const std::string& fileName);
    // Result and script errors are dropped.
    void evaluateJS(const std::string& js);
    // Calls the page's global function `function` with `text` as its one
    // argument, passed as a script value (any quotes, backslashes, line
    // breaks or "</script>" arrive intact); nothing when the page has no
    // such function.
    void callPageFunction(const std::string& function, const std::string& text);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounce);
    // True: keyboard input goes to the page (unless the window's
    // first-responder lock keeps it); false: back to the engine's window.
    void setFocus(bool focus);

    void setOnShouldStartLoading(const std::function<bool(WebView* sender, const std::string& url)>& callback);
    void setOnDidFinishLoading(const ktWebViewCallback& callback);
    void setOnDidFailLoading(const ktWebViewCallback& callback);
    void setOnJSCallback(const ktWebViewCallback& callback);
    std::function<bool(WebView* sender, const std::string& url)> getOnShouldStartLoading() const;
    ktWebViewCallback getOnDidFinishLoading() const;
    ktWebViewCallback getOnDidFailLoading() const;
    ktWebViewCallback getOnJSCallback() const;

    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Valid inside the JavaScript callback: the address of the document in
    // the view's main frame that sent the text, and whether the sender is
    // known to be that document (always: no frame reaches the callback);
    // the address last given to loadURL and the one that load committed at
    // after the server's redirects ("" until it did), so the application
    // can count that origin as the loaded address's own.
    struct JSCallbackSource {
        std::string pageURL;
        bool fromMainFrame = false;
        std::string loadedURL;
        std::string landedURL;
    };
    const JSCallbackSource& getJSCallbackSource() const { return _jsCallbackSource; }

    // Valid inside the did-fail-loading callback: why the main frame's load
    // failed. WebKit's error (domain, code, text); or the HTTP error status
    // of the page loadURL asked for (httpStatus set, no domain); or only a
    // text (a load WebKit refused without an error, a time-out).
    struct LoadFailure {
        std::string domain;
        int code = 0;
        std::string message;
        unsigned httpStatus = 0;
    };
    const LoadFailure& getLoadFailure() const { return _loadFailure; }

    // For tests and diagnostics: the platform half (never null after create).
    WebViewImpl* getImpl() const { return _impl.get(); }

protected:
    WebView();
    ~WebView() override;

    kite2d::ui::Widget* createCloneInstance() override;
    void copySpecialProperties(kite2d::ui::Widget* model) override;

private:
    friend class WebViewImpl;

    std::function<bool(WebView* sender, const std::string& url)> _onShouldStartLoading;
    ktWebViewCallback _onDidFinishLoading;
    ktWebViewCallback _onDidFailLoading;
    ktWebViewCallback _onJSCallback;
    JSCallbackSource _jsCallbackSource;
    LoadFailure _loadFailure;
    std::unique_ptr<WebViewImpl> _impl;
};

} // namespace ui
} // namespace experimental
} // namespace kite2d
