/*
 * Logs each alert to standard error, then either attaches it to the GL view's native window or,
 * when the director, view or window is null, runs it modally. Attached alerts share one scheduled
 * callback that pumps the presenter until it reports none left.
 */
#include "kite/platform/MessageBox.h"

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/GLView.h"
#include "kite/platform/linux/AlertPresenter.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kite2d {

namespace {

const char* const kPumpKey = "MessageBoxSheets";
// Only its address matters; the value is never read.
char g_pumpTarget; // the scheduler's key for the pump

// Keeps the attached alerts drawn and answering while the main loop runs;
// unschedules itself once the last one is gone.
void schedulePump(Director* director) {
    Scheduler* scheduler = director->getScheduler();
    // A second alert raised while the first is up finds the pump already scheduled and shares it.
    if (scheduler == nullptr || scheduler->isScheduled(kPumpKey, &g_pumpTarget))
        return;
    scheduler->schedule(
        [](float) {
            if (alertPresenter().pump())
                return;
            if (Director* d = Director::getInstance())
                d->getScheduler()->unschedule(kPumpKey, &g_pumpTarget);
        },
        &g_pumpTarget, 0.0f, false, kPumpKey);
}

} // namespace

void MessageBox(const char* message, const char* title) {
    const std::string text = message != nullptr ? message : "";
    const std::string heading = title != nullptr ? title : "";
    fprintf(stderr, "MessageBox-Alert: %s  Msg:%s\n", heading.c_str(), text.c_str());
    Director* director = Director::getInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    void* window = view != nullptr ? view->getCocoaWindow() : nullptr;
    if (window != nullptr) {
        // False means no alert went up, so there is nothing to pump; the call still returns
        // without trying the modal route.
        if (alertPresenter().showSheet(text, heading, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window))))
            schedulePump(director);
        return;
    }
    alertPresenter().runModal(text, heading);
}

void ScriptLog(const char* text) {
    fprintf(stdout, "%s\n", text != nullptr ? text : "");
    fflush(stdout);
}

} // namespace kite2d
