// The scene's on-screen keyboard on the real scene: the touch button's
// toggle slides it in and out over 20 frames; pointer presses on keys reach
// the game as the mapped keys, down then up, with sticky shift and caps
// lock; presses in the upper half, on disabled keys or a second delivery of
// one click press nothing; a key pressed while another is held releases the
// held key and its shift first; the hit test follows the keyboard while it
// slides; trigger 1 switches to typing input with nothing shown.
#include "InputSceneTestSupport.h"
#include "KeyboardTestSupport.h"

#include "app/overlays/VirtualKeyboardLayout.h"
#include "app/overlays/VirtualKeyboardSprites.h"
#include "kite/2d/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace inputtest;
using keyboardtest::KeyboardMap;
using keyboardtest::KeyNamed;
using kite2d::EventTouch;

class SceneKeyboard : public InputSceneTest {
protected:
    void Open(const std::wstring& map, bool slideIn = true) {
        ASSERT_NO_FATAL_FAILURE(Connect(8, map));
        scene->virtualKeyboard = new VirtualKeyboardSprites();
        ASSERT_NE(scene->virtualKeyboard->GetBase(), nullptr) << "the keyboard pictures are missing";
        scene->KeyboardPressed(2);
        ASSERT_TRUE(scene->virtualKeyboardActive);
        if (slideIn)
            Frames(20);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->UpdateVKeyboard();
    }
    // The key's centre in window pixels where the keyboard is now.
    kite2d::Vec2 KeyAt(int index) {
        const VirtualKeyboardKey& k = g_virtualKeyboardKeys[index];
        return scene->virtualKeyboard->GetBase()->convertToWorldSpace(
            kite2d::Vec2(k.x, static_cast<float>(kVirtualKeyboardBaseHeight) - k.y));
    }
    void Click(int index) {
        const kite2d::Vec2 at = KeyAt(index);
        LeftClick(at.x, at.y);
    }
};

TEST_F(SceneKeyboard, TheToggleSlidesItInAndOutOverTwentyFrames) {
    ASSERT_NO_FATAL_FAILURE(Open(KeyboardMap(), false));
    VirtualKeyboardSprites& keyboard = *scene->virtualKeyboard;
    kite2d::Sprite* base = keyboard.GetBase();
    ASSERT_NE(base->getParent(), nullptr);
    EXPECT_EQ(base->getName(), "KeyboardBackground");
    EXPECT_EQ(base->getLocalZOrder(), SCREEN_LAYER_VIRTUAL_KEYBOARD);
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_TYPING);
    Frames(19);
    EXPECT_LT(keyboard.slidePosition, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(keyboard.slidePosition, 1.0f);
    const float shownBottom = base->getBoundingBox().getMinY();
    Frames(5);
    EXPECT_FLOAT_EQ(keyboard.slidePosition, 1.0f) << "stays shown";

    scene->KeyboardPressed(2);
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_GAME) << "game input at once";
    EXPECT_TRUE(scene->virtualKeyboardActive) << "active until it has slid out";
    Frames(10);
    EXPECT_LT(base->getBoundingBox().getMinY(), shownBottom);
    EXPECT_NE(base->getParent(), nullptr);
    Frames(10);
    EXPECT_FALSE(scene->virtualKeyboardActive);
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_EQ(log.Count("Virtual Keyboard: Request to show"), 1u) << log.Dump();
    EXPECT_EQ(log.Count("Virtual Keyboard: Request to hide"), 1u) << log.Dump();
}

TEST_F(SceneKeyboard, ClickedKeysReachTheGameWithStickyShiftAndCapsLock) {
    ASSERT_NO_FATAL_FAILURE(Open(KeyboardMap()));
    struct Case {
        std::vector<const char*> clicks;
        Texts expected;
    };
    const Case cases[] = {
        {{"a"}, {"p0 k36+", "p0 k36-"}},
        // Shift latches; the letter takes it and lets it go.
        {{"SHIFT", "a"}, {"p0 k88+", "p0 k36+", "p0 k36-", "p0 k88-"}},
        {{"b"}, {"p0 k37+", "p0 k37-"}},
        // Caps lock on: a digit (caps flag 1) without shift, a letter with.
        {{"CAPS", "1"}, {"p0 k12+", "p0 k12-"}},
        {{"a"}, {"p0 k88+", "p0 k36+", "p0 k36-", "p0 k88-"}},
        // With caps lock on, shift does not latch.
        {{"SHIFT", "2"}, {"p0 k13+", "p0 k13-"}},
        {{"CAPS", "a"}, {"p0 k36+", "p0 k36-"}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const char* label : c.clicks) {
            Click(KeyNamed(label));
            what += std::string(label) + " ";
        }
        EXPECT_EQ(WaitForEvents(c.expected.size()), c.expected) << what;
    }
    EXPECT_EQ(EventsWithin(100), Texts{});
    EXPECT_EQ(scene->virtualKeyboard->pressedKeyCode, -1);
}

TEST_F(SceneKeyboard, NoPressInTheUpperHalfOnADisabledKeyOrAsASecondDelivery) {
    // Only the letters a and b are the game's.
    ASSERT_NO_FATAL_FAILURE(Open(KeyboardMap({'A', 'B'})));
    ASSERT_TRUE(scene->virtualKeyboard->IsKeyDisabled(KeyNamed("c")));
    Click(KeyNamed("c"));
    LeftClick(640, 600); // above the keyboard
    EXPECT_EQ(EventsWithin(200), Texts{});

    // One click comes as touch 0 and as the mouse: one press, one release.
    Click(KeyNamed("a"));
    EXPECT_EQ(WaitForEvents(2), (Texts{"p0 k36+", "p0 k36-"}));
    EXPECT_EQ(EventsWithin(150), Texts{});
}

TEST_F(SceneKeyboard, APressWhileAKeyIsHeldReleasesItAndItsShiftFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(KeyboardMap()));
    const kite2d::Vec2 a = KeyAt(KeyNamed("a"));
    // The pointer holds shifted a ...
    Click(KeyNamed("SHIFT"));
    Finger(EventTouch::EventCode::BEGAN, a.x, a.y);
    EXPECT_EQ(WaitForEvents(2), (Texts{"p0 k88+", "p0 k36+"}));
    // ... when the controller presses b: a and its shift go up first (the
    // latch was a's).
    {
        WORMCritSectScopeRead lock(scene->nativeLock);
        scene->UpdateVKeyboardState(KeyNamed("b"));
    }
    EXPECT_EQ(WaitForEvents(3), (Texts{"p0 k36-", "p0 k88-", "p0 k37+"}));
    // The finger's release lets b go; nothing stays down.
    Finger(EventTouch::EventCode::ENDED, a.x, a.y);
    EXPECT_EQ(WaitForEvents(1), Texts{"p0 k37-"});
    EXPECT_EQ(EventsWithin(150), Texts{});
    EXPECT_EQ(scene->virtualKeyboard->pressedKeyCode, -1);
    EXPECT_FALSE(scene->virtualKeyboardShiftDown);
}

TEST_F(SceneKeyboard, ATouchWhileItSlidesHitsTheKeyUnderIt) {
    ASSERT_NO_FATAL_FAILURE(Open(KeyboardMap(), false));
    Frames(12); // 0.6 of the way in
    ASSERT_LT(scene->virtualKeyboard->slidePosition, 1.0f);
    const kite2d::Vec2 q = KeyAt(KeyNamed("q"));
    ASSERT_LT(q.y, 360.0f) << "in the lower half";
    LeftClick(q.x, q.y);
    EXPECT_EQ(WaitForEvents(2), (Texts{"p0 k52+", "p0 k52-"}));
}

TEST_F(SceneKeyboard, TriggerOneSwitchesToTypingWithNothingShown) {
    ASSERT_NO_FATAL_FAILURE(Connect(8, KeyboardMap()));
    scene->virtualKeyboard = new VirtualKeyboardSprites();
    scene->ShowVirtualKeyboard(1);
    EXPECT_TRUE(scene->virtualKeyboardActive);
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_TYPING);
    Frames(20);
    EXPECT_EQ(scene->virtualKeyboard->GetBase()->getParent(), nullptr);
    scene->HideVirtualKeyboard();
    EXPECT_EQ(native->GetInputMapperMode(), INPUT_MAPPER_MODE_GAME);
    Frames(20);
    EXPECT_FALSE(scene->virtualKeyboardActive);
}

} // namespace
