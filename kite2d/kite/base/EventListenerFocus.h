#pragma once
// kite2d::EventListenerFocus: focus changes among widgets ("__kt_focus_event").
// A listener without onFocusChanged is refused; one emptied after it was
// filed receives nothing.
//
// Kite thread only.

#include "kite/base/EventListener.h"

namespace kite2d {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out.
    static EventListenerFocus* create();

    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    // (widget losing focus, widget getting focus); either may be null.
    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

protected:
    EventListenerFocus() = default;
    bool init();
};

} // namespace kite2d
