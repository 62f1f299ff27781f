// The Kite back end with stand-in engine controllers (a source of our own
// answers for the engine): index assignment and reuse, controllers waiting
// for an index, the resets of a scan and of a gamepad grab, remotes on the
// system player, the conversions of buttons and axes, packet numbers, the
// log lines' pointers, and engine events racing the polling thread's reads.
#include "client/controller/KiteController.h"

#include "log/QVLogTopics.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/RecordingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Events = std::vector<std::string>;

namespace {

// One engine controller as the source reports it.
struct StandIn {
    std::string name = "Stand-in Gamepad";
    bool listed = false; // in the engine's list of connected controllers
    std::map<int, float> keys;
    // Counts the back end's reset calls, so a test can tell a reset controller from one that
    // merely has no keys set.
    int resets = 0;
};

// Answers for the engine out of a fixed array. The handles it gives out are addresses of StandIn
// records cast to controller pointers: they serve as identities and must not be dereferenced as
// controllers. The mutex guards the whole array, because the racing test reads from its polling
// thread while the test thread changes keys and listings.
class StandInControllers : public KiteControllerSource {
public:
    // The stand-ins live in one array, so pointer order is array order.
    kite2d::Controller* Handle(int i) { return reinterpret_cast<kite2d::Controller*>(&m_pool[i]); }

    std::vector<kite2d::Controller*> GetAllControllers() override {
        std::lock_guard<std::mutex> g(m_mutex);
        std::vector<kite2d::Controller*> out;
        // Backwards: the back end must sort them itself.
        for (int i = kCount - 1; i >= 0; --i)
            if (m_pool[i].listed)
                out.push_back(Handle(i));
        return out;
    }
    std::string GetDeviceName(kite2d::Controller* c) override {
        std::lock_guard<std::mutex> g(m_mutex);
        return Of(c).name;
    }
    // Takes no lock itself: GetDeviceName locks the mutex, which is not recursive, so locking here
    // as well would deadlock. The leading :: picks the free function that classifies by name
    // instead of this member.
    INPUT_FORM GetControllerType(kite2d::Controller* c) override { return ::GetControllerType(GetDeviceName(c)); }
    float GetKeyValue(kite2d::Controller* c, int key) override {
        std::lock_guard<std::mutex> g(m_mutex);
        // Indexing the map inserts 0.0f for a key never set, so even this read changes the map and
        // needs the lock.
        return Of(c).keys[key];
    }
    void ResetAllKeyStatus(kite2d::Controller* c) override {
        std::lock_guard<std::mutex> g(m_mutex);
        ++Of(c).resets;
        // With the keys gone, later reads give 0 until a test sets a key again.
        Of(c).keys.clear();
    }
    void SetListed(int i, bool listed, const char* name = nullptr) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_pool[i].listed = listed;
        if (name)
            m_pool[i].name = name;
    }
    int Resets(int i) {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pool[i].resets;
    }
    void SetKey(int i, int key, float value) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_pool[i].keys[key] = value;
    }

    static constexpr int kCount = 8;

private:
    // The caller must already hold m_mutex, and the pointer must come from Handle: the cast is not
    // checked.
    StandIn& Of(kite2d::Controller* c) { return *reinterpret_cast<StandIn*>(c); }
    std::mutex m_mutex;
    StandIn m_pool[kCount];
};

class Kite : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<StandInControllers>();
        controller = std::make_unique<KiteController>(source);
        controller->SetTimeProvider(&clock);
        controller->SetListener(&listener);
    }
    kite2d::Controller* C(int i) { return source->Handle(i); }
    // The engine reports a connection (and lists the controller).
    void Connect(int i, const char* name = nullptr) {
        // Listed before the event, so a scan running between the two lines finds the controller in
        // the list. In the opposite order a scan could see an assigned controller as gone and take
        // its index away.
        source->SetListed(i, true, name);
        controller->onControllerConnected(C(i), nullptr);
    }
    void Disconnect(int i) {
        // Unlisted before the event. Otherwise a scan right after the event would still find the
        // controller listed and could give it an index again.
        source->SetListed(i, false);
        controller->onControllerDisconnected(C(i), nullptr);
    }
    // Gives 0 to 3 for a gamepad, -1 for a remote on the system player and -2 for a controller
    // without an index.
    int Index(int i) { return controller->GetIndexForController(C(i)).get(); }
    // Polls into the record kept for that index, so packet numbers can be compared from one call
    // to the next; the map zeroes a record on first use. The returned copy stays as it was when
    // later reads update the record. The forms are 0 when nothing plays at the index.
    VLINPUT_STATE Read(int index, uint16_t* forms = nullptr) {
        VLINPUT_STATE& s = states[index];
        const uint16_t f = controller->GetInputState(GamepadIndex(index), &s);
        if (forms)
            *forms = f;
        return s;
    }

    vltest::ManualTimeProvider clock{20000};
    std::shared_ptr<StandInControllers> source;
    std::unique_ptr<KiteController> controller;
    vltest::RecordingListener listener;
    std::map<int, VLINPUT_STATE> states; // one record per index, as the input target keeps them
};

// Indexes 0, 1 and 2 are taken, then 1 comes free. Controller 3 fills that gap before controller 4
// gets index 3, which leaves nothing for controller 5.
TEST_F(Kite, GamepadsTakeTheLowestFreeIndexAndWaitWhenAllAreTaken) {
    Connect(0);
    Connect(1);
    Connect(2);
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "connected 1 r0", "connected 2 r0"}));
    Disconnect(1);
    EXPECT_EQ(listener.Take(), Events{"missing 1"});
    Connect(3);
    Connect(4);
    EXPECT_EQ(Index(3), 1) << "the index that came free";
    EXPECT_EQ(Index(4), 3);
    EXPECT_EQ(listener.Take(), (Events{"connected 1 r0", "connected 3 r0"}));

    vltest::LogCapture log(TRACE);
    Connect(5);
    EXPECT_EQ(Index(5), -2);
    EXPECT_TRUE(log.Contains("Could not assign controller (")) << log.Dump();
    EXPECT_EQ(listener.Take(), Events{});

    // A connection that repeats keeps the index.
    Connect(3);
    // The repeat is not announced either: the next Take holds only the loss of index 0.
    EXPECT_EQ(Index(3), 1);

    // When an index comes free the next scan gives it to the waiting one,
    // quietly.
    Disconnect(0);
    EXPECT_EQ(listener.Take(), Events{"missing 0"});
    clock.Advance(1000);
    controller->ScanControllers();
    EXPECT_EQ(Index(5), 0);
    // Index 0 was reported missing and is in use again without a second "connected", unlike index
    // 1 above, which was refilled by a connection event.
    EXPECT_EQ(listener.Take(), Events{});
    uint16_t forms = 0;
    Read(0, &forms);
    EXPECT_EQ(forms, InputFormBit(INPUT_FORM_GAMEPAD));
}

TEST_F(Kite, ButtonsAndAxesAsVLInputWithOnePacketStepPerChange) {
    Connect(0);
    listener.Take();
    uint16_t forms = 0;
    VLINPUT_STATE s = Read(0, &forms);
    EXPECT_EQ(forms, InputFormBit(INPUT_FORM_GAMEPAD));
    const uint32_t first = s.dwPacketNumber;
    EXPECT_EQ(first, 1u) << "the first read of an index";
    uint32_t packet = first;

    struct Case {
        const char* what;
        int key;
        float value; // for axes; buttons: 1 press, 0 release
        bool axis;
        const char* told;
    };
    // The rows build on each other, because a stick report carries both axes: the 32767 from "up"
    // is still there in the "right" row. Fractions are cut toward zero: 0.6 * 32767 = 19660.2
    // gives 19660, -0.4 * 32767 = -13106.8 gives -13106, and 0.5 * 255 = 127.5 gives 127. Vertical
    // axes change sign, and full down reaches -32768.
    const Case cases[] = {
        {"A", 1004, 1, false, "press 0 4096"},
        {"1014 is A too", 1014, 1, false, "press 0 4096"},
        {"back", 1023, 1, false, "press 0 32"},
        {"A released", 1004, 0, false, "release 0 4096"},
        {"left stick up, inverted", 1001, -1.0f, true, "left 0 0 32767"},
        {"left stick right", 1000, 0.6f, true, "left 0 19660 32767"},
        {"right stick down", 1003, 1.0f, true, "right 0 0 -32768"},
        {"right stick left", 1002, -0.4f, true, "right 0 -13106 -32768"},
        {"left trigger half", 1017, 0.5f, true, "lt 0 127"},
        {"right trigger full", 1018, 1.0f, true, "rt 0 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.axis) {
            // The axis event carries only the key; the back end fetches the value from the source,
            // so it has to be set first.
            source->SetKey(0, c.key, c.value);
            controller->onControllerAxis(C(0), c.key, nullptr);
        } else if (c.value > 0) {
            controller->onControllerButtonPressed(C(0), c.key, nullptr);
        } else {
            controller->onControllerButtonReleased(C(0), c.key, nullptr);
        }
        // The listener hears of the 1014 press too, although it leaves the state and the packet
        // number alone.
        EXPECT_EQ(listener.Take(), Events{c.told});
        const uint32_t before = states[0].dwPacketNumber;
        s = Read(0);
        // "1014 is A too" changes nothing: A is already down.
        if (s.dwPacketNumber != before)
            ++packet;
        EXPECT_EQ(s.dwPacketNumber, packet);
        // A second read with no event in between shows that reading does not itself advance the
        // number.
        EXPECT_EQ(Read(0).dwPacketNumber, packet) << "asked again unchanged";
    }
    // A was pressed through both 1004 and 1014, yet the one release through 1004 cleared it: the
    // two keys share a single bit and presses are not counted.
    EXPECT_EQ(s.Gamepad.wButtons, VLINPUT_GAMEPAD_BACK);
    EXPECT_EQ(s.Gamepad.sThumbLX, 19660);
    EXPECT_EQ(s.Gamepad.sThumbLY, 32767);
    EXPECT_EQ(s.Gamepad.sThumbRX, -13106);
    EXPECT_EQ(s.Gamepad.sThumbRY, -32768);
    EXPECT_EQ(s.Gamepad.bLeftTrigger, 127);
    EXPECT_EQ(s.Gamepad.bRightTrigger, 255);
    // The loop accepts a row with no step, so this total is what proves that nine of the ten rows
    // moved the number.
    EXPECT_EQ(packet - first, 9u) << "nine changes, one step each";

    // An unknown key, an unknown axis, and a controller nobody connected.
    controller->onControllerButtonPressed(C(0), 1006, nullptr);
    source->SetKey(0, 1009, 1.0f);
    controller->onControllerAxis(C(0), 1009, nullptr);
    controller->onControllerButtonPressed(C(7), 1004, nullptr);
    controller->onControllerAxis(C(7), 1000, nullptr);
    // Key 1006 converts to no button and is still told, with mask 0. The unknown axis and both
    // events of controller 7 are dropped silently.
    EXPECT_EQ(listener.Take(), Events{"press 0 0"});
    EXPECT_EQ(Read(0).dwPacketNumber, packet);
    EXPECT_EQ(controller->GetInputState(GamepadIndex(1), &states[1]), 0);
}

// Two pairs of keys share a bit: 1022 with 1023, and 1004 with 1014. The way back must choose one
// key, and gives 1022 and 1004. A bit that no key produces, such as 0x0400, converts to 0.
TEST_F(Kite, ConversionTables) {
    const std::pair<int, uint16_t> rows[] = {
        {1004, 0x1000}, {1005, 0x2000}, {1007, 0x4000}, {1008, 0x8000}, {1022, 0x0020}, {1023, 0x0020},
        {1021, 0x0010}, {1019, 0x0040}, {1020, 0x0080}, {1015, 0x0100}, {1016, 0x0200}, {1010, 0x0001},
        {1011, 0x0002}, {1012, 0x0004}, {1013, 0x0008}, {1014, 0x1000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KiteController::ConvertKiteButtonToVLInput(row.first), row.second) << row.first;
    EXPECT_EQ(KiteController::ConvertKiteButtonToVLInput(1006), 0);
    EXPECT_EQ(KiteController::ConvertVLInputToKiteButton(VLINPUT_GAMEPAD_BACK), 1022);
    EXPECT_EQ(KiteController::ConvertVLInputToKiteButton(VLINPUT_GAMEPAD_A), 1004);
    EXPECT_EQ(KiteController::ConvertVLInputToKiteButton(VLINPUT_GAMEPAD_DPAD_RIGHT), 1013);
    EXPECT_EQ(KiteController::ConvertVLInputToKiteButton(0x0400), 0);
}

TEST_F(Kite, AScanFollowsTheEnginesListAndZeroesOnlyControllersWithoutAnIndex) {
    for (int i = 0; i < 5; ++i)
        source->SetListed(i, true);
    controller->ScanControllers();
    EXPECT_EQ(Index(0), 0);
    EXPECT_EQ(Index(3), 3);
    EXPECT_EQ(Index(4), -2) << "five listed, four indexes";
    EXPECT_EQ(listener.Take(), (Events{"connected 0 r0", "connected 1 r0", "connected 2 r0", "connected 3 r0"}));

    controller->onControllerButtonPressed(C(1), 1005, nullptr);
    // Controller 4 has no index, so its press reaches no listener; the Take further down holds
    // only the press of controller 1.
    controller->onControllerButtonPressed(C(4), 1005, nullptr);
    // Counts are compared with a starting value, because the first scan may already have reset
    // controllers.
    const int resetsBefore1 = source->Resets(1);
    const int resetsBefore4 = source->Resets(4);
    clock.Advance(1000);
    controller->ScanControllers();
    EXPECT_EQ(Read(1).Gamepad.wButtons, VLINPUT_GAMEPAD_B) << "an assigned controller keeps its state";
    EXPECT_EQ(source->Resets(1), resetsBefore1);
    EXPECT_EQ(source->Resets(4), resetsBefore4 + 1) << "the waiting one is reset";

    // The engine dropped controller 2 without an event: the scan notices.
    source->SetListed(2, false);
    clock.Advance(1000);
    controller->ScanControllers();
    EXPECT_EQ(Index(2), -2);
    // One scan does both: it releases the index of the vanished controller, then hands it to the
    // waiting one.
    EXPECT_EQ(Index(4), 2) << "the waiting one takes the freed index";
    EXPECT_EQ(listener.Take(), (Events{"press 1 8192", "missing 2"}));
    // A loss found by a scan is told in two stages, "missing" at once and "disconnected" by a scan
    // after this longer wait.
    clock.Advance(5001);
    controller->ScanControllers();
    EXPECT_EQ(listener.Take(), Events{"disconnected 2"});
}

TEST_F(Kite, AGrabZeroesEveryControllerAndKeepsTheIndexes) {
    Connect(0);
    Connect(1);
    controller->onControllerButtonPressed(C(0), 1004, nullptr);
    controller->onControllerButtonPressed(C(1), 1010, nullptr);
    const uint32_t packet = Read(0).dwPacketNumber;
    // Unlike a scan, this also resets controllers that hold an index. The counts of exactly 1 show
    // that connecting had not reset them.
    controller->ResetInternal(CONTROLLER_GROUP_ALL);
    EXPECT_EQ(Index(0), 0);
    EXPECT_EQ(Index(1), 1);
    EXPECT_EQ(source->Resets(0), 1);
    EXPECT_EQ(source->Resets(1), 1);
    const VLINPUT_STATE s = Read(0);
    EXPECT_EQ(s.Gamepad.wButtons, 0);
    // Zeroing the state counts as one ordinary change, so a caller that compares packet numbers
    // notices the released button.
    EXPECT_EQ(s.dwPacketNumber, packet + 1);
    EXPECT_EQ(Read(1).Gamepad.wButtons, 0);
}

TEST_F(Kite, RemotesHoldTheSystemPlayerWhileAnyRemains) {
    Connect(0, "SHIELD Remote");
    Connect(1, "Amazon Fire TV Remote");
    Connect(2);
    EXPECT_EQ(Index(0), -1);
    EXPECT_EQ(Index(1), -1);
    EXPECT_EQ(Index(2), 0) << "remotes take no gamepad index";
    EXPECT_EQ(listener.Take(), (Events{"connected -1 r0", "connected 0 r0"})) << "the system player once";

    controller->onControllerButtonPressed(C(0), 1010, nullptr);
    controller->onControllerButtonPressed(C(1), 1004, nullptr);
    listener.Take();
    uint16_t forms = 0;
    VLINPUT_STATE s = Read(-1, &forms);
    EXPECT_EQ(forms, InputFormBit(INPUT_FORM_TV_REMOTE));
    // Each remote keeps its own buttons and a read joins them, so when one leaves below only its
    // bit disappears and the other's A stays down.
    EXPECT_EQ(s.Gamepad.wButtons, VLINPUT_GAMEPAD_DPAD_UP | VLINPUT_GAMEPAD_A) << "both remotes combined";

    Disconnect(0);
    EXPECT_EQ(listener.Take(), Events{}) << "another remote remains";
    s = Read(-1, &forms);
    EXPECT_EQ(forms, InputFormBit(INPUT_FORM_TV_REMOTE));
    EXPECT_EQ(s.Gamepad.wButtons, VLINPUT_GAMEPAD_A);
    Disconnect(1);
    EXPECT_EQ(listener.Take(), Events{"missing -1"});
    EXPECT_EQ(controller->GetInputState(GAMEPAD_INDEX_SYSTEM, &states[-1]), 0);
}

// The last figure is the rotation. This remote joined second in the test above and went
// unannounced, so it has to connect first here for its r1 to be seen.
TEST_F(Kite, TheRotatedRemoteIsAnnouncedRotated) {
    Connect(3, "Amazon Fire TV Remote");
    EXPECT_EQ(listener.Take(), Events{"connected -1 r1"});
}

TEST_F(Kite, ControllersAreLoggedByTheirFullPointers) {
    const int32_t saved = LOG_CONTROLLER_TRACE;
    // The topic's level is a global, so it is raised for this one connection and put back before
    // the check, whatever the outcome.
    LOG_CONTROLLER_TRACE = INFO;
    vltest::LogCapture log(TRACE);
    Connect(0);
    LOG_CONTROLLER_TRACE = saved;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Controller (%p) assigned to gamepad index 0", static_cast<void*>(C(0)));
    EXPECT_TRUE(log.Contains(expected)) << "looking for \"" << expected << "\" in\n" << log.Dump();
}

// Checks no values: it passes if both threads finish, and a race detector gets the overlapping
// accesses to examine. The poller uses records of its own, with index -1 stored at s[0].
TEST_F(Kite, EngineEventsAndPollingReadsDoNotRace) {
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        VLINPUT_STATE s[5];
        for (int n = 0; n < 20000 && !stop.load(); ++n) {
            for (int i = -1; i < 4; ++i)
                controller->GetInputState(GamepadIndex(i), &s[i + 1]);
            if (n % 50 == 0)
                controller->ScanControllers();
        }
    });
    // Six controllers compete for four indexes, and each slot turns into a remote now and then.
    // Disconnections hit only slots 2 and 5, since round % 3 == 0 leaves round % 6 at 0 or 3.
    // Round 0 disconnects slot 2 before it ever connected, which covers a loss event for an
    // unknown controller.
    for (int round = 0; round < 200; ++round) {
        Connect(round % 6, round % 5 == 0 ? "SHIELD Remote" : "Stand-in Gamepad");
        controller->onControllerButtonPressed(C(round % 6), 1004, nullptr);
        source->SetKey(round % 6, 1000, 0.75f);
        controller->onControllerAxis(C(round % 6), 1000, nullptr);
        clock.Advance(7);
        if (round % 3 == 0)
            Disconnect((round + 2) % 6);
    }
    // Set before the join, so the poller can leave early instead of running all its 20000 turns.
    stop.store(true);
    poller.join();
    SUCCEED();
}

} // namespace
