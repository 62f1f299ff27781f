/*
 * Pins the edges of the string helpers: where formatted text is cut, which bytes make a character
 * count fail, what trimming removes and where each CJK run starts and ends. The tests share no
 * state, and the wider checks are tables of input and expected result. Trimming works in place on
 * the caller's vector.
 */
#include "kite/base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;

namespace {

TEST(StringFormat, FormatsAndCutsAtTheBuffer) {
    EXPECT_EQ(StringUtils::format("%s=%d %.2f %c", "x", -3, 1.5, 'z'), "x=-3 1.50 z");
    EXPECT_EQ(StringUtils::format("%s", ""), "");
    // Output stops at 102399 characters, so the 'e' at index 102398 is the last one kept. The call
    // further down, with exactly 102399 characters, shows that a full fit loses nothing.
    std::string big(150000, 'q');
    big[102398] = 'e';
    std::string out = StringUtils::format("%s", big.c_str());
    EXPECT_EQ(out.size(), 102399u);
    EXPECT_EQ(out.back(), 'e');
    EXPECT_EQ(StringUtils::format("%s", std::string(102399, 'a').c_str()).size(), 102399u);
}

TEST(CharacterCount, Table) {
    struct Case {
        const char* name;
        std::string text;
        int count;
    };
    // Ill-formed text counts as 0, the same answer as empty text, so a caller can't tell the two
    // apart by the count. In the NUL row counting ends at the NUL with 2, and the invalid byte
    // behind it is not reached.
    const Case cases[] = {
        {"hello with e-acute", "h\xC3\xA9llo", 5},
        {"empty", "", 0},
        {"invalid byte at end", "hello\xFF", 0},
        {"invalid byte at start", "\x80hello", 0},
        {"cut short", "abc\xE4\xB8", 0},
        {"NUL inside", std::string("ab\0\xFF", 4), 2},
        {"four lengths", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtils::getCharacterCountInUTF8String(c.text), c.count) << c.name;
    }
}

TEST(Trim, TrailingWhiteSpaceOnly) {
    std::vector<char16_t> v{u'a', u' ', u'b', u' ', u' ', 0x3000};
    StringUtils::trimUTF16Vector(v);
    EXPECT_EQ(v, (std::vector<char16_t>{u'a', u' ', u'b'}));
    std::vector<char16_t> leading{u' ', u' ', u'a'};
    StringUtils::trimUTF16Vector(leading);
    EXPECT_EQ(leading, (std::vector<char16_t>{u' ', u' ', u'a'}));
    std::vector<char16_t> allSpace{u' ', u'\t', 0x2028};
    StringUtils::trimUTF16Vector(allSpace);
    EXPECT_TRUE(allSpace.empty());
    std::vector<char16_t> empty;
    StringUtils::trimUTF16Vector(empty);
    EXPECT_TRUE(empty.empty());
    // U+200B, the zero width space, lacks the White_Space property, so trimming stops at it.
    std::vector<char16_t> zeroWidth{u'a', 0x200B};
    StringUtils::trimUTF16Vector(zeroWidth);
    EXPECT_EQ(zeroWidth.size(), 2u);

    std::vector<char32_t> w{U'x', 0x1F600, U'\n', 0x00A0, 0x205F};
    StringUtils::trimUTF32Vector(w);
    EXPECT_EQ(w, (std::vector<char32_t>{U'x', 0x1F600}));
}

TEST(LastNotChar, Table) {
    // An empty vector and one made only of the given character both give 0xFFFFFFFF, since neither
    // holds an index to return.
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16({}, u' '), 0xFFFFFFFFu);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16({u' ', u' '}, u' '), 0xFFFFFFFFu);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16({u'a', u' ', u' '}, u' '), 0u);
    EXPECT_EQ(StringUtils::getIndexOfLastNotChar16({u' ', u'a', u'b'}, u' '), 2u);
    // The lone high surrogate is copied as it stands: this function copies units and does not
    // validate them.
    EXPECT_EQ(StringUtils::getChar16VectorFromUTF16String(u"ab\xD800"), (std::vector<char16_t>{u'a', u'b', 0xD800}));
}

TEST(CJK, RunEdges) {
    struct Case {
        char32_t c;
        bool cjk;
    };
    // Most rows sit on either side of a run's edge. 0x4E00 + 20928 is 0x9FC0, the first value past
    // its run, and 0x2FE0 to 0x2FEF is a gap between two runs. A change to a bound by one should
    // fail a row here.
    const Case cases[] = {
        {0x4DFF, true},          {0x4E00, true},   {0x4E00 + 20928 - 1, true},
        {0x4E00 + 20928, false}, {0x2E7F, false},  {0x2E80, true},
        {0x2FDF, true},          {0x2FE0, false},  {0x2FEF, false},
        {0x2FF0, true},          {0x30FF, true},   {0x3100, true},
        {0x31BF, true},          {0x31C0, true},   {0x4DFF, true},
        {0xABFF, false},         {0xAC00, true},   {0xD7AF, true},
        {0xD7B0, false},         {0xF8FF, false},  {0xF900, true},
        {0xFAFF, true},          {0xFB00, false},  {0xFE2F, false},
        {0xFE30, true},          {0xFE4F, true},   {0xFE50, false},
        {0x1F003, false},        {0x1F004, true},  {0x1F600, true},
        {0x1F682, true},         {0x1F683, false}, {U'a', false},
        {0x3000, true},          {0x20000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtils::isCJKUnicode(c.c), c.cjk) << std::hex << "U+" << static_cast<unsigned>(c.c);
    }
}

} // namespace
