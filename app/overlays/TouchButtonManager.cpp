/*
 * Builds a session's on-screen buttons from its layout text, owns them, and handles their placing,
 * showing and hit tests as a group. NewFromJSON picks a template and adds the fire buttons; START,
 * keyboard and back are added by separate calls, and they all pass through Add(TouchButton*),
 * which places a button, hands its widget to the host's touch layer and stores it in m_buttons.
 * That list owns the buttons, while m_startButtons and m_keyboardButton point into it. Clear
 * undoes all of this and runs from the destructor, so the host has to outlive the manager.
 */
#include "app/overlays/TouchButtonManager.h"

#include "app/overlays/TouchOverlayHost.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/base/StringUtils.h"
#include "kite/ui/Button.h"
#include "log/QVLog.h"
#include "osa/QVPlatform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Without a mouse or touch screen no fire, START or back button is made; the keyboard button does
// not ask.
bool HasPointer() { return QVPlatform::HasMouse() || QVPlatform::HasTouch(); }

// The parser's reason without the text it quotes (a syntax error's
// "; last read: '...'", an overflow's "parsing '1e999'"): the layout is the
// session request's value.
std::string ReasonWithoutText(const std::string& error) {
    // find gives npos, the largest size_t, when a marker is missing, so the comparison also works
    // with one marker or none, and substr then keeps the whole text. "number overflow parsing
    // '1e999'" is cut to "number overflow parsing".
    size_t cut = error.find("; last read:");
    const size_t number = error.find(" parsing '");
    if (number < cut)
        cut = number + std::strlen(" parsing");
    return error.substr(0, cut);
}

} // namespace

// m_self holds a pointer to this manager for queued tasks to watch through weak references; it
// goes away with the manager, and the references then expire.
TouchButtonManager::TouchButtonManager(TouchOverlayHost* host, TOUCH_BUTTON_LAYOUT_TEMPLATE layoutTemplate,
                                       GameStyle style)
    : m_host(host), m_layoutTemplate(layoutTemplate), m_style(style),
      m_self(std::make_shared<TouchButtonManager*>(this)) {}

TouchButtonManager::~TouchButtonManager() { Clear(); }

// Returns a manager on every path, owned by the caller, even for a layout that cannot be used:
// START, keyboard and back buttons do not depend on the template.
TouchButtonManager* TouchButtonManager::NewFromJSON(const std::wstring& layout, TouchOverlayHost* host,
                                                    GameStyle style) {
    if (layout.empty()) {
        QVLogLine(INFO, "No touch button layout - so no touch buttons.");
        return new TouchButtonManager(host, TOUCH_BUTTON_LAYOUT_EMPTY, style);
    }
    // As UTF-8 (wchar_t holds UTF-32 here): the locale's narrowing would
    // turn a whole layout with one accented label into nothing.
    std::string text;
    TouchButtonLayoutText parsed;
    if (kite2d::StringUtils::UTF32ToUTF8(std::u32string(layout.begin(), layout.end()), text)) {
        parsed = ParseTouchButtonLayout(text);
    } else {
        parsed.status = TouchButtonLayoutText::NOT_JSON;
        parsed.error = "not Unicode text";
    }
    if (parsed.status != TouchButtonLayoutText::PARSED) {
        QVLogLine(WARNING, "Could not create touch button manager: JSON did not parse: Error: '%s' : (%zu characters)",
                  ReasonWithoutText(parsed.error).c_str(), layout.size());
        return new TouchButtonManager(host, TOUCH_BUTTON_LAYOUT_UNUSABLE, style);
    }
    // Without a pointer the template stays unusable and the buttons are not read at all, which
    // spares the log an error for each of them.
    TOUCH_BUTTON_LAYOUT_TEMPLATE layoutTemplate = TOUCH_BUTTON_LAYOUT_UNUSABLE;
    if (HasPointer()) {
        bool known = false;
        layoutTemplate = TouchButtonTemplateForLayout(parsed.layoutName, &known);
        // The loop below still runs after an unknown name; with no template, Add logs an error for
        // each button and makes none.
        if (!known)
            QVLogLine(ERROR, "Unrecognised button layout '%s'", parsed.layoutName.c_str());
    }
    TouchButtonManager* manager = new TouchButtonManager(host, layoutTemplate, style);
    if (!HasPointer())
        return manager;
    for (const TouchButtonLayoutButton& b : parsed.buttons) {
        // An unknown icon class is logged but does not cost the button, which is added as
        // TOUCH_BUTTON_NONE.
        TOUCH_BUTTON_TYPE type = TOUCH_BUTTON_NONE;
        if (!b.css.empty() && !TouchButtonTypeForIcon(b.css, &type))
            QVLogLine(ERROR, "Unrecognised icon type: '%s'", b.css.c_str());
        if (!b.refusedMapButton.empty())
            QVLogLine(WARNING, "Touch button '%s': mapbutton %s is not a fire button 1 to %d - template's kept",
                      b.name.c_str(), b.refusedMapButton.c_str(), kMaxFireIndex);
        // A refused mapbutton arrives as 0. With the diamond, "fire1Button" and mapbutton 3 give a
        // red button in fire1's place that presses fire input 3.
        manager->Add(b.name, type, b.label, b.mapButton);
    }
    return manager;
}

void TouchButtonManager::AddStartButton(int sizeReference) {
    if (!HasPointer())
        return;
    StartButton* button = new StartButton(m_host);
    // Set before Add, which places the button and thereby fixes its scale; a size reference set
    // later would have no effect once that scale exists.
    button->SetSizeReference(sizeReference);
    Add(button);
    m_startButtons.push_back(button);
}

void TouchButtonManager::AddKeyboardButton(std::function<void()> callback, int topOffset, int sizeReference) {
    // Column 2 leaves column 1 to START; with another style the keyboard button takes column 1
    // itself.
    KeyboardButton* button = new KeyboardButton(m_host, std::move(callback), m_style == GAME_STYLE_NONE ? 2.0f : 1.0f);
    button->SetTopOffset(topOffset);
    button->SetSizeReference(sizeReference);
    // Kept apart from the list because SetHardKeyboardButtonImage needs the derived type. Clear
    // has to reset it.
    m_keyboardButton = button;
    Add(button);
}

void TouchButtonManager::AddBackButton(std::function<void()> callback, int topOffset, int sizeReference) {
    if (!HasPointer())
        return;
    BackButton* button = new BackButton(m_host, std::move(callback));
    button->SetTopOffset(topOffset);
    button->SetSizeReference(sizeReference);
    Add(button);
}

// Takes ownership of `button`. One without a widget is stored as well, though nothing of it is
// shown.
void TouchButtonManager::Add(TouchButton* button) {
    if (!button)
        return;
    // Placed before it joins the scene, so it does not appear at a default position first. If the
    // screen has no size yet, the scale waits for a later Recalculate.
    button->RecalculatePosition(GetNativeUISize());
    if (m_host && button->GetWidget())
        m_host->AddChildLayer(button->GetWidget(), SCREEN_LAYER_TOUCH, "");
    m_buttons.push_back(button);
}

// The label parameter has no name because the text is not drawn; FireButton passes an empty title.
void TouchButtonManager::Add(const std::string& name, TOUCH_BUTTON_TYPE type, const std::string&, int mapButton) {
    const TouchButtonTemplate* t = FindTouchButtonTemplate(m_layoutTemplate);
    if (!t) {
        QVLogLine(ERROR, "Don't have a layout for layout template %d", m_layoutTemplate);
        return;
    }
    const TouchButtonTemplateEntry* entry = nullptr;
    // The entry is found by its exact name, so the order of the table does not matter, and the
    // search stops at the first match.
    for (size_t i = 0; i < t->count && !entry; ++i)
        if (name == t->entries[i].name)
            entry = &t->entries[i];
    if (!entry) {
        QVLogLine(ERROR, "Layout %d doesn't have a position for button '%s'", m_layoutTemplate, name.c_str());
        return;
    }
    std::unique_ptr<ButtonPositionCalculator> calculator;
    switch (t->placement) {
    case TouchButtonPlacement::FIXED_POINT_OFFSET:
        // The fixed point (1, 0) is the bottom-right corner: an entry at x = -3, y = 1 lies three
        // button sizes to its left and one above it.
        calculator = std::make_unique<FixedPointOffsetPositionCalculator>(entry->fireIndex, entry->x, entry->y,
                                                                          entry->colour, kite2d::Vec2(1.0f, 0.0f));
        break;
    case TouchButtonPlacement::DIAMOND:
        calculator =
            std::make_unique<DiamondFormationPositionCalculator>(entry->fireIndex, entry->x, entry->y, entry->colour);
        break;
    case TouchButtonPlacement::SCREEN_FRACTION:
        calculator = std::make_unique<ButtonPositionCalculator>(entry->fireIndex, entry->x, entry->y, entry->colour);
        break;
    }
    // FireButton clones the calculator, so the local one may go at the end of this call.
    FireButton* button = new FireButton(m_host, *calculator, type);
    // The layout text is outside input: only a fire button the session has.
    if (mapButton >= 1 && mapButton <= kMaxFireIndex)
        button->SetFireIndex(static_cast<uint32_t>(mapButton));
    else if (mapButton != 0)
        QVLogLine(WARNING, "Touch button '%s': mapbutton %d is not a fire button 1 to %d - template's kept",
                  name.c_str(), mapButton, kMaxFireIndex);
    Add(button);
}

void TouchButtonManager::Recalculate(const kite2d::Size& size) {
    for (TouchButton* b : m_buttons)
        b->RecalculatePosition(size);
}

void TouchButtonManager::SetVisible(bool visible, TouchButtonType type) {
    // A repeated call would restart the fades and, when showing, cancel presses that are still
    // held. Both values count: hiding the fire group and then the menu group are two different
    // calls.
    if (visible == m_lastVisible && type == m_lastType)
        return;
    for (TouchButton* b : m_buttons)
        if (b->IsHandledTouchType(type))
            b->SetVisible(visible);
    m_lastVisible = visible;
    m_lastType = type;
}

void TouchButtonManager::Update() {
    for (TouchButton* b : m_buttons)
        b->Update();
}

bool TouchButtonManager::PointIsWithinAnyButton(const kite2d::Vec2& point) const {
    return std::any_of(m_buttons.begin(), m_buttons.end(),
                       [&point](const TouchButton* b) { return b->PointIsWithinButton(point); });
}

bool TouchButtonManager::TakesPointerEvent(int id, bool mouse, const kite2d::Vec2& point, int type) {
    // The hit test runs for a press only; moves and releases go by the owner recorded at the
    // press, wherever the pointer is by then.
    return m_pressesOnButtons.Takes(id, mouse, type, [&] { return PointIsWithinAnyButton(point); });
}

uint32_t TouchButtonManager::GetLastTouchTime() const {
    // Stays 0 when there are no buttons or none has been touched.
    uint32_t latest = 0;
    for (const TouchButton* b : m_buttons)
        latest = std::max(latest, b->GetLastTouchTime());
    return latest;
}

void TouchButtonManager::QueueForKiteThread(std::function<void(TouchButtonManager&)> task) {
    if (!m_host)
        return;
    // The task holds a weak reference instead of `this`, so one that runs after the manager's end
    // does nothing. Locking it keeps the pointer cell alive, not the manager, which therefore has
    // to be deleted on the Kite thread.
    std::weak_ptr<TouchButtonManager*> self = m_self;
    m_host->PerformFunctionInKiteThread([self, task]() {
        if (std::shared_ptr<TouchButtonManager*> alive = self.lock())
            task(**alive);
    });
}

void TouchButtonManager::CancelAll() {
    // Reaches buttons that are not pressed too: a fire button sends a release regardless, START
    // clears its flag, and the callback buttons do nothing.
    QueueForKiteThread([](TouchButtonManager& manager) {
        for (TouchButton* b : manager.m_buttons)
            b->Cancelled();
    });
}

void TouchButtonManager::ResetStartButton() {
    QueueForKiteThread([](TouchButtonManager&) {});
}

void TouchButtonManager::SetHardKeyboardButtonImage(bool active) {
    // Null until AddKeyboardButton has run, and again after Clear.
    if (m_keyboardButton)
        m_keyboardButton->SetActiveImage(active);
}

void TouchButtonManager::Clear() {
    for (TouchButton* b : m_buttons) {
        // Taken off the layer before the delete, while the button can still name its widget; its
        // destructor then drops the button's own reference.
        if (m_host && b->GetWidget())
            m_host->RemoveChildLayer(b->GetWidget(), true);
        delete b;
    }
    m_buttons.clear();
    // These pointers now refer to deleted buttons, so they go together with the list.
    m_startButtons.clear();
    m_keyboardButton = nullptr;
    // Forgets presses that began on the old buttons; their later moves and releases are no longer
    // taken from the game.
    m_pressesOnButtons.Clear();
}
