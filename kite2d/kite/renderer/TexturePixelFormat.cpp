/*
 * Maps the uncompressed and S3TC pixel formats to the values the GL needs to upload them, plus a
 * bit size and two flags. The map lives in a function-local static and is handed out by const
 * reference, so callers share one copy and cannot alter it. NONE, AUTO and the PVRTC, ETC and ATC
 * values have no row, so a caller that may hold one should use find() and test the result.
 */
#include "kite/renderer/TexturePixelFormat.h"

namespace kite2d {

namespace {

// GL enumerants, spelled out so this table needs no GL header.
constexpr uint32_t kGL_UNSIGNED_BYTE = 0x1401;
constexpr uint32_t kGL_ALPHA = 0x1906;
constexpr uint32_t kGL_RGB = 0x1907;
constexpr uint32_t kGL_RGBA = 0x1908;
constexpr uint32_t kGL_LUMINANCE = 0x1909;
constexpr uint32_t kGL_LUMINANCE_ALPHA = 0x190A;
constexpr uint32_t kGL_UNSIGNED_SHORT_4_4_4_4 = 0x8033;
constexpr uint32_t kGL_UNSIGNED_SHORT_5_5_5_1 = 0x8034;
constexpr uint32_t kGL_BGRA = 0x80E1;
constexpr uint32_t kGL_UNSIGNED_SHORT_5_6_5 = 0x8363;
constexpr uint32_t kGL_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1;
constexpr uint32_t kGL_COMPRESSED_RGBA_S3TC_DXT3_EXT = 0x83F2;
constexpr uint32_t kGL_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3;
// Fills the format and type columns of compressed rows; glCompressedTexImage2D takes an internal
// format but no pixel type, so this value must not reach a GL call.
constexpr uint32_t kNotApplicable = 0xFFFFFFFF;

} // namespace

const TexturePixelFormatInfoMap& texturePixelFormatInfoMap() {
    using F = TexturePixelFormat;
    // Values follow the field order of TexturePixelFormatInfo. For S3TC_DXT1, 4 bits per pixel
    // make a 4x4 block 16 * 4 / 8 = 8 bytes.
    static const TexturePixelFormatInfoMap table = {
        {F::BGRA8888, {kGL_BGRA, kGL_BGRA, kGL_UNSIGNED_BYTE, 32, false, true}},
        {F::RGBA8888, {kGL_RGBA, kGL_RGBA, kGL_UNSIGNED_BYTE, 32, false, true}},
        {F::RGBA4444, {kGL_RGBA, kGL_RGBA, kGL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {F::RGB5A1, {kGL_RGBA, kGL_RGBA, kGL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {F::RGB565, {kGL_RGB, kGL_RGB, kGL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {F::RGB888, {kGL_RGB, kGL_RGB, kGL_UNSIGNED_BYTE, 24, false, false}},
        {F::A8, {kGL_ALPHA, kGL_ALPHA, kGL_UNSIGNED_BYTE, 8, false, false}},
        {F::I8, {kGL_LUMINANCE, kGL_LUMINANCE, kGL_UNSIGNED_BYTE, 8, false, false}},
        {F::AI88, {kGL_LUMINANCE_ALPHA, kGL_LUMINANCE_ALPHA, kGL_UNSIGNED_BYTE, 16, false, true}},
        {F::S3TC_DXT1, {kGL_COMPRESSED_RGBA_S3TC_DXT1_EXT, kNotApplicable, kNotApplicable, 4, true, false}},
        {F::S3TC_DXT3, {kGL_COMPRESSED_RGBA_S3TC_DXT3_EXT, kNotApplicable, kNotApplicable, 8, true, false}},
        {F::S3TC_DXT5, {kGL_COMPRESSED_RGBA_S3TC_DXT5_EXT, kNotApplicable, kNotApplicable, 8, true, false}},
    };
    return table;
}

} // namespace kite2d
