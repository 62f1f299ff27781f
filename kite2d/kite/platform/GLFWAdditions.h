#pragma once
// Additions to the windowing library (stock GLFW 3.3), kept in a layer beside
// it rather than in a patched copy of the library:
//
// - the first-responder lock: while the main scene shows the game (its web
//   view hidden), the GLFW window keeps the keyboard focus, so key presses
//   keep reaching the game. The web view honours it: it asks
//   vlglfwResignFirstResponder before it takes the focus, or takes it
//   through vlglfwMoveKeyboardFocus, which refuses while locked;
// - the keyboard clear: when the web view is shown again, every key and
//   mouse button still held in the GLFW window is released once, so the
//   engine sees the matching release events, and the later physical release
//   makes no second one.
//
// Stock GLFW keeps its key and button states to itself, so the layer keeps
// its own table of what is held. It is fed by the key and mouse-button
// callbacks the layer installs in front of the window's own
// (vlglfwSetKeyCallback, vlglfwSetMouseButtonCallback, used instead of
// glfwSetKeyCallback and glfwSetMouseButtonCallback); the clear is only as
// complete as that table, so a window whose callbacks were set directly has
// nothing to clear. GLFW's own release of every held key when the window
// loses focus goes through the same table.
//
// Also in place but registered or raised by nothing in the system: a
// touch-input mode, a touch callback, a toggle-fullscreen callback and an
// OpenGL ES hint function.
//
// Every call but vlglfwInitDX requires GLFW to be initialised; otherwise it
// does nothing and GLFW itself reports GLFW_NOT_INITIALIZED (0x10001)
// through its error callback and glfwGetError. A null window is ignored.
//
// Kite (main) thread only, like GLFW's window functions; nothing is locked.

#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE // GL comes from kite/platform/GL.h
#endif
#include <GLFW/glfw3.h>

extern "C" {

// The added input mode: touch input (value GLFW_TRUE or GLFW_FALSE).
#define VLGLFW_TOUCH_INPUT 0x00030004

// Context creation API of vlglfwInitDX's hints (EGL on this platform).
#define VLGLFW_DX_CONTEXT_API GLFW_EGL_CONTEXT_API

// A touch: its id, its phase (0 began, 1 moved, 2 ended, 3 cancelled) and
// where it is in window coordinates.
typedef void (*VLGLFWtouchfun)(GLFWwindow* window, int touch, int phase, double x, double y);
typedef void (*VLGLFWtogglefullscreenfun)(GLFWwindow* window);

// ---- the first-responder lock (process-wide; unlocked at start; locking
// twice needs one unlock)

void vlglfwLockFirstResponder(GLFWwindow* window);
void vlglfwUnlockFirstResponder(GLFWwindow* window);
// GLFW_TRUE while locked.
int vlglfwIsFirstResponderLocked(void);
// Whether the window gives up the keyboard focus when another view asks for
// it: GLFW_FALSE while the lock is set, else GLFW_TRUE (and GLFW_FALSE for
// a null window or before initialisation).
int vlglfwResignFirstResponder(GLFWwindow* window);
// Moves the X keyboard focus from the window to another X window (the web
// view's) when the window resigns; GLFW_TRUE when the focus was moved,
// GLFW_FALSE when the lock kept it (the focus is then left where it is).
int vlglfwMoveKeyboardFocus(GLFWwindow* window, unsigned long nativeWindow);

// ---- the keyboard clear and the held-input table

// Releases every key the table holds, from key 0 to GLFW_KEY_LAST in
// ascending order (the window's key callback runs with GLFW_RELEASE, the
// key's scancode and no modifiers), then every held mouse button from 0 to
// GLFW_MOUSE_BUTTON_LAST (the mouse-button callback with GLFW_RELEASE and no
// modifiers). Nothing held: nothing happens.
void vlglfwClearKeyboard(GLFWwindow* window);

// Installs the layer's key callback on the window and sets `callback` behind
// it; returns the callback that was behind it before (null the first time).
// The layer records presses, drops a release of a key it no longer holds
// (the clear released it already), and hands a repeat of such a key on as a
// new press (as GLFW does for a key it had released). Keys outside 0 to
// GLFW_KEY_LAST pass unchanged. When the window's GLFW key callback was not
// the layer's (a new window, perhaps at a recycled address), the window's
// held keys start empty.
GLFWkeyfun vlglfwSetKeyCallback(GLFWwindow* window, GLFWkeyfun callback);
// The same for mouse buttons 0 to GLFW_MOUSE_BUTTON_LAST: presses recorded,
// a release of a button no longer held dropped.
GLFWmousebuttonfun vlglfwSetMouseButtonCallback(GLFWwindow* window, GLFWmousebuttonfun callback);
// GLFW_PRESS when the table holds the key / button, else GLFW_RELEASE (also
// for a key or button out of range). Unlike glfwGetKey, a cleared key reads
// released until it is pressed again.
int vlglfwGetKey(GLFWwindow* window, int key);
int vlglfwGetMouseButton(GLFWwindow* window, int button);
// Drops everything the layer keeps for the window; call before
// glfwDestroyWindow.
void vlglfwForgetWindow(GLFWwindow* window);

// ---- in place, unused

// Store the callback and return the previous one (null when not
// initialised).
VLGLFWtouchfun vlglfwSetTouchCallback(GLFWwindow* window, VLGLFWtouchfun callback);
VLGLFWtogglefullscreenfun vlglfwSetToggleFullscreenCallback(GLFWwindow* window, VLGLFWtogglefullscreenfun callback);
// Raise them: the callback runs when one is set.
void vlglfwInputTouch(GLFWwindow* window, int touch, int phase, double x, double y);
void vlglfwToggleFullscreen(GLFWwindow* window);
// glfwSetInputMode / glfwGetInputMode with the added mode: for
// VLGLFW_TOUCH_INPUT the window's flag becomes value != 0 (false at start;
// the platform has nothing to switch); any other mode goes to GLFW.
void vlglfwSetInputMode(GLFWwindow* window, int mode, int value);
int vlglfwGetInputMode(GLFWwindow* window, int mode);
// Sets the pending window hints to the OpenGL ES client API and
// VLGLFW_DX_CONTEXT_API. The one call that does not check initialisation
// itself (GLFW's hint calls report it). The desktop view resets every hint
// before it makes its window.
void vlglfwInitDX(void);

} // extern "C"
