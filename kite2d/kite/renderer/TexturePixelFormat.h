#pragma once
// The texture pixel formats and their GL description table, shared by the
// image loader (which decides the format of decoded pixels) and the texture
// class (which uploads them). Texture2D names these as Texture2D::PixelFormat,
// Texture2D::PixelFormatInfo and Texture2D::getPixelFormatInfoMap().
//
// The table holds exactly the formats a texture can be made in on this
// platform: no PVRTC, ETC or ATC row, so those reach the GL only after the
// image loader has decoded them. Built once on first use; any thread may read it.

#include <cstdint>
#include <map>

namespace kite2d {

// int-sized; the values are part of the engine's interface.
enum class TexturePixelFormat : int {
    NONE = -1,
    KEEP_SOURCE = 0, // keep the source data's own format
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20
};

// One row of the table: what the GL is told about a format.
struct TexturePixelFormatInfo {
    uint32_t internalFormat; // GL internal format
    uint32_t format; // GL format; 0xFFFFFFFF for compressed formats
    uint32_t type; // GL type; 0xFFFFFFFF for compressed formats
    int bpp; // bits per pixel
    bool compressed;
    bool alpha;
};

using TexturePixelFormatInfoMap = std::map<TexturePixelFormat, TexturePixelFormatInfo>;

// The process-wide table (12 rows). Looking up a format it lacks with at()
// throws std::out_of_range.
const TexturePixelFormatInfoMap& texturePixelFormatInfoMap();

// One mipmap level handed to a texture: its bytes and their length.
struct _MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};
using MipmapInfo = _MipmapInfo;

} // namespace kite2d
