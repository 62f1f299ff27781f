#pragma once
// Conversion of a stored video frame into the picture the scene uploads:
// format 6, four bytes per pixel red, green, blue, 255 (the "XRGB" of the
// log texts), from the decoder and disconnect formats 1, 2, 4 and 5.
// Pure functions, any thread.

#include "coder/DataBufferInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VorteluneConnection {

// Bytes per pixel of the video formats 0..6 (0: none, or no packed size).
constexpr int kFramePixelSizes[] = {0, 4, 3, 0, 2, 2, 4};
static_assert(sizeof kFramePixelSizes / sizeof kFramePixelSizes[0] == VIDEO_FORMAT_RGBA + 1, "one size per format");
int FramePixelSize(int format);

// The largest picture handed over (bytes); a frame claiming more is refused.
constexpr size_t kMaxHandOverBytes = size_t(256) << 20;

// Writes width x height pixels of format 6 into out (resized to exactly
// width * height * 4 bytes). Pixels are converted from `in` while its
// `length` bytes last; the rest of the picture stays zero (format 1: 255,
// which the conversion fills in first). Formats without a packed pixel
// (3, or unknown) leave the whole picture zero.
void ConvertFrameToRGBX(const uint8_t* in, size_t length, int format, size_t width, size_t height,
                        std::vector<uint8_t>& out);

} // namespace VorteluneConnection
