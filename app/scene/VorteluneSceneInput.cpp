// The scene's host input: keys into the global key state, touches and the
// mouse to the touch buttons, the virtual joystick, the virtual keyboard or
// the game, engine controller events to the Kite back end, and who holds the
// gamepads. Every handler runs on the kite thread, called by the engine's
// event dispatcher.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualJoystick.h"

#include "client/controller/KiteController.h"
#include "client/input/KeyState.h"
#include "client/native/NativeVN.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerMouse.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/EventMouse.h"
#include "kite/base/Touch.h"
#include "kite/platform/Controller.h"
#include "kite/platform/Device.h"
#include "kite/platform/EventListenerController.h"
#include "kite/platform/GLView.h"

#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/OSAClock.h"
#include "osa/QVPlatform.h"

#include <array>
#include <cmath>

namespace {

// Routes the engine's input events to whoever should have them and notes which kind of input was
// used last, and when. The init methods register listeners whose lambdas call the handlers here.
// Touch and mouse handlers meet in onTouch with a type of 1 for a press, 0 for a move and -1 for a
// release; it asks the debug tools, the touch buttons and the virtual joystick in that order, and
// what none of them takes goes to the game through nativeSession. Key handlers translate codes
// through one table, while controller handlers pass their events on to kiteController.
constexpr int kEngineKeyCodes = 256;

// Builds the table indexed by engine key code. QVK_NONE marks a known key without a meaning here,
// -1 one that convertKeypress reports as unrecognised.
std::array<eQVKeyCode, kEngineKeyCodes> BuildKeyTable() {
    using Key = kite2d::EventKeyboard::KeyCode;
    std::array<eQVKeyCode, kEngineKeyCodes> table;
    // Codes outside the table are marked with -1 (logged when used).
    table.fill(static_cast<eQVKeyCode>(-1));
    // The code is used as the index unchecked, so a key added below must have an engine code under
    // 256.
    auto set = [&table](Key engine, eQVKeyCode key) { table[static_cast<size_t>(engine)] = key; };
    // The letters, the digits and the function keys are runs of codes on
    // both sides; the keypad digits reach the engine as the digits.
    auto setRun = [&table](Key first, eQVKeyCode key, int count) {
        for (int i = 0; i < count; ++i)
            table[static_cast<size_t>(first) + static_cast<size_t>(i)] = static_cast<eQVKeyCode>(key + i);
    };
    // Both cases of a letter give the same key: KEY_A + 2 and KEY_CAPITAL_A + 2 both become QVK_A
    // + 2. Shift reaches the key state as a key of its own.
    setRun(Key::KEY_A, QVK_A, 26);
    setRun(Key::KEY_CAPITAL_A, QVK_A, 26);
    setRun(Key::KEY_0, QVK_0, 10);
    setRun(Key::KEY_F1, QVK_F1, 12);
    set(Key::KEY_NONE, QVK_NONE);
    set(Key::KEY_HYPER, QVK_NONE); // the left and right system keys
    set(Key::KEY_ESCAPE, QVK_ESCAPE);
    set(Key::KEY_PAUSE, QVK_PAUSE);
    set(Key::KEY_SCROLL_LOCK, QVK_SCROLLLOCK);
    set(Key::KEY_BACKSPACE, QVK_BACKSPACE);
    set(Key::KEY_TAB, QVK_TAB);
    set(Key::KEY_CAPS_LOCK, QVK_CAPSLOCK);
    set(Key::KEY_LEFT_SHIFT, QVK_LSHIFT);
    set(Key::KEY_RIGHT_SHIFT, QVK_RSHIFT);
    set(Key::KEY_LEFT_CTRL, QVK_LCONTROL);
    set(Key::KEY_RIGHT_CTRL, QVK_RCONTROL);
    set(Key::KEY_LEFT_ALT, QVK_LEFTALT);
    set(Key::KEY_RIGHT_ALT, QVK_RIGHTALT);
    set(Key::KEY_MENU, QVK_RIGHTALT);
    set(Key::KEY_INSERT, QVK_INSERT);
    set(Key::KEY_HOME, QVK_HOME);
    set(Key::KEY_PG_UP, QVK_PAGEUP);
    set(Key::KEY_DELETE, QVK_DELETE);
    set(Key::KEY_END, QVK_END);
    set(Key::KEY_PG_DOWN, QVK_PAGEDOWN);
    set(Key::KEY_LEFT_ARROW, QVK_LEFT);
    set(Key::KEY_RIGHT_ARROW, QVK_RIGHT);
    set(Key::KEY_UP_ARROW, QVK_UP);
    set(Key::KEY_DOWN_ARROW, QVK_DOWN);
    set(Key::KEY_NUM_LOCK, QVK_NUMLOCK);
    set(Key::KEY_KP_PLUS, QVK_PLUS);
    set(Key::KEY_KP_MINUS, QVK_MINUS);
    set(Key::KEY_KP_MULTIPLY, QVK_NUMPADMUL);
    set(Key::KEY_KP_DIVIDE, QVK_NUMPADDIV);
    // The keypad's navigation codes, in the order of the digits they carry.
    const Key keypad[10] = {Key::KEY_KP_INSERT, Key::KEY_KP_END,  Key::KEY_KP_DOWN,  Key::KEY_KP_PG_DOWN,
                            Key::KEY_KP_LEFT,   Key::KEY_KP_FIVE, Key::KEY_KP_RIGHT, Key::KEY_KP_HOME,
                            Key::KEY_KP_UP,     Key::KEY_KP_PG_UP};
    // The place in the array is the digit: KEY_KP_HOME stands at index 7 and becomes QVK_NUMPAD0 +
    // 7. Reordering the array would change the digits.
    for (int i = 0; i < 10; ++i)
        set(keypad[i], static_cast<eQVKeyCode>(QVK_NUMPAD0 + i));
    set(Key::KEY_SPACE, QVK_SPACE);
    set(Key::KEY_QUOTE, QVK_QUOTE);
    set(Key::KEY_APOSTROPHE, QVK_BACKQUOTE);
    set(Key::KEY_TILDE, QVK_BACKQUOTE);
    set(Key::KEY_COMMA, QVK_COMMA);
    set(Key::KEY_MINUS, QVK_MINUS);
    set(Key::KEY_PERIOD, QVK_PERIOD);
    set(Key::KEY_SLASH, QVK_SLASH);
    set(Key::KEY_SEMICOLON, QVK_SEMICOLON);
    set(Key::KEY_EQUAL, QVK_EQUALS);
    set(Key::KEY_LEFT_BRACKET, QVK_LBRACKET);
    set(Key::KEY_BACK_SLASH, QVK_BACKSLASH);
    set(Key::KEY_RIGHT_BRACKET, QVK_RBRACKET);
    set(Key::KEY_ENTER, QVK_ENTER);
    return table;
}

// One bit for each button, as PointerEvent gets them. Other buttons give 0, and their events still
// travel on.
int MouseButtons(int engineButton) {
    switch (engineButton) {
    case kite2d::EventMouse::BUTTON_LEFT: return 1;
    case kite2d::EventMouse::BUTTON_RIGHT: return 2;
    case kite2d::EventMouse::BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

bool UsableSize(const kite2d::Size& size) {
    // Also false for NaN.
    return size.width > 0.0f && size.height > 0.0f && std::isfinite(size.width) && std::isfinite(size.height);
}

} // namespace

// The table is built once, at the first call. A code out of range and one marked -1 both log a
// warning and return QVK_NONE, so callers never see -1.
eQVKeyCode convertKeypress(int engineKeyCode) {
    static const std::array<eQVKeyCode, kEngineKeyCodes> table = BuildKeyTable();
    // The range test must come first, as it guards the index.
    if (engineKeyCode < 0 || engineKeyCode >= kEngineKeyCodes || table[static_cast<size_t>(engineKeyCode)] < 0) {
        QVLogLine(WARNING, "Keyboard: Unrecognised keypress '%d'", engineKeyCode);
        return QVK_NONE;
    }
    return table[static_cast<size_t>(engineKeyCode)];
}

// A clock set in inputClock replaces the system timer for the input times kept here.
uint32_t VorteluneScene::InputNowMs() const {
    return inputClock != nullptr ? inputClock->GetTimeMS() : OSA_ReadAccurateMillisecondTimer();
}

// ---- keys

void VorteluneScene::initKeyListener() {
    // A dispatcher that is already set is kept, so one put in beforehand receives the listeners.
    if (eventDispatcher == nullptr)
        eventDispatcher = kite2d::Director::getInstance()->getEventDispatcher();
    auto* listener = kite2d::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](kite2d::EventKeyboard::KeyCode code, kite2d::Event* event) {
        onKeyPressed(code, event);
    };
    listener->onKeyReleased = [this](kite2d::EventKeyboard::KeyCode code, kite2d::Event* event) {
        onKeyReleased(code, event);
    };
    // Registered against this node, whose pointer the lambdas capture.
    eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    QVLogLine(IMPORTANT, "Keyboard input setup");
}

void VorteluneScene::onKeyPressed(kite2d::EventKeyboard::KeyCode code, kite2d::Event*) {
    const int number = static_cast<int>(code);
    QVLogLine(LOG_CONTROLLER_TRACE, "Keyboard: Press %d", number);
    setLastInput(INPUT_FORM_KEYBOARD);
    // An unrecognised key still arrives here as QVK_NONE, after it has counted as keyboard input.
    notifyKeyPressed(convertKeypress(number));
}

// The back action belongs to the release of Escape, not its press. backKeyAction, when set,
// replaces backPressed.
void VorteluneScene::onKeyReleased(kite2d::EventKeyboard::KeyCode code, kite2d::Event* event) {
    const int number = static_cast<int>(code);
    QVLogLine(LOG_CONTROLLER_TRACE, "Keyboard: Release %d", number);
    setLastInput(INPUT_FORM_KEYBOARD);
    if (code == kite2d::EventKeyboard::KeyCode::KEY_ESCAPE) {
        QVLogLine(IMPORTANT, "Back key released");
        // Before the release reaches the key state, so the back action sees
        // the key still held.
        if (backKeyAction)
            backKeyAction();
        else
            backPressed();
        // Keeps the event from further listeners; the key state below still gets it.
        if (event != nullptr)
            event->stopPropagation();
    }
    // Reached for Escape as well. Without it the key state would keep Escape held after the press
    // that onKeyPressed reported.
    notifyKeyReleased(convertKeypress(number));
}

// ---- touches and the mouse

void VorteluneScene::initTouch() {
    if (eventDispatcher == nullptr)
        eventDispatcher = kite2d::Director::getInstance()->getEventDispatcher();
    // Called from both branches below; the check makes the second call do nothing, so touches are
    // not delivered twice.
    auto makeTouchListener = [this] {
        if (touchListener != nullptr)
            return;
        auto* listener = kite2d::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](kite2d::Touch* touch, kite2d::Event* event) {
            return onTouchBegan(touch, event);
        };
        listener->onTouchMoved = [this](kite2d::Touch* touch, kite2d::Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](kite2d::Touch* touch, kite2d::Event* event) { onTouchEnded(touch, event); };
        eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        // The member outlives this call, so it holds a reference of its own.
        listener->retain();
        touchListener = listener;
    };
    // The null checks here and below let initTouch run again without registering a second listener
    // or making a second joystick. A device with only a mouse gets the touch listener and the
    // joystick too.
    if (QVPlatform::HasMouse() && mouseListener == nullptr) {
        auto* listener = kite2d::EventListenerMouse::create();
        listener->onMouseDown = [this](kite2d::EventMouse* event) { onMouseDown(event); };
        listener->onMouseMove = [this](kite2d::EventMouse* event) { onMouseMove(event); };
        listener->onMouseUp = [this](kite2d::EventMouse* event) { onMouseUp(event); };
        eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        listener->retain();
        mouseListener = listener;
        makeTouchListener();
    }
    if (QVPlatform::HasTouch() || QVPlatform::HasMouse()) {
        makeTouchListener();
        if (virtualJoystick == nullptr)
            virtualJoystick = new VirtualJoystick(overlayHost);
    }
    QVLogLine(IMPORTANT, "Touch configured");
}

bool VorteluneScene::onTouchBegan(kite2d::Touch* touch, kite2d::Event* event) {
    // A null touch is logged as id 0; onTouch sorts out null itself.
    QVLogLine(LOG_CONTROLLER_TRACE, "Touch 0x%08x started",
              touch != nullptr ? static_cast<unsigned>(touch->getId()) : 0u);
    return onTouch(touch, event, 1);
}

bool VorteluneScene::onTouchMoved(kite2d::Touch* touch, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Touch 0x%08x moved",
              touch != nullptr ? static_cast<unsigned>(touch->getId()) : 0u);
    return onTouch(touch, event, 0);
}

bool VorteluneScene::onTouchEnded(kite2d::Touch* touch, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Touch 0x%08x ended",
              touch != nullptr ? static_cast<unsigned>(touch->getId()) : 0u);
    return onTouch(touch, event, -1);
}

// While the pointer is captured, the middle button switches pointerEnabled and goes no further.
// With it off, onTouch keeps pointer events from the game; the next middle press turns it on
// again.
bool VorteluneScene::onMouseDown(kite2d::EventMouse* event) {
    if (pointerCaptured && event != nullptr && event->getMouseButton() == kite2d::EventMouse::BUTTON_MIDDLE) {
        pointerEnabled = !pointerEnabled;
        // Its release is kept from the game too.
        middleToggleHeld = true;
        return true;
    }
    QVLogLine(LOG_CONTROLLER_TRACE, "Mouse down");
    return onTouch(nullptr, event, 1);
}

bool VorteluneScene::onMouseMove(kite2d::EventMouse* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Mouse moved");
    return onTouch(nullptr, event, 0);
}

bool VorteluneScene::onMouseUp(kite2d::EventMouse* event) {
    // Tests the flag and not pointerCaptured, because the capture may end while the button is
    // down. The release then still has to be swallowed, or the game would see one without its
    // press.
    if (middleToggleHeld && event != nullptr && event->getMouseButton() == kite2d::EventMouse::BUTTON_MIDDLE) {
        middleToggleHeld = false;
        return true;
    }
    QVLogLine(LOG_CONTROLLER_TRACE, "Mouse up");
    return onTouch(nullptr, event, -1);
}

// True means the event was taken. False covers events dropped for want of a view size, a session
// or a valid position, and those that belong to a touch button.
bool VorteluneScene::onTouch(kite2d::Touch* touch, kite2d::Event* event, int type) {
    // Comes before the checks, so the profiler also gets events that are dropped later, null touch
    // included.
    profiler.OnTouch(touch, event, type);

    const bool isMouse = event != nullptr && event->getType() == kite2d::Event::Type::MOUSE;
    const bool isTouch = event != nullptr && event->getType() == kite2d::Event::Type::TOUCH;
    // The mouse time is noted for every mouse event that gets here, but the last input form
    // changes only further down. A click on a debug tool therefore moves lastMouseTime and leaves
    // the form alone, while a touch sets its form at once.
    if (isMouse)
        lastMouseTime = InputNowMs();
    else if (isTouch)
        setLastInput(INPUT_FORM_TOUCH);

    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    // Without a view the size is zero, and the size check below ends the call before anything is
    // divided by it.
    const kite2d::Size frame = view != nullptr ? view->getFrameSize() : kite2d::Size::ZERO;

    kite2d::Vec2 position, viewPoint;
    int id = 0;
    // A touch acts as button 1, the value MouseButtons gives for the left button.
    uint32_t buttons = 1;
    if (touch != nullptr) {
        position = touch->getLocation();
        viewPoint = touch->getLocationInView();
        id = touch->getId();
    } else if (isMouse) {
        auto* mouse = static_cast<kite2d::EventMouse*>(event);
        position = mouse->getLocation();
        if (position.y >= frame.height)
            position.y -= frame.height;
        // Turns the mouse's downward y into the upward y of a touch: in a frame 720 high, 100
        // becomes 620. The view point then turns it back to 100.
        position.y = frame.height - position.y;
        // Window pixels from the top, as a touch's view point.
        viewPoint = kite2d::Vec2(position.x, frame.height - position.y);
        buttons = static_cast<uint32_t>(MouseButtons(mouse->getMouseButton()));
    } else {
        QVLogLine(WARNING, "VorteluneScene::onTouch() received null touch which wasn't from a mouse");
        return false;
    }

    // An iconified window has no size: nothing can be normalised to it.
    if (!UsableSize(frame))
        return false;
    // A click on a debug edit box or the profiler overlay is theirs, not
    // the game's.
    if (DebugToolsTakePointerEvent(id, isMouse, position.x, position.y, type))
        return true;

    // Held to the end, so the session cannot go between this check and PointerEvent. The debug
    // tools are asked earlier and work without a session.
    WORMCritSectScopeRead lock(nativeLock);
    if (nativeSession == nullptr)
        return false;

    // A press that began on a touch button belongs to the button to its
    // release, moves included.
    if (touchButtons != nullptr && touchButtons->TakesPointerEvent(id, isMouse, position, type))
        return false;

    // Passes fractions of the frame with y upwards: view point (640, 180) in a 1280 x 720 frame
    // gives 0.5 and 0.75.
    UpdateVKeyboard(viewPoint.x / frame.width, (frame.height - viewPoint.y) / frame.height, 0, type);

    // Once the session has a virtual joystick, it takes the remaining pointer events and the game
    // gets none of them as pointer input. An active virtual keyboard suspends this.
    if (!virtualKeyboardActive && nativeSession->GetVirtualJoystickCount() > 0 && virtualJoystick != nullptr) {
        virtualJoystick->OnTouch(id, frame, position, type);
        return true;
    }

    if (isMouse) {
        setLastInput(INPUT_FORM_MOUSE);
    } else if (isTouch) {
        setLastInput(INPUT_FORM_TOUCH);
    } else {
        // Reached by a touch that came with no event, or with one that is neither of touch nor of
        // mouse type.
        QVLogLine(WARNING, "Unrecognised touch type : %d", type);
        return false;
    }

    if (type != 1 && type != 0 && type != -1) {
        QVLogLine(CRITICAL, "Unknown touch type in non-virtual joystick touch");
        return true;
    }

    // Fractions of the whole frame, used when there is no sprite. If one side of the sprite's rect
    // is zero, that axis alone keeps this value.
    float x = position.x / frame.width;
    float y = 1.0f - position.y / frame.height;
    if (gameSprite != nullptr) {
        // Into the picture's own space: the sprite's scale is taken out, so
        // 0..1 spans the visible picture whatever its size on screen.
        const kite2d::Vec2 local = gameSprite->convertToNodeSpace(position) - gameSprite->getOffsetPosition();
        // With a rect of 640 x 480, local (160, 360) gives x 0.25 and y 1 - 0.75 = 0.25, counted
        // from the top. The result is not clamped: a point on the bars beside the picture lies
        // below 0 or above 1.
        const kite2d::Rect& rect = gameSprite->getTextureRect();
        if (rect.size.width > 0.0f)
            x = local.x / rect.size.width;
        if (rect.size.height > 0.0f)
            y = 1.0f - local.y / rect.size.height;
    }
    // NaN or infinity from the conversion must not reach the session.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;

    // A captured pointer that is switched off sends nothing, yet the event still counts as taken.
    if (!(pointerCaptured && !pointerEnabled)) {
        // The mouse keeps id 0 and so sends 0x81. A touch with id 0 sends 0x80, one with id 1
        // sends 0x00.
        const int flags = (isMouse ? 0x01 : 0x00) | (id == 0 ? 0x80 : 0x00);
        nativeSession->PointerEvent(id, flags, x, y, buttons, type);
    }
    return true;
}

// ---- engine controllers

void VorteluneScene::initController() {
    if (kiteController == nullptr) {
        QVLogLine(IMPORTANT, "Kite controller not being used");
        return;
    }
    // The task may run after the scene has gone, so it checks the token before it touches a
    // member.
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive] {
        if (!isStillTheScene(alive))
            return;
        if (eventDispatcher == nullptr)
            eventDispatcher = kite2d::Director::getInstance()->getEventDispatcher();
        // A repeated call keeps the one registered listener and only sets its callbacks again.
        if (controllerListener == nullptr) {
            controllerListener = kite2d::EventListenerController::create();
            eventDispatcher->addEventListenerWithSceneGraphPriority(controllerListener, this);
            controllerListener->retain();
        }
        controllerListener->onButtonPressed = [this](kite2d::Controller* c, int button, kite2d::Event* e) {
            onControllerButtonPressed(c, button, e);
        };
        controllerListener->onButtonReleased = [this](kite2d::Controller* c, int button, kite2d::Event* e) {
            onControllerButtonReleased(c, button, e);
        };
        controllerListener->onAxis = [this](kite2d::Controller* c, int axis, kite2d::Event* e) {
            onControllerAxis(c, axis, e);
        };
        // Started last, when the callbacks are in place to receive what discovery brings.
        kite2d::Controller::startDiscoveryController();
        QVLogLine(IMPORTANT, "Controller configured");
    });
}

namespace {
unsigned ControllerTag(const kite2d::Controller* controller) {
    // Only tells controllers apart in the log. On a 64-bit system the cast keeps the low 32 bits,
    // so 0x7f0012345678 shows as 0x12345678.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(controller));
}
} // namespace

void VorteluneScene::onControllerButtonPressed(kite2d::Controller* controller, int button, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (0x%08x): Button Pressed : %d", ControllerTag(controller), button);
    // Noted even when there is no kiteController to pass the button to.
    setLastInput(INPUT_FORM_GAMEPAD);
    if (kiteController != nullptr)
        kiteController->onControllerButtonPressed(controller, button, event);
}

void VorteluneScene::onControllerButtonReleased(kite2d::Controller* controller, int button, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (0x%08x): Button Released : %d", ControllerTag(controller), button);
    setLastInput(INPUT_FORM_GAMEPAD);
    if (kiteController != nullptr)
        kiteController->onControllerButtonReleased(controller, button, event);
}

void VorteluneScene::onControllerAxis(kite2d::Controller* controller, int axis, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (0x%08x): Controller Axis : %d", ControllerTag(controller), axis);
    setLastInput(INPUT_FORM_GAMEPAD);
    if (kiteController != nullptr)
        kiteController->onControllerAxis(controller, axis, event);
}

void VorteluneScene::onControllerConnected(kite2d::Controller* controller, kite2d::Event* event) {
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (0x%08x): Connected", ControllerTag(controller));
    setLastInput(INPUT_FORM_GAMEPAD);
    if (kiteController != nullptr)
        kiteController->onControllerConnected(controller, event);
}

void VorteluneScene::onControllerDisconnected(kite2d::Controller* controller, kite2d::Event* event) {
    // Unlike the other controller handlers this leaves the last input form alone: losing a gamepad
    // is not using one.
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (0x%08x): disconnected", ControllerTag(controller));
    if (kiteController != nullptr)
        kiteController->onControllerDisconnected(controller, event);
}

void VorteluneScene::initFocusListener() {}

// ---- input forms and the gamepads

void VorteluneScene::setLastInput(INPUT_FORM form) {
    lastInputForm = form;
    // The first event of a form creates its map entry, and HasInputForm tests for just that.
    // Entries are overwritten with the latest time.
    inputFormTimes[form] = InputNowMs();
}

// Asks for the entry and not its time, so a form first used at time 0 counts too.
bool VorteluneScene::HasInputForm(INPUT_FORM form) const { return inputFormTimes.count(form) != 0; }

uint32_t VorteluneScene::GetLastTouchTime() const {
    uint32_t latest = touchButtons != nullptr ? touchButtons->GetLastTouchTime() : 0;
    // find adds no entry where operator[] would, and an added one would make HasInputForm report a
    // touch that never happened. A result of 0 means that no touch has been noted.
    const auto touch = inputFormTimes.find(INPUT_FORM_TOUCH);
    if (touch != inputFormTimes.end() && touch->second > latest)
        latest = touch->second;
    return latest;
}

// Takes the latest of three times. lastMouseTime includes mouse events that never reached the
// game; the time kept for the mouse form comes from a later clock reading in the same event, so it
// can be slightly newer.
uint32_t VorteluneScene::GetLastTouchOrMouseTime() {
    uint32_t latest = std::max(lastMouseTime, GetLastTouchTime());
    const auto mouse = inputFormTimes.find(INPUT_FORM_MOUSE);
    if (mouse != inputFormTimes.end() && mouse->second > latest)
        latest = mouse->second;
    return latest;
}

// The screen stays on for as long as the native side owns the gamepads. Grabs are not counted: a
// second one only logs a warning, and a single ReleaseGamepad gives the gamepads back.
void VorteluneScene::GrabGamepad() {
    if (gamepadOwner == GAMEPAD_OWNER_NATIVE) {
        QVLogLine(WARNING, "Attempt to grab gamepad: native already has gamepad.");
        return;
    }
    gamepadOwner = GAMEPAD_OWNER_NATIVE;
    kite2d::Device::setKeepScreenOn(true);
    // Both back ends leave the controller's reset empty: nothing to call.
}

void VorteluneScene::ReleaseGamepad() {
    // A release without a grab changes nothing, so the screen setting is touched only when the
    // owner really changes.
    if (gamepadOwner != GAMEPAD_OWNER_NATIVE) {
        QVLogLine(WARNING, "Attempt to release gamepad from native, which doesn't own it.");
        return;
    }
    gamepadOwner = GAMEPAD_OWNER_FRONT_END;
    kite2d::Device::setKeepScreenOn(false);
}

// Sets the focus alone; neither this nor GamepadToGameMode changes gamepadOwner or the screen
// setting.
void VorteluneScene::GamepadToUIMode() { focusMode = FOCUS_MODE_UI; }

void VorteluneScene::GamepadToGameMode() { focusMode = FOCUS_MODE_GAME; }
