/*
 * Checks that StringUTF8 counts, deletes and inserts by character and not by byte, and turns back
 * into the same bytes. Ill-formed input yields no characters at all, not a partial result.
 */
#include "kite/base/StringUTF8.h"

#include <gtest/gtest.h>

using kite2d::StringUtils::StringUTF8;

namespace {

// One character of each UTF-8 length: 1 + 2 + 3 + 4 bytes.
const std::string kFour = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"; // a, é, 中, U+1F600: ten bytes

TEST(StringUTF8, SplitsIntoCharacters) {
    StringUTF8 s(kFour);
    EXPECT_EQ(s.length(), 4u);
    EXPECT_EQ(s.getAsCharSequence(), kFour);
    EXPECT_EQ(StringUTF8("").length(), 0u);
    // Five bytes go in, but the text ends at the embedded zero byte.
    EXPECT_EQ(StringUTF8(std::string("ab\0cd", 5)).getAsCharSequence(), "ab");
}

TEST(StringUTF8, IllFormedTextGivesAnEmptyStore) {
    // A byte that never occurs in UTF-8, a sequence cut short, and an overlong form.
    for (const std::string& bad : {std::string("ab\xFF"), std::string("\xE4\xB8"), std::string("\xC0\x80x")}) {
        StringUTF8 s("old");
        s.replace(bad);
        EXPECT_EQ(s.length(), 0u) << bad;
        EXPECT_EQ(s.getAsCharSequence(), "");
    }
}

TEST(StringUTF8, EditByCharacterIndex) {
    StringUTF8 s(kFour);
    EXPECT_TRUE(s.deleteChar(1));
    EXPECT_EQ(s.getAsCharSequence(), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // Three characters are left, so 2 is the last valid index. Inserting at 3, the length, is
    // allowed and appends.
    EXPECT_FALSE(s.deleteChar(3));
    EXPECT_TRUE(s.insert(3, "\xC3\xBC!"));
    EXPECT_EQ(s.getAsCharSequence(), "a\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xBC!");
    EXPECT_FALSE(s.insert(6, "x"));
    EXPECT_TRUE(s.insert(0, StringUTF8("\xE2\x82\xAC")));
    EXPECT_EQ(s.length(), 6u);
    EXPECT_EQ(s.getAsCharSequence().substr(0, 4), "\xE2\x82\xAC"
                                                  "a");
    // The source is the string being changed: 6 + 6 = 12.
    EXPECT_TRUE(s.insert(1, s));
    EXPECT_EQ(s.length(), 12u);
    // Ill-formed text counts as an empty insertion, so the call succeeds and adds nothing.
    EXPECT_TRUE(s.insert(2, "\xFF"));
    EXPECT_EQ(s.length(), 12u);
}

} // namespace
