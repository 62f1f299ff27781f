/*
 * Unpacks a stored frame pixel by pixel into four-byte pixels. The format's pixel size decides how
 * many pixels the input really holds, so a short frame fills only the start of the picture.
 */
#include "client/native/FrameConversion.h"

#include <algorithm>
#include <cstring>

namespace VorteluneConnection {

int FramePixelSize(int format) {
    // Must precede the lookup, because the format indexes the table directly.
    if (format < 0 || format > VIDEO_FORMAT_RGBA)
        return 0;
    return kFramePixelSizes[format];
}

void ConvertFrameToRGBX(const uint8_t* in, size_t length, int format, size_t width, size_t height,
                        std::vector<uint8_t>& out) {
    const size_t pixels = width * height;
    const size_t inSize = static_cast<size_t>(FramePixelSize(format));
    out.assign(pixels * 4, 0);
    if (inSize == 0 || in == nullptr)
        return;
    // Whole pixels only: 10 bytes of a 3-byte format give 3 pixels, and the last byte is not read.
    const size_t count = std::min(pixels, length / inSize);
    uint8_t* o = out.data();
    switch (format) {
    case VIDEO_FORMAT_XRGB:
        // Sets the fourth byte of each pixel in advance, since the loop writes just three.
        std::memset(o, 255, out.size());
        for (size_t i = 0; i < count; ++i, in += 4, o += 4) {
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
        }
        break;
    case VIDEO_FORMAT_RGB:
        for (size_t i = 0; i < count; ++i, in += 3, o += 4) {
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
            o[3] = 255;
        }
        break;
    case VIDEO_FORMAT_RGB16:
        for (size_t i = 0; i < count; ++i, in += 2, o += 4) {
            // Low byte first, 5-6-5 bits: 0x07E0 gives green (0x07E0 >> 3) & 0xFC = 252, red and
            // blue 0.
            const uint32_t lo = in[0], hi = in[1], w = hi * 256 + lo;
            o[0] = static_cast<uint8_t>(hi & 0xF8);
            o[1] = static_cast<uint8_t>((w >> 3) & 0xFC);
            o[2] = static_cast<uint8_t>(lo << 3);
            o[3] = 255;
        }
        break;
    case VIDEO_FORMAT_RGB15:
        for (size_t i = 0; i < count; ++i, in += 2, o += 4) {
            // 5-5-5 bits, top bit ignored: 0x7C00 has hi 0x7C, and 0x7C * 2 = 0xF8 gives red 248.
            const uint32_t lo = in[0], hi = in[1], w = hi * 256 + lo;
            o[0] = static_cast<uint8_t>((hi * 2) & 0xF8);
            o[1] = static_cast<uint8_t>((w >> 2) & 0xF8);
            o[2] = static_cast<uint8_t>(lo << 3);
            o[3] = 255;
        }
        break;
    default:
        // Format 6 is copied by the caller, never converted.
        break;
    }
}

} // namespace VorteluneConnection
