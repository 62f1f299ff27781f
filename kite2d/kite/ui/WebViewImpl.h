#pragma once
// The web view widget's engine-side platform half: forwards the widget's
// operations to the platform wrapper (kite/platform/linux/WebKitViewWrapper.h)
// and the wrapper's events to the widget's callbacks. Registered with the
// IME dispatcher for its whole life but never attaches to text input.
// Kite thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "kite/base/IMEDelegate.h"
#include "kite/math/Mat4.h"

namespace kite2d {
class Data;
class Renderer;
namespace platform {
class WebKitViewWrapper;
}
namespace experimental {
namespace ui {

class WebView;

class WebViewImpl : public kite2d::IMEDelegate {
public:
    explicit WebViewImpl(WebView* webView);
    ~WebViewImpl() override;

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void setVisible(bool visible);

    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const Data& data, const std::string& MIMEType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL);
    void loadURL(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& fileName);
    void evaluateJS(const std::string& js);
    void callPageFunction(const std::string& function, const std::string& text);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounces);
    void setFocus(bool focus);

    // Places the platform view over the whole window (window pixels, top-left
    // origin); a frame equal to the current one is not set again.
    void placeOverWindow();

    platform::WebKitViewWrapper* wrapper() const { return _wrapper.get(); }

private:
    void ensureParent();

    std::unique_ptr<platform::WebKitViewWrapper> _wrapper;
    WebView* _webView; // not owned: the widget owns this
};

} // namespace ui
} // namespace experimental
} // namespace kite2d
