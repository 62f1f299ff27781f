#pragma once
// Where Texture2D::initWithString gets the pixels of a text: the platform's
// text rendering (Device::getTextureDataForText, through
// kite/platform/DeviceTextTextureSource.h) unless another source is
// installed. The base class answers null data, so a source that overrides
// nothing makes text textures fail cleanly.
//
// Kite thread only.

#include "kite/base/Data.h"
#include "kite/renderer/FontDefinition.h"

namespace kite2d {

class TextTextureSource {
public:
    virtual ~TextTextureSource() = default;
    // The text drawn as RGBA8888 pixels, width x height x 4 bytes, with the
    // size in pixels and whether the colour is premultiplied in the out
    // arguments. `align`: high nibble 0x10 top, 0x20 bottom, 0x30 centre; low
    // nibble 1 left, 2 right, 3 centre. Null data on failure (the out
    // arguments are then untouched).
    virtual Data getTextureDataForText(const char* /*text*/, const FontDefinition& /*definition*/, int /*align*/,
                                       int& /*width*/, int& /*height*/, bool& /*hasPremultipliedAlpha*/) {
        return Data();
    }
};

// The installed source (not owned; null puts the device's back).
void setTextTextureSource(TextTextureSource* source);
TextTextureSource& textTextureSource();

} // namespace kite2d
