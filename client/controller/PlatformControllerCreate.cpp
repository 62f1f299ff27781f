/*
 * Chooses the controller back end: kite for CONTROLLER_PREFERENCE_KITE, SDL for every other
 * preference. Each call makes a new object, and nothing here keeps or deletes it.
 */
#include "client/controller/KiteController.h"
#include "client/controller/PlatformController.h"
#include "client/controller/SDLController.h"
#include "log/QVLog.h"

PlatformController* PlatformController::Create(CONTROLLER_PREFERENCE preference) {
    if (preference == CONTROLLER_PREFERENCE_KITE) {
        PlatformController* controller = new KiteController();
        QVLogLine(IMPORTANT, "Creating Platform Controller %p ", static_cast<void*>(controller));
        return controller;
    }
    // SDL start-up failures don't show in the pointer: the object still comes back, without
    // controllers.
    QVLogLine(IMPORTANT, "Controller: Using SDL");
    return new SDLController();
}
