#pragma once
// AppDelegate: the application object the engine's main loop calls. It
// opens the window in the stored view mode (the setting "viewMode"), starts
// the frame loop with the main scene and passes the window being minimised
// and restored on to the scene.
//
// main constructs one on the stack, runs kite2d::Application::getInstance()
// ->run() and returns its result; the destructor (after the loop) destroys
// the main scene. Kite (main) thread only.

#include "kite/platform/Application.h"

#include <string>

class VorteluneScene;

// The window view mode, stored as its text in the setting "viewMode".
enum VIEW_TYPE : int {
    VIEW_TYPE_UNKNOWN = 0, // any other text, or none: a resizable window
    VIEW_TYPE_MAXIMISED = 1, // "Maximised"
    VIEW_TYPE_WINDOWED_FULLSCREEN = 2, // "WindowedFullscreen"
    VIEW_TYPE_TRUE_FULLSCREEN = 3, // "TrueFullscreen"
};

// Exact, case-sensitive match of the three texts; anything else gives 0.
VIEW_TYPE getViewType(const std::string& text);
// The text of 1 to 3, "Unknown" for any other value.
const char* getViewTypeString(VIEW_TYPE type);

class AppDelegate : private kite2d::Application {
public:
    AppDelegate();
    // Destroys the main scene (VorteluneScene::DestroyVorteluneScene).
    ~AppDelegate() override;

    // Opens the window titled "Vortelune" unless the Director has a view,
    // sets 1/60 s per frame and runs the main scene. False (after a
    // CRITICAL line) when no window can be made: the loop then returns 1.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    // Restarts the Director's animation, then tells the scene.
    void applicationWillEnterForeground() override;
    // 8 bits of red, green, blue and alpha, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // Nothing on this platform.
    void NewFrameAvailable(unsigned frame) override;

    // The scene made at launch; null before applicationDidFinishLaunching,
    // and gone (not cleared) after the Director's reset.
    VorteluneScene* scene() const { return _scene; }

    // SIGTERM and SIGINT end the main loop as closing the window does
    // (checked by a kite-thread timer ten times a second). Call once, from
    // main, before run().
    static void EndOnTerminationSignals();

private:
    VorteluneScene* _scene = nullptr;
};
