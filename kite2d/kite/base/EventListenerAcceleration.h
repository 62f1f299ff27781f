#pragma once
// kite2d::EventListenerAcceleration: device acceleration
// ("__kt_acceleration"). Nothing on the desktop produces acceleration events.
//
// Kite thread only.

#include "kite/base/EventAcceleration.h"
#include "kite/base/EventListener.h"

namespace kite2d {

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out. The callback should be set: the
    // listener is accepted without it, and then receives nothing.
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    std::function<void(Acceleration*, Event*)> onAcceleration;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);
};

} // namespace kite2d
