/*
 * Tags the event as FOCUS, which EventListenerFocus tests before casting back and reading both
 * widgets.
 */
#include "kite/base/EventFocus.h"

namespace kite2d {

EventFocus::EventFocus(ui::Widget* widgetLosingFocus, ui::Widget* widgetGettingFocus)
    : Event(Type::FOCUS), _widgetGettingFocus(widgetGettingFocus), _widgetLosingFocus(widgetLosingFocus) {}

} // namespace kite2d
