#pragma once
// The game server's own codec for the session-start packets (identification,
// ping, RTP hello, frame report), written apart from the engine's records so
// a layout fault on one side shows in the tests. Little-endian, packed.

#include <cstdint>
#include <optional>
#include <string>

#include "support/gameserver/Frame.h"

namespace gameserver {

// Packet types the server speaks.
enum PacketType : uint16_t {
    kPacketId = 1,
    kPacketVideoSetup = 2,
    kPacketVideo = 3,
    kPacketAudioSetup = 4,
    kPacketAudio = 5,
    kPacketInputSetup = 6,
    kPacketInput = 7,
    kPacketPingRequest = 8,
    kPacketPingReply = 9,
    kPacketHelloRTP = 11,
    kPacketDataDisplayUpdate = 16,
    kPacketFrameReport = 17,
    kPacketInputHistory = 18,
    kPacketFrameDebugInfo = 21,
};

// Identification (9 bytes). Mode 0 carries an RTP port, mode 1 a parameter byte.
struct IdPacket {
    uint16_t entityType = 0;
    uint8_t major = 0, minor = 0, patch = 0;
    uint8_t mode = 0;
    uint16_t rtpPort = 0; // mode 0
    uint8_t parameter = 0; // mode 1
    uint8_t players = 0;
};
Bytes EncodeId(const IdPacket& id);
std::optional<IdPacket> DecodeId(const Bytes& payload);

// Ping request or reply (40 bytes).
struct PingPacket {
    uint32_t seconds = 0, microseconds = 0, milliseconds = 0;
    uint32_t echoSeconds = 0, echoMicroseconds = 0, echoMilliseconds = 0;
    uint8_t opaque[16] = {};
};
Bytes EncodePing(const PingPacket& ping);
std::optional<PingPacket> DecodePing(const Bytes& payload);

// RTP hello (12 bytes).
struct HelloPacket {
    uint16_t entityType = 0;
    uint16_t sequence = 0;
    uint32_t own = 0; // sender's handshake number
    uint32_t echo = 0; // the peer's number as last received, 0 before
};
Bytes EncodeHello(const HelloPacket& hello);
std::optional<HelloPacket> DecodeHello(const Bytes& payload);

// Frame report (9 bytes).
struct FrameReport {
    uint32_t frame = 0;
    uint32_t history = 0;
    uint8_t stream = 0;
};
std::optional<FrameReport> DecodeFrameReport(const Bytes& payload);

// Video setup (type 2): 18 bytes, then the coder method string and its NUL.
struct VideoSetup {
    int16_t stream = 0, width = 0, height = 0;
    float aspect = 0.0f;
    int32_t rateNumerator = 0, rateDenominator = 0;
};
Bytes EncodeVideoSetup(const VideoSetup& setup, const std::string& method);

// Audio setup (type 4): 6 bytes, then the coder method string and its NUL.
struct AudioSetup {
    int16_t stream = 0;
    uint8_t channels = 0, bitsPerSample = 0;
    uint16_t sampleRate = 0;
};
Bytes EncodeAudioSetup(const AudioSetup& setup, const std::string& method);

// Video or audio data (types 3 and 5): the A/V header, then the coded bytes.
// Flags: bit 0 packet count follows, bit 1 frame flag, bit 2 reset, bits 3-5
// stream, 6-8 coder input, 9-15 packet sequence within the frame.
struct AVHeader {
    uint16_t frame = 0, timestamp = 0, flags = 0;
    uint16_t packetCount = 0; // written only when flags bit 0 is set
};
Bytes EncodeAVPacket(const AVHeader& header, const Bytes& coded);

// A stream packet as an RTP payload: 6-byte net header, then the payload.
Bytes EncodeStreamPacket(uint16_t type, const Bytes& payload);
// Splits an RTP payload into type and payload; empty when it is not a whole
// stream packet (priming, probe, keep-alive, a short or oversized header).
std::optional<Frame> DecodeStreamPacket(const Bytes& rtpPayload);

} // namespace gameserver
