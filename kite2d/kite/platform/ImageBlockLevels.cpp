// The step DDS and KTX readers share once their levels are planned: the GPU
// gets the blocks as they are, or every level is decoded into RGBA8888.

#include "kite/platform/Image.h"

#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"

#include <cstdlib>
#include <cstring>

namespace kite2d {

// Needs a plan with at least one level, made by planBlockLevels against this same levelDataLen;
// the offsets are used here without another bounds check. Both branches fill a single malloc or
// calloc buffer and leave _unpack false, so Reset frees _data once and the level addresses are
// only views into it.
bool Image::takeBlockLevels(const char* kind, const unsigned char* levelData, uint64_t levelDataLen,
                            const imagebytes::BlockLevelPlan& plan, uint32_t width, uint32_t height,
                            bool gpuTakesBlocks, TexturePixelFormat compressedFormat,
                            const BlockLevelDecoder& decodeLevel) {
    if (gpuTakesBlocks) {
        // Levels lie in file order, so the end of the last bounds them all, and each size then
        // fits the int in MipmapInfo.
        const uint64_t used = plan.levels[plan.count - 1].offset + plan.levels[plan.count - 1].bytes;
        if (used > uint64_t(INT32_MAX)) {
            imagelog::refused("%s level data of %llu bytes is too large", kind, (unsigned long long)used);
            return false;
        }
        // The whole payload is copied, including bytes after the last level, so plan offsets apply
        // to the copy unchanged. Asking for at least 1 byte keeps a null result meaning failure.
        _data = static_cast<unsigned char*>(malloc(size_t(levelDataLen ? levelDataLen : 1)));
        if (!_data) {
            imagelog::refused("no memory for %llu bytes of %s data", (unsigned long long)levelDataLen, kind);
            return false;
        }
        std::memcpy(_data, levelData, size_t(levelDataLen));
        _dataLen = ssize_t(levelDataLen);
        _renderFormat = compressedFormat;
        for (int i = 0; i < plan.count; ++i) {
            _mipmaps[i] = {_data + plan.levels[i].offset, int(plan.levels[i].bytes)};
        }
    } else {
        // Testing level 0 is enough for the int sizes below, as no later level is larger.
        if (uint64_t(plan.levels[0].width) * plan.levels[0].height * 4 > uint64_t(INT32_MAX)) {
            imagelog::refused("%s of %u x %u is too large to decode", kind, width, height);
            return false;
        }
        _data = static_cast<unsigned char*>(calloc(size_t(plan.decodedBytes), 1));
        if (!_data) {
            imagelog::refused("no memory to decode a %s of %u x %u", kind, width, height);
            return false;
        }
        _dataLen = ssize_t(plan.decodedBytes);
        _renderFormat = TexturePixelFormat::RGBA8888;
        // Running byte position in the decoded buffer, separate from the block offsets in the
        // file. An 8 x 8 image with four levels takes 256 + 64 + 16 + 4 = 340 bytes, with levels
        // at 0, 256, 320 and 336.
        uint64_t out = 0;
        for (int i = 0; i < plan.count; ++i) {
            const auto& level = plan.levels[i];
            // calloc's alignment and whole words per level keep every level word-aligned.
            decodeLevel(levelData + level.offset, reinterpret_cast<uint32_t*>(_data + out), int(level.width),
                        int(level.height));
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
