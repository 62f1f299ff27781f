// Touch phases of a widget. Each handler holds the widget (and a parent
// while it intercepts) for the whole phase: a callback may remove or
// release either. Callbacks are called through copies, so one may also
// replace itself.

#include "kite/2d/Camera.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/Touch.h"
#include "kite/ui/HeldRef.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/Widget.h"

namespace kite2d {
namespace ui {

// Enabling builds a fresh listener and disabling drops it. The equality test makes a repeated
// value a no-op, so a second enable can't replace a listener that is still registered and
// retained.
void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // This is the widget's own reference, and the release in the disabling branch balances it.
        _touchListener->retain();
        // Each enable starts with swallowing on, so a setSwallowTouches(false) made earlier
        // doesn't survive a disable and enable.
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

// The setting lives in the listener alone. While touch is disabled this call has no effect and
// isSwallowTouches reports false.
void Widget::setSwallowTouches(bool swallow) {
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener ? _touchListener->isSwallowTouches() : false; }

// Replaces the previous pair. The event methods need both parts, so a null in either one turns
// this route off.
void Widget::addTouchEventListener(Ref* target, TouchEventSelector selector) {
    _touchEventListener = target;
    _touchEventSelector = selector;
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, hitPoint);
}

// Finds the nearest clipping ancestor, tests the point against it, then lets that ancestor do the
// same for its own. The point must therefore lie inside every nested clipping widget found this
// way; with none the answer is true.
bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    _affectByClipping = false;
    Widget* clippingParent = nullptr;
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<LayoutContainerProtocol*>(parent);
        if (layout && layout->isClippingEnabled()) {
            // A clipping container that is not a Widget has no hitTest to ask, so the search goes
            // on above it.
            clippingParent = dynamic_cast<Widget*>(parent);
            if (clippingParent) {
                _affectByClipping = true;
                break;
            }
        }
    }
    if (clippingParent == nullptr)
        return true;
    const Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr)
        camera = _hittedByCamera;
    if (!clippingParent->hitTest(point, camera, nullptr))
        return false;
    return clippingParent->isClippingParentContainsPoint(point);
}

// Lends the parent this widget's hit camera for the length of the call; afterwards the parent's
// stored camera is null.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (parent == nullptr)
        return;
    Held hold(parent);
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// Passes the event one level further with the original sender, so it climbs until a widget has no
// widget parent.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event* /*unusedEvent*/) {
    Held hold(this);
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        // The widget's own rectangle is tested first, then the clipping ancestors. A button half
        // scrolled out of a clipping layout is thus hit only on the half inside it.
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Later moves of this touch are tested through the same camera, whichever one is being
            // visited by then.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted)
        return false;
    setHighlighted(true);
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*unusedEvent*/) {
    Held hold(this);
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: it goes off outside the rectangle and on again when the
    // finger returns. onTouchEnded reads it to choose between release and cancel.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*unusedEvent*/) {
    Held hold(this);
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after propagation, so a parent that drops the highlight while intercepting turns the
    // release into a cancel, and before the reset below, which would lose the answer.
    const bool highlight = _highlight;
    setHighlighted(false);
    if (highlight)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event* /*unusedEvent*/) {
    Held hold(this);
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() {
    Held hold(this);
    if (TouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::BEGAN);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::BEGAN));
}

void Widget::moveEvent() {
    Held hold(this);
    if (TouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::MOVED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::MOVED));
}

// The only place that runs the click callback, so a click needs a touch that ends while
// highlighted. Focus is requested first, then the touch callback, the selector and the click
// follow.
void Widget::releaseUpEvent() {
    Held hold(this);
    if (_focusEnabled)
        requestFocus();
    if (TouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::ENDED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::ENDED));
    // Copied only now, so a click callback installed by an ENDED handler above is the one that
    // runs.
    if (ClickCallback callback = _clickEventListener)
        callback(this);
}

// Serves both a cancelled touch and a release outside the widget; receivers see CANCELED either
// way and no click follows.
void Widget::cancelUpEvent() {
    Held hold(this);
    if (TouchCallback callback = _touchEventCallback)
        callback(this, TouchEventType::CANCELED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::CANCELED));
}

} // namespace ui
} // namespace kite2d
