// The virtual joystick overlay on test-card sessions: digital pads hit-
// tested into their nine directions (with and without diagonals, the dead
// zone, moves that take a free pad, a holder kept beyond the rim, a lift
// releasing only its own pad), analogue drags on each half of the screen as
// that stick's values, views of no size, maps with too many sticks; and the
// drawing read back from the engine's window: lit pad segments, the rays
// under the finger and the circle where it began, also after the visible
// area changed.
#include "TouchTestSupport.h"

#include "app/overlays/VirtualJoystick.h"
#include "kite/2d/DrawNode.h"
#include "kite/base/Director.h"
#include "kite/platform/GLView.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace kite2d;
using touchtest::TouchWindowTest;
using vltest::Rgba;

constexpr int kBegan = VirtualJoystick::kBegan, kMoved = VirtualJoystick::kMoved, kEnded = VirtualJoystick::kEnded;

class VirtualJoystickTest : public TouchWindowTest {
protected:
    void TearDown() override {
        joystick.reset();
        touchHost.native = nullptr;
        native.reset();
        if (Director::getInstance() && Director::getInstance()->getOpenGLView()) {
            GLView* view = Director::getInstance()->getOpenGLView();
            view->setDesignResolutionSize(view->getFrameSize().width, view->getFrameSize().height,
                                          ResolutionPolicy::SHOW_ALL);
        }
        TouchWindowTest::TearDown();
    }
    void Session(const std::wstring& map) {
        joystick.reset();
        touchHost.native = nullptr;
        native = touchtest::TestcardSession(map);
        ASSERT_NE(native, nullptr);
        touchHost.native = native.get();
        joystick = std::make_unique<VirtualJoystick>(touchHost);
    }
    // A pad's centre on `size`, origin bottom left.
    static Vec2 PadCentre(int pad, const Size& size) {
        const float x = VirtualJoystick::kPadInset * size.height;
        return Vec2(pad == 0 ? x : size.width - x, size.height - VirtualJoystick::kPadFromTop * size.height);
    }
    VLINPUT_GAMEPAD Sent() {
        native->SendVirtualJoystick();
        return native->inputTarget->GetVirtualJoystickState().Gamepad;
    }

    const Size screen{1280, 720};
    vltest::LogCapture log{INFO};
    std::unique_ptr<VorteluneConnection::NativeVN> native;
    std::unique_ptr<VirtualJoystick> joystick;
};

TEST_F(VirtualJoystickTest, ADigitalPadTurnsATouchIntoOneOfNineDirections) {
    struct Case {
        float dx, dy; // from the pad's centre, y up
        VJPosition withDiagonals, without;
    };
    const float dead = VirtualJoystick::kPadDeadZone * screen.height; // 12.96
    const Case cases[] = {
        {0, 0, VJ_CENTRE, VJ_CENTRE},
        {dead - 0.5f, 0, VJ_CENTRE, VJ_CENTRE},
        {dead + 0.5f, 0, VJ_RIGHT, VJ_RIGHT},
        {30, 30, VJ_UP_RIGHT, VJ_UP}, // 45 degrees: up without diagonals
        {30, 29, VJ_UP_RIGHT, VJ_RIGHT}, // just under 45 degrees
        {0, 40, VJ_UP, VJ_UP},
        {-30, 30, VJ_UP_LEFT, VJ_LEFT},
        {-40, 0, VJ_LEFT, VJ_LEFT},
        {-30, -30, VJ_DOWN_LEFT, VJ_DOWN},
        {0, -40, VJ_DOWN, VJ_DOWN},
        {30, -30, VJ_DOWN_RIGHT, VJ_RIGHT},
        {40, -10, VJ_RIGHT, VJ_RIGHT},
    };
    for (bool diagonals : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Session(std::wstring(L"vj { count = 1; digital = on; digitaldiagonals = ") +
                                        (diagonals ? L"on" : L"off") + L"; }"));
        ASSERT_TRUE(native->IsVirtualJoystickDigital());
        const Vec2 c = PadCentre(0, screen);
        for (const Case& k : cases) {
            joystick->OnTouch(5, screen, Vec2(c.x + k.dx, c.y + k.dy), kBegan);
            const VJPosition expected = diagonals ? k.withDiagonals : k.without;
            EXPECT_EQ(native->getVJDigitalPosition(0), expected)
                << "(" << k.dx << ", " << k.dy << ")" << (diagonals ? " with" : " without") << " diagonals";
            joystick->OnTouch(5, screen, Vec2(c.x + k.dx, c.y + k.dy), kEnded);
            EXPECT_EQ(native->getVJDigitalPosition(0), VJ_CENTRE) << "lifted";
        }
    }
}

TEST_F(VirtualJoystickTest, PadsAreHeldByTheTouchThatTookThem) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 2; digital = on; }"));
    const Vec2 left = PadCentre(0, screen), right = PadCentre(1, screen);
    const float radius = VirtualJoystick::kPadRadius * screen.height;
    // A touch that begins between the pads takes one over once it moves in.
    joystick->OnTouch(1, screen, Vec2(640, 360), kBegan);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_CENTRE);
    joystick->OnTouch(1, screen, Vec2(left.x, left.y + radius - 1), kMoved);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_UP);
    // It keeps the pad beyond the rim; another finger cannot take it.
    joystick->OnTouch(1, screen, Vec2(left.x + 5 * radius, left.y), kMoved);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_RIGHT);
    joystick->OnTouch(2, screen, Vec2(left.x - 30, left.y), kBegan);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_RIGHT);
    // The second finger on the other pad.
    joystick->OnTouch(3, screen, Vec2(right.x - 30, right.y), kBegan);
    EXPECT_EQ(native->getVJDigitalPosition(1), VJ_LEFT);
    // Lifting releases only the lifted finger's pad.
    joystick->OnTouch(2, screen, Vec2(left.x - 30, left.y), kEnded);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_RIGHT) << "finger 2 held nothing";
    joystick->OnTouch(1, screen, Vec2(0, 0), kEnded);
    EXPECT_EQ(native->getVJDigitalPosition(0), VJ_CENTRE);
    EXPECT_EQ(native->getVJDigitalPosition(1), VJ_LEFT);
    const VLINPUT_GAMEPAD g = Sent();
    EXPECT_EQ(g.sThumbLX, 0);
    EXPECT_EQ(g.sThumbRX, -32768) << "pad 1 left drives the second stick";
    // Clear forgets the holders: a new touch can take pad 1.
    joystick->Clear();
    joystick->OnTouch(4, screen, Vec2(right.x, right.y - 30), kBegan);
    EXPECT_EQ(native->getVJDigitalPosition(1), VJ_DOWN);
}

TEST_F(VirtualJoystickTest, AnalogueDragsOnEachHalfDriveThatStick) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 2; }"));
    // y from the bottom here; the session counts from the top.
    joystick->OnTouch(1, screen, Vec2(300, 500), kBegan);
    joystick->OnTouch(2, screen, Vec2(1000, 300), kBegan);
    ASSERT_EQ(native->getNumVJDrawDetails(), 2u);
    EXPECT_EQ(native->getVJDrawDetails(0).y, 220);
    joystick->OnTouch(1, screen, Vec2(400, 500), kMoved); // right
    joystick->OnTouch(2, screen, Vec2(1000, 400), kMoved); // up
    VLINPUT_GAMEPAD g = Sent();
    EXPECT_EQ(g.sThumbLX, 32767);
    EXPECT_EQ(g.sThumbLY, 0);
    EXPECT_EQ(g.sThumbRX, 0);
    EXPECT_EQ(g.sThumbRY, 32767) << "up is positive towards the game";
    const VJDrawDetails d = native->getVJDrawDetails(0);
    EXPECT_EQ(d.x, 400);
    EXPECT_EQ(d.centreX, 325) << "dragged 75 behind";
    joystick->OnTouch(1, screen, Vec2(400, 500), kEnded);
    g = Sent();
    EXPECT_EQ(g.sThumbLX, 0) << "lifted: centred";
    EXPECT_EQ(g.sThumbRY, 32767) << "the other stick is still held";
    log.Clear();
    joystick->OnTouch(2, screen, Vec2(1000, 400), 7);
    EXPECT_TRUE(log.Contains("Unknown touch type.")) << log.Dump();
}

TEST_F(VirtualJoystickTest, NoSizeNoSessionOrTooManySticksSendNothing) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 1; }"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Size& size : {Size(0, 0), Size(1280, 0), Size(0, 720), Size(nan, 720), Size(1280, nan)}) {
        joystick->OnTouch(1, size, Vec2(100, 100), kBegan);
        joystick->OnTouch(1, size, Vec2(200, 100), kMoved);
        EXPECT_EQ(native->getNumVJDrawDetails(), 0u) << size.width << " x " << size.height;
    }
    Session(L"vj { count = 1; digital = on; }");
    joystick->OnTouch(1, Size(0, 0), Vec2(0, 0), kBegan);
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u) << "a pad of no size at the origin";

    touchHost.native = nullptr;
    joystick->OnTouch(1, screen, PadCentre(0, screen), kBegan);
    joystick->Draw();
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u) << "no session";

    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 3; digital = on; }"));
    log.Clear();
    joystick->OnTouch(1, screen, PadCentre(0, screen), kBegan);
    joystick->Draw();
    EXPECT_EQ(log.Count("Virtual Joystick - We don't support more than two virtual joysticks (so not 3)"), 2u)
        << log.Dump();
    EXPECT_EQ(native->getNumVJDrawDetails(), 0u);
}

// --- drawing ---

class VirtualJoystickDrawTest : public VirtualJoystickTest {
protected:
    // The window pixel of a point in the Director's visible area.
    Vec2 Pixel(const Vec2& point) const {
        GLView* view = Director::getInstance()->getOpenGLView();
        const Rect& port = view->getViewPortRect();
        return Vec2(port.origin.x + point.x * view->getScaleX(), port.origin.y + point.y * view->getScaleY());
    }
    Rgba At(const Vec2& point) const {
        const Vec2 p = Pixel(point);
        return scene->picture.at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    void DrawFrame() {
        joystick->Draw();
        Frames(1);
    }
    // Whether the pad's four segments are lit (up, down, right, left),
    // checked 3 points beside each segment's middle: a lit segment is 5
    // wide each side, an unlit one 1.
    std::string LitSegments(int pad) const {
        const Size v = Director::getInstance()->getVisibleSize();
        const float r = VirtualJoystick::kPadRadius * v.height;
        const Vec2 c(pad == 0 ? VirtualJoystick::kPadInset * v.height : v.width - VirtualJoystick::kPadInset * v.height,
                     v.height - VirtualJoystick::kPadFromTop * v.height);
        const Vec2 probes[4] = {Vec2(c.x + 3, c.y + r / 2), Vec2(c.x + 3, c.y - r / 2), Vec2(c.x + r / 2, c.y + 3),
                                Vec2(c.x - r / 2, c.y + 3)};
        std::string out;
        for (const Vec2& p : probes)
            out += At(p).b > 60 ? "1" : "0";
        return out;
    }
};

TEST_F(VirtualJoystickDrawTest, PadsLightTheSegmentsOfTheirDirection) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 2; digital = on; }"));
    EXPECT_EQ(joystick->GetDrawNode()->getName(), "VirtualJoystickOverlay");
    EXPECT_EQ(joystick->GetDrawNode()->getLocalZOrder(), SCREEN_LAYER_TOUCH);
    struct Case {
        VJPosition direction;
        const char* lit; // up, down, right, left
    };
    const Case cases[] = {{VJ_CENTRE, "0000"},    {VJ_UP, "1000"},         {VJ_UP_RIGHT, "1010"},
                          {VJ_RIGHT, "0010"},     {VJ_DOWN_RIGHT, "0110"}, {VJ_DOWN, "0100"},
                          {VJ_DOWN_LEFT, "0101"}, {VJ_LEFT, "0001"},       {VJ_UP_LEFT, "1001"}};
    for (const Case& c : cases) {
        native->updateVJDigitalPosition(0, c.direction);
        native->updateVJDigitalPosition(1, VJ_LEFT);
        DrawFrame();
        EXPECT_EQ(LitSegments(0), c.lit) << "pad 0 direction " << c.direction;
        EXPECT_EQ(LitSegments(1), "0001") << "pad 1 stays left";
    }
    // The segments' colour at half strength over the black clear colour.
    native->updateVJDigitalPosition(0, VJ_UP);
    DrawFrame();
    const Size v = Director::getInstance()->getVisibleSize();
    const Rgba lit = At(Vec2(VirtualJoystick::kPadInset * v.height, v.height - VirtualJoystick::kPadFromTop * v.height +
                                                                        VirtualJoystick::kPadRadius * v.height / 2));
    EXPECT_TRUE(vltest::Near(lit, Rgba{70, 92, 109, 255}, 3)) << lit;
    save("vj_pads.png");

    // Another visible area (letter-boxed in the same window): the pads
    // follow its height and, for the right pad, its width.
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setDesignResolutionSize(view->getFrameSize().width - 280, view->getFrameSize().height,
                                  ResolutionPolicy::SHOW_ALL);
    native->updateVJDigitalPosition(0, VJ_DOWN);
    native->updateVJDigitalPosition(1, VJ_UP_RIGHT);
    DrawFrame();
    EXPECT_EQ(LitSegments(0), "0100");
    EXPECT_EQ(LitSegments(1), "1010");
    save("vj_pads_letterboxed.png");
}

TEST_F(VirtualJoystickDrawTest, RaysFollowTheFingerAndTheCircleStaysWhereItBegan) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 1; }"));
    const Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    const Size v = Director::getInstance()->getVisibleSize();
    ASSERT_TRUE(frame.equals(v)) << "the scene passes the frame size; the drawing uses the visible size";
    const Vec2 start(400, 300), now(520, 390);
    joystick->OnTouch(1, frame, start, kBegan);
    joystick->OnTouch(1, frame, now, kMoved);
    DrawFrame();
    save("vj_stick.png");
    // The ray to the right, between radius 30 and 50 from the finger, at
    // full strength; nothing at the finger itself.
    for (float r : {32.0f, 40.0f, 48.0f}) {
        EXPECT_TRUE(vltest::Near(At(Vec2(now.x + r, now.y)), Rgba{140, 185, 218, 255}, 3))
            << "ray at " << r << ": " << At(Vec2(now.x + r, now.y));
        EXPECT_TRUE(vltest::Near(At(Vec2(now.x, now.y - r)), Rgba{140, 185, 218, 255}, 3)) << "down ray at " << r;
    }
    EXPECT_EQ(At(now), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(Vec2(now.x + 12, now.y + 6)), (Rgba{0, 0, 0, 255})) << "inside the rays";
    // The circle of radius 75 around where the touch began, not around the
    // finger.
    int onCircle = 0;
    for (int a = 0; a < 16; ++a) {
        const float t = a * 3.14159265f / 8;
        for (float dr : {-1.0f, 0.0f, 1.0f})
            if (At(Vec2(start.x + (75 + dr) * std::cos(t), start.y + (75 + dr) * std::sin(t))).b > 40) {
                ++onCircle;
                break;
            }
    }
    EXPECT_GE(onCircle, 14) << "of 16 points around the start";
    EXPECT_LT(At(Vec2(now.x + 75, now.y)).b, 40) << "no circle around the finger's place";

    // Lifted: no rays.
    joystick->OnTouch(1, frame, now, kEnded);
    DrawFrame();
    EXPECT_EQ(At(Vec2(now.x + 40, now.y)), (Rgba{0, 0, 0, 255})) << "lifted: no rays";
}

TEST_F(VirtualJoystickDrawTest, TwoFingersOnTwoSticksDrawTwoSticks) {
    ASSERT_NO_FATAL_FAILURE(Session(L"vj { count = 2; }"));
    const Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    const Vec2 left(300, 300), right(frame.width - 300, 300);
    joystick->OnTouch(1, frame, left, kBegan);
    joystick->OnTouch(2, frame, right, kBegan);
    ASSERT_EQ(native->getNumVJDrawDetails(), 2u);
    DrawFrame();
    for (const Vec2& finger : {left, right})
        EXPECT_TRUE(vltest::Near(At(Vec2(finger.x + 40, finger.y)), Rgba{140, 185, 218, 255}, 3))
            << "rays at " << finger.x << ": " << At(Vec2(finger.x + 40, finger.y));
    // A third finger on a held half is ignored by the session: still two.
    joystick->OnTouch(3, frame, Vec2(500, 300), kBegan);
    EXPECT_EQ(native->getNumVJDrawDetails(), 2u);
    DrawFrame();
    EXPECT_EQ(At(Vec2(540, 300)), (Rgba{0, 0, 0, 255}));
}

} // namespace
