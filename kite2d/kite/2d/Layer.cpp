/*
 * Connects a node to touch, acceleration and keyboard input by registering listeners whose lambdas
 * forward to the layer's own handlers. For each kind of input an enabled flag records the request
 * and a listener pointer records the registration; dropListener undoes the latter. Listeners are
 * registered with scene graph priority for this layer. Touch settings are read while the listener
 * is built, so changing one on an enabled layer means tearing the listener down and building it
 * anew. The handlers defined here have empty bodies or return a fixed value.
 */
#include "kite/2d/Layer.h"

#include "kite/2d/LayerAccelerometer.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerAcceleration.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/StringUtils.h"

#include <new>

namespace kite2d {

Layer::Layer() {
    // Stored directly, as the scene does: no side effects wanted.
    _ignoreAnchorPointForPosition = true;
    // The anchor is the centre of the layer, but with the flag above set it does not shift the
    // layer's position.
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Covers the whole window by default. Without a director the content size is left as it is, and
// init still succeeds.
bool Layer::init() {
    if (_director)
        setContentSize(_director->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return StringUtils::format("<Layer | Tag = %d>", _tag); }

// Takes the pointer by reference so that the member itself is cleared, even when there is no
// dispatcher to remove the listener from. Passing a null listener is harmless, which lets callers
// drop before they create.
void Layer::dropListener(EventListener*& listener) {
    if (listener && _eventDispatcher)
        _eventDispatcher->removeEventListener(listener);
    listener = nullptr;
}

// ---- touches

void Layer::setTouchEnabled(bool enabled) {
    // The early return on an unchanged flag prevents a second registration. It also means that a
    // rebuild has to pass through false first, as the two setters below do.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    if (_touchListener || _eventDispatcher == nullptr)
        return;
    // The mode decides which family of handlers runs: one touch per call, or a vector of touches
    // per call. A layer gets one or the other, not both.
    if (_touchMode != Touch::DispatchMode::ALL_AT_ONCE) {
        auto* listener = EventListenerTouchOneByOne::create();
        if (listener == nullptr)
            return;
        // Copied into the listener here, hence the rebuild in setSwallowsTouches. The all-at-once
        // branch does not use the setting.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        if (listener == nullptr)
            return;
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // Reached only with a listener built in one of the branches, since a failed create has already
    // returned.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

// While touches are off the mode is just stored and takes effect at the next enabling. While they
// are on, switching off and on replaces the listener with one of the new kind.
void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (mode == _touchMode)
        return;
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// In all-at-once mode the listener is rebuilt too, although the new one behaves the same.
void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (swallowsTouches == _swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// The one-by-one listener receives this result as the return value of its began callback; the
// other touch callbacks return nothing.
bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return true; }
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

bool Layer::ktTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
void Layer::ktTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::ktTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::ktTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::ktTouchesBegan(__Set* /*touches*/, Event* /*event*/) {}
void Layer::ktTouchesMoved(__Set* /*touches*/, Event* /*event*/) {}
void Layer::ktTouchesEnded(__Set* /*touches*/, Event* /*event*/) {}
void Layer::ktTouchesCancelled(__Set* /*touches*/, Event* /*event*/) {}

int Layer::executeScriptTouchHandler(int /*eventType*/, Touch* /*touch*/, Event* /*event*/) { return 0; }

int Layer::executeScriptTouchesHandler(int /*eventType*/, const std::vector<Touch*>& /*touches*/, Event* /*event*/) {
    return 0;
}

// ---- accelerometer

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == _accelerometerEnabled)
        return;
    _accelerometerEnabled = enabled;
    // The device is switched before the listener is touched, so it follows the flag even when no
    // dispatcher exists or no listener can be created.
    layerSetDeviceAccelerometerEnabled(enabled);
    // Runs for enabling as well, so at most one acceleration listener is held.
    dropListener(_accelerationListener);
    if (!enabled || _eventDispatcher == nullptr)
        return;
    auto* listener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (listener == nullptr)
        return;
    _accelerationListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// Takes effect only while the accelerometer is enabled and the layer is running. The interval is
// not stored, so a call made earlier has to be repeated once both hold.
void Layer::setAccelerometerInterval(double interval) {
    if (_accelerometerEnabled && _running)
        layerSetDeviceAccelerometerInterval(static_cast<float>(interval));
}

void Layer::onAcceleration(Acceleration* /*acceleration*/, Event* /*event*/) {}

// ---- keyboard

void Layer::setKeyboardEnabled(bool enabled) {
    // Follows the same pattern as the accelerometer without a device to switch: record the flag,
    // drop the old listener, then create and register a new one.
    if (enabled == _keyboardEnabled)
        return;
    _keyboardEnabled = enabled;
    dropListener(_keyboardListener);
    if (!enabled || _eventDispatcher == nullptr)
        return;
    auto* listener = EventListenerKeyboard::create();
    if (listener == nullptr)
        return;
    // Both callbacks are set before the listener is handed to the dispatcher.
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    _keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// Shares the flag and the listener with the keyboard, so switching off either one switches off
// both.
void Layer::setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

} // namespace kite2d
