#pragma once
// The web view's platform side on Linux: a GTK popup window holding a
// WebKitWebView, reparented into the engine's GLFW X11 window so it sits over
// the GL drawing. Stands in for the WebKit delegate object of the desktop
// build.
//
// Kite (main) thread only. WebKit's signals arrive while the GLib main
// context is pumped (pumpWebViewEvents, once per frame), so every callback
// runs on the kite thread, inside that pump; a callback may destroy the
// wrapper (its signal handlers touch nothing of it after calling back, and
// WebKit holds the view during its own signals).
//
// Trust: script messages and interface-scheme navigations reach onJsCallback
// only from the document in the view's main frame, and only while that
// document is of a trusted origin (the origin of the last address loaded
// through loadUrl, or the one that load committed at after the server's
// redirects; or of the base URL of loaded HTML; or a file: page loaded
// through loadFile); others are logged and dropped (scheme navigations
// cancelled, never navigating). Script messages come only from the top
// frame: the message handler lives in a script world of its own, reached
// through a top-frame relay. WebKitGTK's navigation decisions name no frame,
// so every document gets a policy (see the .cpp) under which no frame can
// load, embed or navigate to the scheme, nor navigate the top document:
// what reaches the decision was started by the top document. Responses the
// view cannot show are ignored and downloads cancelled, in every frame.
// Bodies and scheme URLs are not logged (they carry tokens).
//
// WebKit's site-data and cache folders of the program are made private
// (0700) before the first view exists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kite2d {
namespace platform {

class WebKitViewWrapper {
public:
    std::function<bool(const std::string& url)> shouldStartLoading;
    std::function<void(const std::string& url)> didFinishLoading;
    std::function<void(const std::string& url)> didFailLoading;
    std::function<void(const std::string& text)> onJsCallback;

    // Where the text handed to onJsCallback came from, valid while it runs:
    // the address of the document in the view's main frame, and whether the
    // sender is known to be that document (always: nothing else reaches the
    // callback).
    struct CallbackSource {
        std::string pageUrl;
        bool fromMainFrame = false;
    };
    CallbackSource callbackSource;

    // Why the load handed to didFailLoading failed, valid while it runs:
    // WebKit's error (its domain, code and text), an HTTP error status of
    // the page loadUrl asked for (httpStatus, no domain), or a text alone.
    struct LoadFailure {
        std::string domain;
        int code = 0;
        std::string message;
        unsigned httpStatus = 0;
    };
    LoadFailure loadFailure;

    WebKitViewWrapper();
    ~WebKitViewWrapper();
    WebKitViewWrapper(const WebKitViewWrapper&) = delete;
    WebKitViewWrapper& operator=(const WebKitViewWrapper&) = delete;

    // The X11 window the view lives in (the GLFW window's id); 0 keeps the
    // view a top-level window. Takes effect when the view is created.
    void setParentWindow(unsigned long xWindow) { _parentWindow = xWindow; }

    void setJavascriptInterfaceScheme(const std::string& scheme);
    const std::string& javascriptInterfaceScheme() const { return _scheme; }

    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // cleanCachedData: reload ignoring local cache (WebKit's memory and disk
    // caches are cleared first) with a 60 s time-out, after which the load is
    // stopped and reported as failed. Any later loadUrl replaces that limit.
    void loadUrl(const std::string& url, bool cleanCachedData);
    // The address last given to loadUrl, and the one its load committed at
    // after the server's redirects ("" until then, or when it failed). Any
    // later load of HTML or data clears both.
    const std::string& loadedUrl() const;
    const std::string& landedUrl() const;
    // The clean load's time-out for every view (tests shorten it).
    static void setCleanLoadTimeoutMs(unsigned milliseconds);
    // An absolute path.
    void loadFile(const std::string& path);
    // Result and errors are dropped.
    void evaluateJS(const std::string& js);
    // Calls the page function `function` with one text argument, passed as a
    // script value (never pasted into script text).
    void callPageFunction(const std::string& function, const std::string& argument);
    void setScalesPageToFit(bool) {}
    void setBounces(bool bounces) { _bounces = bounces; }
    // Moves the X keyboard focus into the view (when the GLFW window resigns,
    // see GLFWAdditions.h) or back to the parent window; while unfocused the
    // view takes no keys, also with the pointer over it.
    void setFocus(bool focus);
    void setVisible(bool visible);
    // In window pixels, top-left origin; set only when it differs.
    void setFrame(int x, int y, int width, int height);

    bool hasView() const { return _view != nullptr; }
    bool isShown() const;
    // The X11 window id of the GTK window (0 before the view exists).
    unsigned long nativeWindow() const;

    struct State;

private:
    bool setupWebView();
    void withholdKeys(bool withhold);

    std::unique_ptr<State> _state;
    void* _view = nullptr; // WebKitWebView*, owned by _state's GTK window
    std::string _scheme;
    unsigned long _parentWindow = 0;
    bool _bounces = false;
    int _frame[4] = {-1, -1, -1, -1};
};

// Pumps the GLib main context without blocking: at most maxIterations
// dispatches. Does nothing when called from inside a pump (nothing called
// from WebKit's signals may pump again). Kite thread.
void pumpWebViewEvents(int maxIterations = 64);

// GTK's own initialisation once per process; false when there is no display.
bool ensureGtkForWebView();

} // namespace platform
} // namespace kite2d
