#pragma once
// kite2d::EventTouch: one phase (began, moved, ended, cancelled) of one or
// more touches. The producer appends the touches and sets the code before it
// dispatches the event; touches are not owned.
//
// Kite thread only.

#include "kite/base/Event.h"

#include <vector>

namespace kite2d {

class Touch;

class EventTouch : public Event {
public:
    // The GL view has 15 touch slots, so no event carries more.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    // In the order the producer added them.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void addTouch(Touch* touch) { _touches.push_back(touch); }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace kite2d
