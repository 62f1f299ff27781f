// The session folder on real files: made 0700 under the writable path,
// saved and read back, listed, and pruned of nothing but our own old files.
#include "app/profiler/ProfilerSessionFolder.h"

#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

using namespace vortelune::profiler;

namespace {

// Noon keeps the date clear of a clock change around midnight.
std::tm Day(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

class ProfilerSessionFolderTest : public ::testing::Test {
protected:
    // Each call makes a new object over the same temporary folder, so a test that saves with one
    // and reads with another relies on the disk alone. The date is captured by value because the
    // function outlives this call.
    ProfilerSessionFolder Folder(int year = 2024, int month = 3, int day = 5) {
        return ProfilerSessionFolder(dir.Path(), [=] { return Day(year, month, day); });
    }
    std::string Profiler() const { return dir.Path() + "/profiler/"; }
    // The profiler folder must exist already, as a stream that cannot open reports nothing here;
    // the tests ask for Path() first, which creates it.
    void Touch(const std::string& name) const { std::ofstream(Profiler() + name) << "x"; }
    bool Exists(const std::string& name) const {
        struct stat st {};
        // lstat looks at the entry itself, so a link counts as existing whatever became of its
        // target.
        return lstat((Profiler() + name).c_str(), &st) == 0;
    }

    vltest::TempDir dir{"profiler-folder"};
};

// Gives only the permission bits, or 0 when there is no such entry. A link is not followed.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

} // namespace

TEST_F(ProfilerSessionFolderTest, TheFolderIsMadePrivateAndASavedFileReadsBack) {
    ProfilerHistory h;
    h.ResetLive();
    for (int i = 0; i < 5; ++i) {
        // The five steps land in rows 1 to 5 with 10 to 14 in column 1 and stamps from 0 to 68.
        const uint32_t v[2] = {0, static_cast<uint32_t>(10 + i)};
        h.Record(v, 2, static_cast<uint32_t>(i) * 17);
    }
    const std::string path = Folder().Save("S", h, h.RowsToSave());
    EXPECT_EQ(path, Profiler() + "S_05_03_2024_64.profile.bin");
    EXPECT_EQ(ModeOf(dir.Path() + "/profiler"), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 16 + 42372 + 1284 = 43672 bytes.
    EXPECT_EQ(st.st_size, 16 + 321 * 132 + 321 * 4) << "latest row 5 saves 321 rows";

    SessionFileContents back;
    std::string why;
    ASSERT_TRUE(Folder().Read(path, &back, &why)) << why;
    // Row 5 starts at 5 * 33, and its column 1 holds the fifth step's 10 + 4.
    EXPECT_EQ(back.columns[5 * 33 + 1], 14u) << "the latest row is in the file";
    EXPECT_EQ(back.stamps[5], 4u * 17);

    EXPECT_EQ(Folder().List(), std::vector<std::string>{path});
}

TEST_F(ProfilerSessionFolderTest, AnOpenFolderIsClosedAgainAndALinkInItsPlaceIsNotUsed) {
    // Made beforehand with wider permissions, to show that Path() also narrows a folder it did not
    // create.
    ASSERT_EQ(mkdir((dir.Path() + "/profiler").c_str(), 0755), 0);
    EXPECT_EQ(Folder().Path(), Profiler());
    EXPECT_EQ(ModeOf(dir.Path() + "/profiler"), 0700u);

    vltest::TempDir elsewhere("profiler-elsewhere");
    ASSERT_EQ(rmdir((dir.Path() + "/profiler").c_str()), 0);
    // The link leads to a real, writable folder, so following it would succeed; the refusal can
    // come only from its being a link.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), (dir.Path() + "/profiler").c_str()), 0);
    ProfilerHistory h;
    h.ResetLive();
    EXPECT_EQ(Folder().Path(), "");
    EXPECT_EQ(Folder().Save("S", h, 321), "");
    EXPECT_EQ(access(elsewhere.File("S_05_03_2024_64.profile.bin").c_str(), F_OK), -1) << "nothing written through it";

    EXPECT_EQ(ProfilerSessionFolder("").Path(), "") << "no writable path, no folder";
}

TEST_F(ProfilerSessionFolderTest, ABadFileOnDiskIsRefusedWithAReason) {
    ASSERT_FALSE(Folder().Path().empty());
    const std::string truncated = Profiler() + "T_05_03_2024_64.profile.bin";
    {
        ProfilerHistory h;
        h.ResetLive();
        const std::string saved = Folder().Save("T", h, 400);
        ASSERT_EQ(saved, truncated);
        // Leaves the header and 200 of the 400 rows. The header still promises all 400, so the
        // length no longer agrees with it.
        ASSERT_EQ(truncate(saved.c_str(), 16 + 200 * 132), 0);
    }
    SessionFileContents out;
    std::string why;
    EXPECT_FALSE(Folder().Read(truncated, &out, &why));
    EXPECT_NE(why.find("size"), std::string::npos) << why;
    EXPECT_FALSE(Folder().Read(Profiler() + "missing.profile.bin", &out, &why));
    EXPECT_NE(why.find("cannot open"), std::string::npos) << why;

    // A pipe under a session file's name is refused at once, not waited on;
    // so is a link to a good file.
    ASSERT_EQ(mkfifo((Profiler() + "P_05_03_2024_64.profile.bin").c_str(), 0600), 0);
    // A plain open of a pipe for reading waits until something opens it for writing, which would
    // hang the test here.
    EXPECT_FALSE(Folder().Read(Profiler() + "P_05_03_2024_64.profile.bin", &out, &why));
    EXPECT_EQ(why, "not a regular file");
    ProfilerHistory good;
    good.ResetLive();
    const std::string saved = Folder().Save("G", good, 321);
    ASSERT_EQ(symlink(saved.c_str(), (Profiler() + "L_05_03_2024_64.profile.bin").c_str()), 0);
    EXPECT_FALSE(Folder().Read(Profiler() + "L_05_03_2024_64.profile.bin", &out, &why));
    // The same file reads well under its own name, so the refusal above was due to the link and
    // not to the contents.
    EXPECT_TRUE(Folder().Read(saved, &out, &why)) << why;
}

TEST_F(ProfilerSessionFolderTest, PruningDeletesOnlyOurOwnExpiredRegularFiles) {
    ASSERT_FALSE(Folder().Path().empty());
    vltest::TempDir elsewhere("profiler-victim");
    const std::string victim = elsewhere.WriteFile("keep.txt", "precious");

    Touch("old_01_01_2024_0.profile.bin"); // 64 days old: deleted
    Touch("week_28_02_2024_58.profile.bin"); // 6 days: kept
    Touch("lastyear_30_12_2023_363.profile.bin"); // deleted from day 8 on
    Touch("notes_01_01_2024_0.txt"); // not ours
    Touch("bad date.profile.bin"); // no readable date: kept
    Touch("a_b_01_01_2024_0.profile.bin"); // not a name we write
    // This folder and the link below carry names that would count as expired, so only the check
    // for a regular file keeps them.
    ASSERT_EQ(mkdir((Profiler() + "dir_01_01_2024_0.profile.bin").c_str(), 0700), 0);
    ASSERT_EQ(symlink(victim.c_str(), (Profiler() + "link_01_01_2024_0.profile.bin").c_str()), 0);

    // Today is day 64. Day 0 + 7 is below it, and the 2023 file goes because 64 is above 7. 28
    // February is day 58, and 58 + 7 = 65 is not below 64.
    EXPECT_EQ(Folder(2024, 3, 5).Prune(), 2);
    for (const char* gone : {"old_01_01_2024_0.profile.bin", "lastyear_30_12_2023_363.profile.bin"})
        EXPECT_FALSE(Exists(gone)) << gone;
    for (const char* kept :
         {"week_28_02_2024_58.profile.bin", "notes_01_01_2024_0.txt", "bad date.profile.bin",
          "a_b_01_01_2024_0.profile.bin", "dir_01_01_2024_0.profile.bin", "link_01_01_2024_0.profile.bin"})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_EQ(access(victim.c_str(), F_OK), 0) << "a link's target is never touched";
}

TEST_F(ProfilerSessionFolderTest, OnTheThirdDayOfTheYearLastYearsFilesStay) {
    ASSERT_FALSE(Folder().Path().empty());
    Touch("S_30_12_2023_363.profile.bin");
    Touch("S_02_01_2024_1.profile.bin");
    // 3 January is day 2 counted from 0, too early in the year for last year's files to go.
    EXPECT_EQ(Folder(2024, 1, 3).Prune(), 0);
    EXPECT_EQ(Folder(2024, 1, 9).Prune(), 1) << "day 8 of the year (0-based)";
    EXPECT_FALSE(Exists("S_30_12_2023_363.profile.bin"));
    EXPECT_TRUE(Exists("S_02_01_2024_1.profile.bin")) << "day 1 + 7 is not less than day 8";
}

TEST_F(ProfilerSessionFolderTest, TheDefaultClockIsTheLocalTime) {
    const std::time_t now = std::time(nullptr);
    std::tm expected{};
    ASSERT_NE(localtime_r(&now, &expected), nullptr);
    // Built without a clock function, unlike the folders above. Only the year and the day are
    // compared, since the seconds may move on between the two readings.
    const std::tm got = ProfilerSessionFolder(dir.Path()).Now();
    EXPECT_EQ(got.tm_year, expected.tm_year);
    EXPECT_EQ(got.tm_yday, expected.tm_yday);
}
