/*
 * Takes base64 text through decoding, format and size checks and conversion to 32-bit pixels, then
 * blanks what lies outside a circle. DecodeAvatarPicture stops at the first step that fails and
 * frees what it holds by then. CutAvatarCircle comes last and works in place on bare pixel memory.
 */
#include "app/overlays/AvatarPicture.h"

#include "kite/base/Base64.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Texture2D.h"
#include "log/QVLog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace kite2d;

void CutAvatarCircle(unsigned char* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const float r = static_cast<float>(height) / 2.0f;
    for (int i = 0; i < height; ++i) {
        // h is half the circle's width in this row. For a 6 x 4 picture, r is 2: row 0 has h = 0
        // and is cleared whole, while row 2 has h = 2, left = 1 and right = 5, so columns 1 to 4
        // stay.
        const float d = static_cast<float>(i) - r;
        const float h = std::sqrt(std::max(0.0f, r * r - d * d));
        int left = static_cast<int>(static_cast<float>(width) / 2.0f - h);
        int right = static_cast<int>(2.0f * h + static_cast<float>(left));
        // A picture narrower than its height keeps whole rows.
        left = std::max(0, std::min(left, width));
        // Never below left, so the byte count of the second clearing cannot go negative.
        right = std::max(left, std::min(right, width));
        unsigned char* row = pixels + static_cast<size_t>(i) * width * 4;
        if (left > 0)
            std::memset(row, 0, static_cast<size_t>(left) * 4);
        if (right < width)
            std::memset(row + static_cast<size_t>(right) * 4, 0, static_cast<size_t>(width - right) * 4);
    }
}

AvatarPictureResult DecodeAvatarPicture(const std::string& base64, Image** picture) {
    *picture = nullptr;
    if (base64.empty())
        return AvatarPictureResult::kBlank;
    // The limit comes to 2796268 characters, so the cast to unsigned below loses nothing.
    if (base64.size() > kMaxAvatarBase64Length) {
        QVLogLine(ERROR, "UpdateUserDetails: avatar text of %zu characters is over the limit of %zu", base64.size(),
                  kMaxAvatarBase64Length);
        return AvatarPictureResult::kNotDecodable;
    }
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64.data()),
                                    static_cast<unsigned>(base64.size()), &bytes);
    if (length <= 0 || bytes == nullptr) {
        // free accepts null, so one path serves both a missing and an empty result.
        free(bytes);
        return AvatarPictureResult::kNotDecodable;
    }

    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        free(bytes);
        // Running out of memory is reported like an unknown format, which makes AvatarDisplay
        // clear the old avatar.
        return AvatarPictureResult::kUnrecognised;
    }
    Image::ExternalLimits limits;
    limits.maxBytes = static_cast<ssize_t>(kMaxAvatarBytes);
    limits.maxWidth = kMaxAvatarSide;
    limits.maxHeight = kMaxAvatarSide;
    const bool decoded = image->initWithExternalImageData(bytes, length, limits);
    free(bytes);
    if (!decoded) {
        image->release();
        return AvatarPictureResult::kUnrecognised;
    }

    const TexturePixelFormat format = image->getRenderFormat();
    // Either channel order will do, since the cut only zeroes whole 4-byte pixels.
    if (format != TexturePixelFormat::BGRA8888 && format != TexturePixelFormat::RGBA8888) {
        unsigned char* converted = nullptr;
        ssize_t convertedLength = 0;
        Texture2D::convertDataToFormat(image->getData(), image->getDataLen(), format, TexturePixelFormat::RGBA8888,
                                       &converted, &convertedLength);
        // A result equal to the input is still the image's own memory, so it must not be freed
        // here.
        if (converted == nullptr || converted == image->getData()) {
            QVLogLine(WARNING,
                      "Cannot create circular image from this avatar because the pixel format is not supported");
            image->release();
            return AvatarPictureResult::kCannotCut;
        }
        // Read before initWithRawData gives the image its new content.
        const int width = image->getWidth(), height = image->getHeight();
        const bool premultiplied = image->hasPremultipliedAlpha();
        const bool remade = image->initWithRawData(converted, convertedLength, width, height, 8, premultiplied);
        free(converted);
        if (!remade) {
            image->release();
            return AvatarPictureResult::kCannotCut;
        }
    }
    // CutAvatarCircle relies on width x height x 4 bytes being there and cannot check it. A 100 x
    // 50 picture needs 20000.
    if (image->getDataLen() < static_cast<ssize_t>(image->getWidth()) * image->getHeight() * 4) {
        image->release();
        return AvatarPictureResult::kCannotCut;
    }
    CutAvatarCircle(image->getData(), image->getWidth(), image->getHeight());
    *picture = image;
    return AvatarPictureResult::kOk;
}
