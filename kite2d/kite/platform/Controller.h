#pragma once
// kite2d::Controller: one connected gamepad, found through GLFW's joystick
// and gamepad interface (behind JoystickSource), with the state of its
// buttons and axes. Connections, button changes and axis changes become
// EventController events through the Director's event dispatcher; listeners
// receive them through EventListenerController.
//
// The main scene starts discovery (startDiscoveryController), and the main
// loop calls pollJoysticks once per pass, which reads every listed gamepad
// and turns each change into one event, buttons before axes, with no dead
// zone, threshold or rate limit. Later connections and disconnections come
// through GLFW's joystick callback inside the view's event polling.
//
// Lifetime: a controller is listed from its connection to its
// disconnection. After its disconnection event it leaves the list, reads
// not connected, and is deleted at the second pollJoysticks after that (so
// never inside the dispatch, and not before work queued during it has run);
// a holder that needs it longer takes getShared() while it is listed and
// keeps it alive as long as it holds that.
//
// Device ids are never reused within the process: a controller that
// connects after another one left gets a fresh id.
//
// Kite (main) thread only; nothing is locked. Log lines go through the
// engine log ("[KTController-glfw:...]"), the type detection line and a bad
// event kind through the system log at IMPORTANT.

#include "kite/base/EventController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

class EventDispatcher;
struct ControllerBackEnd;

class Controller {
public:
    // Key codes; 1006, 1009 and 1014 are in the range (reset with the
    // others) but nothing produces them.
    enum Key {
        KEY_NONE = 0,
        JOYSTICK_LEFT_X = 1000,
        JOYSTICK_LEFT_Y = 1001,
        JOYSTICK_RIGHT_X = 1002,
        JOYSTICK_RIGHT_Y = 1003,
        BUTTON_A = 1004,
        BUTTON_B = 1005,
        BUTTON_C = 1006,
        BUTTON_X = 1007,
        BUTTON_Y = 1008,
        BUTTON_Z = 1009,
        BUTTON_DPAD_UP = 1010,
        BUTTON_DPAD_DOWN = 1011,
        BUTTON_DPAD_LEFT = 1012,
        BUTTON_DPAD_RIGHT = 1013,
        BUTTON_DPAD_CENTER = 1014,
        BUTTON_LEFT_SHOULDER = 1015,
        BUTTON_RIGHT_SHOULDER = 1016,
        AXIS_LEFT_TRIGGER = 1017,
        AXIS_RIGHT_TRIGGER = 1018,
        BUTTON_LEFT_THUMBSTICK = 1019,
        BUTTON_RIGHT_THUMBSTICK = 1020,
        BUTTON_START = 1021,
        BUTTON_BACK = 1022,
        BUTTON_GUIDE = 1023,
    };
    static constexpr int kFirstKey = JOYSTICK_LEFT_X;
    static constexpr int kLastKey = BUTTON_GUIDE;

    struct KeyStatus {
        bool isPressed = false;
        float previousValue = 0.0f; // the value before the latest axis event
        float value = 0.0f;
        bool isAnalog = false;
    };

    // ---- the listed controllers (process-wide)

    // In connection order.
    static const std::vector<Controller*>& getAllController();
    // The first listed controller with that tag, or null.
    static Controller* getControllerByTag(int tag);
    // Registers the joystick callback, then lists the present joysticks among
    // ids 0 to 3 (later ones of any id arrive through the callback).
    static void startDiscoveryController();
    // Nothing: the callback stays and the controllers stay listed.
    static void stopDiscoveryController();
    // One pass over the listed controllers (see the class comment); frees
    // the controllers whose time has come first.
    static void pollJoysticks();

    // A controller that is not listed (the back end makes the listed ones):
    // both key maps reset, type 8, tag -1, not connected; events go to
    // `eventDispatcher` (retained; null: none are dispatched). A null name
    // counts as "".
    Controller(EventDispatcher* eventDispatcher, int deviceId, const char* deviceName);
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const std::string& getDeviceName() const { return _deviceName; }
    int getDeviceId() const { return _deviceId; }
    // The back end's connected flag: false before registration and after the
    // disconnection.
    bool isConnected() const;
    void setTag(int tag) { _controllerTag = tag; }
    int getTag() const { return _controllerTag; }

    // The current / previous status of a code; a missing entry is made
    // released with value 0. The reference stays valid as long as the
    // controller; what it holds changes with every event of that code.
    const KeyStatus& getKeyStatus(int keyCode);
    const KeyStatus& getPreviousKeyStatus(int keyCode);
    // Every code 1000 to 1023 in both maps: released, value 0 (previous
    // value and analog kept).
    void resetAllKeyStatus();

    // The INPUT_FORM of the device name (ControllerType.h), asked once and
    // cached; the first answer is logged as "Detected controller: '%s' Type:
    // '%s' (%d)".
    int32_t getControllerType();

    // Keeps the controller alive past its disconnection; null for a
    // controller that is not listed (made by hand).
    std::shared_ptr<Controller> getShared() const { return _self.lock(); }

    // ---- what the back end raises (public so a hand-made controller can be
    // driven; events are dispatched when a dispatcher is set)

    // The connection event with connected true / false; the disconnection
    // also clears the connected flag.
    void onConnected();
    void onDisconnected();
    // previous[code] := current[code]; current[code] := (pressed, value,
    // analog), its previous value kept; the key event with this code.
    void onButtonEvent(int keyCode, bool isPressed, float value, bool isAnalog);
    // previous[code] := current[code]; current previous value := current
    // value; value and analog set; the axis event with this code.
    void onAxisEvent(int keyCode, float value, bool isAnalog);

private:
    friend struct ControllerBackEnd;

    void dispatch(EventController* event);

    std::unordered_map<int, KeyStatus> _allKeyStatus;
    std::unordered_map<int, KeyStatus> _allKeyPrevStatus;
    std::string _deviceName;
    int _deviceId;
    int32_t _controllerType;
    int _controllerTag = -1;
    ControllerBackEnd* _backEnd;
    EventDispatcher* _eventDispatcher;
    EventController* _connectEvent;
    EventController* _keyEvent;
    EventController* _axisEvent;
    std::weak_ptr<Controller> _self; // set when listed
};

} // namespace kite2d
