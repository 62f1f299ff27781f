#pragma once
// GTK on the kite thread, shared by the web view and the edit box's text
// fields: GTK's initialisation once per process, and the GLib main context
// pumped without blocking once per frame, so every GTK and WebKit signal
// runs on the kite thread inside that pump. Kite (main) thread only.

namespace kite2d {
namespace platform {

// GTK's own initialisation, once; false when there is no display.
bool ensureGtk();

// At most maxIterations dispatches without blocking. Does nothing while a
// pump (or a modal loop, see GtkPumpSuspension) runs: nothing called from a
// GTK signal may pump again.
void pumpGtkEvents(int maxIterations = 64);

// While one lives, pumpGtkEvents does nothing (a modal dialog runs its own
// loop).
class GtkPumpSuspension {
public:
    GtkPumpSuspension();
    ~GtkPumpSuspension();
    GtkPumpSuspension(const GtkPumpSuspension&) = delete;
    GtkPumpSuspension& operator=(const GtkPumpSuspension&) = delete;

private:
    bool _saved;
};

} // namespace platform
} // namespace kite2d
