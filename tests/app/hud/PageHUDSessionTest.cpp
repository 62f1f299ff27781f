// The overlays in the scene's sessions started by the page: the challenge
// intro's pause and resume as the game-server peer sees them, the grey-out
// read back, the outro to "challengeEnd" and "gameFinished"; the peer's HUD
// items and the page's tournament ranks; the page's avatar and the
// connection indicator beside it.
//
// The intro and outro run in real seconds (6 s and 5 s), as a session runs
// them.

#include "PageSessionFixture.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace kite2d;
using sessiontest::UrlEncoded;
using std::chrono::milliseconds;

namespace {

constexpr uint8_t kTimeDown = 2, kInteger = 3;

// Base64 of a w x h PNG of one opaque colour, saved by Pillow.
std::string SolidPNG(int w, int h, const std::string& colour) {
    std::string out;
    const std::string command = std::string(vltest::kSystemPython) +
                                " -c \"import io,base64;from PIL import Image;b=io.BytesIO();"
                                "Image.new('RGB',(" +
                                std::to_string(w) + "," + std::to_string(h) + ")," + colour +
                                ").save(b,'PNG');print(base64.b64encode(b.getvalue()).decode(),end='')\"";
    if (!vltest::RunCommand(command, &out))
        return "";
    return out;
}

class PageHUDSessionTest : public hudsessiontest::PageHUDSession {
protected:
    PageHUDSessionTest() : PageHUDSession(14) {}
};

// ---- the challenge intro and outro

TEST_F(PageHUDSessionTest, TheIntroHoldsTheGameUntilGoAndTheOutroEndsIt) {
    ASSERT_NO_FATAL_FAILURE(startSession("&challengeStyle=intro"));
    ChallengeAnimation& anim = scene->challengeAnimation;

    // Each pause request as the peer got it, with what the scene showed
    // at the frame it was seen.
    struct Seen {
        bool paused;
        std::string label;
        bool greyedOut;
        VorteluneScene::StartGameStage state;
        std::chrono::steady_clock::time_point when;
    };
    std::vector<Seen> seen;
    const auto observe = [&] {
        const std::vector<gameserver::PauseRequest> requests = control.PauseRequests();
        while (seen.size() < requests.size()) {
            const bool grey = anim.GetGreyout() != nullptr && anim.GetGreyout()->getParent() != nullptr &&
                              anim.GetGreyout()->isVisible();
            seen.push_back({requests[seen.size()].paused, anim.GetLabel() ? anim.GetLabel()->getString() : "", grey,
                            scene->state, std::chrono::steady_clock::now()});
        }
    };
    const auto firstSeen = [&](bool paused, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i].paused == paused)
                return static_cast<int>(i);
        return -1;
    };
    const auto dump = [&] {
        std::string text;
        for (const Seen& s : seen)
            text += std::string(s.paused ? "pause" : "resume") + " '" + s.label + "' grey " +
                    (s.greyedOut ? "1" : "0") + " state " + std::to_string(s.state) + "\n";
        return text;
    };

    // The countdown: the game is paused under the grey-out.
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            observe();
            return scene->state == VorteluneScene::SHOWING_INTRO_ANIM_COUNT && anim.GetLabel() != nullptr &&
                   anim.GetLabel()->getString() == "2";
        },
        15000))
        << scene->state << " " << typesSoFar();
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            observe();
            return firstSeen(true, 0) >= 0;
        },
        3000))
        << dump();
    const int pause = firstSeen(true, 0);
    EXPECT_EQ(firstSeen(false, static_cast<size_t>(pause)), -1) << "resumed during the countdown\n" << dump();
    const vltest::PixelBlock counting = frameShot("intro-count");
    ASSERT_NE(anim.GetGreyout(), nullptr);
    EXPECT_TRUE(anim.GetGreyout()->isVisible());

    // "GO": play resumes and the grey-out goes.
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            observe();
            return firstSeen(false, pause) >= 0;
        },
        8000))
        << dump();
    const Seen& resume = seen[static_cast<size_t>(firstSeen(false, pause))];
    EXPECT_EQ(resume.label, "GO") << dump();
    EXPECT_FALSE(resume.greyedOut) << dump();
    EXPECT_EQ(resume.state, VorteluneScene::SHOWING_INTRO_ANIM_GO) << dump();
    const double pausedFor = std::chrono::duration<double>(resume.when - seen[static_cast<size_t>(pause)].when).count();
    RecordProperty("intro_pause_to_resume_seconds", std::to_string(pausedFor));
    std::printf("the peer saw the resume %.2f s after the pause\n", pausedFor);
    const vltest::PixelBlock going = frameShot("intro-go");

    // Left of the clip, where only the scene's black and the grey-out draw:
    // the grey-out's (40, 40, 40) at 170/255 over black, then black again.
    const Vec2 aside(40, 360);
    EXPECT_TRUE(vltest::Near(At(counting, aside), vltest::Rgba{27, 27, 27, 255}, 4)) << At(counting, aside);
    EXPECT_TRUE(vltest::Near(At(going, aside), vltest::Rgba{0, 0, 0, 255}, 4)) << At(going, aside);

    // The intro's end: running, the animation's nodes gone.
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 5000)) << scene->state;
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return anim.GetBase() == nullptr; }, 1000));
    EXPECT_EQ(anim.GetGreyout(), nullptr);

    // The game's challenge end, in two parts: the outro, "challengeEnd",
    // and "gameFinished" once the outro has played.
    ASSERT_TRUE(control.SendGameEvent(0, "{\"event\":\"CHA\",\"data\":\"\\\"score\\\":250\"}", 2));
    ASSERT_TRUE(waitForPageMessages("challengeEnd", 1, 5000)) << typesSoFar();
    const auto endAt = std::chrono::steady_clock::now();
    EXPECT_EQ(pageMessages()[static_cast<size_t>(indexOf("challengeEnd"))].value("score", ""), "true");
    EXPECT_EQ(scene->state, VorteluneScene::CHALLENGE_COMPLETE);
    ASSERT_NE(anim.GetLabel(), nullptr);
    EXPECT_EQ(anim.GetLabel()->getString(), "CHALLENGE\nOVER");
    scenetest::RunFramesFor(1000);
    frameShot("outro");
    EXPECT_EQ(pageMessageCount("gameFinished"), 0) << typesSoFar();
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 10000)) << typesSoFar();
    const double outroFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - endAt).count();
    RecordProperty("outro_end_to_finished_seconds", std::to_string(outroFor));
    std::printf("gameFinished %.2f s after challengeEnd\n", outroFor);
    EXPECT_LT(indexOf("challengeEnd"), indexOf("gameFinished")) << typesSoFar();
    EXPECT_TRUE(waitForTeardown(10000));
    EXPECT_EQ(anim.GetBase(), nullptr);
}

// ---- the HUDs

TEST_F(PageHUDSessionTest, ThePeersHUDItemsAndThePagesRanksShowInATournamentSession) {
    ASSERT_NO_FATAL_FAILURE(startSession("&challengeStyle=tournament"));
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 20000)) << scene->state << " " << typesSoFar();
    ChallengeHUD& hud = scene->challengeHUD;
    ASSERT_NE(hud.GetRootObject(), nullptr);
    ASSERT_NE(hud.GetBackground(), nullptr) << log.Dump();
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kHidden) << "the game has sent no items yet";
    const auto value = [&](int category) {
        Label* label = category == 1 ? hud.GetCategoryOneValue() : hud.GetCategoryTwoValue();
        return label != nullptr ? label->getString() : std::string("(none)");
    };
    // A label's height on the background, 0 at its bottom and 1 at its top.
    const auto height = [&](Label* label) {
        const Size b = utils::getCascadeBoundingBox(hud.GetBackground()).size;
        return 1 + label->getPosition().y / b.height;
    };
    const auto frames = [&](const std::function<bool()>& done) { return scenetest::RunFramesUntil(done, 5000); };

    // One untitled countdown, at 100 ms: alone, half way up.
    ASSERT_TRUE(control.SendHUDSetup(0, 0, kTimeDown, ""));
    ASSERT_TRUE(control.SendHUDValue(0, 0, 100));
    ASSERT_TRUE(frames([&] { return log.Contains("HUD: Time HUD 0 updated to '00:00'"); })) << log.Dump();
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kOneValue);
    EXPECT_EQ(hud.GetCategoryOneTitle()->getParent(), nullptr);
    EXPECT_NEAR(height(hud.GetCategoryOneValue()), 0.5, 1e-4);

    // Down to 0 within the same quarter second: drawn again (a text of our
    // own in the label shows it).
    hud.GetCategoryOneValue()->setString("X");
    ASSERT_TRUE(control.SendHUDValue(0, 0, 0));
    ASSERT_TRUE(frames([&] { return value(1) == "00:00"; })) << log.Dump();
    const size_t timeLines = log.Count("HUD: Time HUD 0 updated to '00:00'");
    EXPECT_EQ(timeLines, 2u) << log.Dump();

    // A titled second item: the layout is rebuilt once, which draws the
    // unchanged first again (over a text of our own).
    hud.GetCategoryOneValue()->setString("X");
    scenetest::RunFramesFor(200);
    ASSERT_EQ(value(1), "X") << "an unchanged item was drawn again";
    ASSERT_TRUE(control.SendHUDSetup(0, 1, kInteger, "Score"));
    ASSERT_TRUE(control.SendHUDValue(0, 1, 250));
    ASSERT_TRUE(frames([&] { return value(2) == "250"; })) << log.Dump();
    scenetest::RunFramesFor(300);
    EXPECT_EQ(value(1), "00:00");
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kTwoValues);
    EXPECT_EQ(hud.GetCategoryTwoTitle()->getString(), "Score");
    EXPECT_EQ(log.Count("HUD: Time HUD 0 updated to '00:00'"), timeLines + 1) << log.Dump();
    EXPECT_EQ(log.Count("HUD: Int HUD 1 updated to '250'"), 1u) << log.Dump();

    // A negative score shows 0; frames with nothing new set no text.
    ASSERT_TRUE(control.SendHUDValue(0, 1, 0xFFFFFF9Cu));
    ASSERT_TRUE(frames([&] { return value(2) == "0"; })) << log.Dump();
    EXPECT_TRUE(log.Contains("HUD: Int HUD 1 updated to '0'")) << log.Dump();
    frameShot("hud-items");
    const size_t hudLines = log.Count("HUD: ");
    hud.GetCategoryTwoValue()->setString("X");
    scenetest::RunFramesFor(500);
    EXPECT_EQ(value(2), "X");
    EXPECT_EQ(log.Count("HUD: "), hudLines) << log.Dump();

    // The page's tournament positions: the rank's arrow at the centre of the
    // tournament HUD's second value, read back.
    TournamentHUD& ranks = scene->tournamentHUD;
    ASSERT_NE(ranks.GetCategoryTwoValue(), nullptr) << log.Dump();
    const vltest::Rgba green{60, 200, 90, 255}, red{220, 60, 60, 255};
    struct Step {
        unsigned rank;
        const char* text;
        const char* arrow; // "up", "down" or "none"
    };
    const Step steps[] = {{0, "", "none"}, {5, "5", "up"},   {3, "3", "up"},
                          {3, "3", "up"},  {7, "7", "down"}, {0, "", "down"}};
    size_t n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "position " << s.rank << " (step " << n << ")");
        pagePosts("vortelune://updateTournamentPosition?position=" + std::to_string(s.rank));
        ASSERT_TRUE(frames([&] { return log.Count("Changing rank: From") == n + 1; })) << log.Dump();
        ASSERT_TRUE(frames([&] { return ranks.GetCategoryOneValue()->getString() == s.text; }))
            << ranks.GetCategoryOneValue()->getString();
        const vltest::PixelBlock shot = frameShot("tournament-rank-" + std::to_string(n++));
        ASSERT_GT(shot.width, 0);
        const vltest::Rgba pixel = At(shot, Centre(ranks.GetCategoryTwoValue()));
        if (std::string(s.arrow) == "up")
            EXPECT_TRUE(vltest::Near(pixel, green, 12)) << pixel;
        else if (std::string(s.arrow) == "down")
            EXPECT_TRUE(vltest::Near(pixel, red, 12)) << pixel;
        else
            EXPECT_FALSE(vltest::Near(pixel, green, 40) || vltest::Near(pixel, red, 40)) << pixel;
    }
    EXPECT_TRUE(log.Contains("Changing rank: From 3 to 7, direction 0")) << log.Dump();
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

// ---- the avatar and the connection indicator

TEST_F(PageHUDSessionTest, ThePagesAvatarIsCutToACircleAndTheIndicatorMovesWithIt) {
    const std::string picture = SolidPNG(100, 100, "(200,30,40)");
    if (picture.empty())
        GTEST_SKIP() << "Pillow could not make the picture";
    ASSERT_NO_FATAL_FAILURE(startSession(""));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->state == VorteluneScene::STARTED_RUNNING && scene->connectionIndicator != nullptr; },
        15000))
        << scene->state;
    ASSERT_TRUE(waitForPicture(5000));
    Node* indicator = scene->connectionIndicator->GetNode();
    ASSERT_NE(indicator, nullptr);
    const Vec2 corner = indicator->getPosition();
    AvatarDisplay& avatar = scene->avatarDisplay;

    // Shown: the indicator is beside it in the very frame it appears.
    bool movedAtOnce = false;
    pagePosts("vortelune://updateUserDetails?avatar=" + UrlEncoded(picture));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            if (avatar.GetAvatar() == nullptr)
                return false;
            movedAtOnce = indicator->getPosition() != corner;
            return true;
        },
        5000))
        << log.Dump();
    EXPECT_TRUE(movedAtOnce) << "the indicator stayed at " << corner.x << ", " << corner.y;
    EXPECT_LT(indicator->getPosition().x, corner.x);
    Sprite* shown = avatar.GetAvatar();
    const Vec2 beside = indicator->getPosition();

    // On screen the picture's colour fills the circle; the corners of its
    // square, cut away, do not show it.
    const vltest::PixelBlock shot = frameShot("avatar");
    ASSERT_GT(shot.width, 0);
    const Vec2 centre = avatar.GetBase()->convertToWorldSpace(Vec2::ZERO);
    const vltest::Rgba colour{200, 30, 40, 255};
    EXPECT_TRUE(vltest::Near(At(shot, centre), colour, 3)) << At(shot, centre);
    const float half = 50 * avatar.GetAvatarScale();
    EXPECT_TRUE(vltest::Near(At(shot, centre + Vec2(0, half - 3)), colour, 6)) << At(shot, centre + Vec2(0, half - 3));
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const Vec2 p = centre + Vec2(sx * 40.0f, sy * 40.0f); // 56.6 from the centre
            EXPECT_FALSE(vltest::Near(At(shot, p), colour, 60)) << At(shot, p) << " at corner " << sx << ", " << sy;
        }
    // The indicator's picture does not overlap the avatar's background.
    const Rect box = utils::getCascadeBoundingBox(avatar.GetBackground());
    const Vec2 base = avatar.GetBase()->getPosition();
    const Rect avatarBox(base.x + box.origin.x, base.y + box.origin.y, box.size.width, box.size.height);
    const Rect indicatorBox = utils::getCascadeBoundingBox(indicator);
    EXPECT_FALSE(avatarBox.intersectsRect(indicatorBox));

    // Text that is no base64 keeps what is shown.
    log.Clear();
    pagePosts("vortelune://updateUserDetails?avatar=" + UrlEncoded("@@@@"));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return log.Contains("UpdateUserDetails: Could not decode avatar data."); }, 5000))
        << log.Dump();
    EXPECT_EQ(avatar.GetAvatar(), shown);
    EXPECT_EQ(indicator->getPosition(), beside);

    // Empty clears it, and the indicator is back in its corner at once.
    bool backAtOnce = false;
    pagePosts("vortelune://updateUserDetails?avatar=");
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            if (avatar.GetAvatar() != nullptr)
                return false;
            backAtOnce = indicator->getPosition() == corner;
            return true;
        },
        5000))
        << log.Dump();
    EXPECT_TRUE(backAtOnce) << "the indicator stayed at " << indicator->getPosition().x << ", "
                            << indicator->getPosition().y << " (beside: " << beside.x << ", " << beside.y << ")";
    EXPECT_TRUE(log.Contains("ClearAvatarDetails: User avatar cleared")) << log.Dump();
    frameShot("avatar-cleared");
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

} // namespace
