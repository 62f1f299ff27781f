/*
 * Holds the built-in tables of fire button places, colours and indexes, and turns layout JSON into
 * plain structs. ParseTouchButtonLayout reads the text, TouchButtonTemplateForLayout turns its
 * layout name into an id, and FindTouchButtonTemplate gives the table for that id, whose entries
 * are told apart by button name. Malformed input comes back as a status, an empty string or a
 * refused value rather than as a parser exception, which leaves the logging to the caller. The
 * tables are constant and the functions keep no state between calls.
 */
#include "app/overlays/TouchButtonLayout.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using kite2d::Color3B;

// Literal colours: the engine's named ones are not constant-initialised.
constexpr Color3B kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kYellow(255, 255, 0), kTeal(98, 215, 206),
    kPurple(135, 79, 214);

// Offsets in button sizes from the middle of the diamond: fire1 and fire4 lie on its vertical
// axis, fire2 and fire3 on its horizontal one, and the middle itself stays empty.
constexpr TouchButtonTemplateEntry kDiamond[] = {
    {"fire1Button", 1, 0, -1, kRed},
    {"fire2Button", 2, 1, 0, kBlue},
    {"fire3Button", 3, -1, 0, kGreen},
    {"fire4Button", 4, 0, 1, kYellow},
};
// Fractions of the screen: 0.88875 of a 1920 pixel width is 1706.4.
constexpr TouchButtonTemplateEntry kSingle[] = {{"fire1Button", 1, 0.88875f, 0.125f, kRed}};
constexpr TouchButtonTemplateEntry kPair[] = {
    {"fire1Button", 1, 0.95f, 0.45f, kRed},
    {"fire2Button", 2, 0.95f, 0.55f, kGreen},
};
// Two columns, at 0.104 and 0.066, with rows 0.071 apart. Neighbouring rows switch columns, so
// buttons in the same column are 0.142 of the height apart.
constexpr TouchButtonTemplateEntry kGroupLeft[] = {
    {"fire1Button", 1, 0.104f, 0.451f, kRed},   {"fire2Button", 2, 0.066f, 0.522f, kBlue},
    {"fire3Button", 3, 0.104f, 0.593f, kGreen}, {"fire4Button", 4, 0.066f, 0.664f, kYellow},
    {"fire5Button", 5, 0.104f, 0.735f, kTeal},  {"fire6Button", 6, 0.066f, 0.806f, kPurple},
};
// The left group moved 0.83 of the width to the right, with the same rows: 0.104 becomes 0.934 and
// 0.066 becomes 0.896.
constexpr TouchButtonTemplateEntry kGroupRight[] = {
    {"fire1Button", 1, 0.934f, 0.451f, kRed},   {"fire2Button", 2, 0.896f, 0.522f, kBlue},
    {"fire3Button", 3, 0.934f, 0.593f, kGreen}, {"fire4Button", 4, 0.896f, 0.664f, kYellow},
    {"fire5Button", 5, 0.934f, 0.735f, kTeal},  {"fire6Button", 6, 0.896f, 0.806f, kPurple},
};
// Two rows of three. A step of one button size to the right adds 0.5 in y, and the second row lies
// 1.5 above the first. fire6 ends the first row, so the colours follow the place here and not the
// fire index.
constexpr TouchButtonTemplateEntry kSlantLow[] = {
    {"fire1Button", 1, -3, 1, kRed},       {"fire2Button", 2, -2, 1.5f, kGreen}, {"fire6Button", 6, -1, 2, kBlue},
    {"fire3Button", 3, -3, 2.5f, kYellow}, {"fire4Button", 4, -2, 3, kTeal},     {"fire5Button", 5, -1, 3.5f, kPurple},
};
// The low slant raised by two button sizes: fire1 goes from y 1 to 3, fire5 from 3.5 to 5.5.
constexpr TouchButtonTemplateEntry kSlantMiddle[] = {
    {"fire1Button", 1, -3, 3, kRed},       {"fire2Button", 2, -2, 3.5f, kGreen}, {"fire6Button", 6, -1, 4, kBlue},
    {"fire3Button", 3, -3, 4.5f, kYellow}, {"fire4Button", 4, -2, 5, kTeal},     {"fire5Button", 5, -1, 5.5f, kPurple},
};

// A macro because sizeof needs the array itself; once it has become the `entries` pointer, the
// number of elements is lost.
#define VL_TEMPLATE(id, placement, entries)                                                                            \
    { id, placement, entries, sizeof(entries) / sizeof(entries[0]) }
// Searched by id, so the order here need not follow the enum.
constexpr TouchButtonTemplate kTemplates[] = {
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_DIAMOND, TouchButtonPlacement::DIAMOND, kDiamond),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_SINGLE, TouchButtonPlacement::SCREEN_FRACTION, kSingle),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_PAIR, TouchButtonPlacement::SCREEN_FRACTION, kPair),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_GROUP_LEFT, TouchButtonPlacement::SCREEN_FRACTION, kGroupLeft),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_GROUP_RIGHT, TouchButtonPlacement::SCREEN_FRACTION, kGroupRight),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_SLANT_LOW, TouchButtonPlacement::FIXED_POINT_OFFSET, kSlantLow),
    VL_TEMPLATE(TOUCH_BUTTON_LAYOUT_SLANT_MIDDLE, TouchButtonPlacement::FIXED_POINT_OFFSET, kSlantMiddle),
};
#undef VL_TEMPLATE

struct LayoutName {
    const char* name;
    TOUCH_BUTTON_LAYOUT_TEMPLATE id;
};
// Two names may share a template, as the diamond's do. Names must match exactly, letter case
// included.
constexpr LayoutName kLayoutNames[] = {
    {"game-controls-diamond", TOUCH_BUTTON_LAYOUT_DIAMOND},
    {"game-controls-side-right", TOUCH_BUTTON_LAYOUT_DIAMOND},
    {"game-controls-group-left", TOUCH_BUTTON_LAYOUT_GROUP_LEFT},
    {"game-controls-group-right", TOUCH_BUTTON_LAYOUT_GROUP_RIGHT},
    {"game-controls-slant-low", TOUCH_BUTTON_LAYOUT_SLANT_LOW},
    {"game-controls-slant-middle", TOUCH_BUTTON_LAYOUT_SLANT_MIDDLE},
};

// Indexed by TOUCH_BUTTON_TYPE.
constexpr const char* kIconNames[] = {
    nullptr,
    "game-control-icon-jump",
    "game-control-icon-fire",
    "game-control-icon-attack",
    "game-control-icon-fly",
    "game-control-icon-missile",
    "game-control-icon-powerup",
    "game-control-icon-select",
    "game-control-icon-multibutton",
};
// TouchButtonTypeForIcon loops up to TOUCH_BUTTON_MULTIBUTTON and would read past a shorter table.
// A new icon class needs its name added in the same position.
static_assert(sizeof(kIconNames) / sizeof(kIconNames[0]) == TOUCH_BUTTON_MULTIBUTTON + 1, "one name per icon class");

using Json = nlohmann::json;

// The result points into `object` and is valid no longer than that value. Null stands both for a
// missing key and for a value that is no object, so lookups can be chained without type checks in
// between.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The type is checked first because get<std::string>() throws on a number or an object.
std::string StringMember(const Json& object, const char* key) {
    const Json* v = Member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A whole decimal number, nothing else around it; false otherwise.
bool WholeNumberText(const std::string& text, long* value) {
    // strtol would skip leading blanks.
    if (text.empty() || std::strlen(text.c_str()) != text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '+' || text[0] == '-'))
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would refuse
    // a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // A lone "+" converts nothing and leaves `end` at the start; "3a" leaves it at the "a". "+7"
    // and "007" both pass as 7.
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    *value = v;
    return true;
}

// "mapbutton": a number, or a string holding one. 0 and other JSON types
// keep the template's index; so does anything that is not a whole 1..32.
void ReadMapButton(const Json& button, TouchButtonLayoutButton* out) {
    const Json* v = Member(button, "mapbutton");
    // These types are passed over without a refusal, so the caller has nothing to log for them.
    if (!v || v->is_null() || v->is_boolean() || v->is_object() || v->is_array())
        return;
    bool whole = false;
    long value = 0;
    // Values out of range are clamped before they are narrowed to long, which may have 32 bits:
    // 4294967297 could otherwise turn into 1. It becomes 33 here, a negative number becomes -1,
    // and both are refused below.
    if (v->is_number_integer()) {
        whole = true;
        if (v->is_number_unsigned())
            value = v->get<uint64_t>() > static_cast<uint64_t>(kMaxFireIndex) ? kMaxFireIndex + 1
                                                                              : static_cast<long>(v->get<uint64_t>());
        else
            value = v->get<int64_t>() > kMaxFireIndex ? kMaxFireIndex + 1
                    : v->get<int64_t>() < 0           ? -1
                                                      : static_cast<long>(v->get<int64_t>());
    } else if (v->is_number_float()) {
        // 3.0 is taken as 3, while 3.5 and 40.0 are refused. The range is tested before the cast,
        // since casting a double that does not fit a long is undefined.
        const double d = v->get<double>();
        whole = std::isfinite(d) && d == std::trunc(d) && d >= 0 && d <= kMaxFireIndex;
        value = whole ? static_cast<long>(d) : -1;
    } else if (v->is_string()) {
        whole = WholeNumberText(v->get<std::string>(), &value);
    }
    // `whole` matters here: text such as "abc" also leaves value at 0, but has to be reported as
    // refused.
    if (whole && value == 0)
        return;
    if (whole && value >= 1 && value <= kMaxFireIndex) {
        out->mapButton = static_cast<int>(value);
        return;
    }
    // A refused string keeps its JSON quotes, which tells "40" from 40 in the log. Characters
    // outside ASCII are written as escapes, and the replace handler keeps dump from throwing on
    // invalid UTF-8.
    out->refusedMapButton = v->dump(-1, ' ', true, Json::error_handler_t::replace);
}

} // namespace

// The result points into the constant table, so it stays valid and must not be freed.
const TouchButtonTemplate* FindTouchButtonTemplate(TOUCH_BUTTON_LAYOUT_TEMPLATE id) {
    for (const TouchButtonTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}

// `known` must not be null; it is written on both paths. An empty name, as from a layout without
// "generic", counts as unknown.
TOUCH_BUTTON_LAYOUT_TEMPLATE TouchButtonTemplateForLayout(const std::string& layoutName, bool* known) {
    for (const LayoutName& l : kLayoutNames)
        if (layoutName == l.name) {
            *known = true;
            return l.id;
        }
    *known = false;
    return TOUCH_BUTTON_LAYOUT_UNUSABLE;
}

bool TouchButtonTypeForIcon(const std::string& css, TOUCH_BUTTON_TYPE* type) {
    // Starts at 1 because entry 0 is null, and comparing a std::string with a null pointer is
    // undefined.
    for (int i = 1; i <= TOUCH_BUTTON_MULTIBUTTON; ++i)
        if (css == kIconNames[i]) {
            *type = static_cast<TOUCH_BUTTON_TYPE>(i);
            return true;
        }
    *type = TOUCH_BUTTON_NONE;
    return false;
}

TouchButtonLayoutText ParseTouchButtonLayout(const std::string& text) {
    TouchButtonLayoutText out;
    if (text.empty())
        return out;
    // Standard JSON, no comments; the parser's exception stays in here.
    Json root;
    try {
        root = Json::parse(text, nullptr, true, false);
    } catch (const Json::exception& e) {
        out.status = TouchButtonLayoutText::NOT_JSON;
        out.error = e.what();
        return out;
    }
    // PARSED means valid JSON and no more: "[]" or "{}" also ends up here, with an empty layout
    // name and no buttons.
    out.status = TouchButtonLayoutText::PARSED;
    const Json* controls = Member(root, "controls");
    if (!controls)
        return out;
    if (const Json* generic = Member(*controls, "generic")) {
        out.layoutName = StringMember(*generic, "css");
    }
    const Json* buttons = Member(*controls, "buttons");
    if (!buttons || !buttons->is_object())
        return out;
    // nlohmann's object is a std::map: members come in byte order of names.
    for (auto it = buttons->begin(); it != buttons->end(); ++it) {
        // The value need not be an object: "fire1Button": 5 still gives a button of that name,
        // with empty texts and mapButton 0.
        TouchButtonLayoutButton b;
        b.name = it.key();
        b.label = StringMember(it.value(), "label");
        b.css = StringMember(it.value(), "css");
        ReadMapButton(it.value(), &b);
        out.buttons.push_back(std::move(b));
    }
    return out;
}
