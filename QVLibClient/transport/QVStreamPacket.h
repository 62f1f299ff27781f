// What the transports themselves read and write of the stream protocol: the
// packet type numbers, the size limits, the A/V header the RTP session checks
// on every video and audio packet, the fixed sizes of the other packets it
// takes, and the frame report it sends. The catalogue of every payload
// (engine/QVPackets.h) builds on these.
//
// Records are plain structs in host form: the Parse functions read them from
// a payload (false on a short payload, nothing read past the end), the Write
// functions append their packed little-endian bytes. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum QVPacketType : uint16_t {
    QV_PACKET_INVALID = 0,
    QV_PACKET_ID = 1,
    QV_PACKET_VIDEO_SETUP = 2,
    QV_PACKET_VIDEO = 3,
    QV_PACKET_AUDIO_SETUP = 4,
    QV_PACKET_AUDIO = 5,
    QV_PACKET_INPUT_SETUP = 6,
    QV_PACKET_INPUT = 7,
    QV_PACKET_PING_REQ = 8,
    QV_PACKET_PING_REPLY = 9,
    QV_PACKET_PACKET_LOST = 10,
    QV_PACKET_HELLO_RTP = 11,
    QV_PACKET_GAME_EVENT = 12,
    QV_PACKET_PAUSE_CONTROL = 13,
    QV_PACKET_DATA_DISPLAY_SETUP = 14,
    QV_PACKET_CLIENTSTATS = 15,
    QV_PACKET_DATA_DISPLAY_UPDATE = 16,
    QV_PACKET_FRAME_REPORT = 17,
    QV_PACKET_INPUT_HISTORY = 18,
    QV_PACKET_SAVE = 19,
    QV_PACKET_PAUSE_CONFIRM = 20,
    QV_PACKET_FRAME_DEBUG_INFO = 21,
    QV_PACKET_LOCAL_PLAYER_SLOT = 22,
    QV_PACKET_SAVE_RESPONSE = 23,
};
constexpr int QV_PACKET_TYPE_COUNT = 24;

// Size limits of the transports.
constexpr uint32_t QV_PACKET_NET_HEADER_SIZE = 6;
constexpr uint32_t QV_TCP_MAX_DATA_SIZE = 1420; // largest TCP payload a receiver accepts
constexpr uint32_t QV_RTP_MAX_PACKET_SIZE = 1300; // outgoing RTP packet, net header included
constexpr uint8_t QV_RTP_PAYLOAD_TYPE = 127;

// Fixed sizes the RTP session checks before it hands a packet on: a hello
// (type 11) and the item header of a HUD update (type 16).
constexpr size_t QV_PACKET_HELLO_RTP_SIZE = 12;
constexpr size_t QV_PACKET_DATA_DISPLAY_UPDATE_HEADER_SIZE = 3;

// Stream numbers a data packet can name: three bits of its A/V flags.
constexpr int QV_STREAM_COUNT = 8;

// Types 3 and 5: A/V header at the start of the payload, coded data after it.
struct tQVPacketAVdataHeader {
    uint16_t frameNumber = 0;
    uint16_t timestamp = 0;
    uint16_t flags = 0;
    uint16_t packetCount = 0; // only on the wire when flags bit 0 is set

    bool HasPacketCount() const { return (flags & 0x0001) != 0; }
    size_t HeaderSize() const { return HasPacketCount() ? 8 : 6; }
    bool FrameFlag() const { return (flags & 0x0002) != 0; }
    bool ResetFlag() const { return (flags & 0x0004) != 0; }
    unsigned Stream() const { return (flags >> 3) & 0x7; }
    unsigned CoderInput() const { return (flags >> 6) & 0x7; }
    unsigned Sequence() const { return (flags >> 9) & 0x7F; }
};
// False when the payload is shorter than the header its flags announce.
bool QVParseAVdataHeader(const uint8_t* data, size_t size, tQVPacketAVdataHeader& out);
void QVWriteAVdataHeader(const tQVPacketAVdataHeader& in, std::vector<uint8_t>& out);

// Type 17 (9 bytes; 15 with its net header), client to server over RTP.
struct _tQVPacketFrameReport {
    static constexpr size_t kSize = 9;
    uint32_t frameNumber = 0;
    uint32_t history = 0;
    uint8_t stream = 0;
};
bool QVParseFrameReport(const uint8_t* data, size_t size, _tQVPacketFrameReport& out);
void QVWriteFrameReport(const _tQVPacketFrameReport& in, std::vector<uint8_t>& out);
