// CVNInputTarget: source lookup through the player's current table and the
// destinations (keys, joystick bits, analogue axes, start, coin, delayed
// items, cycle steps); the keyboard; host key and button events; the
// on-screen keyboard's key values.
#include "client/input/InputTarget.h"

#include "client/input/InputItem.h"
#include "client/input/QwertyKeys.h"
#include "log/QVLog.h"

#include <string>

using namespace inputitem;

namespace VorteluneConnection {

namespace {

// Player -1 stands for player 0. Any other number outside 0..kPlayers - 1 comes back as -1, which
// callers must test before they index m_players.
int NormalisePlayer(int player) {
    if (player == -1)
        return 0;
    return (player >= 0 && player < CVNInputTarget::kPlayers) ? player : -1;
}

// The bit of a joystick signal in the mapped word: buttons 0..25 from bit 4
// up, the four directions in bits 0-3; 0 for any other signal.
uint32_t JoystickBitOf(uint32_t signal) {
    // Button 0 gives 0x10 (bit 4) and button 25 gives bit 29, so buttons never collide with the
    // four direction bits.
    if (signal < JOY_BUTTON_COUNT)
        return 16u << signal;
    switch (signal) {
    case JOY_UP: return QV_JOYSTICK_UP;
    case JOY_DOWN: return QV_JOYSTICK_DOWN;
    case JOY_LEFT: return QV_JOYSTICK_LEFT;
    case JOY_RIGHT: return QV_JOYSTICK_RIGHT;
    }
    return 0;
}

} // namespace

// A plain press or release is a digital change at full level, 1.0 or 0.0, and takes the same path
// as an analogue value.
void CVNInputTarget::DispatchMappable(int player, unsigned int item, bool pressed) {
    DispatchMappable(player, item, pressed ? 1.0f : 0.0f, true);
}

// Takes the polling lock for reading around the table lookup; DispatchSource takes no such lock
// itself.
void CVNInputTarget::DispatchMappable(int player, unsigned int item, float value, bool digital) {
    WORMCritSectScopeRead scope(m_pollingLock);
    DispatchSource(player, item, value, digital);
}

// The item is already a destination here: the player's mapping table is not consulted, so a map
// cannot redirect or disable it.
void CVNInputTarget::DispatchMappedSingle(int player, unsigned int item, float value, bool digital) {
    const int p = NormalisePlayer(player);
    if (p < 0) {
        QVLogLine(ERROR, "DispatchMappedSingle: player %d out of range", player);
        return;
    }
    WORMCritSectScopeRead scope(m_pollingLock);
    DispatchDestination(p, item, value, digital);
}

// Looks the source up in the player's current table and sends the value to each destination in
// list order. A source with an empty list is found but reaches nothing, which is how a map
// disables it. A source that is absent from the table acts as its own destination, with its value
// cut to 0 or 1: 0.7 arrives as 1.0 when unmapped, but as 0.7 when mapped.
void CVNInputTarget::DispatchSource(int player, uint32_t item, float value, bool digital) {
    const int p = NormalisePlayer(player);
    if (p < 0) {
        QVLogLine(ERROR, "DispatchMappable: player %d out of range", player);
        return;
    }
    const InputMappingTable& table = CurrentTable(m_players[p]->map);
    auto found = table.find(item);
    if (found == table.end()) {
        const float level = value >= 0.5f ? 1.0f : 0.0f;
        QVLogLine(LOG_CONTROLS_MAPPED, "ControlLog: Dispatch player %d unmapped 0x%08x level %f: %d", p, item,
                  static_cast<double>(level), digital);
        DispatchDestination(p, item, level, digital);
        return;
    }
    for (uint32_t destination : found->second) {
        QVLogLine(LOG_CONTROLS_MAPPED, "ControlLog: Dispatch player %d mapped 0x%08x level %f: %d", p, item,
                  static_cast<double>(value), digital);
        DispatchDestination(p, destination, value, digital);
    }
}

// Start acts on release, not on press: a press only sets the latch, and a release without a latch
// does nothing. While the poll still owes the release of an earlier start, presses and releases
// are both ignored, so one start cannot overlap the next. The latch and the timer are single and
// shared by the players; m_startPlayer remembers whose release is due.
void CVNInputTarget::DispatchStartDestination(int player, bool pressed) {
    CritSectScope scope(&m_startLock);
    if (m_startReleasePending)
        return;
    if (pressed) {
        m_startLatched = true;
        return;
    }
    if (!m_startLatched)
        return;
    // The server hears start as a short press when the mapped source is let
    // go; the poll releases it kStartReleaseMs later.
    m_startLatched = false;
    m_startReleasePending = true;
    m_startPressTime = Now();
    m_startPlayer = player;
    BounceStart(player, true);
}

// Carries one destination out. The player must already be a valid index. Every case leaves by
// break and not by return, so that the poll is woken at the end whatever was done.
void CVNInputTarget::DispatchDestination(int player, uint32_t item, float value, bool digital) {
    m_lastInputTime.store(Now());
    const bool pressed = value >= 0.5f;
    PlayerInfo& info = *m_players[player];
    switch (KindOf(item)) {
    // Start and coin pass only under GAME_STYLE_NONE; ITEM_NONE matches neither branch and has no
    // effect.
    case KIND_SPECIAL:
        if (m_gameStyle != GAME_STYLE_NONE)
            break;
        if (item == ITEM_COIN) {
            // Coin always goes to player 0, whichever player's map sent it.
            m_players[0]->bounce.BounceByFrame(pressed, "coin_p0", [this](bool s) { LockedSubmitCoin(0, s); });
        } else if (item == ITEM_START) {
            DispatchStartDestination(player, pressed);
        }
        break;
    case KIND_KEY: {
        const int32_t code = KeyCodeOf(item);
        if (code == QVK_NONE)
            break;
        // The string names player and key code, so that the press and the release of one key meet
        // in the bouncer while different keys stay independent. Two sources mapped to the same key
        // share the string as well, and a second press in the same poll is dropped as a repeat.
        info.bounce.BounceByFrame(
            pressed, "key_p" + std::to_string(player) + "_k" + std::to_string(code),
            [this, player, code](bool s) { LockedSubmitKey(player, static_cast<eQVKeyCode>(code), s); });
        break;
    }
    case KIND_JOYSTICK: {
        const int joystick = JoystickOf(item);
        const uint32_t bit = JoystickBitOf(SignalOf(item));
        // Only joysticks 1 and 2 reach the server.
        if (joystick > 1 || bit == 0)
            break;
        // The callback may run in a later poll, so it keeps the address of the atomic word; the
        // word has to outlive the queued frames. The bouncer string holds the bit's value, not the
        // button number: button 0 of the first joystick of player 0 is "joy_p0_j0_b16".
        std::atomic<uint32_t>* word = &info.mappedWords[joystick];
        info.bounce.BounceByFrame(
            pressed, "joy_p" + std::to_string(player) + "_j" + std::to_string(joystick) + "_b" + std::to_string(bit),
            [word, bit](bool s) {
                if (s)
                    word->fetch_or(bit);
                else
                    word->fetch_and(~bit);
            });
        break;
    }
    case KIND_VISUAL: break;
    case KIND_ANALOGUE: {
        const uint32_t axis = AxisOf(item);
        if (axis >= AXIS_COUNT)
            break;
        // The scale is signed 4.12 fixed point: 2048 gives 0.5 and -4096 gives -1.0, which inverts
        // the axis.
        const float scale = static_cast<float>(ScaleOf(item)) / static_cast<float>(SCALE_ONE);
        CritSectScope scope(&info.analogueLock);
        // A held digital source owns the axis until it is released.
        if (info.latches[axis] && !digital)
            break;
        // A stick axis (0..3) with scale 0 is written as 0, but a trigger (4 or 5) with scale 0
        // keeps its value and its latch. A key mapped to an axis at scale -1 stores -1.0 and
        // latches on press; its release stores 0 and hands the axis back to analogue sources.
        if (axis < 4 || scale != 0.0f) {
            info.analogue[axis] = scale * value;
            if (digital)
                info.latches[axis] = pressed;
        }
        break;
    }
    // The index counts in the delay list of the current mode, so it must come from the same block
    // as the table that held it.
    case KIND_DELAYED: {
        const uint32_t index = DelayIndexOf(item);
        const std::vector<MapDelayItem>& list = CurrentDelays(info.map);
        if (index >= list.size()) {
            QVLogLine(ERROR, "Delayed item %u out of range (%zu in this mode)", index, list.size());
            break;
        }
        const MapDelayItem& d = list[index];
        // A pulsed item times its own release, so the source's release must not queue a second
        // entry. Without a pulse the release is queued too and arrives after the same delay as the
        // press.
        if (d.pulse > 0 && digital && !pressed)
            break;
        ActiveDelay entry;
        entry.remaining = d.delay > 0 ? static_cast<uint32_t>(d.delay) : 0;
        entry.item = d.item;
        entry.value = value;
        entry.digital = digital;
        entry.pulse = d.pulse;
        CritSectScope scope(&info.delayLock);
        info.delays.push_back(entry);
        break;
    }
    case KIND_CYCLE: {
        const uint32_t index = CycleIndexOf(item);
        const std::vector<MapCycleItem>& cycles = CurrentCycles(info.map);
        if (index >= cycles.size() || cycles[index].items.empty()) {
            QVLogLine(ERROR, "Cycle %u out of range (%zu in this mode)", index, cycles.size());
            break;
        }
        const std::vector<uint32_t>& members = cycles[index].items;
        const int32_t count = static_cast<int32_t>(members.size());
        uint32_t member;
        {
            CritSectScope scope(&info.cycleLock);
            // Positions are kept for each mode, since the same index means another cycle in
            // another mode's list. The vector grows on first use, with new cycles at position 0.
            std::vector<int32_t>& positions = info.cyclePositions[EffectiveMode()];
            if (index >= positions.size())
                positions.resize(cycles.size(), 0);
            int32_t& at = positions[index];
            // The stored position can be out of range for the list in force now, so it is checked
            // against the present length before it is used.
            if (at < 0 || at >= count)
                at = 0;
            // Only a press moves the position. With three members and position 0, increments
            // select 1, 2, 0 and a decrement selects 2.
            if (pressed) {
                if (CycleDirectionOf(item) == CYCLE_DECREMENT)
                    at = at == 0 ? count - 1 : at - 1;
                else
                    at = at + 1 >= count ? 0 : at + 1;
            }
            member = members[static_cast<size_t>(at)];
        }
        // The release goes to the member the press selected; dispatched
        // outside the list's lock (a member may queue a delay).
        DispatchDestination(player, member, value, digital);
        break;
    }
    default: break;
    }
    // From another thread, whatever this left (a bounce frame, a joystick
    // bit, an axis, a delay, a start timer) is the next poll's to carry on.
    WakePoll();
}

// Compares a whole keyboard snapshot with the previous one and dispatches only the keys that
// changed. Changes are found by the raw key, but the mapping sees the key after MapKeyToQWERTY. It
// takes no polling lock itself, unlike the event methods below.
void CVNInputTarget::DispatchKeystates(const KeyStateSet& keys) {
    for (int32_t code = 1; code <= QV_KEY_CODE_LAST; ++code) {
        const eQVKeyCode key = static_cast<eQVKeyCode>(code);
        const bool down = keys.test(key);
        if (down == m_previousKeys.test(key))
            continue;
        const eQVKeyCode mapped = vortelune::MapKeyToQWERTY(key);
        QVLogTiming(LOG_CONTROL_TRACE, "Input.Noticed : keycode %02d : keystate %02d", static_cast<int>(mapped),
                    down ? 1 : 0);
        // A m_tabKey of 0 turns this branch off. Alt is judged by the previous snapshot, because
        // m_previousKeys is replaced only after the loop.
        if (m_tabKey != 0 && mapped == m_tabKey && !m_previousKeys.test(QVK_LEFTALT) &&
            !m_previousKeys.test(QVK_RIGHTALT)) {
            // TAB opens the virtual keyboard when the map has one; ALT-TAB
            // still reaches the game.
            m_tabHeld.store(down);
            continue;
        }
        // The keyboard becomes the host mode only while none is known; a mode already set is left
        // alone.
        if (GetPlayerHostMode() == PLAYER_HOST_MODE_UNKNOWN)
            SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
        DispatchSource(0, Key(mapped), down ? 1.0f : 0.0f, true);
    }
    m_previousKeys = keys;
}

// The event path for a single host key: no snapshot is kept, so a repeated press is dispatched
// again. A key without a translation goes on as QVK_NONE, which the key destination drops.
void CVNInputTarget::ReceiveKeyEvent(uint32_t key, uint32_t scanCode, bool pressed) {
    WORMCritSectScopeRead scope(m_pollingLock);
    if (GetPlayerHostMode() == PLAYER_HOST_MODE_UNKNOWN)
        SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
    DispatchSource(0, Key(TranslateKeyCode(key, scanCode)), pressed ? 1.0f : 0.0f, true);
}

// The button enters as a source, so the player's map can redirect it: with autocoinstart it
// inserts a coin and presses start 500 ms later.
void CVNInputTarget::ReceiveStartButtonEvent(int player, bool pressed) {
    const int p = NormalisePlayer(player);
    if (p < 0) {
        QVLogLine(ERROR, "ReceiveStartButtonEvent: player %d out of range", player);
        return;
    }
    WORMCritSectScopeRead scope(m_pollingLock);
    DispatchSource(p, ITEM_START, pressed ? 1.0f : 0.0f, true);
}

void CVNInputTarget::ReceiveCoinButtonEvent(int player, bool pressed) {
    const int p = NormalisePlayer(player);
    if (p < 0) {
        QVLogLine(ERROR, "ReceiveCoinButtonEvent: player %d out of range", player);
        return;
    }
    WORMCritSectScopeRead scope(m_pollingLock);
    // The map of player p is consulted, although a coin destination then goes to player 0.
    DispatchSource(p, ITEM_COIN, pressed ? 1.0f : 0.0f, true);
}

void CVNInputTarget::ReceiveFireButtonEvent(uint32_t button, bool pressed) {
    // Bit n - 1 of a 32-bit mask: anything else would shift past the word.
    if (button < 1 || button > 32) {
        QVLogLine(ERROR, "ReceiveFireButtonEvent: fire button %u out of range", button);
        return;
    }
    // Button 1 is bit 0 and button 32 is bit 31. The mask is atomic and bypasses the mapping
    // table, so no polling lock is needed here.
    const uint32_t bit = 1u << (button - 1);
    std::atomic<uint32_t>& mask = m_players[0]->fireMask;
    if (pressed) {
        mask.fetch_or(bit);
        if (GetPlayerHostMode() == PLAYER_HOST_MODE_UNKNOWN)
            SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);
    } else {
        mask.fetch_and(~bit);
    }
    WakePoll(); // the gamepad pipeline reads the mask
}

// Digits, capital letters and 128..139 (F1 to F12) are turned by their offset, which needs those
// runs to be consecutive in eQVKeyCode too. Lowercase letter codes match nothing and give
// QVK_NONE.
eQVKeyCode CVNInputTarget::TranslateKeyCode(uint32_t key, uint32_t scanCode) {
    if (key >= '0' && key <= '9')
        return static_cast<eQVKeyCode>(QVK_0 + static_cast<int32_t>(key - '0'));
    if (key >= 'A' && key <= 'Z')
        return static_cast<eQVKeyCode>(QVK_A + static_cast<int32_t>(key - 'A'));
    if (key >= 128 && key <= 139)
        return static_cast<eQVKeyCode>(QVK_F1 + static_cast<int32_t>(key - 128));
    // Below 128 the codes are the ASCII values of the character or control; from 140 up they are
    // the host's own numbers.
    switch (key) {
    case 8: return QVK_BACKSPACE;
    case 9: return QVK_TAB;
    case 13: return QVK_ENTER;
    case 27: return QVK_ESCAPE;
    case 32: return QVK_SPACE;
    case 39: return QVK_QUOTE;
    case 44: return QVK_COMMA;
    case 45: return QVK_MINUS;
    case 46: return QVK_PERIOD;
    case 47: return QVK_SLASH;
    case 59: return QVK_SEMICOLON;
    case 61: return QVK_EQUALS;
    case 91: return QVK_LBRACKET;
    case 92: return QVK_BACKSLASH;
    case 93: return QVK_RBRACKET;
    case 96: return QVK_BACKQUOTE;
    case 127: return QVK_DELETE;
    case 140: return QVK_PRTSCR;
    case 141: return QVK_CAPSLOCK;
    // Scan code 2 marks the right-hand key of a pair.
    case 142: return scanCode == 2 ? QVK_RSHIFT : QVK_LSHIFT;
    case 143: return QVK_RSHIFT;
    case 144: return scanCode == 2 ? QVK_RCONTROL : QVK_LCONTROL;
    case 145: return QVK_RCONTROL;
    case 146: return scanCode == 2 ? QVK_RIGHTALT : QVK_LEFTALT;
    case 147: return QVK_RIGHTALT;
    case 148: return QVK_LEFT;
    case 149: return QVK_RIGHT;
    case 150: return QVK_UP;
    case 151: return QVK_DOWN;
    }
    return QVK_NONE;
}

bool CVNInputTarget::GetEnabledVirtualKeyboardKey(uint32_t key) const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return VirtualKeyEnabledLocked(key);
}

// The caller holds the polling lock. Only player 0's map counts, and a key absent from it is not
// enabled. Looking at the first destination is enough after a completed parse, because "none" has
// been taken out of longer lists.
bool CVNInputTarget::VirtualKeyEnabledLocked(uint32_t key) const {
    const InputMappingTable& table = m_players[0]->map.vkeyMappings;
    auto found = table.find(Key(TranslateKeyCode(key, 0)));
    // "none" and the NONE key both leave the key without a destination.
    return found != table.end() && !found->second.empty() && found->second.front() != Key(QVK_NONE) &&
           found->second.front() != ITEM_NONE;
}

std::bitset<256> CVNInputTarget::GetEnabledVirtualKeyboardKeys() const {
    std::bitset<256> keys;
    // One lock around all 256 tests, so that the set describes a single state of the map.
    WORMCritSectScopeRead scope(m_pollingLock);
    for (uint32_t k = 0; k < 256; ++k)
        if (VirtualKeyEnabledLocked(k))
            keys.set(k);
    return keys;
}

uint32_t CVNInputTarget::GetVirtualKeyboardJoystickState() const {
    return EffectiveMode() == INPUT_MAPPER_MODE_TYPING ? m_virtualKeyboardBits.load() : 0;
}

} // namespace VorteluneConnection
