#pragma once
// The on-screen buttons of a game session: fire buttons that press the
// game's fire inputs, START, the keyboard toggle and back. Each owns one
// ui::Button widget shown in the host's touch layer; the manager
// (TouchButtonManager.h) makes, places and shows them.
//
// Kite thread only. Session calls go through PerformWithNative, under the
// host's "Native" read lock, so the session cannot be deleted during a
// press; without a session a press does nothing.

#include "app/overlays/ButtonPositionCalculator.h"
#include "app/overlays/TouchButtonLayout.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/ui/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TouchOverlayHost;

namespace kite2d {
class Ref;
namespace ui {
class Button;
}
} // namespace kite2d

namespace VorteluneConnection {
class NativeVN;
}

class TouchButton {
public:
    // Makes the widget from `image` (a local file; a missing one leaves an
    // empty button), named after the image, with the pressed zoom on. A
    // non-empty title is written in "fonts/SourceSansPro-Regular.ttf" at 28.
    // host: borrowed, may be null (then presses reach no session).
    TouchButton(TouchOverlayHost* host, const std::string& image, TOUCH_BUTTON_TYPE type, const std::string& title);
    virtual ~TouchButton();
    TouchButton(const TouchButton&) = delete;
    TouchButton& operator=(const TouchButton&) = delete;

    // Places (and on the first call with a real size, scales) the widget
    // for a screen of `size` pixels. The scale is then kept.
    virtual void RecalculatePosition(const kite2d::Size& size) = 0;
    // Showing cancels a press and fades in over 0.5 s; hiding fades out
    // over 2 s. The widget stays visible: only its opacity changes.
    virtual void SetVisible(bool visible);
    // Whether `point` (window pixels, origin bottom left) lies on the
    // button; false once it has faded out completely.
    virtual bool PointIsWithinButton(const kite2d::Vec2& point) const;
    virtual void Update() {}
    virtual bool IsHandledTouchType(TouchButtonType type) const { return type != TOUCH_BUTTON_TYPE_FIRE; }
    virtual void Touched() = 0;
    virtual void Released() = 0;
    virtual void Cancelled() { Released(); }

    // The widget's touch callback: stamps the touch time, then began ->
    // Touched, ended or canceled -> Released.
    void ButtonTouchedCallback(kite2d::Ref* sender, kite2d::ui::Widget::TouchEventType type);

    kite2d::ui::Button* GetWidget() const { return m_widget; }
    // OSA_ReadMillisecondTimer at the last touch; 0 before the first.
    uint32_t GetLastTouchTime() const { return m_lastTouchTime; }
    // Below or at 0 until the first placement computed it.
    float GetScale() const { return m_scale; }
    TOUCH_BUTTON_TYPE GetIconType() const { return m_type; }

protected:
    // Runs `action` with the session under the host's "Native" read lock;
    // nothing without a host or a session.
    void PerformWithNative(const std::function<void(VorteluneConnection::NativeVN*)>& action);
    bool ScaleComputed() const { return m_scale > 0; }
    void SetScale(float scale);

    TouchOverlayHost* m_host;
    kite2d::ui::Button* m_widget = nullptr; // retained
    TOUCH_BUTTON_TYPE m_type;
    uint32_t m_lastTouchTime = 0;
    float m_scale = -1.0f;
};

class FireButton : public TouchButton {
public:
    static constexpr const char* kImage = "onscreen_touch_buttons/Button.png";

    // Keeps its own copy of the calculator; tinted with its colour.
    FireButton(TouchOverlayHost* host, const ButtonPositionCalculator& calculator, TOUCH_BUTTON_TYPE type);

    void RecalculatePosition(const kite2d::Size& size) override;
    void SetVisible(bool visible) override;
    bool IsHandledTouchType(TouchButtonType type) const override { return type != TOUCH_BUTTON_TYPE_MENU; }
    void Touched() override;
    void Released() override;

    uint32_t GetFireIndex() const { return m_fireIndex; }
    void SetFireIndex(uint32_t fireIndex) { m_fireIndex = fireIndex; }

private:
    uint32_t m_fireIndex;
    std::unique_ptr<ButtonPositionCalculator> m_calculator;
};

// A button of the row along the top left: back (column 0), START (1), the
// keyboard toggle (1 or 2).
class MenuButton : public TouchButton {
public:
    MenuButton(TouchOverlayHost* host, const std::string& image, const std::string& title, float column);

    void RecalculatePosition(const kite2d::Size& size) override;

    // The wanted height in pixels times 4 (-1: none); pixels below the top
    // edge (a HUD above, 0 for none).
    void SetSizeReference(int sizeReference) { m_sizeReference = sizeReference; }
    void SetTopOffset(int topOffset) { m_topOffset = topOffset; }
    float GetColumn() const { return m_column; }

protected:
    int m_sizeReference = -1;
    int m_topOffset = 0;
    float m_column;
};

class StartButton : public MenuButton {
public:
    explicit StartButton(TouchOverlayHost* host);
    // Holds the session's on-screen start flag while pressed; on release
    // asks the input target for a start tap (pressed, released ~100 ms on).
    void Touched() override;
    void Released() override;
    void Cancelled() override;
};

class CallbackButton : public MenuButton {
public:
    CallbackButton(TouchOverlayHost* host, std::function<void()> callback, const std::string& image, float column);
    void Touched() override;
    void Released() override {}
    void Cancelled() override {}

protected:
    std::function<void()> m_callback;
};

class KeyboardButton : public CallbackButton {
public:
    static constexpr const char* kImage = "keyboard/Keyboard_icon.png";
    static constexpr const char* kActiveImage = "keyboard/Keyboard_active_icon.png";

    KeyboardButton(TouchOverlayHost* host, std::function<void()> callback, float column);
    // While the keyboard is open the button stays through hides.
    void SetVisible(bool visible) override;
    void SetActiveImage(bool active);
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
};

class BackButton : public CallbackButton {
public:
    BackButton(TouchOverlayHost* host, std::function<void()> callback);
    void Touched() override;
};
