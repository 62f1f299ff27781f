// Touch buttons in the engine's window on the build's pictures: every
// layout's fire buttons (index, colour, place at two UI sizes), unknown
// layouts and icons, "mapbutton"; the menu row; show and hide by group with
// the fades run by the Director; presses through the Director's event
// dispatcher, a press that began on a button kept from the game; resizes
// that move without rescaling; queued cancels that outlive the manager.
#include "TouchTestSupport.h"

#include "app/overlays/TouchButtonManager.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/base/NodeSearch.h"
#include "kite/platform/GLView.h"
#include "kite/ui/Button.h"
#include "SceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kite2d;
using touchtest::TouchWindowTest;

// Both arguments go into the JSON text unescaped, so `css` must be a plain name and `buttons` must
// be ready-made members such as "fire1Button": {}. An empty `buttons` gives an empty object, which
// is a layout with a template but no buttons.
std::string Layout(const std::string& css, const std::string& buttons) {
    return R"({"controls": {"generic": {"css": ")" + css + R"("}, "buttons": {)" + buttons + "}}}";
}
// Widens char by char without decoding, which is right for ASCII only. Tests that need other
// characters pass wide literals to NewFromJSON directly.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Builds the JSON members fire1Button to fire<count>Button, each with the label "L" and a comma
// between them. Buttons(2) gives "fire1Button": {"label": "L"}, "fire2Button": {"label": "L"}.
std::string Buttons(int count, const std::string& extra = "") {
    std::string out;
    for (int i = 1; i <= count; ++i)
        out += (i > 1 ? ", " : "") + std::string("\"fire") + std::to_string(i) + "Button\": {\"label\": \"L\"}";
    return out + extra;
}

// A button that records what happened to it.
class RecordingButton : public TouchButton {
public:
    // The journal is borrowed, not copied. Several buttons can write to one journal, and the name
    // in front of each entry tells them apart.
    RecordingButton(TouchOverlayHost* host, std::vector<std::string>* journal, const std::string& name)
        : TouchButton(host, FireButton::kImage, TOUCH_BUTTON_NONE, ""), m_journal(journal), m_name(name) {}
    // Ignores the screen size, so a resize leaves the button at `place`. The field is read only
    // here: a test that wants another spot sets it before handing the button to the manager.
    void RecalculatePosition(const Size&) override { m_widget->setPosition(place); }
    void Touched() override { m_journal->push_back(m_name + " touched"); }
    void Released() override { m_journal->push_back(m_name + " released"); }
    void Cancelled() override { m_journal->push_back(m_name + " cancelled"); }
    Vec2 place{200, 200};

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
};

class TouchButtonTest : public TouchWindowTest {
protected:
    // The base class goes first because it brings up the window. The UI parameters are
    // process-wide, so whatever an earlier test left is reset before the fake size is set.
    void SetUp() override {
        TouchWindowTest::SetUp();
        // A 1280 x 720 UI whatever height the window manager gave the
        // window, so everything placed lies inside the read-back.
        ResetNativeUIParametersForTests();
        FakeNativeUIParameters(Size(windowscene::kWidth, windowscene::kHeight), 0, FAKE_UI_NO_TOUCH);
    }
    // The manager goes before the base class tears down, because its buttons hold a pointer to
    // touchHost and their widgets sit in the scene.
    void TearDown() override {
        manager.reset();
        ResetNativeUIParametersForTests();
        TouchWindowTest::TearDown();
    }
    // Pixels of the last frame in the rectangle around `centre` whose blue
    // is at least 200 and red at most 60 (the keyboard toggle's in-use look).
    int BluePixels(const Vec2& centre, int half) const {
        // Counts over a square of 2 * half + 1 pixels a side, so half = 12 looks at 25 x 25 = 625
        // pixels. It reads the picture of the last frame drawn, so a change to a button shows up
        // here only after Frames has run.
        int n = 0;
        for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
            for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
                const vltest::Rgba p = scene->picture.at(x, y);
                n += p.b >= 200 && p.r <= 60;
            }
        return n;
    }
    // Replaces the manager under test. The new one is built before reset deletes the old one, so
    // for a moment both exist on the same touchHost. Pointers taken from the old manager's buttons
    // are dead afterwards. The unique_ptr owns the result, which the tests expect even for a text
    // that yields no buttons.
    void Make(const std::string& layout, GameStyle style = GAME_STYLE_NONE) {
        manager.reset(TouchButtonManager::NewFromJSON(Wide(layout), &touchHost, style));
    }
    // Picks the fire buttons out by dynamic type and keeps the manager's order, so menu buttons
    // and RecordingButton are skipped. The pointers are borrowed and last until the manager is
    // replaced.
    std::vector<FireButton*> FireButtons() const {
        std::vector<FireButton*> out;
        for (TouchButton* b : manager->GetButtons())
            if (auto* f = dynamic_cast<FireButton*>(b))
                out.push_back(f);
        return out;
    }

    // Captures from INFO up. Tests that look for a message call Clear first, so that a line from
    // an earlier step cannot satisfy the check.
    vltest::LogCapture log{INFO};
    std::unique_ptr<TouchButtonManager> manager;
    std::vector<std::string> journal;
};

// Where a template entry puts its button's centre on a W x H screen for a
// button s pixels high.
enum Kind { FRACTION, DIAMOND, CORNER };
// For s = 36 on 1280 x 720: FRACTION (0.934, 0.451) gives (1195.52, 324.72); DIAMOND (0, -1) gives
// (1208, 36), one button below a middle that lies two buttons in from the right and bottom edges;
// CORNER (-3, 1) gives (1172, 36), counted from the bottom right corner. The first scales with the
// screen, the other two keep a fixed distance in button heights.
Vec2 Place(Kind kind, float x, float y, float w, float h, float s) {
    switch (kind) {
    case FRACTION: return Vec2(x * w, y * h);
    case DIAMOND: return Vec2(x * s + (w - 2 * s), y * s + 2 * s);
    case CORNER: return Vec2(x * s + w, y * s);
    }
    return Vec2();
}

// One button a layout should produce. The unit of x and y depends on the case's Kind: fractions of
// the screen for FRACTION, button heights for the other two. The lists are compared by index, so
// their order must be the order in which the manager keeps its buttons.
struct Expected {
    int fire;
    float x, y;
    Color3B colour;
};

// Runs a table of layouts through Make and compares the resulting fire buttons one by one with the
// expected list. Layouts that cannot be used have an empty list and, where given, a log line that
// must appear, so a refusal is told from a silent loss.
TEST_F(TouchButtonTest, EachLayoutPlacesItsFireButtonsAtTwoSizes) {
    const Color3B red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), yellow(255, 255, 0), teal(98, 215, 206),
        purple(135, 79, 214);
    // Offsets from the diamond's middle: fire1 below, fire2 to the right, fire3 to the left, fire4
    // above. There is no fifth place, so the case with five buttons expects these same four and a
    // log line for fire5Button.
    const std::vector<Expected> diamond = {{1, 0, -1, red}, {2, 1, 0, blue}, {3, -1, 0, green}, {4, 0, 1, yellow}};
    // Two staggered columns, with the buttons 0.071 of the height apart: 0.451, 0.522, 0.593 and
    // so on up to 0.806.
    const std::vector<Expected> left = {{1, 0.104f, 0.451f, red},   {2, 0.066f, 0.522f, blue},
                                        {3, 0.104f, 0.593f, green}, {4, 0.066f, 0.664f, yellow},
                                        {5, 0.104f, 0.735f, teal},  {6, 0.066f, 0.806f, purple}};
    // The left group moved by 0.83 of the width: 0.104 becomes 0.934 and 0.066 becomes 0.896. The
    // heights are the same.
    const std::vector<Expected> right = {{1, 0.934f, 0.451f, red},   {2, 0.896f, 0.522f, blue},
                                         {3, 0.934f, 0.593f, green}, {4, 0.896f, 0.664f, yellow},
                                         {5, 0.934f, 0.735f, teal},  {6, 0.896f, 0.806f, purple}};
    // Buttons come in name order: fire1 .. fire6.
    const std::vector<Expected> low = {{1, -3, 1, red},  {2, -2, 1.5f, green},  {3, -3, 2.5f, yellow},
                                       {4, -2, 3, teal}, {5, -1, 3.5f, purple}, {6, -1, 2, blue}};
    // The low slant raised by two button heights, so fire1 goes from 1 to 3 and fire6 from 2 to 4.
    // The columns and colours do not change.
    const std::vector<Expected> middle = {{1, -3, 3, red},  {2, -2, 3.5f, green},  {3, -3, 4.5f, yellow},
                                          {4, -2, 5, teal}, {5, -1, 5.5f, purple}, {6, -1, 4, blue}};
    struct Case {
        const char* what;
        std::string layout;
        Kind kind;
        std::vector<Expected> expected;
        TOUCH_BUTTON_LAYOUT_TEMPLATE layoutTemplate;
        const char* logged; // a line the case must log, or null
    };
    const Case cases[] = {
        {"diamond", Layout("game-controls-diamond", Buttons(4)), DIAMOND, diamond, TOUCH_BUTTON_LAYOUT_DIAMOND,
         nullptr},
        {"side right is the diamond", Layout("game-controls-side-right", Buttons(4)), DIAMOND, diamond,
         TOUCH_BUTTON_LAYOUT_DIAMOND, nullptr},
        {"fire5 in a diamond", Layout("game-controls-diamond", Buttons(5)), DIAMOND, diamond,
         TOUCH_BUTTON_LAYOUT_DIAMOND, "Layout 0 doesn't have a position for button 'fire5Button'"},
        {"group left", Layout("game-controls-group-left", Buttons(6)), FRACTION, left, TOUCH_BUTTON_LAYOUT_GROUP_LEFT,
         nullptr},
        {"group right", Layout("game-controls-group-right", Buttons(6)), FRACTION, right,
         TOUCH_BUTTON_LAYOUT_GROUP_RIGHT, nullptr},
        {"slant low", Layout("game-controls-slant-low", Buttons(6)), CORNER, low, TOUCH_BUTTON_LAYOUT_SLANT_LOW,
         nullptr},
        {"slant middle", Layout("game-controls-slant-middle", Buttons(6)), CORNER, middle,
         TOUCH_BUTTON_LAYOUT_SLANT_MIDDLE, nullptr},
        {"unknown layout",
         Layout("game-controls-zigzag", Buttons(2)),
         FRACTION,
         {},
         TOUCH_BUTTON_LAYOUT_UNUSABLE,
         "Unrecognised button layout 'game-controls-zigzag'"},
        {"no layout name",
         R"({"controls": {"buttons": {"fire1Button": {}}}})",
         FRACTION,
         {},
         TOUCH_BUTTON_LAYOUT_UNUSABLE,
         "Don't have a layout for layout template 9"},
        {"unknown icon",
         Layout("game-controls-diamond", R"("fire1Button": {"css": "game-control-icon-laser"})"),
         DIAMOND,
         {diamond[0]},
         TOUCH_BUTTON_LAYOUT_DIAMOND,
         "Unrecognised icon type: 'game-control-icon-laser'"},
        {"empty text", "", FRACTION, {}, TOUCH_BUTTON_LAYOUT_EMPTY, "No touch button layout - so no touch buttons."},
        {"not JSON",
         "{\"controls\": ",
         FRACTION,
         {},
         TOUCH_BUTTON_LAYOUT_UNUSABLE,
         "Could not create touch button manager: JSON did not parse: Error: '"},
        // The layout is the page's value: the parser's reason without the
        // text it quotes, and the layout's length.
        {"an unclosed string",
         "{\"controls\": \"t0uch",
         FRACTION,
         {},
         TOUCH_BUTTON_LAYOUT_UNUSABLE,
         "invalid string: missing closing quote' : (19 characters)"},
        {"a number beyond the double range",
         "{\"controls\": 1e999}",
         FRACTION,
         {},
         TOUCH_BUTTON_LAYOUT_UNUSABLE,
         "number overflow parsing' : (19 characters)"},
    };
    // The window's frame (the window manager may have given it another
    // height than asked for).
    const Size first = GetNativeUISize();
    ASSERT_GT(first.height, 0);
    const Size second(1920, 1080);
    for (const Case& c : cases) {
        // Without this, a message logged by the case before could pass for this one's.
        log.Clear();
        Make(c.layout);
        EXPECT_EQ(manager->GetLayoutTemplate(), c.layoutTemplate) << c.what;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Dump();
        const std::vector<FireButton*> fire = FireButtons();
        // Fatal on purpose: the loop below indexes `expected` with the position in `fire`, so the
        // two must have the same length.
        ASSERT_EQ(fire.size(), c.expected.size()) << c.what << ": " << log.Dump();
        for (size_t i = 0; i < fire.size(); ++i) {
            const Expected& e = c.expected[i];
            ui::Button* w = fire[i]->GetWidget();
            EXPECT_EQ(static_cast<int>(fire[i]->GetFireIndex()), e.fire) << c.what << " " << i;
            EXPECT_TRUE(w->getColor() == e.colour) << c.what << " " << i;
            EXPECT_EQ(w->getParent(), scene) << c.what << " " << i;
            const float h = w->getContentSize().height;
            // Also guards the division below.
            ASSERT_GT(h, 0) << "the fire button's picture";
            // 5 % of the first screen's height, kept afterwards.
            const float scale = 0.05f * first.height / h;
            // Recalculate moves all the manager's buttons, so from the second button on this check
            // runs after the resizes made for the ones before it, and would catch a scale that had
            // drifted.
            EXPECT_FLOAT_EQ(fire[i]->GetScale(), scale) << c.what << " " << i;
            // The button height passed to Place stays h * scale at both sizes. With a first height
            // of 720 that is 36 pixels, so the diamond's fire1 lands at x = 1280 - 72 = 1208 on
            // the first size and at 1920 - 72 = 1848 on the second.
            for (const Size& size : {first, second}) {
                manager->Recalculate(size);
                const Vec2 expected = Place(c.kind, e.x, e.y, size.width, size.height, h * scale);
                EXPECT_NEAR(w->getPosition().x, expected.x, 0.01f) << c.what << " " << i << " at " << size.width;
                EXPECT_NEAR(w->getPosition().y, expected.y, 0.01f) << c.what << " " << i << " at " << size.width;
            }
            EXPECT_FLOAT_EQ(w->getScaleX(), scale) << c.what << ": a resize does not rescale";
        }
    }
    // To look at: the group on the right, tinted, with the menu row.
    Make(Layout("game-controls-group-right", Buttons(6)));
    manager->AddStartButton(120);
    manager->AddKeyboardButton([] {}, 0, 120);
    manager->AddBackButton([] {}, 0, 120);
    // The picture saved next is read from a drawn frame, so the buttons just added have to be
    // rendered first. Nothing checks this picture.
    Frames(2);
    save("touch_group_right.png");
}

TEST_F(TouchButtonTest, MapButtonReplacesTheTemplatesIndexOnlyWithAWholeFireButton) {
    struct Case {
        const char* value;
        int expected;
        bool logged;
    };
    // Numbers and digits in a string both count if they are whole and from 1 to 32; a fraction, a
    // trailing space or a value out of range is refused with a message. 0 keeps the template's
    // index without a complaint. fire1Button has template index 1, so a refused value also ends as
    // 1, and `logged` is what shows the refusal.
    const Case cases[] = {{"\"3\"", 3, false}, {"3", 3, false},  {"true", 1, false}, {"0", 1, false},
                          {"32", 32, false},   {"33", 1, true},  {"-2", 1, true},    {"2.5", 1, true},
                          {"\"7 \"", 1, true}, {"1e10", 1, true}};
    for (const Case& c : cases) {
        log.Clear();
        Make(Layout("game-controls-diamond", std::string(R"("fire1Button": {"mapbutton": )") + c.value + "}"));
        const std::vector<FireButton*> fire = FireButtons();
        ASSERT_EQ(fire.size(), 1u) << c.value;
        EXPECT_EQ(static_cast<int>(fire[0]->GetFireIndex()), c.expected) << c.value;
        EXPECT_EQ(log.Contains("is not a fire button 1 to 32 - template's kept"), c.logged)
            << c.value << ": " << log.Dump();
    }
    // The same check for a caller of Add.
    Make(Layout("game-controls-diamond", ""));
    log.Clear();
    // 40 is beyond 32, so the button keeps index 2, the one the template has for fire2Button.
    manager->Add("fire2Button", TOUCH_BUTTON_FIRE, "", 40);
    ASSERT_EQ(FireButtons().size(), 1u);
    EXPECT_EQ(FireButtons()[0]->GetFireIndex(), 2u);
    EXPECT_TRUE(log.Contains("mapbutton 40 is not a fire button")) << log.Dump();
}

TEST_F(TouchButtonTest, LayoutTextsAreUnicode) {
    // An accented label keeps its layout; a text that is not Unicode is
    // refused whole.
    manager.reset(TouchButtonManager::NewFromJSON(
        L"{\"controls\": {\"generic\": {\"css\": \"game-controls-diamond\"}, \"buttons\": "
        L"{\"fire1Button\": {\"label\": \"D\u00e9fense \u6a5f\U0001F3AE\"}}}}",
        &touchHost, GAME_STYLE_NONE));
    EXPECT_EQ(FireButtons().size(), 1u) << log.Dump();
    std::wstring bad = L"{\"controls\": {\"generic\": {\"css\": \"game-controls-diamond\"}, \"buttons\": "
                       L"{\"fire1Button\": {\"label\": \"x\"}}}}";
    // Index 40 falls inside the css value, on the "o" of "controls", so the JSON structure stays
    // intact. 0xD800 is a high surrogate and the "n" after it is no low one, so the text is not
    // valid Unicode whether wchar_t has 16 or 32 bits.
    bad[40] = static_cast<wchar_t>(0xD800);
    log.Clear();
    manager.reset(TouchButtonManager::NewFromJSON(bad, &touchHost, GAME_STYLE_NONE));
    // The refusal still returns a manager, one with no buttons and an unusable layout, so callers
    // need no null check for this case.
    EXPECT_EQ(manager->GetLayoutTemplate(), TOUCH_BUTTON_LAYOUT_UNUSABLE);
    EXPECT_TRUE(FireButtons().empty());
    EXPECT_TRUE(log.Contains("JSON did not parse: Error: 'not Unicode text'")) << log.Dump();
}

TEST_F(TouchButtonTest, MenuButtonsSitInARowAlongTheTop) {
    struct Case {
        GameStyle style;
        int topOffset;
        float keyboardColumn;
    };
    // The first case has a start button and puts the keyboard button in column 2. The second, the
    // intro style, adds no start button, has the keyboard button in column 1 and lowers the row by
    // 120.
    for (const Case& c : {Case{GAME_STYLE_NONE, 0, 2.0f}, Case{GAME_STYLE_INTRO, 120, 1.0f}}) {
        FakeNativeUIParameters(Size(windowscene::kWidth, windowscene::kHeight), 0, FAKE_UI_NO_TOUCH);
        Make("", c.style);
        if (c.style == GAME_STYLE_NONE)
            manager->AddStartButton(120);
        manager->AddKeyboardButton([] {}, c.topOffset, 120);
        manager->AddBackButton([] {}, c.topOffset, 120);
        const Size size = GetNativeUISize();
        const float b = static_cast<float>(GetNativeUIBorder(size));
        // The border is whole pixels, rounded down: 720 / 135 = 5.33 gives 5.
        EXPECT_EQ(b, std::floor(size.height / 135)) << size.height;
        ASSERT_EQ(manager->GetButtons().size(), c.style == GAME_STYLE_NONE ? 3u : 2u);
        ASSERT_NE(manager->GetKeyboardButton(), nullptr);
        EXPECT_EQ(manager->GetKeyboardButton()->GetColumn(), c.keyboardColumn);
        for (TouchButton* button : manager->GetButtons()) {
            auto* menu = dynamic_cast<MenuButton*>(button);
            ASSERT_NE(menu, nullptr);
            ui::Button* w = menu->GetWidget();
            const Size content = w->getContentSize();
            ASSERT_GT(content.height, 0) << w->getName();
            // 120 / 4 is the 30 that goes with the 120 given to the Add calls above; change them
            // together.
            const float scale = ScaleForMenuButton(size, content.height, 120 / 4);
            EXPECT_FLOAT_EQ(menu->GetScale(), scale) << w->getName();
            const float width = content.width * scale, height = content.height * scale;
            // Column 0 sits one border from the left edge. Column 1 comes 0.90833336 of a width
            // further and later columns a full width each. For a button 60 wide and b = 5, the
            // centres are 35, 89.5 and 149.5.
            float x = b + 0.5f * width;
            if (menu->GetColumn() >= 1)
                x += (menu->GetColumn() - 1 + 0.90833336f) * width;
            // The border counts twice when the row is pushed down. At height 720 with b = 5, the
            // centre is 715 less half the button without an offset, and 720 - 120 - 10 = 590 less
            // half the button with an offset of 120.
            const float y = size.height - c.topOffset - 0.5f * height - (c.topOffset ? 2 * b : b);
            EXPECT_NEAR(w->getPosition().x, x, 0.01f) << w->getName() << " style " << c.style;
            EXPECT_NEAR(w->getPosition().y, y, 0.01f) << w->getName() << " style " << c.style;
        }
        if (c.style == GAME_STYLE_NONE) {
            // Index 0 because the start button was added first; the layout text was empty, so no
            // fire button comes before it.
            ui::Button* start = manager->GetButtons()[0]->GetWidget();
            EXPECT_EQ(start->getName(), "start.png");
            EXPECT_EQ(start->getTitleText(), "START");
        }
    }
    // The loop's last manager is still alive here, so the picture shows the intro style's row.
    Frames(2);
    save("touch_menu_row.png");
}

TEST_F(TouchButtonTest, ShowAndHideActOnGroupsOnceEach) {
    Make(Layout("game-controls-diamond", Buttons(4)));
    manager->AddStartButton(120);
    manager->AddKeyboardButton([] {}, 0, 120);
    // Opacities in the manager's order: four fire buttons, then start, then keyboard. Each number
    // is followed by a space, so the expected strings end in one.
    const auto opacities = [this] {
        std::string out;
        for (TouchButton* b : manager->GetButtons())
            out += std::to_string(b->GetWidget()->getOpacity()) + " ";
        return out;
    };
    // Counts the actions running on all the widgets. One fade for each of the two menu buttons
    // makes 2; a repeated Hide that started new fades would make it 4.
    const auto running = [this] {
        size_t n = 0;
        for (TouchButton* b : manager->GetButtons())
            n += b->GetWidget()->getNumberOfRunningActions();
        return n;
    };
    // Hiding the menu buttons leaves the fire buttons; 2 s of frames fade
    // the menu out.
    manager->Hide(TOUCH_BUTTON_TYPE_MENU);
    EXPECT_EQ(running(), 2u);
    manager->Hide(TOUCH_BUTTON_TYPE_MENU);
    EXPECT_EQ(running(), 2u) << "the same call again starts nothing";
    // Fades advance only while frames run. At 1/60 s a frame, 140 frames are about 2.3 s and the
    // 40 used after Show about 0.67 s, both a little longer than the fade they wait for.
    Frames(140);
    EXPECT_EQ(opacities(), "255 255 255 255 0 0 ");
    // Index 4 is the start button, after the four fire buttons. Its position is kept so that the
    // same point can be tried while it is hidden and again once it is shown.
    const Vec2 startAt = manager->GetButtons()[4]->GetWidget()->getPosition();
    EXPECT_FALSE(manager->PointIsWithinAnyButton(startAt)) << "a faded-out button catches nothing";

    // Showing all fades the menu back in over 0.5 s; fire buttons show at once.
    manager->Show(TOUCH_BUTTON_TYPE_ALL);
    // The menu is still at 0 here: Show has started the fade, but no frame has advanced it.
    EXPECT_EQ(opacities(), "255 255 255 255 0 0 ");
    Frames(40);
    EXPECT_EQ(opacities(), "255 255 255 255 255 255 ");
    EXPECT_TRUE(manager->PointIsWithinAnyButton(startAt));

    // Hiding the fire buttons leaves the menu; the keyboard button stays
    // through a hide of everything while the keyboard is open.
    manager->Hide(TOUCH_BUTTON_TYPE_FIRE);
    Frames(140);
    EXPECT_EQ(opacities(), "0 0 0 0 255 255 ");
    manager->Show(TOUCH_BUTTON_TYPE_ALL);
    Frames(40);
    const Vec2 keyboardAt = manager->GetKeyboardButton()->GetWidget()->getPosition();
    EXPECT_EQ(BluePixels(keyboardAt, 12), 0) << "the keyboard toggle at rest";
    manager->SetHardKeyboardButtonImage(true);
    EXPECT_TRUE(manager->GetKeyboardButton()->IsActive());
    // The new picture must be drawn before its pixels can be counted.
    Frames(2);
    EXPECT_GT(BluePixels(keyboardAt, 12), 20) << "the toggle's in-use picture";
    manager->Hide(TOUCH_BUTTON_TYPE_ALL);
    Frames(140);
    EXPECT_EQ(opacities(), "0 0 0 0 0 255 ");
    save("touch_keyboard_active.png");
    // Ending the in-use state does not hide the button by itself. It takes another Hide, which now
    // fades it out like the rest of the menu.
    manager->SetHardKeyboardButtonImage(false);
    manager->Hide(TOUCH_BUTTON_TYPE_MENU);
    Frames(140);
    EXPECT_EQ(opacities(), "0 0 0 0 0 0 ");
}

TEST_F(TouchButtonTest, PressesComeThroughTheDispatcherAndStayOffTheGame) {
    Make("");
    // Handed to the manager by Add below and not deleted by the test.
    auto* a = new RecordingButton(&touchHost, &journal, "a");
    a->place = Vec2(300, 300);
    manager->Add(a);
    Frames(1);
    const Rect box = utils::getCascadeBoundingBox(a->GetWidget());
    ASSERT_GT(box.size.width, 10);

    const uint32_t before = manager->GetLastTouchTime();
    EXPECT_EQ(before, 0u);
    // Goes through the Director's dispatcher, so the widget's own hit test decides whether the
    // button hears of it. The moves and the release at (310, 305) add no entries of their own
    // beyond one "released".
    Touch(EventTouch::EventCode::BEGAN, 300, 300);
    EXPECT_NE(manager->GetLastTouchTime(), 0u);
    Touch(EventTouch::EventCode::MOVED, 310, 305);
    Touch(EventTouch::EventCode::ENDED, 310, 305);
    EXPECT_EQ(scenetest::joined(journal), "a touched, a released");
    journal.clear();
    Touch(EventTouch::EventCode::BEGAN, 900, 300);
    Touch(EventTouch::EventCode::ENDED, 900, 300);
    EXPECT_EQ(scenetest::joined(journal), "") << "a touch beside the button";

    // Back and the keyboard toggle run their callbacks on the press; back
    // drops its highlight again.
    int backs = 0, toggles = 0;
    manager->AddBackButton([&backs] { ++backs; }, 0, 120);
    manager->AddKeyboardButton([&toggles] { ++toggles; }, 0, 120);
    Frames(1);
    // The recording button is at 0, so back is at 1 and the keyboard toggle at 2, in the order
    // they were added. Each gets a full press and release, and a count of 1 shows that the release
    // does not run the callback again.
    for (TouchButton* b : {manager->GetButtons()[1], manager->GetButtons()[2]}) {
        const Vec2 at = b->GetWidget()->getPosition();
        Touch(EventTouch::EventCode::BEGAN, at.x, at.y);
        Touch(EventTouch::EventCode::ENDED, at.x, at.y);
    }
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(manager->GetButtons()[1]->GetWidget()->isHighlighted());

    // The scene's pointer path: a press that began on a button keeps its
    // moves and its release from the game, even off the button.
    struct Step {
        int id;
        bool mouse;
        int type;
        float x, y;
        bool taken;
    };
    // The steps share one manager, so each depends on those before it. Where the press landed
    // decides, for each pointer: touch 1 pressed on the button is still taken at (900, 100), while
    // touch 2, pressed beside it, is not taken even over the button. A release ends the hold, so
    // touch 1's later move at (300, 300) goes to the game. Touch 0 and mouse 0 are held
    // separately; if they shared an entry, the touch's release would let the mouse's through.
    const Step steps[] = {
        {0, false, 1, 300, 300, true},
        {0, false, 0, 800, 600, true},
        {0, false, -1, 800, 600, true},
        {0, false, 1, 800, 600, false},
        {0, false, 0, 300, 300, false},
        {0, false, -1, 300, 300, false},
        {1, false, 1, 300, 300, true},
        {2, false, 1, 900, 100, false},
        {2, false, 0, 300, 300, false},
        {1, false, -1, 900, 100, true},
        {2, false, -1, 300, 300, false},
        {1, false, 0, 300, 300, false},
        // A left click comes as touch 0 and as the mouse: each event twice,
        // and both releases are kept from the game.
        {0, false, 1, 300, 300, true},
        {0, true, 1, 300, 300, true},
        {0, false, 0, 700, 300, true},
        {0, true, 0, 700, 300, true},
        {0, false, -1, 700, 300, true},
        {0, true, -1, 700, 300, true},
        {0, true, 0, 300, 300, false},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(manager->TakesPointerEvent(s.id, s.mouse, Vec2(s.x, s.y), s.type), s.taken)
            << "step " << i << ": " << (s.mouse ? "mouse " : "touch ") << s.id << " type " << s.type;
    }
}

TEST_F(TouchButtonTest, AZeroSizeScreenNeitherScalesNorPlacesForGood) {
    Make(Layout("game-controls-group-right", Buttons(1)));
    Make("");
    const float h = 128; // the picture's height
    // The scale expected from the first usable size; at height 720 it is 0.05 * 720 / 128 =
    // 0.28125.
    const float scale = 0.05f * GetNativeUISize().height / h;
    // Built directly and not given to the manager, so the test owns it and deletes it below, while
    // the scene and touchHost still exist.
    auto* button = new FireButton(&touchHost, ButtonPositionCalculator(1, 0.5f, 0.5f, Color3B::RED), TOUCH_BUTTON_NONE);
    // A fire button keeps the first scale it gets. If a height of 0 counted as that first size,
    // the button would stay invisible after the window came back.
    button->RecalculatePosition(Size(0, 0));
    EXPECT_LE(button->GetScale(), 0) << "no scale from an iconified window";
    // A division by the zero size would show up here as NaN or infinity.
    EXPECT_TRUE(std::isfinite(button->GetWidget()->getPosition().x));
    // The first size with a height sets the scale, as if the zero size had not been seen.
    button->RecalculatePosition(GetNativeUISize());
    EXPECT_FLOAT_EQ(button->GetScale(), scale);
    delete button;
}

TEST_F(TouchButtonTest, QueuedCancelsRunOnTheKiteThreadUnlessTheManagerIsGone) {
    Make("");
    manager->Add(new RecordingButton(&touchHost, &journal, "a"));
    manager->Add(new RecordingButton(&touchHost, &journal, "b"));
    manager->CancelAll();
    manager->ResetStartButton();
    // One task for each call, not one for each button: CancelAll covers both buttons with a single
    // task.
    EXPECT_EQ(touchHost.Queued(), 2u);
    EXPECT_EQ(scenetest::joined(journal), "") << "nothing before the kite thread runs it";
    EXPECT_EQ(touchHost.RunQueued(), 2u);
    // Only the cancels leave a trace. There is no start button here, so ResetStartButton's task
    // adds nothing to the journal.
    EXPECT_EQ(scenetest::joined(journal), "a cancelled, b cancelled");

    journal.clear();
    manager->CancelAll();
    manager->ResetStartButton();
    // Destroyed with both tasks still queued. They run all the same, as the count of 2 below
    // shows, so they have to notice that the manager is gone before they use it. The journal
    // belongs to the fixture and can still be read.
    manager.reset();
    EXPECT_TRUE(touchHost.layers.empty()) << "the widgets left the scene";
    EXPECT_EQ(touchHost.RunQueued(), 2u);
    EXPECT_EQ(scenetest::joined(journal), "") << "the manager was gone";
}

} // namespace
