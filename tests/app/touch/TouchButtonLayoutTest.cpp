// The touch-button layout reader and the template table: layout names,
// icon classes, "mapbutton" in its number and text forms (only whole 1..32
// taken), the order of the buttons, and texts that are not layouts.
#include "app/overlays/TouchButtonLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Layout(const std::string& css, const std::string& buttons) {
    return R"({"controls": {"generic": {"css": ")" + css + R"("}, "buttons": {)" + buttons + "}}}";
}

TEST(TouchButtonLayout, LayoutNamesSelectTemplates) {
    struct Case {
        const char* name;
        TOUCH_BUTTON_LAYOUT_TEMPLATE expected;
        bool known;
    };
    const Case cases[] = {
        {"game-controls-diamond", TOUCH_BUTTON_LAYOUT_DIAMOND, true},
        {"game-controls-side-right", TOUCH_BUTTON_LAYOUT_DIAMOND, true},
        {"game-controls-group-left", TOUCH_BUTTON_LAYOUT_GROUP_LEFT, true},
        {"game-controls-group-right", TOUCH_BUTTON_LAYOUT_GROUP_RIGHT, true},
        {"game-controls-slant-low", TOUCH_BUTTON_LAYOUT_SLANT_LOW, true},
        {"game-controls-slant-middle", TOUCH_BUTTON_LAYOUT_SLANT_MIDDLE, true},
        {"game-controls-Diamond", TOUCH_BUTTON_LAYOUT_UNUSABLE, false},
        {"game-controls-diamond ", TOUCH_BUTTON_LAYOUT_UNUSABLE, false},
        {"", TOUCH_BUTTON_LAYOUT_UNUSABLE, false},
    };
    for (const Case& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(TouchButtonTemplateForLayout(c.name, &known), c.expected) << "'" << c.name << "'";
        EXPECT_EQ(known, c.known) << "'" << c.name << "'";
    }
    EXPECT_EQ(FindTouchButtonTemplate(TOUCH_BUTTON_LAYOUT_EMPTY), nullptr);
    EXPECT_EQ(FindTouchButtonTemplate(TOUCH_BUTTON_LAYOUT_UNUSABLE), nullptr);
    // Every template's fire indexes are fire buttons the session has.
    for (int id = 0; id <= 6; ++id) {
        const TouchButtonTemplate* t = FindTouchButtonTemplate(static_cast<TOUCH_BUTTON_LAYOUT_TEMPLATE>(id));
        ASSERT_NE(t, nullptr) << id;
        for (size_t i = 0; i < t->count; ++i)
            EXPECT_TRUE(t->entries[i].fireIndex >= 1 && t->entries[i].fireIndex <= 32) << id << " " << i;
    }
}

TEST(TouchButtonLayout, IconClasses) {
    const char* names[] = {"game-control-icon-jump",   "game-control-icon-fire",       "game-control-icon-attack",
                           "game-control-icon-fly",    "game-control-icon-missile",    "game-control-icon-powerup",
                           "game-control-icon-select", "game-control-icon-multibutton"};
    for (int i = 0; i < 8; ++i) {
        TOUCH_BUTTON_TYPE type = TOUCH_BUTTON_NONE;
        EXPECT_TRUE(TouchButtonTypeForIcon(names[i], &type)) << names[i];
        EXPECT_EQ(type, i + 1) << names[i];
    }
    TOUCH_BUTTON_TYPE type = TOUCH_BUTTON_FIRE;
    EXPECT_FALSE(TouchButtonTypeForIcon("game-control-icon-laser", &type));
    EXPECT_EQ(type, TOUCH_BUTTON_NONE);
}

TEST(TouchButtonLayout, MapButtonTakesOnlyWholeFireButtons) {
    struct Case {
        const char* value; // JSON text of "mapbutton", or null for none
        int expected;
        bool refused;
    };
    const Case cases[] = {
        {nullptr, 0, false},
        {"3", 3, false},
        {"\"3\"", 3, false},
        {"32", 32, false},
        {"\"32\"", 32, false},
        {"1", 1, false},
        {"3.0", 3, false},
        {"0", 0, false},
        {"\"0\"", 0, false},
        {"true", 0, false},
        {"null", 0, false},
        {"[3]", 0, false},
        {"{}", 0, false},
        {"33", 0, true},
        {"-1", 0, true},
        {"3.5", 0, true},
        {"\"3.5\"", 0, true},
        {"\"3x\"", 0, true},
        {"\" 3\"", 0, true},
        {"\"\"", 0, true},
        {"\"33\"", 0, true},
        {"4294967297", 0, true},
        {"18446744073709551615", 0, true},
        {"-9223372036854775808", 0, true},
        {"1e300", 0, true},
        {"\"99999999999999999999\"", 0, true},
    };
    for (const Case& c : cases) {
        const std::string button =
            c.value ? std::string(R"("fire1Button": {"mapbutton": )") + c.value + "}" : R"("fire1Button": {})";
        const TouchButtonLayoutText parsed = ParseTouchButtonLayout(Layout("game-controls-diamond", button));
        ASSERT_EQ(parsed.status, TouchButtonLayoutText::PARSED) << button;
        ASSERT_EQ(parsed.buttons.size(), 1u) << button;
        EXPECT_EQ(parsed.buttons[0].mapButton, c.expected) << button;
        EXPECT_EQ(!parsed.buttons[0].refusedMapButton.empty(), c.refused)
            << button << ": refused '" << parsed.buttons[0].refusedMapButton << "'";
    }
}

TEST(TouchButtonLayout, ButtonsInByteOrderWithTheirTexts) {
    const TouchButtonLayoutText parsed =
        ParseTouchButtonLayout(Layout("game-controls-slant-low",
                                      R"("fire6Button": {"label": "Six", "css": "game-control-icon-fly"},
           "fire1Button": {"label": "One", "css": 7, "mapbutton": "2", "extra": true},
           "Fire2Button": {"label": ["x"]})"));
    ASSERT_EQ(parsed.status, TouchButtonLayoutText::PARSED);
    EXPECT_EQ(parsed.layoutName, "game-controls-slant-low");
    ASSERT_EQ(parsed.buttons.size(), 3u);
    EXPECT_EQ(parsed.buttons[0].name, "Fire2Button") << "capitals sort first";
    EXPECT_EQ(parsed.buttons[0].label, "") << "a label of another type reads as empty";
    EXPECT_EQ(parsed.buttons[1].name, "fire1Button");
    EXPECT_EQ(parsed.buttons[1].label, "One");
    EXPECT_EQ(parsed.buttons[1].css, "");
    EXPECT_EQ(parsed.buttons[1].mapButton, 2);
    EXPECT_EQ(parsed.buttons[2].name, "fire6Button");
    EXPECT_EQ(parsed.buttons[2].css, "game-control-icon-fly");
}

TEST(TouchButtonLayout, TextsThatAreNotLayouts) {
    struct Case {
        const char* text;
        TouchButtonLayoutText::Status status;
        size_t buttons;
    };
    const Case cases[] = {
        {"", TouchButtonLayoutText::EMPTY, 0},
        {"{", TouchButtonLayoutText::NOT_JSON, 0},
        {"{\"controls\": {}} // comment", TouchButtonLayoutText::NOT_JSON, 0},
        {"{\"controls\": {\"buttons\": {\"fire1Button\": {}}}", TouchButtonLayoutText::NOT_JSON, 0},
        {"[1, 2]", TouchButtonLayoutText::PARSED, 0},
        {"\"controls\"", TouchButtonLayoutText::PARSED, 0},
        {"{\"controls\": []}", TouchButtonLayoutText::PARSED, 0},
        {"{\"controls\": {\"buttons\": [{\"fire1Button\": {}}]}}", TouchButtonLayoutText::PARSED, 0},
        {"{\"controls\": {\"buttons\": {\"fire1Button\": 5}}}", TouchButtonLayoutText::PARSED, 1},
        {"{\"controls\": {\"generic\": \"x\", \"buttons\": {\"\": {}}}}", TouchButtonLayoutText::PARSED, 1},
    };
    for (const Case& c : cases) {
        const TouchButtonLayoutText parsed = ParseTouchButtonLayout(c.text);
        EXPECT_EQ(parsed.status, c.status) << c.text;
        EXPECT_EQ(parsed.buttons.size(), c.buttons) << c.text;
        EXPECT_EQ(parsed.layoutName, "") << c.text;
        if (c.status == TouchButtonLayoutText::NOT_JSON)
            EXPECT_NE(parsed.error, "") << c.text;
    }
    // Deep nesting and bytes that are not UTF-8 are refused or read, never
    // a crash.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(ParseTouchButtonLayout(deep).status, TouchButtonLayoutText::PARSED);
    const TouchButtonLayoutText bad = ParseTouchButtonLayout(Layout("\xff\xfe", R"("f\u00e9": {"mapbutton": "\xc3"})"));
    EXPECT_EQ(bad.status, TouchButtonLayoutText::NOT_JSON);
}

} // namespace
