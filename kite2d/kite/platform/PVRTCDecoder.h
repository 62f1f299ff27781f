#pragma once
// Software decoder of PVRTC (PowerVR texture compression, version 1) at 2 and
// 4 bits per pixel, for drivers without the PVRTC extension.
//
// Input: 64-bit blocks (32 bits of modulation, then 32 of colour, each
// little-endian) covering 8 x 4 pixels at 2 bpp or 4 x 4 at 4 bpp, in the
// format's twiddled (Morton) order over a grid of at least 2 x 2 blocks.
// Width and height must be powers of two, as the format requires.
// Output: width x height pixels of 4 bytes (R, G, B, A), rows of width x 4.
//
// No state, no allocation; any thread. The caller supplies
// pvrtcCompressedSize(width, height, is2bpp) bytes.

#include <cstdint>

namespace kite2d {

// Bytes of block data: max(width / block width, 2) x max(height / 4, 2)
// blocks of 8 bytes (64-bit, no overflow).
uint64_t pvrtcCompressedSize(uint64_t width, uint64_t height, bool is2bpp);

// Decodes the image; is2bpp is 1 for 2 bits per pixel, 0 for 4. Returns
// width x height / 2; a width or height that is not a positive power of two
// writes nothing and returns 0.
int pvrtcDecodeImage(const uint8_t* data, int width, int height, uint8_t* out, int is2bpp);

} // namespace kite2d
