#pragma once
// Helpers for the desktop window tests on the private Xvfb: the X window
// under a view, what xprop and xwininfo say about it, xdotool, event pumping
// with a bound, and a window manager's close request.

#include "kite/platform/GLViewImpl.h"

#include <functional>
#include <string>
#include <vector>

namespace windowtest {

// The X11 window id of the view's window.
unsigned long windowId(kite2d::GLFWViewImpl* view);

// xprop -id <window> <property>: the text after "=" or ":" (trimmed), empty
// when the property is missing.
std::string xprop(unsigned long window, const std::string& property);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    std::string mapState; // "IsViewable", "IsUnMapped", ...
};
// xwininfo -id <window>; false when it fails.
bool xwininfo(unsigned long window, Geometry* geometry);

// Runs xdotool with these arguments; true when it exits with 0.
bool xdotool(const std::string& arguments);

// Moves the pointer there and waits until it is (xdotool's --sync alone
// waits forever when the pointer is there already).
bool movePointer(int x, int y);

// Gives each keysym a keycode of its own on the server's keyboard (unused
// keycodes), unless one already has it. xdotool can then type those
// characters through a stable keymap: a client reads the keymap when it
// connects, and GLFW does not reread it when xdotool remaps a key on the fly.
bool mapKeysyms(const std::vector<unsigned long>& keysyms);

// Polls the view's events every few milliseconds until done() answers true
// or timeoutMs passes; true when done() did.
bool pumpUntil(kite2d::GLFWViewImpl* view, const std::function<bool()>& done, int timeoutMs = 5000);
// Polls for that long.
void pumpFor(kite2d::GLFWViewImpl* view, int milliseconds);

// Waits until GLFW's X connection has something to read (an event the
// server sent), without reading it; false after timeoutMs.
bool waitForWindowSystemInput(int timeoutMs);

// Sends WM_DELETE_WINDOW as a window manager does when the user closes the
// window (a WM_PROTOCOLS client message).
bool sendDeleteWindow(unsigned long window);

// Takes a reference on a view a create function returned and empties the
// autorelease pool, so that no later pool clear frees it behind the test.
// Also pins the GL driver (pinGLDriver).
kite2d::GLViewImpl* adopt(kite2d::GLViewImpl* view);

// Keeps Mesa's driver libraries loaded for the rest of the process. The view
// terminates GLFW when it goes, which closes the display and unloads the
// driver; LeakSanitizer then no longer sees the driver's globals and reports
// the blocks they held. Call once a GL context exists.
void pinGLDriver();

// The view the client opens for its "viewMode" setting: "WindowedFullscreen"
// (not resizable), "TrueFullscreen", anything else "Maximised" (resizable).
kite2d::GLViewImpl* createForViewMode(const std::string& viewMode);

// The client's GL context attributes: 8, 8, 8, 8, depth 24, stencil 8.
void setClientContextAttrs();

// Saves a screenshot of the whole screen to `path` (ImageMagick).
bool screenshot(const std::string& path);

} // namespace windowtest
