/*
 * Lets tests act on a real X11 window from outside the program and wait for the result. Window
 * state, pointer input and screenshots go through command line tools, while key mapping and the
 * close request use Xlib connections of their own. A test usually creates a view, gets its X id
 * from windowId, triggers something and then runs pumpUntil, since the view handles events only
 * while it is being polled. The view helpers also keep the GL driver's libraries loaded for the
 * rest of the process.
 */
#include "WindowTestTools.h"

#include "kite/base/AutoreleasePool.h"
#include "support/common/RunCommand.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>
#include <dlfcn.h>
#include <link.h>
#include <cstdint>
#include <sstream>
#include <thread>

namespace windowtest {

// The returned pointer carries the X window id as its value. It is only converted back to a number
// and must not be dereferenced.
unsigned long windowId(kite2d::GLFWViewImpl* view) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow()));
}

namespace {
std::string trim(const std::string& text) {
    // Text of nothing but white space has to be caught here, since substr throws when it starts at
    // npos.
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}
} // namespace

// Returns the property's value as text, or an empty string if the property is absent or the output
// has neither separator.
std::string xprop(unsigned long window, const std::string& property) {
    std::string output;
    vltest::RunCommand("xprop -id " + std::to_string(window) + " " + property + " 2>/dev/null", &output);
    if (output.find("not found") != std::string::npos || output.find("no such atom") != std::string::npos)
        return std::string();
    // The separator is " = " or, failing that, a colon. Adding 2 moves cut to the blank behind the
    // equals sign, so that cut + 1 is the start of the value in both forms.
    size_t cut = output.find(" = ");
    if (cut == std::string::npos)
        cut = output.find(':');
    else
        cut += 2;
    return cut == std::string::npos ? std::string() : trim(output.substr(cut + 1));
}

// Fills in the fields whose lines are found and leaves the others as the caller set them. False
// means that the command itself failed.
bool xwininfo(unsigned long window, Geometry* geometry) {
    std::string output;
    if (!vltest::RunCommand("xwininfo -id " + std::to_string(window) + " 2>/dev/null", &output))
        return false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string text = trim(line);
        // Each comparison with rfind at position 0 is a prefix test, so "Relative upper-left X:"
        // is not taken for the absolute one.
        auto valueAfter = [&](const char* key) { return trim(text.substr(std::string(key).size())); };
        if (text.rfind("Absolute upper-left X:", 0) == 0)
            geometry->x = std::stoi(valueAfter("Absolute upper-left X:"));
        else if (text.rfind("Absolute upper-left Y:", 0) == 0)
            geometry->y = std::stoi(valueAfter("Absolute upper-left Y:"));
        else if (text.rfind("Width:", 0) == 0)
            geometry->width = std::stoi(valueAfter("Width:"));
        else if (text.rfind("Height:", 0) == 0)
            geometry->height = std::stoi(valueAfter("Height:"));
        else if (text.rfind("Map State:", 0) == 0)
            geometry->mapState = valueAfter("Map State:");
    }
    return true;
}

bool xdotool(const std::string& arguments) {
    std::string output;
    // --sync waits for a change that may already have happened (or that a
    // loaded machine's server reports late): bounded, so a test fails
    // instead of hanging.
    return vltest::RunCommand("timeout 20 xdotool " + arguments + " 2>&1", &output);
}

bool movePointer(int x, int y) {
    std::string location;
    vltest::RunCommand("timeout 20 xdotool getmouselocation", &location);
    // A pointer already in place would give --sync no movement to wait for. The blank after y
    // keeps y:5 from matching y:50.
    if (location.rfind("x:" + std::to_string(x) + " y:" + std::to_string(y) + " ", 0) == 0)
        return true;
    return xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

// Gives each keysym that no key produces a keycode of its own. The mapping belongs to the X server
// and outlasts this connection; if free keycodes run out, the result is false and the keysyms
// mapped so far stay.
bool mapKeysyms(const std::vector<unsigned long>& keysyms) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
    bool ok = map != nullptr;
    for (unsigned long keysym : keysyms) {
        if (!ok)
            break;
        if (XKeysymToKeycode(display, keysym) != 0)
            continue;
        // The highest keycode with no symbols at all.
        int free = -1;
        for (int code = maxKeycode; code >= minKeycode && free < 0; code--) {
            bool empty = true;
            for (int i = 0; i < perKeycode; i++)
                empty = empty && map[(code - minKeycode) * perKeycode + i] == NoSymbol;
            if (empty)
                free = code;
        }
        if (free < 0) {
            ok = false;
            break;
        }
        KeySym symbols[1] = {keysym};
        XChangeKeyboardMapping(display, free, 1, symbols, 1);
        // Marks the keycode as taken in the local copy too, or the next keysym would find it empty
        // and overwrite this one.
        map[(free - minKeycode) * perKeycode] = keysym;
        XSync(display, False);
    }
    if (map != nullptr)
        XFree(map);
    XCloseDisplay(display);
    return ok;
}

// Polls and tests at least once, even with a timeout of 0. The condition is tested right after
// polling, so it sees the events just handled.
bool pumpUntil(kite2d::GLFWViewImpl* view, const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        view->pollEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void pumpFor(kite2d::GLFWViewImpl* view, int milliseconds) {
    pumpUntil(
        view, [] { return false; }, milliseconds);
}

// Waits on GLFW's own connection without reading from it; the events are still there for the next
// poll. A timeout gives false.
bool waitForWindowSystemInput(int timeoutMs) {
    Display* display = glfwGetX11Display();
    if (display == nullptr)
        return false;
    pollfd pfd{ConnectionNumber(display), POLLIN, 0};
    return poll(&pfd, 1, timeoutMs) == 1;
}

// Sends the message a window manager sends when the user clicks the close button, so the program's
// own closing path runs. True means the event was sent, not that the window has closed.
bool sendDeleteWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    // Waits until the server has processed the request before the connection is closed.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

// Finds the driver among the libraries already loaded, and RTLD_NOLOAD never brings in a new one,
// so this has no effect before a view has loaded the driver.
void pinGLDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find("_dri.so") != std::string::npos || path.find("libGLX_mesa") != std::string::npos ||
                path.find("libgallium") != std::string::npos || path.find("libglapi") != std::string::npos) {
                // Another reference that is never dropped: the library stays.
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero continues the walk; several libraries can match.
            return 0;
        },
        nullptr);
}

kite2d::GLViewImpl* adopt(kite2d::GLViewImpl* view) {
    if (view != nullptr) {
        // Must come before the pool is cleared, which would otherwise release the last reference
        // to a newly created view. The caller has to release this one.
        view->retain();
        pinGLDriver();
    }
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return view;
}

// Any mode other than the two named ones gives the plain 480 x 320 window. The view is not
// retained here; adopt does that.
kite2d::GLViewImpl* createForViewMode(const std::string& viewMode) {
    using kite2d::GLViewImpl;
    using kite2d::Rect;
    GLViewImpl* view = nullptr;
    if (viewMode == "WindowedFullscreen")
        view = GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, false);
    else if (viewMode == "TrueFullscreen")
        view = GLViewImpl::createWithFullScreen("Vortelune");
    else
        view = GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true);
    pinGLDriver();
    return view;
}

void setClientContextAttrs() {
    kite2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    kite2d::GLView::setGLContextAttrs(attrs);
}

// Captures the whole root window, not just the view. The path goes into the command line unquoted
// and must not contain blanks.
bool screenshot(const std::string& path) {
    std::string output;
    return vltest::RunCommand("import -window root " + path + " 2>&1", &output);
}

} // namespace windowtest
