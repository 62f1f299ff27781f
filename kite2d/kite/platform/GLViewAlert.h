#pragma once
// How the desktop view tells the user it cannot start (no window, an
// OpenGL that is too old). Unless another alert is installed: the line
// "MessageBox-Alert: <title>  Msg:<message>" goes to the log at ERROR, and
// the device services' message box (kite2d::MessageBox, which also writes
// that line to standard error) shows it.
//
// Kite (main) thread only.

#include <functional>
#include <string>

namespace kite2d {

using GLViewAlert = std::function<void(const std::string& message, const std::string& title)>;

// Replaces the alert (an empty function restores the built-in one).
void setGLViewAlert(GLViewAlert alert);
void showGLViewAlert(const std::string& message, const std::string& title);

} // namespace kite2d
