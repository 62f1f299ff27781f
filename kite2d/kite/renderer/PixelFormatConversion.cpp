/*
 * Converts packed pixels between uncompressed formats with a table of converters keyed by source
 * and target. convertDataToFormat picks a function by source, and these functions meet in
 * convertFrom, which finds the converter, allocates the output and answers the target format.
 * Where nothing is converted, the input pointer comes back with the source format. The caller must
 * therefore go by the returned format and compare the pointers: only a pointer that differs from
 * the input is a new malloc buffer to free. The converters take no output size, so a direct caller
 * must provide pixelFormatConversionSize() bytes.
 */
#include "kite/renderer/PixelFormatConversion.h"

#include "kite/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kite2d {
namespace pixelconv {

namespace {

using F = TexturePixelFormat;

// The weights add up to 1000 and the 500 rounds to nearest. White gives 255500 / 1000 = 255, pure
// red 76745 / 1000 = 76. The result stays within 255, so the callers' casts to a byte lose
// nothing.
inline unsigned intensity(unsigned r, unsigned g, unsigned b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// Host-order word; memcpy because the caller's buffer need not be aligned.
inline void put16(unsigned char* out, unsigned value) {
    // The packers below yield at most 16 bits for byte inputs, so the cast drops nothing.
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(out, &word, 2);
}

// The low bits are cut off, not rounded; green keeps six bits, the others five. (255, 128, 0)
// becomes 31, 32, 0, packed as 0xFC00.
inline unsigned rgb565(unsigned r, unsigned g, unsigned b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }
// Keeps the high four bits of each channel: 0x12, 0x34, 0x56, 0x78 pack to 0x1357.
inline unsigned rgba4444(unsigned r, unsigned g, unsigned b, unsigned a) {
    return ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4);
}
// Alpha shrinks to its top bit, so 128 and above become 1 and 127 and below become 0. Opaque red
// packs to 0xF801.
inline unsigned rgb5a1(unsigned r, unsigned g, unsigned b, unsigned a) {
    return ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7);
}

// Counts whole pixels only: 10 bytes of RGB888 are 3 pixels, and the last byte is ignored. The
// test comes before the cast because a negative length would turn into a huge size_t.
inline size_t pixelCount(ssize_t dataLen, int bytes) { return dataLen > 0 ? static_cast<size_t>(dataLen) / bytes : 0; }

using PixelConverter = void (*)(const unsigned char*, ssize_t, unsigned char*);

// Source and target together are the key; findConverter takes the first match, so a pair should
// appear once.
struct ConverterRow {
    F source;
    F target;
    PixelConverter convert;
};

// Every pair with a converter; any other pair passes the data through.
constexpr ConverterRow kConverters[] = {
    {F::I8, F::RGBA8888, convertI8ToRGBA8888},
    {F::I8, F::RGB888, convertI8ToRGB888},
    {F::I8, F::RGB565, convertI8ToRGB565},
    {F::I8, F::AI88, convertI8ToAI88},
    {F::I8, F::RGBA4444, convertI8ToRGBA4444},
    {F::I8, F::RGB5A1, convertI8ToRGB5A1},
    {F::AI88, F::RGBA8888, convertAI88ToRGBA8888},
    {F::AI88, F::RGB888, convertAI88ToRGB888},
    {F::AI88, F::RGB565, convertAI88ToRGB565},
    {F::AI88, F::A8, convertAI88ToA8},
    {F::AI88, F::I8, convertAI88ToI8},
    {F::AI88, F::RGBA4444, convertAI88ToRGBA4444},
    {F::AI88, F::RGB5A1, convertAI88ToRGB5A1},
    {F::RGB888, F::RGBA8888, convertRGB888ToRGBA8888},
    {F::RGB888, F::RGB565, convertRGB888ToRGB565},
    {F::RGB888, F::A8, convertRGB888ToA8},
    {F::RGB888, F::I8, convertRGB888ToI8},
    {F::RGB888, F::AI88, convertRGB888ToAI88},
    {F::RGB888, F::RGBA4444, convertRGB888ToRGBA4444},
    {F::RGB888, F::RGB5A1, convertRGB888ToRGB5A1},
    {F::RGBA8888, F::RGB888, convertRGBA8888ToRGB888},
    {F::RGBA8888, F::RGB565, convertRGBA8888ToRGB565},
    {F::RGBA8888, F::A8, convertRGBA8888ToA8},
    {F::RGBA8888, F::I8, convertRGBA8888ToI8},
    {F::RGBA8888, F::AI88, convertRGBA8888ToAI88},
    {F::RGBA8888, F::RGBA4444, convertRGBA8888ToRGBA4444},
    {F::RGBA8888, F::RGB5A1, convertRGBA8888ToRGB5A1},
};
// 6 + 3 * 7 = 27. I8 has one target fewer because it has no row for A8. A row added or removed
// must be matched here; the check covers the number of rows, not whether a row names the right
// function.
static_assert(sizeof(kConverters) / sizeof(kConverters[0]) == 27, "six I8, seven AI88, RGB888 and RGBA8888 targets");

// A linear search is enough, since it runs per conversion and not per pixel.
const ConverterRow* findConverter(F source, F target) {
    for (const ConverterRow& row : kConverters) {
        if (row.source == source && row.target == target)
            return &row;
    }
    return nullptr;
}

// Nothing is copied: the output aliases the input, and the const is cast away only to fit the out
// parameter. The caller must not free it as a new buffer. Answering the source format tells what
// the bytes really are.
F passThrough(const unsigned char* data, ssize_t dataLen, F source, unsigned char** outData, ssize_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    return source;
}

// One source's worker: the converter for the target, or the data unchanged.
F convertFrom(F source, const unsigned char* data, ssize_t dataLen, F target, unsigned char** outData,
              ssize_t* outDataLen) {
    const ConverterRow* row = findConverter(source, target);
    if (row == nullptr)
        return passThrough(data, dataLen, source, outData, outDataLen);
    // Uses the same table as the search above, so a size of 0 here means that the input has no
    // whole pixel. 16 bytes of RGBA8888 going to RGB565 need 4 * 2 = 8.
    const size_t size = pixelFormatConversionSize(dataLen, source, target);
    // malloc(0) may answer null; one byte keeps "a new buffer" distinguishable from the input.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    // Running out of memory is not reported as an error to the caller; it gets the unconverted
    // data with the source format, just as for a pair without a converter.
    if (buffer == nullptr) {
        log("Texture2D: no memory for %zu bytes converting pixel format %d to %d", size, static_cast<int>(source),
            static_cast<int>(target));
        return passThrough(data, dataLen, source, outData, outDataLen);
    }
    row->convert(data, dataLen, buffer);
    *outData = buffer;
    *outDataLen = static_cast<ssize_t>(size);
    return target;
}

} // namespace

// 0 stands for a format without a size here. BGRA8888 has a size although no converter reads or
// writes it.
int bytesPerPixel(TexturePixelFormat format) {
    switch (format) {
    case F::RGBA8888:
    case F::BGRA8888: return 4;
    case F::RGB888: return 3;
    case F::RGB565:
    case F::RGBA4444:
    case F::RGB5A1:
    case F::AI88: return 2;
    case F::A8:
    case F::I8: return 1;
    default: return 0;
    }
}

// False for equal formats as well, since no row maps a format to itself.
bool canConvert(TexturePixelFormat source, TexturePixelFormat target) {
    return findConverter(source, target) != nullptr;
}

size_t pixelFormatConversionSize(ssize_t dataLen, TexturePixelFormat source, TexturePixelFormat target) {
    // This check also protects the division in pixelCount: each source in the table has a size of
    // 1 to 4 bytes, while other formats may answer 0.
    if (!canConvert(source, target))
        return 0;
    // 12 bytes of RGB888 are 4 pixels, which take 16 bytes as RGBA8888.
    return pixelCount(dataLen, bytesPerPixel(source)) * bytesPerPixel(target);
}

TexturePixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat source,
                                       TexturePixelFormat target, unsigned char** outData, ssize_t* outDataLen) {
    // KEEP_SOURCE and NONE are requests for no conversion, not layouts to convert to.
    if (target == source || target == F::KEEP_SOURCE || target == F::NONE)
        return passThrough(data, dataLen, source, outData, outDataLen);
    switch (source) {
    case F::I8: return convertI8ToFormat(data, dataLen, target, outData, outDataLen);
    case F::AI88: return convertAI88ToFormat(data, dataLen, target, outData, outDataLen);
    case F::RGB888: return convertRGB888ToFormat(data, dataLen, target, outData, outDataLen);
    case F::RGBA8888: return convertRGBA8888ToFormat(data, dataLen, target, outData, outDataLen);
    // Other sources, such as A8 or RGB565, come back unchanged whatever the target.
    default: return passThrough(data, dataLen, source, outData, outDataLen);
    }
}

TexturePixelFormat convertI8ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                     unsigned char** outData, ssize_t* outDataLen) {
    // Called directly, this skips the tests for equal formats, KEEP_SOURCE and NONE, but none of
    // these has a row for I8, so the data still passes through.
    return convertFrom(F::I8, data, dataLen, target, outData, outDataLen);
}
TexturePixelFormat convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                       unsigned char** outData, ssize_t* outDataLen) {
    return convertFrom(F::AI88, data, dataLen, target, outData, outDataLen);
}
TexturePixelFormat convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                         unsigned char** outData, ssize_t* outDataLen) {
    return convertFrom(F::RGB888, data, dataLen, target, outData, outDataLen);
}
TexturePixelFormat convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, TexturePixelFormat target,
                                           unsigned char** outData, ssize_t* outDataLen) {
    return convertFrom(F::RGBA8888, data, dataLen, target, outData, outDataLen);
}

// ---- I8

void convertI8ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    for (size_t i = 0; i < n; ++i, out += 4) {
        // Grey is the same value in all three colour channels; with no alpha in the source, the
        // pixel is made opaque.
        out[0] = out[1] = out[2] = data[i];
        out[3] = 0xFF;
    }
}
void convertI8ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    for (size_t i = 0; i < n; ++i, out += 3)
        out[0] = out[1] = out[2] = data[i];
}
void convertI8ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    // Grey 200 becomes 25, 50, 25 and packs to 0xCE59.
    for (size_t i = 0; i < n; ++i, out += 2)
        put16(out, rgb565(data[i], data[i], data[i]));
}
void convertI8ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    for (size_t i = 0; i < n; ++i, out += 2) {
        // Written as two separate bytes and not through put16, so intensity comes first on hosts
        // of either byte order.
        out[0] = data[i];
        out[1] = 0xFF;
    }
}
void convertI8ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    // Opaque alpha fills the low four bits: grey 200 (0xC8) packs to 0xCCCF.
    for (size_t i = 0; i < n; ++i, out += 2)
        put16(out, rgba4444(data[i], data[i], data[i], 0xFF));
}
void convertI8ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 1);
    // 0xFF leaves the single alpha bit set: grey 200 packs to 0xCE73.
    for (size_t i = 0; i < n; ++i, out += 2)
        put16(out, rgb5a1(data[i], data[i], data[i], 0xFF));
}

// ---- AI88: intensity, then alpha

void convertAI88ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // Input and output advance by their own pixel sizes, so data[0] is the current pixel's
    // intensity and data[1] its alpha.
    for (size_t i = 0; i < n; ++i, data += 2, out += 4) {
        out[0] = out[1] = out[2] = data[0];
        out[3] = data[1];
    }
}
void convertAI88ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // Alpha is dropped without being multiplied in, so a fully transparent pixel keeps its
    // intensity.
    for (size_t i = 0; i < n; ++i, data += 2, out += 3)
        out[0] = out[1] = out[2] = data[0];
}
void convertAI88ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    for (size_t i = 0; i < n; ++i, data += 2, out += 2)
        put16(out, rgb565(data[0], data[0], data[0]));
}
void convertAI88ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // Alpha sits at the odd offsets 1, 3, 5 and so on; the intensity is discarded.
    for (size_t i = 0; i < n; ++i)
        out[i] = data[2 * i + 1];
}
void convertAI88ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // The even offsets hold the intensity; here alpha is discarded.
    for (size_t i = 0; i < n; ++i)
        out[i] = data[2 * i];
}
void convertAI88ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // Intensity 0xC8 with alpha 0x80 packs to 0xCCC8.
    for (size_t i = 0; i < n; ++i, data += 2, out += 2)
        put16(out, rgba4444(data[0], data[0], data[0], data[1]));
}
void convertAI88ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 2);
    // Partial alpha is lost: 128 and above turn opaque, anything lower fully transparent.
    for (size_t i = 0; i < n; ++i, data += 2, out += 2)
        put16(out, rgb5a1(data[0], data[0], data[0], data[1]));
}

// ---- RGB888

void convertRGB888ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    for (size_t i = 0; i < n; ++i, data += 3, out += 4) {
        out[0] = data[0];
        out[1] = data[1];
        out[2] = data[2];
        out[3] = 0xFF;
    }
}
void convertRGB888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    for (size_t i = 0; i < n; ++i, data += 3, out += 2)
        put16(out, rgb565(data[0], data[1], data[2]));
}
void convertRGB888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    // The source has no alpha, so the brightness is stored as alpha: white becomes 255 and black
    // 0. The RGBA8888 converter to A8 differs, as it copies the real alpha.
    for (size_t i = 0; i < n; ++i, data += 3)
        out[i] = static_cast<unsigned char>(intensity(data[0], data[1], data[2]));
}
void convertRGB888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    // Both targets are one byte per pixel holding the same intensity, so only the format label
    // differs.
    convertRGB888ToA8(data, dataLen, out);
}
void convertRGB888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    for (size_t i = 0; i < n; ++i, data += 3, out += 2) {
        // Pure red becomes the pair 76, 255.
        out[0] = static_cast<unsigned char>(intensity(data[0], data[1], data[2]));
        out[1] = 0xFF;
    }
}
void convertRGB888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    for (size_t i = 0; i < n; ++i, data += 3, out += 2)
        put16(out, rgba4444(data[0], data[1], data[2], 0xFF));
}
void convertRGB888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 3);
    for (size_t i = 0; i < n; ++i, data += 3, out += 2)
        put16(out, rgb5a1(data[0], data[1], data[2], 0xFF));
}

// ---- RGBA8888

void convertRGBA8888ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    // Drops every fourth byte; the colours are not scaled by alpha.
    for (size_t i = 0; i < n; ++i, data += 4, out += 3) {
        out[0] = data[0];
        out[1] = data[1];
        out[2] = data[2];
    }
}
void convertRGBA8888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    for (size_t i = 0; i < n; ++i, data += 4, out += 2)
        put16(out, rgb565(data[0], data[1], data[2]));
}
void convertRGBA8888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    // Takes only the stored alpha at offsets 3, 7, 11 and so on; colour has no influence.
    for (size_t i = 0; i < n; ++i)
        out[i] = data[4 * i + 3];
}
void convertRGBA8888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    // Alpha is ignored, so a transparent white pixel still gives 255.
    for (size_t i = 0; i < n; ++i, data += 4)
        out[i] = static_cast<unsigned char>(intensity(data[0], data[1], data[2]));
}
void convertRGBA8888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    for (size_t i = 0; i < n; ++i, data += 4, out += 2) {
        // Colour shrinks to one intensity while alpha is kept at full precision, unlike in the
        // 16-bit targets below.
        out[0] = static_cast<unsigned char>(intensity(data[0], data[1], data[2]));
        out[1] = data[3];
    }
}
void convertRGBA8888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    // All four channels drop to 16 levels, so an alpha of 200 is kept as 12.
    for (size_t i = 0; i < n; ++i, data += 4, out += 2)
        put16(out, rgba4444(data[0], data[1], data[2], data[3]));
}
void convertRGBA8888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* out) {
    const size_t n = pixelCount(dataLen, 4);
    // An alpha of 200 gives 1 and one of 100 gives 0, so soft edges become hard.
    for (size_t i = 0; i < n; ++i, data += 4, out += 2)
        put16(out, rgb5a1(data[0], data[1], data[2], data[3]));
}

} // namespace pixelconv
} // namespace kite2d
