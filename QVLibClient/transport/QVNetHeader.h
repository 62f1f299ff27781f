#pragma once
// The 6-byte header that starts every TCP frame and every RTP payload:
// u16 packet type, u32 data size, both little-endian, no padding.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tQVNetHeader {
    uint16_t packetType; // packet numbers belong to the stream protocol; transport never looks
    uint32_t dataSize; // payload bytes that follow the header
};
#pragma pack(pop)

static_assert(sizeof(tQVNetHeader) == 6, "tQVNetHeader is a 6-byte wire record");

constexpr size_t QV_NET_HEADER_SIZE = 6;

// Largest payload a received TCP frame may carry; 1421 or more is a protocol
// error. Senders are not limited by the connection.
constexpr uint32_t QV_NET_MAX_RECEIVE_DATA_SIZE = 1420;

// Writes the header's wire form into out[0..5]. Any thread.
void QVNetHeaderEncode(const tQVNetHeader& header, unsigned char* out);

// Reads a header from the first 6 bytes of `bytes`. False, leaving *out
// untouched, when fewer than 6 bytes are given or a pointer is null.
bool QVNetHeaderDecode(const unsigned char* bytes, size_t length, tQVNetHeader* out);
