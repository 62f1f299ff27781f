// The key-name table: every engine key code has a name, and a text that
// begins with several names matches the longest.
#include "client/input/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the names per code. With 109 rows and only ESCAPE named twice, there are 108 codes, 0 to
// 107.
TEST(KeyNames, TableHoldsEveryCodeOnceByItsNameAndEscTwice) {
    int names[QV_KEY_CODE_COUNT] = {};
    size_t rows = 0;
    for (const KeyNameRow* row = g_keyNameTable; row->name; ++row, ++rows) {
        // Must be an ASSERT, since the code indexes the array on the next line.
        ASSERT_LT(row->code, static_cast<uint32_t>(QV_KEY_CODE_COUNT)) << "row " << rows;
        ++names[row->code];
    }
    EXPECT_EQ(rows, 109u);
    // Index 109 is the end row, where the loop stopped on a null name.
    EXPECT_EQ(g_keyNameTable[109].code, 0xFFFFFFFFu);
    for (int32_t code = 0; code < QV_KEY_CODE_COUNT; ++code)
        EXPECT_EQ(names[code], code == QVK_ESCAPE ? 2 : 1) << "code " << code;
}

TEST(KeyNames, CodesFollowTheProtocolsOrder) {
    struct Case {
        const wchar_t* name;
        int32_t code;
    } cases[] = {
        {L"NONE", 0},    {L"ESCAPE", 1},  {L"PAUSE", 2},    {L"DOWN", 10},          {L"0", 11},
        {L"9", 20},      {L"EQUALS", 23}, {L"NUMPAD0", 24}, {L"NUMPADPLUS", 35},    {L"A", 36},
        {L"Z", 61},      {L"F1", 62},     {L"F15", 76},     {L"DELETE", 77},        {L"SEMICOLON", 87},
        {L"LSHIFT", 88}, {L"SPACE", 95},  {L"ENTER", 102},  {L"NUMPADPERIOD", 106}, {L"PRTSCR", 107},
    };
    for (const Case& c : cases) {
        size_t length = 0;
        EXPECT_EQ(MatchKeyName(c.name, &length), c.code);
        EXPECT_EQ(length, std::wcslen(c.name));
        EXPECT_STREQ(KeyCodeName(c.code), c.name);
    }
    EXPECT_EQ(KeyCodeName(-1), nullptr);
    // PRTSCR, 107, is the last code, so 108 is the first without a name.
    EXPECT_EQ(KeyCodeName(108), nullptr);
}

// F16 is no key, so it matches F1 and leaves the 6. RIGHTAL falls back to RIGHT with length 5, and
// NUMPAD alone to the letter N. Case is ignored.
TEST(KeyNames, LongestNameWinsAndTrailingTextIsLeft) {
    struct Case {
        const wchar_t* text;
        int32_t code;
        size_t length;
    } cases[] = {
        {L"F15", QVK_F15, 3},
        {L"F1", QVK_F1, 2},
        {L"F16", QVK_F1, 2},
        {L"F1;", QVK_F1, 2},
        {L"ESCAPE", QVK_ESCAPE, 6},
        {L"ESC", QVK_ESCAPE, 3},
        {L"ESCA", QVK_ESCAPE, 3},
        {L"RSHIFT", QVK_RSHIFT, 6},
        {L"Rx", QVK_R, 1},
        {L"rshift", QVK_RSHIFT, 6},
        {L"RIGHTALT", QVK_RIGHTALT, 8},
        {L"RIGHTAL", QVK_RIGHT, 5},
        {L"NUMPAD", QVK_N, 1},
        {L"numpadenter", QVK_NUMPADENTER, 11},
        {L"1 2", QVK_1, 1},
    };
    for (const Case& c : cases) {
        // The preset 99 is no valid result, so a length that was never written shows up.
        size_t length = 99;
        EXPECT_EQ(MatchKeyName(c.text, &length), c.code) << "text length " << std::wcslen(c.text);
        EXPECT_EQ(length, c.length);
    }
    // A failed match must still set the length to 0. Leading blanks are not skipped, so " A" fails
    // too.
    for (const wchar_t* none : {L"", L"?", L" A", L"\u0141", L"-"}) {
        size_t length = 99;
        EXPECT_EQ(MatchKeyName(none, &length), -1);
        EXPECT_EQ(length, 0u);
    }
}

} // namespace
