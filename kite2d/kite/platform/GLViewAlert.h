#pragma once
// How the desktop view tells the user it cannot start (no window, an
// OpenGL that is too old): the device services' message box
// (kite2d::MessageBox) once they exist. Until then, and whenever no alert
// is installed, the line "MessageBox-Alert: <title>  Msg:<message>" goes to
// standard error and to the log at ERROR.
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
