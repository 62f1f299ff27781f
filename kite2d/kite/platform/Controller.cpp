/*
 * Keeps a gamepad's current and previous key status and turns what is reported to it into events.
 * The button and axis handlers update both maps before they dispatch, so a listener already reads
 * the new status. The three event objects are made once and refilled for each dispatch, so a
 * listener that needs a key code later must copy it.
 */
#include "kite/platform/Controller.h"

#include "kite/base/EventDispatcher.h"
#include "kite/platform/ControllerBackEnd.h"
#include "kite/platform/ControllerType.h"
#include "log/QVLog.h"

namespace kite2d {

using EventKind = EventController::ControllerEventType;

Controller::Controller(EventDispatcher* eventDispatcher, int deviceId, const char* deviceName)
    : _deviceName(deviceName != nullptr ? deviceName : ""), _deviceId(deviceId),
      _controllerType(kControllerFormUnknown), _backEnd(new ControllerBackEnd(this)), _eventDispatcher(eventDispatcher),
      _connectEvent(new EventController(EventKind::CONNECTION, this, false)),
      _keyEvent(new EventController(EventKind::BUTTON_STATUS_CHANGED, this, 0)),
      _axisEvent(new EventController(EventKind::AXIS_STATUS_CHANGED, this, 0)) {
    _allKeyStatus.max_load_factor(1.0f);
    _allKeyPrevStatus.max_load_factor(1.0f);
    // Creates the entries for all 24 codes, 1000 to 1023, in both maps.
    resetAllKeyStatus();
    // The Director may be purged while controllers live on: the dispatcher
    // stays valid for as long as they point at it.
    if (_eventDispatcher != nullptr)
        _eventDispatcher->retain();
}

Controller::~Controller() {
    delete _backEnd;
    delete _connectEvent;
    delete _keyEvent;
    delete _axisEvent;
    // Gives back the reference taken in the constructor; a null dispatcher was never retained.
    if (_eventDispatcher != nullptr)
        _eventDispatcher->release();
}

bool Controller::isConnected() const { return _backEnd->connected; }

// operator[] inserts a missing code, which is why this getter is not const; unordered_map
// references survive the rehash an insertion can cause.
const Controller::KeyStatus& Controller::getKeyStatus(int keyCode) { return _allKeyStatus[keyCode]; }

const Controller::KeyStatus& Controller::getPreviousKeyStatus(int keyCode) { return _allKeyPrevStatus[keyCode]; }

void Controller::resetAllKeyStatus() {
    for (int code = kFirstKey; code <= kLastKey; code++) {
        for (auto* map : {&_allKeyStatus, &_allKeyPrevStatus}) {
            KeyStatus& status = (*map)[code];
            status.isPressed = false;
            status.value = 0.0f;
        }
    }
}

int32_t Controller::getControllerType() {
    // The unknown form doubles as the mark for "not asked yet", so the name is classified at the
    // first call, not at construction.
    if (_controllerType == kControllerFormUnknown) {
        _controllerType = controllerTypeOf(_deviceName);
        QVLogLine(IMPORTANT, "Detected controller: '%s' Type: '%s' (%d)", _deviceName.c_str(),
                  controllerTypeName(_controllerType).c_str(), _controllerType);
    }
    return _controllerType;
}

// Without a dispatcher only the event is dropped; the status changes made by the callers still
// stand.
void Controller::dispatch(EventController* event) {
    if (_eventDispatcher != nullptr)
        _eventDispatcher->dispatchEvent(event);
}

void Controller::onConnected() {
    _connectEvent->setConnectStatus(true);
    dispatch(_connectEvent);
}

void Controller::onDisconnected() {
    // Cleared before the dispatch, so a listener handling the disconnection already gets false
    // from isConnected.
    _backEnd->connected = false;
    _connectEvent->setConnectStatus(false);
    dispatch(_connectEvent);
}

void Controller::onButtonEvent(int keyCode, bool isPressed, float value, bool isAnalog) {
    KeyStatus& status = _allKeyStatus[keyCode];
    // The copy must come before the writes below. A press from 0 to 1 leaves the previous map
    // released with 0 and the current one pressed with 1. Nothing compares the two, so a repeated
    // report still raises an event.
    _allKeyPrevStatus[keyCode] = status;
    status.isPressed = isPressed;
    status.value = value;
    status.isAnalog = isAnalog;
    _keyEvent->setKeyCode(keyCode);
    dispatch(_keyEvent);
}

void Controller::onAxisEvent(int keyCode, float value, bool isAnalog) {
    KeyStatus& status = _allKeyStatus[keyCode];
    _allKeyPrevStatus[keyCode] = status;
    // Must precede the new value: moving from 0.25 to 0.75 leaves previousValue 0.25 and value
    // 0.75. isPressed is not touched by axis events.
    status.previousValue = status.value;
    status.value = value;
    status.isAnalog = isAnalog;
    _axisEvent->setKeyCode(keyCode);
    dispatch(_axisEvent);
}

} // namespace kite2d
