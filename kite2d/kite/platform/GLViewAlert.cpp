/*
 * Routes start-up error messages to one replaceable handler, falling back to the log and a message
 * box while none is installed.
 */
#include "kite/platform/GLViewAlert.h"

#include "kite/platform/MessageBox.h"

#include "log/QVLog.h"

namespace kite2d {

namespace {
GLViewAlert& installedAlert() {
    // Built on the first call, so an alert can be installed even during static initialisation.
    static GLViewAlert alert;
    return alert;
}
} // namespace

void setGLViewAlert(GLViewAlert alert) { installedAlert() = std::move(alert); }

void showGLViewAlert(const std::string& message, const std::string& title) {
    if (installedAlert()) {
        installedAlert()(message, title);
        return;
    }
    QVLogLine(QVLogLevel::ERROR, "MessageBox-Alert: %s  Msg:%s", title.c_str(), message.c_str());
    MessageBox(message.c_str(), title.c_str());
}

} // namespace kite2d
