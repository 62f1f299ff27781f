#pragma once
// Sprites of images handed over as base64 text (PNG or JPEG bytes, or any
// format Image recognises by its content): the widget library's built-in
// pictures. Kite thread, with the GL context current.

namespace kite2d {

class Sprite;

namespace utils {

// A sprite (autoreleased) showing the whole decoded image in a texture of
// its own with nearest-neighbour filtering; null when the text does not
// decode to an image.
Sprite* createSpriteFromBase64(const char* base64Data);

// The same through the Director's texture cache under `key`: once a texture
// is cached there the data is not decoded again (the first image is shown
// for every later call); a new texture gets the cache's default filtering.
// Null when nothing is cached under the key and the data does not decode.
Sprite* createSpriteFromBase64Cached(const char* base64Data, const char* key);

} // namespace utils
} // namespace kite2d
