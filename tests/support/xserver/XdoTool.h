#pragma once
// The pointer and keyboard of the private X server driven with xdotool, as a
// user drives them: real X events that reach the window through the X server
// (not synthetic ones, which GLFW and GTK may ignore). Points are in window
// pixels, top-left origin. Each call blocks until xdotool has exited; the
// window still has to pump its events (run frames) to see them. Any thread.

#include <string>

namespace vltest {

// Runs "xdotool <arguments>"; false, with the command and its output in
// `why`, when it fails.
bool Xdo(const std::string& arguments, std::string* why = nullptr);

// Moves the pointer to (x, y) of `window` and waits until it is there.
bool XdoMoveTo(unsigned long window, int x, int y, std::string* why = nullptr);

// Presses and releases `button` (1 left, 2 middle, 3 right) at (x, y).
bool XdoClick(unsigned long window, int x, int y, int button = 1, std::string* why = nullptr);

// Presses or releases `button` where the pointer is.
bool XdoButton(int button, bool down, std::string* why = nullptr);

enum class XdoKeyAction { Tap, Down, Up };
// A key by its X keysym name ("a", "Escape", "shift+a"), sent to the window
// that has the keyboard focus.
bool XdoKey(const std::string& keysym, XdoKeyAction action = XdoKeyAction::Tap, std::string* why = nullptr);

// Types `text` one key at a time, `delayMs` apart.
bool XdoType(const std::string& text, int delayMs = 20, std::string* why = nullptr);

// Gives `window` the keyboard focus (no window manager needed).
bool XdoFocus(unsigned long window, std::string* why = nullptr);

} // namespace vltest
