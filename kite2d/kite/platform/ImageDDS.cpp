// DDS files with DXT1, DXT3 or DXT5 blocks. A GPU with S3TC gets the blocks
// as they are; otherwise every level is decoded into RGBA8888, one after
// another in a single buffer.

#include "kite/platform/Image.h"

#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"
#include "kite/platform/S3TCDecoder.h"
#include "kite/platform/TextureSupport.h"

#include <cstdlib>
#include <cstring>

namespace kite2d {

namespace {
constexpr uint64_t kDdsHeaderSize = 128;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    const imagebytes::Reader file(data, dataLen);
    uint32_t height = 0, width = 0, mipmapCount = 0;
    if (!file.has(0, kDdsHeaderSize) || !file.le32(12, &height) || !file.le32(16, &width) ||
        !file.le32(28, &mipmapCount)) {
        imagelog::refused("DDS header cut short");
        return false;
    }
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
    if (!imagebytes::isUsableSide(width) || !imagebytes::isUsableSide(height)) {
        imagelog::refused("DDS of %u x %u", width, height);
        return false;
    }
    const unsigned char* payload = data + kDdsHeaderSize;
    const uint64_t payloadLen = file.size() - kDdsHeaderSize;
    imagebytes::BlockLevelPlan plan;
    if (!imagebytes::planBlockLevels(width, height, mipmapCount ? mipmapCount : 1,
                                     variant == S3TCDecodeFlag::DXT1 ? 8 : 16, 0, payloadLen, &plan)) {
        imagelog::refused("DDS of %u x %u: the blocks of its levels are not all in the file", width, height);
        return false;
    }

    if (currentTextureSupport().s3tc) {
        const uint64_t used = plan.levels[plan.count - 1].offset + plan.levels[plan.count - 1].bytes;
        if (used > uint64_t(INT32_MAX)) {
            imagelog::refused("DDS level data of %llu bytes is too large", (unsigned long long)used);
            return false;
        }
        _data = static_cast<unsigned char*>(malloc(size_t(payloadLen)));
        if (!_data) {
            imagelog::refused("no memory for %llu bytes of DDS data", (unsigned long long)payloadLen);
            return false;
        }
        std::memcpy(_data, payload, size_t(payloadLen));
        _dataLen = ssize_t(payloadLen);
        _renderFormat = compressedFormat;
        for (int i = 0; i < plan.count; ++i) {
            _mipmaps[i] = {_data + plan.levels[i].offset, int(plan.levels[i].bytes)};
        }
    } else {
        if (uint64_t(plan.levels[0].width) * plan.levels[0].height * 4 > uint64_t(INT32_MAX)) {
            imagelog::refused("DDS of %u x %u is too large to decode", width, height);
            return false;
        }
        _data = static_cast<unsigned char*>(calloc(size_t(plan.decodedBytes), 1));
        if (!_data) {
            imagelog::refused("no memory to decode a DDS of %u x %u", width, height);
            return false;
        }
        _dataLen = ssize_t(plan.decodedBytes);
        _renderFormat = TexturePixelFormat::RGBA8888;
        uint64_t out = 0;
        for (int i = 0; i < plan.count; ++i) {
            const auto& level = plan.levels[i];
            // calloc's alignment and whole words per level keep every level word-aligned.
            s3tcDecodeImage(payload + level.offset, reinterpret_cast<uint32_t*>(_data + out), int(level.width),
                            int(level.height), variant);
            _mipmaps[i] = {_data + out, int(uint64_t(level.width) * level.height * 4)};
            out += uint64_t(level.width) * level.height * 4;
        }
    }
    _width = int(width);
    _height = int(height);
    _numberOfMipmaps = plan.count;
    return true;
}

} // namespace kite2d
