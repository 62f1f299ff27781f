/*
 * Runs the application from launch to shutdown: it calls the launch hooks, then drives the
 * Director frame by frame until the window closes or the Director is gone, and finally purges what
 * is left. Clock, sleep and joystick polling come from ApplicationLoopServices. The setters store
 * values, some of which steer the pacing of the loop, and the last constructed instance is
 * reachable through one static pointer.
 */
#include "kite/platform/Application.h"

#include "kite/base/Director.h"
#include "kite/platform/ApplicationLoopServices.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLView.h"
#include "kite/platform/linux/ApplicationVersion.h"
#include "kite/platform/linux/DesktopURLOpener.h"

#include <algorithm>

namespace kite2d {

Application* Application::sm_pSharedApplication = nullptr;

Application::Application() { sm_pSharedApplication = this; }

Application::~Application() {
    // A newer instance may have taken over the pointer; destroying an older one must not clear it.
    if (sm_pSharedApplication == this)
        sm_pSharedApplication = nullptr;
}

Application* Application::getInstance() { return sm_pSharedApplication; }

Application* Application::sharedApplication() { return sm_pSharedApplication; }

// Returns 1 when launching fails, otherwise 0. The view is looked up only after the launch hook,
// which is the last chance to create it.
int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching())
        return 1;

    Director* director = Director::getInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    if (view == nullptr)
        return 0; // launched without a window: nothing to run
    // Outlives whatever the frames do to the Director (its purge drops its
    // own reference).
    view->retain();

    while (!view->windowShouldClose()) {
        ApplicationLoopServices& loop = applicationLoopServices();
        const int64_t start = loop.nowMilliseconds();
        // Fetched again on each turn, because the previous frame may have destroyed the Director
        // and left the old pointer dangling.
        director = Director::getInstance();
        if (director == nullptr)
            break; // purged by a frame (Director::end)
        director->mainLoop();
        view->pollEvents();
        loop.pollJoysticks();
        if (!_webviewHidden) {
            // The frame and both polls count; a late frame carries no debt
            // into the next one.
            const int64_t elapsed = loop.nowMilliseconds() - start;
            // With an interval of 16 ms, a turn that took 5 ms sleeps 11000 microseconds and one
            // that took 20 ms does not sleep.
            if (elapsed < _animationInterval)
                loop.sleepMicroseconds((_animationInterval - elapsed) * 1000);
        }
    }

    if (view->isOpenGLReady()) {
        director = Director::getInstance();
        if (director != nullptr) {
            director->end();
            director->mainLoop(); // the purge: ends the view, destroys the Director
        }
    }
    // Balances the retain() before the loop. It may drop the last reference, so the view must not
    // be touched afterwards.
    view->release();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    // Seconds become whole milliseconds, cut off rather than rounded: 1 / 60 is stored as 16.
    _animationInterval = static_cast<int64_t>(interval * 1000.0f);
}

void Application::setAnimationInterval(float interval, SetIntervalReason /*reason*/) { setAnimationInterval(interval); }

ApplicationProtocol::Platform Application::getTargetPlatform() { return Platform::OS_MAC; }

std::string Application::getVersion() { return applicationVersion(); }

bool Application::openURL(const std::string& url) { return openURLWithDesktop(url); }

void Application::setResourceRootPath(const std::string& rootResDir) {
    _resourceRootPath = rootResDir;
    // "res" becomes "res/", and an empty path becomes "/"; the empty test must come first, as
    // back() on an empty string is undefined.
    if (_resourceRootPath.empty() || _resourceRootPath.back() != '/')
        _resourceRootPath += '/';
    FileUtils* fileUtils = FileUtils::getInstance();
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    // The list is a local copy, so the new front entry takes effect only through setSearchPaths().
    searchPaths.insert(searchPaths.begin(), _resourceRootPath);
    fileUtils->setSearchPaths(searchPaths);
}

void Application::setStartupScriptFilename(const std::string& startupScriptFile) {
    _startupScriptFilename = startupScriptFile;
    std::replace(_startupScriptFilename.begin(), _startupScriptFilename.end(), '\\', '/');
}

// While this is set, run() skips its frame sleep.
void Application::WebviewHidden() { _webviewHidden = true; }

void Application::WebviewShowing() { _webviewHidden = false; }

} // namespace kite2d
