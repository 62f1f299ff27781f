#pragma once
// kite2d::EventListenerMouse: mouse presses, releases, moves and scrolls
// ("__kt_mouse"). Callbacks left empty are skipped; a listener with none is
// still accepted.
//
// Kite thread only.

#include "kite/base/EventListener.h"
#include "kite/base/EventMouse.h"

namespace kite2d {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out.
    static EventListenerMouse* create();

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

} // namespace kite2d
