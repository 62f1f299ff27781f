// HUD data: the engine client's items built from setup and update payloads,
// copied into the overlays' model, frozen and unfrozen; timer texts.
#include "engine/QVClientHUDItems.h"
#include "engine/QVDataDisplay.h"
#include "engine/QVPackets.h"
#include "engine/QVServerText.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using enginetest::Bytes;
using enginetest::CaptureLog;

namespace {

// Both helpers take a signed int so that a test can also ask for an index such as -1.
HUDPlayerIndex P(int p) { return HUDPlayerIndex(p); }
HUDItemIndex I(int i) { return HUDItemIndex(i); }

// The tests use item type 0 for a string, 1 and 2 for times counting up and down, 3 for an
// integer, and 9 as a type the model does not know.
tQVPacketDataDisplaySetup MakeSetup(uint8_t player, uint8_t item, uint8_t type, const std::string& title) {
    tQVPacketDataDisplaySetup s;
    s.player = player;
    s.item = item;
    s.itemType = type;
    s.title = title;
    return s;
}

// The payload does not say whether a number or a text follows its header. The false passed to the
// writer picks the number, so the item must have been set up with a numeric or time type.
Bytes ValueUpdate(uint8_t player, uint8_t item, uint32_t value) {
    tQVPacketDataDisplayUpdate u;
    u.player = player;
    u.item = item;
    u.value = value;
    Bytes b;
    QVWriteDataDisplayUpdate(u, false, b);
    return b;
}

// The true picks the text form, which is read correctly only for an item set up as a string.
Bytes TextUpdate(uint8_t player, uint8_t item, const std::string& text) {
    tQVPacketDataDisplayUpdate u;
    u.player = player;
    u.item = item;
    u.text = text;
    Bytes b;
    QVWriteDataDisplayUpdate(u, true, b);
    return b;
}

// A third byte of 1 marks a removal, and nothing follows this three-byte header.
Bytes Removal(uint8_t player, uint8_t item) { return Bytes{player, item, 1}; }

// Payloads go into items, the engine side's store, and reach display only through Sync(). A getter
// on display therefore shows the state of the last Sync(), while items.Items() shows an update at
// once. The log is declared first, so it is built before the two objects under test and outlives
// them.
class HUDItems : public ::testing::Test {
protected:
    void Sync() {
        display.UpdateDataDisplayItems(items.BuildDisplayItems());
        items.ClearDirty();
    }
    // The third argument becomes the item's last update time; tests that check that time pass
    // their own.
    bool Update(const Bytes& b, uint32_t now = 5000) { return items.Update(b.data(), b.size(), now); }

    CaptureLog log;
    CQVClientHUDItems items;
    CQVDataDisplay display;
};

} // namespace

// The expected texts match adding 749 ms when counting down and 250 ms when counting up, then
// dropping the fraction. Down, 250 gives 999 and shows 0 while 251 gives 1000 and shows 1; up, the
// step lies between 749 and 750. Minutes never roll over into hours, so 6000000 ms reads 100:00.
TEST(TimeAsString, RoundsAndFormatsMinutesAndSeconds) {
    struct Case {
        unsigned ms;
        bool down;
        const char* text;
    } cases[] = {
        {0, true, "00:00"},         {0, false, "00:00"},    {250, true, "00:00"},    {251, true, "00:01"},
        {749, false, "00:00"},      {750, false, "00:01"},  {59250, false, "00:59"}, {59749, false, "00:59"},
        {59750, false, "01:00"},    {59251, true, "01:00"}, {59250, true, "00:59"},  {3600000, false, "60:00"},
        {6000000, false, "100:00"}, {61000, true, "01:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQVDataDisplay::TimeAsString(c.ms, c.down), c.text)
            << "ms " << c.ms << (c.down ? " counting down" : " counting up");
    EXPECT_EQ(CQVDataDisplay::UintAsString(0), "0");
    // The largest 32-bit value would come out as -1 if it were formatted as signed.
    EXPECT_EQ(CQVDataDisplay::UintAsString(4294967295u), "4294967295");
}

// Items arrive as 5 and then 2, but the model lists them by ascending index. Getters take the
// position in that list, so I(0) is item 2 and I(1) is item 5.
TEST_F(HUDItems, SetupAndUpdatesReachTheModelInIndexOrder) {
    EXPECT_TRUE(items.Setup(MakeSetup(1, 5, 3, "Thugs")));
    EXPECT_TRUE(items.Setup(MakeSetup(1, 2, 2, "Time Left")));
    EXPECT_TRUE(items.Setup(MakeSetup(0, 0, 0, "Name")));
    EXPECT_TRUE(items.IsDirty());
    EXPECT_TRUE(Update(ValueUpdate(1, 5, 17), 1234));
    EXPECT_TRUE(Update(ValueUpdate(1, 2, 90000), 1240));
    EXPECT_TRUE(Update(TextUpdate(0, 0, "Ada")));
    Sync();
    EXPECT_FALSE(items.IsDirty());

    ASSERT_EQ(display.GetDataDisplayCount(P(1)), 2);
    EXPECT_EQ(display.GetDataDisplayItemTitle(P(1), I(0)), "Time Left");
    EXPECT_EQ(display.GetDataDisplayItemType(P(1), I(0)), 2);
    EXPECT_EQ(display.GetDataDisplayItemAsTime(P(1), I(0)), 90000u);
    EXPECT_EQ(display.GetDataDisplayItemLastUpdateTime(P(1), I(0)), 1240u);
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(1), I(1)), 17u);
    EXPECT_EQ(display.GetDataDisplayItemAsString(P(0), I(0)), "Ada");
    // Player 3 was never set up; the count is simply 0, and the log check below shows that this is
    // no error.
    EXPECT_EQ(display.GetDataDisplayCount(P(3)), 0);
    EXPECT_EQ(log.Count("ERROR"), 0);
}

TEST_F(HUDItems, RedefinitionKeepsPlaceAndTimeButResetsValue) {
    items.Setup(MakeSetup(0, 0, 3, "A"));
    items.Setup(MakeSetup(0, 1, 3, "B"));
    Update(ValueUpdate(0, 0, 99), 777);
    // The second setup for index 0 changes the type from integer to string, so the 99 must not
    // survive under the new type.
    items.Setup(MakeSetup(0, 0, 0, "A2"));
    Sync();
    EXPECT_EQ(display.GetDataDisplayItemTitle(P(0), I(0)), "A2");
    EXPECT_EQ(display.GetDataDisplayItemType(P(0), I(0)), 0);
    EXPECT_EQ(display.GetDataDisplayItemAsString(P(0), I(0)), "");
    EXPECT_EQ(display.GetDataDisplayItemLastUpdateTime(P(0), I(0)), 777u);
    // The value is read from the store because the model refuses an integer read of a string item.
    EXPECT_EQ(items.Items().at(0).at(0).value, 0u);
}

TEST_F(HUDItems, RemovalClosesTheGapAfterTheNextSync) {
    for (uint8_t i = 0; i < 3; ++i)
        items.Setup(MakeSetup(0, i, 3, std::string(1, char('A' + i))));
    EXPECT_TRUE(Update(Removal(0, 1)));
    Sync();
    ASSERT_EQ(display.GetDataDisplayCount(P(0)), 2);
    // Position 1 now holds the item with index 2, as index 1 is gone.
    EXPECT_EQ(display.GetDataDisplayItemTitle(P(0), I(1)), "C");
    // The player stays known when its last item goes.
    Update(Removal(0, 0));
    // Updates address items by their setup index, not by position, so C is still 2 after the
    // earlier removals.
    Update(Removal(0, 2));
    Sync();
    EXPECT_EQ(display.GetDataDisplayCount(P(0)), 0);
    // Index 7 was never set up. The error names the item and not the player, which shows that
    // player 0 is still known with no items left.
    EXPECT_TRUE(Update(Bytes{0, 7, 1}) == false);
    EXPECT_EQ(log.Count("Unknown item index 7 for player 0", "ERROR"), 1);
}

TEST_F(HUDItems, BadUpdatesAreRefusedAndChangeNothing) {
    items.Setup(MakeSetup(0, 0, 0, "Text"));
    items.Setup(MakeSetup(0, 1, 3, "Count"));
    Update(TextUpdate(0, 0, "keep"));
    Update(ValueUpdate(0, 1, 5));
    // Clearing the flag here lets the check after the loop prove that no refused payload set it
    // again.
    items.ClearDirty();

    struct Case {
        const char* what;
        Bytes payload;
        const char* line;
    } cases[] = {
        {"unknown player", ValueUpdate(2, 0, 1), "Unknown player 2"},
        {"unknown index", ValueUpdate(0, 9, 1), "Unknown item index 9 for player 0"},
        {"header cut", Bytes{0, 1}, "too short"},
        {"value cut", Bytes{0, 1, 0, 1, 2}, "does not fit"},
        // Text length 200 with only 4 bytes behind it.
        {"text runs past the payload", Bytes{0, 0, 0, 200, 0, 0, 0, 'a', 'b', 'c', 'd'}, "does not fit"},
    };
    for (const Case& c : cases) {
        // Two rows expect the same "does not fit" line, so the log is emptied to count each row on
        // its own.
        log.Clear();
        EXPECT_FALSE(Update(c.payload)) << c.what;
        EXPECT_EQ(log.Count(c.line, "ERROR"), 1) << c.what;
    }
    EXPECT_FALSE(items.IsDirty());
    EXPECT_EQ(items.Items().at(0).at(0).text, "keep");
    EXPECT_EQ(items.Items().at(0).at(1).value, 5u);

    // A zero-length text is a real update to an empty text.
    EXPECT_TRUE(Update(TextUpdate(0, 0, "")));
    EXPECT_EQ(items.Items().at(0).at(0).text, "");
}

TEST_F(HUDItems, LongTitlesAreTakenWholeUpTo255) {
    std::string t200(200, 'x');
    tQVPacketDataDisplaySetup parsed;
    Bytes wire;
    QVWriteDataDisplaySetup(MakeSetup(0, 0, 3, t200), wire);
    // The length check comes through the wire form, so both the writer and the parser must keep
    // all 200 characters.
    ASSERT_TRUE(QVParseDataDisplaySetup(wire.data(), wire.size(), parsed));
    items.Setup(parsed);
    Sync();
    EXPECT_EQ(display.GetDataDisplayItemTitle(P(0), I(0)).size(), 200u);

    // The title length travels in one byte, so 300 characters are cut to 255. The layout is
    // player, item, type, length, title and a closing zero: 4 + 255 + 1 = 260 bytes. The caller
    // owns the buffer and releases it with free().
    unsigned char* buf = malloctQVPacketDataDisplaySetup(1, 2, 3, std::string(300, 'y'));
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 255);
    EXPECT_EQ(buf[4 + 255], 0) << "the buffer ends with a zero byte";
    std::free(buf);
    EXPECT_EQ(log.Count("is too long for HUD packet (255 characters)", "ERROR"), 1);
    EXPECT_EQ(tQVPacketDataDisplaySetupSize(std::string(300, 'y')), 260u);
}

// A refused read returns a value that fits the getter: -1 for a type, an empty string for texts,
// kInvalid for numbers and 0 for a count.
TEST_F(HUDItems, GettersRefuseBadPlayersIndexesAndTypes) {
    items.Setup(MakeSetup(0, 0, 0, "T"));
    items.Setup(MakeSetup(0, 1, 1, "Up"));
    items.Setup(MakeSetup(0, 2, 3, "N"));
    Sync();
    EXPECT_EQ(display.GetDataDisplayItemType(P(4), I(0)), -1);
    EXPECT_EQ(log.Count("ValidateDataDisplayPlayerAndIndex(): Unknown player 4", "ERROR"), 1);
    EXPECT_EQ(display.GetDataDisplayItemTitle(P(0), I(-1)), "");
    // Three items occupy positions 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(0), I(3)), CQVDataDisplay::kInvalid);
    EXPECT_EQ(log.Count("Unknown item index 3 for player 0", "ERROR"), 1);
    EXPECT_EQ(log.Count("Unknown item index -1 for player 0", "ERROR"), 1);

    EXPECT_EQ(display.GetDataDisplayItemAsTime(P(0), I(2)), CQVDataDisplay::kInvalid);
    EXPECT_EQ(log.Count("Item is not a time type", "ERROR"), 1);
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(0), I(1)), CQVDataDisplay::kInvalid);
    EXPECT_EQ(log.Count("Item is not an integer or image type", "ERROR"), 1);
    EXPECT_EQ(display.GetDataDisplayItemAsString(P(0), I(2)), "");
    EXPECT_EQ(log.Count("Item is not a string type", "ERROR"), 1);
    EXPECT_EQ(display.GetDataDisplayCount(P(9)), 0);
    EXPECT_EQ(log.Count("Unknown player 9"), 0) << "a count of an unknown player logs nothing";
}

// While frozen, the getters keep answering from the values at the freeze, although Sync() still
// delivers new ones. Score stays 10 through 11 and 12, and Unfreeze() jumps straight to 12.
TEST_F(HUDItems, FreezeHoldsValuesAndUnfreezeAppliesTheLatestAndRestartsTimers) {
    items.Setup(MakeSetup(0, 0, 3, "Score"));
    items.Setup(MakeSetup(0, 1, 2, "Left"));
    Update(ValueUpdate(0, 0, 10), 1);
    Update(ValueUpdate(0, 1, 30000), 1);
    Sync();
    display.Freeze();
    EXPECT_TRUE(display.IsFrozen());
    log.Clear();
    // Frozen: an integer item reads as a time, without an error line.
    EXPECT_EQ(display.GetDataDisplayItemAsTime(P(0), I(0)), 10u);
    EXPECT_EQ(log.Count("ERROR"), 0);

    Update(ValueUpdate(0, 0, 11), 2);
    Sync();
    Update(ValueUpdate(0, 0, 12), 3);
    Update(ValueUpdate(0, 1, 20000), 3);
    Sync();
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(0), I(0)), 10u);

    // Taken before the unfreeze, this is the lower bound for a restarted timer, whose update time
    // would otherwise still be 3.
    uint32_t before = OSA_ReadMillisecondTimer();
    display.Unfreeze();
    EXPECT_FALSE(display.IsFrozen());
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(0), I(0)), 12u);
    EXPECT_EQ(display.GetDataDisplayItemAsTime(P(0), I(1)), 20000u);
    EXPECT_GE(display.GetDataDisplayItemLastUpdateTime(P(0), I(1)), before) << "timer restarted";
    EXPECT_EQ(display.GetDataDisplayItemLastUpdateTime(P(0), I(0)), 3u) << "integers keep their time";
    display.Unfreeze(); // a second unfreeze changes nothing
    EXPECT_EQ(display.GetDataDisplayItemAsUInt(P(0), I(0)), 12u);
}

TEST_F(HUDItems, ServerTextIsEscapedAndCappedInLogLines) {
    int32_t saved = LOG_DATA_DISPLAY;
    // The listing of copied items is logged at the level held in this global, so it is raised for
    // the test and put back afterwards for the tests that follow.
    LOG_DATA_DISPLAY = ERROR;
    // Unescaped, the newline would let the rest of the title pass for a log line of its own.
    items.Setup(MakeSetup(0, 0, 0, "Fake\n00:00 : 1 : x : ERROR : QVLog : forged"));
    items.Setup(MakeSetup(0, 1, 3, std::string(1000, 'z')));
    items.Setup(MakeSetup(0, 2, 9, "Odd"));
    Update(TextUpdate(0, 0, "a\x1b[2Jb"));
    Sync();
    LOG_DATA_DISPLAY = saved;

    EXPECT_EQ(log.Count("UpdateDataDisplayItems: Player 0"), 1);
    // The newline becomes the four characters \x0a, and the title's own 00:00 follows directly
    // after them.
    EXPECT_EQ(log.Count("UpdateDataDisplayItems:   Fake\\x0a00:00 : 1 : x : ERROR : QVLog : forged (string) = "
                        "\"a\\x1b[2Jb\""),
              1);
    // The 1000-character title is cut to 256 characters and marked with dots; the next check rules
    // out a longer run.
    EXPECT_EQ(log.Count(std::string(256, 'z') + "... (int) = 0"), 1);
    EXPECT_EQ(log.Count(std::string(257, 'z')), 0);
    EXPECT_EQ(log.Count("UpdateDataDisplayItems:   Odd (UNKNOWN TYPE)"), 1);
    for (const std::string& l : log.Lines())
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;

    // A backslash is doubled, so a literal one in the text cannot be mistaken for the start of an
    // escape.
    EXPECT_EQ(QVServerTextForLog("a\\b\x7f"), "a\\\\b\\x7f");
    EXPECT_EQ(QVServerTextForLog("abcdef", 3), "abc...");
}

TEST_F(HUDItems, TimersRestartWhileTheEngineThreadUpdates) {
    items.Setup(MakeSetup(0, 0, 1, "Up"));
    items.Setup(MakeSetup(0, 1, 2, "Down"));
    Sync();
    // The overlays' thread restarts timers while the engine thread copies new
    // items in: the model's lock keeps the two apart (checked under TSan).
    std::thread engine([&] {
        // Only this thread touches items while the loops run; display is the one object both
        // threads share.
        for (uint32_t v = 0; v < 300; ++v) {
            Update(ValueUpdate(0, 0, v), v);
            display.UpdateDataDisplayItems(items.BuildDisplayItems());
        }
    });
    for (int i = 0; i < 300; ++i) {
        display.BeginTimers();
        (void)display.GetDataDisplayItemAsTime(P(0), I(0));
    }
    engine.join();
    // After the join the last value written, 299, must remain, because restarting a timer changes
    // its start time and not its value.
    EXPECT_EQ(display.GetDataDisplayItemAsTime(P(0), I(0)), 299u);
}
