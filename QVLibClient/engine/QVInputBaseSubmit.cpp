// CQVInputBase: filtering, analogue conversion and mouse mapping of the input
// target. Runs on the thread that submits input; the base takes no lock.
#include "engine/QVInputBase.h"

#include "log/QVLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool ValidPlayer(int player) { return player >= 0 && player < QV_INPUT_MAX_LOCAL_PLAYERS; }

// Saturates, so 40000 becomes 32767 and does not wrap to a negative value.
int Clamp16(long v) { return static_cast<int>(std::min<long>(32767, std::max<long>(-32768, v))); }

} // namespace

void ClearInputData(tInputData* data) {
    if (!data)
        return;
    // SubmitPauseSignal sets the pause flag apart from the inputs, so it must outlive a reset;
    // otherwise GetPauseState would report a paused player as running.
    uint8_t paused = data->paused;
    *data = tInputData();
    data->paused = paused;
}

const char* toString(INPUT_FORM form) {
    static const char* const kNames[] = {"INPUT_FORM_NONE",    "INPUT_FORM_TOUCH",     "INPUT_FORM_KEYBOARD",
                                         "INPUT_FORM_GAMEPAD", "INPUT_FORM_TV_REMOTE", "INPUT_FORM_MOUSE",
                                         "INPUT_FORM_PEN",     "NUM_INPUT_FORMS",      "INPUT_FORM_UNKNOWN"};
    // The names are indexed by enumerator value, so a new enumerator needs its name at the same
    // position.
    static_assert(sizeof kNames / sizeof kNames[0] == INPUT_FORM_UNKNOWN + 1, "one name per INPUT_FORM");
    int v = static_cast<int>(form);
    if (v < 0 || v > INPUT_FORM_UNKNOWN)
        return "INPUT_FORM_UNKNOWN";
    return kNames[v];
}

// Each row holds a control style, then per mouse axis whether it is used, whether it is relative,
// and which analogue axis it feeds. Style 3, for example, uses the first two axes as absolute
// positions.
const CQVInputBase::tMouseRequirements CQVInputBase::atMouseRequirements[6] = {
    {3, {true, true, false}, {false, false, true}, {0, 1, 2}}, {4, {true, true, false}, {true, true, true}, {0, 1, 2}},
    {5, {true, false, false}, {true, false, true}, {0, 1, 2}}, {6, {true, true, true}, {true, true, true}, {0, 1, 2}},
    {10, {true, true, false}, {true, true, true}, {0, 1, 2}},  {11, {true, true, false}, {true, true, true}, {0, 1, 2}},
};

const CQVInputBase::tKeyboardRequirements CQVInputBase::atKeyboardRequirements[6] = {
    {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1},
};

const tInputData* CQVInputBase::GetInputData(int player) const {
    return ValidPlayer(player) ? &m_aInputData[player] : nullptr;
}

// The sink is not told. A button that was held reads as released afterwards, so its next press
// counts as a change and is forwarded again.
void CQVInputBase::ResetInputData() {
    for (tInputData& data : m_aInputData)
        ClearInputData(&data);
}

void CQVInputBase::SubmitCoinInput(int player, bool pressed) {
    if (!ValidPlayer(player))
        return;
    uint8_t state = pressed ? 1 : 0;
    // Compared before the store, so a repeated press is not sent twice. The state is stored even
    // without a sink; one attached later hears nothing until the next change.
    bool changed = m_aInputData[player].coin != state;
    m_aInputData[player].coin = state;
    if (changed && m_pSink)
        m_pSink->SubmitCoinInput(player, pressed);
}

void CQVInputBase::SubmitStartInput(int player, bool pressed) {
    if (!ValidPlayer(player))
        return;
    uint8_t state = pressed ? 1 : 0;
    bool changed = m_aInputData[player].start != state;
    m_aInputData[player].start = state;
    if (changed && m_pSink)
        m_pSink->SubmitStartInput(player, pressed);
}

void CQVInputBase::SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) {
    if (!ValidPlayer(player) || joystick < 0 || joystick > 2)
        return;
    uint16_t& state = m_aInputData[player].joystick[joystick];
    // Several bits may come at once: with 0x0001 held, pressing 0x0009 stores 0x0009. The sink
    // then receives all the submitted bits, not just the new one, while releasing bits that are
    // not held sends nothing.
    uint16_t next = pressed ? static_cast<uint16_t>(state | bits) : static_cast<uint16_t>(state & ~bits);
    bool changed = next != state;
    state = next;
    if (changed && m_pSink)
        m_pSink->SubmitJoystickInput(player, joystick, bits, pressed);
}

// Positive y means down. The two axes are judged separately, so diagonals combine: x 2500 with y
// -2500 gives right plus up, 0x0009.
eQVDigitalJoystick CQVInputBase::DigitalStateFromAnalogueRange(long x, long y) const {
    unsigned bits = 0;
    if (x > 2000)
        bits |= QV_JOYSTICK_RIGHT;
    else if (x < -2000)
        bits |= QV_JOYSTICK_LEFT;
    if (y > 2000)
        bits |= QV_JOYSTICK_DOWN;
    else if (y < -2000)
        bits |= QV_JOYSTICK_UP;
    return static_cast<eQVDigitalJoystick>(bits);
}

// Unlike the button submissions, this neither compares with nor updates the stored state, so each
// valid call reaches the sink, even with unchanged values.
void CQVInputBase::SubmitAnalogueJoystickInput(int player, int stick, long x, long y) {
    if (!ValidPlayer(player) || !m_pSink)
        return;
    int values[2] = {Clamp16(x), Clamp16(y)};
    // Axis n has the contents bit 0x0100 << n, so each stick sets two neighbouring bits: 0x0300 is
    // axes 0 and 1, 0x0C00 is 2 and 3, 0x3000 is 4 and 5.
    unsigned contents = stick == 2 ? 0x3000u : stick == 1 ? 0x0C00u : 0x0300u;
    m_pSink->SubmitAnalogueInputs(player, static_cast<eQVInputContents>(contents), QV_JOYSTICK_NONE, QV_JOYSTICK_NONE,
                                  values);
}

const CQVInputBase::tMouseRequirements* CQVInputBase::GetMouseRequirementsEnt(int style) const {
    for (const tMouseRequirements& row : atMouseRequirements)
        if (row.controlStyle == style)
            return &row;
    return nullptr;
}

const CQVInputBase::tKeyboardRequirements* CQVInputBase::GetKeyboardRequirementsEnt(int style) const {
    for (const tKeyboardRequirements& row : atKeyboardRequirements)
        if (row.controlStyle == style)
            return &row;
    return nullptr;
}

bool CQVInputBase::UseKeysForControl() const {
    // Only the presence of a row counts; its usesKeyboard field is not looked at.
    return GetKeyboardRequirementsEnt(m_inputSetup.controlStyle) != nullptr;
}

void CQVInputBase::GetMouseRequirements(bool* uses, bool* relative, int* axis) const {
    const tMouseRequirements* row = GetMouseRequirementsEnt(m_inputSetup.controlStyle);
    if (!row) {
        // The relative and axis arrays stay untouched here, so a caller must fill them beforehand,
        // as SubmitMouseInput does.
        for (int i = 0; i < 3; ++i)
            uses[i] = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        uses[i] = row->uses[i];
        relative[i] = row->relative[i];
        axis[i] = row->axis[i];
        // An axis is in use when the controls mask has any bit of its mask.
        if (axis[i] < 0 || axis[i] > 5 || (m_inputSetup.controlsMask & g_aiAnaUsedMasks[axis[i]]) == 0)
            uses[i] = false;
    }
}

void CQVInputBase::SubmitMouseInput(int player, eQVDigitalJoystick set, eQVDigitalJoystick clear, const int* values,
                                    const bool* valueIsRelative) {
    if (!ValidPlayer(player) || !values || !valueIsRelative)
        return;
    bool uses[3] = {false, false, false};
    bool relative[3] = {false, false, false};
    int axis[3] = {0, 1, 2};
    GetMouseRequirements(uses, relative, axis);
    // The first mouse axis decides for the whole call: if it is not in use, button changes are
    // dropped too and the stored state stays as it was.
    if (!uses[0])
        return;

    tInputData& data = m_aInputData[player];
    uint16_t oldButtons = data.analogueButtons;
    // The clear mask is applied last, so a bit present in both masks ends up released.
    uint16_t newButtons = static_cast<uint16_t>((oldButtons | set) & ~clear);
    data.analogueButtons = newButtons;

    struct Entry {
        bool used;
        int axis;
        int out;
    } entries[3];
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        int32_t& stored = data.analogue[axis[i]];
        long out;
        // A relative axis accepts only movements, and an absolute reading counts as no movement.
        // An absolute axis takes positions as they are and adds movements to the stored one: 100
        // moved by 5 gives 105.
        if (relative[i])
            out = valueIsRelative[i] ? values[i] : 0;
        else
            out = valueIsRelative[i] ? static_cast<long>(stored) + values[i] : values[i];
        int clamped = Clamp16(out);
        if (uses[i]) {
            // Repeating the same movement is new input, so a relative axis is skipped only at 0.
            // An absolute axis is skipped when its position has not changed.
            if (relative[i] ? clamped == 0 : clamped == stored)
                uses[i] = false;
            else
                changed = true;
            stored = clamped;
        }
        entries[i] = {uses[i], axis[i], clamped};
    }

    unsigned contents = ((set || clear) && newButtons != oldButtons) ? 0x0080u : 0u;
    if (changed) {
        // Brings the changed axes to the front in ascending order, so the values sent line up with
        // the contents bits. If only axis 1 changed, contents has 0x0200 and its value moves to
        // the first slot.
        std::stable_sort(entries, entries + 3, [](const Entry& a, const Entry& b) {
            if (a.used != b.used)
                return a.used;
            return a.axis < b.axis;
        });
        for (const Entry& e : entries)
            if (e.used)
                contents |= 0x0100u << e.axis;
        // Games that want mouse movement only with a button change.
        if (!(contents & 0x0080u) && (m_inputSetup.flags & 1))
            contents = 0;
    }
    if (contents && m_pSink) {
        int out[3] = {entries[0].out, entries[1].out, entries[2].out};
        m_pSink->SubmitAnalogueInputs(player, static_cast<eQVInputContents>(contents), set, clear, out);
    }
}

// No key state is kept and the player number is not checked here, so repeated presses are
// forwarded each time.
bool CQVInputBase::SubmitKey(int player, eQVKeyCode key, bool pressed) {
    if (UseKeysForControl() && m_pSink) {
        QVLogLine(LOG_CONTROL_TRACE, "Sending Key: '%d', %s", static_cast<int>(key), pressed ? "pressed" : "released");
        m_pSink->SubmitKeyboardInput(player, key, pressed);
    }
    return true;
}

bool CQVInputBase::SubmitPlayerDisconnected(int player) {
    if (!m_pSink)
        return false;
    m_pSink->SubmitPlayerDisconnected(player);
    return true;
}

// Maps 0..255 so that 0 gives -32768 and 255 gives 32767. A value outside min..max lands beyond
// those ends and is caught by the final clamp.
void CQVInputBase::ScaleAbsoluteRange(int& value, int min, int max) {
    if (max != min) {
        float scaled =
            static_cast<float>(int64_t(value) - min) / static_cast<float>(int64_t(max) - min) * 65535.0f - 32768.0f;
        // Truncation toward zero; out-of-range floats are clamped first.
        if (scaled > 2147483520.0f)
            scaled = 2147483520.0f;
        // Converting a float outside the int range is undefined, hence both limits. 2147483520 is
        // the largest float below 2^31.
        if (scaled < -2147483648.0f)
            scaled = -2147483648.0f;
        value = static_cast<int>(std::trunc(scaled));
    }
    value = std::min(32767, std::max(-32768, value));
}

// 5 in 0..10 mapped onto 0..100 gives 50. Input outside the range is extrapolated, so 20 gives
// 200, and an output range given in reverse flips the direction.
void CQVInputBase::ScaleRange(int& value, int inMin, int inMax, int outMin, int outMax) {
    if (inMax == inMin)
        return;
    // 64-bit differences: the ranges come from device descriptions.
    float scaled = static_cast<float>(outMin) +
                   static_cast<float>(int64_t(outMax) - outMin) *
                       (static_cast<float>(int64_t(value) - inMin) / static_cast<float>(int64_t(inMax) - inMin));
    // Needed before the cast because extrapolation can leave the int range.
    if (scaled > 2147483520.0f)
        scaled = 2147483520.0f;
    if (scaled < -2147483648.0f)
        scaled = -2147483648.0f;
    value = static_cast<int>(std::trunc(scaled));
}
