// The connection-test script on a hand-moved clock, recorded by a fake
// engine input sink.

#include "app/scene/VorteluneSceneConnectionTestScript.h"

#include "engine/QVInputBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes the calls it gets into one list in order, so a test can compare the whole sequence as
// text. The calls the script should not make leave a word of their own, which breaks such a
// comparison.
class RecordingSink : public CQVInputSink {
public:
    void SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) override {
        char text[32];
        // A press of 0x08 by player 0 on joystick 0 reads "p0 j0 +0x08" and its release "p0 j0
        // -0x08".
        std::snprintf(text, sizeof text, "p%d j%d %c0x%02x", player, joystick, pressed ? '+' : '-', unsigned(bits));
        events.push_back(text);
    }
    // The script only drives the digital joystick.
    void SubmitAnalogueButtonInput(int, eQVDigitalJoystick, bool) override { events.push_back("analogue"); }
    void SubmitAnalogueInputs(int, eQVInputContents, eQVDigitalJoystick, eQVDigitalJoystick, int*) override {
        events.push_back("analogue");
    }
    void SubmitPauseSignal(int, bool) override { events.push_back("pause"); }
    void SubmitCoinInput(int, bool) override { events.push_back("coin"); }
    void SubmitStartInput(int, bool) override { events.push_back("start"); }
    void SubmitKeyboardInput(int, eQVKeyCode, bool) override { events.push_back("key"); }
    void SubmitPlayerDisconnected(int) override { events.push_back("disconnected"); }
    int GetMaxPlayers() const override { return 1; }
    std::vector<std::string> events;
};

std::string join(const std::vector<std::string>& events) {
    std::string out;
    for (const auto& e : events)
        out += e + ";";
    return out;
}

} // namespace

// Two chains run side by side: chain A changes directions and chain B taps 0x10 with 125 ms
// pauses. Nothing is expected at 1100, where no pause has passed, nor at 1500, where four pauses
// of 125 ms are used up exactly; the third press therefore comes at 1600.
TEST(ConnectionTestScript, SixHundredMsRunsStepsOneToThreeAndThreeTaps) {
    RecordingSink sink;
    vortelune::ConnectionTestExecutor script(1000, &sink);
    for (unsigned t = 1000; t <= 1600; t += 100)
        script.Update(t);
    EXPECT_EQ(join(sink.events), "p0 j0 +0x01;p0 j0 +0x08;p0 j0 +0x10;" // t=1000
                                 "p0 j0 -0x10;" // 1200 (125 passed)
                                 "p0 j0 -0x08;p0 j0 +0x04;p0 j0 +0x10;" // 1300
                                 "p0 j0 -0x10;" // 1400
                                 "p0 j0 -0x01;p0 j0 +0x02;p0 j0 +0x10;"); // 1600: chain A, then B
}

TEST(ConnectionTestScript, OneLateUpdateRunsTheDueStepsInOrderAndAnExactPauseWaits) {
    RecordingSink sink;
    vortelune::ConnectionTestExecutor script(0, &sink);
    script.Update(0);
    // Step 1 and the first press happened at time 0; dropping them leaves what the late update
    // alone produces.
    sink.events.clear();
    script.Update(2000);
    std::vector<std::string> chainA;
    int presses = 0, releases = 0;
    for (const auto& e : sink.events) {
        // Chain A uses the bits 0x01 to 0x08, so the text "0x10" picks out chain B. Chain A is
        // then checked for order and chain B by its counts.
        if (e.find("0x10") != std::string::npos)
            (e.find('+') != std::string::npos ? presses : releases)++;
        else
            chainA.push_back(e);
    }
    // Steps 2, 3, 4, 5, 1, 2, 3.
    EXPECT_EQ(join(chainA), "p0 j0 -0x08;p0 j0 +0x04;p0 j0 -0x01;p0 j0 +0x02;p0 j0 -0x04;p0 j0 +0x08;"
                            "p0 j0 -0x02;p0 j0 +0x08;p0 j0 +0x01;p0 j0 +0x08;p0 j0 -0x08;p0 j0 +0x04;"
                            "p0 j0 -0x01;p0 j0 +0x02;");
    // Sixteen 125 ms pauses fit in 2000 ms; the last is used up exactly, so
    // fifteen are passed: eight releases and seven presses.
    EXPECT_EQ(presses, 7) << join(sink.events);
    EXPECT_EQ(releases, 8) << join(sink.events);

    // Both chains stay on their exactly used-up pauses until time moves on.
    sink.events.clear();
    script.Update(2000);
    EXPECT_EQ(join(sink.events), "");
    // One millisecond more passes both pauses: chain A goes on to step 4, and chain B, which ended
    // on a release, presses again.
    script.Update(2001);
    EXPECT_EQ(join(sink.events), "p0 j0 -0x04;p0 j0 +0x08;p0 j0 +0x10;");
}
