// CVNInputTarget: the emulated mouse. Pointer movement, mouse buttons, the
// wheel and the gamepad-driven cursor are gathered per player under
// "MouseData" (UI thread and polling thread) and sent once per poll by
// SendProcessedMouseData (polling thread) as the axes the control style
// takes from the mouse: absolute positions, or movements since the last
// send, with the wheel as the third axis.
#include "client/input/InputTarget.h"

#include "client/input/SaturatingMath.h"
#include "log/QVLog.h"

#include <cmath>
#include <cstdlib>

namespace VorteluneConnection {

namespace {

constexpr float kTapHoldDistance = 0.02f;
constexpr float kTapSwipeDistance = 0.1f;
// Pixel positions are kept within this, whatever the pointer or the frame.
constexpr int32_t kMaxPixel = 1 << 20;
constexpr uint32_t kMouseButtons = 16;
constexpr int32_t kNoPosition = -100000; // no position sent yet
// The setup's mouse factors are its first three relative speeds (bytes
// 10-15): x, y and the wheel.
constexpr int kMouseXFactor = 0;
constexpr int kMouseYFactor = 1;
constexpr int kWheelFactor = 2;

bool ValidPlayer(int player) { return player >= 0 && player < CVNInputTarget::kPlayers; }

} // namespace

void CVNInputTarget::ProcessMouseInput(int player, bool real, uint32_t buttons, bool primary, int kind, float x,
                                       float y, const std::shared_ptr<TouchTrack>& track) {
    if (!ValidPlayer(player))
        return;
    PlayerInfo& info = *m_players[player];
    const InputMap& map = info.map;
    QVLogLine(LOG_CONTROLLER_READ, "Received player %d %s mouse input at %f,%f btns %d %s", player,
              real ? "real" : "fake", static_cast<double>(x), static_cast<double>(y), static_cast<int>(buttons),
              primary ? "primary" : "further");
    if (!buttons && map.onlyifpressed) {
        CritSectScope scope(&info.mouseLock);
        info.cursorX = x;
        info.cursorY = y;
        return;
    }
    buttons &= (1u << kMouseButtons) - 1;
    if (buttons && kind == 0 && track) {
        // A touch has one finger: how far it moved picks the button.
        if (map.tapandswipe) {
            const bool near = std::hypot(x - track->startX, y - track->startY) <= kTapSwipeDistance;
            buttons = near ? 1u : 2u;
        } else if (map.tapandhold) {
            buttons = std::hypot(x - track->startX, y - track->startY) <= kTapHoldDistance ? 1u : 2u;
        }
    }
    const int32_t px = inputmath::TruncateClamped(static_cast<double>(m_frameWidth.load()) * x, -kMaxPixel, kMaxPixel);
    const int32_t py = inputmath::TruncateClamped(static_cast<double>(m_frameHeight.load()) * y, -kMaxPixel, kMaxPixel);

    CritSectScope scope(&info.mouseLock);
    // Where the mouse is now: the position waiting to be sent, else the
    // last one sent. The gamepad's cursor repeats the pointer's place every
    // poll and must not count that as a movement of its own.
    const int32_t atX = info.mousePending ? info.currentX : info.lastSentX;
    const int32_t atY = info.mousePending ? info.currentY : info.lastSentY;
    const bool moved = px != atX || py != atY || (buttons && real);
    // The other source owns the buttons until this one moves: its
    // buttons stand, whatever this event says.
    const bool ignored = !moved && real != info.realMouse.load();
    if (moved)
        info.realMouse.store(real);
    if (!info.mousePending)
        info.pendingButtons = ignored ? info.lastMouseButtons : 0;
    if (!ignored) {
        const uint32_t held = buttons << 4; // button n at bit n + 3
        if (real) {
            // Events arrive in bursts (one event pump a frame): a button held
            // by an earlier event since the send and let go by this one must
            // not stay pressed. Sent as pressed already, it is released now;
            // pressed since, its press goes out first and the release next.
            const uint32_t letGo = info.pendingButtons & ~held;
            info.pendingButtons &= ~(letGo & info.lastMouseButtons);
            info.pendingReleases |= letGo & ~info.lastMouseButtons;
        }
        info.pendingReleases &= ~held;
        info.pendingButtons |= held;
    }
    info.currentX = px;
    info.currentY = py;
    info.mousePending = true;
    info.cursorX = x;
    info.cursorY = y;
    WakePoll(); // the poll sends it
}

void CVNInputTarget::ProcessMouseButtons(int player, uint32_t buttons) {
    if (!ValidPlayer(player))
        return;
    PlayerInfo& info = *m_players[player];
    CritSectScope scope(&info.mouseLock);
    if (!info.mousePending) {
        info.currentX = info.lastSentX;
        info.currentY = info.lastSentY;
        info.mousePending = true;
    }
    info.pendingButtons = buttons;
    WakePoll();
}

void CVNInputTarget::ReceiveMouseButtonEvent(int player, uint32_t button, bool pressed) {
    if (!ValidPlayer(player)) {
        QVLogLine(ERROR, "ReceiveMouseButtonEvent: player %d out of range", player);
        return;
    }
    if (button < 1 || button > kMouseButtons) {
        QVLogLine(ERROR, "ReceiveMouseButtonEvent: mouse button %u out of range", button);
        return;
    }
    SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, player);
    WORMCritSectScopeRead polling(m_pollingLock);
    PlayerInfo& info = *m_players[player];
    const uint32_t bit = 16u << (button - 1);
    CritSectScope scope(&info.mouseLock);
    // Buttons not sent yet are kept: two clicks within one poll both count.
    uint32_t buttons = info.mousePending ? info.pendingButtons : info.lastMouseButtons;
    buttons = pressed ? (buttons | bit) : (buttons & ~bit);
    if (!info.mousePending) {
        info.currentX = info.lastSentX;
        info.currentY = info.lastSentY;
        info.mousePending = true;
    }
    info.pendingButtons = buttons;
    WakePoll();
}

void CVNInputTarget::ReceiveMouseWheelEvent(int player, int delta) {
    if (!ValidPlayer(player)) {
        QVLogLine(ERROR, "ReceiveMouseWheelEvent: player %d out of range", player);
        return;
    }
    const int64_t factor = GetInputSetupCopy().analogueRelativeSpeed[kWheelFactor];
    {
        WORMCritSectScopeRead polling(m_pollingLock);
        PlayerInfo& info = *m_players[player];
        CritSectScope scope(&info.mouseLock);
        if (!info.mousePending) {
            info.currentX = info.lastSentX;
            info.currentY = info.lastSentY;
        }
        // Notches (128 each), rounded toward zero; the sum waits for the
        // next movement or button change.
        info.wheel = inputmath::SaturatingAdd(info.wheel, static_cast<int64_t>(delta / 128) * factor);
    }
    SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, player);
}

void CVNInputTarget::SendProcessedMouseData(int player) {
    if (!ValidPlayer(player))
        return;
    PlayerInfo& info = *m_players[player];
    const InputMap& map = info.map;
    bool uses[3] = {false, false, false};
    bool relative[3] = {false, false, false};
    int axis[3] = {0, 1, 2};
    tQVPacketInputSetup setup;
    {
        CritSectScope scope(&m_submitLock);
        GetMouseRequirements(uses, relative, axis);
        setup = m_inputSetup;
    }
    const uint32_t width = m_frameWidth.load();
    const uint32_t height = m_frameHeight.load();
    // mouseboost is the map's, any float: NaN or infinity must not reach an
    // integer conversion (TruncateClamped limits the product).
    const double boost = std::isfinite(map.mouseboost) ? static_cast<double>(map.mouseboost) : 1.0;

    CritSectScope scope(&info.mouseLock);
    if (!info.mousePending)
        return;
    int values[3];
    if (relative[0]) {
        const int64_t jumpX = std::llabs(static_cast<int64_t>(info.currentX) - info.lastSentX);
        const int64_t jumpY = std::llabs(static_cast<int64_t>(info.currentY) - info.lastSentY);
        // A pointer that lands far away (a new touch, the first event) is a
        // jump, not a movement.
        const bool jumped = jumpX * 10 > static_cast<int64_t>(width) || jumpY * 10 > static_cast<int64_t>(height);
        if (jumped && !(info.pendingButtons == 0 && map.onlyifpressed)) {
            info.lastSentX = info.currentX;
            info.lastSentY = info.currentY;
        }
        values[0] = inputmath::TruncateClamped(static_cast<double>(info.currentX - info.lastSentX) *
                                                   setup.analogueRelativeSpeed[kMouseXFactor] * boost,
                                               -32768, 32767);
        values[1] = inputmath::TruncateClamped(static_cast<double>(info.currentY - info.lastSentY) *
                                                   setup.analogueRelativeSpeed[kMouseYFactor] * boost,
                                               -32768, 32767);
    } else {
        // Before the first picture the size is unknown: the normalised
        // cursor gives the same place.
        const double nx = width ? static_cast<double>(info.currentX) / width : static_cast<double>(info.cursorX);
        const double ny = height ? static_cast<double>(info.currentY) / height : static_cast<double>(info.cursorY);
        values[0] = inputmath::NormalisedToAxis(nx);
        values[1] = inputmath::NormalisedToAxis(ny);
    }
    values[2] = info.wheel;
    const uint32_t set = info.pendingButtons & ~info.lastMouseButtons;
    const uint32_t cleared = info.lastMouseButtons & ~info.pendingButtons;
    {
        CritSectScope submit(&m_submitLock);
        // A button before the mouse was ever anywhere: absolute axes stay.
        const tInputData* sent = GetInputData(player);
        if (!relative[0] && sent && info.currentX == kNoPosition)
            values[0] = sent->analogue[axis[0]];
        if (!relative[1] && sent && info.currentY == kNoPosition)
            values[1] = sent->analogue[axis[1]];
        SubmitMouseInput(player, static_cast<eQVDigitalJoystick>(set & 0xFFFF),
                         static_cast<eQVDigitalJoystick>(cleared & 0xFFFF), values, relative);
    }
    info.lastMouseButtons = info.pendingButtons;
    info.lastSentX = info.currentX;
    info.lastSentY = info.currentY;
    info.wheel = 0;
    // A click within one poll: its release waits for the next send.
    info.pendingButtons &= ~info.pendingReleases;
    info.mousePending = info.pendingReleases != 0;
    info.pendingReleases = 0;
}

} // namespace VorteluneConnection
