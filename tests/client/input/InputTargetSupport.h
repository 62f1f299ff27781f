#pragma once
// Shared pieces of the input target's tests: a sink that records what the
// target submits in the test server's event notation ("p0 j0 +0x10",
// "p0 start+", "p0 a2=-32767", "p0 k95+", "p0 ab +0x10"), and a fixture that builds a
// target on it with a scripted controller and a manual clock and polls it
// on the test thread.
#include "client/input/InputTarget.h"
#include "engine/QVPackets.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/ScriptedController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace inputtest {

using Texts = std::vector<std::string>;
using VorteluneConnection::CVNInputTarget;

class RecordingSink : public CQVInputSink {
public:
    void SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) override {
        for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
            if (!(bits & bit))
                continue;
            if (joystick == 0 && bit == QV_JOYSTICK_START)
                Add(Format("p%d start%s", player, pressed ? "+" : "-"));
            else if (joystick == 0 && bit == QV_JOYSTICK_COIN)
                Add(Format("p%d coin%s", player, pressed ? "+" : "-"));
            else
                Add(Format("p%d j%d %s0x%x", player, joystick, pressed ? "+" : "-", bit));
        }
    }
    void SubmitAnalogueButtonInput(int player, eQVDigitalJoystick bits, bool pressed) override {
        Add(Format("p%d ab %s0x%x", player, pressed ? "+" : "-", static_cast<unsigned>(bits)));
    }
    void SubmitAnalogueInputs(int player, eQVInputContents contents, eQVDigitalJoystick set, eQVDigitalJoystick clear,
                              int* values) override {
        // The mouse buttons, as the test server shows them.
        if (contents & QV_INPUT_ANALOGUE_BUTTONS)
            for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
                if (set & bit)
                    Add(Format("p%d ab +0x%x", player, bit));
                if (clear & bit)
                    Add(Format("p%d ab -0x%x", player, bit));
            }
        int next = 0;
        for (int a = 0; a < 6; ++a)
            if (contents & (QV_INPUT_ANALOGUE0 << a))
                Add(Format("p%d a%d=%d", player, a, values[next++]));
    }
    void SubmitPauseSignal(int player, bool paused) override { Add(Format("p%d pause%s", player, paused ? "+" : "-")); }
    void SubmitCoinInput(int player, bool pressed) override {
        SubmitJoystickInput(player, 0, QV_JOYSTICK_COIN, pressed);
    }
    void SubmitStartInput(int player, bool pressed) override {
        SubmitJoystickInput(player, 0, QV_JOYSTICK_START, pressed);
    }
    void SubmitKeyboardInput(int player, eQVKeyCode key, bool pressed) override {
        Add(Format("p%d k%d%s", player, static_cast<int>(key), pressed ? "+" : "-"));
    }
    void SubmitPlayerDisconnected(int player) override { Add(Format("p%d gone", player)); }
    int GetMaxPlayers() const override { return maxPlayers.load(); }

    // Everything since the last Take.
    Texts Take() {
        std::lock_guard<std::mutex> g(m_mutex);
        Texts out;
        out.swap(m_texts);
        m_polls.clear();
        return out;
    }
    // Everything since the last Take, left there.
    Texts Peek() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_texts;
    }
    // The poll count of pollsOf when the first text equal to `text` since
    // the last Take was submitted; -1 when there is none.
    int64_t PollsAt(const std::string& text) {
        std::lock_guard<std::mutex> g(m_mutex);
        for (size_t i = 0; i < m_texts.size(); ++i)
            if (m_texts[i] == text)
                return static_cast<int64_t>(m_polls[i]);
        return -1;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_texts.size();
    }

    std::atomic<int> maxPlayers{1};
    // Set before the target's thread starts: every text is noted with this
    // target's poll count at the time it was submitted (PollsAt).
    const CVNInputTarget* pollsOf = nullptr;

private:
    static std::string Format(const char* f, ...) __attribute__((format(printf, 1, 2))) {
        char b[64];
        va_list args;
        va_start(args, f);
        std::vsnprintf(b, sizeof b, f, args);
        va_end(args);
        return b;
    }
    void Add(std::string t) {
        const uint64_t polls = pollsOf ? pollsOf->GetPollCount() : 0;
        std::lock_guard<std::mutex> g(m_mutex);
        m_texts.push_back(std::move(t));
        m_polls.push_back(polls);
    }
    std::mutex m_mutex;
    Texts m_texts;
    std::vector<uint64_t> m_polls; // one per text
};

inline tQVPacketInputSetup SetupWithStyle(uint16_t style) {
    tQVPacketInputSetup s;
    s.controlsMask = 0xFFFF;
    s.controlStyle = style;
    return s;
}

inline VLINPUT_GAMEPAD Pad(uint16_t buttons, int16_t lx = 0, int16_t ly = 0, int16_t rx = 0, int16_t ry = 0,
                           uint8_t lt = 0, uint8_t rt = 0) {
    VLINPUT_GAMEPAD g;
    g.wButtons = buttons;
    g.sThumbLX = lx;
    g.sThumbLY = ly;
    g.sThumbRX = rx;
    g.sThumbRY = ry;
    g.bLeftTrigger = lt;
    g.bRightTrigger = rt;
    return g;
}

class TargetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
    }
    void TearDown() override {
        target.reset();
        ClearEventKeystates();
    }
    // A target on the recording sink, its setup at `style`, not threaded.
    virtual void Make(const std::wstring& map, uint16_t style, GameStyle game = GAME_STYLE_NONE,
                      bool withController = true, InputParserErrorPolicy policy = INPUT_PARSER_ERROR_POLICY_RECOVER) {
        target.reset();
        target = std::make_unique<CVNInputTarget>(&sink, map, game, withController ? &pad : nullptr, KEYBOARD_TYPE_ANSI,
                                                  policy);
        target->SetTimeProvider(&clock);
        target->OnInputSetup(SetupWithStyle(style));
    }
    void Poll(int times = 1) {
        bool back, start, stick, tab, debug;
        for (int i = 0; i < times; ++i)
            target->PollGameInputs(back, start, stick, tab, debug);
    }
    // Moves the clock on, then polls once.
    void Step(uint32_t ms) {
        clock.Advance(ms);
        Poll();
    }
    void Gamepad(int index, const VLINPUT_GAMEPAD& g) { pad.SetGamepad(index, g); }

    vltest::ManualTimeProvider clock{50000};
    RecordingSink sink;
    vltest::ScriptedController pad;
    std::unique_ptr<CVNInputTarget> target;
};

} // namespace inputtest
