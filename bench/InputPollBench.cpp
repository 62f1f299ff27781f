// The input target's poll, which runs about 1000 times a second: four
// players with a gamepad each, steady and with a button changing every
// poll, beside the bare reads of the same gamepads it cannot do without.
// The budget is the 1 ms between polls.
#include "client/input/InputTarget.h"
#include "support/controllers/ScriptedController.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// Takes everything, sends nothing.
class NullSink : public CQVInputSink {
public:
    void SubmitJoystickInput(int, int, eQVDigitalJoystick, bool) override { ++calls; }
    void SubmitAnalogueButtonInput(int, eQVDigitalJoystick, bool) override { ++calls; }
    void SubmitAnalogueInputs(int, eQVInputContents, eQVDigitalJoystick, eQVDigitalJoystick, int*) override { ++calls; }
    void SubmitPauseSignal(int, bool) override {}
    void SubmitCoinInput(int, bool) override { ++calls; }
    void SubmitStartInput(int, bool) override { ++calls; }
    void SubmitKeyboardInput(int, eQVKeyCode, bool) override { ++calls; }
    void SubmitPlayerDisconnected(int) override {}
    int GetMaxPlayers() const override { return 4; }
    long calls = 0;
};

VLINPUT_GAMEPAD Stick(uint16_t buttons) {
    VLINPUT_GAMEPAD g;
    g.wButtons = buttons;
    g.sThumbLX = 20000;
    g.sThumbRY = -12000;
    g.bLeftTrigger = 100;
    return g;
}

void Poll(benchmark::State& state, bool changing) {
    NullSink sink;
    vltest::ScriptedController pad;
    for (int i = 0; i < 4; ++i) {
        pad.Connect(i);
        pad.SetGamepad(i, Stick(0));
    }
    VorteluneConnection::CVNInputTarget target(&sink, L"", GAME_STYLE_NONE, &pad, KEYBOARD_TYPE_ANSI,
                                               INPUT_PARSER_ERROR_POLICY_RECOVER);
    tQVPacketInputSetup setup;
    setup.controlsMask = 0xFD5F;
    setup.controlStyle = static_cast<uint16_t>(state.range(0));
    target.OnInputSetup(setup);
    bool back, start, stick, tab, debug;
    target.PollGameInputs(back, start, stick, tab, debug);
    uint16_t buttons = 0;
    for (auto _ : state) {
        if (changing) {
            buttons ^= VLINPUT_GAMEPAD_A;
            pad.SetGamepad(1, Stick(buttons));
        }
        target.PollGameInputs(back, start, stick, tab, debug);
    }
    state.counters["submits/poll"] = benchmark::Counter(static_cast<double>(sink.calls) / state.iterations());
}

void BM_InputPollSteady(benchmark::State& state) { Poll(state, false); }
void BM_InputPollChanging(benchmark::State& state) { Poll(state, true); }

// Four slots reading their pads and merging them: the floor of a poll.
void BM_BarePadReads(benchmark::State& state) {
    vltest::ScriptedController pad;
    for (int i = 0; i < 4; ++i) {
        pad.Connect(i);
        pad.SetGamepad(i, Stick(0));
    }
    pad.ApplyNow();
    VLINPUT_STATE states[4];
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            VLINPUT_GAMEPAD combined;
            if (pad.GetInputState(GamepadIndex(i), &states[i]))
                CombineGamepads(combined, states[i].Gamepad);
            benchmark::DoNotOptimize(combined);
        }
    }
}

} // namespace

// Style 6 sends axes and switches, style 8 switches only.
BENCHMARK(BM_InputPollSteady)->Arg(6)->Arg(8);
BENCHMARK(BM_InputPollChanging)->Arg(6)->Arg(8);
BENCHMARK(BM_BarePadReads);
BENCHMARK_MAIN();
