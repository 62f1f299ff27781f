// The pointer paths with every thread that touches them at once: the UI
// thread's pointers, mouse buttons, wheel and virtual joystick, the engine
// thread's input setups (which drop the touch tracks) and frame sizes, a
// clear requested from elsewhere, and the polling thread sending the mouse
// data and reading the virtual gamepad. Run under ThreadSanitizer by the
// threaded pass; here it checks that nothing is lost or stuck afterwards.
#include "InputTargetSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace inputtest;

namespace {

class PointerThreads : public TargetFixture {};

tQVPacketInputSetup MouseSetup(uint16_t style) {
    tQVPacketInputSetup s = SetupWithStyle(style);
    s.analogueRelativeSpeed[0] = 2;
    s.analogueRelativeSpeed[1] = 2;
    s.analogueRelativeSpeed[2] = 1;
    return s;
}

TEST_F(PointerThreads, UIEngineAndPollingThreadsShareThePointerState) {
    Make(L"vj { count = 2; } swipe { tapandhold = on; }", 6);
    target->OnInputSetup(MouseSetup(6));
    target->UpdateFrameGeometry(1024, 512, 2.0f);
    ASSERT_TRUE(target->startThread());

    std::atomic<bool> stop{false};
    std::atomic<bool> engineDone{false};
    std::thread engine([&] {
        const uint16_t styles[] = {6, 3, 8, 11, 4};
        for (int n = 0; n < 400 && !stop.load(); ++n) {
            target->OnInputSetup(MouseSetup(styles[n % 5]));
            target->UpdateFrameGeometry(640 + n, 480, n % 7 == 0 ? 0.0f : 1.5f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        engineDone.store(true);
    });
    std::thread clearer([&] {
        for (int n = 0; n < 200 && !stop.load(); ++n) {
            target->ClearInputs(InputFormSet::FromBits((1u << INPUT_FORM_TOUCH) | (1u << INPUT_FORM_MOUSE)));
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
    });
    // This thread is the UI, busy for as long as the engine thread runs
    // (bounded in count too).
    for (int n = 0; n < 200000 && (n < 3000 || !engineDone.load()); ++n) {
        const float x = static_cast<float>(n % 97) / 97.0f;
        const float y = static_cast<float>(n % 89) / 89.0f;
        const int id = n % 3;
        const int phase = n % 10 == 0 ? 1 : (n % 10 == 9 ? -1 : 0);
        target->ReceivePointerEvent(id, id == 0 ? 0x80 : 0x00, x, y, 1, phase);
        target->ReceivePointerEvent(0, 0x81, y, x, n % 2, 0);
        if (n % 5 == 0)
            target->ReceiveMouseButtonEvent(0, 1 + n % 3, n % 10 < 5);
        if (n % 7 == 0)
            target->ReceiveMouseWheelEvent(0, n % 2 ? 128 : -256);
        target->ReceiveVirtualJoystickEvent(n % 2, x * 2 - 1, y * 2 - 1);
        target->GetTouchTrackCount();
        target->GetVirtualJoystickState();
    }
    stop.store(true);
    engine.join();
    clearer.join();

    // Afterwards everything ends cleanly: the primary's end takes all
    // tracks, the virtual stick centres, and polls go on.
    target->ReceivePointerEvent(0, 0x80, 0.5f, 0.5f, 1, -1);
    target->ReceiveVirtualJoystickEvent(0, 0.0f, 0.0f);
    target->ReceiveVirtualJoystickEvent(1, 0.0f, 0.0f);
    EXPECT_EQ(target->GetTouchTrackCount(), 0u);
    EXPECT_TRUE(target->GetVirtualJoystickState().Gamepad.IsZero());
    const uint64_t polls = target->GetPollCount();
    for (int i = 0; i < 500 && target->GetPollCount() < polls + 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(target->GetPollCount(), polls + 5) << "the polling thread goes on";
    target->Disconnect();
}

} // namespace
