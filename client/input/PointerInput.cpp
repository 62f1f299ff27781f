// CVNInputTarget: touches and the mouse as pointers. Depending on the
// server's control style a pointer drives player 0's analogue stick from
// its absolute position, a digital joystick by swipes (one direction per
// press, held until the buttons change), the emulated mouse, or several of
// them (style 6). Each pointer has a track from its first event to its
// end. Runs on the UI thread; the tracks are also dropped from the engine
// thread (a new input setup) and the polling thread (a clear), so they live
// under "TouchTracks".
#include "client/input/InputTarget.h"

#include "client/input/ControlStyles.h"
#include "client/input/SaturatingMath.h"
#include "log/QVLog.h"

#include <cmath>

namespace VorteluneConnection {

namespace {

constexpr float kSwipeDistance = 0.02f; // normalised, from the track's start
constexpr uint32_t kDirectionBits = QV_JOYSTICK_UP | QV_JOYSTICK_DOWN | QV_JOYSTICK_LEFT | QV_JOYSTICK_RIGHT;
constexpr uint32_t kButtonBits = 0xFF0; // buttons 1-8 of a joystick word
constexpr int kPrimaryFlag = 0x80;
constexpr int kKindMask = 0x7F;

// The eight directions, in the sector order of DeltaToJoybits (from right,
// clockwise on screen since y grows downward).
constexpr int32_t kUp = QV_JOYSTICK_UP, kDown = QV_JOYSTICK_DOWN, kLeft = QV_JOYSTICK_LEFT, kRight = QV_JOYSTICK_RIGHT;
constexpr int32_t kSectors[8] = {kRight, kDown | kRight, kDown, kDown | kLeft, kLeft, kUp | kLeft, kUp, kUp | kRight};

bool IsCardinal(int32_t d) { return d == kUp || d == kDown || d == kLeft || d == kRight; }
bool Perpendicular(int32_t a, int32_t b) {
    const int32_t vertical = kUp | kDown;
    return IsCardinal(a) && IsCardinal(b) && ((a & vertical) != 0) != ((b & vertical) != 0);
}

std::map<int32_t, int32_t> MakeDirectionMatrix() {
    std::map<int32_t, int32_t> matrix;
    for (int32_t previous : kSectors)
        for (int32_t next : kSectors)
            matrix[previous * 256 + next] = Perpendicular(previous, next) ? (previous | next) : next;
    return matrix;
}

} // namespace

const std::map<int32_t, int32_t> CVNInputTarget::directionMatrix = MakeDirectionMatrix();

bool CVNInputTarget::IsTap(const TouchTrack& track, float x, float y) {
    return std::hypot(x - track.startX, y - track.startY) <= kSwipeDistance;
}

bool CVNInputTarget::IgnoreDiagonals(int player) const {
    if (player < 0 || player >= kPlayers)
        return false;
    return !m_players[player]->map.diagonals;
}

uint32_t CVNInputTarget::DeltaToJoybits(int player, float dx, float dy) const {
    double angle =
        std::atan2(static_cast<double>(dy), static_cast<double>(dx) * m_horizontalFactor.load()) * 180.0 / M_PI;
    if (std::isnan(angle))
        angle = 0.0;
    if (angle < 0.0)
        angle += 360.0;
    int sector;
    if (!IgnoreDiagonals(player))
        sector = static_cast<int>(std::floor(std::fmod(angle + 22.5, 360.0) / 45.0));
    else
        sector = 2 * static_cast<int>(std::floor(std::fmod(angle + 45.0, 360.0) / 90.0));
    return static_cast<uint32_t>(kSectors[sector & 7]);
}

int32_t CVNInputTarget::ApplyDirectionMatrix(int player, int32_t previous, int32_t next) const {
    if (IgnoreDiagonals(player))
        return next;
    const auto found = directionMatrix.find(previous * 256 + next);
    return found != directionMatrix.end() ? found->second : next;
}

size_t CVNInputTarget::GetTouchTrackCount() const {
    CritSectScope scope(&m_touchLock);
    return m_touchTracks.size();
}

void CVNInputTarget::DropTouchTracks() {
    CritSectScope scope(&m_touchLock);
    m_touchTracks.clear();
}

void CVNInputTarget::ReceivePointerEvent(int32_t pointerId, int flags, float x, float y, uint32_t buttons, int phase) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        QVLogLine(ERROR, "ReceivePointerEvent: pointer %d at a position that is not a number", pointerId);
        return;
    }
    if (flags == 0 || flags == 2)
        SetPlayerHostMode(PLAYER_HOST_MODE_KEYBOARD, 0);

    WORMCritSectScopeRead polling(m_pollingLock);
    const PlayerInfo& host = *m_players[0];
    const unsigned style = GetControlStyle();
    const bool forced = host.map.forceanalogue;
    const bool digitalCapable = DIGITAL_CAPABLE_STYLES.Has(style);
    const bool asStick = POINTER_AS_STICK_STYLES.Has(style) || (digitalCapable && forced);
    const bool asSwipes = POINTER_AS_JOYSTICK_STYLES.Has(style) || (digitalCapable && !forced);
    const bool asMouse = POINTER_AS_MOUSE_STYLES.Has(style);
    const bool primary = (flags & kPrimaryFlag) != 0;
    const int kind = flags & kKindMask;

    CritSectScope scope(&m_touchLock);
    std::shared_ptr<TouchTrack>& slot = m_touchTracks[pointerId];
    if (!slot) {
        slot = std::make_shared<TouchTrack>();
        slot->x = slot->startX = x;
        slot->y = slot->startY = y;
        slot->buttons = buttons;
    } else if (phase != -1 && slot->buttons != buttons) {
        // A new button combination starts a new gesture.
        slot->buttons = buttons;
        slot->startX = x;
        slot->startY = y;
        slot->swiped = false;
        slot->previousDirection = 0;
    }
    const std::shared_ptr<TouchTrack> track = slot;

    // The scene reports an end with the buttons that were held (1 for a
    // touch, the released one for the mouse): after an end none is held.
    const uint32_t held = phase == -1 ? 0 : buttons;

    if (asStick && primary) {
        if (held || kind)
            LockedSubmitAnalogue(0, 0, inputmath::NormalisedToAxis(x), inputmath::NormalisedToAxis(y));
        if (held || kind || phase == -1) {
            const uint32_t pressed = (held << 4) & kButtonBits;
            const uint32_t set = pressed & ~m_pointerWord;
            const uint32_t cleared = m_pointerWord & kButtonBits & ~pressed;
            if (set)
                LockedSubmitJoystick(0, 0, set, true);
            if (cleared)
                LockedSubmitJoystick(0, 0, cleared, false);
            m_pointerWord = (m_pointerWord & ~kButtonBits) | pressed;
            m_pointerStickButtons = pressed;
        }
    }

    if (asMouse)
        ProcessMouseInput(0, true, held, primary, kind, x, y, track);

    if (asSwipes) {
        uint32_t direction = 0;
        if (primary && held) {
            direction = m_pointerWord & kDirectionBits;
            if (!track->swiped && !IsTap(*track, x, y)) {
                direction = static_cast<uint32_t>(ApplyDirectionMatrix(
                    0, track->previousDirection,
                    static_cast<int32_t>(DeltaToJoybits(0, x - track->startX, y - track->startY))));
                track->swiped = true;
            }
        }
        uint32_t word = direction | ((host.fireMask.load() & 0xFFu) << 4);
        // Style 6 also drives the stick path: its buttons stay held here,
        // or every event would release and press them again.
        if (asStick)
            word |= m_pointerStickButtons;
        const uint32_t set = word & ~m_pointerWord;
        const uint32_t cleared = m_pointerWord & ~word;
        if (set)
            LockedSubmitJoystick(0, 0, set, true);
        if (cleared)
            LockedSubmitJoystick(0, 0, cleared, false);
        m_pointerWord = word;
    }

    if (phase == -1) {
        if (primary)
            m_touchTracks.clear();
        else
            m_touchTracks.erase(pointerId);
    } else {
        track->x = x;
        track->y = y;
    }
}

} // namespace VorteluneConnection
