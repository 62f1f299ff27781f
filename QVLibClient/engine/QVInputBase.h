// The engine's input interface (CQVInputSink, implemented by the client
// engine) and the input target base (CQVInputBase) that the native client
// derives its input target from.
//
// This header holds what the engine client calls on the input target
// (OnInputSetup, SubmitPauseSignal) and the sink's operations; the mapping
// helpers of the input target (analogue scaling, mouse and keyboard tables,
// per-player filtering of repeated submissions) join it with the input work.
//
// Threads: the sink's operations run on the thread that submits input (the
// native client's input thread) or the owner's; OnInputSetup runs on the
// engine thread under the engine client's "ClientInputTarget" lock.
#pragma once

#include "engine/QVKeyCode.h"
#include "engine/QVPackets.h"

#include <cstdint>

// Bits of a digital joystick state (the input packets' joystick words).
enum eQVDigitalJoystick : uint16_t {
    QV_JOYSTICK_NONE = 0,
    QV_JOYSTICK_UP = 0x0001, // the analogue-to-digital directions
    QV_JOYSTICK_DOWN = 0x0002,
    QV_JOYSTICK_LEFT = 0x0004,
    QV_JOYSTICK_RIGHT = 0x0008,
    QV_JOYSTICK_START = 0x2000, // joystick 0 only
    QV_JOYSTICK_COIN = 0x4000, // joystick 0 only
};

class CQVInputSink {
public:
    virtual ~CQVInputSink() = default;
    virtual void SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) = 0;
    virtual void SubmitAnalogueButtonInput(int player, eQVDigitalJoystick bits, bool pressed) = 0;
    virtual void SubmitAnalogueInputs(int player, eQVInputContents contents, eQVDigitalJoystick set,
                                      eQVDigitalJoystick clear, int* values) = 0;
    virtual void SubmitPauseSignal(int player, bool paused) = 0;
    virtual void SubmitCoinInput(int player, bool pressed) = 0;
    virtual void SubmitStartInput(int player, bool pressed) = 0;
    virtual void SubmitKeyboardInput(int player, eQVKeyCode key, bool pressed) = 0;
    virtual void SubmitPlayerDisconnected(int player) = 0;
    virtual int GetMaxPlayers() const = 0;
};

constexpr int QV_INPUT_MAX_LOCAL_PLAYERS = 4;

// One player's input state: what the server last heard (the engine keeps one
// per local player too, apart from the input target's copy).
struct tInputData {
    uint16_t joystick[3] = {0, 0, 0}; // eQVDigitalJoystick bits, joysticks 0..2
    uint8_t coin = 0;
    uint8_t start = 0;
    int32_t analogue[6] = {0, 0, 0, 0, 0, 0};
    uint16_t analogueButtons = 0;
    uint8_t paused = 0;
};
// Zeroes every field except the pause flag.
void ClearInputData(tInputData* data);

enum INPUT_FORM : int32_t {
    INPUT_FORM_NONE = 0,
    INPUT_FORM_TOUCH = 1,
    INPUT_FORM_KEYBOARD = 2,
    INPUT_FORM_GAMEPAD = 3,
    INPUT_FORM_TV_REMOTE = 4,
    INPUT_FORM_MOUSE = 5,
    INPUT_FORM_PEN = 6,
    NUM_INPUT_FORMS = 7,
    INPUT_FORM_UNKNOWN = 8,
};
// The enumerator's name; "INPUT_FORM_UNKNOWN" for any other value.
const char* toString(INPUT_FORM form);

class CQVInputBase {
public:
    // sink: not owned, may be null (then submissions go nowhere).
    explicit CQVInputBase(CQVInputSink* sink) : m_pSink(sink) {}
    virtual ~CQVInputBase() = default;

    // Keeps a copy of the server's input setup (28 zero bytes clear it).
    virtual bool OnInputSetup(const tQVPacketInputSetup& setup);
    virtual int GetCursorType() const { return m_inputSetup.cursorType; }
    // Sets every player's pause flag, then tells the sink (player -1 as 0).
    virtual void SubmitPauseSignal(int player, bool paused);
    virtual bool CanSupportFocus() { return false; }
    virtual void SetFocusState(bool focus) { m_bFocus = focus; }
    virtual void DispatchMappable(int player, unsigned int control, bool pressed) = 0;
    virtual void DispatchMappable(int player, unsigned int control, float value, bool pressed) = 0;
    virtual void DispatchMappedSingle(int player, unsigned int control, float value, bool pressed) = 0;

    void SetInputSink(CQVInputSink* sink) { m_pSink = sink; }
    // Player -1 reads player 0.
    bool GetPauseState(int player) const;
    int GetMaxPlayers() const { return m_pSink ? m_pSink->GetMaxPlayers() : 0; }
    bool HasFocus() const { return m_bFocus; }
    const tQVPacketInputSetup& GetInputSetup() const { return m_inputSetup; }

    // Submissions: players 0..3 (others refused, nothing stored or sent);
    // each forwards to the sink only what changes the player's state.
    void ResetInputData();
    void SubmitCoinInput(int player, bool pressed);
    void SubmitStartInput(int player, bool pressed);
    void SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed);
    // Stick 1: axes 2 and 3, stick 2: axes 4 and 5, any other: axes 0 and 1.
    // Values are clamped to 16 bits. Needs a sink.
    void SubmitAnalogueJoystickInput(int player, int stick, long x, long y);
    // values and valueIsRelative: one entry per mouse axis (three).
    void SubmitMouseInput(int player, eQVDigitalJoystick set, eQVDigitalJoystick clear, const int* values,
                          const bool* valueIsRelative);
    // True in every case; forwards only when the control style uses keys.
    bool SubmitKey(int player, eQVKeyCode key, bool pressed);
    bool SubmitPlayerDisconnected(int player);

    // 8 right / 4 left for x beyond +-2000, 2 / 1 for y; -2000..2000 is dead.
    eQVDigitalJoystick DigitalStateFromAnalogueRange(long x, long y) const;

    struct tMouseRequirements {
        int controlStyle;
        bool uses[3];
        bool relative[3];
        int axis[3];
    };
    struct tKeyboardRequirements {
        int controlStyle;
        int usesKeyboard;
    };
    static const tMouseRequirements atMouseRequirements[6];
    static const tKeyboardRequirements atKeyboardRequirements[6];
    // For the current control style; an unlisted style clears only "uses".
    void GetMouseRequirements(bool* uses, bool* relative, int* axis) const;
    const tMouseRequirements* GetMouseRequirementsEnt(int style) const;
    const tKeyboardRequirements* GetKeyboardRequirementsEnt(int style) const;
    bool UseKeysForControl() const;

    // (value - min) / (max - min) onto -32768..32767 in float, truncated,
    // then clamped (min == max: clamped only).
    static void ScaleAbsoluteRange(int& value, int min, int max);
    // Linear map in float, truncated, unclamped; inMin == inMax: unchanged.
    static void ScaleRange(int& value, int inMin, int inMax, int outMin, int outMax);

    // The player's stored state (for tests and the derived target); null
    // outside 0..3.
    const tInputData* GetInputData(int player) const;

protected:
    bool m_bFocus = false;
    tQVPacketInputSetup m_inputSetup;
    tInputData m_aInputData[QV_INPUT_MAX_LOCAL_PLAYERS];
    CQVInputSink* m_pSink;
};
