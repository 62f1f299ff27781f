/*
 * Converts packet payloads between wire bytes and host records, one Parse and Write pair per
 * packet type. A parser reads through a CQVByteReader into a local record and assigns it to the
 * output only on success, so a failed parse leaves the caller's record as it was;
 * QVParseFrameDebugInfo is the exception and fills its list as it goes. Writers append to the
 * caller's vector without clearing it, which lets QVBuildFrame put header and payload in one
 * buffer. The field order in a pair must stay identical, since the bytes carry no field names.
 */
#include "engine/QVPackets.h"

#include "engine/QVByteStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed directly by type number, so the order is part of the meaning: entry 7 is input, entry 18
// the input history. A new type's text has to go at its own number.
const char* const kPacketLogText[QV_PACKET_TYPE_COUNT] = {
    "QV_PACKET_INVALID - invalid or uninitialised packet",
    "QV_PACKET_ID - Packet identifying peer",
    "QV_PACKET_VIDEO_SETUP - Packet describing link / method etc.",
    "QV_PACKET_VIDEO - Updated video data",
    "QV_PACKET_AUDIO_SETUP",
    "QV_PACKET_AUDIO - Updated audio data",
    "QV_PACKET_INPUT_SETUP - Player input setup",
    "QV_PACKET_INPUT - Player input",
    "QV_PACKET_PING_REQ - Please can I have a ping response?",
    "QV_PACKET_PING_REPLY - Ping reply",
    "QV_PACKET_PACKET_LOST. These are only sent by out-of-date clients! Notify user",
    "QV_PACKET_HELLO_RTP - Peer is trying to establish an RTP connection",
    "QV_PACKET_GAME_EVENT - A game event or error has occurred",
    "QV_PACKET_PAUSE_CONTROL - Pause/unpause the emulator",
    "QV_PACKET_DATA_DISPLAY_SETUP - Set up a HUD display item",
    "QV_PACKET_CLIENTSTATS - Client statistics",
    "QV_PACKET_DATA_DISPLAY_UPDATE - Update a HUD display item",
    "QV_PACKET_FRAME_REPORT - A report on video success",
    "QV_PACKET_INPUT_HISTORY - Player input history",
    "QV_PACKET_SAVE - Trigger a save",
    "QV_PACKET_PAUSE_CONFIRM - Server reports pause state",
    "QV_PACKET_FRAME_DEBUG_INFO - Frame debug info",
    "QV_PACKET_LOCAL_PLAYER_SLOT - Local player (on peer) status change",
    "QV_PACKET_SAVE_RESPONSE - Server has responded to a save request",
};
static_assert(sizeof(kPacketLogText) / sizeof(kPacketLogText[0]) == QV_PACKET_TYPE_COUNT,
              "one log text per packet type");

// Method strings end at the writer's NUL byte; a payload without one ends at its size.
std::string MethodText(const uint8_t* p, size_t n) {
    // An empty tail skips the search, so memchr is not handed a pointer that may not have been
    // set.
    const void* nul = n ? std::memchr(p, 0, n) : nullptr;
    // Seven bytes holding "h264", a NUL and two more bytes give length 4; whatever follows the
    // first NUL is dropped.
    size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : n;
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace

const char* QVPacketLogText(int type) {
    // The parameter is a signed int, so both ends need a test before it is used as a table index.
    if (type < 0 || type >= QV_PACKET_TYPE_COUNT)
        return nullptr;
    return kPacketLogText[type];
}

// Needs six bytes. The data size is handed back as read and is not compared with size, so the
// caller still has to check that the whole payload has arrived.
bool QVParseNetHeader(const uint8_t* data, size_t size, tQVNetHeaderFields& out) {
    CQVByteReader r(data, size);
    tQVNetHeaderFields h;
    if (!r.U16(h.type) || !r.U32(h.dataSize))
        return false;
    out = h;
    return true;
}

void QVWriteNetHeader(uint16_t type, uint32_t dataSize, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U16(type);
    w.U32(dataSize);
}

// A type 7 payload of 11 bytes becomes a 17-byte frame that starts 07 00 0B 00 00 00. The reserve
// lets header and payload share one allocation.
std::vector<uint8_t> QVBuildFrame(uint16_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame;
    frame.reserve(QV_PACKET_NET_HEADER_SIZE + payload.size());
    QVWriteNetHeader(type, static_cast<uint32_t>(payload.size()), frame);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

bool QVParseID(const uint8_t* data, size_t size, tQVPacketID& out) {
    CQVByteReader r(data, size);
    tQVPacketID p;
    // This one length test covers all nine bytes, which is why the results of the reads below are
    // not checked. Longer payloads are accepted and the rest is ignored.
    if (size < tQVPacketID::kSize)
        return false;
    r.U16(p.entityType);
    r.U8(p.versionMajor);
    r.U8(p.versionMinor);
    r.U8(p.versionPatch);
    r.U8(p.mode);
    // Bytes 6 and 7 mean different things per mode, so they are read both ways: r6 takes them as
    // the port while r, still standing at byte 6, takes them as parameter and unused. The caller
    // has to look at mode to know which reading counts. For bytes 34 12, rtpPort is 0x1234,
    // parameter 0x34 and unused 0x12.
    CQVByteReader r6(data + 6, 2);
    r6.U16(p.rtpPort);
    r.U8(p.parameter);
    r.U8(p.unused);
    r.U8(p.players);
    out = p;
    return true;
}

void QVWriteID(const tQVPacketID& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U16(in.entityType);
    w.U8(in.versionMajor);
    w.U8(in.versionMinor);
    w.U8(in.versionPatch);
    w.U8(in.mode);
    // Both branches write exactly two bytes, so players lands at byte 8 and the payload is nine
    // bytes in either mode. Any mode other than 0 takes the second form.
    if (in.mode == 0) {
        w.U16(in.rtpPort);
    } else {
        w.U8(in.parameter);
        w.U8(in.unused);
    }
    w.U8(in.players);
}

bool QVParseVideoSetup(const uint8_t* data, size_t size, tQVPacketScreenHeader& out, std::string& method) {
    CQVByteReader r(data, size);
    tQVPacketScreenHeader h;
    if (!r.I16(h.stream) || !r.I16(h.width) || !r.I16(h.height) || !r.F32(h.aspect) || !r.I32(h.frameRateNumerator) ||
        !r.I32(h.frameRateDenominator))
        return false;
    const uint8_t* rest = nullptr;
    // Everything after the 18 fixed bytes belongs to the method. Asking for exactly Remaining()
    // bytes cannot run short, and a payload that ends after the header gives an empty method.
    size_t n = r.Remaining();
    r.Bytes(n, rest);
    out = h;
    method = MethodText(rest, n);
    return true;
}

void QVWriteVideoSetup(const tQVPacketScreenHeader& in, const std::string& method, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.I16(in.stream);
    w.I16(in.width);
    w.I16(in.height);
    w.F32(in.aspect);
    w.I32(in.frameRateNumerator);
    w.I32(in.frameRateDenominator);
    w.Bytes(method.data(), method.size());
    // The NUL ends the string for MethodText. A method with a NUL inside would be read back only
    // up to that one.
    w.U8(0);
}

bool QVParseAudioSetup(const uint8_t* data, size_t size, tQVPacketAudioHeader& out, std::string& method) {
    CQVByteReader r(data, size);
    tQVPacketAudioHeader h;
    // Six fixed bytes are required; the method string after them is handled as in the video setup
    // and may be empty.
    if (!r.I16(h.stream) || !r.U8(h.channels) || !r.U8(h.bitsPerSample) || !r.U16(h.sampleRate))
        return false;
    const uint8_t* rest = nullptr;
    size_t n = r.Remaining();
    r.Bytes(n, rest);
    out = h;
    method = MethodText(rest, n);
    return true;
}

void QVWriteAudioSetup(const tQVPacketAudioHeader& in, const std::string& method, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.I16(in.stream);
    w.U8(in.channels);
    w.U8(in.bitsPerSample);
    w.U16(in.sampleRate);
    w.Bytes(method.data(), method.size());
    w.U8(0);
}

bool QVParseInputSetup(const uint8_t* data, size_t size, tQVPacketInputSetup& out) {
    // The size has to match exactly, unlike the other records, where extra bytes are tolerated.
    // The reads below add up to it: 2 + 2 + 3*2 + 6*2 + 2 + 2 + 1 + 1 = 28.
    if (size != tQVPacketInputSetup::kSize)
        return false;
    CQVByteReader r(data, size);
    tQVPacketInputSetup s;
    r.U16(s.controlsMask);
    r.U16(s.controlStyle);
    for (uint16_t& m : s.joystickMask)
        r.U16(m);
    for (int16_t& v : s.analogueRelativeSpeed)
        r.I16(v);
    r.U16(s.analogueButtonMask);
    r.U16(s.flags);
    r.U8(s.maxPlayers);
    if (!r.U8(s.cursorType))
        return false;
    out = s;
    return true;
}

void QVWriteInputSetup(const tQVPacketInputSetup& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U16(in.controlsMask);
    w.U16(in.controlStyle);
    for (uint16_t m : in.joystickMask)
        w.U16(m);
    for (int16_t v : in.analogueRelativeSpeed)
        w.I16(v);
    w.U16(in.analogueButtonMask);
    w.U16(in.flags);
    w.U8(in.maxPlayers);
    w.U8(in.cursorType);
}

// The payload does not say whether its extra section starts with an item count, so withItemCount
// must come from the peer's version. A wrong value would shift each item by one byte.
bool QVParseInput(const uint8_t* data, size_t size, bool withItemCount, tQVInputPacket& out) {
    CQVByteReader r(data, size);
    tQVInputPacket p;
    p.withItemCount = withItemCount;
    if (!r.U16(p.contents))
        return false;
    // The contents bit is tested first, so an absent field consumes no bytes and keeps its default
    // of 0. The order of these reads is the wire order. Contents 0x0191 means player 0, joystick
    // 0, analogue buttons and axis 0, eight bytes in all.
    if ((p.contents & QV_INPUT_JOYSTICK0) && !r.U16(p.joystick[0]))
        return false;
    if ((p.contents & QV_INPUT_JOYSTICK1) && !r.U16(p.joystick[1]))
        return false;
    if ((p.contents & QV_INPUT_ANALOGUE_BUTTONS) && !r.U16(p.analogueButtons))
        return false;
    for (int i = 0; i < 6; ++i)
        if ((p.contents & (QV_INPUT_ANALOGUE0 << i)) && !r.I16(p.axes[i]))
            return false;
    if (p.contents & QV_INPUT_EXTRA) {
        // Without a leading count the section is exactly one item. With one, a count of 0 is valid
        // and leaves the list empty.
        uint8_t count = 1;
        if (withItemCount && !r.U8(count))
            return false;
        for (unsigned i = 0; i < count; ++i) {
            tQVInputExtraItem item;
            if (!r.U8(item.kind) || !r.U8(item.second) || !r.U16(item.value))
                return false;
            p.extra.push_back(item);
        }
    }
    out = p;
    return true;
}

// The contents word alone decides what is written: a value whose bit is clear is left out, and a
// set bit whose value was never filled in sends 0. Callers therefore have to set bit and value
// together.
void QVWriteInput(const tQVInputPacket& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U16(in.contents);
    if (in.contents & QV_INPUT_JOYSTICK0)
        w.U16(in.joystick[0]);
    if (in.contents & QV_INPUT_JOYSTICK1)
        w.U16(in.joystick[1]);
    if (in.contents & QV_INPUT_ANALOGUE_BUTTONS)
        w.U16(in.analogueButtons);
    for (int i = 0; i < 6; ++i)
        if (in.contents & (QV_INPUT_ANALOGUE0 << i))
            w.I16(in.axes[i]);
    if (in.contents & QV_INPUT_EXTRA) {
        // The limit is applied before the count byte is written, so the byte and the number of
        // items that follow agree. In the form without a count only the first item can go out,
        // because the reader expects just one.
        size_t count = std::min<size_t>(in.extra.size(), 255);
        if (in.withItemCount)
            w.U8(static_cast<uint8_t>(count));
        else
            count = std::min<size_t>(count, 1);
        for (size_t i = 0; i < count; ++i) {
            w.U8(in.extra[i].kind);
            w.U8(in.extra[i].second);
            w.U16(in.extra[i].value);
        }
    }
}

bool QVParsePing(const uint8_t* data, size_t size, tQVPacketPing& out) {
    CQVByteReader r(data, size);
    tQVPacketPing p;
    // Six 32-bit fields and 16 opaque bytes make the 40 bytes; a payload shorter than that fails
    // as a whole.
    if (!r.U32(p.seconds) || !r.U32(p.microseconds) || !r.U32(p.milliseconds) || !r.U32(p.echoSeconds) ||
        !r.U32(p.echoMicroseconds) || !r.U32(p.echoMilliseconds) || !r.Copy(sizeof p.opaque, p.opaque))
        return false;
    out = p;
    return true;
}

void QVWritePing(const tQVPacketPing& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U32(in.seconds);
    w.U32(in.microseconds);
    w.U32(in.milliseconds);
    w.U32(in.echoSeconds);
    w.U32(in.echoMicroseconds);
    w.U32(in.echoMilliseconds);
    w.Bytes(in.opaque, sizeof in.opaque);
}

tQVPacketPing QVMakePingRequest(uint32_t seconds, uint32_t microseconds, uint32_t milliseconds) {
    tQVPacketPing p;
    p.seconds = seconds;
    p.microseconds = microseconds;
    p.milliseconds = milliseconds;
    return p;
}

tQVPacketPing QVMakePingReply(const tQVPacketPing& request, uint32_t seconds, uint32_t microseconds,
                              uint32_t milliseconds) {
    tQVPacketPing p;
    p.seconds = seconds;
    p.microseconds = microseconds;
    p.milliseconds = milliseconds;
    // The requester's own clock values move into the echo fields, so it can measure the round trip
    // without the two clocks agreeing. A request sent at second 5 comes back with echoSeconds 5,
    // whatever seconds says.
    p.echoSeconds = request.seconds;
    p.echoMicroseconds = request.microseconds;
    p.echoMilliseconds = request.milliseconds;
    std::memcpy(p.opaque, request.opaque, sizeof p.opaque);
    return p;
}

bool QVParseHelloRTP(const uint8_t* data, size_t size, tQVPacketHelloRTP& out) {
    CQVByteReader r(data, size);
    tQVPacketHelloRTP h;
    // 2 + 2 + 4 + 4 gives the 12 bytes of the record.
    if (!r.U16(h.entityType) || !r.U16(h.sequence) || !r.U32(h.ownNumber) || !r.U32(h.peerNumber))
        return false;
    out = h;
    return true;
}

void QVWriteHelloRTP(const tQVPacketHelloRTP& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U16(in.entityType);
    w.U16(in.sequence);
    w.U32(in.ownNumber);
    w.U32(in.peerNumber);
}

bool QVParseGameEvent(const uint8_t* data, size_t size, tQVPacketGameEvent& out) {
    CQVByteReader r(data, size);
    uint16_t n = 0;
    tQVPacketGameEvent e;
    // The text length leads on the wire but is not kept in the record, as text carries its own
    // size. The text "Hi" as last part for player 1 is 02 00 01 01 48 69. A length larger than the
    // bytes left fails the parse.
    if (!r.U16(n) || !r.U8(e.lastPart) || !r.U8(e.player) || !r.Text(n, e.text))
        return false;
    out = e;
    return true;
}

void QVWriteGameEvent(const tQVPacketGameEvent& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    // The length field has 16 bits, so longer text is cut to 65535 bytes here. Splitting a long
    // event into parts with lastPart is up to the caller.
    size_t n = std::min<size_t>(in.text.size(), 0xFFFF);
    w.U16(static_cast<uint16_t>(n));
    w.U8(in.lastPart);
    w.U8(in.player);
    w.Bytes(in.text.data(), n);
}

bool QVParsePauseControl(const uint8_t* data, size_t size, tQVPacketPauseControl& out) {
    CQVByteReader r(data, size);
    tQVPacketPauseControl p;
    if (!r.U8(p.player) || !r.U8(p.pause))
        return false;
    out = p;
    return true;
}

void QVWritePauseControl(const tQVPacketPauseControl& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U8(in.player);
    w.U8(in.pause);
}

bool QVParseDataDisplaySetup(const uint8_t* data, size_t size, tQVPacketDataDisplaySetup& out) {
    CQVByteReader r(data, size);
    tQVPacketDataDisplaySetup s;
    uint8_t n = 0;
    if (!r.U8(s.player) || !r.U8(s.item) || !r.U8(s.itemType) || !r.U8(n) || !r.Text(n, s.title))
        return false;
    out = s;
    return true;
}

void QVWriteDataDisplaySetup(const tQVPacketDataDisplaySetup& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    // The cut keeps the length byte true: a 300-byte title goes out as 255 bytes, whereas a bare
    // cast would announce 44 and still be followed by all 300.
    size_t n = std::min(in.title.size(), tQVPacketDataDisplaySetup::kMaxTitle);
    w.U8(in.player);
    w.U8(in.item);
    w.U8(in.itemType);
    w.U8(static_cast<uint8_t>(n));
    w.Bytes(in.title.data(), n);
}

// textItem has to match the type the item was set up with, because nothing in the update tells the
// two layouts apart.
bool QVParseDataDisplayUpdate(const uint8_t* data, size_t size, bool textItem, tQVPacketDataDisplayUpdate& out) {
    CQVByteReader r(data, size);
    tQVPacketDataDisplayUpdate u;
    if (!r.U8(u.player) || !r.U8(u.item) || !r.U8(u.flags))
        return false;
    // A removal ends after the three header bytes, so no value or text is expected.
    if (!u.Remove()) {
        if (textItem) {
            uint8_t n = 0;
            // Three filler bytes after the length put the text at byte 7, which is kTextOffset. A
            // number instead follows the header directly, at byte 3.
            if (!r.U8(n) || !r.Skip(3) || !r.Text(n, u.text))
                return false;
        } else if (!r.U32(u.value)) {
            return false;
        }
    }
    out = u;
    return true;
}

void QVWriteDataDisplayUpdate(const tQVPacketDataDisplayUpdate& in, bool textItem, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U8(in.player);
    w.U8(in.item);
    w.U8(in.flags);
    if (in.Remove())
        return;
    if (textItem) {
        size_t n = std::min<size_t>(in.text.size(), 255);
        w.U8(static_cast<uint8_t>(n));
        // These match the three bytes the parser skips; the text "OK" makes an update of 3 + 1 + 3
        // + 2 = 9 bytes.
        w.Zeros(3);
        w.Bytes(in.text.data(), n);
    } else {
        w.U32(in.value);
    }
}

bool QVParseInputHistory(const uint8_t* data, size_t size, std::vector<tQVInputHistoryEntry>& out) {
    CQVByteReader r(data, size);
    std::vector<tQVInputHistoryEntry> entries;
    // Entries lie back to back without a count, so the end of the payload ends the list. Each
    // round uses up at least four bytes or fails, so the loop finishes. An empty payload is a
    // valid, empty history, while one truncated entry rejects the whole payload.
    while (r.Remaining() > 0) {
        tQVInputHistoryEntry e;
        uint16_t n = 0;
        const uint8_t* p = nullptr;
        if (!r.U16(e.sequence) || !r.U16(n) || !r.Bytes(n, p))
            return false;
        e.payload.assign(p, p + n);
        entries.push_back(std::move(e));
    }
    out = std::move(entries);
    return true;
}

// Appends a single entry of four header bytes plus payload; a whole history is just such entries
// joined together, as CQVInputHistory::AddLocked does. A 6-byte payload takes 10 bytes.
void QVWriteInputHistoryEntry(const tQVInputHistoryEntry& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    size_t n = std::min<size_t>(in.payload.size(), 0xFFFF);
    w.U16(in.sequence);
    w.U16(static_cast<uint16_t>(n));
    w.Bytes(in.payload.data(), n);
}

bool QVParseSave(const uint8_t* data, size_t size, _tQVPacketSave& out) {
    CQVByteReader r(data, size);
    _tQVPacketSave s;
    uint16_t n = 0;
    // The seven header bytes are kind, player and JSON length. The text is only copied, not
    // checked as JSON, and the writer's kMaxJson limit is not applied here.
    if (!r.U32(s.kind) || !r.U8(s.player) || !r.U16(n) || !r.Text(n, s.json))
        return false;
    out = s;
    return true;
}

bool QVWriteSave(const _tQVPacketSave& in, std::vector<uint8_t>& out) {
    // Tested before anything is appended, so a refusal leaves out unchanged. The text is refused
    // rather than cut, since a shortened JSON text would no longer parse. The largest payload is 7
    // + 1407 = 1414 bytes.
    if (in.json.size() > _tQVPacketSave::kMaxJson)
        return false;
    CQVByteWriter w(out);
    w.U32(in.kind);
    w.U8(in.player);
    w.U16(static_cast<uint16_t>(in.json.size()));
    w.Bytes(in.json.data(), in.json.size());
    return true;
}

bool QVParsePauseConfirm(const uint8_t* data, size_t size, _tQVPacketPauseConfirm& out) {
    CQVByteReader r(data, size);
    _tQVPacketPauseConfirm p;
    if (!r.U8(p.paused))
        return false;
    out = p;
    return true;
}

void QVWritePauseConfirm(const _tQVPacketPauseConfirm& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U8(in.paused);
}

bool QVParseFrameDebugInfo(const uint8_t* data, size_t size, std::vector<tQVFrameDebugItem>& out) {
    CQVByteReader r(data, size);
    // The list is cleared even if the parse then fails. Items go straight into it, so with a count
    // of 3 and a truncated second item the caller gets false and one complete item.
    out.clear();
    uint8_t count = 0;
    if (!r.U8(count))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        tQVFrameDebugItem item;
        uint8_t m = 0;
        const uint8_t* p = nullptr;
        if (!r.U8(item.kind) || !r.U8(m) || !r.Bytes(m, p))
            return false;
        item.data.assign(p, p + m);
        out.push_back(std::move(item));
    }
    return true;
}

void QVWriteFrameDebugInfo(const std::vector<tQVFrameDebugItem>& items, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    // Item count and item length are single bytes, so items past the 255th and data past 255 bytes
    // are left out.
    size_t count = std::min<size_t>(items.size(), 255);
    w.U8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        size_t m = std::min<size_t>(items[i].data.size(), 255);
        w.U8(items[i].kind);
        w.U8(static_cast<uint8_t>(m));
        w.Bytes(items[i].data.data(), m);
    }
}

bool QVParseLocalPlayerSlot(const uint8_t* data, size_t size, _tQVPacketLocalPlayerSlot& out) {
    CQVByteReader r(data, size);
    _tQVPacketLocalPlayerSlot s;
    // Both bytes are required; the values are passed on without a range check.
    if (!r.U8(s.status) || !r.U8(s.slot))
        return false;
    out = s;
    return true;
}

void QVWriteLocalPlayerSlot(const _tQVPacketLocalPlayerSlot& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    w.U8(in.status);
    w.U8(in.slot);
}

bool QVParseSaveResponse(const uint8_t* data, size_t size, _tQVPacketSaveResponse& out) {
    CQVByteReader r(data, size);
    _tQVPacketSaveResponse s;
    if (!r.U8(s.result))
        return false;
    // A short answer is still an answer: without its length field it has no reason.
    if (r.U8(s.unused) && r.U16(s.reasonLength) && s.result == 1)
        s.hasReason = r.Text(s.reasonLength, s.reason);
    out = s;
    return true;
}

void QVWriteSaveResponse(const _tQVPacketSaveResponse& in, std::vector<uint8_t>& out) {
    CQVByteWriter w(out);
    // The length comes from the reason itself; reasonLength and hasReason in the record are not
    // consulted. The reason is written for any result, although the parser keeps it only for
    // result 1.
    size_t n = std::min<size_t>(in.reason.size(), 0xFFFF);
    w.U8(in.result);
    w.U8(in.unused);
    w.U16(static_cast<uint16_t>(n));
    w.Bytes(in.reason.data(), n);
}
