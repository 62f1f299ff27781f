#include "kite/platform/linux/NativeWindow.h"

#include "log/QVLog.h"

#define GLFW_INCLUDE_NONE // no GL here
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace kite2d {

namespace {

NativeWindowWatch* g_watch = nullptr;
XErrorHandler g_previousErrorHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    if (g_watch != nullptr && g_watch->explainsError(display, error->resourceid))
        return 0;
    return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

// Xlib gives up the connection after this returns, and any later call on it
// fails again, so nothing is torn down: say why and end.
int onLostXConnection(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : "";
    if (QVLogIsWorthLogging(CRITICAL)) {
        QVLogLine(CRITICAL, "Lost the connection to the X display %s (the X server ended or closed it); ending", name);
        QVLog::Flush();
    } else {
        std::fprintf(stderr, "Lost the connection to the X display %s (the X server ended or closed it); ending\n",
                     name);
    }
    // Not exit(): other threads and the atexit handlers would go on using
    // the dead connection.
    _exit(1);
}

} // namespace

void* nativeWindowHandle(GLFWwindow* window) {
    if (window == nullptr)
        return nullptr;
    const Window xid = glfwGetX11Window(window);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(xid));
}

NativeWindowWatch::NativeWindowWatch(GLFWwindow* window) {
    _windowDisplay = window != nullptr ? glfwGetX11Display() : nullptr;
    const Window xid = window != nullptr ? glfwGetX11Window(window) : None;
    if (_windowDisplay == nullptr || xid == None)
        return;
    _display = XOpenDisplay(DisplayString(_windowDisplay));
    if (_display == nullptr) {
        QVLogLine(WARNING, "NativeWindow: no X connection of its own: a destroyed window goes unnoticed");
        return;
    }
    _window = xid;
    _glDrawable = glfwGetGLXWindow(window);
    // Every client that selects them gets a window's structure events, so
    // GLFW's own selection is untouched.
    XSelectInput(_display, _window, StructureNotifyMask);
    XFlush(_display);
    g_watch = this;
    // GLFW puts Xlib's default handler back after making a window.
    installXErrorHandlers();
}

NativeWindowWatch::~NativeWindowWatch() {
    if (g_watch == this)
        g_watch = nullptr;
    if (_display != nullptr)
        XCloseDisplay(_display);
}

bool NativeWindowWatch::destroyed() {
    if (_display == nullptr || _destroyed)
        return _destroyed;
    // Bounded by what has arrived: XPending reads without blocking.
    while (XPending(_display) > 0) {
        XEvent event;
        XNextEvent(_display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == _window)
            _destroyed = true;
    }
    return _destroyed;
}

bool NativeWindowWatch::explainsError(Display* display, unsigned long resource) {
    // The watch's own connection is read here, not the one in error.
    return display == _windowDisplay && _window != 0 && (resource == _window || resource == _glDrawable) &&
           destroyed();
}

void installXErrorHandlers() {
    XSetIOErrorHandler(onLostXConnection);
    const XErrorHandler previous = XSetErrorHandler(onXError);
    if (previous != onXError)
        g_previousErrorHandler = previous;
}

} // namespace kite2d
