// The game-controller layer driven through a fake joystick source (this
// machine has no input devices): discovery, connection, reconnection and
// disconnection through the joystick callback, device ids, the lifetime of a
// disconnected controller, the poll (buttons before axes, exact float
// comparison), and the controller listener's pressed / released / repeat
// logic, all through the Director's real event dispatcher. The list and the
// device ids are process-wide, so each case expects a process of its own
// (as CTest runs them).

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/platform/ApplicationLoopServices.h"
#include "kite/platform/Controller.h"
#include "kite/platform/ControllerType.h"
#include "kite/platform/EventListenerController.h"
#include "kite/platform/JoystickSource.h"

#include "support/common/LogCapture.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Joysticks as GLFW would report them; the test raises the joystick
// callback GLFW would call from its event polling.
class FakeJoysticks : public JoystickSource {
public:
    // Defaults describe a readable gamepad at rest: the zeroed state means all buttons released
    // and all axes at 0, so a joystick that is merely plugged gives no input events when polled.
    struct Joystick {
        std::string name;
        bool gamepad = true;
        bool stateReadable = true;
        GLFWgamepadstate state{};
    };

    void setJoystickCallback(ConnectionCallback cb) override { callback = cb; }
    bool isJoystickPresent(int jid) override { return joysticks.count(jid) != 0; }
    // The count check comes before the lookup because operator[] on a map inserts a missing key,
    // and the joystick would then count as present.
    std::string getJoystickName(int jid) override { return joysticks.count(jid) ? joysticks[jid].name : ""; }
    bool isJoystickGamepad(int jid) override { return joysticks.count(jid) && joysticks[jid].gamepad; }
    // Fails without touching the output for an absent joystick, one that is no gamepad, or one
    // whose state is marked unreadable. The last two can be set apart so that a test can reach
    // each of the poll's two failure messages.
    bool getGamepadState(int jid, GLFWgamepadstate* out) override {
        if (!joysticks.count(jid) || !joysticks[jid].gamepad || !joysticks[jid].stateReadable)
            return false;
        *out = joysticks[jid].state;
        return true;
    }

    // The entry is written before the callback is raised, so code running inside the callback
    // already finds the joystick present and named. Plugging a jid that is already there changes
    // only its name and keeps its state.
    void plug(int jid, const std::string& name) {
        joysticks[jid].name = name;
        if (callback != nullptr)
            callback(jid, GLFW_CONNECTED);
    }
    // The entry goes first, so during the DISCONNECTED callback this source already answers absent
    // and an empty name. The name seen in a disconnection event therefore has to come from the
    // controller itself.
    void unplug(int jid) {
        joysticks.erase(jid);
        if (callback != nullptr)
            callback(jid, GLFW_DISCONNECTED);
    }

    // Public, so a test can add or change a joystick without raising the callback. Map nodes do
    // not move, so a reference to one entry's state stays valid while other joysticks come and go.
    std::map<int, Joystick> joysticks;
    ConnectionCallback callback = nullptr;
};

// Keeps the fake services except for the dispatcher: the qualified call skips the fake's override
// and builds the one from DirectorServices, so that events really reach listeners.
class RealDispatcherServices : public kitetest::FakeDirectorServices {
public:
    DirectorEventDispatcher* newEventDispatcher() override { return DirectorServices::newEventDispatcher(); }
};

// Default stream formatting keeps six significant digits and drops trailing zeros: 1.0f gives "1",
// and both 0.25f and 0.2500001f give "0.25". Expected lines must be written with that rounding in
// mind.
std::string number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Each event the fixture's listener receives becomes one text line in `lines`, so a test compares
// order, codes and values in a single vector.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        Director* director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        // The source must be in place before discovery below, which hands its callback to
        // whichever source is installed.
        setJoystickSource(&joysticks);
        listener = EventListenerController::create();
        // These callbacks capture the fixture, so the listener has to leave the dispatcher before
        // the fixture is destroyed; TearDown sees to that.
        listener->onConnected = [this](Controller* c, Event*) { note("connected", c); };
        listener->onDisconnected = [this](Controller* c, Event*) { note("disconnected", c); };
        listener->onButtonPressed = [this](Controller* c, int code, Event*) { note("pressed", c, code); };
        listener->onButtonReleased = [this](Controller* c, int code, Event*) { note("released", c, code); };
        listener->onButtonRepeat = [this](Controller* c, int code, Event*) { note("repeat", c, code); };
        listener->onAxis = [this](Controller* c, int code, Event*) { note("axis", c, code); };
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        // Registers the joystick callback (nothing is present yet).
        Controller::startDiscoveryController();
        lines.clear();
        // Discovery in SetUp has already logged its messages about missing joysticks. Without this
        // clear, "GLFW_JOYSTICK_2 NOT present" would count 2 instead of 1 in the discovery test.
        log.Clear();
    }

    void TearDown() override {
        // Every controller leaves, and two polls free them all.
        std::vector<int> jids;
        // The ids are copied first because unplug() erases from this same map, which would
        // invalidate the iterator of a loop running over it.
        for (const auto& joystick : joysticks.joysticks)
            jids.push_back(joystick.first);
        for (int jid : jids)
            joysticks.unplug(jid);
        Controller::pollJoysticks();
        Controller::pollJoysticks();
        EXPECT_TRUE(Controller::getAllController().empty());
        // Uninstalled only after the unplugging and the polls, which still need the fake, and
        // before the `joysticks` member it points to is destroyed.
        setJoystickSource(nullptr);
        setControllerTypeClassifier(nullptr);
        setControllerTypeNamer(nullptr);
        if (Director* director = Director::getInstance())
            director->getEventDispatcher()->removeEventListener(listener);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // "pressed d0 1004 v1" / "axis d0 1000 v0.25 p0" / "connected d0 'Pad'"
    void note(const char* what, Controller* c, int code = 0) {
        std::string line = std::string(what) + " d" + std::to_string(c->getDeviceId());
        // Code 0 marks a connection event, which has no key; the real key codes start at 1000, so
        // the two cannot be confused.
        if (code == 0) {
            line += " '" + c->getDeviceName() + "'";
        } else {
            // The status is read while the event is being delivered, so an expected line such as
            // "axis d0 1000 v0.25 p0" also proves that the controller stored the new and previous
            // values before it sent the event.
            const Controller::KeyStatus& status = c->getKeyStatus(code);
            line += " " + std::to_string(code) + " v" + number(status.value);
            // Wrapped in a std::string because comparing two char pointers with == would compare
            // addresses, not text.
            if (std::string(what) == "axis")
                line += " p" + number(status.previousValue);
        }
        lines.push_back(line);
    }

    Controller* byDevice(int deviceId) {
        for (Controller* c : Controller::getAllController())
            if (c->getDeviceId() == deviceId)
                return c;
        return nullptr;
    }

    // Ids come in list order, so comparing the result checks the order of the controllers as well
    // as which ones are listed.
    std::vector<int> deviceIds() {
        std::vector<int> ids;
        for (Controller* c : Controller::getAllController())
            ids.push_back(c->getDeviceId());
        return ids;
    }

    std::string dump() const {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    RealDispatcherServices services;
    EventDispatcher* dispatcher = nullptr;
    FakeJoysticks joysticks;
    EventListenerController* listener = nullptr;
    std::vector<std::string> lines;
    vltest::LogCapture log{NONE};
};

// The entries are put straight into the map with no callback raised, so only the discovery call
// can bring these controllers into the list. Their device ids equal their joystick ids here,
// leaving a gap at 1.
TEST_F(ControllerTest, DiscoveryListsThePresentJoysticksAmongTheFirstFour) {
    joysticks.joysticks[0].name = "Pad Zero";
    joysticks.joysticks[2].name = "Pad Two";
    joysticks.joysticks[6].name = "Beyond Four"; // discovery does not look there
    Controller::startDiscoveryController();
    ASSERT_NE(joysticks.callback, nullptr) << "the joystick callback is registered";

    EXPECT_EQ(deviceIds(), (std::vector<int>{0, 2}));
    EXPECT_EQ(lines, (std::vector<std::string>{"connected d0 'Pad Zero'", "connected d2 'Pad Two'"}));
    for (Controller* c : Controller::getAllController()) {
        EXPECT_TRUE(c->isConnected());
        EXPECT_EQ(c->getTag(), -1);
        EXPECT_NE(c->getShared(), nullptr) << "a listed controller can be held";
    }
    for (const char* expected :
         {"Kite: [KTController-glfw:AddNewController] Controller GLFW_JOYSTICK_1 'Pad Zero' PRESENT",
          "Kite: [KTController-glfw:startDis] Controller GLFW_JOYSTICK_2 NOT present",
          "Kite: [KTController-glfw:AddNewController] Controller GLFW_JOYSTICK_3 'Pad Two' PRESENT",
          "Kite: [KTController-glfw:startDis] Controller GLFW_JOYSTICK_4 NOT present",
          "Kite: [KTController-glfw:startDis]  Num of controllers present:2"})
        EXPECT_EQ(log.Count(expected), 1u) << expected << "\n" << log.Dump();

    // The one beyond the first four arrives through the callback.
    joysticks.plug(6, "Beyond Four");
    // The newcomer gets 3, one past the highest id in use. Neither its joystick id 6 nor the list
    // size 2 is used, and 2 already belongs to Pad Two.
    EXPECT_EQ(deviceIds(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(log.Contains("Kite: [KTController-glfw:joystick_callback] jid:6  event:CONNECTED")) << log.Dump();
}

TEST_F(ControllerTest, ConnectReconnectAndDisconnectThroughTheCallback) {
    EXPECT_TRUE(Controller::getAllController().empty());
    joysticks.plug(1, "Pad A");
    joysticks.plug(3, "Pad B");
    joysticks.plug(5, "Pad C");
    // Through the callback, ids follow the order of arrival: joysticks 1, 3 and 5 become devices
    // 0, 1 and 2. The rest of this test has to keep the two numberings apart.
    ASSERT_EQ(deviceIds(), (std::vector<int>{0, 1, 2}));
    Controller* first = Controller::getAllController()[0];

    // A second CONNECTED for a listed joystick: another connection event, no
    // second controller.
    joysticks.callback(1, GLFW_CONNECTED);
    EXPECT_EQ(Controller::getAllController().size(), 3u);
    // Comparing the pointer, not just the id, shows that the reconnection kept the same controller
    // object.
    EXPECT_EQ(Controller::getAllController()[0], first);
    EXPECT_TRUE(log.Contains("Kite: [KTController-glfw:joystick_callback] Gamepad reconnected")) << log.Dump();

    // The middle one leaves; the others keep their order.
    lines.clear();
    // Joystick 3 is device 1, so the event line says d1 while the log message says jid:3.
    joysticks.unplug(3);
    EXPECT_EQ(lines, std::vector<std::string>{"disconnected d1 'Pad B'"});
    EXPECT_EQ(deviceIds(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(log.Contains("Kite: [KTController-glfw:joystick_callback] jid:3  event:DISCONNECTED")) << log.Dump();

    // A DISCONNECTED for a joystick nobody lists only logs.
    lines.clear();
    // The callback is raised directly because joystick 9 was never plugged in.
    joysticks.callback(9, GLFW_DISCONNECTED);
    EXPECT_TRUE(lines.empty()) << dump();
    EXPECT_TRUE(
        log.Contains("Kite: [KTController-glfw:joystick_callback] Disconnected. Could not find the controller"));
    EXPECT_EQ(Controller::getAllController().size(), 2u);

    // Another event code is ignored.
    joysticks.callback(1, 0x40003);
    EXPECT_TRUE(lines.empty()) << dump();
}

TEST_F(ControllerTest, AControllerAddedAfterADisconnectGetsAFreshId) {
    for (int jid = 0; jid < 3; jid++)
        joysticks.joysticks[jid].name = "Pad " + std::to_string(jid);
    Controller::startDiscoveryController();
    ASSERT_EQ(deviceIds(), (std::vector<int>{0, 1, 2}));
    joysticks.unplug(0);
    // Two remain: a new one must not take id 2, which is still in use, nor 0.
    joysticks.plug(7, "Newcomer");
    // Ids 1 and 2 remain after the unplug, so a number taken from the list size would be 2 and
    // would clash. The new controller gets 3 and is appended at the end.
    EXPECT_EQ(deviceIds(), (std::vector<int>{1, 2, 3}));
    // The same joystick id coming back is a new controller with a new id.
    joysticks.plug(0, "Pad 0 again");
    EXPECT_EQ(deviceIds(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ControllerTest, ADisconnectedControllerLivesWhileHeldAndThroughTheNextPass) {
    joysticks.plug(0, "Held");
    joysticks.plug(1, "Unheld");
    Controller* held = Controller::getAllController()[0];
    Controller* unheld = Controller::getAllController()[1];
    // This is the only strong reference the test keeps, and it alone separates the fate of the two
    // controllers.
    std::shared_ptr<Controller> holder = held->getShared();
    // The shared pointer made for the unheld controller is a temporary that dies at the end of
    // this statement. The weak pointers observe the lifetimes without extending them.
    std::weak_ptr<Controller> watchHeld = holder, watchUnheld = unheld->getShared();

    // A listener reads the controller during its disconnection and queues a
    // look at it for later, as the input layer may.
    std::vector<std::string> later;
    // Replaces the fixture's callback so that the connected flag is recorded at the moment of the
    // event. It captures the local `later` by reference, so both joysticks must be unplugged
    // before the test ends; one left over would make TearDown call it after `later` is gone.
    listener->onDisconnected = [&](Controller* c, Event*) {
        lines.push_back("disconnected " + c->getDeviceName() + (c->isConnected() ? " connected" : " not connected"));
        later.push_back(c->getDeviceName());
    };
    joysticks.unplug(0);
    joysticks.unplug(1);
    // `lines` was not cleared after plugging, hence the two connection lines in front. The flag is
    // already false when the disconnection event arrives.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"connected d0 'Held'", "connected d1 'Unheld'",
                                        "disconnected Held not connected", "disconnected Unheld not connected"}));
    EXPECT_TRUE(Controller::getAllController().empty());
    EXPECT_FALSE(watchUnheld.expired()) << "not deleted inside the dispatch";
    // The raw pointer may be used here only because the weak pointer has just shown the object is
    // alive; after the second poll below it dangles.
    EXPECT_FALSE(unheld->isConnected());
    EXPECT_EQ(unheld->getDeviceName(), "Unheld");

    Controller::pollJoysticks(); // the pass of the disconnection
    EXPECT_FALSE(watchUnheld.expired()) << "kept through one more pass";
    Controller::pollJoysticks();
    EXPECT_TRUE(watchUnheld.expired()) << "freed at the second poll";
    EXPECT_FALSE(watchHeld.expired()) << "a holder keeps it";
    EXPECT_EQ(holder->getDeviceName(), "Held");
    // Dropping the last reference frees the controller at once, with no further poll needed.
    holder.reset();
    EXPECT_TRUE(watchHeld.expired());
}

TEST_F(ControllerTest, PollTurnsEachChangeIntoOneEventButtonsBeforeAxes) {
    joysticks.plug(0, "Pad");
    lines.clear();
    Controller::pollJoysticks();
    EXPECT_TRUE(lines.empty()) << "a gamepad at rest\n" << dump();

    // A reference into the fake's map: each edit below is what the next poll reads.
    GLFWgamepadstate& state = joysticks.joysticks[0].state;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.25f;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
    state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] = GLFW_PRESS;
    state.buttons[GLFW_GAMEPAD_BUTTON_BACK] = GLFW_PRESS;
    Controller::pollJoysticks();
    // Events follow GLFW's numbering, not the order in which the state was set: A is button 0,
    // BACK is 6 and DPAD_LEFT is 14, so 1022 comes before 1012. The axes follow, left X (0) before
    // the right trigger (5).
    const std::vector<std::string> first = {"pressed d0 1004 v1", "pressed d0 1022 v1", "pressed d0 1012 v1",
                                            "axis d0 1000 v0.25 p0", "axis d0 1018 v1 p0"};
    EXPECT_EQ(lines, first) << dump();

    lines.clear();
    Controller::pollJoysticks();
    EXPECT_TRUE(lines.empty()) << "held buttons and resting axes give nothing\n" << dump();

    state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_RELEASE;
    // The new value is a few float steps above 0.25f, so the exact comparison sees a change
    // although both values print as 0.25. A dead zone or tolerance in the poll would make the axis
    // line below disappear.
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.2500001f;
    Controller::pollJoysticks();
    EXPECT_EQ(lines, (std::vector<std::string>{"released d0 1004 v0", "axis d0 1000 v0.25 p0.25"})) << dump();
    Controller* pad = Controller::getAllController()[0];
    EXPECT_FALSE(pad->getKeyStatus(Controller::BUTTON_A).isPressed);
    EXPECT_TRUE(pad->getKeyStatus(Controller::JOYSTICK_LEFT_X).isAnalog);
    EXPECT_FALSE(pad->getKeyStatus(Controller::BUTTON_BACK).isAnalog);

    // A NaN never equals itself: one event on every pass.
    lines.clear();
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = std::nanf("");
    Controller::pollJoysticks();
    Controller::pollJoysticks();
    // One event for each of the two polls. The release and the 0.2500001f change were already
    // reported, so nothing else adds to the count.
    EXPECT_EQ(lines.size(), 2u) << dump();
}

TEST_F(ControllerTest, EveryGLFWButtonAndAxisHasItsCode) {
    joysticks.plug(0, "Pad");
    lines.clear();
    GLFWgamepadstate& state = joysticks.joysticks[0].state;
    for (unsigned char& button : state.buttons)
        button = GLFW_PRESS;
    // Any value other than the initial 0 would do; an axis left at 0 would count as unchanged and
    // send nothing.
    for (float& axis : state.axes)
        axis = -1.0f;
    Controller::pollJoysticks();
    // The first 15 entries are the buttons in GLFW order and the last 6 the axes, which is why the
    // loop below splits at 15. Index 0 is button A with 1004, index 15 is left X with 1000. Codes
    // 1006, 1009 and 1014 do not occur, so a poll never produces them.
    const std::vector<int> codes = {1004, 1005, 1007, 1008, 1015, 1016, 1022, 1021, 1023, 1019, 1020,
                                    1010, 1013, 1011, 1012, 1000, 1001, 1002, 1003, 1017, 1018};
    std::vector<std::string> expected;
    for (size_t i = 0; i < codes.size(); i++)
        expected.push_back((i < 15 ? "pressed d0 " : "axis d0 ") + std::to_string(codes[i]) +
                           (i < 15 ? " v1" : " v-1 p0"));
    EXPECT_EQ(lines, expected) << dump();
}

TEST_F(ControllerTest, AJoystickThatIsNoGamepadStaysListedAndLogsEveryPass) {
    joysticks.plug(2, "Flight stick");
    // Changed after plugging, so the controller is already listed when the poll finds that it is
    // no gamepad.
    joysticks.joysticks[2].gamepad = false;
    // A button is held down so that a poll which read the state anyway would show up as a pressed
    // line.
    joysticks.joysticks[2].state.buttons[0] = GLFW_PRESS;
    lines.clear();
    Controller::pollJoysticks();
    Controller::pollJoysticks();
    EXPECT_TRUE(lines.empty()) << dump();
    EXPECT_EQ(Controller::getAllController().size(), 1u);
    // One message per pass, naming the joystick id 2 and not the device id.
    EXPECT_EQ(log.Count("Kite: [KTController-glfw:pollJoysticks] Gamepad Not connected or not a gamepad:2"), 2u)
        << log.Dump();

    joysticks.joysticks[2].gamepad = true;
    // Now a gamepad whose state cannot be fetched: the second failure path, with its own message,
    // which must again send no event.
    joysticks.joysticks[2].stateReadable = false;
    Controller::pollJoysticks();
    EXPECT_TRUE(lines.empty()) << dump();
    EXPECT_EQ(log.Count("Kite: [KTController-glfw:pollJoysticks] Unable to retrieve 2 state"), 1u) << log.Dump();
}

TEST_F(ControllerTest, TheApplicationLoopPollsTheControllers) {
    joysticks.plug(0, "Pad");
    lines.clear();
    joysticks.joysticks[0].state.buttons[GLFW_GAMEPAD_BUTTON_START] = GLFW_PRESS;
    // Goes through the loop's service object instead of calling Controller directly, so the test
    // fails if that service stops forwarding to the controller poll.
    applicationLoopServices().pollJoysticks();
    EXPECT_EQ(lines, std::vector<std::string>{"pressed d0 1021 v1"}) << dump();
}

TEST_F(ControllerTest, ListenerPressedReleasedAndRepeatLogic) {
    struct Step {
        bool pressed;
        const char* expected; // null: no call
    };
    struct Case {
        const char* name;
        bool pressedSet, releasedSet, repeatSet;
        std::vector<Step> steps;
    };
    // A repeat is a press that arrives while the button is already down, and a release counts only
    // after a press. In "only released" the release is reported although no pressed callback was
    // set, so the press must be tracked regardless; in "only repeat" the first press is silent and
    // the second one is reported.
    const std::vector<Case> cases = {
        {"all set", true, true, true, {{true, "pressed"}, {true, "repeat"}, {false, "released"}, {false, nullptr}}},
        {"only released", false, true, false, {{true, nullptr}, {true, nullptr}, {false, "released"}}},
        {"no repeat", true, true, false, {{true, "pressed"}, {true, nullptr}, {false, "released"}}},
        {"only repeat", false, false, true, {{true, nullptr}, {true, "repeat"}, {false, nullptr}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own listener and controller, so no button left down in one case can
        // influence the next.
        EventListenerController* own = EventListenerController::create();
        std::vector<std::string> calls;
        if (c.pressedSet)
            own->onButtonPressed = [&](Controller*, int, Event*) { calls.push_back("pressed"); };
        if (c.releasedSet)
            own->onButtonReleased = [&](Controller*, int, Event*) { calls.push_back("released"); };
        if (c.repeatSet)
            own->onButtonRepeat = [&](Controller*, int, Event*) { calls.push_back("repeat"); };
        dispatcher->addEventListenerWithFixedPriority(own, 2);
        // Built on the stack and never listed. Having a dispatcher is enough for it to send
        // events, and the fixture's listener hears them too, which is why the expectations use
        // `calls` and not `lines`.
        Controller pad(dispatcher, 40, "By hand");
        for (size_t i = 0; i < c.steps.size(); i++) {
            calls.clear();
            pad.onButtonEvent(Controller::BUTTON_X, c.steps[i].pressed, c.steps[i].pressed ? 1.0f : 0.0f, false);
            const std::vector<std::string> expected =
                c.steps[i].expected ? std::vector<std::string>{c.steps[i].expected} : std::vector<std::string>{};
            EXPECT_EQ(calls, expected) << c.name << ", step " << i;
        }
        // The callbacks refer to `calls`, which ends with this iteration, so the listener must be
        // off the dispatcher by then.
        dispatcher->removeEventListener(own);
    }
}

TEST_F(ControllerTest, ListenerChecksTheEventBeforeItCasts) {
    EventListenerController* own = EventListenerController::create();
    EXPECT_TRUE(own->checkAvailable()) << "available with no callback set";
    EXPECT_EQ(own->clone(), nullptr);
    EXPECT_EQ(own->getListenerID(), "__kt_controller");
    EXPECT_EQ(own->getType(), EventListener::Type::GAME_CONTROLLER);

    // A custom event under the controller listeners' ID reaches them; it
    // must not be taken for a controller event.
    lines.clear();
    // Matching the listener ID only gets the event delivered. It carries no controller, so
    // treating it as an EventController would read memory that is not there.
    EventCustom custom("__kt_controller");
    dispatcher->dispatchEvent(&custom);
    EXPECT_TRUE(lines.empty()) << dump();

    Controller pad(dispatcher, 41, "By hand");
    // The class is right but the type value 7 is not one the listener handles; it must be logged
    // and reach no callback.
    EventController bad(static_cast<EventController::ControllerEventType>(7), &pad, 1004);
    dispatcher->dispatchEvent(&bad);
    EXPECT_TRUE(lines.empty()) << dump();
    // Exactly one message, because `own` was never added to the dispatcher and only the fixture's
    // listener received the event.
    EXPECT_EQ(log.Count("Invalid EventController type"), 1u) << log.Dump();
}

TEST_F(ControllerTest, KeyStatusResetAndAxisHistory) {
    // A null name is accepted and reads back as an empty string.
    Controller pad(nullptr, 3, nullptr); // no dispatcher: nothing is sent
    EXPECT_EQ(pad.getDeviceName(), "");
    EXPECT_FALSE(pad.isConnected());
    EXPECT_EQ(pad.getShared(), nullptr) << "not listed";
    pad.onAxisEvent(Controller::AXIS_LEFT_TRIGGER, 0.5f, true);
    pad.onAxisEvent(Controller::AXIS_LEFT_TRIGGER, 0.75f, true);
    EXPECT_EQ(pad.getKeyStatus(1017).value, 0.75f);
    EXPECT_EQ(pad.getKeyStatus(1017).previousValue, 0.5f);
    // The previous status is a whole copy of the status before the last event: after 0 to 0.5 to
    // 0.75 the current one holds 0.75 with previous 0.5, and the copy holds 0.5 with previous 0.
    EXPECT_EQ(pad.getPreviousKeyStatus(1017).value, 0.5f);
    EXPECT_EQ(pad.getPreviousKeyStatus(1017).previousValue, 0.0f);
    pad.onButtonEvent(Controller::BUTTON_Y, true, 1.0f, false);

    // Clears the pressed flag and value in both the current and the previous status, but leaves
    // the previous value and the analog flag alone, as the checks after the loop show for 1017.
    pad.resetAllKeyStatus();
    for (int code = 1000; code <= 1023; code++) {
        EXPECT_FALSE(pad.getKeyStatus(code).isPressed) << code;
        EXPECT_EQ(pad.getKeyStatus(code).value, 0.0f) << code;
        EXPECT_FALSE(pad.getPreviousKeyStatus(code).isPressed) << code;
        EXPECT_EQ(pad.getPreviousKeyStatus(code).value, 0.0f) << code;
    }
    EXPECT_EQ(pad.getKeyStatus(1017).previousValue, 0.5f) << "the previous value is kept";
    EXPECT_TRUE(pad.getKeyStatus(1017).isAnalog) << "so is the analog flag";
    // A code outside the range reads as released, made on the way.
    EXPECT_FALSE(pad.getKeyStatus(2000).isPressed);
}

TEST_F(ControllerTest, TypeIsAskedOnceAndLoggedOnce) {
    struct Case {
        const char* name;
        int32_t type;
        const char* typeName;
    };
    // Names are compared whole: the entry with a trailing space falls through to gamepad, as does
    // the empty name.
    const Case cases[] = {
        {"SHIELD Remote", 4, "INPUT_FORM_TV_REMOTE"},
        {"Hi keyboard", 4, "INPUT_FORM_TV_REMOTE"},
        {"TestRemote", 4, "INPUT_FORM_TV_REMOTE"},
        {"shield-ask-remote", 4, "INPUT_FORM_TV_REMOTE"},
        {"virtual-search", 4, "INPUT_FORM_TV_REMOTE"},
        {"Amazon Fire TV Remote", 4, "INPUT_FORM_TV_REMOTE"},
        {"SHIELD Remote ", 3, "INPUT_FORM_GAMEPAD"},
        {"Xbox Wireless Controller", 3, "INPUT_FORM_GAMEPAD"},
        {"", 3, "INPUT_FORM_GAMEPAD"},
    };
    for (const Case& c : cases) {
        Controller pad(nullptr, 0, c.name);
        EXPECT_EQ(pad.getControllerType(), c.type) << c.name;
        // The second call must return the stored type without another log line, hence the count of
        // 1 below. A new controller per entry keeps one stored type from hiding the next.
        EXPECT_EQ(pad.getControllerType(), c.type) << c.name;
        const std::string line = std::string("Detected controller: '") + c.name + "' Type: '" + c.typeName + "' (" +
                                 std::to_string(c.type) + ")";
        EXPECT_EQ(log.Count(line), 1u) << line << "\n" << log.Dump();
    }

    int asked = 0;
    // Two different answers, so that a classifier given the wrong name would yield 8 instead of 6.
    // The counter proves that the second getControllerType() does not ask again.
    setControllerTypeClassifier([&](const std::string& name) {
        asked++;
        return name == "Pen" ? 6 : 8;
    });
    setControllerTypeNamer([](int32_t form) { return "form" + std::to_string(form); });
    Controller pen(nullptr, 0, "Pen");
    EXPECT_EQ(pen.getControllerType(), 6);
    EXPECT_EQ(pen.getControllerType(), 6);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(log.Contains("Detected controller: 'Pen' Type: 'form6' (6)")) << log.Dump();
    // An installed namer receives even out-of-range values. Once it is removed, the built-in names
    // return and -1 and 9 both become INPUT_FORM_UNKNOWN.
    EXPECT_EQ(controllerTypeName(-1), "form-1");
    setControllerTypeNamer(nullptr);
    EXPECT_EQ(controllerTypeName(-1), "INPUT_FORM_UNKNOWN");
    EXPECT_EQ(controllerTypeName(9), "INPUT_FORM_UNKNOWN");
    EXPECT_EQ(controllerTypeName(7), "NUM_INPUT_FORMS");
}

TEST_F(ControllerTest, TagLookup) {
    joysticks.plug(0, "A");
    joysticks.plug(1, "B");
    Controller::getAllController()[1]->setTag(7);
    EXPECT_EQ(Controller::getControllerByTag(7), Controller::getAllController()[1]);
    // Controllers start with tag -1, so looking up -1 finds the one that was never tagged.
    EXPECT_EQ(Controller::getControllerByTag(-1), Controller::getAllController()[0]);
    EXPECT_EQ(Controller::getControllerByTag(8), nullptr);
}

} // namespace
