#pragma once
// kite2d::EventCustom: a named notification ("director_after_draw", ...),
// delivered to the custom listeners filed under that name. Names beginning
// "__kt_" belong to the built-in listener kinds; listeners of those kinds
// ignore a custom event that carries one.
//
// Kite thread only.

#include "kite/base/Event.h"

#include <string>

namespace kite2d {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    // Not owned; null until the producer sets it.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace kite2d
