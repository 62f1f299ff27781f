/*
 * Checks the packet writers and parsers against byte sequences spelled out in the test. Cases()
 * returns a table in which build turns a filled record into bytes, and reparse parses the expected
 * bytes and writes them out again. One loop test runs both directions for every row and, where the
 * row allows it, also feeds in each shorter prefix. The tests after it cover what a round trip
 * cannot show: flag fields, false length fields, size limits and optional text. The tests share no
 * state, since Cases() builds its table afresh.
 */
#include "engine/QVPackets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns bytes into text so that a failed comparison prints both packets in readable form. The
// buffer fits exactly two digits, a space and the terminating NUL.
std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02x ", v);
        s += buf;
    }
    return s;
}

// The parentheses matter: with braces, n would become an element of the vector instead of its
// length.
Bytes Zeros(size_t n) { return Bytes(n, 0); }
// Takes a by value, so a literal list can be passed in and extended without touching a caller's
// vector.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One wire vector: how the record is built, the bytes the layout says it is, and
// how a reader turns the bytes back into bytes (parse, then write again).
struct PacketCase {
    const char* name;
    std::function<Bytes()> build;
    Bytes expected;
    // Gives nullopt when the parser refuses the input, which is what the prefix check looks for.
    // Otherwise it gives the rewritten bytes, where a misread field shows up as a difference.
    std::function<std::optional<Bytes>(const Bytes&)> reparse;
    bool everyPrefixFails; // fixed or length-prefixed records refuse any truncation
};

// Joins a parser and a writer into one function for records that need no further arguments. T has
// to be named by the caller, because it cannot be deduced from parse and write. Records with a
// method string or a format switch use a lambda of their own instead.
template <class T, class P, class W> std::function<std::optional<Bytes>(const Bytes&)> Reparse(P parse, W write) {
    return [parse, write](const Bytes& in) -> std::optional<Bytes> {
        // A new record per call, so nothing from an earlier parse can make a truncated input look
        // complete.
        T rec;
        if (!parse(in.data(), in.size(), rec))
            return std::nullopt;
        Bytes out;
        write(rec, out);
        return out;
    };
}

// Builds the table of wire vectors. The lambdas capture no locals of this function, so they can
// run after it has returned.
std::vector<PacketCase> Cases() {
    std::vector<PacketCase> c;

    // Nine bytes: a 16-bit entity type, three version bytes, the mode, a 16-bit value and the
    // player count. The patch and the 16-bit value are not set here and go out as zero.
    c.push_back({"ID from the client (mode 1, quality 0, one player)",
                 [] {
                     tQVPacketID p;
                     p.entityType = 5;
                     p.versionMajor = 2;
                     p.versionMinor = 3;
                     p.mode = 1;
                     p.players = 1;
                     Bytes b;
                     QVWriteID(p, b);
                     return b;
                 },
                 {0x05, 0x00, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x01},
                 Reparse<tQVPacketID>(QVParseID, QVWriteID),
                 true});

    // The mode decides what bytes 6 and 7 mean. In mode 0 they carry rtpPort, so 0x1234 goes out
    // as 34 12; in mode 1 the parser returns them as parameter.
    c.push_back({"ID from a server naming its RTP port (mode 0)",
                 [] {
                     tQVPacketID p;
                     p.entityType = 2;
                     p.versionMajor = 2;
                     p.versionMinor = 2;
                     p.versionPatch = 1;
                     p.mode = 0;
                     p.rtpPort = 0x1234;
                     p.players = 4;
                     Bytes b;
                     QVWriteID(p, b);
                     return b;
                 },
                 {0x02, 0x00, 0x02, 0x02, 0x01, 0x00, 0x34, 0x12, 0x04},
                 Reparse<tQVPacketID>(QVParseID, QVWriteID),
                 true});

    // The fixed part is 18 bytes, with the aspect as a 4-byte float (1.5 is 00 00 C0 3F) and both
    // frame rate numbers as 32-bit values. The method string follows with its NUL. Prefixes are
    // not tested because a cut inside the string still parses, only with a shorter name.
    c.push_back({"video setup with method string",
                 [] {
                     tQVPacketScreenHeader h;
                     h.stream = 1;
                     h.width = 640;
                     h.height = 480;
                     h.aspect = 1.5f;
                     h.frameRateNumerator = 60;
                     h.frameRateDenominator = 1;
                     Bytes b;
                     QVWriteVideoSetup(h, "h264", b);
                     return b;
                 },
                 {0x01, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0x3C, 0x00,
                  0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'h',  '2',  '6',  '4',  0x00},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVPacketScreenHeader h;
                     std::string m;
                     if (!QVParseVideoSetup(in.data(), in.size(), h, m))
                         return std::nullopt;
                     Bytes out;
                     QVWriteVideoSetup(h, m, out);
                     return out;
                 },
                 false});

    // Six fixed bytes come before the string. The sample rate has just 16 bits, so 48000 is 80 BB
    // and must be read as unsigned; as a signed value it would be negative.
    c.push_back({"audio setup with method string",
                 [] {
                     tQVPacketAudioHeader h;
                     h.stream = 0;
                     h.channels = 2;
                     h.bitsPerSample = 16;
                     h.sampleRate = 48000;
                     Bytes b;
                     QVWriteAudioSetup(h, "celt", b);
                     return b;
                 },
                 {0x00, 0x00, 0x02, 0x10, 0x80, 0xBB, 'c', 'e', 'l', 't', 0x00},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVPacketAudioHeader h;
                     std::string m;
                     if (!QVParseAudioSetup(in.data(), in.size(), h, m))
                         return std::nullopt;
                     Bytes out;
                     QVWriteAudioSetup(h, m, out);
                     return out;
                 },
                 false});

    // Flag bit 0 is set, so a 16-bit packetCount follows the six basic bytes. The prefix check
    // then demands that the first six bytes alone are refused, although six bytes are a complete
    // header when the bit is clear.
    c.push_back({"A/V header with packet count",
                 [] {
                     tQVPacketAVdataHeader h;
                     h.frameNumber = 0x1234;
                     h.timestamp = 0x0102;
                     h.flags = 0x0001;
                     h.packetCount = 3;
                     Bytes b;
                     QVWriteAVdataHeader(h, b);
                     return b;
                 },
                 {0x34, 0x12, 0x02, 0x01, 0x01, 0x00, 0x03, 0x00},
                 Reparse<tQVPacketAVdataHeader>(QVParseAVdataHeader, QVWriteAVdataHeader),
                 true});

    // The counterpart with bit 0 clear: the 9 set below has to vanish, and the parser must accept
    // six bytes without waiting for a count.
    c.push_back({"A/V header without packet count",
                 [] {
                     tQVPacketAVdataHeader h;
                     h.frameNumber = 65535;
                     h.timestamp = 7;
                     h.flags = 0x0200;
                     h.packetCount = 9; // not on the wire without flags bit 0
                     Bytes b;
                     QVWriteAVdataHeader(h, b);
                     return b;
                 },
                 {0xFF, 0xFF, 0x07, 0x00, 0x00, 0x02},
                 Reparse<tQVPacketAVdataHeader>(QVParseAVdataHeader, QVWriteAVdataHeader),
                 true});

    // The record has a fixed length of 28 bytes, and array elements that are not set still take up
    // their place as zeros. The signed speeds begin at byte 10: 512 is 00 02 and -2 is FE FF. The
    // flags stand at byte 24, with the player limit and cursor type in the last two bytes.
    c.push_back({"input setup",
                 [] {
                     tQVPacketInputSetup s;
                     s.controlsMask = 0x0021;
                     s.controlStyle = 2;
                     s.joystickMask[0] = 0xFFFF;
                     s.analogueRelativeSpeed[0] = 512;
                     s.analogueRelativeSpeed[1] = -2;
                     s.flags = 1;
                     s.maxPlayers = 2;
                     s.cursorType = 3;
                     Bytes b;
                     QVWriteInputSetup(s, b);
                     return b;
                 },
                 {0x21, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFE, 0xFF,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03},
                 Reparse<tQVPacketInputSetup>(QVParseInputSetup, QVWriteInputSetup),
                 true});

    // The contents word tells the reader which fields follow. Here it names joystick 1 alone, so
    // joystick[1] comes directly after it and nothing is sent for joystick[0].
    c.push_back({"input: joystick 1 of player 0, state 0x0104, no index",
                 [] {
                     tQVInputPacket p;
                     p.contents = 0x0001 | QV_INPUT_JOYSTICK1;
                     p.joystick[1] = 0x0104;
                     Bytes b;
                     QVWriteInput(p, b);
                     return b;
                 },
                 {0x21, 0x00, 0x04, 0x01},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVInputPacket p;
                     if (!QVParseInput(in.data(), in.size(), true, p))
                         return std::nullopt;
                     Bytes out;
                     QVWriteInput(p, out);
                     return out;
                 },
                 true});

    // Without an item count the item follows the contents word directly, and its value 5 | 0x8000
    // goes out as 05 80. Nothing in the bytes tells the two forms apart, so the parser is given
    // false to match withItemCount on the writing side.
    c.push_back({"input: key 5 down for player 2 to a 2.1.0 server (no item count)",
                 [] {
                     tQVInputPacket p;
                     p.contents = 0x0004 | QV_INPUT_EXTRA;
                     p.withItemCount = false;
                     p.extra.push_back({QV_INPUT_ITEM_KEY, 1, static_cast<uint16_t>(5 | QV_KEY_DOWN)});
                     Bytes b;
                     QVWriteInput(p, b);
                     return b;
                 },
                 {0x04, 0x40, 0x00, 0x01, 0x05, 0x80},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVInputPacket p;
                     if (!QVParseInput(in.data(), in.size(), false, p))
                         return std::nullopt;
                     Bytes out;
                     QVWriteInput(p, out);
                     return out;
                 },
                 true});

    // Here a count byte of 2 stands before the items, and each item takes four bytes: two single
    // bytes and a 16-bit value. That makes 2 + 1 + 4 + 4 = 11 bytes. The items keep the order in
    // which they were pushed.
    c.push_back({"input: key 5 down for player 2 to a 2.3.0 server with input index 0x0203",
                 [] {
                     tQVInputPacket p;
                     p.contents = 0x0004 | QV_INPUT_EXTRA;
                     p.extra.push_back({QV_INPUT_ITEM_KEY, 1, static_cast<uint16_t>(5 | QV_KEY_DOWN)});
                     p.extra.push_back({QV_INPUT_ITEM_INDEX, 2, 0x0203});
                     Bytes b;
                     QVWriteInput(p, b);
                     return b;
                 },
                 {0x04, 0x40, 0x02, 0x00, 0x01, 0x05, 0x80, 0x01, 0x02, 0x03, 0x02},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVInputPacket p;
                     if (!QVParseInput(in.data(), in.size(), true, p))
                         return std::nullopt;
                     Bytes out;
                     QVWriteInput(p, out);
                     return out;
                 },
                 true});

    // The contents are 0x0002 | 0x0080 | 0x0100 | 0x2000 = 0x2182. The button word comes first and
    // then the axes in rising order. The record's axes array is indexed by axis number, but axes 1
    // to 4 take no space on the wire, so axis 5 directly follows axis 0.
    c.push_back({"input: analogue buttons and axes 0 and 5 of player 1",
                 [] {
                     tQVInputPacket p;
                     p.contents =
                         0x0002 | QV_INPUT_ANALOGUE_BUTTONS | (QV_INPUT_ANALOGUE0 << 0) | (QV_INPUT_ANALOGUE0 << 5);
                     p.analogueButtons = 0x0003;
                     p.axes[0] = -32768;
                     p.axes[5] = 32767;
                     Bytes b;
                     QVWriteInput(p, b);
                     return b;
                 },
                 {0x82, 0x21, 0x03, 0x00, 0x00, 0x80, 0xFF, 0x7F},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     tQVInputPacket p;
                     if (!QVParseInput(in.data(), in.size(), true, p))
                         return std::nullopt;
                     Bytes out;
                     QVWriteInput(p, out);
                     return out;
                 },
                 true});

    // The three arguments fill the first 12 bytes as little-endian 32-bit values. The other 28
    // stay zero in a request, because the record keeps the same 40 bytes in both directions.
    c.push_back({"ping request",
                 [] {
                     Bytes b;
                     QVWritePing(QVMakePingRequest(0x01020304, 5, 0xAABBCCDD), b);
                     return b;
                 },
                 Cat({0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA}, Zeros(28)),
                 Reparse<tQVPacketPing>(QVParsePing, QVWritePing), true});

    // The reply's own three numbers fill bytes 0 to 11, the request's three move to bytes 12 to
    // 23, and the opaque bytes stay at 24 to 39. The rising values from A0 to AF would reveal a
    // shifted or reordered copy.
    c.push_back({"ping reply echoes the request and copies its last 16 bytes",
                 [] {
                     tQVPacketPing req = QVMakePingRequest(0x01020304, 5, 0xAABBCCDD);
                     for (int i = 0; i < 16; ++i)
                         req.opaque[i] = static_cast<uint8_t>(0xA0 + i);
                     Bytes b;
                     QVWritePing(QVMakePingReply(req, 0x11, 0x22, 0x33), b);
                     return b;
                 },
                 {0x11, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0x04, 0x03,
                  0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA, 0xA0, 0xA1, 0xA2, 0xA3,
                  0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF},
                 Reparse<tQVPacketPing>(QVParsePing, QVWritePing),
                 true});

    // The layout ends in four more bytes that this test does not set. They are part of the record,
    // so the parser must refuse 8 bytes even though the three set fields are complete there.
    c.push_back({"hello over RTP",
                 [] {
                     tQVPacketHelloRTP h;
                     h.entityType = 5;
                     h.sequence = 10;
                     h.ownNumber = 0xDEADBEEF;
                     Bytes b;
                     QVWriteHelloRTP(h, b);
                     return b;
                 },
                 {0x05, 0x00, 0x0A, 0x00, 0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x00, 0x00},
                 Reparse<tQVPacketHelloRTP>(QVParseHelloRTP, QVWriteHelloRTP),
                 true});

    // The text length comes first, ahead of lastPart and player. The text has no NUL on the wire,
    // so this length is the only thing that marks its end.
    c.push_back({"game event part",
                 [] {
                     tQVPacketGameEvent e;
                     e.lastPart = 1;
                     e.player = 2;
                     e.text = "hi";
                     Bytes b;
                     QVWriteGameEvent(e, b);
                     return b;
                 },
                 {0x02, 0x00, 0x01, 0x02, 'h', 'i'},
                 Reparse<tQVPacketGameEvent>(QVParseGameEvent, QVWriteGameEvent),
                 true});

    c.push_back({"pause control",
                 [] {
                     Bytes b;
                     QVWritePauseControl({3, 1}, b);
                     return b;
                 },
                 {0x03, 0x01},
                 Reparse<tQVPacketPauseControl>(QVParsePauseControl, QVWritePauseControl),
                 true});

    // The title length is a single byte directly before the text, which limits a title to 255
    // bytes.
    c.push_back({"HUD item setup",
                 [] {
                     tQVPacketDataDisplaySetup s;
                     s.player = 1;
                     s.item = 2;
                     s.itemType = 3;
                     s.title = "Score";
                     Bytes b;
                     QVWriteDataDisplaySetup(s, b);
                     return b;
                 },
                 {0x01, 0x02, 0x03, 0x05, 'S', 'c', 'o', 'r', 'e'},
                 Reparse<tQVPacketDataDisplaySetup>(QVParseDataDisplaySetup, QVWriteDataDisplaySetup),
                 true});

    // The update record does not say whether its value is a number or text, so writer and parser
    // must be given the same textItem. The inner lambda copies the flag because the parameter is
    // gone once the outer one returns.
    auto updateReparse = [](bool textItem) {
        return [textItem](const Bytes& in) -> std::optional<Bytes> {
            tQVPacketDataDisplayUpdate u;
            if (!QVParseDataDisplayUpdate(in.data(), in.size(), textItem, u))
                return std::nullopt;
            Bytes out;
            QVWriteDataDisplayUpdate(u, textItem, out);
            return out;
        };
    };
    // The value starts at byte 3, after the player, item and flags bytes, so it has to be read
    // without assuming any alignment.
    c.push_back({"HUD item update, integer value (unaligned)",
                 [] {
                     tQVPacketDataDisplayUpdate u;
                     u.item = 1;
                     u.value = 0x01020304;
                     Bytes b;
                     QVWriteDataDisplayUpdate(u, false, b);
                     return b;
                 },
                 {0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01},
                 updateReparse(false),
                 true});
    // For text, the four value bytes hold the length, here 2, and the characters follow without a
    // NUL.
    c.push_back({"HUD item update, text value",
                 [] {
                     tQVPacketDataDisplayUpdate u;
                     u.item = 1;
                     u.text = "ok";
                     Bytes b;
                     QVWriteDataDisplayUpdate(u, true, b);
                     return b;
                 },
                 {0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 'o', 'k'},
                 updateReparse(true),
                 true});
    // With flag bit 0 set the record ends after three bytes, so the 99 is not written and the
    // parser must not ask for a value.
    c.push_back({"HUD item removal carries no value",
                 [] {
                     tQVPacketDataDisplayUpdate u;
                     u.item = 1;
                     u.flags = 1;
                     u.value = 99;
                     Bytes b;
                     QVWriteDataDisplayUpdate(u, false, b);
                     return b;
                 },
                 {0x00, 0x01, 0x01},
                 updateReparse(false),
                 true});

    // Two 32-bit numbers and one byte. The second number has its high bit set, which checks that
    // it survives the round trip as an unsigned value.
    c.push_back({"frame report",
                 [] {
                     Bytes b;
                     QVWriteFrameReport({103, 0xFFFFFFF9u, 1}, b);
                     return b;
                 },
                 {0x67, 0x00, 0x00, 0x00, 0xF9, 0xFF, 0xFF, 0xFF, 0x01},
                 Reparse<_tQVPacketFrameReport>(QVParseFrameReport, QVWriteFrameReport),
                 true});

    // Each entry is a sequence, a 16-bit length and that many payload bytes. Sequence 0 after
    // 0xFFFF is valid, so order comes from the position and not from comparing numbers. Prefixes
    // are not tested because the first eight bytes are a complete history with one entry.
    c.push_back({"input history of two entries, oldest first",
                 [] {
                     Bytes b;
                     QVWriteInputHistoryEntry({0xFFFF, {0x21, 0x00, 0x04, 0x01}}, b);
                     QVWriteInputHistoryEntry({0x0000, {0x01, 0x00}}, b);
                     return b;
                 },
                 {0xFF, 0xFF, 0x04, 0x00, 0x21, 0x00, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     std::vector<tQVInputHistoryEntry> e;
                     if (!QVParseInputHistory(in.data(), in.size(), e))
                         return std::nullopt;
                     Bytes out;
                     for (const auto& x : e)
                         QVWriteInputHistoryEntry(x, out);
                     return out;
                 },
                 false});

    // Seven bytes stand before the JSON: a 32-bit value that this test leaves unset and that goes
    // out as 1, the player, and the 16-bit JSON length.
    c.push_back({"save request",
                 [] {
                     _tQVPacketSave s;
                     s.player = 2;
                     s.json = "{}";
                     Bytes b;
                     // The writer can refuse a record, so its result is checked. It has to be an
                     // EXPECT: an ASSERT returns without a value, which a lambda returning Bytes
                     // does not allow.
                     EXPECT_TRUE(QVWriteSave(s, b));
                     return b;
                 },
                 {0x01, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, '{', '}'},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     _tQVPacketSave s;
                     if (!QVParseSave(in.data(), in.size(), s))
                         return std::nullopt;
                     Bytes out;
                     QVWriteSave(s, out);
                     return out;
                 },
                 true});

    c.push_back({"pause confirm",
                 [] {
                     Bytes b;
                     QVWritePauseConfirm({1}, b);
                     return b;
                 },
                 {0x01},
                 Reparse<_tQVPacketPauseConfirm>(QVParsePauseConfirm, QVWritePauseConfirm),
                 true});

    // One count byte comes first, then for each item its type, a one-byte size and the data: 1 + 6
    // + 6 = 13 bytes. Because the count is known in advance, a cut between two items is also
    // noticed as an error.
    c.push_back({"frame debug info with two items",
                 [] {
                     Bytes b;
                     QVWriteFrameDebugInfo({{0, {0x0A, 0x00, 0x05, 0x00}}, {1, {0x05, 0x00, 0x10, 0x00}}}, b);
                     return b;
                 },
                 {0x02, 0x00, 0x04, 0x0A, 0x00, 0x05, 0x00, 0x01, 0x04, 0x05, 0x00, 0x10, 0x00},
                 [](const Bytes& in) -> std::optional<Bytes> {
                     std::vector<tQVFrameDebugItem> items;
                     if (!QVParseFrameDebugInfo(in.data(), in.size(), items))
                         return std::nullopt;
                     Bytes out;
                     QVWriteFrameDebugInfo(items, out);
                     return out;
                 },
                 true});

    c.push_back({"local player slot",
                 [] {
                     Bytes b;
                     QVWriteLocalPlayerSlot({0, 3}, b);
                     return b;
                 },
                 {0x00, 0x03},
                 Reparse<_tQVPacketLocalPlayerSlot>(QVParseLocalPlayerSlot, QVWriteLocalPlayerSlot),
                 true});

    // The result byte is followed by a zero byte, a 16-bit length and the reason without a NUL.
    // Prefixes are not tested because a response with a cut reason still parses and just reports
    // no reason.
    c.push_back({"save response: failed with a reason",
                 [] {
                     _tQVPacketSaveResponse s;
                     s.result = 1;
                     s.reason = "full";
                     Bytes b;
                     QVWriteSaveResponse(s, b);
                     return b;
                 },
                 {0x01, 0x00, 0x04, 0x00, 'f', 'u', 'l', 'l'},
                 Reparse<_tQVPacketSaveResponse>(QVParseSaveResponse, QVWriteSaveResponse),
                 false});
    return c;
}

// Runs every row in both directions. The writer is compared with the layout first, so a mistake
// that writer and parser share cannot cancel itself out in the round trip.
TEST(QVPackets, EveryRecordBuildsAndParsesByteForByte) {
    for (const PacketCase& pc : Cases()) {
        SCOPED_TRACE(pc.name);
        Bytes built = pc.build();
        EXPECT_EQ(Hex(built), Hex(pc.expected)) << "built (actual) vs layout (expected)";
        // Parses the expected bytes and not the built ones, so a writer error does not also appear
        // as a parser error.
        std::optional<Bytes> again = pc.reparse(pc.expected);
        // Has to be an ASSERT because the next line dereferences the result. A failure here ends
        // the whole test, so the rows after it are not run.
        ASSERT_TRUE(again.has_value()) << "the layout's bytes did not parse";
        EXPECT_EQ(Hex(*again), Hex(pc.expected)) << "parse then write (actual) vs layout (expected)";
        if (pc.everyPrefixFails) {
            // Starts at 0, so empty input must be refused too, and stops one short of the complete
            // record.
            for (size_t n = 0; n < pc.expected.size(); ++n) {
                // The prefix is copied into a vector of its own, so both its size and its contents
                // end at the cut.
                Bytes cut(pc.expected.begin(), pc.expected.begin() + static_cast<long>(n));
                EXPECT_FALSE(pc.reparse(cut).has_value())
                    << "a " << n << "-byte prefix of " << pc.expected.size() << " bytes parsed";
            }
        }
    }
}

// Types outside 0 to 23 have no text and give null, so a caller must check the result before
// printing it.
TEST(QVPackets, LogTextsCoverTypesZeroToTwentyThree) {
    EXPECT_STREQ(QVPacketLogText(0), "QV_PACKET_INVALID - invalid or uninitialised packet");
    EXPECT_STREQ(QVPacketLogText(4), "QV_PACKET_AUDIO_SETUP");
    EXPECT_STREQ(QVPacketLogText(23), "QV_PACKET_SAVE_RESPONSE - Server has responded to a save request");
    EXPECT_EQ(QVPacketLogText(24), nullptr);
    EXPECT_EQ(QVPacketLogText(-1), nullptr);
}

// The header is six bytes, a 16-bit type and a 32-bit size. The size counts the payload only: 2
// here, although the whole frame has 8 bytes.
TEST(QVPackets, NetHeaderAndFrame) {
    Bytes frame = QVBuildFrame(QV_PACKET_PAUSE_CONTROL, {0x03, 0x01});
    EXPECT_EQ(Hex(frame), Hex({0x0D, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x01}));
    tQVNetHeaderFields h;
    ASSERT_TRUE(QVParseNetHeader(frame.data(), frame.size(), h));
    EXPECT_EQ(h.type, 13);
    EXPECT_EQ(h.dataSize, 2u);
    EXPECT_FALSE(QVParseNetHeader(frame.data(), 5, h));
}

// Splits the flags word: bit 0 adds the 2-byte packet count to the header, bits 3 to 5 are the
// stream, 6 to 8 the coder input and 9 to 15 the sequence. For example 0x01C0 >> 6 = 7 and 0xFE00
// >> 9 = 127. Bits 1 and 2 are set in 0x01FF and change none of the four results.
TEST(QVPackets, AVdataHeaderFlagFields) {
    struct Row {
        uint16_t flags;
        size_t headerSize;
        unsigned stream, input, sequence;
    } rows[] = {
        {0x0000, 6, 0, 0, 0}, {0x0001, 8, 0, 0, 0}, {0x0200, 6, 0, 0, 1},   {0x01FF, 8, 7, 7, 0},
        {0x0038, 6, 7, 0, 0}, {0x01C0, 6, 0, 7, 0}, {0xFE00, 6, 0, 0, 127},
    };
    for (const Row& r : rows) {
        tQVPacketAVdataHeader h;
        h.flags = r.flags;
        EXPECT_EQ(h.HeaderSize(), r.headerSize) << "flags 0x" << std::hex << r.flags;
        EXPECT_EQ(h.Stream(), r.stream) << "flags 0x" << std::hex << r.flags;
        EXPECT_EQ(h.CoderInput(), r.input) << "flags 0x" << std::hex << r.flags;
        EXPECT_EQ(h.Sequence(), r.sequence) << "flags 0x" << std::hex << r.flags;
    }
}

TEST(QVPackets, ParsedFieldsAreUnsignedAndLittleEndian) {
    // Bytes above 0x7F must come back as large unsigned values, not negatives.
    Bytes id = {0xFF, 0x00, 0x82, 0x83, 0x84, 0x01, 0xF0, 0x00, 0xFE};
    tQVPacketID p;
    ASSERT_TRUE(QVParseID(id.data(), id.size(), p));
    EXPECT_EQ(p.entityType, 255);
    EXPECT_EQ(p.versionMajor, 0x82);
    EXPECT_EQ(p.versionPatch, 0x84);
    EXPECT_EQ(p.parameter, 0xF0);
    EXPECT_EQ(p.players, 0xFE);

    Bytes ping = Zeros(40);
    // Bytes 20 to 23 hold the last of the three echoed numbers. Setting its lowest and highest
    // byte gives 0x80000001, which checks the byte order and the unsigned reading at once.
    ping[20] = 0x01;
    ping[23] = 0x80;
    tQVPacketPing r;
    ASSERT_TRUE(QVParsePing(ping.data(), ping.size(), r));
    EXPECT_EQ(r.echoMilliseconds, 0x80000001u);
}

TEST(QVPackets, VariableRecordsRefuseLengthsBeyondThePayload) {
    // Length fields that claim more bytes than arrived.
    Bytes gameEvent = {0x10, 0x00, 0x01, 0x00, 'a', 'b'};
    tQVPacketGameEvent e;
    EXPECT_FALSE(QVParseGameEvent(gameEvent.data(), gameEvent.size(), e));

    // The title length claims 255 bytes where one arrived. Parsers must compare a length with what
    // is left of the payload before they copy.
    Bytes hud = {0x00, 0x00, 0x00, 0xFF, 'x'};
    tQVPacketDataDisplaySetup s;
    EXPECT_FALSE(QVParseDataDisplaySetup(hud.data(), hud.size(), s));

    Bytes history = {0x01, 0x00, 0x09, 0x00, 0x01};
    std::vector<tQVInputHistoryEntry> entries;
    EXPECT_FALSE(QVParseInputHistory(history.data(), history.size(), entries));

    // The count announces three items, but the data ends after the first one, whose two bytes are
    // 01 00.
    Bytes debug = {0x03, 0x00, 0x02, 0x01, 0x00};
    std::vector<tQVFrameDebugItem> items;
    EXPECT_FALSE(QVParseFrameDebugInfo(debug.data(), debug.size(), items));
    // The parser fills the list as it goes, so a false result can leave items behind. Callers must
    // decide by the return value and not by whether the list is empty.
    EXPECT_EQ(items.size(), 1u) << "the whole first item is kept";

    // Input setup must be exactly 28 bytes.
    Bytes setup29 = Zeros(29);
    tQVPacketInputSetup is;
    EXPECT_FALSE(QVParseInputSetup(setup29.data(), setup29.size(), is));
}

// Only empty input is refused. The reason is optional: it is taken for result 1 alone, and only if
// all its bytes arrived. A reason announced as 5 bytes with 2 present still parses, with hasReason
// false, so the failure itself is not lost.
TEST(QVPackets, SaveResponseReasonOnlyWhenComplete) {
    struct Row {
        const char* what;
        Bytes bytes;
        uint8_t result;
        bool hasReason;
        std::string reason;
    } rows[] = {
        {"saved", {0x00, 0x00, 0x00, 0x00}, 0, false, ""},
        {"saved, one byte only", {0x00}, 0, false, ""},
        {"failed with reason", {0x01, 0x00, 0x02, 0x00, 'n', 'o'}, 1, true, "no"},
        {"failed, reason cut short", {0x01, 0x00, 0x05, 0x00, 'n', 'o'}, 1, false, ""},
        {"other result, text ignored", {0x07, 0x00, 0x02, 0x00, 'n', 'o'}, 7, false, ""},
    };
    for (const Row& r : rows) {
        // A new record for each row, so a reason from the row before cannot remain in it.
        _tQVPacketSaveResponse s;
        ASSERT_TRUE(QVParseSaveResponse(r.bytes.data(), r.bytes.size(), s)) << r.what;
        EXPECT_EQ(s.result, r.result) << r.what;
        EXPECT_EQ(s.hasReason, r.hasReason) << r.what;
        EXPECT_EQ(s.reason, r.reason) << r.what;
    }
    _tQVPacketSaveResponse s;
    EXPECT_FALSE(QVParseSaveResponse(nullptr, 0, s));
}

// The limit is 1407 bytes of JSON, which with the 7 bytes in front makes 1414. One byte more is
// refused, not cut, since shortened JSON would no longer parse.
TEST(QVPackets, SaveJsonLimit) {
    _tQVPacketSave s;
    s.json.assign(1407, 'x');
    Bytes b;
    EXPECT_TRUE(QVWriteSave(s, b));
    EXPECT_EQ(b.size(), 1414u);
    s.json.push_back('x');
    // A separate empty vector shows that a refused record writes nothing at all, not even its
    // fixed part.
    Bytes refused;
    EXPECT_FALSE(QVWriteSave(s, refused));
    EXPECT_TRUE(refused.empty());
}

// The length has to fit in one byte, so a longer title is shortened to 255. The size of 4 + 255
// shows that the text is cut together with its length, which keeps the two in agreement.
TEST(QVPackets, HudTitleIsCutAt255) {
    tQVPacketDataDisplaySetup s;
    s.title.assign(300, 't');
    Bytes b;
    QVWriteDataDisplaySetup(s, b);
    ASSERT_EQ(b.size(), 4u + 255u);
    EXPECT_EQ(b[3], 255);
}

TEST(QVPackets, MethodStringStopsAtNul) {
    // Eighteen zero bytes stand in for the fixed part of a video setup, so the method string
    // starts right after them.
    Bytes b = Zeros(18);
    for (char ch : std::string("abc"))
        b.push_back(static_cast<uint8_t>(ch));
    b.push_back(0);
    // Bytes after the NUL are ignored, so the z must not appear in the method.
    b.push_back('z');
    tQVPacketScreenHeader h;
    std::string m;
    ASSERT_TRUE(QVParseVideoSetup(b.data(), b.size(), h, m));
    EXPECT_EQ(m, "abc");
    Bytes noNul = Zeros(18);
    noNul.push_back('q');
    // Without a NUL the string ends with the payload. The variable m still holds abc at this
    // point, so the result q also shows that the parser replaces the text and does not append to
    // it.
    ASSERT_TRUE(QVParseVideoSetup(noNul.data(), noNul.size(), h, m));
    EXPECT_EQ(m, "q");
    // One byte short of the fixed part is an error, whereas a missing NUL is not.
    EXPECT_FALSE(QVParseVideoSetup(noNul.data(), 17, h, m));
}

} // namespace
