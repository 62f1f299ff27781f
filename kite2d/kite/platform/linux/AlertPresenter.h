#pragma once
// How an alert reaches the screen, in place of the platform's alert panels:
// a GTK 3 message dialog (warning, one "OK" button) on the X display. The
// base class is the real thing; tests install their own.
//
// GTK is started on the first alert (X11 back end only: the engine's window
// is an X11 window), so a process that never shows one never loads a
// display connection for it. Kite (main) thread only, as GTK requires.

#include <string>

namespace kite2d {

class AlertPresenter {
public:
    virtual ~AlertPresenter();
    // Shows the alert transient for (and modal to) that X window and
    // returns at once; false when nothing could be shown (no display).
    virtual bool showSheet(const std::string& message, const std::string& title, unsigned long window);
    // Shows the alert and returns when OK is pressed or the alert is
    // closed; false at once when nothing could be shown.
    virtual bool runModal(const std::string& message, const std::string& title);
    // Handles what is pending for the alerts on screen without blocking (a
    // bounded number of GLib main-context iterations); true while any
    // attached alert is still up.
    virtual bool pump();
};

// The presenter MessageBox uses (not owned; null restores GTK's).
void setAlertPresenter(AlertPresenter* presenter);
AlertPresenter& alertPresenter();

} // namespace kite2d
