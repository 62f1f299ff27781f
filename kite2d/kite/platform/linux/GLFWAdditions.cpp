// The first-responder lock, the touch-input mode, the added callback slots
// and the OpenGL ES hints of the windowing-library additions (see
// kite/platform/GLFWAdditions.h).
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/linux/GLFWWindowRecord.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

using kite2d::glfwadditions::findRecord;
using kite2d::glfwadditions::forgetRecord;
using kite2d::glfwadditions::glfwReady;
using kite2d::glfwadditions::recordOf;

namespace {
// Process-wide, not per window: the lock outlives the windows.
unsigned char m_firstResponderLocked = 0;
} // namespace

extern "C" {

// The window only serves as a validity check. The lock is a flag, not a count: one unlock undoes
// any number of locks.
void vlglfwLockFirstResponder(GLFWwindow* window) {
    if (window == nullptr || !glfwReady())
        return;
    m_firstResponderLocked = 1;
}

void vlglfwUnlockFirstResponder(GLFWwindow* window) {
    if (window == nullptr || !glfwReady())
        return;
    m_firstResponderLocked = 0;
}

int vlglfwIsFirstResponderLocked(void) { return m_firstResponderLocked != 0 ? GLFW_TRUE : GLFW_FALSE; }

// Moves no focus; it only answers whether the focus may leave the window now.
int vlglfwResignFirstResponder(GLFWwindow* window) {
    if (window == nullptr || !glfwReady())
        return GLFW_FALSE;
    return m_firstResponderLocked != 0 ? GLFW_FALSE : GLFW_TRUE;
}

// Asks for permission first, so a held lock, a null window or GLFW not being up ends the call
// before X is touched.
int vlglfwMoveKeyboardFocus(GLFWwindow* window, unsigned long nativeWindow) {
    if (vlglfwResignFirstResponder(window) != GLFW_TRUE)
        return GLFW_FALSE;
    Display* display = glfwGetX11Display();
    if (display == nullptr || nativeWindow == 0)
        return GLFW_FALSE;
    // The focus goes back to the GLFW window (the parent) when the web view
    // is unmapped.
    XSetInputFocus(display, static_cast<Window>(nativeWindow), RevertToParent, CurrentTime);
    // Xlib only queues the focus request; without the flush it could sit in the buffer until some
    // later call sends it.
    XFlush(display);
    return GLFW_TRUE;
}

// Records are keyed by the window's address. One left behind would hand its callbacks and held
// keys to a later window at the same address.
void vlglfwForgetWindow(GLFWwindow* window) {
    if (window == nullptr || !glfwReady())
        return;
    forgetRecord(window);
}

// Makes the record when there is none. A null callback empties the slot, and the previous one is
// returned, as GLFW's own setters do.
VLGLFWtouchfun vlglfwSetTouchCallback(GLFWwindow* window, VLGLFWtouchfun callback) {
    if (window == nullptr || !glfwReady())
        return nullptr;
    VLGLFWtouchfun previous = recordOf(window).touchCallback;
    recordOf(window).touchCallback = callback;
    return previous;
}

VLGLFWtogglefullscreenfun vlglfwSetToggleFullscreenCallback(GLFWwindow* window, VLGLFWtogglefullscreenfun callback) {
    if (window == nullptr || !glfwReady())
        return nullptr;
    VLGLFWtogglefullscreenfun previous = recordOf(window).toggleFullscreenCallback;
    recordOf(window).toggleFullscreenCallback = callback;
    return previous;
}

// Uses findRecord, so an event for an unknown window makes no record. The record is not used after
// the callback, which may therefore forget the window.
void vlglfwInputTouch(GLFWwindow* window, int touch, int phase, double x, double y) {
    kite2d::glfwadditions::WindowRecord* record = window != nullptr ? findRecord(window) : nullptr;
    if (record != nullptr && record->touchCallback != nullptr)
        record->touchCallback(window, touch, phase, x, y);
}

void vlglfwToggleFullscreen(GLFWwindow* window) {
    kite2d::glfwadditions::WindowRecord* record = window != nullptr ? findRecord(window) : nullptr;
    if (record != nullptr && record->toggleFullscreenCallback != nullptr)
        record->toggleFullscreenCallback(window);
}

// Modes other than VLGLFW_TOUCH_INPUT go straight to GLFW. For touch, any value but 0 means on:
// setting 5 reads back as GLFW_TRUE.
void vlglfwSetInputMode(GLFWwindow* window, int mode, int value) {
    if (window == nullptr)
        return;
    if (mode != VLGLFW_TOUCH_INPUT) {
        glfwSetInputMode(window, mode, value);
        return;
    }
    if (!glfwReady())
        return;
    // X11 has no touch input to switch on or off: only the flag changes.
    recordOf(window).touchInput = value != 0;
}

int vlglfwGetInputMode(GLFWwindow* window, int mode) {
    if (window == nullptr)
        return 0;
    if (mode != VLGLFW_TOUCH_INPUT)
        return glfwGetInputMode(window, mode);
    if (!glfwReady())
        return 0;
    // Reading makes no record; a window without one reads as off.
    const kite2d::glfwadditions::WindowRecord* record = findRecord(window);
    return record != nullptr && record->touchInput ? GLFW_TRUE : GLFW_FALSE;
}

// Window hints apply to windows created afterwards, and glfwInit resets them, so this belongs
// between glfwInit and glfwCreateWindow.
void vlglfwInitDX(void) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, VLGLFW_DX_CONTEXT_API);
}

} // extern "C"
