#include "kite/platform/linux/GtkMainLoop.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "kite/base/Log.h"

namespace kite2d {
namespace platform {

namespace {
bool g_pumping = false;
} // namespace

bool ensureGtk() {
    static int state = 0; // 0 untried, 1 ready, 2 failed
    if (state == 0) {
        // Under Xvfb with llvmpipe: no DMA-BUF renderer and no accessibility bus.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        setenv("NO_AT_BRIDGE", "1", 0);
        state = gtk_init_check(nullptr, nullptr) == TRUE ? 1 : 2;
        if (state == 2)
            log("GTK could not be initialised (no display)");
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
