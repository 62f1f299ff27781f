// Nine-slice sprites, buttons and the ui helpers' screen box drawn through
// the Director's real frame into the engine's 1280 x 720 window on Mesa under
// a private Xvfb, read back just before the swap. Pictures are PNGs Pillow
// writes at test time; the one-image button is pressed with xdotool through
// the window's own input path (GLFW, the GL view's touches, the Director's
// dispatcher).

#include "kite/2d/ActionManager.h"
#include "kite/2d/Camera.h"
#include "kite/2d/Label.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Scheduler.h"
#include "kite/base/Touch.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/Image.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"
#include "kite/ui/Button.h"
#include "kite/ui/Scale9Sprite.h"
#include "kite/ui/Text.h"
#include "kite/ui/UIHelper.h"

#include "SceneTestSupport.h"
#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kite2d;
using namespace kite2d::ui;
using namespace windowscene;
using scenetest::RectIs;
using vltest::Rgba;

namespace {

// Every channel is 0 or 255, so a pixel that comes back unblended can be compared exactly. kBlack
// is also what the tests expect wherever nothing is drawn, so no fixture picture uses it as a
// visible cell.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// The 90 x 60 fixture cut at insets (20, 15, 50, 30): a colour per cell,
// corners red, green (top), blue, yellow (bottom).
const Rgba kCells[9] = {kRed, kMagenta, kGreen, kCyan, kWhite, kCyan, kBlue, kMagenta, kYellow};
// The same nine colours as kCells in the same order, row by row from the top-left. Python paints
// from this text and the checks read kCells, so the two must change together.
const char* const kCellsPython = "[(255,0,0,255),(255,0,255,255),(0,255,0,255),(0,255,255,255),(255,255,255,255),"
                                 "(0,255,255,255),(0,0,255,255),(255,0,255,255),(255,255,0,255)]";

// Writes the fixture with Pillow; `patch` adds the one-pixel nine-patch
// border (black marks over the stretchable columns and rows). The engine's
// nine-patch parser counts mark positions from the border's first pixel, so
// marks at 20..69 and 15..44 give the insets (20, 15, 50, 30) of the picture
// inside the border.
std::string writeFixture(const vltest::TempDir& dir, const std::string& name, bool patch) {
    // The path is pasted between single quotes in the Python source below, so neither the
    // directory nor the name may contain a quote.
    const std::string path = dir.File(name);
    // `b` is the border width: with 1 the file is 92 x 62 and the picture moves one pixel right
    // and down. Cell choice uses picture coordinates: x = 70, y = 50 gives c = 2, r = 2, so
    // cells[8], yellow at the bottom right.
    const std::string script = std::string("from PIL import Image\n") + "cells = " + kCellsPython + "\n" +
                               "b = " + (patch ? "1" : "0") + "\n" +
                               "im = Image.new('RGBA', (90 + 2 * b, 60 + 2 * b), (0, 0, 0, 0))\n"
                               "px = im.load()\n"
                               "for y in range(60):\n"
                               "    for x in range(90):\n"
                               "        c = 0 if x < 20 else 1 if x < 70 else 2\n"
                               "        r = 0 if y < 15 else 1 if y < 45 else 2\n"
                               "        px[x + b, y + b] = cells[r * 3 + c]\n"
                               "if b:\n"
                               "    for x in range(20, 70): px[x, 0] = (0, 0, 0, 255)\n"
                               "    for y in range(15, 45): px[0, y] = (0, 0, 0, 255)\n"
                               "im.save('" +
                               path + "')\n";
    const std::string scriptPath = dir.WriteFile(name + ".py", script);
    std::string output;
    // ASSERT macros cannot be used in a function that returns a value, so a failed script is
    // recorded here and the path is still returned. The caller's own null check then ends the
    // test.
    if (!vltest::RunCommand(std::string(vltest::kSystemPython) + " " + scriptPath + " 2>&1", &output))
        ADD_FAILURE() << "Pillow: " << output;
    return path;
}

// Centre rectangles come back through the sprite's fractions of its
// rectangle: a few float steps off.
::testing::AssertionResult RectNear(const Rect& actual, float x, float y, float width, float height) {
    // A NaN makes each of these comparisons false, so it never passes here. A mismatch falls
    // through to RectIs, which supplies the failure text.
    const float e = 1e-4f;
    if (std::fabs(actual.origin.x - x) < e && std::fabs(actual.origin.y - y) < e &&
        std::fabs(actual.size.width - width) < e && std::fabs(actual.size.height - height) < e)
        return ::testing::AssertionSuccess();
    return RectIs(actual, x, y, width, height);
}

// Both ends belong to the span, so its length is to - from + 1: {20, 279} is 260 pixels.
struct Span {
    int from, to; // window pixels, inclusive
};

// Base of the window tests here. The inherited scene, director and frame() do the drawing, and the
// tests compare the pixels left in scene->picture after a frame. Positions in that picture count
// rows from the bottom, while the fixture's cells are listed from the top.
class WidgetWindowTest : public WindowSceneTest {
protected:
    // Every cell of a sliced picture drawn with its bottom-left corner at
    // (x, y): columns and rows (from the bottom) of each cell.
    // `margin` pixels at each end of a span are not checked.
    void expectCells(int x, int y, const Span columns[3], const Span rows[3], const char* what, int margin = 0) {
        // k runs through kCells from the top-left, so rows[0] has to be the top row, the one with
        // the largest y. For the sliced sprite at (100, 100), k = 6 takes columns {0, 19} and rows
        // {0, 14}: x 100..119, y 100..114, blue. A wrong cell does not stop the loop, so one run
        // reports all of them.
        for (int k = 0; k < 9; ++k) {
            Rgba first;
            // The margin comes off both ends, so a span must be longer than twice the margin: {0,
            // 19} with margin 2 leaves 2..17.
            const Span c{columns[k % 3].from + margin, columns[k % 3].to - margin};
            const Span r{rows[k / 3].from + margin, rows[k / 3].to - margin};
            const int off = CountOff(scene->picture, x + c.from, y + r.from, x + c.to, y + r.to, kCells[k], 0, &first);
            EXPECT_EQ(off, 0) << what << ", cell " << k << " (" << c.from << ".." << c.to << " x " << r.from << ".."
                              << r.to << "): " << off << " pixels off, first " << first << ", expected " << kCells[k];
        }
    }

    // googletest builds a new fixture object for each test, so each gets its own directory and
    // equal file names in different tests do not meet.
    vltest::TempDir dir{"kite-ui"};
};

TEST_F(WidgetWindowTest, ASlicedSpriteKeepsItsCornersAtTheirInsetSizes) {
    const std::string path = writeFixture(dir, "cells.png", false);
    Scale9Sprite* sliced = Scale9Sprite::create(Rect(20, 15, 50, 30), path);
    ASSERT_NE(sliced, nullptr);
    // Nearest-texel sampling keeps the cell borders hard. With linear filtering the stretched
    // cells would blend at their edges and the exact comparison without a margin would fail.
    sliced->getTexture()->setAliasTexParameters();
    // The rectangle is the stretchable centre, measured from the picture's top-left. The far
    // insets are what remains: right 90 - 20 - 50 = 20, bottom 60 - 15 - 30 = 15.
    EXPECT_EQ(sliced->getInsetLeft(), 20.0f);
    EXPECT_EQ(sliced->getInsetRight(), 20.0f);
    EXPECT_EQ(sliced->getInsetTop(), 15.0f);
    EXPECT_EQ(sliced->getInsetBottom(), 15.0f);
    sliced->setPreferredSize(Size(300, 200));
    // With a zero anchor the position is the bottom-left corner, which is the origin expectCells
    // measures from.
    sliced->setAnchorPoint(Vec2::ZERO);
    sliced->setPosition(100, 100);
    scene->addChild(sliced);

    Scale9Sprite* simple = Scale9Sprite::create(Rect(20, 15, 50, 30), path);
    simple->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    simple->setPreferredSize(Size(270, 180)); // three times the picture
    simple->setAnchorPoint(Vec2::ZERO);
    // The first sprite ends at x = 399, so the two pictures do not overlap.
    simple->setPosition(600, 100);
    scene->addChild(simple);
    ASSERT_TRUE(frame());
    save("scale9_sliced");

    // Corners keep 20 x 15 pixels and the centre takes the rest: 300 - 20 - 20 = 260 columns,
    // 20..279, and 200 - 15 - 15 = 170 rows, 15..184. The top row comes first, at 200 - 15 = 185.
    const Span slicedColumns[3] = {{0, 19}, {20, 279}, {280, 299}};
    const Span slicedRows[3] = {{185, 199}, {15, 184}, {0, 14}};
    expectCells(100, 100, slicedColumns, slicedRows, "sliced at 300 x 200");
    // SIMPLE stretches the whole picture (cell edges blend: one pixel of
    // margin each side).
    const Span simpleColumns[3] = {{1, 58}, {61, 208}, {211, 268}};
    // At three times the size the cell edges lie at 60 and 210 across and at 45 and 135 up from
    // the bottom. Dropping one pixel at each end turns the bottom row 0..44 into 1..43, and the
    // top row 135..179 into 136..178.
    const Span simpleRows[3] = {{136, 178}, {46, 133}, {1, 43}};
    expectCells(600, 100, simpleColumns, simpleRows, "simple at 270 x 180");

    // Insets set while SIMPLE wait for SLICE.
    simple->setCapInsets(Rect(20, 15, 50, 30));
    // Setting insets must not switch the rendering by itself: the sprite remains one stretched
    // quad until the type changes.
    EXPECT_EQ(simple->getRenderMode(), Sprite::RenderMode::QUAD);
    simple->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(simple->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_TRUE(RectNear(simple->getCapInsets(), 20, 15, 50, 30));
}

TEST_F(WidgetWindowTest, CapInsetsAreThirdsWhenZeroAndNeverANegativeCentre) {
    const std::string path = writeFixture(dir, "cells.png", false);
    Scale9Sprite* sprite = Scale9Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    // Without insets the 90 x 60 picture is cut in three equal parts each way, 30 and 20 pixels.
    EXPECT_EQ(sprite->getInsetLeft(), 30.0f);
    EXPECT_EQ(sprite->getInsetTop(), 20.0f);
    EXPECT_EQ(sprite->getInsetRight(), 30.0f);
    EXPECT_EQ(sprite->getInsetBottom(), 20.0f);
    EXPECT_TRUE(RectNear(sprite->getCapInsets(), 30, 20, 30, 20));

    // Each case gives the rectangle passed in and the centre that must come back out, so the table
    // describes how bad input is limited.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Rect insets;
        Rect centre;
    };
    // A negative origin moves to 0 while the far edge stays: -10 + 50 = 40 wide, -5 + 30 = 25
    // high. A NaN counts as 0. Thirds apply only when the whole rectangle is zero, which is why
    // the all-NaN case gives them while a zero width beside a height of 30 stays a zero-width
    // centre.
    const Case cases[] = {
        {"wider than the picture: a one-pixel column at x", {10, 15, 200, 30}, {10, 15, 1, 30}},
        {"x beyond the picture becomes 0", {120, 15, 50, 30}, {0, 15, 50, 30}},
        {"negative width", {20, 15, -30, 30}, {20, 15, 0, 30}},
        {"negative origin", {-10, -5, 50, 30}, {0, 0, 40, 25}},
        {"NaN width", {20, 15, nan, 30}, {20, 15, 0, 30}},
        {"NaN origin", {nan, nan, 50, 30}, {0, 0, 50, 30}},
        {"all NaN: thirds", {nan, nan, nan, nan}, {30, 20, 30, 20}},
    };
    // One sprite goes through all the cases, so each call has to replace the previous insets
    // completely. The last case leaves it at thirds.
    for (const Case& c : cases) {
        sprite->setCapInsets(c.insets);
        const Rect centre = sprite->getCapInsets();
        // Checked apart from the comparison below, whose tolerance would let a width of -0.00005
        // pass for 0. NaN fails here too.
        EXPECT_TRUE(centre.size.width >= 0 && centre.size.height >= 0) << c.name;
        EXPECT_TRUE(RectNear(centre, c.centre.origin.x, c.centre.origin.y, c.centre.size.width, c.centre.size.height))
            << c.name;
    }

    // The gray look switches the program once and back.
    GLProgramState* normal = sprite->getGLProgramState();
    // Setting GRAY a second time must leave the same program state in place, and NORMAL must lead
    // back to the shared normal one for this texture.
    sprite->setState(Scale9Sprite::State::GRAY);
    GLProgramState* gray = sprite->getGLProgramState();
    EXPECT_NE(gray, normal);
    EXPECT_EQ(gray, Widget::getGrayGLProgramState(sprite->getTexture()));
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(), gray);
    sprite->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(sprite->getGLProgramState(), Widget::getNormalGLProgramState(sprite->getTexture()));

    // A missing frame or file gives a null pointer, not an empty sprite, so callers have to check.
    // Only the call without arguments below yields a sprite with no texture.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Scale9Sprite::create("/no/such/picture.png"), nullptr);
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr) << "no texture: an empty sprite";
    // `sprite` still holds thirds from the last case, so these values can only come from the
    // rectangle passed in.
    Scale9Sprite* resized = sprite->resizableSpriteWithCapInsets(Rect(20, 15, 50, 30));
    ASSERT_NE(resized, nullptr);
    EXPECT_TRUE(RectNear(resized->getCapInsets(), 20, 15, 50, 30));
}

TEST_F(WidgetWindowTest, ANinePatchPictureLosesItsMarkerBorderAndKeepsItsOwnInsets) {
    // The texture cache reads the insets with the engine's own parser.
    const std::string path = writeFixture(dir, "cells.9.png", true);
    Scale9Sprite* patch = Scale9Sprite::create(Rect(5, 5, 5, 5), path); // ignored: the picture has its own
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(patch->isPatch9());
    patch->getTexture()->setAliasTexParameters();
    // 20 and 15 come from the marks in the file; the 5s passed to create() would show up here if
    // they were used.
    EXPECT_EQ(patch->getInsetLeft(), 20.0f);
    EXPECT_EQ(patch->getInsetTop(), 15.0f);
    EXPECT_TRUE(scenetest::SizeIs(patch->getOriginalSize(), 90, 60)) << "the border is not part of the picture";
    patch->setPreferredSize(Size(300, 200));
    patch->setAnchorPoint(Vec2::ZERO);
    patch->setPosition(100, 100);
    scene->addChild(patch);
    ASSERT_TRUE(frame());
    save("scale9_patch");

    // The same layout as the plain sliced picture at this size: the removed border must not shift
    // or shrink any cell.
    const Span columns[3] = {{0, 19}, {20, 279}, {280, 299}};
    const Span rows[3] = {{185, 199}, {15, 184}, {0, 14}};
    // The picture starts 0.3 texel into its first column: stretched
    // regions sample up to two pixels across their cell's edge.
    expectCells(100, 100, columns, rows, "nine-patch at 300 x 200", 2);
    // The row just under the sprite, one pixel wider than it on both sides, has to stay
    // background.
    Rgba first;
    EXPECT_EQ(CountOff(scene->picture, 99, 99, 400, 99, kBlack, 0, &first), 0) << "drawn below: " << first;
    // No cell of the fixture is black, so a black pixel inside the 300 x 200 area is either a
    // drawn mark or a gap between slices.
    int marks = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 400; ++x)
            marks += scene->picture.at(x, y) == kBlack;
    EXPECT_EQ(marks, 0) << "marker pixels drawn";
}

// ---- buttons

class ButtonWindowTest : public WidgetWindowTest {
protected:
    // A fatal failure in the base SetUp only returns from that function. Without the check this
    // one would go on and work with a window that was not set up.
    void SetUp() override {
        WidgetWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // 100 x 50: red inside a 5-pixel yellow frame.
        image = dir.File("button.png");
        // Pillow's rectangle includes both corners, so 5..94 by 5..44 leaves five yellow pixels on
        // every side. Pressed is all blue and disabled all green, so the pixel at the button's
        // centre tells which picture is showing.
        const std::string script = "from PIL import Image, ImageDraw\n"
                                   "im = Image.new('RGBA', (100, 50), (255, 255, 0, 255))\n"
                                   "ImageDraw.Draw(im).rectangle((5, 5, 94, 44), fill=(255, 0, 0, 255))\n"
                                   "im.save('" +
                                   image +
                                   "')\n"
                                   "Image.new('RGBA', (100, 50), (0, 0, 255, 255)).save('" +
                                   dir.File("pressed.png") +
                                   "')\n"
                                   "Image.new('RGBA', (100, 50), (0, 255, 0, 255)).save('" +
                                   dir.File("disabled.png") + "')\n";
        std::string output;
        // SetUp returns void, so ASSERT works here, and googletest skips the test body after a
        // fatal failure in SetUp.
        ASSERT_TRUE(vltest::RunCommand(
            std::string(vltest::kSystemPython) + " " + dir.WriteFile("b.py", script) + " 2>&1", &output))
            << output;
    }

    // Puts the button in the middle of the 1280 x 720 window, where widthAt measures, and records
    // everything its listeners report in `events`. The lambdas hold this fixture, so they are
    // valid only during the test.
    Button* place(Button* button) {
        button->setPosition(Vec2(640, 360));
        button->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            // Indexed with the enum's value, so the names must stay in the enum's order.
            static const char* const names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            events.push_back(names[static_cast<int>(type)]);
        });
        button->addClickEventListener([this](Ref*) { events.push_back("click"); });
        scene->addChild(button);
        return button;
    }

    // Width of the run of non-black pixels through the window's row y
    // around x = 640.
    int widthAt(int y) const {
        // Walks outwards from x = 640 until the next pixel is black or the window ends. A
        // 100-pixel button centred there covers 590..689, and 689 - 590 + 1 = 100. The starting
        // pixel itself is not tested, so an empty row gives 1.
        int left = 640, right = 640;
        while (left > 0 && !(scene->picture.at(left - 1, y) == kBlack))
            --left;
        while (right < kWidth - 1 && !(scene->picture.at(right + 1, y) == kBlack))
            ++right;
        return right - left + 1;
    }

    // The window's row (from the top) of a GL row.
    float windowY(float glY) const { return director->getOpenGLView()->getFrameSize().height - glY; }

    // xdotool on the window ("WINDOW" stands for its id; "Y360" for the
    // window row of GL row 360), then frames until the events reach
    // `count`.
    bool pointer(const std::string& actions, size_t count) {
        auto* view = static_cast<GLViewImpl*>(director->getOpenGLView());
        // The getter's name aside, the value is used here as the X window id that xdotool takes.
        const unsigned long window = reinterpret_cast<unsigned long>(view->getCocoaWindow());
        std::string command = actions;
        // Each search starts again from the beginning. It ends because the digits put in never
        // contain the token.
        for (size_t at = command.find("WINDOW"); at != std::string::npos; at = command.find("WINDOW"))
            command.replace(at, 6, std::to_string(window));
        // xdotool counts rows from the top: in a window 720 high, GL row 360 is row 360 and GL row
        // 365 is row 355.
        for (size_t at = command.find("Y360"); at != std::string::npos; at = command.find("Y360"))
            command.replace(at, 4, std::to_string(static_cast<int>(windowY(360))));
        for (size_t at = command.find("Y365"); at != std::string::npos; at = command.find("Y365"))
            command.replace(at, 4, std::to_string(static_cast<int>(windowY(365))));
        std::string output;
        if (!vltest::RunCommand("xdotool " + command + " 2>&1", &output)) {
            ADD_FAILURE() << "xdotool: " << output;
            return false;
        }
        // `count` is the total in `events` since the last take(), not the number of new ones. The
        // limit of 200 frames turns a lost event into a failed test instead of an endless wait.
        for (int i = 0; i < 200 && events.size() < count; ++i)
            frame();
        // The loop stops in the frame that delivered the last event; one more gives a picture
        // drawn after it and lets a surplus event show up.
        frame();
        return events.size() >= count;
    }

    // Emptying the list here lets the next step count its events from zero. Forgetting to call it
    // would let pointer() return on old events.
    std::string take() {
        std::string text = scenetest::joined(events);
        events.clear();
        return text;
    }

    std::string image;
    std::vector<std::string> events;
};

TEST_F(ButtonWindowTest, AOneImageButtonGrowsWhileHeldAndClicksOnlyWhenReleasedInside) {
    Button* button = place(Button::create(image));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(frame());
    // The width at rest is measured first, so the 110 below is known to be growth.
    EXPECT_EQ(widthAt(360), 100) << "at rest";

    // Held: the read-back shows it 1.1 times larger, at once.
    ASSERT_TRUE(pointer("mousemove --window WINDOW --sync 640 Y360 mousedown 1", 1)) << take();
    ASSERT_TRUE(frame());
    save("button_held");
    EXPECT_EQ(widthAt(360), 110) << "held";
    // x = 587 lies outside the resting button, which starts at 590. At 110 wide the picture starts
    // at 585 and its yellow frame is 5.5 pixels thick, so this pixel can only be yellow if the
    // frame was scaled as well.
    EXPECT_EQ(scene->picture.at(640 - 53, 360), kYellow) << "the frame grows with the picture";
    // Three in total: the BEGAN still in the list, then ENDED and the click.
    ASSERT_TRUE(pointer("mouseup 1", 3));
    EXPECT_EQ(take(), "BEGAN, ENDED, click");
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 100) << "released";

    // Out before the release: cancelled, no click.
    ASSERT_TRUE(pointer("mousedown 1 mousemove --window WINDOW --sync 900 Y360 mouseup 1", 3));
    // The number of MOVED events may vary, so only the start and the end of the list are compared.
    // Both lengths are counts of characters: "BEGAN, MOVED" has 12 and "CANCELED" 8.
    const std::string out = take();
    EXPECT_EQ(out.substr(0, 12), "BEGAN, MOVED") << out;
    EXPECT_EQ(out.substr(out.size() - 8), "CANCELED") << out;
    EXPECT_EQ(out.find("click"), std::string::npos) << out;

    // Out and back in before the release: the click.
    ASSERT_TRUE(pointer("mousemove --window WINDOW --sync 640 Y360 mousedown 1 mousemove --window WINDOW --sync 900 "
                        "Y360 mousemove --window WINDOW --sync 650 Y365 mouseup 1",
                        5));
    const std::string back = take();
    EXPECT_EQ(back.substr(0, 12), "BEGAN, MOVED") << back;
    EXPECT_EQ(back.substr(back.size() - 12), "ENDED, click") << back;
    EXPECT_EQ(back.find("CANCELED"), std::string::npos) << back;
}

TEST_F(ButtonWindowTest, WithAPressedImageAndThePressedActionTheZoomTakesFiveHundredthsOfASecond) {
    Button* button = place(Button::create(image, dir.File("pressed.png")));
    ASSERT_NE(button, nullptr);
    // Needed for the zoom here: with a pressed image of its own, the button animates that image
    // over time instead of only snapping the normal one.
    button->setPressedActionEnabled(true);
    ASSERT_TRUE(frame());
    // Frame times are injected: the Director's own steps add nothing.
    director->getScheduler()->setTimeScale(0.0f);

    Touch finger;
    // Touches carry window coordinates with rows from the top, hence the flip. The finger is not
    // moved afterwards, so the release counts as inside.
    finger.setTouchData(0, 640, windowY(360));
    // Hands the touch straight to the dispatcher, which calls the listeners before it returns. The
    // events can be taken at once, with no frame in between.
    auto send = [&](EventTouch::EventCode code) {
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    send(EventTouch::EventCode::BEGAN);
    ASSERT_EQ(take(), "BEGAN");
    Scale9Sprite* pressed = button->getRendererClicked();
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f) << "the normal image snaps";
    // The scheduler's time scale is 0, so this frame draws the pressed image without advancing its
    // zoom.
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 100) << "the zoom starts from 1";
    EXPECT_EQ(scene->picture.at(640, 360), kBlue) << "the pressed image shows";

    // Half of the 0.05 seconds gives half of the growth: 1 + 0.1 * 0.5 = 1.05, or 105 pixels of a
    // 100-pixel picture. The second step of 0.025 completes it at 110.
    director->getActionManager()->update(0.025f);
    EXPECT_NEAR(pressed->getScaleX(), 1.05f, 1e-5) << "half way";
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 105);
    director->getActionManager()->update(0.025f);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.1f);
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 110);

    // No time passes after the release, so scales of exactly 1 show that the button resets them
    // directly and does not animate back.
    send(EventTouch::EventCode::ENDED);
    EXPECT_EQ(take(), "ENDED, click");
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f) << "both snap back";
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    // Lets the scheduler's time run again for whatever is drawn next.
    director->getScheduler()->setTimeScale(1.0f);
}

TEST_F(ButtonWindowTest, ADisabledButtonIsGrayWithoutADisabledImageAndShowsItsOwnOtherwise) {
    Button* plain = place(Button::create(image));
    // Moved away from the middle where place() puts every button: the two cover 350..449 and
    // 750..849 and do not overlap.
    plain->setPosition(Vec2(400, 360));
    plain->setEnabled(false);
    Button* own = place(Button::create(image, "", dir.File("disabled.png")));
    own->setPosition(Vec2(800, 360));
    own->setEnabled(false);
    ASSERT_TRUE(frame());
    save("button_disabled");

    // All three columns lie in the red interior, 355..444; the yellow frame is sampled separately
    // at 352. Equal channels alone would also fit black, so the value has to be above 0.
    for (int x : {360, 400, 440}) {
        const Rgba p = scene->picture.at(x, 360);
        EXPECT_TRUE(p.r == p.g && p.g == p.b && p.r > 0) << "gray without a disabled image at x " << x << ": " << p;
    }
    const Rgba frameGray = scene->picture.at(352, 360);
    EXPECT_TRUE(frameGray.r == frameGray.g && frameGray.g == frameGray.b) << frameGray;
    // Yellow is red plus green, so a gray weighted from the channels must be lighter for it. One
    // flat gray laid over the whole button would fail here.
    EXPECT_GT(frameGray.r, scene->picture.at(400, 360).r) << "yellow grays lighter than red";
    EXPECT_EQ(scene->picture.at(800, 360), kGreen) << "the disabled image";

    // A disabled button claims no touch.
    Touch finger;
    // The centre of the plain button, a point that would report BEGAN if it were enabled.
    finger.setTouchData(0, 400, windowY(360));
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.addTouch(&finger);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(take(), "");

    plain->setEnabled(true);
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene->picture.at(400, 360), kRed) << "enabled again: the normal program";
}

TEST_F(ButtonWindowTest, NineSliceButtonsLimitTheirInsetsAndStopAdaptingToTheImage) {
    Button* button = place(Button::create(image));
    // On by default for a button made from an image; nine-slice overrides the setting and has to
    // remember it until it is switched off again.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "nine-slice switches ignore-size off";
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "a nine-slice button never adapts";
    button->setCapInsets(Rect(10, 10, 200, 20));
    // A width of 200 does not fit in 100, so the centre becomes one pixel wide at half the image,
    // x = 50. The height of 20 fits and keeps y = 10. Scale9Sprite treats the same excess
    // differently and keeps the x it was given.
    EXPECT_TRUE(RectIs(button->getCapInsetsNormalRenderer(), 50, 10, 1, 20)) << "limited to the 100 x 50 image";
    EXPECT_TRUE(RectIs(button->getCapInsetsPressedRenderer(), 0, 0, 0, 0)) << "no pressed image: zero size";
    // These insets match the picture's frame: 100 - 5 - 90 = 5 and 50 - 5 - 40 = 5, so only the
    // red interior is stretched.
    button->setCapInsets(Rect(5, 5, 90, 40));
    button->setContentSize(Size(300, 120));
    button->getRendererNormal()->getTexture()->setAliasTexParameters();
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 300);
    // At 300 wide the button covers 490..789, so its frame is 490..494 on the left. x = 492 lies
    // in the frame and 496 just inside it; a frame stretched with the picture would be 15 pixels
    // wide and still yellow there.
    EXPECT_EQ(scene->picture.at(640 - 148, 360), kYellow) << "the 5-pixel frame keeps its width";
    EXPECT_EQ(scene->picture.at(640 - 144, 360), kRed);
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize()) << "the earlier choice comes back";
    ASSERT_TRUE(frame());
    EXPECT_EQ(widthAt(360), 100);

    // The clone is made after nine-slice was switched off, and must carry the normal image's size
    // with it.
    Button* copy = static_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Button");
    EXPECT_TRUE(copy->getNormalTextureSize().equals(Size(100, 50)));
}

// ---- the helpers' screen box

TEST_F(WidgetWindowTest, TheScreenBoxOfAWidgetMatchesItsPixelsAtADesignScaleOfTwo) {
    auto* view = static_cast<GLViewImpl*>(director->getOpenGLView());
    // The view is shared by the whole binary: its design size goes back
    // however the test ends.
    struct Restore {
        // Filled in before the design size changes below. The destructor also runs when an ASSERT
        // leaves the test early, which a plain call at the end would miss.
        GLViewImpl* view;
        Size size;
        ResolutionPolicy policy;
        ~Restore() { view->setDesignResolutionSize(size.width, size.height, policy); }
    } restore{view, view->getDesignResolutionSize(), view->getResolutionPolicy()};
    const float frameHeight = view->getFrameSize().height;
    ASSERT_EQ(view->getFrameSize().width, 1280.0f);
    // 1280 x 720 divided by 640 x 360 is 2 both ways, so SHOW_ALL leaves no bars and one design
    // point is two window pixels.
    view->setDesignResolutionSize(640, 360, ResolutionPolicy::SHOW_ALL);
    // A button of a 50 x 30 picture, placed by its corner.
    Button* box = Button::create();
    box->loadTextureNormal(SpriteFrame::createWithTexture(solid(50, 30, kGreen), Rect(0, 0, 50, 30)));
    ASSERT_TRUE(scenetest::SizeIs(box->getContentSize(), 50, 30));
    // With a zero anchor the box's position (20, 10) is its bottom-left corner in the holder.
    box->setAnchorPoint(Vec2::ZERO);
    Node* holder = Node::create("holder");
    holder->setPosition(100, 40);
    // A scaled parent makes the helper account for the whole chain of nodes, not just the box's
    // own position and size.
    holder->setScale(1.5f);
    holder->addChild(box);
    box->setPosition(20, 10);
    scene->addChild(holder);
    ASSERT_TRUE(frame());
    save("screen_box");
    // The helper's rectangle has its origin at the top-left, with y growing downwards in window
    // pixels, unlike the picture read back.
    const Rect screen = Helper::convertBoundingBoxToScreen(box);

    // (100 + 1.5 * 20) * 2 = 260; height 1.5 * 30 * 2 = 90; the box's top
    // is 180 - (40 + 1.5 * 10 + 45) = 80 points above the middle.
    EXPECT_TRUE(RectIs(screen, 260, frameHeight / 2 + 80 * 2, 150, 90));
    // The pixels: window rows from the bottom.
    const int left = static_cast<int>(screen.origin.x), width = static_cast<int>(screen.size.width);
    const int top = static_cast<int>(screen.origin.y), height = static_cast<int>(screen.size.height);
    // Turns the rectangle into rows from the bottom. In a window 720 high the top is 360 + 160 =
    // 520, so the bottom row is 720 - 520 - 90 = 110, which is (40 + 1.5 * 10) * 2, and the top
    // row is 719 - 520 = 199.
    const int bottomRow = static_cast<int>(frameHeight) - top - height;
    const int topRow = static_cast<int>(frameHeight) - 1 - top;
    Rgba first;
    // The count proves that the box fills the rectangle. The four pixels just outside prove that
    // it is no larger; the offset of 5 keeps those samples away from the corners.
    EXPECT_EQ(CountOff(scene->picture, left, bottomRow, left + width - 1, topRow, kGreen, 0, &first), 0) << first;
    EXPECT_EQ(scene->picture.at(left - 1, bottomRow + 5), kBlack) << "left of the box";
    EXPECT_EQ(scene->picture.at(left + width, bottomRow + 5), kBlack) << "right of the box";
    EXPECT_EQ(scene->picture.at(left + 5, bottomRow - 1), kBlack) << "below the box";
    EXPECT_EQ(scene->picture.at(left + 5, topRow + 1), kBlack) << "above the box";
}

} // namespace

// ---- text and button titles (labels need the GL context)

namespace {

// The font has to be installed at this path. A name without a file is taken as a system font, and
// the TrueType checks below would then fail.
const char* const kTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextWindowTest : public WidgetWindowTest {
protected:
    // A one-glyph bitmap font ("A") whose file name ends in ".FNT".
    std::string bitmapFont() {
        std::string output;
        // The script is passed inside double quotes to the shell, so the Python code uses only
        // single quotes. As the function returns a value, a failure is recorded without stopping
        // the test.
        EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) +
                                           " -c \"from PIL import Image; Image.new('RGBA', (16, 16), (255, 255, 255, "
                                           "255)).save('" +
                                           dir.File("cells.png") + "')\" 2>&1",
                                       &output))
            << output;
        // The page is named without a directory and lies beside the font file. Character 65 is the
        // only glyph, so other letters have nothing to draw, which is enough for checks on font
        // type and size.
        return dir.WriteFile("CELLS.FNT", "info face=\"Cells\" size=16 bold=0 italic=0 charset=\"\" unicode=1 "
                                          "stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=0,0\n"
                                          "common lineHeight=20 base=16 scaleW=16 scaleH=16 pages=1 packed=0\n"
                                          "page id=0 file=\"cells.png\"\n"
                                          "chars count=1\n"
                                          "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 "
                                          "page=0 chnl=15\n");
    }
};

TEST_F(TextWindowTest, TextFontsAreTrueTypeFilesOrSystemFontsByName) {
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getDescription(), "Label");

    Text* ttf = Text::create("Vortelune", kTrueType, 24);
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getType(), Text::Type::TTF);
    EXPECT_EQ(ttf->getLabelRenderer()->getTTFConfig().fontFilePath, kTrueType);
    EXPECT_EQ(ttf->getLabelRenderer()->getTTFConfig().fontSize, 24.0f);
    EXPECT_GT(ttf->getContentSize().width, 0.0f) << "the widget takes the label's size";
    EXPECT_TRUE(ttf->getContentSize().equals(ttf->getLabelRenderer()->getContentSize()));
    // "Vortelune" has nine letters, so valid letter indexes run from 0 to 8.
    EXPECT_EQ(ttf->getStringLength(), 9);
    EXPECT_NE(ttf->getLetter(0), nullptr) << "a letter of a TrueType text";
    // The kind of font is decided again with every name: an existing file is TrueType, anything
    // else is passed on as a system font name.
    ttf->setFontName("No Such Font Anywhere");
    EXPECT_EQ(ttf->getType(), Text::Type::SYSTEM) << "a missing file is a system font";
    EXPECT_EQ(ttf->getLabelRenderer()->getSystemFontName(), "No Such Font Anywhere");
    ttf->setFontName(bitmapFont());
    // Button titles treat the same file differently: they look at the extension and load it as a
    // bitmap font.
    EXPECT_EQ(ttf->getType(), Text::Type::TTF) << "any existing file is TrueType here, .fnt or not";

    EXPECT_EQ(ttf->getLetter(-1), nullptr);
    EXPECT_EQ(ttf->getLetter(1000), nullptr) << "out of range";
}

TEST_F(TextWindowTest, AFixedSizeTextFillsItsBoxAndTouchScaleGoesOneAndAHalfAndBack) {
    Text* fixed = Text::create("Wide text", kTrueType, 20);
    ASSERT_NE(fixed, nullptr);
    // Switched off before the size is set: while it is on, the widget takes the size of its label,
    // as the previous test shows.
    fixed->ignoreContentAdaptWithSize(false);
    fixed->setContentSize(Size(300, 90));
    fixed->setPosition(Vec2(300, 300));
    scene->addChild(fixed);

    Text* pressable = Text::create("Press", kTrueType, 20);
    pressable->setTouchEnabled(true);
    pressable->setTouchScaleChangeEnabled(true);
    pressable->setPosition(Vec2(800, 300));
    scene->addChild(pressable);
    ASSERT_TRUE(frame());
    save("text_fixed");

    Label* label = fixed->getLabelRenderer();
    EXPECT_TRUE(label->getDimensions().equals(Size(300, 90))) << "the box is the label's dimensions";
    // Content size times scale is the extent drawn, so the check holds whether the label reaches
    // the box by its dimensions or by scaling.
    EXPECT_NEAR(label->getContentSize().width * label->getScaleX(), 300.0f, 1e-3);
    EXPECT_NEAR(label->getContentSize().height * label->getScaleY(), 90.0f, 1e-3);
    // Half of 300 x 90, the middle of the widget's box.
    EXPECT_TRUE(scenetest::Vec2Is(label->getPosition(), 150, 45)) << "centred";

    Label* pressed = pressable->getLabelRenderer();
    // The press and the release hit the same point, the text's centre at (800, 300), with the row
    // flipped to count from the top.
    auto send = [&](EventTouch::EventCode code) {
        Touch finger;
        finger.setTouchData(0, 800, director->getOpenGLView()->getFrameSize().height - 300);
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    EXPECT_EQ(pressed->getScaleX(), 1.0f);
    send(EventTouch::EventCode::BEGAN);
    // No frame runs between the touch and this check, so the handler itself sets the scale; there
    // is no animation to wait for.
    EXPECT_EQ(pressed->getScaleX(), 1.5f);
    EXPECT_EQ(pressed->getScaleY(), 1.5f);
    send(EventTouch::EventCode::ENDED);
    EXPECT_EQ(pressed->getScaleX(), 1.0f);
}

TEST_F(TextWindowTest, TitleFontsAndAReplacedTitleReleasedOnce) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    // The title label is made on demand. Until then the getters must answer with defaults, without
    // a label to ask.
    EXPECT_EQ(button->getTitleLabel(), nullptr) << "no title until one is asked for";
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(button->getTitleColor(), Color3B::WHITE);

    button->setTitleFontName(kTrueType);
    EXPECT_EQ(button->getTitleFontName(), kTrueType) << "an existing file: TrueType";
    button->setTitleText("Play");
    EXPECT_EQ(button->getTitleText(), "Play");
    // With no image to set the size, the button follows its title, so a new text or font changes
    // the button's size too.
    EXPECT_TRUE(button->getContentSize().equals(button->getTitleLabel()->getContentSize()))
        << "no image: the title's size";

    const std::string fnt = bitmapFont();
    button->setTitleFontName(fnt);
    EXPECT_EQ(button->getTitleLabel()->getBMFontFilePath(), fnt) << "\".FNT\" in capitals: a bitmap font";
    EXPECT_EQ(button->getTitleFontName(), fnt);
    // Taken after the bitmap font is in place, so that only the font size can make a difference.
    // The new size of 40 is still remembered and returned.
    const Size before = button->getContentSize();
    button->setTitleFontSize(40);
    EXPECT_EQ(button->getTitleFontSize(), 40.0f);
    EXPECT_TRUE(button->getContentSize().equals(before)) << "a bitmap-font size changes neither label nor button";

    button->setTitleFontName("No Such Font Anywhere");
    EXPECT_EQ(button->getTitleFontName(), "No Such Font Anywhere") << "a missing file: a system font";
    EXPECT_EQ(button->getTitleLabel()->getSystemFontName(), "No Such Font Anywhere");

    Label* first = button->getTitleLabel();
    // An extra reference keeps the old label alive after the button drops it. Without it the count
    // and the parent below could be read from a deleted object.
    first->retain();
    const unsigned int held = first->getReferenceCount();
    Label* second = Label::create();
    button->setTitleLabel(second);
    EXPECT_EQ(button->getTitleLabel(), second);
    // Exactly one less: a second release would take away the reference held by this test, and none
    // at all would leak the label.
    EXPECT_EQ(first->getReferenceCount(), held - 1) << "the replaced title is released once";
    EXPECT_EQ(first->getParent(), nullptr);
    // Gives back the reference taken by retain() above; `first` must not be used after this.
    first->release();
    // Replacing a label by itself must not remove and release it first, since that could destroy
    // the very label being set.
    button->setTitleLabel(second);
    EXPECT_EQ(button->getTitleLabel(), second) << "the same label again changes nothing";
}

} // namespace
