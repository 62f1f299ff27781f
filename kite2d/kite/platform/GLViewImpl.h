#pragma once
// kite2d::GLViewImpl: the desktop window view on GLFW 3.3. It makes the
// window and its OpenGL context, presents frames, switches between full
// screen and windowed, applies the swap interval and keeps the window size
// in step with the frame size.
//
// The client opens its window in one of three view modes:
//   "Maximised" (and anything unknown): createWithRect, resizable
//   "WindowedFullscreen": createWithRect, not resizable (undecorated)
//   "TrueFullscreen": createWithFullScreen
// Every mode makes a maximised window the size of the primary monitor's
// video mode, never one in GLFW's exclusive full-screen mode. On Linux the
// context is OpenGL 2.1 compatibility (Mesa answers with its compatibility
// profile), with the bit depths of GLView::getGLContextAttrs (the client
// asks for 8, 8, 8, 8, depth 24, stencil 8).
//
// Kite (main) thread only.

#include "kite/platform/GLFWViewImpl.h"

namespace kite2d {

class GLViewImpl : public GLFWViewImpl {
public:
    // Each returns an autoreleased view, or null when the window cannot be
    // made (the user is told why through the GL view alert). The rectangle's
    // size is not used: the window takes the primary monitor's size.
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* create(const std::string& viewName, bool resizable);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f,
                                      bool resizable = false);
    // Counts as full screen on the primary monitor (isFullscreen).
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    static GLViewImpl* createWithFullScreen(const std::string& viewName, const GLFWvidmode& videoMode,
                                            GLFWmonitor* monitor);

    explicit GLViewImpl(bool initglfw = true);
    // Clears the current view and terminates GLFW (which closes the window).
    ~GLViewImpl() override;

    // Nothing without a window. The first call of the process shows, hides
    // and shows the window before the swap.
    void swapBuffers() override;
    // glfwSwapInterval of the swap-interval flag; returns the flag.
    bool setSwapIntervalBody() override;

    // GLView's frame size, then the window resized to match.
    void setFrameSize(float width, float height) override;
    void setScissorInPoints(float x, float y, float width, float height) override;
    Rect getScissorRect() const override;

    void setFullscreen() override;
    void setFullscreen(int monitorIndex) override;
    void setFullscreen(const GLFWvidmode& videoMode, GLFWmonitor* monitor) override;
    void setWindowed(int width, int height) override;
    void updateFrameSize() override;

    // The GL_VERSION answer is 1.5 or newer; otherwise (a null answer too)
    // the user is told through the GL view alert and false is returned.
    static bool checkGLVersion(const unsigned char* version);

    void onGLFWframebuffersize(GLFWwindow* window, int width, int height) override;
    void onGLFWWindowFocusCallback(GLFWwindow* window, int focused) override;

protected:
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor, bool resizable);
    bool initWithFullScreen(const std::string& viewName);
    bool initWithFullscreen(const std::string& viewName, const GLFWvidmode& videoMode, GLFWmonitor* monitor);
    // Nothing to load: the GL entry points come from libGL.
    bool initGlew() { return true; }

private:
    static GLViewImpl* finishCreate(GLViewImpl* view, bool initialised);
};

} // namespace kite2d
