/*
 * Turns base64 text into a sprite by way of bytes, an Image and a Texture2D, returning null when
 * decoding or texture creation fails. Both public functions share decodeImage and release the
 * Image themselves. The uncached one also creates and releases its texture, while the cached one
 * gets its texture from TextureCache.
 */
#include "kite/base/SpriteFromBase64.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Base64.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace kite2d {
namespace utils {

namespace {

// A new image (one reference, the caller's) of the decoded text, or null.
Image* decodeImage(const char* base64Data) {
    if (base64Data == nullptr)
        return nullptr;
    const size_t length = std::strlen(base64Data);
    // The decoder takes an unsigned int length, so a longer text would be silently cut by the cast
    // below.
    if (length > std::numeric_limits<unsigned int>::max())
        return nullptr;
    // Starts null so that the free below is valid even if the decoder allocates nothing.
    unsigned char* bytes = nullptr;
    const int decoded =
        base64Decode(reinterpret_cast<const unsigned char*>(base64Data), static_cast<unsigned int>(length), &bytes);
    auto* image = new Image();
    const bool ok = bytes != nullptr && decoded > 0 && image->initWithImageData(bytes, decoded);
    std::free(bytes);
    if (!ok) {
        kite2d::log("createSpriteFromBase64: the data is not an image");
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace

Sprite* createSpriteFromBase64(const char* base64Data) {
    Image* image = decodeImage(base64Data);
    if (image == nullptr)
        return nullptr;
    auto* texture = new Texture2D();
    const bool made = texture->initWithImage(image);
    // Released before the result is tested, so both outcomes drop the image.
    image->release();
    if (!made) {
        texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    return sprite;
}

Sprite* createSpriteFromBase64Cached(const char* base64Data, const char* key) {
    Director* director = Director::getInstance();
    TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr;
    if (cache == nullptr || key == nullptr)
        return nullptr;
    // On a hit base64Data is not looked at, so it may even be null.
    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        Image* image = decodeImage(base64Data);
        if (image == nullptr)
            return nullptr;
        texture = cache->addImage(image, key);
        image->release();
        if (texture == nullptr)
            return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

} // namespace utils
} // namespace kite2d
