// The scene's input end to end, as a player drives it: the real WebKitGTK
// page posts the session command, the native client connects on loopback to
// the test game server streaming an ffmpeg clip, and xdotool types, clicks
// and drags on the real GLFW window of the private Xvfb. What the game gets
// is the peer's own input decoder's texts ("p0 j0 +0x10"), what the page
// gets the messages it posts back; the overlays are checked in GL read-backs.
// A gamepad is an SDL virtual joystick read by the scene's own SDL back end.

#include "../session/PageSessionTest.h"

#include "app/overlays/GamepadNotifications.h"
#include "app/overlays/TouchButton.h"
#include "app/overlays/TouchButtonManager.h"
#include "client/input/InputTarget.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/Button.h"
#include "kite/ui/WebView.h"

#include "support/controllers/SDLVirtualPad.h"
#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/InputPeer.h"
#include "support/xserver/XdoTool.h"

#include <GLFW/glfw3.h>
#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

constexpr int kLocalPortOffset = 18; // the client binds the server's RTP port plus this

using sessiontest::UrlEncoded;

std::string joined(const Texts& t) {
    std::string s;
    for (const std::string& x : t)
        s += (s.empty() ? "" : "|") + x;
    return s;
}

// The latest value of axis `axis` among the texts ("p0 a0=-32768"), or
// `fallback` when none moved it.
int latestAxis(const Texts& texts, int axis, int fallback) {
    const std::string prefix = "p0 a" + std::to_string(axis) + "=";
    int value = fallback;
    for (const std::string& t : texts)
        if (t.compare(0, prefix.size(), prefix) == 0)
            value = std::atoi(t.c_str() + prefix.size());
    return value;
}

// An overlay pixel over the black bars beside the picture: lit when clearly
// brighter than black.
bool lit(const vltest::Rgba& c) { return c.r + c.g + c.b > 90; }
// Any lit pixel within two of (x, y), for lines one pixel wide.
bool litNear(const vltest::PixelBlock& shot, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx >= 0 && x + dx < shot.width && y + dy >= 0 && y + dy < shot.height &&
                lit(shot.at(x + dx, y + dy)))
                return true;
    return false;
}

class PageInput : public sessiontest::PageSessionTest {
protected:
    PageInput() : PageSessionTest(kLocalPortOffset) {}

    gameserver::FrameLink::FrameHandler frameHandler() override {
        return input.Handler(control.Handler(session.Handler()));
    }

    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "peer events: %s\n", joined(input.EventTexts()).c_str());
        // The window is shared by every test of the program.
        if (m_initialFrame.width > 0 && director != nullptr && director->getOpenGLView() != nullptr &&
            !frameSize().equals(m_initialFrame)) {
            resizeWindow(static_cast<int>(m_initialFrame.width), static_cast<int>(m_initialFrame.height));
        }
        PageSessionTest::TearDown();
    }

    GLFWwindow* glfwWindow() const {
        return static_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView())->getWindow();
    }
    kite2d::Size frameSize() const { return director->getOpenGLView()->getFrameSize(); }

    bool resizeWindow(int width, int height) {
        if (m_initialFrame.width <= 0)
            m_initialFrame = frameSize();
        if (static_cast<int>(frameSize().width) == width && static_cast<int>(frameSize().height) == height)
            return true; // no configure event would come
        if (!vltest::Xdo("windowsize --sync " + std::to_string(gameWindow()) + " " + std::to_string(width) + " " +
                         std::to_string(height)))
            return false;
        return scenetest::RunFramesUntil(
            [&] {
                const kite2d::Size f = frameSize();
                return static_cast<int>(f.width) == width && static_cast<int>(f.height) == height;
            },
            5000);
    }

    // The page posts a session request for a game in `style`, with the input
    // map and button layout given; the game runs with its first picture on
    // screen, the window has the keyboard, the pointer rests on it and the
    // initial start press is over.
    void runGame(uint16_t style, const std::string& map, const std::string& layout, uint8_t cursorType = 0) {
        gameserver::InputSetup setup;
        setup.controlStyle = style;
        setup.cursorType = cursorType;
        input.SetSetupOnIdentification(setup);
        if (scene == nullptr) {
            ASSERT_NO_FATAL_FAILURE(startScene());
        }
        pagePosts(sessionRequest("&control=" + UrlEncoded(map) + "&gameProfile=" + UrlEncoded(layout)));
        ASSERT_NO_FATAL_FAILURE(connectAndStream());
        ASSERT_NO_FATAL_FAILURE(waitForGameInStyle(style));
        std::string why;
        ASSERT_TRUE(vltest::XdoFocus(gameWindow(), &why)) << why;
        // Off the centre, where a captured pointer has been put already: a
        // pointer that never moves leaves the game idle (cursor and buttons
        // hidden).
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(frameSize().width / 2) + 31,
                                      static_cast<int>(frameSize().height / 2) + 17, &why))
            << why;
        scenetest::RunFramesFor(200);
        if (waitForText("p0 start+", 100)) {
            ASSERT_TRUE(waitForText("p0 start-", 3000));
        }
        scenetest::RunFramesFor(100);
        mark();
    }

    // The peer's events since the last mark.
    Texts since() const {
        const Texts all = input.EventTexts();
        return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_mark, all.size())), all.end());
    }
    void mark() { m_mark = input.EventTexts().size(); }
    // Runs frames until `text` is among the events since the mark.
    bool waitForText(const std::string& text, int limitMs = 5000) {
        return scenetest::RunFramesUntil(
            [&] {
                const Texts t = since();
                return std::find(t.begin(), t.end(), text) != t.end();
            },
            limitMs);
    }
    // The pause the game server was asked for, and the page told of.
    void expectPaused(int pausedMessagesBefore) {
        EXPECT_TRUE(scenetest::RunFramesUntil([&] { return scene->state == VorteluneScene::STARTED_PAUSED; }, 5000))
            << scene->state;
        EXPECT_TRUE(scenetest::RunFramesUntil([&] { return !control.PauseRequests().empty(); }, 5000));
        const std::vector<gameserver::PauseRequest> pauses = control.PauseRequests();
        ASSERT_FALSE(pauses.empty());
        EXPECT_TRUE(pauses.back().paused);
        EXPECT_TRUE(waitForPageMessages("gamePaused", pausedMessagesBefore + 1, 5000));
    }

    // Where a touch button shows, in window pixels from the top left.
    kite2d::Vec2 windowPointOf(const TouchButton* button) const {
        const kite2d::ui::Button* w = button->GetWidget();
        const kite2d::Vec2 gl = w->getParent()->convertToWorldSpace(w->getPosition());
        return kite2d::Vec2(gl.x, frameSize().height - gl.y);
    }
    template <class T> std::vector<T*> buttonsOf() const {
        std::vector<T*> out;
        if (scene->touchButtons != nullptr)
            for (TouchButton* b : scene->touchButtons->GetButtons())
                if (auto* t = dynamic_cast<T*>(b))
                    out.push_back(t);
        return out;
    }
    // The buttons hide while the pointer idles: a move shows them again.
    bool buttonsShown() {
        std::string why;
        const int x = static_cast<int>(frameSize().width / 2), y = static_cast<int>(frameSize().height / 2);
        if (!vltest::XdoMoveTo(gameWindow(), x + 7, y, &why) || !vltest::XdoMoveTo(gameWindow(), x, y, &why))
            return false;
        return scenetest::RunFramesUntil(
            [&] {
                for (TouchButton* b : scene->touchButtons->GetButtons())
                    if (!b->GetWidget()->isVisible() || b->GetWidget()->getOpacity() != 255)
                        return false;
                return true;
            },
            4000);
    }
    // A click of the left button at a window point, pressed and released
    // with the frames run between, so each reaches the scene on its own.
    void press(const kite2d::Vec2& at, bool down) {
        std::string why;
        if (down) {
            ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(at.x), static_cast<int>(at.y), &why)) << why;
        }
        ASSERT_TRUE(vltest::XdoButton(1, down, &why)) << why;
    }

    // A finger of the scene's touch path that is not the X pointer (X has
    // one pointer, and GLFW no touch), in window pixels from the top left.
    void finger(kite2d::EventTouch::EventCode code, int id, float x, float y) {
        m_finger.setTouchData(id, x, y);
        kite2d::EventTouch event;
        event.setEventCode(code);
        event.addTouch(&m_finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    gameserver::InputPeer input{session, gameserver::SessionOptions{}};
    gameserver::ControlPeer control{session};

private:
    size_t m_mark = 0;
    kite2d::Size m_initialFrame;
    kite2d::Touch m_finger;
};

// The kite thread scans the controllers while the scene waits for the game,
// the client's polling thread while it plays: never both, from the moment the
// session is made (both scanned until the first change of state).
TEST_F(PageInput, ControllerScansBelongToOneThreadFromTheSessionsStart) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    pagePosts(sessionRequest());
    bool suspended = false;
    VorteluneScene::StartGameStage at = VorteluneScene::NOT_RUNNING;
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            WORMCritSectScopeRead hold(scene->nativeLock);
            if (scene->nativeSession == nullptr || scene->nativeSession->inputTarget == nullptr)
                return false;
            suspended = scene->nativeSession->inputTarget->IsGameControllerPollSuspended();
            at = scene->state;
            return true;
        },
        10000))
        << log.Dump();
    EXPECT_TRUE(suspended) << "the client's thread scans the controllers beside the kite thread in "
                           << VorteluneScene::getStateName(at);
    ASSERT_NO_FATAL_FAILURE(connectAndStream());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state;
    WORMCritSectScopeRead hold(scene->nativeLock);
    ASSERT_NE(scene->nativeSession, nullptr);
    EXPECT_FALSE(scene->nativeSession->inputTarget->IsGameControllerPollSuspended())
        << "the game runs without controller scans";
}

TEST_F(PageInput, TypedKeysReachTheGameByTheMapAndEscapePausesIt) {
    ASSERT_NO_FATAL_FAILURE(runGame(8, "map { k.Q -> k.W; k.SPACE -> j1.b.a; }", ""));
    std::string why;
    // A unmapped keeps its own key (36), Q gives W's (58), Space the
    // joystick's first button. Each key is held over a few frames, as a
    // hand holds it: a tap whose press and release fall into one event pump
    // never shows in the key state the game's input is polled from.
    for (const char* key : {"a", "q", "space"}) {
        ASSERT_TRUE(vltest::XdoKey(key, vltest::XdoKeyAction::Down, &why)) << why;
        scenetest::RunFramesFor(80);
        ASSERT_TRUE(vltest::XdoKey(key, vltest::XdoKeyAction::Up, &why)) << why;
        scenetest::RunFramesFor(80);
    }
    ASSERT_TRUE(waitForText("p0 j0 -0x10")) << joined(since());
    EXPECT_EQ(since(), (Texts{"p0 k36+", "p0 k36-", "p0 k58+", "p0 k58-", "p0 j0 +0x10", "p0 j0 -0x10"}));
    EXPECT_EQ(scene->lastInputForm, INPUT_FORM_KEYBOARD);

    const int paused = pageMessageCount("gamePaused");
    ASSERT_TRUE(vltest::XdoKey("Escape", vltest::XdoKeyAction::Tap, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(expectPaused(paused));
    EXPECT_EQ(log.Count("Back key released"), 1u) << log.Dump();
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, AbsoluteMouseClicksOnTheLetterBoxedPictureGiveItsOwnPosition) {
    // Style 3: the mouse is the game's absolute mouse. The 4:3 clip is fitted
    // into the window, with bars beside it in the wide window and above and
    // below it in the narrow one.
    ASSERT_NO_FATAL_FAILURE(runGame(3, "", ""));
    int ax = 0, ay = 0;
    for (const kite2d::Size& size : {frameSize(), kite2d::Size(800, 780)}) {
        ASSERT_TRUE(resizeWindow(static_cast<int>(size.width), static_cast<int>(size.height)));
        scenetest::RunFramesFor(100);
        const float width = std::min(size.width, size.height * 4 / 3), height = width * 3 / 4;
        const float left = (size.width - width) / 2, top = (size.height - height) / 2;
        const int x0 = static_cast<int>(std::ceil(left)), x1 = static_cast<int>(std::floor(left + width)) - 1;
        const int y0 = static_cast<int>(std::ceil(top)), y1 = static_cast<int>(std::floor(top + height)) - 1;
        struct Point {
            int x, y; // window pixels from the top left
        };
        for (const Point& p : {Point{static_cast<int>(size.width / 2), static_cast<int>(size.height / 2)},
                               Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
            mark();
            std::string why;
            ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), p.x, p.y, &why)) << why;
            scenetest::RunFramesFor(60);
            ASSERT_TRUE(vltest::Xdo("click 1", &why)) << why;
            // The release of the left button ends the click.
            ASSERT_TRUE(scenetest::RunFramesUntil(
                [&] {
                    for (const std::string& t : since())
                        if (t.find(" ab -") != std::string::npos)
                            return true;
                    return false;
                },
                5000))
                << joined(since());
            const Texts all = input.EventTexts();
            ax = latestAxis(all, 0, ax);
            ay = latestAxis(all, 1, ay);
            // 0..1 across the picture as -32768..32767, y from the top; the
            // game's mouse moves in the 320 x 240 clip's own pixels, so
            // within one of those.
            const float fx = (p.x - left) / width, fy = (p.y - top) / height;
            EXPECT_NEAR(ax, fx * 65535.0f - 32768.0f, 65535.0f / 320)
                << "at " << p.x << "," << p.y << " of " << size.width << " x " << size.height;
            EXPECT_NEAR(ay, fy * 65535.0f - 32768.0f, 65535.0f / 240)
                << "at " << p.x << "," << p.y << " of " << size.width << " x " << size.height;
        }
    }
    EXPECT_EQ(scene->lastInputForm, INPUT_FORM_MOUSE);
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, MiddleClicksFreeAndCatchACapturedPointerAndNeverReachTheGame) {
    // Cursor type 4: the game captures the pointer (GLFW's disabled cursor).
    ASSERT_NO_FATAL_FAILURE(runGame(3, "", "", 4));
    GLFWwindow* w = glfwWindow();
    const auto cursorIs = [&](int mode) { return glfwGetInputMode(w, GLFW_CURSOR) == mode; };
    const std::string win = std::to_string(gameWindow());
    std::string why;
    const auto middleClick = [&] { return vltest::Xdo("click --window " + win + " 2", &why); };
    const auto middleReached = [&] {
        for (const std::string& t : since())
            if (t.find(" ab ") != std::string::npos)
                return true;
        return false;
    };

    // Freed: the cursor shows, and neither moves nor clicks reach the game.
    ASSERT_TRUE(middleClick()) << why;
    ASSERT_TRUE(
        scenetest::RunFramesUntil([&] { return !scene->pointerEnabled && cursorIs(GLFW_CURSOR_NORMAL); }, 5000));
    scenetest::RunFramesFor(200);
    mark();
    ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), 300, 200, &why)) << why;
    ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), 900, 500, &why)) << why;
    scenetest::RunFramesFor(400);
    EXPECT_EQ(since(), Texts{}) << "a freed pointer is not the game's";

    // Caught again: moves reach the game, the middle click itself did not.
    ASSERT_TRUE(middleClick()) << why;
    ASSERT_TRUE(
        scenetest::RunFramesUntil([&] { return scene->pointerEnabled && cursorIs(GLFW_CURSOR_DISABLED); }, 5000));
    scenetest::RunFramesFor(200);
    EXPECT_FALSE(middleReached()) << joined(since());
    mark();
    ASSERT_TRUE(vltest::Xdo("mousemove_relative --sync -- 40 30", &why)) << why;
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return !since().empty(); }, 5000)) << "a caught pointer moves the game";
    scenetest::RunFramesFor(200);
    EXPECT_FALSE(middleReached()) << joined(since());
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, TouchButtonsByClicksFireStartAndBackAndFollowAResize) {
    // A diamond of two fire buttons, the second sending fire button 3.
    ASSERT_NO_FATAL_FAILURE(
        runGame(8, "",
                R"({"controls": {"generic": {"css": "game-controls-diamond"}, "buttons": {"fire1Button": {}, )"
                R"("fire2Button": {"mapbutton": "3"}}}})"));
    const std::vector<FireButton*> fire = buttonsOf<FireButton>();
    ASSERT_EQ(fire.size(), 2u);
    ASSERT_EQ(buttonsOf<StartButton>().size(), 1u);
    ASSERT_EQ(buttonsOf<BackButton>().size(), 1u);
    ASSERT_TRUE(buttonsShown());

    // Fire button n is bit 4 + n - 1 of the first joystick: pressed while the
    // button is held, released with it; nothing of the click as a pointer.
    const char* const bits[] = {"0x10", "0x40"};
    const auto clickFire = [&](size_t i, const std::string& when) {
        mark();
        const kite2d::Vec2 at = windowPointOf(fire[i]);
        ASSERT_NO_FATAL_FAILURE(press(at, true));
        ASSERT_TRUE(waitForText(std::string("p0 j0 +") + bits[i])) << when << " " << i << ": " << joined(since());
        scenetest::RunFramesFor(100);
        EXPECT_EQ(since(), Texts{std::string("p0 j0 +") + bits[i]}) << when << " held";
        ASSERT_NO_FATAL_FAILURE(press(at, false));
        ASSERT_TRUE(waitForText(std::string("p0 j0 -") + bits[i])) << when << " " << i << ": " << joined(since());
        scenetest::RunFramesFor(100);
        EXPECT_EQ(since(), (Texts{std::string("p0 j0 +") + bits[i], std::string("p0 j0 -") + bits[i]})) << when;
    };
    for (size_t i = 0; i < fire.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(clickFire(i, "at 1280 x 720"));

    // START: a start press, released shortly after.
    mark();
    std::string why;
    const kite2d::Vec2 start = windowPointOf(buttonsOf<StartButton>()[0]);
    ASSERT_TRUE(vltest::XdoClick(gameWindow(), static_cast<int>(start.x), static_cast<int>(start.y), 1, &why)) << why;
    ASSERT_TRUE(waitForText("p0 start-")) << joined(since());
    scenetest::RunFramesFor(100);
    EXPECT_EQ(since(), (Texts{"p0 start+", "p0 start-"}));

    // A smaller window: the buttons move to their places in it and keep
    // their size, and are pressed there.
    // A smaller window: the diamond keeps its place at the bottom right
    // corner and its size, and is pressed there.
    const kite2d::Size wide = frameSize();
    std::vector<kite2d::Vec2> before;
    std::vector<float> scales;
    for (FireButton* b : fire) {
        before.push_back(windowPointOf(b));
        scales.push_back(b->GetWidget()->getScale());
    }
    ASSERT_TRUE(resizeWindow(1000, 600));
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return scene->visibleSizeCache.equals(frameSize()); }, 3000));
    scenetest::RunFramesFor(100);
    for (size_t i = 0; i < fire.size(); ++i) {
        const kite2d::Vec2 now = windowPointOf(fire[i]);
        EXPECT_NEAR(1000 - now.x, wide.width - before[i].x, 0.5f) << i << ": from the right edge";
        EXPECT_NEAR(600 - now.y, wide.height - before[i].y, 0.5f) << i << ": from the bottom edge";
        EXPECT_EQ(fire[i]->GetWidget()->getScale(), scales[i]) << i;
    }
    ASSERT_TRUE(buttonsShown());
    for (size_t i = 0; i < fire.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(clickFire(i, "at 1000 x 600"));

    // Back pauses the game.
    const int paused = pageMessageCount("gamePaused");
    const kite2d::Vec2 back = windowPointOf(buttonsOf<BackButton>()[0]);
    ASSERT_TRUE(vltest::XdoClick(gameWindow(), static_cast<int>(back.x), static_cast<int>(back.y), 1, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(expectPaused(paused));
    EXPECT_EQ(log.Count("Back touch button pressed"), 1u) << log.Dump();
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, DragsOnEachHalfMoveThatHalfsStickWithItsRaysUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(runGame(8, "vj { count = 2; }", ""));
    std::string why;
    struct Drag {
        int fromX, fromY, toX, toY; // window pixels from the top left
        const char* pressed;
        const char* released;
    };
    for (const Drag& d : {Drag{300, 400, 400, 400, "p0 j0 +0x8", "p0 j0 -0x8"},
                          Drag{1000, 400, 1000, 300, "p0 j1 +0x1", "p0 j1 -0x1"}}) {
        mark();
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), d.fromX, d.fromY, &why)) << why;
        ASSERT_TRUE(vltest::XdoButton(1, true, &why)) << why;
        scenetest::RunFramesFor(60);
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), d.toX, d.toY, &why)) << why;
        EXPECT_TRUE(waitForText(d.pressed)) << joined(since());
        ASSERT_TRUE(vltest::XdoButton(1, false, &why)) << why;
        EXPECT_TRUE(waitForText(d.released)) << joined(since());
        scenetest::RunFramesFor(100);
        EXPECT_EQ(since(), (Texts{d.pressed, d.released}));
    }

    // Begun in the bar left of the picture and dragged down in it: the
    // eight rays (radius 30 to 50) sit around the pointer, the circle of
    // radius 75 stays where the drag began. The bars are wide enough in
    // these windows; GL rows count from the bottom.
    for (const kite2d::Size& size : {kite2d::Size(1280, 600), kite2d::Size(1280, 500)}) {
        ASSERT_TRUE(resizeWindow(static_cast<int>(size.width), static_cast<int>(size.height)));
        const int h = static_cast<int>(size.height);
        // Held within the circle: farther, the stick's centre follows.
        const int sx = 40, sy = h / 2 - 50, px = 90, py = h / 2 - 10; // from the top
        mark();
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), sx, sy, &why)) << why;
        ASSERT_TRUE(vltest::XdoButton(1, true, &why)) << why;
        scenetest::RunFramesFor(60);
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), px, py, &why)) << why;
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return !since().empty(); }, 5000));
        scenetest::RunFramesFor(100);
        const vltest::PixelBlock shot = captureFrame(3000);
        ASSERT_EQ(shot.height, h);
        const std::string at = std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(h);
        if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
            vltest::SavePNG(shot, std::string(dir) + "/page-input-stick-" + at + ".png");
        const int gx = px, gy = h - py, gsx = sx, gsy = h - sy;
        const vltest::Rgba ray{140, 185, 218, 255};
        for (const auto& p : {std::make_pair(gx + 40, gy), std::make_pair(gx - 40, gy), std::make_pair(gx, gy + 40),
                              std::make_pair(gx, gy - 40)})
            EXPECT_TRUE(vltest::Near(shot.at(p.first, p.second), ray, 12))
                << at << ": a ray at " << p.first << "," << p.second << ": " << shot.at(p.first, p.second);
        EXPECT_FALSE(litNear(shot, gx, gy)) << at << ": nothing under the pointer itself";
        EXPECT_FALSE(litNear(shot, gsx, gsy)) << at << ": no ray where the drag began";
        for (const auto& p :
             {std::make_pair(gsx + 75, gsy), std::make_pair(gsx, gsy + 75), std::make_pair(gsx, gsy - 75)})
            EXPECT_TRUE(litNear(shot, p.first, p.second))
                << at << ": the circle round the start at " << p.first << "," << p.second;
        ASSERT_TRUE(vltest::XdoButton(1, false, &why)) << why;
        scenetest::RunFramesFor(200);
    }
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, DigitalPadsGiveEachDirectionAndLiftingReleasesOnlyThatPad) {
    ASSERT_NO_FATAL_FAILURE(runGame(8, "vj { count = 2; digital = on; }", ""));
    // A window whose bars beside the picture hold the pads whole, so their
    // segments show against black.
    ASSERT_TRUE(resizeWindow(1280, 600));
    std::string why;
    // Pad 0 sits 0.1747 H from the left edge, 0.1735 H above the bottom,
    // radius 0.0881 H; pad 1 as far from the right edge.
    const auto padCentre = [&](int pad) {
        const kite2d::Size f = frameSize();
        const float x = 0.1747f * f.height;
        return kite2d::Vec2(pad == 0 ? x : f.width - x, f.height - 0.1735f * f.height); // from the top
    };
    struct Way {
        float dx, dy; // y downward, as on screen
        std::set<std::string> bits;
    };
    const Way ways[] = {
        {0, -1, {"0x1"}}, {1, -1, {"0x1", "0x8"}}, {1, 0, {"0x8"}},  {1, 1, {"0x2", "0x8"}},
        {0, 1, {"0x2"}},  {-1, 1, {"0x2", "0x4"}}, {-1, 0, {"0x4"}}, {-1, -1, {"0x1", "0x4"}},
    };
    const kite2d::Vec2 c0 = padCentre(0);
    const float reach = 0.05f * frameSize().height; // inside the pad, past the dead zone
    ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(c0.x), static_cast<int>(c0.y), &why)) << why;
    ASSERT_TRUE(vltest::XdoButton(1, true, &why)) << why;
    scenetest::RunFramesFor(100);
    for (const Way& w : ways) {
        mark();
        const float len = std::hypot(w.dx, w.dy);
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(std::lround(c0.x + reach * w.dx / len)),
                                      static_cast<int>(std::lround(c0.y + reach * w.dy / len)), &why))
            << why;
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return since().size() >= w.bits.size(); }, 5000));
        ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(c0.x), static_cast<int>(c0.y), &why)) << why;
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return since().size() >= 2 * w.bits.size(); }, 5000));
        scenetest::RunFramesFor(100);
        std::set<std::string> pressed, released;
        for (const std::string& t : since()) {
            if (t.rfind("p0 j0 +", 0) == 0)
                pressed.insert(t.substr(7));
            else if (t.rfind("p0 j0 -", 0) == 0)
                released.insert(t.substr(7));
            else
                ADD_FAILURE() << "unexpected " << t;
        }
        EXPECT_EQ(pressed, w.bits) << w.dx << "," << w.dy << ": " << joined(since());
        EXPECT_EQ(released, w.bits) << w.dx << "," << w.dy << ": " << joined(since());
    }

    // Pad 1 held right by a second finger, pad 0 right by the pointer:
    // lifting the pointer releases pad 0 only.
    const kite2d::Vec2 c1 = padCentre(1);
    mark();
    finger(kite2d::EventTouch::EventCode::BEGAN, 1, c1.x, c1.y);
    finger(kite2d::EventTouch::EventCode::MOVED, 1, c1.x + reach, c1.y);
    ASSERT_TRUE(waitForText("p0 j1 +0x8")) << joined(since());
    ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(c0.x + reach), static_cast<int>(c0.y), &why)) << why;
    ASSERT_TRUE(waitForText("p0 j0 +0x8")) << joined(since());

    // Lit segments: radius 5 for the held direction, 1 for the others, at
    // half strength over the black bar; GL rows from the bottom.
    const auto expectLit = [&](const std::string& when) {
        const vltest::PixelBlock shot = captureFrame(3000);
        ASSERT_EQ(static_cast<float>(shot.width), frameSize().width) << when;
        if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
            vltest::SavePNG(shot, std::string(dir) + "/page-input-pads-" + when + ".png");
        const kite2d::Vec2 c = padCentre(0);
        const int x = static_cast<int>(c.x), y = static_cast<int>(frameSize().height - c.y);
        const int r = static_cast<int>(0.0881f * frameSize().height);
        EXPECT_TRUE(lit(shot.at(x + r / 3, y + 3))) << when << ": right lit " << shot.at(x + r / 3, y + 3);
        EXPECT_FALSE(lit(shot.at(x + 3, y + r / 2))) << when << ": up unlit " << shot.at(x + 3, y + r / 2);
        EXPECT_FALSE(lit(shot.at(x - r / 2, y + 3))) << when << ": left unlit " << shot.at(x - r / 2, y + 3);
        EXPECT_TRUE(litNear(shot, x - r / 2, y)) << when << ": the thin left segment";
    };
    ASSERT_NO_FATAL_FAILURE(expectLit("1280x600"));

    mark();
    ASSERT_TRUE(vltest::XdoButton(1, false, &why)) << why;
    ASSERT_TRUE(waitForText("p0 j0 -0x8")) << joined(since());
    scenetest::RunFramesFor(300);
    EXPECT_EQ(since(), Texts{"p0 j0 -0x8"}) << "pad 1 still held";
    finger(kite2d::EventTouch::EventCode::ENDED, 1, c1.x + reach, c1.y);
    EXPECT_TRUE(waitForText("p0 j1 -0x8")) << joined(since());

    // After a resize the pads are at their places in the new window.
    ASSERT_TRUE(resizeWindow(1280, 500));
    const kite2d::Vec2 moved = padCentre(0);
    ASSERT_TRUE(vltest::XdoMoveTo(gameWindow(), static_cast<int>(moved.x), static_cast<int>(moved.y), &why)) << why;
    ASSERT_TRUE(vltest::XdoButton(1, true, &why)) << why;
    scenetest::RunFramesFor(100);
    mark();
    ASSERT_TRUE(
        vltest::XdoMoveTo(gameWindow(), static_cast<int>(moved.x + 0.05f * 500), static_cast<int>(moved.y), &why))
        << why;
    ASSERT_TRUE(waitForText("p0 j0 +0x8")) << joined(since());
    scenetest::RunFramesFor(100);
    ASSERT_NO_FATAL_FAILURE(expectLit("1280x500"));
    ASSERT_TRUE(vltest::XdoButton(1, false, &why)) << why;
    EXPECT_TRUE(waitForText("p0 j0 -0x8")) << joined(since());
    EXPECT_EQ(input.DecodeFailures(), 0u);
}

TEST_F(PageInput, AGamepadDrivesThePageAsKeyNamesOnlyWhileThePageHasTheInput) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    vltest::SDLVirtualPad pad;
    ASSERT_TRUE(pad.Attached());
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return log.Contains("Gamepad Connected: 0"); }, 5000)) << log.Dump();

    const auto keyNames = [&] {
        std::vector<std::string> names;
        for (const nlohmann::json& m : pageMessages())
            if (m.is_object() && m.value("type", "") == "onKeyboardEvent")
                names.push_back(m.value("keyboardKey", "?"));
        return names;
    };
    // Each press gives its name once; releases give nothing.
    struct Press {
        int button;
        const char* name;
    };
    std::vector<std::string> expected;
    for (const Press& p :
         {Press{SDL_CONTROLLER_BUTTON_DPAD_UP, "d_pad_up"}, Press{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "d_pad_down"},
          Press{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "d_pad_left"}, Press{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "d_pad_right"},
          Press{SDL_CONTROLLER_BUTTON_START, "start"}, Press{SDL_CONTROLLER_BUTTON_A, "button_1"},
          Press{SDL_CONTROLLER_BUTTON_B, "button_2"}}) {
        ASSERT_TRUE(pad.SetButton(p.button, true));
        scenetest::RunFramesFor(60);
        ASSERT_TRUE(pad.SetButton(p.button, false));
        expected.push_back(p.name);
        EXPECT_TRUE(scenetest::RunFramesUntil([&] { return keyNames().size() >= expected.size(); }, 5000)) << p.name;
    }
    // The left stick crosses right once while held out, then down (SDL's y
    // grows downwards); back to the middle and out again crosses again.
    for (int16_t x : {30000, 31000, 32767}) {
        ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, x));
        scenetest::RunFramesFor(60);
    }
    expected.push_back("d_pad_right");
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    scenetest::RunFramesFor(60);
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767));
    scenetest::RunFramesFor(60);
    expected.push_back("d_pad_down");
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    scenetest::RunFramesFor(60);
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767));
    expected.push_back("d_pad_down");
    EXPECT_TRUE(scenetest::RunFramesUntil([&] { return keyNames().size() >= expected.size(); }, 5000));
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    scenetest::RunFramesFor(500);
    EXPECT_EQ(keyNames(), expected);

    // In game: the pad is the game's and the page hears nothing of it.
    ASSERT_NO_FATAL_FAILURE(runGame(8, "", ""));
    EXPECT_EQ(scene->focusMode, VorteluneScene::FOCUS_MODE_GAME);
    const size_t heard = keyNames().size();
    mark();
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return !since().empty(); }, 5000)) << "the game gets the d-pad";
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false));
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    scenetest::RunFramesFor(200);
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    scenetest::RunFramesFor(500);
    EXPECT_EQ(keyNames().size(), heard) << joined(keyNames());

    // Gone: the pad is on the missing list.
    pad.Detach();
    EXPECT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->gamepadNotifications.GetMissingList() == std::set<GamepadIndex>{GamepadIndex(0)}; }, 5000))
        << log.Dump();
}

} // namespace
