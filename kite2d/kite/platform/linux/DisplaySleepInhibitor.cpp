/*
 * Holds a single screen-saver suspension for the whole process, on an X connection that hold()
 * opens and release() closes. That connection is file-wide state, so objects using the base
 * methods share it, and a second hold() changes nothing. displaySleepInhibitor() returns the
 * installed replacement if there is one.
 */
#include "kite/platform/linux/DisplaySleepInhibitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace kite2d {

namespace {
// The connection that holds the suspension; null while nothing is held.
Display* g_holding = nullptr;
DisplaySleepInhibitor g_builtIn;
DisplaySleepInhibitor* g_installed = nullptr;
} // namespace

DisplaySleepInhibitor::~DisplaySleepInhibitor() = default;

bool DisplaySleepInhibitor::hold() {
    if (g_holding != nullptr)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Suspend came with version 1.1 of the extension.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
        !XScreenSaverQueryVersion(display, &major, &minor) || (major < 1 || (major == 1 && minor < 1))) {
        // Nothing has been stored yet, so a later hold() starts again from the beginning.
        XCloseDisplay(display);
        return false;
    }
    XScreenSaverSuspend(display, True);
    XSync(display, False);
    g_holding = display;
    return true;
}

void DisplaySleepInhibitor::release() {
    if (g_holding == nullptr)
        return;
    XScreenSaverSuspend(g_holding, False);
    // Waits until the server has handled the request, before the connection is closed.
    XSync(g_holding, False);
    XCloseDisplay(g_holding);
    g_holding = nullptr;
}

void setDisplaySleepInhibitor(DisplaySleepInhibitor* inhibitor) { g_installed = inhibitor; }

DisplaySleepInhibitor& displaySleepInhibitor() { return g_installed != nullptr ? *g_installed : g_builtIn; }

} // namespace kite2d
