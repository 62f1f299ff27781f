// CVNInputTarget: one poll (pending clears, the keyboard, the start timers,
// then each player's delays, gamepads and dispatch), its suspension, and
// the clearing and zeroing of inputs.
#include "client/input/InputTarget.h"

#include "client/input/InputItem.h"
#include "log/QVLog.h"

#include <algorithm>
#include <string>

using namespace inputitem;

namespace VorteluneConnection {

// Without a running input thread the caller does the poll itself, on the read side of the lock
// that ZeroInputs takes for writing. With one, this only reports what the latest poll stored, so
// the results can be one poll old.
void CVNInputTarget::PollGameInputs(bool& back, bool& start, bool& keyboardStick, bool& tabHeld, bool& debugStats) {
    if (!m_threadStarted.load()) {
        WORMCritSectScopeRead scope(m_pollingLock);
        PollGameInputsInternal();
    }
    back = m_backPressed.load();
    bool latched;
    {
        CritSectScope scope(&m_startLock);
        latched = m_startLatched;
    }
    start = m_startHeld.load() || latched;
    keyboardStick = m_keyboardStick.load();
    tabHeld = m_tabHeld.load();
    debugStats = m_debugStats.load();
}

void CVNInputTarget::PollKeyboard() {
    KeyStateSet keys;
    pollEventKeystates(keys);
    DispatchKeystates(keys);
}

// The name keys the bounce entry to its player, for example "start_p0". The submit happens in the
// callback, and PollSlot advances the queue once per poll while the slot is not paused.
void CVNInputTarget::BounceStart(int player, bool state) {
    m_players[player]->bounce.BounceByFrame(state, "start_p" + std::to_string(player),
                                            [this, player](bool s) { LockedSubmitStart(player, s); });
}

void CVNInputTarget::PollGameInputsInternal() {
    InputFormSet clear;
    {
        CritSectScope scope(&m_clearRequestLock);
        // The requests are copied and emptied in one locked step and applied after it. A
        // ClearInputs that arrives during the clear therefore stays queued for the next poll
        // instead of being lost.
        clear = m_pendingClear;
        m_pendingClear.clear();
    }
    if (clear.any())
        ClearInputsNow(clear);

    if (!m_suspendController.load() && !m_suspendKeyboard.load())
        PollKeyboard();

    const uint32_t now = Now();

    // Differences of unsigned clock values, so the timers survive a wrap.
    {
        CritSectScope scope(&m_startLock);
        // For example, a press at 0xFFFFFFF0 and a clock now at 0x10 give 0x20, that is 32 ms. The
        // cast keeps the result at 32 bits.
        if (m_startReleasePending && static_cast<uint32_t>(now - m_startPressTime) > kStartReleaseMs) {
            m_startReleasePending = false;
            BounceStart(m_startPlayer, false);
        }
    }
    // An expired tap is released before a new request is looked at, so two taps in a row reach the
    // destination as release then press, not as one long press.
    if (m_gamepadStartActive && static_cast<uint32_t>(now - m_gamepadStartTime) > kGamepadStartTapMs) {
        DispatchSource(0, ITEM_START, 0.0f, true);
        m_gamepadStartActive = false;
    }
    // The exchange consumes the request, so one request starts one tap. The release comes from the
    // check above on a later poll, once more than kGamepadStartTapMs has passed.
    if (m_gamepadStartRequest.exchange(false)) {
        DispatchSource(0, ITEM_START, 1.0f, true);
        m_gamepadStartActive = true;
        m_gamepadStartTime = now;
    }

    bool back = false;
    const int maxPlayers = GetCurrentMaxPlayers();
    if (maxPlayers > 0) {
        for (int slot = 0; slot < kPlayers; ++slot) {
            bool stop = false;
            PollSlot(slot, maxPlayers, now, back, stop);
            if (stop)
                break;
        }
    }
    // Published once after the loop, so readers never see a half-gathered value. With no players
    // it becomes false.
    m_backPressed.store(back);
    m_pollCount.fetch_add(1);
}

// Tells whether another poll is needed without a wake-up: true as long as something must be
// repeated, timed out or still sent. Anything new that needs polls to progress must be added here,
// or it stalls until the next WakePoll. Each lock is released before the next is taken.
bool CVNInputTarget::PollIsLive() {
    {
        CritSectScope scope(&m_clearRequestLock);
        if (m_pendingClear.any())
            return true;
    }
    // A held key (the key state is read each poll), the start timers.
    if (m_previousKeys.any() || m_gamepadStartActive || m_gamepadStartRequest.load())
        return true;
    {
        CritSectScope scope(&m_startLock);
        if (m_startReleasePending)
            return true;
    }
    for (const std::unique_ptr<PlayerInfo>& p : m_players) {
        PlayerInfo& info = *p;
        // A gamepad read for this slot, held on-screen fire buttons or mapped
        // joystick bits (a cursor they move goes on moving), or bits still to
        // be submitted.
        if (info.connected || info.fireMask.load() != 0 || info.mappedWords[0].load() != 0 ||
            info.mappedWords[1].load() != 0 || info.lastSubmittedWords[0] != 0 || info.lastSubmittedWords[1] != 0 ||
            info.bounce.HasWork())
            return true;
        {
            CritSectScope scope(&info.delayLock);
            if (!info.delays.empty())
                return true;
        }
        // A stick that moves the mouse cursor moves it on every poll; other
        // axes are sent when they change, which a wake-up announces.
        if (CapabilitiesOf(GetControlStyle(), info.map.forceanalogue).joyTrack) {
            CritSectScope scope(&info.analogueLock);
            if (info.analogue[0] != 0.0f || info.analogue[1] != 0.0f)
                return true;
        }
        {
            CritSectScope scope(&info.mouseLock);
            if (info.mousePending)
                return true;
        }
    }
    if (VirtualJoystickActive()) {
        CritSectScope scope(&m_virtualJoystickLock);
        if (!m_virtualJoystick.Gamepad.IsZero())
            return true;
    }
    return false;
}

// The slot selects the delay list and the player receives the items. They differ in a one-player
// game, where slot 2's delays act on player 0.
void CVNInputTarget::RunDelays(int slot, int player, uint32_t now) {
    PlayerInfo& info = *m_players[slot];
    struct Due {
        uint32_t item;
        float value;
        bool digital;
    };
    std::vector<Due> due;
    const bool suspended = m_suspendController.load();
    {
        CritSectScope scope(&info.delayLock);
        // A tick of 0 means the list has not run yet, so nothing counts down on the first pass.
        const uint32_t elapsed = info.lastDelayTick == 0 ? 0 : static_cast<uint32_t>(now - info.lastDelayTick);
        for (ActiveDelay& d : info.delays) {
            // With 10 ms elapsed, a delay with 30 left goes to 20, while one with exactly 10 left
            // is due now.
            if (d.remaining > elapsed) {
                d.remaining -= elapsed;
                continue;
            }
            d.remaining = 0;
            // While controllers are suspended the delays still run out, but their items are
            // dropped rather than sent later.
            if (!suspended)
                due.push_back({d.item, d.value, d.digital});
            if (d.pulse > 0) {
                // The pulse's end: the same item released, pulse ms on.
                d.value = 0.0f;
                // The pulse is counted from this poll, not from the exact due time. A delay with 5
                // ms left and a pulse of 50, polled after 8 ms, presses now and releases once 50
                // more ms have been counted. Setting pulse to 0 makes that second expiry the last,
                // and the nonzero remainder saves the entry from the erase below.
                d.remaining = static_cast<uint32_t>(d.pulse);
                d.pulse = 0;
            }
        }
        info.delays.erase(std::remove_if(info.delays.begin(), info.delays.end(),
                                         [](const ActiveDelay& d) { return d.remaining == 0; }),
                          info.delays.end());
        // A clock value of 0 is stored as 1 because 0 means "not run yet". Updating the tick
        // before the dispatch lets a delay queued by one of the due items start counting from this
        // poll.
        info.lastDelayTick = now == 0 ? 1 : now;
    }
    // Outside the list's lock: an item may itself queue a delay.
    for (const Due& d : due)
        DispatchDestination(player, d.item, d.value, d.digital);
}

// Returns false only when polling is suspended. True with formsSeen false means that no gamepad of
// the slot answered, which PollSlot treats as a disconnect. Input is merged into combined, which
// the caller must pass in empty.
bool CVNInputTarget::ReadControllerForSlot(int slot, VLINPUT_GAMEPAD& combined, bool& formsSeen) {
    bool gamepadSeen = false;
    bool remoteSeen = false;
    uint16_t forms = 0;
    {
        CritSectScope scope(&m_controllerScanLock);
        // Checked again under the lock: once SuspendGameControllerPoll has
        // returned, no scan of ours starts.
        if (m_suspendController.load())
            return false;
        m_controller->ScanControllers();
        // A fixed array, not the set: this runs for every slot at 1 kHz.
        GamepadIndex pads[kMaxPlayerPads];
        const int count = PlayerGamepads(slot, pads);
        for (int k = 0; k < count; ++k) {
            const GamepadIndex pad = pads[k];
            VLINPUT_STATE& state = m_padStates[pad.get() + 1];
            // The result is a mask of input forms, and 0 means nothing was read from this pad.
            const uint16_t seen = m_controller->GetInputState(pad, &state);
            if (!seen)
                continue;
            const VLINPUT_GAMEPAD& g = state.Gamepad;
            QVLogLine(LOG_CONTROLLER_READ, "A: Controller %d got: %d %d %d %d %d %d %d %d", pad.get(),
                      static_cast<int>(state.dwPacketNumber), g.wButtons, g.bLeftTrigger, g.bRightTrigger, g.sThumbLX,
                      g.sThumbLY, g.sThumbRX, g.sThumbRY);
            forms = static_cast<uint16_t>(forms | seen);
            CombineGamepads(combined, g);
            // Only a pad with actual input counts towards the host mode, so one that is merely
            // plugged in decides nothing.
            if (!g.IsZero()) {
                if (seen & InputFormBit(INPUT_FORM_TV_REMOTE))
                    remoteSeen = true;
                if (seen & InputFormBit(INPUT_FORM_GAMEPAD))
                    gamepadSeen = true;
            }
        }
    }
    // Done after the scan lock is released, and only while the mode is unknown. If both kinds gave
    // input in the same scan, the gamepad wins over the remote.
    if (GetPlayerHostMode() == PLAYER_HOST_MODE_UNKNOWN) {
        if (gamepadSeen)
            SetPlayerHostMode(PLAYER_HOST_MODE_GAMEPAD, slot);
        else if (remoteSeen)
            SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, slot);
    }
    formsSeen = forms != 0;
    return true;
}

void CVNInputTarget::PollSlot(int slot, int maxPlayers, uint32_t now, bool& back, bool& stopSlots) {
    PlayerInfo& info = *m_players[slot];
    // Comes before the slot checks below, so a slot they turn away still works off its queued
    // inputs.
    if (!LockedPauseState(slot))
        info.bounce.ProcessBouncedInputsForOneFrame();

    int player;
    if (maxPlayers == 1) {
        player = 0;
        // In a one-player game each accepted slot acts as player 0. Host -2 accepts any slot; with
        // host 1, only slot 1 gets past this check.
        const int host = GetHostPlayerIndex();
        if (host != -2 && host != slot)
            return;
    } else {
        player = slot;
        if (slot >= maxPlayers)
            return;
    }

    if (LockedPauseState(player)) {
        // The player's delays stand still while it is paused.
        CritSectScope scope(&info.delayLock);
        // Moving the tick without touching the remaining times leaves the pause out of the count:
        // a delay with 20 ms left before a long pause still has 20 after it.
        info.lastDelayTick = now == 0 ? 1 : now;
    } else {
        RunDelays(slot, player, now);
    }

    if (m_suspendController.load())
        return;

    VLINPUT_GAMEPAD combined;
    bool gone = false;
    if (m_controller) {
        bool formsSeen = false;
        if (!ReadControllerForSlot(slot, combined, formsSeen))
            return;
        if (formsSeen) {
            info.connected = true;
            // 0xFFFFFFFF marks that no controller has been read yet. The 16-bit button word can
            // never equal it, so the first read always replaces it.
            if (info.lastControllerMark == 0xFFFFFFFF) {
                info.lastControllerMark = combined.wButtons;
                QVLogLine(LOG_CONTROLS_SENT, "VLInput Changed: Buttons: %0x", combined.wButtons);
            }
        } else if (info.connected) {
            info.connected = false;
            // The connected flag was just cleared, so each loss is reported once, and never for
            // player 0. The empty state still goes on to the dispatch at the end.
            if (player != 0) {
                LockedSubmitPlayerDisconnected(slot);
                gone = true;
            }
        }
        if (!gone && player == 0 && VirtualJoystickActive())
            CombineGamepads(combined, GetVirtualJoystickState().Gamepad);
    } else if (player == 0 && VirtualJoystickActive()) {
        combined = GetVirtualJoystickState().Gamepad;
        if (combined.wButtons)
            QVLogLine(TRACE, "Polling virtual joystick : Up: %d, Left: %d, Down: %d, Right: %d",
                      (combined.wButtons & VLINPUT_GAMEPAD_DPAD_UP) != 0,
                      (combined.wButtons & VLINPUT_GAMEPAD_DPAD_LEFT) != 0,
                      (combined.wButtons & VLINPUT_GAMEPAD_DPAD_DOWN) != 0,
                      (combined.wButtons & VLINPUT_GAMEPAD_DPAD_RIGHT) != 0);
    } else {
        QVLogLine(TRACE, "No gamepad or VJ active");
    }

    m_newInputFrame.store(false);
    // Read before the masks and typing mode strip the buttons, so Back is reported even when the
    // game does not get it. It is only ever set here, so one slot cannot undo another's press.
    if (combined.wButtons & VLINPUT_GAMEPAD_BACK)
        back = true;
    if (player == 0) {
        if (m_keyboardStickMask) {
            const bool held = (combined.wButtons & m_keyboardStickMask) != 0;
            if (held != m_keyboardStick.exchange(held))
                QVLogLine(VERY_IMPORTANT, "Keyboard Stick %s", held ? "Down" : "Up");
            // The masked buttons are removed from the state so that they do not also act as game
            // buttons.
            combined.wButtons = static_cast<uint16_t>(combined.wButtons & ~m_keyboardStickMask);
        }
        bool debug = false;
        if (m_debugStatsMask) {
            debug = (combined.wButtons & m_debugStatsMask) != 0;
            if (debug != m_debugPadHeld) {
                m_debugPadHeld = debug;
                QVLogLine(VERY_IMPORTANT, "DebugStats Stick %s", debug ? "Down" : "Up");
            }
            combined.wButtons = static_cast<uint16_t>(combined.wButtons & ~m_debugStatsMask);
        }
        if (EffectiveMode() == INPUT_MAPPER_MODE_TYPING) {
            // The gamepad drives the virtual keyboard; the game gets nothing.
            const uint32_t nav =
                (combined.wButtons & 0xFu) | (((combined.wButtons >> 12) & 0xFu) << 4) |
                ConvertGamepadStickToDPad(combined.sThumbLX, combined.sThumbLY, kLeftStickDeadzone, false);
            // Bits 0 to 3 come from the lowest four button bits and bits 4 to 7 from the highest
            // four, with the left stick's directions added. Buttons 0x2001 with the stick centred
            // give 0x21.
            m_virtualKeyboardBits.store(nav);
            // The state is emptied rather than the method left, so the game is sent a neutral
            // gamepad and nothing held before typing mode stays pressed.
            combined = VLINPUT_GAMEPAD();
        } else {
            m_virtualKeyboardBits.store(0);
            if (!debug)
                debug = m_previousKeys.test(static_cast<eQVKeyCode>(m_debugKey));
        }
        m_debugStats.store(debug);
        m_startHeld.store((combined.wButtons & VLINPUT_GAMEPAD_START) != 0);
    }

    // Player 0's pause ends the loop for the remaining slots too. The check sits after the stores
    // above, so Back, Start and the debug state stay current during the pause.
    if (LockedPauseState(0)) {
        stopSlots = true;
        return;
    }

    const bool start = (combined.wButtons & VLINPUT_GAMEPAD_START) != 0;
    // Other players' Start follows the button. Player 0's acts on release: if the button goes up
    // in poll 15, the request is made there and poll 16 sends the press.
    if (start != info.startHeld) {
        if (player != 0)
            DispatchSource(player, ITEM_START, start ? 1.0f : 0.0f, true);
        else if (!start)
            m_gamepadStartRequest = true; // a tap of the start source on release
        info.startHeld = start;
    }

    QVLogLine(LOG_CONTROLLER_READ, "A: Controller %d got: %d %d %d %d %d %d %d %d", slot, player, combined.wButtons,
              combined.bLeftTrigger, combined.bRightTrigger, combined.sThumbLX, combined.sThumbLY, combined.sThumbRX,
              combined.sThumbRY);
    DispatchGamepadState(player, combined);
}

// The flag must be set before the lock is taken: a scan already running is waited for, and a later
// one sees the flag once it has the lock. The previous value lets a caller restore the state it
// found.
bool CVNInputTarget::SuspendGameControllerPoll() {
    const bool previous = m_suspendController.exchange(true);
    if (!IsThisInputThread()) {
        // A scan that began before the flag was set ends before we return.
        CritSectScope wait(&m_controllerScanLock);
    }
    return previous;
}

bool CVNInputTarget::ResumeGameControllerPoll() {
    // Cleared before the wake-up, so the woken poll already sees controllers allowed.
    const bool previous = m_suspendController.exchange(false);
    WakePoll();
    return previous;
}

// Does not wait, unlike the controller version: a poll already past its check may still dispatch
// the keyboard once after this returns.
bool CVNInputTarget::SuspendKeyboardPoll() { return m_suspendKeyboard.exchange(true); }

bool CVNInputTarget::ResumeKeyboardPoll() {
    const bool previous = m_suspendKeyboard.exchange(false);
    WakePoll();
    return previous;
}

// On the input thread the clear is done on return. From any other thread it is merged with the
// waiting requests and applied at the start of the next poll, so the caller must not count on it
// having happened.
void CVNInputTarget::ClearInputs(InputFormSet forms) {
    if (IsThisInputThread()) {
        ClearInputsNow(forms);
        return;
    }
    {
        CritSectScope scope(&m_clearRequestLock);
        m_pendingClear |= forms;
    }
    WakePoll();
}

void CVNInputTarget::ClearInputsNow(InputFormSet forms) {
    if (forms.test(INPUT_FORM_KEYBOARD)) {
        DispatchKeystates(KeyStateSet());
        m_previousKeys.clear();
    }
    if (forms.test(INPUT_FORM_GAMEPAD)) {
        for (int p = 0; p < kPlayers; ++p) {
            // Reset so that the clear does not count as a release of Start: left true, the next
            // poll without the button would see an edge and request a tap for player 0.
            m_players[p]->startHeld = false;
            DispatchGamepadState(p, VLINPUT_GAMEPAD());
        }
        if (m_controller) {
            CritSectScope scope(&m_controllerScanLock);
            // Tested under the scan lock, as in ReadControllerForSlot, so that another thread's
            // suspend also holds off this reset.
            if (!m_suspendController.load())
                m_controller->ResetInternal(CONTROLLER_GROUP_ALL);
        }
        m_virtualKeyboardBits.store(0);
        {
            CritSectScope scope(&m_startLock);
            m_startLatched = false;
            // A start press the server already has is released, not forgotten.
            if (m_startReleasePending) {
                m_startReleasePending = false;
                BounceStart(m_startPlayer, false);
            }
        }
        // A tap in progress releases its start source (nothing is latched now,
        // so a start destination sends nothing more).
        if (m_gamepadStartActive)
            DispatchSource(0, ITEM_START, 0.0f, true);
        // Drops a tap that was requested but not begun, which would otherwise start after the
        // clear.
        m_gamepadStartRequest = false;
        m_gamepadStartActive = false;
    }
    // These three forms share the virtual joystick and the touch tracks, so clearing any one of
    // them resets both.
    if (forms.test(INPUT_FORM_TOUCH) || forms.test(INPUT_FORM_MOUSE) || forms.test(INPUT_FORM_PEN)) {
        {
            CritSectScope scope(&m_virtualJoystickLock);
            m_virtualJoystick = VLINPUT_STATE();
        }
        DropTouchTracks();
    }
}

// Resets the stored state without dispatching releases, unlike ClearInputsNow. The write lock
// waits for a poll that holds the read side, so no poll sees the players half zeroed.
void CVNInputTarget::ZeroInputs() {
    WORMCritSectScopeWrite scope(m_pollingLock);
    for (int p = 0; p < kPlayers; ++p)
        ZeroInputsLocked(p);
    {
        CritSectScope vj(&m_virtualJoystickLock);
        m_virtualJoystick = VLINPUT_STATE();
    }
    m_newInputFrame.store(false);
}

// Player -1 stands for player 0, and other values out of range are ignored. The virtual joystick
// is left as it is.
void CVNInputTarget::ZeroInputs(int player) {
    if (player == -1)
        player = 0;
    if (player < 0 || player >= kPlayers)
        return;
    WORMCritSectScopeWrite scope(m_pollingLock);
    ZeroInputsLocked(player);
}

// The caller must hold the polling lock for writing, since several of these fields have no lock of
// their own. The axes and the mouse record still need theirs, as other code reaches them without
// the polling lock. Delays, queued bounces and the connected flag are kept.
void CVNInputTarget::ZeroInputsLocked(int player) {
    PlayerInfo& info = *m_players[player];
    info.previousWords[0] = info.previousWords[1] = 0;
    info.mappedWords[0].store(0);
    info.mappedWords[1].store(0);
    {
        CritSectScope scope(&info.analogueLock);
        std::fill(std::begin(info.latches), std::end(info.latches), false);
        std::fill(std::begin(info.analogue), std::end(info.analogue), 0.0f);
    }
    info.fireMask.store(0);
    info.lastMouseButtons = 0;
    info.lastMappedMouseButtons = 0;
    {
        CritSectScope scope(&info.mouseLock);
        info.cursorX = info.cursorY = 0.0f;
        // pendingButtons can keep its old bits: with mousePending false, ProcessMouseInput empties
        // them before adding new ones, and ProcessMouseButtons overwrites them.
        info.mousePending = false;
        info.pendingReleases = 0;
        info.wheel = 0;
    }
    info.realMouse.store(true);
}

} // namespace VorteluneConnection
