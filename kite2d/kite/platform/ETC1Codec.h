#pragma once
// ETC1 (Ericsson texture compression, RGB, no alpha): block decoding and
// encoding, and the 16-byte PKM header that wraps ETC1 data in files.
//
// An ETC1 image is a grid of 4 x 4 pixel blocks of 8 bytes each, block rows
// top to bottom, blocks left to right; width and height are rounded up to
// multiples of 4 for the grid. Pixels are 3 bytes (R, G, B) or 2 bytes
// (RGB565 little-endian: red in the top 5 bits, green in the middle 6, blue
// in the low 5), in rows of a caller-given stride in bytes.
//
// Free functions without state or allocation; any thread. The caller
// supplies every byte the sizes imply: etc1GetEncodedDataSize(width, height)
// bytes of blocks, and height rows of stride bytes of pixels.

#include <cstdint>

namespace kite2d {

using etc1_byte = unsigned char;
using etc1_uint32 = uint32_t;

// Size of a PKM header in bytes; the ETC1 blocks follow it.
constexpr etc1_uint32 ETC_PKM_HEADER_SIZE = 16;

// Bytes of ETC1 blocks for an image: (width rounded up to 4) x (height
// rounded up to 4) / 2. 64-bit, so no 32-bit size overflows.
uint64_t etc1GetEncodedDataSize(etc1_uint32 width, etc1_uint32 height);

// Decodes the blocks at `in` into `out`. pixelSize is 2 (RGB565) or 3 (RGB);
// only pixels inside width x height are written, each row starting at
// row x stride. Returns 0, or -1 (writing nothing) for another pixel size.
int etc1DecodeImage(const etc1_byte* in, etc1_byte* out, etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize,
                    etc1_uint32 stride);

// Encodes width x height pixels (pixelSize 2 or 3, rows of stride bytes)
// into etc1GetEncodedDataSize(width, height) bytes at `out`. For each block
// the layout (two 2 x 4 or two 4 x 2 sub-blocks), base colours, modifier
// tables and per-pixel modifiers are chosen for the least weighted error
// (6 x green^2 + 3 x red^2 + blue^2). Returns 0, or -1 for another pixel size.
int etc1EncodeImage(const etc1_byte* in, etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize,
                    etc1_uint32 stride, etc1_byte* out);

// Writes a PKM header ("PKM 10", data type 0, encoded and real size,
// big-endian 16-bit fields) into 16 bytes at `header`.
void etc1PkmFormatHeader(etc1_byte* header, etc1_uint32 width, etc1_uint32 height);

// True when the 16 bytes at `header` are a PKM header this decoder takes:
// magic "PKM ", version "10", data type 0 (ETC1 RGB without mipmaps), and
// each encoded size at least the real size and less than 4 above it.
bool etc1PkmIsValid(const etc1_byte* header);

// The real image width and height stored in a PKM header (bytes 12 and 14).
etc1_uint32 etc1PkmGetWidth(const etc1_byte* header);
etc1_uint32 etc1PkmGetHeight(const etc1_byte* header);

} // namespace kite2d
