// The profiler overlay on the engine's window with an injected clock: its
// rows and toolbar, recording, the scrubber, arrows and drags, width and
// scale, the legacy view, and the graphs' colours read back from GL.
#include "ProfilerOverlayTestSupport.h"

#include "app/profiler/ProfilerEngineSource.h"
#include "app/profiler/ProfilerGraphPixels.h"

#include "engine/QVEngineClient.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/base/Touch.h"
#include "kite/ui/Button.h"
#include "osa/WORMCritSect.h"
#include "support/common/LogCapture.h"

#include <cmath>

using namespace kite2d;
using namespace profilertest;
using vortelune::profiler::kFrameColour;

namespace {

// One row of step values, 33 wide like a row of the history, with zeros everywhere but in one
// column. The column must lie in 0 to 32, as nothing checks it.
std::vector<uint32_t> Column(int column, uint32_t value) {
    std::vector<uint32_t> steps(33, 0);
    steps[column] = value;
    return steps;
}

} // namespace

// The expected positions form one chain: each bar is 32 points high and hangs below the one
// before. The title bar is at 672, the headers are at 640, 608 and 576, ten open rows end at 576 -
// 320 = 256, and the toolbar follows at 224. Changing a height or a starting state moves every
// number below it.
TEST_F(ProfilerOverlayTest, SetUpHangsTheRowsAndTheToolbarBelowTheTitleBar) {
    Make();
    Sprite* title = profiler->TitleBar();
    EXPECT_EQ(title->getName(), "profilerTitleBar");
    EXPECT_EQ(title->getParent(), scene);
    EXPECT_EQ(title->getLocalZOrder(), 100);
    EXPECT_EQ(World(title), Vec2(32, 672));

    // An ASSERT, because the lookups below rely on the groups being there.
    ASSERT_EQ(profiler->Groups().size(), 3u);
    const struct {
        const char* name;
        size_t entries;
        bool expanded;
        float y; // header's bottom in the window
    } groups[] = {{"Input", 5, false, 640}, {"Client Video", 10, false, 608}, {"QV Engine", 10, true, 576}};
    for (const auto& g : groups) {
        DebugGraphManager::group* made = Group(g.name);
        ASSERT_NE(made, nullptr) << g.name;
        EXPECT_EQ(made->Entries().size(), g.entries) << g.name;
        EXPECT_EQ(made->IsExpanded(), g.expanded) << g.name;
        EXPECT_EQ(World(made->Header()), Vec2(32, g.y)) << g.name;
    }
    // The last of the ten open rows: the first sits at 576 - 32 = 544 and the tenth at 576 - 320 =
    // 256.
    EXPECT_EQ(World(Entry("Time Last Input")->Bar()), Vec2(32, 256)) << "the QV Engine rows hang below its header";
    EXPECT_EQ(Entry("Message Processed")->Bar()->getParent(), nullptr) << "a collapsed group's rows are detached";
    // Three headers and ten open rows make 416. The title bar and the toolbar are not counted, nor
    // are the rows of collapsed groups.
    EXPECT_FLOAT_EQ(profiler->TotalHeight(), 32 * 3 + 32 * 10);

    const struct {
        const char* name;
        Vec2 at;
    } toolbar[] = {
        {"profilerPlay", Vec2(32, 224)},        {"profilerMode", Vec2(64, 224)},
        {"profilerLeft", Vec2(96, 224)},        {"profilerRight", Vec2(128, 224)},
        {"profilerFileSelect", Vec2(160, 224)}, {"profilerMinimised", Vec2(448, 672)},
        {"profilerScale", Vec2(480, 672)},      {"profilerClose", Vec2(512, 672)},
    };
    for (const auto& b : toolbar) {
        ui::Button* button = profiler->ToolbarButton(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(World(button), b.at) << b.name;
    }
    ui::Button* desktop = profiler->DesktopButton();
    EXPECT_FALSE(desktop->isVisible());
    EXPECT_EQ(desktop->getPosition(), Vec2(64, 64));
    EXPECT_FLOAT_EQ(desktop->getScale(), 0.5f);
    EXPECT_FALSE(profiler->Scrubber()->isVisible());
    EXPECT_FALSE(profiler->LegacyBars()->isVisible());
    EXPECT_EQ(profiler->LegacyBars()->getName(), "BarsSprite");

    // The scene's call order: set up, then hidden behind the desktop button.
    profiler->ToggleVisibility();
    EXPECT_FALSE(title->isVisible());
    EXPECT_TRUE(desktop->isVisible());
    profiler->ToggleVisibility();
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(desktop->isVisible());

    // The old size comes first, then the new one. The title bar was 720 - 672 = 48 points below
    // the top, so in a window 800 high it belongs at 800 - 48 = 752.
    profiler->OnResize(Size(1280, 720), Size(1280, 800));
    EXPECT_EQ(World(title), Vec2(32, 752)) << "keeps its distance from the top";
}

// Positions are read straight after each press, without a step between, so the layout has to move
// inside the press itself. Only the dirty flag waits for the next step.
TEST_F(ProfilerOverlayTest, ExpandingAGroupPushesEverythingBelowItDown) {
    Make();
    PressHeader("Client Video");
    EXPECT_TRUE(Group("Client Video")->IsExpanded());
    EXPECT_TRUE(Group("Client Video")->IsDirty());
    EXPECT_EQ(World(Group("QV Engine")->Header()), Vec2(32, 576 - 320)) << "ten rows of 32 points";
    // 224 - 320 is -96, below the window's bottom edge: the toolbar follows the rows and is not
    // held on screen.
    EXPECT_EQ(World(profiler->AttachedPlayButton()), Vec2(32, 224 - 320));
    EXPECT_EQ(World(profiler->ToolbarButton("profilerFileSelect")), Vec2(160, 224 - 320));
    Step();
    EXPECT_FALSE(Group("Client Video")->IsDirty()) << "a step clears the flag";

    // Now the first group is closed, the second open and the third closed, so the toolbar sits one
    // header below the QV Engine header: 256 - 32 = 224.
    PressHeader("QV Engine");
    EXPECT_EQ(World(profiler->AttachedPlayButton()), Vec2(32, 576 - 320 - 32)) << "below the collapsed last group";
    PressHeader("Client Video");
    EXPECT_EQ(World(Group("QV Engine")->Header()), Vec2(32, 576));
}

// The history is a ring of 1800 rows. The first step goes to row 1, so row 0 stays zero until the
// 1800th step wraps round to it.
TEST_F(ProfilerOverlayTest, StepsAreRecordedFromRowOneAndWrapAfterEighteenHundred) {
    Make();
    const uint32_t start = clock.GetTimeMS();
    Step(Column(3, 9));
    const auto& h = profiler->History();
    EXPECT_EQ(h.latestRow, 1u);
    EXPECT_EQ(h.Row(1)[3], 9u);
    EXPECT_EQ(h.stamps[1], 16u) << "ms since set-up, on the injected clock";
    EXPECT_EQ(h.Row(0)[3], 0u);
    EXPECT_EQ(profiler->StepCounter(), 1u);
    EXPECT_EQ(Entry("Ping Avg")->ValueLabel()->getString(), "0ms") << "an every-third-step label of index 4, step 1";

    // With the step above this makes 1799 steps, which fills rows 1 to 1799 and leaves row 0 as
    // the only one not yet written.
    for (int i = 0; i < 1798; ++i)
        Step(Column(3, 1));
    EXPECT_EQ(h.latestRow, 1799u);
    EXPECT_EQ(h.Row(0)[3], 0u) << "row 0 waits for the wrap";
    Step(Column(3, 42));
    EXPECT_EQ(h.latestRow, 0u);
    EXPECT_EQ(h.Row(0)[3], 42u);
    // The stamp keeps counting over the wrap. At 16 ms a step, row 0 is stamped 1800 * 16 = 28800
    // ms.
    EXPECT_EQ(h.stamps[0], clock.GetTimeMS() - start);
}

// Calls Update itself instead of the fixture's Step, so that the engine is reached through a
// source built on a lock and a getter. The caller's 33 values fill column 1, while column 18 is
// overwritten with the engine's own codec rate.
TEST_F(ProfilerOverlayTest, TheEngineColumnsComeFromTheClientUnderTheNativeReadScope) {
    Make();
    CQVEngineClient engine;
    WORMCritSect native("Native");
    // The getter holds a reference to the local engine and is given the native lock. Both are
    // declared earlier and so are destroyed after the source.
    vortelune::profiler::NativeReadScopeEngineSource source(native, [&] { return &engine; });
    // Update does not move the clock, so the 16 ms that Step would add are added by hand.
    clock.Advance(16);
    profiler->Update(std::vector<uint32_t>(15, 0), Column(1, 5), source);
    const uint32_t* row = profiler->History().Row(1);
    EXPECT_EQ(row[1], 5u);
    // Adding a half and taking the floor rounds to the nearest whole number, halves upwards: 59.5
    // is stored as 60.
    EXPECT_EQ(row[18], static_cast<uint32_t>(std::floor(engine.DiagGetCodecFPS() + 0.5f)));
    EXPECT_EQ(Entry("Connection")->ValueLabel()->getString(),
              CQVEngineClient::GetConnectionTypeString(engine.GetConnectionType()));
    EXPECT_EQ(Entry("Codec FPS")->ValueLabel()->getString(), "60") << "not refreshed on this step (index 2)";
    // The second step reaches the labels that the first one skipped. Index 4 was refreshed on step
    // 1 and index 2 is refreshed on step 2, which fits a rota of three steps. The text is compared
    // with row 1, so the engine's rate must be the same on both steps.
    Step({}, &engine);
    EXPECT_EQ(Entry("Codec FPS")->ValueLabel()->getString(), std::to_string(row[18]) + "fps");
}

// Play and pause are two buttons that take turns in one place. The rest of the toolbar hangs from
// whichever is attached, so it has to be handed over at each swap or it would leave the screen
// with the detached button.
TEST_F(ProfilerOverlayTest, PausingSwapsThePlayButtonAndShowsTheScrubbedRowAndItsTime) {
    // Taken before Make so that it can serve as the zero of the stamps. This holds as long as Make
    // does not move the clock.
    const uint32_t setUpAt = clock.GetTimeMS();
    Make();
    for (int i = 0; i < 10; ++i)
        Step(Column(24, 0));
    ui::Button* play = profiler->AttachedPlayButton();
    Node* parent = play->getParent();
    Press(play);
    ASSERT_TRUE(profiler->IsPaused());
    ui::Button* pause = profiler->AttachedPlayButton();
    EXPECT_NE(pause, play);
    EXPECT_EQ(pause->getParent(), parent) << "in the play button's place";
    EXPECT_EQ(play->getParent(), nullptr);
    EXPECT_EQ(profiler->ToolbarButton("profilerMode")->getParent(), pause) << "the row moves over with it";
    EXPECT_EQ(profiler->History().viewEnd, 10u);

    // A copy, so that the comparison below is with the pixels as they were at the pause.
    const std::vector<uint32_t> before = Entry("Ping Avg")->Pixels();
    // Step adds 16 ms before it records, hence the subtraction. 61600 ms is 1 minute, 1 second and
    // 600 ms.
    clock.Set(setUpAt + 61600 - 16); // row 11 is stamped 61600 ms
    Step();
    EXPECT_EQ(profiler->History().latestRow, 11u) << "recording goes on while paused";
    EXPECT_EQ(Entry("Ping Avg")->Pixels(), before) << "but the graphs stand still";
    EXPECT_TRUE(profiler->Scrubber()->isVisible());
    // Column 0: row 10 + 0 - 319 wrapped, never recorded.
    EXPECT_EQ(profiler->ScrubberLabel()->getString(), "00:00:00");
    // A press held for 0 ms counts as a tap, and each tap moves one column, so 319 taps go from
    // column 0 to the last column.
    for (int i = 0; i < 319; ++i)
        Press(profiler->ToolbarButton("profilerRight"), 0);
    EXPECT_EQ(profiler->ScrubberColumn(), 319);
    // The label is rewritten by a step, not by the taps, so a step is needed before it is read.
    Step();
    // Column 319 shows the view end, row 10, stamped 160 ms; then the row
    // stamped 61600 ms reads "01:01:600".
    EXPECT_EQ(profiler->ScrubberLabel()->getString(), "00:00:160");
    // The scrubber is already at the last column, so moving on by one scrolls the view instead:
    // its end goes from row 10 to row 11, which was recorded during the pause.
    profiler->ScrollScrubHead(1);
    Step();
    EXPECT_EQ(profiler->ScrubberLabel()->getString(), "01:01:600");
    // With 416 points of headers and rows the scrubber is stretched by 416 / 128 = 3.25. The label
    // is shrunk by the inverse, so its text keeps its shape.
    EXPECT_FLOAT_EQ(profiler->Scrubber()->getScaleY(), profiler->TotalHeight() / 128);
    EXPECT_NEAR(profiler->ScrubberLabel()->getScaleY() * profiler->Scrubber()->getScaleY(), 1.0f, 1e-5f);

    Press(pause);
    EXPECT_FALSE(profiler->IsPaused());
    EXPECT_EQ(profiler->AttachedPlayButton(), play);
    EXPECT_EQ(play->getParent(), parent);
    EXPECT_EQ(profiler->ToolbarButton("profilerMode")->getParent(), play);
    Step();
    EXPECT_FALSE(profiler->Scrubber()->isVisible());
}

// Whether a press is a tap is settled on release: under 250 ms it moves one column, from 250 ms on
// it adds nothing. A held arrow moves during steps instead, once it has been down for more than
// 250 ms.
TEST_F(ProfilerOverlayTest, ArrowsStepOnATapAndRunFourColumnsAStepWhenHeld) {
    Make();
    Press(profiler->AttachedPlayButton());
    ui::Button* left = profiler->ToolbarButton("profilerLeft");
    ui::Button* right = profiler->ToolbarButton("profilerRight");

    const struct {
        ui::Button* button;
        uint32_t heldMs;
        // The cases run in order on one scrubber: 0, 1, 2, 2, 2 and back to 1. Left comes last
        // because at column 0 it would have no column to move to.
        int moved;
    } taps[] = {{right, 10, 1}, {right, 249, 1}, {right, 250, 0}, {right, 400, 0}, {left, 100, -1}};
    for (const auto& t : taps) {
        const int before = profiler->ScrubberColumn();
        Press(t.button, t.heldMs);
        EXPECT_EQ(profiler->ScrubberColumn() - before, t.moved) << "held " << t.heldMs << " ms";
    }

    // Held right: nothing for 250 ms, then 4 columns per step.
    const int start = profiler->ScrubberColumn();
    profiler->ButtonTouchedCallback(right, ui::Widget::TouchEventType::BEGAN);
    // The first Step brings the hold to exactly 250 ms, which does not move yet. The second, at
    // 266 ms, is the first that does.
    clock.Advance(250 - 16);
    Step();
    EXPECT_EQ(profiler->ScrubberColumn(), start);
    Step();
    EXPECT_EQ(profiler->ScrubberColumn(), start + 4);
    Step();
    EXPECT_EQ(profiler->ScrubberColumn(), start + 8);
    profiler->ButtonTouchedCallback(right, ui::Widget::TouchEventType::ENDED);
    Step();
    EXPECT_EQ(profiler->ScrubberColumn(), start + 8) << "released";

    // Held left at the start of the graph: the view scrolls back 2 a step.
    const uint32_t end = profiler->History().viewEnd;
    profiler->ButtonTouchedCallback(left, ui::Widget::TouchEventType::BEGAN);
    clock.Advance(300);
    // The scrubber starts from column 9. The steps take it to 5, then 1, then stop it at 0. The
    // third step already asks for more than is left, so it scrolls the view as well, as do the
    // fourth and fifth: three scrolls of two rows.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(profiler->ScrubberColumn(), 0);
    // Adding 1800 before the subtraction keeps the unsigned value from passing below zero when the
    // view end is a small row number.
    EXPECT_EQ(profiler->History().viewEnd, (end + 1800 - 3 * 2) % 1800) << "three steps past column 0";
    // A slide off the button lets go of it.
    profiler->ButtonTouchedCallback(left, ui::Widget::TouchEventType::CANCELED);
    const uint32_t after = profiler->History().viewEnd;
    Step();
    EXPECT_EQ(profiler->History().viewEnd, after);
}

// The last argument of OnTouch is the phase: 1 for a press, 0 for a move and -1 for a release.
// Each press or move near an edge scrolls the view by one row, and a drag also moves the whole
// overlay.
TEST_F(ProfilerOverlayTest, DraggingTheScrubberNearAnEdgeScrollsOneStepAMove) {
    Make();
    Press(profiler->AttachedPlayButton());
    const uint32_t end = profiler->History().viewEnd;
    Touch touch;
    // Window row 720 - 400: over the QV Engine rows; x 10 columns in.
    touch.setTouchData(0, 32 + 192 + 10, 720 - 400);
    profiler->OnTouch(&touch, nullptr, 1);
    EXPECT_EQ(profiler->ScrubberColumn(), 10);
    for (int i = 0; i < 3; ++i) {
        // The same point again: the view scrolls for each move event, even when the finger has not
        // travelled, while the overlay stays where it is.
        touch.setTouchData(0, 32 + 192 + 10, 720 - 400);
        profiler->OnTouch(&touch, nullptr, 0);
    }
    EXPECT_EQ(profiler->History().viewEnd, (end + 1800 - 4) % 1800) << "the press and three moves";
    profiler->OnTouch(&touch, nullptr, -1);
    Touch second; // a new press starts where it is
    second.setTouchData(0, 32 + 192 + 300.5f, 720 - 400); // half a point in: the column truncates
    profiler->OnTouch(&second, nullptr, 1);
    EXPECT_EQ(profiler->ScrubberColumn(), 300);
    // Column 300 is near the right edge, so this press scrolls forward by one row and takes back
    // one of the four.
    EXPECT_EQ(profiler->History().viewEnd, (end + 1800 - 3) % 1800);
    second.setTouchData(0, 32 + 192 + 150.5f, 720 - 400);
    profiler->OnTouch(&second, nullptr, 0);
    EXPECT_NEAR(World(profiler->TitleBar()).x, 32 - 150, 1e-3) << "the overlay follows the drag";
    // The finger went 150 points left and so did the graphs, so the point under it is still 300.5
    // columns in.
    EXPECT_EQ(profiler->ScrubberColumn(), 300) << "and the scrubber with it";
    profiler->OnTouch(&second, nullptr, -1);

    Touch outside;
    outside.setTouchData(0, 1200, 20);
    profiler->OnTouch(&outside, nullptr, 1);
    outside.setTouchData(0, 1100, 30);
    profiler->OnTouch(&outside, nullptr, 0);
    EXPECT_NEAR(World(profiler->TitleBar()).x, 32 - 150, 1e-3) << "a touch outside drags nothing";
}

// Each button steps through a fixed cycle that comes back to its start: the width through 1, 2 and
// 3, the scale through 1, 1.5 and 2.
TEST_F(ProfilerOverlayTest, WidthAndScaleButtonsCycle) {
    Make();
    Press(profiler->AttachedPlayButton());
    ui::Button* width = profiler->ToolbarButton("profilerMinimised");
    ui::Button* scale = profiler->ToolbarButton("profilerScale");
    const int factors[] = {2, 3, 1};
    for (int f : factors) {
        Press(width);
        EXPECT_EQ(profiler->GraphWidthFactor(), f);
        EXPECT_FLOAT_EQ(Entry("Display FPS")->Graph()->getScaleX(), static_cast<float>(f));
        // 0.625 is 320 / 512, the width of a graph over that of a header. At factor 1 the
        // extension has no width, at factor 3 it is stretched to 1.25.
        EXPECT_FLOAT_EQ(Group("Input")->Extension()->getScaleX(), (f - 1) * 0.625f);
        EXPECT_FLOAT_EQ(profiler->LegacyBars()->getScaleX(), static_cast<float>(f));
    }
    Press(width);
    Press(width);
    ASSERT_EQ(profiler->GraphWidthFactor(), 3);
    EXPECT_EQ(Group("Input")->Extension()->getPosition(), Vec2(512, 0)) << "at the header's right edge";
    for (int column : {0, 1, 100}) {
        // The loop ends only because a press of the default length counts as a tap and moves the
        // scrubber.
        while (profiler->ScrubberColumn() < column)
            Press(profiler->ToolbarButton("profilerRight"));
        Step();
        EXPECT_FLOAT_EQ(profiler->Scrubber()->getPositionX(), 192 + 3.0f * column) << "three points a column";
    }

    // Three presses would complete the cycle. The fourth shows that it starts over.
    const float scales[] = {1.5f, 2.0f, 1.0f, 1.5f};
    for (float s : scales) {
        Press(scale);
        EXPECT_FLOAT_EQ(profiler->OverallScale(), s);
        EXPECT_FLOAT_EQ(profiler->TitleBar()->getScale(), s);
    }
}

// Checks the legacy bars twice: first in their pixel buffer, then on the screen, where the
// blending over black has dimmed the colours. The buffer is 512 wide and 128 high, with the newest
// step in column 511 and row 0 at the top.
TEST_F(ProfilerOverlayTest, TheModeButtonsSwapTheRowsForTheLegacyBars) {
    Make();
    Step({}, nullptr, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Indexed as row * 512 + column, so this is row 64, just below the middle, in the newest
    // column.
    const auto px = profiler->LegacyPixels();
    EXPECT_EQ(px[static_cast<size_t>(64) * 512 + 511], 0xc000ff00u) << "the fourth input step below the middle";

    Press(profiler->ToolbarButton("profilerMode"));
    EXPECT_TRUE(profiler->IsLegacyView());
    EXPECT_TRUE(profiler->LegacyBars()->isVisible());
    EXPECT_FALSE(Group("Input")->Header()->isVisible());
    // The remainders make the bars vary from step to step. Only the last step is checked below,
    // and with i = 199 it gives 199 % 5 = 4 in front and 199 % 9 = 1 in fourth place.
    for (uint32_t i = 0; i < 200; ++i)
        Step({}, nullptr, {i % 5, 2, 1, i % 9, 3, 1, 2, 4, 1, 1, 2, i % 7, 1, 3, 0});
    ASSERT_TRUE(frame());
    save("profiler_legacy");
    // The newest column of the bars on screen, over the black background,
    // from the last step {4, 2, 1, 1, 3, 1, ...}: rows from the top.
    const struct {
        int row;
        vltest::Rgba colour;
    } rows[] = {
        {60, {0, 145, 0, 0}}, // sixth frame step, 0xc000c000
        {62, {192, 0, 192, 0}}, // fifth frame step, 0xc0ff00ff
        {63, {128, 128, 128, 0}}, // the middle: 0xc0ff00ff with its grid mark
        {64, {0, 0, 192, 0}}, // third input step, 0xc0ff0000
        {67, {192, 0, 192, 0}}, // first input step, 0xc0ff00ff
        {79, {0, 192, 0, 0}}, // background with its grid mark
        {80, {0, 0, 0, 0}}, // background
    };
    for (const auto& r : rows) {
        // The half points aim at the middle of a pixel. Node coordinates rise from the bottom
        // while the rows count from the top, hence 128 - row.
        const Vec2 at = profiler->LegacyBars()->convertToWorldSpace(Vec2(511.5f, 128 - r.row - 0.5f));
        vltest::Rgba got = scene->picture.at(static_cast<int>(at.x), static_cast<int>(at.y));
        got.a = 0;
        EXPECT_TRUE(vltest::Near(got, r.colour, 3)) << "row " << r.row << ": " << got << ", expected " << r.colour;
    }
    Press(profiler->AttachedPlayButton()); // hidden, but still a button
    Step();
    // The rows' graphs start 192 points in, after their labels, but the legacy bars start at the
    // left edge, so column 0 lies at 0.
    EXPECT_FLOAT_EQ(profiler->Scrubber()->getPositionX(), 0) << "column 0 of the legacy bars";
    Press(profiler->AttachedPlayButton());

    // The second mode button hangs below the key, below the bars.
    Node* key = profiler->LegacyBars()->getChildByName("BarsKey");
    ASSERT_NE(key, nullptr);
    // Searched for below the key, since this button has the same name as the one in the toolbar.
    auto* second = dynamic_cast<ui::Button*>(key->getChildByName("profilerMode"));
    ASSERT_NE(second, nullptr);
    Press(second);
    EXPECT_FALSE(profiler->IsLegacyView());
    EXPECT_TRUE(Group("Input")->Header()->isVisible());
}

// The legacy bars need 15 values. With 14 the drawing is refused with an error, but the rest of
// the step goes on, so the history still gains its row.
TEST_F(ProfilerOverlayTest, AShortLegacyVectorIsLoggedAndLeavesTheBarsAlone) {
    Make();
    // Has to exist before the step, or the message would not be caught.
    vltest::LogCapture log(ERROR);
    const std::vector<uint32_t> before = profiler->LegacyPixels();
    Step({}, nullptr, std::vector<uint32_t>(14, 3));
    EXPECT_EQ(profiler->LegacyPixels(), before);
    bool found = false;
    for (const std::string& m : log.Messages())
        found = found || m.find("Attempt to graph lag stats without enough steps (14, not 15)") != std::string::npos;
    EXPECT_TRUE(found) << "the ERROR line";
    EXPECT_EQ(profiler->History().latestRow, 1u) << "the step itself is recorded";
}

TEST_F(ProfilerOverlayTest, CloseAndDesktopButtonsHideAndShowTheOverlay) {
    Make();
    Press(profiler->ToolbarButton("profilerClose"));
    EXPECT_FALSE(profiler->TitleBar()->isVisible());
    EXPECT_TRUE(profiler->DesktopButton()->isVisible());
    Press(profiler->DesktopButton());
    EXPECT_TRUE(profiler->TitleBar()->isVisible());
    EXPECT_FALSE(profiler->DesktopButton()->isVisible());
}

// The scene holds only two of the overlay's nodes itself. All others hang below the title bar and
// leave with it, so the child count drops by two.
TEST_F(ProfilerOverlayTest, DestroyTakesEveryNodeOffTheSceneAndSetUpBuildsAgain) {
    Make();
    Step();
    const ssize_t children = scene->getChildrenCount();
    profiler->Destroy(scene);
    EXPECT_FALSE(profiler->IsSetUp());
    EXPECT_EQ(scene->getChildrenCount(), children - 2) << "title bar and desktop button";
    EXPECT_EQ(profiler->History().rowCount, 1800u) << "the history keeps its size";
    // From here to the next Setup the overlay has no nodes. A touch, a toggle and an update must
    // each return without touching any, and reaching Setup is the check.
    Touch touch;
    touch.setTouchData(0, 100, 100);
    profiler->OnTouch(&touch, nullptr, 1);
    profiler->ToggleVisibility();
    // Update takes either a client pointer or a source, so the cast says which of the two a null
    // is meant for.
    profiler->Update({}, {}, static_cast<CQVEngineClient*>(nullptr));
    profiler->Setup(scene, Size(1280, 720));
    EXPECT_TRUE(profiler->IsSetUp());
    // Setting up again starts a fresh recording at row 0, unpaused, in the arrays that were kept.
    EXPECT_EQ(profiler->History().latestRow, 0u);
    EXPECT_FALSE(profiler->IsPaused());
}

// The graphs on screen: column 319 of a graph after one step, blended over
// its bar, compared with the pixel rule's colours.
TEST_F(ProfilerOverlayTest, GraphColumnsReadBackInTheirKindsColours) {
    Make();
    // The Input rows are detached while their group is closed, so it is opened before the frame is
    // drawn. Its five rows push the QV Engine rows down by 160, the last one from 256 to 96, which
    // is still inside the window.
    PressHeader("Input");
    CQVEngineClient engine;
    std::vector<uint32_t> steps(33, 0);
    // (9 - 1) / (17 - 1) is 0.5. The three values cover the middle, the top and the outside of a
    // range.
    steps[1] = 9; // Message Processed: half of 1..17
    steps[4] = 150; // Frame Received: full
    steps[2] = 0; // Emulator Pickup: below its range
    Step(steps, &engine);
    ASSERT_TRUE(frame());
    save("profiler_graphs");
    // The engine supplies this value during the step, so it is read back from the history instead
    // of being fixed here.
    const uint32_t codec = profiler->History().Row(1)[18];

    const struct {
        const char* entry;
        uint32_t value;
        float low, high;
    } cases[] = {{"Message Processed", 9, 1, 17},
                 {"Frame Received", 150, 1, 150},
                 {"Emulator Pickup", 0, 1, 17},
                 {"Codec FPS", codec, 1, 62}};
    for (const auto& c : cases) {
        DebugGraphManager::entry* e = Entry(c.entry);
        ASSERT_NE(e, nullptr) << c.entry;
        // The graph starts 192 points into the bar, and the newest step is in its last column,
        // 319.
        const Vec2 at = e->Bar()->convertToWorldSpace(Vec2(192 + 319, 0));
        const int x = static_cast<int>(at.x), y0 = static_cast<int>(at.y);
        std::vector<uint32_t> want(320 * 32);
        // The expected column comes from the drawing function itself. This test therefore checks
        // what happens between buffer and screen, not the colour rule.
        vortelune::profiler::DrawGraphColumn(want.data(), 319, c.value, c.low, c.high, e->Kind());
        for (int i = 0; i < 32; ++i) {
            // The buffer's rows run down from the top and the picture's run up from the bar's
            // lower edge, so the row is flipped: i = 0 reads buffer row 31.
            const uint32_t src = want[static_cast<size_t>(31 - i) * 320 + 319];
            // The bar under the graph, read just left of it on the same row.
            const vltest::Rgba under = scene->picture.at(static_cast<int>(at.x) - 319 - 3, y0 + i);
            const float a = static_cast<float>(src >> 24) / 255.0f;
            auto mix = [&](uint32_t s, uint8_t d) {
                // Ordinary alpha blending of one channel, which the caller has shifted into the
                // low byte. At alpha 128, 255 over 100 gives 128 + 49.8, rounded to 178.
                return static_cast<int>(std::lround(static_cast<float>(s & 0xff) * a + d * (1 - a)));
            };
            const vltest::Rgba expected{static_cast<uint8_t>(mix(src, under.r)),
                                        static_cast<uint8_t>(mix(src >> 8, under.g)),
                                        static_cast<uint8_t>(mix(src >> 16, under.b)), 0};
            vltest::Rgba got = scene->picture.at(x, y0 + i);
            got.a = 0; // the window's alpha is not what is shown
            EXPECT_TRUE(vltest::Near(got, expected, 3))
                << c.entry << " row " << i << ": " << got << ", expected " << expected;
        }
    }
}
