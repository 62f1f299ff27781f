// The host key table: engine key codes to the streaming engine's, every row
// of the table and the codes it leaves out.
#include "app/scene/VorteluneScene.h"

#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyCase {
    int engine;
    eQVKeyCode expected;
};

TEST(KeyTable, EveryRowGivesItsStreamingKey) {
    // Literal pairs, written out so the expected keys do not depend on the arithmetic used further
    // down. Some keys have two engine codes, such as 17 and 18 for QVK_RIGHTALT. Codes 0 and 19
    // are rows of their own that give QVK_NONE.
    std::vector<KeyCase> cases = {
        {124, QVK_A},         {93, QVK_A},         {149, QVK_Z},        {118, QVK_Z},         {136, QVK_M},
        {105, QVK_M},         {76, QVK_0},         {85, QVK_9},         {80, QVK_4},          {47, QVK_F1},
        {58, QVK_F12},        {52, QVK_F6},        {0, QVK_NONE},       {19, QVK_NONE},       {6, QVK_ESCAPE},
        {1, QVK_PAUSE},       {2, QVK_SCROLLLOCK}, {7, QVK_BACKSPACE},  {8, QVK_TAB},         {11, QVK_CAPSLOCK},
        {12, QVK_LSHIFT},     {13, QVK_RSHIFT},    {14, QVK_LCONTROL},  {15, QVK_RCONTROL},   {16, QVK_LEFTALT},
        {17, QVK_RIGHTALT},   {18, QVK_RIGHTALT},  {20, QVK_INSERT},    {21, QVK_HOME},       {22, QVK_PAGEUP},
        {23, QVK_DELETE},     {24, QVK_END},       {25, QVK_PAGEDOWN},  {26, QVK_LEFT},       {27, QVK_RIGHT},
        {28, QVK_UP},         {29, QVK_DOWN},      {30, QVK_NUMLOCK},   {31, QVK_PLUS},       {32, QVK_MINUS},
        {33, QVK_NUMPADMUL},  {34, QVK_NUMPADDIV}, {45, QVK_NUMPAD0},   {42, QVK_NUMPAD1},    {43, QVK_NUMPAD2},
        {44, QVK_NUMPAD3},    {39, QVK_NUMPAD4},   {40, QVK_NUMPAD5},   {41, QVK_NUMPAD6},    {36, QVK_NUMPAD7},
        {37, QVK_NUMPAD8},    {38, QVK_NUMPAD9},   {59, QVK_SPACE},     {61, QVK_QUOTE},      {67, QVK_BACKQUOTE},
        {153, QVK_BACKQUOTE}, {72, QVK_COMMA},     {73, QVK_MINUS},     {74, QVK_PERIOD},     {75, QVK_SLASH},
        {87, QVK_SEMICOLON},  {89, QVK_EQUALS},    {119, QVK_LBRACKET}, {120, QVK_BACKSLASH}, {121, QVK_RBRACKET},
        {164, QVK_ENTER},
    };
    // Every letter in both cases, every digit and function key.
    for (int i = 0; i < 26; ++i) {
        // Relies on the letter keys being consecutive: at i = 25 the codes are 149 and 118, which
        // the literal rows above tie to QVK_Z.
        cases.push_back({124 + i, static_cast<eQVKeyCode>(QVK_A + i)});
        cases.push_back({93 + i, static_cast<eQVKeyCode>(QVK_A + i)});
    }
    // Codes 76 to 85, whose ends are also literal rows.
    for (int i = 0; i < 10; ++i)
        cases.push_back({76 + i, static_cast<eQVKeyCode>(QVK_0 + i)});
    for (int i = 0; i < 12; ++i)
        cases.push_back({47 + i, static_cast<eQVKeyCode>(QVK_F1 + i)});

    // One capture spans every case, so a row that fell through to the unrecognised path would show
    // up even where QVK_NONE is the expected result, as for 0 and 19.
    vltest::LogCapture log;
    for (const KeyCase& c : cases)
        EXPECT_EQ(convertKeypress(c.engine), c.expected) << "engine key " << c.engine;
    EXPECT_EQ(log.Count("Unrecognised keypress"), 0u) << log.Dump();
}

// The return value alone cannot tell these codes from 0 and 19, which also give QVK_NONE; the log
// line is the difference.
TEST(KeyTable, CodesOutsideTheTableLogAndGiveNone) {
    // Print Screen, keypad Enter, the grave accent, Return, codes beyond the
    // engine's and negative ones.
    for (int engine : {3, 35, 123, 10, 9, 165, 255, 256, 100000, -1}) {
        // A fresh capture for each code, so the count of one belongs to that code alone.
        vltest::LogCapture log;
        EXPECT_EQ(convertKeypress(engine), QVK_NONE) << "engine key " << engine;
        // The quotes in the message pin the whole number: '10' does not match inside '100000'.
        EXPECT_EQ(log.Count("Keyboard: Unrecognised keypress '" + std::to_string(engine) + "'"), 1u)
            << "engine key " << engine << "\n"
            << log.Dump();
    }
}

} // namespace
