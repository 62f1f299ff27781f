/*
 * Converts the net header to and from its wire bytes at fixed offsets: type 1 with size 10 becomes
 * 01 00 0A 00 00 00.
 */
#include "transport/QVNetHeader.h"

#include "osa/OSAByteOrder.h"

void QVNetHeaderEncode(const tQVNetHeader& header, unsigned char* out) {
    osa_write_le16(out, header.packetType);
    osa_write_le32(out + 2, header.dataSize);
}

bool QVNetHeaderDecode(const unsigned char* bytes, size_t length, tQVNetHeader* out) {
    if (bytes == nullptr || out == nullptr || length < QV_NET_HEADER_SIZE)
        return false;
    out->packetType = osa_read_le16(bytes);
    out->dataSize = osa_read_le32(bytes + 2);
    return true;
}
