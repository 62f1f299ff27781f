// Gamepad notifications: button bits and stick crossings as the page's key
// names, turned d-pads, and the missing and disappeared lists on an
// injected clock; once through an SDL virtual gamepad and the SDL back end,
// and with the listener reporting on one thread while another reads.
#include "app/overlays/GamepadNotifications.h"

#include "client/controller/SDLController.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

GamepadIndex Pad(int i) { return GamepadIndex(i); }

class GamepadNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        notifications.SetKeyNameCallback([this](const std::wstring& name) {
            std::lock_guard<std::mutex> g(lock);
            names.emplace_back(name.begin(), name.end());
        });
    }
    Names Take() {
        std::lock_guard<std::mutex> g(lock);
        Names out;
        out.swap(names);
        return out;
    }

    vltest::LogCapture log{INFO};
    vltest::ManualTimeProvider clock{70000};
    GamepadNotifications notifications{&clock};
    std::mutex lock;
    Names names;
};

TEST_F(GamepadNotificationsTest, ButtonBitsGiveTheirKeyNames) {
    struct Case {
        uint16_t bit;
        bool rotated;
        const char* name; // "" for none
    };
    const Case cases[] = {
        {0x0001, false, "d_pad_up"},   {0x0002, false, "d_pad_down"},
        {0x0004, false, "d_pad_left"}, {0x0008, false, "d_pad_right"},
        {0x0010, false, "start"},      {0x0020, false, "button_2"},
        {0x1000, false, "button_1"},   {0x2000, false, "button_2"},
        {0x4000, false, ""},           {0x0040, false, ""},
        {0x0003, false, ""},           {0x1010, false, ""},
        {0x0001, true, "d_pad_right"}, {0x0002, true, "d_pad_left"},
        {0x0004, true, "d_pad_up"},    {0x0008, true, "d_pad_down"},
        {0x0010, true, "start"},       {0x1000, true, "button_1"},
    };
    for (const Case& c : cases) {
        notifications.SetDpadRotated(Pad(1), c.rotated);
        notifications.OnControllerButtonPressed(Pad(1), c.bit);
        notifications.OnControllerButtonReleased(Pad(1), c.bit);
        const Names expected = *c.name ? Names{c.name} : Names{};
        EXPECT_EQ(Take(), expected) << "bit 0x" << std::hex << c.bit << (c.rotated ? " rotated" : "");
    }
    // Only the rotated pad's d-pad turns.
    notifications.SetDpadRotated(Pad(1), true);
    notifications.OnControllerButtonPressed(Pad(0), 0x0001);
    EXPECT_EQ(Take(), Names{"d_pad_up"});
    // A connection sets the rotation afresh.
    notifications.OnControllerConnected(Pad(1), CONTROLLER_GAMEPLAY_ROTATION_NONE);
    notifications.OnControllerButtonPressed(Pad(1), 0x0001);
    notifications.OnControllerConnected(Pad(2), CONTROLLER_GAMEPLAY_ROTATION_ROTATED);
    notifications.OnControllerButtonPressed(Pad(2), 0x0001);
    EXPECT_EQ(Take(), (Names{"d_pad_up", "d_pad_right"}));
    // Triggers say nothing; without a callback names are dropped.
    notifications.OnControllerLeftTrigger(Pad(0), 255);
    notifications.OnControllerRightTrigger(Pad(0), 255);
    notifications.SetKeyNameCallback(nullptr);
    notifications.OnControllerButtonPressed(Pad(0), 0x0010);
    EXPECT_EQ(Take(), Names{});
}

TEST_F(GamepadNotificationsTest, AStickGivesANameEachTimeItCrossesIntoADirection) {
    struct Step {
        bool right; // the right stick, else the left
        int16_t x, y;
        Names expected;
    };
    const Step steps[] = {
        {false, 0, 0, {}},
        {false, 30000, 0, {"d_pad_right"}},
        {false, 30000, 0, {}}, // held
        {false, 32767, 0, {}},
        {false, 24575, 0, {}}, // back inside the threshold
        {false, 24576, 0, {"d_pad_right"}}, // at it again
        {false, -24576, 0, {"d_pad_left"}},
        {false, -24576, 24576, {"d_pad_up"}},
        {false, 0, -30000, {"d_pad_down"}},
        {false, 30000, 30000, {"d_pad_right", "d_pad_up"}},
        {true, 30000, 0, {"d_pad_right"}}, // the right stick has its own values
        {true, -32768, -32768, {"d_pad_left", "d_pad_down"}},
        {false, 30000, 30000, {}}, // the left stick was left there
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const Step& s = steps[i];
        if (s.right)
            notifications.OnControllerRightStick(Pad(0), s.x, s.y);
        else
            notifications.OnControllerLeftStick(Pad(0), s.x, s.y);
        EXPECT_EQ(Take(), s.expected) << "step " << i << (s.right ? " right" : " left") << " (" << s.x << ", " << s.y
                                      << ")";
    }
}

TEST_F(GamepadNotificationsTest, EachGamepadCrossesOnItsOwn) {
    notifications.OnControllerLeftStick(Pad(0), 30000, 0);
    EXPECT_EQ(Take(), Names{"d_pad_right"});
    // A second pad pushed right is a crossing of its own.
    notifications.OnControllerLeftStick(Pad(1), 30000, 0);
    EXPECT_EQ(Take(), Names{"d_pad_right"});
    // The second pad jittering near the centre does not repeat the first
    // pad's held direction, and the first pad's next report is still held.
    notifications.OnControllerLeftStick(Pad(1), 100, 0);
    notifications.OnControllerLeftStick(Pad(0), 30010, 0);
    notifications.OnControllerLeftStick(Pad(1), -100, 0);
    notifications.OnControllerLeftStick(Pad(0), 30000, 0);
    EXPECT_EQ(Take(), Names{});
    // A pad that comes back starts from the centre.
    notifications.OnControllerConnected(Pad(0), CONTROLLER_GAMEPLAY_ROTATION_NONE);
    notifications.OnControllerLeftStick(Pad(0), 30000, 0);
    EXPECT_EQ(Take(), Names{"d_pad_right"});
}

TEST_F(GamepadNotificationsTest, MissingAndDisappearedListsFollowTheClock) {
    notifications.OnControllerConnected(Pad(2), CONTROLLER_GAMEPLAY_ROTATION_NONE);
    notifications.OnControllerMissing(Pad(2));
    notifications.OnControllerMissing(Pad(2));
    EXPECT_EQ(notifications.GetMissingList(), std::set<GamepadIndex>{Pad(2)});
    EXPECT_TRUE(log.Contains("Gamepad Added to missing list: 2")) << log.Dump();
    EXPECT_TRUE(log.Contains("Gamepad already in missing list: 2")) << log.Dump();

    clock.Advance(5001);
    notifications.OnControllerDisconnected(Pad(2));
    EXPECT_TRUE(notifications.GetMissingList().empty());
    EXPECT_EQ(notifications.GetDisappearedList(), (std::map<GamepadIndex, uint32_t>{{Pad(2), 75001u}}));
    clock.Advance(10);
    notifications.OnControllerDisconnected(Pad(2));
    EXPECT_EQ(notifications.GetDisappearedList().at(Pad(2)), 75011u) << "the time is set again";

    // Missing again while disappeared: it is only missing.
    notifications.OnControllerMissing(Pad(2));
    EXPECT_TRUE(notifications.GetDisappearedList().empty());
    EXPECT_EQ(notifications.GetMissingList().size(), 1u);

    notifications.OnControllerDisconnected(Pad(2));
    log.Clear();
    notifications.OnControllerConnected(Pad(2), CONTROLLER_GAMEPLAY_ROTATION_NONE);
    EXPECT_TRUE(notifications.GetDisappearedList().empty());
    EXPECT_TRUE(notifications.GetMissingList().empty());
    const std::vector<std::string> m = log.Messages();
    ASSERT_EQ(m.size(), 2u) << log.Dump();
    EXPECT_EQ(m[0], "Gamepad Connected: 2");
    EXPECT_EQ(m[1], "Gamepad Removed from recently disappeared list: 2");
}

TEST_F(GamepadNotificationsTest, ReportsOnOneThreadWhileAnotherReadsTheLists) {
    // The scan moves between the polling and the kite thread; here a
    // reporting thread and a reading thread run together (under
    // ThreadSanitizer in the threaded pass).
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        for (int i = 0; i < 2000; ++i) {
            const GamepadIndex pad = Pad(i % 4);
            notifications.OnControllerLeftStick(pad, static_cast<int16_t>(i % 2 ? 30000 : 0), 0);
            if (i % 3 == 0)
                notifications.OnControllerMissing(pad);
            if (i % 5 == 0)
                notifications.OnControllerDisconnected(pad);
            if (i % 7 == 0)
                notifications.OnControllerConnected(pad, CONTROLLER_GAMEPLAY_ROTATION_ROTATED);
        }
        stop = true;
    });
    size_t reads = 0;
    while (!stop) {
        reads += notifications.GetMissingList().size() + notifications.GetDisappearedList().size();
        notifications.SetKeyNameCallback([](const std::wstring&) {});
    }
    reporter.join();
    EXPECT_LE(notifications.GetMissingList().size(), 4u);
    (void)reads;
}

// A virtual gamepad through the SDL back end: the scan thread's reports as
// key names, one per press and one per stick crossing.
TEST_F(GamepadNotificationsTest, AVirtualGamepadThroughTheSDLBackEnd) {
    SDLController sdl;
    ASSERT_TRUE(sdl.IsReady()) << log.Dump();
    sdl.SetListener(&notifications);
    vltest::SDLVirtualPad pad;
    ASSERT_TRUE(pad.Attached());
    sdl.ProcessControllerEvents();
    ASSERT_EQ(sdl.GetConnectedControllers().size(), 1u);
    Take();

    struct Press {
        int button;
        const char* name;
    };
    const Press presses[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "d_pad_up"},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "d_pad_down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "d_pad_left"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "d_pad_right"},
        {SDL_CONTROLLER_BUTTON_START, "start"},          {SDL_CONTROLLER_BUTTON_A, "button_1"},
        {SDL_CONTROLLER_BUTTON_B, "button_2"},           {SDL_CONTROLLER_BUTTON_BACK, "button_2"},
    };
    for (const Press& p : presses) {
        ASSERT_TRUE(pad.SetButton(p.button, true));
        sdl.ProcessControllerEvents();
        ASSERT_TRUE(pad.SetButton(p.button, false));
        sdl.ProcessControllerEvents();
        EXPECT_EQ(Take(), Names{p.name}) << "SDL button " << p.button;
    }
    // Left stick right, held over several reports, then back and out again.
    for (int16_t x : {30000, 31000, 32767}) {
        ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, x));
        sdl.ProcessControllerEvents();
    }
    EXPECT_EQ(Take(), Names{"d_pad_right"});
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    sdl.ProcessControllerEvents();
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767)); // SDL's y grows downwards
    sdl.ProcessControllerEvents();
    EXPECT_EQ(Take(), Names{"d_pad_down"});

    pad.Detach();
    sdl.ProcessControllerEvents();
    EXPECT_EQ(notifications.GetMissingList(), std::set<GamepadIndex>{Pad(0)});
    sdl.SetListener(nullptr);
}

} // namespace
