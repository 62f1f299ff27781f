/*
 * Calls the pointer-and-length string functions with null, cut-short and empty input, and pins how
 * each reports it. Lengths count 16-bit units or UTF-8 characters, with -1 for null, while the
 * converters report failure as a null pointer. Arrays they return belong to the caller, so the
 * tests hold them in unique_ptr with array delete.
 */
#include "kite/base/StringUtilsLegacy.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kite2d;

namespace {

TEST(LegacyUTF, LengthsAndNullPointers) {
    // D83D DE00 is the pair for U+1F600, so the length of 3 counts units, not characters, and
    // leaves out the closing 0.
    const unsigned short text[] = {'a', 0xD83D, 0xDE00, 0};
    EXPECT_EQ(kt_wcslen(text), 3);
    EXPECT_EQ(kt_wcslen(nullptr), -1);
    EXPECT_EQ(kt_utf8_strlen("h\xC3\xA9", 99), 2);
    EXPECT_EQ(kt_utf8_strlen(nullptr, 0), -1);
    EXPECT_EQ(kt_utf8_to_utf16(nullptr, -1, nullptr), nullptr);
    EXPECT_EQ(kt_utf16_to_utf8(nullptr, -1, nullptr, nullptr), nullptr);
    EXPECT_TRUE(kt_utf16_vec_from_utf16_str(nullptr).empty());
    EXPECT_EQ(kt_utf16_vec_from_utf16_str(text), (std::vector<unsigned short>{'a', 0xD83D, 0xDE00}));
    kt_utf8_trim_ws(nullptr);
}

TEST(LegacyUTF, RoundTripWithLengths) {
    // Starts at a value no count can have, so the 5 below (x, two halves, y, z) must come from the
    // call.
    int units = -5;
    std::unique_ptr<unsigned short[]> u16(kt_utf8_to_utf16("x\xF0\x9F\x98\x80yz", -1, &units));
    ASSERT_NE(u16, nullptr);
    EXPECT_EQ(units, 5);
    EXPECT_EQ(u16[1], 0xD83D);
    EXPECT_EQ(u16[2], 0xDE00);
    EXPECT_EQ(u16[5], 0);
    // An explicit byte count stops early, even inside the text.
    std::unique_ptr<unsigned short[]> part(kt_utf8_to_utf16("x\xF0\x9F\x98\x80yz", 5, &units));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(units, 3);
    // The three bytes end inside a four-byte character. The marker 77 shows that a failed
    // conversion leaves the caller's count alone.
    units = 77;
    EXPECT_EQ(kt_utf8_to_utf16("x\xF0\x9F", 3, &units), nullptr);
    EXPECT_EQ(units, 77);

    std::unique_ptr<char[]> u8(kt_utf16_to_utf8(u16.get(), -1, nullptr, nullptr));
    ASSERT_NE(u8, nullptr);
    EXPECT_STREQ(u8.get(), "x\xF0\x9F\x98\x80yz");
    std::unique_ptr<char[]> first(kt_utf16_to_utf8(u16.get(), 1, nullptr, nullptr));
    EXPECT_STREQ(first.get(), "x");
    EXPECT_EQ(kt_utf16_to_utf8(u16.get(), 2, nullptr, nullptr), nullptr) << "cut inside the pair";
    // An empty text converts to an empty array, not to a failure.
    std::unique_ptr<char[]> empty(kt_utf16_to_utf8(u16.get(), 0, nullptr, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty.get(), "");
}

TEST(LegacyUTF, TrimAndFind) {
    std::vector<unsigned short> v{'a', ' ', 0x3000, '\t'};
    kt_utf8_trim_ws(&v);
    EXPECT_EQ(v, (std::vector<unsigned short>{'a'}));
    EXPECT_EQ(kt_utf8_find_last_not_char({'a', 'b', 'b'}, 'b'), 0u);
    // With no unit to return, the result is 0xFFFFFFFF, so a caller must test for it before using
    // it as an index.
    EXPECT_EQ(kt_utf8_find_last_not_char({}, 'b'), 0xFFFFFFFFu);
    EXPECT_TRUE(iscjk_unicode(0x4E2D));
    EXPECT_FALSE(iscjk_unicode('a'));
}

} // namespace
