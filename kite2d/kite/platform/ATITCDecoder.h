#pragma once
// Software decoder of AMD ATC (ATITC) block-compressed textures: ATC RGB,
// ATC explicit alpha and ATC interpolated alpha, for drivers without the
// AMD compressed ATC extension.
//
// Same block walk and output as the S3TC decoder (S3TCDecoder.h): width x
// height 32-bit words, the low byte first in memory; 4 x 4 blocks of 8 bytes
// (RGB) or 16 bytes (an alpha block first), edge blocks clipped. The colour
// field in the low bits of each 16-bit colour lands in the low byte.
//
// No state, no allocation; any thread. The caller supplies
// atitcCompressedSize(width, height, variant) bytes and the output words.

#include <cstdint>

namespace kite2d {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Bytes of block data a width x height image takes (64-bit).
uint64_t atitcCompressedSize(uint64_t width, uint64_t height, ATITCDecodeFlag variant);

// Decodes every block; a width or height below 1 writes nothing.
void atitcDecodeImage(const uint8_t* data, uint32_t* out, int width, int height, ATITCDecodeFlag variant);

} // namespace kite2d
