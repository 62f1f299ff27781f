#pragma once
// The native window under a GLFW window, in place of the Cocoa window: the
// X11 window id (XID), carried as a pointer-sized value, so the web view can
// be placed inside it (XReparentWindow). Kite (main) thread.

struct GLFWwindow;

namespace kite2d {

// Null for a null window or when GLFW runs on no X11 display.
void* nativeWindowHandle(GLFWwindow* window);

} // namespace kite2d
