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

#include "engine/QVPackets.h"

#include <cstdint>

// Bits of a digital joystick state (the input packets' joystick words).
enum eQVDigitalJoystick : uint16_t {
    QV_JOYSTICK_NONE = 0,
};

// Key codes 0..107 of the keyboard input items.
enum eQVKeyCode : int32_t {
    QV_KEY_NONE = 0,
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

protected:
    bool m_bFocus = false;
    tQVPacketInputSetup m_inputSetup;
    bool m_abPaused[QV_INPUT_MAX_LOCAL_PLAYERS] = {false, false, false, false};
    CQVInputSink* m_pSink;
};
