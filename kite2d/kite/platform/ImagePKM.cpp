// PKM files: one ETC1 level behind a 16-byte header. No GPU path exists for
// ETC1 here, so the blocks are always decoded into RGB888.

#include "kite/platform/Image.h"

#include "kite/platform/ETC1Codec.h"
#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"
#include "kite/platform/TextureSupport.h"

#include <cstdlib>

namespace kite2d {

// Decodes the one ETC1 picture of a PKM file into a new RGB888 buffer. The checks go from the
// header to the sides and then to the block bytes, so nothing is allocated for a file that is too
// short. The size and format of the Image are set only after the decoder has succeeded.
bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    const imagebytes::Reader file(data, dataLen);
    if (!file.has(0, ETC_PKM_HEADER_SIZE) || !etc1PkmIsValid(data)) {
        imagelog::refused("not a PKM header");
        return false;
    }
    const etc1_uint32 width = etc1PkmGetWidth(data), height = etc1PkmGetHeight(data);
    if (width == 0 || height == 0) {
        imagelog::refused("PKM of %u x %u", width, height);
        return false;
    }
    if (currentTextureSupport().etc) {
        imagelog::refused("PKM: ETC1 textures are not handed to the GPU on this platform");
        return false;
    }
    // ETC1 stores 4 x 4 pixels in 8 bytes and rounds up to whole blocks: 5 x 5 pixels take 2 x 2
    // blocks, 32 bytes, so the file needs at least 48.
    const uint64_t blocks = etc1GetEncodedDataSize(width, height);
    if (!file.has(ETC_PKM_HEADER_SIZE, blocks)) {
        imagelog::refused("PKM of %u x %u needs %llu bytes of blocks, %llu are there", width, height,
                          (unsigned long long)blocks, (unsigned long long)(file.size() - ETC_PKM_HEADER_SIZE));
        return false;
    }
    const size_t length = size_t(width) * height * 3;
    _data = static_cast<unsigned char*>(malloc(length));
    if (!_data) {
        imagelog::refused("no memory for a PKM of %u x %u", width, height);
        return false;
    }
    // The last two arguments are bytes per pixel and bytes per row, here without padding: 15 for a
    // width of 5. A result other than 0 is a failure, and the buffer is then given back.
    if (etc1DecodeImage(data + ETC_PKM_HEADER_SIZE, _data, width, height, 3, width * 3) != 0) {
        free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    _dataLen = ssize_t(length);
    _width = int(width);
    _height = int(height);
    _renderFormat = TexturePixelFormat::RGB888;
    return true;
}

} // namespace kite2d
