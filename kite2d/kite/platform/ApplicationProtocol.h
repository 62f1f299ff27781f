#pragma once
// kite2d::ApplicationProtocol: what the engine asks of the process's one
// application object (kite2d::Application implements it; the client's
// application delegate derives from that and fills in the launch and the
// background/foreground reactions).
//
// Kite (main) thread only.

#include "kite/base/SetIntervalReason.h"

#include <string>

namespace kite2d {

class ApplicationProtocol {
public:
    // The engine's platform numbers; getTargetPlatform answers OS_MAC, the
    // number the service knows this client by.
    enum class Platform : int {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // The engine's language numbers (getCurrentLanguage's table).
    enum class LanguageType : int {
        ENGLISH = 0,
        CHINESE = 1,
        FRENCH = 2,
        ITALIAN = 3,
        GERMAN = 4,
        SPANISH = 5,
        DUTCH = 6,
        RUSSIAN = 7,
        KOREAN = 8,
        JAPANESE = 9,
        HUNGARIAN = 10,
        PORTUGUESE = 11,
        ARABIC = 12,
        NORWEGIAN = 13,
        POLISH = 14,
        TURKISH = 15,
        UKRAINIAN = 16,
        ROMANIAN = 17,
        BULGARIAN = 18,
    };

    // Destroys the autorelease pool manager (the last engine object the
    // process drops).
    virtual ~ApplicationProtocol();

    // Sets up the window and the first scene; false aborts the start (run
    // returns 1).
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised / restored.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds per frame.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void setAnimationInterval(float interval, SetIntervalReason reason) = 0;

    // Sets the GL context attributes (GLView::setGLContextAttrs) before any
    // window exists.
    virtual void initGLContextAttrs() {}

    virtual LanguageType getCurrentLanguage() = 0;
    // A NUL-terminated language code ("en", "de", ...).
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    // Hands the address to the desktop's default handler; true when it was
    // handed over.
    virtual bool openURL(const std::string& url) = 0;

    // Hooks of the main scene: each new-frame notification of the stream,
    // the web view hidden for a game or shown again, and a hide it skipped.
    virtual void NewFrameAvailable(unsigned /*value*/) {}
    virtual void WebviewHidden() {}
    virtual void WebviewShowing() {}
    virtual void WebviewHideSkipped() {}
};

} // namespace kite2d
