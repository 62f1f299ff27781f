/*
 * Compares the white-space test with two references, the Unicode Character Database file and ICU,
 * for every code point. The file is first turned into a table of flags indexed by code point, then
 * one loop checks all three answers and, up to U+FFFF, the legacy 16-bit function as well.
 */
#include "kite/base/StringUtils.h"
#include "kite/base/StringUtilsLegacy.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Code points with the White_Space property, read from the Unicode Character
// Database's PropList.txt (lines "0009..000D ; White_Space # ...").
std::vector<bool> whiteSpaceFromPropList(const std::string& path) {
    std::vector<bool> set(0x110000, false);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::string fields = line.substr(0, line.find('#'));
        auto semi = fields.find(';');
        // Blank lines and lines holding just a comment have no semicolon left once the part from
        // '#' on is cut.
        if (semi == std::string::npos) {
            continue;
        }
        std::string prop = fields.substr(semi + 1);
        prop.erase(0, prop.find_first_not_of(" \t"));
        prop.erase(prop.find_last_not_of(" \t") + 1);
        if (prop != "White_Space") {
            continue;
        }
        std::string range = fields.substr(0, semi);
        auto dots = range.find("..");
        // strtoul stops at the first character that is not a hex digit, so "0009..000D " gives 9
        // here and 0xD from behind the dots. A line without dots is a range of one.
        unsigned long first = std::strtoul(range.c_str(), nullptr, 16);
        unsigned long last = dots == std::string::npos ? first : std::strtoul(range.c_str() + dots + 2, nullptr, 16);
        for (unsigned long c = first; c <= last; ++c) {
            set[c] = true;
        }
    }
    return set;
}

TEST(UnicodeWhiteSpace, MatchesPropListAndICUForEveryCodePoint) {
    const char* dir = std::getenv("VL_UNICODE_DATA_DIR");
    std::string path = std::string(dir ? dir : "/usr/share/unicode") + "/PropList.txt";
    std::vector<bool> expected = whiteSpaceFromPropList(path);
    int members = 0;
    for (bool b : expected) {
        members += b ? 1 : 0;
    }
    // A missing file simply yields no lines, so without this check the cause would be hidden
    // behind a run of mismatches.
    ASSERT_GE(members, 20) << "no White_Space lines read from " << path;
    int mismatches = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        bool ours = kite2d::StringUtils::isUnicodeSpace(c);
        if (ours != expected[c] || ours != static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c)))) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": ours " << ours << ", PropList "
                          << expected[c];
            // Gives up at the eleventh mismatch, so a wrong table doesn't flood the log.
            if (++mismatches > 10) {
                return;
            }
        }
        if (c <= 0xFFFF) {
            ASSERT_EQ(kite2d::isspace_unicode(static_cast<unsigned short>(c)), ours) << static_cast<unsigned>(c);
        }
    }
    // Values past U+10FFFF must be answered with false, not used to index a table.
    EXPECT_FALSE(kite2d::StringUtils::isUnicodeSpace(0x110000));
    EXPECT_FALSE(kite2d::StringUtils::isUnicodeSpace(0xFFFFFFFF));
}

} // namespace
