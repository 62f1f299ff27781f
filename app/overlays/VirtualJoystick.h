#pragma once
// VirtualJoystick: touches and mouse drags on the game picture as on-screen
// sticks, for input maps that define virtual joysticks. Analogue sticks
// follow the finger from where it first touched (the session keeps their
// state and chooses the stick by the strip of the screen); digital pads sit
// near the lower corners and turn a touch into one of nine directions,
// hit-tested here. Every frame Draw rebuilds the picture of the current
// state in a draw node over the game. At most two sticks or pads.
//
// Kite thread only. The session is used under the host's "Native" lock
// (read side) and only while the host holds one.

#include "client/native/VirtualJoystickTypes.h"
#include "kite/math/Vec2.h"
#include "kite/math/Size.h"

#include <map>

class TouchOverlayHost;

namespace kite2d {
class DrawNode;
}

namespace VorteluneConnection {
class NativeVN;
}

class VirtualJoystick {
public:
    // Touch phases, as the scene passes them.
    static constexpr int kBegan = 1, kMoved = 0, kEnded = -1;

    // Pad geometry, as fractions of the screen height: a pad's centre is
    // kPadInset from its side and kPadRaise above the bottom.
    static constexpr float kPadInset = 0.1747f;
    static constexpr float kPadFromTop = 0.8265f;
    static constexpr float kPadRadius = 0.0881f;
    static constexpr float kPadDeadZone = 0.018f;

    // Makes the draw node "VirtualJoystickOverlay" and adds it to the host's
    // touch layer (host borrowed, outlives the object).
    explicit VirtualJoystick(TouchOverlayHost& host);
    // Removes the draw node from the host.
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // One touch or mouse event: `size` the view in pixels, `point` with the
    // origin at the bottom left, type kBegan, kMoved or kEnded. A view of no
    // size (an iconified window) sends nothing.
    void OnTouch(int touchId, const kite2d::Size& size, const kite2d::Vec2& point, int type);
    // Redraws the overlay from the session's state, in the Director's
    // visible size.
    void Draw();
    // Forgets which touch holds which pad.
    void Clear();
    void Show() {}
    void Hide() {}

    kite2d::DrawNode* GetDrawNode() const { return m_drawNode; }

    // The direction of a point `dx`, `dy` (y up) from a pad's centre.
    static VJPosition DirectionOf(float dx, float dy, float deadZone, bool diagonals);

private:
    void CheckDigital(VorteluneConnection::NativeVN* native, int pad, int touchId, float centreX, float centreY,
                      float radius, float deadZone, const kite2d::Vec2& point, bool ended);
    void DrawDigital(VJPosition direction, float xFraction, float yFraction, const kite2d::Size& visible);
    void DrawStick(float x, float y, float shrink, float centreX, float centreY, const kite2d::Size& visible);

    TouchOverlayHost& m_host;
    kite2d::DrawNode* m_drawNode = nullptr; // retained
    std::map<int, int> m_padHolders; // pad -> touch id
};
