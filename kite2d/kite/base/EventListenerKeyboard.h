#pragma once
// kite2d::EventListenerKeyboard: key presses and releases ("__kt_keyboard").
// Either callback may be left empty; a listener with neither is refused.
//
// Kite thread only.

#include "kite/base/EventKeyboard.h"
#include "kite/base/EventListener.h"

namespace kite2d {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out.
    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace kite2d
