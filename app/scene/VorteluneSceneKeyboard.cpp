// The scene's side of the on-screen keyboard: opening and closing it,
// sliding it in and out, switching the session between game and typing
// input, and turning pointer presses and controller moves into key presses
// with caps lock and shift. The picture and the highlight navigation are
// VirtualKeyboardSprites'. Kite thread only.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualKeyboardSprites.h"
#include "app/scene/NativeUIMetrics.h"

#include "client/native/NativeVN.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"

#include "log/QVLog.h"

#include <algorithm>

namespace {
constexpr float kSlideStep = 0.05f; // of the whole slide, per frame: 20 frames each way
} // namespace

void VorteluneScene::AddAKeyboard(int trigger) {
    if (virtualKeyboard != nullptr)
        virtualKeyboard->lastInputBits = 0;
    if (virtualKeyboardActive)
        return;
    virtualKeyboardActive = true;
    WORMCritSectScopeRead lock(nativeLock);
    if (nativeSession != nullptr)
        nativeSession->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
    if (touchButtons != nullptr)
        touchButtons->SetHardKeyboardButtonImage(true);
    if (trigger == 1)
        return;
    if (touchButtons != nullptr)
        touchButtons->Hide(TOUCH_BUTTON_TYPE_FIRE);
    if (virtualKeyboard == nullptr)
        return;
    for (int key = 0; key < kVirtualKeyboardKeyCount; ++key) {
        const VirtualKeyboardKey* record = VirtualKeyboardSprites::GetKey(key);
        if (nativeSession != nullptr && record != nullptr &&
            nativeSession->GetEnabledVirtualKeyboardKey(static_cast<uint32_t>(record->code)))
            virtualKeyboard->EnableKey(key);
        else
            virtualKeyboard->DisableKey(key);
    }
    virtualKeyboard->EnsureValidHighlightedKey();
    if (kite2d::Sprite* base = virtualKeyboard->GetBase()) {
        AddChildLayer(base, SCREEN_LAYER_VIRTUAL_KEYBOARD, "KeyboardBackground");
        virtualKeyboard->Recalculate(GetNativeUISize());
    }
    virtualKeyboardDirty = true;
}

void VorteluneScene::KeyboardPressedCallback() {
    VorteluneScene* scene = getVorteluneScene();
    if (scene == nullptr)
        return;
    QVLogLine(IMPORTANT, "Keyboard touch button pressed");
    scene->KeyboardPressed(2);
}

void VorteluneScene::KeyboardPressed(int trigger) {
    if (virtualKeyboardActive && virtualKeyboard != nullptr &&
        virtualKeyboard->slideTarget >= VirtualKeyboardSprites::KEYBOARD_OFFSCREEN)
        HideVirtualKeyboard();
    else if (virtualKeyboardActive && virtualKeyboard == nullptr)
        HideVirtualKeyboard(); // typing input without a picture
    else
        ShowVirtualKeyboard(trigger);
}

void VorteluneScene::ShowVirtualKeyboard(int trigger) {
    if (virtualKeyboardActive) {
        QVLogLine(WARNING, "Virtual Keyboard: Request to show while it's already showing");
    } else {
        QVLogLine(IMPORTANT, "Virtual Keyboard: Request to show");
        AddAKeyboard(trigger);
    }
    if (virtualKeyboard != nullptr)
        virtualKeyboard->slideTarget = VirtualKeyboardSprites::KEYBOARD_ONSCREEN;
    WORMCritSectScopeRead lock(nativeLock);
    if (nativeSession != nullptr)
        nativeSession->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
    if (touchButtons != nullptr)
        touchButtons->SetHardKeyboardButtonImage(true);
}

void VorteluneScene::HideVirtualKeyboard() {
    if (virtualKeyboardActive)
        QVLogLine(IMPORTANT, "Virtual Keyboard: Request to hide");
    else
        QVLogLine(WARNING, "Virtual Keyboard: Request to hide while it's already hidden");
    if (virtualKeyboard != nullptr)
        virtualKeyboard->slideTarget = VirtualKeyboardSprites::KEYBOARD_OFFSCREEN;
    {
        WORMCritSectScopeRead lock(nativeLock);
        if (nativeSession != nullptr)
            nativeSession->SetInputMapperMode(INPUT_MAPPER_MODE_GAME);
        if (touchButtons != nullptr)
            touchButtons->SetHardKeyboardButtonImage(false);
    }
    // Typing input without a picture has nothing to slide out.
    if (virtualKeyboardActive && virtualKeyboard == nullptr)
        removeVKeyboard();
}

void VorteluneScene::UpdateVKeyboard() {
    if (!virtualKeyboardActive || virtualKeyboard == nullptr)
        return;
    VirtualKeyboardSprites& keyboard = *virtualKeyboard;

    if (keyboard.slideTarget <= 0.0f) {
        keyboard.slidePosition = std::max(0.0f, keyboard.slidePosition - kSlideStep);
        if (keyboard.slidePosition <= 0.0f) {
            removeVKeyboard();
            return;
        }
    } else if (keyboard.slideTarget >= 1.0f && keyboard.slidePosition < 1.0f) {
        keyboard.slidePosition = std::min(1.0f, keyboard.slidePosition + kSlideStep);
    }
    keyboard.slidePosition = std::min(1.0f, std::max(0.0f, keyboard.slidePosition));

    {
        WORMCritSectScopeRead lock(nativeLock);
        if (nativeSession == nullptr)
            return;
        keyboard.lastInputBits = keyboard.inputBits;
        keyboard.inputBits = nativeSession->GetVirtualKeyboardInputDirection();
        // The picture keeps to the space above the keyboard while it slides.
        const kite2d::Size ui = GetNativeUISize();
        keyboard.Recalculate(ui);
        RecalculateNativeGameView(ui, frameGeometry);
    }

    if (gamepadOwner == GAMEPAD_OWNER_NATIVE && keyboard.inputBits != keyboard.lastInputBits) {
        WORMCritSectScopeWrite lock(nativeLock);
        keyboard.CheckJoystickNavigation(nativeSession);
        const uint32_t press = VirtualKeyboardSprites::kPress;
        const bool pressed = (keyboard.inputBits & press) != 0 && (keyboard.lastInputBits & press) == 0;
        const bool released = (keyboard.inputBits & press) == 0 && (keyboard.lastInputBits & press) != 0;
        const int key = keyboard.GetHighlightedKey();
        if (pressed && key >= 0 && !keyboard.IsKeyDisabled(key))
            UpdateVKeyboardState(key);
        // Whatever is highlighted now: the key the press bit held goes up.
        if (released)
            UpdateVKeyboardState(-1);
        keyboard.ShowHighlightOutline();
    }

    if (virtualKeyboardDirty)
        UpdateVKeyboardSpriteState();
}

void VorteluneScene::UpdateVKeyboard(float x, float y, int /*spare*/, int type) {
    if (!virtualKeyboardActive || type == 0 || virtualKeyboard == nullptr)
        return;
    if (type == -1) {
        virtualKeyboardPointerDown = false;
        UpdateVKeyboardState(-1);
        return;
    }
    if (type != 1 || !(y < 0.5f))
        return;
    // Back to the scene's points, then through the base where it is now.
    kite2d::Director* director = kite2d::Director::getInstance();
    if (director == nullptr)
        return;
    const kite2d::Size win = director->getWinSize();
    const int key = virtualKeyboard->KeyIndexAt(kite2d::Vec2(x * win.width, y * win.height));
    if (key < 0)
        return;
    // A left click arrives as touch 0 and as the mouse: one press, or a
    // shift or caps lock would flip twice.
    if (virtualKeyboardPointerDown)
        return;
    virtualKeyboardPointerDown = true;
    UpdateVKeyboardState(key);
}

void VorteluneScene::removeVKeyboard() {
    if (!virtualKeyboardActive)
        return;
    WORMCritSectScopeRead lock(nativeLock);
    virtualKeyboardActive = false;
    // Without a session (a teardown that deleted it first) there is no key
    // to release, but the picture still goes.
    if (nativeSession != nullptr)
        nativeSession->SetInputMapperMode(INPUT_MAPPER_MODE_GAME);
    if (touchButtons != nullptr)
        touchButtons->SetHardKeyboardButtonImage(false);
    if (virtualKeyboard != nullptr) {
        UpdateVKeyboardState(-1);
        virtualKeyboard->slidePosition = VirtualKeyboardSprites::KEYBOARD_OFFSCREEN;
        virtualKeyboard->inputBits = virtualKeyboard->lastInputBits = 0;
        if (kite2d::Sprite* base = virtualKeyboard->GetBase())
            if (base->getParent() != nullptr)
                RemoveChildLayer(base, true);
    }
    // The picture takes the whole screen again.
    RecalculateNativeGameView(GetNativeUISize(), frameGeometry);
}

void VorteluneScene::UpdateVKeyboardState(int keyIndex) {
    if (virtualKeyboard == nullptr)
        return;
    VirtualKeyboardSprites& keyboard = *virtualKeyboard;
    VorteluneConnection::NativeVN* native = nativeSession;
    const bool sticky = native != nullptr ? native->IsVirtualKeyboardShiftSticky() : true;
    auto send = [native](int code, bool down) {
        if (native != nullptr)
            native->KeyEvent(static_cast<uint32_t>(code), 0, down);
    };
    // The held key goes up, the shift latch is used up, and the left shift
    // goes up only if this press sent it down (caps lock with a key its caps
    // flag exempts sends none).
    auto releaseHeld = [&] {
        send(keyboard.pressedKeyCode, false);
        keyboard.pressedKeyCode = -1;
        if (keyboard.capsLockOn || (keyboard.shiftLatched && sticky))
            keyboard.shiftLatched = false;
        if (virtualKeyboardShiftDown) {
            virtualKeyboardShiftDown = false;
            send(kVirtualKeyLeftShift, false);
        }
    };

    if (keyIndex == -1) {
        virtualKeyboardDirty = true;
        const int held = keyboard.pressedKeyCode;
        if (held == -1 || held == kVirtualKeyCapsLock)
            return;
        if (keyboard.shiftLatched && sticky && (held == kVirtualKeyLeftShift || held == kVirtualKeyRightShift))
            return;
        releaseHeld();
        return;
    }

    const VirtualKeyboardKey* record = VirtualKeyboardSprites::GetKey(keyIndex);
    if (record == nullptr || keyboard.IsKeyDisabled(keyIndex))
        return;
    virtualKeyboardDirty = true;
    const int code = record->code;
    if (code == kVirtualKeyCapsLock) {
        keyboard.capsLockOn = !keyboard.capsLockOn;
        keyboard.shiftLatched = false;
        return;
    }
    if ((code == kVirtualKeyLeftShift || code == kVirtualKeyRightShift) && sticky) {
        if (!keyboard.capsLockOn)
            keyboard.shiftLatched = !keyboard.shiftLatched;
        return;
    }
    // The pointer and a controller can press together: the held key (and
    // its shift) goes up first, so no key stays down at the game.
    if (keyboard.pressedKeyCode != -1 && keyboard.pressedKeyCode != kVirtualKeyCapsLock)
        releaseHeld();
    if (keyboard.shiftLatched || (keyboard.capsLockOn && record->capsFlag == 0)) {
        send(kVirtualKeyLeftShift, true);
        virtualKeyboardShiftDown = true;
    }
    send(code, true);
    keyboard.pressedKeyCode = code;
}

void VorteluneScene::UpdateVKeyboardSpriteState() {
    if (!virtualKeyboardActive || virtualKeyboard == nullptr)
        return;
    virtualKeyboard->UpdateKeyPictures();
    virtualKeyboardDirty = false;
}
