// The virtual keyboard's sprites in the engine's window on the pictures
// drawn at build time: five sprites per key, each view told apart in a
// read-back, the base across 85 % of the width resting on the bottom edge
// and sliding below it, key colouring and the disabled test, pictures that
// follow caps lock, the shift latch and the pressed key, the hit test
// following the keyboard while it slides, missing pictures and the unused
// slot skipped; highlight navigation as one table of cases on an injected
// clock with direction bits, and once from an SDL virtual gamepad through a
// session's input target.
#include "TouchTestSupport.h"

#include "app/overlays/VirtualKeyboardSprites.h"
#include "client/controller/SDLController.h"
#include "client/input/KeyNames.h"
#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/renderer/Texture2D.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace kite2d;
using touchtest::TouchWindowTest;
using vltest::Rgba;
using View = VirtualKeyboardSprites::View;

// Face colours of the four key views (resources/overlays/make_touch_pictures.py).
const Rgba kNormal{230, 230, 230, 255}, kNormalPressed{120, 200, 120, 255}, kShifted{230, 200, 120, 255},
    kShiftedPressed{200, 110, 200, 255};

// Gives the first table index with this code, or -1 when no key has it. The tests name keys by
// code because the sprite calls take an index, which depends on the table's order.
int IndexOfCode(int code) {
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
        if (g_virtualKeyboardKeys[k].code == code)
            return k;
    return -1;
}

// An input map whose virtual keyboard takes the given key codes (all the
// keyboard's keys when empty).
std::wstring KeyboardMap(std::vector<int> codes = {}) {
    // Keys with code 0 are left out here, so "all keys" means all keys that have a code.
    if (codes.empty())
        for (const VirtualKeyboardKey& k : g_virtualKeyboardKeys)
            if (k.code != 0)
                codes.push_back(k.code);
    std::wstring map = L"vkeymap { ";
    for (int code : codes) {
        // Each key is mapped to itself. A code without a name is dropped silently, so such a key
        // would be missing from the session's map rather than make the map unreadable.
        const wchar_t* name =
            KeyCodeName(VorteluneConnection::CVNInputTarget::TranslateKeyCode(static_cast<uint32_t>(code), 0));
        if (name)
            map += std::wstring(L"k.") + name + L" -> k." + name + L"; ";
    }
    return map + L"}";
}

// Owns one keyboard per test together with the log and the clock it works with. The clock is
// declared before the keyboard, which holds a pointer to it, so it is also destroyed after it.
// Tests call Make first, and Show only when they need the base in the scene; navigation works
// without it.
class VirtualKeyboardTest : public TouchWindowTest {
protected:
    void TearDown() override {
        // The sprites go while the engine's window still exists; the base TearDown ends that.
        keyboard.reset();
        TouchWindowTest::TearDown();
    }
    // Loads the pictures from the current resources, so UseResources has to come before it. A
    // failed assertion leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. A second call replaces the keyboard, with its highlight and key
    // colours.
    void Make() {
        keyboard = std::make_unique<VirtualKeyboardSprites>(&clock);
        ASSERT_NE(keyboard->GetBase(), nullptr) << log.Dump();
    }
    // The keyboard fully shown on the window's visible area.
    void Show() {
        scene->addChild(keyboard->GetBase(), SCREEN_LAYER_VIRTUAL_KEYBOARD, "KeyboardBackground");
        // Setting slidePosition alone moves nothing; Recalculate turns it into the base's place
        // and scale, and the frame then brings the picture up to date.
        keyboard->slidePosition = VirtualKeyboardSprites::KEYBOARD_ONSCREEN;
        keyboard->Recalculate(Director::getInstance()->getVisibleSize());
        Frames(1);
    }
    // A key's centre in the window.
    Vec2 KeyCentre(int k) const {
        const VirtualKeyboardKey& key = g_virtualKeyboardKeys[k];
        // The key table counts y from the top of the base picture, the engine from the bottom,
        // hence the flip: a key at y 30 on a base 400 high sits at 370. The conversion to world
        // space adds the base's current scale and slide.
        return keyboard->GetBase()->convertToWorldSpace(Vec2(key.x, kVirtualKeyboardBaseHeight - key.y));
    }
    // The face colour 8 pixels right of the key's centre (beside its label).
    Rgba Face(int k) const {
        const Vec2 c = KeyCentre(k);
        // The sample also lies 8 pixels above the centre. It reads the last drawn frame, so a
        // change to a sprite needs Frames(1) before it shows here.
        return scene->picture.at(static_cast<int>(c.x) + 8, static_cast<int>(c.y) + 8);
    }
    // The highlight after a sequence of moves from a start cell.
    void EnableFromSession(const VorteluneConnection::NativeVN& native) {
        // Makes the keys' disabled state agree with the session's map: every key is set one way or
        // the other, so nothing remains from an earlier state.
        for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
            if (native.GetEnabledVirtualKeyboardKey(static_cast<uint32_t>(g_virtualKeyboardKeys[k].code)))
                keyboard->EnableKey(k);
            else
                keyboard->DisableKey(k);
    }
    std::string Highlight() const {
        // A highlight that belongs to no key reads as "none", so a comparison fails with a message
        // instead of following a null pointer.
        const VirtualKeyboardKey* key = VirtualKeyboardSprites::GetKey(keyboard->GetHighlightedKey());
        return key ? key->label : "none";
    }

    vltest::LogCapture log{INFO};
    // Time stands still until a test advances it, which makes the limit between two moves exact to
    // the millisecond.
    vltest::ManualTimeProvider clock{100000};
    std::unique_ptr<VirtualKeyboardSprites> keyboard;
};

// Checks the sprites as built, without showing them: five views of a key lie on one spot, and only
// NORMAL starts out visible.
TEST_F(VirtualKeyboardTest, FiveSpritesPerKeyOnTheBase) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Sprite* base = keyboard->GetBase();
    ASSERT_EQ(base->getTexture()->getPixelsWide(), kVirtualKeyboardBaseWidth);
    ASSERT_EQ(base->getTexture()->getPixelsHigh(), kVirtualKeyboardBaseHeight);
    // Equality also rules out stray children: with 80 keys there would have to be exactly 400.
    EXPECT_EQ(base->getChildrenCount(), static_cast<ssize_t>(kVirtualKeyboardKeyCount * 5));
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k) {
        const VirtualKeyboardKey& key = g_virtualKeyboardKeys[k];
        for (int v = 0; v < VirtualKeyboardSprites::VIEWS; ++v) {
            Sprite* s = keyboard->GetKeySprite(k, static_cast<View>(v));
            ASSERT_NE(s, nullptr) << key.label << " view " << v;
            EXPECT_EQ(s->getParent(), base);
            EXPECT_EQ(s->getName(), std::string("key_") + key.label + "_button");
            EXPECT_EQ(s->getLocalZOrder(), 10);
            EXPECT_EQ(s->getPosition(), Vec2(key.x, kVirtualKeyboardBaseHeight - key.y)) << key.label;
            EXPECT_EQ(s->isVisible(), v == VirtualKeyboardSprites::NORMAL) << key.label << " view " << v;
        }
        EXPECT_FALSE(keyboard->IsKeyDisabled(k)) << key.label;
    }
    // The unused slot and indexes outside the keys answer nothing.
    for (int k : {-1, kVirtualKeyboardKeyCount, kVirtualKeyboardKeySlots, 1000})
        EXPECT_EQ(keyboard->GetKeySprite(k, VirtualKeyboardSprites::NORMAL), nullptr) << k;
    // VIEWS is one past the last view, so it is refused although key 0 exists.
    EXPECT_EQ(keyboard->GetKeySprite(0, VirtualKeyboardSprites::VIEWS), nullptr);
    // These calls have no sprite to work on and must do nothing. Red is not the disabled colour,
    // yet the slot still counts as disabled afterwards, because a slot without a normal sprite is
    // never enabled.
    keyboard->SetKeyColour(kVirtualKeyboardKeyCount, Color3B::RED);
    keyboard->EnableKey(-1);
    EXPECT_TRUE(keyboard->IsKeyDisabled(kVirtualKeyboardKeyCount));
    // Every grid cell holds a key, and the keys off the grid (code 0) are
    // never in a cell.
    for (int row = 0; row < kVirtualKeyboardRows; ++row)
        for (int column = 0; column < kVirtualKeyboardColumns; ++column)
            EXPECT_GT(IndexOfCode(g_virtualKeyboardGrid[row][column]), -1) << row << ", " << column;
}

// Compares the base's box with the visible area. At 1280 by 720 the base runs from x 96 to 1184
// and is 360 high, so its scale differs across and up unless the picture has that shape.
TEST_F(VirtualKeyboardTest, TheBaseRestsOnTheBottomAcross85PercentAndSlidesBelow) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Show();
    save("keyboard_shown.png");
    const Size v = Director::getInstance()->getVisibleSize();
    const Rect box = keyboard->GetBase()->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0.075f * v.width, 0.5f);
    EXPECT_NEAR(box.size.width, 0.85f * v.width, 0.5f);
    EXPECT_NEAR(box.origin.y, 0, 0.5f);
    EXPECT_NEAR(box.size.height, v.height / 2, 0.5f);
    // In the picture: the base's colour just inside its left and right
    // edges near the bottom, nothing beside it or above half the height.
    const Rgba base{40, 44, 52, 255};
    // The tolerance of 12 per channel allows for scaling and shading of the base picture near its
    // edges.
    const auto near = [&](float x, float y) {
        return vltest::Near(scene->picture.at(static_cast<int>(x), static_cast<int>(y)), base, 12);
    };
    EXPECT_TRUE(near(0.075f * v.width + 10, 6));
    EXPECT_TRUE(near(0.925f * v.width - 10, 6));
    // The points outside must be the exact clear colour: one 4 pixels left of the base, one 4
    // pixels above its top.
    EXPECT_EQ(scene->picture.at(static_cast<int>(0.075f * v.width) - 4, 6), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(scene->picture.at(static_cast<int>(v.width / 2), static_cast<int>(v.height / 2) + 4),
              (Rgba{0, 0, 0, 255}));

    // Halfway and hidden.
    keyboard->slidePosition = 0.5f;
    // No frame is needed here, since the bounding box comes from the node's position and scale and
    // not from the picture. Half shown means half the base's height below the edge: 360 high gives
    // an origin of -180.
    keyboard->Recalculate(v);
    EXPECT_NEAR(keyboard->GetBase()->getBoundingBox().origin.y, -v.height / 4, 0.5f);
    keyboard->slidePosition = VirtualKeyboardSprites::KEYBOARD_OFFSCREEN;
    keyboard->Recalculate(v);
    EXPECT_NEAR(keyboard->GetBase()->getBoundingBox().getMaxY(), 0, 0.5f);
}

// Sets the sprites' visibility by hand, without UpdateKeyPictures, so a wrong picture shows up
// apart from a wrong choice of picture.
TEST_F(VirtualKeyboardTest, EachViewAndColourShowsInTheReadBack) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Show();
    const int q = IndexOfCode('Q');
    struct Case {
        View view;
        Rgba face;
    };
    for (const Case& c :
         {Case{VirtualKeyboardSprites::NORMAL, kNormal}, Case{VirtualKeyboardSprites::NORMAL_PRESSED, kNormalPressed},
          Case{VirtualKeyboardSprites::SHIFTED, kShifted},
          Case{VirtualKeyboardSprites::SHIFTED_PRESSED, kShiftedPressed}}) {
        // Exactly one view may be visible, because all five share a position and an upper one
        // would cover the face being read.
        for (int v = 0; v < VirtualKeyboardSprites::VIEWS; ++v)
            keyboard->GetKeySprite(q, static_cast<View>(v))->setVisible(v == c.view);
        Frames(1);
        EXPECT_TRUE(vltest::Near(Face(q), c.face, 6))
            << "view " << c.view << ": " << Face(q) << ", expected " << c.face;
    }
    // The outline alone: a blue ring at the key's edge, nothing inside.
    for (int v = 0; v < VirtualKeyboardSprites::VIEWS; ++v)
        keyboard->GetKeySprite(q, static_cast<View>(v))->setVisible(v == VirtualKeyboardSprites::OUTLINE);
    Frames(1);
    const Sprite* outline = keyboard->GetKeySprite(q, VirtualKeyboardSprites::OUTLINE);
    // The point is the middle of the outline's bottom edge, one picture pixel in; converting it
    // through the sprite keeps it on the ring at any scale of the base.
    const Vec2 edge = outline->convertToWorldSpace(Vec2(outline->getContentSize().width / 2, 1));
    const Rgba ring = scene->picture.at(static_cast<int>(edge.x), static_cast<int>(edge.y));
    EXPECT_GT(ring.b, 150) << ring;
    EXPECT_LT(ring.r, 60) << ring;
    const Rgba base{40, 44, 52, 255};
    EXPECT_TRUE(vltest::Near(Face(q), base, 12)) << "inside the outline: the base, " << Face(q);

    // Colouring tints all views; black is disabled.
    for (int v = 0; v < VirtualKeyboardSprites::VIEWS; ++v)
        keyboard->GetKeySprite(q, static_cast<View>(v))->setVisible(v == VirtualKeyboardSprites::NORMAL);
    // The tint multiplies the picture's channels: 230, 230, 230 under 255, 0, 0 gives 230, 0, 0.
    // Black turns every channel to 0, and that colour is also what marks a key as disabled.
    keyboard->SetKeyColour(q, Color3B(255, 0, 0));
    Frames(1);
    EXPECT_TRUE(vltest::Near(Face(q), Rgba{230, 0, 0, 255}, 6)) << Face(q);
    EXPECT_FALSE(keyboard->IsKeyDisabled(q));
    keyboard->DisableKey(q);
    Frames(1);
    EXPECT_TRUE(vltest::Near(Face(q), Rgba{0, 0, 0, 255}, 2)) << Face(q);
    EXPECT_TRUE(keyboard->IsKeyDisabled(q));
    keyboard->EnableKey(q);
    EXPECT_FALSE(keyboard->IsKeyDisabled(q));
    // Enabling has to restore white on the hidden views too, or a key would turn black again as
    // soon as shift or a press changed its picture.
    for (int v = 0; v < VirtualKeyboardSprites::VIEWS; ++v)
        EXPECT_TRUE(keyboard->GetKeySprite(q, static_cast<View>(v))->getColor() == Color3B::WHITE) << v;
}

// Each row sets the whole state afresh, so the rows do not depend on their order, apart from the
// last, whose state the disabled key below starts from.
TEST_F(VirtualKeyboardTest, KeyPicturesFollowCapsLockShiftAndThePressedKey) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Show();
    // 141 and 142 are the table's codes for caps lock and shift. Both keys have a pressed look of
    // their own while their state is on.
    const int q = IndexOfCode('Q'), one = IndexOfCode('1'), caps = IndexOfCode(141), shift = IndexOfCode(142);
    struct Case {
        bool caps, shift;
        int pressed;
        Rgba letter, digit, capsKey, shiftKey;
    };
    // Shift and press combine per key. In the last row the latch shifts both Q and 1, but only 1
    // is pressed, so Q shows SHIFTED and 1 shows SHIFTED_PRESSED; the shift key itself looks
    // pressed because it is latched.
    const Case cases[] = {
        {false, false, -1, kNormal, kNormal, kNormal, kNormal},
        {true, false, -1, kShifted, kNormal, kNormalPressed, kNormal}, // caps lock leaves digits
        {false, true, -1, kShifted, kShifted, kNormal, kNormalPressed},
        {false, false, 'Q', kNormalPressed, kNormal, kNormal, kNormal},
        {true, false, 'Q', kShiftedPressed, kNormal, kNormalPressed, kNormal},
        {false, true, '1', kShifted, kShiftedPressed, kNormal, kNormalPressed},
    };
    for (const Case& c : cases) {
        keyboard->capsLockOn = c.caps;
        keyboard->shiftLatched = c.shift;
        // This is a key code, not a table index; -1 stands for no key.
        keyboard->pressedKeyCode = c.pressed;
        keyboard->UpdateKeyPictures();
        Frames(1);
        const std::string what = std::string("caps ") + (c.caps ? "on" : "off") + ", shift " +
                                 (c.shift ? "latched" : "free") + ", pressed " + std::to_string(c.pressed);
        EXPECT_TRUE(vltest::Near(Face(q), c.letter, 6)) << what << ": letter " << Face(q);
        EXPECT_TRUE(vltest::Near(Face(one), c.digit, 6)) << what << ": digit " << Face(one);
        EXPECT_TRUE(vltest::Near(Face(caps), c.capsKey, 6)) << what << ": caps lock " << Face(caps);
        EXPECT_TRUE(vltest::Near(Face(shift), c.shiftKey, 6)) << what << ": shift " << Face(shift);
    }
    save("keyboard_caps_pressed.png");
    // A disabled key keeps its pictures as they are.
    keyboard->DisableKey(q);
    // The last row left Q on its SHIFTED picture. With everything cleared, an enabled Q would go
    // back to NORMAL, so SHIFTED still being visible shows that the update passed the disabled key
    // by.
    keyboard->capsLockOn = false;
    keyboard->shiftLatched = false;
    keyboard->pressedKeyCode = -1;
    keyboard->UpdateKeyPictures();
    EXPECT_TRUE(keyboard->GetKeySprite(q, VirtualKeyboardSprites::SHIFTED)->isVisible());
}

// Takes each key's centre through the base's transform and expects the hit test to lead back to
// the same key, which fails if the test uses places from before the slide.
TEST_F(VirtualKeyboardTest, TheHitTestFollowsTheKeyboardWhileItSlides) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Show();
    const Size v = Director::getInstance()->getVisibleSize();
    // At 0.25 three quarters of the base lie below the window, so some centres have a negative y.
    // The hit test must still find them, as it goes by position and not by what can be seen.
    for (float slide : {1.0f, 0.6f, 0.25f}) {
        keyboard->slidePosition = slide;
        keyboard->Recalculate(v);
        for (int code : {int('Q'), 13, 32, 27, 149, int('1')}) {
            const int k = IndexOfCode(code);
            EXPECT_EQ(keyboard->KeyIndexAt(KeyCentre(k)), k) << "code " << code << " at slide " << slide;
        }
    }
    // Back to fully shown, so that the misses below are measured against the base's highest
    // position, which ends at half the height.
    keyboard->slidePosition = 1.0f;
    keyboard->Recalculate(v);
    EXPECT_EQ(keyboard->KeyIndexAt(Vec2(v.width / 2, v.height * 0.75f)), -1) << "the upper half";
    EXPECT_EQ(keyboard->KeyIndexAt(Vec2(5, 5)), -1) << "beside the keyboard";
    // Edges are outside: a point on the normal picture's left edge misses.
    const int q = IndexOfCode('Q');
    const Sprite* normal = keyboard->GetKeySprite(q, VirtualKeyboardSprites::NORMAL);
    const int halfW = normal->getTexture()->getPixelsWide() / 2;
    const VirtualKeyboardKey& key = g_virtualKeyboardKeys[q];
    const Vec2 leftEdge =
        keyboard->GetBase()->convertToWorldSpace(Vec2(key.x - halfW, kVirtualKeyboardBaseHeight - key.y));
    // Only Q is ruled out, not every key, because the point may fall on a neighbour.
    EXPECT_NE(keyboard->KeyIndexAt(leftEdge), q);
}

TEST_F(VirtualKeyboardTest, MissingPicturesAreSkippedEverywhere) {
    // A copy of the resources without the normal "w" picture and the
    // outline of the space bar.
    vltest::TempDir dir{"vkeyboard"};
    std::string output;
    // Works on a copy, so the pictures other tests load stay complete.
    ASSERT_TRUE(vltest::RunCommand("cp -r '" + overlaytest::ResourcesDir() + "/keyboard' '" + dir.Path() +
                                       "/' 2>&1 &&" + " rm '" + dir.Path() + "/keyboard/active_n_i/w.png' '" +
                                       dir.Path() + "/keyboard/outline_blue/space.png'",
                                   &output))
        << output;
    // Has to precede Make, which loads the sprites.
    UseResources(dir.Path());
    ASSERT_NO_FATAL_FAILURE(Make());
    const int w = IndexOfCode('W'), space = IndexOfCode(32);
    EXPECT_EQ(keyboard->GetKeySprite(w, VirtualKeyboardSprites::NORMAL), nullptr);
    EXPECT_NE(keyboard->GetKeySprite(w, VirtualKeyboardSprites::SHIFTED), nullptr);
    EXPECT_EQ(keyboard->GetKeySprite(space, VirtualKeyboardSprites::OUTLINE), nullptr);
    // Two pictures were removed, and each costs exactly one sprite; the other views of w and the
    // space bar still load.
    EXPECT_EQ(keyboard->GetBase()->getChildrenCount(), static_cast<ssize_t>(kVirtualKeyboardKeyCount * 5 - 2));
    // Without its normal picture a key counts as disabled: navigation
    // passes it by, colouring and the pictures' update leave it alone.
    EXPECT_TRUE(keyboard->IsKeyDisabled(w));
    // None of these calls may follow the null normal sprite of w; reaching the next line is the
    // check.
    keyboard->EnableKey(w);
    keyboard->DisableKey(w);
    keyboard->UpdateKeyPictures();
    // The map holds all keys with a code, w included, so the session gives no reason to skip it
    // and only the missing picture can.
    auto native = touchtest::TestcardSession(KeyboardMap());
    ASSERT_NE(native, nullptr);
    keyboard->EnsureValidHighlightedKey();
    EXPECT_EQ(Highlight(), "ESC");
    // The arguments are column, then row: this is row 2, column 1, the cell the navigation table
    // below writes as 2, 1.
    keyboard->SetHighlightedCell(1, 2);
    EXPECT_EQ(Highlight(), "q");
    keyboard->Move(native.get(), VirtualKeyboardSprites::kRight);
    EXPECT_EQ(Highlight(), "e") << "w has no picture";
    // The outline of the space bar is missing: showing outlines skips it.
    for (int i = 0; i < 3; ++i) // e, d, c, the space bar
        keyboard->Move(native.get(), VirtualKeyboardSprites::kDown);
    EXPECT_EQ(Highlight(), "SPACE");
    // The highlighted key has no outline to show, and the other keys' outlines must stay hidden,
    // so none is visible at all.
    keyboard->ShowHighlightOutline();
    for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
        if (Sprite* o = keyboard->GetKeySprite(k, VirtualKeyboardSprites::OUTLINE))
            EXPECT_FALSE(o->isVisible()) << g_virtualKeyboardKeys[k].label;
    // A keyboard without its base has no keys at all.
    keyboard.reset();
    native.reset();
    std::remove((dir.Path() + "/keyboard/Keyboard_base.png").c_str());
    UseResources(dir.Path());
    // Built by hand because Make asserts that there is a base.
    VirtualKeyboardSprites bare(&clock);
    EXPECT_EQ(bare.GetBase(), nullptr);
    EXPECT_EQ(bare.GetKeySprite(0, VirtualKeyboardSprites::NORMAL), nullptr);
    EXPECT_EQ(bare.KeyIndexAt(Vec2(100, 100)), -1);
    bare.Recalculate(Size(1280, 720));
    // With no valid key anywhere the search has to end after one round and log it, instead of
    // looping.
    bare.EnsureValidHighlightedKey();
    EXPECT_TRUE(log.Contains("EnsureValidHighlightedKey: Went through all keys, and none were valid.")) << log.Dump();
}

// --- navigation ---

struct NavigationCase {
    const char* what;
    // Key codes for KeyboardMap; the test disables every key that is not in the session's map.
    std::vector<int> enabled; // codes; all keys when empty
    int startRow, startColumn;
    std::vector<uint32_t> moves; // direction bits, one frame each, 60 ms apart unless 0 ms is asked below
    // The clock advances by this after each move, so it matters only to rows with two moves.
    int gapMs;
    const char* expected; // label of the highlighted key
};

// Rows count from the top, and the bits are 1 up, 2 down, 4 left, 8 right. Backspace fills cells
// 13 and 14 of row 1, so right must leave it in one move from either. Two moves 30 ms apart end on
// w because the second is dropped; 51 ms apart they reach e. Bits 9 are up and right together: up
// wins and q leads to 1, not w. With only SPACE enabled, every direction comes back round to it.
const NavigationCase kNavigation[] = {
    {"right from Backspace wraps to the backquote", {}, 1, 13, {8}, 60, "`"},
    {"right from Backspace's second cell too", {}, 1, 14, {8}, 60, "`"},
    {"down from the bottom row wraps to the top", {}, 6, 0, {2}, 60, "ESC"},
    {"up from the top row wraps to the bottom", {}, 0, 3, {1}, 60, "SPACE"},
    {"up from Enter reaches Backspace", {}, 3, 13, {1}, 60, "Backspace"},
    {"up from Enter's upper cell too", {}, 2, 14, {1}, 60, "Backspace"},
    {"left from TAB wraps to Enter", {}, 2, 0, {4}, 60, "Enter"},
    {"down from q to a", {}, 2, 1, {2}, 60, "a"},
    {"two moves within 50 ms move once", {}, 2, 1, {8, 8}, 30, "w"},
    {"two moves 51 ms apart move twice", {}, 2, 1, {8, 8}, 51, "e"},
    {"a disabled key is passed by", {9, 'Q', 'E'}, 2, 1, {8}, 60, "e"},
    {"a cell that is not a key of the map moves to one", {32}, 2, 1, {2}, 60, "SPACE"},
    {"only SPACE enabled stays on it (up)", {32}, 5, 3, {1}, 60, "SPACE"},
    {"only SPACE enabled stays on it (down)", {32}, 5, 3, {2}, 60, "SPACE"},
    {"only SPACE enabled stays on it (left)", {32}, 5, 3, {4}, 60, "SPACE"},
    {"only SPACE enabled stays on it (right)", {32}, 5, 3, {8}, 60, "SPACE"},
    {"no bit moves nothing", {}, 2, 1, {0}, 60, "q"},
    {"up wins over right in one frame", {}, 2, 1, {9}, 60, "1"},
};

class VirtualKeyboardNavigationTest : public VirtualKeyboardTest {
protected:
    // Takes row before column, the reverse of SetHighlightedCell. The assertions also require that
    // the cell is kept as given when its key is disabled, as in the row that starts on q with only
    // SPACE in the map.
    void StartOn(int row, int column) {
        keyboard->SetHighlightedCell(column, row);
        ASSERT_EQ(keyboard->GetHighlightRow(), row);
        ASSERT_EQ(keyboard->GetHighlightColumn(), column);
    }
};

TEST_F(VirtualKeyboardNavigationTest, MovesOfTheTableWithDirectionBits) {
    for (const NavigationCase& c : kNavigation) {
        auto native = touchtest::TestcardSession(KeyboardMap(c.enabled));
        ASSERT_NE(native, nullptr);
        // A new keyboard for each row, so neither the highlight nor the time of the last move
        // carries over.
        ASSERT_NO_FATAL_FAILURE(Make());
        EnableFromSession(*native);
        ASSERT_NO_FATAL_FAILURE(StartOn(c.startRow, c.startColumn)) << c.what;
        // Puts the first move well clear of the 50 ms limit, so only the gaps between a row's own
        // moves count.
        clock.Advance(1000);
        for (uint32_t bits : c.moves) {
            keyboard->inputBits = bits;
            keyboard->CheckJoystickNavigation(native.get());
            clock.Advance(static_cast<uint32_t>(c.gapMs));
        }
        EXPECT_EQ(Highlight(), c.expected) << c.what;
        keyboard->ShowHighlightOutline();
        int shown = 0;
        // Each outline is used without a null check, which relies on the complete set of pictures.
        for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
            shown += keyboard->GetKeySprite(k, VirtualKeyboardSprites::OUTLINE)->isVisible();
        EXPECT_EQ(shown, 1) << c.what << ": only the highlighted key's outline";
    }
}

// Runs the whole way from a pad button to the highlight. The controller is declared first and the
// session last, so a failed assertion that leaves the test early still ends the session before the
// pad and the controller it was given.
TEST_F(VirtualKeyboardNavigationTest, AGamepadsDpadThroughTheSessionMovesTheHighlight) {
    SDLController sdl;
    ASSERT_TRUE(sdl.IsReady()) << log.Dump();
    vltest::SDLVirtualPad pad;
    ASSERT_TRUE(pad.Attached());
    {
        // TestcardSession passes no controller, so the session is made here with the same address
        // and frame rate.
        auto native = std::make_unique<VorteluneConnection::NativeVN>(L"vortelune://noServer&frameRate=0",
                                                                      KeyboardMap(), GAME_STYLE_NONE, &sdl, 60.0f,
                                                                      KEYBOARD_TYPE_UNKNOWN, nullptr);
        ASSERT_TRUE(native->IsConnected());
        native->SetInputMapperMode(INPUT_MAPPER_MODE_TYPING);
        ASSERT_NO_FATAL_FAILURE(Make());
        EnableFromSession(*native);
        StartOn(1, 13);
        // The polling thread reads the pad; the bits reach the keyboard as
        // the scene's frame would hand them on.
        const auto bitsBecome = [&](uint32_t want) {
            // The deadline uses real time, since another thread updates the bits and the manual
            // clock has no effect on it. The value must match exactly: a second bit set beside the
            // wanted one counts as not there yet.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (native->GetVirtualKeyboardInputDirection() != want && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return native->GetVirtualKeyboardInputDirection() == want;
        };
        struct Step {
            int button;
            uint32_t bit;
            const char* expected;
        };
        // From Backspace in row 1, right wraps to the backquote and up reaches ESC. Up again wraps
        // to CONTROL in the bottom row, and left from there wraps to the row's other end, RIGHT.
        const Step steps[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeyboardSprites::kRight, "`"},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "ESC"},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "CONTROL"},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VirtualKeyboardSprites::kLeft, "RIGHT"},
        };
        for (const Step& s : steps) {
            ASSERT_TRUE(pad.SetButton(s.button, true));
            ASSERT_TRUE(bitsBecome(s.bit)) << "bits " << native->GetVirtualKeyboardInputDirection();
            // More than the 50 ms limit, so no step is dropped as too close to the one before.
            clock.Advance(60);
            keyboard->inputBits = native->GetVirtualKeyboardInputDirection();
            keyboard->CheckJoystickNavigation(native.get());
            ASSERT_TRUE(pad.SetButton(s.button, false));
            // The release must have arrived before the next press. Two steps in a row use up, and
            // without this wait the second could pass on the bit left over from the first.
            ASSERT_TRUE(bitsBecome(0));
            EXPECT_EQ(Highlight(), s.expected) << "SDL button " << s.button;
        }
        // A's press bit.
        ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_A, true));
        // Press is checked only as a bit; it is not handed to the keyboard, so the highlight plays
        // no part here.
        EXPECT_TRUE(bitsBecome(VirtualKeyboardSprites::kPress));
        ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_A, false));
        EXPECT_TRUE(bitsBecome(0));
        // Ends the session while the controller and the pad still exist. The keyboard can outlive
        // it, since it is given the session with each call.
        native.reset();
    }
}

} // namespace
