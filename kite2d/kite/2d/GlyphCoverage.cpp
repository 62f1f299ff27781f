/*
 * Turns one FreeType bitmap into packed 8-bit rows in the caller's vector. The size and pixel mode
 * are settled before any pixel is read; then each source row is located through the pitch and
 * unpacked by a loop for its mode. Grey values with fewer than 256 levels are stretched to the
 * full range on the way.
 */
#include "kite/2d/GlyphCoverage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kite2d {
namespace {

// A coverage value of `levels` grey levels scaled to 0..255.
inline unsigned char scaleGrey(unsigned value, unsigned levels) {
    if (levels <= 1)
        return 0;
    value = std::min(value, levels - 1);
    // Adding half the divisor rounds to nearest: value 1 of 5 levels gives (255 + 2) / 4 = 64,
    // where plain division gives 63.
    return static_cast<unsigned char>((value * 255u + (levels - 1) / 2) / (levels - 1));
}

} // namespace

bool copyGlyphCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out) {
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    out.assign(static_cast<size_t>(width) * rows, 0);
    // An empty bitmap succeeds whatever its mode or buffer, leaving out empty.
    if (width == 0 || rows == 0)
        return true;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
    case FT_PIXEL_MODE_BGRA: break;
    default: out.clear(); return false;
    }
    if (!bitmap.buffer) {
        out.clear();
        return false;
    }
    const long pitch = bitmap.pitch;
    const size_t absPitch = static_cast<size_t>(std::labs(pitch));
    for (unsigned y = 0; y < rows; ++y) {
        // With a negative pitch and 3 rows, output row 0 reads stored row 2.
        const unsigned row = pitch < 0 ? rows - 1 - y : y;
        const unsigned char* src = bitmap.buffer + static_cast<size_t>(row) * absPitch;
        unsigned char* dst = out.data() + static_cast<size_t>(y) * width;
        switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            for (unsigned x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY2:
            // Leftmost pixel sits in the high bits: x = 5 reads byte 1 shifted right by 4.
            for (unsigned x = 0; x < width; ++x)
                dst[x] = scaleGrey((src[x >> 2] >> (6 - 2 * (x & 3))) & 3u, 4);
            break;
        case FT_PIXEL_MODE_GRAY4:
            for (unsigned x = 0; x < width; ++x)
                dst[x] = scaleGrey((src[x >> 1] >> (4 - 4 * (x & 1))) & 15u, 16);
            break;
        case FT_PIXEL_MODE_GRAY:
            if (bitmap.num_grays == 256) {
                std::memcpy(dst, src, width);
            } else {
                for (unsigned x = 0; x < width; ++x)
                    dst[x] = scaleGrey(src[x], bitmap.num_grays);
            }
            break;
        case FT_PIXEL_MODE_BGRA:
            for (unsigned x = 0; x < width; ++x)
                dst[x] = src[4 * x + 3];
            break;
        default: break;
        }
    }
    return true;
}

} // namespace kite2d
