// The GLFW back end of the controller layer: discovery, GLFW's joystick
// callback, the once-a-pass poll, and the process-wide list of controllers
// with their deferred deletion.
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/platform/Controller.h"
#include "kite/platform/ControllerBackEnd.h"

#include <array>
#include <memory>
#include <vector>

namespace kite2d {

namespace {

// GLFW's gamepad buttons 0 to 14 (A, B, X, Y, left bumper, right bumper,
// back, start, guide, left thumb, right thumb, d-pad up, right, down, left)
// and axes 0 to 5 (left X, left Y, right X, right Y, left trigger, right
// trigger) as key codes.
constexpr std::array<int, GLFW_GAMEPAD_BUTTON_LAST + 1> kButtonCodes = {
    Controller::BUTTON_A,
    Controller::BUTTON_B,
    Controller::BUTTON_X,
    Controller::BUTTON_Y,
    Controller::BUTTON_LEFT_SHOULDER,
    Controller::BUTTON_RIGHT_SHOULDER,
    Controller::BUTTON_BACK,
    Controller::BUTTON_START,
    Controller::BUTTON_GUIDE,
    Controller::BUTTON_LEFT_THUMBSTICK,
    Controller::BUTTON_RIGHT_THUMBSTICK,
    Controller::BUTTON_DPAD_UP,
    Controller::BUTTON_DPAD_RIGHT,
    Controller::BUTTON_DPAD_DOWN,
    Controller::BUTTON_DPAD_LEFT,
};
constexpr std::array<int, GLFW_GAMEPAD_AXIS_LAST + 1> kAxisCodes = {
    Controller::JOYSTICK_LEFT_X,  Controller::JOYSTICK_LEFT_Y,   Controller::JOYSTICK_RIGHT_X,
    Controller::JOYSTICK_RIGHT_Y, Controller::AXIS_LEFT_TRIGGER, Controller::AXIS_RIGHT_TRIGGER,
};
static_assert(sizeof(GLFWgamepadstate::buttons) == kButtonCodes.size(), "one code per GLFW gamepad button");
static_assert(sizeof(GLFWgamepadstate::axes) / sizeof(float) == kAxisCodes.size(), "one code per GLFW gamepad axis");

// The listed controllers in connection order (what getAllController
// answers), and the references that keep them alive, in the same order.
std::vector<Controller*>& listed() {
    static std::vector<Controller*> controllers;
    return controllers;
}
std::vector<std::shared_ptr<Controller>>& owned() {
    static std::vector<std::shared_ptr<Controller>> references;
    return references;
}
// Disconnected controllers: those since the last poll, and those of the
// pass before, which the next poll lets go of. A disconnection arrives
// inside the view's event polling; keeping the controller through one more
// whole pass lets the dispatch unwind and lets work queued during it for the
// kite thread run before the memory goes.
std::vector<std::shared_ptr<Controller>>& retiredSinceLastPoll() {
    static std::vector<std::shared_ptr<Controller>> references;
    return references;
}
std::vector<std::shared_ptr<Controller>>& retiredBeforeLastPoll() {
    static std::vector<std::shared_ptr<Controller>> references;
    return references;
}
// The lowest device id never given out.
int g_nextDeviceId = 0;

Controller* findByJoystick(int jid) {
    for (Controller* controller : listed())
        if (ControllerBackEnd::of(controller).jid == static_cast<uint32_t>(jid))
            return controller;
    return nullptr;
}

EventDispatcher* directorsDispatcher() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getEventDispatcher() : nullptr;
}

void joystickCallbackForGLFW(int jid, int event) { ControllerBackEnd::joystickCallback(jid, event); }

} // namespace

ControllerBackEnd& ControllerBackEnd::of(Controller* controller) { return *controller->_backEnd; }

void ControllerBackEnd::addNewController(int jid, int deviceId) {
    if (findByJoystick(jid) != nullptr)
        return;
    // A device id given out before (the list shrinks on disconnections, and
    // discovery skips absent joysticks) is never handed out twice.
    if (deviceId < g_nextDeviceId)
        deviceId = g_nextDeviceId;
    g_nextDeviceId = deviceId + 1;
    const std::string name = joystickSource().getJoystickName(jid);
    std::shared_ptr<Controller> controller(new Controller(directorsDispatcher(), deviceId, name.c_str()));
    controller->_self = controller;
    ControllerBackEnd& record = of(controller.get());
    record.jid = static_cast<uint32_t>(jid);
    record.connected = true;
    listed().push_back(controller.get());
    owned().push_back(controller);
    log("[KTController-glfw:AddNewController] Controller GLFW_JOYSTICK_%d '%s' PRESENT", jid + 1, name.c_str());
    controller->onConnected();
}

void ControllerBackEnd::joystickCallback(int jid, int event) {
    log("[KTController-glfw:joystick_callback] jid:%d  event:%s", jid,
        event == GLFW_CONNECTED ? "CONNECTED" : "DISCONNECTED");
    if (event == GLFW_CONNECTED) {
        if (Controller* controller = findByJoystick(jid)) {
            of(controller).connected = true;
            controller->onConnected();
            log("[KTController-glfw:joystick_callback] Gamepad reconnected");
        } else {
            addNewController(jid, static_cast<int>(listed().size()));
        }
        return;
    }
    if (event != GLFW_DISCONNECTED)
        return;
    Controller* controller = findByJoystick(jid);
    if (controller == nullptr) {
        log("[KTController-glfw:joystick_callback] Disconnected. Could not find the controller");
        return;
    }
    // Our own reference first: the dispatch below may reach code that takes
    // the list apart.
    std::shared_ptr<Controller> keep = controller->getShared();
    controller->onDisconnected();
    for (size_t i = 0; i < listed().size(); i++) {
        if (listed()[i] != controller)
            continue;
        listed().erase(listed().begin() + static_cast<std::ptrdiff_t>(i));
        owned().erase(owned().begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    retiredSinceLastPoll().push_back(std::move(keep));
}

void ControllerBackEnd::startDiscovery() {
    joystickSource().setJoystickCallback(joystickCallbackForGLFW);
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_4; jid++) {
        if (joystickSource().isJoystickPresent(jid))
            addNewController(jid, jid);
        else
            log("[KTController-glfw:startDis] Controller GLFW_JOYSTICK_%d NOT present", jid + 1);
    }
    log("[KTController-glfw:startDis]  Num of controllers present:%zu", listed().size());
}

void ControllerBackEnd::releaseRetired() {
    retiredBeforeLastPoll().clear();
    retiredBeforeLastPoll().swap(retiredSinceLastPoll());
}

void ControllerBackEnd::poll() {
    releaseRetired();
    // A copy: a listener may connect or disconnect controllers while the
    // events of this pass are dispatched; those changes count from the next
    // pass, and each controller polled is held until its events are out.
    const std::vector<std::shared_ptr<Controller>> controllers = owned();
    for (const std::shared_ptr<Controller>& controller : controllers) {
        ControllerBackEnd& record = of(controller.get());
        if (!record.connected || !joystickSource().isJoystickGamepad(static_cast<int>(record.jid))) {
            log("[KTController-glfw:pollJoysticks] Gamepad Not connected or not a gamepad:%u", record.jid);
            continue;
        }
        GLFWgamepadstate state{};
        if (!joystickSource().getGamepadState(static_cast<int>(record.jid), &state)) {
            log("[KTController-glfw:pollJoysticks] Unable to retrieve %u state", record.jid);
            continue;
        }
        const GLFWgamepadstate before = record.state;
        // The new state is stored first, so a listener that polls again
        // from inside an event sees no change twice.
        record.state = state;
        for (size_t i = 0; i < kButtonCodes.size(); i++) {
            if (state.buttons[i] != before.buttons[i])
                controller->onButtonEvent(kButtonCodes[i], state.buttons[i] != 0, static_cast<float>(state.buttons[i]),
                                          false);
        }
        for (size_t i = 0; i < kAxisCodes.size(); i++) {
            // Exact comparison: every change GLFW reports is one event (a
            // NaN always differs).
            if (!(state.axes[i] == before.axes[i]))
                controller->onAxisEvent(kAxisCodes[i], state.axes[i], true);
        }
    }
}

// ---- Controller's process-wide entry points

const std::vector<Controller*>& Controller::getAllController() { return listed(); }

Controller* Controller::getControllerByTag(int tag) {
    for (Controller* controller : listed())
        if (controller->_controllerTag == tag)
            return controller;
    return nullptr;
}

void Controller::startDiscoveryController() { ControllerBackEnd::startDiscovery(); }

void Controller::stopDiscoveryController() {}

void Controller::pollJoysticks() { ControllerBackEnd::poll(); }

} // namespace kite2d
