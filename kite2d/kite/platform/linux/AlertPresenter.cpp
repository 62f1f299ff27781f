#include "kite/platform/linux/AlertPresenter.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace kite2d {

namespace {

AlertPresenter g_gtk;
AlertPresenter* g_installed = nullptr;
int g_sheetsUp = 0;
// Enough to draw and answer a dialog in one frame, never a loop that could
// keep the frame from ending.
constexpr int kPumpIterations = 32;

bool gtkReady() {
    static bool tried = false, ready = false;
    if (!tried) {
        tried = true;
        gdk_set_allowed_backends("x11");
        ready = gtk_init_check(nullptr, nullptr) == TRUE;
    }
    return ready;
}

GtkWidget* newAlert(const std::string& message, const std::string& title) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", title.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

void sheetAnswered(GtkDialog* dialog, gint /*response*/, gpointer /*data*/) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

void sheetGone(GtkWidget* /*dialog*/, gpointer /*data*/) { g_sheetsUp--; }

void drainPending() {
    for (int i = 0; i < kPumpIterations && g_main_context_iteration(nullptr, FALSE); i++) {}
}

} // namespace

AlertPresenter::~AlertPresenter() = default;

bool AlertPresenter::showSheet(const std::string& message, const std::string& title, unsigned long window) {
    if (!gtkReady())
        return false;
    GtkWidget* dialog = newAlert(message, title);
    gtk_widget_realize(dialog);
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* parent = window != 0 && GDK_IS_X11_DISPLAY(display)
                            ? gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(window))
                            : nullptr;
    if (parent != nullptr) {
        gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
        // Over the middle of the window, as a sheet comes down from its top;
        // a window manager may still place it itself.
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
        gdk_window_get_origin(parent, &x, &y);
        gtk_window_move(GTK_WINDOW(dialog), x + (gdk_window_get_width(parent) - width) / 2, y);
        g_object_unref(parent);
    }
    g_signal_connect(dialog, "response", G_CALLBACK(sheetAnswered), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(sheetGone), nullptr);
    g_sheetsUp++;
    gtk_widget_show_all(dialog);
    // The keyboard goes to the alert, so Return answers it.
    gtk_window_present(GTK_WINDOW(dialog));
    drainPending();
    return true;
}

bool AlertPresenter::runModal(const std::string& message, const std::string& title) {
    if (!gtkReady())
        return false;
    GtkWidget* dialog = newAlert(message, title);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    drainPending(); // so the dialog leaves the screen now
    return true;
}

bool AlertPresenter::pump() {
    if (g_sheetsUp > 0)
        drainPending();
    return g_sheetsUp > 0;
}

void setAlertPresenter(AlertPresenter* presenter) { g_installed = presenter; }

AlertPresenter& alertPresenter() { return g_installed != nullptr ? *g_installed : g_gtk; }

} // namespace kite2d
