#pragma once
// The device services' text rendering behind the text-texture seam
// (kite/renderer/TextTextureSource.h): the source Texture2D::initWithString
// uses unless a test installs its own. Kite thread only.

#include "kite/renderer/TextTextureSource.h"

namespace kite2d {

class DeviceTextTextureSource : public TextTextureSource {
public:
    // Device::getTextureDataForText with the alignment code as it comes.
    Data getTextureDataForText(const char* text, const FontDefinition& definition, int align, int& width, int& height,
                               bool& hasPremultipliedAlpha) override;
};

} // namespace kite2d
