/*
 * Packs or unpacks a whole buffer with a single zlib call, so the output buffer must hold the
 * entire result. Each call sets up and ends its own stream, and both length checks come before
 * zlib's narrower counters are filled.
 */
#include "coder/PackMemory.h"

#include <climits>

#include <zlib.h>

namespace {
// zlib counts in uInt; a one-shot call cannot take more.
bool FitsZlib(long length) { return length >= 0 && static_cast<unsigned long>(length) <= UINT_MAX; }
} // namespace

bool UnpackMemory(const uint8_t* packed, long packedLength, uint8_t* out, long outLength) {
    if (packed == nullptr || out == nullptr || !FitsZlib(packedLength) || !FitsZlib(outLength))
        return false;
    // Zeroed fields make zlib use its default allocator.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(packed);
    stream.avail_in = static_cast<uInt>(packedLength);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outLength);
    int result = inflate(&stream, Z_FINISH);
    // A stream that ends early fails on total_out: 90 bytes for an outLength of 100 is refused.
    // One that needs more room never reaches Z_STREAM_END.
    bool ok = result == Z_STREAM_END && stream.total_out == static_cast<uLong>(outLength);
    inflateEnd(&stream);
    return ok;
}

bool PackMemory(const uint8_t* data, long length, uint8_t* out, long* outLength) {
    if (data == nullptr || out == nullptr || outLength == nullptr || !FitsZlib(length) || !FitsZlib(*outLength))
        return false;
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(*outLength);
    // With too little room deflate returns Z_OK instead of Z_STREAM_END; *outLength is then still
    // overwritten with the bytes written so far.
    int result = deflate(&stream, Z_FINISH);
    bool ok = result == Z_STREAM_END && stream.avail_in == 0;
    *outLength = static_cast<long>(stream.total_out);
    deflateEnd(&stream);
    return ok;
}
