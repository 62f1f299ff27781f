// The overlay's session files on real files in a temporary XDG cache:
// saved when the overlay goes, listed below the toolbar, loaded into the
// graphs (the session name on the X clipboard, read with xclip), refused
// when bad, and pruned by date.
#include "ProfilerOverlayTestSupport.h"

#include "app/profiler/ProfilerGraphPixels.h"
#include "app/profiler/ProfilerSessionFile.h"

#include "kite/2d/Label.h"
#include "kite/ui/Button.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"

#include <sys/stat.h>

#include <fstream>
#include <future>
#include <thread>

using namespace kite2d;
using namespace profilertest;
using namespace vortelune::profiler;

namespace {

// Returns -1 when the file cannot be read by stat, which the tests use to say that a file does not
// exist. An empty file gives 0, so the two stay apart.
long FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A history whose row r holds r % 17 in column 1 ("Message Processed").
ProfilerHistory Rows(uint32_t rows) {
    // Neighbouring rows always hold different values, so a graph that is off by one row shows up.
    // The stamps are 16 ms apart, as in a recording.
    ProfilerHistory h;
    h.ResetLive(rows);
    for (uint32_t r = 0; r < rows; ++r) {
        h.Row(r)[1] = r % 17;
        h.stamps[r] = r * 16;
    }
    return h;
}

std::string LabelOf(ui::Button* button) {
    // Looks at direct children only and takes the first label it meets. A button without one gives
    // an empty string.
    for (Node* child : button->getChildren())
        if (auto* label = dynamic_cast<Label*>(child))
            return label->getString();
    return "";
}

} // namespace

// Destroy writes the session file, so the name has to be set before it. Saving depends on where
// the ring stands: before a wrap only the first part is written, after it the whole ring.
TEST_F(ProfilerOverlayTest, DestroyingTheOverlaySavesEveryRecordedRow) {
    Make();
    for (int i = 0; i < 5; ++i)
        Step(std::vector<uint32_t>{0, static_cast<uint32_t>(i + 1)});
    profiler->SetSessionName("S");
    profiler->Destroy(scene);
    // The last number is the day of the year counted from 0: 5 March 2024 is day 31 + 29 + 5 = 65,
    // so 64.
    const std::string path = SessionFolder() + "S_05_03_2024_64.profile.bin";
    // A 16-byte header, then 33 columns of 4 bytes for each row, then a 4-byte stamp for each row.
    EXPECT_EQ(FileSize(path), 16 + 321 * 132 + 321 * 4) << "latest row 5 saves 321 rows";
    struct stat st {};
    ASSERT_EQ(stat(SessionFolder().c_str(), &st), 0);
    // The mask leaves only the permission bits: the folder is open to its owner and to nobody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // After a wrap every row of the ring goes, the latest included.
    profiler->Setup(scene, Size(1280, 720));
    // Both the slash and the underscore come out as dashes. A slash would name another folder, and
    // underscores part the name from the date.
    profiler->SetSessionName("wrapped/id_1");
    for (int i = 0; i < 1803; ++i)
        Step(std::vector<uint32_t>{0, static_cast<uint32_t>(i % 100)});
    const std::string saved = profiler->SaveSession();
    EXPECT_EQ(saved, SessionFolder() + "wrapped-id-1_05_03_2024_64.profile.bin");
    EXPECT_EQ(FileSize(saved), 16 + 1800 * 132 + 1800 * 4);
    std::ifstream in(saved, std::ios::binary);
    // The extra brackets around the first iterator keep the line from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SessionFileContents back;
    std::string why;
    ASSERT_TRUE(DecodeSessionFile(bytes.data(), bytes.size(), &back, &why)) << why;
    // Step n lands in row n % 1800, so step 1803 is in row 3. Its value was made with i = 1802,
    // which leaves 2.
    EXPECT_EQ(back.columns[3 * 33 + 1], 1802u % 100) << "the latest step, row 3";
}

// The folder is read when the list opens and at no other time while it stays open. Closing drops
// the buttons, so closing and reopening is the way to see a new file.
TEST_F(ProfilerOverlayTest, TheFileListShowsNameAndDateAndReReadsTheFolderWhenReopened) {
    ProfilerSessionFolder folder(cache.Path() + "/vortelune/", [] { return Day(2024, 3, 5); });
    ASSERT_FALSE(folder.Save("S", Rows(400), 400).empty());
    Make();
    ui::Button* select = profiler->ToolbarButton("profilerFileSelect");
    Press(select);
    ASSERT_TRUE(profiler->IsFileListOpen());
    ASSERT_EQ(profiler->FileListSize(), 1u);
    ui::Button* first = profiler->FileListButton(0);
    // The label is the file name without the day number and the extension.
    EXPECT_EQ(LabelOf(first), "S_05_03_2024");
    EXPECT_EQ(first->getParent(), select) << "hangs below the toolbar";
    EXPECT_EQ(World(first), Vec2(160, 192));

    ASSERT_FALSE(folder.Save("T", Rows(321), 321).empty());
    EXPECT_EQ(profiler->FileListSize(), 1u) << "an open list is not re-read";
    Press(select);
    EXPECT_FALSE(profiler->IsFileListOpen());
    EXPECT_EQ(profiler->FileListSize(), 0u);
    EXPECT_EQ(first->getParent(), nullptr) << "taken off the screen";
    Press(select);
    ASSERT_EQ(profiler->FileListSize(), 2u) << "reopened: the folder afresh";
    std::vector<std::string> labels = {LabelOf(profiler->FileListButton(0)), LabelOf(profiler->FileListButton(1))};
    // Sorted first, so the test does not depend on the order in which the folder lists its files.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"S_05_03_2024", "T_05_03_2024"}));
    // Each further button hangs from the one before it, not from the toolbar.
    EXPECT_EQ(profiler->FileListButton(1)->getParent(), profiler->FileListButton(0));
}

// Loading replaces the live arrays with the file's, so the ring is now 400 rows long and both
// scrolling and recording keep to that length.
TEST_F(ProfilerOverlayTest, LoadingAFourHundredRowFileShowsRowsSeventyNineToThreeNinetyEight) {
    ProfilerSessionFolder folder(cache.Path() + "/vortelune/", [] { return Day(2024, 3, 5); });
    ASSERT_FALSE(folder.Save("S", Rows(400), 400).empty());
    Make(/*realClipboard=*/true);
    ASSERT_TRUE(frame());
    profiler->MakeFileSelector();
    ASSERT_EQ(profiler->FileListSize(), 1u);
    // Only the end of a touch is sent, and that alone is enough to load the file.
    profiler->ButtonTouchedCallback(profiler->FileListButton(0), ui::Widget::TouchEventType::ENDED);

    EXPECT_TRUE(profiler->IsPaused()) << "paused first, as by its button";
    EXPECT_TRUE(profiler->IsViewingLoadedSession());
    const auto& h = profiler->History();
    EXPECT_EQ(h.rowCount, 400u);
    EXPECT_EQ(h.viewEnd, 399u);
    DebugGraphManager::entry* e = Entry("Message Processed");
    for (int column : {0, 1, 160, 319}) {
        // Column 0 shows row 79, whose value is 79 % 17 = 11, and column 319 shows row 398 with
        // the value 7.
        const uint32_t row = 79 + column;
        std::vector<uint32_t> want(320 * 32);
        DrawGraphColumn(want.data(), column, row % 17, 1, 17, 1);
        for (int y = 0; y < 32; ++y)
            ASSERT_EQ(e->Pixels()[y * 320 + column], want[y * 320 + column])
                << "column " << column << " shows row " << row;
    }

    // The session name on the X clipboard, served by the window's own
    // event loop while xclip asks for it.
    auto reader = std::async(std::launch::async, [] {
        std::string out;
        // Error output is merged in, so a failing xclip shows its message in the comparison below.
        vltest::RunCommand("timeout 10 xclip -o -selection clipboard 2>&1", &out);
        return out;
    });
    for (int i = 0; i < 500 && reader.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i)
        frame();
    EXPECT_EQ(reader.get(), "S");

    // Scrolling a loaded session stays inside it; recording wraps in it.
    profiler->ScrollScrubHead(50);
    EXPECT_EQ(h.viewEnd, 399u);
    Step();
    EXPECT_EQ(h.latestRow, 0u) << "after row 399 comes row 0 of the loaded arrays";

    // A loaded session is not saved again when the overlay goes, nor at the
    // end of a later session that did not set the overlay up.
    profiler->Destroy(scene);
    EXPECT_EQ(FileSize(SessionFolder() + "_05_03_2024_64.profile.bin"), -1);
    EXPECT_FALSE(profiler->IsViewingLoadedSession());
    profiler->SetSessionName("later");
    // The second Destroy has no Setup before it, so there is nothing to save even though a name is
    // set.
    profiler->Destroy(scene);
    EXPECT_EQ(FileSize(SessionFolder() + "later_05_03_2024_64.profile.bin"), -1);
}

// A refused file leaves the history as it was, but pausing and copying the name to the clipboard
// come before the check, so both have happened all the same.
TEST_F(ProfilerOverlayTest, ABadFileIsRefusedAndTheLiveHistoryStays) {
    ProfilerSessionFolder folder(cache.Path() + "/vortelune/", [] { return Day(2024, 3, 5); });
    const std::string path = folder.Path() + "bad_05_03_2024_64.profile.bin";
    std::vector<uint8_t> bytes = EncodeSessionFile(Rows(400), 400);
    // 400 rows take 16 + 400 * 132 + 400 * 4 = 54416 bytes. The header still promises that many
    // when 100 are gone.
    bytes.resize(bytes.size() - 100); // shorter than its header says
    WriteBytes(path, bytes);
    Make();
    for (int i = 0; i < 3; ++i)
        Step();
    profiler->MakeFileSelector();
    ASSERT_EQ(profiler->FileListSize(), 1u);
    vltest::LogCapture log(ERROR);
    EXPECT_FALSE(profiler->LoadSession(0));
    EXPECT_EQ(clipboard, "bad");
    EXPECT_TRUE(profiler->IsPaused());
    EXPECT_FALSE(profiler->IsViewingLoadedSession());
    EXPECT_EQ(profiler->History().rowCount, 1800u) << "nothing resized";
    EXPECT_EQ(profiler->History().latestRow, 3u);
    bool logged = false;
    for (const std::string& m : log.Messages())
        logged = logged || m.find("refused") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(profiler->LoadSession(5)) << "no such entry";
}

// The files are all written just now and hold a single byte, so neither their age on disk nor
// their content can decide. The date has to come from the name.
TEST_F(ProfilerOverlayTest, PruningAtANewSessionDeletesOldFilesByTheirDates) {
    ProfilerSessionFolder folder(cache.Path() + "/vortelune/", [] { return Day(2024, 3, 5); });
    const std::string dir = folder.Path();
    ASSERT_FALSE(dir.empty());
    for (const char* name : {"a_01_01_2024_0.profile.bin", "b_28_02_2024_58.profile.bin",
                             "c_31_12_2023_365.profile.bin", "d_05_03_2024_64.profile.bin"})
        WriteBytes(dir + name, {1});
    Make();
    // Counted from 5 March 2024, the two deleted files are 64 and 65 days old. The one from 28
    // February is 6 days old and stays, so the limit lies somewhere between 6 and 64 days.
    EXPECT_EQ(profiler->PruneOldSessions(), 2);
    EXPECT_EQ(FileSize(dir + "a_01_01_2024_0.profile.bin"), -1);
    EXPECT_EQ(FileSize(dir + "c_31_12_2023_365.profile.bin"), -1);
    EXPECT_EQ(FileSize(dir + "b_28_02_2024_58.profile.bin"), 1);
    EXPECT_EQ(FileSize(dir + "d_05_03_2024_64.profile.bin"), 1);
}
