#include "app/scene/AppDelegate.h"

#include "app/scene/VorteluneScene.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/GLViewImpl.h"

#include "client/settings/LocalSettings.h"
#include "log/QVLog.h"

#include <GLFW/glfw3.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kViewModeKey = "viewMode";
const char* const kWindowTitle = "Vortelune";
const char* const kEndSignalsKey = "AppDelegate.endOnSignal";
constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 320.0f;
constexpr float kSecondsPerFrame = 1.0f / 60.0f;

volatile std::sig_atomic_t g_endRequested = 0;
bool g_endOnSignals = false;

void requestEnd(int) { g_endRequested = 1; }

// Why no window could be made, when the reason is the display: DISPLAY is
// unset, or names an X server the windowing library cannot open (it then
// fails to initialise). Empty when the display is fine and something else
// failed.
std::string missingDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return "DISPLAY is not set";
    if (glfwInit() == GLFW_TRUE) {
        glfwTerminate();
        return std::string();
    }
    const char* description = nullptr;
    glfwGetError(&description);
    std::string reason = std::string("DISPLAY '") + display + "' cannot be reached";
    if (description != nullptr && description[0] != '\0')
        reason += std::string(" (") + description + ")";
    return reason;
}

} // namespace

VIEW_TYPE getViewType(const std::string& text) {
    if (text == "Maximised")
        return VIEW_TYPE_MAXIMISED;
    if (text == "WindowedFullscreen")
        return VIEW_TYPE_WINDOWED_FULLSCREEN;
    if (text == "TrueFullscreen")
        return VIEW_TYPE_TRUE_FULLSCREEN;
    return VIEW_TYPE_UNKNOWN;
}

const char* getViewTypeString(VIEW_TYPE type) {
    switch (type) {
    case VIEW_TYPE_MAXIMISED: return "Maximised";
    case VIEW_TYPE_WINDOWED_FULLSCREEN: return "WindowedFullscreen";
    case VIEW_TYPE_TRUE_FULLSCREEN: return "TrueFullscreen";
    default: return "Unknown";
    }
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() { VorteluneScene::DestroyVorteluneScene(); }

void AppDelegate::initGLContextAttrs() {
    kite2d::GLContextAttrs attributes{8, 8, 8, 8, 24, 8};
    kite2d::GLView::setGLContextAttrs(attributes);
}

bool AppDelegate::applicationDidFinishLaunching() {
    kite2d::Director* director = kite2d::Director::getInstance();
    if (director == nullptr)
        return false;
    if (director->getOpenGLView() == nullptr) {
        std::unique_ptr<LocalSettings> settings(LocalSettings::create());
        const std::string stored = settings->readSetting(kViewModeKey, SETTING_UNENCRYPTED);
        const VIEW_TYPE mode = getViewType(stored);
        const kite2d::Rect design(0, 0, kDesignWidth, kDesignHeight);
        kite2d::GLViewImpl* view = nullptr;
        switch (mode) {
        case VIEW_TYPE_WINDOWED_FULLSCREEN:
            view = kite2d::GLViewImpl::createWithRect(kWindowTitle, design, 1.0f, false);
            break;
        case VIEW_TYPE_TRUE_FULLSCREEN: view = kite2d::GLViewImpl::createWithFullScreen(kWindowTitle); break;
        default: view = kite2d::GLViewImpl::createWithRect(kWindowTitle, design, 1.0f, true); break;
        }
        if (view == nullptr) {
            const std::string noDisplay = missingDisplayReason();
            if (!noDisplay.empty())
                QVLogLine(CRITICAL,
                          "No X display: %s. Run the program in an X session, or with scripts/run.sh, which "
                          "starts a private X server (Xvfb) when there is no display.",
                          noDisplay.c_str());
            QVLogLine(CRITICAL, "Could not create graphics view. Please check logs.");
            return false;
        }
        QVLogLine(IMPORTANT, "View mode: %s", getViewTypeString(mode));
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(kSecondsPerFrame);

    _scene = VorteluneScene::createScene();
    if (_scene == nullptr) {
        QVLogLine(CRITICAL, "Could not create the main scene.");
        return false;
    }
    director->runWithScene(_scene);
    // The Director's reset lets go of the running scene and then purges the
    // font and frame caches: the scene must be gone by then, or its labels
    // give their atlases back to a cache that has already dropped them (and
    // the atlases are never freed). The listener goes with the reset; it
    // holds nothing of this object, which may be deleted first.
    director->getEventDispatcher()->addCustomEventListener(
        kite2d::Director::EVENT_RESET, [](kite2d::EventCustom*) { VorteluneScene::DestroyVorteluneScene(); });

    if (g_endOnSignals && director->getScheduler() != nullptr)
        director->getScheduler()->schedule(
            [](float) {
                if (g_endRequested != 0) {
                    g_endRequested = 0;
                    QVLogLine(IMPORTANT, "Termination signal: ending the application.");
                    if (kite2d::Director* current = kite2d::Director::getInstance())
                        current->end();
                }
            },
            this, 0.1f, false, kEndSignalsKey);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The scene itself, not _scene: the Director's reset may have destroyed it.
    if (VorteluneScene* scene = VorteluneScene::getVorteluneScene())
        scene->applicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    if (kite2d::Director* director = kite2d::Director::getInstance())
        director->startAnimation();
    if (VorteluneScene* scene = VorteluneScene::getVorteluneScene())
        scene->applicationWillEnterForeground();
}

void AppDelegate::NewFrameAvailable(unsigned /*frame*/) {}

void AppDelegate::EndOnTerminationSignals() {
    g_endOnSignals = true;
    struct sigaction action {};
    action.sa_handler = &requestEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
