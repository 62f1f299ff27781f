#include "transport/QVNetHeader.h"

void QVNetHeaderEncode(const tQVNetHeader& header, unsigned char* out)
{
    const uint16_t type = header.packetType;
    const uint32_t size = header.dataSize;
    out[0] = static_cast<unsigned char>(type & 0xFF);
    out[1] = static_cast<unsigned char>(type >> 8);
    out[2] = static_cast<unsigned char>(size & 0xFF);
    out[3] = static_cast<unsigned char>((size >> 8) & 0xFF);
    out[4] = static_cast<unsigned char>((size >> 16) & 0xFF);
    out[5] = static_cast<unsigned char>(size >> 24);
}

bool QVNetHeaderDecode(const unsigned char* bytes, size_t length, tQVNetHeader* out)
{
    if (bytes == nullptr || out == nullptr || length < QV_NET_HEADER_SIZE)
        return false;
    out->packetType = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    out->dataSize = static_cast<uint32_t>(bytes[2]) | (static_cast<uint32_t>(bytes[3]) << 8) |
                    (static_cast<uint32_t>(bytes[4]) << 16) | (static_cast<uint32_t>(bytes[5]) << 24);
    return true;
}
