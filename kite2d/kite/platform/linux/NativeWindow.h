#pragma once
// The native window under a GLFW window, in place of the Cocoa window: the
// X11 window id (XID), carried as a pointer-sized value, so the web view can
// be placed inside it (XReparentWindow). Kite (main) thread.

struct GLFWwindow;
struct _XDisplay;

namespace kite2d {

// Null for a null window or when GLFW runs on no X11 display.
void* nativeWindowHandle(GLFWwindow* window);

// Tells when another X client destroys the window under a GLFW window
// ("xdotool windowclose", a window manager's kill of the window) instead of
// asking it to close. GLFW drops the DestroyNotify it receives, so the watch
// selects the window's structure events on an X connection of its own.
//
// Once the window is known destroyed, the X errors about it and its GL
// drawable (the frames and the teardown still name them) are expected and
// ignored; every other error goes to the handler installed before. One
// watch at a time (the engine has one window); keep it until GLFW has let
// go of the window (glfwTerminate). Kite (main) thread.
class NativeWindowWatch {
public:
    // Watches the window's X window; watches nothing when there is none or
    // no connection could be opened.
    explicit NativeWindowWatch(GLFWwindow* window);
    ~NativeWindowWatch();
    NativeWindowWatch(const NativeWindowWatch&) = delete;
    NativeWindowWatch& operator=(const NativeWindowWatch&) = delete;

    // True once the X server has reported the window destroyed. Reads what
    // the server has sent so far and never blocks.
    bool destroyed();

    // An error on `display` about `resource` that the window's destruction
    // explains.
    bool explainsError(_XDisplay* display, unsigned long resource);

private:
    _XDisplay* _display = nullptr; // the watch's own connection
    _XDisplay* _windowDisplay = nullptr; // GLFW's
    unsigned long _window = 0;
    unsigned long _glDrawable = 0;
    bool _destroyed = false;
};

// The process's X error handlers: a lost X connection (the server went away
// or closed it) logs "Lost the connection to the X display <name>" and exits
// with status 1 at once, as no window, GL context or web view can be torn
// down without the server; other errors pass the window watch (above) to the
// handler installed before. Replaces the handlers of GLFW's or GDK's; call
// again after initialising a library that installs its own (GTK).
void installXErrorHandlers();

} // namespace kite2d
