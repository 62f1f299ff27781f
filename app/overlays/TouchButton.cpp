/*
 * Turns touches on engine button widgets into session input or plain callbacks, and places, scales
 * and fades those widgets. A widget reports to ButtonTouchedCallback, which passes presses and
 * releases on to the subclass: fire and START buttons reach the session through PerformWithNative,
 * the keyboard and back buttons run a callback on the press. RecalculatePosition needs a real
 * screen size once to fix a button's scale; later calls move the button but keep that scale.
 * Showing a button cancels its press first, so SetVisible can also send input. Without a widget
 * the methods skip their widget work.
 */
#include "app/overlays/TouchButton.h"

#include "app/overlays/TouchOverlayHost.h"
#include "app/scene/NativeUIMetrics.h"
#include "client/native/NativeVN.h"
#include "kite/2d/ActionFade.h"
#include "kite/base/NodeSearch.h"
#include "kite/ui/Button.h"
#include "osa/OSAClock.h"
#include "osa/QVPlatform.h"
#include "osa/WORMCritSect.h"

#include <utility>

namespace {

constexpr const char* kTitleFont = "fonts/SourceSansPro-Regular.ttf";
constexpr float kTitleFontSize = 28;
constexpr float kShowFadeSeconds = 0.5f;
constexpr float kHideFadeSeconds = 2.0f;
// A fire button's height: 11 mm on a touch screen, else 5 % of the screen.
constexpr float kFireButtonMillimetres = 11.0f;
constexpr float kFireButtonScreenFraction = 0.05f;
// Each menu button after the first starts this many widths further right.
constexpr double kMenuColumnStep = 0.90833336;

} // namespace

TouchButton::TouchButton(TouchOverlayHost* host, const std::string& image, TOUCH_BUTTON_TYPE type,
                         const std::string& title)
    : m_host(host), m_type(type) {
    m_widget = kite2d::ui::Button::create(image, "", "", kite2d::ui::Widget::TextureResType::LOCAL);
    if (!m_widget)
        return;
    // Balanced by the release in the destructor; this reference keeps m_widget valid even while no
    // parent holds the widget.
    m_widget->retain();
    m_widget->setName(image);
    m_widget->setPressedActionEnabled(true);
    m_widget->addTouchEventListener(
        [this](kite2d::Ref* sender, kite2d::ui::Widget::TouchEventType t) { ButtonTouchedCallback(sender, t); });
    m_widget->setOpacity(255);
    // Lets a fade on the widget carry over to its child nodes.
    m_widget->setCascadeOpacityEnabled(true);
    if (!title.empty()) {
        m_widget->setTitleText(title);
        m_widget->setTitleFontName(kTitleFont);
        m_widget->setTitleFontSize(kTitleFontSize);
        m_widget->ignoreContentAdaptWithSize(true);
    }
}

TouchButton::~TouchButton() {
    if (!m_widget)
        return;
    // The widget may outlive the button (an action or the scene may still
    // hold it): it must not call back into a deleted button.
    m_widget->addTouchEventListener(kite2d::ui::Widget::TouchCallback());
    m_widget->stopAllActions();
    m_widget->release();
}

void TouchButton::SetScale(float scale) {
    m_scale = scale;
    if (m_widget)
        m_widget->setScale(scale);
}

void TouchButton::SetVisible(bool visible) {
    // Goes through the virtual Cancelled: a fire button sends its release, START clears its flag
    // without asking for a start. It comes before the widget check, so the session is told even
    // when there is no widget.
    if (visible)
        Cancelled();
    if (!m_widget)
        return;
    // A fade still running would change the opacity against the new one, for instance the last 1.5
    // s of a hide when the button is shown again after 0.5 s.
    m_widget->stopAllActions();
    if (visible)
        m_widget->runAction(kite2d::FadeIn::create(kShowFadeSeconds));
    else
        m_widget->runAction(kite2d::FadeOut::create(kHideFadeSeconds));
}

bool TouchButton::PointIsWithinButton(const kite2d::Vec2& point) const {
    // SetVisible leaves isVisible alone, so it is the opacity test that drops a hidden button.
    // Until the 2 s fade has reached 0 the button still takes points.
    if (!m_widget || !m_widget->isVisible() || m_widget->getOpacity() == 0)
        return false;
    return kite2d::utils::getCascadeBoundingBox(m_widget).containsPoint(point);
}

void TouchButton::ButtonTouchedCallback(kite2d::Ref*, kite2d::ui::Widget::TouchEventType type) {
    // Stamped before the switch, so moves, releases and cancels count as touches too.
    m_lastTouchTime = OSA_ReadMillisecondTimer();
    switch (type) {
    case kite2d::ui::Widget::TouchEventType::BEGAN: Touched(); break;
    case kite2d::ui::Widget::TouchEventType::ENDED:
    case kite2d::ui::Widget::TouchEventType::CANCELED: Released(); break;
    case kite2d::ui::Widget::TouchEventType::MOVED: break;
    }
}

void TouchButton::PerformWithNative(const std::function<void(VorteluneConnection::NativeVN*)>& action) {
    if (!m_host)
        return;
    // The session is fetched after the lock is taken and used before it is let go, so `action`
    // must not keep the pointer beyond the call.
    WORMCritSectScopeRead scope(m_host->NativeLock());
    if (VorteluneConnection::NativeVN* native = m_host->NativeSession())
        action(native);
}

// --- FireButton ---

FireButton::FireButton(TouchOverlayHost* host, const ButtonPositionCalculator& calculator, TOUCH_BUTTON_TYPE type)
    : TouchButton(host, kImage, type, ""), m_fireIndex(calculator.GetFireIndex()), m_calculator(calculator.Clone()) {
    if (!m_widget)
        return;
    m_widget->setColor(m_calculator->GetColour());
    m_widget->setCascadeColorEnabled(false);
}

void FireButton::RecalculatePosition(const kite2d::Size& size) {
    if (!m_widget)
        return;
    const float h = m_widget->getContentSize().height;
    // No scale from a screen or picture of no size (an iconified window, a
    // missing image): it would stay 0 or infinite for good.
    if (!ScaleComputed() && size.height > 0 && h > 0)
        SetScale(QVPlatform::HasTouch() ? ScaleForPhysicalSize(size, h, kFireButtonMillimetres)
                                        : ScaleForScreenRelativeSize(size, h, kFireButtonScreenFraction));
    // Gives the calculator the height as drawn: a 200 pixel image at scale 0.5 counts as 100.
    // Until a scale exists, the image's own height stands in.
    const float s = ScaleComputed() ? h * m_scale : h;
    m_widget->setPosition(m_calculator->Calculate(size, s));
}

void FireButton::SetVisible(bool visible) {
    // Full opacity before the base class starts its fade, so PointIsWithinButton accepts the
    // button at once even if it had faded to 0.
    if (visible && m_widget)
        m_widget->setOpacity(255);
    TouchButton::SetVisible(visible);
}

void FireButton::Touched() {
    if (m_widget)
        m_widget->updateDisplayedOpacity(255);
    const uint32_t index = m_fireIndex;
    PerformWithNative([index](VorteluneConnection::NativeVN* native) { native->FireButtonEvent(index, true); });
}

void FireButton::Released() {
    if (m_widget)
        m_widget->updateDisplayedOpacity(255);
    // Read afresh at the release: if the index changed during a press, the release would go to
    // another fire input than the press did.
    const uint32_t index = m_fireIndex;
    PerformWithNative([index](VorteluneConnection::NativeVN* native) { native->FireButtonEvent(index, false); });
}

// --- MenuButton ---

MenuButton::MenuButton(TouchOverlayHost* host, const std::string& image, const std::string& title, float column)
    : TouchButton(host, image, TOUCH_BUTTON_NONE, title), m_column(column) {}

void MenuButton::RecalculatePosition(const kite2d::Size& size) {
    if (!m_widget)
        return;
    const kite2d::Size content = m_widget->getContentSize();
    // The reference is four times the wanted height and is divided as an integer: 240 asks for 60
    // pixels, and the default -1 becomes 0.
    if (!ScaleComputed() && size.height > 0 && content.height > 0)
        SetScale(ScaleForMenuButton(size, content.height, m_sizeReference / 4));
    const double scale = ScaleComputed() ? m_scale : 1.0;
    const double w = content.width * scale, h = content.height * scale;
    const double b = GetNativeUIBorder(size);
    double x = b + 0.5 * w;
    // x is the button's centre. With w = 100 and b = 10, column 0 sits at 60, column 1 at 150.83
    // and column 2 at 250.83.
    if (m_column >= 1)
        x += (m_column - 1 + kMenuColumnStep) * w;
    // y counts from the bottom. With a height of 1000, h = 100 and b = 10 the centre is at 940; a
    // top offset of 80 doubles the border and gives 920 - 50 - 20 = 850.
    const double y = (size.height - m_topOffset) - 0.5 * h - (m_topOffset != 0 ? 2 * b : b);
    m_widget->setPosition(kite2d::Vec2(static_cast<float>(x), static_cast<float>(y)));
}

// --- StartButton ---

StartButton::StartButton(TouchOverlayHost* host) : MenuButton(host, "start.png", "START", 1.0f) {}

void StartButton::Touched() {
    PerformWithNative([](VorteluneConnection::NativeVN* native) { native->onScreenStartPressed = 1; });
}

void StartButton::Released() {
    // A touch the widget reports as canceled ends here too, not in Cancelled, and so also asks for
    // a start.
    PerformWithNative([](VorteluneConnection::NativeVN* native) {
        native->onScreenStartPressed = 0;
        if (native->inputTarget)
            native->inputTarget->RequestGamepadStart();
    });
}

// Unlike Released, asks for no start: SetVisible(true) and the manager's CancelAll come here, and
// neither is a press by the player.
void StartButton::Cancelled() {
    kite2d::ui::Button* widget = m_widget;
    PerformWithNative([widget](VorteluneConnection::NativeVN* native) {
        if (widget)
            widget->setHighlighted(false);
        native->onScreenStartPressed = 0;
    });
}

// --- CallbackButton, KeyboardButton, BackButton ---

CallbackButton::CallbackButton(TouchOverlayHost* host, std::function<void()> callback, const std::string& image,
                               float column)
    : MenuButton(host, image, "", column), m_callback(std::move(callback)) {}

// Runs on the press, not on the release. The callback must not delete this button: the function
// object is part of it, and BackButton reads its widget afterwards.
void CallbackButton::Touched() {
    if (m_callback)
        m_callback();
}

KeyboardButton::KeyboardButton(TouchOverlayHost* host, std::function<void()> callback, float column)
    : CallbackButton(host, std::move(callback), kImage, column) {}

void KeyboardButton::SetVisible(bool visible) {
    if (!visible && m_active)
        return;
    CallbackButton::SetVisible(visible);
}

void KeyboardButton::SetActiveImage(bool active) {
    // Repeating the current state neither reloads the texture nor restarts the fade-in.
    if (active == m_active)
        return;
    m_active = active;
    if (m_widget)
        m_widget->loadTextureNormal(active ? kActiveImage : kImage, kite2d::ui::Widget::TextureResType::LOCAL);
    // Opening and closing both bring the button back into view, also after a hide. m_active is
    // already updated here, so later hides follow the new state.
    SetVisible(true);
}

BackButton::BackButton(TouchOverlayHost* host, std::function<void()> callback)
    : CallbackButton(host, std::move(callback), "back.png", 0.0f) {}

void BackButton::Touched() {
    CallbackButton::Touched();
    if (m_widget)
        m_widget->setHighlighted(false);
}
