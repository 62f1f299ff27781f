/*
 * Feeds touches on the game picture to the session as joystick input and draws the sticks or pads
 * from the session's state. OnTouch either forwards raw positions (analogue) or tests the touch
 * against up to two pads through CheckDigital, which remembers the holder of each pad and sends
 * the direction from DirectionOf. Draw runs separately and reads everything back from the session,
 * so the picture shows what the session holds and not the last touch. Both take the host's read
 * lock before they fetch the session pointer and keep it until they return.
 */
#include "app/overlays/VirtualJoystick.h"

#include "app/overlays/TouchOverlayHost.h"
#include "client/native/NativeVN.h"
#include "kite/2d/DrawNode.h"
#include "kite/base/Director.h"
#include "log/QVLog.h"
#include "osa/WORMCritSect.h"

#include <cmath>

using kite2d::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

kite2d::Color4F Colour(float alpha) { return kite2d::Color4F(140 / 255.0f, 185 / 255.0f, 218 / 255.0f, alpha); }

void LogTooManySticks(int count) {
    QVLogLine(ERROR, "Virtual Joystick - We don't support more than two virtual joysticks (so not %d)", count);
}

} // namespace

VirtualJoystick::VirtualJoystick(TouchOverlayHost& host) : m_host(host) {
    m_drawNode = kite2d::DrawNode::create(10);
    if (!m_drawNode)
        return;
    // A reference of our own keeps the node valid until the destructor, whatever the host's layer
    // does with its reference.
    m_drawNode->retain();
    m_drawNode->setName("VirtualJoystickOverlay");
    m_host.AddChildLayer(m_drawNode, SCREEN_LAYER_TOUCH, "");
}

VirtualJoystick::~VirtualJoystick() {
    if (!m_drawNode)
        return;
    // Taken off the host first; our reference is given up last, so the pointer is still good
    // during the removal.
    m_host.RemoveChildLayer(m_drawNode, true);
    m_drawNode->release();
}

void VirtualJoystick::Clear() { m_padHolders.clear(); }

void VirtualJoystick::OnTouch(int touchId, const kite2d::Size& size, const Vec2& point, int type) {
    // Also refuses NaN sizes.
    if (!(size.width > 0 && size.height > 0))
        return;
    // Held to the end of the function, because the session pointer may be used only under this
    // lock.
    WORMCritSectScopeRead scope(m_host.NativeLock());
    VorteluneConnection::NativeVN* native = m_host.NativeSession();
    if (!native)
        return;
    const float w = size.width, h = size.height;
    if (!native->IsVirtualJoystickDigital()) {
        const uint32_t id = static_cast<uint32_t>(touchId);
        const int x = static_cast<int>(point.x);
        // With a view 1080 high, a point at y 1000 is sent as 80.
        const int y = static_cast<int>(h - point.y); // the session counts from the top
        switch (type) {
        case kEnded: native->deleteVJPosition(id); break;
        case kMoved: native->updateVJPosition(id, x, y); break;
        case kBegan: native->addVJPosition(id, x, y, static_cast<int>(w)); break;
        default: QVLogLine(CRITICAL, "Unknown touch type."); break;
        }
        return;
    }
    const int count = native->GetVirtualJoystickCount();
    if (count > 2) {
        LogTooManySticks(count);
        return;
    }
    // On pads only the end of a touch is told apart; other types are handled like a move.
    const bool ended = type == kEnded;
    // At a height of 1080 the radius is about 95 pixels and the dead zone about 19. In a view 1920
    // wide the pad centres lie about 189 pixels in from the sides, at x 189 and 1731, and 187
    // above the bottom.
    const float radius = kPadRadius * h, deadZone = kPadDeadZone * h;
    const float y = h - kPadFromTop * h;
    if (count >= 1)
        CheckDigital(native, 0, touchId, kPadInset * h, y, radius, deadZone, point, ended);
    if (count == 2)
        CheckDigital(native, 1, touchId, w - kPadInset * h, y, radius, deadZone, point, ended);
}

// Each pad belongs to one touch at a time. The first touch inside the rim takes it, other touches
// are ignored until the holder ends, and only the holder's end centres the pad and frees it.
void VirtualJoystick::CheckDigital(VorteluneConnection::NativeVN* native, int pad, int touchId, float centreX,
                                   float centreY, float radius, float deadZone, const Vec2& point, bool ended) {
    auto holder = m_padHolders.find(pad);
    if (ended) {
        if (holder != m_padHolders.end() && holder->second == touchId) {
            native->updateVJDigitalPosition(pad, VJ_CENTRE);
            m_padHolders.erase(holder);
        }
        return;
    }
    const float dx = point.x - centreX, dy = point.y - centreY;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (holder == m_padHolders.end()) {
        // Moves take a free pad as beginnings do.
        if (!(d < radius))
            return;
        m_padHolders[pad] = touchId;
    } else if (holder->second != touchId) {
        return;
    }
    // A holding touch keeps the pad beyond its rim.
    native->updateVJDigitalPosition(pad,
                                    DirectionOf(dx, dy, deadZone, native->ShouldVirtualJoystickDigitalHaveDiagonals()));
}

VJPosition VirtualJoystick::DirectionOf(float dx, float dy, float deadZone, bool diagonals) {
    if (!(std::sqrt(dx * dx + dy * dy) > deadZone))
        return VJ_CENTRE;
    float a = std::atan2(dy, dx) / kPi;
    if (a < 0)
        a += 2;
    if (diagonals) {
        static const VJPosition kEighths[] = {VJ_RIGHT,     VJ_UP_RIGHT, VJ_UP,         VJ_UP_LEFT, VJ_LEFT,
                                              VJ_DOWN_LEFT, VJ_DOWN,     VJ_DOWN_RIGHT, VJ_RIGHT};
        // Bounds at 0.125, 0.375, ... 1.875.
        for (int i = 0; i < 8; ++i)
            if (a < 0.125f + 0.25f * i)
                return kEighths[i];
        // From 1.875 up the angle is back in the sector around right.
        return VJ_RIGHT;
    }
    if (a < 0.25f)
        return VJ_RIGHT;
    if (a < 0.75f)
        return VJ_UP;
    if (a < 1.25f)
        return VJ_LEFT;
    if (a < 1.75f)
        return VJ_DOWN;
    return VJ_RIGHT;
}

void VirtualJoystick::Draw() {
    if (!m_drawNode)
        return;
    // Cleared before the early returns, so that the old picture goes away when there is no
    // session.
    m_drawNode->clear();
    m_drawNode->setOpacity(255);
    WORMCritSectScopeRead scope(m_host.NativeLock());
    VorteluneConnection::NativeVN* native = m_host.NativeSession();
    if (!native)
        return;
    kite2d::Director* director = kite2d::Director::getInstance();
    // OnTouch gets its size from the caller, so a pad is drawn where it is tested only while the
    // two sizes agree.
    const kite2d::Size visible = director ? director->getVisibleSize() : kite2d::Size();
    if (!(visible.width > 0 && visible.height > 0))
        return;
    if (native->IsVirtualJoystickDigital()) {
        const int count = native->GetVirtualJoystickCount();
        if (count > 2) {
            LogTooManySticks(count);
            return;
        }
        if (count >= 1)
            DrawDigital(native->getVJDigitalPosition(0), kPadInset, kPadFromTop, visible);
        // A negative inset counts from the right edge, which gives the same centre as OnTouch's
        // width minus inset.
        if (count == 2)
            DrawDigital(native->getVJDigitalPosition(1), -kPadInset, kPadFromTop, visible);
        return;
    }
    const size_t sticks = native->getNumVJDrawDetails();
    for (size_t i = 0; i < sticks; ++i) {
        const VJDrawDetails d = native->getVJDrawDetails(static_cast<uint32_t>(i));
        DrawStick(static_cast<float>(d.x), static_cast<float>(d.y), 0, static_cast<float>(d.centreX),
                  static_cast<float>(d.centreY), visible);
    }
}

void VirtualJoystick::DrawDigital(VJPosition direction, float xFraction, float yFraction, const kite2d::Size& visible) {
    const float w = visible.width, h = visible.height;
    const float r = kPadRadius * h;
    const float cx = xFraction * h + (xFraction < 0 ? w : 0);
    const float cy = h - yFraction * h;
    const Vec2 c(cx, cy);
    const kite2d::Color4F colour = Colour(0.5f);
    // A diagonal thickens both neighbouring arms: up-right draws up and right with 5 and the
    // others with 1. In the centre position all four stay thin.
    const auto lit = [direction](VJPosition a, VJPosition b, VJPosition e) {
        return direction == a || direction == b || direction == e ? 5.0f : 1.0f;
    };
    m_drawNode->drawSegment(c, Vec2(cx, cy + r), lit(VJ_UP, VJ_UP_RIGHT, VJ_UP_LEFT), colour);
    m_drawNode->drawSegment(c, Vec2(cx, cy - r), lit(VJ_DOWN_RIGHT, VJ_DOWN, VJ_DOWN_LEFT), colour);
    m_drawNode->drawSegment(c, Vec2(cx + r, cy), lit(VJ_UP_RIGHT, VJ_RIGHT, VJ_DOWN_RIGHT), colour);
    m_drawNode->drawSegment(c, Vec2(cx - r, cy), lit(VJ_DOWN_LEFT, VJ_LEFT, VJ_UP_LEFT), colour);
    m_drawNode->drawCircle(c, r, 0, 100, false, colour);
}

// Draws eight rays around the touch, 45 degrees apart, and a circle around the stick's centre.
// Positions come counted from the top and are flipped here; the lengths are fixed and do not scale
// with the view.
void VirtualJoystick::DrawStick(float x, float y, float shrink, float centreX, float centreY,
                                const kite2d::Size& visible) {
    const float h = visible.height;
    const Vec2 touch(x, h - y);
    const kite2d::Color4F ray = Colour(1.0f);
    const auto at = [&touch](float radius, float angle) {
        return Vec2(touch.x + radius * std::cos(angle), touch.y + radius * std::sin(angle));
    };
    for (int k = 0; k < 8; ++k) {
        const float angle = k * kPi / 4;
        if (k % 2 == 0) {
            m_drawNode->drawSegment(at(30, angle), at(50, angle), 5, ray);
            // The arrow head's two strokes start 18 degrees to either side and meet at the tip.
            // With shrink 0, as Draw passes, they run from radius 50 to 60; with 1 they would run
            // from 40 to 50.
            const Vec2 tip = at(60 - 10 * shrink, angle);
            m_drawNode->drawSegment(at(50 - 10 * shrink, angle - kPi / 10), tip, 5, ray);
            m_drawNode->drawSegment(at(50 - 10 * shrink, angle + kPi / 10), tip, 5, ray);
        } else {
            m_drawNode->drawSegment(at(30, angle), at(40, angle), 3, ray);
        }
    }
    m_drawNode->drawCircle(Vec2(centreX, h - centreY), 75, 0, 100, false, Colour(0.5f));
}
