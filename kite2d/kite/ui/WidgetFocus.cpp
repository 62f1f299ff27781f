// The module's one focused widget, focus events and the D-pad navigation
// controller. Focus callbacks run with both widgets retained.

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventFocus.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/Widget.h"

namespace kite2d {
namespace ui {

namespace {

EventDispatcher* directorDispatcher() {
    Director* director = Director::getInstance();
    return director ? director->getEventDispatcher() : nullptr;
}
} // namespace

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus)
        widgetLostFocus->_focused = false;
    if (widgetGetFocus) {
        widgetGetFocus->_focused = true;
        _focusedWidget = widgetGetFocus;
        if (_focusNavigationController)
            _focusNavigationController->setFirstFocusedWidget(widgetGetFocus);
    }
}

void Widget::setFocused(bool focus) {
    _focused = focus;
    if (focus) {
        _focusedWidget = this;
        if (_focusNavigationController)
            _focusNavigationController->setFirstFocusedWidget(this);
    }
}

void Widget::requestFocus() {
    if (this == _focusedWidget)
        return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    if (widgetLoseFocus && !widgetLoseFocus->isFocused())
        widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus)
        return;
    Held holdLosing(widgetLoseFocus);
    Held holdGetting(widgetGetFocus);
    if (widgetGetFocus)
        if (auto callback = widgetGetFocus->onFocusChanged)
            callback(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus)
        if (auto callback = widgetLoseFocus->onFocusChanged)
            callback(widgetLoseFocus, widgetGetFocus);
    if (EventDispatcher* dispatcher = directorDispatcher()) {
        EventFocus event(widgetLoseFocus, widgetGetFocus);
        dispatcher->dispatchEvent(&event);
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    Held hold(this);
    if (onNextFocusedWidget)
        if (Widget* next = onNextFocusedWidget(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    const bool currentIsLayout = dynamic_cast<LayoutContainerProtocol*>(current) != nullptr;
    if (!isFocused() && !currentIsLayout)
        return current;
    Widget* parent = getWidgetParent();
    if (parent && dynamic_cast<LayoutContainerProtocol*>(parent))
        return parent->findNextFocusedWidget(direction, current);
    // No layout above: the focus loops inside the outermost layout (which
    // overrides this search), and stays on any other widget.
    if (currentIsLayout)
        return current->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::enableDpadNavigation(bool enable) {
    if (enable) {
        if (_focusNavigationController == nullptr) {
            _focusNavigationController = new FocusNavigationController();
            _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
        }
        _focusNavigationController->enableFocusNavigation(true);
    } else {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    }
}

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

void Widget::FocusNavigationController::enableFocusNavigation(bool flag) {
    if (_enableFocusNavigation == flag)
        return;
    _enableFocusNavigation = flag;
    if (flag)
        addKeyboardEventListener();
    else
        removeKeyboardEventListener();
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
    if (_keyboardListener)
        return;
    EventDispatcher* dispatcher = directorDispatcher();
    if (dispatcher == nullptr)
        return;
    _keyboardListener = EventListenerKeyboard::create();
    _keyboardListener->retain();
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeypadKeyPressed(key, event);
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener, _keyboardEventPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener() {
    if (_keyboardListener == nullptr)
        return;
    if (EventDispatcher* dispatcher = directorDispatcher())
        dispatcher->removeEventListener(_keyboardListener);
    _keyboardListener->release();
    _keyboardListener = nullptr;
}

void Widget::FocusNavigationController::onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* /*event*/) {
    if (!_enableFocusNavigation || _firstFocusedWidget == nullptr)
        return;
    FocusDirection direction;
    switch (keyCode) {
    case EventKeyboard::KeyCode::KEY_DPAD_LEFT: direction = FocusDirection::LEFT; break;
    case EventKeyboard::KeyCode::KEY_DPAD_RIGHT: direction = FocusDirection::RIGHT; break;
    case EventKeyboard::KeyCode::KEY_DPAD_UP: direction = FocusDirection::UP; break;
    case EventKeyboard::KeyCode::KEY_DPAD_DOWN: direction = FocusDirection::DOWN; break;
    default: return;
    }
    _firstFocusedWidget = _firstFocusedWidget->findNextFocusedWidget(direction, _firstFocusedWidget);
}

} // namespace ui
} // namespace kite2d
