#pragma once
// The touch-button layout: the layout JSON that comes with a session
// request (option "gameProfile") and the built-in templates that give each
// fire button of a layout its place, colour and fire index.
//
//   {"controls": {"generic": {"css": "game-controls-diamond"},
//                 "buttons": {"fire1Button": {"label": "Jump",
//                                             "css": "game-control-icon-jump",
//                                             "mapbutton": 3}}}}
//
// Plain data and pure functions; any thread.

#include "kite/base/Color.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The groups show and hide act on.
enum TouchButtonType : int32_t {
    TOUCH_BUTTON_TYPE_ALL = 0,
    TOUCH_BUTTON_TYPE_FIRE = 1,
    TOUCH_BUTTON_TYPE_MENU = 2,
};

// A fire button's icon class (its "css"); it changes nothing on screen.
enum TOUCH_BUTTON_TYPE : int32_t {
    TOUCH_BUTTON_NONE = 0,
    TOUCH_BUTTON_JUMP = 1,
    TOUCH_BUTTON_FIRE = 2,
    TOUCH_BUTTON_ATTACK = 3,
    TOUCH_BUTTON_FLY = 4,
    TOUCH_BUTTON_MISSILE = 5,
    TOUCH_BUTTON_POWERUP = 6,
    TOUCH_BUTTON_SELECT = 7,
    TOUCH_BUTTON_MULTIBUTTON = 8,
};

enum TOUCH_BUTTON_LAYOUT_TEMPLATE : int32_t {
    TOUCH_BUTTON_LAYOUT_DIAMOND = 0,
    TOUCH_BUTTON_LAYOUT_SINGLE = 1,
    TOUCH_BUTTON_LAYOUT_PAIR = 2,
    TOUCH_BUTTON_LAYOUT_GROUP_LEFT = 3,
    TOUCH_BUTTON_LAYOUT_GROUP_RIGHT = 4,
    TOUCH_BUTTON_LAYOUT_SLANT_LOW = 5,
    TOUCH_BUTTON_LAYOUT_SLANT_MIDDLE = 6,
    TOUCH_BUTTON_LAYOUT_EMPTY = 7, // no layout text
    TOUCH_BUTTON_LAYOUT_UNUSABLE = 9, // a layout that could not be used
};

// How a template's x and y become a screen position.
enum class TouchButtonPlacement {
    SCREEN_FRACTION, // fractions of the screen
    DIAMOND, // button sizes around a point 2 sizes in from the bottom right
    FIXED_POINT_OFFSET, // button sizes from the bottom-right corner
};

struct TouchButtonTemplateEntry {
    const char* name;
    uint32_t fireIndex;
    float x, y;
    kite2d::Color3B colour;
};

struct TouchButtonTemplate {
    TOUCH_BUTTON_LAYOUT_TEMPLATE id;
    TouchButtonPlacement placement;
    const TouchButtonTemplateEntry* entries;
    size_t count;
};

// The template of an id, or null (7, 9 and unknown ids have none).
const TouchButtonTemplate* FindTouchButtonTemplate(TOUCH_BUTTON_LAYOUT_TEMPLATE id);
// The template a layout name selects; TOUCH_BUTTON_LAYOUT_UNUSABLE for an
// unknown name.
TOUCH_BUTTON_LAYOUT_TEMPLATE TouchButtonTemplateForLayout(const std::string& layoutName, bool* known);
// The icon class of a "css" value; false (and TOUCH_BUTTON_NONE) when unknown.
bool TouchButtonTypeForIcon(const std::string& css, TOUCH_BUTTON_TYPE* type);

// Fire buttons are 1..32 (bits of the session's fire mask).
constexpr int kMaxFireIndex = 32;

// One member of "buttons".
struct TouchButtonLayoutButton {
    std::string name;
    std::string label;
    std::string css;
    // The fire index to send instead of the template's: 0 keeps the
    // template's. Only whole numbers 1..32 are taken.
    int mapButton = 0;
    // A "mapbutton" that was given but refused (not a whole 1..32), as text
    // for the log; empty when none was refused.
    std::string refusedMapButton;
};

struct TouchButtonLayoutText {
    enum Status { EMPTY, NOT_JSON, PARSED } status = EMPTY;
    std::string error; // for NOT_JSON
    std::string layoutName; // "controls"."generic"."css"; empty when absent
    // In ascending byte order of their names.
    std::vector<TouchButtonLayoutButton> buttons;
};

// Reads the layout JSON. Missing or mistyped members read as empty; never
// throws.
TouchButtonLayoutText ParseTouchButtonLayout(const std::string& text);
