// The HUDs in the engine's window: layouts for one and two items, what is
// redrawn and what is left alone from frame to frame, times in quarter
// seconds, negative values, pictures for image items (and server indexes
// that name none), server texts that are not valid UTF-8 or too long, the
// tournament rank's arrows read back from the screen, second sessions and
// missing pictures or fonts.
#include "OverlayTestSupport.h"

#include "app/overlays/ChallengeHUD.h"
#include "app/overlays/HUDText.h"
#include "app/overlays/TournamentHUD.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <filesystem>

using namespace kite2d;
using overlaytest::OverlayWindowTest;

namespace {

// The value is unsigned, as the items carry it, so the tests pass negative numbers as their 32-bit
// patterns: 0xFFFFFC18 stands for -1000.
tDataDisplayItem Item(int type, const std::string& title, uint32_t value, const std::string& text = "") {
    tDataDisplayItem item;
    item.type = type;
    item.title = title;
    item.value = value;
    item.text = text;
    return item;
}
// The text comes first and the title second, the reverse of Item's order; the value is 0.
tDataDisplayItem Text(const std::string& text, const std::string& title = "") {
    return Item(QV_DATA_DISPLAY_TEXT, title, 0, text);
}

// Each test makes its own HUD, passes it to Show, then alternates Items, which fills the shared
// display, with UpdateDisplay, which brings the HUD up to it. Items alone changes nothing on the
// HUD. The display and the log belong to the fixture object, so they start fresh for each test but
// add up within one: log counts cover everything since the test began unless it clears them. The
// HUD is a local of the test body and is gone before TearDown runs.
class HUDs : public OverlayWindowTest {
protected:
    // Sets the HUD up for the window and adds its root at the HUD layer.
    void Show(NativeHUD& hud) {
        hud.Setup(ui);
        scene->addChild(hud.GetRootObject(), SCREEN_LAYER_HUD);
    }
    void Items(std::vector<tDataDisplayItem> items) {
        tDataDisplayItems all;
        // An empty list leaves the player without an entry instead of with an empty vector. This
        // is the "no items" state that hides the HUD.
        if (!items.empty())
            all[HUDPlayerIndex(0)] = std::move(items);
        display.UpdateDataDisplayItems(all);
    }
    static bool Attached(const NativeHUD& hud, const Label* label) {
        // A label can exist without hanging on the root, so the parent is what tells whether the
        // layout uses it. A null label also gives false: EXPECT_FALSE(Attached(...)) does not
        // prove that the label was made.
        return label && label->getParent() == hud.GetRootObject();
    }
    // A label's position as fractions of the background (y from its bottom).
    static Vec2 Place(const NativeHUD& hud, const Label* label) {
        // With the root anchored at its top left, labels lie at negative y below the top edge.
        // Adding 1 measures from the bottom instead: a label at -0.35 of the height gives 0.65.
        const Size b = utils::getCascadeBoundingBox(hud.GetBackground()).size;
        return Vec2(label->getPosition().x / b.width, 1 + label->getPosition().y / b.height);
    }
    // Drawing a value logs a line such as "HUD: Int HUD 0 updated to '7'", so a count that stays
    // the same across updates means that no value was drawn again.
    size_t HUDLines() const { return log.Count("HUD: "); }

    const Size ui{static_cast<float>(windowscene::kWidth), static_cast<float>(windowscene::kHeight)};
    CQVDataDisplay display;
    vltest::LogCapture log{TRACE};
};

TEST_F(HUDs, ChallengeHUDSitsInTheTopLeftCornerVisibleFromSetUp) {
    ChallengeHUD hud;
    Show(hud);
    ASSERT_NE(hud.GetBackground(), nullptr) << log.Dump();
    EXPECT_EQ(hud.GetRootObject()->getName(), "ChallengeHUDHUDBase");
    EXPECT_EQ(hud.GetBackground()->getName(), "ChallengeHUD_HudBackground");
    EXPECT_EQ(hud.GetCategoryOneValue()->getName(), "ChallengeHUD_HudCategoryOneValue");
    EXPECT_EQ(hud.GetCategoryTwoTitle()->getName(), "ChallengeHUD_HudCategoryTwoLabel");
    // 720 / 135 = 5.3: a border of 5.
    EXPECT_EQ(hud.GetRootObject()->getPosition(), Vec2(5, 715));
    EXPECT_EQ(hud.GetRootObject()->getAnchorPoint(), Vec2::ANCHOR_TOP_LEFT);
    // The root's visibility and the layout state are separate: after the first Setup the root is
    // visible while the state is still kHidden, as no items have been laid out.
    EXPECT_TRUE(hud.GetRootObject()->isVisible());
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kHidden);
    // Labels hang on the root only once a layout needs them.
    EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 1u);
}

TEST_F(HUDs, OneUntitledItemSitsAloneAtHalfHeightATitledOneAboveItsTitle) {
    ChallengeHUD hud;
    Show(hud);
    Items({Text("Hello")});
    hud.UpdateDisplay(display);
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kOneValue);
    ASSERT_TRUE(Attached(hud, hud.GetCategoryOneValue()));
    EXPECT_FALSE(Attached(hud, hud.GetCategoryOneTitle()));
    EXPECT_EQ(hud.GetCategoryOneValue()->getString(), "Hello");
    const HUDSpacing& s = ChallengeHUD::CHALLENGE_HUD_SPACING;
    // The middle between the two margins, as the value has the whole width to itself: the mean of
    // leftMargin and 1 - rightMargin. Margins of 0.1 and 0.3, for example, would give 0.4.
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneValue()).x, (1 - s.rightMargin + s.leftMargin) / 2, 1e-4);
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneValue()).y, 0.5, 1e-4);
    EXPECT_TRUE(log.Contains("HUD: String HUD 0 updated to 'Hello'")) << log.Dump();
    ASSERT_TRUE(frame());
    save("hud_one_item");

    // The same count with a title: a new layout only when the count changes,
    // so the HUD is taken down and up again to see the titled one.
    Items({});
    hud.UpdateDisplay(display);
    EXPECT_FALSE(hud.GetRootObject()->isVisible());
    Items({Text("4200", "Score")});
    hud.UpdateDisplay(display);
    EXPECT_TRUE(hud.GetRootObject()->isVisible());
    ASSERT_TRUE(Attached(hud, hud.GetCategoryOneTitle()));
    EXPECT_EQ(hud.GetCategoryOneTitle()->getString(), "Score");
    // Heights count from the bottom, so the title at 0.275 is below the value at 0.65. The value
    // has moved up from the 0.5 it has without a title.
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneTitle()).y, 0.275, 1e-4);
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneValue()).y, 0.65, 1e-4);
    ASSERT_TRUE(frame());
    save("hud_one_titled_item");
    // On screen: the value's white glyphs in the upper part of the picture.
    const Rect box = utils::getCascadeBoundingBox(hud.GetBackground());
    int white = 0;
    // Picture rows count upwards, with the HUD's top edge at 715, so the upper half runs from 715
    // less half the height up to 715. The value, centred at 0.65, reaches into it.
    for (int y = 715 - static_cast<int>(box.size.height * 0.5f); y < 715; ++y)
        for (int x = 5; x < 5 + static_cast<int>(box.size.width); ++x)
            white += vltest::Near(scene->picture.at(x, y), vltest::Rgba{255, 255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(white, 100) << "white value glyphs in the upper half of the HUD";
}

TEST_F(HUDs, ASecondItemRebuildsTheLayoutOnceAndRedrawsEveryValue) {
    ChallengeHUD hud;
    Show(hud);
    Items({Item(QV_DATA_DISPLAY_INT, "", 7)});
    hud.UpdateDisplay(display);
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kOneValue);
    EXPECT_EQ(log.Count("HUD: Int HUD 0 updated to '7'"), 1u);

    Items({Item(QV_DATA_DISPLAY_INT, "", 7), Text("Wave 2", "Thugs")});
    hud.UpdateDisplay(display);
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kTwoValues);
    // Redrawn although unchanged: the new layout forgets what was drawn.
    EXPECT_EQ(log.Count("HUD: Int HUD 0 updated to '7'"), 2u) << log.Dump();
    EXPECT_EQ(log.Count("HUD: String HUD 1 updated to 'Wave 2'"), 1u);
    EXPECT_TRUE(Attached(hud, hud.GetCategoryTwoValue()));
    EXPECT_TRUE(Attached(hud, hud.GetCategoryTwoTitle()));
    // Titles are decided for each category: the first item has none, so its value stays at half
    // height while the titled second one moves up to 0.65.
    EXPECT_FALSE(Attached(hud, hud.GetCategoryOneTitle()));
    const HUDSpacing& s = ChallengeHUD::CHALLENGE_HUD_SPACING;
    // With two values each is centred in its own column. The first column is measured from the
    // left edge, margin plus half its width, and the second in the same way from the right edge.
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneValue()).x, s.leftMargin + s.categoryOneWidth / 2, 1e-4);
    EXPECT_NEAR(Place(hud, hud.GetCategoryOneValue()).y, 0.5, 1e-4);
    EXPECT_NEAR(Place(hud, hud.GetCategoryTwoValue()).x, 1 - (s.rightMargin + s.categoryTwoWidth / 2), 1e-4);
    EXPECT_NEAR(Place(hud, hud.GetCategoryTwoValue()).y, 0.65, 1e-4);
    ASSERT_TRUE(frame());
    save("hud_two_items");

    // Nothing changed: nothing redrawn, nothing rebuilt.
    const size_t lines = HUDLines();
    for (int i = 0; i < 5; ++i)
        hud.UpdateDisplay(display);
    EXPECT_EQ(HUDLines(), lines);
    // Further items are not shown.
    Items({Item(QV_DATA_DISPLAY_INT, "", 7), Text("Wave 2", "Thugs"), Text("third")});
    hud.UpdateDisplay(display);
    // Three items keep the two-value layout. A rebuild would have drawn both values again and
    // added log lines, so the equal count rules that out too.
    EXPECT_EQ(HUDLines(), lines);
    EXPECT_FALSE(log.Contains("third"));
    // No items: the root hides.
    Items({});
    hud.UpdateDisplay(display);
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kHidden);
    EXPECT_FALSE(hud.GetRootObject()->isVisible());
}

// Each case: the value drawn first, then the next; whether the next is
// redrawn and what it reads.
TEST_F(HUDs, TimesRedrawByQuarterSecondsZeroAlwaysShowsAndNegativesReadZero) {
    struct Case {
        const char* what;
        int type;
        uint32_t first, next;
        bool redrawn;
        const char* text;
    };
    // A quarter is the time divided by 250 ms: 1000 to 900 goes from quarter 4 to 3 and is drawn,
    // while 1100 and 1010 are both in quarter 4. 100 and 0 share quarter 0, yet reaching 0 is
    // drawn. 59500 to 60000 goes from 238 to 240; 60000 and 60100 are both in 240. 0x80000000 is
    // the lowest 32-bit integer. The text is null where nothing is drawn.
    const Case cases[] = {
        {"down to 0 within the first quarter", QV_DATA_DISPLAY_TIME_DOWN, 100, 0, true, "00:00"},
        {"down across a quarter", QV_DATA_DISPLAY_TIME_DOWN, 1000, 900, true, "00:01"},
        {"down within a quarter", QV_DATA_DISPLAY_TIME_DOWN, 1100, 1010, false, nullptr},
        {"up within a quarter", QV_DATA_DISPLAY_TIME_UP, 60000, 60100, false, nullptr},
        {"up to a new minute", QV_DATA_DISPLAY_TIME_UP, 59500, 60000, true, "01:00"},
        {"0 stays 0", QV_DATA_DISPLAY_TIME_DOWN, 0, 0, false, nullptr},
        {"negative time", QV_DATA_DISPLAY_TIME_DOWN, 5000, 0xFFFFFC18u, true, "00:00"},
        {"negative integer", QV_DATA_DISPLAY_INT, 5, 0x80000000u, true, "0"},
        {"same integer", QV_DATA_DISPLAY_INT, 5, 5, false, nullptr},
    };
    ChallengeHUD hud;
    Show(hud);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items({Item(c.type, "", c.first)});
        hud.UpdateDisplay(display);
        // All cases share one HUD, which remembers what the previous case drew. Forcing a redraw
        // makes this case's first value the one last drawn, even if it falls in the same quarter
        // as the value before it.
        hud.ForceRedraw();
        hud.UpdateDisplay(display);
        // A text of our own shows whether the next update sets one.
        hud.GetCategoryOneValue()->setString("X");
        Items({Item(c.type, "", c.next)});
        hud.UpdateDisplay(display);
        // The item count stays at one throughout, so no new layout can cause the redraw. A null
        // text is not reached, as "X" is expected whenever the case is not redrawn.
        EXPECT_EQ(hud.GetCategoryOneValue()->getString(), c.redrawn ? c.text : "X");
    }
}

TEST_F(HUDs, UnchangedItemsSetNoText) {
    ChallengeHUD hud;
    Show(hud);
    for (int type : {QV_DATA_DISPLAY_TIME_DOWN, QV_DATA_DISPLAY_INT, QV_DATA_DISPLAY_TEXT}) {
        SCOPED_TRACE(type);
        // Both the number and the text are filled in, so the same two items serve the time,
        // integer and text types alike.
        tDataDisplayItem one = Item(type, "A", 90000, "ninety");
        tDataDisplayItem two = Item(type, "B", 12, "twelve");
        Items({one, two});
        hud.UpdateDisplay(display);
        // The markers reveal a text being set even if nothing is logged, and the line count below
        // reveals a logged redraw.
        hud.GetCategoryOneValue()->setString("X");
        hud.GetCategoryTwoValue()->setString("Y");
        const size_t lines = HUDLines();
        for (int i = 0; i < 3; ++i)
            hud.UpdateDisplay(display);
        EXPECT_EQ(hud.GetCategoryOneValue()->getString(), "X");
        EXPECT_EQ(hud.GetCategoryTwoValue()->getString(), "Y");
        EXPECT_EQ(HUDLines(), lines);
        // The next type also has two items, so no layout change would make it draw; this does.
        hud.ForceRedraw();
    }
}

TEST_F(HUDs, ImageItemsShowLoadedPicturesAndRefuseIndexesNamingNone) {
    ChallengeHUD hud;
    Show(hud);
    const int up = hud.AddImage("hud_overlay/tournament_hud/GoingUp.png");
    const int down = hud.AddImage("hud_overlay/tournament_hud/GoingDown.png");
    EXPECT_EQ(up, 0);
    EXPECT_EQ(down, 1);
    // A picture that fails to load takes no index: 2 is still refused below as past the end.
    EXPECT_EQ(hud.AddImage("hud_overlay/none.png"), -1);
    EXPECT_TRUE(log.Contains("Cannot load HUD sprite image 'hud_overlay/none.png'. Reinstall?"));
    EXPECT_EQ(hud.GetImage(up)->getName(), "HUDSprite_hud_overlay/tournament_hud/GoingUp.png");

    Items({Item(QV_DATA_DISPLAY_IMAGE, "", static_cast<uint32_t>(up))});
    hud.UpdateDisplay(display);
    Label* value = hud.GetCategoryOneValue();
    // An image item empties the value label's text and hangs the picture on the label as a child,
    // so it appears where the text would.
    EXPECT_EQ(value->getString(), "");
    EXPECT_EQ(hud.GetImage(up)->getParent(), value);
    EXPECT_TRUE(hud.GetImage(up)->isVisible());
    EXPECT_TRUE(log.Contains("HUD image changed to 0"));

    // Indexes past the pictures, however large, and -1: refused, the shown
    // picture stays.
    for (uint32_t k : {2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(k);
        // Without this, a line logged for an earlier index could satisfy the check for this one.
        log.Clear();
        Items({Item(QV_DATA_DISPLAY_IMAGE, "", k)});
        hud.UpdateDisplay(display);
        char line[96];
        // The index is logged as a signed number: 0x80000000 reads -2147483648 and 0xFFFFFFFE
        // reads -2. 0xFFFFFFFF reads -1, the value AddImage returns for a failed load.
        std::snprintf(line, sizeof line, "HUD attempt to display image %d, which is not available",
                      static_cast<int>(k));
        EXPECT_TRUE(log.Contains(line)) << log.Dump();
        EXPECT_EQ(hud.GetImage(up)->getParent(), value);
        EXPECT_TRUE(hud.GetImage(up)->isVisible());
    }
    Items({Item(QV_DATA_DISPLAY_IMAGE, "", static_cast<uint32_t>(down))});
    hud.UpdateDisplay(display);
    // The replaced picture leaves the label and is hidden, but the HUD keeps it under its index.
    EXPECT_EQ(hud.GetImage(up)->getParent(), nullptr);
    EXPECT_FALSE(hud.GetImage(up)->isVisible());
    EXPECT_EQ(hud.GetImage(down)->getParent(), value);
    ASSERT_TRUE(frame());
}

TEST_F(HUDs, ServerTextsThatAreBadUTF8OrOverlongShowSafely) {
    ChallengeHUD hud;
    Show(hud);
    const std::string longText(5000, 'W');
    Items({Text(std::string("sc\xff\xfe") + "ore\xc0\xaf", "ti\xed\xa0\x80tle"), Text(longText, longText)});
    hud.UpdateDisplay(display);
    const std::string one = hud.GetCategoryOneValue()->getString();
    // Each invalid byte becomes its own U+FFFD, which is EF BF BD in UTF-8: two for FF FE and two
    // for C0 AF. The three bytes of the surrogate in the title give three.
    EXPECT_EQ(one, "sc\xEF\xBF\xBD\xEF\xBF\xBDore\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(hud.GetCategoryOneTitle()->getString(), "ti\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDtle");
    // The dots are added on top of the limit, so a shortened text is three characters longer than
    // kHUDTextMaxCharacters.
    EXPECT_EQ(hud.GetCategoryTwoValue()->getString(), std::string(kHUDTextMaxCharacters, 'W') + "...");
    EXPECT_EQ(hud.GetCategoryTwoTitle()->getString(), std::string(kHUDTextMaxCharacters, 'W') + "...");
    ASSERT_TRUE(frame());
    save("hud_bad_texts");
}

// HUDSafeText works on strings alone, so this test needs no window or fixture.
TEST(HUDSafeText, KeepsValidTextsAndReplacesWhatIsNot) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x80b"
    // would be read as one escape. Control characters become one space each, and U+0085, two bytes
    // long, also gives just one. Dots appear from one character past the limit, not at it.
    const Case cases[] = {
        {"plain", "Score 42", "Score 42"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"overlong three-byte", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"cut short at the end", "ok\xE2\x82", "ok" + r + r},
        {"controls",
         "a\tb\nc\x7F"
         "d\xC2\x85",
         "a b c d "},
        {"exactly the limit", std::string(kHUDTextMaxCharacters, 'x'), std::string(kHUDTextMaxCharacters, 'x')},
        {"one past", std::string(kHUDTextMaxCharacters + 1, 'x'), std::string(kHUDTextMaxCharacters, 'x') + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HUDSafeText(c.in), c.out) << c.what;
}

TEST_F(HUDs, TournamentRanksGiveTheirArrowsOnScreen) {
    TournamentHUD hud;
    Show(hud);
    ASSERT_NE(hud.GetBackground(), nullptr);
    EXPECT_EQ(hud.GetRootObject()->getAnchorPoint(), Vec2::ANCHOR_TOP_RIGHT);
    // This HUD hangs from the top right, so its x is the right edge less 10, where the challenge
    // HUD keeps 5 from the left.
    EXPECT_EQ(hud.GetRootObject()->getPosition(), Vec2(1280 - 10, 715));
    // The test adds no pictures itself: both arrows are there once Show returns.
    ASSERT_EQ(hud.GetImageCount(), 2u);
    // The tournament HUD is updated from its own rank and takes no display items. Before the first
    // rank it already has the two-value layout and reads "- - -"; a rank of 0 given later shows an
    // empty text instead.
    hud.Update();
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kTwoValues);
    EXPECT_EQ(hud.GetCategoryOneValue()->getString(), "- - -");

    // Where the arrow shows: the centre of category two's value label.
    const auto arrowPixel = [&] {
        Label* value = hud.GetCategoryTwoValue();
        // The label's middle is converted to world coordinates, which are used directly as pixel
        // positions in the picture.
        const Vec2 centre =
            value->convertToWorldSpace(Vec2(value->getContentSize().width / 2, value->getContentSize().height / 2));
        return scene->picture.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    };
    const vltest::Rgba green{60, 200, 90, 255}, red{220, 60, 60, 255};
    struct Step {
        unsigned rank;
        TournamentHUD::Direction direction;
        const char* text;
        const char* arrow; // "up", "down" or "none"
    };
    // A smaller rank is better: 5 to 3 is up and 3 to 7 is down, and the first rank after 0 counts
    // as up. The direction describes the latest step only, while the arrow lasts: repeating 3
    // gives kNone but leaves the up arrow, and going back to 0 clears the text but leaves the down
    // arrow.
    const Step steps[] = {
        {0, TournamentHUD::kNone, "", "none"},  {5, TournamentHUD::kUp, "5", "up"},
        {3, TournamentHUD::kUp, "3", "up"},     {3, TournamentHUD::kNone, "3", "up"},
        {7, TournamentHUD::kDown, "7", "down"}, {0, TournamentHUD::kNone, "", "down"},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "rank " << s.rank << " (step " << n << ")");
        // UpdateRank takes the new rank and Update brings the labels up to it. The arrow's pixel
        // may be read only after frame(), as the picture shows the last frame drawn.
        hud.UpdateRank(TournamentRank(s.rank));
        hud.Update();
        EXPECT_EQ(hud.GetLastDirection(), s.direction);
        EXPECT_EQ(hud.GetRank(), s.rank);
        EXPECT_EQ(hud.GetCategoryOneValue()->getString(), s.text);
        ASSERT_TRUE(frame());
        save("tournament_rank_" + std::to_string(n++));
        const vltest::Rgba pixel = arrowPixel();
        // Made into a std::string so that the characters are compared and not the pointers.
        if (std::string(s.arrow) == "up")
            EXPECT_TRUE(vltest::Near(pixel, green, 12)) << pixel;
        else if (std::string(s.arrow) == "down")
            EXPECT_TRUE(vltest::Near(pixel, red, 12)) << pixel;
        else
            EXPECT_FALSE(vltest::Near(pixel, green, 40) || vltest::Near(pixel, red, 40)) << pixel;
    }
    // The step from 3 to 7, whose direction is kDown, is logged as 0.
    EXPECT_TRUE(log.Contains("Changing rank: From 3 to 7, direction 0")) << log.Dump();
}

TEST_F(HUDs, ASecondSessionShowsOnlyTheNewBackgroundAndLabels) {
    ChallengeHUD hud;
    Show(hud);
    Items({Text("one"), Text("two")});
    hud.UpdateDisplay(display);
    Sprite* first = hud.GetBackground();
    // Session end: the scene takes the root off and resets.
    hud.GetRootObject()->removeFromParent();
    // Reset empties the root and lets go of the background, but the root itself stays and is added
    // to the scene again by the next Show.
    hud.Reset();
    EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 0u);
    EXPECT_EQ(hud.GetBackground(), nullptr);
    // The next session.
    Show(hud);
    EXPECT_NE(hud.GetBackground(), nullptr);
    EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 1u);
    Items({Text("three")});
    hud.UpdateDisplay(display);
    // The background and the one untitled value. A label left over from the two-item session would
    // raise the count.
    EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 2u);
    EXPECT_EQ(hud.GetCategoryOneValue()->getString(), "three");
    (void)first;

    // A second Setup in one session hides the HUD and drops its pictures.
    hud.AddImage("hud_overlay/tournament_hud/GoingUp.png");
    // Setup is called directly because the root is still on the scene, where Show would add it a
    // second time. Unlike the first Setup, which leaves the root visible, this one hides it.
    hud.Setup(ui);
    EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kHidden);
    EXPECT_FALSE(hud.GetRootObject()->isVisible());
    EXPECT_EQ(hud.GetImageCount(), 0u);
}

TEST_F(HUDs, WithoutTheBackgroundTheHUDStaysInactiveWithoutFontsItLaysNothingOut) {
    {
        vltest::TempDir empty("hud-empty");
        // UseResources also drops cached file entries, so files found earlier in the build's
        // folder are not used. SetUp points back to that folder before the next test.
        UseResources(empty.Path());
        ChallengeHUD hud;
        Show(hud);
        EXPECT_TRUE(log.Contains("Cannot find HUD background 'hud_overlay/background.png'. Reinstall? Falling back to "
                                 "default dimensions on an empty node"))
            << log.Dump();
        Items({Text("one")});
        hud.UpdateDisplay(display);
        // Without a background, items have no effect: no label is hung on the root and the state
        // does not leave kHidden.
        EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 0u);
        EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kHidden);
        hud.GetRootObject()->removeFromParent();
    }
    {
        // The pictures without the fonts.
        vltest::TempDir pictures("hud-nofonts");
        namespace fs = std::filesystem;
        // Only the HUD's pictures are copied, so the background loads and the labels, which need
        // the fonts, cannot be made.
        fs::copy(fs::path(overlaytest::ResourcesDir()) / "hud_overlay", fs::path(pictures.Path()) / "hud_overlay",
                 fs::copy_options::recursive);
        UseResources(pictures.Path());
        ChallengeHUD hud;
        Show(hud);
        EXPECT_TRUE(log.Contains("Cannot create HUD labels - probable missing font files. Reinstall")) << log.Dump();
        EXPECT_EQ(hud.GetCategoryOneValue(), nullptr);
        Items({Text("one"), Text("two")});
        hud.UpdateDisplay(display);
        // The HUD counts as shown, in a state of its own, although there are no labels to lay out.
        // The root's one child is the background, and a frame can still be drawn.
        EXPECT_EQ(hud.GetLayoutState(), NativeHUD::kShownWithoutLayout);
        EXPECT_EQ(hud.GetRootObject()->getChildrenCount(), 1u);
        ASSERT_TRUE(frame());
        hud.GetRootObject()->removeFromParent();
    }
}

} // namespace
