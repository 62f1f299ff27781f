// The session file's bytes, its checks on reading, the file names and the
// dates of pruning.
#include "app/profiler/ProfilerSessionFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vortelune::profiler;

namespace {

// The day of the year counts from 0: 5 March 2024 is 31 + 29 + 4 = 64, the number the file names
// below carry.
std::tm Day(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t); // fills the day of the year
    return t;
}

// Neighbouring cells differ, so a shifted or swapped row would be noticed: column 0 holds 1 in row
// 0 and 232 in row 1.
ProfilerHistory Numbered(uint32_t rows) {
    ProfilerHistory h;
    h.ResetLive(rows);
    for (size_t i = 0; i < h.columns.size(); ++i)
        h.columns[i] = static_cast<uint32_t>(i * 7 + 1);
    for (uint32_t r = 0; r < rows; ++r)
        h.stamps[r] = r * 16;
    return h;
}

// Writes the low byte first, as the file does, so a test can change a single header field in
// place: version 2 at offset 4 becomes 2, 0, 0, 0. The four bytes must already exist.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(ProfilerSessionFile, AFileRoundTripsLittleEndianWithItsHeader) {
    const ProfilerHistory h = Numbered(1800);
    const std::vector<uint8_t> bytes = EncodeSessionFile(h, 400);
    // A 16-byte header, then all rows at 33 * 4 = 132 bytes each, then one 4-byte stamp per row.
    ASSERT_EQ(bytes.size(), 16u + 400 * 132 + 400 * 4);
    // The two sizes are in bytes, not rows: 400 * 132 = 52800 is 0xce40, stored as 40 ce, and 400
    // * 4 = 1600 is 0x0640, stored as 40 06.
    const uint8_t header[16] = {0x54, 0x52, 0x4f, 0x56, 1, 0, 0, 0, 0x40, 0xce, 0, 0, 0x40, 0x06, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 16), 0) << "magic, version 1, 52800 and 1600 bytes";
    EXPECT_EQ(bytes[16], 1) << "column 0 of row 0, low byte first";

    SessionFileContents back;
    std::string why;
    ASSERT_TRUE(DecodeSessionFile(bytes.data(), bytes.size(), &back, &why)) << why;
    ASSERT_EQ(back.columns.size(), 400u * 33);
    // The history has 1800 rows and the file its first 400, so the comparison runs over the
    // decoded length.
    EXPECT_TRUE(std::equal(back.columns.begin(), back.columns.end(), h.columns.begin()));
    ASSERT_EQ(back.stamps.size(), 400u);
    EXPECT_EQ(back.stamps[399], 399u * 16);
}

TEST(ProfilerSessionFile, AFileIsRefusedWholeUnlessEveryCountAgrees) {
    const std::vector<uint8_t> good = EncodeSessionFile(Numbered(400), 400);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(15); }},
        {"magic", [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
        {"version", [](std::vector<uint8_t>& b) { PutU32(b, 4, 2); }},
        {"history not whole rows", [](std::vector<uint8_t>& b) { PutU32(b, 8, 400 * 132 - 4); }},
        {"time stamps not whole", [](std::vector<uint8_t>& b) { PutU32(b, 12, 400 * 4 + 2); }},
        {"counts of different rows", [](std::vector<uint8_t>& b) { PutU32(b, 12, 399 * 4); }},
        {"file shorter than its header says", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"file longer than its header says", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"counts that overflow 32 bits when added",
         [](std::vector<uint8_t>& b) {
             // Rounded down to 4294967160, which is 32537630 whole rows, and the stamp size below
             // divides by 4. Both pass as multiples, but their sum does not fit in 32 bits.
             PutU32(b, 8, 0xffffff9cu - 0xffffff9cu % 132);
             PutU32(b, 12, 0x3fffffffu * 4);
         }},
        {"huge counts in a small file",
         [](std::vector<uint8_t>& b) {
             // Both sizes give the same 32537631 rows and each fits in 32 bits, so neither the
             // multiples nor the row comparison refuses them. That leaves the row cap and the real
             // length of the file, which must be checked before memory is reserved for such
             // counts.
             PutU32(b, 8, 32537631u * 132);
             PutU32(b, 12, 32537631u * 4);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        SessionFileContents out;
        // A marker that must survive, which shows that the output is not touched until every check
        // has passed.
        out.stamps = {42};
        std::string why;
        EXPECT_FALSE(DecodeSessionFile(bytes.data(), bytes.size(), &out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(out.stamps, std::vector<uint32_t>{42}) << c.what << ": nothing kept of a refused file";
    }
}

TEST(ProfilerSessionFile, RowCountsOutsideOneScreenToTheCapAreRefused) {
    const struct {
        uint32_t rows;
        // The lower limit of 321 equals the least that RowsToSave returns, so even a short
        // recording can be read back. Both limits are inclusive.
        bool ok;
    } cases[] = {{0, false}, {320, false}, {321, true}, {1800, true}, {65536, true}, {65537, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = EncodeSessionFile(Numbered(c.rows), c.rows);
        SessionFileContents out;
        std::string why;
        EXPECT_EQ(DecodeSessionFile(bytes.data(), bytes.size(), &out, &why), c.ok) << c.rows << " rows: " << why;
    }
}

TEST(ProfilerSessionFile, NamesKeepLettersDigitsAndDashesAndFitTwoHundredAndFiftySixBytes) {
    EXPECT_EQ(SessionFileName("S", Day(2024, 3, 5)), "S_05_03_2024_64.profile.bin");
    // The last field is the day of the year from 0, so 31 December of a year without a leap day is
    // 364.
    EXPECT_EQ(SessionFileName("S", Day(2023, 12, 31)), "S_31_12_2023_364.profile.bin");
    const struct {
        const char* id;
        const char* safe;
    } cases[] = {
        {"6f1c-22ab", "6f1c-22ab"}, {"user_42", "user-42"},   {"../../etc/passwd", "------etc-passwd"},
        {"a b\tc\n", "a-b-c-"},     {"caf\xc3\xa9", "caf--"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeSessionName(c.id), c.safe) << c.id;

    const std::string name = SessionFileName(std::string(600, 'x'), Day(2024, 3, 5));
    // The date and suffix take 26 characters, so the session part is cut to 229. Cutting the end
    // of the whole name instead would lose the date that pruning depends on.
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 26), "_05_03_2024_64.profile.bin");
    SessionFileDate date;
    EXPECT_TRUE(ParseSessionFileName(name, &date)) << "a cut name is still one of ours";
}

TEST(ProfilerSessionFile, TheListShowsTheNameAndDateAndTakesTheNameBeforeTheFirstUnderscore) {
    // The label drops the folder, the day of the year and the suffix. Cutting at the first
    // underscore then gives the name, since a session name holds none itself.
    EXPECT_EQ(SessionListLabel("/c/vortelune/profiler/S_05_03_2024_64.profile.bin"), "S_05_03_2024");
    EXPECT_EQ(SessionListName("S_05_03_2024"), "S");
    EXPECT_EQ(SessionListLabel("S_05_03_2024_64.profile.bin"), "S_05_03_2024");
    EXPECT_EQ(SessionListLabel("/x/.profile.bin"), "");
    EXPECT_EQ(SessionListLabel("/x/bin"), "") << "shorter than the suffix";
    EXPECT_EQ(SessionListName(""), "");
}

TEST(ProfilerSessionFile, OnlyWholeNamesOfOurOwnGiveADate) {
    const struct {
        const char* name;
        bool ours;
        int day, month, year, dayOfYear;
    } cases[] = {
        {"S_05_03_2024_64.profile.bin", true, 5, 3, 2024, 64},
        {"a-b-9_31_12_2023_364.profile.bin", true, 31, 12, 2023, 364},
        {"_01_01_2024_0.profile.bin", true, 1, 1, 2024, 0},
        {"S_05_03_2024.profile.bin", false, 0, 0, 0, 0}, // a field short
        {"S_x5_03_2024_64.profile.bin", false, 0, 0, 0, 0}, // not digits
        {"S_05_03_2024_64.profile.bin.bak", false, 0, 0, 0, 0}, // not the end
        {"S_05_03_2024_64.profile", false, 0, 0, 0, 0},
        {"a_b_05_03_2024_64.profile.bin", false, 0, 0, 0, 0}, // '_' in the session part
        {"a b_05_03_2024_64.profile.bin", false, 0, 0, 0, 0},
        {"S_05_03_-2024_64.profile.bin", false, 0, 0, 0, 0},
        {"S_05_03_99999999999_64.profile.bin", false, 0, 0, 0, 0},
        {".profile.bin", false, 0, 0, 0, 0},
        {"notes.txt", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SessionFileDate d;
        ASSERT_EQ(ParseSessionFileName(c.name, &d), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(d.day, c.day) << c.name;
            EXPECT_EQ(d.month, c.month) << c.name;
            EXPECT_EQ(d.year, c.year) << c.name;
            EXPECT_EQ(d.dayOfYear, c.dayOfYear) << c.name;
        }
    }
}

// Within one year a file expires when its day + 7 is less than today: 56 + 7 = 63 is below 64,
// while 57 + 7 is not. A file from any earlier year expires once today is above 7, whatever its
// own day, which avoids counting across the year's end. A file dated in the future stays.
TEST(ProfilerSessionFile, FilesExpireAfterAWeekAndLastYearsOnlyOnceThisYearIsAWeekOld) {
    const struct {
        int fileYear, fileDay, thisYear, today;
        bool expired;
    } cases[] = {
        {2024, 60, 2024, 64, false}, // four days old
        {2024, 57, 2024, 64, false}, // 57 + 7 is not less than 64
        {2024, 56, 2024, 64, true},  {2023, 360, 2024, 3, false}, // day 3: last year's kept
        {2023, 364, 2024, 7, false}, {2023, 364, 2024, 8, true}, // from day 8 deleted
        {2020, 10, 2024, 8, true},   {2024, 70, 2024, 64, false}, // a date ahead of today
        {2025, 1, 2024, 200, false},
    };
    for (const auto& c : cases) {
        SessionFileDate d;
        d.year = c.fileYear;
        d.dayOfYear = c.fileDay;
        EXPECT_EQ(IsSessionExpired(d, c.thisYear, c.today), c.expired)
            << "file " << c.fileYear << " day " << c.fileDay << ", today " << c.thisYear << " day " << c.today;
    }
}
