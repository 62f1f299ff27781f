// The game engine's controllers as the Kite back end's source, end to end:
// a fake joystick (this machine has no input devices) under the engine's
// real controller layer and the Director's real dispatcher, the source's
// table, and KiteController turning what the engine saw into gamepad input.
// The start-up hands GLFW the client's mapping list before discovery; the
// polling thread's reads race the kite thread's connections and polls; a
// reset from another thread reaches the controller only on the kite thread,
// and never one that is gone. The engine's controller list is process-wide:
// each case wants a process of its own (as CTest runs them).
#include "client/controller/KiteController.h"
#include "client/controller/SDLMappings.h"
#include "client/controller/engine/EngineControllerStartup.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Controller.h"
#include "kite/platform/ControllerType.h"
#include "kite/platform/EventListenerController.h"
#include "kite/platform/JoystickSource.h"
#include "osa/KiteThread.h"

#include "support/common/ManualTimeProvider.h"
#include "support/controllers/RecordingListener.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

using Events = std::vector<std::string>;
using kite2d::Controller;

namespace {

// Joysticks as GLFW would report them; the test raises the callback GLFW
// would call from inside its event polling.
class FakeJoysticks : public kite2d::JoystickSource {
public:
    void setJoystickCallback(ConnectionCallback cb) override {
        calls.push_back("callback");
        callback = cb;
    }
    bool isJoystickPresent(int jid) override { return pads.count(jid) != 0; }
    std::string getJoystickName(int jid) override { return pads.count(jid) ? pads[jid].name : ""; }
    bool isJoystickGamepad(int jid) override { return pads.count(jid) != 0; }
    bool getGamepadState(int jid, GLFWgamepadstate* out) override {
        if (!pads.count(jid))
            return false;
        *out = pads[jid].state;
        return true;
    }
    bool updateGamepadMappings(const std::string& text) override {
        calls.push_back("mappings");
        mappings = text;
        return true;
    }

    void plug(int jid, const std::string& name) {
        pads[jid].name = name;
        callback(jid, GLFW_CONNECTED);
    }
    void unplug(int jid) {
        pads.erase(jid);
        callback(jid, GLFW_DISCONNECTED);
    }

    struct Pad {
        std::string name;
        GLFWgamepadstate state{};
    };
    std::map<int, Pad> pads;
    ConnectionCallback callback = nullptr;
    std::vector<std::string> calls;
    std::string mappings;
};

class RealDispatcherServices : public kitetest::FakeDirectorServices {
public:
    kite2d::DirectorEventDispatcher* newEventDispatcher() override {
        return kite2d::DirectorServices::newEventDispatcher();
    }
};

class EngineControllers : public ::testing::Test {
protected:
    void SetUp() override {
        MarkAsKiteThread();
        services.install();
        ASSERT_NE(kite2d::Director::getInstance(), nullptr);
        dispatcher()->setEnabled(true);
        kite2d::setJoystickSource(&joysticks);
    }

    void TearDown() override {
        std::vector<int> jids;
        for (const auto& pad : joysticks.pads)
            jids.push_back(pad.first);
        for (int jid : jids)
            joysticks.unplug(jid);
        Controller::pollJoysticks();
        Controller::pollJoysticks();
        if (forwarder != nullptr)
            dispatcher()->removeEventListener(forwarder);
        backEnd.reset();
        source.reset();
        kite2d::setJoystickSource(nullptr);
        kite2d::setControllerTypeClassifier(nullptr);
        kite2d::setControllerTypeNamer(nullptr);
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    kite2d::EventDispatcher* dispatcher() { return kite2d::Director::getInstance()->getEventDispatcher(); }

    // What the main scene does: the Kite back end on the source, and a
    // controller listener of its own forwarding the engine's events to it.
    void StartBackEnd() {
        source = StartEngineControllers();
        ASSERT_NE(source, nullptr);
        backEnd = std::make_unique<KiteController>(source);
        backEnd->SetTimeProvider(&clock);
        backEnd->SetListener(&listener);
        KiteController* k = backEnd.get();
        forwarder = kite2d::EventListenerController::create();
        forwarder->onConnected = [k](Controller* c, kite2d::Event* e) { k->onControllerConnected(c, e); };
        forwarder->onDisconnected = [k](Controller* c, kite2d::Event* e) { k->onControllerDisconnected(c, e); };
        forwarder->onButtonPressed = [k](Controller* c, int code, kite2d::Event* e) {
            k->onControllerButtonPressed(c, code, e);
        };
        forwarder->onButtonReleased = [k](Controller* c, int code, kite2d::Event* e) {
            k->onControllerButtonReleased(c, code, e);
        };
        forwarder->onAxis = [k](Controller* c, int code, kite2d::Event* e) { k->onControllerAxis(c, code, e); };
        dispatcher()->addEventListenerWithFixedPriority(forwarder, 1);
        // The controllers discovery found, as the back end's first scan
        // takes them.
        backEnd->ResetInternal(CONTROLLER_GROUP_UNUSED);
    }

    Controller* byName(const std::string& name) {
        for (Controller* c : Controller::getAllController())
            if (c->getDeviceName() == name)
                return c;
        return nullptr;
    }

    RealDispatcherServices services;
    FakeJoysticks joysticks;
    vltest::ManualTimeProvider clock{20000};
    vltest::RecordingListener listener;
    std::shared_ptr<EngineControllerSource> source;
    std::unique_ptr<KiteController> backEnd;
    kite2d::EventListenerController* forwarder = nullptr;
};

TEST_F(EngineControllers, StartUpGivesGLFWTheMappingsThenDiscoversWithTheClientsTypes) {
    joysticks.pads[0].name = "Xbox Wireless Controller";
    joysticks.pads[2].name = "SHIELD Remote";
    StartBackEnd();
    EXPECT_EQ(joysticks.calls, (Events{"mappings", "callback"})) << "the mappings before discovery";
    EXPECT_EQ(joysticks.mappings, GetSDLMappingsText());

    Controller* pad = byName("Xbox Wireless Controller");
    Controller* remote = byName("SHIELD Remote");
    ASSERT_TRUE(pad && remote);
    EXPECT_EQ(source->GetAllControllers(), (std::vector<Controller*>{pad, remote})) << "connection order";
    EXPECT_EQ(source->GetDeviceName(remote), "SHIELD Remote");
    EXPECT_EQ(source->GetControllerType(pad), INPUT_FORM_GAMEPAD);
    EXPECT_EQ(source->GetControllerType(remote), INPUT_FORM_TV_REMOTE);
    EXPECT_EQ(backEnd->GetIndexForController(pad).get(), 0);
    EXPECT_EQ(backEnd->GetIndexForController(remote).get(), -1) << "remotes play as the system player";

    // A pointer the table never held answers nothing and is not touched.
    Controller* stranger = reinterpret_cast<Controller*>(&joysticks);
    EXPECT_EQ(source->GetDeviceName(stranger), "");
    EXPECT_EQ(source->GetControllerType(stranger), INPUT_FORM_UNKNOWN);
    EXPECT_EQ(source->GetKeyValue(stranger, Controller::BUTTON_A), 0.0f);
    source->ResetAllKeyStatus(stranger);
    EXPECT_EQ(source->GetKeyValue(pad, 999), 0.0f);
    EXPECT_EQ(source->GetKeyValue(pad, 1024), 0.0f);
}

TEST_F(EngineControllers, TheEnginesEventsBecomeGamepadInput) {
    StartBackEnd();
    joysticks.plug(1, "Pad");
    EXPECT_EQ(listener.Take(), Events{"connected 0 r0"});
    Controller* pad = byName("Pad");
    ASSERT_NE(pad, nullptr);

    GLFWgamepadstate& state = joysticks.pads[1].state;
    state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.6f;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
    Controller::pollJoysticks();
    // The back end read each axis value from the source's table while the
    // forwarding listener ran: the table was already up to date.
    EXPECT_EQ(listener.Take(), (Events{"press 0 4096", "left 0 19660 0", "rt 0 255"}));
    EXPECT_EQ(source->GetKeyValue(pad, Controller::JOYSTICK_LEFT_X), 0.6f);
    EXPECT_EQ(source->GetKeyValue(pad, Controller::BUTTON_A), 1.0f);

    state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_RELEASE;
    Controller::pollJoysticks();
    EXPECT_EQ(listener.Take(), Events{"release 0 4096"});
    EXPECT_EQ(source->GetKeyValue(pad, Controller::BUTTON_A), 0.0f);

    joysticks.unplug(1);
    EXPECT_EQ(listener.Take(), Events{"missing 0"});
    EXPECT_TRUE(source->GetAllControllers().empty()) << "gone with its disconnection event";
    EXPECT_EQ(source->GetDeviceName(pad), "");
    // The next pad takes the index that came free.
    joysticks.plug(3, "Second Pad");
    EXPECT_EQ(listener.Take(), Events{"connected 0 r0"});
}

TEST_F(EngineControllers, AResetFromAnotherThreadReachesTheControllerOnTheKiteThread) {
    joysticks.pads[0].name = "Pad";
    joysticks.pads[1].name = "Leaving Pad";
    StartBackEnd();
    Controller* pad = byName("Pad");
    Controller* leaving = byName("Leaving Pad");
    ASSERT_TRUE(pad && leaving);
    joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
    joysticks.pads[1].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
    Controller::pollJoysticks();
    ASSERT_TRUE(pad->getKeyStatus(Controller::BUTTON_B).isPressed);

    std::thread polling([&] {
        source->ResetAllKeyStatus(pad);
        source->ResetAllKeyStatus(leaving);
    });
    polling.join();
    EXPECT_EQ(source->GetKeyValue(pad, Controller::BUTTON_B), 0.0f) << "the table at once";
    EXPECT_TRUE(pad->getKeyStatus(Controller::BUTTON_B).isPressed) << "the controller only on the kite thread";

    // The second controller is gone, and freed, before the queue runs.
    joysticks.unplug(1);
    Controller::pollJoysticks();
    Controller::pollJoysticks();
    kite2d::Director::getInstance()->getScheduler()->doKiteThreadTasks();
    EXPECT_FALSE(pad->getKeyStatus(Controller::BUTTON_B).isPressed);
    EXPECT_EQ(pad->getKeyStatus(Controller::BUTTON_B).value, 0.0f);

    // On the kite thread the reset is immediate.
    joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_RELEASE;
    Controller::pollJoysticks();
    joysticks.pads[0].state.buttons[GLFW_GAMEPAD_BUTTON_B] = GLFW_PRESS;
    Controller::pollJoysticks();
    ASSERT_TRUE(pad->getKeyStatus(Controller::BUTTON_B).isPressed);
    source->ResetAllKeyStatus(pad);
    EXPECT_FALSE(pad->getKeyStatus(Controller::BUTTON_B).isPressed);
}

TEST_F(EngineControllers, PollingThreadReadsRaceConnectionsAndPolls) {
    StartBackEnd();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread polling([&] {
        VLINPUT_STATE state{};
        while (!done.load()) {
            for (Controller* c : source->GetAllControllers()) {
                source->GetDeviceName(c);
                source->GetControllerType(c);
                source->GetKeyValue(c, Controller::JOYSTICK_LEFT_Y);
            }
            backEnd->GetInputState(GamepadIndex(0), &state);
            clock.Advance(1000);
            backEnd->ScanControllers();
            reads++;
        }
    });
    // At least 200 rounds and until the polling thread has read a while
    // beside them, within five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int round = 0; round < 200 || (reads.load() < 50 && std::chrono::steady_clock::now() < deadline); round++) {
        joysticks.plug(round % 4, "Pad " + std::to_string(round % 4));
        joysticks.pads[round % 4].state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = static_cast<float>(round % 3) - 1.0f;
        Controller::pollJoysticks();
        if (round % 3 == 2)
            joysticks.unplug((round + 1) % 4);
        kite2d::Director::getInstance()->getScheduler()->doKiteThreadTasks();
    }
    done = true;
    polling.join();
    kite2d::Director::getInstance()->getScheduler()->doKiteThreadTasks();
    EXPECT_GE(reads.load(), 50);
    EXPECT_EQ(source->GetAllControllers().size(), Controller::getAllController().size());
}

} // namespace
