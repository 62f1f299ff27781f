#pragma once
// Software decoder of S3TC (DXT1, DXT3, DXT5) block-compressed textures, for
// drivers without the S3TC extension.
//
// Output: width x height 32-bit words, rows of width words, each word red in
// bits 0-7, green 8-15, blue 16-23, alpha 24-31 (bytes R, G, B, A in memory
// on this little-endian host). Blocks are 4 x 4 pixels, 8 bytes (DXT1) or 16
// bytes (DXT3, DXT5), block rows of ceil(width / 4) blocks, top to bottom;
// blocks that hang over the right or bottom edge are clipped.
//
// No state, no allocation; any thread. The caller supplies
// s3tcCompressedSize(width, height, variant) bytes and the output words.

#include <cstdint>

namespace kite2d {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Bytes of block data a width x height image takes (64-bit).
uint64_t s3tcCompressedSize(uint64_t width, uint64_t height, S3TCDecodeFlag variant);

// Decodes every block; a width or height below 1 writes nothing.
void s3tcDecodeImage(const uint8_t* data, uint32_t* out, int width, int height, S3TCDecodeFlag variant);

} // namespace kite2d
