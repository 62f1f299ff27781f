// Game-server protocol: packet types and their payload records. The type
// numbers, the transports' size limits and the records the transports read
// or write themselves (A/V header, frame report) are transport/QVStreamPacket.h.
//
// Every packet is a 6-byte net header (u16 type, u32 data size, little-endian)
// followed by exactly data-size payload bytes. The records below are plain
// structs in host form; the Parse functions read them from a payload through a
// bounds-checked reader (false on a short payload, nothing read past the end)
// and the Write functions append their exact packed little-endian bytes.
// All functions here are pure and may be called on any thread.
#pragma once

#include "transport/QVStreamPacket.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Log text of a packet type, or null for a type outside 0..23.
const char* QVPacketLogText(int type);

// The client's own protocol version.
constexpr uint8_t QV_CLIENT_VERSION_MAJOR = 2;
constexpr uint8_t QV_CLIENT_VERSION_MINOR = 3;
constexpr uint8_t QV_CLIENT_VERSION_PATCH = 0;

// The net header in host form and its 6 wire bytes.
struct tQVNetHeaderFields {
    uint16_t type = 0;
    uint32_t dataSize = 0;
};
bool QVParseNetHeader(const uint8_t* data, size_t size, tQVNetHeaderFields& out);
void QVWriteNetHeader(uint16_t type, uint32_t dataSize, std::vector<uint8_t>& out);
// Header followed by the payload: one whole frame.
std::vector<uint8_t> QVBuildFrame(uint16_t type, const std::vector<uint8_t>& payload);

// Type 1.
struct tQVPacketID {
    static constexpr size_t kSize = 9;
    uint16_t entityType = 0;
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    uint8_t versionPatch = 0;
    uint8_t mode = 0; // 0: rtpPort follows; 1: parameter byte follows
    uint16_t rtpPort = 0; // bytes 6-7 (mode 0)
    uint8_t parameter = 0; // byte 6 (mode 1)
    uint8_t unused = 0; // byte 7 (mode 1)
    uint8_t players = 0;
};
bool QVParseID(const uint8_t* data, size_t size, tQVPacketID& out);
void QVWriteID(const tQVPacketID& in, std::vector<uint8_t>& out);

// Type 2: 18 bytes, then the coder method string (NUL-terminated by the writer).
struct tQVPacketScreenHeader {
    static constexpr size_t kSize = 18;
    int16_t stream = 0;
    int16_t width = 0;
    int16_t height = 0;
    float aspect = 0.0f;
    int32_t frameRateNumerator = 0;
    int32_t frameRateDenominator = 0;
};
// method: the bytes after the header up to the first NUL (or the end).
bool QVParseVideoSetup(const uint8_t* data, size_t size, tQVPacketScreenHeader& out, std::string& method);
void QVWriteVideoSetup(const tQVPacketScreenHeader& in, const std::string& method, std::vector<uint8_t>& out);

// Type 4: 6 bytes, then the coder method string.
struct tQVPacketAudioHeader {
    static constexpr size_t kSize = 6;
    int16_t stream = 0;
    uint8_t channels = 0;
    uint8_t bitsPerSample = 0;
    uint16_t sampleRate = 0;
};
bool QVParseAudioSetup(const uint8_t* data, size_t size, tQVPacketAudioHeader& out, std::string& method);
void QVWriteAudioSetup(const tQVPacketAudioHeader& in, const std::string& method, std::vector<uint8_t>& out);

// Type 6 (exactly 28 bytes).
struct tQVPacketInputSetup {
    static constexpr size_t kSize = 28;
    uint16_t controlsMask = 0;
    uint16_t controlStyle = 0;
    uint16_t joystickMask[3] = {0, 0, 0};
    int16_t analogueRelativeSpeed[6] = {0, 0, 0, 0, 0, 0};
    uint16_t analogueButtonMask = 0;
    uint16_t flags = 0;
    uint8_t maxPlayers = 0;
    uint8_t cursorType = 0;
};
bool QVParseInputSetup(const uint8_t* data, size_t size, tQVPacketInputSetup& out);
void QVWriteInputSetup(const tQVPacketInputSetup& in, std::vector<uint8_t>& out);
constexpr int g_aiAnaUsedMasks[6] = {0x0030, 0x00C0, 0x0300, 0x0400, 0x0800, 0x1000};
constexpr int g_aiAnaRelUsedMasks[6] = {0x20, 0x80, 0x200, 0, 0, 0};

// Type 7: contents word and the values it announces.
enum eQVInputContents : uint16_t {
    QV_INPUT_PLAYER_MASK = 0x000F,
    QV_INPUT_JOYSTICK0 = 0x0010,
    QV_INPUT_JOYSTICK1 = 0x0020,
    QV_INPUT_ANALOGUE_BUTTONS = 0x0080,
    QV_INPUT_ANALOGUE0 = 0x0100, // << axis, axes 0..5
    QV_INPUT_EXTRA = 0x4000,
};
constexpr uint8_t QV_INPUT_ITEM_KEY = 0;
constexpr uint8_t QV_INPUT_ITEM_INDEX = 1;
constexpr uint16_t QV_KEY_DOWN = 0x8000;

struct tQVInputExtraItem {
    uint8_t kind = 0;
    uint8_t second = 0; // 1 for a key event, the data length (2) for an input index
    uint16_t value = 0; // key word or input packet index
};
struct tQVInputPacket {
    uint16_t contents = 0;
    uint16_t joystick[2] = {0, 0}; // present per contents bit 0x10 / 0x20
    uint16_t analogueButtons = 0; // contents bit 0x80
    int16_t axes[6] = {0, 0, 0, 0, 0, 0}; // contents bits 0x100 << i
    // Extra section (contents bit 0x4000). withItemCount: the 2.1.2+ form with
    // a leading item count; otherwise one key event item alone.
    bool withItemCount = true;
    std::vector<tQVInputExtraItem> extra;
};
bool QVParseInput(const uint8_t* data, size_t size, bool withItemCount, tQVInputPacket& out);
void QVWriteInput(const tQVInputPacket& in, std::vector<uint8_t>& out);

// Types 8 and 9 (40 bytes).
struct tQVPacketPing {
    static constexpr size_t kSize = 40;
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
    uint32_t milliseconds = 0;
    uint32_t echoSeconds = 0;
    uint32_t echoMicroseconds = 0;
    uint32_t echoMilliseconds = 0;
    uint8_t opaque[16] = {};
};
bool QVParsePing(const uint8_t* data, size_t size, tQVPacketPing& out);
void QVWritePing(const tQVPacketPing& in, std::vector<uint8_t>& out);
// A request carrying the sender's time; the echo fields and opaque bytes zero.
tQVPacketPing QVMakePingRequest(uint32_t seconds, uint32_t microseconds, uint32_t milliseconds);
// The reply to request: the replier's time, the request's first 12 bytes echoed
// and its bytes 24..39 copied unchanged.
tQVPacketPing QVMakePingReply(const tQVPacketPing& request, uint32_t seconds, uint32_t microseconds,
                              uint32_t milliseconds);

// Type 11 (12 bytes, RTP only).
struct tQVPacketHelloRTP {
    static constexpr size_t kSize = QV_PACKET_HELLO_RTP_SIZE;
    uint16_t entityType = 0;
    uint16_t sequence = 0;
    uint32_t ownNumber = 0;
    uint32_t peerNumber = 0;
};
bool QVParseHelloRTP(const uint8_t* data, size_t size, tQVPacketHelloRTP& out);
void QVWriteHelloRTP(const tQVPacketHelloRTP& in, std::vector<uint8_t>& out);

// Type 12: one part of a game event's text.
struct tQVPacketGameEvent {
    static constexpr size_t kHeaderSize = 4;
    uint8_t lastPart = 0;
    uint8_t player = 0;
    std::string text;
};
bool QVParseGameEvent(const uint8_t* data, size_t size, tQVPacketGameEvent& out);
void QVWriteGameEvent(const tQVPacketGameEvent& in, std::vector<uint8_t>& out);

// Type 13 (2 bytes).
struct tQVPacketPauseControl {
    static constexpr size_t kSize = 2;
    uint8_t player = 0;
    uint8_t pause = 0;
};
bool QVParsePauseControl(const uint8_t* data, size_t size, tQVPacketPauseControl& out);
void QVWritePauseControl(const tQVPacketPauseControl& in, std::vector<uint8_t>& out);

// Type 14: one HUD item definition.
struct tQVPacketDataDisplaySetup {
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kMaxTitle = 255;
    uint8_t player = 0;
    uint8_t item = 0;
    uint8_t itemType = 0; // 0 text, 1 time up, 2 time down, 3 integer
    std::string title;
};
bool QVParseDataDisplaySetup(const uint8_t* data, size_t size, tQVPacketDataDisplaySetup& out);
// A title longer than 255 bytes is cut to 255 (the caller logs it).
void QVWriteDataDisplaySetup(const tQVPacketDataDisplaySetup& in, std::vector<uint8_t>& out);

// Type 16: new value or removal of one HUD item. The layout depends on the type
// the item was set up with, so the reader is told whether it is a text item.
struct tQVPacketDataDisplayUpdate {
    static constexpr size_t kHeaderSize = QV_PACKET_DATA_DISPLAY_UPDATE_HEADER_SIZE;
    static constexpr size_t kTextOffset = 7;
    uint8_t player = 0;
    uint8_t item = 0;
    uint8_t flags = 0; // bit 0: remove
    uint32_t value = 0;
    std::string text;
    bool Remove() const { return (flags & 1) != 0; }
};
bool QVParseDataDisplayUpdate(const uint8_t* data, size_t size, bool textItem, tQVPacketDataDisplayUpdate& out);
void QVWriteDataDisplayUpdate(const tQVPacketDataDisplayUpdate& in, bool textItem, std::vector<uint8_t>& out);

// Type 18: input history entries, oldest first, at most 1294 bytes in all.
constexpr size_t QV_INPUT_HISTORY_MAX_SIZE = 1294;
struct tQVInputHistoryEntry {
    uint16_t sequence = 0;
    std::vector<uint8_t> payload; // a type-7 payload
};
bool QVParseInputHistory(const uint8_t* data, size_t size, std::vector<tQVInputHistoryEntry>& out);
void QVWriteInputHistoryEntry(const tQVInputHistoryEntry& in, std::vector<uint8_t>& out);

// Type 19: a save request.
struct _tQVPacketSave {
    static constexpr size_t kHeaderSize = 7;
    static constexpr size_t kMaxJson = 1407;
    uint32_t kind = 1;
    uint8_t player = 0;
    std::string json;
};
bool QVParseSave(const uint8_t* data, size_t size, _tQVPacketSave& out);
// False (nothing written) when the JSON text is longer than 1407 bytes.
bool QVWriteSave(const _tQVPacketSave& in, std::vector<uint8_t>& out);

// Type 20: the server's pause state (only byte 0 is read).
struct _tQVPacketPauseConfirm {
    static constexpr size_t kSize = 1;
    uint8_t paused = 0;
};
bool QVParsePauseConfirm(const uint8_t* data, size_t size, _tQVPacketPauseConfirm& out);
void QVWritePauseConfirm(const _tQVPacketPauseConfirm& in, std::vector<uint8_t>& out);

// Type 21: frame debug info items. Items are read while they lie wholly inside
// the payload; a truncated last item ends the list (and the parse says false).
struct tQVFrameDebugItem {
    uint8_t kind = 0;
    std::vector<uint8_t> data;
};
bool QVParseFrameDebugInfo(const uint8_t* data, size_t size, std::vector<tQVFrameDebugItem>& out);
void QVWriteFrameDebugInfo(const std::vector<tQVFrameDebugItem>& items, std::vector<uint8_t>& out);

// Type 22 (2 bytes).
struct _tQVPacketLocalPlayerSlot {
    static constexpr size_t kSize = 2;
    uint8_t status = 0; // 0: the local player has disconnected
    uint8_t slot = 0;
};
bool QVParseLocalPlayerSlot(const uint8_t* data, size_t size, _tQVPacketLocalPlayerSlot& out);
void QVWriteLocalPlayerSlot(const _tQVPacketLocalPlayerSlot& in, std::vector<uint8_t>& out);

// Type 23: the answer to the last save request. The reason is kept only for
// result 1 when the payload holds all n of its bytes.
struct _tQVPacketSaveResponse {
    static constexpr size_t kHeaderSize = 4;
    uint8_t result = 0;
    uint8_t unused = 0;
    uint16_t reasonLength = 0;
    bool hasReason = false;
    std::string reason;
};
bool QVParseSaveResponse(const uint8_t* data, size_t size, _tQVPacketSaveResponse& out);
void QVWriteSaveResponse(const _tQVPacketSaveResponse& in, std::vector<uint8_t>& out);
