// Input packet payloads per peer version, byte for byte, and the bounds of
// the redundant input history.
#include "engine/QVInputPackets.h"

#include <gtest/gtest.h>

#include <thread>

using Bytes = std::vector<uint8_t>;

// Versions compare as a whole, major first: 3.0.0 takes everything although its minor and patch
// are 0, and 1.9.9 takes nothing. The thresholds are 2.1.1, 2.1.2, 2.2.0 and 2.2.1.
TEST(InputPackets, PeerVersionRules) {
    struct Case {
        tQVPeerVersion v;
        bool history, index, slot, maxPlayers;
    } cases[] = {
        {{2, 1, 0}, false, false, false, false}, {{2, 1, 1}, true, false, false, false},
        {{2, 1, 2}, true, true, false, false},   {{2, 2, 0}, true, true, true, false},
        {{2, 2, 1}, true, true, true, true},     {{2, 3, 0}, true, true, true, true},
        {{1, 9, 9}, false, false, false, false}, {{3, 0, 0}, true, true, true, true},
    };
    for (const Case& c : cases) {
        std::string v = std::to_string(c.v.major) + "." + std::to_string(c.v.minor) + "." + std::to_string(c.v.patch);
        EXPECT_EQ(QVPeerTakesInputHistory(c.v), c.history) << v;
        EXPECT_EQ(QVPeerTakesInputIndex(c.v), c.index) << v;
        EXPECT_EQ(QVPeerTakesPlayerSlot(c.v), c.slot) << v;
        EXPECT_EQ(QVPeerNamesMaxPlayers(c.v), c.maxPlayers) << v;
    }
}

TEST(InputPackets, PayloadsAreByteExact) {
    // The low four bits of the contents word hold one bit per player: player 3 with joystick 1 is
    // 0x08 | 0x20 = 0x28. A key item's value has 0x8000 added while the key is down, so 42 goes
    // out as 2A 80.
    struct Case {
        const char* what;
        Bytes payload;
        Bytes expected;
    } cases[] = {
        {"joystick 0 of player 1", QVBuildJoystickInput(1, 0, 0x0001), {0x12, 0x00, 0x01, 0x00}},
        {"joystick 1 of player 3", QVBuildJoystickInput(3, 1, 0x6003), {0x28, 0x00, 0x03, 0x60}},
        {"analogue buttons", QVBuildAnalogueButtonInput(2, 0x0105), {0x84, 0x00, 0x05, 0x01}},
        {"analogue axes 0 and 2", QVBuildAnalogueInput(0x0501, 0, {-2, 300}), {0x01, 0x05, 0xFE, 0xFF, 0x2C, 0x01}},
        {"buttons and axis 5", QVBuildAnalogueInput(0x2082, 9, {-32768}), {0x82, 0x20, 0x09, 0x00, 0x00, 0x80}},
        {"key down, old peer", QVBuildKeyboardInput(0, 42, true, false, 0), {0x01, 0x40, 0, 1, 42, 0x80}},
        {"key up, 2.1.2 peer",
         QVBuildKeyboardInput(1, 107, false, true, 0x1234),
         {0x02, 0x40, 2, 0, 1, 107, 0x00, 1, 2, 0x34, 0x12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.payload, c.expected) << c.what;

    Bytes p = QVBuildJoystickInput(0, 0, 0x2000);
    ASSERT_TRUE(QVAppendInputIndex(p, 0xBEEF));
    // Appending sets 0x4000 in the contents word and adds a count byte and one 4-byte item, so 4
    // bytes become 9.
    EXPECT_EQ(p, (Bytes{0x11, 0x40, 0x00, 0x20, 1, 1, 2, 0xEF, 0xBE}));
    EXPECT_FALSE(QVAppendInputIndex(p, 1)) << "extra section already set";
    // One byte cannot hold the contents word, so the payload is refused and left unchanged.
    Bytes tiny{0x01};
    EXPECT_FALSE(QVAppendInputIndex(tiny, 1));
    EXPECT_EQ(tiny, Bytes{0x01});
}

TEST(InputHistory, KeepsTheNewestEntriesWithin1294Bytes) {
    CQVInputHistory history;
    Bytes last;
    for (int i = 0; i < 300; ++i) {
        Bytes payload = QVBuildJoystickInput(0, 0, static_cast<uint16_t>(i));
        QVAppendInputIndex(payload, static_cast<uint16_t>(i)); // 9 bytes
        // The caller holds the lock around AddLocked. One hold may span many adds, as the loop in
        // the next test does.
        history.Lock();
        last = history.AddLocked(payload.data(), payload.size());
        history.Unlock();
    }
    // Each entry costs 4 bytes of header plus 9 of payload. 99 entries make 1287 bytes and a
    // hundredth would make 1300, over 1294, so the oldest are dropped and 201 to 299 remain.
    EXPECT_EQ(history.EntryCount(), 99u);
    EXPECT_EQ(history.TotalSize(), 1287u);
    EXPECT_EQ(last.size(), 1287u);
    std::vector<tQVInputHistoryEntry> entries;
    ASSERT_TRUE(QVParseInputHistory(last.data(), last.size(), entries));
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries.front().sequence, 201);
    EXPECT_EQ(entries.back().sequence, 299);
    EXPECT_EQ(entries.back().payload[2], 299 & 0xFF);
    EXPECT_EQ(history.NextSequence(), 300);
}

TEST(InputHistory, SequenceWrapsAndOneHugeEntryLeavesItEmpty) {
    CQVInputHistory history;
    Bytes small{0x11, 0x00, 0x01, 0x00};
    history.Lock();
    for (int i = 0; i < 65537; ++i)
        history.AddLocked(small.data(), small.size());
    history.Unlock();
    // Sequences use 0 again after 65535, unlike frame numbers: 65537 adds end on sequence 0, and 1
    // comes next.
    EXPECT_EQ(history.NextSequence(), 1);
    Bytes huge(1400, 0);
    history.Lock();
    Bytes out = history.AddLocked(huge.data(), huge.size());
    history.Unlock();
    // An entry over the limit pushes out the older ones and then itself, so callers must expect an
    // empty result.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(history.TotalSize(), 0u);
}
