// DDS files with DXT1, DXT3 or DXT5 blocks. A GPU with S3TC gets the blocks
// as they are; otherwise every level is decoded into RGBA8888, one after
// another in a single buffer.

#include "kite/platform/Image.h"

#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"
#include "kite/platform/S3TCDecoder.h"
#include "kite/platform/TextureSupport.h"

namespace kite2d {

namespace {
// The 4-byte magic and the 124-byte header after it; the blocks start here.
constexpr uint64_t kDdsHeaderSize = 128;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    const imagebytes::Reader file(data, dataLen);
    uint32_t height = 0, width = 0, mipmapCount = 0;
    // The test for the whole header also covers the four-character code read at 84 and keeps the
    // payloadLen subtraction below from wrapping. Height comes before width in a DDS header.
    if (!file.has(0, kDdsHeaderSize) || !file.le32(12, &height) || !file.le32(16, &width) ||
        !file.le32(28, &mipmapCount)) {
        imagelog::refused("DDS header cut short");
        return false;
    }
    // The decoder flag and the GPU format are chosen together, since takeBlockLevels uses one or
    // the other depending on the GPU.
    S3TCDecodeFlag variant;
    TexturePixelFormat compressedFormat;
    if (file.equals(84, "DXT1", 4)) {
        variant = S3TCDecodeFlag::DXT1;
        compressedFormat = TexturePixelFormat::S3TC_DXT1;
    } else if (file.equals(84, "DXT3", 4)) {
        variant = S3TCDecodeFlag::DXT3;
        compressedFormat = TexturePixelFormat::S3TC_DXT3;
    } else if (file.equals(84, "DXT5", 4)) {
        variant = S3TCDecodeFlag::DXT5;
        compressedFormat = TexturePixelFormat::S3TC_DXT5;
    } else {
        imagelog::refused("DDS without DXT1, DXT3 or DXT5 blocks");
        return false;
    }
    // planBlockLevels would treat a zero side as 1 if the other is non-zero, so zero is refused
    // here. A side above INT32_MAX would not survive the cast to int.
    if (!imagebytes::isUsableSide(width) || !imagebytes::isUsableSide(height)) {
        imagelog::refused("DDS of %u x %u", width, height);
        return false;
    }
    const unsigned char* payload = data + kDdsHeaderSize;
    const uint64_t payloadLen = file.size() - kDdsHeaderSize;
    imagebytes::BlockLevelPlan plan;
    // A count of 0 still means one image. DXT1 blocks take 8 bytes, the others 16, and DDS puts no
    // gap between levels. A 16 x 16 DXT1 file with five levels needs 128 + 32 + 8 + 8 + 8 = 184
    // bytes, because a level smaller than 4 x 4 still fills a block.
    if (!imagebytes::planBlockLevels(width, height, mipmapCount ? mipmapCount : 1,
                                     variant == S3TCDecodeFlag::DXT1 ? 8 : 16, 0, payloadLen, &plan)) {
        imagelog::refused("DDS of %u x %u: the blocks of its levels are not all in the file", width, height);
        return false;
    }

    return takeBlockLevels("DDS", payload, payloadLen, plan, width, height, currentTextureSupport().s3tc,
                           compressedFormat, [variant](const unsigned char* blocks, uint32_t* out, int w, int h) {
                               s3tcDecodeImage(blocks, out, w, h, variant);
                           });
}

} // namespace kite2d
