// Fuzzes the avatar's path from the page's base64 text to cut pixels. The
// first byte chooses how the rest is used: even, as the page's text as it
// stands; odd, as picture bytes that are base64-encoded first, so the PNG
// and JPEG decoders and the circle cut see real image data. Checks what the
// path promises: a picture comes back only on success, as 32-bit pixels
// within the side limit, with its first row (outside every circle of its
// height) cleared.
#include "app/overlays/AvatarPicture.h"
#include "kite/base/Base64.h"
#include "kite/platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string text;
    if (data[0] % 2 == 0) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        char* encoded = nullptr;
        const int length = kite2d::base64Encode(data + 1, static_cast<unsigned>(size - 1), &encoded);
        if (encoded && length > 0)
            text.assign(encoded, static_cast<size_t>(length));
        free(encoded);
    }
    kite2d::Image* image = nullptr;
    const AvatarPictureResult result = DecodeAvatarPicture(text, &image);
    if (result != AvatarPictureResult::kOk) {
        if (image != nullptr)
            std::abort();
        return 0;
    }
    if (image == nullptr)
        std::abort();
    const int w = image->getWidth(), h = image->getHeight();
    if (w <= 0 || h <= 0 || w > kMaxAvatarSide || h > kMaxAvatarSide ||
        image->getDataLen() < static_cast<ssize_t>(w) * h * 4)
        std::abort();
    const unsigned char* row = image->getData();
    for (int x = 0; x < w * 4; ++x)
        if (row[x] != 0)
            std::abort();
    image->release();
    return 0;
}
