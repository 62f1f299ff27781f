/*
 * Writes and reads packet payloads byte by byte, so neither struct padding nor the host's byte
 * order reaches the wire. The encoders append fields in wire order, and the decoders check the
 * length first and then read at fixed offsets. Stream packets add an outer layer, a header with
 * type and size around such a payload.
 */
#include "support/gameserver/ServerPackets.h"

#include <cstring>

namespace gameserver {

namespace {

void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Does not check bounds; callers test the payload's length beforehand. The bytes 34 12 read as
// 0x1234.
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t Get32(const Bytes& b, size_t at) {
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

} // namespace

Bytes EncodeId(const IdPacket& id) {
    Bytes b;
    Put16(b, id.entityType);
    b.push_back(id.major);
    b.push_back(id.minor);
    b.push_back(id.patch);
    b.push_back(id.mode);
    // Both branches write two bytes, which keeps players at offset 8 and the packet at 9 bytes in
    // either mode.
    if (id.mode == 0) {
        Put16(b, id.rtpPort);
    } else {
        b.push_back(id.parameter);
        b.push_back(0);
    }
    b.push_back(id.players);
    return b;
}

std::optional<IdPacket> DecodeId(const Bytes& p) {
    if (p.size() != 9)
        return std::nullopt;
    IdPacket id;
    id.entityType = Get16(p, 0);
    id.major = p[2];
    id.minor = p[3];
    id.patch = p[4];
    id.mode = p[5];
    // Bytes 6 and 7 are read both ways whatever the mode, and the caller picks by mode. A mode 1
    // packet with parameter 5 also shows an rtpPort of 5.
    id.rtpPort = Get16(p, 6);
    id.parameter = p[6];
    id.players = p[8];
    return id;
}

Bytes EncodePing(const PingPacket& ping) {
    Bytes b;
    // This order must match the offsets 0 to 20 in DecodePing; the 16 opaque bytes follow at 24.
    for (uint32_t v : {ping.seconds, ping.microseconds, ping.milliseconds, ping.echoSeconds, ping.echoMicroseconds,
                       ping.echoMilliseconds})
        Put32(b, v);
    b.insert(b.end(), ping.opaque, ping.opaque + 16);
    return b;
}

std::optional<PingPacket> DecodePing(const Bytes& p) {
    if (p.size() != 40)
        return std::nullopt;
    PingPacket ping;
    ping.seconds = Get32(p, 0);
    ping.microseconds = Get32(p, 4);
    ping.milliseconds = Get32(p, 8);
    ping.echoSeconds = Get32(p, 12);
    ping.echoMicroseconds = Get32(p, 16);
    ping.echoMilliseconds = Get32(p, 20);
    std::memcpy(ping.opaque, p.data() + 24, 16);
    return ping;
}

Bytes EncodeHello(const HelloPacket& hello) {
    Bytes b;
    Put16(b, hello.entityType);
    Put16(b, hello.sequence);
    Put32(b, hello.own);
    Put32(b, hello.echo);
    return b;
}

std::optional<HelloPacket> DecodeHello(const Bytes& p) {
    // A longer payload is accepted and its tail ignored, unlike the identification and ping, which
    // need their exact size.
    if (p.size() < 12)
        return std::nullopt;
    HelloPacket h;
    h.entityType = Get16(p, 0);
    h.sequence = Get16(p, 2);
    h.own = Get32(p, 4);
    h.echo = Get32(p, 8);
    return h;
}

std::optional<FrameReport> DecodeFrameReport(const Bytes& p) {
    if (p.size() < 9)
        return std::nullopt;
    FrameReport r;
    r.frame = Get32(p, 0);
    r.history = Get32(p, 4);
    r.stream = p[8];
    return r;
}

Bytes EncodeVideoSetup(const VideoSetup& v, const std::string& method) {
    Bytes b;
    Put16(b, static_cast<uint16_t>(v.stream));
    Put16(b, static_cast<uint16_t>(v.width));
    Put16(b, static_cast<uint16_t>(v.height));
    // The float's bit pattern is copied into an integer so that Put32 can order its bytes: 1.0f is
    // 0x3F800000 and goes out as 00 00 80 3F.
    uint32_t aspect;
    static_assert(sizeof aspect == sizeof v.aspect, "f32 on the wire");
    std::memcpy(&aspect, &v.aspect, sizeof aspect);
    Put32(b, aspect);
    Put32(b, static_cast<uint32_t>(v.rateNumerator));
    Put32(b, static_cast<uint32_t>(v.rateDenominator));
    b.insert(b.end(), method.begin(), method.end());
    b.push_back(0);
    return b;
}

Bytes EncodeAudioSetup(const AudioSetup& a, const std::string& method) {
    Bytes b;
    Put16(b, static_cast<uint16_t>(a.stream));
    b.push_back(a.channels);
    b.push_back(a.bitsPerSample);
    Put16(b, a.sampleRate);
    b.insert(b.end(), method.begin(), method.end());
    b.push_back(0);
    return b;
}

Bytes EncodeAVPacket(const AVHeader& h, const Bytes& coded) {
    Bytes b;
    Put16(b, h.frame);
    Put16(b, h.timestamp);
    Put16(b, h.flags);
    // Bit 0 tells the reader whether the count is there, so the header is 8 bytes with it and 6
    // without. A packetCount given without the bit is not sent.
    if (h.flags & 1)
        Put16(b, h.packetCount);
    b.insert(b.end(), coded.begin(), coded.end());
    return b;
}

Bytes EncodeStreamPacket(uint16_t type, const Bytes& payload) {
    Bytes b = EncodeHeader(type, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

std::optional<Frame> DecodeStreamPacket(const Bytes& rtp) {
    if (rtp.size() < 6)
        return std::nullopt;
    const uint16_t type = Get16(rtp, 0);
    const uint32_t size = Get32(rtp, 2);
    // The subtraction cannot wrap, as at least 6 bytes are present. In a 10-byte packet a size of
    // 4 fits and 5 is refused; bytes beyond the stated size are left out of the frame.
    if (type > 255 || size > rtp.size() - 6)
        return std::nullopt;
    return Frame{type, Bytes(rtp.begin() + 6, rtp.begin() + 6 + size)};
}

} // namespace gameserver
