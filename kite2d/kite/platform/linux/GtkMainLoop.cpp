#include "kite/platform/linux/GtkMainLoop.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "kite/base/Log.h"
#include "kite/platform/linux/NativeWindow.h"

namespace kite2d {
namespace platform {

namespace {
bool g_pumping = false;

// GTK's own handler destroys a toplevel at once when another X client has
// destroyed its X window (as with the engine's window, into which the web
// view and the text fields are laid). Their owners hold those widgets
// without a reference and destroy them at teardown, so the widget is left
// to them: a destroyed X window makes no more events and draws nothing.
void dispatchGdkEvent(GdkEvent* event, gpointer /*data*/) {
    if (event->type == GDK_DESTROY)
        return;
    gtk_main_do_event(event);
}
} // namespace

bool ensureGtk() {
    static int state = 0; // 0 untried, 1 ready, 2 failed
    if (state == 0) {
        // Under Xvfb with llvmpipe: no DMA-BUF renderer and no accessibility bus.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        setenv("NO_AT_BRIDGE", "1", 0);
        state = gtk_init_check(nullptr, nullptr) == TRUE ? 1 : 2;
        if (state == 1) {
            gdk_event_handler_set(dispatchGdkEvent, nullptr, nullptr);
            installXErrorHandlers(); // over GDK's, which ends without a word on a lost connection
        } else {
            log("GTK could not be initialised (no display)");
        }
    }
    return state == 1;
}

void pumpGtkEvents(int maxIterations) {
    if (g_pumping)
        return;
    g_pumping = true;
    for (int i = 0; i < maxIterations && g_main_context_iteration(nullptr, FALSE); ++i) {}
    g_pumping = false;
}

GtkPumpSuspension::GtkPumpSuspension() : _saved(g_pumping) { g_pumping = true; }

GtkPumpSuspension::~GtkPumpSuspension() { g_pumping = _saved; }

} // namespace platform
} // namespace kite2d
