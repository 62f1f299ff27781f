#pragma once
// kite2d::Layer: a window-sized node that can take touch, keyboard and
// accelerometer events itself. Each kind is switched on with its setter,
// which makes a listener bound to the layer's virtual handlers (so a
// subclass's overrides receive the events) and files it with the node's
// event dispatcher at scene-graph priority: its turn follows the layer's
// draw order and it is paused while the layer does not run. Switching a kind
// off removes its listener at once.
//
// The touch mode picks the listener kind: ALL_AT_ONCE (the default) hands the
// onTouches* handlers every changed touch of an event, ONE_BY_ONE hands
// onTouch* one touch at a time and swallows the touches onTouchBegan claims
// (the base claims every touch) unless swallowing is switched off.
//
// Like the scene, a layer positions its bottom-left corner (it ignores its
// anchor point) and its anchor is the centre.
//
// Kite thread only.

#include "kite/2d/Node.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/Touch.h"

#include <vector>

namespace kite2d {

class Event;
class EventListener;
class __Set;
struct Acceleration;

class Layer : public Node {
public:
    // Constructed and init; autoreleased, or null when allocation or init
    // fails.
    static Layer* create();

    Layer();
    ~Layer() override;

    // "<Layer | Tag = %d>".
    std::string getDescription() const override;
    // Content size := the Director's window size; true.
    bool init() override;

    // Old-style handlers, never called (ktTouchBegan answers false).
    virtual bool ktTouchBegan(Touch* touch, Event* event);
    virtual void ktTouchMoved(Touch* touch, Event* event);
    virtual void ktTouchEnded(Touch* touch, Event* event);
    virtual void ktTouchCancelled(Touch* touch, Event* event);
    virtual void ktTouchesBegan(__Set* touches, Event* event);
    virtual void ktTouchesMoved(__Set* touches, Event* event);
    virtual void ktTouchesEnded(__Set* touches, Event* event);
    virtual void ktTouchesCancelled(__Set* touches, Event* event);

    // One touch at a time; onTouchBegan claims the touch (the base claims
    // every one).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Every changed touch of an event at once.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // Keeps the slot order of the handler table; nothing calls it.
    virtual void reservedHandler0() {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void reservedHandler1() {}

    // A change while touch is on rebuilds the listener with the new setting.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Also switches the device's accelerometer (nothing on the desktop).
    virtual void setAccelerometerEnabled(bool enabled);
    // Seconds; handed to the device only while enabled and running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void reservedHandler2() {}
    virtual void reservedHandler3() {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    // The keyboard flag under its old name.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    // setKeyboardEnabled.
    virtual void setKeypadEnabled(bool enabled);
    virtual void reservedHandler4() {}
    virtual void reservedHandler5() {}

    bool isTouchEnabled() const { return _touchEnabled; }
    void setTouchEnabled(bool enabled);
    // Script hooks of older code: 0, never called.
    int executeScriptTouchHandler(int eventType, Touch* touch, Event* event);
    int executeScriptTouchesHandler(int eventType, const std::vector<Touch*>& touches, Event* event);

protected:
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr; // held by the dispatcher
    EventListener* _keyboardListener = nullptr;
    EventListener* _accelerationListener = nullptr;
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;

private:
    // Removes `listener` from the dispatcher (when both exist) and clears it.
    void dropListener(EventListener*& listener);
};

} // namespace kite2d
