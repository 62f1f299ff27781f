#pragma once
// kite2d::EventListenerController: game-controller events ("__kt_controller").
// Each callback is empty until set; a listener with none set is still filed
// (it is always available). Controller listeners cannot be cloned: clone()
// answers null.
//
// Dispatch: a connection event calls onConnected or onDisconnected by its
// connected flag. A button event compares the code's current status with
// its previous one: onButtonPressed when it became pressed, else
// onButtonReleased when it became released, else onButtonRepeat when it was
// and is pressed; a callback that is not set is skipped and the next one is
// tried. An axis event calls onAxis. Any other kind is logged ("Invalid
// EventController type", IMPORTANT). The controller pointer is valid during
// the call; see Controller.h for keeping it longer.
//
// Kite thread only.

#include "kite/base/EventListener.h"

#include <functional>
#include <string>

namespace kite2d {

class Controller;

class EventListenerController : public EventListener {
public:
    static const std::string LISTENER_ID; // "__kt_controller"

    // Autoreleased; null when memory runs out.
    static EventListenerController* create();

    bool checkAvailable() override { return true; }
    EventListenerController* clone() override { return nullptr; }

    std::function<void(Controller*, Event*)> onConnected;
    std::function<void(Controller*, Event*)> onDisconnected;
    std::function<void(Controller*, int, Event*)> onButtonPressed;
    std::function<void(Controller*, int, Event*)> onButtonReleased;
    std::function<void(Controller*, int, Event*)> onButtonRepeat;
    std::function<void(Controller*, int, Event*)> onAxis;

protected:
    EventListenerController() = default;
    bool init();
};

} // namespace kite2d
