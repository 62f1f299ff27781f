#pragma once
// kite2d::EventMouse: a mouse button press or release, a move or a scroll.
// The desktop view sets the cursor position in design units with the origin
// at the bottom left of the viewport, the button of a press or release and
// the amounts of a scroll.
//
// Kite thread only.

#include "kite/base/Event.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class EventMouse : public Event {
public:
    enum class MouseEventType {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    // Button numbers; a new event has none until the producer sets one.
    static constexpr int BUTTON_UNSET = -1;
    static constexpr int BUTTON_LEFT = 0;
    static constexpr int BUTTON_RIGHT = 1;
    static constexpr int BUTTON_MIDDLE = 2;

    explicit EventMouse(MouseEventType mouseEventCode);

    // The position moves to the previous position and (x, y) becomes the
    // position; the first call also fixes the start position (and leaves the
    // previous position at (0, 0)).
    void setCursorPosition(float x, float y);
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }

    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    MouseEventType getMouseEventType() const { return _mouseEventType; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The same three through the Director's convertToGL (kite/base/ViewToGL.h).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() - getPreviousLocation(), each converted on its own.
    Vec2 getDelta() const;

private:
    MouseEventType _mouseEventType;
    int _mouseButton = BUTTON_UNSET;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace kite2d
