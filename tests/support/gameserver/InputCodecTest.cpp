// The test server's input codec against the engine's own builders: what the
// client sends decodes to the same fields, the setup the server writes
// parses on the client, and short, long or unknown payloads are refused.
#include "support/gameserver/InputCodec.h"

#include "engine/QVInputPackets.h"
#include "engine/QVPackets.h"

#include <gtest/gtest.h>

using gameserver::Bytes;
using gameserver::DecodeInputHistory;
using gameserver::DecodeInputPacket;
using gameserver::InputPacket;

// Each payload comes from an engine builder and goes straight to the server's decoder, so a layout
// fault on either side fails here. The optionals are asserted before they are dereferenced, and
// absent fields are checked too: a packet for joystick 1 must leave joystick 0 unset rather than
// zero.
TEST(InputCodec, DecodesWhatTheEngineBuilds) {
    Bytes joy = QVBuildJoystickInput(2, 1, 0x0123);
    std::optional<InputPacket> p = DecodeInputPacket(joy, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->player, 2);
    EXPECT_FALSE(p->joystick[0]);
    ASSERT_TRUE(p->joystick[1]);
    EXPECT_EQ(*p->joystick[1], 0x0123);
    EXPECT_FALSE(p->inputIndex);

    // 2.1.2+: the index section after the payload.
    ASSERT_TRUE(QVAppendInputIndex(joy, 0xBEEF));
    EXPECT_FALSE(DecodeInputPacket(joy, false)) << "an index needs the counted form";
    p = DecodeInputPacket(joy, true);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->inputIndex);
    EXPECT_EQ(*p->inputIndex, 0xBEEF);

    // 0x0001 is player 0's bit, 0x0400 is 0x100 << 2 and 0x0800 is 0x100 << 3, so the two values
    // belong to axes 2 and 3 in that order. The extremes of int16_t show that the sign survives.
    Bytes analogue = QVBuildAnalogueInput(0x0001 | 0x0400 | 0x0800, 0, {-32768, 32767});
    p = DecodeInputPacket(analogue, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->player, 0);
    EXPECT_FALSE(p->axis[0]);
    ASSERT_TRUE(p->axis[2] && p->axis[3]);
    EXPECT_EQ(*p->axis[2], -32768);
    EXPECT_EQ(*p->axis[3], 32767);

    struct KeyCase {
        bool withIndex;
        bool down;
    } keyCases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    // withIndex also selects the decoder's counted form, so both layouts of the extra section are
    // read, each with the key pressed and released.
    for (const KeyCase& c : keyCases) {
        Bytes key = QVBuildKeyboardInput(3, 95, c.down, c.withIndex, 7);
        p = DecodeInputPacket(key, c.withIndex);
        ASSERT_TRUE(p) << c.withIndex;
        EXPECT_EQ(p->player, 3);
        ASSERT_EQ(p->keys.size(), 1u);
        EXPECT_EQ(p->keys[0].code, 95);
        EXPECT_EQ(p->keys[0].down, c.down);
        EXPECT_EQ(p->inputIndex.has_value(), c.withIndex);
    }
}

TEST(InputCodec, RefusesMalformedPayloads) {
    const Bytes good = QVBuildJoystickInput(0, 0, 0x10);
    // The contents word comes first, low byte first. 0x0013 therefore names players 0 and 1 at
    // once, and 0x0051 sets 0x40, which has no meaning. 0x4001 is player 0 with an extra section,
    // whose next byte is the item count: 1 in the unknown item case, 0 in the last.
    struct Case {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"empty", {}},
        {"contents only", {0x11}},
        {"joystick word cut", {0x11, 0x00, 0x10}},
        {"trailing byte",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"no player bit", {0x10, 0x00, 0x10, 0x00}},
        {"two player bits", {0x13, 0x00, 0x10, 0x00}},
        {"unknown contents bit", {0x51, 0x00, 0x10, 0x00}},
        {"unknown extra item", {0x01, 0x40, 0x01, 0x07, 0x01, 0x00, 0x00}},
        {"zero items", {0x01, 0x40, 0x00}},
    };
    // The counted form is asked for throughout, because the last two cases begin their extra
    // section with a count.
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeInputPacket(c.payload, true)) << c.what;
}

TEST(InputCodec, HistoriesAsTheEngineSendsThem) {
    CQVInputHistory history;
    std::vector<uint8_t> sent;
    for (int i = 0; i < 3; ++i) {
        Bytes p = QVBuildJoystickInput(0, 0, static_cast<uint16_t>(i));
        history.Lock();
        // Each call replaces the bytes of the one before, so only the third history is decoded
        // below. It must carry all three entries by itself.
        sent = history.AddLocked(p.data(), p.size());
        history.Unlock();
    }
    std::optional<std::vector<gameserver::HistoryEntry>> entries = DecodeInputHistory(sent);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*entries)[i].sequence, i);
        EXPECT_EQ((*entries)[i].payload, QVBuildJoystickInput(0, 0, i));
    }
    // The last entry still announces its full length but is now one byte short. The decoder has to
    // refuse the whole history, not return the two entries that are intact.
    sent.pop_back();
    EXPECT_FALSE(DecodeInputHistory(sent)) << "an entry longer than the bytes left";
    EXPECT_FALSE(DecodeInputHistory({})) << "no entries";
}

TEST(InputCodec, SetupParsesOnTheClient) {
    gameserver::InputSetup s;
    // The fields get values that differ from each other and from the defaults, so swapped or
    // skipped fields show. 0x1234 has two different bytes, which exposes a wrong byte order, and
    // -3 a lost sign.
    s.controlsMask = 0x1234;
    s.controlStyle = 11;
    s.relativeSpeed[0] = -3;
    s.relativeSpeed[2] = 120;
    s.flags = 1;
    s.maxPlayers = 4;
    s.cursorType = 2;
    const Bytes b = gameserver::EncodeInputSetup(s);
    ASSERT_EQ(b.size(), tQVPacketInputSetup::kSize);
    tQVPacketInputSetup out;
    ASSERT_TRUE(QVParseInputSetup(b.data(), b.size(), out));
    EXPECT_EQ(out.controlsMask, 0x1234);
    EXPECT_EQ(out.controlStyle, 11);
    EXPECT_EQ(out.analogueRelativeSpeed[0], -3);
    EXPECT_EQ(out.analogueRelativeSpeed[2], 120);
    EXPECT_EQ(out.flags, 1);
    EXPECT_EQ(out.maxPlayers, 4);
    EXPECT_EQ(out.cursorType, 2);
}
