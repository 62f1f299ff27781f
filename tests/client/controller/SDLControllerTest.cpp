// The SDL back end. Against real SDL with virtual game controllers (SDL's
// own virtual joystick driver and mapping): index assignment as pads come
// and go, remotes on the system player, the values and packet numbers a
// poll reads. Against stand-in SDL operations fed with crafted events: the
// failures SDL rarely shows (failed opens, nameless controllers, a device
// reported twice, events of unknown joysticks, negative triggers).
#include "client/controller/SDLController.h"

#include "client/controller/SDLMappings.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/RecordingListener.h"
#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Events = std::vector<std::string>;
using vltest::SDLVirtualPad;

namespace {

const char kNoMappingsRow[] = "";
// Mapping lists end with a null pointer. This one is the terminator alone, a list without rows;
// the next has one row before it.
const char* const kNoMappings[] = {nullptr};
const char* const kOneMapping[] = {kNoMappingsRow, nullptr};

// --- real SDL ---

class RealSDL : public ::testing::Test {
protected:
    // The listener is set before a pad exists, so every connection it hears comes from a later
    // Pump or scan. If the controller is not ready, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        controller = std::make_unique<SDLController>();
        ASSERT_TRUE(controller->IsReady()) << log.Dump();
        controller->SetListener(&listener);
    }
    // The pads go first, while the controller still exists. Resetting the controller here also
    // ends it before the listener it points to: left to the members' reverse destruction order,
    // the listener would go first.
    void TearDown() override {
        pads.clear();
        controller.reset();
    }
    // The pads are held by pointer, so the references handed out stay valid when the vector grows.
    // Attaching alone tells the controller nothing; it learns of the pad at the next Pump.
    SDLVirtualPad& Attach(const std::string& name = "Virtual Gamepad") {
        pads.push_back(std::make_unique<SDLVirtualPad>(name));
        EXPECT_TRUE(pads.back()->Attached()) << SDL_GetError();
        return *pads.back();
    }
    void Pump() { controller->ProcessControllerEvents(); }
    // A result of -1 is the system player, which the remotes share, and -2 means that the
    // controller has no index.
    int IndexOf(const SDLVirtualPad& pad) const {
        return controller->FindGamepadIndexForController(pad.InstanceId()).get();
    }
    // Only the connection calls, in order.
    Events Connections() {
        // Take empties the recorder, so button and stick calls made up to here are dropped, not
        // kept for a later check. Searching from position 0 matches the start of the text alone,
        // which keeps "disconnected" from counting as "connected".
        Events out;
        for (const std::string& e : listener.Take())
            if (e.rfind("connected", 0) == 0 || e.rfind("missing", 0) == 0 || e.rfind("disconnected", 0) == 0)
                out.push_back(e);
        return out;
    }

    // Declared before the controller, so the capture is in place before SetUp builds it and lasts
    // until after it is gone.
    vltest::LogCapture log{TRACE};
    std::unique_ptr<SDLController> controller;
    vltest::RecordingListener listener;
    std::vector<std::unique_ptr<SDLVirtualPad>> pads;
};

TEST_F(RealSDL, PadsTakeTheLowestFreeIndexAndAFifthWaitsUntilItLeaves) {
    SDLVirtualPad& a = Attach();
    SDLVirtualPad& b = Attach();
    SDLVirtualPad& c = Attach();
    Pump();
    EXPECT_EQ(IndexOf(a), 0);
    EXPECT_EQ(IndexOf(b), 1);
    EXPECT_EQ(IndexOf(c), 2);
    EXPECT_EQ(Connections(), (Events{"connected 0 r0", "connected 1 r0", "connected 2 r0"}));

    // Index 1 is free as soon as the pad is reported missing: the newcomer gets it without waiting
    // for the time-out, and the listener never hears "disconnected 1".
    b.Detach();
    Pump();
    EXPECT_EQ(Connections(), Events{"missing 1"});
    SDLVirtualPad& d = Attach();
    Pump();
    EXPECT_EQ(IndexOf(d), 1) << "the newcomer takes the index that came free";
    EXPECT_EQ(IndexOf(a), 0);
    EXPECT_EQ(IndexOf(c), 2) << "the others keep theirs";
    EXPECT_EQ(Connections(), Events{"connected 1 r0"});

    SDLVirtualPad& e = Attach();
    Pump();
    EXPECT_EQ(IndexOf(e), 3);
    // Discards the report of the fourth pad, so that the check after the fifth sees just what the
    // fifth caused.
    Connections();
    SDLVirtualPad& fifth = Attach();
    Pump();
    EXPECT_EQ(IndexOf(fifth), -2) << "four gamepads hold every index";
    EXPECT_EQ(Connections(), Events{});
    EXPECT_EQ(log.Count("arrived, but I couldn't allocate a controller slot to it"), 1u) << log.Dump();
    // Having no index is not the same as being closed: the handle stays on the controller's books,
    // and that is what lets its departure below be recognised and the handle closed.
    EXPECT_EQ(controller->OpenControllerCount(), 5u) << "the fifth stays open";

    // Its buttons reach nobody.
    fifth.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Pump();
    for (const std::string& event : listener.Take())
        EXPECT_EQ(event.find("press"), std::string::npos) << event;

    fifth.Detach();
    Pump();
    EXPECT_EQ(controller->OpenControllerCount(), 4u) << "the fifth's handle is closed when it leaves";
    EXPECT_FALSE(log.Contains("couldn't find any record of it existing")) << log.Dump();
    EXPECT_EQ(Connections(), Events{});
}

// The device name decides: a controller with a remote's name goes to index -1 and leaves 0 to 3
// for gamepads. The system player goes missing with its last remote, not its first.
TEST_F(RealSDL, RemotesShareTheSystemPlayer) {
    SDLVirtualPad& first = Attach("SHIELD Remote");
    SDLVirtualPad& second = Attach("Amazon Fire TV Remote");
    SDLVirtualPad& pad = Attach();
    Pump();
    EXPECT_EQ(IndexOf(first), -1);
    EXPECT_EQ(IndexOf(second), -1);
    EXPECT_EQ(IndexOf(pad), 0) << "remotes take no gamepad index";
    EXPECT_EQ(Connections(), (Events{"connected -1 r0", "connected 0 r0"})) << "the system player is announced once";

    // Both remotes feed the system player.
    first.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    second.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Pump();
    VLINPUT_STATE state;
    EXPECT_EQ(controller->GetInputState(GAMEPAD_INDEX_SYSTEM, &state), InputFormBit(INPUT_FORM_TV_REMOTE));
    EXPECT_EQ(state.Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_A);

    first.Detach();
    Pump();
    EXPECT_EQ(Connections(), Events{}) << "one remote remains";
    EXPECT_EQ(controller->GetInputState(GAMEPAD_INDEX_SYSTEM, &state), InputFormBit(INPUT_FORM_TV_REMOTE));
    // The d-pad button went away with the remote that held it while the other's A stayed, so a
    // read has to combine what each remaining remote holds. One shared record would keep the d-pad
    // stuck.
    EXPECT_EQ(state.Gamepad.wButtons, VLINPUT_GAMEPAD_A);
    second.Detach();
    Pump();
    EXPECT_EQ(Connections(), Events{"missing -1"});
    // The index is still within its time-out, but with no remote left to read the result is
    // already 0.
    EXPECT_EQ(controller->GetInputState(GAMEPAD_INDEX_SYSTEM, &state), 0);
}

TEST_F(RealSDL, ValuesAsAPollReadsThemWithOnePacketStepPerChange) {
    SDLVirtualPad& pad = Attach();
    Pump();
    listener.Take();
    VLINPUT_STATE state;
    ASSERT_EQ(controller->GetInputState(GamepadIndex(0), &state), InputFormBit(INPUT_FORM_GAMEPAD));
    // The packet number is compared relative to this reading, so the test does not depend on how
    // many steps the connection itself took.
    const uint32_t start = state.dwPacketNumber;

    struct Case {
        const char* what;
        int axis; // -1: a button
        int value; // the axis value, or the button with its state
        bool down;
        VLINPUT_GAMEPAD expected;
        const char* told;
    };
    // One record carried through the whole table: each row changes a field and stores a copy, so a
    // row expects the effects of all rows before it. Moving or removing a row changes what the
    // later ones must hold.
    VLINPUT_GAMEPAD g;
    std::vector<Case> cases;
    // SDL's y axis grows downwards, the record's upwards. Plain negation does not fit at the ends:
    // -32768 has no positive twin in 16 bits and becomes 32767, while 32767 becomes -32768 to
    // reach full scale. In between, 100 becomes -100.
    g.sThumbLY = 32767;
    cases.push_back({"left stick fully up", 1, -32768, false, g, "left 0 0 32767"});
    g.sThumbLY = -32768;
    cases.push_back({"left stick fully down", 1, 32767, false, g, "left 0 0 -32768"});
    g.sThumbLX = -12345;
    cases.push_back({"left stick x as it is", 0, -12345, false, g, "left 0 -12345 -32768"});
    g.sThumbRY = -100;
    cases.push_back({"right stick y inverted", 3, 100, false, g, "right 0 0 -100"});
    g.bLeftTrigger = 255;
    cases.push_back({"left trigger full", 4, 32767, false, g, "lt 0 255"});
    // SetAxis takes the raw joystick range, in which a trigger at rest is -32768, not 0. SDL's
    // mapping turns that range into a trigger value from 0 up.
    g.bLeftTrigger = 0;
    cases.push_back({"left trigger released", 4, -32768, false, g, "lt 0 0"});
    g.wButtons = VLINPUT_GAMEPAD_A;
    cases.push_back({"A", -1, SDL_CONTROLLER_BUTTON_A, true, g, "press 0 4096"});
    g.wButtons |= VLINPUT_GAMEPAD_LEFT_SHOULDER;
    cases.push_back({"left shoulder", -1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, g, "press 0 256"});
    g.wButtons &= ~VLINPUT_GAMEPAD_A;
    cases.push_back({"A released", -1, SDL_CONTROLLER_BUTTON_A, false, g, "release 0 4096"});
    g.wButtons |= VLINPUT_GAMEPAD_DPAD_RIGHT;
    cases.push_back({"d-pad right", -1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, g, "press 0 8"});
    g.wButtons |= VLINPUT_GAMEPAD_START;
    cases.push_back({"start", -1, SDL_CONTROLLER_BUTTON_START, true, g, "press 0 16"});

    uint32_t expectedPacket = start;
    for (const Case& c : cases) {
        // Adds the row's name to each failure inside the loop, where the line number alone would
        // not tell the rows apart.
        SCOPED_TRACE(c.what);
        if (c.axis >= 0)
            ASSERT_TRUE(pad.SetAxis(c.axis, static_cast<int16_t>(c.value)));
        else
            ASSERT_TRUE(pad.SetButton(c.value, c.down));
        Pump();
        EXPECT_EQ(listener.Take(), Events{c.told});
        ASSERT_EQ(controller->GetInputState(GamepadIndex(0), &state), InputFormBit(INPUT_FORM_GAMEPAD));
        // One change, one step: a number that moved twice would tell a polling caller of a change
        // that never happened, and one that stood still would hide a real one.
        ++expectedPacket;
        EXPECT_EQ(state.dwPacketNumber, expectedPacket);
        EXPECT_TRUE(state.Gamepad == c.expected)
            << "buttons 0x" << std::hex << state.Gamepad.wButtons << " lx " << std::dec << state.Gamepad.sThumbLX
            << " ly " << state.Gamepad.sThumbLY << " ry " << state.Gamepad.sThumbRY << " lt "
            << int(state.Gamepad.bLeftTrigger) << " rt " << int(state.Gamepad.bRightTrigger);
        // Asked again without a change: the same packet number.
        controller->GetInputState(GamepadIndex(0), &state);
        // Reading must not count as a change, however often it is done.
        controller->GetInputState(GamepadIndex(0), &state);
        EXPECT_EQ(state.dwPacketNumber, expectedPacket);
    }

    // The guide button is no button of ours.
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_GUIDE, true));
    Pump();
    EXPECT_EQ(listener.Take(), Events{});
    // 5 is SDL's number for the guide button. The conversion table has a value for it, but the
    // event is refused before it reaches the state or the listener.
    EXPECT_TRUE(log.Contains("Unrecognised pad button/value: 5")) << log.Dump();
    controller->GetInputState(GamepadIndex(0), &state);
    EXPECT_EQ(state.dwPacketNumber, expectedPacket) << "the guide changed nothing";
    EXPECT_EQ(controller->GetInputState(GamepadIndex(1), &state), 0) << "index 1 has no pad";
    // A null state pointer is answered with 0, even though index 0 has a pad.
    EXPECT_EQ(controller->GetInputState(GamepadIndex(0), nullptr), 0);
}

TEST_F(RealSDL, AfterDisconnectionTheIndexIsGoneAtTheTimeOut) {
    vltest::ManualTimeProvider clock(10000);
    // Set before the first scan, so that the scan interval and the time-out are measured on the
    // same clock from the start.
    controller->SetTimeProvider(&clock);
    SDLVirtualPad& pad = Attach();
    controller->ScanControllers();
    EXPECT_EQ(Connections(), Events{"connected 0 r0"});
    pad.Detach();
    controller->ScanControllers();
    EXPECT_EQ(Connections(), Events{"missing 0"});
    // The first millisecond past the 5000 ms limit, and more than a second after the last scan, so
    // one call is enough to report the loss.
    clock.Advance(5001);
    controller->ScanControllers();
    EXPECT_EQ(Connections(), Events{"disconnected 0"});
}

// --- stand-in SDL ---

struct FakeDevice {
    // The defaults describe a well-behaved gamepad, and a test spoils one property at a time.
    bool gameController = true;
    bool opens = true;
    const char* name = "Fake Pad";
    SDL_JoystickID instance = 0;
};

// An SDL made of a queue of events and a table of devices. Tests fill both, the controller drains
// the queue through the functions Ops returns, and the open and close counts show whether each
// handle was given back.
class FakeSDL {
public:
    // The functions capture this object's address, so it must stay where it is and outlive the
    // controller that was given them.
    SDLOperations Ops() {
        SDLOperations ops;
        // Follows SDL_PollEvent: 1 with an event filled in, 0 when the queue is empty, which ends
        // the caller's loop.
        ops.pollEvent = [this](SDL_Event* e) {
            if (queue.empty())
                return 0;
            *e = queue.front();
            queue.pop_front();
            return 1;
        };
        // The count comes first because operator[] would insert a default device for an unknown
        // index, and a default device is a gamepad that opens.
        ops.isGameController = [this](int device) { return devices.count(device) && devices[device].gameController; };
        ops.open = [this](int device) -> SDL_GameController* {
            if (!devices.count(device) || !devices[device].opens)
                return nullptr;
            // Counted by instance, after the checks, so a failed open leaves no count that a close
            // would have to match.
            ++opens[devices[device].instance];
            return Handle(devices[device].instance);
        };
        ops.close = [this](SDL_GameController* c) { ++closes[InstanceOf(c)]; };
        // Gives nullptr both for a device set up without a name and for a handle that matches no
        // device.
        ops.name = [this](SDL_GameController* c) -> const char* {
            for (auto& d : devices)
                if (d.second.instance == InstanceOf(c))
                    return d.second.name;
            return nullptr;
        };
        ops.instanceId = [this](SDL_GameController* c) { return InstanceOf(c); };
        return ops;
    }
    // As in SDL, an arrival carries the device index, while a removal, like axis and button
    // events, carries the instance id. Mixing them up would address the wrong pad: tests use pairs
    // such as index 3 with instance 13.
    void Added(int device) { queue.push_back(DeviceEvent(SDL_CONTROLLERDEVICEADDED, device)); }
    void Removed(SDL_JoystickID instance) { queue.push_back(DeviceEvent(SDL_CONTROLLERDEVICEREMOVED, instance)); }
    void Axis(SDL_JoystickID instance, int axis, int16_t value) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = instance;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        queue.push_back(e);
    }
    void Button(SDL_JoystickID instance, int button, bool down) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = instance;
        e.cbutton.button = static_cast<Uint8>(button);
        queue.push_back(e);
    }

    std::map<int, FakeDevice> devices; // by device index
    std::deque<SDL_Event> queue;
    std::map<SDL_JoystickID, int> opens, closes;

private:
    static SDL_Event DeviceEvent(Uint32 type, int which) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.cdevice.which = which;
        return e;
    }
    // Handles are addresses in a private array, one per instance id.
    SDL_GameController* Handle(SDL_JoystickID instance) {
        // The offset into the array is the id itself: instance 10 gets the address of element 10,
        // and InstanceOf subtracts the base to get 10 back. This holds for ids 0 to 63; 64 would
        // come back as 0, so devices that get opened need smaller ids.
        return reinterpret_cast<SDL_GameController*>(&m_handles[instance % 64]);
    }
    SDL_JoystickID InstanceOf(SDL_GameController* c) {
        return static_cast<SDL_JoystickID>(reinterpret_cast<char*>(c) - m_handles);
    }
    char m_handles[64] = {};
};

class StandInSDL : public ::testing::Test {
protected:
    // Passing null for the mappings still gives a ready controller, unlike a list that has no
    // rows.
    void Make() {
        controller = std::make_unique<SDLController>(nullptr, sdl.Ops());
        ASSERT_TRUE(controller->IsReady());
        controller->SetListener(&listener);
    }
    // Replaces the whole entry, so a test that changes opens or gameController has to do it after
    // this call.
    void Device(int index, SDL_JoystickID instance, const char* name = "Fake Pad") {
        FakeDevice d;
        d.instance = instance;
        d.name = name;
        sdl.devices[index] = d;
    }
    int IndexOf(SDL_JoystickID instance) const { return controller->FindGamepadIndexForController(instance).get(); }

    vltest::LogCapture log{TRACE};
    // Declared before the controller, which calls into it, its destructor included when that
    // closes the handles still open.
    FakeSDL sdl;
    std::unique_ptr<SDLController> controller;
    vltest::RecordingListener listener;
};

// Each of the first three devices fails at a different step: opening, reading the name, and the
// check for a game controller. They are queued ahead of a good one to show that a failure neither
// ends the event loop nor uses up an index.
TEST_F(StandInSDL, FailedOpensNamelessControllersAndJoysticksAreSkipped) {
    Make();
    Device(0, 10);
    sdl.devices[0].opens = false;
    Device(1, 11, nullptr);
    Device(2, 12);
    sdl.devices[2].gameController = false;
    Device(3, 13);
    for (int d = 0; d < 4; ++d)
        sdl.Added(d);
    controller->ProcessControllerEvents();
    EXPECT_EQ(IndexOf(10), -2);
    EXPECT_EQ(IndexOf(11), -2);
    EXPECT_EQ(IndexOf(12), -2);
    EXPECT_EQ(IndexOf(13), 0) << "the good one after them still gets the first index";
    EXPECT_EQ(listener.Take(), Events{"connected 0 r0"});
    EXPECT_TRUE(log.Contains("SDL: Could not open controller 0")) << log.Dump();
    // This message names the instance id, 11, while the failed open names the device index, 0:
    // without an open handle there is no instance to ask for.
    EXPECT_TRUE(log.Contains("SDL: Controller 11 has no name: ignored")) << log.Dump();
    EXPECT_TRUE(log.Contains("Joystick connected, but it's not a gamepad")) << log.Dump();
    // The name can be read only from an open handle, so refusing the controller for lacking one
    // means closing it.
    EXPECT_EQ(sdl.closes[11], 1) << "the nameless one is closed again";
    EXPECT_EQ(controller->OpenControllerCount(), 1u);
}

TEST_F(StandInSDL, ADeviceReportedTwiceKeepsOneIndex) {
    Make();
    Device(0, 20);
    Device(1, 21);
    sdl.Added(0);
    sdl.Added(0);
    sdl.Added(1);
    controller->ProcessControllerEvents();
    EXPECT_EQ(IndexOf(20), 0);
    EXPECT_EQ(IndexOf(21), 1) << "the repeat took no second index";
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "connected 1 r0"}));
    // SDL counts the opens of one controller, so each needs its own close. The repeat is opened,
    // recognised by its instance and closed once; the removal closes the handle that was kept.
    // That makes two opens and two closes.
    EXPECT_EQ(sdl.opens[20], 2);
    EXPECT_EQ(sdl.closes[20], 1) << "the second open is given back";
    sdl.Removed(20);
    controller->ProcessControllerEvents();
    EXPECT_EQ(sdl.closes[20], 2);
    EXPECT_EQ(listener.Take(), Events{"missing 0"});
}

TEST_F(StandInSDL, EventsOfUnknownControllersChangeNothing) {
    Make();
    Device(0, 30);
    sdl.Added(0);
    controller->ProcessControllerEvents();
    listener.Take();
    VLINPUT_STATE before;
    controller->GetInputState(GamepadIndex(0), &before);

    // Instance 99 was never added. Its events must not be taken for the one pad that exists, nor
    // create a record for a new one.
    sdl.Axis(99, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    sdl.Button(99, SDL_CONTROLLER_BUTTON_A, true);
    sdl.Removed(99);
    controller->ProcessControllerEvents();
    EXPECT_EQ(listener.Take(), Events{});
    EXPECT_TRUE(log.Contains("Controller 99 departed, but I couldn't find any record of it existing")) << log.Dump();
    VLINPUT_STATE after = before;
    controller->GetInputState(GamepadIndex(0), &after);
    EXPECT_EQ(after.dwPacketNumber, before.dwPacketNumber);
    // Index 1 would be the next to be given out, so a pad invented for instance 99 would show
    // here.
    EXPECT_EQ(controller->GetInputState(GamepadIndex(1), &after), 0) << "no state was made for the stranger";

    // An axis SDL does not have, and a button past the d-pad.
    sdl.Axis(30, 7, 1000);
    // SDL's d-pad ends at button 14 and its trigger axes at 5, so 15 and 7 lie outside both. The
    // pad itself is known this time; the values are what gets refused, each with its own message.
    sdl.Button(30, 15, true);
    controller->ProcessControllerEvents();
    EXPECT_EQ(listener.Take(), Events{});
    EXPECT_TRUE(log.Contains("Unrecognised pad axis/value: 7"));
    EXPECT_TRUE(log.Contains("Unrecognised pad button/value: 15"));
}

// A trigger value is divided by 128: 127 gives 0, 128 gives 1 and 32767 gives 255. Negative values
// have to be caught first: -20000 divided by 128 is about -157, which cut to eight bits would read
// as 99, a trigger partly pulled.
TEST_F(StandInSDL, NegativeTriggersReadReleased) {
    Make();
    Device(0, 40);
    sdl.Added(0);
    sdl.Axis(40, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -20000);
    sdl.Axis(40, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    sdl.Axis(40, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 127);
    controller->ProcessControllerEvents();
    // The listener hears of each trigger event, even when the converted value is the same as
    // before: the two for the right trigger both read 0.
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "lt 0 0", "rt 0 0", "rt 0 0"}));
    sdl.Axis(40, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 128);
    controller->ProcessControllerEvents();
    EXPECT_EQ(listener.Take(), Events{"rt 0 1"});
}

TEST_F(StandInSDL, AFifthGamepadIsClosedWhenItLeaves) {
    Make();
    for (int d = 0; d < 5; ++d) {
        Device(d, 50 + d);
        sdl.Added(d);
    }
    controller->ProcessControllerEvents();
    // Devices 0 to 4 carry instances 50 to 54, so the last one added finds all four indexes taken.
    EXPECT_EQ(IndexOf(54), -2);
    sdl.Removed(54);
    controller->ProcessControllerEvents();
    EXPECT_EQ(sdl.closes[54], 1);
    EXPECT_EQ(controller->OpenControllerCount(), 4u);
    // The destructor closes the rest.
    controller.reset();
    // Exactly one close each: none would leak the handle and two would give back an open that was
    // never made. Instance 54 is left out, as its close was checked above.
    for (int i = 50; i < 54; ++i)
        EXPECT_EQ(sdl.closes[i], 1) << "instance " << i;
}

TEST(SDLControllerButtons, ConversionTables) {
    // Indexed by SDL button number. Entries 4 and 5, back and guide, share 0x0020, so the table
    // cannot be reversed for both.
    const uint16_t expected[15] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0020, 0x0020, 0x0010, 0x0040,
                                   0x0080, 0x0100, 0x0200, 0x0001, 0x0002, 0x0004, 0x0008};
    for (int b = 0; b < 15; ++b) {
        EXPECT_EQ(SDLController::ConvertSDLButtonToVLInput(b), expected[b]) << "button " << b;
        // Going back from 0x0020 gives 4, not 5, so the round trip is skipped for the guide.
        if (b != 5) {
            EXPECT_EQ(SDLController::ConvertVLInputToSDLButton(expected[b]), b) << "button " << b;
        }
    }
    // 15 and -1 are the nearest numbers outside the table on either side. Both give 0, a mask
    // without buttons.
    EXPECT_EQ(SDLController::ConvertSDLButtonToVLInput(15), 0);
    EXPECT_EQ(SDLController::ConvertSDLButtonToVLInput(-1), 0);
    EXPECT_EQ(SDLController::ConvertVLInputToSDLButton(VLINPUT_GAMEPAD_BACK), 4) << "back, not the guide";
    // A bit that no entry of the table uses gives 255, which is no SDL button number; 0 would not
    // do as the answer, since that is the A button.
    EXPECT_EQ(SDLController::ConvertVLInputToSDLButton(0x0400), 255);
}

TEST(SDLControllerStart, WithoutMappingsThereAreNoControllers) {
    vltest::LogCapture log(TRACE);
    // An empty list leaves the controller not ready, but it can still be used: reads give 0 and a
    // scan simply returns.
    SDLController controller(kNoMappings);
    EXPECT_FALSE(controller.IsReady());
    EXPECT_TRUE(log.Contains("No SDL mappings - so no controllers")) << log.Dump();
    VLINPUT_STATE state;
    EXPECT_EQ(controller.GetInputState(GamepadIndex(0), &state), 0);
    controller.ScanControllers();
}

TEST(SDLControllerStart, ABadRowIsLoggedAndSkipped) {
    vltest::LogCapture log(TRACE);
    SDLController controller(kOneMapping);
    // The single row was refused and the controller is ready all the same, so readiness does not
    // depend on a row being accepted.
    EXPECT_TRUE(controller.IsReady()) << "one bad row does not stop the rest";
    EXPECT_TRUE(log.Contains("SDL: Could not add controller mapping ''")) << log.Dump();
}

TEST(SDLControllerStart, OnlyThisPlatformsRowsAreAdded) {
    vltest::LogCapture log(TRACE);
    SDLController controller;
    size_t linux = 0;
    // Counts the rows for the platform the test runs on, whatever the variable's name says. The
    // list has no length and ends at its null pointer.
    for (const char* const* row = GetSDLMappings(); *row; ++row)
        if (SDLMappingPlatform(*row) == SDL_GetPlatform())
            ++linux;
    // Without a matching row the comparison below could pass as 0 equal to 0.
    ASSERT_GT(linux, 0u);
    // SDL reports a mapping for a controller it already knows as updated, not added. How the rows
    // divide depends on SDL's own built-in mappings, so the sum is what has to match.
    EXPECT_EQ(log.Count("SDL: Added controller mapping '") + log.Count("SDL: Updated controller mapping '"), linux)
        << log.Dump();
    EXPECT_FALSE(log.Contains("SDL: Could not add controller mapping")) << log.Dump();
}

} // namespace
