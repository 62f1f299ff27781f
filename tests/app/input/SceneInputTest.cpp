// The scene's input handling on the real scene: host keys reach the game
// by the input map, Escape's release runs the back action first; pointer
// positions on a letter-boxed picture reach the game as the picture's own
// coordinates; a press begun on a touch button, the middle click that
// toggles a captured pointer and a window of no size keep their events
// from the game; who holds the gamepads; the input forms' times.
#include "InputSceneTestSupport.h"

#include "app/overlays/TouchButtonManager.h"
#include "client/input/KeyState.h"
#include "kite/2d/Sprite.h"
#include "kite/platform/GLView.h"
#include "kite/ui/Button.h"
#include "osa/WORMCritSect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace inputtest;
using kite2d::EventKeyboard;
using kite2d::EventMouse;
using kite2d::EventTouch;
using MouseType = EventMouse::MouseEventType;

// The value of "p0 a<axis>=<n>" among the texts; false when absent.
bool AxisValue(const Texts& texts, int axis, int* value) {
    const std::string prefix = "p0 a" + std::to_string(axis) + "=";
    for (const std::string& t : texts)
        if (t.compare(0, prefix.size(), prefix) == 0) {
            *value = std::atoi(t.c_str() + prefix.size());
            return true;
        }
    return false;
}

std::string Join(const Texts& t) {
    std::string s;
    for (const std::string& x : t)
        s += (s.empty() ? "" : "|") + x;
    return s;
}

class SceneInput : public InputSceneTest {};

TEST_F(SceneInput, TypedKeysReachTheGameByTheMapAndEscapesReleaseRunsBackFirst) {
    ASSERT_NO_FATAL_FAILURE(Connect(8, L""));
    struct Case {
        EventKeyboard::KeyCode code;
        const char* down;
        const char* up;
    };
    // The identity map of a keyboard style: small and capital codes give
    // the same key.
    for (const Case& c : {Case{EventKeyboard::KeyCode::KEY_A, "p0 k36+", "p0 k36-"},
                          Case{EventKeyboard::KeyCode::KEY_CAPITAL_A, "p0 k36+", "p0 k36-"},
                          Case{EventKeyboard::KeyCode::KEY_SPACE, "p0 k95+", "p0 k95-"},
                          Case{EventKeyboard::KeyCode::KEY_KP_UP, "p0 k32+", "p0 k32-"}}) {
        Key(c.code, true);
        EXPECT_EQ(WaitForEvents(1), Texts{c.down}) << static_cast<int>(c.code);
        Key(c.code, false);
        EXPECT_EQ(WaitForEvents(1), Texts{c.up}) << static_cast<int>(c.code);
    }
    EXPECT_EQ(scene->lastInputForm, INPUT_FORM_KEYBOARD);
    EXPECT_EQ(scene->inputFormTimes[INPUT_FORM_KEYBOARD], 5000u);

    // A key outside the table is logged and sends nothing.
    Key(EventKeyboard::KeyCode::KEY_KP_ENTER, true);
    Key(EventKeyboard::KeyCode::KEY_KP_ENTER, false);
    EXPECT_EQ(log.Count("Keyboard: Unrecognised keypress '35'"), 2u) << log.Dump();
    EXPECT_EQ(EventsWithin(150), Texts{});

    // Escape: the back action runs while the key is still held.
    int backs = 0;
    bool heldDuringBack = false;
    scene->backKeyAction = [&] {
        ++backs;
        KeyStateSet keys;
        pollEventKeystates(keys);
        heldDuringBack = keys.test(QVK_ESCAPE);
    };
    Key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EXPECT_EQ(backs, 0);
    clock.Advance(250);
    Key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(heldDuringBack) << "the back action ran after the release was recorded";
    EXPECT_EQ(log.Count("Back key released"), 1u) << log.Dump();
    EXPECT_EQ(scene->inputFormTimes[INPUT_FORM_KEYBOARD], 5250u);
    KeyStateSet after;
    pollEventKeystates(after);
    EXPECT_FALSE(after.test(QVK_ESCAPE));
}

TEST_F(SceneInput, PointerPositionsAreThePicturesOwnOnALetterBoxedPicture) {
    // Style 5: the primary pointer is an absolute stick, -32768..32767
    // across the picture, y downward.
    ASSERT_NO_FATAL_FAILURE(Connect(5, L""));
    // A 800 x 300 picture fitted to the 1280 x 720 window: 1280 x 480, black
    // bars of 120 above and below.
    kite2d::Sprite* picture = kite2d::Sprite::create();
    picture->setTextureRect(kite2d::Rect(0, 0, 800, 300));
    picture->setScale(1.6f);
    picture->setPosition(640, 360);
    scene->AddChildLayer(picture, SCREEN_LAYER_GAME, "GameTexture");
    scene->gameSprite = picture;

    struct Case {
        float x, y; // window pixels from the bottom left
        float px, py; // expected picture fractions, y from the top
    };
    // One picture pixel on each axis.
    const float kPixel = 65535.0f / 800.0f, kPixelY = 65535.0f / 300.0f;
    // The stick starts centred; the peer hears only the axes that changed.
    int ax = 0, ay = 0;
    for (const Case& c :
         {Case{640, 360, 0.5f, 0.5f}, Case{0.5f, 120.5f, 0.0f, 1.0f}, Case{1279.5f, 599.5f, 1.0f, 0.0f},
          Case{0.5f, 599.5f, 0.0f, 0.0f}, Case{1279.5f, 120.5f, 1.0f, 1.0f}, Case{320, 240, 0.25f, 0.75f}}) {
        Finger(EventTouch::EventCode::BEGAN, c.x, c.y);
        const Texts got = WaitForEvents(1);
        AxisValue(got, 0, &ax);
        AxisValue(got, 1, &ay);
        EXPECT_NEAR(ax, c.px * 65535.0f - 32768.0f, kPixel) << "at " << c.x << "," << c.y << ": " << Join(got);
        EXPECT_NEAR(ay, c.py * 65535.0f - 32768.0f, kPixelY) << "at " << c.x << "," << c.y << ": " << Join(got);
        Finger(EventTouch::EventCode::ENDED, c.x, c.y);
        WaitForEvents(1);
    }
    EXPECT_EQ(scene->lastInputForm, INPUT_FORM_TOUCH);

    scene->RemoveChildLayer(picture, true);
    scene->gameSprite = nullptr;
}

// Whether any text moves an axis (the pointer's position reaching the game).
bool MovesAnAxis(const Texts& texts) {
    for (const std::string& t : texts)
        if (t.find(" a0=") != std::string::npos || t.find(" a1=") != std::string::npos)
            return true;
    return false;
}

TEST_F(SceneInput, APressBegunOnATouchButtonKeepsItsMovesAndReleaseFromTheGame) {
    // Style 3: the mouse is the game's absolute mouse, its moves the axes.
    ASSERT_NO_FATAL_FAILURE(Connect(3, L""));
    scene->touchButtons = TouchButtonManager::NewFromJSON(
        LR"({"controls": {"generic": {"css": "game-controls-diamond"}, "buttons": {"fire1Button": {}}}})",
        &scene->overlayHost, GAME_STYLE_NONE);
    ASSERT_EQ(scene->touchButtons->GetButtons().size(), 1u);
    scenetest::RunFramesFor(50);
    const kite2d::Vec2 at = scene->touchButtons->GetButtons()[0]->GetWidget()->getParent()->convertToWorldSpace(
        scene->touchButtons->GetButtons()[0]->GetWidget()->getPosition());
    ASSERT_TRUE(scene->touchButtons->PointIsWithinAnyButton(at)) << at.x << "," << at.y;

    // Pressed on the button, dragged far off it, let go there: the fire
    // button's press and release, no pointer position.
    Finger(EventTouch::EventCode::BEGAN, at.x, at.y);
    Mouse(MouseType::MOUSE_DOWN, at.x, at.y, EventMouse::BUTTON_LEFT);
    Texts press = WaitForEvents(1);
    for (float x = at.x - 100; x > 100; x -= 200) {
        Finger(EventTouch::EventCode::MOVED, x, 400);
        Mouse(MouseType::MOUSE_MOVE, x, 400, EventMouse::BUTTON_LEFT);
    }
    Finger(EventTouch::EventCode::ENDED, 100, 400);
    Mouse(MouseType::MOUSE_UP, 100, 400, EventMouse::BUTTON_LEFT);
    for (const std::string& t : EventsWithin(300))
        press.push_back(t);
    EXPECT_NE(Join(press).find("p0 j0 +0x10"), std::string::npos) << Join(press);
    EXPECT_NE(Join(press).find("p0 j0 -0x10"), std::string::npos) << Join(press);
    EXPECT_FALSE(MovesAnAxis(press)) << Join(press);

    // The same drag begun off the buttons is the game's.
    Mouse(MouseType::MOUSE_DOWN, 1000, 400, EventMouse::BUTTON_LEFT);
    for (float x = 900; x > 100; x -= 200)
        Mouse(MouseType::MOUSE_MOVE, x, 400, EventMouse::BUTTON_LEFT);
    Mouse(MouseType::MOUSE_UP, 100, 400, EventMouse::BUTTON_LEFT);
    const Texts drag = EventsWithin(300);
    EXPECT_TRUE(MovesAnAxis(drag)) << Join(drag);

    delete scene->touchButtons;
    scene->touchButtons = nullptr;
}

TEST_F(SceneInput, TheMiddleClickTogglesACapturedPointerAndNeverReachesTheGame) {
    ASSERT_NO_FATAL_FAILURE(Connect(3, L""));
    scene->pointerCaptured = true;
    scene->pointerEnabled = true;
    Mouse(MouseType::MOUSE_MOVE, 320, 540, EventMouse::BUTTON_UNSET);
    const Texts moved = WaitForEvents(2);
    int ax = 0;
    ASSERT_TRUE(AxisValue(moved, 0, &ax)) << Join(moved);
    EXPECT_NEAR(ax, -16384, 200);

    // Freed: neither the click nor moves reach the game.
    Mouse(MouseType::MOUSE_DOWN, 320, 540, EventMouse::BUTTON_MIDDLE);
    Mouse(MouseType::MOUSE_UP, 320, 540, EventMouse::BUTTON_MIDDLE);
    EXPECT_FALSE(scene->pointerEnabled);
    Mouse(MouseType::MOUSE_MOVE, 960, 180, EventMouse::BUTTON_UNSET);
    EXPECT_EQ(EventsWithin(200), Texts{});

    // Caught again: the click's release does not reach the game either.
    Mouse(MouseType::MOUSE_DOWN, 960, 180, EventMouse::BUTTON_MIDDLE);
    EXPECT_TRUE(scene->pointerEnabled);
    Mouse(MouseType::MOUSE_UP, 960, 180, EventMouse::BUTTON_MIDDLE);
    EXPECT_EQ(EventsWithin(200), Texts{});
    Mouse(MouseType::MOUSE_MOVE, 960, 180, EventMouse::BUTTON_UNSET);
    const Texts again = WaitForEvents(2);
    ASSERT_TRUE(AxisValue(again, 0, &ax)) << Join(again);
    EXPECT_NEAR(ax, 16383, 200);

    // Not captured: the middle button is an ordinary mouse button.
    scene->pointerCaptured = false;
    Mouse(MouseType::MOUSE_DOWN, 960, 180, EventMouse::BUTTON_MIDDLE);
    const Texts middle = WaitForEvents(1);
    EXPECT_NE(Join(middle).find("p0 ab +"), std::string::npos) << Join(middle);
    Mouse(MouseType::MOUSE_UP, 960, 180, EventMouse::BUTTON_MIDDLE);
    WaitForEvents(1);
}

TEST_F(SceneInput, AWindowOfNoSizeSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Connect(3, L""));
    kite2d::GLView* view = director->getOpenGLView();
    const kite2d::Size frame = view->getFrameSize();
    for (const kite2d::Size& size : {kite2d::Size(0, 0), kite2d::Size(1280, 0), kite2d::Size(0, 720)}) {
        view->setFrameSize(size.width, size.height);
        Mouse(MouseType::MOUSE_DOWN, 100, 100, EventMouse::BUTTON_LEFT);
        Mouse(MouseType::MOUSE_MOVE, 200, 100, EventMouse::BUTTON_LEFT);
        Mouse(MouseType::MOUSE_UP, 200, 100, EventMouse::BUTTON_LEFT);
        Finger(EventTouch::EventCode::BEGAN, 100, 100);
        Finger(EventTouch::EventCode::ENDED, 100, 100);
        view->setFrameSize(frame.width, frame.height);
        EXPECT_EQ(EventsWithin(150), Texts{}) << size.width << " x " << size.height;
    }
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}

TEST_F(SceneInput, WithoutASessionPointerEventsAreNotUsed) {
    scene->initTouch();
    EXPECT_NE(scene->mouseListener, nullptr);
    EXPECT_NE(scene->touchListener, nullptr);
    EXPECT_NE(scene->virtualJoystick, nullptr);
    kite2d::EventMouse move(MouseType::MOUSE_MOVE);
    move.setCursorPosition(10, 10);
    EXPECT_FALSE(scene->onTouch(nullptr, &move, 0));
    EXPECT_FALSE(scene->onTouch(nullptr, nullptr, 1));
    EXPECT_EQ(log.Count("VorteluneScene::onTouch() received null touch which wasn't from a mouse"), 1u);
    // A second set-up adds nothing.
    kite2d::EventListener* mouse = scene->mouseListener;
    scene->initTouch();
    EXPECT_EQ(scene->mouseListener, mouse);
}

TEST_F(SceneInput, GamepadOwnershipAndInputTimes) {
    struct Step {
        bool grab;
        VorteluneScene::GamepadOwner owner; // after the step
        const char* logged; // "" for none
    };
    constexpr VorteluneScene::GamepadOwner native = VorteluneScene::GAMEPAD_OWNER_NATIVE;
    constexpr VorteluneScene::GamepadOwner page = VorteluneScene::GAMEPAD_OWNER_FRONT_END;
    scene->gamepadOwner = page;
    for (const Step& s :
         {Step{true, native, ""}, Step{true, native, "Attempt to grab gamepad: native already has gamepad."},
          Step{false, page, ""}, Step{false, page, "Attempt to release gamepad from native, which doesn't own it."}}) {
        vltest::LogCapture stepLog;
        if (s.grab)
            scene->GrabGamepad();
        else
            scene->ReleaseGamepad();
        EXPECT_EQ(scene->gamepadOwner, s.owner);
        if (*s.logged)
            EXPECT_EQ(stepLog.Count(s.logged), 1u) << stepLog.Dump();
        else
            EXPECT_EQ(stepLog.Count("Attempt to"), 0u) << stepLog.Dump();
    }
    scene->GamepadToUIMode();
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_UI);
    scene->GamepadToGameMode();
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_GAME);

    EXPECT_FALSE(scene->HasInputForm(INPUT_FORM_MOUSE));
    EXPECT_EQ(scene->GetLastTouchOrMouseTime(), 0u);
    scene->setLastInput(INPUT_FORM_TOUCH);
    clock.Advance(100);
    scene->setLastInput(INPUT_FORM_MOUSE);
    clock.Advance(100);
    scene->setLastInput(INPUT_FORM_GAMEPAD);
    EXPECT_TRUE(scene->HasInputForm(INPUT_FORM_MOUSE));
    EXPECT_EQ(scene->lastInputForm, INPUT_FORM_GAMEPAD);
    EXPECT_EQ(scene->GetLastTouchTime(), 5000u);
    EXPECT_EQ(scene->GetLastTouchOrMouseTime(), 5100u);
    scene->lastMouseTime = 5150;
    EXPECT_EQ(scene->GetLastTouchOrMouseTime(), 5150u);
}

} // namespace
