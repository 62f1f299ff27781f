// The challenge intro and outro stepped by fixed Director frames of 1/64 s
// in the engine's window: the countdown's texts at their times, the resume
// and finished callbacks, the grey-out read back from the screen, the
// lengths, the font sizes for tall screens, a second intro, clean-up, and
// missing fonts or pictures.
#include "OverlayTestSupport.h"

#include "app/overlays/ChallengeAnimation.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/TTFConfig.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <filesystem>
#include <map>

using namespace kite2d;
using overlaytest::OverlayWindowTest;

namespace {

// A power of two, so a frame of 1/64 s is exact in binary and the summed times do not drift. Now()
// and RunTo() are only right while this matches the step of one frame.
constexpr int kFramesPerSecond = 64;

class ChallengeAnimations : public OverlayWindowTest {
protected:
    void TearDown() override {
        // Removed while the scene and host still exist. This is harmless in tests that made no
        // animation or have already cleaned up.
        anim.Cleanup(host);
        OverlayWindowTest::TearDown();
    }
    // Frames until `seconds` after the start.
    void RunTo(double seconds) {
        // The time counts from the start, not from the last call, and is rounded to the nearest
        // frame: 0.9 s is 57.6, so frame 58. A time already passed runs nothing.
        const int target = static_cast<int>(seconds * kFramesPerSecond + 0.5);
        while (frames < target) {
            // Counted before the frame runs, so a callback fired within it reads a Now() that
            // includes that frame.
            ++frames;
            Frames(1);
        }
    }
    double Now() const { return static_cast<double>(frames) / kFramesPerSecond; }
    std::string Text() const { return anim.GetLabel() ? anim.GetLabel()->getString() : "(no label)"; }
    // A pixel of the screen where nothing but the grey-out draws.
    vltest::Rgba Corner() const { return scene->picture.at(40, 40); }

    ChallengeAnimation anim;
    // Frames since the animation began. A test that starts another one part way sets this back to
    // 0, or the times would be measured from the first.
    int frames = 0;
    // Left at -1 until a callback runs, so one that never comes fails the time checks too.
    double resumedAt = -1, finishedAt = -1;
    int resumes = 0, finishes = 0;
};

TEST_F(ChallengeAnimations, TheIntroCountsDownResumesAtGoAndFinishesAtSixSeconds) {
    const int length = anim.CreateIntroAnim(
        host,
        [&] {
            ++resumes;
            resumedAt = Now();
        },
        [&] {
            ++finishes;
            finishedAt = Now();
        });
    EXPECT_EQ(length, 6000);
    ASSERT_NE(anim.GetBase(), nullptr);
    EXPECT_EQ(anim.GetBase()->getName(), "AnimBase");
    EXPECT_EQ(anim.GetBase()->getParent(), scene);
    EXPECT_EQ(anim.GetBase()->getLocalZOrder(), SCREEN_LAYER_CHALLENGE_ANIMATION);
    const Size ui = GetNativeUISize();
    EXPECT_EQ(anim.GetBase()->getPosition(), Vec2(ui.width / 2, ui.height / 2));
    EXPECT_EQ(anim.GetTarget()->getName(), "AnimTarget");
    // The fade and the tint are set on the target, and they reach the text drawn under it only if
    // opacity and colour both cascade.
    EXPECT_TRUE(anim.GetTarget()->isCascadeOpacityEnabled());
    EXPECT_TRUE(anim.GetTarget()->isCascadeColorEnabled());
    ASSERT_NE(anim.GetGreyout(), nullptr);
    EXPECT_EQ(anim.GetGreyout()->getName(), "GreyOutOverlay");
    EXPECT_EQ(anim.GetGreyout()->getLocalZOrder(), SCREEN_LAYER_CHALLENGE_INTRO);
    EXPECT_TRUE(anim.GetGreyout()->getContentSize().equals(ui));
    // It starts just above the top edge.
    EXPECT_FLOAT_EQ(anim.GetOffscreenPosition().y, anim.GetLabel()->getContentSize().height / 2 + ui.height / 2);

    struct Sample {
        double at;
        const char* text;
        bool grey;
    };
    // Each text is sampled about 0.1 s inside its second, some six frames from the change. The
    // grey-out is tighter: 3.7 s is frame 237 and 3.8 s frame 243, three frames either side of the
    // resume at 3.75 s, frame 240.
    const Sample samples[] = {
        {0.1, "3", true}, {0.9, "3", true},  {1.1, "2", true},  {1.9, "2", true},   {2.1, "1", true},
        {2.9, "1", true}, {3.1, "GO", true}, {3.7, "GO", true}, {3.8, "GO", false}, {5.9, "GO", false},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "at " << s.at << " s");
        RunTo(s.at);
        EXPECT_EQ(Text(), s.text);
        EXPECT_EQ(anim.GetGreyout()->isVisible(), s.grey);
        const vltest::Rgba corner = Corner();
        // 40 * 170 / 255 is 26 in whole numbers, so 23 to 29 passes. Once the grey-out is hidden
        // the corner is plain black.
        if (s.grey)
            EXPECT_NEAR(corner.r, 40 * 170 / 255, 3) << corner;
        else
            EXPECT_EQ(corner.r, 0) << corner;
        // Comparing doubles for equality works here because these are the same literals as in the
        // table, never computed values.
        if (s.at == 0.9 || s.at == 3.7 || s.at == 3.8) {
            save("challenge_intro_" + std::to_string(static_cast<int>(s.at * 10)));
        }
    }
    EXPECT_EQ(resumes, 1);
    // The engine's first tick of an action and the step hand-overs of the
    // sequence cost a frame or two.
    EXPECT_NEAR(resumedAt, 3.75, 3.0 / kFramesPerSecond);
    EXPECT_EQ(finishes, 0);
    RunTo(6.1);
    EXPECT_EQ(finishes, 1);
    EXPECT_NEAR(finishedAt, 6.0, 3.0 / kFramesPerSecond);
    // Faded out at the end.
    EXPECT_EQ(anim.GetTarget()->getOpacity(), 0);
}

TEST_F(ChallengeAnimations, TheOutroReadsChallengeOverAndFinishesAtFiveSeconds) {
    const int length = anim.CreateOutroAnim(host, [&] {
        ++finishes;
        finishedAt = Now();
    });
    // The length returned covers the whole outro, 7.5 s, while the finished callback comes at 5 s.
    // A caller must not take one for the other.
    EXPECT_EQ(length, 7500);
    EXPECT_EQ(Text(), "CHALLENGE\nOVER");
    EXPECT_EQ(anim.GetGreyout(), nullptr);
    RunTo(1.0);
    save("challenge_outro");
    // Settled at the centre, tinted by the pulse.
    EXPECT_EQ(anim.GetTarget()->getPosition(), ChallengeAnimation::sm_positionScreenCenter);
    RunTo(5.2);
    EXPECT_EQ(finishes, 1);
    EXPECT_NEAR(finishedAt, 5.0, 1.5 / kFramesPerSecond);
    // The tint runs on to 7.5 s.
    const Color3B before = anim.GetTarget()->getColor();
    // Six frames on, from frame 333 to 339, the colour has to have changed, which shows that the
    // finished callback did not stop the tint.
    RunTo(5.3);
    EXPECT_NE(anim.GetTarget()->getColor(), before);
    RunTo(7.6);
    // By frame 486, six past the 7.5 s mark, no action may be left running on the target.
    EXPECT_EQ(anim.GetTarget()->getNumberOfRunningActions(), 0u);
}

TEST_F(ChallengeAnimations, FontSizesFollowThePixelHeightUpTo196ThenTheLabelScales) {
    for (int pixelHeight : {20, 100, 150, 200, 288, 400, 1000}) {
        SCOPED_TRACE(testing::Message() << "pixel height " << pixelHeight);
        Label* label = Label::createWithTTF("3", "fonts/Quantify.ttf", 96);
        ASSERT_NE(label, nullptr);
        const float contentHeight = label->getContentSize().height;
        // The size that would give the wanted height, scaled from the height at size 96 and cut to
        // a whole number. If the text were 120 high at 96, 200 pixels would need size 160 and 400
        // would need 320.
        const int n = static_cast<int>(pixelHeight / contentHeight * 96);
        ChallengeAnimation::AdjustLabelPixelHeight(label, pixelHeight);
        if (n < 197) {
            EXPECT_EQ(label->getTTFConfig().fontSize, n);
            EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
        } else {
            // Past 196 the font stays at that size and the node's scale makes up the rest: 320
            // would give 320 / 196, about 1.63. A size of exactly 196 still takes the branch
            // above, with scale 1.
            EXPECT_EQ(label->getTTFConfig().fontSize, 196);
            EXPECT_FLOAT_EQ(label->getScale(), n / 196.0f);
        }
        // Drawn at about the height asked for.
        EXPECT_NEAR(label->getContentSize().height * label->getScale(), pixelHeight, pixelHeight * 0.05 + 2);
    }
    // The intro's label is 0.4 of the screen high.
    anim.CreateIntroAnim(host, nullptr, nullptr);
    // Cut to whole pixels before comparing, as the wanted height is an integer: a UI 720 high
    // gives 288.
    const float wanted = static_cast<float>(static_cast<int>(0.4f * GetNativeUISize().height));
    EXPECT_NEAR(anim.GetLabel()->getContentSize().height * anim.GetLabel()->getScale(), wanted, wanted * 0.05f + 2);
    // An empty text has no height to scale from: left alone.
    Label* empty = Label::createWithTTF("", "fonts/Quantify.ttf", 96);
    ChallengeAnimation::AdjustLabelPixelHeight(empty, 400);
    EXPECT_EQ(empty->getTTFConfig().fontSize, 96);
}

TEST_F(ChallengeAnimations, ASecondIntroStopsTheFirstAndKeepsOneGreyout) {
    anim.CreateIntroAnim(
        host, [&] { ++resumes; }, [&] { ++finishes; });
    Sprite* greyout = anim.GetGreyout();
    RunTo(2.0);
    const int adds = host.adds;
    // The second pair of callbacks adds 10 where the first adds 1, so a total of exactly 10 means
    // the second ran once and the first not at all. With both it would be 11.
    EXPECT_EQ(anim.CreateIntroAnim(
                  host, [&] { resumes += 10; }, [&] { finishes += 10; }),
              6000);
    EXPECT_EQ(anim.GetGreyout(), greyout);
    EXPECT_EQ(host.adds, adds) << "nothing added again";
    frames = 0;
    RunTo(6.1);
    EXPECT_EQ(resumes, 10);
    EXPECT_EQ(finishes, 10);
    // An outro after the intro reuses the label.
    Label* label = anim.GetLabel();
    anim.CreateOutroAnim(host, nullptr);
    EXPECT_EQ(anim.GetLabel(), label);
    // A tall intro may leave the shared label scaled above 1, and the outro has to undo that when
    // it takes the label over.
    EXPECT_FLOAT_EQ(anim.GetLabel()->getScale(), 1.0f);
}

TEST_F(ChallengeAnimations, CleanupTearsDownAndStopsTheCallbacks) {
    const size_t before = scene->getChildrenCount();
    anim.Cleanup(host);
    EXPECT_EQ(host.removes, 0) << "nothing made, nothing removed";
    anim.CreateIntroAnim(
        host, [&] { ++resumes; }, [&] { ++finishes; });
    // The base and the grey-out are the two nodes put straight on the scene. The outro at the end
    // of this test has no grey-out and so adds only one.
    EXPECT_EQ(scene->getChildrenCount(), before + 2);
    RunTo(1.0);
    anim.Cleanup(host);
    EXPECT_EQ(scene->getChildrenCount(), before);
    EXPECT_EQ(anim.GetBase(), nullptr);
    EXPECT_EQ(anim.GetGreyout(), nullptr);
    // Well past 3.75 s and 6 s, when the removed intro would have resumed and finished.
    RunTo(7.0);
    EXPECT_EQ(resumes + finishes, 0);
    // And the next one rebuilds it all.
    EXPECT_EQ(anim.CreateOutroAnim(host, nullptr), 7500);
    EXPECT_EQ(scene->getChildrenCount(), before + 1);
}

TEST_F(ChallengeAnimations, RecalculateRecentresAndStretchesTheGreyout) {
    anim.CreateIntroAnim(host, nullptr, nullptr);
    anim.Recalculate(Size(1000, 600));
    EXPECT_EQ(anim.GetBase()->getPosition(), Vec2(500, 300));
    EXPECT_TRUE(anim.GetGreyout()->getContentSize().equals(Size(1000, 600)));
    EXPECT_EQ(anim.GetGreyout()->getPosition(), Vec2(500, 300));
    // The start position depends on the screen's height, so it has to be worked out again: half
    // the label plus half of 600.
    EXPECT_FLOAT_EQ(anim.GetOffscreenPosition().y, anim.GetLabel()->getContentSize().height / 2 + 300);
    anim.HideGreyoutOverlay();
    EXPECT_FALSE(anim.GetGreyout()->isVisible());
}

TEST_F(ChallengeAnimations, WithoutTheFontTheCallbacksRunAtOnceWithoutTheGreyoutTheIntroRunsPlain) {
    vltest::LogCapture log(TRACE);
    {
        vltest::TempDir pictures("anim-nofont");
        namespace fs = std::filesystem;
        // Only the pictures are copied, so the font is what is missing. The second half below does
        // the reverse.
        fs::copy(fs::path(overlaytest::ResourcesDir()) / "challenge", fs::path(pictures.Path()) / "challenge",
                 fs::copy_options::recursive);
        UseResources(pictures.Path());
        std::vector<std::string> order;
        // No frame is run before the check, so both callbacks have to come from inside this call,
        // resume first. The game is thus still resumed and a caller waiting for the end is not
        // left hanging, though the length is 0.
        EXPECT_EQ(anim.CreateIntroAnim(
                      host, [&] { order.push_back("resume"); }, [&] { order.push_back("finished"); }),
                  0);
        EXPECT_EQ(order, (std::vector<std::string>{"resume", "finished"}));
        EXPECT_TRUE(log.Contains("Cannot create overlay font - file missing - reinstall/repair app")) << log.Dump();
        EXPECT_TRUE(log.Contains("Cannot make countdown/outro text label. Game will look odd. Needs repair/reinstall"));
        EXPECT_TRUE(log.Contains("Cannnot create animation text! No challenge intro anim"));
        order.clear();
        EXPECT_EQ(anim.CreateOutroAnim(host, [&] { order.push_back("finished"); }), 0);
        EXPECT_EQ(order, std::vector<std::string>{"finished"});
        EXPECT_TRUE(log.Contains("No challenge font - can't print error message"));
        // Cleaned up so that the next intro builds its nodes afresh, from the folder that has the
        // fonts.
        anim.Cleanup(host);
    }
    {
        vltest::TempDir fonts("anim-nogreyout");
        namespace fs = std::filesystem;
        fs::copy(fs::path(overlaytest::ResourcesDir()) / "fonts", fs::path(fonts.Path()) / "fonts",
                 fs::copy_options::recursive);
        UseResources(fonts.Path());
        // The grey-out is optional: without its picture the countdown keeps its full length and
        // both callbacks.
        EXPECT_EQ(anim.CreateIntroAnim(
                      host, [&] { ++resumes; }, [&] { ++finishes; }),
                  6000);
        EXPECT_EQ(anim.GetGreyout(), nullptr);
        EXPECT_EQ(scene->getChildByName("GreyOutOverlay"), nullptr);
        frames = 0;
        RunTo(6.1);
        EXPECT_EQ(resumes, 1);
        EXPECT_EQ(finishes, 1);
    }
}

} // namespace
