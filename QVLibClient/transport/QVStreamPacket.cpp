/*
 * The parsers check the length, read little-endian fields into a local record and copy it to the
 * caller only once it is complete, so a false result leaves out untouched. The writers append to
 * the vector and keep what it already holds.
 */
#include "transport/QVStreamPacket.h"

#include "osa/OSAByteOrder.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    osa_write_le16(b, v);
    out.insert(out.end(), b, b + 2);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    osa_write_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

} // namespace

bool QVParseAVdataHeader(const uint8_t* data, size_t size, tQVPacketAVdataHeader& out) {
    if (data == nullptr || size < 6)
        return false;
    tQVPacketAVdataHeader h;
    h.frameNumber = osa_read_le16(data);
    h.timestamp = osa_read_le16(data + 2);
    h.flags = osa_read_le16(data + 4);
    // The flags must be read before the full length is known: flags 0x0001 need 8 bytes, flags
    // 0x0002 only 6.
    if (h.HasPacketCount()) {
        if (size < 8)
            return false;
        h.packetCount = osa_read_le16(data + 6);
    }
    out = h;
    return true;
}

void QVWriteAVdataHeader(const tQVPacketAVdataHeader& in, std::vector<uint8_t>& out) {
    Put16(out, in.frameNumber);
    Put16(out, in.timestamp);
    Put16(out, in.flags);
    // A packetCount set without flags bit 0 is dropped, which keeps the written length equal to
    // HeaderSize().
    if (in.HasPacketCount())
        Put16(out, in.packetCount);
}

bool QVParseFrameReport(const uint8_t* data, size_t size, _tQVPacketFrameReport& out) {
    if (data == nullptr || size < _tQVPacketFrameReport::kSize)
        return false;
    _tQVPacketFrameReport f;
    f.frameNumber = osa_read_le32(data);
    f.history = osa_read_le32(data + 4);
    f.stream = data[8];
    out = f;
    return true;
}

void QVWriteFrameReport(const _tQVPacketFrameReport& in, std::vector<uint8_t>& out) {
    Put32(out, in.frameNumber);
    Put32(out, in.history);
    out.push_back(in.stream);
}
