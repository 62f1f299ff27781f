// NativeVN: the on-screen virtual joystick. The overlay feeds in touches
// (each holding the stick of its strip of the screen) and digital pads;
// once per UI frame they become stick events for the input target, with
// the dead zone applied, a centre dragged after a thumb that went too far,
// and touches that stopped moving dropped. Kite thread, under the scene's
// "Native" lock: no lock of its own.
#include "client/native/NativeVN.h"

#include "client/input/SaturatingMath.h"
#include "log/QVLog.h"

#include <algorithm>
#include <cmath>

namespace VorteluneConnection {

namespace {

constexpr uint32_t kDigitalTouch = 0xFFFFFFFF; // an entry made by a digital pad
constexpr float kStickRadius = 75.0f; // screen units
constexpr uint32_t kStaleTouchMs = 1000;
constexpr float kDefaultDeadzone = 0.005f;

struct Direction {
    float x, y;
};
// VJPosition 0..8: centre, then clockwise from up (y negative upwards).
constexpr Direction kDirections[] = {
    {0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
};
static_assert(sizeof kDirections / sizeof kDirections[0] == VJ_UP_LEFT + 1, "one direction per VJPosition");

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// One axis: beyond the dead zone, scaled so the edge of the zone reads 0
// and the stick's rim 1. A zone of 1 or more (or not a number) leaves
// nothing to scale: the stick reads centred.
float StickValue(float v, float deadzone) {
    if (!(deadzone < 1.0f))
        return 0.0f;
    deadzone = std::max(deadzone, 0.0f);
    const float n = (std::max(std::fabs(v) / kStickRadius, deadzone) - deadzone) / (1.0f - deadzone);
    return v > 0 ? n : -n;
}

} // namespace

void NativeVN::ClearVirtualJoystick() {
    m_vjEntries.clear();
    m_vjSticks.clear();
}

void NativeVN::addVJPosition(uint32_t touchId, int x, int y, int screenWidth) {
    QVLogLine(LOG_CONTROL_TRACE, "Touch: addVJPosition %d (%d,%d)", static_cast<int>(touchId), x, y);
    deleteVJPosition(touchId);
    const int count = GetVirtualJoystickCount();
    if (!m_connected.load() || count <= 0)
        return;
    if (screenWidth <= 0) {
        QVLogLine(WARNING, "Touch: addVJPosition with a screen %d units wide ignored", screenWidth);
        return;
    }
    // One strip per stick; a touch off the screen counts in the strip at
    // its edge. 64 bits: the map may ask for any number of sticks.
    const int64_t along = std::min<int64_t>(std::max(x, 0), screenWidth - 1);
    const int stick = static_cast<int>(along * count / screenWidth);

    const auto held = m_vjSticks.find(stick);
    if (held != m_vjSticks.end() && held->second != -1)
        return; // another touch has this stick
    m_vjSticks[stick] = static_cast<int64_t>(touchId);

    VirtualJoystickEntry entry;
    entry.stick = stick;
    entry.touchId = touchId;
    entry.x = entry.centreX = x;
    entry.y = entry.centreY = y;
    entry.startTime = entry.lastUpdateTime = PlainNow();
    m_vjEntries.push_back(entry);
}

void NativeVN::updateVJPosition(uint32_t touchId, int x, int y) {
    QVLogLine(NONE, "Touch: updateVJPosition %d (%d,%d)", static_cast<int>(touchId), x, y);
    for (VirtualJoystickEntry& entry : m_vjEntries) {
        if (entry.touchId != touchId)
            continue;
        entry.x = x;
        entry.y = y;
        entry.lastUpdateTime = PlainNow();
        return;
    }
}

void NativeVN::deleteVJPosition(uint32_t touchId) {
    QVLogLine(LOG_CONTROL_TRACE, "Touch: deleteVJPosition %d", static_cast<int>(touchId));
    for (auto it = m_vjEntries.begin(); it != m_vjEntries.end();) {
        if (it->touchId != touchId) {
            ++it;
            continue;
        }
        VirtualJoystickEvent(it->stick, 0.0f, 0.0f);
        it = m_vjEntries.erase(it);
        QVLogLine(LOG_CONTROL_TRACE, "Touch: located and deleted touch.");
    }
    for (auto& held : m_vjSticks)
        if (held.second == static_cast<int64_t>(touchId))
            held.second = -1;
}

void NativeVN::updateVJDigitalPosition(int stick, VJPosition direction) {
    for (VirtualJoystickEntry& entry : m_vjEntries) {
        if (entry.stick != stick)
            continue;
        QVLogLine(VERY_IMPORTANT, "NativeVN::updateVJDigitalPosition() received stick %d data %d", stick,
                  static_cast<int>(direction));
        entry.digitalPosition = direction;
        return;
    }
    const int count = GetVirtualJoystickCount();
    if (stick < 0 || stick >= count) {
        QVLogLine(WARNING, "NativeVN::updateVJDigitalPosition() received stick %d (>=%d)", stick, count);
        return;
    }
    VirtualJoystickEntry entry;
    entry.stick = stick;
    entry.touchId = kDigitalTouch;
    entry.startTime = entry.lastUpdateTime = PlainNow();
    entry.digitalPosition = direction;
    m_vjEntries.push_back(entry);
}

VJPosition NativeVN::getVJDigitalPosition(uint32_t stick) const {
    const int count = GetVirtualJoystickCount();
    if (count <= 0 || stick >= static_cast<uint32_t>(count)) {
        QVLogLine(WARNING, "Requested Virtual Joystick digital position out of range (%d of %d)",
                  static_cast<int>(stick), count);
        return VJ_CENTRE;
    }
    for (const VirtualJoystickEntry& entry : m_vjEntries)
        if (entry.stick == static_cast<int>(stick))
            return static_cast<VJPosition>(entry.digitalPosition);
    return VJ_CENTRE;
}

VJDrawDetails NativeVN::getVJDrawDetails(uint32_t index) {
    if (index >= m_vjEntries.size()) {
        QVLogLine(WARNING, "Requested Virtual Joystick position that doesn't exist (%d of %d)", static_cast<int>(index),
                  static_cast<int>(m_vjEntries.size()));
        return VJDrawDetails();
    }
    VirtualJoystickEntry& entry = m_vjEntries[index];
    entry.phase = static_cast<int>(static_cast<uint32_t>(PlainNow() - entry.startTime) % 1000);
    VJDrawDetails details;
    details.x = entry.x;
    details.y = entry.y;
    details.centreX = entry.centreX;
    details.centreY = entry.centreY;
    details.phase = entry.phase;
    return details;
}

void NativeVN::SendVirtualJoystick() {
    if (m_vjEntries.empty())
        return;
    const uint32_t now = PlainNow();
    const bool digital = m_connected.load() && IsVirtualJoystickDigital();
    const float deadzone = m_connected.load() ? GetVirtualJoystickDeadzone() : kDefaultDeadzone;
    std::vector<uint32_t> stale;
    // By index: a stick event reaches only the input target, which never
    // calls back here, but the entries must not be held by reference across
    // it all the same.
    for (size_t i = 0; i < m_vjEntries.size(); ++i) {
        VirtualJoystickEntry& entry = m_vjEntries[i];
        if (digital) {
            const int position = entry.digitalPosition;
            if (position < VJ_CENTRE || position > VJ_UP_LEFT) {
                QVLogLine(WARNING, "SendVirtualJoystick(%d,%d) unknown digital position", entry.stick, position);
                continue;
            }
            VirtualJoystickEvent(entry.stick, kDirections[position].x, kDirections[position].y);
            continue;
        }
        // Unsigned difference: survives the clock's wrap.
        if (static_cast<uint32_t>(now - entry.lastUpdateTime) > kStaleTouchMs) {
            stale.push_back(entry.touchId);
            continue;
        }
        float dx = static_cast<float>(static_cast<int64_t>(entry.x) - entry.centreX);
        float dy = static_cast<float>(static_cast<int64_t>(entry.y) - entry.centreY);
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > kStickRadius) {
            // The centre follows a thumb that went past the rim.
            dx *= kStickRadius / r;
            dy *= kStickRadius / r;
            entry.centreX = inputmath::TruncateClamped(static_cast<double>(entry.x) - dx, INT32_MIN, INT32_MAX);
            entry.centreY = inputmath::TruncateClamped(static_cast<double>(entry.y) - dy, INT32_MIN, INT32_MAX);
        }
        const float nx = StickValue(dx, deadzone);
        const float ny = StickValue(dy, deadzone);
        const int stick = entry.stick;
        if (stick == 0 && touchVibrationEnabled)
            EmitTouchVibration(nx, ny);
        VirtualJoystickEvent(stick, nx, ny);
    }
    for (uint32_t touchId : stale)
        deleteVJPosition(touchId);
}

void NativeVN::EmitTouchVibration(float x, float y) {
    const float px = m_lastVibration[0];
    const float py = m_lastVibration[1];
    if ((px != 0 && Sign(x) != Sign(px)) || (py != 0 && Sign(y) != Sign(py)))
        QVLogLine(IMPORTANT, "vibration cross %f %f  %f %f", static_cast<double>(x), static_cast<double>(px),
                  static_cast<double>(y), static_cast<double>(py));
    m_lastVibration[0] = x;
    m_lastVibration[1] = y;
}

} // namespace VorteluneConnection
