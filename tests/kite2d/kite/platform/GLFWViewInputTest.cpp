// Input through the desktop window on the private Xvfb: keys and text typed
// with xdotool (real X key events through GLFW) give the engine key codes of
// the key table and reach the text input, including characters beyond
// U+FFFF; clicks, drags and the wheel give mouse events in view space and
// touch 0 in design points; resizing the window with xdotool moves frame,
// design resolution and viewport. The handlers are also driven directly for
// what X cannot produce on demand (key repeat, stray code points, a click
// whose motion event has not been read yet).

#include "kite/base/Director.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GLFWKeyTable.h"
#include "kite/platform/GLViewImpl.h"

#include "EventRecorder.h"
#include "WindowTestTools.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

using namespace kite2d;
using namespace windowtest;

namespace {

// The key table as the engine numbers it, written out range by range.
TEST(GLFWKeyTableTest, EveryGLFWKeyGivesItsEngineCode) {
    GLFWViewImpl::keyCodeForGLFWKey(0); // any lookup before a view: empty map
    std::vector<std::pair<int, int>> expected = {
        {-1, 0},    {32, 59},  {39, 67},  {59, 87},  {61, 89},  {96, 123}, {161, 123}, {162, 0},  {256, 6},
        {257, 164}, {258, 8},  {259, 7},  {260, 20}, {261, 23}, {262, 27}, {263, 26},  {264, 29}, {265, 28},
        {266, 22},  {267, 25}, {268, 21}, {269, 24}, {280, 11}, {281, 2},  {282, 30},  {283, 3},  {284, 1},
        {330, 74},  {331, 34}, {332, 33}, {333, 32}, {334, 31}, {335, 35}, {336, 89},  {340, 12}, {341, 14},
        {342, 16},  {343, 19}, {344, 13}, {345, 15}, {346, 17}, {347, 19}, {348, 0}};
    for (int i = 0; i <= 13; i++)
        expected.push_back({44 + i, 72 + i}); // , - . / 0..9
    for (int i = 0; i < 26; i++)
        expected.push_back({65 + i, 124 + i}); // A..Z
    for (int i = 0; i < 3; i++)
        expected.push_back({91 + i, 119 + i}); // [ \ ]
    for (int i = 0; i < 12; i++)
        expected.push_back({290 + i, 47 + i}); // F1..F12
    for (int i = 0; i < 13; i++)
        expected.push_back({302 + i, 0}); // F13..F25
    for (int i = 0; i < 10; i++)
        expected.push_back({320 + i, 76 + i}); // keypad digits
    EXPECT_EQ(expected.size() + 1, kGLFWKeyTableRows) << "the menu key has two rows";

    const std::string why;
    ASSERT_TRUE(vltest::EnsureXServer());
    GLViewImpl* view = new GLViewImpl(true); // fills the map
    for (const auto& [glfwKey, code] : expected)
        EXPECT_EQ(static_cast<int>(GLFWViewImpl::keyCodeForGLFWKey(glfwKey)), code) << "GLFW key " << glfwKey;
    EXPECT_EQ(static_cast<int>(GLFWViewImpl::keyCodeForGLFWKey(400)), 0) << "a key outside the table";
    view->release();
}

class GLFWViewInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
        setDirectorServices(nullptr);
        Director::ClearAndReset();
        setClientContextAttrs();
        // é, € and U+1F600 on keys of their own before GLFW reads the keymap.
        ASSERT_TRUE(mapKeysyms({0xe9, 0x20ac, 0x101f600}));
        view = adopt(GLViewImpl::createWithRect("Vortelune", Rect(0, 0, 480, 320), 1.0f, true));
        ASSERT_NE(view, nullptr);
        Director::getInstance()->setOpenGLView(view);
        window = windowId(view);
        pumpFor(view, 30);
        recorder = new EventRecorder();
        // No window manager: the keyboard follows the pointer.
        ASSERT_TRUE(movePointer(640, 400));
        pumpFor(view, 30);
        recorder->clear();
    }
    void TearDown() override {
        delete recorder;
        Director::ClearAndReset();
        if (view != nullptr)
            view->release();
    }

    // Pumps until `count` lines starting with `prefix` have arrived.
    bool waitFor(const std::string& prefix, size_t count) {
        return pumpUntil(view, [&] { return recorder->count(prefix) >= count; });
    }

    GLViewImpl* view = nullptr;
    unsigned long window = 0;
    EventRecorder* recorder = nullptr;
};

TEST_F(GLFWViewInputTest, TypedKeysGiveTheEngineCodes) {
    // KP_End is the keypad's 1 key with num lock off.
    ASSERT_TRUE(xdotool("key a Return F1 F13 Menu KP_Enter KP_End space bracketleft Tab grave Home"));
    const std::vector<std::string> presses = {"key+124", "key+164", "key+47",  "key+0", "key+0",   "key+35",
                                              "key+77",  "key+59",  "key+119", "key+8", "key+123", "key+21"};
    ASSERT_TRUE(waitFor("key-", presses.size())) << recorder->dump();
    EXPECT_EQ(recorder->lines("key+"), presses) << recorder->dump();
    std::vector<std::string> releases;
    for (const std::string& press : presses)
        releases.push_back("key-" + press.substr(4));
    EXPECT_EQ(recorder->lines("key-"), releases);
    // Home also reaches the text input as a control key; Return does not.
    EXPECT_EQ(recorder->lines("control"), std::vector<std::string>{"control 21"}) << recorder->dump();
}

TEST_F(GLFWViewInputTest, TypedTextReachesTheTextInputWholeBeyondTheBasicPlane) {
    ASSERT_TRUE(xdotool("type --delay 30 'hé€😀'"));
    ASSERT_TRUE(waitFor("text", 4)) << recorder->dump();
    const std::vector<std::string> expected = {"text h", "text é", "text €", "text 😀"};
    EXPECT_EQ(recorder->lines("text"), expected) << recorder->dump();
    ASSERT_TRUE(xdotool("key BackSpace Left Right Escape Delete End Up"));
    ASSERT_TRUE(waitFor("key-", 11)) << recorder->dump();
    pumpFor(view, 30);
    const std::vector<std::string> editing = {"backspace", "control 26", "control 27",
                                              "control 6", "control 23", "control 24"};
    std::vector<std::string> seen = recorder->lines("backspace");
    for (const std::string& line : recorder->lines("control"))
        seen.push_back(line);
    EXPECT_EQ(seen, editing) << recorder->dump();
    EXPECT_EQ(recorder->count("text"), 4u) << "editing keys insert no function-key characters";
}

TEST_F(GLFWViewInputTest, KeyRepeatEditsTextButGivesNoKeyboardEvent) {
    GLFWwindow* w = view->getWindow();
    view->onGLFWKeyCallback(w, GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    view->onGLFWKeyCallback(w, GLFW_KEY_LEFT, 0, GLFW_REPEAT, 0);
    view->onGLFWKeyCallback(w, GLFW_KEY_A, 0, GLFW_REPEAT, 0);
    const std::vector<std::string> expected = {"backspace", "control 26"};
    EXPECT_EQ(recorder->lines(), expected) << recorder->dump();
    view->onGLFWKeyCallback(w, GLFW_KEY_F13, 0, GLFW_PRESS, 0);
    view->onGLFWKeyCallback(w, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(recorder->lines("key"), (std::vector<std::string>{"key+0", "key-7"}));
    EXPECT_EQ(recorder->count("backspace"), 1u) << "a release edits nothing";
}

TEST_F(GLFWViewInputTest, CodePointsBecomeWholeUTF8Characters) {
    struct Case {
        unsigned int codepoint;
        const char* text; // null: nothing inserted
    };
    const Case cases[] = {
        {'a', "a"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10000, "\xF0\x90\x80\x80"}, // low 16 bits 0: still a character
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0, nullptr},
        {0xF700, nullptr}, // the original platform's arrow-key characters
        {0xF703, nullptr},
        {0xF72B, nullptr},
        {0xF739, nullptr},
        {0xF704, "\xEF\x9C\x84"}, // not in the filter
        {0xD800, nullptr}, // a lone surrogate is no character
        {0x110000, nullptr},
    };
    for (const Case& c : cases) {
        recorder->clear();
        view->onGLFWCharCallback(view->getWindow(), c.codepoint);
        const std::vector<std::string> expected =
            c.text != nullptr ? std::vector<std::string>{std::string("text ") + c.text} : std::vector<std::string>{};
        EXPECT_EQ(recorder->lines(), expected) << std::hex << "U+" << c.codepoint;
    }
}

TEST_F(GLFWViewInputTest, LeftClickGivesMouseEventsAndTouchZero) {
    view->setDesignResolutionSize(640, 400, ResolutionPolicy::SHOW_ALL); // scale 2
    ASSERT_TRUE(movePointer(300, 200));
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(waitFor("ended", 1)) << recorder->dump();
    // View space: from the viewport's bottom left; touches: y down.
    const std::vector<std::string> expected = {"move b-1 (150,300)", "began 0@(150,100)", "down b0 (150,300)",
                                               "ended 0@(150,100)", "up b0 (150,300)"};
    EXPECT_EQ(recorder->lines(), expected) << recorder->dump();

    recorder->clear();
    ASSERT_TRUE(xdotool("mousedown 1 mousemove --sync 400 300 mouseup 1"));
    ASSERT_TRUE(waitFor("ended", 1)) << recorder->dump();
    // The press is placed by the motion events before it, although the
    // pointer is already further on when it is read.
    const std::vector<std::string> drag = {"began 0@(150,100)", "down b0 (150,300)", "moved 0@(200,150)",
                                           "move b0 (200,250)", "ended 0@(200,150)", "up b0 (200,250)"};
    EXPECT_EQ(recorder->lines(), drag) << recorder->dump();

    recorder->clear();
    ASSERT_TRUE(xdotool("click 3 click 2 click 4 click 5"));
    ASSERT_TRUE(waitFor("scroll", 2)) << recorder->dump();
    const std::vector<std::string> others = {"down b1 (200,250)", "up b1 (200,250)",         "down b2 (200,250)",
                                             "up b2 (200,250)",   "scroll (0,-1) (200,250)", "scroll (0,1) (200,250)"};
    EXPECT_EQ(recorder->lines(), others) << "no touch for other buttons; wheel up scrolls by -1\n" << recorder->dump();
}

TEST_F(GLFWViewInputTest, LeftPressOutsideTheViewportStartsNoTouch) {
    view->setDesignResolutionSize(1280, 400, ResolutionPolicy::SHOW_ALL); // viewport y from 200 to 600
    ASSERT_TRUE(movePointer(640, 100));
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(waitFor("up", 1)) << recorder->dump();
    EXPECT_EQ(recorder->count("began"), 0u) << recorder->dump();
    EXPECT_EQ(recorder->count("ended"), 0u) << "the release ends no touch";
    EXPECT_EQ(recorder->lines("down"), std::vector<std::string>{"down b0 (640,500)"});
}

TEST_F(GLFWViewInputTest, ClickAfterTheWindowMovedUnderAStillPointer) {
    // X reports no motion when the window moves under the pointer: the
    // last move event (640, 400) is stale, the pointer is now at (540, 350)
    // in the window.
    ASSERT_TRUE(xdotool("windowmove --sync " + std::to_string(window) + " 100 50"));
    ASSERT_TRUE(pumpUntil(view, [&] {
        Geometry g;
        return xwininfo(window, &g) && g.x == 100;
    }));
    pumpFor(view, 30);
    recorder->clear();
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(waitFor("up", 1)) << recorder->dump();
    const std::vector<std::string> expected = {"began 0@(540,350)", "down b0 (540,450)", "ended 0@(540,350)",
                                               "up b0 (540,450)"};
    EXPECT_EQ(recorder->lines(), expected) << recorder->dump();
}

TEST_F(GLFWViewInputTest, NewWindowHasItsViewportBeforeAnyResize) {
    // The design resolution follows the window from the start, so the first
    // click's view-space y is not flipped against an empty viewport.
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(0, 0, 1280, 800)));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(waitFor("up", 1)) << recorder->dump();
    EXPECT_EQ(recorder->lines("down"), std::vector<std::string>{"down b0 (640,400)"}) << recorder->dump();
}

TEST_F(GLFWViewInputTest, ZoomedWindowReportsFramePoints) {
    view->setFrameZoomFactor(0.5f); // window 640 x 400 for the 1280 x 800 frame
    pumpFor(view, 50);
    recorder->clear();
    Geometry geometry;
    ASSERT_TRUE(xwininfo(window, &geometry));
    ASSERT_EQ(geometry.width, 640);
    ASSERT_TRUE(movePointer(geometry.x + 100, geometry.y + 50));
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(waitFor("ended", 1)) << recorder->dump();
    // Frame points are window pixels / zoom; the design resolution follows
    // the window's pixels (640 x 400), so design points are frame points / 2.
    EXPECT_TRUE(view->getMousePosition().equals(Vec2(200, 100)));
    EXPECT_EQ(recorder->lines("began"), std::vector<std::string>{"began 0@(100,50)"}) << recorder->dump();
}

TEST_F(GLFWViewInputTest, ResizingTheWindowMovesFrameDesignAndViewport) {
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(window) + " 800 600"));
    ASSERT_TRUE(waitFor("custom glview_window_resized", 1)) << recorder->dump();
    pumpFor(view, 30);
    EXPECT_EQ(recorder->count("custom glview_window_resized"), 1u) << recorder->dump();
    EXPECT_TRUE(view->getFrameSize().equals(Size(800, 600)));
    EXPECT_TRUE(view->getDesignResolutionSize().equals(Size(800, 600))) << "the design follows the window";
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    EXPECT_TRUE(view->getViewPortRect().equals(Rect(0, 0, 800, 600)));
    EXPECT_TRUE(Director::getInstance()->getWinSize().equals(Size(800, 600)));
    const DefaultViewport v = getDefaultViewport();
    EXPECT_TRUE(Rect(v.left, v.bottom, v.width, v.height).equals(Rect(0, 0, 800, 600)));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);

    // A zero size (a minimised window on some systems) changes nothing.
    recorder->clear();
    view->onGLFWWindowSizeFunCallback(view->getWindow(), 0, 300);
    view->onGLFWWindowSizeFunCallback(view->getWindow(), 300, 0);
    EXPECT_TRUE(view->getFrameSize().equals(Size(800, 600)));
    EXPECT_TRUE(recorder->lines().empty());

    // Moving the window re-applies the Director's viewport.
    setDefaultViewport({});
    ASSERT_TRUE(xdotool("windowmove --sync " + std::to_string(window) + " 40 30"));
    ASSERT_TRUE(pumpUntil(view, [] { return getDefaultViewport().width == 800; }));
}

} // namespace
