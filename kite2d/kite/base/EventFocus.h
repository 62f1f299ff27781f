#pragma once
// kite2d::EventFocus: focus moving from one widget to another. The widget
// library builds it on its stack and dispatches it; no event is built when
// the two widgets are the same. The widgets are not owned and not touched;
// either may be null.
//
// Kite thread only.

#include "kite/base/Event.h"

namespace kite2d {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLosingFocus, ui::Widget* widgetGettingFocus);

    ui::Widget* getWidgetLosingFocus() const { return _widgetLosingFocus; }
    ui::Widget* getWidgetGettingFocus() const { return _widgetGettingFocus; }

private:
    ui::Widget* _widgetGettingFocus;
    ui::Widget* _widgetLosingFocus;
};

} // namespace kite2d
