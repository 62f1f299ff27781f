#pragma once
// kite2d::GLFWViewImpl: the GLFW half of the desktop window view, between
// GLView and GLViewImpl. It owns the GLFW callback handlers (keys, characters,
// mouse buttons, moves and scroll, window position, size, iconify and focus),
// the GLFW-to-engine key table, the retina and zoom state, the monitor
// helpers and the cursor modes.
//
// Input road: GLFW calls the handlers inside pollEvents (glfwPollEvents).
// Keys become EventKeyboard (repeats make none), mouse buttons, moves and
// scroll become EventMouse, the left button also drives touch 0 through
// GLView's touch handling, and characters and editing keys go to the
// IMEDispatcher. Window changes become the custom events below.
//
// Exactly one view exists at a time: the constructor makes it the current
// view, the destructors clear it, and every GLFW callback reaches the
// current view through a static forwarder that does nothing while there is
// none.
//
// Kite (main) thread only: GLFW delivers every callback synchronously on it.

#include "kite/base/EventKeyboard.h"
#include "kite/platform/GLView.h"

#include <string>

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

namespace kite2d {

class NativeWindowWatch;

class GLFWViewImpl : public GLView {
public:
    // Custom events, dispatched with no user data.
    static const char* const EVENT_WINDOW_RESIZED; // "glview_window_resized"
    static const char* const EVENT_WINDOW_FOCUSED; // "glview_window_focused"
    static const char* const EVENT_WINDOW_UNFOCUSED; // "glview_window_unfocused"

    // With initglfw, installs the error forwarder and initialises GLFW
    // (errors glfwInit raises are not recorded: the view becomes current
    // only afterwards). Names the view "kite2d", refills the key table.
    explicit GLFWViewImpl(bool initglfw = true);
    // Clears the current view and terminates GLFW.
    ~GLFWViewImpl() override;

    // The view GLFW's callbacks go to, or null.
    static GLFWViewImpl* getCurrentView();

    // ---- life and loop

    // A window exists.
    bool isOpenGLReady() override;
    // Marks the window to close and forgets it (the Director lets go of the
    // view right after; the view keeps no reference of its own).
    void end() override;
    // True without a window.
    bool windowShouldClose() override;
    // The window's events; a window another X client destroyed is marked to
    // close, so the loop ends as after its close button.
    void pollEvents() override;
    void setIMEKeyboardState(bool /*open*/) override {}

    // ---- zoom, retina, cursor

    // Ignored within float epsilon of the current factor; else stored and
    // the window resized to match.
    void setFrameZoomFactor(float zoomFactor) override;
    float getFrameZoomFactor() const override { return _frameZoomFactor; }
    void enableRetina(bool enabled);
    bool isRetinaEnabled() const { return _isRetinaEnabled; }
    int getRetinaFactor() const override { return _retinaFactor; }
    bool isRetinaDisplay() const override { return _isInRetinaMonitor; }
    // The cursor mode with its raw-motion setting; an undefined mode
    // changes nothing. Nothing without a window.
    void setCursorVisible(MouseMode mode) override;

    // ---- viewport in framebuffer pixels (retina factor x zoom)

    void setViewPortInPoints(float x, float y, float width, float height) override;

    // ---- window and monitor

    // The X11 window id as a pointer-sized value; null without a window.
    void* getCocoaWindow() override;
    // The GLFW window (null after end); for the first-responder lock and the
    // keyboard clear of the windowing-library additions.
    GLFWwindow* getWindow() const { return _mainWindow; }
    // The refresh rate of the primary monitor's video mode when the window
    // was made; 60 when it reads 0 (as under Xvfb).
    float getMonitorFPS() const override { return _monitorFPS; }
    int getMonitorCount() const;
    // The video-mode size of the full-screen monitor, else of the window's
    // monitor; zero when there is neither.
    Size getMonitorSize() const;
    void bringToFront() override;
    void setClipboardString(const std::string& text) override;

    // The view counts as full screen on a monitor (set by the full-screen
    // creations and setFullscreen, cleared by setWindowed).
    virtual bool isFullscreen() const;
    virtual void setFullscreen() = 0;
    // The monitor at that index of glfwGetMonitors; nothing for a bad index.
    virtual void setFullscreen(int monitorIndex) = 0;
    virtual void setFullscreen(const GLFWvidmode& videoMode, GLFWmonitor* monitor) = 0;
    // Leaves full screen centred on that monitor at this size; when not full
    // screen only sets the frame size.
    virtual void setWindowed(int width, int height) = 0;
    // Resizes the window to the frame size x retina factor x zoom.
    virtual void updateFrameSize() = 0;
    // Switches between full screen and windowed (no caller registers it).
    static void toggleFullscreen(GLFWwindow* window);

    // Sets the window one pixel narrower and lower on every second call (a
    // workaround the original platform needs after a restore; not applied
    // on Linux, where the window keeps its size).
    void mojaveBugFix();
    int getMojaveCounter() const { return _mojaveCounter; }

    // The GLFW error text recorded so far (used in the failure message of a
    // window that cannot be made).
    const std::string& getGLFWError() const { return _glfwError; }
    // The last cursor position in frame points (origin top left).
    Vec2 getMousePosition() const { return Vec2(_mouseX, _mouseY); }

    // ---- GLFW handlers (public so that tests can drive them directly)

    virtual void onGLFWError(int errorID, const char* errorDesc);
    virtual void onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modify);
    virtual void onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y);
    virtual void onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y);
    virtual void onGLFWKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    // An engine key code: the keyboard event, then the text input's editing
    // keys (press and repeat).
    virtual void onEventKeyCallback(GLFWwindow* window, EventKeyboard::KeyCode keyCode, int scancode, int action,
                                    int mods);
    virtual void onGLFWCharCallback(GLFWwindow* window, unsigned int character);
    virtual void onGLFWWindowPosCallback(GLFWwindow* window, int x, int y);
    virtual void onGLFWframebuffersize(GLFWwindow* window, int width, int height) = 0;
    virtual void onGLFWWindowSizeFunCallback(GLFWwindow* window, int width, int height);
    virtual void onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified);
    virtual void onGLFWWindowFocusCallback(GLFWwindow* window, int focused);

    // The engine code of a GLFW key; a key outside the table is added with
    // KEY_NONE.
    static EventKeyboard::KeyCode keyCodeForGLFWKey(int glfwKey);

protected:
    // Installs the forwarders on the window: mouse button, cursor position,
    // scroll, character, key, window position, framebuffer size, window
    // size, iconify, focus.
    static void installCallbacks(GLFWwindow* window);
    // The cursor in view space: design points from the bottom left of the
    // viewport.
    Vec2 cursorInView() const;
    // Stores a GLFW cursor position (window pixels) as frame points.
    void storeMousePosition(double x, double y);
    static void dispatchCustomEvent(const char* eventName);

    int _mojaveCounter = 0;
    bool _captured = false; // the left button is down and drives touch 0
    bool _isInRetinaMonitor = false;
    bool _isRetinaEnabled = false;
    int _retinaFactor = 1;
    float _frameZoomFactor = 1.0f;
    GLFWwindow* _mainWindow = nullptr;
    // Owned; made with the window, deleted by the destructor.
    NativeWindowWatch* _windowWatch = nullptr;
    GLFWmonitor* _monitor = nullptr;
    std::string _glfwError;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    // No move event has given the position since the window appeared or
    // moved.
    bool _mousePositionStale = true;
    float _monitorFPS = 60.0f;

    static GLFWViewImpl* s_currentView;
};

} // namespace kite2d
