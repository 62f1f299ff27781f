#pragma once
// kite2d::EventListenerCustom: the named notifications of one name (its
// listener ID). A listener without a callback is refused.
//
// Kite thread only.

#include "kite/base/EventCustom.h"
#include "kite/base/EventListener.h"

namespace kite2d {

class EventListenerCustom : public EventListener {
public:
    // Autoreleased; null when memory runs out.
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    std::function<void(EventCustom*)> onCustomEvent;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);
};

} // namespace kite2d
