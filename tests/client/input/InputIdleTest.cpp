// The polling thread when nothing is live: it waits on its wake-up event
// instead of polling every millisecond, and every input that needs a poll
// wakes it. With the idle wait set to a minute, only a wake-up (or something
// live keeping the thread at a poll a millisecond) lets an input through in
// the test's bounded time; each must reach the sink within two polls of the
// event, as it did when the thread polled every millisecond. The inputs: a
// held key, a key pressed and released between two polls, a gamepad
// connected while idle (the scripted back end and an SDL virtual gamepad),
// a delay with its pulse, the start timers, the on-screen fire button,
// mouse buttons and pointer moves, the virtual joystick and a clear from
// the UI thread. The timers run on a manual clock, so "within two polls"
// counts polls, not milliseconds. Also: an idle thread's passes over a second
// are few.
#include "InputTargetSupport.h"

#include "client/controller/SDLController.h"
#include "support/controllers/RecordingListener.h"
#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL_gamecontroller.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace inputtest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// A minute: longer than any wait here, so an input the thread is not woken
// for fails its bounded wait.
constexpr uint32_t kNeverMs = 60000;

std::string Key(const char* sign, eQVKeyCode key) { return "p0 k" + std::to_string(static_cast<int>(key)) + sign; }

class InputIdle : public ::testing::Test {
protected:
    void SetUp() override {
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
    }
    void TearDown() override {
        if (target)
            target->stopThread();
        target.reset();
        ClearEventKeystates();
    }
    // A threaded target on the recording sink, idle once started.
    void Start(const std::wstring& map, uint16_t style, PlatformController* controller, bool manualClock = true) {
        target = std::make_unique<CVNInputTarget>(&sink, map, GAME_STYLE_NONE, controller, KEYBOARD_TYPE_ANSI,
                                                  INPUT_PARSER_ERROR_POLICY_RECOVER);
        if (manualClock)
            target->SetTimeProvider(&clock);
        // The mouse factors of the setup, for the styles with a mouse.
        tQVPacketInputSetup setup = SetupWithStyle(style);
        for (int16_t& factor : setup.analogueRelativeSpeed)
            factor = 1;
        target->OnInputSetup(setup);
        target->SetIdlePollWait(kNeverMs);
        sink.pollsOf = target.get();
        ASSERT_TRUE(target->startThread());
        ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > 0; })) << "the first poll";
        sink.Take();
    }
    static bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
        const auto end = Clock::now() + milliseconds(ms);
        while (Clock::now() < end) {
            if (condition())
                return true;
            std::this_thread::sleep_for(milliseconds(1));
        }
        return condition();
    }
    // Runs `event` on this thread, then waits for `text` at the sink: true
    // when it came within `polls` polls of the event.
    ::testing::AssertionResult ArrivesWithinTwoPolls(const std::function<void()>& event, const std::string& text,
                                                     int64_t polls = 2) {
        const int64_t before = static_cast<int64_t>(target->GetPollCount());
        event();
        if (!WaitFor([&] { return sink.PollsAt(text) >= 0; })) {
            std::string seen;
            for (const std::string& t : sink.Peek())
                seen += " \"" + t + "\"";
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" did not arrive (" << target->GetPollCount() - static_cast<uint64_t>(before)
                   << " polls since the event; the sink has" << (seen.empty() ? " nothing" : seen) << ")";
        }
        const int64_t at = sink.PollsAt(text);
        if (at - before > polls)
            return ::testing::AssertionFailure() << "\"" << text << "\" arrived " << at - before
                                                 << " polls after the event, expected at most " << polls;
        return ::testing::AssertionSuccess();
    }

    vltest::ManualTimeProvider clock{50000};
    RecordingSink sink;
    vltest::ScriptedController pad;
    std::unique_ptr<CVNInputTarget> target;
};

TEST_F(InputIdle, AnIdleThreadMakesFewPasses) {
    // A digital, a mouse-cursor and an analogue style, the last with a
    // virtual joystick in its map; no input anywhere.
    for (const uint16_t style : {8, 3, 5}) {
        SCOPED_TRACE("style " + std::to_string(style));
        target = std::make_unique<CVNInputTarget>(&sink, L"vj { count = 1; }", GAME_STYLE_NONE, &pad,
                                                  KEYBOARD_TYPE_ANSI, INPUT_PARSER_ERROR_POLICY_RECOVER);
        target->OnInputSetup(SetupWithStyle(style));
        ASSERT_TRUE(target->startThread());
        ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > 0; }));
        std::this_thread::sleep_for(milliseconds(50));
        sink.Take(); // the first poll's axes in styles that send them
        const uint64_t before = target->GetPollCount();
        std::this_thread::sleep_for(milliseconds(500));
        const uint64_t passes = target->GetPollCount() - before;
        // About five at the idle wait of 100 ms; a thread polling every
        // millisecond makes hundreds.
        EXPECT_LE(passes, 12u) << passes << " passes in half a second with nothing live";
        EXPECT_EQ(sink.Take(), Texts{}) << "sent while idle";
        target->stopThread();
    }

    // A connected gamepad is live: polled about every millisecond again.
    target->startThread();
    const uint64_t before = target->GetPollCount();
    pad.Connect(0);
    ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > before + 100; }))
        << "a gamepad connected but the thread stayed idle";
}

TEST_F(InputIdle, KeysFromTheKeyStateAndTheUIThread) {
    ASSERT_NO_FATAL_FAILURE(Start(L"", 8, &pad));
    EXPECT_TRUE(ArrivesWithinTwoPolls([] { notifyKeyPressed(QVK_A); }, Key("+", QVK_A)));
    EXPECT_TRUE(ArrivesWithinTwoPolls([] { notifyKeyReleased(QVK_A); }, Key("-", QVK_A)));
    sink.Take();
    // Pressed and released between two polls: the press goes at once, the
    // release one poll later.
    EXPECT_TRUE(ArrivesWithinTwoPolls(
        [&] {
            target->ReceiveKeyEvent('B', 0, true);
            target->ReceiveKeyEvent('B', 0, false);
        },
        Key("-", QVK_B)));
    EXPECT_EQ(sink.Take(), (Texts{Key("+", QVK_B), Key("-", QVK_B)}));
}

TEST_F(InputIdle, AGamepadConnectedWhileIdle) {
    ASSERT_NO_FATAL_FAILURE(Start(L"", 8, &pad));
    EXPECT_TRUE(ArrivesWithinTwoPolls(
        [&] {
            pad.Connect(0);
            pad.SetGamepad(0, Pad(VLINPUT_GAMEPAD_A));
        },
        "p0 j0 +0x10"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { pad.SetGamepad(0, Pad(0)); }, "p0 j0 -0x10"));
    // Gone again: the thread goes back to idle, and the next connection
    // still wakes it.
    pad.Disconnect(0);
    std::this_thread::sleep_for(milliseconds(50));
    sink.Take();
    EXPECT_TRUE(ArrivesWithinTwoPolls(
        [&] {
            pad.Connect(0);
            pad.SetGamepad(0, Pad(VLINPUT_GAMEPAD_B));
        },
        "p0 j0 +0x20"));
}

// Notes the target's poll count when the first gamepad connects.
class ConnectionListener : public vltest::RecordingListener {
public:
    void OnControllerConnected(GamepadIndex index, CONTROLLER_GAMEPLAY_ROTATION rotation) override {
        int64_t none = -1;
        connectedAt.compare_exchange_strong(none, static_cast<int64_t>(target->GetPollCount()));
        RecordingListener::OnControllerConnected(index, rotation);
    }
    const CVNInputTarget* target = nullptr;
    std::atomic<int64_t> connectedAt{-1};
};

TEST_F(InputIdle, AnSDLVirtualGamepadAttachedWhileIdle) {
    SDLController sdl;
    ASSERT_TRUE(sdl.IsReady());
    ConnectionListener listener;
    sdl.SetListener(&listener);
    // The thread stops before the back end goes, whatever fails here.
    struct StopFirst {
        std::unique_ptr<CVNInputTarget>& target;
        ~StopFirst() {
            if (target)
                target->stopThread();
        }
    } stopFirst{target};
    ASSERT_NO_FATAL_FAILURE(Start(L"", 8, &sdl));
    listener.target = target.get();
    // SDL queues the new device as it is attached: that wakes the thread,
    // whose poll opens it.
    const int64_t before = static_cast<int64_t>(target->GetPollCount());
    vltest::SDLVirtualPad sdlPad;
    ASSERT_TRUE(sdlPad.Attached());
    ASSERT_TRUE(WaitFor([&] { return listener.connectedAt.load() >= 0; })) << "the attached pad was not noticed";
    EXPECT_LE(listener.connectedAt.load() - before, 2) << "polls from the attachment to the connection";
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { sdlPad.SetButton(SDL_CONTROLLER_BUTTON_A, true); }, "p0 j0 +0x10"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { sdlPad.SetButton(SDL_CONTROLLER_BUTTON_A, false); }, "p0 j0 -0x10"));
    target->stopThread();
    sdl.SetListener(nullptr);
}

TEST_F(InputIdle, ADelayAndItsPulseFireOnTime) {
    ASSERT_NO_FATAL_FAILURE(Start(L"map { k.D -> delay(200+50, k.X); }", 8, &pad));
    const uint64_t before = target->GetPollCount();
    target->ReceiveKeyEvent('D', 0, true);
    target->ReceiveKeyEvent('D', 0, false); // a pulse ignores the release
    ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > before + 2; })) << "the delay keeps the thread polling";
    clock.Advance(199);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(sink.Take(), Texts{}) << "199 ms";
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { clock.Advance(1); }, Key("+", QVK_X)));
    clock.Advance(49);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(sink.Take(), Texts{Key("+", QVK_X)});
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { clock.Advance(1); }, Key("-", QVK_X)));
}

TEST_F(InputIdle, TheStartTimers) {
    ASSERT_NO_FATAL_FAILURE(Start(L"", 0, &pad));
    // A start button: pressed at its release, released 50 ms later.
    EXPECT_TRUE(ArrivesWithinTwoPolls(
        [&] {
            target->ReceiveStartButtonEvent(0, true);
            target->ReceiveStartButtonEvent(0, false);
        },
        "p0 start+"));
    clock.Advance(50);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(sink.Take(), Texts{"p0 start+"});
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { clock.Advance(1); }, "p0 start-"));
    sink.Take();

    // The on-screen START: a 100 ms tap of the start source.
    const uint64_t before = target->GetPollCount();
    target->RequestGamepadStart();
    ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > before + 2; })) << "the tap keeps the thread polling";
    clock.Advance(100);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(sink.Take(), Texts{});
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { clock.Advance(1); }, "p0 start+"));
    clock.Advance(50);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { clock.Advance(1); }, "p0 start-"));
}

TEST_F(InputIdle, FireButtonsAndTheVirtualJoystick) {
    ASSERT_NO_FATAL_FAILURE(Start(L"vj { count = 1; digital = true; }", 8, nullptr));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceiveFireButtonEvent(1, true); }, "p0 j0 +0x10"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceiveFireButtonEvent(1, false); }, "p0 j0 -0x10"));
    EXPECT_TRUE(
        ArrivesWithinTwoPolls([&] { target->SetVirtualJoystickState(Pad(VLINPUT_GAMEPAD_DPAD_UP)); }, "p0 j0 +0x1"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->SetVirtualJoystickState(Pad(0)); }, "p0 j0 -0x1"));
}

TEST_F(InputIdle, MouseButtonsAndPointerMoves) {
    ASSERT_NO_FATAL_FAILURE(Start(L"", 4, nullptr));
    target->UpdateFrameGeometry(320, 240, 4.0f / 3.0f);
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceiveMouseButtonEvent(0, 1, true); }, "p0 ab +0x10"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceiveMouseButtonEvent(0, 1, false); }, "p0 ab -0x10"));
    // The mouse as a pointer: its button with the press and the end.
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceivePointerEvent(1, 0x81, 0.5f, 0.5f, 2, 1); }, "p0 ab +0x20"));
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ReceivePointerEvent(1, 0x81, 0.5f, 0.5f, 2, -1); }, "p0 ab -0x20"));
}

TEST_F(InputIdle, AClearFromTheUIThread) {
    ASSERT_NO_FATAL_FAILURE(Start(L"", 8, &pad));
    EXPECT_TRUE(ArrivesWithinTwoPolls([] { notifyKeyPressed(QVK_C); }, Key("+", QVK_C)));
    // The held key keeps the thread polling; the clear goes with the next poll.
    EXPECT_TRUE(ArrivesWithinTwoPolls([&] { target->ClearInputs(ALL_INPUT_FORMS); }, Key("-", QVK_C)));
    ClearEventKeystates();
}

} // namespace
