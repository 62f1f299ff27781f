#pragma once
// kite2d::Application: the process's one application object and the owner of
// the main loop. The client's application delegate derives from it, builds
// the window in applicationDidFinishLaunching and runs the first scene; the
// process entry constructs the delegate, calls getInstance()->run() and
// returns run's result as its exit status.
//
// run drives the Director one frame at a time, polls the window and the game
// controllers after every frame, and sleeps out the rest of the animation
// interval only while the web front end is on screen. While the web view is
// hidden (a game is streaming) the loop never sleeps: the main scene paces
// its frames itself through the Director's scene hooks.
//
// Kite (main) thread only; nothing is locked.

#include "kite/platform/ApplicationProtocol.h"

#include <cstdint>
#include <string>

namespace kite2d {

class Application : public ApplicationProtocol {
public:
    // Becomes the instance (a second construction replaces the first).
    Application();
    // Stops being the instance.
    ~Application() override;

    // The instance; null before construction and after destruction.
    static Application* getInstance();
    static Application* sharedApplication();

    // The main loop until the window is to close; see the class comment.
    // 1 when applicationDidFinishLaunching fails (nothing else happens then),
    // else 0 once the Director has been ended and purged.
    int run();

    // Stores seconds x 1000, truncated toward zero, as the loop's interval in
    // milliseconds (1/60 s gives 16). 0 or less: the loop never sleeps.
    void setAnimationInterval(float interval) override;
    // The reason makes no difference here.
    void setAnimationInterval(float interval, SetIntervalReason reason) override;
    int64_t getAnimationIntervalMilliseconds() const { return _animationInterval; }

    // From the user's message locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):
    // the table's number for its language, 0 (English) for any other.
    LanguageType getCurrentLanguage() override;
    // The locale's two-letter language code in a static buffer that every
    // call overwrites; "en" for the C locale or none; empty for a language
    // whose code has three letters (it does not fit).
    const char* getCurrentLanguageCode() override;
    // OS_MAC (2).
    Platform getTargetPlatform() override;
    // The client version the build was made with (VL_APP_VERSION).
    std::string getVersion() override;
    // Starts xdg-open with the address (as its own argument, no shell) and
    // does not wait for it. Only web and mail addresses (http, https,
    // mailto) are handed over: the address can come from the web page, and
    // xdg-open would also open local files and launch desktop entries. False
    // for a refused address or when xdg-open cannot be started.
    bool openURL(const std::string& url) override;

    // Stores the path with a "/" appended when it lacks one (empty gives
    // "/") and puts it first among FileUtils' search paths.
    void setResourceRootPath(const std::string& rootResDir);
    const std::string& getResourceRootPath() const { return _resourceRootPath; }
    // Stores the name with every backslash turned into "/".
    void setStartupScriptFilename(const std::string& startupScriptFile);
    const std::string& getStartupScriptFilename() const { return _startupScriptFilename; }

    // The main scene hid the web view to show a game (the loop stops
    // sleeping) / brought it back (the loop paces again from the next pass).
    void WebviewHidden() override;
    void WebviewShowing() override;
    bool isWebviewHidden() const { return _webviewHidden; }

protected:
    static Application* sm_pSharedApplication;

private:
    int64_t _animationInterval = 16; // milliseconds per frame
    std::string _resourceRootPath;
    std::string _startupScriptFilename;
    bool _webviewHidden = false;
};

} // namespace kite2d
