#pragma once
// kite2d::Acceleration and kite2d::EventAcceleration: a device's acceleration
// and the event that carries it, the record right after the event's base.
// Nothing on the desktop produces them; they exist so acceleration listeners
// read a real record instead of guessing at memory.
//
// Kite thread only.

#include "kite/base/Event.h"

namespace kite2d {

struct Acceleration {
    // In g along the device's axes.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Seconds, on the producer's clock.
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    const Acceleration& getAcceleration() const { return _acc; }

private:
    friend class EventListenerAcceleration;
    Acceleration _acc;
};

} // namespace kite2d
