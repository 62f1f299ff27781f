#pragma once
// TouchButtonManager: the on-screen buttons of one game session. Built at
// session set-up from the layout JSON of the session request (NewFromJSON),
// which names a layout template and the fire buttons; the scene then adds
// the menu buttons (START, keyboard, back), shows and hides groups as play
// starts and stops, asks whether a pointer lies on a button and re-places
// everything when the window size changes. Failures are logged and leave
// fewer buttons.
//
// Kite thread, except CancelAll and ResetStartButton, which any thread may
// call: they only queue a task for the kite thread, and a task that runs
// after the manager was deleted does nothing.

#include "app/overlays/PointerPressOwner.h"
#include "app/overlays/TouchButton.h"
#include "app/overlays/TouchButtonLayout.h"
#include "client/input/InputTypes.h" // GameStyle
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TouchOverlayHost;

class TouchButtonManager {
public:
    // Never null; owned by the caller. An empty text gives no fire buttons
    // (template 7), a text that is not JSON none either (template 9).
    static TouchButtonManager* NewFromJSON(const std::wstring& layout, TouchOverlayHost* host, GameStyle style);

    TouchButtonManager(TouchOverlayHost* host, TOUCH_BUTTON_LAYOUT_TEMPLATE layoutTemplate, GameStyle style);
    // Clear.
    ~TouchButtonManager();
    TouchButtonManager(const TouchButtonManager&) = delete;
    TouchButtonManager& operator=(const TouchButtonManager&) = delete;

    // Menu buttons; sizeReference is the wanted height reference (the
    // scene's reference height), topOffset the pixels left free at the top.
    // START and back only where the platform has a mouse or touch.
    void AddStartButton(int sizeReference);
    void AddKeyboardButton(std::function<void()> callback, int topOffset, int sizeReference);
    void AddBackButton(std::function<void()> callback, int topOffset, int sizeReference);

    // Places the button for the native UI size, adds its widget to the
    // host's touch layer and takes ownership.
    void Add(TouchButton* button);
    // A fire button of the current template by name; a mapButton of 1..32
    // replaces the template's fire index. Logs and adds nothing when the
    // template has no place for the name.
    void Add(const std::string& name, TOUCH_BUTTON_TYPE type, const std::string& label, int mapButton);

    void Recalculate(const kite2d::Size& size);
    void Show(TouchButtonType type) { SetVisible(true, type); }
    void Hide(TouchButtonType type) { SetVisible(false, type); }
    // Nothing when both equal the last call's.
    void SetVisible(bool visible, TouchButtonType type);
    void Update();
    bool PointIsWithinAnyButton(const kite2d::Vec2& point) const;
    // For the scene's pointer path: true when the event belongs to a press
    // that began on a button (the began event itself included), so that
    // none of it, moves and release included, reaches the game. `id` is the
    // touch id (0 for the mouse), `mouse` whether the event is the mouse's:
    // a left click reaches the scene both as touch 0 and as the mouse, and
    // each keeps its own press; type 1 began, 0 moved, -1 ended.
    bool TakesPointerEvent(int id, bool mouse, const kite2d::Vec2& point, int type);
    // The latest last-touch time of any button; 0 with none.
    uint32_t GetLastTouchTime() const;
    // Any thread: queue Cancelled for every button / an empty task.
    void CancelAll();
    void ResetStartButton();
    void SetHardKeyboardButtonImage(bool active);
    // Removes and deletes every button.
    void Clear();

    TOUCH_BUTTON_LAYOUT_TEMPLATE GetLayoutTemplate() const { return m_layoutTemplate; }
    const std::vector<TouchButton*>& GetButtons() const { return m_buttons; }
    KeyboardButton* GetKeyboardButton() const { return m_keyboardButton; }

private:
    // Runs `task` on the kite thread unless the manager is gone by then.
    void QueueForKiteThread(std::function<void(TouchButtonManager&)> task);

    TouchOverlayHost* m_host;
    TOUCH_BUTTON_LAYOUT_TEMPLATE m_layoutTemplate;
    GameStyle m_style;
    bool m_lastVisible = true;
    TouchButtonType m_lastType = TOUCH_BUTTON_TYPE_ALL;
    std::vector<TouchButton*> m_buttons; // owned
    std::vector<TouchButton*> m_startButtons; // not owned
    KeyboardButton* m_keyboardButton = nullptr;
    PointerPressOwner m_pressesOnButtons; // presses begun on a button
    // Queued tasks hold a weak reference; the manager's deletion expires it
    // (both on the kite thread).
    std::shared_ptr<TouchButtonManager*> m_self;
};
