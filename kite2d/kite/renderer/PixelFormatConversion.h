#pragma once
// Conversions between the uncompressed texture pixel formats, used when a
// decoded image is turned into a texture of another format (Texture2D's
// convertDataToFormat and its public pixel converters forward here).
//
// Sources with a converter: I8, AI88, RGB888 and RGBA8888. Every converter
// walks whole source pixels only (a trailing partial pixel is ignored) and
// truncates by shifting; the only rounding is the intensity
//   Y = (299 R + 587 G + 114 B + 500) / 1000.
// The 16-bit formats are host-order words: RGB565 R 15-11, G 10-5, B 4-0;
// RGBA4444 R 15-12, G 11-8, B 7-4, A 3-0; RGB5A1 R 15-11, G 10-6, B 5-1, A 0.
//
// No state; any thread. The pixel converters write into a buffer the caller
// provides (pixelFormatConversionSize bytes); convertDataToFormat allocates.

#include "kite/renderer/TexturePixelFormat.h"

#include <sys/types.h>

#include <cstddef>

namespace kite2d {
namespace pixelconv {

// Bytes per pixel of the formats the converters read or write (1 to 4), or
// 0 for any other format.
int bytesPerPixel(TexturePixelFormat format);

// Whether a converter exists from `source` to `target` (the 27 pairs).
bool canConvert(TexturePixelFormat source, TexturePixelFormat target);

// Bytes the converted data takes: whole source pixels of `dataLen` bytes in
// `source`, written in `target`. 0 for a pair without a converter.
size_t pixelFormatConversionSize(ssize_t dataLen, TexturePixelFormat source, TexturePixelFormat target);

// When target equals source, or is KEEP_SOURCE or NONE, or no converter
// exists for the pair: *outData = data, *outDataLen = dataLen, and the
// answer is `source`. Otherwise *outData is a new malloc buffer (the caller
// frees it when it differs from `data`) holding the converted pixels, and
// the answer is `target`. When the buffer cannot be had the data passes
// through as for an unsupported pair (logged).
TexturePixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat source,
                                       TexturePixelFormat target, unsigned char** outData, ssize_t* outDataLen);

// The per-source workers: as convertDataToFormat with the source fixed.
TexturePixelFormat convertI8ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                     unsigned char** outData, ssize_t* outDataLen);
TexturePixelFormat convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                       unsigned char** outData, ssize_t* outDataLen);
TexturePixelFormat convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                         unsigned char** outData, ssize_t* outDataLen);
TexturePixelFormat convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                           unsigned char** outData, ssize_t* outDataLen);

// The pixel converters. `dataLen` is the length of the source in bytes;
// `outData` has room for the converted pixels.
void convertI8ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertI8ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertI8ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertI8ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertI8ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertI8ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);

void convertAI88ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertAI88ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);

void convertRGB888ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGB888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);

void convertRGBA8888ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
void convertRGBA8888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);

} // namespace pixelconv
} // namespace kite2d
