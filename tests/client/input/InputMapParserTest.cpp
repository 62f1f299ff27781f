// The input-map language through ParseInputSpecs: the texts a service
// writes, each under the error policy it is meant for, the mapping tables
// and settings they produce, and the errors (text and 1-based position) of
// the faulty ones.
#include "client/input/InputItem.h"
#include "client/input/InputMapParser.h"
#include "client/input/KeyNames.h"
#include "engine/QVKeyCode.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

using namespace inputitem;

namespace {

// Feeds input-map texts to ParseInputSpecs and checks the resulting mapping tables, settings,
// error strings and log lines. Parse runs one text on a fresh InputMap; EXPECT_ENTRY then compares
// the list of a single source, while IdentityTable serves where the whole table must be unchanged.
// Error tests build the expected message from its text and a position that PositionOf finds in the
// input, so the numbers need not be counted by hand. A few tests call ParseInputSpecs directly on
// one InputMap several times, to see what a later parse keeps, resets or clears.
constexpr bool kStrict = false;
constexpr bool kRecover = true;

// The map is kept even when ok is false: after a strict failure the tests still look up entries to
// see which mappings were left in place.
struct Parsed {
    bool ok = false;
    std::wstring error;
    InputMap map;
};

// The player argument counts from 0 while prefixes in the text count from 1, so "p2:" is meant for
// player 1 here.
Parsed Parse(const std::wstring& text, bool recover = kStrict, int player = 0) {
    Parsed p;
    p.ok = ParseInputSpecs(text, p.map, p.error, recover, player);
    return p;
}

// Makes wide text printable in a failure message: whatever lies outside printable ASCII becomes
// "?". It is used for messages only, so the loss never affects a comparison.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return s;
}

std::string Describe(const std::vector<uint32_t>& list) {
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < list.size(); ++i)
        out << (i ? ", " : "") << "0x" << std::hex << list[i];
    out << "]";
    return out.str();
}

using List = std::vector<uint32_t>;

// The entry of `source`, or a marker list when the table has none.
List Entry(const InputMappingTable& table, uint32_t source) {
    // An empty list is a real result, that of a source disabled with "k.Q -> ;", so an absent
    // source needs a value of its own to be told apart from it.
    auto it = table.find(source);
    return it == table.end() ? List{0xDEADBEEF} : it->second;
}

// With no items after the source the macro expects an empty list. The do/while wrapper makes it a
// single statement, which the unbraced if/else in the player prefix test depends on.
#define EXPECT_ENTRY(table, source, ...)                                                                               \
    do {                                                                                                               \
        const List expected_ = List{__VA_ARGS__};                                                                      \
        const List actual_ = Entry(table, source);                                                                     \
        EXPECT_EQ(actual_, expected_) << "source 0x" << std::hex << (source) << ": actual " << Describe(actual_)       \
                                      << ", expected " << Describe(expected_);                                         \
    } while (0)

// The identity table built independently of the parser: every key, the
// three joysticks' directions and buttons 0-7, the six axes at scale 1.0,
// start and coin, each mapped to itself.
InputMappingTable IdentityTable() {
    // The parts add up to 152 entries: 108 key codes (0 to 107), 3 joysticks with 12 signals each,
    // 6 axes, start and coin.
    InputMappingTable t;
    for (int32_t code = 0; code <= 107; ++code)
        t[Key(code)] = {Key(code)};
    for (int j = 0; j < 3; ++j) {
        for (uint32_t signal : {0x100u, 0x200u, 0x300u, 0x400u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u})
            t[Joystick(j, signal)] = {Joystick(j, signal)};
    }
    // The scale is fixed point with 4096 for 1.0, and it is part of the item, so looking up an
    // axis as a source needs the scale as well.
    for (uint32_t axis = 0; axis < 6; ++axis)
        t[Analogue(axis, 4096)] = {Analogue(axis, 4096)};
    t[ITEM_START] = {ITEM_START};
    t[ITEM_COIN] = {ITEM_COIN};
    return t;
}

// The 1-based position at which `marker` begins in `text`, plus `offset`.
size_t PositionOf(const std::wstring& text, const std::wstring& marker, size_t offset = 0) {
    // find counts from 0 and the parser from 1, hence the added 1. Only the first occurrence
    // counts, so a marker has to be long enough not to match earlier in the text: "x ->" rather
    // than "->".
    size_t at = text.find(marker);
    EXPECT_NE(at, std::wstring::npos) << Narrow(marker);
    return at + 1 + offset;
}

// The table can equal the identity exactly only because no map block is applied: even an empty one
// would bring in the automatic mappings for the cursor keys and Z. A comment left open runs to the
// end of the text and is no error, and the wide spaces U+3000 and U+2003 count as blanks.
TEST(InputMapParser, TextWithoutBlocksLeavesEveryPlayerWithTheIdentityMappings) {
    const std::wstring texts[] = {
        L"", L"   \n\t\r ", L"/* nothing here */", L"  /* one */ /* two */  ", L"/* left open", L"\u3000\u2003/**/"};
    const InputMappingTable identity = IdentityTable();
    for (const std::wstring& text : texts) {
        for (bool recover : {kStrict, kRecover}) {
            for (int player = 0; player < 4; ++player) {
                Parsed p = Parse(text, recover, player);
                EXPECT_TRUE(p.ok) << "'" << Narrow(text) << "' player " << player;
                EXPECT_TRUE(p.error.empty()) << Narrow(p.error);
                EXPECT_EQ(p.map.gameMappings.size(), identity.size());
                EXPECT_TRUE(p.map.gameMappings == identity) << "'" << Narrow(text) << "'";
                EXPECT_TRUE(p.map.vkeyMappings.empty());
            }
        }
    }
}

TEST(InputMapParser, KeyMappedToAButtonAndItselfInEitherCase) {
    Parsed p = Parse(L"map { k.A -> j1.b1 + k.A; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    // The list keeps the order in which the targets are written, so the button comes before the
    // key.
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), Joystick(0, JOY_BUTTON_A), Key(QVK_A));

    Parsed lower = Parse(L"map { k.A -> j1.b1; }");
    // No blanks at all, mixed case, and the button given by letter instead of number; the table
    // must equal the one from the plain spelling.
    Parsed shouted = Parse(L"MAP{K.a->J1.B.A;}");
    ASSERT_TRUE(shouted.ok) << Narrow(shouted.error);
    EXPECT_TRUE(lower.map.gameMappings == shouted.map.gameMappings);
    EXPECT_ENTRY(shouted.map.gameMappings, Key(QVK_A), Joystick(0, JOY_BUTTON_A));
}

TEST(InputMapParser, MappingItemsOfEveryKind) {
    // Numbers in the text count from 1 and joystick, axis and button items from 0, so j1.b26 is
    // joystick 0, button 25; visual items keep their numbers. Axis scales are multiplied by 4096:
    // 0.5 gives 2048 and -1.5 gives -6144. The extremes are -8, which gives -32768, and 7.999756,
    // which gives 32767, the two ends of a signed 16-bit value.
    struct Case {
        const wchar_t* destination;
        uint32_t item;
    } cases[] = {
        {L"none", ITEM_NONE},
        {L"start", ITEM_START},
        {L"coin", ITEM_COIN},
        {L"k.SPACE", Key(QVK_SPACE)},
        {L"k.numpad5", Key(QVK_NUMPAD5)},
        {L"a.1", Analogue(0, 4096)},
        {L"a.6", Analogue(5, 4096)},
        {L"a.left.x", Analogue(0, 4096)},
        {L"a.left.y", Analogue(1, 4096)},
        {L"a.right.x", Analogue(2, 4096)},
        {L"a.right.y", Analogue(3, 4096)},
        {L"a.trig.l", Analogue(4, 4096)},
        {L"a.trig.r * 0.5", Analogue(5, 2048)},
        {L"a.2 * -1.5", Analogue(1, -6144)},
        {L"a.1*-8", Analogue(0, -32768)},
        {L"a.1*7.999756", Analogue(0, 32767)},
        {L"j1.up", Joystick(0, JOY_UP)},
        {L"j2.down", Joystick(1, JOY_DOWN)},
        {L"j3.left", Joystick(2, JOY_LEFT)},
        {L"j1.right", Joystick(0, JOY_RIGHT)},
        {L"j1.b26", Joystick(0, 25)},
        {L"j1.b.b", Joystick(0, JOY_BUTTON_B)},
        {L"j1.b.x", Joystick(0, JOY_BUTTON_X)},
        {L"j1.b.y", Joystick(0, JOY_BUTTON_Y)},
        {L"j1.trigger.left", Joystick(0, JOY_TRIGGER_LEFT)},
        {L"j1.trig.r", Joystick(0, JOY_TRIGGER_RIGHT)},
        {L"j1.shoulder.l", Joystick(0, JOY_SHOULDER_LEFT)},
        {L"j1.shoulder.right", Joystick(0, JOY_SHOULDER_RIGHT)},
        {L"j1.lstick.left", Joystick(0, 0x12)},
        {L"j1.lstick.r", Joystick(0, 0x13)},
        {L"j1.lstick.u", Joystick(0, 0x14)},
        {L"j1.lstick.down", Joystick(0, 0x15)},
        {L"j1.lstick.press", Joystick(0, JOY_LSTICK_PRESS)},
        {L"j2.rstick.l", Joystick(1, 0x16)},
        {L"j2.rstick.d", Joystick(1, 0x19)},
        {L"j2.rstick.press", Joystick(1, JOY_RSTICK_PRESS)},
        {L"v1.1", Visual(1, 1)},
        {L"v256.256", Visual(256, 256)},
        {L"v 3 . 7", Visual(3, 7)},
        {L"k /* a comment */ . /* another */ TAB", Key(QVK_TAB)},
    };
    for (const Case& c : cases) {
        const std::wstring text = std::wstring(L"map { k.Q -> ") + c.destination + L"; }";
        Parsed p = Parse(text);
        ASSERT_TRUE(p.ok) << Narrow(text) << ": " << Narrow(p.error);
        EXPECT_ENTRY(p.map.gameMappings, Key(QVK_Q), c.item);
    }
}

// A source is stored under the same item value that a destination would have, so j2.b3 is found
// under Joystick(1, 2) and a.trig.l under axis 4 at scale 4096.
TEST(InputMapParser, SourcesMayBeAnyItemInTheMapBlock) {
    Parsed p = Parse(L"map { j2.b3 -> k.A; a.trig.l -> j1.b1; v2.5 -> k.B; start -> coin; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    EXPECT_ENTRY(p.map.gameMappings, Joystick(1, 2), Key(QVK_A));
    EXPECT_ENTRY(p.map.gameMappings, Analogue(4, 4096), Joystick(0, 0));
    EXPECT_ENTRY(p.map.gameMappings, Visual(2, 5), Key(QVK_B));
    EXPECT_ENTRY(p.map.gameMappings, ITEM_START, ITEM_COIN);
}

TEST(InputMapParser, EmptyDestinationDisablesTheSourceWithoutAnError) {
    Parsed p = Parse(L"map { k.Q -> ; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    // The entry exists with an empty list. That differs from "k.Q -> none", which leaves a list
    // holding ITEM_NONE.
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_Q));
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_W), Key(QVK_W));
}

TEST(InputMapParser, DefaultStandsForTheSourceAndAllRefillsTheTable) {
    Parsed self = Parse(L"map { k.A -> default + k.B; k.C -> all; }");
    ASSERT_TRUE(self.ok) << Narrow(self.error);
    // As a destination, "default" and "all" both stand for the source of the directive, so k.C ->
    // all gives C itself and not every item.
    EXPECT_ENTRY(self.map.gameMappings, Key(QVK_A), Key(QVK_A), Key(QVK_B));
    EXPECT_ENTRY(self.map.gameMappings, Key(QVK_C), Key(QVK_C));

    // all -> none disables every default source; the automatic mappings of
    // the block (automapfire 1, autocursorjoy) still apply afterwards.
    Parsed none = Parse(L"map { all -> none; }");
    ASSERT_TRUE(none.ok) << Narrow(none.error);
    // "all -> none" rewrites the entries but removes none of them, so the size stays that of the
    // identity table.
    EXPECT_EQ(none.map.gameMappings.size(), IdentityTable().size());
    EXPECT_ENTRY(none.map.gameMappings, Key(QVK_Q), ITEM_NONE);
    EXPECT_ENTRY(none.map.gameMappings, Joystick(2, 7), ITEM_NONE);
    EXPECT_ENTRY(none.map.gameMappings, Key(QVK_Z), Joystick(0, 0));
    // Up shows that autocursorjoy copies a list and not a fixed direction: it takes over the list
    // of joystick 1 up, which has just been set to none. Z differs because automapfire assigns the
    // button itself.
    EXPECT_ENTRY(none.map.gameMappings, Key(QVK_UP), ITEM_NONE);

    // Both automatic mappings are turned off, otherwise Z and the cursor keys would differ from
    // the identity table. The settings may stand after the directives, since the automatic
    // mappings run once the block has been read.
    Parsed back = Parse(L"map { all -> none; all -> default; automapfire = 0; autocursorjoy = false; }");
    ASSERT_TRUE(back.ok) << Narrow(back.error);
    EXPECT_TRUE(back.map.gameMappings == IdentityTable());

    Parsed both = Parse(L"map { all -> k.SPACE + default; automapfire = 0; autocursorjoy = false; }");
    ASSERT_TRUE(both.ok) << Narrow(both.error);
    // "default" is resolved for each source separately: Q gets SPACE and Q, coin gets SPACE and
    // coin.
    EXPECT_ENTRY(both.map.gameMappings, Key(QVK_Q), Key(QVK_SPACE), Key(QVK_Q));
    EXPECT_ENTRY(both.map.gameMappings, ITEM_COIN, Key(QVK_SPACE), ITEM_COIN);

    Parsed empty = Parse(L"map { all -> ; automapfire = 0; autocursorjoy = false; }");
    ASSERT_TRUE(empty.ok) << Narrow(empty.error);
    // With "all" as the source, an empty destination leaves no entries at all, whereas for a
    // single source it leaves an entry with an empty list.
    EXPECT_TRUE(empty.map.gameMappings.empty()) << empty.map.gameMappings.size() << " entries";
}

// Cleaning applies to lists of more than one target. B + B + none + C + B becomes B, C with the
// first occurrences in order; a lone none stays as ITEM_NONE; none + none loses both and ends as
// an empty list.
TEST(InputMapParser, DuplicateTargetsAndNonesAreRemovedFromLongerLists) {
    Parsed p = Parse(L"map { k.A -> k.B + k.B + none + k.C + k.B; k.D -> none; k.E -> none + none; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), Key(QVK_B), Key(QVK_C));
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_D), ITEM_NONE);
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_E));
}

// Goes through the parser's own name table, so a name added there is covered without a change
// here. It also fails if a shorter name is taken where a longer one begins with the same letters.
TEST(InputMapParser, EveryKeyNameResolvesToItsCodeInEitherCase) {
    for (size_t row = 0; row < KEY_NAME_ROWS; ++row) {
        const std::wstring name = g_keyNameTable[row].name;
        std::wstring lower;
        for (wchar_t c : name)
            lower += FoldAsciiCase(c);
        for (const std::wstring& written : {name, lower}) {
            const std::wstring text = L"map { k.Q -> k." + written + L"; }";
            Parsed p = Parse(text);
            ASSERT_TRUE(p.ok) << Narrow(text) << ": " << Narrow(p.error);
            EXPECT_ENTRY(p.map.gameMappings, Key(QVK_Q), Key(static_cast<int32_t>(g_keyNameTable[row].code)));
        }
    }
}

TEST(InputMapParser, LongestKeyNameWins) {
    // These names share their beginnings. If F1 were taken from "F15", the 5 would be left over
    // and the next token would fail. NONE here is a key name after "k.", giving Key(QVK_NONE), not
    // the mapping item none.
    struct Case {
        const wchar_t* name;
        int32_t code;
    } cases[] = {
        {L"F15", QVK_F15},
        {L"F1", QVK_F1},
        {L"F10", QVK_F10},
        {L"ESCAPE", QVK_ESCAPE},
        {L"ESC", QVK_ESCAPE},
        {L"RSHIFT", QVK_RSHIFT},
        {L"R", QVK_R},
        {L"RIGHT", QVK_RIGHT},
        {L"RIGHTALT", QVK_RIGHTALT},
        {L"NUMPADPLUS", QVK_NUMPADPLUS},
        {L"NUMPAD1", QVK_NUMPAD1},
        {L"N", QVK_N},
        {L"PAGEUP", QVK_PAGEUP},
        {L"P", QVK_P},
        {L"NONE", QVK_NONE},
    };
    for (const Case& c : cases) {
        const std::wstring text = std::wstring(L"map { k.Q -> k.") + c.name + L"; }";
        Parsed p = Parse(text);
        ASSERT_TRUE(p.ok) << Narrow(text) << ": " << Narrow(p.error);
        EXPECT_ENTRY(p.map.gameMappings, Key(QVK_Q), Key(c.code));
    }
}

// The key name ends at R because no longer name fits, and the x is left for whatever the grammar
// expects next. The error therefore names that token and not the key: the arrow at position 10 for
// the source, the end of the directive at position 17 for the destination.
TEST(InputMapParser, KeyNameFollowedByStrayTextFailsTheNextToken) {
    const std::wstring asSource = L"map { k.Rx -> k.A; }";
    Parsed p = Parse(asSource);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, L"Missing -> at position " + std::to_wstring(PositionOf(asSource, L"x ->")));

    const std::wstring asDestination = L"map { k.A -> k.Rx; }";
    Parsed d = Parse(asDestination);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error,
              L"Missing ; or } after directive at position " + std::to_wstring(PositionOf(asDestination, L"x;")));
}

TEST(InputMapParser, CaseFoldingTouchesAsciiLettersOnly) {
    // U+0161 and U+0141 end in the bytes of 'a' and 'A', U+016B in 'k': a
    // narrow tolower of the wide characters would take them for those.
    Parsed block = Parse(L"m\u0161p { k.A -> none; }");
    // The three texts put the look-alike letter at different levels, the block name, the key name
    // and the item prefix, and each has its own error.
    EXPECT_FALSE(block.ok);
    EXPECT_EQ(block.error, L"Unrecognised text in input configuration string at position 1");

    const std::wstring key = L"map { k.\u0141 -> none; }";
    Parsed name = Parse(key);
    EXPECT_FALSE(name.ok);
    EXPECT_EQ(name.error, L"Unknown key at position " + std::to_wstring(PositionOf(key, L"\u0141")));

    const std::wstring item = L"map { \u016B.A -> none; }";
    Parsed source = Parse(item);
    EXPECT_FALSE(source.ok);
    EXPECT_EQ(source.error, L"Unknown setting name or mapping source at position 7");
}

TEST(InputMapParser, PlayerPrefixesSelectThePlayer) {
    const InputMappingTable identity = IdentityTable();
    for (int player = 0; player < 4; ++player) {
        // With the prefix before the block the whole block is skipped for other players, so their
        // SPACE keeps its default.
        Parsed block = Parse(L"p2: map { k.SPACE -> j1.b.a; }", kStrict, player);
        ASSERT_TRUE(block.ok) << Narrow(block.error);
        if (player == 1)
            EXPECT_ENTRY(block.map.gameMappings, Key(QVK_SPACE), Joystick(0, 0));
        else
            EXPECT_ENTRY(block.map.gameMappings, Key(QVK_SPACE), Key(QVK_SPACE));

        // Here the block applies to every player and only the prefixed directives are filtered.
        // The long form "player 3 :" with blanks means the same as "p3:".
        Parsed directive = Parse(L"map { p1: k.SPACE -> none; player 3 : k.A -> none; }", kStrict, player);
        ASSERT_TRUE(directive.ok) << Narrow(directive.error);
        EXPECT_ENTRY(directive.map.gameMappings, Key(QVK_SPACE), player == 0 ? ITEM_NONE : Key(QVK_SPACE));
        EXPECT_ENTRY(directive.map.gameMappings, Key(QVK_A), player == 2 ? ITEM_NONE : Key(QVK_A));
    }
}

TEST(InputMapParser, BlocksForOtherPlayersAreSkippedHoweverManyInARow) {
    // Player 0 has to skip four blocks in a row between its map and its vj block. Players 1 and 2
    // have no vj block, so their count stays at the default of 1.
    const std::wstring text = L"p1: map { k.A -> k.B; } p2: map { k.A -> k.C; } p3: map { k.A -> k.D; }"
                              L" p4: vj { count = 4; } p4: map { k.A -> k.E; } p1: vj { count = 2; }";
    const int32_t expectedKey[] = {QVK_B, QVK_C, QVK_D, QVK_E};
    const int32_t expectedCount[] = {2, 1, 1, 4};
    for (bool recover : {kStrict, kRecover}) {
        for (int player = 0; player < 4; ++player) {
            Parsed p = Parse(text, recover, player);
            ASSERT_TRUE(p.ok) << "player " << player << ": " << Narrow(p.error);
            EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), Key(expectedKey[player]));
            EXPECT_EQ(p.map.count, expectedCount[player]) << "player " << player;
        }
    }
}

// The version in the text is the right-hand side: "version > 2 ?" asks whether 2 > 2 and is false,
// "version > 0x1 ?" asks whether 2 > 1 and is true. A check that fails skips what follows it
// without an error.
TEST(InputMapParser, VersionChecksCompareWithVersionTwo) {
    struct Case {
        const wchar_t* check;
        bool applied;
    } cases[] = {
        {L"version > 2 ?", false},  {L"version >= 2 ?", true},  {L"version = 2 ?", true}, {L"version = 3 ?", false},
        {L"version <> 2 ?", false}, {L"version <> 1 ?", true},  {L"version < 3 ?", true}, {L"version <= 1 ?", false},
        {L"VERSION>1?", true},      {L"version > 0x1 ?", true},
    };
    for (const Case& c : cases) {
        // The same check is placed once before the block and once before a directive inside it,
        // since either may carry the prefix.
        for (const wchar_t* where : {L"block", L"directive"}) {
            const std::wstring text = std::wstring(where) == L"block"
                                          ? std::wstring(c.check) + L" map { k.A -> none; }"
                                          : std::wstring(L"map { ") + c.check + L" k.A -> none; }";
            Parsed p = Parse(text);
            ASSERT_TRUE(p.ok) << Narrow(text) << ": " << Narrow(p.error);
            EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), c.applied ? ITEM_NONE : Key(QVK_A));
        }
    }
}

TEST(InputMapParser, DelayedDestinationGoesToTheDelayList) {
    Parsed p = Parse(L"map { k.A -> delay(200+50, k.SPACE) + k.B; k.C -> delay ( 0x10 , start ); }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    // The table holds only an index into mapDelays, numbered in the order the delays are read. In
    // "200+50" the first number is the delay and the second the pulse, which is 0 when left out.
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), Delayed(0), Key(QVK_B));
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_C), Delayed(1));
    ASSERT_EQ(p.map.mapDelays.size(), 2u);
    EXPECT_EQ(p.map.mapDelays[0].delay, 200);
    EXPECT_EQ(p.map.mapDelays[0].item, Key(QVK_SPACE));
    EXPECT_EQ(p.map.mapDelays[0].pulse, 50);
    EXPECT_EQ(p.map.mapDelays[1].delay, 16);
    EXPECT_EQ(p.map.mapDelays[1].item, ITEM_START);
    EXPECT_EQ(p.map.mapDelays[1].pulse, 0);
}

TEST(InputMapParser, CycleStepsForwardAndBackward) {
    Parsed p = Parse(L"map { cycle k.PAGEUP, k.PAGEDOWN -> [j1.b1, j1.b2, j1.b3]; cycle none, k.END -> [k.A]; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    // Both keys refer to cycle 0 and differ only in direction: the first key named steps forward,
    // the second back.
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_PAGEUP), CycleStep(CYCLE_INCREMENT, 0));
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_PAGEDOWN), CycleStep(CYCLE_DECREMENT, 0));
    // "none" fills the place of the forward key, so END steps cycle 1 backward and no key steps it
    // forward.
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_END), CycleStep(CYCLE_DECREMENT, 1));
    ASSERT_EQ(p.map.mapCycles.size(), 2u);
    EXPECT_EQ(p.map.mapCycles[0].items, (List{Joystick(0, 0), Joystick(0, 1), Joystick(0, 2)}));
    EXPECT_EQ(p.map.mapCycles[1].items, (List{Key(QVK_A)}));
}

TEST(InputMapParser, AutoRangesMapKeysToThemselves) {
    // Everything is disabled first, so that a key mapped to itself can only come from auto. The
    // range F2 - F1 is written backwards and still covers both keys.
    Parsed p = Parse(L"map { all -> none; auto A-C, 0, F2 - F1; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    for (int32_t code : {QVK_A, QVK_B, QVK_C, QVK_0, QVK_F1, QVK_F2})
        EXPECT_ENTRY(p.map.gameMappings, Key(code), Key(code));
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_D), ITEM_NONE);

    Parsed all = Parse(L"map { auto all; autocursorjoy = false; automapfire = 0; }");
    ASSERT_TRUE(all.ok) << Narrow(all.error);
    // "auto all" replaces the table instead of adding to it: 107 keys remain, while the joysticks,
    // axes, start and coin of the default table are gone.
    EXPECT_EQ(all.map.gameMappings.size(), 107u);
    EXPECT_ENTRY(all.map.gameMappings, Key(QVK_PRTSCR), Key(QVK_PRTSCR));
    EXPECT_EQ(all.map.gameMappings.count(ITEM_START), 0u);
}

TEST(InputMapParser, AutomaticMappingsOfTheMapBlock) {
    Parsed coin = Parse(L"map { autocoinstart = true; }");
    ASSERT_TRUE(coin.ok) << Narrow(coin.error);
    ASSERT_EQ(coin.map.mapDelays.size(), 1u);
    EXPECT_EQ(coin.map.mapDelays[0].delay, 500);
    EXPECT_EQ(coin.map.mapDelays[0].item, ITEM_START);
    // Key 1 and start both send a coin at once and then start through the shared delay entry, 500
    // ms later.
    EXPECT_ENTRY(coin.map.gameMappings, Key(QVK_1), ITEM_COIN, Delayed(0));
    EXPECT_ENTRY(coin.map.gameMappings, ITEM_START, ITEM_COIN, Delayed(0));

    Parsed fire = Parse(L"map { automapfire = 3; autocursorjoy = off; }");
    ASSERT_TRUE(fire.ok) << Narrow(fire.error);
    // Three fire keys map Z, X and C to buttons 0, 1 and 2, and V is the first one left alone.
    // With autocursorjoy off, Up keeps its own mapping.
    EXPECT_ENTRY(fire.map.gameMappings, Key(QVK_Z), Joystick(0, 0));
    EXPECT_ENTRY(fire.map.gameMappings, Key(QVK_X), Joystick(0, 1));
    EXPECT_ENTRY(fire.map.gameMappings, Key(QVK_C), Joystick(0, 2));
    EXPECT_ENTRY(fire.map.gameMappings, Key(QVK_V), Key(QVK_V));
    EXPECT_ENTRY(fire.map.gameMappings, Key(QVK_UP), Key(QVK_UP));

    Parsed eight = Parse(L"map { automapfire = 100; }");
    // Comma comes after Z, X, C, V, B, N and M, so it is the eighth fire key and gets button index
    // 7. The value 100 is accepted although it is far larger.
    EXPECT_ENTRY(eight.map.gameMappings, Key(QVK_COMMA), Joystick(0, 7));

    // The cursor keys copy joystick 1's lists, WSAD then copy the cursor
    // keys': explicit mappings of those keys are overridden.
    Parsed wsad = Parse(L"map { j1.up -> k.SPACE; k.UP -> k.A; autowsadcursor = true; k.W -> k.B; }");
    ASSERT_TRUE(wsad.ok) << Narrow(wsad.error);
    EXPECT_ENTRY(wsad.map.gameMappings, Key(QVK_UP), Key(QVK_SPACE));
    // "k.W -> k.B" stands after the setting and still loses, because the copies are made at the
    // end of the block: joystick 1 up holds SPACE, Up copies it, then W copies Up.
    EXPECT_ENTRY(wsad.map.gameMappings, Key(QVK_W), Key(QVK_SPACE));
    EXPECT_ENTRY(wsad.map.gameMappings, Key(QVK_D), Joystick(0, JOY_RIGHT));

    Parsed joy = Parse(L"map { j1.left -> j2.left; autowsadjoy = 1; autocursorjoy = 0; autojoystick = true; }");
    ASSERT_TRUE(joy.ok) << Narrow(joy.error);
    // autojoystick came first: j1.left's list had its default added again.
    EXPECT_ENTRY(joy.map.gameMappings, Key(QVK_A), Joystick(1, JOY_LEFT), Joystick(0, JOY_LEFT));
    EXPECT_ENTRY(joy.map.gameMappings, Joystick(0, JOY_LEFT), Joystick(1, JOY_LEFT), Joystick(0, JOY_LEFT));
    // With autocursorjoy = 0 the Left key is not given joystick 1's list, while A is, through
    // autowsadjoy. The text also shows 1, 0 and true all read as booleans.
    EXPECT_ENTRY(joy.map.gameMappings, Key(QVK_LEFT), Key(QVK_LEFT));
}

TEST(InputMapParser, VirtualKeyboardMapDisablesTheKeysItDoesNotName) {
    Parsed p = Parse(L"vkeymap { k.A -> k.A; shifttoggles = false; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    EXPECT_FALSE(p.map.shifttoggles);
    // All 107 keys get an entry. A key the block does not name is mapped to the key QVK_NONE, not
    // to the item ITEM_NONE, and the game table is not touched.
    EXPECT_EQ(p.map.vkeyMappings.size(), 107u);
    EXPECT_ENTRY(p.map.vkeyMappings, Key(QVK_A), Key(QVK_A));
    EXPECT_ENTRY(p.map.vkeyMappings, Key(QVK_B), Key(QVK_NONE));
    EXPECT_ENTRY(p.map.vkeyMappings, Key(QVK_PRTSCR), Key(QVK_NONE));
    EXPECT_TRUE(p.map.gameMappings == IdentityTable());

    const std::wstring text = L"vkeymap { j1.b1 -> k.A; }";
    Parsed bad = Parse(text);
    EXPECT_FALSE(bad.ok);
    // The source is read in full before its kind is checked, so the position is right behind it:
    // 16, the blank before the arrow.
    EXPECT_EQ(bad.error,
              L"Source must be keyboard only in this block at position " + std::to_wstring(PositionOf(text, L" ->")));
}

TEST(InputMapParser, SettingsOfEachBlockAndTheirValueForms) {
    Parsed p = Parse(L"vj { damping = 2.5; count = 0x10; digital = on; digitaldiagonals = off; deadzone = .25;"
                     L" lockhoriz = 0; vertdeadzonescale = -1e1; }"
                     L" swipe { tapandhold = TRUE; mouseboost = 3; }"
                     L" map { stickykeys = 1; analogueyscale = 0.5; initialstart = false; automapfire = 010; }"
                     L" vkeymap { shifttoggles = off; }");
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    const InputMap& m = p.map;
    EXPECT_FLOAT_EQ(m.damping, 2.5f);
    // Integers take the C prefixes: 0x10 is 16, and 010 for automapfire below is octal, so it
    // gives 8 and not 10.
    EXPECT_EQ(m.count, 16);
    EXPECT_TRUE(m.digital);
    EXPECT_FALSE(m.digitaldiagonals);
    EXPECT_FLOAT_EQ(m.deadzone, 0.25f);
    EXPECT_FALSE(m.lockhoriz);
    // lockvert is not in the text; it shows that a setting left out of an applied block has its
    // default.
    EXPECT_TRUE(m.lockvert);
    EXPECT_FLOAT_EQ(m.vertdeadzonescale, -10.0f);
    EXPECT_TRUE(m.tapandhold);
    EXPECT_FLOAT_EQ(m.mouseboost, 3.0f);
    EXPECT_TRUE(m.stickykeys);
    EXPECT_FLOAT_EQ(m.analogueyscale, 0.5f);
    EXPECT_FALSE(m.initialstart);
    EXPECT_EQ(m.automapfire, 8);
    EXPECT_FALSE(m.shifttoggles);
}

// The same InputMap goes through three parses. Settings are reset when their block is applied, not
// when a parse starts: count survives a text with only a map block, but a second vj block goes
// back to count 1 and damping 5 before it sets digital.
TEST(InputMapParser, ABlockLeftOutKeepsItsSettingsAndARepeatedBlockStartsFromTheDefaults) {
    InputMap map;
    std::wstring error;
    ASSERT_TRUE(ParseInputSpecs(L"vj { count = 3; damping = 1; }", map, error, kStrict, 0));
    ASSERT_TRUE(ParseInputSpecs(L"map { k.A -> none; }", map, error, kStrict, 0));
    EXPECT_EQ(map.count, 3);
    ASSERT_TRUE(ParseInputSpecs(L"vj { count = 3; } vj { digital = true; }", map, error, kStrict, 0));
    EXPECT_EQ(map.count, 1);
    EXPECT_FLOAT_EQ(map.damping, 5.0f);
    EXPECT_TRUE(map.digital);
}

TEST(InputMapParser, NumbersThatDoNotFitAreErrorsNotWrapped) {
    // The values are chosen to look valid if cut to 32 bits: 4294967297 is 2^32 + 1 and would
    // become 1, both as a count and as a joystick number. 1e39 is beyond the largest float, about
    // 3.4e38. The -1 values fit an integer but are refused by the delay and pulse ranges.
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"vj { count = 4294967297; }", L"Integer out of range"},
        {L"vj { count = 2147483648; }", L"Integer out of range"},
        {L"vj { count = -2147483649; }", L"Integer out of range"},
        {L"vj { count = 0x100000000; }", L"Integer out of range"},
        {L"vj { count = 99999999999999999999999999; }", L"Integer out of range"},
        {L"vj { damping = inf; }", L"Float out of range"},
        {L"vj { damping = -INFINITY; }", L"Float out of range"},
        {L"vj { damping = nan; }", L"Float out of range"},
        {L"vj { damping = 1e39; }", L"Float out of range"},
        {L"map { k.A -> a.1 * nan; }", L"Float out of range"},
        {L"map { k.A -> delay(-1, k.B); }", L"Delay out of range"},
        {L"map { k.A -> delay(5+-1, k.B); }", L"Pulse duration out of range"},
        {L"map { k.A -> delay(4294967296, k.B); }", L"Integer out of range"},
        {L"map { k.A -> j4294967297.up; }", L"Integer out of range"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << Narrow(c.text);
        // Only the beginning of the message is compared; the position behind it is left to the
        // strict policy test.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << Narrow(c.text) << ": " << Narrow(p.error);
    }
    InputMap map;
    std::wstring error;
    // Neither setting takes effect, so count and damping keep their defaults of 1 and 5.
    EXPECT_TRUE(ParseInputSpecs(L"vj { count = 4294967297; damping = inf; }", map, error, kRecover, 0));
    EXPECT_EQ(map.count, 1);
    EXPECT_FLOAT_EQ(map.damping, 5.0f);
    // The lowest 32-bit integer is itself still accepted, one above the refused -2147483649.
    ASSERT_TRUE(ParseInputSpecs(L"vj { count = -2147483648; }", map, error, kStrict, 0)) << Narrow(error);
    EXPECT_EQ(map.count, INT32_MIN);
}

TEST(InputMapParser, StrictPolicyReportsTheFirstErrorWithItsPosition) {
    // The position is where the parser stood when it noticed the error. A number out of range has
    // already been read, so j9 in the first text is reported at the "." behind it, position 16; an
    // unknown name is reported where it begins.
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
        const wchar_t* at; // the error's position is where this begins
    } cases[] = {
        {L"map { k.Q -> j9.up; k.A -> j1.up; }", L"Joystick number out of range", L".up;"},
        {L"map k.A -> none; }", L"Missing {", L"k.A"},
        {L"map { k.A -> none; ", L"Block missing }", L""},
        {L"map { k.A -> none }  foo", L"Unrecognised text in input configuration string", L"foo"},
        {L"foo { }", L"Unrecognised text in input configuration string", L"foo"},
        {L"map { }", L"Unknown setting name or mapping source", L"}"},
        {L"vj { }", L"Unknown setting name", L"}"},
        {L"vj { k.A -> none; }", L"Unknown setting name", L"k.A"},
        {L"vj { count 3; }", L"Missing =", L"3;"},
        {L"vj { count = x; }", L"Couldn't read integer", L"x;"},
        {L"vj { damping = x; }", L"Couldn't read float", L"x;"},
        {L"vj { digital = maybe; }", L"Couldn't read boolean", L"maybe"},
        {L"vj { count = ", L"Unexpected end-of-file at integer", L""},
        {L"vj { damping =", L"Unexpected end-of-file at float", L""},
        {L"map { k.A none; }", L"Missing ->", L"none"},
        {L"map { k.A -> k.B + ; }", L"Missing mapping target after +", L"; }"},
        {L"map { k -> none; }", L"Missing .", L"->"},
        {L"map { k.? -> none; }", L"Unknown key", L"?"},
        {L"map { k.A -> k.B k.C; }", L"Missing ; or } after directive", L"k.C"},
        {L"map { none -> default; }", L"Cannot use default/all in this context", L";"},
        {L"map { k.A -> a.7; }", L"Analogue axis out of range", L";"},
        {L"map { k.A -> a.1 * 8; }", L"Analogue scaling out of range", L";"},
        {L"map { k.A -> a.1 * -8.1; }", L"Analogue scaling out of range", L";"},
        {L"map { k.A -> a.up; }", L"Unknown analogue axis type", L"up"},
        {L"map { k.A -> a1; }", L"Missing .", L"1;"},
        {L"map { k.A -> a.left.z; }", L"Unknown left axis", L"z"},
        {L"map { k.A -> a.right.q; }", L"Unknown right axis", L"q"},
        {L"map { k.A -> a.trig.x; }", L"Unknown trigger", L"x;"},
        {L"map { k.A -> a.left x; }", L"Missing .", L"x;"},
        {L"map { k.A -> j1.nope; }", L"Unknown joystick signal", L"nope"},
        {L"map { k.A -> j1.b27; }", L"Button number out of range", L";"},
        {L"map { k.A -> j1.b0; }", L"Button number out of range", L";"},
        {L"map { k.A -> j1.b.z; }", L"Unknown button", L"z;"},
        {L"map { k.A -> j1.trig.up; }", L"Unknown trigger", L"up"},
        {L"map { k.A -> j1.shoulder.up; }", L"Unknown shoulder", L"up"},
        {L"map { k.A -> j1.lstick.x; }", L"Unknown left stick direction", L"x;"},
        {L"map { k.A -> j1.rstick.x; }", L"Unknown right stick direction", L"x;"},
        {L"map { k.A -> j0.up; }", L"Joystick number out of range", L".up"},
        {L"map { k.A -> j1 up; }", L"Missing .", L"up"},
        {L"map { k.A -> v0.1; }", L"Visual bank number out of range", L".1"},
        {L"map { k.A -> v1.257; }", L"Visual button number out of range", L";"},
        {L"map { k.A -> v1 1; }", L"Missing .", L"1;"},
        {L"map { k.A -> delay 5, k.B); }", L"Missing (", L"5,"},
        {L"map { k.A -> delay(5 k.B); }", L"Missing ,", L"k.B"},
        {L"map { k.A -> delay(5, k.B; }", L"Missing )", L";"},
        {L"map { cycle , k.B -> [k.C]; }", L"Missing increment in cycle", L", k.B"},
        {L"map { cycle k.A k.B -> [k.C]; }", L"Missing ,", L"k.B"},
        {L"map { cycle k.A, -> [k.C]; }", L"Missing decrement in cycle", L"->"},
        {L"map { cycle all, k.B -> [k.C]; }", L"Cycle increment cannot be default/all", L","},
        {L"map { cycle k.A, default -> [k.C]; }", L"Cycle decrement cannot be default/all", L" ->"},
        {L"map { cycle k.A, k.B [k.C]; }", L"Missing ->", L"[k.C]"},
        {L"map { cycle k.A, k.B -> k.C; }", L"Missing [", L"k.C"},
        {L"map { cycle k.A, k.B -> []; }", L"Missing mapping item in cycle", L"]"},
        {L"map { cycle k.A, k.B -> [k.C k.D]; }", L"Missing , or ]", L"k.D"},
        {L"vkeymap { cycle j1.b1, k.B -> [k.C]; }", L"Cycle increment must be keyboard only in this block", L","},
        {L"vkeymap { cycle k.A, j1.b1 -> [k.C]; }", L"Cycle decrement must be keyboard only in this block", L" ->"},
        {L"map { auto A-?; }", L"Unknown key", L"?"},
        {L"version ! 2 ? map { }", L"Missing version comparison", L"!"},
        {L"version > 2 map { }", L"Missing ? after version check", L"map"},
        {L"p5: map { }", L"Player out of range", L":"},
        {L"p2 map { }", L"Missing : after player number", L"map"},
        {L"p: map { }", L"Missing player number", L":"},
        {L"p2: map { k.A -> none; ", L"Missing } in block following version/player prefix", L""},
        {L"map { p2: k.A -> none", L"Missing ; or } after directive following version/player prefix", L""},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        Parsed p = Parse(text);
        EXPECT_FALSE(p.ok) << Narrow(text);
        // An empty marker means the end of the text, one past its last character: "map { k.A ->
        // none; " has 19 characters, so the error is at 20.
        const size_t position = *c.at ? PositionOf(text, c.at) : text.size() + 1;
        EXPECT_EQ(p.error, std::wstring(c.error) + L" at position " + std::to_wstring(position))
            << "text: " << Narrow(text);

        // The same faulty text under the recover policy must report success and leave the error
        // empty; the caller cannot tell from the result that something was dropped.
        Parsed lenient = Parse(text, kRecover);
        EXPECT_TRUE(lenient.ok) << Narrow(text);
        EXPECT_TRUE(lenient.error.empty()) << Narrow(text) << ": " << Narrow(lenient.error);
    }
}

TEST(InputMapParser, AdditionalErrorsAreAppendedToTheNumberError) {
    // Two layers report here: the integer reader finds no digits and gives the position, and its
    // caller adds in brackets which number it wanted. In the first text the comma after "5+" is
    // character 22.
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"map { k.A -> delay(5+, k.B); }", L"Couldn't read integer at position 22 (Missing pulse duration)"},
        {L"map { k.A -> a.-; }", L"Couldn't read integer at position 16 (Missing analogue axis)"},
        {L"map { k.A -> j.up; }", L"Couldn't read integer at position 15 (Missing joystick number)"},
        {L"map { k.A -> j1.b; }", L"Couldn't read integer at position 18 (Missing button number)"},
        // No word boundaries: "b" begins "bogus".
        {L"map { k.A -> j1.bogus; }", L"Couldn't read integer at position 18 (Missing button number)"},
        {L"map { k.A -> v.1; }", L"Couldn't read integer at position 15 (Missing visual bank number)"},
        {L"map { k.A -> v1.; }", L"Couldn't read integer at position 17 (Missing visual button number)"},
        {L"version = x ? map { }", L"Couldn't read integer at position 11 (Couldn't read target version)"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, c.error) << Narrow(c.text);
    }
}

TEST(InputMapParser, RecoverPolicyDropsTheFaultyDirectiveAndKeepsTheRest) {
    const std::wstring text = L"map { k.Q -> j9.up; k.A -> j1.up; }";
    Parsed lenient = Parse(text, kRecover);
    EXPECT_TRUE(lenient.ok);
    EXPECT_TRUE(lenient.error.empty());
    // A dropped directive leaves its source as it was, here Q mapped to itself.
    EXPECT_ENTRY(lenient.map.gameMappings, Key(QVK_Q), Key(QVK_Q));
    EXPECT_ENTRY(lenient.map.gameMappings, Key(QVK_A), Joystick(0, JOY_UP));

    Parsed strict = Parse(text, kStrict);
    EXPECT_FALSE(strict.ok);
    // The strict policy gives the position of the first fault and reads no further.
    EXPECT_EQ(strict.error, L"Joystick number out of range at position " + std::to_wstring(PositionOf(text, L".up;")));
    // Stopped before the second directive; the defaults stay.
    EXPECT_ENTRY(strict.map.gameMappings, Key(QVK_A), Key(QVK_A));

    // A faulty directive in the middle of the block, several in a row, and
    // faults in later blocks.
    Parsed many = Parse(L"map { k.A -> k.B; k.C -> j1.nope; k.D -> ; k.E -> v0.0; k.F -> k.G + k.H; }"
                        L" vj { count = 7; nonsense; digital = on }",
                        kRecover);
    EXPECT_TRUE(many.ok);
    EXPECT_ENTRY(many.map.gameMappings, Key(QVK_A), Key(QVK_B));
    EXPECT_ENTRY(many.map.gameMappings, Key(QVK_C), Key(QVK_C));
    // "k.D -> ;" is not one of the faults: it is applied and leaves an empty list, while C and E
    // on either side fall back to their defaults.
    EXPECT_ENTRY(many.map.gameMappings, Key(QVK_D));
    EXPECT_ENTRY(many.map.gameMappings, Key(QVK_E), Key(QVK_E));
    EXPECT_ENTRY(many.map.gameMappings, Key(QVK_F), Key(QVK_G), Key(QVK_H));
    EXPECT_EQ(many.map.count, 7);
    // An unknown name such as "nonsense" costs only its own directive, so digital is still set; a
    // setting whose value cannot be read has a wider effect in the block. The last directive needs
    // no semicolon before the closing brace.
    EXPECT_TRUE(many.map.digital);
}

TEST(InputMapParser, RecoverPolicyAppliesAnEmptyBlockAndIgnoresUnknownText) {
    // Under the strict policy the same text is an error at the closing brace, because a block must
    // hold at least one directive.
    Parsed empty = Parse(L"map { }", kRecover);
    EXPECT_TRUE(empty.ok);
    // The block applied with its defaults: autocursorjoy and automapfire 1.
    EXPECT_ENTRY(empty.map.gameMappings, Key(QVK_UP), Joystick(0, JOY_UP));
    EXPECT_ENTRY(empty.map.gameMappings, Key(QVK_Z), Joystick(0, 0));

    vltest::LogCapture log;
    Parsed foo = Parse(L"map { k.A -> none; } foo { k.B -> none; }", kRecover);
    EXPECT_TRUE(foo.ok);
    EXPECT_TRUE(foo.error.empty());
    EXPECT_ENTRY(foo.map.gameMappings, Key(QVK_A), ITEM_NONE);
    // Unknown text between blocks ends the parse: what was applied before it stays, and the block
    // after "foo" is never read, so B keeps its default.
    EXPECT_ENTRY(foo.map.gameMappings, Key(QVK_B), Key(QVK_B));
    EXPECT_TRUE(log.Contains("Input parser: Unrecognised text at position 22 - parsing stopped early")) << log.Dump();
}

TEST(InputMapParser, RecoverPolicyStillStopsAtErrorsItCannotResumeFrom) {
    // Nothing after the "+": parsing ends there whatever the policy, and
    // the unfinished block does not apply.
    Parsed plus = Parse(L"vj { count = 2; } map { k.A -> k.B + ; k.C -> none; } vj { count = 5; }", kRecover);
    EXPECT_TRUE(plus.ok);
    EXPECT_TRUE(plus.error.empty());
    // The first vj block was complete and stays applied. The last one would have set count to 5,
    // so 2 proves that parsing did not go on to it.
    EXPECT_EQ(plus.map.count, 2);
    EXPECT_ENTRY(plus.map.gameMappings, Key(QVK_A), Key(QVK_A));
    EXPECT_ENTRY(plus.map.gameMappings, Key(QVK_C), Key(QVK_C));

    vltest::LogCapture log;
    // Recovery looks for the next semicolon to continue from. There is none after the fault, so
    // parsing ends, still with a successful result.
    Parsed tail = Parse(L"map { k.A -> j9.up", kRecover);
    EXPECT_TRUE(tail.ok);
    EXPECT_TRUE(log.Contains("Input parser: hit end of string during recovery")) << log.Dump();
    EXPECT_ENTRY(tail.map.gameMappings, Key(QVK_A), Key(QVK_A));
}

TEST(InputMapParser, AfterAFailedSettingValueSettingNamesAreNotTriedAgainInTheBlock) {
    Parsed vj = Parse(L"vj { damping = x; count = 3; }", kRecover);
    EXPECT_TRUE(vj.ok);
    // count = 3 is well formed but follows the unreadable damping value in the same block, so it
    // is dropped too and the default of 1 remains.
    EXPECT_EQ(vj.map.count, 1);
    EXPECT_FLOAT_EQ(vj.map.damping, 5.0f);

    // In a map block, reading an item lifts the block again.
    Parsed map = Parse(L"map { automapfire = x; k.A -> none; automapfire = 0; }", kRecover);
    EXPECT_TRUE(map.ok);
    // "k.A -> none" begins with an item, which makes setting names count again, so the second
    // automapfire is read. Z mapped to itself confirms the 0, since the default of 1 would have
    // made it button 0.
    EXPECT_EQ(map.map.automapfire, 0);
    EXPECT_ENTRY(map.map.gameMappings, Key(QVK_Z), Key(QVK_Z));
}

TEST(InputMapParser, CommentsMayStandBetweenAnyTwoTokens) {
    Parsed p = Parse(L"/*a*/map/*b*/{/*c*/k/*d*/./*e*/A/*f*/-/**/>/*g*/j1/**/./**/b/**/./**/a/*h*/;/*i*/}/*j*/");
    EXPECT_FALSE(p.ok) << "'-' and '>' are one token";
    Parsed q = Parse(L"/*a*/map/*b*/{/*c*/k/*d*/./*e*/A/*f*/->/*g*/j1/**/./**/b/**/./**/a/*h*/;/*i*/}/*j*/");
    ASSERT_TRUE(q.ok) << Narrow(q.error);
    EXPECT_ENTRY(q.map.gameMappings, Key(QVK_A), Joystick(0, 0));

    Parsed open = Parse(L"map { k.A -> k.B; } /* the rest is a comment map { k.C -> none; }");
    ASSERT_TRUE(open.ok) << Narrow(open.error);
    // The second map block lies inside the open comment, so C keeps its default and the parse
    // still succeeds.
    EXPECT_ENTRY(open.map.gameMappings, Key(QVK_C), Key(QVK_C));

    // "*/" closes at its first occurrence, even right after the opening.
    Parsed shortest = Parse(L"/**/ map { k.A -> none; } /* x */ vj { count = 2; }");
    ASSERT_TRUE(shortest.ok) << Narrow(shortest.error);
    EXPECT_EQ(shortest.map.count, 2);
}

TEST(InputMapParser, TextEndsAtItsFirstNul) {
    std::wstring text = L"map { k.A -> none; }";
    // Appended as a single character so that it becomes part of the string; the text then goes on
    // behind it. If the parser used the full length, the strict policy would reject "garbage" as
    // unrecognised text.
    text += L'\0';
    text += L"garbage";
    Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << Narrow(p.error);
    EXPECT_ENTRY(p.map.gameMappings, Key(QVK_A), ITEM_NONE);
}

TEST(InputMapParser, RepeatedParsesDoNotGrowTheLists) {
    InputMap map;
    std::wstring error;
    const std::wstring text =
        L"map { k.A -> delay(1, k.B); cycle k.C, k.D -> [k.E, delay(2, k.F)]; autocoinstart = 1; }"
        L" vkeymap { k.A -> delay(3, k.B); cycle k.C, k.D -> [k.E]; }";
    // Reusing one map shows that each parse clears the lists first; otherwise the three delays
    // would become six on the second pass. The three are the one on key A, the one inside the
    // cycle and the one from autocoinstart, which is why key 1 refers to index 2. The virtual
    // keyboard lists are separate and count from 0 themselves.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ParseInputSpecs(text, map, error, kStrict, 0)) << Narrow(error);
        EXPECT_EQ(map.mapDelays.size(), 3u) << "parse " << i;
        EXPECT_EQ(map.mapCycles.size(), 1u) << "parse " << i;
        EXPECT_EQ(map.vkeyDelays.size(), 1u) << "parse " << i;
        EXPECT_EQ(map.vkeyCycles.size(), 1u) << "parse " << i;
        EXPECT_ENTRY(map.gameMappings, Key(QVK_A), Delayed(0));
        EXPECT_ENTRY(map.gameMappings, Key(QVK_1), ITEM_COIN, Delayed(2));
    }
}

TEST(InputMapParser, CycleIndexesBeyondSixteenBitsAreRefused) {
    std::wstring text = L"map {";
    // The loop runs 65537 times, one more than the indexes 0 to 0xFFFF can number, so only the
    // last cycle is refused.
    for (int i = 0; i <= 0x10000; ++i)
        text += L" cycle none, k.A -> [k.B];";
    text += L" }";
    Parsed strict = Parse(text);
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(strict.error.rfind(L"Too many cycles in block at position ", 0), 0u) << Narrow(strict.error);

    Parsed lenient = Parse(text, kRecover);
    EXPECT_TRUE(lenient.ok);
    // The recover policy drops the one cycle too many and keeps the 65536 before it. Each of them
    // mapped key A anew, so the entry left is that of index 0xFFFF.
    EXPECT_EQ(lenient.map.mapCycles.size(), 0x10000u);
    // The last cycle that fits is the one key A steps through.
    EXPECT_ENTRY(lenient.map.gameMappings, Key(QVK_A), CycleStep(CYCLE_DECREMENT, 0xFFFF));
}

TEST(InputMapParser, ErrorsAreLoggedWithTheirText) {
    // The capture is created before the parse so that it is there for the lines the parse writes.
    vltest::LogCapture log;
    Parse(L"map { k.A -> j9.up; }", kRecover);
    // The map is the page's value: the lines count it and show none of it.
    EXPECT_TRUE(log.Contains("Input parser: Version 2 player 0 parsing 21 characters")) << log.Dump();
    EXPECT_TRUE(log.Contains("Parsed input map (21 characters)")) << log.Dump();
    EXPECT_FALSE(log.Contains("k.A")) << log.Dump();
    // The two positions trace the recovery: the error is at the "." after j9, character 16, and
    // parsing resumes from the semicolon at 19.
    EXPECT_TRUE(log.Contains("Input parser error: Joystick number out of range at position 16")) << log.Dump();
    EXPECT_TRUE(log.Contains("Input parser: resuming from next ';' (position 19)")) << log.Dump();

    // Cleared between parses so that a line found below can only come from the parse just before
    // it.
    log.Clear();
    Parse(L"p3: map { }", kStrict, 0);
    // The text has 11 characters, and 12 is the position just behind the skipped block.
    EXPECT_TRUE(log.Contains("Input parser: Version/player check skipped block to 12")) << log.Dump();
    log.Clear();
    // Without the opening brace there is no block to resume in, so even the recover policy gives
    // up, with a log line of its own.
    Parse(L"map k.A", kRecover);
    EXPECT_TRUE(log.Contains("Input parser couldn't recover from this error.")) << log.Dump();
}

} // namespace
