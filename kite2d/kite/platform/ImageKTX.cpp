// KTX files with AMD ATC blocks (RGB, explicit alpha, interpolated alpha).
// A GPU with ATC gets the blocks as they are; otherwise every level is
// decoded into RGBA8888, one after another in a single buffer.

#include "kite/platform/Image.h"

#include "kite/platform/ATITCDecoder.h"
#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"
#include "kite/platform/TextureSupport.h"

namespace kite2d {

namespace {
constexpr uint64_t kKtxHeaderSize = 64;
constexpr uint64_t kKtxImageSizeField = 4;
constexpr uint32_t kGL_ATC_RGB_AMD = 0x8C92;
constexpr uint32_t kGL_ATC_RGBA_EXPLICIT_ALPHA_AMD = 0x8C93;
constexpr uint32_t kGL_ATC_RGBA_INTERPOLATED_ALPHA_AMD = 0x87EE;
} // namespace

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
    const imagebytes::Reader file(data, dataLen);
    uint32_t internalFormat = 0, width = 0, height = 0, levelCount = 0, keyValueSize = 0;
    if (!file.has(0, kKtxHeaderSize) || !file.le32(28, &internalFormat) || !file.le32(36, &width) ||
        !file.le32(40, &height) || !file.le32(56, &levelCount) || !file.le32(60, &keyValueSize)) {
        imagelog::refused("KTX header cut short");
        return false;
    }
    ATITCDecodeFlag variant;
    TexturePixelFormat compressedFormat;
    uint64_t blockSize;
    switch (internalFormat) {
    case kGL_ATC_RGB_AMD:
        variant = ATITCDecodeFlag::ATC_RGB;
        compressedFormat = TexturePixelFormat::ATC_RGB;
        blockSize = 8;
        break;
    case kGL_ATC_RGBA_EXPLICIT_ALPHA_AMD:
        variant = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        compressedFormat = TexturePixelFormat::ATC_EXPLICIT_ALPHA;
        blockSize = 16;
        break;
    case kGL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        variant = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        compressedFormat = TexturePixelFormat::ATC_INTERPOLATED_ALPHA;
        blockSize = 16;
        break;
    default: imagelog::refused("KTX internal format 0x%X is not an ATC format", internalFormat); return false;
    }
    if (!imagebytes::isUsableSide(width) || !imagebytes::isUsableSide(height)) {
        imagelog::refused("KTX of %u x %u", width, height);
        return false;
    }
    // Level 0 follows the key-value data and its own image-size field.
    const uint64_t start = kKtxHeaderSize + uint64_t(keyValueSize) + kKtxImageSizeField;
    if (start > file.size()) {
        imagelog::refused("KTX key-value data of %u bytes is over the file's end", keyValueSize);
        return false;
    }
    const unsigned char* levelData = data + start;
    const uint64_t levelDataLen = file.size() - start;
    // A level count of 0 asks the reader to make the mipmaps: one level is stored.
    imagebytes::BlockLevelPlan plan;
    if (!imagebytes::planBlockLevels(width, height, levelCount ? levelCount : 1, blockSize, kKtxImageSizeField,
                                     levelDataLen, &plan)) {
        imagelog::refused("KTX of %u x %u: the blocks of its levels are not all in the file", width, height);
        return false;
    }

    return takeBlockLevels("KTX", levelData, levelDataLen, plan, width, height, currentTextureSupport().atitc,
                           compressedFormat, [variant](const unsigned char* blocks, uint32_t* out, int w, int h) {
                               atitcDecodeImage(blocks, out, w, h, variant);
                           });
}

} // namespace kite2d
